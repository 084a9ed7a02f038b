// The ledger of work files: a file is removed only when the program's own record says it made it and
// it is still that file; files of other programs named like work files stay, held or not, written
// meanwhile or not; several processes share the ledger.
#include "Leftovers.h"
#include "WholeFile.h"

#include "EnvScope.h"
#include "ForeignFiles.h"
#include "SmallDisk.h"
#include "TestEnv.h"
#include "WriteFailures.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace leftoverstest {
namespace {

// Where a writer in a child process stops: killed with its temporary file made under its name (a
// file system without unnamed files), killed with part of it written, killed right before the
// rename, or alive and paused there until the test kills it.
enum class Stop { Made, MidWrite, Renaming, HeldAtRenaming };

const char *stopName(Stop s)
{
    static const char *const names[] = {"made", "mid-write", "renaming", "held at renaming"};
    return names[int(s)];
}

// A whole-file writer of Target in a child process, stopped at Stop. Returns the child's id once it
// got there (dead already unless it is held).
pid_t writerStoppedAt(const QString &Target, bool Unnamed, Stop At)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        const auto stop = [&] {
            const char c = 'r';
            if (::write(ready[1], &c, 1) != 1)
                ::_exit(2);
            if (At == Stop::HeldAtRenaming)
                for (;;)
                    ::pause();
            std::raise(SIGKILL);
        };
        wholefile_test::NoUnnamedFiles(!Unnamed);
        wholefile_test::OnTemporary([&](const QString &, wholefile_test::TemporaryStep Step) {
            if ((Step == wholefile_test::TemporaryStep::Made && At == Stop::Made)
                || (Step == wholefile_test::TemporaryStep::Renaming && (At == Stop::Renaming || At == Stop::HeldAtRenaming)))
                stop();
        });
        TWholeFile out(Target);
        if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray(200000, 'w')) != 200000)
            ::_exit(3);
        if (At == Stop::MidWrite)
            stop();
        out.commit();
        ::_exit(4);
    }
    ::close(ready[1]);
    char c = 0;
    const bool reached = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    if (!reached) {
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    if (At != Stop::HeldAtRenaming)
        ::waitpid(child, nullptr, 0);
    return child;
}

void endChild(pid_t Child)
{
    ::kill(Child, SIGKILL);
    ::waitpid(Child, nullptr, 0);
}

// Each test has a ledger of its own: a data folder of its own.
class LeftoversTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder.path())); }
    testenv::TempFolder data;
    testenv::EnvScope dataHome{"XDG_DATA_HOME", QFile::encodeName(data.path())};
    testenv::TempFolder folder;
    QString ledger() const { return data.file(QStringLiteral("Larkspend/WorkFiles.ledger")); }
};

// Files of another program of the user's named like the program's work files stay as they are
// through the program's writes into their folder and its clean-ups: held or not, written meanwhile
// or not. (Before, every write into the folder removed those nobody held.)
TEST_F(LeftoversTest, FilesOfAnotherProgramNamedLikeWorkFilesStayThroughWritesAndCleanUps)
{
    testenv::ForeignFiles foreign(testenv::ForeignFiles::EveryKindIn(folder.path()));
    ASSERT_TRUE(foreign.Ready());
    const QString target = folder.file(QStringLiteral("报表.xls"));
    for (const bool unnamed : {true, false}) {
        wholefile_test::NoUnnamedFiles(!unnamed);
        EXPECT_TRUE(WriteWholeFile(target, "first"));
        ASSERT_TRUE(foreign.Write());
        EXPECT_TRUE(WriteWholeFile(target, "second"));
        EXPECT_TRUE(WriteWholeFile(folder.file(QStringLiteral(".movie.mkv")), "a file of that name"));
        wholefile_test::NoUnnamedFiles(false);
        foreign.ExpectWhole(unnamed ? "after writes" : "after writes without unnamed files");
    }
    EXPECT_TRUE(RemoveRecordedLeftovers({folder.path()}).isEmpty());
    EXPECT_TRUE(RemoveRecordedLeftovers().isEmpty());
    ASSERT_TRUE(foreign.Write());
    foreign.ExpectWhole("after the clean-ups");
    EXPECT_EQ(RecordedWorkFiles(), QStringList());
}

