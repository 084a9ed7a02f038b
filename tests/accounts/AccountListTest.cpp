// The account list page on a template book with accounts in two currencies: the kind and group
// filters, the balances and the total, the show options kept in the ini file, write-off, re-open,
// hide, the group submenu and delete.
#include "MoneyGuideFixture.h"

#include "../shell/ModalDriver.h"

#include "AccountList.h"
#include "AcctListCommands.h"
#include "HalfCentCases.h"
#include "LsBrowseGrid.h"
#include "LsGridModel.h"
#include "MainCtrl.h"
#include "PageTable.h"

#include "AcctObjBalance.h"
#include "IncExp.h"
#include "SettingUT.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

#include <set>

namespace account_list_test {

namespace {

using accountstest::MoneyGuideTest;

// Adds to the shared book fixture a way to set a balance, to read the listed accounts and to
// answer a question with yes.
class AccountListTest : public MoneyGuideTest
{
protected:
    // Books an amount straight into the statement table. The balance object is then rebuilt so
    // that pages made afterwards count the new row. The TransID is fixed at 50, so a test calls
    // this once. Four decimals are written so that a fraction of a cent, such as -999.996,
    // survives.
    void statement(int Acct, double Amount)
    {
        native(QStringLiteral("insert into TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) values "
                              "(50, %1, 1, %2, 40000)")
                   .arg(Acct)
                   .arg(Amount, 0, 'f', 4));
        FreeAcctObjBalance();
        InitAcctObjBalance();
    }
    // Reads the accounts through the page's own data set, which moves its cursor. It ends on the
    // first row, not on the one that was selected before, so a test that needs a certain account
    // selects it again afterwards.
    std::set<int> rows(TAccountManagerFm &Page)
    {
        std::set<int> ids;
        jet::DataSet *set = Page.grdAccounts->DataSet();
        for (set->First(); !set->Eof(); set->Next())
            ids.insert(set->FieldByName(u"ID")->AsInteger());
        set->First();
        return ids;
    }
    // Replaces the recorder with one that still records each box but answers IDYES. The delete
    // question takes any lesser answer, such as IDOK, as a refusal.
    void answerYes()
    {
        SetMessageBoxHook([this](const QString &text, const QString &caption, int flags) {
            boxes.push_back({text, caption, flags});
            return IDYES;
        });
    }
};

// Account 1 is put in group 7 and the others are left without a group. That lets the three group
// choices be told apart: -1 lists all four, 0 lists those without a group (2, 3 and 4), and 7
// lists only account 1.
TEST_F(AccountListTest, AllAndNoGroupOnBothTabs)
{
    native(QStringLiteral("insert into TBAcctRelation (AcctID, GroupID) values (1, 7)"));
    TAccountManagerFm page;
    page.resize(800, 400);
    page.show();
    ASSERT_TRUE(page.SelectKind(-1));
    EXPECT_EQ(rows(page), (std::set<int>{1, 2, 3, 4}));
    ASSERT_TRUE(page.SelectKind(2));
    EXPECT_EQ(rows(page), (std::set<int>{1, 2}));
    EXPECT_TRUE(page.grdAccounts->isColumnHidden(7));
    ASSERT_TRUE(page.SelectKind(5));
    EXPECT_FALSE(page.grdAccounts->isColumnHidden(7)); // 到期 for fixed deposits only
    accountstest::MoneyGuideTest::shot(page, QStringLiteral("AccountList"));

    page.Tabs->setCurrentIndex(1);
    // Kind 5 has just made this column visible, so changing to the group tab has to hide it again.
    EXPECT_TRUE(page.grdAccounts->isColumnHidden(7));
    ASSERT_TRUE(page.SelectGroup(-1));
    EXPECT_EQ(rows(page), (std::set<int>{1, 2, 3, 4}));
    ASSERT_TRUE(page.SelectGroup(0));
    EXPECT_EQ(rows(page), (std::set<int>{2, 3, 4}));
    ASSERT_TRUE(page.SelectGroup(7));
    EXPECT_EQ(rows(page), (std::set<int>{1}));
    EXPECT_TRUE(page.actEditAccountGroup->isEnabled());
}

TEST_F(AccountListTest, TotalsInTheBaseCurrency)
{
    // Gives account 4 a negative balance. It is the only account of kind 1, so the total under
    // that filter must equal this one amount.
    statement(4, -1234.56);
    TAccountManagerFm page;
    ASSERT_TRUE(page.SelectKind(1));
    EXPECT_EQ(page.lblTotal->text(), QStringLiteral("-1,234.56"));
    EXPECT_EQ(page.lblTotal->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(page.lblCaption->text().startsWith(QStringLiteral("余额合计折合")));
    EXPECT_EQ(page.SumList.GetBalance(4), -1234.56);
    // An account that is not in the list answers -1, not 0.
    EXPECT_EQ(page.SumList.GetBalance(99), -1);

    ASSERT_TRUE(page.SelectKind(8));
    EXPECT_EQ(page.lblTotal->text(), QStringLiteral("0.00"));
    // The label was red for the negative total a moment ago, so this also proves that the colour
    // is set back.
    EXPECT_NE(page.lblTotal->palette().color(QPalette::WindowText), QColor(Qt::red));

    ASSERT_TRUE(page.SelectKind(-1));
    // The expected total is worked out from the balance object. Each balance is converted before
    // it is added, because the accounts are in two currencies and their raw amounts have no common
    // sum.
    double own = 0;
    for (int id : {1, 2, 3, 4})
        own += AcctObjBalance->ConvertAcctSum(id, 1, AcctObjBalance->GetAcctBalance(id, true));
    EXPECT_EQ(page.lblTotal->text(), FormatAmount2n(own));
}

TEST_F(AccountListTest, ShowOptionsAreReadBackByANewPage)
{
    const QString install = folder.path() + QStringLiteral("/install");
    ASSERT_TRUE(QDir().mkpath(install + QStringLiteral("/Program")));
    // The settings object is created before the first page and lives until the end of the test, so
    // both pages work with the same stored options.
    auto settings = std::make_unique<TSettings>(true, install);
    CurrentConnection = &conn;
    {
        // The first page is destroyed at the end of this block, before the second is built. The
        // new page can therefore know the two options only from what was stored.
        TAccountManagerFm page;
        EXPECT_FALSE(page.actShowHiddenAccount->isChecked());
        page.actShowHiddenAccount->trigger();
        page.actShowWriteOffAccount->trigger();
    }
    TAccountManagerFm again;
    EXPECT_TRUE(again.actShowHiddenAccount->isChecked());
    EXPECT_TRUE(again.actShowWriteOffAccount->isChecked());
    // This option was never triggered, so it must stay off: the three are kept separately.
    EXPECT_FALSE(again.actShowFinishAccount->isChecked());
    EXPECT_FALSE(again.grdAccounts->isColumnHidden(1));
}

TEST_F(AccountListTest, WriteOffNeedsAZeroBalanceAndReopenAsksNothing)
{
    // What is left is less than a cent and would print as 0.00, yet it must still block the
    // write-off. The check works on the stored balance, not on the rounded text.
    statement(1, -999.996); // 0.004 left
    answerYes();
    TAccountManagerFm page;
    // Written-off accounts have to be listed here, or account 4 could not be selected again after
    // its write-off to be re-opened.
    page.actShowWriteOffAccount->trigger();
    ASSERT_TRUE(page.SelectAccount(1));
    page.actDisableAccount->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("账户的余额不为0，您不能注销此账户！"));
    EXPECT_EQ(value("select WriteOff from TBStdAcct where ID=1", "WriteOff"), "0");

    // Account 4 has no balance in this test, so the write-off goes through once the hook has said
    // yes.
    boxes.clear();
    ASSERT_TRUE(page.SelectAccount(4));
    page.actDisableAccount->trigger();
    EXPECT_EQ(value("select WriteOff from TBStdAcct where ID=4", "WriteOff"), "1");
    ASSERT_TRUE(page.SelectAccount(4));
    // The same action now serves the way back: for an account that is written off its caption
    // changes, and editing is blocked until the account is re-opened.
    EXPECT_EQ(page.actDisableAccount->text(), QStringLiteral("取消注销"));
    EXPECT_FALSE(page.actEditAccount->isEnabled());
    // Emptied here so that the check below covers the re-opening alone.
    boxes.clear();
    page.actDisableAccount->trigger();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(value("select WriteOff from TBStdAcct where ID=4", "WriteOff"), "0");
}

TEST_F(AccountListTest, HidingRemovesTheRowBeforeTheWarning)
{
    TAccountManagerFm page;
    ASSERT_TRUE(page.SelectAccount(2));
    // Starts as true so that the test also fails if the hook never runs.
    bool listedAtWarning = true;
    // Looks at the list while the box is still open, which is the only moment that shows whether
    // the row went before or after the warning.
    SetMessageBoxHook([&](const QString &text, const QString &caption, int flags) {
        boxes.push_back({text, caption, flags});
        listedAtWarning = rows(page).count(2) > 0;
        return IDOK;
    });
    page.actHideAccount->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("账户\"美元卡\"已被隐藏！")));
    EXPECT_FALSE(listedAtWarning);
    EXPECT_EQ(value("select HideFlag from TBStdAcct where ID=2", "HideFlag"), "1");

