/*
 * Tests the loan wizard from its date and instalment arithmetic to the rows it books, and its
 * interplay with the major-asset wizard. The fixture's helpers fill a Loan into the pages and walk
 * to the confirmation and on to the finish, so a test can step in at any of these points. Borrowed
 * sums are stored negative and lent ones positive, and past instalments are booked as transactions
 * of their own. Where one wizard opens another, whenShown has to be armed beforehand, because the
 * second one runs in its own modal loop. Refusal tests compare snapshots of the book taken before
 * and after a failed save.
 */
#include "GuideTestKit.h"

#include "DebtAcct.h"
#include "MainCtrl.h"
#include "UNewAssetAcct.h"
#include "UNewDebtAcct.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace debt_guide_test {

using namespace accountstest;
using debtguide::duMonth;
using debtguide::duQuarter;
using debtguide::duYear;

namespace {

// The terms of page 2 and the plan of pages 3 and 4.
struct Loan
{
    // The defaults describe an open loan without principal, so an empty initialiser is enough for
    // tests that just need some loan to be stored.
    double principal = 0;
    int term = 0, termUnit = duYear;
    double rate = 0;
    int mode = dpmNone;
    int freq = 1, freqUnit = duMonth;
    // Instalments already paid when the account is opened; read on page 4 and just for loans with
    // a plan.
    int paid = 0;
    TDateTime begin = 0; // 0: as the page shows it
};

class DebtGuides : public GuideBookTest
{
protected:
    void TearDown() override
    {
        TAcctGuideMain::RegisterGuide(6, {});
        GuideBookTest::TearDown();
    }

    // Fills page 2. The mode set here decides whether the plan pages follow, so it must be in
    // place before the next step.
    static void fillTerms(TNewDebtAcct &g, const Loan &l)
    {
        g.edtCorpusSum0->SetValue(l.principal);
        // Zero keeps the date the page shows. The earliest date used in these tests, 1899-12-31,
        // is day 1 and therefore still gets through.
        if (l.begin > 0)
            g.edtBeginDate0->SetDate(l.begin);
        g.edtTerm0->setValue(l.term);
        // The unit constants double as positions in the combo box, as the pay mode constants do
        // below.
        g.cbTermUnit0->setCurrentIndex(l.termUnit);
        g.edtRate0->SetValue(l.rate);
        g.cbPayMode0->setCurrentIndex(l.mode);
    }
    // Fills page 3 from freq and freqUnit alone; the other members of the Loan are ignored here.
    static void fillPlan(TNewDebtAcct &g, const Loan &l)
    {
        g.edtPayFreq0->setValue(l.freq);
        g.cbPayFreqUnit0->setCurrentIndex(l.freqUnit);
    }

    // Pages 1 to 4 filled and passed: the wizard stands on the confirmation.
    static void toConfirmation(TNewDebtAcct &g, const QString &Name, const Loan &l)
    {
        g.edtAcctName0->setText(Name);
        next(g);
        fillTerms(g, l);
        next(g);
        // An open loan jumps from page 2 to the confirmation, which makes two steps in all. A loan
        // with a plan passes pages 3 and 4 and needs four.
        if (l.mode != dpmNone) {
            fillPlan(g, l);
            next(g);
            g.edtPaidTimes0->setValue(l.paid);
            next(g);
        }
    }
    // Then to the end and Finish.
    static void finish(TNewDebtAcct &g)
    {
        // A claim shows the finish label on the confirmation already, a debt one page later. The
        // loop steps until the label appears, and the limit of three turns keeps a wizard that
        // never shows it from hanging the test.
        for (int turns = 0; turns < 3 && g.WizardCtrl()->NextButton()->text() != QStringLiteral("完成"); ++turns)
            next(g);
        next(g);
    }

    // Looks in TBStdAcct, so it finds asset accounts as well as loans. No match gives empty text
    // and thus 0; two accounts of the same name give two lines, which toInt also turns into 0.
    int loanOf(const QString &Name)
    {
        return rows(QStringLiteral("select ID from TBStdAcct where Name='%1'").arg(Name)).trimmed().toInt();
    }

    // Adds the loan and rate tables to bookState, so that a half-stored loan shows up as a
    // difference.
    QString state()
    {
        return bookState() + rows(QStringLiteral("select * from TBDebtAcct")) + rows(QStringLiteral("select * from TBDebtRate"));
    }
};

// The major-asset wizard's stand-in: it records the loan it was tied to and makes an asset.
class TAssetStandIn : public TAcctGuideMain
{
public:
    // Static, because the loan wizard creates this object itself through the registered factory
    // and the test never holds it. -1 means that no loan was passed.
    static inline int linked = -1;
    static inline int result = 0;
    void SetLinkedAcct(int AcctID) override { linked = AcctID; }
    // Returns at once without showing a window, so no modal loop has to be served.
    int Execute(int) override { return result; }
};

// Acts once on the first visible wizard of class T that appears (a wizard opened by another one
// after it closed, with its own modal loop).
template <class T>
void whenShown(const std::function<void(T &)> &Steps)
{
    // The timer must outlive this function, hence the heap; it disposes of itself after the first
    // match.
    auto *timer = new QTimer;
    // Steps is captured by copy, since the caller's function object is gone by the time the timer
    // fires.
    QObject::connect(timer, &QTimer::timeout, [timer, Steps] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *g = qobject_cast<T *>(w); g && g->isVisible()) {
                // Stopped before the steps run: they may spin the event loop again, for example in
                // a message box, and another tick would then start them a second time. deleteLater
                // is needed because this code runs inside the timer's own signal.
                timer->stop();
                timer->deleteLater();
                Steps(*g);
                // A wizard left open would keep its modal loop running and block the code that
                // opened it.
                if (g->isVisible())
                    g->reject();
                return;
            }
    });
    // Ticks arrive only while an event loop runs, so the call comes first and the modal wizard
    // opens afterwards.
    timer->start(5);
}

} // namespace

