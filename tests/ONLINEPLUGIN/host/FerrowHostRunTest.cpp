// The ICBC plug-in as the program runs it: installed into the scratch installation, listed and called
// by the host for one account of the fixture book or for a client's accounts, its windows worked like a
// user would (start, log on at the bank's page, choose the period, keep the offered account names)
// against the stand-in bank served over https, and its answer merged into the book by the importer.
// The plug-in finds the stand-in through its own settings file; its pace is the shipped one.
#include "BankRunFixture.h"

#include "icbc/FerrowStandIn.h"

#include "AcctKinds.h"
#include "DepositAcct.h"
#include "JetConnection.h"
#include "PluginList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QFrame>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWebEngineView>

namespace ferrow_host_run_test {
namespace {

using namespace bankrun;

// The engine learns the stand-in's key before it starts.
::testing::Environment *const engineTrust = ::testing::AddGlobalTestEnvironment(new ferrowsite::EngineTrustEnvironment);

constexpr int HongKongAcct = 20;
const QString ClientNo = QStringLiteral("0000111122223333");
const QString AcctNo = QStringLiteral("工行0000111122223333-00001(港币)");
const QString AcctName = QStringLiteral("活期(港币)");

// Works the plug-in's windows while the host's call runs: the main form's start button, the bank's
// logon form once it is shown, the period question, the mapping of new accounts; a message box is
// noted and closed.
class PluginUser : public QObject
{
public:
    PluginUser()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start();
    }

    QStringList Boxes;
    bool Started = false, Submitted = false, PeriodTaken = false, Mapped = false;
    QDate PeriodEnd; // the last day of the period the user picks; today when not given
    QStringList Closing; // windows (by object name) the user closes instead of answering

private:
    template <class T> static T *named(QWidget *Window, const char *Name)
    {
        return Window->findChild<T *>(QString::fromLatin1(Name));
    }
    void look()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (Closing.contains(w->objectName())) {
                if (auto *dialog = qobject_cast<QDialog *>(w); dialog && !m_clicked.contains(w)) {
                    m_clicked.append(w);
                    QTimer::singleShot(0, dialog, &QDialog::reject);
                }
                return;
            }
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                Boxes.append(box->text());
                box->reject();
                return;
            }
            if (w->objectName() == QLatin1String("TDlgSelDataRange")) {
                // From the first day of the stand-in's statement to today.
                if (auto *begin = named<QDateEdit>(w, "edtBeginDate"))
                    begin->setDate(QDate(2006, 3, 1));
                if (auto *end = named<QDateEdit>(w, "edtEndDate"); end && PeriodEnd.isValid())
                    end->setDate(PeriodEnd);
                if (auto *ok = named<QAbstractButton>(w, "btnOk")) {
                    PeriodTaken = true;
                    ok->click();
                }
                return;
            }
            // The mapping of the bank's accounts: the offered names are kept. A step opens a window of
            // its own, so the click comes after this look.
            if (w->objectName() == QLatin1String("TNewAcctDlg") || w->objectName() == QLatin1String("TNewAcctConfirmDlg")) {
                if (m_clicked.contains(w))
                    return;
                m_clicked.append(w);
                if (auto *next = named<QAbstractButton>(w, w->objectName() == QLatin1String("TNewAcctDlg") ? "btnNext" : "btnOK")) {
                    Mapped = true;
                    QTimer::singleShot(0, next, &QAbstractButton::click);
                }
                return;
            }
            if (w == QApplication::activeModalWidget() && !m_clicked.contains(w) && BankRunTest::finishWizard(w)) {
                m_clicked.append(w);
                return;
            }
            if (w->objectName() != QLatin1String("FrmMain"))
                continue;
            auto *go = named<QAbstractButton>(w, "btnGO");
            if (!Started && go && go->isEnabled()) {
                Started = true;
                go->click();
                return;
            }
            auto *holder = named<QFrame>(w, "pnlHolderBorder");
            auto *view = w->findChild<QWebEngineView *>();
            if (Started && !Submitted && holder && holder->width() > 1 && view) {
                Submitted = true;
                view->page()->runJavaScript(QStringLiteral("document.getElementsByName('logonform')[0].submit();"));
            }
        }
    }

    QTimer m_timer;
    QList<QPointer<QWidget>> m_clicked;
};

class FerrowHostRunTest : public BankRunTest
{
protected:
    void SetUp() override
    {
        BankRunTest::SetUp();
        if (HasFatalFailure())
            return;
        install(FerrowLibrary);
        // The settings file goes into this test's configuration folder.
        address = std::make_unique<ferrowsite::BankAddress>(site.Base());
        ferrowsite::AddOneAccountRun(site);
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType, CAcct, Owner, Description, HideFlag, "
                              "Finished, WriteOff) VALUES (%1, '%2', 2, 3, 0, 0, '', 0, 0, 0)")
                   .arg(HongKongAcct)
                   .arg(AcctName));
        native(QStringLiteral("INSERT INTO TBAcctDetail (AcctID, GroupID, InstitutionID, AcctNo, CardNo, ClientNo, Rate, "
                              "Contact, Tele, BankID, IsOnline, Password, Note) VALUES "
                              "(%1, 0, 4, '%2', '', '%3', 0, '', '', 4, 1, '', '')")
                   .arg(HongKongAcct)
                   .arg(AcctNo, ClientNo));
    }
    void TearDown() override
    {
        address.reset();
        BankRunTest::TearDown();
    }

    // One run of the plug-in for the Hong Kong dollar account, worked by a user; the host's answer.
    bool runOnce(const QString &Acct = AcctNo, const QString &Name = AcctName, int Operation = TPluginList::OptUpdateAccount)
    {
        TPluginList list;
        EXPECT_EQ(list.IndexOfId(4), 0);
        // A run ends by itself: every page it waits for has its deadline.
        return list.RunPlugin(4, ClientNo, Acct, Name, Operation);
    }
    // The account's transactions from the bank (not the import's balance adjustments).
    int bankRows()
    {
        return TemplateBookTest::count(
            QStringLiteral("from TBTransaction where (AcctNo1=%1 or AcctNo2=%1) and FIID not like '%%BalaAdjust'").arg(HongKongAcct));
    }
    // Every line of the account: day, amount, and the transaction's text.
    QString lines()
    {
        QStringList out;
        jet::Statement st = conn.GetConnection()->prepare(
            QStringLiteral("select s.TransDate, s.Amount, t.Description, t.FIID from TBStatement s, TBTransaction t "
                           "where s.TransID=t.ID and s.AcctID=%1 order by s.TransDate, s.Amount")
                .arg(HongKongAcct));
        while (st.step())
            out << QStringLiteral("%1 %2 %3 %4").arg(st.columnText(0), st.columnText(1), st.columnText(2), st.columnText(3));
        return out.join(QLatin1Char('\n'));
    }
    // The import's balance adjustments of the account ("联网余额调整").
    int adjustments()
    {
        return TemplateBookTest::count(
            QStringLiteral("from TBTransaction where (AcctNo1=%1 or AcctNo2=%1) and FIID like '%%BalaAdjust'").arg(HongKongAcct));
    }
    // A run of the bank's whole statement, before the one a test looks at: the account then has its
    // online balance (1300) and the statement's rows.
    void downloadedBefore()
    {
        site.Add("/icbc/perbank/account/hist_result1.jsp", "hist_result1.html");
        site.Add("/icbc/perbank/account/balance_answer.jsp", "balance_answer.html");
        {
            PluginUser user;
            ASSERT_TRUE(runOnce()) << user.Boxes.join(QLatin1Char('|')).toStdString();
        }
        ASSERT_DOUBLE_EQ(onlineBalance().toDouble(), 1300);
        site.Add("/icbc/perbank/account/hist_result1.jsp", "hist_result1.html");
        site.Add("/icbc/perbank/account/balance_answer.jsp", "balance_answer.html");
    }
    // Saves Acct as a yuan account of the bank under Name, online with Key, the way the account
    // classes store one.
    template <class T> bool saveOnline(T &Acct, const QString &Name, const QString &Key)
    {
        Acct.Clear();
        Acct.Name = Name;
        Acct.CurrType = 1;
        Acct.Detail->SetAcctNo(Key);
        Acct.Detail->SetClientNo(ClientNo);
        Acct.Detail->SetIsOnline(true);
        Acct.Detail->BankID = 4;
        return Acct.Save();
    }
    // The boxes of the plug-in's run, one text.
    static QString said(const PluginUser &User) { return User.Boxes.join(QLatin1Char('|')); }
    double bookBalance()
    {
        return value(QStringLiteral("select sum(Amount) as B from TBStatement where AcctID=%1").arg(HongKongAcct),
                     QStringLiteral("B"))
            .toDouble();
    }
    QString onlineBalance()
    {
        return value(QStringLiteral("select OnlineBalance from TBAcctState where AcctID=%1").arg(HongKongAcct),
                     QStringLiteral("OnlineBalance"));
    }
    QString pluginErrors() const
    {
        return QString::fromLatin1(testenv::readAll(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                                    + QStringLiteral("/Larkspend/PluginLogs/FerrowErr.log")));
    }

    ferrowsite::StandInSite site{QStringLiteral(LARKSPEND_TEST_DATA "/../icbc/site")};
    std::unique_ptr<ferrowsite::BankAddress> address;
};

