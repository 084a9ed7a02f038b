// The plug-in host on a fixture book: which files of the plug-in folder are taken as plug-ins, and a
// run from the call into the library to the import of its answer and the main window's notice.
#include "ExchangeFixture.h"

#include "EnvScope.h"
#include "AclText.h"
#include "LocalAccounts.h"

#include "ExchangeBusy.h"
#include "GlobalVar.h"
#include "PluginList.h"
#include "UserMessages.h"
#include "WindowMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace plugin_host_test {

using namespace exchangetest;

namespace {

const QString TestPlugin = QStringLiteral(LARKSPEND_TEST_PLUGIN);
const QString Probe = QStringLiteral(LARKSPEND_PROBE_PLUGIN);
const QString ThreeGetters = QStringLiteral(LARKSPEND_PROBE_THREE_GETTERS);
const QString Marker = QStringLiteral(LARKSPEND_PROBE_MARKER);

using testenv::EnvScope;

class PluginHostTest : public ExchangeTest
{
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        if (HasFatalFailure())
            return;
        pluginDir = settings->GetPluginPath();
        ASSERT_TRUE(QDir().mkpath(pluginDir));
        QObject::connect(&sink, &win::WindowMessageSink::messageReceived, &sink,
                         [this](const win::WindowMessage &m) { notices += m.msg == UM_REFRESHNAVBAR ? 1 : 0; });
        ASSERT_TRUE(win::RegisterWindow(&sink, MainWindowClass));
    }
    void TearDown() override
    {
        win::UnregisterWindow(&sink);
        ExchangeBusy = false;
        ExchangeTest::TearDown();
    }

public:
    // Copies Library into the plug-in folder as Name, mode 755.
    QString install(const QString &Library, const QString &Name)
    {
        const QString target = QDir(pluginDir).filePath(Name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(Library, target)) << Name.toStdString();
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        return target;
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QString boxText() const
    {
        QStringList texts;
        for (const Box &b : boxes)
            texts << b.text;
        return texts.join(QLatin1Char('|'));
    }
    QString probeLog() const { return QString::fromLocal8Bit(testenv::readAll(logFile)); }

    QString pluginDir;
    QString logFile = folder.file(QStringLiteral("probe.log"));
    win::WindowMessageSink sink;
    int notices = 0;
};

struct ScanCase
{
    const char *what;
    std::function<void(PluginHostTest &, const QString &Dir)> make;
    QStringList listed; // file names, in list order
};

TEST_F(PluginHostTest, OnlyTrustedKnownLibrariesAreListed)
{
    const QString outside = folder.file(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    const auto put = [](const QString &Dir, const QString &Name, const QByteArray &Bytes) {
        QFile f(QDir(Dir).filePath(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
    };
    const std::vector<ScanCase> cases = {
        {"valid", [](PluginHostTest &t, const QString &) { t.install(TestPlugin, QStringLiteral("libFerrow.so")); },
         {QStringLiteral("libFerrow.so")}},
        {"text under a known name",
         [&put](PluginHostTest &t, const QString &Dir) {
             put(Dir, QStringLiteral("libGalvick.so"), "not a library");
             t.install(TestPlugin, QStringLiteral("libHaspel.so"));
         },
         {QStringLiteral("libHaspel.so")}},
        {"three getters only", [](PluginHostTest &t, const QString &) { t.install(ThreeGetters, QStringLiteral("libFerrow.so")); }, {}},
        {"another name", [](PluginHostTest &t, const QString &) { t.install(TestPlugin, QStringLiteral("libOther.so")); }, {}},
        {"writable by others",
         [](PluginHostTest &t, const QString &) {
             const QString f = t.install(TestPlugin, QStringLiteral("libGalvick.so"));
             ::chmod(QFile::encodeName(f).constData(), 0757);
         },
         {}},
        {"writable by a group with another member",
         [](PluginHostTest &t, const QString &) {
             const QString f = t.install(TestPlugin, QStringLiteral("libGalvick.so"));
             ::chmod(QFile::encodeName(f).constData(), 0775);
             // Where no such group can be given, the file is writable by all instead.
             if (!testenv::giveToSharedGroup(f))
                 ::chmod(QFile::encodeName(f).constData(), 0777);
         },
         {}},
        {"symlink out of the folder",
         [&outside](PluginHostTest &t, const QString &Dir) {
             const QString real = QDir(outside).filePath(QStringLiteral("libFerrow.so"));
             QFile::remove(real);
             ASSERT_TRUE(QFile::copy(TestPlugin, real));
             ASSERT_TRUE(QFile::link(real, QDir(Dir).filePath(QStringLiteral("libFerrow.so"))));
             t.install(Probe, QStringLiteral("libHaspel.so"));
         },
         {QStringLiteral("libHaspel.so")}},
        {"subfolder", [](PluginHostTest &, const QString &Dir) { ASSERT_TRUE(QDir(Dir).mkdir(QStringLiteral("libFerrow.so"))); }, {}},
        {"all three",
         [](PluginHostTest &t, const QString &) {
             t.install(Probe, QStringLiteral("libHaspel.so"));
             t.install(TestPlugin, QStringLiteral("libFerrow.so"));
             t.install(Probe, QStringLiteral("libGalvick.so"));
         },
         {QStringLiteral("libFerrow.so"), QStringLiteral("libGalvick.so"), QStringLiteral("libHaspel.so")}},
    };
    for (const ScanCase &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(pluginDir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pluginDir));
        c.make(*this, pluginDir);
        TPluginList list;
        QStringList listed;
        for (int i = 0; i < list.Count(); ++i)
            listed << QFileInfo(list.GetPlugin(i)->Path).fileName();
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(list.GetPlugin(-1), nullptr);
        EXPECT_EQ(list.GetPlugin(list.Count()), nullptr);
    }
    EXPECT_TRUE(boxes.empty()) << boxText().toStdString();
}

TEST_F(PluginHostTest, AFileOfAnotherUserIsNotLoaded)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to give a file away";
    const QString f = install(TestPlugin, QStringLiteral("libFerrow.so"));
    ASSERT_EQ(::chown(QFile::encodeName(f).constData(), 65534, 65534), 0);
    EXPECT_EQ(TPluginList().Count(), 0);
}

TEST_F(PluginHostTest, IdentityComesFromTheGettersAndTheFirstOfOneIdWins)
{
    EnvScope id("LARKSPEND_PROBE_ID", "4");
    install(Probe, QStringLiteral("libGalvick.so"));
    install(TestPlugin, QStringLiteral("libHaspel.so"));
    TPluginList list;
    ASSERT_EQ(list.Count(), 2);
    const TPluginInfo *probe = list.GetPlugin(0);
    EXPECT_EQ(probe->Name, QStringLiteral("探针银行"));
    EXPECT_EQ(probe->Id, 4);
    EXPECT_EQ(probe->PluginType, 1);
    EXPECT_DOUBLE_EQ(probe->Version, 4.5);
    EXPECT_EQ(probe->Path, QDir(pluginDir).filePath(QStringLiteral("libGalvick.so")));
    const TPluginInfo *framed = list.GetPlugin(1);
    EXPECT_EQ(framed->Name, QStringLiteral("测试网银插件"));
    EXPECT_DOUBLE_EQ(framed->Version, 4.62);
    EXPECT_EQ(list.IndexOfId(4), 0);
    EXPECT_EQ(list.NameOfId(4), QStringLiteral("探针银行"));

    // The run goes to the first: the probe records it.
    EnvScope log("LARKSPEND_PROBE_LOG", QFile::encodeName(logFile));
    EXPECT_FALSE(list.RunPlugin(4, QStringLiteral("C1"), QString(), QString(), TPluginList::OptUpdateAccount));
    EXPECT_TRUE(probeLog().contains(QStringLiteral("client=C1")));
}

TEST_F(PluginHostTest, ASuccessfulRunImportsTheResultAndNotifiesTheMainWindowOnce)
{
    install(TestPlugin, QStringLiteral("libFerrow.so"));
    TPluginList list;
    ASSERT_EQ(list.IndexOfId(4), 0);
    const int before = TemplateBookTest::count(QStringLiteral("from TBTransaction"));
    EXPECT_TRUE(list.RunPlugin(4, QStringLiteral("C01"), QStringLiteral("6222001"), QStringLiteral("工资卡"),
                               TPluginList::OptUpdateAccount));
    settle();
    EXPECT_EQ(notices, 1);
    EXPECT_GT(TemplateBookTest::count(QStringLiteral("from TBTransaction")), before);
    EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where Description='测试支出'")), 1);
    EXPECT_TRUE(boxes.empty()) << boxText().toStdString();
    EXPECT_FALSE(ExchangeBusy);
}

// A plug-in's statement with a row (or a window) on a day the book cannot hold is not refused whole: the
// rest comes, and the user is told what was passed over.
TEST_F(PluginHostTest, AStatementWithOneImpossibleDayComesWithoutIt)
{
    struct Case
    {
        const char *what, *rowDay, *windowEnd, *said;
        int rows;
    };
    const auto document = [](const Case &C) {
        return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                   "<INOUTDATA VERSION=\"1.1\" KEEPACCTONLINEBALA=\"False\" ADDTRANSTYPE=\"3\" DELTRANSDATETYPE=\"1\">"
                   "<CATEGORYLIST><CATEGORY NAME=\"其他支出\" FNAME=\"\" CTYPE=\"2\"/></CATEGORYLIST>"
                   "<ACCTLIST><ACCOUNT NAME=\"联网活期\" TYPE=\"2\" CURRNAME=\"人民币\" CURRTYPE=\"0\">"
                   "<ACCTDETAIL ISONLINE=\"true\" BANK=\"4\" ACCTNO=\"6222001\"/>"
                   "<TRANS BEGINDATE=\"2006-03-01\" ENDDATE=\"%2\"/></ACCOUNT></ACCTLIST><TRANSLIST>"
                   "<TRANS TRANSDATE=\"2006-03-02\" DESCRIPTION=\"甲\" TRANSTYPE=\"2\"><INCEXP ACCTNAME=\"联网活期\" CATEGORY=\"其他支出\" AMOUNT=\"-10\"/></TRANS>"
                   "<TRANS TRANSDATE=\"%1\" DESCRIPTION=\"乙\" TRANSTYPE=\"2\"><INCEXP ACCTNAME=\"联网活期\" CATEGORY=\"其他支出\" AMOUNT=\"-20\"/></TRANS>"
                   "<TRANS TRANSDATE=\"2006-03-05\" DESCRIPTION=\"丙\" TRANSTYPE=\"2\"><INCEXP ACCTNAME=\"联网活期\" CATEGORY=\"其他支出\" AMOUNT=\"-30\"/></TRANS>"
                   "</TRANSLIST></INOUTDATA>")
            .arg(QString::fromUtf8(C.rowDay), QString::fromUtf8(C.windowEnd));
    };
    install(TestPlugin, QStringLiteral("libFerrow.so"));
    for (const Case &c : {Case{"a row on 9999-12-31", "9999-12-31", "2006-03-31", "1  条记录未能导入", 2},
                          Case{"a window up to 9999-12-31", "2006-03-03", "9999-12-31", "账户“联网活期”的下载时间段不正确", 3}}) {
        SCOPED_TRACE(c.what);
        const QString file = folder.file(QStringLiteral("result.xml"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(document(c).toUtf8());
        }
        EnvScope result("LARKSPEND_TEST_PLUGIN_RESULT", QFile::encodeName(file));
        boxes.clear();
        TPluginList list;
        EXPECT_TRUE(list.RunPlugin(4, QStringLiteral("C01"), QStringLiteral("6222001"), QStringLiteral("联网活期"),
                                   TPluginList::OptUpdateAccount));
        EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction t, TBStdAcct a where a.Name='联网活期' and "
                                                         "t.AcctNo1=a.ID and t.Description in ('甲','乙','丙')")),
                  c.rows);
        ASSERT_EQ(boxes.size(), 1u) << boxText().toStdString();
        EXPECT_TRUE(boxes[0].text.contains(QString::fromUtf8(c.said))) << boxes[0].text.toStdString();
        EXPECT_FALSE(ExchangeBusy);
        // The next case's document names the same account: its rows go.
        native(QStringLiteral("DELETE FROM TBStatement WHERE TransID IN (SELECT ID FROM TBTransaction WHERE Description IN "
                              "('甲','乙','丙'))"));
        native(QStringLiteral("DELETE FROM TBTransaction WHERE Description IN ('甲','乙','丙')"));
    }
}

