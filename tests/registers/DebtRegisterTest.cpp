// The loan register: the repayment schedule worked out by hand (equal principal), against the
// loan's own schedule (equal instalments), with a rate change on a pay date and a posted
// instalment; rows typed into the grid with their refusals; the loan's terms edited in the
// overview through the loan's setters; the footer and what a loan without a plan hides.
#include "DealFixture.h"
#include "LoanFixture.h"

#include "DebtRegister.h"
#include "MoneyPanel.h"
#include "PageTable.h"
#include "RegisterDialogs.h"

#include "TransType.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace debt_register_test {

using namespace registertest;
using registers::TDealRowState;
using registers::TDebtRegisterFm;

namespace {

// Opens the loan register on a book prepared by the base fixture and reads back what it shows and
// stores. Tests that need a second page delete the first one themselves, because openLoan
// overwrites the pointer.
class DebtRegisterTest : public DealTest
{
protected:
    void TearDown() override
    {
        // The page goes before the base fixture is torn down, as it works on that fixture's book.
        // If a test opened none, the pointer is null and the delete does nothing.
        delete page.data();
        registers::TDealFm::NewTransactionHook() = m_newHook;
        DealTest::TearDown();
    }
    void SetUp() override
    {
        DealTest::SetUp();
        // The hook is shared by the whole program, so its value is kept here and put back in
        // TearDown. A test may then install a lambda that refers to its own locals.
        m_newHook = registers::TDealFm::NewTransactionHook();
    }

