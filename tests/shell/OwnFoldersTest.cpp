// The folders the program makes for itself (the user's data folder, its books and backups, the
// settings, the generated pages) are the user's alone from their first moment, whatever the umask,
// even on a start that ends at once because the book template is refused; and each start takes the
// write of group and others off them again, on folders the user owns, never through a link.
#include "../model/BookFixture.h"

#include "GeneratedPages.h"
#include "ReportSet.h"
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace own_folders_test {
namespace {

struct OwnFolder
{
    const char *what;
    const char *under;   // below the user's data folder; null: the settings' folder
    mode_t closed;       // what a start leaves of 0777
};

const OwnFolder Folders[] = {
    {"the user's data folder", "", 0755},
    {"its books", "/Data", 0755},
    {"its backups", "/Backup", 0755},
    {"the settings", nullptr, 0755},
    {"the generated pages", "/Pages", 0700},
};

QString pathOf(const OwnFolder &F)
{
    return F.under ? TSettings::UserDataFolder() + QLatin1String(F.under) : TSettings::UserConfigFolder();
}

// The mode of Path itself (a link's own when it is one); -1 when there is nothing.
int modeOf(const QString &Path)
{
    struct stat st{};
    return ::lstat(QFile::encodeName(Path).constData(), &st) == 0 ? int(st.st_mode & 07777) | (S_ISLNK(st.st_mode) ? 0100000 : 0) : -1;
}

class OwnFoldersTest : public booktest::BookFixture
{
protected:
    void TearDown() override
    {
        ::umask(m_umask);
        genpages::FolderOverride().clear();
        qputenv("XDG_CONFIG_HOME", m_config);
        BookFixture::TearDown();
    }
    // Fresh data and settings homes that do not exist yet, under a folder anyone may enter.
    void freshHomes(const QString &Name)
    {
        const QString base = folder.file(Name);
        ASSERT_TRUE(QDir().mkpath(base));
        ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0755), 0);
        qputenv("XDG_DATA_HOME", QFile::encodeName(base + QStringLiteral("/share")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/config")));
    }
    // A start of the program: the settings, the side bar's pages, and (MakeBook) the first book
    // made from the template.
    bool start(bool MakeBook = true)
    {
        book.reset();
        settings.reset();
        settings = std::make_unique<TSettings>(false, install);
        book = std::make_unique<TBook>(settings->DBConnect());
        genpages::Folder();
        boxes.clear();
        return !MakeBook || book->CreateBook(TBook::BareNameFolder() + QStringLiteral("我的家.ls4"));
    }

    const mode_t m_umask = ::umask(022);
    const QByteArray m_config = qgetenv("XDG_CONFIG_HOME");
};

TEST_F(OwnFoldersTest, AStartRefusedAtTheTemplateLeavesTheFoldersItMadeToTheUserAlone)
{
    genpages::FolderOverride().clear();
    // The template others may write: the start ends with its refusal.
    ASSERT_EQ(::chmod(QFile::encodeName(install + QStringLiteral("/Data/blank4")).constData(), 0666), 0);
    for (const mode_t mask : {mode_t(002), mode_t(022)}) {
        SCOPED_TRACE(mask);
        freshHomes(QStringLiteral("homes-%1").arg(mask, 3, 8, QLatin1Char('0')));
        ::umask(mask);
        EXPECT_FALSE(start());
        ::umask(022);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("01305"))) << boxes[0].text.toStdString();
        for (const OwnFolder &f : Folders) {
            SCOPED_TRACE(f.what);
            EXPECT_EQ(modeOf(pathOf(f)), 0700);
        }
        // The folders above, made for the program's own too.
        EXPECT_EQ(modeOf(QFileInfo(TSettings::UserDataFolder()).absolutePath()), 0700);
        EXPECT_EQ(modeOf(QFileInfo(TSettings::UserConfigFolder()).absolutePath()), 0700);
    }
}

