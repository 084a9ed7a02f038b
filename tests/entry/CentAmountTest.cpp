// Money typed into an entry dialog is kept to the cent: a figure below the cent is refused by the
// field's name, the dialog stays open with what was typed and the book is unchanged; prices,
// quantities, shares and rates keep their own places. Every amount edit of every dialog is named
// in the table below as money or not, so that a new edit cannot escape the rule unnoticed.
#include "EntryFixture.h"
#include "LoanFixture.h"

#include "EntryDialogs.h"
#include "IncExpDlg.h"
#include "TransDlgFactory.h"
#include "TypedFields.h"

#include "TransType.h"

#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace cent_amount_test {

using namespace entrytest;

namespace {

QString belowTheCent(const QString &Field) { return Field + QStringLiteral("只能精确到分（最多两位小数），请重新输入。"); }

// The amount edits of each dialog a user can change when it opens for a new entry: the money ones
// (kept to the cent) and the others (prices, quantities, shares, rates, counts).
struct DialogEdits
{
    int kind;
    const char *money;
    const char *others;
};

void PrintTo(const DialogEdits &d, std::ostream *os) { *os << d.kind; }

const DialogEdits Dialogs[] = {
    {TTT_CashAdjust, "edAmount", ""},
    {TTT_Inc, "edAmount", ""},
    {TTT_Exp, "edAmount", ""},
    {TTT_CurrExchange, "edAmountIn edAmountOut", "edRate"},
    {TTT_Reconcile, "edNewBalance", ""},
    {TTT_LZCashDeposit, "edAmount", ""},
    {TTT_Cashwithdraw, "EdInterest edAmount edSum", ""},
    {TTT_FixedDepositMature, "edAmount edInterest", ""},
    {TTT_StockIn, "edCost", "edAmount"},
    {TTT_StockOut, "", "edAmount"},
    {TTT_StockBuy, "edCashSum edComm edFee edFiscalFee edFuJia edGuoHu", "edCommPercent edFiscal edPrice edQuantity"},
    {TTT_StockSell, "edCashSum edComm edFee edFiscalFee edFuJia edGuoHu", "edCommPercent edFiscal edPrice edQuantity"},
    {TTT_StockDivid, "", "edAmount"},
    {TTT_StockQuota, "edCashSum", "edPrice edQuantity"},
    {TTT_StockBuyNew, "edCashSum", "edPrice edQuantity"},
    {TTT_StockInterest, "edInterSum", ""},
    {TTT_StockBondMature, "edCashSum", "edPrice edQuantity"},
    {TTT_NMarketBondIn, "edCost", "edQuantity"},
    {TTT_NMarketBondOut, "", "edQuantity"},
    {TTT_NMarketBondBuy, "edCashSum edFee", "edInterest edPrice edQuantity"},
    {TTT_NMarketBondSell, "edCashSum edFee", "edInterest edPrice edQuantity"},
    {TTT_NMarketBondMature, "edCashSum", "edPrice edQuantity"},
    {TTT_NMarketBondCashAhead, "edCashSum", "edInterest edPrice edQuantity"},
    {TTT_NMarketInterest, "edInterSum", ""},
    {TTT_FundIn, "edAmount", "edQuantity"},
    {TTT_FundOut, "", "edQuantity"},
    {TTT_FundBuy, "edAmount", "edFee edPrice edQuantity"},
    {TTT_FundSell, "edAmount", "edFee edFee2 edPrice edQuantity"},
    {TTT_FundInterest, "edAmount", ""},
    {TTT_FundReInvest, "edAmount", "edPrice edQuantity"},
    {TTT_DebtLend, "edAmount", "edFreq"},
    {TTT_DebtBorrow, "edAmount", "edFreq"},
    {TTT_DebtPay, "edAmount edInterest", ""},
    {TTT_Debtwithdrawal, "edAmount edInterest", ""},
    {TTT_DebtStagePay, "edCorpus edInterest", ""},
    {TTT_DebtStageWithdrawal, "edCorpus edInterest", ""},
    {TTT_PracAssetBuy, "edAmount", "EdPrice edQuantity"},
    {TTT_PracAssetSell, "edAmount", "EdPrice edQuantity"},
    {TTT_PracInOut, "", "EdPrice edQuantity"},
    {TTT_AssetInvest, "edAmount edValue", ""},
    {TTT_AssetEncash, "edAmount edValue", ""},
    {TTT_AssetIncrement, "edAmount", ""},
    {TTT_AssetDevaluate, "edAmount", ""},
    {TTT_InsurePayFee, "edAmount", ""},
    {TTT_InsureOver, "edAmount", ""},
    {TTT_InsureGetFee, "edAmount", ""},
    {TTT_InsureBalaIn, "edAmount", ""},
    {TTT_InsureBalaOut, "edAmount", ""},
    {TTT_DebtAdjust, "edAmount", ""},
    {TTT_InvestFee, "edAmount", ""},
    {TTT_GoldIn, "edtCost", "edtQuality"},
    {TTT_GoldOut, "", "edtQuality"},
    {TTT_GoldBuy, "edtFee", "edtPrice edtQuality"},
    {TTT_GoldSell, "edtFee", "edtPrice edtQuality"},
    {TTT_PracInc, "edAmount", ""},
    {TTT_Moneywithdraw, "edAmount edCost", ""},
    {TTT_MoneyMature, "edAmount edProfit", ""},
    {TTT_FundOrderBuy, "edAmount", "edFee edPrice edQuantity"},
    {TTT_StockOrderBuy, "edCashSum edFee", "edPrice edQuantity"},
    {TTT_ExertionRight, "", "edFee edPrice edQuanPercent edQuantity"},
    {TTT_ExertionRightNo, "", "edQuantity"},
    {TTT_FundSplit, "", "edProportion"}, // the units before and after are the book's figures
};

std::set<QString> names(const char *List)
{
    std::set<QString> out;
    for (const QString &name : QString::fromLatin1(List).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.insert(name);
    return out;
}

bool changeable(const TLsCalcuEdit *Edit) { return Edit->isEnabled() && !Edit->isReadOnly(); }

// How the figure reaches the save: typed and saved at once, or typed, then Tab (the field is left
// and its exit handler runs), then saved.
enum class Entry { Typed, TypedThenTab };

// Types Text into Edit as a user does, then, for TypedThenTab, leaves it with Tab. An edit the
// dialog keeps hidden takes no keys: it gets the text as the program would set it.
void enter(TLsCalcuEdit *Edit, const QString &Text, Entry How)
{
    if (!Edit->isVisible()) {
        Edit->setText(Text);
        return;
    }
    QWidget *window = Edit->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    Edit->setFocus();
    ASSERT_TRUE(Edit->hasFocus());
    Edit->selectAll();
    Edit->del();
    QTest::keyClicks(Edit, Text);
    if (How == Entry::TypedThenTab) {
        QTest::keyClick(Edit, Qt::Key_Tab);
        ASSERT_FALSE(Edit->hasFocus()) << "Tab left the field";
    }
}

class CentAmountTest : public EntryTest, public ::testing::WithParamInterface<std::tuple<DialogEdits, Entry>>
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        RegisterEntryDialogs();
    }
};

