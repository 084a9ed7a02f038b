// New books, backups and their pruning, restores and compaction.
#include "BookFiles.h"
#include "BookBytes.h"
#include "BookFixture.h"

#include "JetDate.h"
#include "AclText.h"
#include "LocalAccounts.h"

#include <QDate>
#include <QDateTime>

#include <sys/stat.h>

#include <functional>
#include <optional>

namespace booktest {
namespace book_files_test {
namespace {

// The local calendar day in the form that backup names carry. It is read anew at each call, so
// expected names follow the clock in the same way as the names the book builds.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// Rows enough to give a compaction something to do: every second one is deleted again.
const QString FillAndThin = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<400)"
    " INSERT INTO TBDiary (Content, TheDate) SELECT printf('note %d ', i) || hex(randomblob(300)), 40000+i FROM n;"
    "DELETE FROM TBDiary WHERE ID % 2 = 0;");

// Reads through a connection of its own, so it sees what is in the file and not what the book
// object believes. The pattern goes into the SQL unescaped: % and _ are wildcards, and a quote
// would end the literal. Without wildcards LIKE has to match the whole content. A result of -1
// means the query gave no row and cannot be taken for an empty table.
qint64 diaryRows(const QString &file, const QString &like = QStringLiteral("%"))
{
    jet::Connection c;
    c.open(file);
    jet::Statement st = c.prepare(QStringLiteral("SELECT count(*) FROM TBDiary WHERE Content LIKE '%1'").arg(like));
    return st.step() ? st.columnInt(0) : -1;
}

// SQLite answers "ok" as the only row for a sound file and otherwise lists the problems, of which
// only the first is returned. No row at all gives an empty string, so a comparison with "ok" fails
// in both bad cases.
QString integrity(const QString &file)
{
    jet::Connection c;
    c.open(file);
    jet::Statement st = c.prepare(QStringLiteral("PRAGMA integrity_check"));
    return st.step() ? st.columnText(0) : QString();
}

// An ASSERT in a helper leaves only the helper; the failure is recorded but the calling test runs
// on.
void setModified(const QString &file, const QDateTime &time)
{
    // Qt can set the time only through an open file.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
}

// Overwrites the root page of a table with garbage.
void damageTable(const QString &file, const QString &table)
{
    // Declared outside the block because they are needed after the connection in it has closed.
    qint64 pageSize = 0;
    qint64 rootPage = 0;
    {
        // The block ends the statements and the connection before the file is changed by plain
        // writes. A connection still open could go on using its cached pages.
        jet::Connection c;
        jet::OpenOptions ro;
        ro.readOnly = true;
        c.open(file, ro);
        jet::Statement size = c.prepare(QStringLiteral("PRAGMA page_size"));
        ASSERT_TRUE(size.step());
        pageSize = size.columnInt(0);
        // sqlite_master gives the page on which the table's tree starts. Wrecking that page makes
        // the whole table unreadable while the file header stays intact, so the file still opens
        // as a database.
        jet::Statement root = c.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='%1'").arg(table));
        ASSERT_TRUE(root.step());
        rootPage = root.columnInt(0);
    }
    // SQLite prefers the copy of a page in the write-ahead log to the one in the main file, so a
    // log left here could hide the damage.
    for (const char *suffix : {"-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // SQLite counts pages from 1, and page 1 starts at offset 0. With pages of 4096 bytes, root
    // page 5 starts at 4 * 4096 = 16384.
    ASSERT_TRUE(f.seek((rootPage - 1) * pageSize));
    // Exactly one page is overwritten, so the neighbouring pages and the file's length stay as
    // they were.
    ASSERT_EQ(f.write(QByteArray(int(pageSize), '\xA5')), pageSize);
}

// The access bits of a file (a link's own when it is one).
unsigned modeOf(const QString &file)
{
    // lstat does not follow a link, which lets a test tell a planted link from the file it points
    // at. The failure value 0xFFFF lies above the mask 07777 (0xFFF), so it never equals real
    // access bits.
    struct stat st {};
    return ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0xFFFFu;
}

// SQLite makes and removes these two files as connections come and go, so a folder listing is
// comparable only without them. The list is taken by value and the caller's own stays whole.
QStringList withoutSidecars(QStringList names)
{
    names.removeIf([](const QString &n) { return n.endsWith(QLatin1String("-wal")) || n.endsWith(QLatin1String("-shm")); });
    return names;
}

// Gives each test a backup folder of its own and points the settings at it, so default backup
// names resolve there. The helpers fill that folder with files of known name and age, against
// which pruning and searching are checked.
class BookFilesTest : public BookFixture
{
protected:
    // The base part runs first, because the lines after it use the folder and the settings that
    // come from there.
    void SetUp() override
    {
        BookFixture::SetUp();
        backup = folder.file(QStringLiteral("backup"));
        ASSERT_TRUE(QDir().mkpath(backup));
        settings->SetBackupPath(backup);
    }
    void TearDown() override
    {
        // A test may install a hook that captures its local variables by reference. It has to go
        // before the next test, or a later call would reach variables that no longer exist.
        SetBookBusyHook({});
        BookFixture::TearDown();
    }

    QString inBackup(const QString &name) const { return backup + QLatin1Char('/') + name; }
    // Bare names in name order, hidden files included, so that a left-over dot file would show up
    // in a comparison too.
    QStringList backupFiles() const { return QDir(backup).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // A file in the backup folder, written the given number of days ago.
    QString oldBackup(const QString &name, int daysAgo)
    {
        // The date in the name and the age of the file are independent: a name from January 2024
        // can belong to a file that is six days old. Tests use this to tell which of the two the
        // book goes by.
        const QString file = inBackup(name);
        // EXPECT and not ASSERT, since an ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(copyWritable(testenv::dataDir() + QStringLiteral("/blank4"), file));
        // The time is set after the copy, because writing the file would set it to now again.
        setModified(file, QDateTime::currentDateTime().addDays(-daysAgo));
        return file;
    }
    // Backups of Home (dated, 10 to 6 days old) and of its neighbours, which pruning must not touch.
    QStringList homeBackups()
    {
        // Day 1 gets 11 - 1 = 10 days, day 5 gets 11 - 5 = 6. The list thus runs from oldest to
        // newest by name as well as by file time, and tests rely on index 0 being the oldest and 4
        // the newest.
        QStringList dated;
        for (int day = 1; day <= 5; ++day)
            dated << oldBackup(QStringLiteral("Home_2024-01-0%1.ls4k").arg(day), 11 - day);
        return dated;
    }
    QStringList neighbours()
    {
        // Each name misses the pattern "Home_<date>.ls4k" in one way: a longer book name, text
        // after the date, no date, another letter case in the extension, or something after it.
        // All are at least 40 days old, older than any dated backup of Home, so a prune that
        // matched too loosely would take them first.
        return {oldBackup(QStringLiteral("Home2_2024-02-01.ls4k"), 40), oldBackup(QStringLiteral("Home_B_2024-02-01.ls4k"), 41),
                oldBackup(QStringLiteral("Home_2024-02-01 结算备份.ls4k"), 42), oldBackup(QStringLiteral("Home_mine.ls4k"), 43),
                oldBackup(QStringLiteral("Home_2024-02-02.LS4K"), 44), oldBackup(QStringLiteral("Home_2024-02-03.ls4k.bak"), 45)};
    }
    // Files of a folder that are left-over work files.
    static QStringList workFiles(const QString &dir)
    {
        // A work file is known by one of three marks anywhere in its name. Hidden files are listed
        // as well, since a work file may start with a dot.
        QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        names.removeIf([](const QString &n) { return !n.contains(QStringLiteral(".tmp")) && !n.contains(QStringLiteral(".copy")) && !n.contains(QStringLiteral(".compact")); });
        return names;
    }

    // Full path of the backup folder, without a slash at the end; inBackup adds it.
    QString backup;
};

// ------------------------------------------------------------------------------------------------
// New books

class CreateBookTest : public BookFilesTest
{
};

// Covers the three forms of a name: a bare one gets the user's folder and the extension, while a
// path is taken exactly as given, even without an extension.
TEST_F(CreateBookTest, MakesACheckedCopyOfTheTemplateUnderTheNameRules)
{
    // A bare name goes to the user's own book folder, never into the installation.
    const QString data = folder.file(QStringLiteral("data")) + QStringLiteral("/Larkspend/Data/");
    // Pairs of the name passed in and the file that must appear.
    const struct
    {
        QString given;
        QString made;
    } cases[] = {
        {QStringLiteral("Family"), data + QStringLiteral("Family.ls4")},
        {books + QStringLiteral("/New.ls4"), books + QStringLiteral("/New.ls4")},
        {books + QStringLiteral("/NoExtension"), books + QStringLiteral("/NoExtension")},
    };
    // Dumped once before any book is made; each new book is compared with it by content and not by
    // bytes.
    const QString blank = dumpDatabase(install + QStringLiteral("/Data/blank4"), scratch);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        ASSERT_TRUE(book->CreateBook(c.given));
        ASSERT_TRUE(QFileInfo(c.made).isFile());
        EXPECT_EQ(dumpDatabase(c.made, scratch), blank);
        EXPECT_EQ(integrity(c.made), QStringLiteral("ok"));
        EXPECT_TRUE(workFiles(QFileInfo(c.made).path()).isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/Data/Family.ls4")));
    EXPECT_TRUE(boxes.empty());
    // CreateBook only makes the file. Opening it is a separate step, done below.
    EXPECT_FALSE(book->IsOpen());
    // A made book opens.
    EXPECT_EQ(checkAndOpen(data + QStringLiteral("Family.ls4")), 0);
}

// A missing template is an expected failure: CreateBook returns false and shows one box with its
// error number, and raises nothing.
TEST_F(CreateBookTest, MissingTemplateIsReportedAndNothingIsMade)
{
    ASSERT_TRUE(QFile::remove(install + QStringLiteral("/Data/blank4")));
    EXPECT_FALSE(book->CreateBook(books + QStringLiteral("/New.ls4")));
    EXPECT_FALSE(QFileInfo::exists(books + QStringLiteral("/New.ls4")));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, errorText(QStringLiteral("01305"), QStringLiteral("无法找到账簿模板文件，请重新安装软件！")));
}

// A template that others could have written or put there is no template of the installation; the
// box names it and says why. A group that holds nobody but the owner is no "others".
TEST_F(CreateBookTest, ATemplateOthersCouldHaveWrittenIsNoTemplate)
{
    const QString tpl = install + QStringLiteral("/Data/blank4");
    // Where the link case moves the real template, so that the link has a sound file to point at.
    // The repair at the end of the loop moves it back.
    const QString real = folder.file(QStringLiteral("blank4"));
    const testenv::LocalAccounts accounts = testenv::LocalAccounts::read();
    // Without a value here the group case is left out, so the number of cases depends on the user
    // and the accounts of the machine.
    const std::optional<gid_t> shared = ::geteuid() == 0 ? accounts.sharedGroup() : std::nullopt;
    const struct group *sharedGroup = shared ? ::getgrgid(*shared) : nullptr;
    const QString sharedName = sharedGroup ? QString::fromLocal8Bit(sharedGroup->gr_name) : QString();
    // getpwuid may reuse one static record for all its calls. The name in this one is copied into
    // a case before the lookup of uid 65534 further down, and that order has to stay.
    const struct passwd *me = ::getpwuid(::geteuid());
    ASSERT_TRUE(me);
    struct Case
    {
        // Shown by SCOPED_TRACE when a check in the loop fails.
        const char *what;
        // Spoils the template. It runs only when its turn comes, since all cases work on the same
        // file.
        std::function<void()> make;
        // The reason expected in brackets at the end of the box text.
        QString why;
    };
    std::vector<Case> cases = {
        {"writable by all", [&] { ::chmod(QFile::encodeName(tpl).constData(), 0666); },
         tpl + QStringLiteral(" 可被所有用户写入")},
        {"a link",
         [&] {
             // The content behind the link is the genuine template, so only the link itself can be
             // the ground for the refusal.
             QFile::rename(tpl, real);
             QFile::link(real, tpl);
         },
         tpl + QStringLiteral(" 不存在或是链接")},
    };
    // Only root can give a file to a group it is not in.
    if (shared)
        cases.push_back({"writable by a group with another member",
                         [&] {
                             // Inside a lambda an ASSERT returns from the lambda alone; the loop
                             // would still go on to its checks.
                             ASSERT_EQ(::chown(QFile::encodeName(tpl).constData(), 0, *shared), 0);
                             ::chmod(QFile::encodeName(tpl).constData(), 0664);
                         },
                         QStringLiteral("%1 可被组 %2 中 %3 以外的用户写入").arg(tpl, sharedName, QString::fromLocal8Bit(me->pw_name))});
    // The case exists only where the system knows an account with this uid, because both the entry
    // and the expected text need its name.
    if (const struct passwd *other = ::getpwuid(65534)) {
        const QString name = QString::fromLocal8Bit(other->pw_name);
        // The name is captured by value: it belongs to this block and is gone by the time the loop
        // calls the lambda.
        cases.push_back({"another user in its ACL",
                         [&, name] {
                             // The mask limits what a named entry grants, so it must be rw- for
                             // the user's write access to count. The owning group and the others
                             // have r-- only, which leaves the named user as the sole ground for
                             // the refusal.
                             ASSERT_TRUE(testenv::setAcl(tpl, QStringLiteral("u::rw-,u:%1:rw-,g::r--,m::rw-,o::r--").arg(name)));
                         },
                         QStringLiteral("%1 按访问控制列表可被用户 %2 写入").arg(tpl, name)});
    }
    // Remembered so that the repair after each case can undo the change of group.
    const gid_t ownGroup = ::getegid();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // The cases share one list of boxes, and each expects exactly one of its own.
        boxes.clear();
        EXPECT_FALSE(book->CreateBook(books + QStringLiteral("/New.ls4")));
        EXPECT_FALSE(QFileInfo::exists(books + QStringLiteral("/New.ls4")));
        ASSERT_EQ(boxes.size(), 1u);
        // Both arguments go in with a single arg call, so a percent sign within the path or the
        // reason is not taken for a place marker.
        EXPECT_EQ(boxes[0].text, errorText(QStringLiteral("01305"),
                                           QStringLiteral("不能使用账簿模板文件 %1：其他用户可能改写它（%2）。").arg(tpl, c.why)));
        // Made sound again for the next case.
        if (QFileInfo(tpl).isSymLink()) {
            // The link goes first because QFile::rename does not overwrite an existing name.
            QFile::remove(tpl);
            QFile::rename(real, tpl);
        }
        ASSERT_TRUE(testenv::setAcl(tpl, QStringLiteral("u::rw-,g::r--,o::r--"))); // 0644, no entry named
        ASSERT_EQ(::chown(QFile::encodeName(tpl).constData(), ::geteuid(), ownGroup), 0);
    }
    // With the template repaired the same call succeeds, which shows that the refusals above came
    // from the spoilt template and not from the target name.
    EXPECT_TRUE(book->CreateBook(books + QStringLiteral("/New.ls4")));
    // Writable by the owner's own group, which nobody else is in.
    const std::optional<testenv::LocalAccount> self = [&]() -> std::optional<testenv::LocalAccount> {
        // Looks for the current user's account with the current group as its private one. Where
        // there is none, the last part is skipped, since group write access would then really
        // include others.
        for (const testenv::LocalAccount &a : accounts.all)
            if (a.uid == ::geteuid() && a.gid == ownGroup && accounts.hasPrivateGroup(a))
                return a;
        return std::nullopt;
    }();
    if (self) {
        ::chmod(QFile::encodeName(tpl).constData(), 0664);
        boxes.clear();
        EXPECT_TRUE(book->CreateBook(books + QStringLiteral("/Other.ls4")));
        EXPECT_TRUE(boxes.empty());
    }
}

// Answering no makes CreateBook return false and leaves the file byte for byte; answering yes
// replaces it with a blank book, so the diary row is gone.
TEST_F(CreateBookTest, AnExistingBookIsReplacedOnlyWhenTheUserAgrees)
{
    editBook(home, QStringLiteral("INSERT INTO TBDiary (Content, TheDate) VALUES ('keep me', 40000)"));
    const QByteArray before = fileHash(home);

    answerYes = false;
    EXPECT_FALSE(book->CreateBook(home));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("账簿 Home.ls4 已经存在，是否覆盖？"));
    EXPECT_EQ(boxes[0].flags, MB_ICONQUESTION | MB_YESNO);
    EXPECT_EQ(fileHash(home), before);

    answerYes = true;
    EXPECT_TRUE(book->CreateBook(home));
    EXPECT_EQ(diaryRows(home), 0);
    EXPECT_TRUE(workFiles(books).isEmpty());
}

TEST_F(CreateBookTest, TheOpenBookAndABookInUseAreRefused)
{
    const QString inUse = QStringLiteral("创建账簿失败：账簿 %1 正在使用中！");
    ASSERT_EQ(checkAndOpen(home), 0);
    // Opening may have shown boxes of its own; only those of CreateBook are to be counted.
    boxes.clear();
    // For the book that is open here the refusal comes at once, without the question about
    // replacing it: one box, not two.
    EXPECT_FALSE(book->CreateBook(home));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, errorText(QStringLiteral("01306"), inUse.arg(QStringLiteral("Home.ls4"))));
    EXPECT_TRUE(book->IsOpen());

    // Another program (the companion) has a book open: it is not replaced under it.
    const QString other = newBook(QStringLiteral("Other.ls4"));
    editBook(other, QStringLiteral("INSERT INTO TBDiary (Content, TheDate) VALUES ('keep me', 40000)"));
    {
        // The block sets how long the other program holds the book. The rows are counted after it,
        // when nothing holds the file any more.
        jet::Connection companion;
        companion.open(other);
        jet::Statement st = companion.prepare(QStringLiteral("SELECT count(*) FROM TBDiary"));
        // The step returns a row and the statement is not finished, so its read transaction stays
        // open. That is what makes the book count as in use.
        ASSERT_TRUE(st.step());
        boxes.clear();
        EXPECT_FALSE(book->CreateBook(other));
        ASSERT_EQ(boxes.size(), 2u); // the question, then the refusal
        EXPECT_EQ(boxes[1].text, errorText(QStringLiteral("01306"), inUse.arg(QStringLiteral("Other.ls4"))));
    }
    EXPECT_EQ(diaryRows(other), 1);
    EXPECT_TRUE(workFiles(books).isEmpty());
}

TEST_F(CreateBookTest, TheWriteAheadLogOfAReplacedBookNeverReachesTheNewOne)
{
    // A book left by a crash: committed rows still in its log.
    const QString crashed = books + QStringLiteral("/Crashed.ls4");
    {
        jet::Connection c;
        c.open(home);
        // Without automatic checkpoints the inserted row stays in the log and does not move into
        // the main file.
        c.executeNative(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        c.executeNative(QStringLiteral("INSERT INTO TBDiary (Content, TheDate) VALUES ('in the log', 40000)"));
        // Copied while the connection is open: closing the last connection would write the log
        // into the book and delete it, and nothing of a crash would be left to copy.
        ASSERT_TRUE(testenv::copyFile(home, crashed));
        ASSERT_TRUE(testenv::copyFile(home + QStringLiteral("-wal"), crashed + QStringLiteral("-wal")));
    }
    // Guards the set-up: with an empty log the checks below would pass without testing anything.
    ASSERT_GT(QFileInfo(crashed + QStringLiteral("-wal")).size(), 0);

    ASSERT_TRUE(book->CreateBook(crashed));
    // The size of a missing file is 0 in Qt, so this accepts a log that is gone as well as one
    // that is empty.
    EXPECT_LE(QFileInfo(crashed + QStringLiteral("-wal")).size(), 0);
    EXPECT_EQ(integrity(crashed), QStringLiteral("ok"));
    // Had the old log been applied to the new file, the row written before the crash could turn up
    // here.
    EXPECT_EQ(diaryRows(crashed), 0);
}

// ------------------------------------------------------------------------------------------------
// Backup names

TEST_F(BookFilesTest, BackupNamesFollowTheBookAndTheDay)
{
    // The pattern is folder, book name, underscore, day, extension; the book's own extension does
    // not appear.
    const QString dated = inBackup(QStringLiteral("Home_") + today() + QStringLiteral(".ls4k"));
    EXPECT_EQ(book->GetBackupFileName(home, false), dated);
    // The shadow copy's backups are the book's.
    EXPECT_EQ(book->GetBackupFileName(shadowOf(home), false), dated);
    // Only the file name counts, not the folder. The dot in "where.else" checks that a folder is
    // not cut off as if it were an extension.
    EXPECT_EQ(book->GetBackupFileName(QStringLiteral("/some/where.else/Home.ls4"), false), dated);
    // The base name stops before the underscore and the day.
    EXPECT_EQ(book->GetBackupBaseName(home, false), inBackup(QStringLiteral("Home")));
    // The text after the day keeps a settlement backup outside the dated pattern, so ordinary
    // pruning leaves it alone.
    EXPECT_EQ(book->GetSettleBackupFileName(home), inBackup(QStringLiteral("Home_") + today() + QStringLiteral(" 结算备份.ls4k")));

    // Asking for an upgrade backup's name creates the folder as a side effect. This check makes
    // sure that the folder found below was made by that call.
    ASSERT_FALSE(QFileInfo::exists(inBackup(QStringLiteral("Upgrade"))));
    EXPECT_EQ(book->GetBackupFileName(home, true), inBackup(QStringLiteral("Upgrade/Home_") + today() + QStringLiteral(".ls4k")));
    EXPECT_TRUE(QFileInfo(inBackup(QStringLiteral("Upgrade"))).isDir());

    // An upgrade folder that cannot be made raises.
    settings->SetBackupPath(folder.file(QStringLiteral("blocked")));
    // A plain file in the folder's place blocks its creation for root too, which mere access
    // rights would not do.
    testenv::writeAll(folder.file(QStringLiteral("blocked")), "a file, not a folder");
    EXPECT_THROW(book->GetBackupFileName(home, true), ELsError);
}

// ------------------------------------------------------------------------------------------------
// Backup and restore

TEST_F(BookFilesTest, BackupPruneAndRestoreRoundTrip)
{
    // Both sets exist before the backup, so the pruning inside BackupBook has something to choose
    // from.
    const QStringList dated = homeBackups();
    const QStringList others = neighbours();
    ASSERT_EQ(checkAndOpen(home), 0);
    {
        // The book's own query layer takes text in double quotes and dates between # signs, unlike
        // the plain SQLite statements used elsewhere here. The block ends the query before the
        // backup starts.
        TBaseQuery q;
        q.SetConnection(book->Connection);
        ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBDiary (Content, TheDate) values (\"before\", #2024-01-01#)")));
    }
    // Records each call of the hook in order. Comparing the whole list also catches a second busy
    // phase or one that is never ended.
    std::vector<bool> busy;
    SetBookBusyHook([&](bool b) { busy.push_back(b); });
    const int changes = DataChangeCount;

