// The dialogs of major assets, insurance, bank wealth products, bad debts and investment fees,
// opened through the factory: what each stores on both sides, the amounts each refuses, the
// currency agreement of its two accounts and the box its refusals come in.
#include "EntryFixture.h"

#include "AssetDlg.h"
#include "InsureDlg.h"
#include "MoneyProductDlg.h"

#include "BalaAdjust.h"
#include "TransType.h"

#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace holding_dlg_test {

using namespace entrytest;

namespace {

// These ids are repeated as literals in the INSERT statements of SetUp, and the surrender test
// reads ID=12 by number, so a changed value has to be changed there as well.
constexpr int Loan = 10;    // a claim in yuan
constexpr int House = 11;   // a major asset in yuan
constexpr int Policy = 12;  // an insurance policy in yuan
constexpr int Product = 13; // a bank wealth product in yuan
constexpr int Stock = 14;   // a stock account in yuan

// Adds five yuan accounts, each of a different AcctType, to the book that EntryTest sets up. The
// tests below open their dialogs with one of these accounts preset.
class HoldingDlgTest : public EntryTest
{
protected:
    void SetUp() override
    {
        // The base comes first because the inserts below need its book. A fatal failure in there
        // returns from the base function alone, so it has to be asked for before going on.
        EntryTest::SetUp();
        if (HasFatalFailure())
            return;
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (10, '借给小王', 6, 1), "
                              "(11, '房子', 7, 1), (12, '寿险', 13, 1), (13, '理财一号', 15, 1), (14, '股票账户', 8, 1)"));
        native(QStringLiteral("INSERT INTO TBInsure (AcctID, AsSave) VALUES (12, 1)"));
        // The rows above were written by plain SQL, past the program's own tables in memory. These
        // are rebuilt here, before a dialog looks up one of the new accounts.
        RebuildDicTables();
        InitAcctObjBalance();
    }

    // Opens a new entry of Kind (preset account Acct), lets Fill set it up, saves and exits (a
    // dialog left open is cancelled): the dialog's result.
    int enter(int Kind, int Acct, const std::function<void(QWidget *)> &Fill)
    {
        // The callback is registered before NewTransaction because that call does not return until
        // the dialog is closed. An ASSERT inside the callback leaves just the callback, not the
        // test.
        whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            Fill(dialog);
            shot(dialog, QString::fromLatin1(dialog->metaObject()->className()));
            click(dialog, "btnSaveExit");
            // A refused save leaves the dialog on screen, and the modal call would then go on
            // waiting. Cancelling ends it with result 2, while a successful save gives 1, so
            // callers can tell the two apart by the returned number.
            if (dialog->isVisible())
                click(dialog, "btnCancel");
        });
        return TTransDlgFm::NewTransaction(Kind, Acct, 0, 0);
    }
    QString field(const QString &Sql, const char *Name) { return value(Sql, QString::fromLatin1(Name)); }
    // Gives Acct a yuan balance dated yesterday, so that it is in place before an entry of today.
    // Units are whole yuan: 50000 shows up in the redemption dialog as 50000.00. The ASSERT leaves
    // this helper only, and the calling test runs on.
    void storeBalance(int Acct, qint64 Units)
    {
        TCashAdjust adjust;
        adjust.SetAcct(Acct);
        adjust.ObjectID = RMB;
        adjust.SetQuantity(Currency::fromUnits(Units));
        adjust.SetDirection(1);
        adjust.SetTransDate(jetdate::today() - 1);
        ASSERT_TRUE(adjust.Save());
    }
};

