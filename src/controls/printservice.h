#pragma once
#include "records/printparam.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <functional>
#include <string>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

// Something that can be put on paper: it paints its source, `size` pixels large, scaled into
// `target` on any painter — a printer, a PDF page or a picture. Windows that paint through the
// canvas hand their painting over as vectors, so text stays sharp and selectable.
struct Printable {
    QSizeF size;
    std::function<void(QPainter& painter, const QRectF& target)> paint;
};

// A widget painted as it shows itself (Qt draws its text and lines as vectors on a printer).
Printable WidgetPrintable(QWidget& widget);
// A picture stretched onto the target.
Printable ImagePrintable(const QImage& image);

// The page of a paint device in device dots, with its resolution.
PrinterPage PageOf(const QPagedPaintDevice& device);

// Paints the printable into the printable area of the page by the layout (fitted, centred as
// the layout says), with a frame around it when `frame` is set.
void PaintOnPage(QPainter& painter, const QPagedPaintDevice& device, const Printable& printable,
                 const t_printparam& layout, bool frame);

// Writes the printable as a one-page PDF. The file appears whole or not at all: it is
// written beside the target and renamed over it. False when it could not be written.
bool WritePdfFile(const std::string& path, const Printable& printable, const t_printparam& layout,
                  const std::string& title);
// WritePdfFile, and on failure the program's numbered message naming the file.
bool ExportPdf(const std::string& path, const Printable& printable, const t_printparam& layout,
               const std::string& title);

// Paints pages onto a printer; `pages` starts further pages itself with QPrinter::newPage.
using PagePainter = std::function<void(QPrinter& printer, QPainter& painter)>;

// "Setup printer": the system's print dialog chooses the printer and paper that every later
// print of this session starts with. False when cancelled.
bool ChoosePrinter(QWidget* parent);

// Shows the print preview; its Print button asks for the printer in the system's print dialog.
// The layout's orientation applies. False when nothing was printed (cancelled or failed; a
// failure is reported with the numbered message).
bool PrintWithPreview(QWidget* parent, const t_printparam& layout, const PagePainter& pages);
// The printable on one page, through the preview.
bool PrintPrintable(QWidget* parent, const Printable& printable, const t_printparam& layout);
// Plain text lines in `font`, as many pages as they need, inside the layout's margins.
bool PrintTextLines(const QStringList& lines, const QFont& font, QWidget* parent);
// Paints text lines page by page (exposed for the preview and the tests).
void PaintTextLines(QPrinter& printer, QPainter& painter, const QStringList& lines,
                    const QFont& font, const t_printparam& layout);

// Window pictures: the widget painted into a picture of its size on `background` (invalid
// colour: its own), without the border line of a framed widget and, unless `keepBevels`, with
// the bevels of a panel switched off meanwhile.
QImage WindowPicture(QWidget& widget, const QColor& background, bool keepBevels);
// The picture on the clipboard, framed when the copy frame switch is on; false without one.
bool CopyWindowPicture(QWidget& widget, const QColor& background, bool keepBevels);
// The picture printed (through the preview), framed when the print frame switch is on.
bool PrintWindowPicture(QWidget& widget, const QColor& background, bool keepBevels,
                        QWidget* parent);