// A payment the user entered three days after today stays the user's: the run brings the account to
// the bank's balance on the bank's day (today), and the later row follows that balance.
TEST_F(FerrowHostRunTest, ALaterRowOfTheBookStaysTheUsersAfterTheBanksDay)
{
    payLater(HongKongAcct);
    PluginUser user;
    ASSERT_TRUE(runOnce()) << said(user).toStdString();
    EXPECT_EQ(balancesTodayAndAfter(HongKongAcct), std::make_pair(1300.0, 1200.0)) << lines().toStdString();
    // The statement's opening and rows make the bank's balance: no adjustment on the bank's day, and
    // none at the statement's end that one would have to undo.
    EXPECT_EQ(onlineAdjustmentDays(HongKongAcct), QString()) << lines().toStdString();
    EXPECT_EQ(closingAdjustments(HongKongAcct), 0) << lines().toStdString();
}

// The bank's word that there are no rows today, on a page that shows the query form again or on one
// that does not, answers today's query: the statement to today is whole. The account, new to the
// bank's rows, gets the statement's opening balance before its first day and no adjustment today, and
// nothing is said.
TEST_F(FerrowHostRunTest, NoRowsTodayAnswersTodaysQueryWithOrWithoutTheForm)
{
    const QByteArray todayPath = "/icbc/perbank/account/today_result.jsp";
    const QString march = QStringLiteral("from TBTransaction where (AcctNo1=%1 or AcctNo2=%1) and TDate>='2006-03-01' and TDate<='2006-03-31'")
                              .arg(HongKongAcct);
    for (const char *today : {"today_result.html", "today_none.html"})
        thenUndone([&] {
            SCOPED_TRACE(today);
            ferrowsite::AddOneAccountRun(site);
            site.Add(todayPath, today);
            const int asked = site.Requests(todayPath);
            boxes.clear();
            PluginUser user;
            ASSERT_TRUE(runOnce()) << said(user).toStdString();
            EXPECT_TRUE(user.Boxes.isEmpty()) << said(user).toStdString();
            EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
            EXPECT_EQ(site.Requests(todayPath), asked + 1);
            EXPECT_EQ(bankRows(), 3) << lines().toStdString();
            EXPECT_EQ(onlineAdjustmentDays(HongKongAcct), QString()) << lines().toStdString();
            EXPECT_EQ(TemplateBookTest::count(march + QStringLiteral(" and FIID='BalaAdjust' and Sum1=500")), 1) << lines().toStdString();
            EXPECT_EQ(adjustments(), 1) << lines().toStdString();
            EXPECT_DOUBLE_EQ(bookBalance(), 1300) << lines().toStdString();
            EXPECT_DOUBLE_EQ(onlineBalance().toDouble(), 1300);
        });
}

// The longest runs (statements of hundreds of pages, the table of statements not read whole), each a
// suite of its own, so that no one process runs them all on a busy machine.
class FerrowLongMonthTest : public FerrowHostRunTest
{
};
class FerrowNotWholeTest : public FerrowHostRunTest
{
};
class FerrowEndlessWalkTest : public FerrowHostRunTest
{
};

TEST_F(FerrowHostRunTest, OneAccountRunBringsTheStatementAndTheBalanceIntoTheBookOnce)
{
    PluginUser first;
    ASSERT_TRUE(runOnce()) << first.Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(first.Submitted);
    EXPECT_TRUE(first.PeriodTaken);
    EXPECT_TRUE(first.Boxes.isEmpty()) << first.Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    // The rows of the three pages; the bank's repeated last page is read once.
    EXPECT_EQ(bankRows(), 3) << lines().toStdString();
    EXPECT_EQ(site.Requests("/icbc/perbank/account/hist_result3.jsp"), 1);
    EXPECT_DOUBLE_EQ(onlineBalance().toDouble(), 1300);
    EXPECT_DOUBLE_EQ(bookBalance(), 1300) << lines().toStdString();
    const QString errors = pluginErrors();
    EXPECT_FALSE(errors.contains(QStringLiteral("exception"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("refused"))) << errors.toStdString();

    // The same run again leaves the book as it was.
    const QString before = lines();
    PluginUser second;
    EXPECT_TRUE(runOnce());
    EXPECT_TRUE(second.Boxes.isEmpty()) << second.Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines(), before);
    EXPECT_DOUBLE_EQ(onlineBalance().toDouble(), 1300);
}