TEST_F(PluginHostTest, FailedRunsImportNothingAndSayWhatTheUserCanMend)
{
    const QString empty = folder.file(QStringLiteral("empty.xml"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct RunCase
    {
        const char *what;
        std::function<void()> before;
        QString box; // part of the one box expected; empty: none
        bool called; // the plug-in's DoOnline ran
        QString file = QStringLiteral("libFerrow.so");
    };
    const QString probePath = QDir(pluginDir).filePath(QStringLiteral("libFerrow.so"));
    // A library that ran stays mapped under its path: the replaced file is one that never ran.
    const QString replaced = QDir(pluginDir).filePath(QStringLiteral("libHaspel.so"));
    std::unique_ptr<EnvScope> result, thrown;
    TDBConnect *savedConn = CurrentConnection;
    const std::vector<RunCase> cases = {
        {"empty result", [&] { result = std::make_unique<EnvScope>("LARKSPEND_PROBE_RESULT", QFile::encodeName(empty)); }, {}, true},
        {"exchange busy", [] { ExchangeBusy = true; }, {}, false},
        {"deleted after the scan", [&] { QFile::remove(probePath); },
         QStringLiteral("没有找到插件") + probePath + QStringLiteral("！"), false},
        {"not a library any more",
         [&] {
             QFile::remove(replaced);
             QFile f(replaced);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("garbage");
         },
         QStringLiteral("插件无法加载：") + replaced, false, QStringLiteral("libHaspel.so")},
        {"no system information", [] { CurrentConnection = nullptr; }, QStringLiteral("取得系统信息出错！"), false},
        {"throws", [&] { thrown = std::make_unique<EnvScope>("LARKSPEND_PROBE_THROW", "1"); }, {}, true},
    };
    EnvScope log("LARKSPEND_PROBE_LOG", QFile::encodeName(logFile));
    for (const RunCase &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(pluginDir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pluginDir));
        install(Probe, c.file);
        TPluginList list;
        ASSERT_EQ(list.IndexOfId(7), 0);
        QFile::remove(logFile);
        boxes.clear();
        notices = 0;
        const int trans = TemplateBookTest::count(QStringLiteral("from TBTransaction"));
        c.before();
        EXPECT_FALSE(list.RunPlugin(7, QStringLiteral("C01"), QString(), QString(), TPluginList::OptUpdateAccount));
        CurrentConnection = savedConn;
        ExchangeBusy = false;
        result.reset();
        thrown.reset();
        settle();
        EXPECT_EQ(notices, 0);
        EXPECT_EQ(QFile::exists(logFile), c.called);
        EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction")), trans);
        if (c.box.isEmpty()) {
            EXPECT_TRUE(boxes.empty()) << boxText().toStdString();
        } else {
            ASSERT_EQ(boxes.size(), 1u) << boxText().toStdString();
            EXPECT_TRUE(boxes[0].text.contains(c.box)) << boxes[0].text.toStdString();
        }
    }
    // The host goes on after a plug-in that threw.
    install(TestPlugin, QStringLiteral("libGalvick.so"));
    TPluginList list;
    EXPECT_TRUE(list.RunPlugin(4, QStringLiteral("C02"), QString(), QString(), TPluginList::OptCreateAccounts));
}

TEST_F(PluginHostTest, ThePluginGetsThreeTextsAndSystemInformationWithoutPasswords)
{
    install(Probe, QStringLiteral("libHaspel.so"));
    EnvScope log("LARKSPEND_PROBE_LOG", QFile::encodeName(logFile));
    TPluginList list;
    EXPECT_FALSE(list.RunPlugin(7, QString(), QString(), QString(), TPluginList::OptCreateAccounts));
    const QString text = probeLog();
    EXPECT_TRUE(text.contains(QStringLiteral("login=set\nclient=\nacctno=\nacctname=\nopt=1\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<SysInfo"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Pass"))) << text.toStdString();
}

struct FolderCase
{
    const char *what;
    mode_t pluginFolder;
    mode_t parent;
    bool listed;
    bool sharedGroup = false; // the folders given to a group with another member (needs root)
    const char *acl = nullptr; // an access ACL set on the plug-in folder ("%N": another account)
};

TEST_F(PluginHostTest, OnlyAFolderNobodyElseCanWriteIsRead)
{
    const QString parent = QFileInfo(QDir::cleanPath(pluginDir)).absolutePath();
    const std::vector<FolderCase> cases = {
        {"closed folders", 0755, 0755, true},
        {"the plug-in folder writable by a group with another member", 0775, 0755, false, true},
        {"the plug-in folder writable by all", 0777, 0755, false},
        {"a folder above writable by a group with another member", 0755, 0775, false, true},
        {"a folder above writable by all", 0755, 0777, false},
        {"a folder above writable by all, root's and sticky", 0755, 01777, true},
        {"another user in the plug-in folder's ACL", 0755, 0755, false, false, "u::rwx,u:%N:rwx,g::r-x,m::rwx,o::r-x"},
    };
    const struct passwd *other = ::getpwuid(65534);
    install(Probe, QStringLiteral("libFerrow.so"));
    struct stat own{};
    ASSERT_EQ(::stat(QFile::encodeName(parent).constData(), &own), 0);
    for (const FolderCase &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &f : {pluginDir, parent})
            ASSERT_EQ(::chown(QFile::encodeName(f).constData(), uid_t(-1), own.st_gid), 0);
        if (c.sharedGroup && !(testenv::giveToSharedGroup(pluginDir) && testenv::giveToSharedGroup(parent)))
            continue;
        ASSERT_EQ(::chmod(QFile::encodeName(pluginDir).constData(), c.pluginFolder), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(parent).constData(), c.parent), 0);
        if (c.acl) {
            ASSERT_TRUE(other);
            ASSERT_TRUE(testenv::setAcl(pluginDir, QString::fromLatin1(c.acl).replace(QStringLiteral("%N"), QString::fromLocal8Bit(other->pw_name))));
        }
        if (c.parent & S_ISVTX) {
            struct stat st{};
            ASSERT_EQ(::stat(QFile::encodeName(parent).constData(), &st), 0);
            if (st.st_uid != 0)
                continue; // only root's sticky folders are taken; the test cannot give one to root
        }
        EXPECT_EQ(TPluginList().Count(), c.listed ? 1 : 0);
        if (c.acl)
            testenv::setAcl(pluginDir, QStringLiteral("u::rwx,g::r-x,o::r-x"));
    }
    ::chmod(QFile::encodeName(pluginDir).constData(), 0755);
    ::chmod(QFile::encodeName(parent).constData(), 0755);
}

struct LinkCase
{
    const char *what;
    mode_t linkFolder;  // the folder that holds the link on the path
    bool othersLink;    // the link belongs to another user (needs root)
    bool listed;
};

// The plug-in path is walked as written: a link on it counts where it lies. Whoever may write the
// folder that holds the link could point it at a folder of their own, so such a path reads nothing,
// even when the link's target is a trusted folder.
TEST_F(PluginHostTest, ALinkOnThePluginPathIsCheckedWhereItLies)
{
    const QString real = folder.file(QStringLiteral("real"));
    const QString holder = folder.file(QStringLiteral("holder"));
    ASSERT_TRUE(QDir().mkpath(real + QStringLiteral("/Plugin")));
    ASSERT_TRUE(QDir().mkpath(holder));
    const QString library = real + QStringLiteral("/Plugin/libFerrow.so");
    ASSERT_TRUE(QFile::copy(Probe, library));
    ::chmod(QFile::encodeName(library).constData(), 0755);
    const QString link = holder + QStringLiteral("/inst");
    ASSERT_TRUE(QFile::link(real, link));
    const LinkCase cases[] = {
        {"a link in a closed folder", 0755, false, true},
        {"a link in a folder writable by all", 0777, false, false},
        {"a link in a folder writable by a group with another member", 0775, false, false},
        {"another user's link in root's sticky folder", 01777, true, false},
    };
    for (const LinkCase &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.othersLink && ::geteuid() != 0)
            continue; // only root can give a link away and make a folder root's
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), c.othersLink ? 65534 : ::getuid(), ::getgid()), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(holder).constData(), c.linkFolder), 0);
        if (c.linkFolder == 0775 && !testenv::giveToSharedGroup(holder))
            continue;
        EXPECT_EQ(TPluginList(link + QStringLiteral("/Plugin/")).Count(), c.listed ? 1 : 0);
        EXPECT_EQ(TPluginList::IsTrustedFile(link + QStringLiteral("/Plugin/libFerrow.so")), c.listed);
    }
    ::chmod(QFile::encodeName(holder).constData(), 0755);
}