    // Empty names stand for the open book and its default backup name. The third argument
    // suppresses the question about an existing backup, and the last is the number of backups to
    // keep.
    ASSERT_TRUE(book->BackupBook(QString(), QString(), true, 3));
    EXPECT_EQ(busy, std::vector<bool>({true, false}));
    EXPECT_TRUE(book->IsOpen());
    EXPECT_GT(DataChangeCount, changes);
    const QString made = inBackup(QStringLiteral("Home_") + today() + QStringLiteral(".ls4k"));
    ASSERT_TRUE(QFileInfo(made).isFile());
    EXPECT_EQ(integrity(made), QStringLiteral("ok"));
    EXPECT_EQ(diaryRows(made, QStringLiteral("before")), 1);

    // The kept number: the new backup and the two newest old ones of this book; nothing else goes.
    QStringList expected = others;
    expected << dated[3] << dated[4] << made;
    QStringList left;
    for (const QString &name : backupFiles())
        left << inBackup(name);
    // backupFiles comes in name order, so the expected list is sorted to match; the folder before
    // each name is the same and does not affect the order.
    expected.sort();
    EXPECT_EQ(left, expected);
    // The date of the last backup is the file's modification time with its time of day, not the
    // day in its name.
    EXPECT_DOUBLE_EQ(book->GetLastBackupDate(), jetdate::fromDateTime(QFileInfo(made).lastModified()));