TEST_F(FerrowHostRunTest, AccountRunCreatesTheBanksAccountWithItsBalanceAfterTheMapping)
{
    // The overview of a client with one current account, and its balance page.
    site.Add("/icbc/perbank/account/overview.jsp", "overview_one.html");
    site.Add("/icbc/perbank/account/balance.jsp", "balance.html");
    site.Add("/icbc/perbank/account/balance_result.jsp", "balance_result.html");
    const int accounts = TemplateBookTest::count(QStringLiteral("from TBStdAcct"));
    PluginUser user;
    ASSERT_TRUE(runOnce(QString(), QString(), TPluginList::OptCreateAccounts)) << user.Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(user.Mapped);
    EXPECT_FALSE(user.PeriodTaken);
    EXPECT_TRUE(user.Boxes.isEmpty()) << user.Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBStdAcct")), accounts + 1);
    const QString made = value(QStringLiteral("select AcctID from TBAcctDetail where AcctNo='工行0000111122223333-00001(人民币)' "
                                              "and BankID=4 and IsOnline<>0"),
                               QStringLiteral("AcctID"));
    ASSERT_GT(made.toInt(), 0);
    EXPECT_NE(made.toInt(), HongKongAcct);
    EXPECT_EQ(value(QStringLiteral("select CurrType from TBStdAcct where ID=%1").arg(made), QStringLiteral("CurrType")),
              QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select OnlineBalance from TBAcctState where AcctID=%1").arg(made),
                           QStringLiteral("OnlineBalance"))
                         .toDouble(),
                     6543.21);
}

// What the bank's pages do not say readably never becomes a figure of the book. After a whole download
// (the account's online balance is then 1300, 500 of it the statement's opening balance), a statement
// with rows without a readable amount, on impossible days, with an unreadable running or online
// balance, or a balance page without the account's currency: the other rows come, and what did not is
// named in the import's one box. No new adjustment stands at the statement's edges for what was not
// read (the whole statement's opening one stays): the account is brought to the bank's balance by the
// one online adjustment; without a balance of the
// bank the adjustments the whole statement gave stay, as does its online balance, and the box says the
// balance was not adjusted.
TEST_F(FerrowHostRunTest, WhatThePagesDoNotSayReadablyIsLeftOutNamedAndBroughtToTheBanksBalance)
{
    struct Case
    {
        const char *what, *history, *balance;
        int rows;    // the rows read, and where a row was left out the whole download's, whose days it did not read whole
        bool online; // the bank's balance was read
        std::vector<const char *> said;
    };
    const std::vector<Case> cases = {
        {"unreadable amounts", "hist_bad_amounts.html", "balance_answer.html", 4, true,
         {"账户“活期(港币)”有2条交易没有导入", "2006-03-02 消费：金额无法识别", "2006-03-03 网购：金额无法识别"}},
        {"impossible days", "hist_bad_dates.html", "balance_answer.html", 4, true,
         {"有6条交易没有导入", "2024-13-45 消费甲：日期不正确", "0000-00-00 消费乙：日期不正确", "9999-12-31 消费丙：日期不正确",
          "2024-02-30 消费丁：日期不正确", "昨天 消费戊：日期不正确", "2999-01-01 消费己：日期不在下载时间段内"}},
        {"unreadable running balance", "hist_bad_balance.html", "balance_answer.html", 2, true,
         {"账户“活期(港币)”：交易余额无法识别"}},
        {"unreadable online balance", "hist_result1.html", "balance_answer_unreadable.html", 3, false,
         {"账户“活期(港币)”：联网余额无法识别"}},
        {"no balance row of the currency", "hist_result1.html", "balance_answer_rmb_only.html", 3, false,
         {"账户“活期(港币)”：网银中没有该账户的港元余额"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(downloadedBefore());
        site.Add("/icbc/perbank/account/hist_result1.jsp", c.history);
        site.Add("/icbc/perbank/account/balance_answer.jsp", c.balance);
        const QString stored = onlineBalance();
        const int adjusted = adjustments();
        const int opening = TemplateBookTest::count(
            QStringLiteral("from TBTransaction where (AcctNo1=%1 or AcctNo2=%1) and FIID='BalaAdjust'").arg(HongKongAcct));
        boxes.clear();
        PluginUser user;
        ASSERT_TRUE(runOnce()) << said(user).toStdString();
        EXPECT_TRUE(user.Boxes.isEmpty()) << said(user).toStdString();
        EXPECT_EQ(bankRows(), c.rows) << lines().toStdString();
        // The whole statement's opening adjustment and the online one, or what the whole statement gave.
        EXPECT_EQ(adjustments(), c.online ? opening + 1 : adjusted) << lines().toStdString();
        EXPECT_DOUBLE_EQ(bookBalance(), 1300) << lines().toStdString();
        EXPECT_EQ(onlineBalance(), stored);
        ASSERT_EQ(boxes.size(), 1u);
        for (const char *part : c.said)
            EXPECT_TRUE(boxes.front().text.contains(QString::fromUtf8(part))) << part << "\n" << boxes.front().text.toStdString();
        EXPECT_TRUE(boxes.front().text.contains(c.online ? QStringLiteral("账户“活期(港币)”的余额已按网银余额1,300.00元调整")
                                                         : QStringLiteral("账户“活期(港币)”的余额没有调整")))
            << boxes.front().text.toStdString();
    }
}

// A statement of March that did not come whole, after a whole download has given the account an
// online adjustment, dated today, after the month: the rows read come, and no adjustment within the
// month makes up the rest (the month is replaced whole, the opening balance the whole download gave
// with it); the one online adjustment brings the bank's balance, as the box says.
TEST_F(FerrowLongMonthTest, AnIncompleteStatementBeforeLaterTransactionsGetsNoAdjustmentInItsMonth)
{
    struct Case
    {
        const char *what;
        QByteArray path;
        const char *page;
        int rows; // the rows read and those of the whole statement on the days not read whole
        const char *said;
        bool agrees; // the rows make the bank's balance: no online adjustment
    };
    const std::vector<Case> cases = {
        {"rows without a readable amount", "/icbc/perbank/account/hist_result1.jsp", "hist_bad_amounts.html", 4, "有2条交易没有导入", false},
        {"a repeated page", "/icbc/perbank/account/hist_result2.jsp", "hist_result1.html", 1 + 2, "银行重复返回了第1页", true},
        {"more pages than a walk reads", "/icbc/perbank/account/hist_result1.jsp", "hist_endless.html", 500 + 3, "对账单超过500页", false},
    };
    const QString march = QStringLiteral(" and TDate>='2006-03-01' and TDate<='2006-03-31'");
    const QString month = QStringLiteral("from TBTransaction where (AcctNo1=%1 or AcctNo2=%1)").arg(HongKongAcct) + march;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The whole statement to today, the bank's balance 100 more than its rows make: the account
        // gets an online adjustment dated today.
        ferrowsite::AddOneAccountRun(site);
        site.server.pages["/icbc/perbank/account/balance_answer.jsp"].body.replace("1,300.00", "1,400.00");
        {
            PluginUser whole;
            ASSERT_TRUE(runOnce()) << said(whole).toStdString();
            ASSERT_TRUE(whole.Boxes.isEmpty()) << said(whole).toStdString();
        }
        ASSERT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where AcctNo1=%1 and FIID='OnlineBalaAdjust' and Sum1=100")
                                              .arg(HongKongAcct)),
                  1)
            << lines().toStdString();
        ferrowsite::AddOneAccountRun(site);
        site.Add(c.path, c.page);
        boxes.clear();
        PluginUser user;
        user.PeriodEnd = QDate(2006, 3, 31);
        ASSERT_TRUE(runOnce()) << said(user).toStdString();
        EXPECT_TRUE(user.Boxes.isEmpty()) << said(user).toStdString();
        EXPECT_EQ(TemplateBookTest::count(month + QStringLiteral(" and FIID not like '%%BalaAdjust'")), c.rows) << lines().toStdString();
        // The whole statement's opening adjustment stays; no other in the month.
        EXPECT_EQ(TemplateBookTest::count(month + QStringLiteral(" and FIID like '%%BalaAdjust'")), 1) << lines().toStdString();
        EXPECT_EQ(TemplateBookTest::count(month + QStringLiteral(" and FIID='BalaAdjust' and Sum1=500")), 1) << lines().toStdString();
        EXPECT_EQ(adjustments(), c.agrees ? 1 : 2) << lines().toStdString();
        EXPECT_DOUBLE_EQ(bookBalance(), 1300) << lines().toStdString();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes.front().text.contains(QString::fromUtf8(c.said))) << boxes.front().text.toStdString();
        EXPECT_TRUE(boxes.front().text.contains(c.agrees ? QStringLiteral("账户“活期(港币)”的余额与网银余额1,300.00元一致")
                                                         : QStringLiteral("账户“活期(港币)”的余额已按网银余额1,300.00元调整")))
            << boxes.front().text.toStdString();
    }
}

