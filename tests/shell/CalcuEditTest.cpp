/*
 * Drives a number edit with a drop-down calculator, and then the calculator alone on a plain line
 * edit. Opening the calculator does not return until it has closed, so a test first leaves a
 * handler with whenPopup, then opens, and checks the outcome afterwards. While the calculator
 * runs, the edit shows the entry in progress; on closing, it holds either the result or the value
 * from before, and OnChange fires once. The remaining tests cover the edit's own input: typing,
 * range, display format and pastes that are too long.
 */
#include "CalcuFormUt.h"
#include "EarlyInput.h"
#include "LsCalcuEdit.h"
#include "PopupDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace calcu_edit_test {

using namespace shelltest;

namespace {

class CalcuEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(300, 100);
        edit = new TLsCalcuEdit(&window);
        edit->setObjectName(QStringLiteral("edtMoney"));
        edit->setGeometry(20, 20, 150, 22);
        // Records the text at the moment of each notice, so a test can see both how often it fired
        // and with what value. Tests set changes back to 0 after their own setText, to count only
        // what follows.
        edit->OnChange = [this](QObject *) {
            ++changes;
            seen << edit->text();
        };
        settle();
    }
    // Keys given while a closed calculator's choice is still being taken wait for it (as a user's
    // do); the next key of a test comes once the program takes keys again.
    static void settle()
    {
        // Returns as soon as input is taken again; the 10 seconds are the limit after which the
        // test fails.
        EXPECT_TRUE(QTest::qWaitFor([] { return TEarlyInput::TakesInputNow(); }, 10000));
    }
    // Presses the calculator's keys on the running popup.
    static void keys(TCalcuFm *Form, const QString &Keys)
    {
        for (QChar k : Keys)
            Form->Calculator()->Press(QString(k));
    }

    QWidget window;
    TLsCalcuEdit *edit = nullptr;
    int changes = 0;
    QStringList seen;
};

TEST_F(CalcuEdit, CommasGoWhenTheCalculatorOpensAndEscKeepsTheValue)
{
    edit->setText(QStringLiteral("1,234.50"));
    changes = 0;
    seen.clear();
    QString opened;
    whenPopup<TCalcuFm>([&](TCalcuFm *form) {
        // A fatal assertion inside the handler leaves the handler alone, not the test, so the
        // checks after the drop still run.
        ASSERT_NE(form, nullptr);
        opened = edit->text();
        shot(form, QStringLiteral("CalcuFm"));
        QTest::keyClick(form, Qt::Key_Escape);
    });
    // Opens by way of the button's action; most other tests call DropDown directly.
    edit->DropButton()->trigger();
    EXPECT_EQ(opened, QStringLiteral("1234.50"));
    EXPECT_EQ(edit->text(), QStringLiteral("1234.50"));
    EXPECT_DOUBLE_EQ(edit->Value(), 1234.5);
    EXPECT_EQ(changes, 1);
}

TEST_F(CalcuEdit, AnEmptyEditOpensOnZero)
{
    edit->clear();
    QString opened;
    whenPopup<TCalcuFm>([&](TCalcuFm *form) {
        ASSERT_NE(form, nullptr);
        opened = edit->text();
        QTest::keyClick(form, Qt::Key_Up);
    });
    edit->DropDown();
    // The zero is written into the edit on opening and stays after Up closes the calculator, so
    // the empty text does not come back.
    EXPECT_EQ(opened, QStringLiteral("0"));
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
}

TEST_F(CalcuEdit, TheResultGoesIntoTheEditAndChangeFiresOnceAtTheEnd)
{
    edit->setText(QStringLiteral("12"));
    changes = 0;
    seen.clear();
    QStringList during;
    whenPopup<TCalcuFm>([&](TCalcuFm *form) {
        ASSERT_NE(form, nullptr);
        // The edit's 12 is the first operand. "*3" shows 3, "+" works out 36 and "1.5" shows as
        // the next entry, then Return acts as "=" and gives 36 + 1.5 = 37.5.
        keys(form, QStringLiteral("*3"));
        during << edit->text();
        QTest::keyClicks(form, QStringLiteral("+1.5"));
        during << edit->text();
        EXPECT_EQ(changes, 0) << "nothing while the calculator runs";
        QTest::keyClick(form, Qt::Key_Return);
    });
    edit->DropDown();
    EXPECT_EQ(during, QStringList({QStringLiteral("3"), QStringLiteral("1.5")}));
    EXPECT_EQ(edit->text(), QStringLiteral("37.5"));
    EXPECT_EQ(changes, 1);
    // The one notice already sees the final text, so a listener never reads an operand such as 3
    // or 1.5.
    EXPECT_EQ(seen, QStringList{QStringLiteral("37.5")});
}

