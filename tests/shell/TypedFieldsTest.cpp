// The byte limit of the text edits and the shared check of a window's amount and date edits.
#include "LsCalcuEdit.h"
#include "TypedFields.h"
#include "tvDatetimePicker.h"

#include "Gbk.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every way a text gets into an edit: typed keys, an input-method commit, a paste, set by code.
TEST(TypedFields, TextsAreCutToTheBytesTheBookKeepsAtAWholeCharacter)
{
    struct Case
    {
        // Chooses the way in; anything other than set, commit or paste is typed key by key.
        const char *how;
        // The limit counts GBK bytes, not characters, so a Chinese character uses two of them.
        int bytes;
        QString text;
        QString kept;
    };
    const QString rice = QString(60, QChar(0x996D)); // 饭, two GBK bytes each
    // In the paste case three characters take 6 bytes and a fourth would need 8, over the limit of
    // 7, so one byte stays unused.
    const Case cases[] = {
        {"set", 100, rice, rice.left(50)},
        {"set", 9, QStringLiteral("a") + rice, QStringLiteral("a") + rice.left(4)}, // 9 bytes: no half character
        {"set", 20, QStringLiteral("abc"), QStringLiteral("abc")},
        {"commit", 10, rice, rice.left(5)},
        {"paste", 7, QStringLiteral("账户名称很长"), QStringLiteral("账户名")},
        {"keys", 5, QStringLiteral("abcdefg"), QStringLiteral("abcde")},
        {"keys", 20, QStringLiteral("My card 1 "), QStringLiteral("My card 1 ")}, // blanks are typed too
    };
    for (const Case &c : cases) {
        // A new edit for each case keeps the previous limit and text from having an effect.
        QLineEdit edit;
        LimitEditBytes(&edit, c.bytes);
        if (QLatin1String(c.how) == QLatin1String("set")) {
            edit.setText(c.text);
        } else if (QLatin1String(c.how) == QLatin1String("commit")) {
            // An input method delivers finished text in an event rather than as key presses, so
            // this way in needs its own case.
            QInputMethodEvent commit;
            commit.setCommitString(c.text);
            QCoreApplication::sendEvent(&edit, &commit);
        } else if (QLatin1String(c.how) == QLatin1String("paste")) {
            QApplication::clipboard()->setText(c.text);
            edit.paste();
        } else {
            QTest::keyClicks(&edit, c.text);
        }
        EXPECT_EQ(edit.text(), c.kept) << c.how << " " << c.bytes;
        // Counts the bytes separately from the expected text, so a wrong entry in the table cannot
        // hide a text that is too long.
        EXPECT_LE(gbk::byteLength(edit.text()), c.bytes);
    }
    // The edit of a typed drop-down.
    QComboBox box;
    // Must come before the limit, as a QComboBox has no line edit until it is editable.
    box.setEditable(true);
    LimitEditBytes(&box, 20);
    box.setEditText(rice);
    // 20 bytes hold ten characters of two bytes each.
    EXPECT_EQ(box.currentText(), rice.left(10));
}

// A window with three fields that all start with good values, so each case can spoil exactly one.
// Two labels belong to their fields by position alone and the third by its buddy link.
class TypedFieldsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stands left of the edit in the same row and has no buddy. Its colon does not appear in
        // the messages.
        auto *lbAmount = new QLabel(QStringLiteral("金额："), &window);
        lbAmount->setGeometry(10, 10, 60, 22);
        amount = new TLsCalcuEdit(&window);
        amount->setObjectName(QStringLiteral("edAmount"));
        amount->setGeometry(80, 10, 100, 22);
        amount->setText(QStringLiteral("0.00"));
        auto *lbQuantity = new QLabel(QStringLiteral("数量"), &window);
        lbQuantity->setGeometry(10, 40, 60, 22);
        quantity = new TLsCalcuEdit(&window);
        quantity->setObjectName(QStringLiteral("edQuantity"));
        quantity->setGeometry(80, 40, 100, 22);
        // This format makes the field a whole-number one, which is why 949.56 is refused here
        // while the amount accepts 12.50.
        quantity->DisplayFormat = QStringLiteral("0");
        quantity->setText(QStringLiteral("100"));
        date = new TLsDatetimePicker(&window);
        date->setObjectName(QStringLiteral("edDate"));
        date->setGeometry(80, 70, 100, 22);
        auto *lbDate = new QLabel(QStringLiteral("记账日期"), &window);
        lbDate->setBuddy(date);
        lbDate->setGeometry(200, 70, 60, 22); // a buddy names its field wherever it stands
        date->SetDate(jetdate::encodeDate(2024, 1, 2));
    }

    // Owns the labels and edits as their Qt parent, so the pointers below are never deleted by
    // hand.
    QWidget window;
    TLsCalcuEdit *amount = nullptr;
    TLsCalcuEdit *quantity = nullptr;
    TLsDatetimePicker *date = nullptr;
};

