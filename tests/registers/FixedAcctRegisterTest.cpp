// The fixed-deposit register: the read-only grid and the dialogs its buttons open, the attribute rows
// each deposit type shows, the refused term, start date and rate edits, the maturity amount
// recomputed on a save, the reminder flags, the password kept only in the secret store, and the
// "是否到期" state row written at once.
#include "DealFixture.h"

#include "FixedAcctRegister.h"

#include "AcctDetail.h"
#include "DepositAcct.h"
#include "FakeSecretStore.h"
#include "FillDropDown.h"
#include "MoneyPanel.h"
#include "SecretStore.h"
#include "StdAcct.h"
#include "TransType.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace fixed_acct_register_test {

using namespace registertest;
using registers::TFixedAcctRegisterFm;

namespace {

// The ID is repeated as the literal 20 in the SQL strings of SetUp and setTerms, so a change here
// has to be made there too.
constexpr int Deposit = 20;

// A test picks a deposit type through overview, which writes the terms and opens the page on them,
// then edits rows of the inspector and reads the result back through stored. Since stored loads a
// new object from the book, the checks are about what was saved and not about what the page
// happens to show.
class FixedAcctRegisterTest : public DealTest
{
protected:
    void SetUp() override
    {
        DealTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone; without this test
        // the lines below would run on a book that was not set up.
        if (HasFatalFailure())
            return;
        // Installed before a page exists, so that every password a test types or plants lands in
        // the member below.
        SetSecretStore(&secrets);
        // NewTransactionHook gives a reference to one function shared by the program; the copy
        // lets TearDown undo what a test assigns to it.
        m_newHook = registers::TDealFm::NewTransactionHook();
        // The account row alone. Its terms in TBDepositAcct come from setTerms, because the type
        // differs from test to test.
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (20, '一年定期', 5, 1)"));
    }
    void TearDown() override
    {
        // The page goes while the book and the secret store it works on are still in place. A test
        // may have deleted it already: the QPointer is then null and the delete does nothing.
        delete page.data();
        registers::TDealFm::NewTransactionHook() = m_newHook;
        DealTest::TearDown();
        // The store is a member of this fixture and dies with it, so the program must not keep the
        // pointer past this point.
        SetSecretStore(nullptr);
    }

    // The deposit's terms: 10,000.00 from 2026-01-01 for 12 months at 2.25 %, maturity 10,225.00.
    void setTerms(int Type, int RemindFlag = 1)
    {
        // A test may call overview several times for the same account; removing the old terms
        // keeps one row per deposit.
        native(QStringLiteral("DELETE FROM TBDepositAcct WHERE AcctID=20"));
        // The rate is stored multiplied by 1,000,000, so 2250000 reads back as 2.25. EndAmount is
        // written by hand: 10,000 at 2.25 % for a year gives 225 of interest, hence 10225. A test
        // that finds another value knows that a save has recomputed it.
        native(QStringLiteral("INSERT INTO TBDepositAcct (AcctID, type, term, InitSum, TaxDeduct, EndAmount, BeginDate, "
                              "EndDate, Yrate, InformDate, RemindFlag) VALUES (20, %1, 12, 10000, 1, 10225, '2026-01-01', "
                              "'2027-01-01', 2250000, 3, %2)")
                   .arg(Type)
                   .arg(RemindFlag));
        // The rows were written by plain SQL, past the program's own classes, so what it holds in
        // memory is built again before a page reads it.
        RebuildDicTables();
        InitAcctObjBalance();
    }

