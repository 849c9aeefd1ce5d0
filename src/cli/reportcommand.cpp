#include "cli/reportcommand.h"

#include "base/programfile.h"
#include "cli/evaluatecommand.h"
#include "cli/exitcodes.h"
#include "cli/picturecommand.h"
#include "cli/recordcommand.h"
#include "data/kivdaten.h"
#include "platform/qt/qtcanvas.h"
#include "platform/version.h"
#include "records/printparam.h"
#include "report/reportpage.h"
#include "settings/elcglobalobject.h"
#include "settings/reginifile.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <filesystem>
#include <ostream>

namespace {

constexpr char kUsage[] = "usage: kiv report FILE.ASC --out FILE.pdf|FILE.png [--standard 1|2|3] "
                          "[--view 0..5] [--size WxH] [--home DIR]\n";
// Dots per inch of the PDF: fine enough that lines and text land where the layout puts them.
constexpr int kPdfResolution = 1200;

enum class Format { Png, Pdf };

struct Options : PictureOptions {
    Format format = Format::Png; // a picture of the page's own size without --size
};

bool parse(const std::vector<std::string>& arguments, Options& o, std::ostream& err) {
    if (!ParsePictureOptions(arguments, "kiv report", o, err)) return false;
    if (EndsWithIgnoringCase(o.out, ".png"))
        o.format = Format::Png;
    else if (EndsWithIgnoringCase(o.out, ".pdf"))
        o.format = Format::Pdf;
    else
        return false;
    return true;
}

// The sheets one below the other, as the window shows them, scaled into a picture of
// width × height (kept in proportion and centred on white); without a size, at their own.
bool paintPicture(QBuffer& buffer, ReportPage& page, const t_printparam& layout, int width,
                  int height) {
    page.Paginate(ReportSheetOf(layout, page.Size().width).pageHeight);
    constexpr int kGap = 12;
    const int pitch = page.SheetHeight() + kGap;
    const platform::CanvasSize size{page.Size().width, page.PageCount() * pitch - kGap};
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
    for (int k = 0; k < page.PageCount(); ++k) {
        if (k > 0) painter.fillRect(QRect(0, k * pitch - kGap, size.width, kGap), Qt::lightGray);
        painter.save();
        painter.translate(0, k * pitch);
        {
            platform::qt::QtCanvas canvas(painter);
            page.PaintPage(canvas, k);
        }
        painter.restore();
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
    PictureSource source;
    if (const int code = LoadPictureSource(o.path, o.standard, err, source); code != kExitOk)
        return code;
    t_elcglobalobject* settings = source.settings.get();
    t_kivdaten& record = *source.record;

    ReportSettings report = ReportSettingsOf(*settings);
    const std::string version = platform::kProductVersionValue;
    report.version = version.substr(0, version.find(';'));
    // The record text only when the page shows it: a missing template then does not matter.
    if (record.Flag(t_kivdaten::ShowText)) {
        const char separator = settings->recordDecimalChar == ',' ? ',' : '.';
        if (!FillRecordText(record, *settings, "", separator, report.recordText, err))
            return kExitInputRefused;
    }
    report.fileName = std::filesystem::path(o.path).filename().string();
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
    const bool painted = o.format == Format::Png
                             ? paintPicture(buffer, page, layout, o.width, o.height)
                             : paintPdf(buffer, page, layout);
    buffer.close();
    return WritePictureFile(o.out, painted, bytes, err);
}
