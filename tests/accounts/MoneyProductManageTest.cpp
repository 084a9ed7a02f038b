// The wealth-product page on a template book with two products: the rate in percent, the attribute
// panel stored on edit (dates, term, rate, owner, password), the totals over every product's
// transactions, the redemption and maturity dialogs, delete, write-off and hide.
#include "MoneyGuideFixture.h"

#include "AccountList.h"
#include "AcctListCommands.h"
#include "LsBrowseGrid.h"
#include "LsGridModel.h"
#include "MoneyProductManage.h"
#include "tvInspector.h"

#include "AcctObjBalance.h"
#include "TransDlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <set>

namespace money_product_manage_test {

namespace {

using accountstest::MoneyGuideTest;
using Row = TMoneyProductManagefm::Row;

// Puts two products into the template book before each test and offers helpers that drive the page
// as a user would. The helpers work on the live page: cell() and SelectProduct move its selection,
// rows() moves its cursor, and edit() and typeSecret() make it save. The order of calls in a test
// therefore matters.
class MoneyProductTest : public MoneyGuideTest
{
protected:
    void SetUp() override
    {
        MoneyGuideTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the inserts would run against a book that may not be open.
        if (HasFatalFailure())
            return;
        // Type 15 marks an account as a wealth product; the tests count and delete products by it.
        native(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType) values "
                              "(20, '稳健理财', 15, 1), (21, '第二产品', 15, 1)"));
        // Yrate holds the percentage times 10000, so 35000 is 3.5 %. The end amounts follow from
        // it: 10000 * 3.5 % * 6/12 = 175 gives 10175, and 2000 * 2 % * 6/12 = 20 gives 2020. Dates
        // are day numbers: 38807 is 2006-03-31 and 38990 is 2006-09-30, six months later.
        native(QStringLiteral("insert into TBDepositAcct (AcctID, type, term, InitSum, EndAmount, BeginDate, EndDate, "
                              "Yrate, TaxDeduct, RemindFlag) values (20, 0, 6, 10000, 10175, 38807, 38990, 35000, 0, 1), "
                              "(21, 0, 6, 2000, 2020, 38960, 39141, 20000, 0, 0)"));
        native(QStringLiteral("insert into TBAcctDetail (AcctID, AcctNo, Note) values (20, 'HT-1', '备注一'), "
                              "(21, 'HT-2', '')"));
    }
    // Collects the ids the grid lists by walking its own dataset. A set ignores order and would
    // also hide a product listed twice.
    static std::set<int> rows(TMoneyProductManagefm &Page)
    {
        std::set<int> ids;
        jet::DataSet *set = Page.grdProducts->DataSet();
        for (set->First(); !set->Eof(); set->Next())
            ids.insert(set->FieldByName(u"AcctID")->AsInteger());
        // The cursor goes back to the first record, not to where it stood, so a test that needs a
        // certain product selects it after this call.
        set->First();
        return ids;
    }
    // Returns the text as the grid's delegate formats it, not the raw field. Selecting the product
    // is a lasting side effect: the page stays on Id afterwards.
    static QString cell(TMoneyProductManagefm &Page, int Id, int Column)
    {
        EXPECT_TRUE(Page.SelectProduct(Id));
        const QModelIndex at = Page.grdProducts->currentIndex().siblingAtColumn(Column);
        return static_cast<acctlist::TAcctCellDelegate *>(Page.grdProducts->itemDelegate())->CellText(at);
    }
    static QString attr(TMoneyProductManagefm &Page, Row R) { return Page.AttrRow(R)->text(TtvInspector::ColValue); }
    // An edit of the panel, as the user's: the row's text changes and the page stores it.
    static void edit(TMoneyProductManagefm &Page, Row R, const QString &Text)
    {
        // A tree item ignores a write of the text it already holds, so Text must differ from the
        // row's current value or no change signal reaches the page and nothing is saved.
        Page.AttrRow(R)->setText(TtvInspector::ColValue, Text);
    }
    // Types into the password row as its blind editor does: the typed secret goes to the row's
    // own role and the row shows only the mask.
    static void typeSecret(TMoneyProductManagefm &Page, const QString &Text)
    {
        QTreeWidgetItem *row = Page.AttrRow(Row::rPassword);
        {
            // Two roles change here, and each would signal on its own. Blocking them keeps the
            // page from saving a half-written row; the block must end before the emit below, which
            // would otherwise be swallowed too.
            const QSignalBlocker quiet(Page.Inspector);
            row->setData(TtvInspector::ColValue, TtvInspector::SecretRole, Text);
            row->setText(TtvInspector::ColValue, Text.isEmpty() ? QString() : TtvInspector::Mask);
        }
        // Sent by hand, exactly once, after both the secret and the mask are in place.
        emit Page.Inspector->itemChanged(row, TtvInspector::ColValue);
    }
    // One transaction of kind 59 on Acct with its statement line and the income Sum1 + Sum2.
    void transaction(int Id, int Acct, double Sum1, double Sum2)
    {
        native(QStringLiteral("insert into TBTransaction (ID, TransType, TDate, AcctNo1, AcctNo2, Sum1, Sum2) values "
                              "(%1, 59, 39000, %2, 1, %3, %4)")
                   .arg(Id)
                   .arg(Acct)
                   .arg(Sum1, 0, 'f', 4)
                   .arg(Sum2, 0, 'f', 4));
        native(QStringLiteral("insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
                              "values (%1, %2, 0, 1, %3, 39000)")
                   .arg(Id)
                   .arg(Acct)
                   .arg(-Sum1, 0, 'f', 4));
    }
    // Makes every later message box return Reply without being shown, while still recording it in
    // boxes for the test to check.
    void answer(int Reply)
    {
        SetMessageBoxHook([this, Reply](const QString &text, const QString &caption, int flags) {
            boxes.push_back({text, caption, flags});
            return Reply;
        });
    }
};

