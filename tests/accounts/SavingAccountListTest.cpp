// The deposit list page on a template book with three fixed deposits (one 定活两便, one in dollars in
// a group): the rows and their terms, the group filter, the total, the show options in the ini
// file, hide, write-off and delete.
#include "MoneyGuideFixture.h"

#include "AcctListCommands.h"
#include "LsBrowseGrid.h"
#include "LsGridModel.h"
#include "SavingAccountList.h"

#include "AcctObjBalance.h"
#include "SettingUT.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <set>

namespace saving_account_list_test {

namespace {

using accountstest::MoneyGuideTest;

// Drives the deposit list page against a book filled by plain SQL, then checks what the grid
// shows, what the commands write to the tables and which message boxes come up. SetUp adds
// deposits 10, 11 and 12 to the base fixture's book, and each test then builds its own page, so
// table changes made before that are already in its first list, while later ones need a reload.
// rows() and cell() read the grid and both move its current row. A hook answers the message boxes
// and records them in boxes, which tests clear between steps.
class SavingAccountListTest : public MoneyGuideTest
{
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only leaves that function, so the check after it
        // keeps the inserts from running on a book that was not set up.
        MoneyGuideTest::SetUp();
        if (HasFatalFailure())
            return;
        native(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType) values "
                              "(10, '一年定期', 5, 1), (11, '随时取', 5, 1), (12, '美元定期', 5, 2)"));
        // Dates are day numbers: 38807 is 2006-03-31, and 39172, 365 days later, is 2007-03-31.
        // The end amounts agree with the rates: 10000 at 2.25% for 12 months earns 225, and 500 at
        // 2% for 6 months earns 5.
        native(QStringLiteral("insert into TBDepositAcct (AcctID, type, term, InitSum, EndAmount, BeginDate, EndDate, "
                              "Yrate) values (10, 0, 12, 10000, 10225, 38807, 39172, 22500), "
                              "(11, 2, 1, 0, 0, 38807, 38837, 0), (12, 0, 6, 500, 505, 38960, 39141, 20000)"));
        // Deposits 10 and 11 get no relation row, and that is what puts them under the filter for
        // deposits in no group.
        native(QStringLiteral("insert into TBAcctRelation (AcctID, GroupID) values (12, 7)"));
        // Deposit 11 gets no statement line, so its balance is zero and it adds nothing to the
        // totals.
        statement(10, 10000);
        statement(12, 500);
    }
    // Books Amount on Acct as one transaction with one statement line, both dated 38807. A
    // negative Amount lowers the balance.
    void statement(int Acct, double Amount)
    {
        ++lastTrans;
        native(QStringLiteral("insert into TBTransaction (ID, TransType, TDate, AcctNo1) values (%1, 0, 38807, %2)")
                   .arg(lastTrans)
                   .arg(Acct));
        native(QStringLiteral("insert into TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) values "
                              "(%1, %2, 1, %3, 38807)")
                   .arg(lastTrans)
                   .arg(Acct)
                   .arg(Amount, 0, 'f', 4));
        // The insert goes straight to the tables, so the balance object is made anew to take the
        // row in. This replaces the global AcctObjBalance: don't keep a copy of the pointer across
        // a call.
        FreeAcctObjBalance();
        InitAcctObjBalance();
    }
    // Walks the page's own data set and leaves it on the first row, so a test must call
    // SelectDeposit() after this, not before, when it needs a particular deposit. Being a set, the
    // result shows neither the order of the rows nor a row listed twice.
    static std::set<int> rows(TSavingAccountListFm &Page)
    {
        std::set<int> ids;
        jet::DataSet *set = Page.grdDeposits->DataSet();
        for (set->First(); !set->Eof(); set->Next())
            ids.insert(set->FieldByName(u"AcctID")->AsInteger());
        set->First();
        return ids;
    }
    // The text the deposit grid shows in Column of the row of deposit Id.
    static QString cell(TSavingAccountListFm &Page, int Id, int Column)
    {
        // Not an ASSERT, which would need a function returning void. If the deposit is not listed,
        // the test is marked failed and the text comes from whichever row is current.
        EXPECT_TRUE(Page.SelectDeposit(Id));
        const QModelIndex at = Page.grdDeposits->currentIndex().siblingAtColumn(Column);
        // The delegate is asked because it makes the displayed text, such as "10,000.00" for
        // 10000. The cast is unchecked and relies on the grid using this delegate class.
        return static_cast<acctlist::TAcctCellDelegate *>(Page.grdDeposits->itemDelegate())->CellText(at);
    }
    // The last transaction ID handed out. SetUp uses 101 and 102, so a test's own first statement
    // gets 103.
    int lastTrans = 100;
    // Gives Reply to every message box from now on, until another hook is set. Reply is captured
    // by value because the hook outlives this call.
    void answer(int Reply)
    {
        SetMessageBoxHook([this, Reply](const QString &text, const QString &caption, int flags) {
            boxes.push_back({text, caption, flags});
            return Reply;
        });
    }
};

