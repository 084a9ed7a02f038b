/*
 * Runs the cash, current, cheque and foreign exchange account wizards on MoneyGuideTest's book and
 * checks both their pages and what they save. A test makes a wizard with make, then drive executes
 * it and runs the steps once the dialog is up, closing it afterwards if it is still open. A save
 * is checked in the tables and, in several tests, in the balance cache, the account dictionary and
 * the navigation notices too. A refused or cancelled run must return 0 and leave the book
 * unchanged; stillOpen tells the two apart.
 */
#include "MoneyGuideFixture.h"

#include "AccountSetup.h"
#include "MainCtrl.h"
#include "UMoneyGuide.h"
#include "UNewCashAcct.h"
#include "UNewCheckAcct.h"
#include "UNewCurrentAcct.h"
#include "UNewExchangeAcct.h"

#include "AcctObjBalance.h"
#include "IniUnt.h"
#include "JetDate.h"
#include "SettingUT.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace money_guides_test {

using namespace accountstest;

namespace {

// Registers the wizards on each call because the fixture's TearDown clears the registrations of
// kinds 1 to 19, so none can be relied on from an earlier test. The caller owns the result, which
// is null for a kind without a wizard.
std::unique_ptr<TAcctGuideMain> make(int Kind)
{
    RegisterMoneyGuides();
    return std::unique_ptr<TAcctGuideMain>(TAcctGuideMain::CreateGuide(Kind));
}

} // namespace