// What a killed writer left goes with the next write into its folder, only once its process is gone;
// the ledger then holds nothing.
TEST_F(LeftoversTest, AKilledWritersFileGoesOnceItsProcessIsGoneAndItsRecordWithIt)
{
    const QString target = folder.file(QStringLiteral("导出.xml"));
    testenv::writeAll(target, "older");
    for (const bool unnamed : {true, false})
        for (const Stop at : {Stop::Made, Stop::MidWrite, Stop::Renaming}) {
            if (unnamed && at == Stop::Made)
                continue; // an unnamed file has no name before its rename
            const std::string where = std::string(unnamed ? "unnamed, " : "named, ") + stopName(at);
            const pid_t child = writerStoppedAt(target, unnamed, at);
            ASSERT_GT(child, 0) << where;
            QStringList left = testenv::FolderEntries(folder.path());
            left.removeAll(QStringLiteral("导出.xml"));
            if (unnamed && at == Stop::MidWrite) {
                EXPECT_EQ(left, QStringList()) << where << ": an unnamed file leaves nothing";
                continue;
            }
            ASSERT_EQ(left.size(), 1) << where;
            EXPECT_EQ(RecordedWorkFiles(), QStringList{folder.file(left[0])}) << where;

            EXPECT_TRUE(WriteWholeFile(folder.file(QStringLiteral("另一个.xml")), "<a/>")) << where;
            EXPECT_EQ(testenv::FolderEntries(folder.path()), QStringList({QStringLiteral("另一个.xml"), QStringLiteral("导出.xml")}))
                << where;
            EXPECT_EQ(testenv::readAll(target), QByteArray("older")) << where;
            EXPECT_EQ(RecordedWorkFiles(), QStringList()) << where;
            QFile::remove(folder.file(QStringLiteral("另一个.xml")));
        }
}

TEST_F(LeftoversTest, AWriterThatStillRunsKeepsItsFileUntilItIsGone)
{
    const QString target = folder.file(QStringLiteral("设置.ini"));
    for (const bool unnamed : {true, false}) {
        const pid_t child = writerStoppedAt(target, unnamed, Stop::HeldAtRenaming);
        ASSERT_GT(child, 0);
        const QStringList during = testenv::FolderEntries(folder.path());
        ASSERT_EQ(during.size(), 1);
        EXPECT_TRUE(WriteWholeFile(folder.file(QStringLiteral("另一个.ini")), "x"));
        EXPECT_TRUE(RemoveRecordedLeftovers().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(folder.file(during[0]))) << "the file of a running writer was removed";
        endChild(child);
        EXPECT_EQ(RemoveRecordedLeftovers(), QStringList{folder.file(during[0])});
        EXPECT_EQ(testenv::FolderEntries(folder.path()), QStringList{QStringLiteral("另一个.ini")});
        QFile::remove(folder.file(QStringLiteral("另一个.ini")));
    }
}