TEST_F(CalcuEdit, AnErrorResetsToZeroAndReopens)
{
    edit->setText(QStringLiteral("5"));
    changes = 0;
    int runs = 0;
    QString second;
    // The handler has to name itself to be set again, which a lambda held by auto could not do;
    // hence the std::function.
    std::function<void(TCalcuFm *)> step = [&](TCalcuFm *form) {
        ASSERT_NE(form, nullptr);
        ++runs;
        if (runs == 1) {
            // Set before the keys are pressed, because "=" on 1/0 ends this popup and brings the
            // next one.
            whenPopup<TCalcuFm>(step); // the popup that opens after the error
            keys(form, QStringLiteral("1/0="));
        } else {
            second = edit->text();
            form->CloseWith(TPopupWindow::mrCancel);
        }
    };
    whenPopup<TCalcuFm>(step);
    edit->DropDown();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(second, QStringLiteral("0"));
    // The second popup is cancelled, yet the 5 does not return: the error has made 0 the value
    // that a cancel keeps.
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    // Both popups together count as one drop, with one notice at its end.
    EXPECT_EQ(changes, 1);
}

TEST_F(CalcuEdit, AClickOutsideCloses)
{
    // The window has no windowHandle until it has been shown, and the click below needs one.
    window.show();
    edit->setText(QStringLiteral("5"));
    changes = 0;
    bool closed = false;
    whenPopup<TCalcuFm>([&](TCalcuFm *form) {
        ASSERT_NE(form, nullptr);
        keys(form, QStringLiteral("7"));
        // The click goes to the native window, so it passes through Qt's popup handling as a real
        // one would. The point (250, 90) is clear of the edit, which ends at x 170 and y 42.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(250, 90));
        closed = !form->isVisible();
    });
    edit->DropDown();
    EXPECT_TRUE(closed);
    EXPECT_EQ(edit->text(), QStringLiteral("5")) << "an unfinished entry is no result";
    // The notice comes on closing even though the text is 5 again, so it does not mean that the
    // value is different.
    EXPECT_EQ(changes, 1);
}

// Only the result of "=" replaces the value: closing the calculator any other way in the middle of
// an entry or a calculation leaves the value the edit had (without its group separators).
TEST_F(CalcuEdit, ACancelledCalculationKeepsTheValue)
{
    window.show();
    struct Case
    {
        const char *name;
        QString keys;
        std::function<void(TCalcuFm *)> close;
        QString after;
    };
    // The first three leave a calculation open, and nothing of it may reach the edit: not the 5 of
    // "2+3" and not the doubled value of "*2". The last finishes it, 1234.50 + 0.5, and shows 1235
    // without the trailing zeros.
    const Case cases[] = {
        {"Esc", QStringLiteral("2"), [](TCalcuFm *f) { QTest::keyClick(f, Qt::Key_Escape); }, QStringLiteral("1234.50")},
        {"Up", QStringLiteral("2+3"), [](TCalcuFm *f) { QTest::keyClick(f, Qt::Key_Up); }, QStringLiteral("1234.50")},
        {"click outside", QStringLiteral("*2"),
         [this](TCalcuFm *) { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(250, 90)); },
         QStringLiteral("1234.50")},
        {"=", QStringLiteral("+0.5"), [](TCalcuFm *f) { QTest::keyClick(f, Qt::Key_Return); }, QStringLiteral("1235")},
    };
    for (const Case &c : cases) {
        edit->setText(QStringLiteral("1,234.50"));
        changes = 0;
        whenPopup<TCalcuFm>([&](TCalcuFm *form) {
            ASSERT_NE(form, nullptr);
            keys(form, c.keys);
            c.close(form);
        });
        edit->DropDown();
        // A click outside a calculator the program opened goes on to what lies under it, once the
        // calculator's close has been taken: the next case opens its calculator after that.
        settle();
        EXPECT_EQ(edit->text(), c.after) << c.name;
        EXPECT_EQ(changes, 1) << c.name;
    }
}

