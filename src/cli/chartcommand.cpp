#include "cli/chartcommand.h"

#include "base/programfile.h"
#include "charts/grafik.h"
#include "cli/evaluatecommand.h"
#include "cli/exitcodes.h"
#include "cli/picturecommand.h"
#include "data/kivdaten.h"
#include "platform/qt/qtcanvas.h"
#include "report/recordchart.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <ostream>

namespace {

constexpr char kUsage[] = "usage: kiv chart FILE.ASC [--channel X|Y] [--standard 1|2|3] "
                          "[--view 0..5] --out FILE.png|FILE.svg|FILE.pdf [--size WxH]\n";

enum class Format { Png, Svg, Pdf };

struct Options : PictureOptions {
    int channel = -1; // the first active one
    Format format = Format::Png;
};

bool parse(const std::vector<std::string>& arguments, Options& o, std::ostream& err) {
    o.width = 1000;
    o.height = 700;
    const auto channel = [&](const std::string& option, const std::string& value) {
        if (option != "--channel") return 0;
        if (value == "X" || value == "x")
            o.channel = 0;
        else if (value == "Y" || value == "y")
            o.channel = 1;
        else
            return -1;
        return 1;
    };
    if (!ParsePictureOptions(arguments, "kiv chart", o, err, channel)) return false;
    if (EndsWithIgnoringCase(o.out, ".png"))
        o.format = Format::Png;
    else if (EndsWithIgnoringCase(o.out, ".svg"))
        o.format = Format::Svg;
    else if (EndsWithIgnoringCase(o.out, ".pdf"))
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
    PictureSource source;
    if (const int code = LoadPictureSource(o.path, 0, err, source); code != kExitOk) return code;
    t_kivdaten& record = *source.record;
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
    return WritePictureFile(o.out, painted, bytes, err);
}