TEST(DebtGuideTerms, MonthsAndPeriodsFollowTheUnits)
{
    EXPECT_EQ(debtguide::Months(2, duYear), 24);
    EXPECT_EQ(debtguide::Months(2, duQuarter), 6);
    EXPECT_EQ(debtguide::Months(2, duMonth), 2);
    struct Case
    {
        int term, interval, periods;
    };
    // Periods counts whole intervals and drops the rest: 10 months at 3 give 3, and 24 at 36 give
    // 0. A zero or negative term or interval gives 0 instead of a division by zero or a negative
    // count.
    for (const Case c : {Case{12, 1, 12}, Case{24, 36, 0}, Case{0, 1, 0}, Case{12, 0, 0}, Case{-3, 1, 0}, Case{12, -1, 0},
                         Case{10, 3, 3}, Case{12, 12, 1}})
        EXPECT_EQ(debtguide::Periods(c.term, c.interval), c.periods) << c.term << "/" << c.interval;
}

// Checks the figures shown on pages 3 and 4 without saving anything.
TEST_F(DebtGuides, TheInstalmentAndTheRemainingPrincipalFollowThePages)
{
    struct Case
    {
        Loan loan;
        const char *label, *paySum, *remain;
        const char *box; // the warning of the paid count, empty when none
    };
    // 100000 at 6% over 12 months runs at 0.5% a month, which gives 8606.643 and is shown rounded
    // up to the cent as 8606.65. The remaining principal is worked out from the unrounded figure:
    // after three payments 75558.2687 is left, shown as 75558.27. Rounding up also turns 1000 / 12
    // into 83.34. When the paid count exceeds the periods, the full principal stays on display.
    const Case cases[] = {
        {{100000, 1, duYear, 6, dpmEqualPayment, 1, duMonth, 0}, "每期还款额：", "8606.65", "100000.00", ""},
        {{100000, 1, duYear, 6, dpmEqualPayment, 1, duMonth, 3}, "每期还款额：", "8606.65", "75558.27", ""},
        {{100000, 1, duYear, 6, dpmEqualPayment, 1, duMonth, 12}, "每期还款额：", "8606.65", "0.00", ""},
        {{100000, 4, duQuarter, 0, dpmEqualPayment, 1, duQuarter, 1}, "每期还款额：", "25000.00", "75000.00", ""},
        {{1000, 10, duMonth, 0, dpmEqualPrincipal, 1, duMonth, 0}, "每期本金额：", "100.00", "1000.00", ""},
        {{1000, 10, duMonth, 5, dpmEqualPrincipal, 1, duMonth, 10}, "每期本金额：", "100.00", "0.00", ""},
        // A term shorter than the interval has no instalment: one paid is too many.
        {{1000, 2, duYear, 6, dpmEqualPayment, 3, duYear, 1}, "每期还款额：", "0.00", "1000.00", "已还期数太大！"},
        {{1000, 12, duMonth, 6, dpmEqualPrincipal, 1, duMonth, 13}, "每期本金额：", "83.34", "1000.00", "已还期数太大！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.remain);
        boxes.clear();
        TNewDebtAcct guide;
        runGuide(guide, [&] {
            next(guide);
            fillTerms(guide, c.loan);
            next(guide);
            EXPECT_EQ(pageName(guide), QStringLiteral("Three"));
            EXPECT_EQ(guide.lblPaySum->text(), QString::fromUtf8(c.label));
            fillPlan(guide, c.loan);
            next(guide);
            // Setting the count is enough to recompute the remaining principal and to raise the
            // warning; no further step is taken before the checks.
            guide.edtPaidTimes0->setValue(c.loan.paid);
            EXPECT_EQ(guide.edtPaySum0->text(), QString::fromUtf8(c.paySum));
            EXPECT_EQ(guide.edtRemainSum0->text(), QString::fromUtf8(c.remain));
            EXPECT_EQ(lastBox(), c.box);
        });
    }
}

// With the mode left open there is nothing to plan: pages Three and Four must be passed over in
// both directions, and neither a schedule nor an instalment may be stored.
TEST_F(DebtGuides, AnOpenModeSkipsThePlanPagesBothWaysAndBooksOnlyTheOpeningBalance)
{
    TNewDebtAcct guide;
    QStringList summary;
    const int id = runGuide(guide, [&] {
        EXPECT_FALSE(guide.WizardCtrl()->BackButton()->isEnabled());
        guide.edtAcctName0->setText(QStringLiteral("Friend"));
        guide.edtDescription0->setText(QStringLiteral("For the car"));
        next(guide);
        // The date check belongs to a plan: an open loan keeps any date.
        fillTerms(guide, {5000, 2, duYear, 3.5, dpmNone, 1, duMonth, 0, jetdate::encodeDate(1899, 12, 31)});
        next(guide);
        EXPECT_EQ(pageName(guide), QStringLiteral("Five"));
        // Still "next" and not "finish", because a debt has the asset question on page Six ahead
        // of it.
        EXPECT_EQ(guide.WizardCtrl()->NextButton()->text(), QStringLiteral("下一步 >"));
        summary = guide.edtResult->toPlainText().split(QLatin1Char('\n'));
        back(guide);
        EXPECT_EQ(pageName(guide), QStringLiteral("Two"));
        next(guide);
        EXPECT_EQ(pageName(guide), QStringLiteral("Five"));
        next(guide);
        EXPECT_EQ(pageName(guide), QStringLiteral("Six"));
        EXPECT_EQ(guide.WizardCtrl()->NextButton()->text(), QStringLiteral("完成"));
        shootPages(guide, QStringLiteral("Loan"));
        next(guide);
    });
    ASSERT_GT(id, 0) << lastBox();
    // The whole list is compared, so a plan line slipping into the summary of an open loan would
    // be noticed.
    EXPECT_EQ(summary, (QStringList{QStringLiteral("借贷款账户信息"), QStringLiteral("账户名称：Friend"),
                                    QStringLiteral("账户说明：For the car"), QStringLiteral("币    种：人民币 RMB"),
                                    QStringLiteral("所 有 人：<无>"), QStringLiteral("借入借出：借入"),
                                    QStringLiteral("借    自：<无>"), QStringLiteral("担 保 人：<无>"),
                                    QStringLiteral("初始本金：5000.00"), QStringLiteral("借贷发生日：1899-12-31"),
                                    QStringLiteral("借贷期：2年"), QStringLiteral("年利率(%)：3.5"),
                                    QStringLiteral("还款方式：不定")}));
    EXPECT_EQ(rows(QStringLiteral("select AcctType,Description from TBStdAcct where ID=%1").arg(id)),
              QStringLiteral("6|For the car\n"));
    // The debt is stored with a minus sign, and the rate in ten-thousandths of a percent: 3.5
    // becomes 35000. Without a plan the number of instalments is 0.
    EXPECT_EQ(rows(QStringLiteral("select PayMode,CorpusSum,RemainSum,AnnualRate,Times,date(BeginDate+2415018.5) "
                                  "from TBDebtAcct where AcctID=%1")
                       .arg(id)),
              QStringLiteral("0|-5000|-5000|35000|0|1899-12-31\n"));
    EXPECT_EQ(count(QStringLiteral("from TBSchedule")), 0);
    EXPECT_EQ(rows(QStringLiteral("select t.TransType,t.Description,s.Amount from TBTransaction t join TBStatement s on "
                                  "s.TransID=t.ID where s.AcctID=%1")
                       .arg(id)),
              QStringLiteral("0|新开户[Friend]|-5000\n"));
}

// Three of twelve instalments are already paid at opening, so the save must book the opening
// balance and then each past payment, split into principal and interest.
TEST_F(DebtGuides, BorrowingWithPaidInstalmentsBooksThemFromTheSchedule)
{
    const int wallet = makeAcct(QStringLiteral("Wallet"), 2);
    TNewDebtAcct guide;
    QStringList summary;
    const int id = runGuide(guide, [&] {
        guide.edtAcctName0->setText(QStringLiteral("House loan"));
        next(guide);
        fillTerms(guide, {100000, 1, duYear, 6, dpmEqualPayment, 1, duMonth, 0, jetdate::encodeDate(2008, 1, 15)});
        next(guide);
        EXPECT_EQ(guide.lblCapitalAcct->text(), QStringLiteral("还款资金账户："));
        // Just the last two values count here, one month between payments; the zeros fill members
        // that fillPlan does not read.
        fillPlan(guide, {0, 0, 0, 0, 0, 1, duMonth});
        choose(guide.edtCapitalAcct0, wallet); // any currency
        guide.edtAheadDays0->setValue(5);
        next(guide);
        guide.edtPaidTimes0->setValue(3);
        next(guide);
        summary = guide.edtResult->toPlainText().split(QLatin1Char('\n'));
        finish(guide);
    });
    ASSERT_GT(id, 0) << lastBox();
    // The first 13 lines are those an open loan has too; the six plan lines follow. The size is
    // asserted first because mid would otherwise return a shorter list.
    ASSERT_EQ(summary.size(), 19);
    EXPECT_EQ(summary.mid(13), (QStringList{QStringLiteral("还款频率：1月"), QStringLiteral("每期还款额：8606.65"),
                                            QStringLiteral("资金账户：Wallet"), QStringLiteral("已还期数：3"),
                                            QStringLiteral("剩余本金：75558.27"), QStringLiteral("提前5天提醒")}));
    EXPECT_EQ(rows(QStringLiteral("select cacct from TBStdAcct where ID=%1").arg(id)), QStringLiteral("%1\n").arg(wallet));
    // PaidTimes holds the instalments still to come: 12 - 3 = 9. The schedule's ExcutedTimes,
    // checked next, holds the 3 already done. PaySum keeps the rounded figure from the page.
    EXPECT_EQ(rows(QStringLiteral("select PayMode,PayFreq,Times,PaidTimes,PaySum,CorpusSum,AnnualRate,"
                                  "date(EndDate+2415018.5) from TBDebtAcct where AcctID=%1")
                       .arg(id)),
              QStringLiteral("1|1|12|9|8606.65|-100000|60000|2009-01-15\n"));
    EXPECT_EQ(rows(QStringLiteral("select Describe,Frequency,RepeatTimes,AheadDays,ExcutedTimes,date(BeginDate+2415018.5) "
                                  "from TBSchedule where AcctID=%1")
                       .arg(id)),
              QStringLiteral("借款[House loan]还款计划|1|12|5|3|2008-01-15\n"));
    // The loan's side of a payment is its principal part. The first month's interest is 100000 *
    // 0.005 = 500, leaving 8606.643 - 500 = 8106.643; the next is charged on 91893.357, so
    // 459.4668 is interest and 8147.1762 principal. Payments start one month after the loan does.
    EXPECT_EQ(rows(QStringLiteral("select t.TransType,t.Description,date(t.TDate+2415018.5),s.Amount from TBTransaction t "
                                  "join TBStatement s on s.TransID=t.ID where s.AcctID=%1 order by t.ID")
                       .arg(id)),
              QStringLiteral("0|新开户[House loan]|2008-01-15|-100000\n"
                             "37|分期付款[House loan]|2008-02-15|8106.643\n"
                             "37|分期付款[House loan]|2008-03-15|8147.1762\n"
                             "37|分期付款[House loan]|2008-04-15|8187.9121\n"));
    // The interest parts sit in the same transactions, on statement lines with account -1.
    EXPECT_EQ(rows(QStringLiteral("select s.Amount from TBTransaction t join TBStatement s on s.TransID=t.ID "
                                  "where t.TransType=37 and s.AcctID=-1 order by t.ID")),
              QStringLiteral("500\n459.4668\n418.7309\n"));
    // Reads the loan back through its own class: 100000 less the three principal parts leaves
    // 75558.2687, with the sign of a debt.
    TDebtAcct loan;
    ASSERT_TRUE(loan.Load(id));
    EXPECT_NEAR(loan.GetRemainSum(), -75558.2687, 0.00005);
    EXPECT_EQ(loan.PaidTimes, 9);
}

// A loan given to someone has no asset page, so the confirmation is the last page and carries the
// finish button.
TEST_F(DebtGuides, LendingFinishesOnTheConfirmationAndBooksInstalmentsReceived)
{
    TNewDebtAcct guide;
    QString label;
    bool sixShown = false;
    // The wizard's own handler is kept in the capture and called first, as it does the page
    // change; afterwards the page is recorded. That catches page Six even if it were shown just
    // for a moment.
    guide.WizardCtrl()->OnPageChange = [&, old = guide.WizardCtrl()->OnPageChange](TWizardCtrl *s) {
        old(s);
        sixShown = sixShown || pageName(guide) == QStringLiteral("Six");
    };
    const int id = runGuide(guide, [&] {
        guide.rbLend->setChecked(true);
        label = guide.lblCreditor->text();
        toConfirmation(guide, QStringLiteral("To Li"), {1000, 10, duMonth, 0, dpmEqualPrincipal, 1, duMonth, 2,
                                                        jetdate::encodeDate(2007, 1, 31)});
        EXPECT_EQ(guide.WizardCtrl()->NextButton()->text(), QStringLiteral("完成"));
        EXPECT_TRUE(guide.edtResult->toPlainText().contains(QStringLiteral("借    给：")));
        EXPECT_TRUE(guide.edtResult->toPlainText().contains(QStringLiteral("每期本金额：100.00")));
        // An asset asked for on the page a claim never shows changes nothing.
        guide.rbNewAsset->setChecked(true);
        next(guide);
    });
    ASSERT_GT(id, 0) << lastBox();
    EXPECT_EQ(label, QStringLiteral("借给："));
    EXPECT_FALSE(sixShown);
    EXPECT_EQ(guide.lblCapitalAcct->text(), QStringLiteral("收款资金账户："));
    // Two of ten equal parts are back: 1000 - 2 * 100 = 800, with 8 instalments to come. The asset
    // stays 0 although the radio button was ticked.
    EXPECT_EQ(rows(QStringLiteral("select CorpusSum,RemainSum,PaySum,PaidTimes,AssetAcctID from TBDebtAcct where AcctID=%1").arg(id)),
              QStringLiteral("1000|800|100|8|0\n"));
    // Stepping from the previous instalment: the end of January, then the end of February twice.
    EXPECT_EQ(rows(QStringLiteral("select t.TransType,t.Description,date(t.TDate+2415018.5),s.Amount from TBTransaction t "
                                  "join TBStatement s on s.TransID=t.ID where s.AcctID=%1 order by t.ID")
                       .arg(id)),
              QStringLiteral("0|新开户[To Li]|2007-01-31|1000\n"
                             "38|分期收款[To Li]|2007-02-28|-100\n"
                             "38|分期收款[To Li]|2007-03-28|-100\n"));
}

// Mode -1 allows borrowing alone and -2 lending alone; 0 and the positive 7 leave both open with
// borrowing chosen.
TEST_F(DebtGuides, TheModeFixesTheDirection)
{
    struct Case
    {
        int mode;
        bool borrowEnabled, lendEnabled, lendChecked;
        const char *label;
    };
    for (const Case c : {Case{-1, true, false, false, "借自："}, Case{-2, false, true, true, "借给："},
                         Case{0, true, true, false, "借自："}, Case{7, true, true, false, "借自："}}) {
        SCOPED_TRACE(c.mode);
        // Made through the registry rather than directly, so the cast below also proves that kind
        // 6 yields the loan wizard. The caller owns the object.
        std::unique_ptr<TAcctGuideMain> made(TAcctGuideMain::CreateGuide(6));
        auto *guide = dynamic_cast<TNewDebtAcct *>(made.get());
        ASSERT_NE(guide, nullptr);
        EXPECT_EQ(guide->windowTitle(), QStringLiteral("新建借贷款账户"));
        runGuide(
            *guide,
            [&] {
                EXPECT_EQ(guide->rbBorrow->isEnabled(), c.borrowEnabled);
                EXPECT_EQ(guide->rbLend->isEnabled(), c.lendEnabled);
                EXPECT_EQ(guide->rbLend->isChecked(), c.lendChecked);
                // Exactly one of the two directions is ticked, so borrowing must be the opposite
                // of lending.
                EXPECT_NE(guide->rbBorrow->isChecked(), c.lendChecked);
                EXPECT_EQ(guide->lblCreditor->text(), QString::fromUtf8(c.label));
            },
            c.mode);
    }
}

TEST_F(DebtGuides, TheControllersEntryPassesTheLinksMode)
{
    // The hook is shared by the whole program. It is put back right after the call so that later
    // tests find it as it was.
    const auto saved = TMainCtrl::Hooks().RunAccountWizard;
    TAcctGuideMain::InstallIntoController();
    bool lendOnly = false;
    // Armed before the hook is called, because that call blocks until the wizard closes. These
    // steps leave it open, whenShown then rejects it, and the hook returns 0.
    whenShown<TNewDebtAcct>([&](TNewDebtAcct &g) { lendOnly = g.rbLend->isChecked() && !g.rbBorrow->isEnabled(); });
    EXPECT_EQ(TMainCtrl::Hooks().RunAccountWizard(6, -2), 0);
    TMainCtrl::Hooks().RunAccountWizard = saved;
    EXPECT_TRUE(lendOnly);
}

// The confirmation works on a copy of the entries. What the user confirmed is stored, and edits
// made to the page widgets afterwards must be discarded.
TEST_F(DebtGuides, SaveReadsTheConfirmedCopyAndBackPutsItIntoThePages)
{
    TNewDebtAcct guide;
    const int id = runGuide(guide, [&] {
        toConfirmation(guide, QStringLiteral("Confirmed"),
                       {2400, 2, duYear, 0, dpmEqualPayment, 1, duMonth, 1, jetdate::encodeDate(2010, 5, 1)});
        // The instalment typed over the computed one is kept.
        back(guide);
        back(guide);
        EXPECT_EQ(pageName(guide), QStringLiteral("Three"));
        // The computed instalment would be 2400 / 24 = 100. The typed 120 has to survive passing
        // page Three and page Four again.
        guide.edtPaySum0->SetValue(120);
        next(guide);
        next(guide);
        // Pages changed behind the confirmation do not count ...
        guide.edtAcctName0->setText(QStringLiteral("Unconfirmed"));
        guide.edtCorpusSum0->SetValue(1);
        guide.edtPaidTimes0->setValue(5);
        // If Back went by the widget it would now skip the plan pages; that it lands on Four shows
        // it follows the confirmed mode.
        guide.cbPayMode0->setCurrentIndex(dpmNone);
        // ... and Back shows the confirmed values again, the typed instalment included.
        back(guide);
        EXPECT_EQ(pageName(guide), QStringLiteral("Four"));
        EXPECT_EQ(guide.edtAcctName0->text(), QStringLiteral("Confirmed"));
        EXPECT_EQ(guide.edtCorpusSum0->text(), QStringLiteral("2400.00"));
        EXPECT_EQ(guide.edtPaidTimes0->value(), 1);
        EXPECT_EQ(guide.cbPayMode0->currentIndex(), dpmEqualPayment);
        EXPECT_EQ(guide.edtPaySum0->text(), QStringLiteral("120.00"));
        // One payment lowers the principal by the computed 100, not by the typed 120, hence 2300.
        EXPECT_EQ(guide.edtRemainSum0->text(), QStringLiteral("2300.00"));
        next(guide);
        // The same kind of stray edit again, this time followed by the finish instead of Back.
        guide.edtAcctName0->setText(QStringLiteral("Unconfirmed"));
        finish(guide);
    });
    ASSERT_GT(id, 0) << lastBox();
    EXPECT_EQ(rows(QStringLiteral("select Name from TBStdAcct where ID=%1").arg(id)), QStringLiteral("Confirmed\n"));
    EXPECT_EQ(rows(QStringLiteral("select CorpusSum,Times,PaidTimes,PaySum from TBDebtAcct where AcctID=%1").arg(id)),
              QStringLiteral("-2400|24|23|120\n"));
}

TEST_F(DebtGuides, TheChecksTurnToTheirPages)
{
    makeAcct(QStringLiteral("Taken"));
    struct Case
    {
        const char *name;
        Loan loan;
        // Two ways to leave a choice empty: no currency selected, or "has an asset" ticked without
        // naming one.
        bool noCurrency, hasAssetRadio;
        const char *box, *page;
    };
    const Loan planned{1200, 1, duYear, 5, dpmEqualPayment, 1, duMonth, 0, jetdate::encodeDate(2008, 1, 1)};
    Loan early = planned;
    // Day 1 of the calendar is refused for a loan with a plan, while the open loan above was
    // stored with the very same date.
    early.begin = jetdate::encodeDate(1899, 12, 31);
    Loan late = planned;
    late.term = 2;
    // Two years from the start of 9998 end in year 10000, beyond the last year with four digits.
    late.begin = jetdate::encodeDate(9998, 1, 1);
    Loan tooMany = planned;
    tooMany.paid = 13;
    // One fault per case, on an otherwise valid loan, so the message can be traced to a single
    // check. " Taken " shows that names are compared after trimming.
    const Case cases[] = {
        {"  ", planned, false, false, "账户名称不能为空！", "One"},
        {"Taken", planned, false, false, "已有相同名称账户！", "One"},
        {" Taken ", planned, false, false, "已有相同名称账户！", "One"},
        {"New", planned, true, false, "请选择本币币种！", "One"},
        {"New", early, false, false, "请重新设置借贷发生日！", "Two"},
        {"New", late, false, false, "请重新设置借贷发生日！", "Two"},
        {"New", tooMany, false, false, "已还期数太大！", "Four"},
        {"New", planned, false, true, "请选择对应重大资产账户！", "Six"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        boxes.clear();
        TNewDebtAcct guide;
        QString page;
        QWidget *focus = nullptr;
        bool open = false;
        const int id = runGuide(guide, [&] {
            if (c.noCurrency)
                guide.edtCurrType0->SetKey(-1);
            toConfirmation(guide, QString::fromUtf8(c.name), c.loan);
            next(guide);
            // Set after the step to page Six, where the question is asked, and just before the
            // finishing step.
            guide.rbHasAsset->setChecked(c.hasAssetRadio);
            next(guide);
            page = pageName(guide);
            focus = guide.focusWidget();
            open = guide.isVisible();
        });
        EXPECT_EQ(id, 0);
        EXPECT_TRUE(open);
        EXPECT_EQ(lastBox(), c.box);
        EXPECT_EQ(page, QString::fromUtf8(c.page));
        // Wrapped in std::string because comparing two char pointers would compare addresses. In
        // this case the input focus must also land in the field to correct.
        if (std::string(c.box) == "已还期数太大！") {
            EXPECT_EQ(focus, guide.edtPaidTimes0);
        }
    }
    // Runs after the loop, so it covers all cases together: not one refused wizard stored a loan.
    EXPECT_EQ(count(QStringLiteral("from TBDebtAcct")), 0);
}

// The asset wizard needs the loan's id, so the loan has to be stored first. A result of 0, meaning
// no asset was made, must leave the loan in place without a tie.
TEST_F(DebtGuides, ANewAssetIsMadeAfterTheLoanAndTiedToIt)
{
    TAcctGuideMain::RegisterGuide(7, [] { return new TAssetStandIn; });
    struct Case
    {
        int assetResult;
        int expected;
    };
    int n = 0;
    for (const Case c : {Case{0, 0}, Case{4242, 4242}}) {
        SCOPED_TRACE(c.assetResult);
        // The static members survive from one case to the next and have to be reset, or the first
        // case could satisfy the second.
        TAssetStandIn::linked = -1;
        TAssetStandIn::result = c.assetResult;
        TNewDebtAcct guide;
        const int id = runGuide(guide, [&] {
            // Both cases write to the same book, so the counter keeps the names apart.
            toConfirmation(guide, QStringLiteral("Mortgage %1").arg(++n), {});
            next(guide);
            guide.rbNewAsset->setChecked(true);
            next(guide);
        });
        ASSERT_GT(id, 0) << lastBox();
        EXPECT_EQ(TAssetStandIn::linked, id);
        EXPECT_EQ(guide.AssetAcctID, c.expected);
        EXPECT_EQ(rows(QStringLiteral("select AssetAcctID from TBDebtAcct where AcctID=%1").arg(id)),
                  QStringLiteral("%1\n").arg(c.expected));
    }
}

// Each wizard can open the other. Both accounts must end up pointing at each other, and the second
// wizard must not open a third.
TEST_F(DebtGuides, TheLoanAndTheAssetWizardsOpenEachOtherAndTieBothWays)
{
    // From the loan wizard: the asset wizard opens once the loan is stored.
    whenShown<TNewAssetAcct>([](TNewAssetAcct &a) {
        a.edtAcctName0->setText(QStringLiteral("Flat asset"));
        next(a);
        a.edtAssetName0->setText(QStringLiteral("Flat"));
        next(a);
        // The loan that opened this wizard must already be selected in its list of debts.
        EXPECT_EQ(acctguide::KeyOf(a.edtDebtAcct), a.LinkedDebtAcctID);
        next(a);
    });
    TNewDebtAcct loanGuide;
    const int loan = runGuide(loanGuide, [&] {
        toConfirmation(loanGuide, QStringLiteral("Flat loan"), {300000, 20, duYear, 5, dpmEqualPayment, 1, duMonth, 0});
        next(loanGuide);
        loanGuide.rbNewAsset->setChecked(true);
        next(loanGuide);
    });
    ASSERT_GT(loan, 0) << lastBox();
    // The lookup goes by account name, so it serves for the asset as well.
    const int asset = loanOf(QStringLiteral("Flat asset"));
    ASSERT_GT(asset, 0);
    EXPECT_EQ(rows(QStringLiteral("select AssetAcctID from TBDebtAcct where AcctID=%1").arg(loan)), QStringLiteral("%1\n").arg(asset));
    EXPECT_EQ(rows(QStringLiteral("select DebtAcctID from TBAssetAcct where AcctID=%1").arg(asset)), QStringLiteral("%1\n").arg(loan));

    // From the asset wizard: the loan wizard opens tied to the asset and opens no asset wizard again.
    whenShown<TNewDebtAcct>([](TNewDebtAcct &g) {
        EXPECT_TRUE(g.rbHasAsset->isChecked());
        toConfirmation(g, QStringLiteral("Shop loan"), {});
        next(g);
        // Even with "no asset" ticked the tie to the asset that opened this wizard has to hold, as
        // the AssetAcctID check below shows.
        g.rbNoAsset->setChecked(true);
        next(g);
    });
    TNewAssetAcct assetGuide;
    const int shop = runGuide(assetGuide, [&] {
        assetGuide.edtAcctName0->setText(QStringLiteral("Shop"));
        next(assetGuide);
        assetGuide.edtAssetName0->setText(QStringLiteral("Shop"));
        next(assetGuide);
        assetGuide.rbNewDebt->setChecked(true);
        next(assetGuide);
    });
    ASSERT_GT(shop, 0);
    const int shopLoan = loanOf(QStringLiteral("Shop loan"));
    ASSERT_GT(shopLoan, 0);
    EXPECT_EQ(rows(QStringLiteral("select AssetAcctID from TBDebtAcct where AcctID=%1").arg(shopLoan)), QStringLiteral("%1\n").arg(shop));
    EXPECT_EQ(rows(QStringLiteral("select DebtAcctID from TBAssetAcct where AcctID=%1").arg(shop)), QStringLiteral("%1\n").arg(shopLoan));
    // One asset from each half of the test. A third would mean that the loan wizard had started
    // another asset wizard.
    EXPECT_EQ(count(QStringLiteral("from TBAssetAcct")), 2);
}

// Refuses one statement at a time, from the account row to the update after an instalment, and
// expects the whole save to be undone whatever had been written before it.
TEST_F(DebtGuides, ARefusedStatementLeavesTheBookAsItWasAndTheWizardOpen)
{
    struct Case
    {
        const char *kind, *table, *condition;
    };
    // The condition narrows the trigger to one row of the save. 8147.1762 is the principal part of
    // the second instalment, so by then the opening balance and the first instalment are written
    // and have to be rolled back too.
    const Case cases[] = {
        {"INSERT", "TBStdAcct", ""},
        {"INSERT", "TBDebtAcct", ""},
        {"INSERT", "TBDebtRate", ""},
        {"INSERT", "TBSchedule", ""},
        {"INSERT", "TBTransaction", "NEW.TransType=0"},  // the opening balance
        {"INSERT", "TBTransaction", "NEW.TransType=37"}, // a past instalment
        {"INSERT", "TBStatement", "NEW.Amount=8147.1762"}, // a line of the second one
        {"UPDATE", "TBDebtAcct", ""},                    // an instalment moving the loan's figures
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.condition);
        boxes.clear();
        const QString trigger =
            refuse(QString::fromLatin1(c.kind), QString::fromLatin1(c.table), QString::fromLatin1(c.condition));
        // Taken anew for each case, because the book grows by the loan that the previous case
        // stored in the end.
        const QString before = state();
        const QString name = QStringLiteral("Loan %1").arg(++n);
        TNewDebtAcct guide;
        bool open = false;
        QString afterRefusal;
        const int id = runGuide(guide, [&] {
            toConfirmation(guide, name, {100000, 1, duYear, 6, dpmEqualPayment, 1, duMonth, 3});
            finish(guide);
            open = guide.isVisible();
            afterRefusal = state();
            // The id handed out during the failed attempt must not stay in the wizard.
            EXPECT_EQ(guide.NewAcctID, 0);
            // Once the book takes it again the same pages are stored whole.
            native(QStringLiteral("DROP TRIGGER ") + trigger);
            // One step is enough, since the wizard still stands on its last page.
            next(guide);
        });
        EXPECT_TRUE(open);
        EXPECT_EQ(afterRefusal, before);
        EXPECT_EQ(boxes.empty() ? std::string() : boxes.front().text.toStdString(), "保存失败！");
        ASSERT_GT(id, 0);
        // Also rules out a second account of that name, for which loanOf would give 0.
        EXPECT_EQ(id, loanOf(name));
        // Exactly three payments and one rate: nothing from the refused attempt was kept, and
        // nothing was booked twice.
        EXPECT_EQ(count(QStringLiteral("from TBTransaction where TransType=37 and AcctNo1=%1").arg(id)), 3);
        EXPECT_EQ(count(QStringLiteral("from TBDebtRate where AcctID=%1").arg(id)), 1);
        EXPECT_EQ(rows(QStringLiteral("select PaidTimes from TBDebtAcct where AcctID=%1").arg(id)), QStringLiteral("9\n"));
    }
}

TEST_F(DebtGuides, WithoutAPrincipalOnlyThePaidInstalmentsAreBookedAndCancelStoresNothing)
{
    {
        TNewDebtAcct guide;
        const int id = runGuide(guide, [&] {
            toConfirmation(guide, QStringLiteral("Cancelled"), {100, 1, duYear, 5, dpmEqualPayment, 1, duMonth, 2});
            // Cancelled on the confirmation, with all entries made, which is the latest point
            // before anything would be saved.
            guide.WizardCtrl()->CancelButton()->click();
        });
        EXPECT_EQ(id, 0);
        EXPECT_EQ(count(QStringLiteral("from TBStdAcct where AcctType=6")), 0);
    }
    TNewDebtAcct guide;
    const int id = runGuide(guide, [&] {
        // A zero principal gets no opening entry, but the two paid instalments are still booked
        // with zero amounts, so that 12 - 2 = 10 remain.
        toConfirmation(guide, QStringLiteral("Empty"), {0, 1, duYear, 5, dpmEqualPayment, 1, duMonth, 2});
        finish(guide);
    });
    ASSERT_GT(id, 0) << lastBox();
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TransType=0")), 0);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TransType=37 and AcctNo1=%1").arg(id)), 2);
    EXPECT_EQ(rows(QStringLiteral("select Times,PaidTimes,PaySum,RemainSum from TBDebtAcct where AcctID=%1").arg(id)),
              QStringLiteral("12|10|0|0\n"));
}