TEST_F(CalcuEdit, DownAndF4OpenAndTheFirstClickSelectsAll)
{
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_F4}) {
        bool opened = false;
        whenPopup<TCalcuFm>([&](TCalcuFm *form) {
            opened = form != nullptr;
            // Without a popup the form is null, and the test should then fail on opened and not
            // crash here.
            if (form)
                form->CloseWith(TPopupWindow::mrCancel);
        });
        QTest::keyClick(edit, key);
        EXPECT_TRUE(opened) << key;
        settle();
    }
    window.show();
    edit->setText(QStringLiteral("1234.50"));
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1234.50"));
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(edit->selectedText(), QString()) << "the second click places the caret";
}

TEST_F(CalcuEdit, TypingTakesNumbersOnlyAndTheRangeHoldsOnExit)
{
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("-1a2,3.4x5"));
    // The letters are dropped as they are typed, but the comma is let through in any place.
    // Whether the groups are right is left to IsNumber: here a single digit stands between comma
    // and point.
    EXPECT_EQ(edit->text(), QStringLiteral("-12,3.45"));
    EXPECT_FALSE(edit->IsNumber()) << "a group separator out of its place makes no number";
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("-1a2,34x5.6"));
    EXPECT_EQ(edit->text(), QStringLiteral("-12,345.6"));
    EXPECT_DOUBLE_EQ(edit->Value(), -12345.6);
    edit->IntegersOnly = true;
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("7.5"));
    // The point is dropped like a letter and the digits close up, so 7.5 typed turns into 75.
    EXPECT_EQ(edit->text(), QStringLiteral("75"));

    edit->IntegersOnly = false;
    edit->Min = 0;
    edit->Max = 100;
    auto *other = new QLineEdit(&window);
    window.show();
    // Focus changes reach the widgets only in an active window, and the range check hangs on the
    // edit losing focus.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    edit->setText(QStringLiteral("250"));
    // Leaving the edit pulls 250 down to Max and writes it in the display format, hence the two
    // decimals.
    other->setFocus();
    EXPECT_EQ(edit->text(), QStringLiteral("100.00"));

    // A part after the semicolon serves negative values, "0" places are filled up and "#" places
    // vanish when not needed. Min 0 and Max 100 are still set, so 1234.5 and -3 also show that
    // SetValue does not apply the range.
    struct Case
    {
        QString format;
        double value;
        QString shown;
    } cases[] = {
        {QStringLiteral("0.00"), 1234.5, QStringLiteral("1234.50")},
        {QStringLiteral("0.00;-0.00"), -3, QStringLiteral("-3.00")},
        {QStringLiteral("0.######;-0.######"), 2.5, QStringLiteral("2.5")},
        {QStringLiteral("0.######;-0.######"), 7, QStringLiteral("7")},
        {QStringLiteral("0.0000"), 0.035, QStringLiteral("0.0350")},
    };
    for (const Case &c : cases) {
        edit->DisplayFormat = c.format;
        edit->SetValue(c.value);
        EXPECT_EQ(edit->text(), c.shown) << c.format.toStdString();
    }
}