TEST_F(MoneyProductTest, TheStoredRateShowsInPercent)
{
    TMoneyProductManagefm page;
    page.resize(1000, 560);
    page.show();
    // Must come before the selection below, because rows() leaves the cursor on the first record.
    EXPECT_EQ(rows(page), (std::set<int>{20, 21}));
    EXPECT_EQ(cell(page, 20, 10), QStringLiteral("3.5"));
    EXPECT_EQ(cell(page, 20, 5), QStringLiteral("10,000.00"));
    EXPECT_EQ(cell(page, 20, 7), QStringLiteral("2006-03-31"));
    ASSERT_TRUE(page.SelectProduct(20));
    EXPECT_EQ(attr(page, Row::rRate), QStringLiteral("3.5"));
    EXPECT_EQ(attr(page, Row::rName), QStringLiteral("稳健理财"));
    EXPECT_EQ(attr(page, Row::rBeginDate), QStringLiteral("2006-03-31"));
    EXPECT_EQ(attr(page, Row::rTerm), QStringLiteral("6"));
    EXPECT_EQ(attr(page, Row::rAcctNo), QStringLiteral("HT-1"));
    EXPECT_EQ(attr(page, Row::rOwner), QStringLiteral("无"));
    EXPECT_EQ(attr(page, Row::rTaxDeduct), QStringLiteral("否"));
    EXPECT_EQ(attr(page, Row::rRemind), QStringLiteral("是"));
    EXPECT_TRUE(page.AttrRow(Row::rCardNo)->isHidden());
    EXPECT_FALSE(page.AttrRow(Row::rRemind)->isHidden());
    EXPECT_TRUE(page.grdProducts->isColumnHidden(6)) << "状态 is never shown";
    MoneyGuideTest::shot(page, QStringLiteral("MoneyProductManage"));
}

// One edit of product 20 and the row expected afterwards. begin and end are day numbers as stored,
// and text is UTF-8. The name becomes part of the test's name, so it must be unique and hold no
// spaces or dashes.
struct DateCase
{
    const char *name;
    Row row;
    const char *text;
    double begin, end;
    int term;
};

// Joins the product fixture with the parameter interface, so that TEST_P bodies can use the same
// helpers as the plain tests.
class MoneyProductDates : public MoneyProductTest, public ::testing::WithParamInterface<DateCase>
{
};

TEST_P(MoneyProductDates, TheEndDateFollowsPurchaseDateAndTerm)
{
    const DateCase &c = GetParam();
    TMoneyProductManagefm page;
    ASSERT_TRUE(page.SelectProduct(20));
    edit(page, c.row, QString::fromUtf8(c.text));
    EXPECT_EQ(stored("select BeginDate from TBDepositAcct where AcctID=20"), c.begin);
    EXPECT_EQ(stored("select EndDate from TBDepositAcct where AcctID=20"), c.end);
    EXPECT_EQ(stored("select term from TBDepositAcct where AcctID=20"), c.term);
    // Saving writes back more than the edited row, so the rate must survive the trip from 35000 to
    // the shown 3.5 and back.
    EXPECT_EQ(stored("select Yrate from TBDepositAcct where AcctID=20"), 35000) << "the rate is kept";
}

