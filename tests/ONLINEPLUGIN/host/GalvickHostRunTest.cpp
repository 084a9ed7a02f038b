// The installed China Merchants Bank plug-in run by the host on the fixture book, against the stand-in
// bank over https (its address in the plug-in's own setting file): the online window, the bank's login
// page and the plug-in's dialogs are answered through their widgets, and the importer merges what the
// plug-in returned into the book.
#include "BankRunFixture.h"

#include "cmb/CmbStandInBank.h"
#include "EventWait.h"
#include "JetDate.h"
#include "PluginList.h"

#include "AcctKinds.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QWebEngineView>

#include <functional>

namespace galvick_host_run_test {

using namespace bankrun;

namespace {

// Answers the plug-in's windows while the host's call runs: starts the online window, confirms the
// login once the bank's page is ready, and takes each dialog's default with its own button. Message
// boxes are recorded and closed.
class GalvickWindows
{
public:
    GalvickWindows()
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
        m_timer.start();
    }

    QString Month; // picked in the month dialog
    QDate PeriodBegin, PeriodEnd; // picked in the date-range dialog; its own days when not given
    QStringList Closing; // windows (by object name) the user closes instead of answering
    QString Number; // typed into the login page's number field, when given
    int LoginTab = -1; // the login kind's tab the user picks (1: 信用卡); the one shown when negative
    QStringList Windows; // each window of the run once, in the order it first came up
    QStringList Boxes;
    // Texts of the message boxes the user leaves open (walked away from the page's question).
    QStringList LeaveOpen;
    // The first box that came up: its text, a prompt's as "prompt:" and its label. A prompt is left open.
    QString FirstBox;

private:
    static void press(QWidget *Window, const char *Name)
    {
        if (auto *b = Window->findChild<QPushButton *>(QLatin1String(Name)))
            QTimer::singleShot(0, b, &QPushButton::click);
    }
    // Acts through queued clicks: a modal loop opened by a click must not run inside this tick.
    void step()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (auto *question = qobject_cast<QInputDialog *>(w)) {
            if (FirstBox.isEmpty())
                FirstBox = QStringLiteral("prompt:") + question->labelText();
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            if (!m_answered.contains(box)) {
                m_answered << box;
                Boxes << box->text();
                if (FirstBox.isEmpty())
                    FirstBox = box->text();
                if (!LeaveOpen.contains(box->text()))
                    QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Ok); });
            }
            return;
        }
        const QString name = w->objectName();
        // Which window a look finds active between two windows depends on how fast the machine is: each
        // window counts once.
        if (!m_seen.contains(w)) {
            m_seen << w;
            Windows << name;
        }
        if (name == QLatin1String("FrmOnline")) {
            auto *go = w->findChild<QPushButton *>(QStringLiteral("btnGO"));
            auto *holder = w->findChild<QWidget *>(QStringLiteral("pnlHolderBorder"));
            auto *info = w->findChild<QLabel *>(QStringLiteral("lblLoginInfo"));
            auto *confirm = w->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"));
            if (!m_started && go && go->isEnabled()) {
                m_started = true;
                press(w, "btnGO");
            } else if (m_started && !m_submitted && holder && holder->isVisible() && info
                       && info->text() == QStringLiteral("连接成功。") && confirm && confirm->isEnabled()) {
                // The user picks the login kind, then types the number into its field of the bank's page.
                // The window's own tabs (the hidden login holder has tabs of the same name).
                QTabWidget *kinds = nullptr;
                for (QTabWidget *t : w->findChildren<QTabWidget *>(QStringLiteral("pcLoginTypes")))
                    if (t->isVisible())
                        kinds = t;
                if (kinds && LoginTab >= 0 && kinds->currentIndex() != LoginTab) {
                    kinds->setCurrentIndex(LoginTab);
                    return;
                }
                const char *field = LoginTab == 1 ? "IdNo_Ctrl" : "DebitCardNo_Ctrl";
                if (!Number.isEmpty())
                    if (auto *view = w->findChild<QWebEngineView *>())
                        view->page()->runJavaScript(
                            QStringLiteral("document.getElementsByName('%1')[0].value = '%2';").arg(QLatin1String(field), Number));
                m_submitted = true;
                press(w, "RzBitBtn1");
            }
            return;
        }
        if (m_handled.contains(w))
            return;
        m_handled << w;
        if (Closing.contains(name)) {
            if (auto *dialog = qobject_cast<QDialog *>(w))
                QTimer::singleShot(0, dialog, &QDialog::reject);
        } else if (name == QLatin1String("TNewAcctDlg"))
            press(w, "btnNext");
        else if (name == QLatin1String("TNewAcctConfirmDlg"))
            press(w, "btnOK");
        else if (BankRunTest::finishWizard(w))
            return;
        else if (name == QLatin1String("TDlgSelDataRange")) {
            if (auto *begin = w->findChild<QDateEdit *>(QStringLiteral("edtBeginDate")); begin && PeriodBegin.isValid())
                begin->setDate(PeriodBegin);
            if (auto *end = w->findChild<QDateEdit *>(QStringLiteral("edtEndDate")); end && PeriodEnd.isValid())
                end->setDate(PeriodEnd);
            press(w, "btnOk");
        }
        else if (name == QLatin1String("SelMonthForm")) {
            if (auto *months = w->findChild<QComboBox *>(QStringLiteral("cbMonth")))
                months->setCurrentIndex(months->findText(Month));
            press(w, "btnOk");
        }
    }

    QTimer m_timer;
    bool m_started = false;
    bool m_submitted = false;
    QList<QObject *> m_answered;
    QList<QObject *> m_handled;
    QList<QPointer<QWidget>> m_seen;
};

class GalvickHostRunTest : public BankRunTest
{
protected:
    void SetUp() override
    {
        BankRunTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(bank);
        bank->clear();
        install(GalvickLibrary);
        // The fixture's configuration folder is this test's own: the plug-in reads its server there.
        cmbsite::writeSettings(bank->address());
    }
    void TearDown() override
    {
        if (bank)
            bank->clear();
        BankRunTest::TearDown();
    }
    QString rows(const QString &Sql) { return testenv::rowsText(*conn.GetConnection(), Sql); }
    // The book's account of the bank's key Key: its ID, client number and name.
    QStringList storedAccount(const QString &Key)
    {
        return rows(QStringLiteral("select d.AcctID, d.ClientNo, a.Name from TBAcctDetail d join TBStdAcct a on a.ID = d.AcctID "
                                   "where d.AcctNo = '%1'")
                        .arg(Key))
            .trimmed()
            .split(QLatin1Char('|'));
    }
    // A creation run in which the user walked away from the page's boxes of LeaveOpen (a prompt is left
    // open too): the run returns, First came up first, the message boxes were Boxes, nothing was written
    // and no box is left. A box left open by the window's end holds the run for ever: once the window is
    // gone, whatever is still open is noted and closed, so that the run returns and the test fails.
    void expectRunEndedWithABoxLeftOpen(const QStringList &LeaveOpen, const QString &First, const QStringList &Boxes)
    {
        TPluginList list;
        GalvickWindows windows;
        windows.LeaveOpen = LeaveOpen;
        QStringList leftOpen;
        bool windowSeen = false;
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&leftOpen, &windowSeen] {
            bool window = false;
            for (QWidget *w : QApplication::topLevelWidgets())
                window = window || (w->objectName() == QLatin1String("FrmOnline") && w->isVisible());
            windowSeen = windowSeen || window;
            if (!windowSeen || window)
                return;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QDialog *>(w); box && box->isVisible() && box->isModal()) {
                    leftOpen << QLatin1String(box->metaObject()->className());
                    box->reject();
                }
        });
        guard.start(50);
        EXPECT_FALSE(list.RunPlugin(2, QStringLiteral("6225880000001111"), QString(), QString(), TPluginList::OptCreateAccounts));
        guard.stop();
        EXPECT_TRUE(leftOpen.isEmpty()) << leftOpen.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(windows.FirstBox, First);
        EXPECT_EQ(windows.Boxes, Boxes);
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes.front().text.toStdString());
        EXPECT_EQ(testenv::TemplateBookTest::count(QStringLiteral("from TBAcctDetail where BankID = 2")), 0);
        QCoreApplication::processEvents();
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible() && qobject_cast<QDialog *>(w)) << w->metaObject()->className();
    }
    // The account's downloaded rows (kind, day, amount, text), adjustments left out.
    QString statementRows(int Acct)
    {
        return rows(QStringLiteral("select TransType, TDate, Sum1, Description from TBTransaction "
                                   "where AcctNo1 = %1 and FIID not in ('BalaAdjust', 'OnlineBalaAdjust') order by TDate")
                        .arg(Acct));
    }
    // A credit-card account of the card in Currency (a card result is refused onto an account of another
    // kind), updated from the stand-in bank's credit side with Month picked in the month dialog; its ID.
    // Edit changes the served pages; Said, when given, takes the plug-in's messages and Imported the
    // import's (none expected otherwise).
    int downloadCardStatement(const QString &Currency, const QString &Month,
                              const std::function<void(QMap<QByteArray, QByteArray> &)> &Edit = {}, QStringList *Said = nullptr,
                              QStringList *Imported = nullptr)
    {
        const QString key = QStringLiteral("招行4392250000001234-信用卡(%1)").arg(Currency);
        TCreditCardAcct card;
        card.Clear();
        card.Name = Currency + QStringLiteral("信用卡");
        card.CurrType = Currency == QStringLiteral("美元") ? 2 : 1;
        card.Detail->SetAcctNo(key);
        card.Detail->SetClientNo(QStringLiteral("4392250000001234"));
        card.Detail->SetIsOnline(true);
        card.Detail->BankID = 2;
        EXPECT_TRUE(card.Save());
        cmbsite::serveCreditSite(bank->pages);
        if (Edit)
            Edit(bank->pages);
        TPluginList list;
        GalvickWindows windows;
        windows.Month = Month;
        EXPECT_TRUE(list.RunPlugin(2, QStringLiteral("4392250000001234"), key, card.Name, TPluginList::OptUpdateAccount));
        EXPECT_EQ(windows.Windows, (QStringList{QStringLiteral("FrmOnline"), QStringLiteral("SelMonthForm")}));
        if (Said)
            *Said = windows.Boxes;
        else
            EXPECT_TRUE(windows.Boxes.isEmpty()) << windows.Boxes.join(QLatin1Char('|')).toStdString();
        if (Imported)
            for (const exchangetest::Box &b : boxes)
                *Imported << b.text;
        else
            EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes.front().text.toStdString());
        return card.ID;
    }

    cmbsite::StandInBank *bank = cmbsite::StandInBank::instance();
};