TEST_F(MoneyGuideTest, TheFactoryMakesTheFourMoneyWizards)
{
    struct Case
    {
        int kind;
        const char *caption;
        const char *pages;
    };
    // The page names are joined in notebook order, so a page that is moved fails the test just as
    // a missing one does.
    const Case cases[] = {{1, "新建现金账户", "P1,P2"},
                          {2, "新建活期账户", "P1,P2"},
                          {4, "新建支票账户", "One,Two,Last"},
                          {12, "新建外汇交易账户", "One,Two"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        auto guide = make(c.kind);
        ASSERT_NE(guide, nullptr);
        EXPECT_EQ(guide->windowTitle(), QString::fromUtf8(c.caption));
        auto *book = guide->findChild<QStackedWidget *>(QStringLiteral("Notebook1"));
        ASSERT_NE(book, nullptr);
        QStringList pages;
        for (int i = 0; i < book->count(); ++i)
            pages << book->widget(i)->objectName();
        EXPECT_EQ(pages.join(QLatin1Char(',')), QString::fromUtf8(c.pages));
    }
    // 3 and 5 lie between registered kinds, 0 and 20 outside the range that TearDown clears; all
    // four must give null.
    for (int kind : {0, 3, 5, 20})
        EXPECT_EQ(make(kind), nullptr) << kind;
}

// Checks the defaults first, then saves a changed owner, description, date and balance, and
// follows the account into the book, the cache and the dictionary.
TEST_F(MoneyGuideTest, CashWithItsDefaultsBooksItsOpeningBalanceAsAnAdjustment)
{
    auto guide = make(1);
    const TDateTime today = jetdate::today();
    const int id = drive(*guide, 0, [&] {
        EXPECT_EQ(edit(*guide, "edtAcctName")->text(), QStringLiteral("我的现金"));
        EXPECT_EQ(drop(*guide, "edtCurrType")->Key(), 1);
        EXPECT_TRUE(drop(*guide, "edtCurrType")->text().startsWith(QStringLiteral("人民币")));
        EXPECT_EQ(drop(*guide, "edtOwner")->Key(), 0);
        EXPECT_TRUE(itemTexts(drop(*guide, "edtOwner")).contains(QStringLiteral("张三")));
        EXPECT_EQ(date(*guide, "edtOpenDate")->Date(), today);
        EXPECT_EQ(amount(*guide, "edtOpenBalance")->text(), QStringLiteral("0.00"));
        drop(*guide, "edtOwner")->SetKey(100);
        edit(*guide, "edtDescription")->setText(QStringLiteral("零用"));
        shot(*guide, QStringLiteral("NewCash-P1"));
        next(*guide);
        // A negative opening balance is valid and keeps its sign: -12.5 is expected both in the
        // statement and in the cached balance.
        amount(*guide, "edtOpenBalance")->setText(QStringLiteral("-12.5"));
        date(*guide, "edtOpenDate")->SetDate(jetdate::encodeDate(2024, 3, 5));
        shot(*guide, QStringLiteral("NewCash-P2"));
        next(*guide);
    });
    // Lets queued events be delivered before navNotices is compared with 1 below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(stillOpen);
    ASSERT_GT(id, 0);
    EXPECT_EQ(id, acctID(QStringLiteral("我的现金")));
    // Here & joins the columns into one text. In SQLite's own SQL it is a bitwise operator, so a
    // query written like this one cannot be passed to stored().
    EXPECT_EQ(value(QStringLiteral("select AcctType & \"|\" & CurrType & \"|\" & Owner & \"|\" & Description as R "
                                   "from TBStdAcct where ID=%1").arg(id),
                    QStringLiteral("R")),
              QStringLiteral("1|1|100|零用"));
    EXPECT_EQ(value(QStringLiteral("select TransType & \"|\" & Description & \"|\" & PersonID as R from TBTransaction "
                                   "where AcctNo1=%1").arg(id),
                    QStringLiteral("R")),
              QStringLiteral("0|新开户[我的现金]|100"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select Amount from TBStatement where AcctID=%1").arg(id), QStringLiteral("Amount")).toDouble(), -12.5);
    // Read with stored() because the comparison is between day counts, not between formatted
    // dates.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("select TransDate from TBStatement where AcctID=%1").arg(id)),
                     jetdate::encodeDate(2024, 3, 5));
    // The save must also bring the running program up to date: the new balance is in the cache,
    // the account is in the dictionary, and the main window has been told once.
    EXPECT_DOUBLE_EQ(AcctObjBalance->GetAcctBalance(id, true), -12.5);
    EXPECT_GE(DicTables->GetAcctTable()->IndexOfID(id), 0);
    EXPECT_EQ(navNotices, 1);
    EXPECT_TRUE(boxes.empty());
}

// Each case spoils one field of a wizard that is otherwise left at its defaults, presses on to the
// end and expects one warning, the page with the fault and the focus on the faulty field.
TEST_F(MoneyGuideTest, ValidationNamesTheFaultWithEachWizardsOwnTextAndPage)
{
    struct Case
    {
        int kind, mode;
        const char *what;
        std::function<void(TAcctGuideMain &)> spoil;
        const char *text;
        int page; // after the refused finish
        const char *focus;
    };
    // The returned function keeps just the two pointers, which is enough because the names and
    // texts passed in are string literals and live as long as the program.
    auto name = [](const char *Edit, const char *Text) {
        return [Edit, Text](TAcctGuideMain &G) { edit(G, Edit)->setText(QString::fromUtf8(Text)); };
    };
    auto noCurrency = [](const char *Drop) { return [Drop](TAcctGuideMain &G) { drop(G, Drop)->SetKey(-1); }; };
    // The texts are compared whole, and the cash wizard's have no closing exclamation mark while
    // the others' do. The cheque cases run in mode 1, where the fields edited are those of the
    // last page, hence page 2. The name with blanks around it shows that names are trimmed before
    // they are compared with the existing ones.
    const Case cases[] = {
        {1, 0, "cash blank name", name("edtAcctName", "   "), "账户名称不能为空", 0, "edtAcctName"},
        {1, 0, "cash taken name", name("edtAcctName", "老账户"), "已有相同名称账户", 0, "edtAcctName"},
        {1, 0, "cash taken name with blanks", name("edtAcctName", " 老账户 "), "已有相同名称账户", 0, "edtAcctName"},
        {1, 0, "cash no currency", noCurrency("edtCurrType"), "请选择币种", 0, "edtCurrType"},
        {1, 0, "cash no open date", [](TAcctGuideMain &G) { date(G, "edtOpenDate")->SetDate(0); }, "请选择开户日期", 1,
         "edtOpenDate"},
        {2, 0, "current blank name", name("edtAcctName", ""), "账户名称不能为空！", 0, "edtAcctName"},
        {2, 0, "current taken name", name("edtAcctName", "工资卡"), "已有相同名称账户！", 0, "edtAcctName"},
        {2, 0, "current no currency", noCurrency("edtCurrType"), "请选择币种！", 0, "edtCurrType"},
        {4, 1, "cheque blank name", name("edtAcctName", " "), "账户名称不能为空！", 2, "edtAcctName"},
        {4, 1, "cheque taken name", name("edtAcctName", "美元卡"), "已有相同名称账户！", 2, "edtAcctName"},
        {4, 1, "cheque no currency", noCurrency("edtCurrType"), "请选择币种！", 2, "edtCurrType"},
        {12, 0, "exchange blank name", name("edtAcctName", ""), "账户名称不能为空！", 0, "edtAcctName"},
        {12, 0, "exchange taken name", name("edtAcctName", "老账户"), "已有相同名称账户！", 0, "edtAcctName"},
        {12, 0, "exchange no currency", noCurrency("edtCurrType"), "请选择币种！", 0, "edtCurrType"},
    };
    // The fixture's accounts have IDs 1 to 4, so 5 is the one a new account would get. Counting
    // its rows in the other tables reveals a save that was undone only in part.
    const QString before = rowsOf(5) + QString::number(count(QStringLiteral("from TBStdAcct")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        auto guide = make(c.kind);
        int page = -1;
        QWidget *focused = nullptr;
        // Page and focus are read within the steps, since drive rejects a dialog that is still
        // open as soon as they return.
        const int id = drive(*guide, c.mode, [&] {
            c.spoil(*guide);
            // finish presses next until the last page is reached, so it would not end if an
            // earlier page refused to move on. The faults must therefore be reported at the final
            // press, after which the wizard turns back: a blank cash name is refused from page 1
            // and shown on page 0.
            finish(*guide);
            page = guide->WizardCtrl()->PageIndex();
            focused = guide->focusWidget();
        });
        EXPECT_EQ(id, 0);
        EXPECT_TRUE(stillOpen);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QString::fromUtf8(c.text));
        EXPECT_TRUE(boxes[0].flags & MB_ICONWARNING);
        EXPECT_EQ(page, c.page);
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->objectName(), QString::fromLatin1(c.focus));
    }
    EXPECT_EQ(rowsOf(5) + QString::number(count(QStringLiteral("from TBStdAcct"))), before);
}

// A typed opening balance or open date that is no value of the book is refused by name on its
// page, with the focus on it, and nothing is stored (no balance of +-922 trillion).
TEST_F(MoneyGuideTest, BadOpeningBalancesAndDatesAreRefusedOnTheirPage)
{
    struct Case
    {
        const char *field;
        const char *typed;
        // The %1 is filled with the label of the field when the texts are compared.
        const char *text;
    };
    // 1e309 is too large for a double and so counts as infinite, not as a number. The 20-digit
    // value is a finite number and fails on the range instead. 0.001 and -247.435 both have a
    // third decimal. 2024 is a leap year, but its February still ends on the 29th.
    const Case cases[] = {
        {"edtOpenBalance", "inf", "%1必须是数字，请重新输入。"},
        {"edtOpenBalance", "-inf", "%1必须是数字，请重新输入。"},
        {"edtOpenBalance", "1e309", "%1必须是数字，请重新输入。"},
        {"edtOpenBalance", "abc", "%1必须是数字，请重新输入。"},
        {"edtOpenBalance", "12a", "%1必须是数字，请重新输入。"},
        {"edtOpenBalance", "12345678901234567890", "%1超出了允许的范围（绝对值不能超过 999,999,999,999.99）。"},
        {"edtOpenBalance", "0.001", "%1只能精确到分（最多两位小数），请重新输入。"},
        {"edtOpenBalance", "-247.435", "%1只能精确到分（最多两位小数），请重新输入。"},
        {"edtOpenDate", "2024-02-30", "%1“2024-02-30”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。"},
    };
    const QString before = rowsOf(5) + QString::number(count(QStringLiteral("from TBStdAcct")));
    // Both wizards go through all nine cases, 18 runs in all.
    for (int kind : {1, 2}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.typed) + " kind " + std::to_string(kind));
            boxes.clear();
            auto guide = make(kind);
            bool onItsPage = false;
            QWidget *focused = nullptr;
            const int id = drive(*guide, 0, [&] {
                edit(*guide, "edtAcctName")->setText(QStringLiteral("新账户"));
                // Looked up as a plain line edit so that the raw text goes in as if typed; SetDate
                // takes a date value and could not carry "2024-02-30".
                QLineEdit *field = w<QLineEdit>(*guide, c.field);
                field->setText(QString::fromLatin1(c.typed));
                finish(*guide);
                onItsPage = guide->WizardCtrl()->NoteBook()->currentWidget()->isAncestorOf(field);
                focused = guide->focusWidget();
            });
            EXPECT_EQ(id, 0);
            EXPECT_TRUE(stillOpen);
            ASSERT_EQ(boxes.size(), 1u);
            // The field is named by its label: the wizards call the balance differently.
            const QString label = QLatin1String(c.field) == QLatin1String("edtOpenDate") ? QStringLiteral("开户日期")
                                  : kind == 1                                              ? QStringLiteral("开户金额")
                                                                                           : QStringLiteral("开户余额");
            EXPECT_EQ(boxes[0].text, QString::fromUtf8(c.text).arg(label));
            EXPECT_TRUE(onItsPage);
            ASSERT_NE(focused, nullptr);
            EXPECT_EQ(focused->objectName(), QString::fromLatin1(c.field));
        }
    }
    EXPECT_EQ(rowsOf(5) + QString::number(count(QStringLiteral("from TBStdAcct"))), before);
    // acctID gives 0 when no account has the name.
    EXPECT_EQ(acctID(QStringLiteral("新账户")), 0);
}

