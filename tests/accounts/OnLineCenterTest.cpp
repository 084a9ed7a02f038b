// The online center on a fixture book: the common-data rows from the ini file, one login row per
// login followed by its accounts, the update link's plug-in run, and the sections' heights.
#include "../shell/CenterBook.h"

#include "AcctDetail.h"
#include "FakePluginList.h"
#include "MainUnit.h"
#include "OnLineCenter.h"
#include "PageTable.h"
#include "UAcctDetailDlg.h"
#include "UserMessages.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QComboBox>
#include <QTableWidget>
#include <QTimer>

#include <sys/stat.h>

namespace online_center_test {

using namespace centertest;

namespace {

// Fixture that swaps the real plug-in list for a fake one, so that no plug-in is loaded and a test
// can read afterwards which updates were run. The base fixture goes up first and comes down last.
// A test adds its accounts and ini values before it creates the page, because none of them asks
// the page to reload.
class OnLineCenterTest : public CenterBook
{
protected:
    void SetUp() override
    {
        CenterBook::SetUp();
        // An ASSERT in the base SetUp only returns from that function, so without this check the
        // rest would run on a fixture that is half set up.
        if (HasFatalFailure())
            return;
        // The single plug-in has id 4. An account with bank 4 therefore gets a bank name, while
        // one with bank 2 has no plug-in to name it. The list belongs to the caller of the
        // factory, and runs only observes the newest one.
        TPluginList::SetFactory([this] {
            auto list = std::make_unique<TFakePluginList>(QList<TPluginInfo>{{4, QStringLiteral("中国工商银行")}});
            runs = list.get();
            return list;
        });
    }
    void TearDown() override
    {
        // The factory lambda captures this fixture, so it must be gone before the fixture is.
        TPluginList::SetFactory({});
        CenterBook::TearDown();
    }
    // Adds an account and the detail row that marks it as online, and returns the account's ID.
    // Bank and Client together form the login under which the page groups the account. The
    // placeholders are filled in three steps: the ID as %1, then AcctNo and Client together as %2
    // and %3, then Bank as %4.
    int onlineAccount(const QString &Name, int Kind, int Bank, const QString &Client, const QString &AcctNo)
    {
        const int id = addAccount(Name, Kind);
        exec(QStringLiteral("insert into TBAcctDetail (AcctID, GroupID, InstitutionID, AcctNo, CardNo, ClientNo, Rate, "
                            "Contact, Tele, BankID, IsOnline, Password, Note) values (%1, 0, 0, '%2', '', '%3', 0, '', '', "
                            "%4, true, '', '')")
                 .arg(id)
                 .arg(AcctNo, Client)
                 .arg(Bank));
        return id;
    }
    // Texts of one column from top to bottom. A cell without an item reads as an empty string, so
    // an expected QString() matches both a missing and an empty cell.
    static QStringList column(QTableWidget *Grid, int Col)
    {
        QStringList out;
        for (int r = 0; r < Grid->rowCount(); ++r)
            out << (Grid->item(r, Col) ? Grid->item(r, Col)->text() : QString());
        return out;
    }
    // Collects the labels whose object name starts with Prefix as "name=text", with the HTML tags
    // stripped, for example "CDLVIEW5=查看". The search goes through all descendants of the page.
    // The result is sorted as text, so its order says nothing about the position on the page.
    static QStringList links(QWidget *Page, const QString &Prefix)
    {
        QStringList out;
        for (QLabel *l : Page->findChildren<QLabel *>())
            if (l->objectName().startsWith(Prefix))
                out << l->objectName() + QLatin1Char('=') + QString(l->text()).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        out.sort();
        return out;
    }
    // Not owned. Null until the factory has been called, then the list it made last.
    TFakePluginList *runs = nullptr;
};

TEST_F(OnLineCenterTest, CommonDataRowsShowTheLastUpdatesOfTheIniFile)
{
    ini()->WriteString(QStringLiteral("OnlineUpdate"), QStringLiteral("FundPrice"), QStringLiteral("2007年1月5日"));
    auto c = makeCenter<TOnLineCenterFm>();
    EXPECT_EQ(c->GetTitle(), QStringLiteral("联网数据"));
    ASSERT_EQ(c->CommonDataGrid->rowCount(), 6);
    // Only the first five titles are compared. The sixth row is covered by the row count and by
    // the two columns checked below.
    EXPECT_EQ(column(c->CommonDataGrid, 0).mid(0, 5),
              (QStringList{QStringLiteral(" 股票收盘价"), QStringLiteral(" 基金净值"), QStringLiteral(" 外汇汇率"),
                           QStringLiteral(" 人民币、外汇存款利率"), QStringLiteral(" 股票交易费率")}));
    EXPECT_EQ(column(c->CommonDataGrid, 1),
              (QStringList{QString(), QStringLiteral("2007年1月5日"), QString(), QString(), QString(), QString()}));
    // Column 2 carries the item number counted from 1, the same number OpenCommonDataItem takes:
    // the deposit rates are the fourth row and open with 4.
    EXPECT_EQ(column(c->CommonDataGrid, 2), (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(links(c.get(), QStringLiteral("CDLVIEW")).size(), 6);
    EXPECT_TRUE(links(c.get(), QStringLiteral("CDLVIEW")).contains(QStringLiteral("CDLVIEW5=查看")));
}

TEST_F(OnLineCenterTest, TheDepositRateRowOpensTheRateTable)
{
    auto c = makeCenter<TOnLineCenterFm>();
    QString seen;
    // Queued before the call because OpenCommonDataItem blocks while its dialog is open; the timer
    // then fires inside the dialog's own event loop. If no modal dialog is up by then, seen stays
    // empty and the comparison below fails.
    QTimer::singleShot(0, [&seen] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            seen = QString::fromLatin1(dialog->metaObject()->className());
            static_cast<QDialog *>(dialog)->reject();
        }
    });
    c->OpenCommonDataItem(4);
    EXPECT_EQ(seen, QStringLiteral("market::TSavingRateFm"));
}

TEST_F(OnLineCenterTest, LoginsAndTheirAccountsWithAnUpdateLinkPerLogin)
{
    // The first two accounts share bank 4 and client C01 and so fall under one login. That makes
    // three logins and four accounts, seven rows in all.
    onlineAccount(QStringLiteral("工资卡"), 2, 4, QStringLiteral("C01"), QStringLiteral("6222001"));
    onlineAccount(QStringLiteral("信用卡"), 3, 4, QStringLiteral("C01"), QStringLiteral("4367001"));
    onlineAccount(QStringLiteral("存折"), 2, 4, QStringLiteral("C02"), QStringLiteral("6222002"));
    onlineAccount(QStringLiteral("招行卡"), 2, 2, QStringLiteral("M01"), QStringLiteral("6225001"));
    auto c = makeCenter<TOnLineCenterFm>();
    QTableWidget *g = c->OnlineBankGrid;
    // The login at bank 2 is listed first although its account was added last, so the rows do not
    // follow the order of insertion. Account names are indented by three spaces under their login.
    EXPECT_EQ(column(g, 0), (QStringList{QStringLiteral("未知 M01"), QStringLiteral("   招行卡"),
                                         QStringLiteral("中国工商银行 C01"), QStringLiteral("   工资卡"),
                                         QStringLiteral("   信用卡"), QStringLiteral("中国工商银行 C02"),
                                         QStringLiteral("   存折")}));
    // Column 8 tells the two kinds of row apart: 0 for a login, 1 for an account.
    EXPECT_EQ(column(g, 8), (QStringList{"0", "1", "0", "1", "1", "0", "1"}));
    EXPECT_EQ(column(g, 3).at(1), QString()) << "never downloaded";
    EXPECT_TRUE(c->OnlineBankGrid->isVisible());
    const QStringList l = links(c.get(), QStringLiteral("OALVIEW"));
    EXPECT_EQ(l.size(), 7);
    // The number in the link's name is the grid row counted from 0. Row 2 is the login C01 and
    // offers the update; row 3 is its first account and offers the view.
    EXPECT_TRUE(l.contains(QStringLiteral("OALVIEW2=更新")));
    EXPECT_TRUE(l.contains(QStringLiteral("OALVIEW3=查看")));
    EXPECT_EQ(c->pnlOnlineBanks->ClientHeight(),
              TOnLineCenterFm::TitleBarHeight + TOnLineCenterFm::RowHeight * 7 + 8 + TOnLineCenterFm::FooterHeight);

    // "更新" on the second login runs its plug-in for the login and tells the page its data changed.
    int changed = 0;
    win::WindowMessageSink probe;
    struct Filter : QObject
    {
        int *count;
        // Counts the data-changed messages on their way to the page. The event type is tested
        // before the cast, which is valid only for window message events. Returning false lets
        // every event go on to the page.
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == win::WindowMessageEvent::Type() &&
                static_cast<win::WindowMessageEvent *>(e)->msg() == UM_DATACHANGED)
                ++*count;
            return false;
        }
    } filter;
    filter.count = &changed;
    c->installEventFilter(&filter);
    // Row 5, counted from 0, is the login C02: two rows for M01 and three for C01 come before it.
    c->BankLinkClick(5);
    pump();
    ASSERT_EQ(runs->Runs.size(), 1);
    EXPECT_EQ(runs->Runs[0].Id, 4);
    EXPECT_EQ(runs->Runs[0].ClientNo, QStringLiteral("C02"));
    // The run is for the whole login, so it carries the client number but neither an account
    // number nor an account name.
    EXPECT_EQ(runs->Runs[0].AcctNo, QString());
    EXPECT_EQ(runs->Runs[0].AcctName, QString());
    EXPECT_EQ(runs->Runs[0].OptType, 4);
    EXPECT_EQ(changed, 1);
    c->removeEventFilter(&filter);
}