    // A hidden account can be selected only while hidden ones are listed. Triggering the same
    // action on it then shows it again, this time without a message.
    page.actShowHiddenAccount->trigger();
    ASSERT_TRUE(page.SelectAccount(2));
    boxes.clear();
    page.actHideAccount->trigger();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(value("select HideFlag from TBStdAcct where ID=2", "HideFlag"), "0");
}

TEST_F(AccountListTest, GroupSubmenuLeavesOneMembership)
{
    // Without any group the submenu has no entries, not even the one for no group, and its own
    // entry in the menu is hidden as well.
    native(QStringLiteral("delete from TBAcctGroup"));
    {
        TAccountManagerFm page;
        ASSERT_TRUE(page.SelectAccount(1));
        EXPECT_TRUE(page.miGroups->actions().isEmpty());
        EXPECT_FALSE(page.miGroups->menuAction()->isVisible());
    }
    native(QStringLiteral("insert into TBAcctGroup (ID, Name) values (7, '家庭'), (8, '工作')"));
    // Two memberships at once, so that choosing one group has to remove both old rows and not just
    // add or change one.
    native(QStringLiteral("insert into TBAcctRelation (AcctID, GroupID) values (1, 7), (1, 8)"));
    TAccountManagerFm page;
    ASSERT_TRUE(page.SelectAccount(1));
    QStringList captions;
    for (QAction *a : page.miGroups->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("<无账户组>"), QStringLiteral("家庭"), QStringLiteral("工作")}));
    page.GroupItemClick(8);
    EXPECT_EQ(value("select GroupID from TBAcctRelation where AcctID=1", "GroupID"), "8");
    EXPECT_EQ(count("from TBAcctRelation where AcctID=1"), 1);
    // The value -1 stands for no group: the last membership goes and no new row is written.
    page.GroupItemClick(-1);
    EXPECT_EQ(count("from TBAcctRelation where AcctID=1"), 0);
}