// Every kind of account of the bank (a current account, the credit card, a card's fixed deposit), its
// statement read but for one row printed on no real day (at the start, in the middle, at the end) or
// but for the page after the first, which the bank does not answer in time: the rows read come, no
// adjustment is made at the statement's edges, and the account's balance today is the bank's, through
// the one online adjustment; the import's box says what was not read and what that adjustment carries.
// The next whole download leaves the account as a whole download alone does. "退 出" while the page
// is held changes no byte of the book.
TEST_F(FerrowNotWholeTest, AStatementNotReadWholeLeavesTheBanksBalanceAndNoAdjustmentAtItsEdges)
{
    struct Row
    {
        const char *day, *summary, *in, *out, *balance;
    };
    struct Kind
    {
        const char *what;
        int id;
        QString key, name;
        double bank;
        QByteArray firstPage; // the path the query's answer comes from
        bool card;            // the card's layout: day, in, out, balance, place, summary
        std::vector<Row> rows; // the first two on the first page, the third on the next
    };
    TCreditCardAcct card;
    ASSERT_TRUE(saveOnline(card, QStringLiteral("工行信用卡"), QStringLiteral("工行6222000011112222-信用卡(人民币)")));
    TFixedDepositAcct deposit;
    ASSERT_TRUE(saveOnline(deposit, QStringLiteral("工行定期"), QStringLiteral("工行0000111122223333-00002(人民币)")));
    const QByteArray account = "/icbc/perbank/account/";
    const std::vector<Kind> kinds = {
        {"the current account", HongKongAcct, AcctNo, AcctName, 1300, account + "hist_result1.jsp", false,
         {{"2006-03-01", "工资", "1,000.00", "0", "1,500.00"}, {"2006-03-02", "消费", "0", "100.00", "1,400.00"},
          {"2006-03-05", "网购", "0", "100.00", "1,300.00"}}},
        {"the credit card", card.ID, QStringLiteral("工行6222000011112222-信用卡(人民币)"), card.Name, -300, account + "hist_card.jsp", true,
         {{"2006-03-02", "某商场", "", "500.00", "-500.00"}, {"2006-03-06", "超市", "", "100.00", "-600.00"},
          {"2006-03-10", "网上银行", "300.00", "", "-300.00"}}},
        {"the card's fixed deposit", deposit.ID, QStringLiteral("工行0000111122223333-00002(人民币)"), deposit.Name, 5000,
         account + "hist_00002.jsp", false,
         {{"2006-03-01", "转存", "4,000.00", "", "4,000.00"}, {"2006-03-10", "转存", "500.00", "", "4,500.00"},
          {"2006-03-20", "利息", "500.00", "", "5,000.00"}}},
    };
    // The pages of the kind's statement and its other pages.
    const auto page = [this](const Kind &K, const std::vector<Row> &Rows, bool Next) {
        QByteArray body = site.Page("hist_result1.html");
        const qsizetype from = body.indexOf("<table border=\"1\">");
        const qsizetype to = body.indexOf("<p>中国工商银行版权所有");
        QByteArray table = K.card ? "<table border=\"1\"><tr><td>交易日期</td><td>收入金额</td><td>支出金额</td><td>余额</td><td>交易场所</td><td>摘要</td></tr>"
                                  : "<table border=\"1\"><tr><td>序号</td><td>交易日期</td><td>业务摘要</td><td>币种</td><td>钞/汇</td><td>收入金额</td>"
                                    "<td>支出金额</td><td>余额</td></tr>";
        const QByteArray currency = K.id == HongKongAcct ? "港币" : "人民币";
        for (const Row &r : Rows)
            table += K.card ? QByteArray("<tr><td>") + r.day + "</td><td>" + r.in + "</td><td>" + r.out + "</td><td>" + r.balance + "</td><td>"
                                  + r.summary + "</td><td>消费</td></tr>"
                            : QByteArray("<tr><td>1</td><td>") + r.day + "</td><td>" + r.summary + "</td><td>" + currency + "</td><td>钞</td><td>"
                                  + r.in + "</td><td>" + r.out + "</td><td>" + r.balance + "</td></tr>";
        table += "</table>";
        if (Next)
            table += "<a href=\"javascript:onNextPage(2)\">【下一页】</a>";
        body.replace(from, to - from, table);
        return body;
    };
    const auto serve = [&](const Kind &K, const std::vector<Row> &Rows) {
        ferrowsite::AddOneAccountRun(site);
        if (K.card) {
            site.Add(account + "query_balance.jsp", "query_balance_card.html");
            site.Add(account + "balance_answer.jsp", "balance_answer_card.html");
            site.Add(account + "query_hist.jsp", "query_hist_card.html");
            site.Add(account + "query_today.jsp", "query_today_card.html");
        } else if (K.id == deposit.ID) {
            site.Add(account + "overview.jsp", "overview_subs.html");
            site.Add(account + "query_balance.jsp", "query_balance_subs.html");
            site.Add(account + "query_hist.jsp", "query_hist_subs.html");
            site.Add(account + "query_today.jsp", "query_today_subs.html");
            for (const char *code : {"00001", "00002"}) {
                site.Add(account + "balance_" + QByteArray(code) + ".jsp", "balance_00002.html");
                site.Add(account + "today_" + QByteArray(code) + ".jsp", "today_result.html");
            }
        }
        const auto add = [this](const QByteArray &Path, const QByteArray &Body) {
            site.server.pages.insert(Path, {200, "OK", Body, "Cache-Control: no-store\r\n", "text/html; charset=utf-8"});
        };
        add(K.firstPage, page(K, {Rows[0], Rows[1]}, true));
        add(account + "hist_result2.jsp", page(K, {Rows[2]}, false));
    };
    const auto count = [this](const QString &Where) { return TemplateBookTest::count(Where); };
    // A run of the kind's statement whose page after the first the bank does not answer.
    const auto runCut = [&](const Kind &K) {
        site.server.HoldWhen = [&](const QByteArray &Request) {
            return Request.split(' ').value(1).split('?').value(0) == account + "hist_result2.jsp";
        };
        boxes.clear();
        PluginUser cut;
        runOnce(K.key, K.name);
        site.server.HoldWhen = {};
        site.server.Release();
    };
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    setPacing("PageWaitLimit", 3000);
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.what);
        const QString mine = QStringLiteral("from TBTransaction where (AcctNo1=%1 or AcctNo2=%1) ").arg(k.id);
        QString clean;
        thenUndone([&] {
            serve(k, k.rows);
            PluginUser whole;
            ASSERT_TRUE(runOnce(k.key, k.name)) << said(whole).toStdString();
            ASSERT_TRUE(whole.Boxes.isEmpty()) << said(whole).toStdString();
            ASSERT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
            ASSERT_EQ(count(mine + QStringLiteral("and FIID not like '%%BalaAdjust'")), 3) << accountState(k.id).toStdString();
            clean = accountState(k.id);
        });
        ASSERT_FALSE(clean.isEmpty());
        for (const TNotWhole &c : NotWholeCases())
            thenUndone([&] {
                SCOPED_TRACE(c.what);
                std::vector<Row> rows = k.rows;
                if (c.badRow >= 0)
                    rows[size_t(c.badRow)].day = "2024-13-45";
                serve(k, rows);
                // Every request of the page waits (the driver asks again for a page that does not come).
                bool held = false;
                site.server.HoldWhen = [&](const QByteArray &Request) {
                    if (!c.held || Request.split(' ').value(1).split('?').value(0) != account + "hist_result2.jsp")
                        return false;
                    if (!held && c.cancel)
                        QTimer::singleShot(0, [] { pressExit(QStringLiteral("FrmMain")); });
                    held = true;
                    return true;
                };
                const TBookNow before = bookNow();
                boxes.clear();
                PluginUser user;
                runOnce(k.key, k.name);
                site.server.HoldWhen = {};
                site.server.Release();
                EXPECT_EQ(held, c.held);
                EXPECT_TRUE(user.Boxes.isEmpty()) << said(user).toStdString();
                if (c.cancel) {
                    expectUntouched(before);
                    return;
                }
                Currency read;
                int readRows = 0;
                for (size_t i = 0; i < rows.size(); ++i) {
                    if (int(i) == c.badRow || (c.held && i >= 2))
                        continue;
                    ++readRows;
                    read += figure(rows[i].in) - figure(rows[i].out);
                }
                EXPECT_EQ(count(mine + QStringLiteral("and FIID not like '%%BalaAdjust'")), readRows) << accountState(k.id).toStdString();
                EXPECT_EQ(count(mine + QStringLiteral("and FIID='BalaAdjust'")), 0) << accountState(k.id).toStdString();
                const Currency carried = Currency::fromDouble(k.bank) - read;
                EXPECT_EQ(count(mine + QStringLiteral("and FIID='OnlineBalaAdjust'")), 1) << accountState(k.id).toStdString();
                EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(Amount) as B from TBStatement where AcctID=%1").arg(k.id), QStringLiteral("B"))
                                     .toDouble(),
                                 k.bank)
                    << accountState(k.id).toStdString();
                const QString unread =
                    c.badRow >= 0 ? QStringLiteral("账户“%1”有1条交易没有导入：\n    2024-13-45 %2：日期不正确\n")
                                        .arg(k.name, QString::fromUtf8(rows[size_t(c.badRow)].summary))
                                  : QStringLiteral("账户“%1”：交易明细没有下载完整（网银没有返回第2页），%2至%3的交易没有下载完整。\n")
                                        .arg(k.name, QString::fromUtf8(rows[1].day), today);
                // The account had no balance before the statement's period, which the adjustment carries too.
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes.front().text, unread + adjustedText(k.name, k.bank, carried, QStringLiteral("2006-03-01")));
                // The next whole download.
                serve(k, k.rows);
                boxes.clear();
                PluginUser whole;
                ASSERT_TRUE(runOnce(k.key, k.name)) << said(whole).toStdString();
                EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
                EXPECT_EQ(accountState(k.id), clean);
            });
        // After a whole download, one cut after its first page: the rows of the days it did not reach
        // and the whole one's opening adjustment stay, the balance is the bank's without a new
        // adjustment; the next whole download leaves the account as a whole download alone does.
        thenUndone([&] {
            serve(k, k.rows);
            PluginUser whole;
            ASSERT_TRUE(runOnce(k.key, k.name)) << said(whole).toStdString();
            const int opening = count(mine + QStringLiteral("and FIID='BalaAdjust'"));
            serve(k, k.rows);
            runCut(k);
            EXPECT_EQ(count(mine + QStringLiteral("and FIID not like '%%BalaAdjust'")), 3) << accountState(k.id).toStdString();
            EXPECT_EQ(count(mine + QStringLiteral("and FIID='BalaAdjust'")), opening) << accountState(k.id).toStdString();
            EXPECT_EQ(count(mine + QStringLiteral("and FIID='OnlineBalaAdjust'")), 0) << accountState(k.id).toStdString();
            EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(Amount) as B from TBStatement where AcctID=%1").arg(k.id), QStringLiteral("B"))
                                 .toDouble(),
                             k.bank)
                << accountState(k.id).toStdString();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes.front().text, QStringLiteral("账户“%1”：交易明细没有下载完整（网银没有返回第2页），%2至%3的交易没有下载完整。\n")
                                                  .arg(k.name, QString::fromUtf8(k.rows[1].day), today)
                                              + agreedText(k.name, k.bank));
            serve(k, k.rows);
            boxes.clear();
            PluginUser again;
            ASSERT_TRUE(runOnce(k.key, k.name)) << said(again).toStdString();
            EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
            EXPECT_EQ(accountState(k.id), clean);
        });
        // After a whole download the bank moves a row to another day (the third to the first's day, or
        // the first to the day after the second's), and the page after the first does not come. Moved
        // earlier, the book held it on a day the run did not reach, which proves nothing: both rows
        // stay, the box names them, and the adjustment is said to carry rows not read or a row held
        // twice. Moved later, its old day was read whole: it is in the book once, on its new day, and
        // the balance is the bank's without an adjustment.
        for (const bool earlier : {true, false})
            thenUndone([&] {
                SCOPED_TRACE(earlier ? "a row moved earlier" : "a row moved later");
                serve(k, k.rows);
                PluginUser whole;
                ASSERT_TRUE(runOnce(k.key, k.name)) << said(whole).toStdString();
                const int opening = count(mine + QStringLiteral("and FIID='BalaAdjust'"));
                const int online = count(mine + QStringLiteral("and FIID='OnlineBalaAdjust'"));
                const QString balanceSaid = onlineSaid(k.id, k.name, k.bank);
                const auto dayOf = [](const char *Day) { return QDate::fromString(QString::fromUtf8(Day), QStringLiteral("yyyy-MM-dd")); };
                std::vector<Row> rows = k.rows;
                Row &moved = rows[earlier ? 2 : 0];
                const Row old = moved;
                const QByteArray newDay =
                    (earlier ? dayOf(k.rows[0].day) : dayOf(k.rows[1].day).addDays(1)).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
                moved.day = newDay.constData();
                std::stable_sort(rows.begin(), rows.end(), [](const Row &A, const Row &B) { return qstrcmp(A.day, B.day) < 0; });
                serve(k, rows);
                runCut(k);
                const QString state = accountState(k.id);
                const QString summary = QString::fromUtf8(old.summary);
                const QString onDay = QStringLiteral("from TBTransaction where (AcctNo1=%1 or AcctNo2=%1) and Description='%2' and TDate='%3'")
                                          .arg(k.id)
                                          .arg(summary);
                EXPECT_EQ(count(mine + QStringLiteral("and FIID not like '%%BalaAdjust'")), earlier ? 4 : 3) << state.toStdString();
                EXPECT_EQ(count(onDay.arg(QString::fromLatin1(newDay))), 1) << state.toStdString();
                EXPECT_EQ(count(onDay.arg(QString::fromUtf8(old.day))), earlier ? 1 : 0) << state.toStdString();
                EXPECT_EQ(count(mine + QStringLiteral("and FIID='BalaAdjust'")), opening) << state.toStdString();
                EXPECT_EQ(count(mine + QStringLiteral("and FIID='OnlineBalaAdjust'")), earlier ? 1 : online) << state.toStdString();
                EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(Amount) as B from TBStatement where AcctID=%1").arg(k.id), QStringLiteral("B"))
                                     .toDouble(),
                                 k.bank)
                    << state.toStdString();
                const double amount = (figure(old.in) - figure(old.out)).toDouble();
                const std::vector<exchangetest::Box> seen = std::exchange(boxes, {});
                ASSERT_EQ(seen.size(), 1u);
                const QString unread = QStringLiteral("账户“%1”：交易明细没有下载完整（网银没有返回第2页），%2至%3的交易没有下载完整。\n")
                                           .arg(k.name, QString::fromUtf8(rows[1].day), today);
                const QString row = QStringLiteral("%1的“%2”%3元").arg(QString::fromLatin1(newDay), summary,
                                                                   (amount > 0 ? QStringLiteral("+") : QString())
                                                                       + QLocale(QLocale::English).toString(amount, 'f', 2));
                if (earlier)
                    EXPECT_EQ(seen.front().text,
                              unread
                                  + QStringLiteral("账户“%1”：本次读到的%2与账簿中%3的一笔金额、收支方向和摘要都相同，"
                                                   "无法确定是不是银行改了日期的同一笔交易，都留在了账簿中，请核对。\n")
                                        .arg(k.name, row, QString::fromUtf8(old.day))
                                  + doubtedText(k.name, k.bank, Currency::fromDouble(-amount),
                                                opening == 0 ? QStringLiteral("2006-03-01") : QString()));
                else
                    EXPECT_EQ(seen.front().text, unread + balanceSaid);
            });
    }
}