// A day of the book as its date column holds it.
QString day(int Year, int Month, int Day) { return QString::number(jetdate::encodeDate(Year, Month, Day), 'f', 0); }

TEST_F(GalvickHostRunTest, ADebitLoginWithTwoCardsCreatesTheirAccountsInTheBook)
{
    cmbsite::serveDebitSite(bank->pages);
    TPluginList list;
    ASSERT_GE(list.IndexOfId(2), 0);
    GalvickWindows windows;
    EXPECT_TRUE(list.RunPlugin(2, QStringLiteral("6225880000001111"), QString(), QString(), TPluginList::OptCreateAccounts));
    EXPECT_EQ(windows.Windows, (QStringList{QStringLiteral("FrmOnline"), QStringLiteral("TNewAcctDlg"),
                                            QStringLiteral("TNewAcctConfirmDlg")}));
    EXPECT_TRUE(windows.Boxes.isEmpty()) << windows.Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.empty());
    // The login went to the stand-in bank over https, and the two cards' pages were read.
    EXPECT_EQ(bank->requestsFor("Login.aspx"), 1);
    EXPECT_GE(bank->requestsFor("am_Debit2.aspx"), 1);
    // Both cards' sub-accounts are online accounts of the bank in the book, each named by its key, with the
    // currency of its row and the balance the account page showed; the fixed deposit keeps no online state.
    EXPECT_EQ(rows(QStringLiteral("select a.Name, a.AcctType, a.CurrType, d.AcctNo, d.BankID, d.IsOnline <> 0, "
                                  "coalesce(s.OnlineBalance, '-') from TBStdAcct a join TBAcctDetail d on d.AcctID = a.ID "
                                  "left join TBAcctState s on s.AcctID = a.ID where d.BankID = 2 order by a.Name")),
              QStringLiteral("招行一卡通 6225880000001111-00001(人民币)|2|1|招行一卡通 6225880000001111-00001(人民币)|2|1|1234.56\n"
                             "招行一卡通 6225880000001111-00002(人民币)|5|1|招行一卡通 6225880000001111-00002(人民币)|2|1|0\n"
                             "招行一卡通 6225880000001111-00004(美元)|2|2|招行一卡通 6225880000001111-00004(美元)|2|1|200\n"
                             "招行一卡通 6225880000002222-00001(人民币)|2|1|招行一卡通 6225880000002222-00001(人民币)|2|1|50\n"));
    // They are grouped under the card the bank's card list ended on.
    EXPECT_EQ(testenv::TemplateBookTest::count(QStringLiteral("from TBAcctRelation r join TBAcctGroup g on g.ID = r.GroupID "
                                   "where g.Name = '招行-一卡通 6225880000002222'")),
              4);
}

// An account page whose balance is no figure: the accounts are made, that one without an online balance
// from the page, and the user is told.
TEST_F(GalvickHostRunTest, CreatingAccountsFromAPageWithAnUnreadableBalanceSaysSo)
{
    cmbsite::serveDebitSite(bank->pages);
    bank->pages[cmbsite::WorkFolder + "am_Debit2.aspx"].replace("<td>50.00</td>", "<td>***</td>");
    TPluginList list;
    GalvickWindows windows;
    EXPECT_TRUE(list.RunPlugin(2, QStringLiteral("6225880000001111"), QString(), QString(), TPluginList::OptCreateAccounts));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(rows(QStringLiteral("select d.AcctNo, coalesce(s.OnlineBalance, '-') from TBStdAcct a join TBAcctDetail d on d.AcctID = a.ID "
                                  "left join TBAcctState s on s.AcctID = a.ID where d.BankID = 2 and d.AcctNo like '%2222%'")),
              QStringLiteral("招行一卡通 6225880000002222-00001(人民币)|0\n"));
    const QString said = windows.Boxes.join(QLatin1Char('|'));
    ASSERT_EQ(windows.Boxes.size(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("6225880000002222-00001(人民币)”：联网余额无法识别"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("6225880000001111"))) << said.toStdString();
}

// A bank whose card list reloads its page slowly: every card's sub-accounts are read from that card's
// own page (never the page of the card before, still shown with the next card selected in its list),
// and the history of the second card comes from its own history page once the reload brought it.
TEST_F(GalvickHostRunTest, ASlowReloadOfTheCardListStillReadsEachCardFromItsOwnPage)
{
    cmbsite::serveSlowDebitSite(bank->pages, 800);
    TPluginList list;
    {
        GalvickWindows windows;
        EXPECT_TRUE(list.RunPlugin(2, QStringLiteral("6225880000001111"), QString(), QString(), TPluginList::OptCreateAccounts));
        EXPECT_TRUE(windows.Boxes.isEmpty()) << windows.Boxes.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(rows(QStringLiteral("select d.AcctNo, coalesce(s.OnlineBalance, '-') from TBStdAcct a join TBAcctDetail d on d.AcctID = a.ID "
                                  "left join TBAcctState s on s.AcctID = a.ID where d.BankID = 2 order by d.AcctNo")),
              QStringLiteral("招行一卡通 6225880000001111-00001(人民币)|1234.56\n"
                             "招行一卡通 6225880000001111-00002(人民币)|0\n"
                             "招行一卡通 6225880000001111-00004(美元)|200\n"
                             "招行一卡通 6225880000002222-00001(人民币)|50\n"));

    const QString key = QStringLiteral("招行一卡通 6225880000002222-00001(人民币)");
    const QString id = rows(QStringLiteral("select AcctID from TBAcctDetail where AcctNo = '%1'").arg(key)).trimmed();
    ASSERT_FALSE(id.isEmpty());
    GalvickWindows windows;
    EXPECT_TRUE(list.RunPlugin(2, QStringLiteral("6225880000001111"), key, key, TPluginList::OptUpdateAccount));
    EXPECT_TRUE(windows.Boxes.isEmpty()) << windows.Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(bank->requestsFor("am_QueryHistoryTrans2.aspx"), 1);
    // The second card's row alone, and its balance the bank's.
    EXPECT_EQ(rows(QStringLiteral("select TransType, TDate, Sum1, Description from TBTransaction where AcctNo1 = %1 "
                                  "and FIID not in ('BalaAdjust', 'OnlineBalaAdjust') order by TDate")
                       .arg(id)),
              QStringLiteral("2|%1|-20|早餐\n").arg(day(2006, 3, 3)));
    EXPECT_EQ(rows(QStringLiteral("select round(sum(case when AcctNo1 = %1 then Sum1 else Sum2 end), 2) from TBTransaction "
                                  "where AcctNo1 = %1 or AcctNo2 = %1")
                       .arg(id)),
              QStringLiteral("50.0\n"));
}

// The online-bank wizard makes the bank's accounts with the number the user logged on with; one of
// them downloads its history from its own register's "下载交易信息", logging on with that number.
TEST_F(GalvickHostRunTest, AnAccountTheWizardMadeDownloadsFromItsRegister)
{
    cmbsite::serveDebitSite(bank->pages);
    {
        GalvickWindows windows;
        windows.Number = QStringLiteral("6225880000001111");
        ASSERT_TRUE(TNewOnlineBankAcct::Execute(2));
        EXPECT_TRUE(windows.Boxes.isEmpty()) << windows.Boxes.join(QLatin1Char('|')).toStdString();
    }
    const QString key = QStringLiteral("招行一卡通 6225880000001111-00001(人民币)");
    const QString id = rows(QStringLiteral("select AcctID from TBAcctDetail where AcctNo = '%1'").arg(key)).trimmed();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("select ClientNo, BankID from TBAcctDetail where AcctID = %1").arg(id)),
              QStringLiteral("6225880000001111|2\n"));
    const auto loggedOnWith = [this] {
        QStringList numbers;
        for (const testenv::TlsRequest &r : bank->requests())
            if (r.Path.endsWith("/GenIndex.aspx"))
                numbers << QString::fromUtf8(r.Param("DebitCardNo_Ctrl"));
        return numbers;
    };
    GalvickWindows windows;
    EXPECT_EQ(downloadFromRegister(id.toInt()), QStringLiteral("中国招商银行"));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    EXPECT_TRUE(windows.Boxes.isEmpty()) << windows.Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(loggedOnWith(), QStringList(2, QStringLiteral("6225880000001111")));
    EXPECT_EQ(bank->requestsFor("am_QueryHistoryTrans.aspx"), 1);
    EXPECT_EQ(rows(QStringLiteral("select TransType, TDate, Sum1, Description from TBTransaction "
                                  "where AcctNo1 = %1 and FIID not in ('BalaAdjust', 'OnlineBalaAdjust') order by TDate")
                       .arg(id)),
              QStringLiteral("4|%1|1000|工资\n2|%2|-34.5|超市\n0|%3|1.2|\n").arg(day(2006, 3, 2), day(2006, 3, 5), day(2006, 3, 21)));
}