TEST_F(PluginHostTest, TheLibraryCheckedIsTheLibraryMapped)
{
    const QString mark = folder.file(QStringLiteral("mark.txt"));
    EnvScope marking("LARKSPEND_PROBE_MARK", QFile::encodeName(mark));
    // A library that leaves a mark when mapped, writable by a group with another member (else by
    // all): refused where it lies alone.
    const QString evil = QDir(pluginDir).filePath(QStringLiteral(".evil"));
    ASSERT_TRUE(QFile::copy(Marker, evil));
    ASSERT_EQ(::chmod(QFile::encodeName(evil).constData(), testenv::giveToSharedGroup(evil) ? 0775 : 0777), 0);
    const QString alone = QDir(pluginDir).filePath(QStringLiteral("libGalvick.so"));
    ASSERT_EQ(::rename(QFile::encodeName(evil).constData(), QFile::encodeName(alone).constData()), 0);
    EXPECT_EQ(TPluginList().Count(), 0);
    ASSERT_EQ(::rename(QFile::encodeName(alone).constData(), QFile::encodeName(evil).constData()), 0);

    // Another process swaps it with a trusted library under the checked name, again and again.
    const QString target = install(Probe, QStringLiteral("libFerrow.so"));
    const QString good = QDir(pluginDir).filePath(QStringLiteral(".good"));
    const QByteArray t = QFile::encodeName(target), g = QFile::encodeName(good), e = QFile::encodeName(evil);
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> swapper(QThread::create([&] {
        while (!stop) {
            ::rename(t.constData(), g.constData());
            ::rename(e.constData(), t.constData());
            ::rename(t.constData(), e.constData());
            ::rename(g.constData(), t.constData());
        }
    }));
    swapper->start();
    for (int scan = 0; scan < 2000; ++scan) {
        TPluginInfo info;
        TPluginList::LoadPluginInfo(target, info);
    }
    stop = true;
    swapper->wait();
    EXPECT_FALSE(QFile::exists(mark)) << "the library of the other user was mapped";
}

TEST_F(PluginHostTest, EachLibraryIsLoadedForItsIdentityOncePerRun)
{
    const QString mark = folder.file(QStringLiteral("loads.txt"));
    EnvScope marking("LARKSPEND_PROBE_MARK", QFile::encodeName(mark));
    install(Marker, QStringLiteral("libFerrow.so"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(TPluginList().IndexOfId(7), 0);
    EXPECT_EQ(testenv::readAll(mark), QByteArray("loaded\n"));
    // A new version of the file is read anew.
    install(Marker, QStringLiteral("libFerrow.so"));
    EXPECT_EQ(TPluginList().IndexOfId(7), 0);
    EXPECT_EQ(testenv::readAll(mark), QByteArray("loaded\nloaded\n"));
}

} // namespace

} // namespace plugin_host_test
