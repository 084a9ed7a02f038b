// The insurance register on a book made from the template: the overview's rows by insurance kind,
// the date check, a premium row moved to a benefit through the cell actions, new premium rows
// typed and posted, the premium plan dialog and its refusals, the plan following the payment years,
// and the online refresh that needs an area and an installed plug-in.
#include "DealFixture.h"
#include "InsureAcctPlanDlg.h"
#include "LsCalcuEdit.h"
#include "InsureRegister.h"
#include "RegisterDialogs.h"

#include "AcctDetail.h"
#include "InsureAcct.h"
#include "InsureTrans.h"
#include "LsDropDownEdit.h"
#include "PageTable.h"
#include "Transfer.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace insure_register_test {

using namespace registertest;
using registers::TInsureAcctPlanDlg;
using registers::TInsureRegisterFm;
using registers::TDealRowState;

namespace {

// Drives the insurance register page and its premium plan dialog as a user would, then checks the
// widgets, the message boxes and the stored book against each other. A test usually stores a
// policy, opens the page on it, edits an overview row or a grid row, and loads the policy or
// transaction anew to see what was really kept. The boxes raised on the way collect in a shared
// list, which has to be emptied before the overview is shown again, since showing it expects no
// box at all. The fixture holds one page at a time and deletes it before the book is taken down.
class InsureRegisterTest : public DealTest
{
protected:
    void TearDown() override
    {
        // The page goes before the base fixture ends, so it does not outlive the book it shows.
        // Deleting is harmless in tests that opened no page or deleted it themselves, as the
        // QPointer is null then.
        delete page.data();
        DealTest::TearDown();
    }
    // A stored policy of an insurance kind, paid over 10 years from 2024-03-01.
    int addPolicy(int InsureType, const QString &City = QString(), bool Online = false)
    {
        TInsureAcct p;
        p.Name = QStringLiteral("保险%1").arg(InsureType);
        p.CurrType = 1;
        p.InsureType = InsureType;
        p.BeginDate = day(2024, 3, 1);
        p.EndDate = day(2054, 3, 1);
        p.Years = 10;
        p.City = City;
        p.Detail->SetIsOnline(Online);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns the ID.
        EXPECT_TRUE(p.Save()) << logText();
        return p.ID;
    }
    // Opens the register on an account: PageId has to be set before RefreshData, which loads the
    // page's data. An earlier page is not deleted here, only forgotten, so a test that opens a
    // second one deletes the first itself.
    TInsureRegisterFm *openPage(int Acct)
    {
        page = new TInsureRegisterFm;
        page->PageId = Acct;
        page->resize(1000, 650);
        page->show();
        page->RefreshData();
        pump();
        return page;
    }
    void showOverview()
    {
        page->SetPage(1);
        page->RefreshOverview(); // the rows as stored, whatever was typed before
        pump();
        EXPECT_TRUE(boxes.empty()) << lastBox().toStdString(); // filling the rows is no edit
    }
    QString cell(int Row, const char *Field) const
    {
        return page->DBGrid->RowModel()->CellText(Row, page->DBGrid->ColumnOf(QLatin1String(Field)));
    }
    // Types into an attribute row as its editor does when it closes.
    void editAttr(int Row, const QString &Text)
    {
        // The row is made current before its text changes, as it would be with an open editor. The
        // new text alone sets off the page's check and save, so any box is already in the list
        // when this returns.
        QTreeWidgetItem *row = page->AttrRow(Row);
        page->tvInspAttr->setCurrentItem(row);
        row->setText(TtvInspector::ColValue, Text);
        pump();
    }
    // Finds a cell action by the transaction kind kept in its data, so the tests do not depend on
    // the menu's order or captions. Null when the menu has no action of that kind.
    QAction *cellAction(int Kind) const
    {
        for (QAction *a : page->pmCellAction->actions())
            if (a->data().toInt() == Kind)
                return a;
        return nullptr;
    }
    // Reads the kind from the table and not from the page, so it tells what was stored whatever
    // the grid shows.
    int kindOf(int TransId)
    {
        return value(QStringLiteral("select TransType from TBTransaction where ID=%1").arg(TransId), QStringLiteral("TransType"))
            .toInt();
    }
    // The highest ID is the transaction stored last, which holds as long as the test has saved
    // nothing else since the post it asks about.
    int lastTransId() { return value(QStringLiteral("select max(ID) as m from TBTransaction"), QStringLiteral("m")).toInt(); }
    int repeatTimes(int Acct)
    {
        return value(QStringLiteral("select RepeatTimes from TBSchedule where AcctID=%1").arg(Acct), QStringLiteral("RepeatTimes"))
            .toInt();
    }
    QString lastBox() const { return boxes.empty() ? QString() : boxes.back().text; }