TEST_F(GalvickHostRunTest, OneSubAccountsHistoryIsDownloadedIntoTheBook)
{
    const QString key = QStringLiteral("招行一卡通 6225880000001111-00001(人民币)");
    native(QStringLiteral("UPDATE TBAcctDetail SET BankID=2, IsOnline=1, AcctNo='%1', ClientNo='6225880000001111' WHERE AcctID=2")
               .arg(key));
    cmbsite::serveDebitSite(bank->pages);
    TPluginList list;
    GalvickWindows windows;
    EXPECT_TRUE(list.RunPlugin(2, QStringLiteral("6225880000001111"), key, QStringLiteral("工资卡"), TPluginList::OptUpdateAccount));
    EXPECT_EQ(windows.Windows, (QStringList{QStringLiteral("FrmOnline"), QStringLiteral("TDlgSelDataRange")}));
    EXPECT_TRUE(windows.Boxes.isEmpty()) << windows.Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.empty());
    // The frame's query page, from the frame's own folder (not the top page's).
    EXPECT_EQ(bank->requestsFor(cmbsite::WorkFolder + "am_QueryHistoryTrans.aspx"), 1);
    EXPECT_EQ(bank->requestsFor("am_QueryHistoryTrans.aspx"), 1);
    // The three dated rows of the history, with their kinds: a transfer in, a purchase, the interest.
    EXPECT_EQ(rows(QStringLiteral("select TransType, TDate, Sum1, Description from TBTransaction "
                                  "where AcctNo1 = 2 and FIID not in ('BalaAdjust', 'OnlineBalaAdjust') order by TDate")),
              QStringLiteral("4|%1|1000|工资\n2|%2|-34.5|超市\n0|%3|1.2|\n")
                  .arg(day(2006, 3, 2), day(2006, 3, 5), day(2006, 3, 21)));
    // The book's balance of the account is the online balance the bank showed, kept with today's date.
    EXPECT_EQ(rows(QStringLiteral("select OnlineBalance, LastDownloadDate > 0 from TBAcctState where AcctID = 2")),
              QStringLiteral("1234.56|1\n"));
    EXPECT_EQ(rows(QStringLiteral("select round(sum(case when AcctNo1 = 2 then Sum1 else Sum2 end), 2) from TBTransaction "
                                  "where AcctNo1 = 2 or AcctNo2 = 2")),
              QStringLiteral("1234.56\n"));
}

// A payment the user entered three days after today stays the user's: the run brings the account to
// the bank's balance on the bank's day (today), with its online adjustment dated that day, and the later
// row follows that balance.
TEST_F(GalvickHostRunTest, ALaterRowOfTheBookStaysTheUsersAfterTheBanksDay)
{
    const QString key = QStringLiteral("招行一卡通 6225880000001111-00001(人民币)");
    native(QStringLiteral("UPDATE TBAcctDetail SET BankID=2, IsOnline=1, AcctNo='%1', ClientNo='6225880000001111' WHERE AcctID=2")
               .arg(key));
    payLater(2);
    cmbsite::serveDebitSite(bank->pages);
    TPluginList list;
    GalvickWindows windows;
    ASSERT_TRUE(list.RunPlugin(2, QStringLiteral("6225880000001111"), key, QStringLiteral("工资卡"), TPluginList::OptUpdateAccount));
    EXPECT_EQ(balancesTodayAndAfter(2), std::make_pair(1234.56, 1134.56));
    EXPECT_EQ(onlineAdjustmentDays(2), QStringLiteral("%1\n").arg(qint64(jetdate::today())));
    EXPECT_EQ(closingAdjustments(2), 0);
}

// One row of the stand-in bank's history table.
QByteArray historyRow(const char *Date, const char *Kind, const char *In, const char *Out, const char *Balance, const char *Remark)
{
    QByteArray row = "<tr>";
    for (const char *cell : {Date, Kind, In, Out, Balance, Remark})
        row += "<td>" + QByteArray(cell) + "</td>";
    return row + "</tr>\n";
}

// The history page of the debit site with Rows in place of its own (its header and totals line kept).
QByteArray historyPage(const QByteArray &Rows)
{
    QByteArray page = cmbsite::sitePage("history.html");
    const qsizetype from = page.indexOf("<tr><td>2006-03-02");
    const qsizetype to = page.indexOf("</table>");
    page.replace(from, to - from, Rows + historyRow("合计", "", "", "", "", ""));
    page.replace("</body>", "<script>function Query(){}</script></body>");
    return page;
}

