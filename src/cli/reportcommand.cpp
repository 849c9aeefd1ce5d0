#include "cli/reportcommand.h"

#include "base/messagetext.h"
#include "base/programfile.h"
#include "base/safefile.h"
#include "cli/evaluatecommand.h"
#include "cli/exitcodes.h"
#include "cli/recordcommand.h"
#include "data/kivdaten.h"
#include "platform/qt/qtcanvas.h"
#include "platform/version.h"
#include "records/printparam.h"
#include "records/recorddefaults.h"
#include "report/reportpage.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <ostream>

namespace {

constexpr char kUsage[] = "usage: kiv report FILE.ASC --out FILE.pdf|FILE.png [--standard 1|2|3] "
                          "[--view 0..5] [--size WxH] [--home DIR]\n";
constexpr int kMinimumSide = 100, kMaximumSide = 10000;
// Dots per inch of the PDF: fine enough that lines and text land where the layout puts them.
constexpr int kPdfResolution = 1200;

enum class Format { Png, Pdf };

struct Options {
    std::string path;
    std::string out;
    int standard = 0;          // the file's own
    int view = -1;             // the file's own
    int width = 0, height = 0; // the picture: 0 the page's own size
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
        if (a == "--home" || a == "--out" || a == "--standard" || a == "--view" || a == "--size") {
            if (i + 1 >= arguments.size()) return false;
            const std::string& v = arguments[++i];
            if (a == "--out") {
                o.out = v;
            } else if (a == "--standard") {
                o.standard = ParseStandard(v);
                if (o.standard == 0) {
                    err << "kiv report: unknown standard " << v << "\n";
                    return false;
                }
            } else if (a == "--view") {
                if (v.size() != 1 || v[0] < '0' || v[0] > '5') return false;
                o.view = v[0] - '0';
            } else if (a == "--size") {
                if (!parseSize(v, o.width, o.height)) {
                    err << "kiv report: the size is WIDTHxHEIGHT, each " << kMinimumSide << " to "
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
    else if (endsWithIgnoringCase(o.out, ".pdf"))
        o.format = Format::Pdf;
    else
        return false;
    return true;
}

// The whole page scaled into a picture of width × height, kept in proportion and centred on
// white.
bool paintPicture(QBuffer& buffer, const ReportPage& page, int width, int height) {
    const platform::CanvasSize size = page.Size();
    if (width <= 0 || height <= 0) width = size.width, height = size.height;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter;
    if (!painter.begin(&image)) return false;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const double scale = std::min(double(width) / size.width, double(height) / size.height);
    painter.translate((width - scale * size.width) / 2, (height - scale * size.height) / 2);
    painter.scale(scale, scale);
    {
        platform::qt::QtCanvas canvas(painter);
        page.Paint(canvas);
    }
    return painter.end() && image.save(&buffer, "PNG");
}

// A4 pages: the report units mapped into the printable area of the print layout, page by page.
bool paintPdf(QBuffer& buffer, ReportPage& page, const t_printparam& layout) {
    const ReportSheet sheet = ReportSheetOf(layout, page.Size().width);
    page.Paginate(sheet.pageHeight);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(kPdfResolution);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    pdf.setCreator(QStringLiteral("kiv"));
    pdf.setTitle(QStringLiteral("kiv report"));
    QPainter painter;
    if (!painter.begin(&pdf)) return false;
    const double dotsPerMm = kPdfResolution / 25.4;
    for (int k = 0; k < page.PageCount(); ++k) {
        if (k > 0 && !pdf.newPage()) return false;
        painter.resetTransform();
        painter.translate(sheet.leftMm * dotsPerMm, sheet.topMm * dotsPerMm);
        painter.scale(dotsPerMm / sheet.unitsPerMm, dotsPerMm / sheet.unitsPerMm);
        platform::qt::QtCanvas canvas(painter);
        page.PaintPage(canvas, k);
    }
    return painter.end();
}

} // namespace

int RunReport(const std::vector<std::string>& arguments, std::ostream&, std::ostream& err) {
    Options o;
    if (!parse(arguments, o, err)) {
        err << kUsage;
        return kExitUsage;
    }
    // Fonts need a GUI application; the page is painted without a display unless the caller
    // chose a platform.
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
    if (const int code = LoadMeasurementFile(o.path, record, err, o.standard); code != kExitOk)
        return code;

    ReportSettings report = ReportSettingsOf(*settings);
    const std::string version = platform::kProductVersionValue;
    report.version = version.substr(0, version.find(';'));
    // The record text only when the page shows it: a missing template then does not matter.
    if (record.Flag(t_kivdaten::ShowText)) {
        const char separator = settings->recordDecimalChar == ',' ? ',' : '.';
        if (!FillRecordText(record, *settings, "", separator, report.recordText, err))
            return kExitInputRefused;
    }
    ReportPage page(record);
    page.Layout(report, o.standard, o.view);

    // The margins the program starts with, then the operator's stored ones.
    t_printparam layout(t_printparam::Millimetres);
    layout.SetPrintValue(t_printparam::LeftMargin, 10);
    layout.SetPrintValue(t_printparam::TopMargin, 5);
    layout.SetPrintValue(t_printparam::RightMargin, 0);
    layout.SetPrintValue(t_printparam::BottomMargin, 5);
    layout.LoadPrintSettings(StoreKind::IniFile, MainSettingsFile(), PrintSettingsSection());

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool painted = o.format == Format::Png ? paintPicture(buffer, page, o.width, o.height)
                                                 : paintPdf(buffer, page, layout);
    buffer.close();
    if (!painted ||
        !WriteFileReplacing(
            o.out, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))) {
        err << FormatText(MessageText::WriteFileError, o.out) << "\n";
        return kExitOutputFailed;
    }
    return kExitOk;
}