// "退 出" at each point of a run where the user can press it, the bank holding the page of that point
// until then, or the user closing the window of that point (a page's question answered 取消 first):
// the run ends there and the book stays as it was: no row of a statement read in part, no balance read
// before, no "联网余额调整". The update of the account comes first, then the creation of the accounts.
TEST_F(FerrowHostRunTest, ExitAtAnyPointOfARunWritesNothing)
{
    struct Point
    {
        const char *what;
        int opt;
        QByteArray held; // the page whose answer waits for "退 出"
        QStringList closed; // or the window the user closes
        QStringList said;
    };
    const int update = TPluginList::OptUpdateAccount, create = TPluginList::OptCreateAccounts;
    const QByteArray account = "/icbc/perbank/account/";
    const std::vector<Point> points = {
        {"the logon page", update, ferrowsite::LogonPath, {}, {}},
        {"the logon's answer", update, ferrowsite::ServletPath, {}, {}},
        {"the account overview", update, account + "overview.jsp", {}, {}},
        {"the balance", update, account + "balance_answer.jsp", {}, {}},
        {"statement page 1", update, account + "hist_result1.jsp", {}, {}},
        {"statement page 2", update, account + "hist_result2.jsp", {}, {}},
        {"statement page 3", update, account + "hist_result3.jsp", {}, {}},
        {"today's rows", update, account + "today_result.jsp", {}, {}},
        {"the period dialog", update, {}, {QStringLiteral("TDlgSelDataRange")}, {}},
        {"a page's question, then the next page", update, account + "hist_result3.jsp", {}, {QStringLiteral("继续查询吗？")}},
        {"the creation's balance page", create, account + "balance_result.jsp", {}, {}},
        {"the mapping dialog", create, {}, {QStringLiteral("TNewAcctDlg")}, {}},
    };
    for (const Point &p : points) {
        SCOPED_TRACE(p.what);
        ferrowsite::AddOneAccountRun(site);
        if (p.opt == create) {
            site.Add(account + "overview.jsp", "overview_one.html");
            site.Add(account + "balance.jsp", "balance.html");
            site.Add(account + "balance_result.jsp", "balance_result.html");
        }
        if (!p.said.isEmpty()) {
            // The second page asks the user whether to go on; the user answers 取消.
            QByteArray &page = site.server.pages[account + "hist_result2.jsp"].body;
            page.replace("</body>", "<script>confirm('" + p.said.first().toUtf8() + "');</script></body>");
        }
        const QString before = bookText();
        bool reached = false;
        site.server.HoldWhen = [&](const QByteArray &Request) {
            const QByteArray path = Request.split(' ').value(1).split('?').value(0);
            if (reached || p.held.isEmpty() || path != p.held)
                return false;
            reached = true;
            QTimer::singleShot(0, [] { pressExit(QStringLiteral("FrmMain")); });
            return true;
        };
        PluginUser user;
        user.Closing = p.closed;
        runOnce(p.opt == create ? QString() : AcctNo, p.opt == create ? QString() : AcctName, p.opt);
        site.server.HoldWhen = {};
        site.server.Release();
        if (!p.held.isEmpty()) {
            EXPECT_TRUE(reached) << "the run came to the held page";
        }
        EXPECT_EQ(user.Boxes, p.said) << said(user).toStdString();
        EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
        EXPECT_EQ(bookText(), before);
    }
}