// What the bank's pages do not say readably never becomes a figure of the book: a history with rows on
// impossible days or without readable amounts, an unreadable running balance, an account page whose
// balance is no figure. The other rows come, and what did not is named in the import's one box. No
// adjustment stands at the statement's edges for what was not read: the account is brought to the
// bank's balance by the one online adjustment; an account whose balance the bank did not give keeps its
// online balance and gets no adjustment, as the box says.
TEST_F(GalvickHostRunTest, WhatTheHistoryDoesNotSayReadablyIsLeftOutNamedAndBroughtToTheBanksBalance)
{
    const QString key = QStringLiteral("招行一卡通 6225880000001111-00001(人民币)");
    const QByteArray pay = historyRow("2006-03-02", "转账存入", "1,000.00", "", "2,234.56", "工资");
    const QByteArray shop = historyRow("2006-03-05", "消费", "", "34.50", "2,200.06", "超市");
    const QByteArray later = jetdate::toDate(jetdate::today() + 2).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    const QString good = QStringLiteral("4|%1|1000|工资\n2|%2|-34.5|超市\n").arg(day(2006, 3, 2), day(2006, 3, 5));
    struct Case
    {
        const char *what;
        QByteArray rows;
        bool balanceRead;
        std::vector<QString> said; // "%1" the account's name
    };
    const std::vector<Case> cases = {
        {"impossible days",
         pay + historyRow("2024-13-45", "消费甲", "", "1.00", "1.00", "") + historyRow("0000-00-00", "消费乙", "", "1.00", "1.00", "")
             + historyRow("9999-12-31", "消费丙", "", "1.00", "1.00", "") + historyRow("2024-02-30", "消费丁", "", "1.00", "1.00", "")
             + historyRow("昨天", "消费戊", "", "1.00", "1.00", "") + historyRow("1899-12-30", "消费己", "", "1.00", "1.00", "")
             + historyRow(later.constData(), "消费庚", "", "1.00", "1.00", "") + shop,
         true,
         {QStringLiteral("账户“%1”有7条交易没有导入"), QStringLiteral("2024-13-45 消费甲：日期不正确"),
          QStringLiteral("0000-00-00 消费乙：日期不正确"), QStringLiteral("9999-12-31 消费丙：日期不正确"),
          QStringLiteral("2024-02-30 消费丁：日期不正确"), QStringLiteral("昨天 消费戊：日期不正确"),
          QStringLiteral("1899-12-30 消费己：日期不正确"), QString::fromLatin1(later) + QStringLiteral(" 消费庚：日期不在下载时间段内")}},
        {"unreadable amounts",
         pay + historyRow("2006-03-03", "网购", "", "34.5O", "2,165.56", "") + historyRow("2006-03-04", "消费", "--", "", "2,165.56", "")
             + shop,
         true,
         {QStringLiteral("账户“%1”有2条交易没有导入"), QStringLiteral("2006-03-03 网购：金额无法识别"),
          QStringLiteral("2006-03-04 消费：金额无法识别")}},
        {"unreadable running balance", pay + historyRow("2006-03-05", "消费", "", "34.50", "****", "超市"), true,
         {QStringLiteral("账户“%1”：交易余额无法识别")}},
        {"unreadable online balance", pay + shop, false, {QStringLiteral("账户“%1”：联网余额无法识别")}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // An account of its own for each page, with the online balance an earlier download left.
        TCurrentAcct acct;
        acct.Clear();
        acct.Name = QStringLiteral("招行活期%1").arg(++n);
        acct.CurrType = 1;
        acct.Detail->SetAcctNo(key);
        acct.Detail->SetClientNo(QStringLiteral("6225880000001111"));
        acct.Detail->SetIsOnline(true);
        acct.Detail->BankID = 2;
        acct.State->OnlineBalance = Currency::fromUnits(999);
        ASSERT_TRUE(acct.Save());
        const QString stored = rows(QStringLiteral("select OnlineBalance from TBAcctState where AcctID = %1").arg(acct.ID));
        bank->clear();
        cmbsite::serveDebitSite(bank->pages);
        bank->pages[cmbsite::WorkFolder + "am_QueryHistoryTrans.aspx"] = historyPage(c.rows);
        if (!c.balanceRead)
            bank->pages[cmbsite::WorkFolder + "am_Debit1.aspx"].replace("1,234.56", "暂不可查");
        TPluginList list;
        GalvickWindows windows;
        boxes.clear();
        EXPECT_TRUE(list.RunPlugin(2, QStringLiteral("6225880000001111"), key, acct.Name, TPluginList::OptUpdateAccount));
        EXPECT_TRUE(windows.Boxes.isEmpty()) << windows.Boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(statementRows(acct.ID), good);
        EXPECT_EQ(testenv::TemplateBookTest::count(
                      QStringLiteral("from TBTransaction where (AcctNo1 = %1 or AcctNo2 = %1) and FIID = 'BalaAdjust'").arg(acct.ID)),
                  0);
        EXPECT_EQ(testenv::TemplateBookTest::count(
                      QStringLiteral("from TBTransaction where (AcctNo1 = %1 or AcctNo2 = %1) and FIID = 'OnlineBalaAdjust'").arg(acct.ID)),
                  c.balanceRead ? 1 : 0);
        EXPECT_EQ(rows(QStringLiteral("select OnlineBalance from TBAcctState where AcctID = %1").arg(acct.ID)),
                  c.balanceRead ? QStringLiteral("1234.56\n") : stored);
        EXPECT_EQ(rows(QStringLiteral("select round(sum(Amount), 2) from TBStatement where AcctID = %1").arg(acct.ID)),
                  c.balanceRead ? QStringLiteral("1234.56\n") : QStringLiteral("965.5\n"));
        ASSERT_EQ(boxes.size(), 1u);
        const QString said = boxes.front().text;
        for (const QString &part : c.said)
            EXPECT_TRUE(said.contains(part.contains(QStringLiteral("%1")) ? part.arg(acct.Name) : part))
                << part.toStdString() << "\n" << said.toStdString();
        EXPECT_TRUE(said.contains(c.balanceRead ? QStringLiteral("账户“%1”的余额已按网银余额1,234.56元调整").arg(acct.Name)
                                                : QStringLiteral("账户“%1”的余额没有调整").arg(acct.Name)))
            << said.toStdString();
        // The totals line is no transaction: it is not named.
        EXPECT_FALSE(said.contains(QStringLiteral("合计"))) << said.toStdString();
    }
}

TEST_F(GalvickHostRunTest, ACreditCardStatementMonthIsDownloadedForTheDollarAccount)
{
    const int acct = downloadCardStatement(QStringLiteral("美元"), QStringLiteral("2006-03"));
    // The dollar statement of the picked month was asked for, from the credit-card folder beside the frame's.
    bool asked = false;
    for (const testenv::TlsRequest &r : bank->requests())
        asked = asked || (r.Path == cmbsite::CreditFolder + "am_QueryReckoningPreUSD.aspx" && r.Query.contains("IN_YYYYMM%3D200603")
                          && r.Query.contains("IN_STMT_SYSTEM%3DUSD"));
    EXPECT_TRUE(asked);
    // Its rows: a purchase, the repayment on its posting day, a purchase posted more than 30 days late on its posting day.
    EXPECT_EQ(statementRows(acct),
              QStringLiteral("2|%1|-300|消费\n1|%2|1000|还款\n2|%3|-900|消费\n").arg(day(2006, 2, 10), day(2006, 2, 20), day(2006, 2, 25)));
    EXPECT_EQ(rows(QStringLiteral("select OnlineBalance from TBAcctState where AcctID = %1").arg(acct)), QStringLiteral("-25\n"));
    EXPECT_EQ(rows(QStringLiteral("select round(sum(Sum1), 2) from TBTransaction where AcctNo1 = %1").arg(acct)),
              QStringLiteral("-25.0\n"));
    // The dollar cash account stays as it was.
    EXPECT_EQ(testenv::TemplateBookTest::count(QStringLiteral("from TBTransaction where AcctNo1 = 8 or AcctNo2 = 8")), 0);
}

// A statement whose previous amount is no figure, with a row without a readable amount and one on no
// possible day: the other rows come, the two are named, and the card gets no adjustment at the
// statement's edges; the amount owed the card page gave is the card's balance, through the one online
// adjustment.
TEST_F(GalvickHostRunTest, ACardStatementThatDoesNotSayEverythingReadablyIsSaidAndBroughtToTheBanksBalance)
{
    QStringList said, imported;
    const int acct = downloadCardStatement(
        QStringLiteral("美元"), QStringLiteral("2006-03"),
        [](QMap<QByteArray, QByteArray> &Pages) {
            QByteArray &billed = Pages[cmbsite::CreditFolder + "am_QueryReckoningPreUSD.aspx"];
            billed.replace("<td>=1,000.00</td>", "<td>=暂无</td>");
            billed.replace("<td>2006-01-01</td><td>2006-02-25</td><td>消费</td><td>上海</td><td>900.00</td>",
                           "<td>2006-01-01</td><td>2006-02-25</td><td>消费</td><td>上海</td><td>9OO.00</td>");
            billed.replace("</table>\n</body>", "<tr><td>2024-13-45</td><td></td><td>取现</td><td></td><td>50.00</td></tr>\n</table>\n</body>");
        },
        &said, &imported);
    EXPECT_EQ(statementRows(acct), QStringLiteral("2|%1|-300|消费\n1|%2|1000|还款\n").arg(day(2006, 2, 10), day(2006, 2, 20)));
    EXPECT_EQ(testenv::TemplateBookTest::count(
                  QStringLiteral("from TBTransaction where (AcctNo1 = %1 or AcctNo2 = %1) and FIID = 'BalaAdjust'").arg(acct)),
              0);
    EXPECT_EQ(testenv::TemplateBookTest::count(
                  QStringLiteral("from TBTransaction where (AcctNo1 = %1 or AcctNo2 = %1) and FIID = 'OnlineBalaAdjust'").arg(acct)),
              1);
    EXPECT_EQ(rows(QStringLiteral("select OnlineBalance from TBAcctState where AcctID = %1").arg(acct)), QStringLiteral("-25\n"));
    EXPECT_EQ(rows(QStringLiteral("select round(sum(Amount), 2) from TBStatement where AcctID = %1").arg(acct)), QStringLiteral("-25.0\n"));
    EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();
    const QString text = imported.join(QLatin1Char('|'));
    ASSERT_EQ(imported.size(), 1) << text.toStdString();
    for (const QString &part : {QStringLiteral("账户“美元信用卡”有2条交易没有导入"), QStringLiteral("2006-01-01 消费：金额无法识别"),
                                QStringLiteral("2024-13-45 取现：日期不正确"), QStringLiteral("账户“美元信用卡”：交易余额无法识别"),
                                QStringLiteral("账户“美元信用卡”的余额已按网银余额-25.00元调整")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
}

// The yuan period not yet billed, picked as the first entry of the month dialog: its rows come from the
// frame's own folder, and the card's balance is the bank's amount owed with the period's movement.
TEST_F(GalvickHostRunTest, TheUnbilledPeriodOfACreditCardIsDownloadedForTheYuanAccount)
{
    const int acct = downloadCardStatement(QStringLiteral("人民币"), QStringLiteral("[未出账单查询]"));
    EXPECT_EQ(bank->requestsFor(cmbsite::WorkFolder + "am_QueryReckoningNotRMB.aspx"), 1);
    EXPECT_EQ(statementRows(acct),
              QStringLiteral("2|%1|-30|消费\n2|%2|-40|消费\n1|%3|20|还款\n").arg(day(2006, 3, 6), day(2006, 3, 8), day(2006, 3, 10)));
    EXPECT_EQ(rows(QStringLiteral("select OnlineBalance from TBAcctState where AcctID = %1").arg(acct)), QStringLiteral("-1050\n"));
    EXPECT_EQ(rows(QStringLiteral("select round(sum(Sum1), 2) from TBTransaction where AcctNo1 = %1").arg(acct)),
              QStringLiteral("-1050.0\n"));
}

// An account the bank's login created holds the balance the bank showed as an online adjustment. A
// later history with a row that cannot be read brings the other rows; one online adjustment takes the
// creation's place, so that the book keeps the bank's balance, and the import says what it carries.
TEST_F(GalvickHostRunTest, AHistoryWithAnUnreadableRowReplacesTheCreationsAdjustment)
{
    cmbsite::serveDebitSite(bank->pages);
    TPluginList list;
    {
        GalvickWindows windows;
        ASSERT_TRUE(list.RunPlugin(2, QStringLiteral("6225880000001111"), QString(), QString(), TPluginList::OptCreateAccounts));
        EXPECT_TRUE(windows.Boxes.isEmpty()) << windows.Boxes.join(QLatin1Char('|')).toStdString();
    }
    const QString key = QStringLiteral("招行一卡通 6225880000001111-00001(人民币)");
    const QStringList made = rows(QStringLiteral("select d.AcctID, a.Name from TBAcctDetail d join TBStdAcct a on a.ID = d.AcctID "
                                                 "where d.AcctNo = '%1'")
                                      .arg(key))
                                 .trimmed()
                                 .split(QLatin1Char('|'));
    ASSERT_EQ(made.size(), 2);
    const QString adjustments = QStringLiteral("select Description, Sum1 from TBTransaction where AcctNo1 = %1 and FIID = 'OnlineBalaAdjust'")
                                    .arg(made[0]);
    const QString balance =
        QStringLiteral("select round(sum(Amount), 2) from TBStatement where AcctID = %1").arg(made[0]);
    ASSERT_EQ(rows(adjustments), QStringLiteral("联网余额调整|1234.56\n"));
    ASSERT_EQ(rows(balance), QStringLiteral("1234.56\n"));

    bank->clear();
    cmbsite::serveDebitSite(bank->pages);
    bank->pages[cmbsite::WorkFolder + "am_QueryHistoryTrans.aspx"] =
        historyPage(historyRow("2006-03-02", "转账存入", "1,000.00", "", "2,234.56", "工资")
                    + historyRow("2006-03-03", "网购", "", "34.5O", "2,200.06", "")
                    + historyRow("2006-03-05", "消费", "", "34.50", "2,165.56", "超市"));
    GalvickWindows windows;
    boxes.clear();
    EXPECT_TRUE(list.RunPlugin(2, QStringLiteral("6225880000001111"), key, made[1], TPluginList::OptUpdateAccount));
    EXPECT_TRUE(windows.Boxes.isEmpty()) << windows.Boxes.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, QStringLiteral("账户“%1”有1条交易没有导入：\n    2006-03-03 网购：金额无法识别\n").arg(made[1])
                                      + adjustedText(made[1], 1234.56, Currency::fromDouble(1234.56 - 1000 + 34.5)));
    EXPECT_EQ(statementRows(made[0].toInt()), QStringLiteral("4|%1|1000|工资\n2|%2|-34.5|超市\n").arg(day(2006, 3, 2), day(2006, 3, 5)));
    // One online adjustment in place of the creation's, none at the statement's edges.
    EXPECT_EQ(rows(adjustments), QStringLiteral("联网余额调整|269.06\n"));
    EXPECT_EQ(testenv::TemplateBookTest::count(
                  QStringLiteral("from TBTransaction where AcctNo1 = %1 and FIID = 'BalaAdjust'").arg(made[0])),
              0);
    EXPECT_EQ(rows(balance), QStringLiteral("1234.56\n"));
}

// Every kind of account of the bank (a card's current and fixed-deposit sub-accounts, the credit card
// in dollars), made by the bank's login, then its statement read but for one row printed on no real
// day (at the start, in the middle, at the end) or without the statement's page, which the bank does
// not answer in time after the account page: the rows read come, no adjustment is made at the
// statement's edges, and the account's balance today is the bank's, through the one online adjustment,
// the creation's replaced; the import's box says what was not read and what that adjustment carries.
// The next whole download leaves the account as a whole download alone does. "退 出" while the page is
// held changes no byte of the book.
TEST_F(GalvickHostRunTest, AStatementNotReadWholeLeavesTheBanksBalanceAndNoAdjustmentAtItsEdges)
{
    struct Row
    {
        const char *day, *memo, *in, *out, *balance; // a card's row: its amount in "in" (spent) or "out" (paid in)
    };
    struct Kind
    {
        const char *what;
        bool card;
        QString key;
        double bank;
        std::vector<Row> rows;
    };
    const std::vector<Kind> kinds = {
        {"a card's current sub-account", false, QStringLiteral("招行一卡通 6225880000001111-00001(人民币)"), 1234.56,
         {{"2006-03-02", "转账存入", "1,000.00", "", "2,234.56"}, {"2006-03-05", "消费", "", "34.50", "2,200.06"},
          {"2006-03-21", "利息存入", "1.20", "", "2,201.26"}}},
        {"a card's fixed deposit", false, QStringLiteral("招行一卡通 6225880000001111-00002(人民币)"), 10000,
         {{"2006-03-01", "存入", "500.00", "", "9,500.00"}, {"2006-03-10", "存入", "400.00", "", "9,900.00"},
          {"2006-03-20", "利息存入", "100.00", "", "10,000.00"}}},
        {"the credit card in dollars", true, QStringLiteral("招行4392250000001234-信用卡(美元)"), -25,
         {{"2006-02-10", "消费", "300.00", "", ""}, {"2006-02-15", "消费", "200.00", "", ""}, {"2006-02-20", "还款", "", "1,000.00", ""}}},
    };
    const auto serve = [this](const Kind &K, const std::vector<Row> &Rows) {
        bank->clear();
        if (K.card) {
            cmbsite::serveCreditSite(bank->pages);
            QByteArray billed = bank->pages[cmbsite::CreditFolder + "am_QueryReckoningPreUSD.aspx"];
            QByteArray details;
            for (const Row &r : Rows) {
                const QByteArray amount = *r.in ? QByteArray(r.in) : "-" + QByteArray(r.out);
                details += QByteArray("<tr><td>") + r.day + "</td><td>" + r.day + "</td><td>" + r.memo + "</td><td>北京</td><td>" + amount
                           + "</td></tr>\n";
            }
            const qsizetype from = billed.indexOf("<tr><td>2006-02-10");
            billed.replace(from, billed.indexOf("</table>", from) - from, details);
            bank->pages[cmbsite::CreditFolder + "am_QueryReckoningPreUSD.aspx"] = billed;
        } else {
            cmbsite::serveDebitSite(bank->pages);
            QByteArray rows;
            for (const Row &r : Rows)
                rows += historyRow(r.day, r.memo, r.in, r.out, r.balance, "");
            bank->pages[cmbsite::WorkFolder + "am_QueryHistoryTrans.aspx"] = historyPage(rows);
        }
    };
    // The statement's page, asked for after the account page.
    const auto statementPage = [](const Kind &K) {
        return K.card ? cmbsite::CreditFolder + "am_QueryReckoningPreUSD.aspx" : cmbsite::WorkFolder + "am_QueryHistoryTrans.aspx";
    };
    const auto update = [this](const Kind &K, const QStringList &Made, GalvickWindows &Windows) {
        Windows.Month = QStringLiteral("2006-03");
        Windows.PeriodBegin = QDate(2006, 3, 1);
        Windows.PeriodEnd = QDate(2006, 3, 31);
        TPluginList list;
        return list.RunPlugin(2, Made[1], K.key, Made[2], TPluginList::OptUpdateAccount);
    };
    // The accounts, made by the bank's logins.
    for (const bool card : {false, true}) {
        bank->clear();
        GalvickWindows windows;
        TPluginList list;
        if (card) {
            cmbsite::serveCreditSite(bank->pages);
            windows.Number = QStringLiteral("4392250000001234");
            windows.LoginTab = 1;
        } else
            cmbsite::serveDebitSite(bank->pages);
        ASSERT_TRUE(list.RunPlugin(2, card ? QString() : QStringLiteral("6225880000001111"), QString(), QString(), TPluginList::OptCreateAccounts))
            << windows.Windows.join(QLatin1Char('|')).toStdString();
    }
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.what);
        const QStringList made = storedAccount(k.key);
        ASSERT_EQ(made.size(), 3);
        const QString mine = QStringLiteral("from TBTransaction where (AcctNo1 = %1 or AcctNo2 = %1) ").arg(made[0]);
        const QString balance = QStringLiteral("select round(sum(Amount), 2) from TBStatement where AcctID = %1").arg(made[0]);
        ASSERT_EQ(rows(balance).trimmed().toDouble(), k.bank) << "the creation's balance";
        QString clean;
        thenUndone([&] {
            serve(k, k.rows);
            GalvickWindows whole;
            ASSERT_TRUE(update(k, made, whole));
            ASSERT_TRUE(whole.Boxes.isEmpty()) << whole.Boxes.join(QLatin1Char('|')).toStdString();
            ASSERT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
            ASSERT_EQ(testenv::TemplateBookTest::count(mine + QStringLiteral("and FIID not like '%BalaAdjust'")), 3)
                << accountState(made[0].toInt()).toStdString();
            clean = accountState(made[0].toInt());
        });
        ASSERT_FALSE(clean.isEmpty());
        for (const TNotWhole &c : NotWholeCases())
            thenUndone([&] {
                SCOPED_TRACE(c.what);
                std::vector<Row> rowsServed = k.rows;
                if (c.badRow >= 0)
                    rowsServed[size_t(c.badRow)].day = "2024-13-45";
                serve(k, rowsServed);
                bool held = false;
                bank->HoldWhen([&](const testenv::TlsRequest &R) {
                    if (!c.held || held || R.Path != statementPage(k))
                        return false;
                    held = true;
                    if (c.cancel)
                        QTimer::singleShot(0, [] { pressExit(QStringLiteral("FrmOnline")); });
                    return true;
                });
                const TBookNow before = bookNow();
                boxes.clear();
                GalvickWindows windows;
                update(k, made, windows);
                bank->HoldWhen({});
                bank->Release();
                EXPECT_EQ(held, c.held);
                if (c.cancel) {
                    EXPECT_TRUE(windows.Boxes.isEmpty()) << windows.Boxes.join(QLatin1Char('|')).toStdString();
                    expectUntouched(before);
                    return;
                }
                // The server's word, with where the run was.
                EXPECT_EQ(windows.Boxes.size(), c.held ? 1 : 0) << windows.Boxes.join(QLatin1Char('|')).toStdString();
                if (c.held && !windows.Boxes.isEmpty())
                    EXPECT_TRUE(windows.Boxes.front().startsWith(QStringLiteral("服务器超时没有返回．请检查网络连接或稍后重试．\r\n（")))
                        << windows.Boxes.front().toStdString();
                Currency read;
                int readRows = 0;
                for (size_t i = 0; i < rowsServed.size(); ++i) {
                    if (int(i) == c.badRow || c.held)
                        continue;
                    ++readRows;
                    // A card's amount is spent: the debt grows.
                    read += k.card ? figure(rowsServed[i].out) - figure(rowsServed[i].in) : figure(rowsServed[i].in) - figure(rowsServed[i].out);
                }
                const QString state = accountState(made[0].toInt());
                EXPECT_EQ(testenv::TemplateBookTest::count(mine + QStringLiteral("and FIID not like '%BalaAdjust'")), readRows) << state.toStdString();
                EXPECT_EQ(testenv::TemplateBookTest::count(mine + QStringLiteral("and FIID = 'BalaAdjust'")), 0) << state.toStdString();
                EXPECT_EQ(testenv::TemplateBookTest::count(mine + QStringLiteral("and FIID = 'OnlineBalaAdjust'")), 1) << state.toStdString();
                EXPECT_EQ(rows(balance).trimmed().toDouble(), k.bank) << state.toStdString();
                const Currency carried = Currency::fromDouble(k.bank) - read;
                const QString unread =
                    c.badRow >= 0 ? QStringLiteral("账户“%1”有1条交易没有导入：\n    2024-13-45 %2：日期不正确\n")
                                        .arg(made[2], QString::fromUtf8(rowsServed[size_t(c.badRow)].memo))
                                  : QStringLiteral("账户“%1”：交易明细没有下载完整（网银没有返回第1页）。\n").arg(made[2]);
                // The account had no balance before the statement's first day (a card's: of its rows; none
                // when no row came), which the adjustment carries too.
                QString first = QStringLiteral("2006-03-01");
                if (c.held)
                    first = QStringLiteral("-");
                else if (k.card)
                    first = QString::fromUtf8(rowsServed[c.badRow == 0 ? 1 : 0].day);
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes.front().text, unread + adjustedText(made[2], k.bank, carried, first));
                // The next whole download.
                serve(k, k.rows);
                boxes.clear();
                GalvickWindows whole;
                ASSERT_TRUE(update(k, made, whole));
                EXPECT_TRUE(whole.Boxes.isEmpty()) << whole.Boxes.join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
                EXPECT_EQ(accountState(made[0].toInt()), clean);
            });
        // After a whole download, one whose statement page does not come: it read no day, so the
        // whole one's rows and adjustments stay and the balance is the bank's as the whole one left it;
        // the next whole download leaves the account as a whole download alone does.
        thenUndone([&] {
            serve(k, k.rows);
            GalvickWindows whole;
            ASSERT_TRUE(update(k, made, whole));
            const QString wholeState = accountState(made[0].toInt());
            const QString balanceSaid = onlineSaid(made[0].toInt(), made[2], k.bank);
            serve(k, k.rows);
            bool held = false;
            bank->HoldWhen([&](const testenv::TlsRequest &R) {
                if (held || R.Path != statementPage(k))
                    return false;
                return held = true;
            });
            boxes.clear();
            GalvickWindows cut;
            update(k, made, cut);
            bank->HoldWhen({});
            bank->Release();
            EXPECT_TRUE(held);
            EXPECT_EQ(accountState(made[0].toInt()), wholeState);
            EXPECT_EQ(rows(balance).trimmed().toDouble(), k.bank);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes.front().text, QStringLiteral("账户“%1”：交易明细没有下载完整（网银没有返回第1页）。\n").arg(made[2])
                                              + balanceSaid);
            serve(k, k.rows);
            boxes.clear();
            GalvickWindows again;
            ASSERT_TRUE(update(k, made, again));
            EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
            EXPECT_EQ(accountState(made[0].toInt()), clean);
        });
        // After a whole download the bank moves a row of the account to another day (the third to the
        // day after the first's, or the first to the day after the second's) and prints the statement's
        // last row on no real day: the run read no day whole, which proves nothing of the day the book
        // held the moved row on. Both rows stay, the box names them, the balance is the bank's through
        // the one adjustment, which is said to carry rows not read or a row held twice. A card's
        // statement names its billing cycle, beyond the days of its rows, where the moved row is sought
        // as well.
        for (const bool earlier : {true, false})
            thenUndone([&] {
                SCOPED_TRACE(earlier ? "a row moved earlier" : "a row moved later");
                serve(k, k.rows);
                GalvickWindows whole;
                ASSERT_TRUE(update(k, made, whole));
                const auto dayOf = [](const char *Day) { return QDate::fromString(QString::fromUtf8(Day), QStringLiteral("yyyy-MM-dd")); };
                std::vector<Row> rowsServed = k.rows;
                Row &moved = rowsServed[earlier ? 2 : 0];
                const Row old = moved;
                const QByteArray newDay = dayOf(k.rows[earlier ? 0 : 1].day).addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
                moved.day = newDay.constData();
                std::stable_sort(rowsServed.begin(), rowsServed.end(), [](const Row &A, const Row &B) { return qstrcmp(A.day, B.day) < 0; });
                const Row last = rowsServed.back();
                rowsServed.back().day = "2024-13-45";
                serve(k, rowsServed);
                boxes.clear();
                GalvickWindows cut;
                update(k, made, cut);
                const QString state = accountState(made[0].toInt());
                // A card's amount in "in" is spent: money out of the account.
                const double amount = (k.card ? figure(old.out) - figure(old.in) : figure(old.in) - figure(old.out)).toDouble();
                const QString onDay = QStringLiteral("from TBStatement where AcctID=%1 and Amount=%2 and TransID in (select ID from "
                                                     "TBTransaction where TDate='%3' and FIID not like '%BalaAdjust')")
                                          .arg(made[0])
                                          .arg(amount);
                EXPECT_EQ(testenv::TemplateBookTest::count(mine + QStringLiteral("and FIID not like '%BalaAdjust'")), 4) << state.toStdString();
                EXPECT_EQ(testenv::TemplateBookTest::count(onDay.arg(QString::fromLatin1(newDay))), 1) << state.toStdString();
                EXPECT_EQ(testenv::TemplateBookTest::count(onDay.arg(QString::fromUtf8(old.day))), 1) << state.toStdString();
                EXPECT_EQ(testenv::TemplateBookTest::count(mine + QStringLiteral("and FIID = 'OnlineBalaAdjust'")), 1) << state.toStdString();
                EXPECT_EQ(rows(balance).trimmed().toDouble(), k.bank) << state.toStdString();
                const Currency carried = Currency::fromDouble(
                    rows(QStringLiteral("select coalesce(round(sum(s.Amount), 2), 0) from TBStatement s join TBTransaction t on "
                                        "t.ID = s.TransID where s.AcctID = %1 and t.FIID = 'OnlineBalaAdjust'")
                             .arg(made[0]))
                        .trimmed()
                        .toDouble());
                const std::vector<exchangetest::Box> seen = std::exchange(boxes, {});
                ASSERT_EQ(seen.size(), 1u);
                EXPECT_EQ(seen.front().text,
                          QStringLiteral("账户“%1”有1条交易没有导入：\n    2024-13-45 %2：日期不正确\n").arg(made[2], QString::fromUtf8(last.memo))
                              + QStringLiteral("账户“%1”：本次读到的%2的%3%4元与账簿中%5的一笔金额、收支方向和摘要都相同，"
                                               "无法确定是不是银行改了日期的同一笔交易，都留在了账簿中，请核对。\n")
                                    .arg(made[2], QString::fromLatin1(newDay),
                                         // A card's row carries the bank's text.
                                         k.card ? QStringLiteral("“%1”").arg(QString::fromUtf8(old.memo)) : QStringLiteral("一笔"),
                                         (amount > 0 ? QStringLiteral("+") : QString()) + QLocale(QLocale::English).toString(amount, 'f', 2),
                                         QString::fromUtf8(old.day))
                              + doubtedText(made[2], k.bank, carried));
            });
    }
}

