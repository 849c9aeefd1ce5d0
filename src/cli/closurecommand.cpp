#include "cli/closurecommand.h"

#include "base/messagetext.h"
#include "base/numbertext.h"
#include "base/programfile.h"
#include "base/safefile.h"
#include "cli/evaluatecommand.h"
#include "cli/exitcodes.h"
#include "cli/picturecommand.h"
#include "data/closureset.h"
#include "data/kivdaten.h"
#include "platform/qt/qtcanvas.h"
#include "report/closurechart.h"
#include "settings/reginifile.h"
#include "templates/kivpolygonliste.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>

namespace {

constexpr char kUsage[] = "usage: kiv closure FILE1.ASC FILE2.ASC ... [--channel X|Y] [--json] "
                          "[--out FILE.pdf|FILE.csv]\n"
                          "           [--store-polygon NAME] [--home DIR]\n";

struct Options {
    std::vector<std::string> paths;
    int channel = -1; // X when the first file measured it, else Y
    bool json = false;
    std::string out;
    std::string polygon; // --store-polygon
};

bool parse(const std::vector<std::string>& arguments, Options& o) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--json") {
            o.json = true;
        } else if (a == "--channel" || a == "--out" || a == "--store-polygon" || a == "--home") {
            if (i + 1 >= arguments.size()) return false;
            const std::string& v = arguments[++i];
            if (a == "--channel") {
                if (v != "X" && v != "x" && v != "Y" && v != "y") return false;
                o.channel = v == "X" || v == "x" ? 0 : 1;
            } else if (a == "--out") {
                if (!EndsWithIgnoringCase(v, ".pdf") && !EndsWithIgnoringCase(v, ".csv"))
                    return false;
                o.out = v;
            } else if (a == "--store-polygon") {
                if (v.empty()) return false;
                o.polygon = v;
            }
        } else if (!a.empty() && a[0] != '-') {
            o.paths.push_back(a);
        } else {
            return false;
        }
    }
    return !o.paths.empty();
}