// The credit card downloads: its key names no sub-account (its code part is the card kind), so its
// balance row is the one of its card number in its currency, whatever code the bank shows for it.
TEST_F(FerrowHostRunTest, TheCreditCardFindsItsBalanceRowByCardNumberAndCurrency)
{
    const QString key = QStringLiteral("工行6222000011112222-信用卡(人民币)");
    TCreditCardAcct card;
    ASSERT_TRUE(saveOnline(card, QStringLiteral("工行信用卡"), key)) << templateBook.logText().toStdString();
    site.Add("/icbc/perbank/account/query_balance.jsp", "query_balance_card.html");
    site.Add("/icbc/perbank/account/balance_answer.jsp", "balance_answer_card.html");
    site.Add("/icbc/perbank/account/query_hist.jsp", "query_hist_card.html");
    site.Add("/icbc/perbank/account/hist_card.jsp", "hist_card.html");
    site.Add("/icbc/perbank/account/query_today.jsp", "query_today_card.html");
    PluginUser user;
    ASSERT_TRUE(runOnce(key, card.Name)) << said(user).toStdString();
    EXPECT_TRUE(user.Boxes.isEmpty()) << said(user).toStdString();
    EXPECT_EQ(site.Requests("/icbc/perbank/account/hist_card.jsp"), 1);
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where AcctNo1=%1 or AcctNo2=%1").arg(card.ID)), 2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select OnlineBalance from TBAcctState where AcctID=%1").arg(card.ID),
                           QStringLiteral("OnlineBalance"))
                         .toDouble(),
                     -300);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(Amount) as B from TBStatement where AcctID=%1").arg(card.ID),
                           QStringLiteral("B"))
                         .toDouble(),
                     -300);
}

