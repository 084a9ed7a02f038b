// A securities account's own fee schedule: opened on the public one, saved as ten rows of the
// account's own, per-cent values stored as rates cut after eight decimals, refusals with the tab
// shown and the value focused, the tabs of each sub-kind, and no dialog where none applies.
#include "SecuDlgFixture.h"

#include "AccountFeeSet.h"

#include "FeeSetUFM.h"

#include "BondCalc.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace account_fee_set_test {

using namespace entrytest;
using namespace secudlgtest;
// The securities fixture's accounts, where the fund fixture has accounts of the same names.
using secudlgtest::FundAcct;
using secudlgtest::StockAcct;

namespace {

class AccountFeeTest : public SecuDlgTest
{
protected:
    // Account 0 stands for the public schedule; any other number asks for the fees that apply to
    // that account.
    TTransFeeRec feeOf(int Type, int Acct)
    {
        TBondCalc calc;
        TTransFeeRec rec;
        calc.GetFeeRec(Type, Acct, rec);
        return rec;
    }
    int ownRows(int Acct) { return count(QStringLiteral("from TBAcctTransFee where AcctID=%1").arg(Acct)); }
    // The grid takes ownership of the new item and deletes the one it replaces, so pointers to the
    // old item must not be kept.
    static void setCell(QTableWidget *Grid, int Row, int Column, const QString &Text)
    {
        Grid->setItem(Row, Column, new QTableWidgetItem(Text));
    }
};

TEST_F(AccountFeeTest, AnAShareAccountOpensOnThePublicScheduleAndSavesTenRowsOfItsOwn)
{
    const TTransFeeRec publicShanghai = feeOf(1, 0);
    const TTransFeeRec publicShanghaiB = feeOf(9, 0);
    ASSERT_EQ(ownRows(StockAcct), 0);
    QString shownRate, shownGhf, label;
    QList<bool> visible;
    // The handler is set up before ShowAccountFeeSet, because that call does not return until the
    // dialog is closed. What the dialog shows is copied to locals, since it can be checked only as
    // long as the dialog exists.
    whenModal<TAccountFeeSetFm>([&](TAccountFeeSetFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("证券账户交易费率"));
        for (int i = 0; i < dialog->PageControl1()->count(); ++i)
            visible << dialog->PageControl1()->isTabVisible(i);
        label = child<QLabel>(dialog, "lblAccountName2")->text();
        shownRate = dialog->Grid1()->item(0, 2)->text();
        shownGhf = dialog->Grid1()->item(0, 5)->text();
        shot(dialog, QStringLiteral("AccountFeeSet"));
        setCell(dialog->Grid1(), 0, 2, QStringLiteral("0.03"));
        // More than eight decimals are entered on purpose. The expected rate matches cutting the
        // per-cent value to 0.12345678 first and then dividing by 100, which gives 0.0012345678.
        // Cutting the rate itself would give 0.00123456, and rounding would end in 79.
        setCell(dialog->Grid2(), 3, 1, QStringLiteral("0.123456789123"));
        setCell(dialog->Grid2(), 2, 3, QStringLiteral("0"));
        click(dialog, "btnOk");
    });
    EXPECT_TRUE(ShowAccountFeeSet(StockAcct));
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(visible, (QList<bool>{true, true, false, false}));
    EXPECT_EQ(label, QStringLiteral("账户名称：股票账户"));
    // Rates are shown in per cent, so the stored value is multiplied by 100; GHF is shown as
    // stored.
    EXPECT_EQ(shownRate, TFeeSetFm::ShowValue(publicShanghai.YJFL * 100));
    EXPECT_EQ(shownGhf, TFeeSetFm::ShowValue(publicShanghai.GHF));

