// The fund and bond editors and the deletes of their lists, on a template book.
#include "MasterFixture.h"

#include "EditNMarketBond.h"
#include "EditOpenFund.h"
#include "MasterLists.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "tvDatetimePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace edit_fund_bond_test {

using namespace mastertest;
using market::TEditNMarketBondFm;
using market::TEditOpenFundFm;

namespace {

// Fills the bond and fund editors, presses their OK handler and checks the result in the objects,
// the lists and the message boxes. The handler returns whether it saved and leaves the new id in
// Result, which the tests then use to load the object or find it in the list. Percentages typed by
// the user are stored as fractions and shown as percentages again, so several checks follow one
// value all the way round. The fixture supplies the book, the recorded boxes and the answer given
// to questions.
class EditFundBond : public MasterFixture
{
protected:
    QString bondField(int Id, const char *Field)
    {
        return value(QStringLiteral("select %1 from TBDebtObject where TransObjID=%2").arg(QLatin1String(Field)).arg(Id),
                     QLatin1String(Field));
    }
    // A bond editor filled with a valid bond named Name.
    void fill(TEditNMarketBondFm &Dialog, const QString &Name)
    {
        // StartNew comes first and the fields after it, giving a three-year bond at 3.14 percent
        // that passes validation. Tests then spoil a single field, so a refusal can only come from
        // that field.
        Dialog.StartNew(-1);
        Dialog.RzEditName->setText(Name);
        Dialog.RzDateTimeEditReleaseDate->SetDate(jetdate::encodeDate(2024, 3, 1));
        Dialog.RzDateTimeEditOverDate->SetDate(jetdate::encodeDate(2027, 3, 1));
        Dialog.RzEditRate->setText(QStringLiteral("3.14"));
    }
};

} // namespace

TEST_F(EditFundBond, CouponDaysAreDaysOf2003AndTheRateIsStoredAsAFraction)
{
    // The year is fixed at 2003, which is no leap year, so 29 February is accepted and becomes the
    // 28th, while 31 April and month 13 are refused. Two blanks are valid and mean no coupon day;
    // a day without a month is an error. Spaces around the numbers are ignored.
    const struct {
        const char *month, *day;
        bool ok;
        int m, d; // 0: no day
    } cases[] = {{"2", "29", true, 2, 28}, {"02", "29", true, 2, 28}, {" 3", "15 ", true, 3, 15}, {"", "", true, 0, 0},
                 {"", "5", false, 0, 0},   {"13", "1", false, 0, 0},  {"4", "31", false, 0, 0},  {"x", "1", false, 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.month) + "-" + c.day);
        // Starts at -1 because 0 is a real result, no coupon day. A function that left the value
        // untouched would otherwise pass the blank case.
        TDateTime day = -1;
        EXPECT_EQ(TEditNMarketBondFm::ReadPayDay(QString::fromUtf8(c.month), QString::fromUtf8(c.day), day), c.ok);
        if (c.ok)
            EXPECT_EQ(day, c.m ? jetdate::encodeDate(2003, c.m, c.d) : 0);
    }

    TEditNMarketBondFm dialog;
    fill(dialog, QStringLiteral("2024年第一期储蓄国债"));
    dialog.RzEditMonth1->setText(QStringLiteral("2"));
    dialog.RzEditDay1->setText(QStringLiteral("29"));
    EXPECT_EQ(dialog.RzEditCost->text(), QStringLiteral("100.00"));
    EXPECT_EQ(dialog.RzEditCost->toolTip(), QStringLiteral("目前只提供面值100的债券。"));
    dialog.RzCheckBoxNoTax->setChecked(true);
    // The dialog's last message is added to the failure output, so an unexpected refusal says
    // which rule it hit.
    ASSERT_TRUE(dialog.RzButtonOKClick()) << lastBox().toStdString();
    const int id = dialog.Result;
    ASSERT_GT(id, 0);
    TNMarketBondObject bond;
    ASSERT_TRUE(bond.Load(id));
    // 3.14 typed as a percentage is stored as 3.14 / 100 = 0.0314. The coupon day typed as 2 and
    // 29 is stored as 28 February 2003, and the second one, left blank, as 0.
    EXPECT_DOUBLE_EQ(bond.Rate, 0.0314);
    EXPECT_EQ(bond.PayDate1, jetdate::encodeDate(2003, 2, 28));
    EXPECT_EQ(bond.PayDate2, 0);
    EXPECT_EQ(bond.ParValue, Currency::fromUnits(100));
    EXPECT_TRUE(bond.TaxFlag);

    // Shown again in the editor and in the list.
    TEditNMarketBondFm again;
    ASSERT_TRUE(again.LoadBond(id));
    EXPECT_EQ(again.windowTitle(), QStringLiteral("修改国债"));
    // The way back: 0.0314 shows as 3.14 again, and the day reads 28, not the 29 that was typed. A
    // stored 0 shows as an empty field, not as a date.
    EXPECT_EQ(again.RzEditRate->Value(), 3.14);
    EXPECT_EQ(again.RzEditMonth1->text(), QStringLiteral("2"));
    EXPECT_EQ(again.RzEditDay1->text(), QStringLiteral("28"));
    EXPECT_EQ(again.RzEditMonth2->text(), QString());
    market::TNMarketBondListFm list;
    list.RefreshData();
    ASSERT_TRUE(list.Locate(id));
    // The list formats the same values on its own: column 6 the rate in percent, columns 4 and 5
    // the two coupon days, with an empty cell where there is none.
    EXPECT_EQ(list.ShownText(0, 6), QStringLiteral("3.14"));
    EXPECT_EQ(list.ShownText(0, 4), QStringLiteral("2月28日"));
    EXPECT_EQ(list.ShownText(0, 5), QString());
}