// Each edit of the dialog in turn is given a figure below the cent (the others hold what the dialog
// put there) and the dialog is saved: typed, "0.001"; typed, then Tab, then saved, the half cent
// "5.005", which the field's display format would show as 5.01. A money edit is refused by its name
// with the text kept as typed; any other edit is judged by the dialog's own rules, never by the cent.
TEST_P(CentAmountTest, MoneyBelowTheCentIsRefusedByNameAndOtherFiguresKeepTheirPlaces)
{
    const auto &[d, how] = GetParam();
    const QString typed = how == Entry::Typed ? QStringLiteral("0.001") : QStringLiteral("5.005");
    std::set<QString> seen;
    whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        for (TLsCalcuEdit *edit : dialog->findChildren<TLsCalcuEdit *>())
            if (changeable(edit))
                seen.insert(edit->objectName());
        click(dialog, "btnCancel");
    });
    ASSERT_EQ(TTransDlgFm::NewTransaction(d.kind, 0, 0, 0), 2);
    pump();
    const std::set<QString> money = names(d.money), others = names(d.others);
    std::set<QString> listed = money;
    listed.insert(others.begin(), others.end());
    EXPECT_EQ(seen, listed) << "every amount edit is named as money or not";

    const QString before = bookState();
    for (const QString &name : seen) {
        SCOPED_TRACE(name.toStdString());
        boxes.clear();
        bool open = false;
        QString kept, field;
        whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            auto *edit = dialog->findChild<TLsCalcuEdit *>(name);
            ASSERT_NE(edit, nullptr);
            field = FieldLabel(edit, QStringLiteral("金额"));
            enter(edit, typed, how);
            click(dialog, "btnSaveExit");
            open = dialog->isVisible();
            kept = edit->text();
            if (money.count(name) && how == Entry::TypedThenTab)
                shot(dialog, QStringLiteral("%1_%2").arg(QString::fromLatin1(TransDlgKind(d.kind)->Member + 4), name));
            if (open)
                click(dialog, "btnCancel");
        });
        TTransDlgFm::NewTransaction(d.kind, 0, 0, 0);
        pump();
        const QString said = boxes.empty() ? QString() : boxes.front().text;
        if (money.count(name)) {
            EXPECT_TRUE(open);
            EXPECT_EQ(kept, typed);
            EXPECT_FALSE(field.isEmpty());
            EXPECT_EQ(said, belowTheCent(field));
        } else {
            EXPECT_FALSE(said.contains(QStringLiteral("只能精确到分"))) << said.toStdString();
        }
    }
    EXPECT_EQ(bookState(), before);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, CentAmountTest,
                         ::testing::Combine(::testing::ValuesIn(Dialogs), ::testing::Values(Entry::Typed, Entry::TypedThenTab)),
                         [](const ::testing::TestParamInfo<std::tuple<DialogEdits, Entry>> &info) {
                             return std::string(TransDlgKind(std::get<0>(info.param).kind)->Member + 4)
                                    + (std::get<1>(info.param) == Entry::Typed ? "_Typed" : "_TypedThenTab");
                         });