    // Page 0 is the grid and page 1 the overview with schedule, attributes and statistics. The
    // page is selected before the data is loaded, and the pump lets queued work finish before the
    // test looks.
    TDebtRegisterFm *openLoan(int Loan, int Page = 0)
    {
        page = new TDebtRegisterFm;
        page->PageId = Loan;
        page->resize(1000, 700);
        page->show();
        page->SetPage(Page);
        page->RefreshData();
        pump();
        return page;
    }
    // The schedule's lines: number|date|instalment|principal|interest|remaining.
    QStringList schedule() const
    {
        QStringList lines;
        for (int i = 0; i < page->StagePayList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = page->StagePayList->topLevelItem(i);
            QStringList cells;
            // Empty cells are kept, so a line has five bars whatever is blank and a cell's
            // position after a split is fixed.
            for (int c = 0; c < 6; ++c)
                cells << item->text(c);
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }
    // Reads the column from the table rather than from the page, so a test sees what was really
    // saved.
    QString loanField(int Loan, const char *Column)
    {
        return value(QStringLiteral("select %1 as V from TBDebtAcct where AcctID=%2").arg(QLatin1String(Column)).arg(Loan),
                     QStringLiteral("V"));
    }
    static QString money(double Value)
    {
        // A fixed locale makes the expected text independent of the machine's settings: 12000
        // becomes 12,000.00.
        static const QLocale c(QLocale::English, QLocale::UnitedStates);
        return c.toString(Value, 'f', 2);
    }
    // Edits a row of the overview as the inspector's editor does.
    void edit(QTreeWidgetItem *Row, const QString &Text)
    {
        ASSERT_NE(Row, nullptr);
        Row->setText(TtvInspector::ColValue, Text);
        pump();
    }
    // Hands the matching menu entry straight to the page's handler without opening the menu. If no
    // entry carries the kind, nothing happens and the row keeps the kind it had.
    void chooseKind(int Kind)
    {
        for (QAction *a : page->pmCellAction->actions())
            if (a->data().toInt() == Kind)
                page->CellAction(a);
    }

    QPointer<TDebtRegisterFm> page;

private:
    std::function<int(int, int, int, quint8)> m_newHook;
};

// --- Schedule ----------------------------------------------------------------------------------

TEST_F(DebtRegisterTest, EqualPrincipalScheduleAsWorkedOutByHand)
{
    const int loan = makeLoan(false, dpmEqualPrincipal, QStringLiteral("房贷"));
    openLoan(loan, 1);
    ASSERT_TRUE(page->mpStagePay->isVisible());
    // The borrowing and the opening rate come first. Neither is an instalment, so their number
    // cell is empty.
    QStringList expected{QStringLiteral("|2024-01-31|12,000.00|12,000.00||12,000.00"),
                         QStringLiteral("|2024-01-31||利率调整|6.0000%|")};
    // The pay day is the 31st, moved to the last day in shorter months: 29 February in the leap
    // year 2024, then 31 March again rather than the 29th.
    const char *days[] = {"2024-02-29", "2024-03-31", "2024-04-30", "2024-05-31", "2024-06-30", "2024-07-31",
                          "2024-08-31", "2024-09-30", "2024-10-31", "2024-11-30", "2024-12-31", "2025-01-31"};
    for (int i = 0; i < 12; ++i) {
        // The first month costs 12,000 × 6 % / 12 = 60. Each instalment repays 1,000, which lowers
        // the next interest by 1,000 × 0.5 % = 5, down to 5 in the twelfth month.
        const double interest = 60 - 5 * i;
        expected << QStringLiteral("%1|%2|%3|1,000.00|%4|%5")
                        .arg(i + 1)
                        .arg(QLatin1String(days[i]), money(1000 + interest), money(interest), money(11000 - 1000 * i));
    }
    EXPECT_EQ(schedule(), expected);
    // 60 + 55 + … + 5 = 5 × 78 = 390.
    EXPECT_EQ(page->StatRow(QStringLiteral("RemainInterest"))->text(1), QStringLiteral("390.00"));
    shot(page, QStringLiteral("DebtRegisterOverview"));
}

TEST_F(DebtRegisterTest, EqualInstalmentsFollowTheLoansScheduleRoundedToCents)
{
    // The loan gives unrounded pairs of principal and interest. The test rounds them on its own
    // and compares the page with the result, so both the source of the figures and the rounding to
    // cents are checked.
    const int loan = makeLoan(false, dpmEqualPayment, QStringLiteral("车贷"));
    openLoan(loan, 1);
    TDebtAcct acct;
    ASSERT_TRUE(acct.Load(loan));
    TPayList pairs;
    acct.GetRepaySchedule(pairs);
    ASSERT_EQ(pairs.size(), 12u);
    // Rounds up to the next cent, but first drops noise beyond the sixth decimal. 33.3333… becomes
    // 3333.3333 cents and then 33.34, while 45.0000000001 becomes 4500 and stays 45.00 instead of
    // rising to 45.01.
    const auto ceilCents = [](double v) { return std::ceil(std::round(v * 1e6) / 1e4 - 1e-9) / 100; };
    // Amounts are summed as integers in ten-thousandths, so 12,000.00 is 120000000 and no
    // floating-point error builds up over the twelve lines.
    qint64 left = 120000000;
    qint64 principals = 0;
    const QStringList lines = schedule();
    ASSERT_EQ(lines.size(), 14);
    for (int i = 0; i < 12; ++i) {
        const double p = pairs[size_t(i)].Principal, q = pairs[size_t(i)].Interest;
        const bool last = i == 11;
        // The last instalment takes whatever principal is left, which absorbs the cents gained or
        // lost by rounding the eleven before it.
        const double principal = last ? double(left) / 10000 : std::nearbyint(p * 100) / 100;
        const double instalment = ceilCents(p + q);
        // Interest is the rounded instalment less the rounded principal, so that the parts shown
        // add up to the total. In the last line the principal is not the rounded one, so its
        // interest is rounded up by itself.
        const double interest = last ? ceilCents(q) : instalment - principal;
        left -= std::llround(principal * 10000);
        principals += std::llround(principal * 10000);
        // The first two lines are the borrowing and the opening rate, so instalment i stands at i
        // + 2.
        const QStringList cells = lines.at(i + 2).split(QLatin1Char('|'));
        EXPECT_EQ(cells.at(0), QString::number(i + 1));
        EXPECT_EQ(cells.at(3), money(principal)) << i;
        EXPECT_EQ(cells.at(4), money(interest)) << i;
        EXPECT_EQ(cells.at(2), money(principal + interest)) << i;
        EXPECT_EQ(cells.at(5), money(double(left) / 10000)) << i;
    }
    // The rounded principals must repay the loan exactly, with nothing left over.
    EXPECT_EQ(principals, 120000000);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("|0.00")));
}