// The insurance section's button without its plug-in: an update is asked for, unless the plug-in
// folder is one others may write, whose plug-ins are never loaded; then that folder is named.
TEST_F(OnLineCenterTest, WithoutTheInsurancePluginTheButtonNamesAPluginFolderOthersMayWrite)
{
    // Kept so that the fixture's own hook can be put back once the clicks are done.
    const auto hook = GetMessageBoxHook();
    QStringList shown;
    SetMessageBoxHook([&shown](const QString &text, const QString &, int) {
        shown << text;
        return IDOK;
    });
    const QString plugins = Settings->GetPluginPath();
    // The folder has to exist, or the chmod below would have nothing to change.
    ASSERT_TRUE(QDir().mkpath(plugins));
    auto c = makeCenter<TOnLineCenterFm>();
    auto *button = c->findChild<QPushButton *>(QStringLiteral("pnlOnlineSocialInsuresButton"));
    ASSERT_NE(button, nullptr);
    button->click();
    // chmod sets the mode exactly as given, whereas the mode of a folder made by mkpath is cut
    // down by the umask. Only this change lies between the two clicks, so it alone accounts for
    // the different message.
    ASSERT_EQ(::chmod(QFile::encodeName(plugins).constData(), 0777), 0);
    button->click();
    ::chmod(QFile::encodeName(plugins).constData(), 0755);
    SetMessageBoxHook(hook);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("无法找到您选择的联网机构插件，请进行插件更新！"));
    // The message shows the cleaned path, so the expected text has to be cleaned in the same way.
    EXPECT_EQ(shown[1], QStringLiteral("插件文件夹不是当前用户独有的：文件夹 %1 可被所有用户写入").arg(QDir::cleanPath(plugins)));
    EXPECT_TRUE(runs->Runs.isEmpty());
}