    // Leaves the page open on its second tab, the one with the attribute rows. The fixture deletes
    // only the page that the QPointer holds last, so a test that calls this again must delete the
    // earlier page first.
    TFixedAcctRegisterFm *overview(int Type, int RemindFlag = 1)
    {
        setTerms(Type, RemindFlag);
        page = new TFixedAcctRegisterFm;
        // PageId says which account the page is for, so it is set before the page is shown and
        // refreshed.
        page->PageId = Deposit;
        page->resize(900, 700);
        page->show();
        page->RefreshData();
        pump();
        page->RzTabControl->setCurrentIndex(1);
        pump();
        shot(page, QStringLiteral("FixedAcctRegister-type%1").arg(Type));
        return page;
    }
    // Rows that do not apply to a deposit type stay in the tree and are hidden, so counting the
    // items would prove nothing; the hidden flag has to be asked.
    QStringList visibleCaptions() const
    {
        QStringList out;
        for (int i = 0; i < page->tvInspAttr->topLevelItemCount(); ++i)
            if (!page->tvInspAttr->topLevelItem(i)->isHidden())
                out << page->tvInspAttr->topLevelItem(i)->text(TtvInspector::ColCaption);
        return out;
    }
    // The text as displayed, not the stored value: a kept password comes back as asterisks and a
    // rate as "2.25". It answers for hidden rows as well.
    QString attr(int Row) const { return page->AttrRow(Row)->text(TtvInspector::ColValue); }
    // Types into an attribute row through its editor, as the user does, and ends the edit.
    void typeAttr(int Row, const QString &Text)
    {
        QTreeWidgetItem *item = page->AttrRow(Row);
        page->tvInspAttr->setCurrentItem(item, TtvInspector::ColValue);
        page->tvInspAttr->editItem(item, TtvInspector::ColValue);
        pump();
        // An item view parents its open editor to the viewport. If no editor opened, the assertion
        // leaves this helper alone and the calling test goes on to its own checks.
        auto *editor = page->tvInspAttr->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->setText(Text);
        // Setting the text changes nothing but the editor; Return is what commits it. Qt's stock
        // delegates commit through a queued call, so the events are pumped before anything is
        // read.
        QTest::keyClick(editor, Qt::Key_Return);
        pump();
    }
    // Sets a check or pick row's value as its editor does.
    void chooseAttr(int Row, const QString &Text)
    {
        // No editor is opened: changing an item's text makes the tree report the change, and the
        // page reacts to that.
        page->AttrRow(Row)->setText(TtvInspector::ColValue, Text);
        pump();
    }
    // EXPECT is used because ASSERT cannot leave a function that returns a value. After a failed
    // load the caller gets a default object, and its own comparisons fail as well.
    std::unique_ptr<TFixedDepositAcct> stored()
    {
        auto a = std::make_unique<TFixedDepositAcct>();
        EXPECT_TRUE(a->Load(Deposit));
        return a;
    }
    // Gives an empty string both when the key is missing and when an empty password is kept; a
    // test that must tell these apart asks the store with contains.
    QString keptPassword() { return secrets.secrets.value(AcctPasswordKey(conn.GetDatabase(), Deposit, false)); }

