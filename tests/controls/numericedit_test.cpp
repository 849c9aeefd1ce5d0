#include "controls/numericedit.h"
#include "platform/fake/fakeservices.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cstring>

#include <gtest/gtest.h>

namespace {

class NumericFields : public ::testing::Test {
protected:
    void SetUp() override { platform::install(&services); }
    void TearDown() override {
        SetDataInputErrorHandler(nullptr);
        platform::install(nullptr);
    }

    // Replaces the field's text as the operator does: select all, then type (keys pass the
    // filter) or paste (the text arrives whole, unfiltered).
    static void enter(T_CountEdit& field, const QString& text, bool typed) {
        field.selectAll();
        if (typed) {
            QTest::keyClick(&field, Qt::Key_Delete);
            QTest::keyClicks(&field, text);
        } else {
            field.insert(text);
        }
    }
    std::string lastBoxFirstLine() const {
        if (services.shownBoxes().empty()) return {};
        const std::string& text = services.shownBoxes().back().text;
        return text.substr(0, text.find('\n'));
    }

    platform::fake::FakeServices services;
};

const std::string kRange = "Input value out of valid range.";
const std::string kInvalid = "Input value contains invalid characters.";

TEST_F(NumericFields, RealFieldTakesNumbersInsideItsRangeAndRefusesTheRest) {
    struct Case {
        const char* input;
        bool typed;
        const char* shownAfterTyping; // what the key filter let through
        bool accepted;
        double value;
        const char* shownAfterLeaving;
        const std::string* refusal;
    };
    const Case cases[] = {
        {"7.5", true, "7.5", true, 7.5, "7.50", nullptr},
        {"7,5", true, "7.5", true, 7.5, "7.50", nullptr},     // the comma becomes the point
        {"10", true, "10", true, 10.0, "10.00", nullptr},     // the bound itself is inside
        {"0.004", true, "0.004", true, 0.0, "0.00", nullptr}, // the dialog reads what is shown
        {"12", true, "12", false, 5.0, "5.00", &kRange},
        {"10.001", true, "10.001", false, 5.0, "5.00", &kRange},
        {"-1", true, "-1", false, 5.0, "5.00", &kRange},
        {"", true, "", false, 5.0, "5.00", &kInvalid},
        {"-", true, "-", false, 5.0, "5.00", &kInvalid},
        {"+7", true, "7", true, 7.0, "7.00", nullptr},    // no sign key but the minus
        {"1E1", true, "11", false, 5.0, "5.00", &kRange}, // no exponent key either
        {"x3y", true, "3", true, 3.0, "3.00", nullptr},
        {"5E-1", false, "5E-1", true, 0.5, "0.50", nullptr}, // pasted: the number rules apply
        {"1.5E1", false, "1.5E1", false, 5.0, "5.00", &kRange},
        {"1,5", false, "1,5", false, 5.0, "5.00", &kInvalid},
        {" 2.5 ", false, " 2.5 ", true, 2.5, "2.50", nullptr},
        {"abc", false, "abc", false, 5.0, "5.00", &kInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        T_FloatEdit field;
        field.SetRange(2, 10.0, 0.0, 5.0);
        const size_t boxes = services.shownBoxes().size();
        const int beeps = services.beeps();
        enter(field, QString::fromLatin1(c.input), c.typed);
        EXPECT_EQ(field.text(), QString::fromLatin1(c.shownAfterTyping));
        // Every character the filter dropped beeped once.
        EXPECT_EQ(services.beeps() - beeps,
                  c.typed ? int(std::strlen(c.input) - std::strlen(c.shownAfterTyping)) : 0);
        EXPECT_EQ(field.CheckInput(), c.accepted);
        EXPECT_DOUBLE_EQ(field.GetValue(), c.value);
        EXPECT_EQ(field.text(), QString::fromLatin1(c.shownAfterLeaving));
        EXPECT_EQ(services.shownBoxes().size(), boxes + (c.accepted ? 0 : 1));
        if (c.refusal) {
            EXPECT_EQ(lastBoxFirstLine(), *c.refusal);
        }
    }
}

TEST_F(NumericFields, IntegerFieldTakesWholeNumbersInsideItsRange) {
    struct Case {
        const char* typed;
        bool accepted;
        int value;
        const std::string* refusal;
    };
    const Case cases[] = {
        {"17", true, 17, nullptr},
        {"-5", true, -5, nullptr},
        {"20", true, 20, nullptr},
        {"21", false, 3, &kRange},
        {"-6", false, 3, &kRange},
        {"1.5", true, 15, nullptr}, // no point key
        {"--3", false, 3, &kInvalid},
        {"", false, 3, &kInvalid},
        {"99999999999", false, 3, &kInvalid}, // beyond a 32-bit number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        T_LongEdit field;
        field.SetRange(3, -5, 1, 20);
        enter(field, QString::fromLatin1(c.typed), true);
        EXPECT_EQ(field.CheckInput(), c.accepted);
        EXPECT_EQ(field.GetValue(), c.value);
        EXPECT_EQ(field.text(), QString::number(c.value));
        if (c.refusal) {
            EXPECT_EQ(lastBoxFirstLine(), *c.refusal);
        }
    }
}

TEST_F(NumericFields, RefusalNamesTheInputTheActiveBoundsAndTheLastValueOnRed) {
    T_FloatEdit field;
    field.SetRange(2, 10.0, 0.0, 5.0);
    QColor whileShown;
    std::string message;
    SetDataInputErrorHandler([&](T_CountEdit& f) {
        whileShown = f.palette().color(QPalette::Base);
        message = DataInputErrorText(f);
    });
    const QColor normal = field.palette().color(QPalette::Base);
    enter(field, QStringLiteral("12"), true);
    EXPECT_FALSE(field.CheckInput());
    EXPECT_EQ(message, kRange + "\n\nInput value:\t12\nMinimum:\t\t0\nMaximum:\t\t10\n"
                                "Last value:\t\t5");
    EXPECT_NE(whileShown, normal);
    EXPECT_EQ(field.palette().color(QPalette::Base), normal);

    // Without bounds (maximum below minimum) the bound lines are left out and nothing is
    // out of range.
    T_LongEdit unbounded;
    unbounded.SetRange(-50, 10, 1, 0);
    EXPECT_EQ(unbounded.GetValue(), -50);
    enter(unbounded, QStringLiteral("x"), false);
    EXPECT_FALSE(unbounded.CheckInput());
    EXPECT_EQ(message, kInvalid + "\n\nInput value:\tx\nLast value:\t\t-50");
    enter(unbounded, QStringLiteral("99999"), true);
    EXPECT_TRUE(unbounded.CheckInput());
    EXPECT_EQ(unbounded.GetValue(), 99999);
}

TEST_F(NumericFields, StepsSnapToTheIncrementAndStopAtTheBounds) {
    struct Case {
        const char* what;
        double increment;
        int decimals;
        double start;
        int direction;
        const char* shown;
    };
    const Case cases[] = {
        {"one unit of the last shown decimal, up", 0.0, -1, 1.25, +1, "1.26"},
        {"one unit of the last shown decimal, down", 0.0, -1, 1.25, -1, "1.24"},
        {"off the grid, up to it", 0.5, 1, 1.2, +1, "1.5"},
        {"off the grid, down to it", 0.5, 1, 1.2, -1, "1.0"},
        {"negative, up to the grid", 0.5, 1, -1.2, +1, "-1.0"},
        {"negative, down to the grid", 0.5, 1, -1.2, -1, "-1.5"},
        {"on the grid", 0.1, 1, 1.5, +1, "1.6"},
        {"at the maximum", 0.5, 1, 10.0, +1, "10.0"},
        {"below the maximum by less than a step", 0.5, 1, 9.9, +1, "10.0"},
        {"at the minimum", 0.5, 1, -2.0, -1, "-2.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        T_FloatEdit field;
        field.SetIncrement(c.increment);
        field.SetRange(c.decimals, 10.0, -2.0, c.start);
        if (c.direction > 0)
            field.StepUp();
        else
            field.StepDown();
        EXPECT_EQ(field.text(), QString::fromLatin1(c.shown));
    }

    T_LongEdit whole;
    whole.SetRange(9, 0, 3, 10);
    QTest::keyClick(&whole, Qt::Key_Up); // the arrow keys step as the spin button does
    EXPECT_EQ(whole.GetValue(), 10);
    whole.SetValue(1);
    whole.StepDown();
    EXPECT_EQ(whole.GetValue(), 0);
    whole.setReadOnly(true);
    const int beeps = services.beeps();
    whole.StepUp();
    EXPECT_EQ(whole.GetValue(), 0);
    EXPECT_EQ(services.beeps(), beeps + 1);
}

TEST_F(NumericFields, ExclusiveBoundsKeepOneIncrementAway) {
    T_FloatEdit field;
    field.SetIncrement(0.5);
    field.SetRange(1, 10.0, 0.0, 0.0);
    field.SetBoundModes(2, 2);
    EXPECT_DOUBLE_EQ(field.Limit(T_CountEdit::EffectiveMinimum), 0.5);
    EXPECT_DOUBLE_EQ(field.Limit(T_CountEdit::EffectiveMaximum), 9.5);
    EXPECT_EQ(field.text(), "0.5");
    field.SetValue(10.0);
    EXPECT_EQ(field.text(), "9.5");
    field.SetBoundModes(0, -1); // no lower bound, upper unchanged
    field.SetValue(-3.0);
    EXPECT_EQ(field.text(), "-3.0");
}

TEST_F(NumericFields, SpinButtonStepsTheField) {
    T_LongEdit field;
    field.SetRange(4, 0, 2, 10);
    field.resize(80, 22);
    field.show();
    QWidget* spin = field.findChild<QWidget*>(QStringLiteral("SpinButton"));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->size(), QSize(15, 17));
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(7, 3));
    EXPECT_EQ(field.GetValue(), 6);
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(7, 14));
    QTest::mouseClick(spin, Qt::LeftButton, {}, QPoint(7, 14));
    EXPECT_EQ(field.GetValue(), 2);
}