// A right press on Grid at At (viewport coordinates), as the mouse gives it.
void rightPress(shell::TLsBrowseGrid *Grid, const QPoint &At)
{
    QTest::mousePress(Grid->viewport(), Qt::RightButton, {}, At);
    QTest::mouseRelease(Grid->viewport(), Qt::RightButton, {}, At);
}

TEST_F(AccountListTest, TheMenuOverBlankAreaOffersNoRowCommandsAndGivesThemBack)
{
    TAccountManagerFm page;
    page.resize(900, 700);
    page.show();
    ASSERT_TRUE(page.SelectAccount(1));
    ASSERT_TRUE(page.actEditAccount->isEnabled());
    shell::TLsBrowseGrid *grid = page.grdAccounts;
    // Five pixels above the lower edge of the viewport. The page is made 700 high so that the few
    // rows do not reach that far, and the next line stops the test if they do.
    const QPoint blank(20, grid->viewport()->height() - 5);
    ASSERT_FALSE(grid->indexAt(blank).isValid()) << "the grid has blank area below its rows";

    rightPress(grid, blank);
    // The menu must open without blocking: rightPress has already returned while it is still
    // visible. A menu run modally would hold the test up inside the press.
    ASSERT_TRUE(page.pmAccount->isVisible());
    for (QAction *a : {page.actEditAccount, page.actDeleteAccount, page.actDisableAccount, page.actHideAccount})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(page.actAddAccount->isEnabled());
    EXPECT_FALSE(page.miGroups->menuAction()->isVisible());
    page.pmAccount->close();
    // Runs pending events first, so that commands given back by a queued call after the menu
    // closes are counted too.
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.actEditAccount->isEnabled()) << "the row commands come back for the tool bar";
    EXPECT_TRUE(page.actDeleteAccount->isEnabled());

    // Over the account's row the menu offers them.
    ASSERT_TRUE(page.SelectAccount(1));
    // The row's position comes from the current index, which is why the account is selected just
    // before.
    const QRect row = grid->visualRect(grid->currentIndex());
    rightPress(grid, row.center());
    ASSERT_TRUE(page.pmAccount->isVisible());
    EXPECT_TRUE(page.actEditAccount->isEnabled());
    page.pmAccount->close();
    QCoreApplication::processEvents();
}