// A card list that never ends: each card's page lists one card more after it. The walk reads as many
// cards as it goes to, the accounts of those are made, and the user is told that the list was cut.
TEST_F(GalvickHostRunTest, ACardListThatNeverEndsIsReadToItsCapAndSaid)
{
    cmbsite::serveDebitSite(bank->pages);
    bank->pages[cmbsite::WorkFolder + "am_Debit1.aspx"] = R"page(<html><body><form name="am_QueryAccount_Debit"><script>
var k = Number((/[?&]card=(\d+)/.exec(location.search) || [0, 0])[1]);
var s = '<select name="ddlDebitCardList" onchange="location.href=\'am_Debit1.aspx?card=\'+this.selectedIndex">';
for (var i = 0; i <= k + 1; ++i)
  s += '<option value="' + i + '"' + (i == k ? ' selected' : '') + '>一卡通 62258800' + (10000000 + i) + '</option>';
document.write(s + '</select><table id="dgSubAccRecSet" border="1"><tr><td>类型</td><td>币种</td><td>余额</td><td>起息日</td>'
  + '<td>存期</td><td>操作</td></tr><tr><td>活期</td><td>人民币</td><td>' + (k + 1) + '.00</td><td></td><td></td>'
  + '<td><a href="#" onclick="QueryDetail(\'SubAccountNo=00001\')">明细</a></td></tr></table>');
</script></form></body></html>)page";
    TPluginList list;
    GalvickWindows windows;
    EXPECT_TRUE(list.RunPlugin(2, QStringLiteral("6225880010000000"), QString(), QString(), TPluginList::OptCreateAccounts));
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes.front().text.toStdString());
    EXPECT_EQ(windows.Boxes, QStringList{QStringLiteral("网银的卡片列表超过100张，只读取了前100张卡片的账户。")});
    EXPECT_EQ(rows(QStringLiteral("select count(*), min(AcctNo), max(AcctNo), round(max(s.OnlineBalance), 2) from TBAcctDetail d "
                                  "join TBAcctState s on s.AcctID = d.AcctID where d.BankID = 2 and d.IsOnline <> 0")),
              QStringLiteral("100|招行一卡通 6225880010000000-00001(人民币)|招行一卡通 6225880010000099-00001(人民币)|100.0\n"));
}