    // Later work is undone by the restore.
    {
        TBaseQuery q;
        q.SetConnection(book->Connection);
        ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBDiary (Content, TheDate) values (\"after\", #2024-01-02#)")));
    }
    // A restore onto the open book is refused, so the book is closed first.
    book->CloseBook();
    // Taken before the restore, so that the comparison also fails if the restore changed the
    // backup it read.
    const QString atBackup = dumpDatabase(made, scratch);
    boxes.clear();
    ASSERT_TRUE(book->RestoreBook(made, home));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("是否覆盖已存在的账薄 Home.ls4 ？"));
    EXPECT_EQ(dumpDatabase(home, scratch), atBackup);
    EXPECT_EQ(diaryRows(home, QStringLiteral("after")), 0);
    EXPECT_TRUE(QFileInfo(made).isFile()); // the backup stays
    EXPECT_TRUE(workFiles(books).isEmpty());
    EXPECT_EQ(checkAndOpen(home), 0);
}

TEST_F(BookFilesTest, TheKeptNumberIsHonouredAmongTheBooksOwnDatedBackups)
{
    const QString made = inBackup(QStringLiteral("Home_") + today() + QStringLiteral(".ls4k"));
    // The backup just made counts towards the number and is never removed. So 0 and 1 both leave
    // it alone, 3 leaves it with the two newest old ones, and 6 is just enough for all. A number
    // of -1 turns pruning off.
    const struct
    {
        int keep;
        std::vector<int> oldKept; // which of the five old dated backups stay
    } cases[] = {{-1, {0, 1, 2, 3, 4}}, {0, {}}, {1, {}}, {3, {3, 4}}, {6, {0, 1, 2, 3, 4}}, {10, {0, 1, 2, 3, 4}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keep);
        // Each case starts from an empty folder, since the one before it has pruned files and left
        // a backup of today.
        for (const QString &name : backupFiles())
            QFile::remove(inBackup(name));
        const QStringList dated = homeBackups();
        const QStringList others = neighbours();
        // The book is named here and not open; backup and pruning then go by that name.
        ASSERT_TRUE(book->BackupBook(home, QString(), true, c.keep));
        QStringList expected = others;
        for (int i : c.oldKept)
            expected << dated[i];
        expected << made;
        expected.sort();
        QStringList left;
        for (const QString &name : backupFiles())
            left << inBackup(name);
        EXPECT_EQ(left, expected);
    }
}

