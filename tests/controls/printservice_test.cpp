#include "controls/printservice.h"
#include "platform/fake/fakeservices.h"
#include "support/testfolder.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace {

class PrintService : public ::testing::Test {
protected:
    void SetUp() override { platform::install(&services); }
    void TearDown() override {
        CopyFrameSwitch() = false;
        platform::install(nullptr);
    }

    // Runs a poppler tool; its standard output, or nothing when it fails.
    static QByteArray run(const QString& program, const QStringList& arguments) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(20000) || process.exitCode() != 0) return {};
        return process.readAllStandardOutput();
    }

    platform::fake::FakeServices services;
    TestFolder folder;
};

// A test window: a white panel with a framed title and a coloured bar, as a report shows.
struct TestWindow {
    TestWindow() {
        panel.resize(400, 300);
        panel.setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel.setLineWidth(3);
        auto* layout = new QVBoxLayout(&panel);
        auto* title = new QLabel(QStringLiteral("Rotary table 47-11: position deviation"));
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSize(14);
        title->setFont(font);
        auto* bar = new QLabel;
        bar->setAutoFillBackground(true);
        QPalette pal = bar->palette();
        pal.setColor(QPalette::Window, QColor(0, 0, 200));
        bar->setPalette(pal);
        bar->setMinimumHeight(60);
        layout->addWidget(title);
        layout->addWidget(bar);
    }
    QFrame panel;
};

TEST_F(PrintService, WindowWrittenToPdfKeepsItsTextAndLooks) {
    TestWindow window;
    const std::string pdf = folder.File("report.pdf");
    t_printparam layout;
    layout.left = 10;
    layout.top = 5;
    layout.right = 0;
    layout.bottom = 5;
    ASSERT_TRUE(WritePdfFile(pdf, WidgetPrintable(window.panel), layout, "Test report"));
    ASSERT_TRUE(std::filesystem::exists(pdf));

    // The text is in the file as text, not as pixels.
    const QByteArray text =
        run(QStringLiteral("pdftotext"), {QString::fromStdString(pdf), QStringLiteral("-")});
    EXPECT_TRUE(text.contains("Rotary table 47-11: position deviation")) << text.toStdString();

    // Rendered back: the page is A4 portrait, white in the left margin, and the blue bar sits
    // across the page below the title, inside the printable area.
    const QString png = QString::fromStdString(folder.File("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("30"),
         QStringLiteral("-singlefile"), QString::fromStdString(pdf), png});
    const QImage page(png + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 248, 1);                     // 210 mm at 30 dpi
    EXPECT_NEAR(page.height(), 351, 1);                    // 297 mm
    EXPECT_EQ(page.pixelColor(5, 100), QColor(Qt::white)); // left margin of 10 mm
    // The 400 × 300 window fills the printable width (200 mm), so it is 150 mm high.
    int blue = 0;
    for (int y = 0; y < page.height(); ++y)
        if (page.pixelColor(page.width() / 2, y).blue() > 150 &&
            page.pixelColor(page.width() / 2, y).red() < 80)
            ++blue;
    EXPECT_GT(blue, 5);
    EXPECT_LT(blue, 150);
}

TEST_F(PrintService, FailedPdfLeavesNoFileAndSaysSo) {
    TestWindow window;
    const std::string pdf = folder.File("missing/report.pdf");
    EXPECT_FALSE(ExportPdf(pdf, WidgetPrintable(window.panel), t_printparam(), "Test"));
    EXPECT_FALSE(std::filesystem::exists(pdf));
    ASSERT_EQ(services.shownBoxes().size(), 1u);
    EXPECT_EQ(services.shownBoxes()[0].number, 7991);

    // An existing file stays as it was when the new one cannot replace it.
    const std::string existing = folder.File("kept.pdf");
    WriteBytes(existing, "old");
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_exec);
    const bool written = WritePdfFile(existing, WidgetPrintable(window.panel), t_printparam(), "");
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all);
    if (::geteuid() != 0) { // root writes anywhere
        EXPECT_FALSE(written);
        EXPECT_EQ(ReadBytes(existing), "old");
    }
}

TEST_F(PrintService, TextLinesRunOverAsManyPagesAsTheyNeed) {
    const QString pdf = QString::fromStdString(folder.File("lines.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setFullPage(true);
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Line %1\tX %2").arg(i).arg(i * 0.5);
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPointSize(12);
    QPainter painter;
    ASSERT_TRUE(painter.begin(&printer));
    PaintTextLines(printer, painter, lines, font, t_printparam());
    painter.end();

    const QByteArray text =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    const QList<QByteArray> pages = text.split('\f');
    // 12-point lines in 257 mm of printable height: about 50 a page, so three or four pages.
    EXPECT_GE(pages.size() - 1, 3) << text.toStdString();
    EXPECT_LE(pages.size() - 1, 4);
    // The tab stands as blanks: the text after it is printed, on the same line.
    EXPECT_TRUE(QString::fromUtf8(pages[0]).contains(
        QRegularExpression(QStringLiteral("Line 1 +X 0\\.5\\n"))))
        << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains("Line 150"));
    EXPECT_TRUE(text.contains("Line 150")) << text.toStdString();
}

TEST_F(PrintService, WindowPictureOnTheClipboardWithoutBevelsAndWithFrame) {
    TestWindow window;
    const QImage plain = WindowPicture(window.panel, Qt::white, false);
    ASSERT_EQ(plain.size(), QSize(400, 300));
    // The panel's bevel is switched off for the picture: the shaded edge of the raised panel
    // is the white background.
    EXPECT_EQ(plain.pixelColor(397, 297), QColor(Qt::white));
    EXPECT_EQ(window.panel.frameStyle(), QFrame::Panel | QFrame::Raised); // and back on after
    const QImage bevelled = WindowPicture(window.panel, Qt::white, true);
    EXPECT_NE(bevelled.pixelColor(397, 297), QColor(Qt::white));

    CopyFrameSwitch() = true;
    ASSERT_TRUE(CopyWindowPicture(window.panel, Qt::white, false));
    const platform::RgbImage& copied = services.fakeClipboard().image();
    ASSERT_EQ(copied.width, 400);
    EXPECT_EQ(copied.pixels[0], 0xff000000u);                       // the frame
    EXPECT_EQ(copied.pixels[size_t(2) * 400 + 2], 0xffffffffu);     // inside it
    EXPECT_EQ(copied.pixels[size_t(299) * 400 + 399], 0xff000000u); // the far corner
}

} // namespace