// When both fall on one day, the rate line is listed above the instalment, yet that instalment
// still pays for the month before it at the old rate.
TEST_F(DebtRegisterTest, ARateChangeOnAPayDateSortsFirstAndLeavesThatInstalmentAtTheOldRate)
{
    const int loan = makeLoan(false, dpmEqualPrincipal, QStringLiteral("房贷"));
    {
        TDebtAcct acct;
        ASSERT_TRUE(acct.Load(loan));
        ASSERT_TRUE(acct.SaveRate(0.05, loanDay(2024, 5, 31)));
    }
    openLoan(loan, 1);
    const QStringList lines = schedule();
    // The usual fourteen lines, plus one for the new rate.
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines.at(4), QStringLiteral("3|2024-04-30|1,050.00|1,000.00|50.00|9,000.00"));
    EXPECT_EQ(lines.at(5), QStringLiteral("|2024-05-31||利率调整|5.0000%|"));
    // 9,000 × 6 % / 12 = 45.00. At the new 5 % it would have been 37.50.
    EXPECT_EQ(lines.at(6), QStringLiteral("4|2024-05-31|1,045.00|1,000.00|45.00|8,000.00"));
    // 8,000.00 at 5 % for a month is 33.333…, rounded up.
    EXPECT_EQ(lines.at(7), QStringLiteral("5|2024-06-30|1,033.34|1,000.00|33.34|7,000.00"));
}

// A posted instalment takes the place of the first planned one, so there are still fourteen lines
// and the plan goes on with number 2.
TEST_F(DebtRegisterTest, APostedInstalmentIsNumberedFirst)
{
    const int loan = makeLoan(false, dpmEqualPrincipal, QStringLiteral("房贷"));
    TDebtStagePay first;
    first.DebtAcct = loan;
    first.CashAcct = BankAcct;
    first.SetPrincipal(Currency::fromUnits(1000));
    first.SetInterest(Currency::fromUnits(60));
    first.SetTransDate(loanDay(2024, 2, 29));
    ASSERT_TRUE(first.Save()) << logText();
    openLoan(loan, 1);
    const QStringList lines = schedule();
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines.at(1), QStringLiteral("1|2024-02-29|1,060.00|1,000.00|60.00|11,000.00"));
    // The posted instalment of 29 February stands above the rate line of 31 January, so the list
    // is not in plain date order.
    EXPECT_EQ(lines.at(2), QStringLiteral("|2024-01-31||利率调整|6.0000%|"));
    // The plan continues from the 11,000 still owed: 11,000 × 6 % / 12 = 55.00.
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("2|2024-03-31|1,055.00|1,000.00|55.00|10,000.00"))) << lines.at(3);
    EXPECT_EQ(page->StatRow(QStringLiteral("PaidCount"))->text(1), QStringLiteral("1"));
}

// --- Register ----------------------------------------------------------------------------------

class DebtOnRefusingDisk : public DebtRegisterTest, public ::testing::WithParamInterface<testenv::DiskRefusal>
{
};

TEST_P(DebtOnRefusingDisk, TheRegisterSaysWhyAndTheBookKeepsItsRows)
{
    const int loan = makeLoan(false, dpmEqualPrincipal, QStringLiteral("房贷"));
    // The callback prepares a repayment that is complete, with kind, principal, interest and money
    // account. The register's own checks then have no reason to refuse it, and the disk is what
    // makes the post fail.
    postOnRefusingDisk(GetParam(), [&] {
        openLoan(loan);
        chooseKind(TTT_DebtPay);
        page->Rows.SetText(QStringLiteral("Corpus"), QStringLiteral("100"));
        page->Rows.SetText(QStringLiteral("Interest"), QStringLiteral("0"));
        page->Rows.SetValue(QStringLiteral("XX"), CashAcct);
        page->Rows.SetValue(QStringLiteral("CAcct"), CashAcct);
        return page.data();
    });
}

