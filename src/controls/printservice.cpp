#include "controls/printservice.h"

#include "base/messageboxes.h"
#include "base/messagetext.h"
#include "base/safefile.h"
#include "platform/qt/textcodec.h"
#include "platform/services.h"

#include <QBuffer>
#include <QFrame>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>

using platform::qt::fromQString;
using platform::qt::toQString;

namespace {

QRectF toRectF(const PrintRect& r) {
    return QRectF(r.x, r.y, r.width, r.height);
}

void drawFrame(QPainter& painter, const QRectF& r) {
    painter.save();
    QPen pen(Qt::black);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    painter.restore();
}

// The painter's origin is the printable area of the device; the layout counts from the
// sheet's corner. This is what to add to a position on the sheet.
QPointF sheetOffset(const QPagedPaintDevice& device) {
    const QRect paintRect = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const QRect fullRect = device.pageLayout().fullRectPixels(device.logicalDpiX());
    return fullRect.topLeft() - paintRect.topLeft();
}

// Tabs to blanks up to the next multiple of eight columns, as the log's fixed-pitch memo shows
// them; the printer's own tab stops depend on its resolution.
QString expandTabs(const QString& line) {
    QString expanded;
    for (QChar c : line) {
        if (c == QLatin1Char('\t')) {
            do
                expanded += QLatin1Char(' ');
            while (expanded.size() % 8 != 0);
        } else {
            expanded += c;
        }
    }
    return expanded;
}

void applyOrientation(QPagedPaintDevice& device, const t_printparam& layout) {
    device.setPageOrientation(layout.orientation == t_printparam::Landscape
                                  ? QPageLayout::Landscape
                                  : QPageLayout::Portrait);
}

} // namespace

Printable WidgetPrintable(QWidget& widget) {
    QWidget* w = &widget;
    return {QSizeF(widget.size()), [w](QPainter& painter, const QRectF& target) {
                painter.save();
                painter.translate(target.topLeft());
                painter.scale(target.width() / w->width(), target.height() / w->height());
                w->render(&painter, QPoint(), QRegion(),
                          QWidget::DrawWindowBackground | QWidget::DrawChildren);
                painter.restore();
            }};
}

Printable ImagePrintable(const QImage& image) {
    return {QSizeF(image.size()),
            [image](QPainter& painter, const QRectF& target) { painter.drawImage(target, image); }};
}

PrinterPage PageOf(const QPagedPaintDevice& device) {
    // The whole sheet counts: the layout's margins are measured from the paper's edge.
    const QRect paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
    return {paper.width(), paper.height(), device.logicalDpiX(), device.logicalDpiY()};
}

void PaintOnPage(QPainter& painter, const QPagedPaintDevice& device, const Printable& printable,
                 const t_printparam& layout, bool frame) {
    const PrinterPage page = PageOf(device);
    QRectF target = toRectF(
        PlaceOnPage(layout, page, qRound(printable.size.width()), qRound(printable.size.height())));
    target.translate(sheetOffset(device));
    if (target.isEmpty()) return;
    printable.paint(painter, target);
    if (frame) drawFrame(painter, target);
}

bool WritePdfFile(const std::string& path, const Printable& printable, const t_printparam& layout,
                  const std::string& title) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(toQString(title));
        writer.setCreator(QStringLiteral("kiv"));
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        applyOrientation(writer, layout);
        QPainter painter;
        if (!painter.begin(&writer)) return false;
        PaintOnPage(painter, writer, printable, layout, false);
        if (!painter.end()) return false;
    }
    buffer.close();
    return WriteFileReplacing(path, std::string_view(buffer.data().constData(),
                                                     static_cast<size_t>(buffer.data().size())));
}

bool ExportPdf(const std::string& path, const Printable& printable, const t_printparam& layout,
               const std::string& title) {
    if (WritePdfFile(path, printable, layout, title)) return true;
    ShowNumberedError(7991, FormatText(7991, path));
    return false;
}

namespace {
// The printer and paper chosen with ChoosePrinter; empty names the system's default.
struct PrinterChoice {
    QString name;
    QPageSize paper{QPageSize::A4};
};
PrinterChoice& printerChoice() {
    static PrinterChoice choice;
    return choice;
}
} // namespace

bool ChoosePrinter(QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    if (!printerChoice().name.isEmpty()) printer.setPrinterName(printerChoice().name);
    printer.setPageSize(printerChoice().paper);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QObject::tr("Setup printer"));
    if (dialog.exec() != QDialog::Accepted) return false;
    printerChoice().name =
        printer.outputFormat() == QPrinter::NativeFormat ? printer.printerName() : QString();
    printerChoice().paper = printer.pageLayout().pageSize();
    return true;
}

