#include "cli/comparecommand.h"

#include "base/messagetext.h"
#include "base/safefile.h"
#include "cli/evaluatecommand.h"
#include "cli/exitcodes.h"
#include "cli/picturecommand.h"
#include "data/comparison.h"
#include "data/kivdaten.h"
#include "platform/qt/qtcanvas.h"
#include "report/comparisonpage.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <ostream>

namespace {

constexpr char kUsage[] = "usage: kiv compare BEFORE.ASC AFTER.ASC [--channel X|Y] "
                          "[--standard 1|2|3] [--out FILE.pdf|FILE.png|FILE.csv] [--size WxH]\n";
constexpr int kRefusedText = 8131;

enum class Format { None, Csv, Png, Pdf };

struct Options {
    std::vector<std::string> files;
    std::string out;
    Format format = Format::None;
    int channel = -1; // the first one measured in both
    int standard = 0; // the one the first file stores
    int width = ComparisonPage::kWidth, height = ComparisonPage::kHeight;
};

bool parse(const std::vector<std::string>& arguments, Options& o, std::ostream& err) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            if (i + 1 >= arguments.size()) return false;
            const std::string& v = arguments[++i];
            if (a == "--home") {
            } else if (a == "--out") {
                o.out = v;
            } else if (a == "--channel") {
                if (v != "X" && v != "x" && v != "Y" && v != "y") return false;
                o.channel = (v == "Y" || v == "y") ? 1 : 0;
            } else if (a == "--standard") {
                o.standard = ParseStandard(v);
                if (o.standard == 0) {
                    err << "kiv compare: unknown standard " << v << "\n";
                    return false;
                }
            } else if (a == "--size") {
                if (!ParsePictureSize(v, o.width, o.height)) return false;
            } else {
                return false;
            }
        } else if (!a.empty() && a[0] != '-') {
            o.files.push_back(a);
        } else {
            return false;
        }
    }
    if (o.files.size() != 2) return false;
    if (o.out.empty()) return true;
    if (EndsWithIgnoringCase(o.out, ".csv"))
        o.format = Format::Csv;
    else if (EndsWithIgnoringCase(o.out, ".png"))
        o.format = Format::Png;
    else if (EndsWithIgnoringCase(o.out, ".pdf"))
        o.format = Format::Pdf;
    else
        return false;
    return true;
}

bool paint(QPaintDevice& device, const ComparisonPage& page, int width, int height) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    {
        platform::qt::QtCanvas canvas(painter);
        page.Paint(canvas, width, height);
    }
    return painter.end();
}

// The page as PNG or PDF (one page the picture's size at 96 pixels per inch, texts as text).
QByteArray pictureOf(const ComparisonPage& page, Format format, int width, int height,
                     bool& painted) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == Format::Png) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        painted = paint(image, page, width, height) && image.save(&buffer, "PNG");
    } else {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(96);
        pdf.setPageSize(
            QPageSize(QSizeF(width * 72.0 / 96.0, height * 72.0 / 96.0), QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setCreator(QStringLiteral("kiv"));
        pdf.setTitle(QStringLiteral("kiv compare"));
        painted = paint(pdf, page, width, height);
    }
    buffer.close();
    return bytes;
}

} // namespace

int RunCompare(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    Options o;
    if (!parse(arguments, o, err)) {
        err << kUsage;
        return kExitUsage;
    }
    const std::string& beforeName = o.files[0];
    const std::string& afterName = o.files[1];
    // Both under one standard, so that their characteristic values mean the same: the one
    // asked for, or the one the first measurement stores.
    t_kivdaten before, after;
    if (const int code = LoadMeasurementFile(beforeName, before, err, o.standard); code != kExitOk)
        return code;
    if (const int code = LoadMeasurementFile(afterName, after, err, before.Standard());
        code != kExitOk)
        return code;
    const MeasurementComparison comparison =
        CompareMeasurements(before, after, o.channel, before.Standard() == 3);
    if (!comparison.ok()) {
        err << "kiv compare: message " << kRefusedText << ": "
            << FormatText(kRefusedText, ComparisonErrorText(comparison, beforeName, afterName))
            << " Nothing written.\n";
        return kExitInputRefused;
    }
    const std::string standardName = before.ParameterText(1);

    if (o.format == Format::Csv) {
        if (!WriteFileReplacing(o.out,
                                ComparisonCsv(comparison, beforeName, afterName, standardName))) {
            err << FormatText(MessageText::WriteFileError, o.out) << "\n";
            return kExitOutputFailed;
        }
    } else if (o.format != Format::None) {
        const auto application = StartPaintingApplication();
        const ComparisonPage page(comparison, beforeName, afterName, standardName);
        bool painted = false;
        const QByteArray bytes = pictureOf(page, o.format, o.width, o.height, painted);
        if (const int code = WritePictureFile(o.out, painted, bytes, err); code != kExitOk)
            return code;
    }
    out << ComparisonSummary(comparison, beforeName, afterName, standardName);
    if (!o.out.empty()) out << "written to " << o.out << "\n";
    out.flush();
    return out ? kExitOk : kExitOutputFailed;
}