// What a user types into a dialog that can be saved, and what the book then holds.
struct Typed
{
    const char *name;
    int kind;
    const char *field;
    const char *text;
    const char *refusal;  // empty: saved
    const char *cashLines; // the cash account's lines (ten-thousandths) when saved
};

void PrintTo(const Typed &t, std::ostream *os) { *os << t.name; }

class TypedMoneyTest : public EntryTest, public ::testing::WithParamInterface<Typed>
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        RegisterEntryDialogs();
    }
};

void fillKind(TTransDlgFm *Dialog, int Kind)
{
    static_cast<TIncExpDlgFm *>(Dialog)->SelCategory()->SetKey(Kind == TTT_Exp ? Meals : Windfall);
}

TEST_P(TypedMoneyTest, TheBookHoldsTheFigureShownOrNothing)
{
    const Typed &t = GetParam();
    const QString before = bookState();
    bool open = false;
    QString kept;
    whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        fillKind(dialog, t.kind);
        setText(dialog, t.field, QString::fromUtf8(t.text));
        click(dialog, "btnSaveExit");
        open = dialog->isVisible();
        kept = child<QLineEdit>(dialog, t.field)->text();
        if (open)
            click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(t.kind, CashAcct, 0, 0);
    pump();
    if (*t.refusal) {
        EXPECT_TRUE(open);
        EXPECT_EQ(kept, QString::fromUtf8(t.text));
        EXPECT_EQ(lastBox(), QString::fromUtf8(t.refusal));
        EXPECT_EQ(bookState(), before);
    } else {
        EXPECT_FALSE(open) << lastBox().toStdString();
        EXPECT_EQ(lineAmounts(lastTransId(), CashAcct), QString::fromUtf8(t.cashLines));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TypedMoneyTest,
    ::testing::Values(Typed{"ExpenseThousandth", TTT_Exp, "edAmount", "0.001", "收支金额只能精确到分（最多两位小数），请重新输入。", ""},
                      Typed{"ExpenseHalfCent", TTT_Exp, "edAmount", "247.435", "收支金额只能精确到分（最多两位小数），请重新输入。", ""},
                      Typed{"ExpenseTrailingZeros", TTT_Exp, "edAmount", "247.4300", "", "-2474300"},
                      Typed{"ExpenseGrouped", TTT_Exp, "edAmount", "1,234.5", "", "-12345000"},
                      Typed{"IncomeThousandth", TTT_Inc, "edAmount", "12.349", "收支金额只能精确到分（最多两位小数），请重新输入。", ""},
                      Typed{"IncomeCents", TTT_Inc, "edAmount", "12.34", "", "123400"}),
    [](const ::testing::TestParamInfo<Typed> &info) { return std::string(info.param.name); });

// Every loan entry (a lending, a borrowing, a repayment, a collection, an instalment) moves money
// between the loan and a money account: with 资金账户 left at <无> the entry is refused with the focus
// on 资金账户 and nothing is written (no line on account 0); once one is chosen the same dialog stores
// the entry once.
class LoanMoneyAcctTest : public EntryTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        RegisterEntryDialogs();
    }
};