// A record whose file was replaced under the same name (another file renamed over it, the file
// removed and a new one made there, a link, another name of a file of the user's): the file under
// the name now stays, and the record goes.
TEST_F(LeftoversTest, ARecordWhoseFileWasReplacedUnderItsNameLeavesWhatIsThereNow)
{
    const QString target = folder.file(QStringLiteral("报表.xls"));
    const QString mine = folder.file(QStringLiteral("mine.txt"));
    testenv::writeAll(mine, "mine");
    enum class Replace { RenamedOver, RemadeUnderTheName, Link, HardLink, EmptiedAndRemade };
    for (const Replace how : {Replace::RenamedOver, Replace::RemadeUnderTheName, Replace::Link, Replace::HardLink, Replace::EmptiedAndRemade})
        for (const bool unnamed : {true, false}) {
            const std::string where = std::to_string(int(how)) + (unnamed ? " unnamed" : " named");
            ASSERT_GT(writerStoppedAt(target, unnamed, Stop::Renaming), 0) << where;
            QStringList left = testenv::FolderEntries(folder.path());
            left.removeAll(QStringLiteral("mine.txt"));
            ASSERT_EQ(left.size(), 1) << where;
            const QString name = folder.file(left[0]);
            const QByteArray native = QFile::encodeName(name);
            QByteArray now = "another program's";
            switch (how) {
            case Replace::RenamedOver:
                testenv::writeAll(folder.file(QStringLiteral("other")), now);
                ASSERT_EQ(::rename(QFile::encodeName(folder.file(QStringLiteral("other"))).constData(), native.constData()), 0);
                break;
            case Replace::RemadeUnderTheName:
            case Replace::EmptiedAndRemade:
                // The removed file's inode may well be the new one's.
                ASSERT_EQ(::unlink(native.constData()), 0);
                if (how == Replace::EmptiedAndRemade)
                    now.clear();
                testenv::writeAll(name, now);
                break;
            case Replace::Link:
                ASSERT_EQ(::unlink(native.constData()), 0);
                ASSERT_TRUE(QFile::link(mine, name));
                now = "mine";
                break;
            case Replace::HardLink:
                ASSERT_EQ(::unlink(native.constData()), 0);
                ASSERT_EQ(::link(QFile::encodeName(mine).constData(), native.constData()), 0);
                now = "mine";
                break;
            }
            EXPECT_TRUE(RemoveRecordedLeftovers().isEmpty()) << where;
            EXPECT_EQ(testenv::readAll(name), now) << where;
            EXPECT_EQ(testenv::readAll(mine), QByteArray("mine")) << where;
            EXPECT_EQ(RecordedWorkFiles(), QStringList()) << where;
            QFile::remove(name);
        }
}

// The main program, the companion and a second start write at the same time, and some are killed
// midway: no record is lost or torn, so everything the killed ones left goes, and nothing else.
TEST_F(LeftoversTest, SeveralProcessesAtOnceShareOneLedger)
{
    testenv::ForeignFiles foreign(testenv::ForeignFiles::EveryKindIn(folder.path()));
    ASSERT_TRUE(foreign.Ready());
    std::mt19937 random(std::random_device{}());
    constexpr int Writers = 6;
    constexpr int Writes = 40;
    pid_t children[Writers];
    for (int i = 0; i < Writers; ++i) {
        children[i] = ::fork();
        if (children[i] == 0) {
            wholefile_test::NoUnnamedFiles(i % 2 == 0);
            for (int n = 0; n < Writes; ++n)
                if (!WriteWholeFile(folder.file(QStringLiteral("进程%1.txt").arg(i)), QByteArray(5000 + n, 'a' + char(i))))
                    ::_exit(1);
            ::_exit(0);
        }
        ASSERT_GT(children[i], 0);
    }
    // Half of them are killed at some moment of their work.
    for (int i = 0; i < Writers; i += 2) {
        ::usleep(std::uniform_int_distribution<unsigned>(0, 20000)(random));
        ::kill(children[i], SIGKILL);
    }
    for (int i = 0; i < Writers; ++i) {
        int status = 0;
        ::waitpid(children[i], &status, 0);
        if (i % 2 == 1) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << i;
        }
    }
    RemoveRecordedLeftovers();
    EXPECT_EQ(RecordedWorkFiles(), QStringList());
    QStringList expected = foreign.Names();
    for (int i = 0; i < Writers; ++i)
        if (QFileInfo::exists(folder.file(QStringLiteral("进程%1.txt").arg(i))))
            expected << QStringLiteral("进程%1.txt").arg(i);
    expected.sort();
    EXPECT_EQ(testenv::FolderEntries(folder.path()), expected);
    foreign.ExpectWhole("after the writers");
    // Every line of the ledger was whole: it was rewritten with no record left in it.
    EXPECT_EQ(testenv::readAll(ledger()), QByteArray());
}