std::string number(double value) {
    if (!std::isfinite(value)) return "null";
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string jsonArray(const std::vector<double>& values) {
    std::string out = "[";
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + number(values[i]);
    return out + "]";
}

std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// What --store-polygon did.
struct Stored {
    bool asked = false;
    int result = ClosureMessage::None;
    std::string message;
    std::vector<double> previous;
};

void printText(const Options& o, const ClosureInput& in, const ClosureSolution& r,
               const Stored& stored, std::ostream& out) {
    const int setups = static_cast<int>(in.problem.firstSurfaces.size());
    out << "Closure of " << setups << " set-ups: template \"" << in.templateName << "\", polygon \""
        << in.polygonName << "\" (" << in.problem.faces << " surfaces, "
        << (in.problem.descending ? "descending" : "ascending") << "), channel "
        << (in.channel ? "Y" : "X") << ", "
        << (in.problem.bidirectional ? "bidirectional" : "unidirectional") << "\n\n";
    out << "set-up  first surface    constant  rms residual  file\n";
    for (int k = 0; k < setups; ++k) {
        const size_t i = static_cast<size_t>(k);
        out << FormatNumberWidth(6, 0, k + 1)
            << FormatNumberWidth(15, 0, in.problem.firstSurfaces[i])
            << FormatNumberWidth(12, 3, r.setupConstants[i])
            << FormatNumberWidth(14, 3, r.setupResidualRms[i]) << "  " << fileName(o.paths[i])
            << (in.correctionUndone[i] ? " (its polygon correction undone)" : "") << "\n";
    }
    out << "\nTable errors (seconds of arc, sum 0) and face errors by surface, in the sign of "
           "the polygon file (sum 0), with their standard uncertainties u:\n";
    out << "position  nominal [deg]  table error       u  surface  face error       u\n";
    for (size_t i = 0; i < r.table.size(); ++i)
        out << FormatNumberWidth(8, 0, static_cast<double>(i + 1))
            << FormatNumberWidth(15, 3, in.nominal[i]) << FormatNumberWidth(13, 3, r.table[i])
            << std::string(
                   8 - std::min<size_t>(8, ClosureSecondsText(r.tableUncertainty[i]).size()), ' ')
            << ClosureSecondsText(r.tableUncertainty[i])
            << FormatNumberWidth(9, 0, static_cast<double>(i + 1))
            << FormatNumberWidth(12, 3, r.faces[i])
            << std::string(8 - std::min<size_t>(8, ClosureSecondsText(r.faceUncertainty[i]).size()),
                           ' ')
            << ClosureSecondsText(r.faceUncertainty[i]) << "\n";
    out << "\nResidual standard deviation of a mean reading: ";
    if (r.degreesOfFreedom > 0)
        out << ClosureSecondsText(r.residual) << "\" (" << r.degreesOfFreedom
            << " degrees of freedom); largest residual " << ClosureSecondsText(r.largestResidual)
            << "\"\n";
    else
        out << "none (no reading is redundant, so no uncertainty can be given: add set-ups, "
               "cycles or both directions)\n";
    out << "Harmonics that cannot be separated: ";
    if (r.unseparable.empty()) {
        out << "none\n";
    } else {
        out << ClosureHarmonicsText(r.unseparable)
            << " (per turn). Neither curve holds them; table and polygon together amount to";
        for (size_t i = 0; i < r.unseparable.size(); ++i)
            out << (i ? "," : "") << " " << ClosureSecondsText(r.unseparableAmplitude[i])
                << "\" at harmonic " << r.unseparable[i];
        out << ". Set-ups turned by other numbers of surfaces separate them.\n";
    }
    if (stored.asked && stored.result == ClosureMessage::None) {
        out << "\nStored as the " << (in.channel ? "Y" : "X") << " values of polygon \""
            << o.polygon << "\" in " << ProgramFile("POL") << "; its previous values:";
        for (double v : stored.previous)
            out << " " << ClosureSecondsText(v);
        out << "\n";
    }
}

void printJson(const Options& o, const ClosureInput& in, const ClosureSolution& r,
               const Stored& stored, std::ostream& out) {
    out << "{\n  \"template\": " << JsonText(in.templateName)
        << ",\n  \"polygon\": " << JsonText(in.polygonName)
        << ",\n  \"surfaces\": " << in.problem.faces << ",\n  \"surface_order\": \""
        << (in.problem.descending ? "descending" : "ascending") << "\",\n  \"channel\": \""
        << (in.channel ? "Y" : "X")
        << "\",\n  \"bidirectional\": " << (in.problem.bidirectional ? "true" : "false")
        << ",\n  \"setups\": [";
    for (size_t k = 0; k < in.problem.firstSurfaces.size(); ++k)
        out << (k ? "," : "") << "\n    {\"file\": " << JsonText(o.paths[k])
            << ", \"first_surface\": " << in.problem.firstSurfaces[k]
            << ", \"constant\": " << number(r.setupConstants[k])
            << ", \"residual_rms\": " << number(r.setupResidualRms[k])
            << ", \"correction_undone\": " << (in.correctionUndone[k] ? "true" : "false") << "}";
    out << "\n  ],\n  \"positions\": " << jsonArray(in.nominal)
        << ",\n  \"table_errors\": " << jsonArray(r.table)
        << ",\n  \"table_uncertainties\": " << jsonArray(r.tableUncertainty);
    if (in.problem.bidirectional)
        out << ",\n  \"table_errors_positive\": " << jsonArray(r.tablePositive)
            << ",\n  \"table_errors_negative\": " << jsonArray(r.tableNegative);
    out << ",\n  \"face_errors\": " << jsonArray(r.faces)
        << ",\n  \"face_uncertainties\": " << jsonArray(r.faceUncertainty)
        << ",\n  \"residual_std\": " << number(r.residual)
        << ",\n  \"degrees_of_freedom\": " << r.degreesOfFreedom
        << ",\n  \"largest_residual\": " << number(r.largestResidual)
        << ",\n  \"unseparable_harmonics\": [" << ClosureHarmonicsText(r.unseparable) << "]"
        << ",\n  \"unseparable_amplitudes\": " << jsonArray(r.unseparableAmplitude)
        << ",\n  \"stored_polygon\": ";
    if (stored.asked && stored.result == ClosureMessage::None)
        out << "{\"name\": " << JsonText(o.polygon) << ", \"values\": \""
            << (in.channel ? "Y" : "X") << "\", \"previous\": " << jsonArray(stored.previous)
            << "}";
    else
        out << "null";
    out << "\n}\n";
}

std::string csvText(const ClosureInput& in, const ClosureSolution& r) {
    std::ostringstream csv;
    csv << "# kiv closure: template \"" << in.templateName << "\", polygon \"" << in.polygonName
        << "\", channel " << (in.channel ? "Y" : "X") << ", " << in.problem.firstSurfaces.size()
        << " set-ups; seconds of arc; face errors in the sign "
        << "of the polygon file; residual " << number(r.residual) << "; unseparable harmonics "
        << (r.unseparable.empty() ? "none" : ClosureHarmonicsText(r.unseparable)) << "\n";
    csv << "position,nominal_deg,table_error,table_uncertainty,surface,face_error,"
           "face_uncertainty\n";
    const auto cell = [](double v) { return std::isfinite(v) ? number(v) : std::string(); };
    for (size_t i = 0; i < r.table.size(); ++i)
        csv << i + 1 << "," << number(in.nominal[i]) << "," << cell(r.table[i]) << ","
            << cell(r.tableUncertainty[i]) << "," << i + 1 << "," << cell(r.faces[i]) << ","
            << cell(r.faceUncertainty[i]) << "\n";
    return csv.str();
}

// A4 pages at 96 pixels per inch: the two charts on the first, the table of values after them.
bool paintPdf(QByteArray& bytes, const ClosureInput& in, const ClosureSolution& r,
              const std::string& summary) {
    auto application = StartPaintingApplication();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(96);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    pdf.setCreator(QStringLiteral("kiv"));
    const QRect page = pdf.pageLayout().paintRectPixels(96);
    QPainter painter;
    if (!painter.begin(&pdf)) return false;
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    {
        platform::qt::QtCanvas canvas(painter);
        const int w = page.width(), chartHeight = (page.height() - 80) / 2;
        platform::CanvasFont font;
        font.points = 9;
        canvas.SetFont(font);
        int y = 0;
        std::istringstream lines(summary);
        for (std::string line; std::getline(lines, line) && y < 76; y += 15)
            canvas.Text(0, y, line, platform::TextAlign::Left, platform::TextBaseline::Top);
        for (const auto curve : {ClosureChart::TableErrors, ClosureChart::FaceErrors}) {
            ClosureChart chart(in, r, curve);
            chart.Layout(w, chartHeight);
            painter.save();
            painter.translate(0, 80 + (curve == ClosureChart::FaceErrors ? chartHeight : 0));
            chart.Paint(canvas, w, chartHeight);
            painter.restore();
        }
        const auto headings = ClosureTableHeadings();
        const auto rows = ClosureTableRows(in, r);
        const int rowHeight = 17, columnWidth = w / static_cast<int>(headings.size());
        size_t next = 0;
        while (next < rows.size()) {
            pdf.newPage();
            for (size_t c = 0; c < headings.size(); ++c)
                canvas.Text(static_cast<int>(c + 1) * columnWidth - 8, 0, headings[c],
                            platform::TextAlign::Right, platform::TextBaseline::Top);
            for (int row = 1; next < rows.size() && (row + 1) * rowHeight < page.height();
                 ++row, ++next)
                for (size_t c = 0; c < rows[next].size(); ++c)
                    canvas.Text(static_cast<int>(c + 1) * columnWidth - 8, row * rowHeight,
                                rows[next][c], platform::TextAlign::Right,
                                platform::TextBaseline::Top);
        }
    }
    return painter.end();
}

} // namespace