TEST_F(BookFilesTest, DeleteTooMuchBackupFilesPrunesOnlyTheOpenBooksDatedBackups)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    // No new backup is made here, so the number applies to the five old ones alone: 0 removes all
    // of them, 2 leaves the last two, 5 leaves all.
    const struct
    {
        int keep;
        std::vector<int> kept;
    } cases[] = {{-1, {0, 1, 2, 3, 4}}, {0, {}}, {2, {3, 4}}, {5, {0, 1, 2, 3, 4}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keep);
        for (const QString &name : backupFiles())
            QFile::remove(inBackup(name));
        const QStringList dated = homeBackups();
        QStringList expected = neighbours();
        for (int i : c.kept)
            expected << dated[i];
        expected.sort();
        // There is no name to pass; the book comes from the object itself.
        book->DeleteTooMuchBackupFiles(c.keep);
        QStringList left;
        for (const QString &name : backupFiles())
            left << inBackup(name);
        EXPECT_EQ(left, expected);
    }
}

TEST_F(BookFilesTest, ABackupThatCannotBeDeletedIsSkippedAndNoNewerOneGoesInItsPlace)
{
    const QStringList dated = homeBackups();
    QStringList expected = neighbours();
    // Pruning needs only the file name of the book object, so the book is not opened.
    book->FileName = home;
    {
        // The hold ends with the block, after which the file can be deleted again.
        ScopedImmutable stuck(dated[0]);
        if (!stuck.Held())
            GTEST_SKIP() << "the file system cannot make a file undeletable";
        // Keeping 2 of 5 selects indexes 0 to 2. Since index 0 stays, three files are left; a
        // prune that went on until two were left would wrongly take index 3 as well.
        book->DeleteTooMuchBackupFiles(2);
    }
    // The three oldest were to go: the first could not, the two after it went, the newest two stay.
    expected << dated[0] << dated[3] << dated[4];
    expected.sort();
    QStringList left;
    for (const QString &name : backupFiles())
        left << inBackup(name);
    EXPECT_EQ(left, expected);
}