// A line a kill tore, or that another program wrote, is never read as a record; the ledger goes on.
TEST_F(LeftoversTest, ATornOrForeignLineInTheLedgerIsNoRecord)
{
    const QString target = folder.file(QStringLiteral("a.txt"));
    ASSERT_GT(writerStoppedAt(target, false, Stop::MidWrite), 0);
    ASSERT_EQ(RecordedWorkFiles().size(), 1);
    const QString planted = folder.file(QStringLiteral(".b.txt.Ab12Cd.part"));
    testenv::writeAll(planted, "");
    QFile file(ledger());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("A 0123456789abcdef - 1 0 0 - - - " + QFile::encodeName(planted).toHex() + " 0000\nA half a li");
    file.close();
    // The next writer into the folder reads the ledger past those lines: the first writer's file
    // goes, the second's is recorded.
    ASSERT_GT(writerStoppedAt(target, false, Stop::MidWrite), 0);
    EXPECT_EQ(RecordedWorkFiles().size(), 1);
    EXPECT_EQ(RemoveRecordedLeftovers().size(), 1);
    EXPECT_EQ(testenv::FolderEntries(folder.path()), QStringList{QStringLiteral(".b.txt.Ab12Cd.part")});
    EXPECT_EQ(testenv::readAll(ledger()), QByteArray());
}

// Without a ledger of the user's alone (a data folder others may write) the work goes on, and what a
// kill leaves of it stays: it cannot be known for the program's.
TEST_F(LeftoversTest, WithoutAPrivateLedgerNothingIsRecordedNorRemoved)
{
    const QString own = data.file(QStringLiteral("Larkspend"));
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0777), 0);
    const QString target = folder.file(QStringLiteral("a.txt"));
    EXPECT_TRUE(WriteWholeFile(target, "a"));
    ASSERT_GT(writerStoppedAt(target, false, Stop::MidWrite), 0);
    EXPECT_EQ(RecordedWorkFiles(), QStringList());
    EXPECT_TRUE(RemoveRecordedLeftovers().isEmpty());
    EXPECT_EQ(testenv::FolderEntries(folder.path()).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(ledger()));
    ::chmod(QFile::encodeName(own).constData(), 0700);
}

// A disk that is taken away and brought back, as a removable disk is: a small file system of its own
// (mounted at Store), put at Folder by a bind mount, which unplug() takes off and plug() puts back.
// Where the environment allows no mount, mounted() is false and why() says so.
class RemovableDisk
{
public:
    RemovableDisk(const QString &Store, const QString &Folder) : m_storePath(Store), m_store(Store, 1 << 20), m_folder(Folder)
    {
        if (m_store.mounted() && !plug())
            m_why = QStringLiteral("no bind mount can be made here: the run is skipped");
    }
    ~RemovableDisk() { unplug(); }
    RemovableDisk(const RemovableDisk &) = delete;
    RemovableDisk &operator=(const RemovableDisk &) = delete;

    bool mounted() const { return m_plugged; }
    QString why() const { return m_store.mounted() ? m_why : m_store.why(); }
    bool plug()
    {
        QDir().mkpath(m_folder);
        m_plugged = ::mount(QFile::encodeName(m_storePath).constData(), QFile::encodeName(m_folder).constData(), nullptr, MS_BIND,
                            nullptr)
                    == 0;
        return m_plugged;
    }
    bool unplug()
    {
        if (m_plugged && ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH) == 0)
            m_plugged = false;
        return !m_plugged;
    }