    // A QPointer turns null when the page is deleted, by a test or by TearDown, so a second delete
    // does nothing.
    QPointer<TInsureRegisterFm> page;
};

// --- the overview by insurance kind ----------------------------------------------------------------

struct KindCase
{
    const char *name;
    int insureType;
    // Both flags may be false: the HousingFund case expects neither the policy rows nor the social
    // ones.
    bool policyRows; // term, years, finished, sum insured
    bool socialRows; // person code, area; the social state rows
};

class InsureKindRowsTest : public InsureRegisterTest, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(InsureKindRowsTest, TheOverviewShowsTheRowsOfItsKind)
{
    const KindCase &c = GetParam();
    // Each kind gets an area, even those that must not show one, so a hidden area row is hidden
    // for its kind and not for want of a value.
    openPage(addPolicy(c.insureType, QStringLiteral("北京")));
    showOverview();
    for (int r : {TInsureRegisterFm::arBegin, TInsureRegisterFm::arEnd, TInsureRegisterFm::arYears,
                  TInsureRegisterFm::arFinished, TInsureRegisterFm::arAmount})
        EXPECT_EQ(page->AttrRow(r)->isHidden(), !c.policyRows) << page->AttrRow(r)->text(0).toStdString();
    for (int r : {TInsureRegisterFm::arPersonID, TInsureRegisterFm::arCity})
        EXPECT_EQ(page->AttrRow(r)->isHidden(), !c.socialRows) << page->AttrRow(r)->text(0).toStdString();
    for (int r : {TInsureRegisterFm::srCardNo, TInsureRegisterFm::srEmployment, TInsureRegisterFm::srLocate})
        EXPECT_EQ(page->StatRow(r)->isHidden(), !c.socialRows) << page->StatRow(r)->text(0).toStdString();
    // No area supports online data yet.
    EXPECT_TRUE(page->AttrRow(TInsureRegisterFm::arOnline)->isHidden());
    EXPECT_TRUE(page->StatRow(TInsureRegisterFm::srOnlineBalance)->isHidden());
    // The premium plan command goes with the policy rows: a kind without payment years offers no
    // plan.
    EXPECT_EQ(page->miInsurePayPlan->isVisible(), c.policyRows);
    EXPECT_EQ(page->AttrRow(TInsureRegisterFm::arKind)->text(1).isEmpty(), false);
}

INSTANTIATE_TEST_SUITE_P(Kinds, InsureKindRowsTest,
                         ::testing::Values(KindCase{"Life", 0, true, false}, KindCase{"Property", 16, true, false},
                                           KindCase{"Pension", 10, false, true}, KindCase{"Maternity", 14, false, true},
                                           KindCase{"HousingFund", 15, false, false}),
                         [](const ::testing::TestParamInfo<KindCase> &I) { return std::string(I.param.name); });

TEST_F(InsureRegisterTest, AnEndBeforeTheStartIsRefusedWhicheverDateWasEdited)
{
    const int id = addPolicy(0);
    openPage(id);
    showOverview();
    // The policy runs from 2024-03-01 to 2054-03-01, so an end in 2020 falls before the start;
    // further down a start in 2060 falls after the end. Both edits must meet the same check.
    editAttr(TInsureRegisterFm::arEnd, QStringLiteral("2020-01-01"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(lastBox(), QStringLiteral("生效日期不能大于终止日期！"));
    boxes.clear();
    // Brings back the stored end date; otherwise the refused 2020 could still stand in its row
    // when the start is edited.
    showOverview();
    editAttr(TInsureRegisterFm::arBegin, QStringLiteral("2060-01-01"));
    EXPECT_EQ(lastBox(), QStringLiteral("生效日期不能大于终止日期！"));
    TInsureAcct back;
    ASSERT_TRUE(back.Load(id));
    EXPECT_EQ(back.BeginDate, day(2024, 3, 1));
    EXPECT_EQ(back.EndDate, day(2054, 3, 1));
    // A sound pair is saved.
    boxes.clear();
    showOverview();
    editAttr(TInsureRegisterFm::arEnd, QStringLiteral("2050-06-30"));
    EXPECT_TRUE(boxes.empty()) << lastBox();
    ASSERT_TRUE(back.Load(id));
    EXPECT_EQ(back.EndDate, day(2050, 6, 30));
}

// The sum insured and the two days of the overview: a text that is no amount or no day is refused
// by the row's name and the policy keeps what it had (no 0, no infinite sum).
TEST_F(InsureRegisterTest, AnAttributeThatIsNoAmountOrNoDayIsRefusedByName)
{
    const int id = addPolicy(0);
    TInsureAcct before;
    ASSERT_TRUE(before.Load(id));
    openPage(id);
    // The message is built from two parts, the row's name and the text as typed, so the user sees
    // which entry was turned down.
    const QString notADay = QStringLiteral("%1“%2”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。");
    // The amounts fail for different reasons: inf and NaN are words a number parser may accept,
    // 1e309 is beyond the range of a double, -5 is a number but negative, and the twenty-digit one
    // is finite but over the limit. Among the days, 2024-02-30 has the right form but does not
    // exist.
    struct Case
    {
        int row;
        const char *typed;
        QString message;
    } cases[] = {
        {TInsureRegisterFm::arAmount, "inf", QStringLiteral("投保金额必须是数字，请重新输入。")},
        {TInsureRegisterFm::arAmount, "NaN", QStringLiteral("投保金额必须是数字，请重新输入。")},
        {TInsureRegisterFm::arAmount, "abc", QStringLiteral("投保金额必须是数字，请重新输入。")},
        {TInsureRegisterFm::arAmount, "1e309", QStringLiteral("投保金额必须是数字，请重新输入。")},
        {TInsureRegisterFm::arAmount, "-5", QStringLiteral("投保金额不能是负数。")},
        {TInsureRegisterFm::arAmount, "12345678901234567890", QStringLiteral("投保金额超出了允许的范围（绝对值不能超过 999,999,999,999.99）。")},
        {TInsureRegisterFm::arBegin, "2024-02-30", notADay.arg(QStringLiteral("生效日期"), QStringLiteral("2024-02-30"))},
        {TInsureRegisterFm::arEnd, "0000-00-00", notADay.arg(QStringLiteral("终止日期"), QStringLiteral("0000-00-00"))},
        {TInsureRegisterFm::arEnd, "abc", notADay.arg(QStringLiteral("终止日期"), QStringLiteral("abc"))},
    };
    for (const Case &c : cases) {
        boxes.clear();
        // Each round starts from the stored values, so a text refused in the round before cannot
        // affect this one.
        showOverview();
        editAttr(c.row, QString::fromLatin1(c.typed));
        EXPECT_EQ(lastBox(), c.message) << c.typed;
        TInsureAcct back;
        ASSERT_TRUE(back.Load(id));
        // All three values are compared after each case, so a refusal that still wrote a different
        // field would be noticed.
        EXPECT_DOUBLE_EQ(back.Amount, before.Amount) << c.typed;
        EXPECT_EQ(back.BeginDate, before.BeginDate) << c.typed;
        EXPECT_EQ(back.EndDate, before.EndDate) << c.typed;
    }
    boxes.clear();
    showOverview();
    // Grouping commas and cents are a proper amount: 200,000.50 is stored as 200000.5. This also
    // shows that the refusals above do not come from the row turning down whatever is typed.
    editAttr(TInsureRegisterFm::arAmount, QStringLiteral("200,000.50"));
    EXPECT_TRUE(boxes.empty()) << lastBox();
    TInsureAcct back;
    ASSERT_TRUE(back.Load(id));
    EXPECT_DOUBLE_EQ(back.Amount, 200000.5);
}

// The premium of a debit plan read as every amount is: no infinite or unreadable premium planned.
TEST_F(InsureRegisterTest, APlanPremiumThatIsNoAmountIsRefusedByName)
{
    const int acct = addPolicy(0);
    TInsureAcct policy;
    ASSERT_TRUE(policy.Load(acct));
    struct Case
    {
        const char *typed;
        const char *message;
    } cases[] = {
        {"inf", "缴费金额必须是数字，请重新输入。"},
        {"NaN", "缴费金额必须是数字，请重新输入。"},
        {"1e309", "缴费金额必须是数字，请重新输入。"},
        {"abc", "缴费金额必须是数字，请重新输入。"},
        {"12345678901234567890", "缴费金额超出了允许的范围（绝对值不能超过 999,999,999,999.99）。"},
    };
    for (const Case &c : cases) {
        boxes.clear();
        // A new dialog for each case, so neither the result nor the typed text of the last one
        // carries over. It is not run modally: the button is clicked directly and result() tells
        // whether the plan was accepted.
        TInsureAcctPlanDlg dlg;
        dlg.LoadPlan(&policy);
        dlg.Target = &policy;
        dlg.RemindGroup->button(0)->setChecked(true);
        dlg.edtPlanAmount->setText(QString::fromLatin1(c.typed));
        // With a paying account chosen, the premium is the only thing left to refuse.
        dlg.edtPlanAcct->SetKey(CashAcct);
        shot(&dlg, QStringLiteral("InsureAcctPlanDlg"));
        dlg.btnOK->click();
        EXPECT_EQ(lastBox(), QString::fromUtf8(c.message)) << c.typed;
        EXPECT_NE(dlg.result(), 1) << c.typed;
        EXPECT_EQ(count(QStringLiteral("from TBSchedule")), 0) << c.typed;
    }
}

TEST_F(InsureRegisterTest, AFinishedFlagIsKeptOnlyWithTheAccountSave)
{
    const int id = addPolicy(0);
    openPage(id);
    showOverview();
    // Makes the book turn down updates of the policy table, so the save started by the edit fails
    // after the row already shows TRUE.
    refuse(QStringLiteral("UPDATE"), QStringLiteral("TBInsure"));
    editAttr(TInsureRegisterFm::arFinished, QStringLiteral("TRUE"));
    EXPECT_EQ(lastBox(), QStringLiteral("保存失败"));
    TInsureAcct back;
    ASSERT_TRUE(back.Load(id));
    EXPECT_FALSE(back.GetFinished());
    pump();
    // The row must fall back to the stored value; left at TRUE it would claim a finished policy
    // that the book does not have.
    EXPECT_EQ(page->AttrRow(TInsureRegisterFm::arFinished)->text(TtvInspector::ColValue).toLower(), QStringLiteral("false"));
}

// --- the grid --------------------------------------------------------------------------------------

TEST_F(InsureRegisterTest, ThePremiumRowMovesToTheReceivedColumnThroughTheCellAction)
{
    const int acct = addPolicy(0);
    TInsurePayFee fee;
    fee.InsureAcct = acct;
    fee.CashAcct = CashAcct;
    fee.SetAmount(Currency::fromDouble(300));
    fee.SetTransDate(day(2026, 12, 2));
    ASSERT_TRUE(fee.Save()) << logText();
    openPage(acct);
    ASSERT_EQ(page->Rows.StoredCount(), 1);
    ASSERT_TRUE(page->Rows.MoveTo(0));
    EXPECT_EQ(cell(0, "Inc"), QStringLiteral("300.00"));
    EXPECT_EQ(cell(0, "Decr"), QString());
    EXPECT_EQ(page->editsum->text(), QStringLiteral("300.00"));
    // 48 is the kind of a returned premium and 46 that of a paid one. The action changes the row
    // in the grid only; the stored transaction changes with the post.
    QAction *ret = cellAction(48);
    ASSERT_NE(ret, nullptr);
    EXPECT_EQ(ret->text(), QStringLiteral("&1 保费返还"));
    page->CellAction(ret);
    EXPECT_EQ(page->Rows.State(), TDealRowState::Edit);
    // The amount moves across instead of being typed again: 300.00 leaves the paid column and
    // appears in the received one, so the row never holds both.
    EXPECT_EQ(cell(0, "Inc"), QString());
    EXPECT_EQ(cell(0, "Decr"), QStringLiteral("300.00"));
    EXPECT_TRUE(cell(0, "TransType").endsWith(QStringLiteral("保费返还")));
    // The received column takes typing now, the paid one not.
    const int decr = page->DBGrid->ColumnOf(QStringLiteral("Decr")), inc = page->DBGrid->ColumnOf(QStringLiteral("Inc"));
    EXPECT_TRUE(page->DBGrid->RowModel()->CellEditable(0, decr));
    EXPECT_FALSE(page->DBGrid->RowModel()->CellEditable(0, inc));
    // The answer for the question the post may raise is laid ready beforehand, as the box comes up
    // inside Post.
    answers = {IDYES};
    ASSERT_TRUE(page->Rows.Post()) << lastBox();
    const int id = lastTransId();
    EXPECT_EQ(kindOf(id), 48);
    // The same 300 has changed sides in the totals as well: editsum drops from 300.00 to 0.00 now
    // that no premium is left as paid.
    EXPECT_EQ(page->editBaba->text(), QStringLiteral("300.00"));
    EXPECT_EQ(page->editsum->text(), QStringLiteral("0.00"));
}

class InsureOnRefusingDisk : public InsureRegisterTest, public ::testing::WithParamInterface<testenv::DiskRefusal>
{
};

TEST_P(InsureOnRefusingDisk, TheRegisterSaysWhyAndTheBookKeepsItsRows)
{
    const int acct = addPolicy(0);
    // The helper decides when the disk begins to refuse; the lambda only prepares a complete new
    // premium row and hands back the page to post. Kind, amount and cash account are all set, so
    // the row has no gap of its own to be refused for.
    postOnRefusingDisk(GetParam(), [&] {
        openPage(acct);
        page->CellAction(cellAction(46));
        page->Rows.SetText(QStringLiteral("Inc"), QStringLiteral("120"));
        page->Rows.SetValue(QStringLiteral("CAcct"), CashAcct);
        return page.data();
    });
}

INSTANTIATE_TEST_SUITE_P(Disks, InsureOnRefusingDisk, ::testing::ValuesIn(testenv::DiskRefusals),
                         [](const auto &Info) { return std::string(Info.param.name); });

TEST_F(InsureRegisterTest, ANewRowNeedsAKindAndAnAmountAndPostsAsAPremium)
{
    const int acct = addPolicy(0);
    openPage(acct);
    ASSERT_EQ(page->Rows.State(), TDealRowState::Insert);
    const int before = count(QStringLiteral("from TBTransaction"));
    // The amount is typed first and the kind left out, so the first refusal can only be about the
    // kind. With the kind chosen and an amount of 0 the second check is reached, and 120 then
    // passes both.
    page->Rows.SetText(QStringLiteral("Inc"), QStringLiteral("120"));
    EXPECT_FALSE(page->Rows.Post());
    EXPECT_EQ(lastBox(), QStringLiteral("请选择交易活动！"));
    page->CellAction(cellAction(46));
    page->Rows.SetText(QStringLiteral("Inc"), QStringLiteral("0"));
    EXPECT_FALSE(page->Rows.Post());
    EXPECT_EQ(lastBox(), QStringLiteral("请输入正确的交费金额！"));
    // Neither refused post may leave a transaction behind, not even a partial one.
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), before);
    page->Rows.SetText(QStringLiteral("Inc"), QStringLiteral("120"));
    page->Rows.SetValue(QStringLiteral("CAcct"), CashAcct);
    boxes.clear();
    ASSERT_TRUE(page->Rows.Post()) << lastBox();
    EXPECT_TRUE(boxes.empty()) << lastBox();
    const int id = lastTransId();
    EXPECT_EQ(kindOf(id), 46);
    // Loaded afresh from the book, so amount, cash account and policy are checked as stored and
    // not as the grid still holds them.
    TInsurePayFee back;
    ASSERT_TRUE(back.Load(id));
    EXPECT_EQ(back.GetAmount(), Currency::fromDouble(120));
    EXPECT_EQ(back.CashAcct, CashAcct);
    EXPECT_EQ(back.InsureAcct, acct);
    EXPECT_EQ(page->editsum->text(), QStringLiteral("120.00"));
}

// Rows of other kinds (a transfer in, a value increase) are never re-typed by the cell actions,
// neither through the menu nor by a digit key on the kind column.
TEST_F(InsureRegisterTest, CellActionsLeaveRowsThatAreNotTypedInto)
{
    const int acct = addPolicy(0);
    TCashXfer xfer;
    xfer.SetFromAcct(CashAcct);
    xfer.SetToAcct(acct);
    xfer.SetObject(1); // yuan, the policy's currency
    xfer.SetAmount(Currency::fromDouble(200));
    xfer.SetTransDate(day(2026, 12, 1));
    ASSERT_TRUE(xfer.Save()) << logText();
    TInsureBalaIn up;
    up.SetAcct(acct);
    up.SetQuantity(Currency::fromDouble(50));
    up.SetTransDate(day(2026, 12, 2));
    ASSERT_TRUE(up.Save()) << logText();
    openPage(acct);
    ASSERT_EQ(page->Rows.StoredCount(), 2);
    const int kindColumn = page->DBGrid->ColumnOf(QStringLiteral("TransType"));
    for (int row = 0; row < 2; ++row) {
        // The order of the two rows is not taken for granted: the kind is looked up by the row's
        // ID and must be 4, the transfer, or 49, the value increase.
        const int id = page->Rows.Value(row, QStringLiteral("ID")).toInt();
        const int kind = kindOf(id);
        ASSERT_TRUE(kind == 4 || kind == 49) << kind;
        const QString shown = cell(row, "TransType");
        ASSERT_TRUE(page->Rows.MoveTo(row));
        page->DBGrid->setCurrentIndex(page->DBGrid->model()->index(row, kindColumn));
        pump();
        // Both ways of choosing a kind are tried on the same row, first the digit key on the kind
        // column, then the menu's action for a paid premium.
        QTest::keyClick(page->DBGrid, Qt::Key_0);
        page->CellAction(cellAction(46));
        pump();
        // Browse means that no edit was even begun; a row gone into editing could be stored with
        // another kind by the next post.
        EXPECT_EQ(page->Rows.State(), TDealRowState::Browse) << kind;
        EXPECT_EQ(cell(row, "TransType"), shown) << kind;
        // A post is tried all the same, with a yes ready for any question, and the stored kind
        // must still be the old one. What Post returns does not matter here.
        answers = {IDYES};
        page->Rows.Post();
        EXPECT_EQ(kindOf(id), kind);
    }
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TransType=46")), 0);
}

TEST_F(InsureRegisterTest, ValueChangesFollowTheAssetFlag)
{
    openPage(addPolicy(0));
    EXPECT_FALSE(page->miValueUp->isEnabled());
    EXPECT_FALSE(page->miValueDown->isEnabled());
    showOverview();
    // Turning the flag on in the overview has to reach the grid page's menu as well, without
    // opening the register again.
    editAttr(TInsureRegisterFm::arAsSave, QStringLiteral("TRUE"));
    page->SetPage(0);
    pump();
    EXPECT_TRUE(page->miValueUp->isEnabled());
    EXPECT_TRUE(page->miValueDown->isEnabled());
}

TEST_F(InsureRegisterTest, ThePageIsKnownByItsClassName)
{
    // The page classes have to be registered first, as the lookup by name finds only what is in
    // the table.
    RegisterRegisterDialogs();
    const TPageFactory make = pagetable::FindPageClass(pagetable::GetRegisterFormName(13));
    ASSERT_TRUE(make);
    std::unique_ptr<TChildForm> made(make());
    EXPECT_NE(qobject_cast<TInsureRegisterFm *>(made.get()), nullptr);
}

// --- the premium plan ------------------------------------------------------------------------------

struct PlanCase
{
    // The expected repeats follow from the policy's 10 payment years: quarterly gives 10 x 4 = 40,
    // yearly 10 x 1 = 10, and a single payment gives 1 whatever the years.
    const char *name;
    int kind;
    int period;
    int repeats;
};

class InsurePlanTest : public InsureRegisterTest, public ::testing::WithParamInterface<PlanCase>
{
};

TEST_P(InsurePlanTest, AReminderPlanRepeatsByItsFrequencyOverThePaymentYears)
{
    const PlanCase &c = GetParam();
    const int acct = addPolicy(0);
    TInsureAcct policy;
    ASSERT_TRUE(policy.Load(acct));
    TInsureAcctPlanDlg dlg;
    dlg.LoadPlan(&policy);
    EXPECT_EQ(dlg.lbAcctName->text(), QStringLiteral("账户名称：保险0"));
    // LoadPlan fills the fields from the policy, while Target names the policy that OK saves the
    // plan to; the test sets both.
    dlg.Target = &policy;
    dlg.RemindGroup->button(c.kind)->setChecked(true);
    dlg.cbPlanFreq->setCurrentIndex(c.period);
    dlg.btnOK->click();
    EXPECT_EQ(dlg.result(), 1) << lastBox();
    EXPECT_EQ(repeatTimes(acct), c.repeats);
    // The values start at -1, which no plan here uses, so one that GetPremiumPlan left unfilled
    // would not pass for a stored one.
    int kind = -1, period = -1, payer = -1;
    double premium = -1;
    ASSERT_TRUE(policy.GetPremiumPlan(kind, period, premium, payer));
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(period, c.period);
}

INSTANTIATE_TEST_SUITE_P(Plans, InsurePlanTest,
                         ::testing::Values(PlanCase{"Quarterly", 1, 2, 40}, PlanCase{"Once", 1, 3, 1},
                                           PlanCase{"Yearly", 1, 0, 10}),
                         [](const ::testing::TestParamInfo<PlanCase> &I) { return std::string(I.param.name); });

TEST_F(InsureRegisterTest, ADebitPlanNeedsAnAmountAndAnAccountAndStaysOpenUntilThen)
{
    const int acct = addPolicy(0);
    TInsureAcct policy;
    ASSERT_TRUE(policy.Load(acct));
    TInsureAcctPlanDlg dlg;
    dlg.LoadPlan(&policy);
    dlg.Target = &policy;
    dlg.RemindGroup->button(0)->setChecked(true);
    // Amount and account are both missing at first. The amount is asked for before the account, so
    // each click on OK brings up the next message and the last one saves.
    dlg.edtPlanAmount->setText(QStringLiteral("0"));
    dlg.edtPlanAcct->SetKey(0);
    dlg.btnOK->click();
    EXPECT_EQ(lastBox(), QStringLiteral("请输入保险缴费金额！"));
    EXPECT_NE(dlg.result(), 1);
    dlg.edtPlanAmount->setText(QStringLiteral("500"));
    dlg.btnOK->click();
    EXPECT_EQ(lastBox(), QStringLiteral("请选择保险缴费账户！"));
    EXPECT_NE(dlg.result(), 1);
    // Two refusals and still no schedule: nothing is stored until the entries are complete.
    EXPECT_EQ(count(QStringLiteral("from TBSchedule")), 0);
    dlg.edtPlanAcct->SetKey(CashAcct);
    dlg.btnOK->click();
    EXPECT_EQ(dlg.result(), 1) << lastBox();
    int kind = -1, period = -1, payer = -1;
    double premium = -1;
    ASSERT_TRUE(policy.GetPremiumPlan(kind, period, premium, payer));
    EXPECT_EQ(kind, 0);
    EXPECT_DOUBLE_EQ(premium, 500);
    EXPECT_EQ(payer, CashAcct);
}

TEST_F(InsureRegisterTest, AnAmountTypedMakesTheDialogDebitAndANoPlanFrequencyBecomesAReminder)
{
    TInsureAcctPlanDlg dlg;
    // Button 2 stands for no plan. Choosing a frequency then contradicts it, and the amount
    // settles which kind is meant: 0 gives the reminder, kind 1, and 10 gives the debit, kind 0.
    dlg.RemindGroup->button(2)->setChecked(true);
    dlg.edtPlanAmount->setText(QStringLiteral("0"));
    dlg.cbPlanFreq->setCurrentIndex(1);
    EXPECT_EQ(dlg.PlanKind(), 1);
    dlg.RemindGroup->button(2)->setChecked(true);
    dlg.edtPlanAmount->setText(QStringLiteral("10"));
    // A different index from the one above, because a combo box signals only a real change;
    // setting 1 again would go unnoticed.
    dlg.cbPlanFreq->setCurrentIndex(2);
    EXPECT_EQ(dlg.PlanKind(), 0);
}

TEST_F(InsureRegisterTest, PaymentYearsRetimeAnExistingPlanAndMakeNoneWithout)
{
    const int acct = addPolicy(0);
    openPage(acct);
    showOverview();
    editAttr(TInsureRegisterFm::arYears, QStringLiteral("12"));
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    // Changing the years of a policy without a plan must not create one; only the years themselves
    // are saved.
    EXPECT_EQ(count(QStringLiteral("from TBSchedule")), 0);
    TInsureAcct policy;
    ASSERT_TRUE(policy.Load(acct));
    EXPECT_EQ(policy.Years, 12);
    // The plan is stored through the policy object, behind the open page. Twelve years of monthly
    // reminders make 12 x 12 = 144 repeats, and five years make 60 once the page changes the
    // years.
    ASSERT_TRUE(policy.SavePremiumPlan(1, 1, false, 0, 0)); // monthly reminder
    EXPECT_EQ(repeatTimes(acct), 144);
    showOverview();
    editAttr(TInsureRegisterFm::arYears, QStringLiteral("5"));
    EXPECT_EQ(repeatTimes(acct), 60);
}

// --- the online refresh ----------------------------------------------------------------------------

TEST_F(InsureRegisterTest, TheOnlineRefreshNeedsAnAreaAndAnInstalledPlugin)
{
    // An online policy without an area: the online panel shows, but the refresh stops at the
    // missing area before it looks for a plug-in.
    openPage(addPolicy(10, QString(), true));
    EXPECT_TRUE(page->PnNet->isVisibleTo(page));
    page->RzOnLine->click();
    EXPECT_EQ(lastBox(), QStringLiteral("请在账户属性中为该账户选择一个社保地区!"));
    // The second policy needs a page of its own, and openPage would only drop the pointer to this
    // one.
    delete page.data();
    boxes.clear();
    openPage(addPolicy(11, QStringLiteral("北京"), true));
    page->RzOnLine->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(lastBox(), QStringLiteral("无法找到您选择的联网机构插件，请进行插件更新！"));

    // A plug-in folder others may write loads nothing: it is named, not an update asked for.
    const QString plugins = Settings->GetPluginPath();
    // The folder is created first and its mode set afterwards, since the mode given by mkpath
    // depends on the process's umask, while chmod sets exactly the bits named.
    ASSERT_TRUE(QDir().mkpath(plugins));
    ASSERT_EQ(::chmod(QFile::encodeName(plugins).constData(), 0777), 0);
    page->RzOnLine->click();
    ::chmod(QFile::encodeName(plugins).constData(), 0755);
    // The list was not emptied after the last click, so two boxes mean that this click raised
    // exactly one more.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(lastBox().startsWith(QStringLiteral("插件文件夹不是当前用户独有的：文件夹 ") + QDir::cleanPath(plugins)
                                     + QStringLiteral(" 可被所有用户写入")))
        << lastBox().toStdString();
}

} // namespace
} // namespace insure_register_test