TEST_F(BookFilesTest, LastBackupDateAndFindBackupsSeeOnlyThisBooksDatedBackups)
{
    book->FileName = home;
    // 0 stands for "no backup yet".
    EXPECT_EQ(book->GetLastBackupDate(), 0);
    // Newer backups of other books and a newer settlement backup do not count.
    oldBackup(QStringLiteral("Home2_2024-03-01.ls4k"), 1);
    oldBackup(QStringLiteral("Home_B_2024-03-01.ls4k"), 1);
    oldBackup(QStringLiteral("Home_2024-03-01 结算备份.ls4k"), 1);
    // The three files are one day old, newer than any dated backup added below, so counting one of
    // them would also spoil the later checks.
    EXPECT_EQ(book->GetLastBackupDate(), 0);

    const QStringList dated = homeBackups();
    QString oldest;
    QString newest;
    TDateTime date = 0;
    int count = 0;
    // Fills in the oldest and newest file, their number, and the date, which is that of the
    // newest.
    book->FindBackups(home, oldest, date, count, newest);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(oldest, dated[0]);
    EXPECT_EQ(newest, dated[4]);
    EXPECT_DOUBLE_EQ(date, jetdate::fromDateTime(QFileInfo(dated[4]).lastModified()));
    EXPECT_DOUBLE_EQ(book->GetLastBackupDate(), date);
    // The newest file was dated 11 - 5 = 6 days back. The tolerance of 0.01 day, about 14 minutes,
    // covers the time that passes while the test runs.
    EXPECT_NEAR(book->GetLastBackupDate(), jetdate::now() - 6, 0.01);
}

TEST_F(BookFilesTest, ASecondBackupOnTheSameDayReplacesTheFirstOnlyWhenAllowed)
{
    const QString made = book->GetBackupFileName(home, false);
    // Nothing has that name yet, so even a backup that may ask has no question to put.
    ASSERT_TRUE(book->BackupBook(home, QString(), false));
    EXPECT_TRUE(boxes.empty());
    const QByteArray first = fileHash(made);
    editBook(home, QStringLiteral("INSERT INTO TBDiary (Content, TheDate) VALUES ('second', 40000)"));

    answerYes = false;
    // A declined question makes BackupBook return false and leaves the first backup byte for byte.
    EXPECT_FALSE(book->BackupBook(home, QString(), false));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("备份账簿 Home_") + today() + QStringLiteral(".ls4k 已经存在，是否覆盖？"));
    EXPECT_EQ(fileHash(made), first);

    boxes.clear();
    EXPECT_TRUE(book->BackupBook(home, QString(), true));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(diaryRows(made, QStringLiteral("second")), 1);
    // The second backup takes the name of the first; no numbered or work file is left beside it.
    EXPECT_EQ(backupFiles(), QStringList({QFileInfo(made).fileName()}));
}