// A paste longer than the edit's places is refused whole: its head would be another number.
TEST_F(CalcuEdit, AnOverLongPasteIsRefusedWholeNeverCut)
{
    edit->setMaxLength(12);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    struct Case
    {
        const char *before;
        const char *pasted;
        bool selectAll;
        const char *after;
    } cases[] = {
        {"12.5", "12345678901234567890", true, "12.5"}, // 20 digits over the whole text
        {"12.5", "1234567890123", true, "12.5"},        // one place too many
        {"12.5", "123456789012", true, "123456789012"}, // exactly the places: taken
        {"12.5", "999999999", false, "12.5"},           // fits alone, not beside the text there
        {"12.5", "0001", false, "12.50001"},            // beside it and within the places
        {"12.5", "999,999,999.99", true, "12.5"},       // 14 characters
    };
    for (const Case &c : cases) {
        edit->setText(QString::fromLatin1(c.before));
        if (c.selectAll)
            edit->selectAll();
        else
            edit->end(false);
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.after)) << c.pasted;
    }
    // The text by other roads than the keys (menu, middle button, drop) goes through the same check.
    edit->setText(QStringLiteral("7"));
    edit->selectAll();
    // insert stands for those other roads: it puts text in without any key event.
    edit->insert(QStringLiteral("12345678901234567890"));
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
    // Typing past the places: the key is refused.
    edit->setText(QStringLiteral("123456789012"));
    edit->end(false);
    QTest::keyClick(edit, Qt::Key_3);
    EXPECT_EQ(edit->text(), QStringLiteral("123456789012"));
    // The refusal leaves a message with the limit in it, which explains to the user why nothing
    // was filled in.
    EXPECT_EQ(edit->LengthRefusal(), QStringLiteral("最多只能输入12个字符，过长的内容没有填入。"));
    // A value the program sets is shown whole, never cut to the places.
    edit->DisplayFormat = QStringLiteral("0.00");
    // The formatted text has 14 characters, two more than the limit of 12.
    edit->SetValue(12345678901.25);
    EXPECT_EQ(edit->text(), QStringLiteral("12345678901.25"));
    EXPECT_DOUBLE_EQ(edit->Value(), 12345678901.25);
    // An edit that refuses the minus sign refuses it pasted too.
    edit->NoMinus = true;
    edit->setText(QStringLiteral("5"));
    edit->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("-5"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
}

TEST(Calculator, KeysAndOperations)
{
    // Operations run from left to right without precedence, so 12+3*2 is 15*2 = 30. An operator as
    // first key takes the start text as its left side: 100 and "-25=" give 75. A digit as first
    // key replaces the start, so 9 with "45←" leaves 4. A second point is ignored, and without "="
    // there is no result.
    struct Case
    {
        QString start, keys, shown;
        bool result, error;
    } cases[] = {
        {QStringLiteral("0"), QStringLiteral("12+3*2="), QStringLiteral("30"), true, false},
        {QStringLiteral("100"), QStringLiteral("-25="), QStringLiteral("75"), true, false},
        {QStringLiteral("5"), QStringLiteral("="), QStringLiteral("5"), true, false},
        {QStringLiteral("0"), QStringLiteral("7/2="), QStringLiteral("3.5"), true, false},
        {QStringLiteral("0"), QStringLiteral("1/0="), QString(), false, true},
        {QStringLiteral("0"), QStringLiteral("1.2.3"), QStringLiteral("1.23"), false, false},
        {QStringLiteral("9"), QStringLiteral("45←"), QStringLiteral("4"), false, false},
        {QStringLiteral("9"), QStringLiteral("8±"), QStringLiteral("-8"), false, false},
        {QStringLiteral("9"), QStringLiteral("8+C"), QStringLiteral("0"), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys.toStdString());
        // Declared before the calculator and so destroyed after it, which keeps the display alive
        // as long as the calculator is tied to it.
        QLineEdit display(c.start);
        TCalculator calculator;
        int results = 0, errors = 0;
        QObject::connect(&calculator, &TCalculator::Result, [&] { ++results; });
        QObject::connect(&calculator, &TCalculator::Error, [&] { ++errors; });
        calculator.Associate(&display);
        for (QChar k : c.keys)
            calculator.Press(QString(k));
        // The table gives no text for the error case, so there only the signals are checked.
        if (!c.error) {
            EXPECT_EQ(display.text(), c.shown);
        }
        // An error must not report a result as well, and a finished calculation reports exactly
        // one.
        EXPECT_EQ(results, c.result ? 1 : 0);
        EXPECT_EQ(errors, c.error ? 1 : 0);
    }
}

} // namespace
} // namespace calcu_edit_test