// With a capital account the 500 is a transfer of type 4 with two statements, +500 here and -500
// there. Without one it is a type 0 adjustment that touches only the new account. A balance of 0
// makes no transaction at all, even though a capital account is chosen.
TEST_F(MoneyGuideTest, CurrentAccountOpeningBalanceIsATransferFromTheCapitalAccountOrAnAdjustment)
{
    struct Case
    {
        const char *what;
        int capital;
        const char *amount;
        int transType; // -1: no transaction
    };
    const Case cases[] = {{"from the capital account", 1, "500", 4},
                          {"without a capital account", 0, "500", 0},
                          {"nothing opened", 1, "0", -1}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("活期%1").arg(++n);
        // Read anew in each round because the rounds share one book: the first takes 500 from the
        // fixture's 1000, so the later ones start from 500.
        const double capitalBefore = AcctObjBalance->GetAcctBalance(1, true);
        auto guide = make(2);
        const int id = drive(*guide, 0, [&] {
            edit(*guide, "edtAcctName")->setText(name);
            next(*guide);
            EXPECT_EQ(drop(*guide, "edtAcctGroup")->text(), QStringLiteral("<无账户组>"));
            // The yuan money accounts without a capital account of their own.
            const QStringList capitals = itemTexts(drop(*guide, "edtCapitalAcct"));
            // The dollar account is left out for its currency and the stock account for having a
            // capital account itself. The order is not that of the IDs, as 老账户 is 4 and 工资卡 is 1.
            EXPECT_EQ(capitals.mid(0, 3),
                      QStringList({QStringLiteral("<无>"), QStringLiteral("老账户"), QStringLiteral("工资卡")}));
            EXPECT_FALSE(capitals.contains(QStringLiteral("美元卡")));
            EXPECT_FALSE(capitals.contains(QStringLiteral("我的股票")));
            drop(*guide, "edtCapitalAcct")->SetKey(c.capital);
            drop(*guide, "edtBank")->SetKey(2);
            edit(*guide, "edtAcctNo")->setText(QStringLiteral("6225 0001"));
            date(*guide, "edtOpenDate")->SetDate(jetdate::encodeDate(2024, 1, 31));
            amount(*guide, "edtOpenBalance")->setText(QString::fromLatin1(c.amount));
            if (n == 1)
                shot(*guide, QStringLiteral("NewCurrent-P2"));
            next(*guide);
        });
        ASSERT_GT(id, 0);
        EXPECT_EQ(value(QStringLiteral("select InstitutionID & \"|\" & AcctNo as R from TBAcctDetail where AcctID=%1").arg(id),
                        QStringLiteral("R")),
                  QStringLiteral("2|6225 0001"));
        // No group was picked on the page, so no relation row may appear.
        EXPECT_EQ(count(QStringLiteral("from TBAcctRelation where AcctID=%1").arg(id)), 0);
        // The capital account chosen here is just the source of the transfer. It is not kept as
        // the counter account, so cacct is 0 even in the first case.
        EXPECT_EQ(value(QStringLiteral("select cacct from TBStdAcct where ID=%1").arg(id), QStringLiteral("cacct")).toInt(), 0);
        // Matches the new account on either side of the transaction, so the count holds for a
        // transfer as well as for an adjustment.
        const QString trans = QStringLiteral("from TBTransaction where AcctNo1=%1 or AcctNo2=%1").arg(id);
        if (c.transType < 0) {
            EXPECT_EQ(count(trans), 0);
            continue;
        }
        ASSERT_EQ(count(trans), 1);
        const int transID = value(QStringLiteral("select ID ") + trans, QStringLiteral("ID")).toInt();
        EXPECT_EQ(value(QStringLiteral("select TransType & \"|\" & Description as R from TBTransaction where ID=%1").arg(transID),
                        QStringLiteral("R")),
                  QStringLiteral("%1|新开户[%2]").arg(c.transType).arg(name));
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("select TDate from TBTransaction where ID=%1").arg(transID)),
                         jetdate::encodeDate(2024, 1, 31));
        EXPECT_DOUBLE_EQ(value(QStringLiteral("select Amount from TBStatement where TransID=%1 and AcctID=%2").arg(transID).arg(id),
                               QStringLiteral("Amount")).toDouble(),
                         500);
        EXPECT_DOUBLE_EQ(AcctObjBalance->GetAcctBalance(id, true), 500);
        if (c.capital > 0) {
            EXPECT_DOUBLE_EQ(value(QStringLiteral("select Amount from TBStatement where TransID=%1 and AcctID=1").arg(transID),
                                   QStringLiteral("Amount")).toDouble(),
                             -500);
            // The cache must move on both sides of the transfer, the capital account's as well as
            // the new one's.
            EXPECT_DOUBLE_EQ(AcctObjBalance->GetAcctBalance(1, true), capitalBefore - 500);
        } else {
            EXPECT_DOUBLE_EQ(AcctObjBalance->GetAcctBalance(1, true), capitalBefore);
        }
    }
}