TEST_F(AccountListTest, ADoubleClickOnAGroupOpensItsEditor)
{
    // Group 7 of the fixture.
    TAccountManagerFm page;
    page.resize(900, 700);
    page.show();
    page.Tabs->setCurrentIndex(1);
    ASSERT_TRUE(page.SelectGroup(7));
    shell::TLsBrowseGrid *grid = page.grdGroups;
    const QPoint at = grid->visualRect(grid->currentIndex()).center();
    QString opened;
    // Set up before the clicks, because the editor is modal and the double click does not return
    // until it is closed. The handler notes the class name and rejects the dialog. If none
    // appears, the name stays empty and the last check fails.
    shelltest::whenModal<QDialog>([&](QDialog *Dialog) {
        if (!Dialog)
            return;
        opened = QString::fromLatin1(Dialog->metaObject()->className());
        Dialog->reject();
    });
    // A real double click begins with an ordinary click, so the full sequence is sent.
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, QStringLiteral("TEditAccountGroupFm"));
}

TEST_F(AccountListTest, DeleteOnYesRemovesTheAccount)
{
    TAccountManagerFm page;
    ASSERT_TRUE(page.SelectAccount(1));
    page.actDeleteAccount->trigger(); // the recorder answers OK: no
    EXPECT_EQ(count("from TBStdAcct where ID=1"), 1);
    answerYes();
    // The refused attempt left account 1 selected, so the action can be triggered again without a
    // new selection.
    page.actDeleteAccount->trigger();
    EXPECT_EQ(count("from TBStdAcct where ID=1"), 0);
    EXPECT_EQ(count("from TBStatement where AcctID=1"), 0);
    EXPECT_FALSE(rows(page).count(1));
}

// The register page a controller keeps open for an account.
class RegisterPage : public TChildForm
{
public:
    QString GetTitle() override { return QStringLiteral("账户登记"); }
};