TEST_F(OnLineCenterTest, WithoutOnlineAccountsOnlyTheHintShowsAndInsuranceStaysHidden)
{
    // Even with this value stored, the insurance section must be hidden when the page opens, while
    // the other two sections show.
    ini()->WriteInteger(QStringLiteral("CenterSettings"), QStringLiteral("TOnLineCenterFm"), 7);
    auto c = makeCenter<TOnLineCenterFm>();
    EXPECT_EQ(c->OnlineBankGrid->rowCount(), 0);
    EXPECT_FALSE(c->OnlineBankGrid->isVisible());
    EXPECT_TRUE(links(c.get(), QStringLiteral("OALVIEW")).isEmpty());
    // Without rows a fixed 40 for the hint replaces the seven-row test's RowHeight * 7 + 8.
    EXPECT_EQ(c->pnlOnlineBanks->ClientHeight(),
              TOnLineCenterFm::TitleBarHeight + 40 + TOnLineCenterFm::FooterHeight);
    // isHidden looks at the widget's own flag, while isVisible would also depend on its parents
    // being shown.
    EXPECT_TRUE(c->pnlOnlineSocialInsures->isHidden());
    // Shown by the user, hidden again when the page loads its settings.
    c->ToggleSection(c->pnlOnlineSocialInsures);
    EXPECT_FALSE(c->pnlOnlineSocialInsures->isHidden());
    // The first page is destroyed before the second is built, so the second can start only from
    // what is stored.
    c.reset();
    auto again = makeCenter<TOnLineCenterFm>();
    EXPECT_TRUE(again->pnlOnlineSocialInsures->isHidden());
    EXPECT_FALSE(again->pnlOnlineBanks->isHidden());
    EXPECT_FALSE(again->pnlCommonDatas->isHidden());
}