// A capital account picked in yuan must not survive a change to dollars, or the transfer would
// join accounts of two currencies.
TEST_F(MoneyGuideTest, ACurrencyChangeEmptiesTheCapitalChoiceAndListsThatCurrencysAccounts)
{
    auto guide = make(2);
    drive(*guide, 0, [&] {
        auto *capital = drop(*guide, "edtCapitalAcct");
        capital->SetKey(1);
        auto *currency = drop(*guide, "edtCurrType");
        currency->SetKey(2);
        // Calls the close-up handler directly, standing in for a user who closes the list after
        // choosing; the refill of the capital list is expected from it.
        currency->OnCloseUp(currency);
        EXPECT_LT(capital->Key(), 1);
        EXPECT_TRUE(capital->text().isEmpty());
        EXPECT_EQ(itemTexts(capital), QStringList({QStringLiteral("<无>"), QStringLiteral("美元卡")}));
    });
}

// The list offers two entries that are not groups beside the real one. Keys -1 and 0 must store no
// relation, and key 7 exactly one.
TEST_F(MoneyGuideTest, CurrentAccountJoinsOnlyARealGroup)
{
    struct Case
    {
        int group;
        int relations;
    };
    int n = 0;
    for (const Case &c : {Case{7, 1}, Case{-1, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.group);
        auto guide = make(2);
        const int id = drive(*guide, 0, [&] {
            edit(*guide, "edtAcctName")->setText(QStringLiteral("组%1").arg(++n));
            next(*guide);
            EXPECT_EQ(itemTexts(drop(*guide, "edtAcctGroup")),
                      QStringList({QStringLiteral("<所有账户>"), QStringLiteral("<无账户组>"), QStringLiteral("家庭")}));
            drop(*guide, "edtAcctGroup")->SetKey(c.group);
            next(*guide);
        });
        ASSERT_GT(id, 0);
        EXPECT_EQ(count(QStringLiteral("from TBAcctRelation where AcctID=%1").arg(id)), c.relations);
        // The same count again, now limited to group 7: together with the check above it shows
        // that the one relation leads to the chosen group.
        EXPECT_EQ(count(QStringLiteral("from TBAcctRelation where AcctID=%1 and GroupID=7").arg(id)), c.relations);
    }
}

// The cheque wizard holds each value twice: on "Last", and on "One" or "Two" in a twin whose name
// ends in 0. Going back copies from "Last" to the twins, going forward copies from the twins to
// "Last".
TEST_F(MoneyGuideTest, ChequeWizardInModeOneOpensOnLastAndBackCopiesToItsTwins)
{
    auto guide = make(4);
    const int id = drive(*guide, 1, [&] {
        TWizardCtrl *strip = guide->WizardCtrl();
        EXPECT_EQ(strip->PageName(), QStringLiteral("Last"));
        EXPECT_TRUE(strip->BackButton()->isEnabled());
        EXPECT_EQ(strip->NextButton()->text(), QStringLiteral("完成"));
        EXPECT_EQ(edit(*guide, "edtAcctName")->text(), QStringLiteral("我的个人支票"));
        shot(*guide, QStringLiteral("NewCheck-Last"));
        edit(*guide, "edtAcctName")->setText(QStringLiteral("支票一"));
        edit(*guide, "edtDescription")->setText(QStringLiteral("说明一"));
        drop(*guide, "edtOwner")->SetKey(100);
        drop(*guide, "edtCurrType")->SetKey(2);
        drop(*guide, "edtBank")->SetKey(3);
        edit(*guide, "edtAcctNo")->setText(QStringLiteral("123"));
        date(*guide, "edtOpenDate")->SetDate(jetdate::encodeDate(2023, 6, 1));
        amount(*guide, "edtOpenBalance")->setText(QStringLiteral("88.5"));
        // One press must carry the bank, number, date and balance over to "Two". The balance is
        // expected as the typed text, "88.5", not reformatted with two decimals.
        back(*guide);
        EXPECT_EQ(strip->PageName(), QStringLiteral("Two"));
        EXPECT_EQ(drop(*guide, "edtBank0")->Key(), 3);
        EXPECT_EQ(edit(*guide, "edtAcctNo0")->text(), QStringLiteral("123"));
        EXPECT_EQ(date(*guide, "edtOpenDate0")->Date(), jetdate::encodeDate(2023, 6, 1));
        EXPECT_EQ(amount(*guide, "edtOpenBalance0")->text(), QStringLiteral("88.5"));
        shot(*guide, QStringLiteral("NewCheck-Two"));
        back(*guide);
        EXPECT_EQ(strip->PageName(), QStringLiteral("One"));
        EXPECT_EQ(edit(*guide, "edtAcctName0")->text(), QStringLiteral("支票一"));
        EXPECT_EQ(edit(*guide, "edtDescription0")->text(), QStringLiteral("说明一"));
        EXPECT_EQ(drop(*guide, "edtOwner0")->Key(), 100);
        EXPECT_EQ(drop(*guide, "edtCurrType0")->Key(), 2);
        shot(*guide, QStringLiteral("NewCheck-One"));
        // Next copies the first pages' changes to "Last", which the save reads.
        edit(*guide, "edtAcctName0")->setText(QStringLiteral("支票二"));
        next(*guide);
        // Replaces the 88.5 copied here earlier. The statement must hold 10, which shows that the
        // later edit of the twin wins.
        amount(*guide, "edtOpenBalance0")->setText(QStringLiteral("10"));
        next(*guide);
        EXPECT_EQ(edit(*guide, "edtAcctName")->text(), QStringLiteral("支票二"));
        next(*guide);
    });
    ASSERT_GT(id, 0);
    EXPECT_EQ(value(QStringLiteral("select Name & \"|\" & AcctType & \"|\" & CurrType & \"|\" & Owner as R from TBStdAcct where ID=%1").arg(id),
                    QStringLiteral("R")),
              QStringLiteral("支票二|4|2|100"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select Amount from TBStatement where AcctID=%1").arg(id), QStringLiteral("Amount")).toDouble(), 10);
    // The statement is booked in the chosen currency, 2, and not in the default one.
    EXPECT_EQ(value(QStringLiteral("select TransObjectID from TBStatement where AcctID=%1").arg(id), QStringLiteral("TransObjectID")).toInt(), 2);
}

// Unlike mode 1, mode 0 begins at the first page, where there is nothing to go back to.
TEST_F(MoneyGuideTest, ChequeWizardInModeZeroStartsOnOne)
{
    auto guide = make(4);
    drive(*guide, 0, [&] {
        EXPECT_EQ(guide->WizardCtrl()->PageName(), QStringLiteral("One"));
        EXPECT_FALSE(guide->WizardCtrl()->BackButton()->isEnabled());
    });
}

TEST_F(MoneyGuideTest, ForeignExchangeStartsOnTheSettingsExchangeCurrency)
{
    // The book's base currency is not the default exchange currency.
    native(QStringLiteral("update TBSystem set NameValue='3' where ID=1"));
    // The settings are read from Program/Larkspend.ini below this folder. The folder has to be
    // made first, as opening a file for writing does not create its directories.
    const QString install = folder.path() + QStringLiteral("/install");
    ASSERT_TRUE(QDir().mkpath(install + QStringLiteral("/Program")));
    struct Case
    {
        const char *ini;
        int currency;
    };
    // An empty file gives the default exchange currency, 2; the second file sets 4. The base
    // currency was made 3 above, so neither result can come from it by chance.
    for (const Case &c : {Case{"", 2}, Case{"[Larkspend]\r\nExchangeCurrency=4\r\n", 4}}) {
        SCOPED_TRACE(c.currency);
        QFile ini(install + QStringLiteral("/Program/Larkspend.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(c.ini);
        ini.close();
        // Declared before the wizard, so it is destroyed after it and the settings are there for
        // the wizard's whole life.
        auto settings = std::make_unique<TSettings>(true, install);
        CurrentConnection = &conn; // the settings made a connection of their own
        auto guide = make(12);
        int chosen = -1;
        drive(*guide, 0, [&] {
            chosen = drop(*guide, "edtCurrType")->Key();
            shot(*guide, QStringLiteral("NewExchange-One"));
            next(*guide);
            shot(*guide, QStringLiteral("NewExchange-Two"));
        });
        EXPECT_EQ(chosen, c.currency);
    }
    // The counterpart: the cash wizard follows the book's base currency, 3, and not the exchange
    // currency.
    auto cash = make(1);
    int base = -1;
    drive(*cash, 0, [&] { base = drop(*cash, "edtCurrType")->Key(); });
    EXPECT_EQ(base, 3);
}

TEST_F(MoneyGuideTest, CancelWritesNothing)
{
    for (int kind : {1, 2, 4, 12}) {
        SCOPED_TRACE(kind);
        // The dump includes sqlite_sequence, so even an ID that was drawn and then given up would
        // show as a difference.
        const QString before = dumpAll();
        auto guide = make(kind);
        const int id = drive(*guide, 0, [&] {
            edit(*guide, "edtAcctName")->setText(QStringLiteral("不要的"));
            guide->WizardCtrl()->CancelButton()->click();
        });
        EXPECT_EQ(id, 0);
        // Cancel closes the dialog by itself; a refused save also returns 0 but leaves it open.
        EXPECT_FALSE(stillOpen);
        EXPECT_EQ(dumpAll(), before);
    }
}

// A statement the book refuses, at any point of the save, leaves no trace of the new account.
TEST_F(MoneyGuideTest, ARefusedStatementLeavesTheBookTheDictionaryAndTheCacheAsTheyWere)
{
    // These are the five tables the save inserts into. Refusing them one at a time stops the save
    // at different points, so whatever was inserted before the refusal has to be rolled back.
    const char *tables[] = {"TBTransaction", "TBStatement", "TBAcctRelation", "TBAcctDetail", "TBStdAcct"};
    for (const char *table : tables) {
        SCOPED_TRACE(table);
        boxes.clear();
        // The trigger is in place before the dump is taken, and its name is kept so that it can be
        // dropped at the end of the round. Otherwise the next round would have two refusing
        // tables.
        const QString trigger = refuse(QStringLiteral("INSERT"), QString::fromLatin1(table));
        const QString before = dumpAll();
        const int dictionary = DicTables->GetAcctTable()->GetCount();
        const double capital = AcctObjBalance->GetAcctBalance(1, true);
        const int items = AcctObjBalance->Count();
        navNotices = 0;
        auto guide = make(2);
        const int id = drive(*guide, 0, [&] {
            edit(*guide, "edtAcctName")->setText(QStringLiteral("失败的"));
            next(*guide);
            // The group, the capital account and the amount are all needed: without them the save
            // would not insert a relation, a transfer or statements, and the refusals on those
            // tables would never fire.
            drop(*guide, "edtAcctGroup")->SetKey(7);
            drop(*guide, "edtCapitalAcct")->SetKey(1);
            amount(*guide, "edtOpenBalance")->setText(QStringLiteral("500"));
            next(*guide);
            shot(*guide, QStringLiteral("NewCurrent-Refused"));
        });
        QCoreApplication::processEvents();
        EXPECT_EQ(id, 0);
        EXPECT_TRUE(stillOpen);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("保存失败！"));
        EXPECT_EQ(dumpAll(), before);
        // The dictionary and the cache live outside the database, so a rollback does not restore
        // them. They may change only once the save has succeeded.
        EXPECT_EQ(DicTables->GetAcctTable()->GetCount(), dictionary);
        EXPECT_EQ(AcctObjBalance->Count(), items);
        EXPECT_DOUBLE_EQ(AcctObjBalance->GetAcctBalance(1, true), capital);
        EXPECT_EQ(navNotices, 0);
        EXPECT_TRUE(secrets.secrets.isEmpty());
        native(QStringLiteral("DROP TRIGGER ") + trigger);
    }
    // With nothing refused the same wizard stores the account (its IDs were not used up).
    auto guide = make(2);
    const int id = drive(*guide, 0, [&] {
        edit(*guide, "edtAcctName")->setText(QStringLiteral("成功的"));
        next(*guide);
        next(*guide);
    });
    EXPECT_EQ(id, acctID(QStringLiteral("成功的")));
}

// The first try must leave the open wizard fit for a second one, without the user typing anything
// again.
TEST_F(MoneyGuideTest, ARefusedSaveCanBeRetriedInTheSameWizard)
{
    const QString trigger = refuse(QStringLiteral("INSERT"), QStringLiteral("TBTransaction"));
    auto guide = make(1);
    const int id = drive(*guide, 0, [&] {
        next(*guide);
        amount(*guide, "edtOpenBalance")->setText(QStringLiteral("20"));
        next(*guide);
        EXPECT_TRUE(guide->isVisible());
        // Removes the obstacle while the dialog is still up, so that the next press repeats the
        // save with the same input.
        native(QStringLiteral("DROP TRIGGER ") + trigger);
        next(*guide);
    });
    EXPECT_FALSE(stillOpen);
    ASSERT_GT(id, 0);
    // Had the first try left its account behind, the retry would find the name taken or store it
    // twice.
    EXPECT_EQ(count(QStringLiteral("from TBStdAcct where Name=\"我的现金\"")), 1);
    EXPECT_DOUBLE_EQ(AcctObjBalance->GetAcctBalance(id, true), 20);
    ASSERT_EQ(boxes.size(), 1u);
}

// Starts the wizard through the controller's hook instead of make and drive, so the test has no
// wizard object to work with until the dialog is on screen.
TEST_F(MoneyGuideTest, TheControllersNewAccountCreatesACashAccountEndToEnd)
{
    InstallAccountSetup();
    ASSERT_TRUE(TMainCtrl::Hooks().ChooseAccountKind);
    ASSERT_TRUE(TMainCtrl::Hooks().NewAccountGroup);
    QTimer finisher;
    finisher.setInterval(10);
    // RunAccountWizard does not return until the dialog is closed, so a timer looks for the
    // visible cash wizard every 10 ms from within the dialog's event loop. It is stopped before
    // the fields are filled, so that a later tick cannot finish the wizard again.
    QObject::connect(&finisher, &QTimer::timeout, [&finisher] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *guide = qobject_cast<TNewCashAcct *>(top); guide && guide->isVisible()) {
                finisher.stop();
                edit(*guide, "edtAcctName")->setText(QStringLiteral("钱包"));
                finish(*guide);
            }
    });
    finisher.start();
    const int id = TMainCtrl::Hooks().RunAccountWizard(1, 1);
    EXPECT_EQ(id, acctID(QStringLiteral("钱包")));
    EXPECT_GT(id, 0);
    // The hooks are shared by the whole process, so they are emptied for the tests that follow.
    TMainCtrl::Hooks() = TMainCtrlHooks();
}

TEST_F(MoneyGuideTest, ABookLockedByAnotherWriterRefusesTheSaveAndStaysAsItWas)
{
    TDBConnect other;
    other.SetDatabase(book);
    other.Open();
    // The wizard has to save through the fixture's connection, so that one is made current again
    // after the second has been opened.
    CurrentConnection = &conn;
    // Holds the write lock from the second connection during the whole run, so the save through
    // conn meets a locked book.
    other.GetConnection()->executeNative(QStringLiteral("BEGIN EXCLUSIVE"));
    const QString before = dumpAll();
    auto guide = make(1);
    const int id = drive(*guide, 0, [&] {
        edit(*guide, "edtAcctName")->setText(QStringLiteral("锁住的"));
        next(*guide);
        amount(*guide, "edtOpenBalance")->setText(QStringLiteral("5"));
        next(*guide);
    });
    // The lock is released before the results are compared, and the dump below then reads a book
    // that nobody holds.
    other.GetConnection()->executeNative(QStringLiteral("ROLLBACK"));
    other.Close();
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(boxes.size(), 1u);
    // The save says why: the book is held (by this very process here, so nobody else is named).
    EXPECT_EQ(boxes[0].text, QStringLiteral("保存失败！\n账簿正在被其他程序或用户使用"));
    EXPECT_EQ(dumpAll(), before);
    // 5 is the ID the new account would have had; it must not have reached the dictionary.
    EXPECT_EQ(DicTables->GetAcctTable()->IndexOfID(5), -1);
    // The message box gives the reason in the user's words, while the log keeps the database's
    // own.
    EXPECT_TRUE(logText().contains(QStringLiteral("locked"))) << logText().toStdString();
}
} // namespace money_guides_test
