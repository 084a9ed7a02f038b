// A member of the family replaces a file of the owner's in the family's folder (the book's
// compaction, the compaction on the way out, a restore of a backup over the book, a backup over the
// owner's older backup, an export over the owner's older export) and is killed right after the
// exchange of names that puts the new file in place: the owner's older file is left under the
// member's work name. The next clean-up of the member, and separately the owner's, removes that file
// and nothing else; the new file keeps the name. The member is an account of the system whose program
// (the kill child) runs under its identity; the owner is the test's own user.
#include "BookFixture.h"

#include "BookFiles.h"
#include "FamilyMember.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>

#include <optional>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace booktest {
namespace exchange_kill_test {
namespace {

enum class Writer { Compaction, ExitCompaction, Restore, Backup, Export };
enum class Cleaner { Member, Owner };

struct ExchangeCase
{
    Writer What;
    Cleaner Who;
};

const char *writerName(Writer w)
{
    switch (w) {
    case Writer::Compaction: return "Compaction";
    case Writer::ExitCompaction: return "ExitCompaction";
    case Writer::Restore: return "Restore";
    case Writer::Backup: return "Backup";
    case Writer::Export: return "Export";
    }
    return "";
}

std::string caseName(const ::testing::TestParamInfo<ExchangeCase> &info)
{
    return std::string(writerName(info.param.What))
           + (info.param.Who == Cleaner::Member ? "ThenTheMemberCleansUp" : "ThenTheOwnerCleansUp");
}

bool isBookWriter(Writer w) { return w == Writer::Compaction || w == Writer::ExitCompaction || w == Writer::Restore; }

// Each file under Folder by its name, with a digest of its bytes, its owner and its inode.
QMap<QString, QString> filesIn(const QString &Folder)
{
    QMap<QString, QString> files;
    for (const QString &name : QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = Folder + QLatin1Char('/') + name;
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        files.insert(name, QString::fromLatin1(QCryptographicHash::hash(testenv::readAll(path), QCryptographicHash::Sha256).toHex())
                               + QStringLiteral(" uid %1 inode %2").arg(st.st_uid).arg(st.st_ino));
    }
    return files;
}

// Gives Path to Owner and Group with Mode.
void give(const QString &Path, uid_t Owner, gid_t Group, mode_t Mode)
{
    const QByteArray path = QFile::encodeName(Path);
    ASSERT_EQ(::chown(path.constData(), Owner, Group), 0) << Path.toStdString();
    ASSERT_EQ(::chmod(path.constData(), Mode), 0) << Path.toStdString();
}

class ExchangeKillTest : public BookFixture, public ::testing::WithParamInterface<ExchangeCase>
{
protected:
    void TearDown() override
    {
        ::chmod(QFile::encodeName(folder.path()).constData(), 0700);
        BookFixture::TearDown();
    }

    // The member's own folders (data with its ledger, settings, runtime), each theirs alone.
    void makeMemberFolders(const testenv::FamilyMember &Who)
    {
        memberHome = folder.file(QStringLiteral("member"));
        for (const char *sub : {"", "/data", "/config", "/runtime"}) {
            const QString path = memberHome + QLatin1String(sub);
            ASSERT_TRUE(QDir().mkpath(path));
            give(path, Who.Uid, Who.Gid, 0700);
        }
    }

    // Runs the kill child's Operation on Book with Other as the member; with KillAfterExchange it kills
    // itself right after its first exchange of names with Match.
    QProcess::ExitStatus runAsMember(const testenv::FamilyMember &Who, const QString &Operation, const QString &Book,
                                     const QString &Other, const QString &Match, QString *Err)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LARKSPEND_KILL_SHIM));
        env.insert(QStringLiteral("LS_KILL_AT"), QStringLiteral("0"));
        env.remove(QStringLiteral("LS_KILL_ARMED"));
        if (!Match.isEmpty()) {
            env.insert(QStringLiteral("LS_KILL_MATCH"), Match);
            env.insert(QStringLiteral("LS_KILL_AFTER_EXCHANGE"), QStringLiteral("1"));
        } else {
            env.remove(QStringLiteral("LS_KILL_MATCH"));
            env.remove(QStringLiteral("LS_KILL_AFTER_EXCHANGE"));
        }
        env.insert(QStringLiteral("HOME"), memberHome);
        env.insert(QStringLiteral("XDG_DATA_HOME"), memberHome + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), memberHome + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), memberHome + QStringLiteral("/runtime"));
        child.setProcessEnvironment(env);
        const struct passwd *pw = ::getpwuid(Who.Uid);
        std::vector<gid_t> groups(64);
        int count = int(groups.size());
        if (!pw || ::getgrouplist(pw->pw_name, Who.Gid, groups.data(), &count) < 0)
            count = 0;
        groups.resize(size_t(count));
        const uid_t uid = Who.Uid;
        const gid_t gid = Who.Gid;
        child.setChildProcessModifier([uid, gid, groups] {
            ::umask(007);
            if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(99);
        });
        QStringList args{Operation, install, Book};
        if (!Other.isEmpty())
            args << Other;
        child.start(QStringLiteral(LARKSPEND_BOOK_KILL_CHILD), args);
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished(10000);
        }
        *Err = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError())
               + QStringLiteral("\nexit %1").arg(child.exitCode());
        return child.exitStatus();
    }

    QString memberHome;
};

