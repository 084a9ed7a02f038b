// The plug-in updater against a service on 127.0.0.1 (over TLS with a throw-away certificate): what
// the listing offers and where it goes, the checks before a library replaces another, and the
// dialog's answers.
#include "ExchangeFixture.h"

#include "EnvScope.h"

#include "EventWait.h"
#include "Gbk.h"

#include "LocalWebServer.h"
#include "PlantedNames.h"
#include "PluginList.h"
#include "SigningKey.h"
#include "TestCertificate.h"
#include "UpdatePluginDlg.h"
#include "WholeFile.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTest>
#include <QTimer>

namespace update_plugin_dlg_test {

using namespace exchangetest;

namespace {

const QString TestPlugin = QStringLiteral(LARKSPEND_TEST_PLUGIN);
const QString Probe = QStringLiteral(LARKSPEND_PROBE_PLUGIN);

class UpdatePluginDlgTest : public ExchangeTest
{
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        if (HasFatalFailure())
            return;
        m_savedTls = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = m_savedTls;
        trusting.addCaCertificate(certificate.Certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        server = std::make_unique<testenv::LocalWebServer>(certificate.ServerConfiguration());
        // The service host of the settings is this server.
        settings->IniFile()->WriteString(QStringLiteral("Larkspend"), QStringLiteral("UpgradeURL"),
                                         server->url(QStringLiteral("/upgrade.aspx")));
        settings.reset();
        settings = std::make_unique<TSettings>(true, install);
        boxes.clear();
        pluginDir = settings->GetPluginPath();
        ASSERT_TRUE(QDir().mkpath(pluginDir));
        m_savedKey = TUpdatePluginDlgFm::TrustedKey();
        TUpdatePluginDlgFm::TrustedKey() = key.publicKey();
    }
    void TearDown() override
    {
        TUpdatePluginDlgFm::TrustedKey() = m_savedKey;
        server.reset();
        QSslConfiguration::setDefaultConfiguration(m_savedTls);
        ExchangeTest::TearDown();
    }

    QString installed(const QString &Library, const QString &Name)
    {
        const QString target = QDir(pluginDir).filePath(Name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(Library, target));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        return target;
    }
    // One listing section; the library's bytes are served under /files/<Section> and signed with the
    // test key unless BadSignature.
    // SignedVer is the version the signature covers (the listed one when null).
    QString section(const QString &Section, const QString &Name, int Id, int Type, const QString &Ver,
                    const QByteArray &Bytes = {}, bool BadSignature = false, const QString &SignedVer = QString())
    {
        const QByteArray hash = QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256).toHex();
        const QByteArray signature =
            key.sign(TThreadDownPlug::SignedText(Section, BadSignature ? Id + 1 : Id, SignedVer.isNull() ? Ver : SignedVer, hash))
                .toBase64();
        const QString path = QStringLiteral("/files/") + QString(Section).replace(QLatin1Char('/'), QLatin1Char('_'));
        server->pages.insert(path.toUtf8(), {200, "OK", Bytes, {}, "application/octet-stream"});
        QString text = QStringLiteral("[%1]\nname=%2\nid=%3\ntype=%4\n").arg(Section, Name).arg(Id).arg(Type);
        if (!Ver.isEmpty())
            text += QStringLiteral("ver=") + Ver + QLatin1Char('\n');
        text += QStringLiteral("url=%1\ndescription=%2的插件\npubdate=2008-3-24\nsha256=%3\nsig=%4\n")
                    .arg(server->url(path), Name, QString::fromLatin1(hash), QString::fromLatin1(signature));
        return text;
    }
    void serveListing(const QString &Text)
    {
        // The service answers in GBK, as every text the program reads from outside.
        server->pages.insert("/GetPluginInfo.aspx", {200, "OK", gbk::encode(Text), {}, "text/plain"});
    }
    static QStringList offered(const TUpdatePluginDlgFm &Dlg)
    {
        QStringList out;
        for (const RUpdatePlugInfo &e : Dlg.Offered)
            out << e.Name + QLatin1Char('>') + QFileInfo(e.FileName).fileName();
        return out;
    }
    // Downloads every offered item through OK; the dialog's end and its last line.
    QString downloadAll(TUpdatePluginDlgFm &Dlg)
    {
        Dlg.show();
        Dlg.BtnOkClick();
        EXPECT_TRUE(QTest::qWaitFor([&Dlg] { return !Dlg.Busy; }, 60000));
        return Dlg.lbInfo->text();
    }