    // The whole schedule is written, including types whose tabs are hidden for this account.
    EXPECT_EQ(ownRows(StockAcct), 10);
    EXPECT_TRUE(TBondCalc().HasAcctFees(StockAcct));
    const TTransFeeRec own = feeOf(1, StockAcct);
    // 0.03 per cent entered in the first row is stored as 0.0003.
    EXPECT_DOUBLE_EQ(own.YJFL, 0.0003);
    EXPECT_DOUBLE_EQ(own.YHSL, publicShanghai.YHSL);
    EXPECT_DOUBLE_EQ(own.JSFL, 0); // not shown: written as 0
    EXPECT_DOUBLE_EQ(feeOf(8, StockAcct).YHSL, 0.0012345678);
    // Row 2 of Grid2 belongs to type 7 and row 3 to type 8. An entered 0 is kept as a value.
    EXPECT_DOUBLE_EQ(feeOf(7, StockAcct).ZDYJ, 0);
    // The B-share types are copied from the schedule that was loaded.
    EXPECT_DOUBLE_EQ(feeOf(9, StockAcct).JSFSX, publicShanghaiB.JSFSX);
    EXPECT_DOUBLE_EQ(feeOf(9, StockAcct).YJFL, publicShanghaiB.YJFL);
    // The public schedule and other accounts keep theirs.
    EXPECT_DOUBLE_EQ(feeOf(1, 0).YJFL, publicShanghai.YJFL);
    // Another account must not gain rows from this save.
    EXPECT_EQ(ownRows(OtherStock), 0);

    // Opened again: the account's own values.
    QString again;
    whenModal<TAccountFeeSetFm>([&](TAccountFeeSetFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        again = dialog->Grid1()->item(0, 2)->text();
        click(dialog, "btnCancel");
    });
    // Cancelling gives false even though the account has a schedule by now: the result tells
    // whether this call saved.
    EXPECT_FALSE(ShowAccountFeeSet(StockAcct));
    EXPECT_EQ(again, QStringLiteral("0.03"));
}

struct CellCase
{
    const char *name;
    bool shenzhen; // Grid2, else Grid1
    int row;
    int column;
    const char *text;
    // Decides which half of the test runs: a text means refusal with exactly that message, an
    // empty one means the value is saved.
    const char *message; // empty: accepted
};

class AccountFeeCellTest : public AccountFeeTest, public ::testing::WithParamInterface<CellCase>
{
};

TEST_P(AccountFeeCellTest, RefusesWithTheTabShownAndTheCellFocused)
{
    const CellCase c = GetParam();
    bool open = false;
    // These pointers are only compared after the dialog has closed, never followed, as the widgets
    // may be gone by then.
    QWidget *tab = nullptr, *expectedTab = nullptr, *focused = nullptr, *grid = nullptr;
    int row = -1, column = -1;
    whenModal<TAccountFeeSetFm>([&](TAccountFeeSetFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        QTableWidget *g = c.shenzhen ? dialog->Grid2() : dialog->Grid1();
        grid = g;
        expectedTab = child<QWidget>(dialog, c.shenzhen ? "TabSzA" : "TabShA");
        dialog->PageControl1()->setCurrentIndex(c.shenzhen ? 0 : 1);
        setCell(g, c.row, c.column, QString::fromUtf8(c.text));
        click(dialog, "btnOk");
        // A refusal leaves the dialog open, so focus, tab and current cell are read here, before
        // Cancel closes it.
        open = dialog->isVisible();
        tab = dialog->PageControl1()->currentWidget();
        focused = dialog->focusWidget();
        row = g->currentRow();
        column = g->currentColumn();
        // Without this the modal call would never return after a refusal. After an accepted value
        // the dialog is already closed.
        if (open)
            click(dialog, "btnCancel");
    });
    const bool saved = ShowAccountFeeSet(StockAcct);
    if (!*c.message) {
        EXPECT_TRUE(saved);
        EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
        EXPECT_EQ(ownRows(StockAcct), 10);
        return;
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(open);
    EXPECT_EQ(lastBox(), QString::fromUtf8(c.message));
    EXPECT_EQ(tab, expectedTab);
    EXPECT_EQ(focused, grid);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.column);
    // One bad cell stops the whole save; no part of the schedule is written.
    EXPECT_EQ(ownRows(StockAcct), 0);
}