TEST_F(TypedFieldsWindow, TheFirstBadFieldIsNamedByItsLabel)
{
    struct Case
    {
        const char *field;
        const char *typed;
        // Applies only to the amount edits; for the date field it is ignored.
        entrycheck::TSign sign;
        const char *message; // empty: every field is good
    };
    const Case cases[] = {
        {"edAmount", "12.50", entrycheck::TSign::Any, ""},
        {"edAmount", "1,234.50", entrycheck::TSign::Positive, ""},
        {"edAmount", "nan", entrycheck::TSign::Any, "金额必须是数字，请重新输入。"},
        {"edAmount", "-3", entrycheck::TSign::NotNegative, "金额不能是负数。"},
        {"edAmount", "0", entrycheck::TSign::Positive, "金额必须大于零。"},
        {"edAmount", "", entrycheck::TSign::Any, ""}, // the window's own rules decide
        {"edQuantity", "", entrycheck::TSign::Any, ""},
        {"edQuantity", "949.56", entrycheck::TSign::Any, "数量必须是整数。"},
        {"edQuantity", "0x10", entrycheck::TSign::Any, "数量必须是数字，请重新输入。"},
        {"edDate", "2024-02-30", entrycheck::TSign::Any, "记账日期“2024-02-30”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。"},
    };
    for (const Case &c : cases) {
        auto *field = window.findChild<QLineEdit *>(QLatin1String(c.field));
        ASSERT_NE(field, nullptr);
        // All cases share one window, so text and sign are put back after each; a bad value left
        // behind would be reported in the next case.
        const QString before = field->text();
        if (auto *calc = qobject_cast<TLsCalcuEdit *>(field))
            calc->Sign = c.sign;
        field->setText(QString::fromLatin1(c.typed));
        const TFieldFault fault = CheckTypedFields(&window);
        EXPECT_EQ(fault.Message, QString::fromUtf8(c.message)) << c.typed;
        // Field and message go together: both are set for a fault, and both are empty when all is
        // well.
        EXPECT_EQ(fault.Field, fault.Message.isEmpty() ? nullptr : field) << c.typed;
        field->setText(before);
        if (auto *calc = qobject_cast<TLsCalcuEdit *>(field))
            calc->Sign = entrycheck::TSign::Any;
    }
    // A required field says so when it is empty, not when it is out of sight.
    amount->Required = true;
    // The same empty amount passed in the table above; only Required turns it into a fault.
    amount->clear();
    EXPECT_EQ(CheckTypedFields(&window).Message, QStringLiteral("请输入金额。"));
    // A field the user cannot change, or an empty one out of sight, is not his to correct.
    amount->setText(QStringLiteral("inf"));
    amount->setReadOnly(true);
    // The text is still not a number, but a read-only field is passed over.
    EXPECT_EQ(CheckTypedFields(&window).Field, nullptr);
    amount->setReadOnly(false);
    amount->clear();
    // Required is still set, yet an empty hidden field gives no fault.
    amount->hide();
    EXPECT_EQ(CheckTypedFields(&window).Field, nullptr);
    // A name set here replaces the label's text in the message.
    amount->FieldName = QStringLiteral("开户金额");
    // The field is still hidden, but now it has content and so is checked. The number is beyond
    // the largest double, about 1.8e308, and does not count as one.
    amount->setText(QStringLiteral("1e309"));
    EXPECT_EQ(CheckTypedFields(&window).Message, QStringLiteral("开户金额必须是数字，请重新输入。"));
}

TEST_F(TypedFieldsWindow, AnAmountEditReadsOnlyRealNumbers)
{
    for (const char *text : {"nan", "inf", "-inf", "1e309", "0x10", "abc"}) {
        amount->setText(QString::fromLatin1(text));
        EXPECT_FALSE(amount->IsNumber()) << text;
        // Text that is not a number reads as 0, so only IsNumber() can tell it from a real zero.
        EXPECT_EQ(amount->Value(), 0) << text;
    }
    // Commas between groups of digits are accepted and dropped.
    amount->setText(QStringLiteral("1,234.5"));
    EXPECT_TRUE(amount->IsNumber());
    EXPECT_DOUBLE_EQ(amount->Value(), 1234.5);
}

} // namespace