// The billed yuan statement of March 2006 as the bank serves it: its labels hold runs of blanks that a
// browser shows as one.
void serveBilledYuan(QMap<QByteArray, QByteArray> &Pages)
{
    Pages[cmbsite::CreditFolder + "am_QueryReckoningPreRMB.aspx"] = cmbsite::sitePage("billed.html");
}

// The online-bank wizard on the credit-card tab, the card's number typed into the bank's page: both
// currencies of the card become accounts keyed by that number, and each of them then downloads its
// statement from the bank with the key the wizard stored.
TEST_F(GalvickHostRunTest, CardAccountsTheWizardMadeOnTheCreditTabDownloadTheirStatements)
{
    const QString number = QStringLiteral("4392250000001234");
    cmbsite::serveCreditSite(bank->pages);
    serveBilledYuan(bank->pages);
    {
        GalvickWindows windows;
        windows.Number = number;
        windows.LoginTab = 1;
        const bool made = TNewOnlineBankAcct::Execute(2);
        EXPECT_TRUE(windows.Boxes.isEmpty()) << windows.Boxes.join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(made) << windows.Windows.join(QLatin1Char('|')).toStdString();
    }
    bool loggedOnWithNumber = false;
    for (const testenv::TlsRequest &r : bank->requests())
        loggedOnWithNumber = loggedOnWithNumber || (r.Path.endsWith("/GenIndex.aspx") && r.Param("IdNo_Ctrl") == number.toLatin1());
    EXPECT_TRUE(loggedOnWithNumber);
    EXPECT_EQ(rows(QStringLiteral("select d.AcctNo, d.ClientNo, a.AcctType, a.CurrType from TBStdAcct a join TBAcctDetail d "
                                  "on d.AcctID = a.ID where d.BankID = 2 order by a.CurrType")),
              QStringLiteral("招行4392250000001234-信用卡(人民币)|4392250000001234|3|1\n"
                             "招行4392250000001234-信用卡(美元)|4392250000001234|3|2\n"));

    struct Download
    {
        const char *currency;
        QString rows;
        const char *owed;
    };
    const Download downloads[] = {
        {"人民币", QStringLiteral("2|%1|-300|消费\n1|%2|1000|还款\n2|%3|-900|消费\n").arg(day(2006, 2, 10), day(2006, 2, 20), day(2006, 2, 25)),
         "-1000\n"},
        {"美元", QStringLiteral("2|%1|-300|消费\n1|%2|1000|还款\n2|%3|-900|消费\n").arg(day(2006, 2, 10), day(2006, 2, 20), day(2006, 2, 25)),
         "-25\n"},
    };
    for (const Download &d : downloads) {
        SCOPED_TRACE(d.currency);
        const QString key = QStringLiteral("招行%1-信用卡(%2)").arg(number, QString::fromUtf8(d.currency));
        const QStringList stored = storedAccount(key);
        ASSERT_EQ(stored.size(), 3);
        TPluginList list;
        GalvickWindows windows;
        windows.Month = QStringLiteral("2006-03");
        EXPECT_TRUE(list.RunPlugin(2, stored[1], key, stored[2], TPluginList::OptUpdateAccount));
        EXPECT_TRUE(windows.Boxes.isEmpty()) << windows.Boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes.front().text.toStdString());
        EXPECT_EQ(statementRows(stored[0].toInt()), d.rows);
        EXPECT_EQ(rows(QStringLiteral("select OnlineBalance from TBAcctState where AcctID = %1").arg(stored[0])),
                  QString::fromUtf8(d.owed));
    }
}