// The fixed deposit under a card downloads its own sub-account's statement (00002), also where the
// bank lists the sub-accounts anew, from the first, when the currency is chosen.
TEST_F(FerrowHostRunTest, TheDepositQueriesItsOwnSubAccount)
{
    const QString key = QStringLiteral("工行0000111122223333-00002(人民币)");
    TFixedDepositAcct deposit;
    ASSERT_TRUE(saveOnline(deposit, QStringLiteral("工行定期"), key)) << templateBook.logText().toStdString();
    site.Add("/icbc/perbank/account/overview.jsp", "overview_subs.html");
    site.Add("/icbc/perbank/account/query_balance.jsp", "query_balance_subs.html");
    site.Add("/icbc/perbank/account/query_hist.jsp", "query_hist_subs.html");
    site.Add("/icbc/perbank/account/query_today.jsp", "query_today_subs.html");
    for (const char *code : {"00001", "00002"}) {
        site.Add("/icbc/perbank/account/balance_" + QByteArray(code) + ".jsp", "balance_00002.html");
        site.Add("/icbc/perbank/account/hist_" + QByteArray(code) + ".jsp",
                 QByteArray(code) == "00001" ? "hist_00001.html" : "hist_00002.html");
        site.Add("/icbc/perbank/account/today_" + QByteArray(code) + ".jsp", "today_result.html");
    }
    PluginUser user;
    ASSERT_TRUE(runOnce(key, deposit.Name)) << said(user).toStdString();
    EXPECT_TRUE(user.Boxes.isEmpty()) << said(user).toStdString();
    EXPECT_EQ(site.Requests("/icbc/perbank/account/hist_00002.jsp"), 1);
    EXPECT_EQ(site.Requests("/icbc/perbank/account/hist_00001.jsp"), 0);
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where (AcctNo1=%1 or AcctNo2=%1) and Description='利息'")
                                          .arg(deposit.ID)),
              1);
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where (AcctNo1=%1 or AcctNo2=%1) and Description='工资'")
                                          .arg(deposit.ID)),
              0);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(Amount) as B from TBStatement where AcctID=%1").arg(deposit.ID),
                           QStringLiteral("B"))
                         .toDouble(),
                     5000);
}

// The online-bank wizard makes the bank's account; it downloads from its own register's "下载交易信息",
// which runs the plug-in of the account's online institution for that account.
TEST_F(FerrowHostRunTest, AnAccountTheWizardMadeDownloadsFromItsRegister)
{
    site.Add("/icbc/perbank/account/overview.jsp", "overview_one.html");
    site.Add("/icbc/perbank/account/balance.jsp", "balance.html");
    site.Add("/icbc/perbank/account/balance_result.jsp", "balance_result.html");
    {
        PluginUser user;
        ASSERT_TRUE(TNewOnlineBankAcct::Execute(4)) << user.Boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(user.Mapped);
    }
    const QString made = value(QStringLiteral("select AcctID from TBAcctDetail where AcctNo='工行0000111122223333-00001(人民币)' "
                                              "and BankID=4 and IsOnline<>0"),
                               QStringLiteral("AcctID"));
    ASSERT_GT(made.toInt(), 0);
    // The one-account run of that account: its balance page lists another currency first.
    site.Add("/icbc/perbank/account/overview.jsp", "overview_menu.html");
    site.Add("/icbc/perbank/account/balance_answer.jsp", "balance_answer_two.html");
    const int asked = site.Requests("/icbc/perbank/account/balance_answer.jsp");
    PluginUser user;
    EXPECT_EQ(downloadFromRegister(made.toInt()), QStringLiteral("中国工商银行"));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    EXPECT_TRUE(user.PeriodTaken);
    EXPECT_TRUE(user.Boxes.isEmpty()) << user.Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_GT(site.Requests("/icbc/perbank/account/balance_answer.jsp"), asked);
}

// A logon the bank never answers: its answer is bounded like any one request to the bank. The run
// ends with the server's word, the window with Cancel, and nothing reaches the book.
TEST_F(FerrowHostRunTest, ALogonTheBankNeverAnswersEndsTheRun)
{
    setPacing("RequestDeadline", 3000);
    // The bank sends the head of its answer and then keeps the rest back until the test ends.
    testenv::LocalWebServer::Page stalled{200, "OK", QByteArray(64, ' ') + "<html><body>dse_sessionId=1</body></html>", {}, "text/html"};
    stalled.holdAfter = 64;
    site.server.pages.insert(ferrowsite::ServletPath, stalled);
    PluginUser user;
    EXPECT_FALSE(runOnce()) << said(user).toStdString();
    site.server.Release();
    EXPECT_TRUE(user.Submitted);
    EXPECT_EQ(user.Boxes, QStringList{QStringLiteral("服务器长时间没有返回．请稍后重试．\r\n（登录）")});
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    int asked = 0;
    for (const QByteArray &r : site.server.requests)
        asked += r.contains(" " + ferrowsite::ServletPath) ? 1 : 0;
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(user.PeriodTaken);
    EXPECT_EQ(bankRows(), 0);
    EXPECT_EQ(adjustments(), 0);
    EXPECT_TRUE(onlineBalance().isEmpty() || onlineBalance().toDouble() == 0) << onlineBalance().toStdString();
}

// Walks of a statement that would not end: a next page that is the page before again, and a result
// whose every page links to one more. Each walk ends at once or at its cap, the rows read come, and
// the user is told that the statement is incomplete and from which day; no adjustment stands at the
// statement's edges for the rest, and the one online adjustment brings the bank's balance.
TEST_F(FerrowEndlessWalkTest, StatementWalksThatWouldNotEndStopAndSaySo)
{
    struct Walk
    {
        const char *what;
        std::vector<std::pair<QByteArray, const char *>> pages;
        int rows;
        double read;
        QString said;
    };
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const std::vector<Walk> walks = {
        {"the next page is the first again",
         {{"/icbc/perbank/account/hist_result2.jsp", "hist_result1.html"}},
         1,
         1000,
         QStringLiteral("账户“活期(港币)”：交易明细没有下载完整（银行重复返回了第1页），2006-03-01至%1的交易没有下载完整。").arg(today)},
        {"every page links to one more",
         {{"/icbc/perbank/account/hist_result1.jsp", "hist_endless.html"}},
         500,
         -500,
         QStringLiteral("账户“活期(港币)”：交易明细没有下载完整（对账单超过500页），")},
    };
    for (const Walk &w : walks) {
        SCOPED_TRACE(w.what);
        native(QStringLiteral("DELETE FROM TBStatement WHERE AcctID=%1").arg(HongKongAcct));
        native(QStringLiteral("DELETE FROM TBTransaction WHERE AcctNo1=%1 OR AcctNo2=%1").arg(HongKongAcct));
        ferrowsite::AddOneAccountRun(site);
        for (const auto &[path, page] : w.pages)
            site.Add(path, page);
        boxes.clear();
        PluginUser user;
        ASSERT_TRUE(runOnce()) << said(user).toStdString();
        EXPECT_TRUE(user.Boxes.isEmpty()) << said(user).toStdString();
        EXPECT_EQ(bankRows(), w.rows);
        EXPECT_EQ(adjustments(), 1) << lines().toStdString();
        EXPECT_DOUBLE_EQ(bookBalance(), 1300);
        EXPECT_DOUBLE_EQ(onlineBalance().toDouble(), 1300);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes.front().text.startsWith(w.said)) << boxes.front().text.toStdString();
        // The account had no balance before the statement's period: the adjustment carries it too.
        EXPECT_TRUE(boxes.front().text.endsWith(adjustedText(AcctName, 1300, Currency::fromDouble(1300 - w.read), QStringLiteral("2006-03-01"))))
            << boxes.front().text.toStdString();
    }
}