TEST_F(EditFundBond, ABondIsRefusedForItsDatesRateCouponDayOrName)
{
    // This saved bond is the one that the duplicate case collides with, and it explains why the
    // count stays at 1 through all refusals.
    TEditNMarketBondFm first;
    fill(first, QStringLiteral("凭证式国债"));
    ASSERT_TRUE(first.RzButtonOKClick());
    const struct {
        const char *what;
        std::function<void(TEditNMarketBondFm &)> change;
        const char *message;
    } cases[] = {
        {"blank name", [](TEditNMarketBondFm &d) { d.RzEditName->setText(QStringLiteral("  ")); }, "请输入债券名称！"},
        {"same name trimmed", [](TEditNMarketBondFm &d) { d.RzEditName->setText(QStringLiteral(" 凭证式国债 ")); },
         "已有相同名称的债券存在，请重新输入债券名称！"},
        {"maturity first",
         [](TEditNMarketBondFm &d) { d.RzDateTimeEditOverDate->SetDate(jetdate::encodeDate(2024, 2, 1)); },
         "到期日期不能早于发行日期！"},
        {"negative rate", [](TEditNMarketBondFm &d) { d.RzEditRate->setText(QStringLiteral("-1")); },
         "请输入0至100之间的年利率！"},
        {"huge rate", [](TEditNMarketBondFm &d) { d.RzEditRate->setText(QStringLiteral("150")); },
         "请输入0至100之间的年利率！"},
        {"coupon without month", [](TEditNMarketBondFm &d) { d.RzEditDay2->setText(QStringLiteral("5")); },
         "请输入正确的付息日期2！"},
        {"coupon 4-31",
         [](TEditNMarketBondFm &d) {
             d.RzEditMonth1->setText(QStringLiteral("4"));
             d.RzEditDay1->setText(QStringLiteral("31"));
         },
         "请输入正确的付息日期1！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        TEditNMarketBondFm dialog;
        // A name of its own keeps the duplicate check out of the way, so each case fails only for
        // what its change function does.
        fill(dialog, QStringLiteral("第二期"));
        c.change(dialog);
        EXPECT_FALSE(dialog.RzButtonOKClick());
        EXPECT_EQ(lastBox(), QString::fromUtf8(c.message));
        // Result must still be 0, so a caller cannot mistake a refused bond for a saved one.
        EXPECT_EQ(dialog.Result, 0);
        EXPECT_EQ(count(QStringLiteral("from TBDebtObject")), 1);
    }
}

TEST_F(EditFundBond, FeesAreEnteredInPercentAndDuplicatesAreTestedTrimmed)
{
    TEditOpenFundFm dialog;
    dialog.StartNew(-1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("添加基金"));
    EXPECT_EQ(dialog.LsDDLCurrType->Key(), 1);
    dialog.RzEditSimpleName->setText(QStringLiteral(" 华夏成长 "));
    dialog.RzEditCode->setText(QStringLiteral("000001"));
    dialog.RzEditBuyFee->setText(QStringLiteral("1.5"));
    dialog.RzEditSellFee->setText(QStringLiteral("0.5"));
    ASSERT_TRUE(dialog.RzButtonOKClick()) << lastBox().toStdString();
    const int id = dialog.Result;
    TOpenFundObj fund;
    ASSERT_TRUE(fund.Load(id));
    // Fees follow the same rule as the bond rate: 1.5 becomes 0.015 and 0.5 becomes 0.005. The
    // name is stored without its outer spaces, and the full name, not typed here, takes the short
    // one.
    EXPECT_DOUBLE_EQ(fund.SGRate, 0.015);
    EXPECT_DOUBLE_EQ(fund.SHRate, 0.005);
    EXPECT_EQ(fund.ShortName, QStringLiteral("华夏成长"));
    EXPECT_EQ(fund.FullName, QStringLiteral("华夏成长"));
    market::TOpenFundsListFm list;
    list.RefreshData();
    ASSERT_TRUE(list.Locate(id));
    EXPECT_EQ(list.ShownText(0, 3), QStringLiteral("1.5"));
    EXPECT_EQ(list.ShownText(0, 4), QStringLiteral("0.5"));

    // Also fixes the order of the checks: with name and code both blank, the name is reported.
    // Spaces do not get round the duplicate tests, and a fee that is no number is refused like one
    // out of range.
    const struct {
        const char *name, *code, *fee, *message;
    } cases[] = {{"  ", "  ", "0", "请输入基金名称！"},
                 {"华夏成长  ", "000002", "0", "已有相同名称的基金存在，请重新输入基金名称！"},
                 {"嘉实增长", "   ", "0", "请输入基金代码！"},
                 {"嘉实增长", " 000001", "0", "已有相同代码的基金存在，请重新输入基金代码！"},
                 {"嘉实增长", "070002", "-1", "请输入0至100之间的费率！"},
                 {"嘉实增长", "070002", "abc", "请输入0至100之间的费率！"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        boxes.clear();
        TEditOpenFundFm other;
        other.StartNew(-1);
        other.RzEditSimpleName->setText(QString::fromUtf8(c.name));
        other.RzEditCode->setText(QString::fromUtf8(c.code));
        other.RzEditBuyFee->setText(QString::fromUtf8(c.fee));
        EXPECT_FALSE(other.RzButtonOKClick());
        EXPECT_EQ(lastBox(), QString::fromUtf8(c.message));
        EXPECT_EQ(count(QStringLiteral("from TBOpenFund")), 1);
    }

    // Its own name and code are no duplicates; a used fund keeps its currency.
    useObject(id);
    TEditOpenFundFm edit;
    ASSERT_TRUE(edit.LoadFund(id));
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("修改基金"));
    EXPECT_EQ(edit.RzEditBuyFee->Value(), 1.5);
    EXPECT_FALSE(edit.LsDDLCurrType->isEnabled());
    // Saves the fund unchanged, which works only if the duplicate search leaves out the fund being
    // edited.
    EXPECT_TRUE(edit.RzButtonOKClick());
}

TEST_F(EditFundBond, UsedFundsAndBondsAreNotDeleted)
{
    const int used = addFund(QStringLiteral("000001"), QStringLiteral("华夏成长"));
    const int spare = addFund(QStringLiteral("000002"), QStringLiteral("华夏回报"));
    // Only one of the two funds is marked as used, so the same list and the same handler show both
    // outcomes.
    useObject(used);
    market::TOpenFundsListFm list;
    list.RefreshData();
    ASSERT_TRUE(list.Locate(used));
    list.actDeleteSecurityExecute();
    EXPECT_EQ(lastBox(), QStringLiteral("您不能删除已经使用的基金！"));
    EXPECT_EQ(count(QStringLiteral("from TBOpenFund")), 2);
    ASSERT_TRUE(list.Locate(spare));
    // The spare fund leads to a question instead of a refusal, and the row goes only because the
    // answer is yes.
    answerYes = true;
    list.actDeleteSecurityExecute();
    EXPECT_EQ(lastBox(), QStringLiteral("您是否真的要删除此基金？"));
    EXPECT_EQ(count(QStringLiteral("from TBOpenFund")), 1);

    TEditNMarketBondFm dialog;
    fill(dialog, QStringLiteral("储蓄国债"));
    ASSERT_TRUE(dialog.RzButtonOKClick());
    // A reminder that points at the bond is enough to count as use. The answer is still yes from
    // the fund above, so the refusal cannot be the result of a question answered with no.
    exec(QStringLiteral("insert into TBRemindSetting(RemindType,ObjectID,MinValue,MaxValue) values(5,%1,1,2)").arg(dialog.Result));
    market::TNMarketBondListFm bonds;
    bonds.RefreshData();
    ASSERT_TRUE(bonds.Locate(dialog.Result));
    bonds.actDeleteSecurityExecute();
    EXPECT_EQ(lastBox(), QStringLiteral("您不能删除已经使用的国债！"));
    EXPECT_EQ(count(QStringLiteral("from TBDebtObject")), 1);
}

} // namespace edit_fund_bond_test