// The dialog's default button takes Enter while the focus is still in the field: a refused
// text must keep the dialog open, and the dialog must never read a half-typed value.
TEST_F(NumericFields, EnterInTheFieldChecksBeforeTheDialogCloses) {
    QDialog dialog;
    auto* field = new T_FloatEdit(&dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(field);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    field->SetRange(2, 10.0, 0.0, 5.0);
    dialog.show();
    dialog.activateWindow();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    enter(*field, QStringLiteral("12"), true);
    EXPECT_DOUBLE_EQ(field->GetValue(), 5.0); // typed, not yet taken
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(lastBoxFirstLine(), kRange);
    EXPECT_EQ(field->text(), "5.00");

    enter(*field, QStringLiteral("7,25"), true);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(field->GetValue(), 7.25);
}

TEST_F(NumericFields, LeavingTheFieldChecksIt) {
    QWidget window;
    auto* field = new T_LongEdit(&window);
    auto* other = new T_LongEdit(&window);
    other->move(0, 30);
    field->SetRange(3, 0, 1, 9);
    window.show();
    window.activateWindow();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    enter(*field, QStringLiteral("42"), true);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(lastBoxFirstLine(), kRange);
    EXPECT_EQ(field->text(), "3");
    EXPECT_TRUE(field->hasFocus()); // back to the faulty field
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