    testenv::TestCertificate certificate = testenv::makeTestCertificate();
    std::unique_ptr<testenv::LocalWebServer> server;
    testkeys::SigningKey key;
    QString pluginDir;

private:
    QSslConfiguration m_savedTls;
    QByteArray m_savedKey;
};

TEST_F(UpdatePluginDlgTest, TheOfferFollowsTheInstalledVersionsFiltersAndKnownNames)
{
    installed(TestPlugin, QStringLiteral("libFerrow.so")); // id 4, version 4.62
    serveListing(section(QStringLiteral("libFerrow.so"), QStringLiteral("同版本"), 4, 1, QStringLiteral("4.62")) +
                 section(QStringLiteral("libHaspel.so"), QStringLiteral("新版本"), 4, 1, QStringLiteral("4.70")) +
                 section(QStringLiteral("libGalvick.so"), QStringLiteral("未安装"), 2, 1, QString()) +
                 section(QStringLiteral("../x.so"), QStringLiteral("上级"), 5, 1, QStringLiteral("9")) +
                 section(QStringLiteral("a/b.so"), QStringLiteral("子目录"), 6, 1, QStringLiteral("9")) +
                 section(QStringLiteral("x.dll"), QStringLiteral("旧名"), 7, 1, QStringLiteral("9")) +
                 section(QStringLiteral("libOther.so"), QStringLiteral("他名"), 8, 3, QStringLiteral("9")));
    struct Case
    {
        int id, type;
        QStringList offered;
    };
    const std::vector<Case> cases = {
        {0, -1, {QStringLiteral("新版本>libFerrow.so"), QStringLiteral("未安装>libGalvick.so")}},
        {2, -1, {QStringLiteral("未安装>libGalvick.so")}},
        {0, 3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        TUpdatePluginDlgFm dlg(false, c.id, c.type);
        EXPECT_TRUE(dlg.FetchPluginInfo());
        EXPECT_EQ(offered(dlg), c.offered);
        EXPECT_FALSE(QFile::exists(dlg.UpdateIniPath)) << "the listing is not kept";
        EXPECT_EQ(dlg.lbInfo->text(), c.offered.isEmpty() ? QStringLiteral("当前没有可更新的插件")
                                                          : QStringLiteral("请选择某项插件查看具体信息"));
        if (c.id == 2) {
            EXPECT_DOUBLE_EQ(dlg.Offered.at(0).Ver, 4.0) << "no ver counts as 4.0";
            dlg.CheckListPlug->setCurrentRow(0);
            EXPECT_EQ(dlg.memoDesc->toPlainText(), QStringLiteral("未安装的插件\n发布日期：2008年3月24日"));
        }
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(UpdatePluginDlgTest, WithNothingInstalledEveryEntryOfTheKindIsOffered)
{
    serveListing(section(QStringLiteral("libFerrow.so"), QStringLiteral("甲"), 4, 1, QStringLiteral("1.0")) +
                 section(QStringLiteral("libGalvick.so"), QStringLiteral("乙"), 9, 3, QStringLiteral("1.0")));
    TUpdatePluginDlgFm all(false, 0, -1);
    all.FetchPluginInfo();
    EXPECT_EQ(offered(all), (QStringList{QStringLiteral("甲>libFerrow.so"), QStringLiteral("乙>libGalvick.so")}));
    TUpdatePluginDlgFm insurance(false, 0, 3);
    insurance.FetchPluginInfo();
    EXPECT_EQ(offered(insurance), QStringList{QStringLiteral("乙>libGalvick.so")});
}

TEST_F(UpdatePluginDlgTest, OnlyASignedLibraryReplacesTheInstalledOneAndTheQueueGoesOn)
{
    const QString ferrow = installed(TestPlugin, QStringLiteral("libFerrow.so"));
    const QByteArray old = testenv::readAll(ferrow);
    const QByteArray probe = testenv::readAll(Probe);
    serveListing(section(QStringLiteral("libFerrow.so"), QStringLiteral("坏签名"), 4, 1, QStringLiteral("5.0"), probe, true) +
                 section(QStringLiteral("libGalvick.so"), QStringLiteral("好插件"), 7, 1, QStringLiteral("4.5"), probe));
    TUpdatePluginDlgFm dlg(false, 0, -1);
    ASSERT_TRUE(dlg.FetchPluginInfo());
    ASSERT_EQ(dlg.Offered.size(), 2);
    EXPECT_EQ(downloadAll(dlg), QStringLiteral("正在下载插件[好插件].......成功！"));
    EXPECT_NE(dlg.result(), int(QDialog::Accepted)) << "the refused download keeps the dialog open";
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(testenv::readAll(ferrow), old) << "a bad signature leaves the library as it was";
    EXPECT_EQ(testenv::readAll(QDir(pluginDir).filePath(QStringLiteral("libGalvick.so"))), probe);
    QStringList left = QDir(pluginDir).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("libFerrow.so"), QStringLiteral("libGalvick.so")})) << "no temporary file stays";
    // The new library is listed.
    TPluginList list;
    EXPECT_EQ(list.IndexOfId(7), 1);

    // Alone, the refused download ends its line with the failure.
    serveListing(section(QStringLiteral("libFerrow.so"), QStringLiteral("坏签名"), 4, 1, QStringLiteral("5.0"), probe, true));
    TUpdatePluginDlgFm again(false, 0, -1);
    ASSERT_TRUE(again.FetchPluginInfo());
    EXPECT_EQ(downloadAll(again), QStringLiteral("正在下载插件[坏签名].......失败！"));
    EXPECT_EQ(testenv::readAll(ferrow), old);
}

// Every way a download is refused: what the dialog says, that it stays open saying it until the user
// closes it, and what it tells its caller. Alone the refused plug-in installs nothing (the caller is
// told of a failure); queued before a plug-in that installs, both results stay readable and the
// caller is told of the one installed.
enum class Refusal { NotSigned, Unsigned, OtherBytes, OtherId, NotFound, Cut, OffService, FolderFull, FolderReadOnly, Swapped };

struct RefusalCase
{
    const char *what;
    Refusal kind;
    QString reason;
};

struct QueueOutcome
{
    bool returned = false;    // what ShowUpdatePluginDlg told its caller
    bool openAfter = false;   // the dialog still shown once the queue had ended
    QString label, results;
};

TEST_F(UpdatePluginDlgTest, ARefusedDownloadIsSaidWithItsReasonUntilTheUserClosesTheDialog)
{
    const QByteArray ferrow = testenv::readAll(TestPlugin); // id 4, version 4.62
    const QByteArray probe = testenv::readAll(Probe);       // id 7, version 4.5
    const QString folderRefused = QStringLiteral("插件文件夹拒绝写入：");
    const std::vector<RefusalCase> cases = {
        {"a signature not the publisher's", Refusal::NotSigned, QStringLiteral("插件的签名不是发布者的签名")},
        {"no signature", Refusal::Unsigned, QStringLiteral("插件的签名不是发布者的签名")},
        {"bytes other than the listed ones", Refusal::OtherBytes, QStringLiteral("下载的文件不是列表中的插件")},
        {"a library of another id", Refusal::OtherId, QStringLiteral("下载的文件不是列表中的插件")},
        {"a failed download", Refusal::NotFound, QStringLiteral("插件下载失败：服务器返回错误 404")},
        {"a cut download", Refusal::Cut, QStringLiteral("插件下载失败：连接在传送中途被断开")},
        {"an address off the service", Refusal::OffService, QStringLiteral("插件的下载地址不是插件服务的地址")},
        {"a full plug-in folder", Refusal::FolderFull, folderRefused + FileErrorReason(ENOSPC)},
        {"a read-only plug-in folder", Refusal::FolderReadOnly, folderRefused + FileErrorReason(EROFS)},
        {"a name swapped before the rename", Refusal::Swapped, folderRefused + QStringLiteral("写入的文件被其他程序替换或移走")},
    };
    const QString line1 = QStringLiteral("正在下载插件[甲].......失败！"), line2 = QStringLiteral("正在下载插件[乙].......成功！");
    for (const RefusalCase &c : cases) {
        for (const bool alone : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (alone ? ", alone" : ", before another"));
            for (const QString &name : QDir(pluginDir).entryList(QDir::Files | QDir::Hidden | QDir::System))
                QFile::remove(QDir(pluginDir).filePath(name));
            const QByteArray path = "/files/libFerrow.so";
            QString refused = section(QStringLiteral("libFerrow.so"), QStringLiteral("甲"), c.kind == Refusal::OtherId ? 5 : 4, 1,
                                      QStringLiteral("4.62"), ferrow, c.kind == Refusal::NotSigned);
            if (c.kind == Refusal::Unsigned)
                refused.remove(QRegularExpression(QStringLiteral("sig=[^\n]*\n")));
            else if (c.kind == Refusal::OtherBytes)
                server->pages[path].body = probe;
            else if (c.kind == Refusal::NotFound)
                server->pages[path] = {404, "Not Found", "no such file", {}, "text/plain"};
            else if (c.kind == Refusal::Cut)
                server->pages[path].cutAfter = ferrow.size() / 2;
            else if (c.kind == Refusal::OffService)
                refused.replace(server->url(QString::fromLatin1(path)),
                                QStringLiteral("https://localhost:%1%2").arg(QUrl(server->url(QString())).port()).arg(QString::fromLatin1(path)));
            serveListing(alone ? refused
                               : refused + section(QStringLiteral("libGalvick.so"), QStringLiteral("乙"), 7, 1, QStringLiteral("4.5"), probe));
            // The plug-in folder refuses the first library put into it.
            wholefile_test::FailCall(c.kind == Refusal::FolderFull || c.kind == Refusal::FolderReadOnly ? 1 : 0,
                                     c.kind == Refusal::FolderFull ? ENOSPC : EROFS, pluginDir);
            int swaps = 0;
            if (c.kind == Refusal::Swapped)
                wholefile_test::OnTemporary([&](const QString &Temporary, wholefile_test::TemporaryStep Step) {
                    if (Step != wholefile_test::TemporaryStep::Renaming || swaps++ > 0)
                        return;
                    QFile::remove(Temporary);
                    testenv::writeAll(Temporary, "another program's");
                });

            QueueOutcome out;
            bool confirmed = false, looked = false;
            QTimer driver;
            QObject::connect(&driver, &QTimer::timeout, [&] {
                TUpdatePluginDlgFm *dlg = TUpdatePluginDlgFm::Current();
                if (!dlg || dlg->Fetching() || looked)
                    return;
                if (!confirmed) {
                    if (dlg->CheckListPlug->count() == 0)
                        return;
                    confirmed = true;
                    dlg->BtnOk()->click();
                    return;
                }
                if (dlg->Busy)
                    return;
                looked = true;
                out.openAfter = dlg->isVisible();
                out.label = dlg->lbInfo->text();
                out.results = dlg->memoDesc->toPlainText();
                dlg->BtnCancel()->click();
            });
            driver.start(20);
            out.returned = ShowUpdatePluginDlg(false, 0, -1);
            driver.stop();
            wholefile_test::FailCall(0, 0);
            wholefile_test::OnTemporary({});

            EXPECT_TRUE(confirmed);
            EXPECT_TRUE(out.openAfter) << "the refusal is shown until the user closes the dialog";
            EXPECT_EQ(out.returned, !alone) << "the caller refreshes only after something was installed";
            EXPECT_EQ(out.label, alone ? line1 : line2);
            EXPECT_EQ(out.results, alone ? line1 + QLatin1Char('\n') + c.reason
                                         : line1 + QLatin1Char('\n') + c.reason + QLatin1Char('\n') + line2);
            QStringList left = QDir(pluginDir).entryList(QDir::Files | QDir::Hidden | QDir::System);
            if (c.kind == Refusal::Swapped) // what the other program put under the work name stays theirs
                left.removeIf([](const QString &Name) { return Name.startsWith(QLatin1Char('.')); });
            EXPECT_EQ(left, alone ? QStringList() : QStringList{QStringLiteral("libGalvick.so")});
            if (!alone) {
                EXPECT_EQ(testenv::readAll(QDir(pluginDir).filePath(QStringLiteral("libGalvick.so"))), probe);
            }
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST_F(UpdatePluginDlgTest, AFailedListingIsReportedOnlyWhenAsked)
{
    serveListing(QStringLiteral("[libFerrow.so]\nname=甲\nurl=https://x/\n"));
    EXPECT_FALSE(ShowUpdatePluginDlg(true, 0, -1));
    EXPECT_TRUE(boxes.empty()) << "silent at start-up" << (boxes.empty() ? std::string() : boxes[0].text.toStdString());
    EXPECT_FALSE(ShowUpdatePluginDlg(false, 0, -1));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("获取插件更新信息失败！"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("01601")));
    EXPECT_FALSE(QFile::exists(QDir(pluginDir).filePath(QStringLiteral("update.ini"))));
}

TEST_F(UpdatePluginDlgTest, OkWithNothingCheckedEndsWithOk)
{
    serveListing(section(QStringLiteral("libFerrow.so"), QStringLiteral("甲"), 4, 1, QStringLiteral("1.0"), "x"));
    bool offeredSomething = false;
    std::function<void()> step = [&] {
        TUpdatePluginDlgFm *dlg = TUpdatePluginDlgFm::Current();
        if (!dlg || dlg->CheckListPlug->count() == 0) {
            QTimer::singleShot(50, step);
            return;
        }
        offeredSomething = true;
        dlg->CheckListPlug->item(0)->setCheckState(Qt::Unchecked);
        dlg->BtnOk()->click();
    };
    QTimer::singleShot(0, step);
    EXPECT_TRUE(ShowUpdatePluginDlg(false, 0, -1));
    EXPECT_TRUE(offeredSomething);
    EXPECT_FALSE(QFile::exists(QDir(pluginDir).filePath(QStringLiteral("libFerrow.so"))));
}

using testenv::EnvScope;

struct DowngradeCase
{
    const char *what;
    QString listedVer;
    QString signedVer;
    QByteArray probeId; // the downloaded library's id
};

TEST_F(UpdatePluginDlgTest, OnlyANewerLibraryOfTheListedIdReplacesTheInstalledOne)
{
    // Installed: id 4, version 4.62. The download is the probe: version 4.5, its id as set.
    const std::vector<DowngradeCase> cases = {
        {"a version the signature does not cover", QStringLiteral("99"), QStringLiteral("4.5"), "4"},
        {"a signed version the library does not have", QStringLiteral("99"), QStringLiteral("99"), "4"},
        {"a library of another id", QStringLiteral("99"), QStringLiteral("99"), "7"},
    };
    const QByteArray probe = testenv::readAll(Probe);
    for (const DowngradeCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString ferrow = installed(TestPlugin, QStringLiteral("libFerrow.so"));
        const QByteArray old = testenv::readAll(ferrow);
        EnvScope id("LARKSPEND_PROBE_ID", c.probeId);
        serveListing(section(QStringLiteral("libFerrow.so"), QStringLiteral("新版"), 4, 1, c.listedVer, probe, false, c.signedVer));
        TUpdatePluginDlgFm dlg(false, 0, -1);
        ASSERT_TRUE(dlg.FetchPluginInfo());
        ASSERT_EQ(dlg.Offered.size(), 1);
        EXPECT_EQ(downloadAll(dlg), QStringLiteral("正在下载插件[新版].......失败！"));
        EXPECT_EQ(testenv::readAll(ferrow), old);
        EXPECT_EQ(QDir(pluginDir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("libFerrow.so")})
            << "no temporary file stays";
    }
    // A newer library of the listed id does replace it: the probe as id 4 (4.5) is installed, the
    // framework's test plug-in (id 4, 4.62) comes.
    EnvScope id("LARKSPEND_PROBE_ID", "4");
    const QString ferrow = installed(Probe, QStringLiteral("libFerrow.so"));
    const QByteArray newer = testenv::readAll(TestPlugin);
    serveListing(section(QStringLiteral("libFerrow.so"), QStringLiteral("新版"), 4, 1, QStringLiteral("4.62"), newer));
    TUpdatePluginDlgFm dlg(false, 0, -1);
    ASSERT_TRUE(dlg.FetchPluginInfo());
    EXPECT_EQ(downloadAll(dlg), QStringLiteral("正在下载插件[新版].......成功！"));
    EXPECT_EQ(testenv::readAll(ferrow), newer);
}

TEST_F(UpdatePluginDlgTest, TheListingIsKeptInMemoryAndNothingIsWrittenThroughTheFolder)
{
    // A link planted where the listing was once stored points at a file of the user's.
    const QString precious = folder.file(QStringLiteral("precious.txt"));
    testenv::writeAll(precious, "the user's own");
    const QString link = QDir(pluginDir).filePath(QStringLiteral("update.ini"));
    ASSERT_TRUE(QFile::link(precious, link));
    serveListing(section(QStringLiteral("libFerrow.so"), QStringLiteral("甲"), 4, 1, QStringLiteral("1.0")));
    TUpdatePluginDlgFm dlg(false, 0, -1);
    EXPECT_TRUE(dlg.FetchPluginInfo());
    EXPECT_EQ(offered(dlg), QStringList{QStringLiteral("甲>libFerrow.so")});
    EXPECT_EQ(testenv::readAll(precious), QByteArray("the user's own"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// Another user who may write the plug-in folder puts a library of theirs under every name the
// update makes there before it puts the download in place: the library that is read for its
// identity and the one installed are still the signed download.
TEST_F(UpdatePluginDlgTest, TheSignedLibraryIsReadAndInstalledWhateverAnotherUserPutsInTheFolder)
{
    const QByteArray probe = testenv::readAll(Probe); // id 7
    const QByteArray theirs = testenv::readAll(TestPlugin);
    serveListing(section(QStringLiteral("libGalvick.so"), QStringLiteral("好插件"), 7, 1, QStringLiteral("4.5"), probe));
    const QByteArray folderName = QFile::encodeName(pluginDir);
    ASSERT_EQ(::chmod(folderName.constData(), 0777), 0);
    TUpdatePluginDlgFm dlg(false, 0, -1);
    ASSERT_TRUE(dlg.FetchPluginInfo());
    ASSERT_EQ(dlg.Offered.size(), 1);
    const RUpdatePlugInfo item = dlg.Offered.at(0);
    RUpdatePlugInfo entry = item;
    entry.FileName = QStringLiteral("libGalvick.so"); // the listed name, which the signature covers
    const QStringList before = QDir(pluginDir).entryList(QDir::Files | QDir::Hidden | QDir::System);

    TThreadDownPlug thread(entry, item.FileName, TUpdatePluginDlgFm::TrustedKey());
    thread.start();
    ASSERT_TRUE(QTest::qWaitFor([&thread] { return thread.isFinished(); }, 60000));
    ASSERT_FALSE(thread.Downloaded().isEmpty());
    QStringList planted;
    for (const QString &name : QDir(pluginDir).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (before.contains(name))
            continue;
        const QByteArray path = QFile::encodeName(QDir(pluginDir).filePath(name));
        ASSERT_EQ(::unlink(path.constData()), 0);
        testenv::writeAll(QFile::decodeName(path), theirs);
        ASSERT_EQ(::chown(path.constData(), testenv::OtherUser, testenv::OtherUser), 0);
        ASSERT_EQ(::chmod(path.constData(), 0666), 0);
        planted << name;
    }

    // Under a umask that lets the group write, the library still comes out writable by its owner only.
    const mode_t umaskBefore = ::umask(002);
    EXPECT_TRUE(dlg.InstallDownload(item, thread)) << planted.join(QLatin1Char(' ')).toStdString();
    ::umask(umaskBefore);
    EXPECT_EQ(testenv::readAll(item.FileName), probe) << "installed: " << planted.join(QLatin1Char(' ')).toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(item.FileName).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 07022, 0u);
    ::chmod(folderName.constData(), 0755);
}

TEST_F(UpdatePluginDlgTest, AFolderThatCannotBeWrittenStillOffersAndSaysWhyNothingInstalls)
{
    serveListing(section(QStringLiteral("libFerrow.so"), QStringLiteral("甲"), 4, 1, QStringLiteral("1.0"), "x"));
    ASSERT_TRUE(QFile::setPermissions(pluginDir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                                     | QFile::ReadOther | QFile::ExeOther));
    {
        TUpdatePluginDlgFm dlg(false, 0, -1);
        EXPECT_TRUE(dlg.FetchPluginInfo());
        EXPECT_EQ(offered(dlg), QStringList{QStringLiteral("甲>libFerrow.so")});
        EXPECT_EQ(dlg.lbInfo->text(), QStringLiteral("插件文件夹不可写入，无法安装插件更新！"));
        EXPECT_FALSE(dlg.BtnOk()->isEnabled());
        // At start-up nothing is shown for it.
        EXPECT_FALSE(ShowUpdatePluginDlg(true, 0, -1));
    }
    QFile::setPermissions(pluginDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                         | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    EXPECT_TRUE(boxes.empty());
}

// A plug-in folder that is not this user's alone loads no library: the offer says so with the trust
// rule's reason, and nothing can be confirmed to be installed there.
TEST_F(UpdatePluginDlgTest, AFolderOthersMayWriteIsNamedInsteadOfOfferingTheInstall)
{
    serveListing(section(QStringLiteral("libFerrow.so"), QStringLiteral("甲"), 4, 1, QStringLiteral("1.0"), "x"));
    const QString folderName = QDir::toNativeSeparators(QDir::cleanPath(pluginDir));
    for (const testenv::SharedFolder kind : testenv::AllSharedFolders) {
        SCOPED_TRACE(testenv::sharedFolderName(kind));
        ASSERT_NO_FATAL_FAILURE(testenv::Scene::setFolder(pluginDir, kind));
        TUpdatePluginDlgFm dlg(false, 0, -1);
        EXPECT_TRUE(dlg.FetchPluginInfo());
        EXPECT_EQ(offered(dlg), QStringList{QStringLiteral("甲>libFerrow.so")});
        const QString text = dlg.lbInfo->text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("插件文件夹不是当前用户独有的：文件夹 ") + folderName + QLatin1Char(' ') + testenv::sharedFolderWhy(kind)))
            << text.toStdString();
        EXPECT_FALSE(dlg.BtnOk()->isEnabled());
        // At start-up nothing is shown for it (one shown is closed, and counted).
        bool shown = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&shown] {
            if (TUpdatePluginDlgFm *d = TUpdatePluginDlgFm::Current(); d && d->isVisible()) {
                shown = true;
                d->BtnCancel()->click();
            }
        });
        closer.start(20);
        EXPECT_FALSE(ShowUpdatePluginDlg(true, 0, -1));
        closer.stop();
        EXPECT_FALSE(shown);
        ::chown(QFile::encodeName(pluginDir).constData(), ::geteuid(), ::getegid());
        ::chmod(QFile::encodeName(pluginDir).constData(), 0755);
    }
    EXPECT_TRUE(boxes.empty());
}

struct ListingCase
{
    const char *what;
    testenv::LocalWebServer::Page page;
};

TEST_F(UpdatePluginDlgTest, OnlyAWholeListingOfTheServiceWithinItsLimitIsOffered)
{
    const QByteArray listing = gbk::encode(section(QStringLiteral("libFerrow.so"), QStringLiteral("甲"), 4, 1, QStringLiteral("1.0")));
    const QByteArray port = QByteArray::number(QUrl(server->url(QString())).port());
    const std::vector<ListingCase> cases = {
        {"an error page", {404, "Not Found", listing, {}, "text/plain"}},
        {"over the limit", {200, "OK", listing + QByteArray(int(TUpdatePluginDlgFm::MaxListingBytes), '\n'), {}, "text/plain"}},
        {"sent to another host", testenv::LocalWebServer::Redirect("https://localhost:" + port + "/listing")},
        // Text not of its encoding is refused as the market replies are, never shown garbled.
        {"UTF-8 bytes sent as GBK", {200, "OK", section(QStringLiteral("libFerrow.so"), QStringLiteral("中国工商银行"), 4, 1,
                                                        QStringLiteral("1.0")).toUtf8(), {}, "text/plain; charset=gbk"}},
        {"GBK bytes sent as UTF-8", {200, "OK", listing, {}, "text/plain; charset=utf-8"}},
        {"an encoding not read", {200, "OK", listing, {}, "text/plain; charset=shift_jis"}},
    };
    server->pages.insert("/listing", {200, "OK", listing, {}, "text/plain"});
    for (const ListingCase &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        server->pages.insert("/GetPluginInfo.aspx", c.page);
        EXPECT_FALSE(ShowUpdatePluginDlg(false, 0, -1));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("获取插件更新信息失败！"))) << boxes[0].text.toStdString();
    }
    // The request tells the program's whole version.
    const QString line = QString::fromLatin1(server->requests.last().split('\r').value(0));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Version=5\\.60\\.[0-9]{10}&")).match(line).hasMatch()) << line.toStdString();
}