int RunClosure(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    Options o;
    if (!parse(arguments, o)) {
        err << kUsage;
        return kExitUsage;
    }
    std::vector<std::unique_ptr<t_kivdaten>> records;
    std::vector<const t_kivdaten*> loaded;
    for (const std::string& path : o.paths) {
        records.push_back(std::make_unique<t_kivdaten>());
        if (const int code = LoadMeasurementFile(path, *records.back(), err); code != kExitOk)
            return code;
        loaded.push_back(records.back().get());
    }
    if (o.channel < 0) o.channel = loaded[0]->Channel(0)->active ? 0 : 1;
    const ClosureInput in = GatherClosure(o.paths, loaded, o.channel);
    if (!in.ok()) {
        err << "kiv closure: message " << in.refusal << ": " << in.message << "\n";
        return kExitInputRefused;
    }
    const ClosureSolution r = SolveClosure(in.problem);
    if (!r.ok()) {
        err << "kiv closure: " << ClosureSolveErrorText(r.error) << "\n";
        return kExitInputRefused;
    }

    Stored stored;
    if (!o.polygon.empty()) {
        stored.asked = true;
        if (!r.unseparable.empty()) {
            stored.result = ClosureMessage::LostHarmonics;
            stored.message = FormatText(ClosureMessage::LostHarmonics,
                                        ClosureHarmonicsText(r.unseparable), o.polygon);
        } else {
            t_kivpolygonliste polygons(ProgramFile("POL"));
            std::error_code ec;
            if (std::filesystem::exists(polygons.FileName(), ec))
                polygons.Load(StoreKind::IniFile, t_itemlist::ListPart::Whole);
            stored.result = StoreClosurePolygon(polygons, o.polygon, in.channel, r.faces,
                                                stored.previous, stored.message);
        }
    }

    if (o.json)
        printJson(o, in, r, stored, out);
    else
        printText(o, in, r, stored, out);

    int code = kExitOk;
    if (!o.out.empty()) {
        QByteArray bytes;
        bool made = true;
        if (EndsWithIgnoringCase(o.out, ".csv")) {
            const std::string csv = csvText(in, r);
            bytes = QByteArray(csv.data(), static_cast<qsizetype>(csv.size()));
        } else {
            // The first line of the text and its last ones: residual and lost harmonics.
            std::ostringstream summary;
            printText(o, in, r, Stored{}, summary);
            const std::string text = summary.str();
            const size_t tail = text.find("\nResidual");
            made = paintPdf(bytes, in, r,
                            text.substr(0, text.find('\n')) +
                                (tail == std::string::npos ? std::string() : text.substr(tail)));
        }
        code = WritePictureFile(o.out, made, bytes, err);
    }
    if (stored.asked && stored.result != ClosureMessage::None) {
        err << "kiv closure: message " << stored.result << ": " << stored.message << "\n";
        if (code == kExitOk)
            code = stored.result == ClosureMessage::PolygonNotStored ? kExitOutputFailed
                                                                     : kExitInputRefused;
    }
    return code;
}