TEST_F(HoldingDlgTest, AnInvestmentMovesCashIntoTheAsset)
{
    // The cash paid and the value gained are typed separately and both are 200000. Stored amounts
    // are compared in ten-thousandths of a yuan, so each side is 200000 * 10000 = 2000000000,
    // negative on the bank account and positive on the house.
    EXPECT_EQ(enter(TTT_AssetInvest, House, [](QWidget *d) {
                  setKey(d, "SelCAcct", BankAcct);
                  setText(d, "edAmount", QStringLiteral("200000"));
                  setText(d, "edValue", QStringLiteral("200000"));
              }),
              1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    const int id = lastTransId();
    EXPECT_EQ(lineAmounts(id, BankAcct), QStringLiteral("-2000000000"));
    EXPECT_EQ(lineAmounts(id, House), QStringLiteral("2000000000"));
}

TEST_F(HoldingDlgTest, AClaimWrittenOffAndADebtWrittenOff)
{
    // Without touching the radio buttons the entry lowers the account: 3000 is stored as
    // -30000000. No money account is involved, and the currency box must be disabled.
    EXPECT_EQ(enter(TTT_DebtAdjust, Loan, [](QWidget *d) {
                  EXPECT_FALSE(child<QWidget>(d, "selCurr")->isEnabled());
                  setText(d, "edAmount", QStringLiteral("3000"));
              }),
              1);
    EXPECT_EQ(lineAmounts(lastTransId(), Loan), QStringLiteral("-30000000"));
    // The same positive 3000 is typed again. Choosing RdAdd is what turns the stored line
    // positive.
    EXPECT_EQ(enter(TTT_DebtAdjust, Loan, [](QWidget *d) {
                  child<QRadioButton>(d, "RdAdd")->setChecked(true);
                  setText(d, "edAmount", QStringLiteral("3000"));
              }),
              1);
    EXPECT_EQ(lineAmounts(lastTransId(), Loan), QStringLiteral("30000000"));
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
}

TEST_F(HoldingDlgTest, AFeeAndAnInterestOfAStockAccount)
{
    QStringList offered;
    EXPECT_EQ(enter(TTT_InvestFee, Stock, [&](QWidget *d) {
                  // The ids are collected while the dialog is open, since the list belongs to it,
                  // and are checked after it has closed.
                  auto *list = child<shell::TLsDropDownList>(d, "selInvestAcct");
                  for (int i = 0; i < list->Items()->Count(); ++i)
                      offered << QString::number(list->Items()->Objects(i));
                  setText(d, "edAmount", QStringLiteral("12.5"));
              }),
              1);
    // Only yuan accounts: the dollar cash account is not offered.
    EXPECT_FALSE(offered.contains(QString::number(DollarAcct))) << offered.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(offered.contains(QString::number(Stock)));
    int id = lastTransId();
    // The fee of 12.5 is stored as 12.5 * 10000 = 125000 with a minus sign, as it leaves the stock
    // account.
    EXPECT_EQ(lineAmounts(id, Stock), QStringLiteral("-125000"));
    EXPECT_EQ(field(QStringLiteral("select CategoryID, TransType from TBTransaction where ID=%1").arg(id), "CategoryID"), QStringLiteral("25"));
    EXPECT_EQ(field(QStringLiteral("select TransType from TBTransaction where ID=%1").arg(id), "TransType"), QStringLiteral("52"));
    // With RdAdd the same form stores an interest: the sign turns positive and the category
    // becomes 3 instead of 25, while TransType stays 52. The category and the sign therefore tell
    // the two apart, not the kind.
    EXPECT_EQ(enter(TTT_InvestFee, Stock, [](QWidget *d) {
                  child<QRadioButton>(d, "RdAdd")->setChecked(true);
                  setText(d, "edAmount", QStringLiteral("12.5"));
              }),
              1);
    // The id is read again because the second entry is a new transaction; the old one would still
    // show the fee.
    id = lastTransId();
    EXPECT_EQ(lineAmounts(id, Stock), QStringLiteral("125000"));
    EXPECT_EQ(field(QStringLiteral("select CategoryID from TBTransaction where ID=%1").arg(id), "CategoryID"), QStringLiteral("3"));
    EXPECT_EQ(field(QStringLiteral("select TransType from TBTransaction where ID=%1").arg(id), "TransType"), QStringLiteral("52"));
}

TEST_F(HoldingDlgTest, ARedemptionOffersTheBalanceAndStoresTheLoss)
{
    // The balance has to exist before the dialog opens, because the dialog offers it as the
    // principal.
    storeBalance(Product, 50000);
    QString offered, result;
    EXPECT_EQ(enter(TTT_Moneywithdraw, Product, [&](QWidget *d) {
                  // Read before anything is typed, so this is the dialog's own proposal and not a
                  // value set by the test.
                  offered = child<QLineEdit>(d, "edCost")->text();
                  setKey(d, "selCashInAcct", BankAcct);
                  setText(d, "edAmount", QStringLiteral("49500"));
                  // The result follows the typed amount at once, before saving: 49500 received
                  // less 50000 principal gives -500.00.
                  result = child<QLineEdit>(d, "edProfitOrLoss")->text();
              }),
              1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(offered, QStringLiteral("50000.00"));
    EXPECT_EQ(result, QStringLiteral("-500.00"));
    const int id = lastTransId();
    // The bank account gets two lines in the one transaction. Their sum is checked through the
    // cached balance at the end, which must be 49500.
    EXPECT_EQ(lineAmounts(id, BankAcct).split(QLatin1Char(',')).size(), 2);
    QString amount;
    // The stored entry is opened again to show that the amount received and the loss can be
    // rebuilt from its lines. Cancelling makes EditTransaction return 2.
    whenModal<TMoneyRedeemDlgFm>([&](TMoneyRedeemDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        amount = dialog->edAmount->text();
        EXPECT_EQ(dialog->edProfitOrLoss->text(), QStringLiteral("-500.00"));
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(id, 0), 2);
    EXPECT_EQ(amount, QStringLiteral("49500.00"));
    EXPECT_DOUBLE_EQ(cached(BankAcct, RMB), 49500);
}

TEST_F(HoldingDlgTest, ASurrenderOfNothingFinishesThePolicy)
{
    // Zero is a valid amount here, for a policy that ends without paying anything out. Saving
    // still has to mark the account as finished.
    EXPECT_EQ(enter(TTT_InsureOver, Policy, [](QWidget *d) {
                  setKey(d, "SelFundAcct", BankAcct);
                  setText(d, "edAmount", QStringLiteral("0"));
              }),
              1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(field(QStringLiteral("select Finished from TBStdAcct where ID=12"), "Finished"), QStringLiteral("True"));
    // Starts at -1, which is no account id, so the test also fails if the callback does not run.
    int listed = -1;
    whenModal<TInsureOverDlgFM>([&](TInsureOverDlgFM *dialog) {
        ASSERT_NE(dialog, nullptr);
        // The policy is finished by now, yet the dialog of its own transaction must still have it
        // selected, or the entry could not be shown correctly.
        listed = dialog->SelAcct->Key();
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(lastTransId(), 0), 2);
    EXPECT_EQ(listed, Policy);
}

TEST_F(HoldingDlgTest, APremiumThatLeavesTheCashValue)
{
    // With chkAffectBala ticked the bank account still pays the full premium, 1200 * 10000 =
    // 12000000, but the balance of the policy stays at 0.
    EXPECT_EQ(enter(TTT_InsurePayFee, Policy, [](QWidget *d) {
                  setKey(d, "SelFundAcct", BankAcct);
                  setText(d, "edAmount", QStringLiteral("1200"));
                  child<QCheckBox>(d, "chkAffectBala")->setChecked(true);
              }),
              1);
    const int id = lastTransId();
    EXPECT_EQ(lineAmounts(id, BankAcct), QStringLiteral("-12000000"));
    EXPECT_DOUBLE_EQ(cached(Policy, RMB), 0);
    bool checked = false;
    // The tick has to be restored from the stored transaction, otherwise saving an edited premium
    // could change how it counts.
    whenModal<TInsurePayFeeDlgFm>([&](TInsurePayFeeDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        checked = dialog->chkAffectBala->isChecked();
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(id, 0), 2);
    EXPECT_TRUE(checked);
}

// A disk that refuses the book's write, for each kind of these accounts: the dialog says why and
// keeps what was typed.
TEST_F(HoldingDlgTest, ARefusedDiskSaysWhyForEveryKind)
{
    // The redemption row below needs a principal to offer, as in the redemption test above.
    storeBalance(Product, 50000);
    // Each row names its case and gives the kind, the preset account and a fill. Apart from the
    // surrender, which takes 100 here instead of 0, the fills use amounts that the tests above
    // save successfully, so a failure points to the refused write and not to the input.
    expectEveryRefusedSaveSaysWhy({
        {"AssetInvest", TTT_AssetInvest, House,
         [](TTransDlgFm *d) {
             setKey(d, "SelCAcct", BankAcct);
             setText(d, "edAmount", QStringLiteral("200000"));
             setText(d, "edValue", QStringLiteral("200000"));
         }},
        {"DebtAdjust", TTT_DebtAdjust, Loan, [](TTransDlgFm *d) { setText(d, "edAmount", QStringLiteral("3000")); }},
        {"InvestFee", TTT_InvestFee, Stock, [](TTransDlgFm *d) { setText(d, "edAmount", QStringLiteral("12.5")); }},
        {"MoneyRedeem", TTT_Moneywithdraw, Product,
         [](TTransDlgFm *d) {
             setKey(d, "selCashInAcct", BankAcct);
             setText(d, "edAmount", QStringLiteral("49500"));
         }},
        {"InsurePremium", TTT_InsurePayFee, Policy,
         [](TTransDlgFm *d) {
             setKey(d, "SelFundAcct", BankAcct);
             setText(d, "edAmount", QStringLiteral("1200"));
         }},
        {"InsureSurrender", TTT_InsureOver, Policy,
         [](TTransDlgFm *d) {
             setKey(d, "SelFundAcct", BankAcct);
             setText(d, "edAmount", QStringLiteral("100"));
         }},
    });
}

// One refusal per row: the kind, its preset account, the money account and the amounts typed, the
// message and whether it comes in the plain box.
struct RefusalCase
{
    // Becomes the last part of the test's name, so it must be unique and consist of characters
    // that GoogleTest allows in names.
    const char *name;
    int kind;
    int acct;
    const char *moneyList; // the money account drop-down's name, or ""
    // Ignored when moneyList is empty.
    int money;
    const char *first;     // the first amount edit's name and text
    const char *firstText;
    // Left empty, together with its text, for a dialog where one amount is enough.
    const char *second;
    const char *secondText;
    const char *message; // "" when the entry is saved
    // True expects MB_OK, false MB_ICONWARNING. Rows that end in a save do not look at it.
    bool plain;
};

class HoldingRefusalTest : public HoldingDlgTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(HoldingRefusalTest, RefusesWithItsMessageOrSaves)
{
    const RefusalCase c = GetParam();
    // Taken before the dialog opens, so that a refused entry can be shown to have left the book as
    // it was.
    const QString before = bookState();
    const int result = enter(c.kind, c.acct, [&](QWidget *d) {
        // The first character decides: an empty name skips the step and leaves the control as the
        // dialog set it up. An empty text with a name is different, as it clears the edit, which
        // the DevaluateEmpty row relies on.
        if (*c.moneyList)
            setKey(d, c.moneyList, c.money);
        if (*c.first)
            setText(d, c.first, QString::fromUtf8(c.firstText));
        if (*c.second)
            setText(d, c.second, QString::fromUtf8(c.secondText));
    });
    // Rows without a message expect a save with no box at all, and they end here because the
    // checks below hold for refusals.
    if (!*c.message) {
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
        return;
    }
    // The 2 comes from the cancel in enter, which closes the dialog that the refusal left open.
    EXPECT_EQ(result, 2);
    // Has to be an ASSERT, since back() on an empty container is undefined.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QString::fromUtf8(c.message));
    EXPECT_EQ(boxes.back().flags, c.plain ? MB_OK : MB_ICONWARNING);
    EXPECT_EQ(bookState(), before);
}

// The rules differ by kind, so a change to one dialog should not be carried over to the others
// unseen. Zero is saved for an investment and a fee, but refused for an increment, a premium, a
// rise in policy value and a bad debt. A maturity takes a profit of 0 and refuses -1. The currency
// message is the same for an investment and an insurance benefit, but it comes with the warning
// icon for the first and in the plain box for the second.
INSTANTIATE_TEST_SUITE_P(
    Cases, HoldingRefusalTest,
    ::testing::Values(
        RefusalCase{"InvestDollarCash", TTT_AssetInvest, House, "SelCAcct", DollarAcct, "edAmount", "1", "edValue", "1", "账户的币种不一样，不能保存", false},
        RefusalCase{"InvestNoCash", TTT_AssetInvest, House, "", 0, "edAmount", "1", "edValue", "1", "", false},
        RefusalCase{"InvestZero", TTT_AssetInvest, House, "", 0, "edAmount", "0", "edValue", "0", "", false},
        RefusalCase{"IncrementZero", TTT_AssetIncrement, House, "", 0, "edAmount", "0", "", "", "增加价值不能为零和负数", false},
        RefusalCase{"DevaluateEmpty", TTT_AssetDevaluate, House, "", 0, "edAmount", "", "", "", "损耗价值不能为空", false},
        RefusalCase{"PremiumZero", TTT_InsurePayFee, Policy, "SelFundAcct", BankAcct, "edAmount", "0", "", "", "金额不能为零和负数", false},
        RefusalCase{"BenefitIntoDollars", TTT_InsureGetFee, Policy, "SelFundAcct", DollarAcct, "edAmount", "10", "", "", "账户的币种不一样，不能保存", true},
        RefusalCase{"BenefitNoMoney", TTT_InsureGetFee, Policy, "", 0, "edAmount", "10", "", "", "", false},
        RefusalCase{"ValueUpZero", TTT_InsureBalaIn, Policy, "", 0, "edAmount", "0", "", "", "金额不能为零和负数", false},
        RefusalCase{"MaturityProfitZero", TTT_MoneyMature, Product, "selCashInAcct", BankAcct, "edAmount", "100", "edProfit", "0", "", false},
        RefusalCase{"MaturityLoss", TTT_MoneyMature, Product, "selCashInAcct", BankAcct, "edAmount", "100", "edProfit", "-1", "收益不能为负数", true},
        RefusalCase{"RedeemNoPrincipal", TTT_Moneywithdraw, Product, "selCashInAcct", BankAcct, "edCost", "0", "edAmount", "10", "赎回本金不能为零和负数", true},
        RefusalCase{"BadDebtZero", TTT_DebtAdjust, Loan, "", 0, "edAmount", "0", "", "", "金额不能为零和负数", false},
        RefusalCase{"FeeNegative", TTT_InvestFee, Stock, "", 0, "edAmount", "-1", "", "", "请输入金额", false},
        RefusalCase{"FeeZero", TTT_InvestFee, Stock, "", 0, "edAmount", "0", "", "", "", false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace holding_dlg_test