TEST_F(DebtGuides, ThePeopleListsOfferTheirKindsAndTheChoicesAreStored)
{
    native(QStringLiteral("insert into TBPerson (Name, Type, Sex, Icon) values ('Mother', 0, 0, 3)"));
    native(QStringLiteral("insert into TBPerson (Name, Type, Sex, Icon) values ('Neighbour', 1, 0, 3)"));
    // The rows were inserted behind the program's back; without the rebuild the lists, filled from
    // the tables in memory, would not offer the new people.
    RebuildDicTables();
    const int family = rows(QStringLiteral("select ID from TBPerson where Name='Mother'")).trimmed().toInt();
    const int contact = rows(QStringLiteral("select ID from TBPerson where Name='Neighbour'")).trimmed().toInt();
    const int bank = 1;
    TNewDebtAcct guide;
    // A list that does not offer the id shows no text after SetKey. The probe changes the
    // selection, so the real choices have to be made after the last one.
    const auto listed = [](shell::TLsDropDownList *List, int ID) {
        List->SetKey(ID);
        return !List->text().isEmpty();
    };
    const int id = runGuide(guide, [&] {
        EXPECT_TRUE(listed(guide.edtOwner0, family));
        EXPECT_FALSE(listed(guide.edtOwner0, contact));
        for (int person : {family, contact, bank})
            EXPECT_TRUE(listed(guide.edtCreditor0, person)) << person;
        EXPECT_FALSE(listed(guide.edtCautionern0, family));
        EXPECT_TRUE(listed(guide.edtCautionern0, contact));
        EXPECT_TRUE(listed(guide.edtCautionern0, bank));
        choose(guide.edtOwner0, family);
        choose(guide.edtCreditor0, contact);
        choose(guide.edtCautionern0, bank);
        // Only the principal is given; the defaults make it an open loan, which skips the plan
        // pages.
        toConfirmation(guide, QStringLiteral("From a neighbour"), {800});
        EXPECT_TRUE(guide.edtResult->toPlainText().contains(QStringLiteral("借    自：Neighbour")));
        finish(guide);
    });
    ASSERT_GT(id, 0) << lastBox();
    EXPECT_EQ(rows(QStringLiteral("select a.Owner,d.Creditor,d.Cautionern from TBStdAcct a join TBDebtAcct d on d.AcctID=a.ID "
                                  "where a.ID=%1")
                       .arg(id)),
              QStringLiteral("%1|%2|%3\n").arg(family).arg(contact).arg(bank));
    // The opening entry names the owner of the account as its person, not the creditor.
    EXPECT_EQ(rows(QStringLiteral("select PersonID from TBTransaction where AcctNo1=%1").arg(id)),
              QStringLiteral("%1\n").arg(family));
}
} // namespace debt_guide_test