// A link planted under the backup's name is a new name: the link goes, a private backup takes its
// place, and whatever it pointed at is neither opened nor changed.
TEST_F(BookFilesTest, ABackupNamePlantedAsALinkIsReplacedWithoutTouchingItsTarget)
{
    const QString made = book->GetBackupFileName(home, false);
    const QString victim = folder.file(QStringLiteral("victim.ls4"));
    ASSERT_TRUE(copyWritable(home, victim));
    // A database in the middle of its use: a hold through the link would checkpoint it.
    editBook(victim, QStringLiteral("PRAGMA journal_mode=WAL; INSERT INTO TBDiary (Content, TheDate) VALUES ('victim', 40000)"));
    // A mode different from the 0600 expected of the backup, so that a change made through the
    // link would show in the victim's access bits.
    ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0644), 0);
    const QByteArray before = fileHash(victim);
    // Merely opening the victim as a database could create a log beside it; the listing would
    // reveal that even if the content stayed the same.
    const QStringList victimFolder = QDir(folder.path()).entryList({QStringLiteral("victim*")}, QDir::Files | QDir::Hidden);
    ASSERT_TRUE(QFile::link(victim, made));

    // With a link in place both ways must behave alike: the one that may ask has nothing to ask
    // either.
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "asking");
        ASSERT_TRUE(book->BackupBook(home, QString(), silent));
        EXPECT_TRUE(boxes.empty()) << "a link is no backup to ask about";
        EXPECT_FALSE(QFileInfo(made).isSymLink());
        EXPECT_EQ(modeOf(made), 0600u);
        EXPECT_EQ(integrity(made), QStringLiteral("ok"));
        // The row exists only in the victim, so a count of 0 shows that the backup was made from
        // the book and not from the link's target.
        EXPECT_EQ(diaryRows(made, QStringLiteral("victim")), 0);
        EXPECT_EQ(fileHash(victim), before);
        EXPECT_EQ(modeOf(victim), 0644u);
        EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("victim*")}, QDir::Files | QDir::Hidden), victimFolder);
        // Again with a link that points nowhere yet.
        ASSERT_TRUE(QFile::remove(made));
        // Writing through a link to nothing would create its target, which is why the name it
        // points at is checked afterwards.
        ASSERT_TRUE(QFile::link(folder.file(QStringLiteral("nowhere.ls4k")), made));
        ASSERT_TRUE(book->BackupBook(home, QString(), silent));
        EXPECT_FALSE(QFileInfo(made).isSymLink());
        EXPECT_EQ(modeOf(made), 0600u);
        EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("nowhere.ls4k"))));
        ASSERT_TRUE(QFile::remove(made));
        // Puts the first link back, so that the next round starts like this one.
        ASSERT_TRUE(QFile::link(victim, made));
    }
}

TEST_F(BookFilesTest, ABackupThatCannotBeMadeLeavesTheOldBackupsAndTheOpenBook)
{
    const QStringList dated = homeBackups();
    const QString settle = oldBackup(QStringLiteral("Home_2024-02-01 结算备份.ls4k"), 40);
    ASSERT_EQ(checkAndOpen(home), 0);

    // Another program holds the book: it cannot be compacted, so no backup is made and none pruned.
    jet::Connection companion;
    companion.open(home);
    jet::Statement st = companion.prepare(QStringLiteral("SELECT count(*) FROM TBDiary"));
    // The unfinished statement keeps a read transaction open on the book, which is what blocks the
    // backup.
    ASSERT_TRUE(st.step());
    // The number 0 would clear out every dated backup, so this also shows that pruning waits for a
    // backup that succeeded.
    EXPECT_ANY_THROW(book->BackupBook(QString(), QString(), true, 0));
    // The statement is let go before the connection it belongs to is closed.
    st = jet::Statement();
    companion.close();

    EXPECT_TRUE(book->IsOpen());
    QStringList expected = dated;
    expected << settle;
    expected.sort();
    QStringList left;
    for (const QString &name : backupFiles())
        left << inBackup(name);
    EXPECT_EQ(left, expected);

    // A backup folder that cannot be made raises before anything is touched.
    const QString blocker = folder.file(QStringLiteral("blocker"));
    testenv::writeAll(blocker, "a file, not a folder");
    // Caught by hand and not with EXPECT_THROW, because the message is checked as well. It names
    // the folder that could not be made, not the backup file.
    try {
        book->BackupBook(QString(), blocker + QStringLiteral("/sub/Home.ls4k"), true);
        ADD_FAILURE() << "no exception";
    } catch (const ELsError &e) {
        EXPECT_EQ(e.message, QStringLiteral("创建目录 %1 失败！").arg(blocker + QStringLiteral("/sub")));
    }
    EXPECT_TRUE(book->IsOpen());

    // Something else under the folder's name: the failure says what is there.
    const QString elsewhere = folder.file(QStringLiteral("elsewhere"));
    const struct
    {
        const char *what;
        std::function<void(const QString &)> plant;
        QString reason;
    } planted[] = {
        {"a link to nothing", [&](const QString &At) { ASSERT_EQ(::symlink(qPrintable(elsewhere), qPrintable(At)), 0); },
         QStringLiteral("是一个链接，不是当前用户自己的文件夹")},
        {"a file", [](const QString &At) { testenv::writeAll(At, "a file"); }, QStringLiteral("不是文件夹")},
    };
    for (const auto &c : planted) {
        SCOPED_TRACE(c.what);
        // The distance of the case from the start of the array is its index, giving "planted-0"
        // and "planted-1". It works because the loop variable is a reference into the array.
        const QString at = folder.file(QStringLiteral("planted-") + QString::number(&c - planted));
        c.plant(at);
        EXPECT_ANY_THROW(book->BackupBook(QString(), at + QStringLiteral("/Home.ls4k"), true));
        EXPECT_TRUE(book->LastFileFailure().contains(c.reason)) << book->LastFileFailure().toStdString();
        // The folder must not have been created through the link at the place it points to.
        EXPECT_FALSE(QFileInfo::exists(elsewhere));
    }
    EXPECT_TRUE(book->IsOpen());
}