// Each case carries the name of its refusal, so a failure report tells which one it was.
INSTANTIATE_TEST_SUITE_P(Disks, DebtOnRefusingDisk, ::testing::ValuesIn(testenv::DiskRefusals),
                         [](const auto &Info) { return std::string(Info.param.name); });

// One new row is carried through all the refusals and finally posted. A refused post leaves it in
// editing with its values, so each step corrects just the fields that were wrong. The count of the
// book shows that no refusal stored anything.
TEST_F(DebtRegisterTest, RowsTypedIntoTheGridAreCheckedAndPosted)
{
    const int loan = makeLoan(false, dpmEqualPrincipal, QStringLiteral("房贷"));
    openLoan(loan);
    ASSERT_EQ(page->Rows.State(), TDealRowState::Insert);
    const int before = bookCount();

    // The amount alone is not enough: no kind has been chosen yet, and that is reported first.
    page->Rows.SetText(QStringLiteral("Corpus"), QStringLiteral("100"));
    EXPECT_FALSE(page->Rows.Post());
    EXPECT_EQ(lastBox(), QStringLiteral("请选择交易活动！"));

    chooseKind(TTT_DebtLend);
    page->Rows.SetText(QStringLiteral("Corpus"), QStringLiteral("0"));
    page->Rows.SetValue(QStringLiteral("Charge"), 0);
    EXPECT_FALSE(page->Rows.Post());
    EXPECT_EQ(lastBox(), QStringLiteral("金额不能为零或负数！"));

    chooseKind(TTT_DebtPay);
    page->Rows.SetText(QStringLiteral("Corpus"), QStringLiteral("100"));
    // A negative interest is refused even though the principal is valid.
    page->Rows.SetText(QStringLiteral("Interest"), QStringLiteral("-1"));
    EXPECT_FALSE(page->Rows.Post());
    EXPECT_EQ(lastBox(), QStringLiteral("金额或利息不能为零！"));
    EXPECT_EQ(bookCount(), before);

    page->Rows.SetText(QStringLiteral("Interest"), QStringLiteral("0"));
    // The charge follows from the two parts: 100 principal + 0 interest.
    EXPECT_DOUBLE_EQ(page->Rows.FloatValue(QStringLiteral("Charge")), 100);
    // A repayment names the money account it is paid from.
    EXPECT_FALSE(page->Rows.Post());
    EXPECT_EQ(lastBox(), QStringLiteral("请选择一个资金账户"));
    EXPECT_EQ(bookCount(), before);
    // The money account is set in both fields, since the row is filled here directly and not
    // through the selection box.
    page->Rows.SetValue(QStringLiteral("XX"), CashAcct);
    page->Rows.SetValue(QStringLiteral("CAcct"), CashAcct);
    // Old messages are dropped so that the text printed on a failure belongs to this post.
    boxes.clear();
    ASSERT_TRUE(page->Rows.Post()) << lastBox();
    EXPECT_EQ(bookCount(), before + 1);
    const int id = lastTransId();
    EXPECT_EQ(value(QStringLiteral("select TransType as V from TBTransaction where ID=%1").arg(id), QStringLiteral("V")),
              QString::number(TTT_DebtPay));
    // Line amounts are stored in ten-thousandths: 100.00 is 1000000. It is positive on the loan
    // because a repayment lifts the negative balance of a debt towards zero.
    EXPECT_EQ(lineAmounts(id, loan), QStringLiteral("1000000"));
    // The repayment leaves 11,900.00 to repay.
    const int row = page->Rows.StoredCount() - 1;
    EXPECT_EQ(page->DBGrid->RowModel()->CellText(row, page->DBGrid->ColumnOf(QStringLiteral("BalaOut"))),
              QStringLiteral("11,900.00"));
    // Row 0 is the borrowing itself. Its balance must not change when a later row is added.
    EXPECT_EQ(page->DBGrid->RowModel()->CellText(0, page->DBGrid->ColumnOf(QStringLiteral("BalaOut"))),
              QStringLiteral("12,000.00"));
    shot(page, QStringLiteral("DebtRegisterGrid"));
}