// The first case changes the term: 2006-03-31 plus 12 months is 2007-03-31, day 39172. The second
// moves the purchase to 2006-08-31, day 38960; six months on there is no 31 February, so the end
// falls back to 2007-02-28, day 39141.
INSTANTIATE_TEST_SUITE_P(Edits, MoneyProductDates,
                         ::testing::Values(DateCase{"TermSixToTwelve", Row::rTerm, "12", 38807, 39172, 12},
                                           DateCase{"MonthEndToShorterMonth", Row::rBeginDate, "2006-08-31", 38960,
                                                    39141, 6}),
                         [](const auto &Info) { return std::string(Info.param.name); });

TEST_F(MoneyProductTest, TheRateEditIsStoredAsTheWizardStoresIt)
{
    TMoneyProductManagefm page;
    ASSERT_TRUE(page.SelectProduct(20));
    edit(page, Row::rRate, QStringLiteral("4.2"));
    // 4.2 % times 10000. A rate stored as 4.2 or 420 would fail here, even if the panel showed it
    // back unchanged.
    EXPECT_EQ(stored("select Yrate from TBDepositAcct where AcctID=20"), 42000);
    // A save reloads the page, so the product is selected again before the panel and the grid are
    // read.
    ASSERT_TRUE(page.SelectProduct(20));
    EXPECT_EQ(attr(page, Row::rRate), QStringLiteral("4.2"));
    EXPECT_EQ(cell(page, 20, 10), QStringLiteral("4.2"));
}

TEST_F(MoneyProductTest, AnUnreadableEditStoresNothing)
{
    TMoneyProductManagefm page;
    ASSERT_TRUE(page.SelectProduct(20));
    // One bad text for each kind of parsing: a number in Chinese numerals, a date the calendar
    // lacks, and letters for a rate. The rows are not reset between passes, so the later edits run
    // while the earlier bad texts still stand in the panel.
    for (auto [row, text] : {std::pair{Row::rTerm, "十二"}, std::pair{Row::rBeginDate, "2006-02-30"},
                             std::pair{Row::rRate, "abc"}}) {
        edit(page, row, QString::fromUtf8(text));
        EXPECT_EQ(attr(page, row), QString::fromUtf8(text)) << "kept until the next reload";
    }
    // Checked once after all three edits: the stored values must still be those from SetUp.
    EXPECT_EQ(stored("select term from TBDepositAcct where AcctID=20"), 6);
    EXPECT_EQ(stored("select BeginDate from TBDepositAcct where AcctID=20"), 38807);
    EXPECT_EQ(stored("select Yrate from TBDepositAcct where AcctID=20"), 35000);
}

TEST_F(MoneyProductTest, AfterAnEditTheFirstProductIsShown)
{
    TMoneyProductManagefm page;
    // Product 21 is chosen because it is not the first. With product 20, a page that stayed on the
    // edited product would pass as well.
    ASSERT_TRUE(page.SelectProduct(21));
    EXPECT_EQ(attr(page, Row::rName), QStringLiteral("第二产品"));
    edit(page, Row::rNote, QStringLiteral("到期转活期"));
    EXPECT_EQ(value("select Note from TBAcctDetail where AcctID=21", "Note"), QStringLiteral("到期转活期"));
    // The note went to product 21, yet the panel now holds product 20. Code that edits twice in a
    // row must select its product again, or the second edit lands on the first one.
    EXPECT_EQ(page.LoadedAcctId(), 20);
    EXPECT_EQ(attr(page, Row::rName), QStringLiteral("稳健理财"));
    EXPECT_EQ(attr(page, Row::rNote), QStringLiteral("备注一"));
}

TEST_F(MoneyProductTest, TheOwnerIsPickedFromTheFamily)
{
    TMoneyProductManagefm page;
    ASSERT_TRUE(page.SelectProduct(20));
    auto *combo = qobject_cast<QComboBox *>(page.Inspector->itemWidget(page.AttrRow(Row::rOwner), TtvInspector::ColValue));
    ASSERT_NE(combo, nullptr);
    // The entry for no owner plus the one family member in the template book.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("无"));
    combo->setCurrentIndex(1);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it itself to make the page store the owner.
    emit combo->activated(1);
    // The table keeps the member's id, while the panel shows the name.
    EXPECT_EQ(value("select Owner from TBStdAcct where ID=20", "Owner"), "100");
    EXPECT_EQ(attr(page, Row::rOwner), QStringLiteral("张三"));
}