// The settings file lies in the settings' folder, which a later start closes to 0755 only: the file
// itself is the user's alone from its first write, whatever the umask, or another member of a shared
// primary group rewrites the user's settings once the folder is open to be entered.
TEST_F(OwnFoldersTest, TheSettingsFileIsTheUsersAloneWhateverTheUmask)
{
    genpages::FolderOverride().clear();
    for (const mode_t mask : {mode_t(002), mode_t(000)}) {
        SCOPED_TRACE(mask);
        freshHomes(QStringLiteral("settings-%1").arg(mask, 3, 8, QLatin1Char('0')));
        ::umask(mask);
        const bool started = start();
        ::umask(022);
        ASSERT_TRUE(started);
        // The settings are written when they close.
        book.reset();
        settings.reset();
        const QString ini = TSettings::UserConfigFolder() + QStringLiteral("/Larkspend.ini");
        ASSERT_TRUE(QFileInfo(ini).isFile()) << ini.toStdString();
        EXPECT_EQ(modeOf(ini) & 077, 0) << std::oct << modeOf(ini);
    }
    // The fixture closes what a start opened.
    ASSERT_TRUE(start(false));

    // The settings the program writes beside a book (its reports' account filters) are as much the
    // user's as the book, in a folder shared with a group: fresh, or over a file an earlier build
    // left open to the group.
    const QString shared = folder.file(QStringLiteral("family"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), ::geteuid(), 12345), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 02770), 0);
    const QString inShared = shared + QStringLiteral("/家.ls4");
    ASSERT_TRUE(book->CreateBook(inShared));
    const QString reportSettings = TReportSet::SettingsFileName(inShared);
    for (const mode_t earlier : {mode_t(0), mode_t(0664)}) {
        for (const mode_t mask : {mode_t(002), mode_t(022)}) {
            SCOPED_TRACE(testing::Message() << "earlier " << std::oct << earlier << ", umask " << mask);
            QFile::remove(reportSettings);
            if (earlier) {
                ASSERT_TRUE(WriteWholeFile(reportSettings, QByteArray("[x]\r\n")));
                ASSERT_EQ(::chmod(QFile::encodeName(reportSettings).constData(), earlier), 0);
            }
            TReportSet set;
            set.Section = QStringLiteral("收支明细表");
            set.AcctSetString = QStringLiteral("1,2");
            set.GetIniFile()->FileName = reportSettings;
            ::umask(mask);
            set.SaveToIni();
            ::umask(022);
            ASSERT_TRUE(QFileInfo(reportSettings).isFile());
            EXPECT_EQ(modeOf(reportSettings), 0600) << std::oct << modeOf(reportSettings);
        }
    }
}

struct LaterCase
{
    const char *what;
    bool link;   // the folder's name a link to a folder elsewhere, open to all
    bool others; // the folder another user's, open to all (only root can give it away)
};

// Left open to others (by an earlier version, a umask or the user's own chmod), each folder is closed
// to their writes at the next start; a link under its name and another user's folder stay as they are.
TEST_F(OwnFoldersTest, EachStartTakesTheWriteOfOthersOffTheUsersOwnFolders)
{
    genpages::FolderOverride().clear();
    const LaterCase cases[] = {
        {"a folder of the user's open to all", false, false},
        {"a link to a folder open to all", true, false},
        {"another user's folder open to all", false, true},
    };
    int n = 0;
    for (const LaterCase &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.others && ::geteuid() != 0)
            continue;
        freshHomes(QStringLiteral("later-%1").arg(++n));
        ASSERT_TRUE(start());
        const QString elsewhere = folder.file(QStringLiteral("elsewhere-%1").arg(n));
        for (const OwnFolder &f : Folders) {
            const QString path = pathOf(f);
            const QByteArray name = QFile::encodeName(path);
            const QString open = c.link ? elsewhere + QLatin1Char('/') + QString::fromUtf8(f.what) : path;
            if (c.link) {
                ASSERT_TRUE(QDir().mkpath(open));
                // The data folder holds the others: it stays, open to all, and the link is below it.
                if (f.under && !*f.under) {
                    ASSERT_EQ(::chmod(name.constData(), 0777), 0);
                    continue;
                }
                ASSERT_TRUE(QDir(path).removeRecursively());
                ASSERT_TRUE(QFile::link(open, path));
            }
            ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
            if (c.others)
                ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
        }
        start(false);
        for (const OwnFolder &f : Folders) {
            SCOPED_TRACE(f.what);
            const QString path = pathOf(f);
            if (c.link && !(f.under && !*f.under)) {
                EXPECT_EQ(modeOf(elsewhere + QLatin1Char('/') + QString::fromUtf8(f.what)), 0777);
                EXPECT_TRUE(QFileInfo(path).isSymLink());
            } else {
                EXPECT_EQ(modeOf(path), c.others ? 0777 : int(f.closed));
            }
        }
    }
}

} // namespace
} // namespace own_folders_test