// A lending or borrowing typed into the grid posts its principal between the loan and a money
// account: one with an interest alone (cleared before the post, it would be posted as 0.00) or
// without a money account (its money line would name no account) is refused and nothing is stored.
TEST_F(DebtRegisterTest, ALendingOrBorrowingNeedsItsPrincipalAndAMoneyAccount)
{
    const int loan = makeLoan(false, dpmEqualPrincipal, QStringLiteral("房贷"));
    struct Case
    {
        const char *name;
        int kind;
        // An empty text means that the cell is not touched at all, which is not the same as typing
        // a zero.
        const char *interest, *corpus;
        // 0 leaves both account fields of the row unset.
        int moneyAcct;
        const char *said; // nullptr: stored
    };
    // Three rows that must be refused, then a complete one that shows the same steps do post when
    // nothing is missing.
    const Case cases[] = {
        {"interest alone", TTT_DebtBorrow, "5", "", BankAcct, "金额不能为零或负数！"},
        {"no money account", TTT_DebtLend, "", "100", 0, "请选择一个资金账户"},
        {"no money account, borrowed", TTT_DebtBorrow, "", "100", 0, "请选择一个资金账户"},
        {"principal from a money account", TTT_DebtBorrow, "", "100", BankAcct, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a fresh page, so no value from a refused row is carried into the
        // next case.
        delete page.data();
        openLoan(loan);
        // Counted anew for each case, because a case that is stored changes the count.
        const int before = bookCount();
        chooseKind(c.kind);
        if (*c.interest)
            page->Rows.SetText(QStringLiteral("Interest"), QLatin1String(c.interest));
        if (*c.corpus)
            page->Rows.SetText(QStringLiteral("Corpus"), QLatin1String(c.corpus));
        if (c.moneyAcct > 0) {
            page->Rows.SetValue(QStringLiteral("XX"), c.moneyAcct);
            page->Rows.SetValue(QStringLiteral("CAcct"), c.moneyAcct);
        }
        boxes.clear();
        const bool posted = page->Rows.Post();
        if (c.said) {
            EXPECT_FALSE(posted);
            EXPECT_EQ(lastBox(), QString::fromUtf8(c.said));
            EXPECT_EQ(bookCount(), before);
            // A refused row has no stored lines to look at, so the checks below are for posted
            // rows.
            continue;
        }
        ASSERT_TRUE(posted) << lastBox();
        ASSERT_EQ(bookCount(), before + 1);
        // The borrowed 100.00 arrives on the money account as a positive amount.
        EXPECT_EQ(lineAmounts(lastTransId(), c.moneyAcct), QStringLiteral("1000000"));
        EXPECT_EQ(lineAmounts(lastTransId(), 0), QString()) << "a line on no account";
    }
}

// The same labels change their wording with the direction of the loan: money borrowed is principal
// to repay and net income of the period, money lent is principal to collect and net expense.
TEST_F(DebtRegisterTest, TheFooterNamesItsFiguresByTheirSign)
{
    const int loan = makeLoan(false, dpmEqualPrincipal, QStringLiteral("房贷"));
    openLoan(loan);
    EXPECT_EQ(page->LbBala->text(), QStringLiteral("应偿本金余额"));
    EXPECT_EQ(page->editBaba->text(), QStringLiteral("12,000.00"));
    EXPECT_EQ(page->LbCorpus->text(), QStringLiteral("本期本金净收入"));
    EXPECT_EQ(page->EditEXp->text(), QStringLiteral("12,000.00"));
    EXPECT_EQ(page->LbInterest->text(), QStringLiteral("本期利息总支出"));
    EXPECT_EQ(page->LbAcctType->text(), QStringLiteral("账户类型：(人民币)借贷款"));

    const int claim = makeLoan(true, dpmEqualPrincipal, QStringLiteral("借给老王"));
    // The first page must go before openLoan replaces the pointer, or nothing would delete it.
    delete page.data();
    openLoan(claim);
    EXPECT_EQ(page->LbBala->text(), QStringLiteral("待收本金余额"));
    EXPECT_EQ(page->LbCorpus->text(), QStringLiteral("本期本金净支出"));
}

// Twelve instalments are posted on a loan of 24. Typing 5 as the remaining count makes the total
// 12 + 5 = 17. The PaidTimes column ends at the typed 5, not at the twelve posted, so despite its
// name it follows the remaining count.
TEST_F(DebtRegisterTest, TheRemainingCountSetsBothCounts)
{
    const int loan = storeLoan({QStringLiteral("长贷"), -24000, -24000, 24, 24, dpmEqualPrincipal});
    for (int i = 0; i < 12; ++i) {
        TDebtStagePay pay;
        pay.DebtAcct = loan;
        pay.SetPrincipal(Currency::fromUnits(1000));
        // The months run from February to December, and the twelfth instalment falls on 1 February
        // again because 11 % 11 is 0. Two instalments on one day must both count.
        pay.SetTransDate(loanDay(2024, 2 + i % 11, 1));
        ASSERT_TRUE(pay.Save());
    }
    openLoan(loan, 1);
    edit(page->StatRow(QStringLiteral("RemainTimes")), QStringLiteral("5"));
    EXPECT_EQ(loanField(loan, "Times"), QStringLiteral("17"));
    EXPECT_EQ(loanField(loan, "PaidTimes"), QStringLiteral("5"));
}

// The debt began at 10,000 and 4,000 is still owed, so 6,000 has been repaid. That is the lowest
// principal that can be accepted. The user sees and types positive figures, while the table keeps
// them negative for a debt.
TEST_F(DebtRegisterTest, ThePrincipalOfADebtStaysNegativeAndNotBelowWhatWasRepaid)
{
    const int loan = storeLoan({QStringLiteral("旧债"), -10000, -4000, 10, 4, dpmEqualPrincipal});
    openLoan(loan, 1);
    EXPECT_EQ(page->AttrRow(QStringLiteral("CorpusSum"))->text(1), QStringLiteral("10000.00"));

    // 5,000 is below the 6,000 repaid, so it is refused and the stored principal stays as it was.
    edit(page->AttrRow(QStringLiteral("CorpusSum")), QStringLiteral("5000"));
    EXPECT_EQ(lastBox(), QStringLiteral("账户初始本金小于已付本金！"));
    EXPECT_DOUBLE_EQ(loanField(loan, "CorpusSum").toDouble(), -10000);

    boxes.clear();
    // Exactly the repaid amount is still allowed and leaves 6,000 - 6,000 = 0 owed.
    edit(page->AttrRow(QStringLiteral("CorpusSum")), QStringLiteral("6000"));
    EXPECT_TRUE(boxes.empty()) << lastBox();
    EXPECT_DOUBLE_EQ(loanField(loan, "CorpusSum").toDouble(), -6000);
    EXPECT_DOUBLE_EQ(loanField(loan, "RemainSum").toDouble(), 0);
}

// Captions follow the direction of the loan, names are checked before they are saved, and values
// typed as text are stored in the form the tables need.
TEST_F(DebtRegisterTest, AttributesGoThroughTheLoan)
{
    const int loan = makeLoan(false, dpmEqualPrincipal, QStringLiteral("房贷"));
    openLoan(loan, 1);
    EXPECT_EQ(page->AttrRow(QStringLiteral("Creditor"))->text(0), QStringLiteral("借自"));
    EXPECT_EQ(page->AttrRow(QStringLiteral("CAcct"))->text(0), QStringLiteral("还款资金账户"));
    EXPECT_EQ(page->AttrRow(QStringLiteral("Direction"))->text(1), QStringLiteral("借入"));
    EXPECT_EQ(page->AttrRow(QStringLiteral("Rate"))->text(1), QStringLiteral("6.0000"));

    edit(page->AttrRow(QStringLiteral("Name")), QStringLiteral(""));
    EXPECT_EQ(lastBox(), QStringLiteral("账户名不能为空！"));
    // The name of the cash account is already taken.
    edit(page->AttrRow(QStringLiteral("Name")), QStringLiteral("现金"));
    EXPECT_EQ(lastBox(), QStringLiteral("账户名称重名！"));

    pump();
    // The account is typed by its name but stored as its ID.
    edit(page->AttrRow(QStringLiteral("CAcct")), QStringLiteral("工资卡"));
    EXPECT_EQ(value(QStringLiteral("select CAcct as V from TBStdAcct where ID=%1").arg(loan), QStringLiteral("V")),
              QString::number(BankAcct));
    pump();
    edit(page->AttrRow(QStringLiteral("Times")), QStringLiteral("24"));
    EXPECT_EQ(loanField(loan, "Times"), QStringLiteral("24"));
    // No instalment has been posted, so all 24 are still to come and both counts are equal.
    EXPECT_EQ(loanField(loan, "PaidTimes"), QStringLiteral("24"));
}

TEST_F(DebtRegisterTest, ALoanWithoutPlanHidesTheScheduleAndThePrepayment)
{
    const int loan = makeLoan(false, dpmNone, QStringLiteral("私人借款"));
    openLoan(loan, 1);
    EXPECT_FALSE(page->mpStagePay->isVisible());
    EXPECT_FALSE(page->miPayAhead->isVisible());
    EXPECT_TRUE(page->AttrRow(QStringLiteral("Times"))->isHidden());
    EXPECT_TRUE(page->StatRow(QStringLiteral("RemainTimes"))->isHidden());

    // A loan with a plan is opened as a counter-check: the same controls must be visible there, so
    // hiding them depends on the plan.
    const int planned = makeLoan(false, dpmEqualPayment, QStringLiteral("房贷"));
    delete page.data();
    openLoan(planned, 1);
    EXPECT_TRUE(page->mpStagePay->isVisible());
    EXPECT_TRUE(page->miPayAhead->isVisible());
}

TEST_F(DebtRegisterTest, TheOtherKindsOpenTheirDialogs)
{
    const int loan = makeLoan(false, dpmEqualPrincipal, QStringLiteral("房贷"));
    QList<QPair<int, int>> opened;
    // The hook stands in for the transaction dialogs and records which kind was asked for and on
    // which account. It holds a reference to a local list, which is why TearDown has to put the
    // old hook back.
    registers::TDealFm::NewTransactionHook() = [&](int Kind, int Acct, int, quint8) {
        opened << qMakePair(Kind, Acct);
        return 2;
    };
    openLoan(loan);
    for (QAction *a : page->PmOther->actions())
        a->trigger();
    page->sbBorrow->click();
    page->sbLend->click();
    QList<int> kinds;
    for (const auto &o : opened) {
        kinds << o.first;
        EXPECT_EQ(o.second, loan);
    }
    // The order is that of the calls: first the menu entries from top to bottom, then 34 and 33
    // from the two buttons.
    EXPECT_EQ(kinds, (QList<int>{36, 35, 37, 38, 51, 34, 33}));
}

TEST_F(DebtRegisterTest, TheControllerKnowsThePageByItsClassName)
{
    // The page classes have to be registered first, as the lookup by name below depends on it.
    RegisterRegisterDialogs();
    EXPECT_EQ(pagetable::GetRegisterFormName(6), QStringLiteral("TDebtRegisterFm"));
    const auto factory = pagetable::FindPageClass(QStringLiteral("TDebtRegisterFm"));
    // Calling an empty factory would throw, so the test stops here if the name is not known.
    ASSERT_TRUE(bool(factory));
    // The factory returns a bare pointer, and the test takes over its deletion.
    std::unique_ptr<TChildForm> made(factory());
    EXPECT_NE(dynamic_cast<TDebtRegisterFm *>(made.get()), nullptr);
}

} // namespace
} // namespace debt_register_test