TEST_F(MoneyProductTest, ThePasswordRowShowsOnlyAMask)
{
    TMoneyProductManagefm page;
    ASSERT_TRUE(page.SelectProduct(20));
    EXPECT_EQ(attr(page, Row::rPassword), QString()) << "none kept";
    typeSecret(page, QStringLiteral("s3cret"));
    EXPECT_EQ(attr(page, Row::rPassword), TMoneyProductManagefm::PasswordMask);
    // The password goes to the secret store, and the Password column of the book stays empty. The
    // size is asserted first because the next line reads the first entry.
    ASSERT_EQ(secrets.secrets.size(), 1);
    EXPECT_EQ(secrets.secrets.cbegin().value(), QStringLiteral("s3cret"));
    EXPECT_EQ(value("select Password from TBAcctDetail where AcctID=20", "Password"), QString());

    // Saving another row also saves the password row, which now holds nothing but the mask. If the
    // mask were taken as typed text, it would overwrite the real password.
    edit(page, Row::rContact, QStringLiteral("李经理")); // the mask stands for the kept password
    EXPECT_EQ(secrets.secrets.cbegin().value(), QStringLiteral("s3cret"));
    typeSecret(page, QString());
    EXPECT_TRUE(secrets.secrets.isEmpty()) << "an emptied row forgets the password";
}

// A refused save leaves the typed password hidden, and an emptied name is refused with a message.
TEST_F(MoneyProductTest, AnEmptiedNameIsRefusedAndATypedPasswordNeverShows)
{
    TMoneyProductManagefm page;
    ASSERT_TRUE(page.SelectProduct(20));
    EXPECT_EQ(TtvInspector::RowKind(page.AttrRow(Row::rPassword)), TtvInspector::rkMask);
    {
        // The name is emptied silently, so no save starts yet. The password typed next triggers
        // it, and the whole panel is then refused because of the name.
        const QSignalBlocker quiet(page.Inspector);
        page.AttrRow(Row::rName)->setText(TtvInspector::ColValue, QString());
    }
    boxes.clear();
    typeSecret(page, QStringLiteral("s3cret"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("账户名称不能为空！"));
    EXPECT_EQ(value("select Name from TBStdAcct where ID=20", "Name"), QStringLiteral("稳健理财"));
    // The refusal must come before the password is stored; otherwise a rejected save would still
    // leave a secret behind.
    EXPECT_TRUE(secrets.secrets.isEmpty());
    EXPECT_EQ(attr(page, Row::rPassword), TtvInspector::Mask) << "the typed password is never shown";

    boxes.clear();
    // A name made only of a space counts as empty. It also differs from the empty text already in
    // the row, so the change signal is sent.
    edit(page, Row::rName, QStringLiteral(" "));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(value("select Name from TBStdAcct where ID=20", "Name"), QStringLiteral("稳健理财"));
}

TEST_F(MoneyProductTest, TheIncomeTotalCountsEveryProduct)
{
    // Three products the grid leaves out, each for its own reason: 22 is hidden, 23 is written
    // off, and 24 is marked finished by the update below.
    native(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, WriteOff) values "
                          "(22, '隐藏的', 15, 1, 1, 0), (23, '注销的', 15, 1, 0, 1), (24, '到期的', 15, 1, 0, 0)"));
    exec(QStringLiteral("update TBStdAcct set Finished=true where ID=24"));
    native(QStringLiteral("insert into TBDepositAcct (AcctID, type, term, InitSum, BeginDate, EndDate, Yrate) values "
                          "(22, 0, 6, 100, 38807, 38990, 0), (23, 0, 6, 100, 38807, 38990, 0), "
                          "(24, 0, 6, 100, 38807, 38990, 0)"));
    transaction(70, 20, -1000, 1012.5);
    transaction(71, 22, -100, 101.25);
    transaction(72, 23, -100, 100.01);
    transaction(73, 24, -100, 103);
    TMoneyProductManagefm page;
    EXPECT_EQ(rows(page), (std::set<int>{20, 21}));
    // All four transactions are listed, including the three whose products are missing from the
    // grid.
    EXPECT_EQ(page.grdTrans->GridModel()->rowCount(), 4);
    // The single incomes are 1012.5 - 1000, 101.25 - 100, 100.01 - 100 and 103 - 100, together
    // 16.76. Every amount differs, so the total shows which product was left out if one is.
    EXPECT_DOUBLE_EQ(page.IncomeTotal, 12.5 + 1.25 + 0.01 + 3);
    EXPECT_EQ(page.lblIncome->text(), QStringLiteral("16.76"));
    EXPECT_TRUE(page.lblIncomeCaption->text().startsWith(QStringLiteral("理财产品总收益折合")));
    // Unlike the income, the held amount is expected to cover only the two listed products.
    const double held = AcctObjBalance->GetAcctBalance(20, true) + AcctObjBalance->GetAcctBalance(21, true);
    EXPECT_EQ(page.lblHeld->text(), FormatAmount2n(held));
}