TEST_F(OnLineCenterTest, ThePageTheCommandsAndTheDetailSheetAreWired)
{
    // InstallOnlineCenter writes into tables shared by the whole program. The commands are saved
    // here and restored below, and the page class is unregistered, so later tests do not see them.
    const auto savedCommands = TMainForm::Hooks().Commands;
    InstallOnlineCenter();
    EXPECT_TRUE(TMainForm::Hooks().Commands.contains(QStringLiteral("mmiUpdatePlugins")));
    EXPECT_TRUE(TMainForm::Hooks().Commands.contains(QStringLiteral("mmiUpdatePluginsDisable")));
    ASSERT_TRUE(pagetable::FindPageClass(QStringLiteral("TOnLineCenterFm")));
    // The menu and toolbar spell the class with a small l.
    EXPECT_TRUE(pagetable::FindPageClass(QStringLiteral("TOnlineCenterFm")));
    TMainForm::Hooks().Commands = savedCommands;
    pagetable::RegisterPageClass(QStringLiteral("TOnLineCenterFm"), nullptr);

    // The detail sheet lists the installed plug-ins with their ids.
    QStringList banks;
    // ShowDetail does not return until the sheet is closed. This runs in the sheet's event loop,
    // reads the list and rejects the sheet, so banks is filled when the call returns.
    QTimer::singleShot(0, [&banks] {
        TAcctDetailDlg *sheet = TAcctDetailDlg::Instance();
        ASSERT_NE(sheet, nullptr);
        auto *list = sheet->findChild<QComboBox *>(QStringLiteral("edtOnlineBank"));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            banks << list->itemText(i) + QLatin1Char('=') + list->itemData(i).toString();
        sheet->reject();
    });
    TAcctDetail detail;
    TAcctDetailDlg::ShowDetail(QStringLiteral("工资卡"), detail, QStringLiteral("账户"));
    EXPECT_EQ(banks, QStringList{QStringLiteral("中国工商银行=4")});
}

} // namespace

} // namespace online_center_test