TEST_F(SavingAccountListTest, ListsEveryDepositWithItsTerms)
{
    TSavingAccountListFm page;
    page.resize(900, 360);
    page.show();
    EXPECT_EQ(rows(page), (std::set<int>{10, 11, 12}));
    // 存入日期, 存单类型, 存期, 到期日期, 余额, 到期本息, 到期
    EXPECT_EQ(cell(page, 11, 5), QStringLiteral("定活两便"));
    EXPECT_EQ(cell(page, 11, 6), QStringLiteral("1月"));
    EXPECT_EQ(cell(page, 11, 10), QStringLiteral("0.00"));
    EXPECT_EQ(cell(page, 10, 3), QStringLiteral("2006-03-31"));
    EXPECT_EQ(cell(page, 10, 7), QStringLiteral("2007-03-31"));
    EXPECT_EQ(cell(page, 10, 9), QStringLiteral("10,000.00"));
    EXPECT_EQ(cell(page, 10, 10), QStringLiteral("10,225.00"));
    EXPECT_EQ(cell(page, 10, 11), QString());
    EXPECT_TRUE(page.grdDeposits->isColumnHidden(1)) << "注销 follows its check box";
    EXPECT_FALSE(page.grdDeposits->isColumnHidden(11)) << "到期 is always shown";
    EXPECT_TRUE(page.GetCanPrint());
    EXPECT_EQ(page.GetTitle(), QStringLiteral("存单列表"));
    MoneyGuideTest::shot(page, QStringLiteral("SavingAccountList"));
}

TEST_F(SavingAccountListTest, TheGroupFilterAndTheTotal)
{
    TSavingAccountListFm page;
    ASSERT_TRUE(page.SelectGroup(0));
    EXPECT_EQ(rows(page), (std::set<int>{10, 11})) << "<无账户组>: deposits in no group";
    // Deposit 10 brings 10000 and deposit 11 nothing; the 500 dollars of deposit 12 are filtered
    // out.
    EXPECT_EQ(page.lblTotal->text(), QStringLiteral("10,000.00"));
    ASSERT_TRUE(page.SelectGroup(7));
    EXPECT_EQ(rows(page), (std::set<int>{12}));
    EXPECT_TRUE(page.actEditAccountGroup->isEnabled());
    // -1 lifts the filter. No single group is chosen then, so the command to edit a group is off.
    ASSERT_TRUE(page.SelectGroup(-1));
    EXPECT_EQ(rows(page), (std::set<int>{10, 11, 12}));
    EXPECT_FALSE(page.actEditAccountGroup->isEnabled());
    // The expected sum goes through the same conversion as the book's, so no exchange rate is
    // written into the test.
    const double own = AcctObjBalance->ConvertAcctSum(10, 1, 10000) + AcctObjBalance->ConvertAcctSum(12, 1, 500);
    EXPECT_EQ(page.lblTotal->text(), FormatAmount2n(own));
    EXPECT_TRUE(page.lblCaption->text().startsWith(QStringLiteral("折合")));
    EXPECT_TRUE(page.lblCaption->text().endsWith(QStringLiteral("为：")));

    // Overdraws deposit 11 so that the total falls below zero: 10000 - 20000 is -10000, which the
    // 500 dollars do not make up. The page is already open and has to be refreshed to show it.
    statement(11, -20000);
    page.RefreshData();
    EXPECT_EQ(page.lblTotal->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(SavingAccountListTest, ShowOptionsAreKeptInTheIniFile)
{
    const QString install = folder.path() + QStringLiteral("/install");
    ASSERT_TRUE(QDir().mkpath(install + QStringLiteral("/Program")));
    auto settings = std::make_unique<TSettings>(true, install);
    CurrentConnection = &conn;
    native(QStringLiteral("update TBStdAcct set WriteOff=1 where ID=11"));
    {
        // The first page is destroyed at the end of this block, so the second one can only know
        // the ticked box from what was stored outside the page.
        TSavingAccountListFm page;
        page.show();
        EXPECT_FALSE(page.ckbShowWriteOff->isChecked());
        EXPECT_EQ(rows(page), (std::set<int>{10, 12}));
        page.ckbShowWriteOff->click();
        EXPECT_EQ(rows(page), (std::set<int>{10, 11, 12}));
        EXPECT_FALSE(page.grdDeposits->isColumnHidden(1));
    }
    TSavingAccountListFm again;
    EXPECT_TRUE(again.ckbShowWriteOff->isChecked());
    EXPECT_FALSE(again.ckbShowHide->isChecked());
    EXPECT_FALSE(again.ckbShowComplete->isChecked());
    EXPECT_FALSE(again.grdDeposits->isColumnHidden(1));
    EXPECT_EQ(rows(again), (std::set<int>{10, 11, 12}));
}

TEST_F(SavingAccountListTest, AWrittenOffDepositIsNeitherHiddenNorEdited)
{
    native(QStringLiteral("update TBStdAcct set WriteOff=1 where ID=11"));
    TSavingAccountListFm page;
    page.show();
    // Written-off deposits are not listed by default; without this click SelectDeposit(11) would
    // find no row.
    page.ckbShowWriteOff->click();
    ASSERT_TRUE(page.SelectDeposit(11));
    EXPECT_FALSE(page.actHideAccount->isEnabled());
    EXPECT_FALSE(page.btnHide->isEnabled());
    EXPECT_FALSE(page.actEditAccount->isEnabled());
    EXPECT_EQ(page.btnDisable->text(), QStringLiteral("取消注销"));
    // Triggering the disabled command from code must change nothing either: the flag stays 0 and
    // no box appears.
    page.actHideAccount->trigger();
    EXPECT_EQ(value("select HideFlag from TBStdAcct where ID=11", "HideFlag"), "0");
    EXPECT_TRUE(boxes.empty());

    page.btnEdit->click(); // a plain button: it runs whatever the command's state
    // Fatal on purpose, since boxes[0] below must exist.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("已注销账户不能修改！"));

    boxes.clear();
    page.btnDisable->click(); // re-opened without a question
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(value("select WriteOff from TBStdAcct where ID=11", "WriteOff"), "0");
}

TEST_F(SavingAccountListTest, HidingRemovesTheRowBeforeTheWarning)
{
    TSavingAccountListFm page;
    ASSERT_TRUE(page.SelectDeposit(10));
    // Starts as true so that the test also fails if the hook never runs. The hook reads the list
    // while the click is still being handled, which shows the state at the moment of the warning.
    bool listedAtWarning = true;
    SetMessageBoxHook([&](const QString &text, const QString &caption, int flags) {
        boxes.push_back({text, caption, flags});
        listedAtWarning = rows(page).count(10) > 0;
        return IDOK;
    });
    page.btnHide->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("账户\"一年定期\"已被隐藏！")));
    EXPECT_FALSE(listedAtWarning);
    EXPECT_EQ(value("select HideFlag from TBStdAcct where ID=10", "HideFlag"), "1");
}