private:
    QString m_storePath;
    testenv::SmallDisk m_store;
    QString m_folder;
    QString m_why;
    bool m_plugged = false;
};

// A writer killed with its work file in a folder on a removable disk, which is away at the next
// clean-ups: the record stays while the folder cannot be reached (its mount point bare, the folder
// being the mount point itself, or the mount point gone too), and once the disk is back the file goes
// with its record. A folder removed from a disk that is there holds nothing: its record goes.
TEST_F(LeftoversTest, AWorkFileOnADiskThatIsAwayGoesOnceTheDiskIsBack)
{
    enum class Away { BareMountPoint, FolderIsTheMountPoint, MountPointGone, FolderRemoved };
    const struct
    {
        const char *name;
        Away away;
    } cases[] = {{"its mount point stays, bare", Away::BareMountPoint},
                 {"the folder is the mount point", Away::FolderIsTheMountPoint},
                 {"its mount point goes too", Away::MountPointGone},
                 {"the folder is removed from a disk that is there", Away::FolderRemoved}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testenv::TempFolder place;
        const QString mountPoint = place.file(QStringLiteral("media/U盘"));
        RemovableDisk disk(place.file(QStringLiteral("store")), mountPoint);
        if (!disk.mounted())
            GTEST_SKIP() << disk.why().toStdString();
        const QString backups = c.away == Away::FolderIsTheMountPoint ? mountPoint : mountPoint + QStringLiteral("/备份");
        ASSERT_TRUE(QDir().mkpath(backups));
        const QString target = backups + QStringLiteral("/家_2024-05-01.ls4k");
        ASSERT_GT(writerStoppedAt(target, true, Stop::Renaming), 0);
        const QStringList left = testenv::FolderEntries(backups);
        ASSERT_EQ(left.size(), 1);
        const QString work = backups + QLatin1Char('/') + left[0];
        ASSERT_EQ(RecordedWorkFiles(), QStringList{work});

        if (c.away == Away::FolderRemoved) {
            ASSERT_TRUE(QDir(backups).removeRecursively());
            EXPECT_EQ(RemoveRecordedLeftovers(), QStringList());
            EXPECT_EQ(RecordedWorkFiles(), QStringList()) << "a folder that is gone holds nothing";
            continue;
        }
        ASSERT_TRUE(disk.unplug());
        if (c.away == Away::MountPointGone)
            ASSERT_TRUE(QDir().rmdir(mountPoint));
        // Clean-ups of every folder and of the folder itself, while the disk is away.
        EXPECT_EQ(RemoveRecordedLeftovers(), QStringList());
        EXPECT_EQ(RemoveRecordedLeftovers({backups}), QStringList());
        EXPECT_EQ(RecordedWorkFiles(), QStringList{work}) << "the record of a file on a disk that is away was dropped";

        ASSERT_TRUE(disk.plug());
        EXPECT_EQ(RemoveRecordedLeftovers(), QStringList{work});
        EXPECT_EQ(testenv::FolderEntries(backups), QStringList()) << "the killed writer's target was never made";
        EXPECT_EQ(RecordedWorkFiles(), QStringList());
    }
}

// The name ExchangeMarkName gives the file open as Path, made by a process that is gone (Gone) or by
// this one.
QByteArray markOf(const QString &Path, bool Gone)
{
    const QByteArray path = QFile::encodeName(Path);
    const auto mark = [&path] {
        const int fd = ::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        const QByteArray name = fd >= 0 ? ExchangeMarkName("~$报表.xls.a1b2c3.part", fd) : QByteArray();
        if (fd >= 0)
            ::close(fd);
        return name;
    };
    if (!Gone)
        return mark();
    int out[2];
    if (::pipe(out) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        const QByteArray name = mark();
        ::_exit(::write(out[1], name.constData(), size_t(name.size())) == name.size() ? 0 : 1);
    }
    ::close(out[1]);
    QByteArray name;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        name.append(buffer, n);
    ::close(out[0]);
    ::waitpid(child, nullptr, 0);
    return name;
}