// A statement that did not come whole, of a month before the day the account was made (the creation's
// online adjustment, dated today, lies after it): the debit history of March and the dollar card's
// March statement, each with a row whose amount is no figure. The rows read come; no adjustment at the
// statement's start or end makes up the rest: one online adjustment takes the creation's place and
// keeps the bank's balance, as the import's box says.
TEST_F(GalvickHostRunTest, AnIncompleteStatementBeforeTheAccountsCreationIsBroughtToTheBanksBalance)
{
    struct Case
    {
        const char *what;
        bool card;
        QString client, key;
        std::function<void(QMap<QByteArray, QByteArray> &)> edit;
        QString said;
    };
    const std::vector<Case> cases = {
        {"the debit history", false, QStringLiteral("6225880000001111"), QStringLiteral("招行一卡通 6225880000001111-00001(人民币)"),
         [](QMap<QByteArray, QByteArray> &Pages) {
             Pages[cmbsite::WorkFolder + "am_QueryHistoryTrans.aspx"] =
                 historyPage(historyRow("2006-03-02", "转账存入", "1,000.00", "", "2,234.56", "工资")
                             + historyRow("2006-03-03", "网购", "", "34.5O", "2,200.06", "")
                             + historyRow("2006-03-05", "消费", "", "34.50", "2,165.56", "超市"));
         },
         QStringLiteral("2006-03-03 网购：金额无法识别")},
        {"the card statement", true, QStringLiteral("4392250000001234"), QStringLiteral("招行4392250000001234-信用卡(美元)"),
         [](QMap<QByteArray, QByteArray> &Pages) {
             Pages[cmbsite::CreditFolder + "am_QueryReckoningPreUSD.aspx"].replace(
                 "<td>2006-01-01</td><td>2006-02-25</td><td>消费</td><td>上海</td><td>900.00</td>",
                 "<td>2006-01-01</td><td>2006-02-25</td><td>消费</td><td>上海</td><td>9OO.00</td>");
         },
         QStringLiteral("2006-01-01 消费：金额无法识别")},
    };
    const auto serve = [this](bool Card) {
        bank->clear();
        if (Card) {
            cmbsite::serveCreditSite(bank->pages);
            serveBilledYuan(bank->pages);
        } else
            cmbsite::serveDebitSite(bank->pages);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        serve(c.card);
        {
            GalvickWindows windows;
            if (c.card) {
                windows.Number = c.client;
                windows.LoginTab = 1;
            }
            TPluginList list;
            ASSERT_TRUE(list.RunPlugin(2, c.card ? QString() : c.client, QString(), QString(), TPluginList::OptCreateAccounts))
                << windows.Windows.join(QLatin1Char('|')).toStdString();
        }
        const QStringList made = storedAccount(c.key);
        ASSERT_EQ(made.size(), 3);
        const QString online = QStringLiteral("select TDate, Sum1 from TBTransaction where AcctNo1 = %1 and FIID = 'OnlineBalaAdjust'").arg(made[0]);
        const QString creation = rows(online);
        ASSERT_EQ(creation.count(QLatin1Char('\n')), 1) << "the creation's adjustment";

        serve(c.card);
        c.edit(bank->pages);
        GalvickWindows windows;
        windows.Month = QStringLiteral("2006-03");
        windows.PeriodBegin = QDate(2006, 3, 1);
        windows.PeriodEnd = QDate(2006, 3, 31);
        const QString balance = rows(QStringLiteral("select round(sum(Amount), 2) from TBStatement where AcctID = %1").arg(made[0]));
        TPluginList list;
        boxes.clear();
        EXPECT_TRUE(list.RunPlugin(2, made[1], c.key, made[2], TPluginList::OptUpdateAccount));
        EXPECT_TRUE(windows.Boxes.isEmpty()) << windows.Boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(statementRows(made[0].toInt()).isEmpty());
        EXPECT_EQ(testenv::TemplateBookTest::count(
                      QStringLiteral("from TBTransaction where (AcctNo1 = %1 or AcctNo2 = %1) and FIID = 'BalaAdjust'").arg(made[0])),
                  0)
            << rows(QStringLiteral("select TDate, Sum1, FIID from TBTransaction where AcctNo1 = %1").arg(made[0])).toStdString();
        EXPECT_EQ(rows(online).count(QLatin1Char('\n')), 1);
        EXPECT_NE(rows(online), creation);
        EXPECT_EQ(rows(QStringLiteral("select round(sum(Amount), 2) from TBStatement where AcctID = %1").arg(made[0])), balance);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes.front().text.contains(c.said)) << boxes.front().text.toStdString();
        EXPECT_TRUE(boxes.front().text.contains(QStringLiteral("账户“%1”的余额已按网银余额").arg(made[2]))) << boxes.front().text.toStdString();
    }
}

// "退 出" at each point of a run where the user can press it, the bank holding the page of that point
// until then, or the user closing the window of that point: the run ends there and the book stays as
// it was: no account, no row of a statement read in part, no balance read before, no "联网余额调整".
// The creation's points come first; then the accounts are made, and an update of the yuan account's
// history and of the dollar card's statement is stopped at each of its points. (Closing the period
// dialog is no end: the history of the month so far is asked for.)
TEST_F(GalvickHostRunTest, ExitAtAnyPointOfARunWritesNothing)
{
    const QString debitClient = QStringLiteral("6225880000001111"), cardNumber = QStringLiteral("4392250000001234");
    const QString debitKey = QStringLiteral("招行一卡通 6225880000001111-00001(人民币)");
    const QString cardKey = QStringLiteral("招行4392250000001234-信用卡(美元)");
    enum Run { CreateDebit, CreateCard, UpdateDebit, UpdateCard };
    struct Point
    {
        const char *what;
        Run run;
        QByteArray held;    // the page whose answer waits for "退 出"
        QStringList closed; // or the window the user closes
    };
    const std::vector<Point> creation = {
        {"the login page", CreateDebit, cmbsite::LoginFolder + "Login.aspx", {}},
        {"the login's answer", CreateDebit, cmbsite::LoginFolder + "GenIndex.aspx", {}},
        {"the first card's accounts", CreateDebit, cmbsite::WorkFolder + "am_Debit1.aspx", {}},
        {"the second card's accounts", CreateDebit, cmbsite::WorkFolder + "am_Debit2.aspx", {}},
        {"the mapping dialog", CreateDebit, {}, {QStringLiteral("TNewAcctDlg")}},
        {"the card's accounts", CreateCard, cmbsite::WorkFolder + "am_QueryAccount.aspx", {}},
        {"the card's mapping dialog", CreateCard, {}, {QStringLiteral("TNewAcctDlg")}},
    };
    const std::vector<Point> update = {
        {"the login's answer", UpdateDebit, cmbsite::LoginFolder + "GenIndex.aspx", {}},
        {"the account pages", UpdateDebit, cmbsite::WorkFolder + "am_Debit1.aspx", {}},
        {"the history page", UpdateDebit, cmbsite::WorkFolder + "am_QueryHistoryTrans.aspx", {}},
        {"the card's account page", UpdateCard, cmbsite::WorkFolder + "am_QueryAccount.aspx", {}},
        {"the statement list", UpdateCard, cmbsite::WorkFolder + "am_QueryReckoningSurvey.aspx", {}},
        {"the statement", UpdateCard, cmbsite::CreditFolder + "am_QueryReckoningPreUSD.aspx", {}},
        {"the month dialog", UpdateCard, {}, {QStringLiteral("SelMonthForm")}},
    };
    const auto serve = [this](Run R) {
        bank->clear();
        if (R == CreateCard || R == UpdateCard) {
            cmbsite::serveCreditSite(bank->pages);
            serveBilledYuan(bank->pages);
        } else
            cmbsite::serveDebitSite(bank->pages);
    };
    const auto runPlugin = [&](Run R, GalvickWindows &Windows) {
        const bool card = R == CreateCard || R == UpdateCard;
        if (card) {
            Windows.Number = cardNumber;
            Windows.LoginTab = 1;
        }
        Windows.Month = QStringLiteral("2006-03");
        TPluginList list;
        if (R == CreateDebit || R == CreateCard)
            return list.RunPlugin(2, card ? QString() : debitClient, QString(), QString(), TPluginList::OptCreateAccounts);
        const QString key = card ? cardKey : debitKey;
        const QStringList stored = rows(QStringLiteral("select d.ClientNo, a.Name from TBAcctDetail d join TBStdAcct a on a.ID = d.AcctID "
                                                       "where d.AcctNo = '%1'")
                                            .arg(key))
                                       .trimmed()
                                       .split(QLatin1Char('|'));
        EXPECT_EQ(stored.size(), 2) << key.toStdString();
        return list.RunPlugin(2, stored.value(0), key, stored.value(1), TPluginList::OptUpdateAccount);
    };
    const auto stopAt = [&](const Point &P) {
        SCOPED_TRACE(P.what);
        serve(P.run);
        const QString before = bookText();
        bool reached = false;
        bank->HoldWhen([&](const testenv::TlsRequest &R) {
            if (reached || P.held.isEmpty() || R.Path != P.held)
                return false;
            reached = true;
            QTimer::singleShot(0, [] { pressExit(QStringLiteral("FrmOnline")); });
            return true;
        });
        GalvickWindows windows;
        windows.Closing = P.closed;
        runPlugin(P.run, windows);
        bank->HoldWhen({});
        bank->Release();
        if (!P.held.isEmpty()) {
            EXPECT_TRUE(reached) << "the run came to the held page";
        }
        for (const QString &w : P.closed) {
            EXPECT_TRUE(windows.Windows.contains(w)) << windows.Windows.join(QLatin1Char('|')).toStdString();
        }
        EXPECT_TRUE(windows.Boxes.isEmpty()) << windows.Boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes.front().text.toStdString());
        EXPECT_EQ(bookText(), before);
    };
    for (const Point &p : creation)
        stopAt(p);
    for (Run r : {CreateDebit, CreateCard}) {
        serve(r);
        GalvickWindows windows;
        ASSERT_TRUE(runPlugin(r, windows)) << windows.Boxes.join(QLatin1Char('|')).toStdString();
    }
    ASSERT_FALSE(rows(QStringLiteral("select AcctID from TBAcctDetail where AcctNo = '%1'").arg(cardKey)).isEmpty());
    for (const Point &p : update)
        stopAt(p);
}

} // namespace


