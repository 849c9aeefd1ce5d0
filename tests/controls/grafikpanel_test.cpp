#include "controls/grafikpanel.h"
#include "controls/grafikparameterdialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "support/testfolder.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void send(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

// A panel of 600 × 400 showing x 0 … 100 and y 0 … 50 (steps 10 and 5 over 20 pixels).
struct PanelFixture : ::testing::Test {
    PanelFixture() {
        panel.resize(600, 400);
        panel.show();
        t_2dgrafik& c = panel.Chart();
        c.SetAxisScale(0, 1, true, 5, 20, 10, 0);
        c.SetAxisScale(1, 1, true, 5, 20, 5, 0);
    }
    // The panel point of a value pair.
    QPoint At(double x, double y) {
        int px = 0, py = 0;
        panel.Chart().ValuesToPoint(x, y, px, py);
        return {px, py};
    }
    t_2dgrafikpanel panel;
};

TEST_F(PanelFixture, RubberBandZoomsToTheMarkedAreaAndUndoReturns) {
    const QPoint from = At(20, 10), to = At(60, 30);
    send(panel, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int k = 1; k <= 10; ++k)
        send(panel, QEvent::MouseMove, from + (to - from) * k / 10, Qt::NoButton, Qt::LeftButton);
    send(panel, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(panel.RubberBand().IsVisible());
    EXPECT_EQ(panel.RubberBand().bounds.left, from.x());
    EXPECT_EQ(panel.RubberBand().bounds.right, to.x() + 1);

    send(panel, QEvent::MouseButtonDblClick, (from + to) / 2, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(panel.RubberBand().IsVisible());
    const t_2dgrafik& c = panel.Chart();
    // The axes now start at the marked minimum and reach just past its maximum.
    EXPECT_NEAR(c.xAxis.OriginValue(), 20, 0.5);
    EXPECT_NEAR(c.yAxis.OriginValue(), 10, 0.5);
    const int xDivisions = c.xAxis.GetIntParam(t_grafikachse::AutoDivisions);
    const int yDivisions = c.yAxis.GetIntParam(t_grafikachse::AutoDivisions);
    EXPECT_GE(c.xAxis.OriginValue() + xDivisions * c.xAxis.StepValue(), 60);
    EXPECT_LT(c.xAxis.OriginValue() + xDivisions * c.xAxis.StepValue(), 75);
    EXPECT_GE(c.yAxis.OriginValue() + yDivisions * c.yAxis.StepValue(), 30);
    EXPECT_LT(c.yAxis.OriginValue() + yDivisions * c.yAxis.StepValue(), 40);

    panel.Chart().ScaleCommand(t_2dgrafik::UndoScale, true, true);
    EXPECT_DOUBLE_EQ(c.xAxis.OriginValue(), 0);
    EXPECT_DOUBLE_EQ(c.xAxis.StepValue(), 10);
    EXPECT_DOUBLE_EQ(c.yAxis.StepValue(), 5);
    EXPECT_EQ(c.yAxis.PixelsPerDivisionValue(), 20);
}

TEST_F(PanelFixture, ARubberBandDraggedOutsideIsClippedAndTheRightButtonHidesIt) {
    const QPoint from = At(50, 25);
    send(panel, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int k = 1; k <= 20; ++k)
        send(panel, QEvent::MouseMove, from + QPoint(30 * k, 30 * k), Qt::NoButton, Qt::LeftButton);
    const QRect plot = panel.PlotRect();
    EXPECT_EQ(panel.RubberBand().bounds.right, plot.right());
    EXPECT_EQ(panel.RubberBand().bounds.bottom, plot.bottom());
    // A double-click outside the band does nothing.
    send(panel, QEvent::MouseButtonDblClick, At(10, 40), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(panel.RubberBand().IsVisible());
    EXPECT_DOUBLE_EQ(panel.Chart().xAxis.StepValue(), 10);
    send(panel, QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(panel.RubberBand().IsVisible());
}

TEST_F(PanelFixture, TheParameterDialogAppliesAPageAndResetsTheChart) {
    T_2dgrafik_parameterdialog dialog(panel);
    dialog.show();
    auto* step = dialog.findChild<QLineEdit*>(QStringLiteral("X_IVSize"));
    ASSERT_NE(step, nullptr);
    dialog.Pages().setCurrentIndex(T_2dgrafik_parameterdialog::AxesPage);
    step->setText(QStringLiteral("2.5"));
    dialog.findChild<QPushButton*>(QStringLiteral("Accept"))->click();
    EXPECT_DOUBLE_EQ(panel.Chart().xAxis.StepValue(), 2.5);

    step->setText(QStringLiteral("abc")); // refused: nothing changes
    EXPECT_FALSE(dialog.ApplyPage(T_2dgrafik_parameterdialog::AxesPage));
    EXPECT_DOUBLE_EQ(panel.Chart().xAxis.StepValue(), 2.5);

    dialog.findChild<QPushButton*>(QStringLiteral("Reset"))->click();
    EXPECT_DOUBLE_EQ(panel.Chart().xAxis.StepValue(), 10);
    EXPECT_EQ(step->text(), QStringLiteral("10"));
}

// The keys of the dialog: Enter (either one) takes what was typed and keeps the dialog for the
// next value, Alt+R resets, Escape closes it like Close and keeps what was taken.
TEST_F(PanelFixture, TheParameterDialogAnswersEnterEscapeAndItsLetters) {
    T_2dgrafik_parameterdialog dialog(panel);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.Pages().setCurrentIndex(T_2dgrafik_parameterdialog::AxesPage);
    auto* step = dialog.findChild<QLineEdit*>(QStringLiteral("X_IVSize"));
    ASSERT_NE(step, nullptr);
    for (auto* button : dialog.findChildren<QPushButton*>()) {
        if (button->objectName() == "Accept" || button->objectName() == "Reset" ||
            button->objectName() == "Close") {
            EXPECT_TRUE(button->text().contains('&')) << button->text().toStdString();
        }
    }
    struct Case {
        const char* what;
        QString typed;
        int key;
        Qt::KeyboardModifiers modifiers;
        double step; // of the x-axis afterwards
        bool open;
    };
    const Case cases[] = {
        {"Return", "2.5", Qt::Key_Return, Qt::NoModifier, 2.5, true},
        {"keypad Enter", "4", Qt::Key_Enter, Qt::KeypadModifier, 4, true},
        {"Alt+R", "7", Qt::Key_R, Qt::AltModifier, 10, true},
        {"Escape", "3", Qt::Key_Escape, Qt::NoModifier, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        step->setFocus();
        step->setText(c.typed);
        QTest::keyClick(step, static_cast<Qt::Key>(c.key), c.modifiers);
        if (c.modifiers & Qt::AltModifier)
            QTest::qWait(300); // a mnemonic shows the button pressed before it clicks
        EXPECT_DOUBLE_EQ(panel.Chart().xAxis.StepValue(), c.step);
        EXPECT_EQ(dialog.isVisible(), c.open);
    }
}

TEST_F(PanelFixture, TitlesAppliedOnceAreOfferedByTheNextDialog) {
    TestFolder folder;
    const std::string history = folder.File("VAZEZUV.INI");
    {
        T_2dgrafik_parameterdialog dialog(panel, nullptr, history);
        auto* title = dialog.findChild<QComboBox*>(QStringLiteral("Gr_Text"));
        ASSERT_NE(title, nullptr);
        title->setEditText(QStringLiteral("Run A"));
        ASSERT_TRUE(dialog.ApplyPage(T_2dgrafik_parameterdialog::LabelingPage));
        EXPECT_EQ(panel.Chart().title, "Run A");
    }
    T_2dgrafik_parameterdialog next(panel, nullptr, history);
    auto* title = next.findChild<QComboBox*>(QStringLiteral("Gr_Text"));
    EXPECT_GE(title->findText(QStringLiteral("Run A")), 0);
}

TEST_F(PanelFixture, FontButtonsShowOnlyWhenAllowedAndSetTheChartsFonts) {
    const char* const names[3] = {"Gr_Font", "X_Font", "Y_Font"};
    for (bool allowed : {false, true}) {
        panel.allowFontChanges = allowed;
        T_2dgrafik_parameterdialog dialog(panel);
        dialog.show();
        for (const char* name : names) {
            auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->isHidden(), !allowed) << name;
        }
    }

    T_2dgrafik_parameterdialog dialog(panel);
    int notified = 0;
    panel.scaleReceiver = [&](t_2dgrafikpanel&) { ++notified; };
    const t_font before = *panel.Chart().xAxis.Font();
    QFont chosen(QStringLiteral("Liberation Sans"), 12);
    chosen.setBold(true);
    chosen.setItalic(true);
    dialog.ApplyFont(T_2dgrafik_parameterdialog::XAxisFont, chosen);
    const t_font& x = *panel.Chart().xAxis.Font();
    EXPECT_EQ(x.name, before.name) << "the stored name of the font drawn as Liberation Sans";
    EXPECT_EQ(x.size, 12);
    EXPECT_EQ(x.height, 16);
    EXPECT_EQ(x.style, t_font::Bold | t_font::Italic);
    EXPECT_EQ(x.colour, before.colour);
    EXPECT_EQ(*panel.Chart().yAxis.Font(), before) << "only the chosen text changes";

    dialog.ApplyFont(T_2dgrafik_parameterdialog::TitleFont,
                     QFont(QStringLiteral("DejaVu Serif"), 9));
    EXPECT_EQ(panel.Chart().titleFont.name, "DejaVu Serif");
    EXPECT_EQ(panel.Chart().titleFont.style, 0);
    EXPECT_EQ(notified, 2);

    dialog.Reset();
    EXPECT_EQ(*panel.Chart().xAxis.Font(), before);
    EXPECT_NE(panel.Chart().titleFont.name, "DejaVu Serif");
}

TEST_F(PanelFixture, NumberedPropertiesTakeValuesInRangeOnly) {
    struct Case {
        int number, value;
        bool taken;
    };
    const Case cases[] = {
        {1, 90, true},  {1, 1, false},    {5, -400, true}, {6, 401, false}, {7, 19, false},
        {8, 200, true}, {11, 3, true},    {31, 5, false},  {12, 20, true},  {32, 0, false},
        {13, 15, true}, {33, 401, false}, {35, 40, true},  {16, 21, false}, {17, 2, true},
        {38, 4, true},  {18, 5, false},   {19, 10, true},  {39, 11, false}, {40, 41, false},
        {21, 0, true},  {14, 1, false},   {9, 1, false},
    };
    for (const Case& c : cases) {
        const int before = panel.IntProperty(c.number);
        EXPECT_EQ(panel.SetIntProperty(c.number, c.value), c.taken) << c.number << "=" << c.value;
        EXPECT_EQ(panel.IntProperty(c.number), c.taken ? c.value : before) << c.number;
    }
    EXPECT_EQ(panel.Chart().Position(t_2dgrafikdaten::XLeft), 90);

    EXPECT_TRUE(panel.SetRealProperty(31, 2.5));
    EXPECT_TRUE(panel.SetRealProperty(12, 0.5));
    EXPECT_FALSE(panel.SetRealProperty(32, 0));
    EXPECT_DOUBLE_EQ(panel.Chart().yAxis.OriginValue(), 2.5);
    EXPECT_DOUBLE_EQ(panel.Chart().xAxis.StepValue(), 0.5);
    EXPECT_DOUBLE_EQ(panel.Chart().yAxis.StepValue(), 5);

    // A shown vertical bar moves the plot right, a horizontal one shortens it.
    const int left = panel.Chart().Position(t_2dgrafikdaten::XLeft);
    const int bottom = panel.Chart().Position(t_2dgrafikdaten::YBottom);
    EXPECT_TRUE(panel.SetSwitchProperty(2, true));
    EXPECT_EQ(panel.Chart().Position(t_2dgrafikdaten::XLeft), left + 20);
    EXPECT_EQ(panel.Chart().Position(t_2dgrafikdaten::YBottom), bottom);
    EXPECT_TRUE(panel.SetSwitchProperty(1, true));
    EXPECT_EQ(panel.Chart().Position(t_2dgrafikdaten::YBottom), bottom - 20);
    EXPECT_TRUE(panel.ScalingBarsVisible());

    EXPECT_TRUE(panel.SetTextProperty(11, "Pos [%ME%]"));
    EXPECT_TRUE(panel.SetTextProperty(12, "deg"));
    EXPECT_EQ(panel.Chart().xAxis.Title(), "Pos [deg]");
}

} // namespace