TEST_F(MoneyProductTest, RedemptionAndMaturityOpenTheirDialogs)
{
    struct Seen
    {
        QString title;
        int acct;
    };
    QList<Seen> seen;
    // Must be called before the click. The click blocks in the dialog's own event loop, and the
    // zero timer fires inside that loop, notes the title and the account, and closes the dialog.
    // Without it the test would hang.
    const auto watch = [&] {
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TTransDlgFm *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            seen << Seen{dialog->windowTitle(), dialog->DefAcctId};
            dialog->reject();
        });
    };
    {
        // This page is gone before the products are deleted, so the second page is built on the
        // book without any.
        TMoneyProductManagefm page;
        ASSERT_TRUE(page.SelectProduct(21));
        watch();
        page.btnRedeem->click();
        watch();
        page.btnMature->click();
    }
    native(QStringLiteral("delete from TBStdAcct where AcctType=15"));
    TMoneyProductManagefm empty;
    EXPECT_EQ(empty.lblHeld->text(), QStringLiteral("0.00"));
    EXPECT_EQ(empty.lblIncome->text(), QStringLiteral("0.00"));
    watch();
    // With no product to select, the dialog still opens, and its default account is 0.
    empty.btnMature->click();
    // Three clicks must have opened three dialogs; the indexed reads below rely on that.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].acct, 21);
    EXPECT_TRUE(seen[0].title.contains(QStringLiteral("赎回"))) << seen[0].title.toStdString();
    EXPECT_EQ(seen[1].acct, 21);
    EXPECT_TRUE(seen[1].title.contains(QStringLiteral("到期"))) << seen[1].title.toStdString();
    EXPECT_EQ(seen[2].acct, 0);
}

TEST_F(MoneyProductTest, DeleteWriteOffAndHideActOnTheSelectedProduct)
{
    transaction(70, 20, -1000, 1000);
    // The balance object is built anew after the direct insert, so that it starts with the
    // statement line of 1000 already in the book.
    FreeAcctObjBalance();
    InitAcctObjBalance();
    answer(IDYES);
    TMoneyProductManagefm page;
    ASSERT_TRUE(page.SelectProduct(20));
    // Product 20 now has a balance of 1000, so the write-off is refused although the hook answers
    // yes to everything.
    page.actDisable->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("账户的余额不为0，您不能注销此账户！"));

    boxes.clear();
    // Product 21 has no statement line, so its balance is 0 and the write-off goes through.
    ASSERT_TRUE(page.SelectProduct(21));
    page.actDisable->trigger();
    EXPECT_EQ(value("select WriteOff from TBStdAcct where ID=21", "WriteOff"), "1");
    EXPECT_EQ(rows(page), (std::set<int>{20}));

    boxes.clear();
    ASSERT_TRUE(page.SelectProduct(20));
    page.actHide->trigger();
    EXPECT_EQ(value("select HideFlag from TBStdAcct where ID=20", "HideFlag"), "1");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("账户\"稳健理财\"已被隐藏！")));
    EXPECT_TRUE(rows(page).empty());
    // Hiding the last listed product empties the panel too; 0 stands for no product loaded.
    EXPECT_EQ(page.LoadedAcctId(), 0);
    page.actDelete->trigger(); // nothing selected: nothing happens
    // The hidden and the written-off product are both still in the book; they only left the grid.
    EXPECT_EQ(count("from TBStdAcct where AcctType=15"), 2);

    // Brings product 20 back into the grid, where it can be selected and deleted.
    page.actShowHiddenAccount->trigger();
    ASSERT_TRUE(page.SelectProduct(20));
    boxes.clear();
    // Uses the link in place of the delete action. The account, its deposit row and its statement
    // lines must all go, so that no rows are left pointing to a missing account.
    emit page.lblDeleteAcct->linkActivated(QStringLiteral("#"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("删除账户将会根除与此账户相关的所有资料")));
    EXPECT_EQ(count("from TBStdAcct where ID=20"), 0);
    EXPECT_EQ(count("from TBDepositAcct where AcctID=20"), 0);
    EXPECT_EQ(count("from TBStatement where AcctID=20"), 0);
}

} // namespace
} // namespace money_product_manage_test
