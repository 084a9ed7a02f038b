// Leaving a number field of the securities dialogs re-formats a number it holds; any other text
// stays as typed, so that the save refuses it by name instead of storing 0 in its place (a
// commission rate of "abc" was saved as rate 0, a deal with no commission).
#include "FundFixture.h"
#include "StockFixture.h"

#include "LsCalcuEdit.h"
#include "StockBuyDlg.h"
#include "StockDlgCommon.h"
#include "StockSellDlg.h"
#include "TypedFields.h"

#include "TransType.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

namespace exit_filter_test {

using namespace entrytest;

namespace {

// Types Text into Edit as a user does: what the keys of the edit take is typed, the rest pasted.
void typeInto(TLsCalcuEdit *Edit, const QString &Text)
{
    Edit->setFocus();
    Edit->selectAll();
    Edit->del();
    bool typeable = true;
    for (const QChar c : Text)
        typeable = typeable && (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char(',') || c == QLatin1Char('.'));
    if (typeable)
        QTest::keyClicks(Edit, Text);
    else
        Edit->insert(Text);
}

const char *const NotNumbers[] = {"abc", "1e309", "NaN", "inf", "12,34.5", "1.2.3"};

class ExitFilterTest : public StockTest
{
};

// The shared exit filter: numbers take the display format, every other text stays.
TEST_F(ExitFilterTest, LeavingKeepsATextThatIsNoNumber)
{
    TLsCalcuEdit edit;
    edit.DisplayFormat = QStringLiteral("0.0000");
    int exits = 0;
    stockdlg::OnExit(&edit, [&exits] { ++exits; });
    struct Case
    {
        const char *typed, *shown;
    };
    const Case cases[] = {{"", ""},           {"   ", "   "},       {"abc", "abc"},   {"1e309", "1e309"},
                          {"NaN", "NaN"},     {"inf", "inf"},       {"-0", "-0"},     {"12,34.5", "12,34.5"},
                          {"1.2.3", "1.2.3"}, {"0.3", "0.3000"},    {"1,234.5", "1234.5000"}, {"-2", "-2.0000"}};
    for (const Case &c : cases) {
        edit.setText(QString::fromLatin1(c.typed));
        leave(&edit);
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    EXPECT_EQ(exits, int(std::size(cases)));
}

struct FieldCase
{
    const char *field;
    const char *text;
};

void PrintTo(const FieldCase &c, std::ostream *os) { *os << c.field << " \"" << c.text << '"'; }

class ExitFilterFieldTest : public StockTest, public ::testing::WithParamInterface<FieldCase>
{
};

// Each number field of the purchase and the sale that re-formats on leaving: a text that is no
// number, typed and left (the click on the save button takes the focus), is refused by the save
// with the field's name and nothing is stored.
TEST_P(ExitFilterFieldTest, ATextThatIsNoNumberIsRefusedByTheSave)
{
    const FieldCase &c = GetParam();
    const QString typed = QString::fromLatin1(c.text);
    const QString before = bookState();
    for (int kind : {TTT_StockBuy, TTT_StockSell}) {
        SCOPED_TRACE(kind);
        boxes.clear();
        QString shown, name;
        bool changeable = false;
        whenModal<TStockTradeDlgFm>([&](TStockTradeDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            setText(dialog, "edPrice", QStringLiteral("16.11"));
            setText(dialog, "edQuantity", QStringLiteral("1300"));
            auto *edit = child<TLsCalcuEdit>(dialog, c.field);
            ASSERT_NE(edit, nullptr);
            changeable = edit->isEnabled() && !edit->isReadOnly();
            name = FieldLabel(edit, QString());
            typeInto(edit, typed);
            leave(edit);
            shown = edit->text();
            click(dialog, "btnSaveExit");
            EXPECT_TRUE(dialog->isVisible());
            click(dialog, "btnCancel");
        });
        EXPECT_EQ(TTransDlgFm::NewTransaction(kind, StockAcct, Pufa, 0), 2);
        if (!changeable)
            continue; // a field this layout shows read-only takes no typing
        EXPECT_EQ(shown, typed) << "the text stays as typed after leaving the field";
        ASSERT_FALSE(boxes.empty()) << "the save was not refused";
        const QString message = lastBox();
        EXPECT_TRUE(message == name + QStringLiteral("必须是数字，请重新输入。") || message.startsWith(QStringLiteral("请输入"))
                    || message.contains(QStringLiteral("不能为负数")))
            << message.toStdString();
    }
    EXPECT_EQ(bookState(), before);
}

std::vector<FieldCase> fieldCases()
{
    std::vector<FieldCase> cases;
    for (const char *field : {"edFiscal", "edCommPercent", "edPrice", "edQuantity", "edFiscalFee", "edComm", "edGuoHu", "edFuJia",
                              "edFee", "edCashSum"})
        for (const char *text : NotNumbers)
            cases.push_back({field, text});
    // The rate is given, and never negative: an empty, blank or minus-zero rate is refused too.
    for (const char *text : {"", "   ", "-0"})
        cases.push_back({"edCommPercent", text});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fields, ExitFilterFieldTest, ::testing::ValuesIn(fieldCases()),
                         [](const ::testing::TestParamInfo<FieldCase> &I) {
                             std::string name = std::string(I.param.field) + "_";
                             for (const char *p = I.param.text; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name + "_" + std::to_string(I.index);
                         });

// Every number field with the exit filter in the dialogs of a stock account, a fund account and of
// household goods:
// a text that is no number stays as typed after leaving the field (or the field's exit handler
// puts a computed figure there), and the save is refused with nothing stored.
struct DialogCase
{
    const char *name;
    int kind;
    int acct;
    int object;
    // A field whose exit handler writes the figure it computes from the others into it.
    const char *computed = "";
};

void PrintTo(const DialogCase &c, std::ostream *os) { *os << c.name; }

template <class Book>
class TFilteredFieldsTest : public Book, public ::testing::WithParamInterface<DialogCase>
{
protected:
    void checkEveryFilteredField()
    {
        const DialogCase &c = this->GetParam();
        const QString before = this->bookState();
        QStringList fields;
        for (const char *bad : {"abc", "1.2.3"}) {
            int index = 0;
            bool more = true;
            while (more) {
                this->boxes.clear();
                QString field, shown, name;
                bool stayed = false;
                whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
                    ASSERT_NE(dialog, nullptr);
                    QList<TLsCalcuEdit *> filtered;
                    for (TLsCalcuEdit *edit : dialog->findChildren<TLsCalcuEdit *>())
                        if (edit->findChild<QObject *>(QStringLiteral("ExitFilter"), Qt::FindDirectChildrenOnly)
                            && edit->isVisibleTo(dialog) && edit->isEnabled() && !edit->isReadOnly()
                            && edit->objectName() != QLatin1String(c.computed))
                            filtered << edit;
                    more = index + 1 < filtered.size();
                    if (index < filtered.size()) {
                        TLsCalcuEdit *edit = filtered.at(index);
                        field = edit->objectName();
                        name = FieldLabel(edit, QStringLiteral("金额"));
                        typeInto(edit, QString::fromLatin1(bad));
                        leave(edit);
                        shown = edit->text();
                        click(dialog, "btnSaveExit");
                        stayed = dialog->isVisible();
                    }
                    click(dialog, "btnCancel");
                });
                TTransDlgFm::NewTransaction(c.kind, c.acct, c.object, 0);
                ++index;
                if (field.isEmpty())
                    continue;
                SCOPED_TRACE(field.toStdString() + " " + bad);
                fields << field;
                EXPECT_EQ(shown.toStdString(), std::string(bad));
                EXPECT_TRUE(stayed) << "the dialog closed";
                EXPECT_EQ(this->lastBox().toStdString(), (name + QStringLiteral("必须是数字，请重新输入。")).toStdString());
                EXPECT_EQ(this->bookState(), before);
            }
        }
        EXPECT_FALSE(fields.isEmpty()) << "the dialog has no field with the exit filter";
    }
};

class ExitFilterDialogTest : public TFilteredFieldsTest<StockTest>
{
};

TEST_P(ExitFilterDialogTest, EveryFilteredFieldKeepsABadTextForTheSaveToRefuse)
{
    native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (20, '家里的东西', 11, 1)"));
    RebuildDicTables();
    checkEveryFilteredField();
}

class ExitFilterFundDialogTest : public TFilteredFieldsTest<FundTest>
{
};

TEST_P(ExitFilterFundDialogTest, EveryFilteredFieldKeepsABadTextForTheSaveToRefuse)
{
    checkEveryFilteredField();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, ExitFilterFundDialogTest,
                         ::testing::Values(DialogCase{"FundBuy", TTT_FundBuy, FundAcct, Growth},
                                           DialogCase{"FundSell", TTT_FundSell, FundAcct, Growth},
                                           DialogCase{"FundReInvest", TTT_FundReInvest, FundAcct, Growth},
                                           DialogCase{"FundSplit", TTT_FundSplit, FundAcct, Growth, "edAfterSplitAmount"}),
                         [](const ::testing::TestParamInfo<DialogCase> &I) { return std::string(I.param.name); });

INSTANTIATE_TEST_SUITE_P(Dialogs, ExitFilterDialogTest,
                         ::testing::Values(DialogCase{"StockBuy", TTT_StockBuy, StockAcct, Pufa},
                                           DialogCase{"StockSell", TTT_StockSell, StockAcct, Pufa},
                                           DialogCase{"StockIn", TTT_StockIn, StockAcct, Pufa},
                                           DialogCase{"StockOut", TTT_StockOut, StockAcct, Pufa},
                                           DialogCase{"StockDivid", TTT_StockDivid, StockAcct, Pufa},
                                           DialogCase{"StockInterest", TTT_StockInterest, StockAcct, Pufa},
                                           DialogCase{"StockQuota", TTT_StockQuota, StockAcct, Pufa},
                                           DialogCase{"StockBuyNew", TTT_StockBuyNew, StockAcct, NeverHeld},
                                           DialogCase{"StockOrderBuy", TTT_StockOrderBuy, StockAcct, NeverHeld},
                                           DialogCase{"ExertionRight", TTT_ExertionRight, StockAcct, CallWarrant},
                                           DialogCase{"ExertionRightNo", TTT_ExertionRightNo, StockAcct, CallWarrant},
                                           DialogCase{"PracAssetBuy", TTT_PracAssetBuy, 20, 0}),
                         [](const ::testing::TestParamInfo<DialogCase> &I) { return std::string(I.param.name); });

// A fraction typed into a field of whole units stays as typed when the field is left, and a number
// of the field's other formats still takes the format.
TEST_F(ExitFilterTest, LeavingKeepsAFractionInAFieldOfWholeUnits)
{
    struct Case
    {
        const char *format;
        bool integersOnly;
        const char *typed, *shown;
    };
    const Case cases[] = {{"0", false, "2.5", "2.5"},          {"0", false, "0.5", "0.5"},
                          {"0", false, "1,234.5", "1,234.5"},  {"0", false, "-0.5", "-0.5"},
                          {"0", false, "1,234", "1234"},       {"0", false, "7.000", "7"},
                          {"0", true, "2.5", "2.5"},           {"0.00", false, "2.5", "2.50"},
                          {"0.0000", false, "0.12346", "0.1235"}, {"0.######;-0.######", false, "2.5", "2.5"}};
    for (const Case &c : cases) {
        TLsCalcuEdit edit;
        edit.DisplayFormat = QString::fromLatin1(c.format);
        edit.IntegersOnly = c.integersOnly;
        stockdlg::OnExit(&edit, {});
        edit.setText(QString::fromLatin1(c.typed));
        leave(&edit);
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.format << " " << c.typed;
    }
}

// A money field takes its display format on leaving when the figure fits the cent ("5" shows 5.00);
// a figure below the cent stays as typed for the save to refuse ("5.005" was shown and saved as
// 5.01). A price or rate keeps rounding to its own places.
TEST_F(ExitFilterTest, LeavingKeepsMoneyBelowTheCentAsTyped)
{
    struct Case
    {
        bool cents;
        const char *format, *typed, *shown;
    };
    const Case cases[] = {{true, "0.00", "5", "5.00"},          {true, "0.00", "5.005", "5.005"},
                          {true, "0.00", "5.004", "5.004"},     {true, "0.00", "100.005", "100.005"},
                          {true, "0.00", "1,234.5", "1234.50"}, {true, "0.00", "5.0000", "5.00"},
                          {true, "0.00", "5.0050", "5.0050"},   {true, "0.00", "-2.5", "-2.50"},
                          {true, "0.00", "-0.001", "-0.001"},   {true, "0.0000", "5.005", "5.005"},
                          {false, "0.00", "5.005", "5.01"},     {false, "0.0000", "0.12346", "0.1235"}};
    for (const Case &c : cases) {
        TLsCalcuEdit edit;
        edit.Cents = c.cents;
        edit.DisplayFormat = QString::fromLatin1(c.format);
        stockdlg::OnExit(&edit, {});
        edit.setText(QString::fromLatin1(c.typed));
        leave(&edit);
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.cents << " " << c.format << " " << c.typed;
    }
}

// The purchase of 100 shares at 10: a commission or a fee subtotal typed below the cent and left
// stays as typed and the save refuses it by name, with nothing stored (5.005 was shown as 5.01 and
// the purchase stored at a cost of 1,007.01); a commission of whole cents takes the display format
// and is stored as shown.
TEST_F(ExitFilterTest, MoneyBelowTheCentLeftInThePurchaseIsRefusedNeverRounded)
{
    struct Case
    {
        const char *field, *typed, *shown, *refusal, *stored;
    };
    const Case cases[] = {
        {"edComm", "5.005", "5.005", "佣金只能精确到分（最多两位小数），请重新输入。", ""},
        {"edFee", "5.004", "5.004", "费用小计只能精确到分（最多两位小数），请重新输入。", ""},
        {"edComm", "5", "5.00", "", "5|7|100|1007|-1007"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        boxes.clear();
        const QString before = bookState();
        QString shown;
        bool stayed = false;
        whenModal<TStockTradeDlgFm>([&](TStockTradeDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            for (const auto &[name, text] : {std::pair{"edPrice", "10"}, std::pair{"edQuantity", "100"}, std::pair{c.field, c.typed}}) {
                auto *edit = child<TLsCalcuEdit>(dialog, name);
                ASSERT_NE(edit, nullptr);
                typeInto(edit, QString::fromLatin1(text));
                leave(edit);
            }
            shown = child<TLsCalcuEdit>(dialog, c.field)->text();
            click(dialog, "btnSaveExit");
            stayed = dialog->isVisible();
            if (stayed)
                click(dialog, "btnCancel");
        });
        TTransDlgFm::NewTransaction(TTT_StockBuy, StockAcct, Pufa, 0);
        EXPECT_EQ(shown.toStdString(), std::string(c.shown));
        if (*c.refusal) {
            EXPECT_TRUE(stayed);
            EXPECT_EQ(lastBox().toStdString(), std::string(c.refusal));
            EXPECT_EQ(bookState(), before);
        } else {
            EXPECT_FALSE(stayed) << lastBox().toStdString();
            const int id = lastTransId();
            EXPECT_EQ((header(id, "Commission, TotalFee") + QLatin1Char('|') + holdingLine(id, StockAcct)).toStdString(), std::string(c.stored));
        }
    }
}

// A share or piece count with a fraction, in the purchase, the sale and the goods purchase: the
// figure stays as typed whether or not the field was left, the save is refused with the field's
// name and nothing is stored (the purchase stored 3 shares for "2.5" without a word).
struct FractionCase
{
    std::string name;
    int kind;
    int acct;
    int object;
    const char *price;    // the price edit's name
    const char *typed;
    bool leaveField;
    const char *message;
};

void PrintTo(const FractionCase &c, std::ostream *os) { *os << c.name; }

class ExitFilterFractionTest : public StockTest, public ::testing::WithParamInterface<FractionCase>
{
};

TEST_P(ExitFilterFractionTest, AFractionalCountIsRefusedNeverRounded)
{
    const FractionCase &c = GetParam();
    native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (20, '家里的东西', 11, 1)"));
    RebuildDicTables();
    const QString before = bookState();
    QString shown;
    bool stayed = false;
    whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        if (auto *goods = dialog->findChild<QComboBox *>(QStringLiteral("SelObjectClass")))
            goods->setEditText(QStringLiteral("家电"));
        if (auto *goods = dialog->findChild<QComboBox *>(QStringLiteral("SelObject")))
            goods->setEditText(QStringLiteral("台灯"));
        setText(dialog, c.price, QStringLiteral("10.00"));
        auto *quantity = child<TLsCalcuEdit>(dialog, "edQuantity");
        ASSERT_NE(quantity, nullptr);
        typeInto(quantity, QString::fromUtf8(c.typed));
        if (c.leaveField)
            leave(quantity);
        shown = quantity->text();
        click(dialog, "btnSaveExit");
        stayed = dialog->isVisible();
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(c.kind, c.acct, c.object, 0), 2);
    EXPECT_EQ(shown.toStdString(), std::string(c.typed)) << "the figure stays as typed";
    EXPECT_TRUE(stayed) << "the dialog closed";
    EXPECT_EQ(lastBox().toStdString(), std::string(c.message));
    EXPECT_EQ(bookState(), before);
}

std::vector<FractionCase> fractionCases()
{
    std::vector<FractionCase> cases;
    for (bool leaveField : {true, false}) {
        const char *how = leaveField ? "Left" : "Typed";
        auto add = [&](const char *name, int kind, int acct, int object, const char *price, const char *typed, const char *message) {
            cases.push_back({std::string(name) + how, kind, acct, object, price, typed, leaveField, message});
        };
        add("StockBuyTwoAndAHalf", TTT_StockBuy, StockAcct, Pufa, "edPrice", "2.5", "数量必须是整数。");
        add("StockBuyHalf", TTT_StockBuy, StockAcct, Pufa, "edPrice", "0.5", "数量必须是整数。");
        add("StockSell", TTT_StockSell, StockAcct, Pufa, "edPrice", "1234.5", "数量必须是整数。");
        add("StockSellGrouped", TTT_StockSell, StockAcct, Pufa, "edPrice", "1,234.5", "数量必须是整数。");
        add("GoodsBuyHalf", TTT_PracAssetBuy, 20, 0, "EdPrice", "0.5", "购买数量必须是整数。");
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Counts, ExitFilterFractionTest, ::testing::ValuesIn(fractionCases()),
                         [](const ::testing::TestParamInfo<FractionCase> &I) { return I.param.name; });

class ExitFilterFundUnitsTest : public FundTest
{
};

// Fund units keep their decimals: a fraction in the purchase's and the sale's units stays a fraction
// on leaving and no check refuses it.
TEST_F(ExitFilterFundUnitsTest, FundUnitsKeepTheirDecimals)
{
    buy(Growth, 1000, 1.2);
    for (int kind : {TTT_FundBuy, TTT_FundSell}) {
        SCOPED_TRACE(kind);
        QString shown, fault = QStringLiteral("<not checked>");
        whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            auto *units = child<TLsCalcuEdit>(dialog, "edQuantity");
            ASSERT_NE(units, nullptr);
            if (!units->isEnabled() || units->isReadOnly()) {
                fault.clear();
                shown = QStringLiteral("12.5");
            } else {
                typeInto(units, QStringLiteral("12.5"));
                leave(units);
                shown = units->text();
                fault = CheckTypedFields(dialog).Message;
            }
            click(dialog, "btnCancel");
        });
        TTransDlgFm::NewTransaction(kind, FundAcct, Growth, 0);
        EXPECT_EQ(shown.toDouble(), 12.5) << shown.toStdString();
        EXPECT_EQ(fault, QString());
    }
}

// The case of the walk: 1,300 shares at 16.11 with a commission rate that is no number.
TEST_F(ExitFilterTest, APurchaseWithABadRateIsNotSavedWithoutCommission)
{
    const QString before = bookState();
    whenModal<TStockTradeDlgFm>([&](TStockTradeDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setText(dialog, "edPrice", QStringLiteral("16.11"));
        setText(dialog, "edQuantity", QStringLiteral("1300"));
        auto *rate = child<TLsCalcuEdit>(dialog, "edCommPercent");
        ASSERT_NE(rate, nullptr);
        typeInto(rate, QStringLiteral("abc"));
        leave(rate);
        click(dialog, "btnSaveExit");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(rate->text(), QStringLiteral("abc"));
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_StockBuy, StockAcct, Pufa, 0), 2);
    EXPECT_EQ(lastBox(), QStringLiteral("佣金比例(%)必须是数字，请重新输入。"));
    EXPECT_EQ(bookState(), before);
}

} // namespace
} // namespace exit_filter_test