TEST_F(AccountListTest, DeleteOnYesClosesTheAccountsRegister)
{
    // Declared before the controller so that it is destroyed after it.
    QWidget client;
    TMainCtrl ctrl(nullptr, nullptr, &client);
    const QString name = pagetable::GetRegisterFormName(2);
    // A QPointer turns null when its page is deleted, which tells a freed register from one that
    // was only taken out of the cache.
    QList<QPointer<TChildForm>> made;
    pagetable::RegisterPageClass(name, [&made] {
        auto *page = new RegisterPage;
        made << page;
        return page;
    });
    // Both registers share one name and differ only in the account, so the cache has to find them
    // by name and account together.
    ASSERT_TRUE(ctrl.ShowForm(name, 1, false, 0));
    ASSERT_TRUE(ctrl.ShowForm(name, 2, false, 0));
    ASSERT_GE(ctrl.PageCache->IndexOf(name, 1, false), 0);
    {
        TAccountManagerFm page;
        ASSERT_TRUE(page.SelectAccount(1));
        page.actDeleteAccount->trigger(); // No: the register stays
        EXPECT_GE(ctrl.PageCache->IndexOf(name, 1, false), 0);
        answerYes();
        page.actDeleteAccount->trigger();
        // No table may keep a row of the account, including transactions in which it is only the
        // second side.
        EXPECT_EQ(rowsOf(1), QStringLiteral("from TBStdAcct where ID=1: 0\nfrom TBAcctDetail where AcctID=1: 0\n"
                                            "from TBAcctState where AcctID=1: 0\nfrom TBAcctRelation where AcctID=1: 0\n"
                                            "from TBStatement where AcctID=1: 0\n"
                                            "from TBTransaction where AcctNo1=1 or AcctNo2=1: 0\n"));
        EXPECT_EQ(ctrl.PageCache->IndexOf(name, 1, false), -1);
        EXPECT_GE(ctrl.PageCache->IndexOf(name, 2, false), 0) << "another account's register stays";
    }
    ASSERT_EQ(made.size(), 2);
    EXPECT_TRUE(made[0].isNull()) << "the closed register is freed";
    // The registration outlives this test while its factory refers to the local list, so it is
    // withdrawn before the list goes.
    pagetable::RegisterPageClass(name, nullptr);
}

// An amount on half a cent, saved as an income or expense of the cash account "老账户" (the only
// account of its kind): its row and the list's total print it half away from zero.
class AccountListHalfCentTest : public AccountListTest, public ::testing::WithParamInterface<halfcent::Case>
{};

TEST_P(AccountListHalfCentTest, TheBalanceAndTheTotalRoundTheExactDecimal)
{
    const halfcent::Case &c = GetParam();
    TIncExp t;
    // The sum is always saved as a positive number. The category decides whether it raises or
    // lowers the balance, so the sign of the case only picks the category.
    t.SetCategory(c.amount > 0 ? 109 : 111); // 意外来钱, 早午晚餐
    t.SetAcctID(4);
    t.SetSum(Currency::fromDouble(std::abs(c.amount)));
    t.SetTransDate(jetdate::encodeDate(2026, 12, 2));
    ASSERT_TRUE(t.Save()) << logText().toStdString();

    TAccountManagerFm page;
    page.resize(800, 400);
    page.show();
    ASSERT_TRUE(page.SelectKind(1));
    ASSERT_TRUE(page.SelectAccount(4));
    const QModelIndex row = page.grdAccounts->currentIndex();
    // The text is taken from the cell delegate, since that is what the grid paints, and column 6
    // holds the balance. The cast relies on the page having installed a TAcctCellDelegate on this
    // grid.
    const QString shown =
        static_cast<acctlist::TAcctCellDelegate *>(page.grdAccounts->itemDelegate())->CellText(row.siblingAtColumn(6));
    EXPECT_EQ(shown, QString::fromLatin1(c.balance));
    EXPECT_EQ(page.lblTotal->text(), QString::fromLatin1(c.balance));
}

// Each case becomes a test of its own. GoogleTest needs the names from CaseName to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Amounts, AccountListHalfCentTest, ::testing::ValuesIn(halfcent::Cases),
                         [](const ::testing::TestParamInfo<halfcent::Case> &Info) { return halfcent::CaseName(Info.param); });

} // namespace
} // namespace account_list_test