// Every page of the walk, the bank answering it with nothing, with a byte now and then after its first
// bytes (the bank was seen doing it every 2 s; here every TrickleMs, the page far longer than the
// deadline), or with its notice page ("系统忙") every time: the run ends within the request deadline of
// the page's whole answer (shortened once the page is asked for), asks for it at most three times, and
// says so with the account and the step; the book is as it was, but for a statement being read: it
// ends with the rows read, and the import says it did not come whole.
enum class TServer { Silent, Trickling, Repeating };

class FerrowPageDeadlineTest : public FerrowHostRunTest
{
protected:
    static constexpr int TrickleMs = 100;
    static constexpr int ShortDeadline = 1500;

    struct TPageRow
    {
        const char *what;
        int opt;
        QByteArray path;
        QString where;    // where the run was, as the box says it
        QString repeated; // said instead when the bank answers with its notice every time
        int rows = -1;    // a statement being read is cut there: the account's rows read; -1: the book as it was
    };

    void runTable(TServer Server)
    {
        const QString account = QStringLiteral("账户“活期(港币)”：");
        const QString created = QStringLiteral("账户“工行0000111122223333-00001”：");
        const QByteArray folder = "/icbc/perbank/account/";
        const int update = TPluginList::OptUpdateAccount, create = TPluginList::OptCreateAccounts;
        const std::vector<TPageRow> rows = {
            {"the logon page", update, ferrowsite::LogonPath, QStringLiteral("登录页面"), {}},
            {"the logon's answer", update, ferrowsite::ServletPath, QStringLiteral("登录"), QStringLiteral("登录失败，是否重新登录？")},
            // The overview is a frame of the logon's answer: until it has come, that answer has not.
            {"the account overview", update, folder + "overview.jsp", QStringLiteral("登录"),
             QStringLiteral("服务器长时间没有返回．请稍后重试．\r\n（账户总览）")},
            {"the balance query", update, folder + "query_balance.jsp", account + QStringLiteral("余额查询页面"), {}},
            {"the balance", update, folder + "balance_answer.jsp", account + QStringLiteral("余额"), {}},
            {"the statement query", update, folder + "query_hist.jsp", account + QStringLiteral("历史明细查询页面"), {}, 0},
            {"statement page 1", update, folder + "hist_result1.jsp", account + QStringLiteral("历史明细第1页"), {}, 0},
            {"statement page 2", update, folder + "hist_result2.jsp", account + QStringLiteral("历史明细第2页"), {}, 1},
            {"the statement's last page", update, folder + "hist_result3.jsp", account + QStringLiteral("历史明细第3页"), {}, 2},
            {"today's query", update, folder + "query_today.jsp", account + QStringLiteral("当日明细查询页面"), {}, 3},
            {"today's rows", update, folder + "today_result.jsp", account + QStringLiteral("当日明细第1页"), {}, 3},
            {"an account's balance page", create, folder + "balance.jsp", created + QStringLiteral("余额查询页面"), {}},
            {"an account's balance", create, folder + "balance_result.jsp", created + QStringLiteral("余额"), {}},
        };
        const QByteArray notice = "<html><head><meta charset=\"utf-8\"></head><body><B>提示信息: 系统忙，请稍后再试。</B>"
                                  "<p>中国工商银行版权所有</p></body></html>";
        for (const TPageRow &row : rows) {
            SCOPED_TRACE(row.what);
            setPacing("RequestDeadline", 60000);
            ferrowsite::AddOneAccountRun(site);
            if (row.opt == create) {
                site.Add(folder + "overview.jsp", "overview_one.html");
                site.Add(folder + "balance.jsp", "balance.html");
                site.Add(folder + "balance_result.jsp", "balance_result.html");
            }
            testenv::LocalWebServer::Page &page = site.server.pages[row.path];
            if (Server == TServer::Trickling) {
                page.dripAfter = qMax<qsizetype>(0, page.body.indexOf("<body"));
                page.body += QByteArray(4096, ' ');
                page.dripMs = TrickleMs;
            } else if (Server == TServer::Repeating)
                page.body = notice;
            int asked = 0;
            site.server.HoldWhen = [&](const QByteArray &Request) {
                if (Request.split(' ').value(1).split('?').value(0) != row.path)
                    return false;
                // The page is asked for: from now on the run may wait for it no longer than this.
                if (++asked == 1)
                    setPacing("RequestDeadline", ShortDeadline);
                return Server == TServer::Silent;
            };
            const QString before = bookText();
            PluginUser user;
            runOnce(row.opt == create ? QString() : AcctNo, row.opt == create ? QString() : AcctName, row.opt);
            site.server.HoldWhen = {};
            site.server.Release();
            EXPECT_GE(asked, 1) << "the run came to the page";
            EXPECT_LE(asked, 3);
            const QString said = Server == TServer::Repeating && !row.repeated.isEmpty()
                                     ? row.repeated
                                     : QStringLiteral("服务器长时间没有返回．请稍后重试．\r\n（") + row.where + QStringLiteral("）");
            EXPECT_EQ(user.Boxes, QStringList{said}) << this->said(user).toStdString();
            if (row.rows < 0) {
                EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
                EXPECT_EQ(bookText(), before);
            } else {
                // The statement ends with the rows read, and the import says it is not whole.
                EXPECT_EQ(bankRows(), row.rows) << lines().toStdString();
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_TRUE(boxes.front().text.contains(QStringLiteral("交易明细没有下载完整"))) << boxes.front().text.toStdString();
                boxes.clear();
            }
        }
    }
};

class FerrowSilentPageTest : public FerrowPageDeadlineTest
{
};
class FerrowTricklingPageTest : public FerrowPageDeadlineTest
{
};
class FerrowRepeatingPageTest : public FerrowPageDeadlineTest
{
};

TEST_F(FerrowSilentPageTest, EveryPageEndsTheRunWithinTheDeadlineAndIsSaid) { runTable(TServer::Silent); }
TEST_F(FerrowTricklingPageTest, EveryPageEndsTheRunWithinTheDeadlineAndIsSaid) { runTable(TServer::Trickling); }
TEST_F(FerrowRepeatingPageTest, EveryPageEndsTheRunWithinTheDeadlineAndIsSaid) { runTable(TServer::Repeating); }

} // namespace
} // namespace ferrow_host_run_test