// What a clean-up of the folder finds under an exchange mark (the name a writer's older file takes
// while the new one takes its name): only the very file the mark tells, of a writer that is gone,
// goes. Another file under that name, a link to the file, a folder, a file held by another program
// and the older file of a writer that still runs stay, and so does every other name of the file.
TEST_F(LeftoversTest, OnlyTheOlderFileAnExchangeMarkTellsGoesOnceItsWriterIsGone)
{
    enum class Under { TheFile, AnotherFile, LinkToTheFile, SecondNameOfTheFile, Folder, HeldFile, WriterRuns };
    const struct
    {
        const char *Name;
        Under What;
        bool Goes;
    } cases[] = {
        {"the older file", Under::TheFile, true},
        {"another file under the mark", Under::AnotherFile, false},
        {"a link to the older file", Under::LinkToTheFile, false},
        {"a second name of a file of the user's", Under::SecondNameOfTheFile, true},
        {"a folder", Under::Folder, false},
        {"a file another program holds", Under::HeldFile, false},
        {"the older file of a writer that runs", Under::WriterRuns, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString older = folder.file(QStringLiteral("older.xls"));
        const QString other = folder.file(QStringLiteral("other.xls"));
        testenv::writeAll(older, "the user's older export");
        testenv::writeAll(other, "another file of the user's");
        QString marked = older;
        if (c.What == Under::Folder) {
            marked = folder.file(QStringLiteral("sub"));
            ASSERT_TRUE(QDir().mkpath(marked));
        }
        const QByteArray mark = markOf(marked, c.What != Under::WriterRuns);
        ASSERT_TRUE(mark.endsWith(".exchanged")) << mark.constData();
        const QString named = folder.file(QFile::decodeName(mark));
        const QByteArray namedPath = QFile::encodeName(named);
        int held = -1;
        switch (c.What) {
        case Under::TheFile:
        case Under::WriterRuns:
            ASSERT_EQ(::rename(QFile::encodeName(older).constData(), namedPath.constData()), 0);
            break;
        case Under::HeldFile:
            ASSERT_EQ(::rename(QFile::encodeName(older).constData(), namedPath.constData()), 0);
            held = ::open(namedPath.constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(held, LOCK_SH), 0);
            break;
        case Under::AnotherFile:
            ASSERT_EQ(::rename(QFile::encodeName(other).constData(), namedPath.constData()), 0);
            break;
        case Under::LinkToTheFile:
            ASSERT_EQ(::symlink(QFile::encodeName(older).constData(), namedPath.constData()), 0);
            break;
        case Under::SecondNameOfTheFile:
            ASSERT_EQ(::link(QFile::encodeName(older).constData(), namedPath.constData()), 0);
            break;
        case Under::Folder:
            ASSERT_EQ(::rename(QFile::encodeName(marked).constData(), namedPath.constData()), 0);
            break;
        }
        const QStringList before = testenv::FolderEntries(folder.path());
        EXPECT_EQ(RemoveRecordedLeftovers({folder.path()}), c.Goes ? QStringList{named} : QStringList());
        EXPECT_TRUE(RemoveExchangedOut({folder.path()}).isEmpty()) << "a second clean-up removed more";
        QStringList expected = before;
        if (c.Goes)
            expected.removeOne(QFile::decodeName(mark));
        EXPECT_EQ(testenv::FolderEntries(folder.path()), expected);
        if (c.What == Under::SecondNameOfTheFile || c.What == Under::LinkToTheFile)
            EXPECT_EQ(testenv::readAll(older), QByteArray("the user's older export"));
        if (held >= 0)
            ::close(held);
        QDir(folder.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder.path()));
    }
}

} // namespace
} // namespace leftoverstest