// Whether Name is a work name of the program's for Target (its copies, its whole-file writer's
// temporary files, the older file kept while a new one takes the name).
bool isWorkName(const QString &Name, const QString &Target)
{
    return Name.startsWith(QStringLiteral("~$") + Target + QLatin1Char('.'))
           || Name.startsWith(QLatin1Char('.') + Target + QLatin1Char('.')) || Name.endsWith(QStringLiteral(".exchanged"));
}

TEST_P(ExchangeKillTest, TheOwnersOlderFileLeftByAKillAfterTheExchangeGoesAtTheNextCleanUpOfEither)
{
    const ExchangeCase c = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can act as another account";
    const std::optional<testenv::FamilyMember> member = testenv::findFamilyMember();
    if (!member)
        GTEST_SKIP() << "no account of the system to play the family's member";

    // The family's folder with the owner's book, the owner's older backup and older export, open to
    // the family's group; the installation readable by all.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    const testenv::PassableFolders passable(folder.path()); // and the folders above it (the test command's own)
    for (QDirIterator it(install, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        ::chmod(QFile::encodeName(path).constData(), it.fileInfo().isDir() ? 0755 : 0644);
    }
    ASSERT_NO_FATAL_FAILURE(makeMemberFolders(*member));
    const QString backup = books + QStringLiteral("/Home_2024-04-01.ls4k");
    const QString exported = books + QStringLiteral("/报表.xls");
    ASSERT_TRUE(book->BackupBook(home, backup, true));
    ASSERT_TRUE(WriteWholeFile(exported, "the owner's older export"));
    give(books, 0, member->Gid, 02770);
    for (const QString &file : {home, backup, exported})
        give(file, 0, member->Gid, 0660);

    QString operation;
    QString target = home;
    QString other;
    switch (c.What) {
    case Writer::Compaction: operation = QStringLiteral("compact"); break;
    case Writer::ExitCompaction: operation = QStringLiteral("exitcompact"); break;
    case Writer::Restore:
        operation = QStringLiteral("restore");
        other = backup;
        break;
    case Writer::Backup:
        operation = QStringLiteral("backup");
        target = other = backup;
        break;
    case Writer::Export:
        operation = QStringLiteral("export");
        target = other = exported;
        break;
    }
    const QString targetName = QFileInfo(target).fileName();
    QString err;
    const QProcess::ExitStatus status = runAsMember(*member, operation, home, other, target, &err);
    ASSERT_EQ(status, QProcess::CrashExit) << err.toStdString();
    ASSERT_TRUE(err.contains(QStringLiteral("killed after the exchange"))) << err.toStdString();

    // The owner's older file, under a work name of the member's.
    const QMap<QString, QString> left = filesIn(books);
    QStringList workNames;
    for (auto it = left.begin(); it != left.end(); ++it)
        if (isWorkName(it.key(), targetName))
            workNames << it.key();
    ASSERT_EQ(workNames.size(), 1) << workNames.join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(left.value(workNames.first()).contains(QStringLiteral(" uid 0 "))) << "the older file is not the owner's";
    ASSERT_TRUE(left.value(targetName).contains(QStringLiteral(" uid %1 ").arg(member->Uid))) << "the new file is not in place";

    if (c.Who == Cleaner::Member) {
        QString cleanErr;
        EXPECT_EQ(runAsMember(*member, QStringLiteral("cleanup"), home, QString(), QString(), &cleanErr), QProcess::NormalExit)
            << cleanErr.toStdString();
        EXPECT_TRUE(cleanErr.contains(QStringLiteral("done"))) << cleanErr.toStdString();
    } else if (isBookWriter(c.What)) {
        // The owner's next open of the book.
        EXPECT_EQ(checkAndOpen(home), 0);
        book->CloseBook();
    } else {
        // The owner's next write into the folder.
        RemoveLeftoversBeside({books});
    }

    const QMap<QString, QString> after = filesIn(books);
    for (auto it = after.begin(); it != after.end(); ++it)
        EXPECT_FALSE(isWorkName(it.key(), targetName)) << "left: " << it.key().toStdString();
    // Nothing else went, and what stayed is as it was (the owner's open may write its book and
    // make the files beside it).
    for (auto it = left.begin(); it != left.end(); ++it) {
        if (it.key() == workNames.first())
            continue;
        EXPECT_TRUE(after.contains(it.key())) << "removed: " << it.key().toStdString();
        if (!(c.Who == Cleaner::Owner && isBookWriter(c.What) && it.key().startsWith(QStringLiteral("Home.ls4"))))
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    }
}

std::vector<ExchangeCase> allCases()
{
    std::vector<ExchangeCase> cases;
    for (const Writer w : {Writer::Compaction, Writer::ExitCompaction, Writer::Restore, Writer::Backup, Writer::Export})
        for (const Cleaner who : {Cleaner::Member, Cleaner::Owner})
            cases.push_back({w, who});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, ExchangeKillTest, ::testing::ValuesIn(allCases()), caseName);

} // namespace
} // namespace exchange_kill_test
} // namespace booktest