    testenv::FakeSecretStore secrets;
    QPointer<TFixedAcctRegisterFm> page;

private:
    std::function<int(int, int, int, quint8)> m_newHook;
};

TEST_F(FixedAcctRegisterTest, TheGridIsReadOnlyAndTheButtonsOpenTheDepositDialogs)
{
    QList<int> kinds;
    // Takes the place of the entry dialogs: every opening is recorded instead of shown, and must
    // name this deposit and no object.
    registers::TDealFm::NewTransactionHook() = [&](int Kind, int Acct, int Object, quint8) {
        EXPECT_EQ(Acct, Deposit);
        EXPECT_EQ(Object, 0);
        kinds << Kind;
        return 2;
    };
    overview(0);
    // overview leaves the attribute tab in front. isVisible also depends on the parents of a
    // widget, so the grid's tab is brought forward before the buttons are checked.
    page->RzTabControl->setCurrentIndex(0);
    pump();
    shot(page, QStringLiteral("FixedAcctRegister-grid"));
    EXPECT_FALSE(page->DBGrid->IsEditGrid());
    EXPECT_FALSE(page->sbAppend->isVisible());
    EXPECT_TRUE(page->sbSave->isVisible());
    // Five ways to open a dialog, in the order the list below expects. The save button opens a
    // deposit rather than storing something, AddRow does the same, and the continue button and the
    // maturity menu entry both lead to the maturity entry.
    page->sbSave->click();
    page->sbGet->click();
    page->sbContinue->click();
    page->NMature->trigger();
    page->AddRow();
    EXPECT_EQ(kinds, (QList<int>{TTT_LZCashDeposit, TTT_Cashwithdraw, TTT_FixedDepositMature, TTT_FixedDepositMature,
                                 TTT_LZCashDeposit}));
    EXPECT_EQ(page->windowTitle(), QStringLiteral("定期账户明细"));
    EXPECT_FALSE(page->mpAccountDetail->isVisible());
    EXPECT_EQ(page->LbAcctType->text(), QStringLiteral("账户类型：(") + GetCurrencyName(RMB) + QStringLiteral(")定期"));
}

// Type 2 hides the rows for term, rate and maturity. Renaming the account saves the whole record,
// so the test proves that the hidden values are carried through and not blanked.
TEST_F(FixedAcctRegisterTest, AFixedOrDemandDepositShowsNoMaturityAndASaveKeepsItsTerms)
{
    overview(2);
    const QStringList captions = visibleCaptions();
    // The caption is streamed into the message, since a failure inside the loop would otherwise
    // not tell which row was wrong.
    for (const char *c : {"到期日期", "到期金额", "年利率(%)", "存期(月)", "是否到期提醒", "到期自动续存", "月存提醒起始日"})
        EXPECT_FALSE(captions.contains(QString::fromUtf8(c))) << c;
    for (const char *c : {"存款金额", "是否扣税", "起存日期", "定期类型", "银行", "密码"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
    EXPECT_EQ(attr(TFixedAcctRegisterFm::arType), QStringLiteral("定活两便"));
    typeAttr(TFixedAcctRegisterFm::arName, QStringLiteral("两便存款"));
    EXPECT_TRUE(boxes.empty());
    auto a = stored();
    EXPECT_EQ(a->Name, QStringLiteral("两便存款"));
    EXPECT_EQ(a->Term, 12);
    EXPECT_DOUBLE_EQ(a->GetRate(), 2.25);
    EXPECT_DOUBLE_EQ(a->EndAmount, 10225);
    // setTerms stored the reminder as 1, yet it reads back as off: unlike the term, the rate and
    // the amount, it does not survive for this type.
    EXPECT_FALSE(a->GetRemindFlag());
}

// One account is reopened as types 4, 5 and 0. Type 4 has a monthly withdrawal with its plan row,
// type 5 a monthly deposit without the tax row, and type 0 a single amount with the maturity rows
// and no plan row.
TEST_F(FixedAcctRegisterTest, EachMonthlyTypeCaptionsItsAmountAndPlanRows)
{
    overview(4);
    QStringList captions = visibleCaptions();
    EXPECT_TRUE(captions.contains(QStringLiteral("月取金额")));
    EXPECT_TRUE(captions.contains(QStringLiteral("月取提醒起始日")));
    EXPECT_TRUE(captions.contains(QStringLiteral("是否扣税")));
    // The QPointer is about to take the next page, and this one would be left without an owner.
    delete page.data();

    overview(5);
    captions = visibleCaptions();
    EXPECT_TRUE(captions.contains(QStringLiteral("月存金额")));
    EXPECT_TRUE(captions.contains(QStringLiteral("月存提醒起始日")));
    EXPECT_FALSE(captions.contains(QStringLiteral("是否扣税")));
    delete page.data();

    overview(0);
    captions = visibleCaptions();
    EXPECT_TRUE(captions.contains(QStringLiteral("存款金额")));
    EXPECT_FALSE(captions.contains(QStringLiteral("月存提醒起始日")));
    for (const char *c : {"到期日期", "到期金额", "年利率(%)", "存期(月)", "是否到期提醒", "到期自动续存"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
    // Pins the display formats: amounts with two decimals, dates as year-month-day, the rate
    // without padding zeros, and a fixed word for an account that has no owner.
    EXPECT_EQ(attr(TFixedAcctRegisterFm::arEndAmount), QStringLiteral("10225.00"));
    EXPECT_EQ(attr(TFixedAcctRegisterFm::arBeginDate), QStringLiteral("2026-01-01"));
    EXPECT_EQ(attr(TFixedAcctRegisterFm::arRate), QStringLiteral("2.25"));
    EXPECT_EQ(attr(TFixedAcctRegisterFm::arOwner), QStringLiteral("无"));
}

// One bad input: the inspector row it is typed into, the text, and the exact message expected. The
// strings are UTF-8 literals and are converted where they are used.
struct RefusedEdit
{
    int row;
    const char *typed;
    const char *message;
};

class FixedAcctRefusedEditTest : public FixedAcctRegisterTest, public ::testing::WithParamInterface<RefusedEdit>
{
};

TEST_P(FixedAcctRefusedEditTest, TheEditIsRefusedAndNothingIsStored)
{
    overview(0);
    if (GetParam().row == TFixedAcctRegisterFm::arTerm)
        native(QStringLiteral("UPDATE TBDepositAcct SET BeginDate='2020-01-01' WHERE AcctID=20"));
    // The page still shows the terms from before the UPDATE; the refresh makes the edit start from
    // the row as it now stands.
    page->RefreshData();
    pump();
    boxes.clear();
    typeAttr(GetParam().row, QString::fromUtf8(GetParam().typed));
    // Exactly one box, so a refusal that is reported again when the editor closes fails here. It
    // is an ASSERT because back() needs an element.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, QString::fromUtf8(GetParam().message));
    auto a = stored();
    EXPECT_EQ(a->Term, 12);
    EXPECT_DOUBLE_EQ(a->GetRate(), 2.25);
    EXPECT_DOUBLE_EQ(a->EndAmount, 10225);
}

// The two date refusals cross the year 9999: 96000 months are 8000 years, which takes 2020-01-01
// to the year 10020, and 9999-06-01 plus the stored 12 months ends in 10000. A name of one space
// counts as empty, and a fraction gets another message than a zero term.
INSTANTIATE_TEST_SUITE_P(
    Edits, FixedAcctRefusedEditTest,
    ::testing::Values(RefusedEdit{TFixedAcctRegisterFm::arTerm, "0", "存期应大于0月"},
                      RefusedEdit{TFixedAcctRegisterFm::arTerm, "1.5", "请在存期中输入整数"},
                      RefusedEdit{TFixedAcctRegisterFm::arTerm, "96000", "到期日期已超出允许范围，请重新输入存期！"},
                      RefusedEdit{TFixedAcctRegisterFm::arRate, "abc", "请检查输入的年利率"},
                      RefusedEdit{TFixedAcctRegisterFm::arRate, "-2", "请检查输入的年利率"},
                      RefusedEdit{TFixedAcctRegisterFm::arRate, "-1", "请检查输入的年利率"},
                      RefusedEdit{TFixedAcctRegisterFm::arBeginDate, "9999-06-01",
                                  "到期日期已超出允许范围，请重新输入起存日期！"},
                      RefusedEdit{TFixedAcctRegisterFm::arName, " ", "账户名不能为空"},
                      RefusedEdit{TFixedAcctRegisterFm::arName, "现金", "账户名不能重复！"}));

// Each edit is saved as soon as it ends, so the second one builds on the first. The expected
// amount comes from CalcEndAmount with the stored tax flag and start date; what is tested is that
// the save uses the new rate and term, not the formula itself.
TEST_F(FixedAcctRegisterTest, ANewRateAndTermRecomputeTheMaturityAmount)
{
    overview(0);
    typeAttr(TFixedAcctRegisterFm::arRate, QStringLiteral("3.0"));
    EXPECT_TRUE(boxes.empty());
    typeAttr(TFixedAcctRegisterFm::arTerm, QStringLiteral("24"));
    EXPECT_TRUE(boxes.empty());
    auto a = stored();
    EXPECT_DOUBLE_EQ(a->GetRate(), 3.0);
    EXPECT_EQ(a->Term, 24);
    const double expected = TFixedDepositAcct::CalcEndAmount(0, a->TaxDeduct, 3.0, 24, 10000, a->BeginDate);
    // Were the new amount equal to the old 10225, the next check would pass without a
    // recomputation.
    EXPECT_NE(expected, 10225);
    EXPECT_DOUBLE_EQ(a->EndAmount, expected);
    EXPECT_EQ(attr(TFixedAcctRegisterFm::arEndAmount), QString::number(expected, 'f', 2));

    // Back at 12 months the amount follows the new 3.0 % rate; the original 10225 is not restored.
    typeAttr(TFixedAcctRegisterFm::arTerm, QStringLiteral("12"));
    a = stored();
    EXPECT_DOUBLE_EQ(a->EndAmount, TFixedDepositAcct::CalcEndAmount(0, a->TaxDeduct, 3.0, 12, 10000, a->BeginDate));
}

TEST_F(FixedAcctRegisterTest, TurningTheReminderOffAlsoEndsTheRenewal)
{
    overview(0);
    // setTerms has the reminder on by default, so this leaves both flags set. That is the state in
    // which switching the reminder off has something to clear.
    chooseAttr(TFixedAcctRegisterFm::arAutoRenew, QStringLiteral("True"));
    auto a = stored();
    EXPECT_TRUE(a->GetRemindFlag());
    EXPECT_TRUE(a->GetAutoRenew());
    chooseAttr(TFixedAcctRegisterFm::arRemind, QStringLiteral("False"));
    a = stored();
    EXPECT_FALSE(a->GetRemindFlag());
    EXPECT_FALSE(a->GetAutoRenew());
    // The renewal row was not touched by the user, so the page has to update it from the save.
    EXPECT_EQ(attr(TFixedAcctRegisterFm::arAutoRenew), QStringLiteral("False"));
}

TEST_F(FixedAcctRegisterTest, TheFinishedStateIsWrittenAtOnce)
{
    overview(0);
    EXPECT_EQ(page->StatRow(TFixedAcctRegisterFm::srFinished)->text(TtvInspector::ColValue), QStringLiteral("False"));
    // The row shows "False" but takes "TRUE" as well, so the value is read without regard to case.
    // There is no save step: the account is loaded from the book right after the change.
    page->StatRow(TFixedAcctRegisterFm::srFinished)->setText(TtvInspector::ColValue, QStringLiteral("TRUE"));
    EXPECT_TRUE(TStdAcct::CreateByID(Deposit)->GetFinished());
    page->StatRow(TFixedAcctRegisterFm::srFinished)->setText(TtvInspector::ColValue, QStringLiteral("False"));
    EXPECT_FALSE(TStdAcct::CreateByID(Deposit)->GetFinished());
}

TEST_F(FixedAcctRegisterTest, ThePasswordIsKeptOnlyInTheSecretStore)
{
    overview(0);
    EXPECT_EQ(attr(TFixedAcctRegisterFm::arPassword), QString());
    typeAttr(TFixedAcctRegisterFm::arPassword, QStringLiteral("s3cret"));
    EXPECT_EQ(keptPassword(), QStringLiteral("s3cret"));
    // The save does write to the book, so the column is checked to be empty instead of holding the
    // password or its mask.
    EXPECT_EQ(value(QStringLiteral("select * from TBAcctDetail where AcctID=20"), QStringLiteral("Password")), QString());
    EXPECT_EQ(attr(TFixedAcctRegisterFm::arPassword), QStringLiteral("******"));
    // The password row now holds asterisks. Saving another row must not take them for a new
    // password.
    typeAttr(TFixedAcctRegisterFm::arNote, QStringLiteral("三年期"));
    EXPECT_EQ(keptPassword(), QStringLiteral("s3cret"));
    // Clearing the row removes the key altogether; contains is asked because keptPassword would be
    // empty in either case.
    typeAttr(TFixedAcctRegisterFm::arPassword, QString());
    EXPECT_FALSE(secrets.secrets.contains(AcctPasswordKey(conn.GetDatabase(), Deposit, false)));
}

// Kept for a deposit without a details row: shown as kept, and another row's save keeps it.
TEST_F(FixedAcctRegisterTest, AKeptPasswordOfAnAccountWithoutDetailsRowSurvivesOtherEdits)
{
    // The premise of the test: without a details row the page can learn of the password from the
    // store alone.
    ASSERT_EQ(count(QStringLiteral("from TBAcctDetail where AcctID=%1").arg(Deposit)), 0);
    // Put in under the program's own key before the page opens, as if it had been kept earlier.
    secrets.secrets.insert(AcctPasswordKey(conn.GetDatabase(), Deposit, false), QStringLiteral("s3cret"));
    overview(0);
    EXPECT_EQ(attr(TFixedAcctRegisterFm::arPassword), QStringLiteral("******"));
    typeAttr(TFixedAcctRegisterFm::arNote, QStringLiteral("三年期"));
    // Finding the note shows that the save made the details row that was missing above.
    EXPECT_EQ(value(QStringLiteral("select * from TBAcctDetail where AcctID=%1").arg(Deposit), QStringLiteral("Note")),
              QStringLiteral("三年期"));
    EXPECT_EQ(keptPassword(), QStringLiteral("s3cret"));
}

} // namespace
} // namespace fixed_acct_register_test