TEST_P(LoanMoneyAcctTest, AnEntryWithoutItsMoneyAccountIsRefused)
{
    const int kind = GetParam();
    const bool claim = kind == TTT_DebtLend || kind == TTT_Debtwithdrawal || kind == TTT_DebtStageWithdrawal;
    const int loan = makeLoan(claim, dpmEqualPrincipal, QStringLiteral("房贷"));
    ASSERT_GT(loan, 0);
    const QString before = bookState();
    const int since = lastTransId();
    const bool instalment = kind == TTT_DebtStagePay || kind == TTT_DebtStageWithdrawal;
    const QString money = instalment ? QStringLiteral("SelCashAcct") : QStringLiteral("SelAcct");
    bool open = false, savedOnce = false;
    QString said, focused, bookWhileOpen;
    whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "SelDebtAcct", loan);
        setText(dialog, instalment ? "edCorpus" : "edAmount", QStringLiteral("600"));
        if (kind >= TTT_DebtPay)
            setText(dialog, "edInterest", QStringLiteral("60"));
        setKey(dialog, money.toLatin1().constData(), 0);
        click(dialog, "btnSaveExit");
        open = dialog->isVisible();
        said = lastBox();
        focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        bookWhileOpen = bookState();
        if (!open)
            return;
        if (kind == TTT_DebtBorrow)
            shot(dialog, QStringLiteral("DebtBorrowDlg_NoMoneyAccount"));
        setKey(dialog, money.toLatin1().constData(), BankAcct);
        click(dialog, "btnSaveExit");
        savedOnce = !dialog->isVisible();
        if (!savedOnce)
            click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(kind, loan, 0, 0);
    pump();
    EXPECT_TRUE(open);
    EXPECT_EQ(said, QStringLiteral("请选择一个资金账户"));
    EXPECT_EQ(focused, money);
    EXPECT_EQ(bookWhileOpen, before);
    EXPECT_TRUE(savedOnce) << lastBox().toStdString();
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where ID>%1").arg(since)), 1);
    EXPECT_EQ(count(QStringLiteral("from TBStatement where AcctID=0")), 0);
    EXPECT_GT(count(QStringLiteral("from TBStatement where TransID>%1 and AcctID=%2").arg(since).arg(BankAcct)), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LoanMoneyAcctTest,
                         ::testing::Values(TTT_DebtLend, TTT_DebtBorrow, TTT_DebtPay, TTT_Debtwithdrawal, TTT_DebtStagePay,
                                           TTT_DebtStageWithdrawal));

} // namespace
} // namespace cent_amount_test