// Zero is the boundary: it is accepted while -1 and -0.5 are refused. Empty and non-numeric text
// share one message. The names become part of the test names, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    FeeSettings, AccountFeeCellTest,
    ::testing::Values(CellCase{"Empty", false, 1, 1, "", "请输入有效的数字"},
                      CellCase{"NoNumber", false, 3, 4, "abc", "请输入有效的数字"},
                      CellCase{"Negative", false, 0, 2, "-1", "请输入大于等于零的数字"},
                      CellCase{"Zero", false, 0, 2, "0", ""},
                      CellCase{"InTheShenzhenGrid", true, 2, 3, "-0.5", "请输入大于等于零的数字"}),
    [](const ::testing::TestParamInfo<CellCase> &info) { return std::string(info.param.name); });

// This tab uses edit fields in place of a grid. One dialog is taken through both outcomes: the
// first OK is refused and keeps it open, the second one saves.
TEST_F(AccountFeeTest, AShanghaiBAccountShowsOnlyItsTabAndSavesItsType)
{
    const TTransFeeRec publicB = feeOf(9, 0);
    QList<bool> visible;
    QString tabText, stamp;
    whenModal<TAccountFeeSetFm>([&](TAccountFeeSetFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        for (int i = 0; i < dialog->PageControl1()->count(); ++i)
            visible << dialog->PageControl1()->isTabVisible(i);
        tabText = dialog->PageControl1()->tabText(dialog->PageControl1()->currentIndex());
        stamp = dialog->Edit(QStringLiteral("edYinHua1"))->text();
        dialog->Edit(QStringLiteral("edJiesuan1"))->setText(QStringLiteral("-1"));
        click(dialog, "btnOk");
        // Checked inside the handler, while the refused dialog is still open.
        EXPECT_EQ(dialog->focusWidget(), dialog->Edit(QStringLiteral("edJiesuan1")));
        dialog->Edit(QStringLiteral("edJiesuan1"))->setText(QStringLiteral("0.1"));
        dialog->Edit(QStringLiteral("edYongJin1"))->setText(QStringLiteral("0.2"));
        click(dialog, "btnOk");
    });
    EXPECT_TRUE(ShowAccountFeeSet(BShareAcct));
    EXPECT_EQ(visible, (QList<bool>{false, false, true, false}));
    EXPECT_EQ(tabText, QStringLiteral("沪B账户"));
    EXPECT_EQ(stamp, TFeeSetFm::ShowValue(publicB.YHSL * 100));
    // The message comes from the first OK; the second adds no other.
    EXPECT_EQ(lastBox(), QStringLiteral("请输入大于等于零的数字"));
    const TTransFeeRec own = feeOf(9, BShareAcct);
    // Per cent again: 0.1 is stored as 0.001 and 0.2 as 0.002.
    EXPECT_DOUBLE_EQ(own.JSFL, 0.001);
    EXPECT_DOUBLE_EQ(own.YJFL, 0.002);
    // In the type edited here these two fields are written as 0, whereas saving from an A-share
    // account carries JSFSX of type 9 over from the loaded schedule.
    EXPECT_DOUBLE_EQ(own.FJF, 0);
    EXPECT_DOUBLE_EQ(own.JSFSX, 0);
    EXPECT_EQ(ownRows(BShareAcct), 10);
}

TEST_F(AccountFeeTest, AccountsWithoutASchedule)
{
    // No handler is set up in this test, so each call has to return by itself without opening a
    // dialog.
    EXPECT_FALSE(ShowAccountFeeSet(HShareAcct)); // no dialog comes up to answer
    EXPECT_FALSE(ShowAccountFeeSet(CashAcct));
    // The cast picks the overload that takes an account object, which has to accept null and
    // answer false.
    EXPECT_FALSE(ShowAccountFeeSet(static_cast<TSecurityAcct *>(nullptr)));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ownRows(HShareAcct), 0);
}

} // namespace
} // namespace account_fee_set_test