// The bank's login page asks the user something in a box of the page and never becomes ready; the user
// has walked away, so the window ends by its own time-out with the box still open. Every kind of box
// the page can open: its alert and its question (shown in the plug-in's own boxes) and its prompt. The
// run returns, the box goes with the window, nothing is written, and the next run works as before.
TEST_F(GalvickHostRunTest, AWindowThatTimesOutWithAPageBoxOpenEndsAndTheRunReturns)
{
    // A page held by its box answers no script: each read over it would wait this long.
    setPacing("ScriptTimeout", 2000);
    const QString timedOut = QStringLiteral("服务器超时没有返回．请检查网络连接或稍后重试．\r\n（登录页面）");
    const struct
    {
        const char *script;
        QString first; // the box that comes up first
        QStringList boxes; // the message boxes, in order
    } cases[] = {
        {"alert('发送失败，请单击“重试”再次发送信息');", QStringLiteral("发送失败，请单击“重试”再次发送信息"),
         {QStringLiteral("发送失败，请单击“重试”再次发送信息"), timedOut}},
        {"document.title = confirm('是否继续登录？');", QStringLiteral("是否继续登录？"), {QStringLiteral("是否继续登录？"), timedOut}},
        {"document.title = prompt('请输入附加码', '');", QStringLiteral("prompt:请输入附加码"), {timedOut}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        QByteArray login = cmbsite::sitePage("Login.aspx");
        // Without its branch list the page never counts as ready.
        login.replace("<select name=\"BranchNo\">", "<select name=\"Branch\">");
        login.replace("</body>", QByteArray("<script>") + c.script + "</script></body>");
        bank->pages[cmbsite::LoginFolder + "Login.aspx"] = login;
        expectRunEndedWithABoxLeftOpen({QStringLiteral("发送失败，请单击“重试”再次发送信息"), QStringLiteral("是否继续登录？")},
                                       c.first, c.boxes);
    }
    // The program is sound afterwards: a login whose page comes ready makes its accounts.
    cmbsite::serveDebitSite(bank->pages);
    TPluginList list;
    GalvickWindows windows;
    EXPECT_TRUE(list.RunPlugin(2, QStringLiteral("6225880000001111"), QString(), QString(), TPluginList::OptCreateAccounts));
    EXPECT_TRUE(windows.Boxes.isEmpty()) << windows.Boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(testenv::TemplateBookTest::count(QStringLiteral("from TBStdAcct a join TBAcctDetail d on d.AcctID = a.ID where d.BankID = 2")), 4);
}

// During the account walk the bank's page asks something in a box of its own, opened while the window
// waits for the page (the card list's change answers with the box); the user has walked away. The
// window's time-out still comes while the box is open, closes it with the window, and the run returns
// without writing anything.
TEST_F(GalvickHostRunTest, APageBoxDuringTheAccountWalkEndsWithTheWindowsTimeOut)
{
    setPacing("PageWaitLimit", 3000);
    setPacing("ScriptTimeout", 2000);
    const QString timedOut = QStringLiteral("服务器超时没有返回．请检查网络连接或稍后重试．\r\n（账户页面（第2页））");
    const struct
    {
        const char *script;
        QString first;
        QStringList boxes;
    } cases[] = {
        {"document.title = prompt('请输入您的身份证号码', '');", QStringLiteral("prompt:请输入您的身份证号码"), {timedOut}},
        {"document.title = confirm('是否继续查询？');", QStringLiteral("是否继续查询？"), {QStringLiteral("是否继续查询？"), timedOut}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        cmbsite::serveDebitSite(bank->pages);
        QByteArray &first = bank->pages[cmbsite::WorkFolder + "am_Debit1.aspx"];
        ASSERT_TRUE(first.contains("location.href='am_Debit2.aspx'"));
        first.replace("location.href='am_Debit2.aspx'", c.script);
        expectRunEndedWithABoxLeftOpen({QStringLiteral("是否继续查询？")}, c.first, c.boxes);
    }
}


namespace {

// Every page of the walks (the creation of a debit card's accounts, a sub-account's history, a credit
// card's statement), the bank answering it with nothing, with a byte now and then after its first bytes
// (every TrickleMs here, the page far longer than the deadline), or with its "系统忙" box every time: the
// run ends within the request deadline of the page's whole answer (shortened once the page is asked
// for), asks for it at most three times, and says so with the account and the step; the book is as it
// was, but for a statement being read: it ends with nothing read, and the import says so.
enum class TServer { Silent, Trickling, Repeating };

class GalvickPageDeadlineTest : public GalvickHostRunTest
{
protected:
    static constexpr int TrickleMs = 100;
    static constexpr int ShortDeadline = 1500;

    enum TWalk { Creation, History, Statement };
    struct TPageRow
    {
        const char *what;
        TWalk walk;
        QByteArray path;
        QString where;
        bool statement = false; // a statement being read: it ends with nothing read, and the import says so
    };

    void runTable(TServer Server)
    {
        const QByteArray debit = "招行一卡通 6225880000001111-00001(人民币)";
        const QByteArray card = "招行4392250000001234-信用卡(美元)";
        TCurrentAcct payroll;
        ASSERT_TRUE(saveOnline(payroll, QStringLiteral("招行工资卡"), 1, QString::fromUtf8(debit), QStringLiteral("6225880000001111")));
        TCreditCardAcct dollars;
        ASSERT_TRUE(saveOnline(dollars, QStringLiteral("美元信用卡"), 2, QString::fromUtf8(card), QStringLiteral("4392250000001234")));
        const std::vector<TPageRow> rows = {
            {"the login page", Creation, cmbsite::LoginFolder + "Login.aspx", QStringLiteral("登录页面")},
            {"the login's answer", Creation, cmbsite::LoginFolder + "GenIndex.aspx", QStringLiteral("登录")},
            {"the first card's accounts", Creation, cmbsite::WorkFolder + "am_Debit1.aspx", QStringLiteral("账户页面（第1页）")},
            {"the second card's accounts", Creation, cmbsite::WorkFolder + "am_Debit2.aspx", QStringLiteral("账户页面（第2页）")},
            {"the history", History, cmbsite::WorkFolder + "am_QueryHistoryTrans.aspx", QStringLiteral("账户“招行工资卡”：交易查询页面"), true},
            {"the card's front page", Statement, cmbsite::WorkFolder + "am_CreditFront.aspx", QStringLiteral("账户页面（第1页）")},
            {"the card's accounts", Statement, cmbsite::WorkFolder + "am_QueryAccount.aspx", QStringLiteral("账户页面（第1页）")},
            {"the statement list", Statement, cmbsite::WorkFolder + "am_QueryReckoningSurvey.aspx", QStringLiteral("账户“美元信用卡”：账单列表"),
             true},
            {"a month's statement", Statement, cmbsite::CreditFolder + "am_QueryReckoningPreUSD.aspx",
             QStringLiteral("账户“美元信用卡”：2006-03账单"), true},
        };
        for (const TPageRow &row : rows) {
            SCOPED_TRACE(row.what);
            bank->clear();
            setPacing("RequestDeadline", 60000);
            if (row.walk == Statement)
                cmbsite::serveCreditSite(bank->pages);
            else
                cmbsite::serveDebitSite(bank->pages);
            if (Server == TServer::Repeating)
                bank->pages[row.path] = "<html><head><meta charset=\"utf-8\"></head><body><script>alert('系统忙，请稍后再试。');"
                                        "</script></body></html>";
            if (Server == TServer::Trickling)
                bank->Alter = [&](const testenv::TlsRequest &R, testenv::TlsReply &Reply) {
                    if (R.Path != row.path)
                        return;
                    Reply.DripAfter = qMax<qsizetype>(0, Reply.Body.indexOf("<body"));
                    Reply.Body += QByteArray(4096, ' ');
                    Reply.DripMs = TrickleMs;
                };
            int asked = 0;
            bank->HoldWhen([&](const testenv::TlsRequest &R) {
                if (R.Path != row.path)
                    return false;
                // The page is asked for: from now on the run may wait for it no longer than this.
                if (++asked == 1)
                    setPacing("RequestDeadline", ShortDeadline);
                return Server == TServer::Silent;
            });
            const QString before = bookText();
            GalvickWindows windows;
            windows.Month = QStringLiteral("2006-03");
            TPluginList list;
            if (row.walk == Creation)
                list.RunPlugin(2, QStringLiteral("6225880000001111"), QString(), QString(), TPluginList::OptCreateAccounts);
            else if (row.walk == History)
                list.RunPlugin(2, QStringLiteral("6225880000001111"), QString::fromUtf8(debit), payroll.Name, TPluginList::OptUpdateAccount);
            else
                list.RunPlugin(2, QStringLiteral("4392250000001234"), QString::fromUtf8(card), dollars.Name, TPluginList::OptUpdateAccount);
            bank->HoldWhen({});
            bank->Release();
            EXPECT_GE(asked, 1) << "the run came to the page";
            EXPECT_LE(asked, 3);
            EXPECT_EQ(windows.Boxes, QStringList{QStringLiteral("服务器超时没有返回．请检查网络连接或稍后重试．\r\n（") + row.where
                                                 + QStringLiteral("）")});
            if (!row.statement) {
                EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::string() : boxes.front().text.toStdString());
                EXPECT_EQ(bookText(), before);
            } else {
                const int acct = row.walk == History ? payroll.ID : dollars.ID;
                EXPECT_TRUE(statementRows(acct).isEmpty()) << statementRows(acct).toStdString();
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_TRUE(boxes.front().text.contains(QStringLiteral("交易明细没有下载完整"))) << boxes.front().text.toStdString();
                boxes.clear();
            }
        }
    }
    // Saves Acct under Name in the currency Currency, online at the bank with Key for the login Client, the
    // way the account classes store one.
    template <class T> bool saveOnline(T &Acct, const QString &Name, int Currency, const QString &Key, const QString &Client)
    {
        Acct.Clear();
        Acct.Name = Name;
        Acct.CurrType = Currency;
        Acct.Detail->SetAcctNo(Key);
        Acct.Detail->SetClientNo(Client);
        Acct.Detail->SetIsOnline(true);
        Acct.Detail->BankID = 2;
        return Acct.Save();
    }
};

class GalvickSilentPageTest : public GalvickPageDeadlineTest
{
};
class GalvickTricklingPageTest : public GalvickPageDeadlineTest
{
};
class GalvickRepeatingPageTest : public GalvickPageDeadlineTest
{
};

TEST_F(GalvickSilentPageTest, EveryPageEndsTheRunWithinTheDeadlineAndIsSaid) { runTable(TServer::Silent); }
TEST_F(GalvickTricklingPageTest, EveryPageEndsTheRunWithinTheDeadlineAndIsSaid) { runTable(TServer::Trickling); }
TEST_F(GalvickRepeatingPageTest, EveryPageEndsTheRunWithinTheDeadlineAndIsSaid) { runTable(TServer::Repeating); }

} // namespace

} // namespace galvick_host_run_test