TEST_F(SavingAccountListTest, WriteOffAndDeleteAskFirst)
{
    TSavingAccountListFm page;
    ASSERT_TRUE(page.SelectDeposit(10));
    // Deposit 10 still holds 10000, so the command ends in a refusal, not a question.
    page.actDisableAccount->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("账户的余额不为0，您不能注销此账户！"));

    boxes.clear();
    answer(IDNO);
    page.btnDelete->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("账户\"一年定期\"将被永久删除！\r删除账户将会影响与此账户相关的资料，\r"
                                            "比如：相关的收支，转账记录、财务计划等。\r您是否真的要删除此账户？"));
    EXPECT_EQ(count("from TBDepositAcct where AcctID=10"), 1);
    answer(IDYES);
    // The refusal left the row current, so the second click concerns deposit 10 again. A yes must
    // also clear its terms and its statement lines, not just the account.
    page.btnDelete->click();
    EXPECT_EQ(count("from TBStdAcct where ID=10"), 0);
    EXPECT_EQ(count("from TBDepositAcct where AcctID=10"), 0);
    EXPECT_EQ(count("from TBStatement where AcctID=10"), 0);
    EXPECT_EQ(rows(page), (std::set<int>{11, 12}));
}

TEST_F(SavingAccountListTest, TheDeleteButtonAsksAboutAWrittenOffDepositToo)
{
    native(QStringLiteral("update TBStdAcct set WriteOff=1 where ID=11"));
    TSavingAccountListFm page;
    page.show();
    page.ckbShowWriteOff->click();
    ASSERT_TRUE(page.SelectDeposit(11));
    EXPECT_FALSE(page.actDeleteAccount->isEnabled()) << "the menu's command is greyed";
    answer(IDNO);
    // The button does not follow the greyed command: it still asks, and the answer alone decides
    // whether the deposit goes.
    page.btnDelete->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("账户\"随时取\"将被永久删除！"))) << boxes[0].text.toStdString();
    EXPECT_EQ(count("from TBStdAcct where ID=11"), 1);
    answer(IDYES);
    page.btnDelete->click();
    EXPECT_EQ(count("from TBStdAcct where ID=11"), 0);
}

TEST_F(SavingAccountListTest, TheGroupSubmenuMovesADeposit)
{
    TSavingAccountListFm page;
    ASSERT_TRUE(page.SelectGroup(0));
    ASSERT_TRUE(page.SelectDeposit(11));
    QStringList captions;
    for (QAction *a : page.miGroups->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("<无账户组>"), QStringLiteral("家庭")}));
    // Entry 0 takes a deposit out of its group, so entry 1 is the first real group, the one with
    // ID 7.
    page.miGroups->actions().at(1)->trigger();
    EXPECT_EQ(value("select GroupID from TBAcctRelation where AcctID=11", "GroupID"), "7");
    // The filter still stands at deposits in no group, so deposit 11 drops out of the list once it
    // has moved.
    EXPECT_EQ(rows(page), (std::set<int>{10})) << "a group change always reloads";
}

} // namespace
} // namespace saving_account_list_test
