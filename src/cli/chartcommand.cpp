#include "cli/chartcommand.h"

#include "base/messagetext.h"
#include "base/programfile.h"
#include "base/safefile.h"
#include "charts/grafik.h"
#include "cli/evaluatecommand.h"
#include "cli/exitcodes.h"
#include "data/kivdaten.h"
#include "platform/qt/qtcanvas.h"
#include "records/recorddefaults.h"
#include "report/recordchart.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <ostream>

namespace {

constexpr char kUsage[] = "usage: kiv chart FILE.ASC [--channel X|Y] [--standard 1|2|3] "
                          "[--view 0..5] --out FILE.png|FILE.svg|FILE.pdf [--size WxH]\n";
constexpr int kMinimumSide = 100, kMaximumSide = 10000;

enum class Format { Png, Svg, Pdf };

struct Options {
    std::string path;
    std::string out;
    int channel = -1; // the first active one
    int standard = 0; // the file's own
    int view = -1;    // the file's own
    int width = 1000, height = 700;
    Format format = Format::Png;
};

bool endsWithIgnoringCase(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) return false;
    for (size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i])
            return false;
    return true;
}

bool parseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    try {
        size_t used = 0;
        const int w = std::stoi(text.substr(0, x), &used);
        if (used != x) return false;
        const int h = std::stoi(text.substr(x + 1), &used);
        if (used != text.size() - x - 1) return false;
        if (w < kMinimumSide || h < kMinimumSide || w > kMaximumSide || h > kMaximumSide)
            return false;
        width = w;
        height = h;
        return true;
    } catch (...) {
        return false;
    }
}

bool parse(const std::vector<std::string>& arguments, Options& o, std::ostream& err) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == "--home" || a == "--out" || a == "--channel" || a == "--standard" ||
            a == "--view" || a == "--size") {
            if (!hasValue) return false;
            const std::string& v = arguments[++i];
            if (a == "--out") {
                o.out = v;
            } else if (a == "--channel") {
                if (v == "X" || v == "x")
                    o.channel = 0;
                else if (v == "Y" || v == "y")
                    o.channel = 1;
                else
                    return false;
            } else if (a == "--standard") {
                o.standard = ParseStandard(v);
                if (o.standard == 0) {
                    err << "kiv chart: unknown standard " << v << "\n";
                    return false;
                }
            } else if (a == "--view") {
                if (v.size() != 1 || v[0] < '0' || v[0] > '5') return false;
                o.view = v[0] - '0';
            } else if (a == "--size") {
                if (!parseSize(v, o.width, o.height)) {
                    err << "kiv chart: the size is WIDTHxHEIGHT, each " << kMinimumSide << " to "
                        << kMaximumSide << "\n";
                    return false;
                }
            }
        } else if (!a.empty() && a[0] != '-' && o.path.empty()) {
            o.path = a;
        } else {
            return false;
        }
    }
    if (o.path.empty() || o.out.empty()) return false;
    if (endsWithIgnoringCase(o.out, ".png"))
        o.format = Format::Png;
    else if (endsWithIgnoringCase(o.out, ".svg"))
        o.format = Format::Svg;
    else if (endsWithIgnoringCase(o.out, ".pdf"))
        o.format = Format::Pdf;
    else
        return false;
    return true;
}

// Paints the chart onto a device of width × height pixels; false when the device refused.
bool paint(QPaintDevice& device, const RecordChart& chart, int width, int height) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    {
        platform::qt::QtCanvas canvas(painter);
        chart.Paint(canvas, width, height);
    }
    return painter.end();
}

} // namespace

int RunChart(const std::vector<std::string>& arguments, std::ostream&, std::ostream& err) {
    Options o;
    if (!parse(arguments, o, err)) {
        err << kUsage;
        return kExitUsage;
    }
    // Fonts need a GUI application; the chart is painted without a display unless the
    // caller chose a platform.
    std::unique_ptr<QGuiApplication> application;
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "kiv";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
    const std::unique_ptr<t_elcglobalobject> settings = NewGlobalSettings(ProgramFolder());
    settings->LoadWithEvents(StoreKind::Default, "", 0);
    t_kivdaten record(RecordDefaultsOf(*settings));
    if (const int code = LoadMeasurementFile(o.path, record, err); code != kExitOk) return code;
    if (o.standard != 0) record.SetParameter(5, o.standard);
    if (o.view >= 0) record.SetParameter(6, o.view);
    record.EvaluateAll();
    if (o.channel < 0) o.channel = record.Channel(0) && record.Channel(0)->active ? 0 : 1;
    const t_kivscandaten* channel = record.Channel(o.channel);
    if (!channel || !channel->active) {
        err << "kiv chart: channel " << (o.channel == 0 ? "X" : "Y") << " holds no measurement\n";
        return kExitInputRefused;
    }

    t_2dgrafik chart;
    RecordChart recordChart(chart, record, o.channel);
    recordChart.Layout(o.width, o.height, true);
    recordChart.SelectSeries();
    recordChart.Scale();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool painted = true;
    if (o.format == Format::Png) {
        QImage image(o.width, o.height, QImage::Format_RGB32);
        image.fill(Qt::white);
        painted = paint(image, recordChart, o.width, o.height) && image.save(&buffer, "PNG");
    } else if (o.format == Format::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(o.width, o.height));
        svg.setViewBox(QRect(0, 0, o.width, o.height));
        svg.setResolution(96);
        svg.setTitle(QStringLiteral("kiv chart"));
        painted = paint(svg, recordChart, o.width, o.height);
    } else {
        // One page the size of the chart at 96 pixels per inch, so the layout in pixels holds.
        QPdfWriter pdf(&buffer);
        pdf.setResolution(96);
        pdf.setPageSize(
            QPageSize(QSizeF(o.width * 72.0 / 96.0, o.height * 72.0 / 96.0), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setCreator(QStringLiteral("kiv"));
        painted = paint(pdf, recordChart, o.width, o.height);
    }
    buffer.close();
    if (!painted ||
        !WriteFileReplacing(
            o.out, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        err << FormatText(MessageText::WriteFileError, o.out) << "\n";
        return kExitOutputFailed;
    }
    return kExitOk;
}