TEST_F(BookFilesTest, AFailedRestoreLeavesTheBookByteIdentical)
{
    editBook(home, QStringLiteral("INSERT INTO TBDiary (Content, TheDate) VALUES ('mine', 40000)"));
    const QString good = inBackup(QStringLiteral("Good.ls4k"));
    ASSERT_TRUE(book->BackupBook(home, good, true));
    // Taken after the backup, since making one compacts the book and can change its bytes.
    const QByteArray before = fileHash(home);
    const QStringList folderBefore = bookFolder();

    // Each case spoils a fresh copy of the good backup in its own way, from physical damage to a
    // sound database that is not a usable book.
    const struct
    {
        const char *what;
        std::function<void(const QString &)> spoil;
    } cases[] = {
        {"a damaged table", [](const QString &f) { damageTable(f, QStringLiteral("TBCategory")); }},
        {"cut short", [](const QString &f) { testenv::writeAll(f, testenv::readAll(f).left(int(QFileInfo(f).size() / 2))); }},
        {"not a database", [](const QString &f) { testenv::writeAll(f, QByteArray(8192, 'x')); }},
        {"a database of another program",
         [](const QString &f) {
             // The copied backup is removed so that the connection creates an empty database under
             // its name.
             QFile::remove(f);
             jet::Connection c;
             jet::OpenOptions create;
             create.create = true;
             c.open(f, create);
             // Leaving WAL mode writes the log into the file and removes it, so the file alone
             // holds the whole database.
             c.executeNative(QStringLiteral("CREATE TABLE Other (A INTEGER); PRAGMA journal_mode=DELETE;"));
         }},
        {"a book without a version", [](const QString &f) { editBook(f, QStringLiteral("UPDATE TBSystem SET SysValue='' WHERE ID=0; PRAGMA journal_mode=DELETE;")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString spoilt = inBackup(QStringLiteral("Spoilt.ls4k"));
        // QFile::copy does not overwrite, so the copy of the previous case has to go first.
        QFile::remove(spoilt);
        ASSERT_TRUE(QFile::copy(good, spoilt));
        c.spoil(spoilt);
        boxes.clear();
        EXPECT_FALSE(book->RestoreBook(spoilt, home));
        // The user agrees to the overwrite, and only then does the restore fail. The failure is
        // told by the result and the log, not by a second box.
        EXPECT_EQ(boxes.size(), 1u); // the question only
        EXPECT_EQ(fileHash(home), before);
        EXPECT_EQ(bookFolder(), folderBefore);
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("恢复账簿失败")));

    // Declined, or onto the open book: nothing changes either.
    answerYes = false;
    EXPECT_FALSE(book->RestoreBook(good, home));
    // With the answer back at yes, the next refusal can only come from the book being open.
    answerYes = true;
    ASSERT_EQ(checkAndOpen(home), 0);
    book->CloseBook();
    // Opening and closing can itself change the file. The baseline is therefore taken after one
    // such round, so that a second round with the refused restore in it can be compared.
    const QByteArray closed = bookHash(home);
    ASSERT_EQ(checkAndOpen(home), 0);
    EXPECT_FALSE(book->RestoreBook(good, home));
    book->CloseBook();
    EXPECT_EQ(bookHash(home), closed);
}

// A backup that does not exist raises, whereas one that exists but is unusable only makes
// RestoreBook return false.
TEST_F(BookFilesTest, RestoreOfAMissingBackupRaisesAndOntoAMissingBookAsksNothing)
{
    const QString missing = inBackup(QStringLiteral("Nope.ls4k"));
    try {
        book->RestoreBook(missing, home);
        ADD_FAILURE() << "no exception";
    } catch (const ELsError &e) {
        EXPECT_EQ(e.message, QStringLiteral("指定的文件 %1 不存在！").arg(missing));
    }

    const QString made = inBackup(QStringLiteral("Home.ls4k"));
    editBook(home, QStringLiteral("INSERT INTO TBDiary (Content, TheDate) VALUES ('mine', 40000)"));
    ASSERT_TRUE(book->BackupBook(home, made, true));
    // No book of this name exists yet, so there is nothing to overwrite and no question.
    const QString fresh = books + QStringLiteral("/Fresh.ls4");
    boxes.clear();
    ASSERT_TRUE(book->RestoreBook(made, fresh));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(diaryRows(fresh, QStringLiteral("mine")), 1);
    // A backup is read without being changed.
    const QByteArray hash = fileHash(made);
    ASSERT_TRUE(book->RestoreBook(made, fresh));
    EXPECT_EQ(fileHash(made), hash);
    // Reading the backup must not leave a log or other file beside it.
    EXPECT_EQ(backupFiles(), QStringList({QStringLiteral("Home.ls4k")}));
}

TEST_F(BookFilesTest, ADamagedBookIsRestoredAndItsOldLogPutOutOfTheWay)
{
    editBook(home, QStringLiteral("INSERT INTO TBDiary (Content, TheDate) VALUES ('mine', 40000)"));
    const QString made = inBackup(QStringLiteral("Home.ls4k"));
    ASSERT_TRUE(book->BackupBook(home, made, true));
    // The book is wrecked, and a log of its last use is still beside it.
    {
        jet::Connection c;
        c.open(home);
        c.executeNative(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        c.executeNative(QStringLiteral("INSERT INTO TBDiary (Content, TheDate) VALUES ('in the log', 40000)"));
        // The log is put aside while the connection is open, because closing it would remove the
        // file.
        ASSERT_TRUE(QFile::copy(home + QStringLiteral("-wal"), scratch.file(QStringLiteral("old-wal"))));
    }
    testenv::writeAll(home, QByteArray(16384, 'x'));
    // Put back after the book was overwritten. QFile::copy fails if the name exists, so this also
    // confirms that closing the connection had removed the log.
    ASSERT_TRUE(QFile::copy(scratch.file(QStringLiteral("old-wal")), home + QStringLiteral("-wal")));

    ASSERT_TRUE(book->RestoreBook(made, home));
    // A log left beside the restored file would be read as part of it at the next opening.
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("-wal")));
    EXPECT_EQ(integrity(home), QStringLiteral("ok"));
    EXPECT_EQ(diaryRows(home, QStringLiteral("mine")), 1);
    EXPECT_EQ(diaryRows(home, QStringLiteral("in the log")), 0);
    // The checks above have opened the book and may have left SQLite's own files, which are
    // filtered out. Nothing else may remain, such as a set-aside copy of the wrecked book.
    EXPECT_EQ(withoutSidecars(bookFolder()), QStringList({QStringLiteral("Home.ls4")}));
}

// ------------------------------------------------------------------------------------------------
// Compaction

TEST_F(BookFilesTest, CompactionKeepsEveryRowAndShrinksTheFile)
{
    // Each note carries 300 random bytes as 600 hex digits. Deleting 200 of 400 rows therefore
    // frees some 120,000 characters, enough for a clear difference in size.
    editBook(home, FillAndThin);
    const QString rows = dumpDatabase(home, scratch);
    const qint64 size = QFileInfo(home).size();
    const QString copy = books + QStringLiteral("/Copy.ls4");

    // The spaces around the path must be trimmed. The second argument names a further file that
    // receives the compacted book as well.
    ASSERT_TRUE(book->CompactBook(QStringLiteral(" ") + home + QStringLiteral(" "), copy));
    EXPECT_LT(QFileInfo(home).size(), size);
    EXPECT_EQ(dumpDatabase(home, scratch), rows);
    EXPECT_EQ(dumpDatabase(copy, scratch), rows);
    EXPECT_EQ(integrity(home), QStringLiteral("ok"));
    EXPECT_TRUE(workFiles(books).isEmpty());
}

TEST_F(BookFilesTest, CompactingTheOpenBookReopensIt)
{
    editBook(home, FillAndThin);
    ASSERT_EQ(checkAndOpen(home), 0);
    const int changes = DataChangeCount;
    // An empty second name means that no extra copy is wanted.
    ASSERT_TRUE(book->CompactBook(home, QString()));
    EXPECT_TRUE(book->IsOpen());
    EXPECT_GT(DataChangeCount, changes);
    TBaseQuery q;
    q.SetConnection(book->Connection);
    QString n;
    q.GetSQLValue(QStringLiteral("select count(*) as N from TBDiary"), QStringLiteral("N"), n);
    // 400 rows go in with IDs 1 to 400, and the 200 even ones are deleted again.
    EXPECT_EQ(n, QStringLiteral("200"));
    // The shared tables are still attached.
    EXPECT_TRUE(q.OpenSQL(QStringLiteral("select count(*) as N from TbTransFee")));
}

TEST_F(BookFilesTest, TemporaryFilesAreNeverCompactedAndAFailureKeepsTheBookUsable)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    // Waits for the shadow copy to be complete, so that there is a temporary file to try the
    // compaction on.
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    book->CloseBook();
    const QString shadow = shadowOf(home);
    ASSERT_TRUE(QFileInfo(shadow).isFile());
    const QByteArray hash = fileHash(shadow);
    boxes.clear();
    // Refusing a temporary file is told by a box and false; a book held by another program,
    // further down, raises instead.
    EXPECT_FALSE(book->CompactBook(shadow, QString()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, errorText(QStringLiteral("01304"), QStringLiteral("错误：不能压缩临时文件！")));
    EXPECT_EQ(fileHash(shadow), hash);

    // The book is in use elsewhere: the error passes, the book is unchanged and open again.
    editBook(home, FillAndThin);
    const QString rows = dumpDatabase(home, scratch);
    ASSERT_EQ(checkAndOpen(home), 0);
    {
        jet::Connection companion;
        companion.open(home);
        jet::Statement st = companion.prepare(QStringLiteral("SELECT count(*) FROM TBDiary"));
        ASSERT_TRUE(st.step());
        EXPECT_ANY_THROW(book->CompactBook(home, QString()));
        // CompactBook has to open the book again even when it leaves by an exception.
        EXPECT_TRUE(book->IsOpen());
    }
    // Closed first, so that the dump is taken from the book at rest.
    book->CloseBook();
    EXPECT_EQ(dumpDatabase(home, scratch), rows);
    EXPECT_TRUE(workFiles(books).isEmpty());
}

TEST_F(BookFilesTest, ABookBelowVersion45IsCompactedWhenItOpens)
{
    // The schema steps would bring the book to the current version; here only the compaction counts.
    TBook::Hooks().RunSchemaSteps = [](TBook &, bool &) {};
    // Both steps are switched off because the version must still read 4.4 after opening and the
    // dumps before and after must be equal.
    TBook::Hooks().EnsureDefaultBudget = nullptr;
    // The fill script ends with a semicolon, so a further statement can simply be appended.
    editBook(home, FillAndThin + QStringLiteral("UPDATE TBSystem SET SysValue='4.4' WHERE ID=0;"));
    const QString rows = dumpDatabase(home, scratch);
    const qint64 size = QFileInfo(home).size();
    ASSERT_EQ(checkAndOpen(home), 0);
    EXPECT_EQ(book->GetVersion(), QStringLiteral("4.4"));
    book->CloseBook();
    EXPECT_LT(QFileInfo(home).size(), size);
    EXPECT_EQ(dumpDatabase(home, scratch), rows);

    // A book of 4.5 or later is left as it is.
    editBook(home, FillAndThin + QStringLiteral("UPDATE TBSystem SET SysValue='5.13' WHERE ID=0;"));
    // Measured after the second fill has thinned the table again, so a compaction would have room
    // to shrink the file.
    const qint64 grown = QFileInfo(home).size();
    ASSERT_EQ(checkAndOpen(home), 0);
    book->CloseBook();
    // Opening may add to the file but must not shrink it; a smaller size would mean that it had
    // been compacted.
    EXPECT_GE(QFileInfo(home).size(), grown);
}

// ------------------------------------------------------------------------------------------------
// Lists of books

TEST(BookRecTest, ListRoutines)
{
    // A record holds the bare name and the full path. The second entry has a dot in its folder and
    // a name outside ASCII, and neither may disturb how the name is cut out.
    TBookRecList list;
    list << MakeBookRec(QStringLiteral("/books/Home.ls4")) << MakeBookRec(QStringLiteral("/books/my.old/家庭.ls4"));
    EXPECT_EQ(list[0], (TBookRec{QStringLiteral("Home"), QStringLiteral("/books/Home.ls4")}));
    EXPECT_EQ(list[1].Name, QStringLiteral("家庭"));
    EXPECT_EQ(GetBookRecFileName(list, 1), QStringLiteral("/books/my.old/家庭.ls4"));
    // With two entries the valid indexes are 0 and 1. The first one past the end and a negative
    // one both raise instead of reading outside the list.
    EXPECT_THROW(GetBookRecFileName(list, 2), ELsError);
    EXPECT_THROW(GetBookRecFileName(list, -1), ELsError);
    ClearBookRecList(list);
    EXPECT_TRUE(list.isEmpty());
}

} // namespace
} // namespace book_files_test
} // namespace booktest