TEST_F(UpdatePluginDlgTest, CancelEndsTheListingRequestAtOnce)
{
    const QByteArray listing = gbk::encode(section(QStringLiteral("libFerrow.so"), QStringLiteral("甲"), 4, 1, QStringLiteral("1.0")));
    server->pages.insert("/GetPluginInfo.aspx", {200, "OK", listing, {}, "text/plain", 50});
    bool cancelled = false;
    std::function<void()> cancel = [&] {
        TUpdatePluginDlgFm *dlg = TUpdatePluginDlgFm::Current();
        if (!dlg || !dlg->Fetching() || server->dripped < 2) {
            QTimer::singleShot(20, cancel);
            return;
        }
        cancelled = true;
        EXPECT_FALSE(dlg->BtnOk()->isEnabled()) << "nothing to confirm yet";
        dlg->BtnCancel()->click();
    };
    QTimer::singleShot(0, cancel);
    EXPECT_FALSE(ShowUpdatePluginDlg(false, 0, -1));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(boxes.empty()) << "the user asked for it";
    EXPECT_LT(server->dripped, listing.size());
}

TEST_F(UpdatePluginDlgTest, TheStartUpCheckWaitsWithoutHoldingTheWindowAndShowsOnlyAnOffer)
{
    serveListing(section(QStringLiteral("libFerrow.so"), QStringLiteral("甲"), 4, 1, QStringLiteral("1.0"), "x"));
    server->Hold = true;
    int ended = 0;
    StartPluginUpdateCheck([&ended] { ++ended; });
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(testwait::waitFor([this] { return !server->requests.isEmpty(); }));
    testwait::pump(100);
    EXPECT_EQ(ended, 0);
    ASSERT_NE(TUpdatePluginDlgFm::Current(), nullptr);
    EXPECT_FALSE(TUpdatePluginDlgFm::Current()->isVisible()) << "nothing shown while it asks";
    server->Release();
    ASSERT_TRUE(testwait::waitFor([&ended] { return ended > 0; }));
    QPointer<TUpdatePluginDlgFm> shown = TUpdatePluginDlgFm::Current();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(offered(*shown), QStringList{QStringLiteral("甲>libFerrow.so")});
    shown->BtnCancel()->click();
    ASSERT_TRUE(testwait::waitFor([&shown] { return shown.isNull(); }));

    // Nothing to offer: nothing shown, nothing left.
    server->Hold = false;
    installed(TestPlugin, QStringLiteral("libFerrow.so")); // 4.62: the listed 1.0 is older
    ended = 0;
    StartPluginUpdateCheck([&ended] { ++ended; });
    ASSERT_TRUE(testwait::waitFor([&ended] { return ended > 0; }));
    testwait::pump(50);
    EXPECT_EQ(TUpdatePluginDlgFm::Current(), nullptr);
    EXPECT_TRUE(boxes.empty());
}

} // namespace

} // namespace update_plugin_dlg_test