bool PrintWithPreview(QWidget* parent, const t_printparam& layout, const PagePainter& pages) {
    QPrinter printer(QPrinter::HighResolution);
    if (!printerChoice().name.isEmpty()) printer.setPrinterName(printerChoice().name);
    printer.setPageSize(printerChoice().paper);
    printer.setFullPage(true);
    applyOrientation(printer, layout);
    QPrintPreviewDialog preview(&printer, parent);
    bool failed = false;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) {
                         QPainter painter;
                         if (!painter.begin(target)) {
                             failed = true;
                             return;
                         }
                         pages(*target, painter);
                         painter.end();
                     });
    int result = QDialog::Rejected;
    {
        ModalDialogScope modal;
        result = preview.exec();
    }
    if (result != QDialog::Accepted) return false;
    if (failed || printer.printerState() == QPrinter::Error) {
        const QString name =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        ShowNumberedError(7998, FormatText(7998, fromQString(name)));
        return false;
    }
    return true;
}

bool PrintPrintable(QWidget* parent, const Printable& printable, const t_printparam& layout) {
    return PrintWithPreview(parent, layout, [&](QPrinter& printer, QPainter& painter) {
        PaintOnPage(painter, printer, printable, layout, false);
    });
}

void PaintTextLines(QPrinter& printer, QPainter& painter, const QStringList& lines,
                    const QFont& font, const t_printparam& layout) {
    const PrintRect area = layout.PrintArea(PageOf(printer));
    const QPointF origin = QPointF(area.x, area.y) + sheetOffset(printer);
    painter.setFont(QFont(font, &printer));
    const double lineHeight = painter.fontMetrics().lineSpacing();
    const int perPage = std::max(1, int(area.height / lineHeight));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0 && i % perPage == 0) printer.newPage();
        const double y = origin.y() + (i % perPage) * lineHeight;
        painter.drawText(QRectF(origin.x(), y, area.width, lineHeight),
                         Qt::AlignLeft | Qt::AlignTop, expandTabs(lines[i]));
    }
}

bool PrintTextLines(const QStringList& lines, const QFont& font, QWidget* parent) {
    const t_printparam& layout = PrintLayout();
    return PrintWithPreview(parent, layout, [&](QPrinter& printer, QPainter& painter) {
        PaintTextLines(printer, painter, lines, font, layout);
    });
}

QImage WindowPicture(QWidget& widget, const QColor& background, bool keepBevels) {
    if (widget.width() <= 0 || widget.height() <= 0) return {};
    QImage picture(widget.size(), QImage::Format_RGB32);
    const QPalette oldPalette = widget.palette();
    const bool oldAutoFill = widget.autoFillBackground();
    QPalette palette = oldPalette;
    if (background.isValid()) {
        palette.setColor(QPalette::Window, background);
        widget.setPalette(palette);
        widget.setAutoFillBackground(true);
    }
    picture.fill(palette.color(QPalette::Window));
    auto* frame = qobject_cast<QFrame*>(&widget);
    const int oldShape = frame ? frame->frameStyle() : 0;
    // A border line is not part of the picture: the painting starts one line further in.
    QPoint origin(0, 0);
    if (frame && frame->frameShape() != QFrame::NoFrame) {
        if (!keepBevels && frame->frameShape() == QFrame::Panel)
            frame->setFrameStyle(QFrame::NoFrame);
        else
            origin = QPoint(-1, -1);
    }
    widget.render(&picture, origin, QRegion(), QWidget::DrawChildren);
    if (frame) frame->setFrameStyle(oldShape);
    widget.setAutoFillBackground(oldAutoFill);
    widget.setPalette(oldPalette);
    return picture;
}

namespace {

void frameEdges(QImage& picture) {
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    const int w = picture.width(), h = picture.height();
    painter.drawLine(0, 0, 0, h - 1);
    painter.drawLine(0, h - 1, w - 1, h - 1);
    painter.drawLine(w - 1, h - 1, w - 1, 0);
    painter.drawLine(w - 1, 0, 0, 0);
}

} // namespace

bool CopyWindowPicture(QWidget& widget, const QColor& background, bool keepBevels) {
    QImage picture = WindowPicture(widget, background, keepBevels);
    if (picture.isNull()) return false;
    if (CopyFrameSwitch()) frameEdges(picture);
    platform::RgbImage image;
    image.width = picture.width();
    image.height = picture.height();
    image.pixels.resize(size_t(image.width) * size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < image.width; ++x)
            image.pixels[size_t(y) * size_t(image.width) + size_t(x)] = 0xff000000u | row[x];
    }
    return platform::services().clipboard().setImage(image);
}

bool PrintWindowPicture(QWidget& widget, const QColor& background, bool keepBevels,
                        QWidget* parent) {
    QImage picture = WindowPicture(widget, background, keepBevels);
    if (picture.isNull()) return false;
    if (PrintFrameSwitch()) frameEdges(picture);
    return PrintPrintable(parent, ImagePrintable(picture), PrintLayout());
}
