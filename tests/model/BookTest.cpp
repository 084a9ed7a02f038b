/*
 * Drives a book through its life on real files: the check before an open, the open and close, the
 * recovery from the shadow copy, and the password, history and naming calls. The tests share the
 * fixture's state: message boxes land in boxes and password prompts in prompted, prompts take
 * their answers from passwords, and a test clears these lists before the call whose messages it
 * counts. Results are judged by return code, by message text and by hashes or dumps of the files,
 * so a claim that nothing changed is measured on disk. TBook::Hooks() lets a test watch a step of
 * the open or make it fail. The shadow copy is written in the background, so tests that compare it
 * or the folder call FinishShadowCopy first.
 */
#include "BookFiles.h"
#include "BookBytes.h"
#include "BookFixture.h"
#include "RefusingDisk.h"
#include "SmallDisk.h"
#include "WholeFile.h"

#include "BalanceLines.h"
#include "BalanceMark.h"
#include "Budget.h"

#include <QDate>

#include <openssl/evp.h>

#include <functional>
#include <memory>

#include <sqlite3.h>

namespace booktest {
namespace book_test {
namespace {

// Used twice over: as the caption the refusal loop expects on its boxes, and as the program name
// inside the 00003 message about a book held elsewhere.
const QString Title = QStringLiteral("Tovrin Larkspend Brellan版");
// Shown when an open fails on the file itself and no restore can follow: there is no shadow copy,
// or the copy just restored failed too. The leading blanks belong to the text, which is compared
// whole.
const QString NoRecoveryText = QStringLiteral("   账簿无法打开，请检查[新建账簿]是否可用；如可用，请联系技术支持修复账簿，"
                                              "不可用，请安装环境支持再试。");
// The yes/no question asked before a shadow copy replaces a book. Tests compare it whole, with its
// \r\n breaks, to tell an offer of recovery from a plain error.
const QString RecoverQuestion =
    QStringLiteral("由于掉电或磁盘操作问题，您的账簿已经损坏，系统为您保留了上次使用之前的备份数据。\r\n"
                   "您可以立即恢复上次使用之前的数据，但恢复后上次使用时所做的数据输入将丢失，如果您想找回上次所做的数据"
                   "修改，此刻请不要选择恢复数据，然后联系技术支持争取修复坏账簿。\r\n"
                   "您现在要立即恢复数据吗？");

// Names are decoded as UTF-8 and the order of the pairs is kept, which matters because the tests
// compare whole history lists: pages({{"TFirstFm", 1}, {"TSecondFm", 2}}) does not equal the same
// pages swapped.
QList<THistoryItem> pages(std::initializer_list<std::pair<const char *, int>> items)
{
    QList<THistoryItem> list;
    for (const auto &[name, number] : items)
        list.append({QString::fromUtf8(name), number});
    return list;
}

// The files under Prefix (a book and its companions) that this process holds open.
QStringList openFilesOf(const QString &Prefix)
{
    // Linux keeps one link per open descriptor in /proc/self/fd, pointing at the resolved path, so
    // Prefix must be a canonical path or nothing matches. Matching by prefix also finds the -wal
    // and -shm files, whose names continue the book's. Where that folder does not exist the result
    // is empty, so a caller needs one non-empty answer first to give an empty one meaning.
    QStringList files;
    const QFileInfoList fds = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &fd : fds)
        if (fd.symLinkTarget().startsWith(Prefix))
            files << fd.symLinkTarget();
    return files;
}

// SQLite may create the write-ahead log and its shared-memory index even for a connection that
// just reads, so their appearance does not count as a change to the folder. A "-journal" file is
// not covered and would show up as a difference.
bool isSqliteCompanion(const QString &name)
{
    return name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm"));
}

// Takes the list by value, so the caller's own listing keeps its companions.
QStringList withoutCompanions(QStringList names)
{
    names.removeIf(isSqliteCompanion);
    return names;
}

// ------------------------------------------------------------------------------------------------
// The check before an open: every refusal with its code and message, nothing changed.

struct Refusal
{
    // Goes into the trace, so a failed expectation names its case.
    const char *what;
    // What CanOpenBook must return. BookCheck::WrongPassword also switches the expected icon from
    // error to warning.
    int code;
    // Makes the file to check and returns it; may add to the fixture's other instances.
    std::function<QString(BookFixture &)> make;
    // The boxes expected, given the file; empty: none.
    std::function<QStringList(const QString &)> texts;
    // Runs after the expectations of its case, for a case that changed something beyond its own
    // file. The missing installation marker is the one that needs it.
    std::function<void(BookFixture &)> undo = {};
};

// Adds nothing to the fixture; it gives the tests of the check a suite name of their own.
class BookCheckTest : public BookFixture
{
};

// Keeps one book open and runs the check on a specially made file for each refusal. After every
// case both sides are examined: the refused file with its folder, and the open book, which must
// still answer queries.
TEST_F(BookCheckTest, EachRefusalShowsItsMessageReturnsItsCodeAndChangesNothing)
{
    const QString open = newBook(QStringLiteral("Open.ls4"));
    ASSERT_EQ(checkAndOpen(open), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done); // the folder holds still from here on
    // One saved page gives the loop something to read back, so a connection that a refusal broke
    // or swapped would be noticed.
    book->SaveHistory(pages({{"TOpenFm", 3}}));

    // Builds the expectation of exactly one box whose text does not depend on the file. Cases
    // whose message names the file or the book write their own function instead.
    const auto errorBox = [](const char *code, const QString &text) {
        return [=](const QString &) { return QStringList{errorText(QString::fromLatin1(code), text)}; };
    };
    // The marker belongs to the installation, not to a book. While it is renamed away the check
    // refuses for its absence, so it has to be back before the next case runs.
    const QString mdw = install + QStringLiteral("/Program/ls.mdw");
    const std::vector<Refusal> refusals = {
        {"missing file", BookCheck::Missing, [](BookFixture &f) { return f.books + QStringLiteral("/Nope.ls4"); },
         [](const QString &file) {
             return QStringList{errorText(QStringLiteral("01308"), QStringLiteral("不能打开账簿：文件 %1 不存在！").arg(file))};
         }},
        {"read-only file", BookCheck::ReadOnly,
         [](BookFixture &f) {
             const QString file = f.newBook(QStringLiteral("ReadOnly.ls4"));
             QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
             return file;
         },
         errorBox("01309", QStringLiteral("不能打开具有只读属性的账薄！"))},
        {"backup file", BookCheck::BackupFile, [](BookFixture &f) { return f.newBook(QStringLiteral("Home_2024-01-01.LS4K")); },
         errorBox("01310", QStringLiteral("不能直接打开备份账簿，请先使用[账簿恢复]功能恢复此账簿！"))},
        {"text file", BookCheck::Damaged,
         [](BookFixture &f) {
             // Six characters of two GBK bytes each, 200 times, make 2400 bytes: far more than a
             // database header needs, so the file fails for its content and not for being short.
             const QString file = f.books + QStringLiteral("/Text.ls4");
             testenv::writeAll(file, gbk::encode(QStringLiteral("这不是账簿。").repeated(200)));
             return file;
         },
         errorBox("01311", QStringLiteral("不能打开账簿：文件损坏或者格式不对！"))},
        {"1024 bytes with a database header", BookCheck::Damaged,
         [](BookFixture &f) {
             // The first 1024 bytes of a real book begin with a valid header, so looking at the
             // header alone would let this file through; it is the cut end that must be noticed.
             const QString file = f.books + QStringLiteral("/Short.ls4");
             testenv::writeAll(file, testenv::readAll(testenv::dataDir() + QStringLiteral("/blank4")).left(1024));
             return file;
         },
         errorBox("01311", QStringLiteral("不能打开账簿：文件损坏或者格式不对！"))},
        {"book of the Access version", BookCheck::OldFormat,
         [](BookFixture &f) {
             const QString file = f.books + QStringLiteral("/Access.ls4");
             // Access files of the Jet format carry this signature at offset 4. It is 15
             // characters long and replaces 15 bytes, so the file stays 4096 bytes.
             QByteArray bytes(4096, '\0');
             bytes.replace(4, 15, "Standard Jet DB");
             testenv::writeAll(file, bytes);
             return file;
         },
         errorBox("01312", QStringLiteral("不能打开账簿：文件可能是低版本的账簿，请用相应的版本打开！"))},
        {"installation marker missing", BookCheck::NoWorkgroup,
         [mdw](BookFixture &f) {
             // Moved away before the book is made, and put back by the undo function of this case.
             QFile::rename(mdw, mdw + QStringLiteral(".away"));
             return f.newBook(QStringLiteral("NoMarker.ls4"));
         },
         errorBox("01313", QStringLiteral("不能打开账簿：系统文件丢失，您需要重新安装软件！")),
         [mdw](BookFixture &) { QFile::rename(mdw + QStringLiteral(".away"), mdw); }},
        {"first page damaged", BookCheck::OpenFailed,
         [](BookFixture &f) {
             const QString file = f.newBook(QStringLiteral("Page1.ls4"));
             // SQLite's header takes the first 100 bytes and stays intact; the 3996 bytes after
             // it, up to offset 4096, become rubbish. The file therefore still looks like a
             // database, and the failure comes up only when its content is read.
             overwrite(file, 100, QByteArray(3996, '\xFF'));
             return file;
         },
         nullptr},
        {"database of another program", BookCheck::NotABook,
         [](BookFixture &f) {
             // A perfectly sound database that merely lacks a book's tables. It is created in the
             // DELETE journal mode so that its content lies in the one file and no write-ahead log
             // is left beside it.
             const QString file = f.books + QStringLiteral("/Other.ls4");
             jet::Connection c;
             jet::OpenOptions create;
             create.create = true;
             c.open(file, create);
             c.executeNative(QStringLiteral("PRAGMA journal_mode=DELETE; CREATE TABLE Notes (ID INTEGER, Text TEXT);"
                                            "INSERT INTO Notes VALUES (1, 'x');"));
             return file;
         },
         errorBox("01315", QStringLiteral("不能打开账簿：文件格式不对！"))},
        {"version missing", BookCheck::BadVersion,
         [](BookFixture &f) {
             const QString file = f.newBook(QStringLiteral("NoVersion.ls4"));
             // Two blanks instead of an empty value: a version made of blanks alone must count as
             // missing. The row with ID 0 holds the version.
             editBook(file, QStringLiteral("UPDATE TBSystem SET SysValue='  ' WHERE ID=0"));
             return file;
         },
         errorBox("01316", QStringLiteral("无法识别的版本！"))},
        {"version below 4", BookCheck::BadVersion,
         [](BookFixture &f) {
             const QString file = f.newBook(QStringLiteral("Old.ls4"));
             // The message repeats the stored version as it stands, so 3.51 has to reappear in the
             // expected text.
             editBook(file, QStringLiteral("UPDATE TBSystem SET SysValue='3.51' WHERE ID=0"));
             return file;
         },
         errorBox("01317", QStringLiteral("您打开的账薄的版本是3.51，请用相应版本的软件打开！"))},
        {"prompt cancelled on the second try", BookCheck::PasswordCancelled,
         [](BookFixture &f) {
             const QString file = f.newBook(QStringLiteral("Cancel.ls4"));
             f.storeDigest(file, EncodeBookPassword(QStringLiteral("right"), 1000));
             // std::nullopt stands for a cancelled prompt. The wrong first answer brings no box,
             // and neither does cancelling, so this case expects an empty list of boxes. That
             // differs from a null texts function, which means one box with only its beginning
             // fixed.
             f.passwords = {QStringLiteral("wrong"), std::nullopt};
             return file;
         },
         [](const QString &) { return QStringList(); }},
        {"wrong password three times", BookCheck::WrongPassword,
         [](BookFixture &f) {
             const QString file = f.newBook(QStringLiteral("Locked.ls4"));
             f.storeDigest(file, EncodeBookPassword(QStringLiteral("right"), 1000));
             // Three near misses for "right": another word, a capital letter and a trailing blank.
             // The last two would pass if the comparison ignored case or trimmed the answer.
             f.passwords = {QStringLiteral("a"), QStringLiteral("Right"), QStringLiteral("right ")};
             return file;
         },
         [](const QString &file) { return QStringList{QStringLiteral("对不起，您的密码不正确，不能打开账簿 %1！").arg(file)}; }},
        {"old digest in lower case", BookCheck::WrongPassword,
         [](BookFixture &f) {
             const QString file = f.newBook(QStringLiteral("Lower.ls4"));
             // The answers are right, yet all three fail, because an old digest is recognised only
             // in capitals. The same digest in capitals is accepted in
             // OldMd5DigestIsAcceptedOnceAndReplacedBySaltedDigestOnOpen.
             f.storeDigest(file, QStringLiteral("900150983cd24fb0d6963f7d28e17f72")); // abc
             f.passwords = {QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("abc")};
             return file;
         },
         [](const QString &file) { return QStringList{QStringLiteral("对不起，您的密码不正确，不能打开账簿 %1！").arg(file)}; }},
        {"held by another instance", BookCheck::HeldElsewhere,
         [](BookFixture &f) {
             const QString file = f.newBook(QStringLiteral("Shared.ls4"));
             // Stored in the fixture and not in a local, so the other instance goes on holding the
             // book after this function returns; the loop lets go of it when the case is over.
             f.others.push_back(std::make_unique<OtherInstance>(file));
             EXPECT_TRUE(f.others.back()->holds());
             return file;
         },
         [](const QString &) {
             return QStringList{errorText(QStringLiteral("00003"),
                                          QStringLiteral("账簿 Shared.ls4 已经被其它的已运行的%1所打开！").arg(Title))};
         }},
    };

    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.what);
        // The file has to be made before the hash and the folder listing are taken, or making it
        // would itself look like a change.
        const QString file = r.make(*this);
        const QByteArray before = fileHash(file);
        const QStringList folderBefore = withoutCompanions(bookFolder());
        boxes.clear();
        prompted.clear();

        // Starting with rubbish shows that a refusal empties the digest, so a caller cannot go on
        // with one left from an earlier check.
        QString hash = QStringLiteral("stale");
        EXPECT_EQ(book->CanOpenBook(file, hash), r.code);
        EXPECT_TRUE(hash.isEmpty());

        // With a texts function the boxes must match in number, order and wording. Without one,
        // just a single box with the 01314 beginning is required, since what follows is the reason
        // of that particular failure.
        if (r.texts) {
            QStringList shown;
            for (const ShownBox &b : boxes)
                shown << b.text;
            EXPECT_EQ(shown, r.texts(file));
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(boxes[0].text.startsWith(errorText(QStringLiteral("01314"), QStringLiteral("不能打开账簿："))))
                << boxes[0].text.toStdString();
        }
        for (const ShownBox &b : boxes) {
            EXPECT_EQ(b.caption, Title);
            // A wrong password is the user's slip and gets a warning icon; the other refusals that
            // show a box get the error icon.
            const bool password = r.code == BookCheck::WrongPassword;
            EXPECT_EQ(b.flags, password ? MB_ICONWARNING : MB_ICONERROR);
        }
        // The file is as it was; at most SQLite's read companions appeared beside it.
        EXPECT_EQ(fileHash(file), before);
        EXPECT_EQ(withoutCompanions(bookFolder()), folderBefore);
        // The open book is still open and still the one in use.
        EXPECT_TRUE(book->IsOpen());
        EXPECT_EQ(book->FileName, open);
        // The check must not leave the connection of the file it looked at behind as the current
        // one.
        EXPECT_EQ(CurrentConnection, settings->DBConnect());
        QList<THistoryItem> history;
        EXPECT_EQ(book->LoadHistory(history), 1);
        if (r.undo)
            r.undo(*this);
        // Whatever a case left would leak into the next: another instance would keep its book
        // held, and unused answers would be given to a later prompt.
        others.clear();
        passwords.clear();
    }
}

TEST_F(BookCheckTest, BookInAFolderThatCannotBeWrittenIsRefusedAsReadOnly)
{
    // The book has a shadow copy: a refusal that came too late would offer to restore it.
    ASSERT_EQ(checkAndOpen(home), 0);
    // Closed first, so the check meets a book at rest and the folder listing can be compared in
    // full, companions included.
    book->CloseBook();
    const QByteArray before = fileHash(home);
    const QStringList folderBefore = bookFolder();
    boxes.clear();
    {
        // The folder is frozen just inside this block; it must be writable again before the open
        // at the end of the test.
        ScopedImmutable frozen(books);
        if (!frozen.Held())
            GTEST_SKIP() << "the file system cannot make a folder unwritable";
        QString hash = QStringLiteral("stale");
        // The book file itself is still writable here. SQLite has to create files beside a
        // database to write to it, so a folder that takes none gets the same answer as a read-only
        // file.
        EXPECT_EQ(book->CanOpenBook(home, hash), BookCheck::ReadOnly);
        EXPECT_TRUE(hash.isEmpty());
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, errorText(QStringLiteral("01309"), QStringLiteral("不能打开具有只读属性的账薄！")));
    EXPECT_EQ(fileHash(home), before);
    EXPECT_EQ(bookFolder(), folderBefore);
    // Writable again, it opens.
    EXPECT_EQ(checkAndOpen(home), 0);
}

TEST_F(BookCheckTest, BookWithoutPasswordIsAcceptedWithoutPrompt)
{
    // The digest must come back empty on acceptance as well: that is what a book without a
    // password has, and the open below takes it without asking.
    QString hash = QStringLiteral("stale");
    EXPECT_EQ(book->CanOpenBook(home, hash), BookCheck::Accepted);
    EXPECT_TRUE(hash.isEmpty());
    EXPECT_TRUE(prompted.isEmpty());
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(book->OpenBook(home, hash), 0);
    EXPECT_TRUE(book->GetPassword().isEmpty());
}

TEST_F(BookCheckTest, RightPasswordOnTheThirdTryIsAcceptedWithoutMessage)
{
    const QString digest = EncodeBookPassword(QStringLiteral("家庭 2008"), 1000);
    storeDigest(home, digest);
    // The first answer lacks the blank and the second has another year, so only the third matches.
    // Wrong tries before a right one stay silent, and each prompt names the file without its
    // folder.
    passwords = {QStringLiteral("家庭2008"), QStringLiteral("家庭 2009"), QStringLiteral("家庭 2008")};
    QString hash;
    EXPECT_EQ(book->CanOpenBook(home, hash), BookCheck::Accepted);
    EXPECT_EQ(hash, digest);
    EXPECT_EQ(prompted, QStringList(3, QStringLiteral("Home.ls4")));
    EXPECT_TRUE(boxes.empty());
}

// A caller that asks for the password itself gets the stored digest without a prompt and opens the
// book with it; the other checks still refuse what they refuse.
TEST_F(BookCheckTest, UnaskedCheckGivesTheStoredDigestAndTheOpenTakesIt)
{
    const QString digest = EncodeBookPassword(QStringLiteral("家庭"), 1000);
    storeDigest(home, digest);
    QString hash;
    EXPECT_EQ(book->CanOpenBookUnasked(home, hash), BookCheck::Accepted);
    EXPECT_EQ(hash, digest);
    // Handing the stored digest to the open stands for having passed the password check, so no
    // prompt appears in either call.
    ASSERT_EQ(book->OpenBook(home, hash), 0);
    EXPECT_TRUE(prompted.isEmpty());
    EXPECT_TRUE(book->CheckPassword(QStringLiteral("家庭")));
    EXPECT_FALSE(book->CheckPassword(QStringLiteral("别的")));
    book->CloseBook();

    // The usual check still asks afterwards.
    EXPECT_EQ(book->CanOpenBook(home, hash), BookCheck::PasswordCancelled);
    EXPECT_EQ(prompted.size(), 1);
    boxes.clear();
    const QString gone = books + QStringLiteral("/gone.ls4");
    // Leaving out the prompt leaves out nothing else: a missing file is still refused, with its
    // message.
    EXPECT_EQ(book->CanOpenBookUnasked(gone, hash), BookCheck::Missing);
    EXPECT_EQ(boxes.size(), 1u);
}

// A caller that skipped the check, or passes a digest that is not the book's, is asked for the
// password by the open itself; without it the book stays closed.
TEST_F(BookCheckTest, OpenWithoutTheBooksDigestAsksForThePassword)
{
    storeDigest(home, EncodeBookPassword(QStringLiteral("家庭"), 1000));
    const QString other = EncodeBookPassword(QStringLiteral("别的"), 1000);
    const struct
    {
        const char *what;
        // When true, the digest is read from the file just before the open and the given field is
        // not used.
        bool givesStored;
        QString given;
        // Answers for the prompts, in order. An empty queue counts as cancelled at the first
        // prompt, so the cancelled case expects one prompt and not three.
        std::deque<std::optional<QString>> answers;
        int result;
        int prompts;
    } cases[] = {
        {"the book's digest", true, QString(), {}, 0, 0},
        {"no digest, three wrong answers", false, QString(), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, -1, 3},
        {"no digest, cancelled", false, QString(), {}, -1, 1},
        {"another digest, right answer", false, other, {QStringLiteral("家庭")}, 0, 1},
        {"no digest, right answer", false, QString(), {QStringLiteral("家庭")}, 0, 1},
    };
    // The cases share one book and run in order, so each must leave it closed with its password
    // still in place.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        passwords = c.answers;
        prompted.clear();
        // A digest of another password is worth no more than none: the open then prompts for
        // itself, and the answer decides, not the digest that was passed.
        EXPECT_EQ(book->OpenBook(home, c.givesStored ? storedDigest(home) : c.given), c.result);
        EXPECT_EQ(prompted.size(), c.prompts);
        EXPECT_EQ(book->IsOpen(), c.result == 0);
        if (c.result == 0) {
            EXPECT_TRUE(book->CheckPassword(QStringLiteral("家庭")));
        }
        // Also reached after a failed open, where it closes nothing.
        book->CloseBook();
    }
}

TEST_F(BookCheckTest, OldMd5DigestIsAcceptedOnceAndReplacedBySaltedDigestOnOpen)
{
    const QString old = QStringLiteral("900150983CD24FB0D6963F7D28E17F72"); // abc
    storeDigest(home, old);
    // One answer is enough for both calls: the check takes it, and the open relies on the digest
    // the check handed over.
    passwords = {QStringLiteral("abc")};
    QString hash;
    ASSERT_EQ(book->CanOpenBook(home, hash), BookCheck::Accepted);
    // The check passes on the digest as it is stored. It does not write, so replacing the old form
    // is left to the open.
    EXPECT_EQ(hash, old);
    ASSERT_EQ(book->OpenBook(home, hash), 0);

    const QString now = book->GetPassword();
    EXPECT_TRUE(now.startsWith(QStringLiteral("PBKDF2-SHA256$")));
    EXPECT_TRUE(book->CheckPassword(QStringLiteral("abc")));
    EXPECT_FALSE(book->CheckPassword(QStringLiteral("abd")));
    // The copy runs behind the user's work; a close before its end would cancel it.
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    book->CloseBook();
    // Read from the closed file, so the new digest was really written and not just held in memory.
    EXPECT_EQ(storedDigest(home), now);
    // The shadow copy was taken after the replacement: no copy keeps the old form.
    EXPECT_EQ(storedDigest(shadowOf(home)), now);

    // The same password must now pass against the new digest, and the check must hand out that one
    // and no longer the old.
    passwords = {QStringLiteral("abc")};
    EXPECT_EQ(book->CanOpenBook(home, hash), BookCheck::Accepted);
    EXPECT_EQ(hash, now);
}

// A digest that names more than twice our iteration count is a damaged one: even the right password
// fails, with the message of a wrong one, at once, and nothing of the file changes.
TEST_F(BookCheckTest, ADigestNamingTooManyIterationsFailsThePasswordCheckAndChangesNothing)
{
    const QString password = QStringLiteral("家庭");
    // The smallest count beyond the limit. Twice BookPasswordIterations would still be within it.
    const int iterations = 2 * BookPasswordIterations + 1;
    const QByteArray salt(16, '\x5a');
    const QByteArray bytes = password.toUtf8();
    QByteArray key(32, '\0');
    // The key is really derived from the right password with this salt and count, so the digest is
    // correct in everything but the size of its count. If the check ever computed it, the password
    // would match and the test would fail.
    ASSERT_EQ(PKCS5_PBKDF2_HMAC(bytes.constData(), int(bytes.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                                int(salt.size()), iterations, EVP_sha256(), int(key.size()),
                                reinterpret_cast<unsigned char *>(key.data())),
              1);
    // The stored form is the scheme, the iteration count, the salt and the key, separated by $
    // signs, with salt and key in Base64.
    const QString digest = QStringLiteral("PBKDF2-SHA256$%1$%2$%3")
                               .arg(iterations)
                               .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
    storeDigest(home, digest);
    const QByteArray before = fileHash(home);
    // Three right answers in a row: each counts as wrong, so the prompts run out exactly as they
    // do for a wrong password and end in a single box.
    passwords = {password, password, password};

    QString hash = QStringLiteral("stale");
    EXPECT_EQ(book->CanOpenBook(home, hash), BookCheck::WrongPassword);
    EXPECT_TRUE(hash.isEmpty());
    EXPECT_EQ(prompted.size(), 3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("对不起，您的密码不正确，不能打开账簿 %1！").arg(home));
    EXPECT_EQ(fileHash(home), before);
    EXPECT_EQ(storedDigest(home), digest);
    EXPECT_FALSE(book->IsOpen());
}

// A book under a path of Bytes bytes in the books folder (folders of 100 letters, then the name).
QString bookAtPathOf(BookFixture &f, int bytes)
{
    // Lengths are counted in encoded bytes, as the file system counts them, not in characters. The
    // path asked for must be longer than the books folder by more than the five bytes of a
    // separator and ".ls4".
    QString dir = f.books;
    // Adds a folder while that still leaves more than 20 bytes for the file name after both
    // separators. With a books path of 50 bytes and 600 asked for, the folder path grows to 151,
    // 252, 353, 454 and 555 bytes and stops there, as 555 + 122 is over 600.
    while (QFile::encodeName(dir).size() + 1 + 100 + 1 + 20 < bytes)
        dir += QLatin1Char('/') + QString(100, QLatin1Char('d'));
    EXPECT_TRUE(QDir().mkpath(dir));
    // The rest goes into the name: 600 - 555 - 1 for the separator - 4 for ".ls4" leaves 40
    // letters. The loop's condition keeps this at 117 or less, so the name stays within the usual
    // limit of 255 bytes for one path component.
    const int rest = bytes - int(QFile::encodeName(dir).size()) - 1 - 4;
    const QString file = dir + QLatin1Char('/') + QString(rest, QLatin1Char('h')) + QStringLiteral(".ls4");
    EXPECT_EQ(QFile::encodeName(file).size(), bytes);
    // QFile::copy does not overwrite, so a file left from an earlier call has to go first.
    QFile::remove(file);
    EXPECT_TRUE(QFile::copy(f.home, file));
    return file;
}

// A sound book under a path longer than the database can open is refused with a message that says
// so, before any check, never as a damaged book with the offer to restore it; the file and the book
// that is open stay as they were.
TEST_F(BookCheckTest, APathTooLongIsRefusedWithItsOwnMessageAndNeverSentToTheRecovery)
{
    // 600 is also written out in the expected message, so the two must be changed together.
    const QString longBook = bookAtPathOf(*this, 600);
    const QString expected = QStringLiteral("不能打开账簿：文件路径太长（600 字节，最多 %1 字节），请把账簿移到路径较短的文件夹中再打开！")
                                 .arg(BookPathMaxBytes());
    // A short name does not help when it leads to a long one: the expected message gives 600 bytes
    // for the link as well, so the length that counts is that of the resolved path.
    const QString link = books + QStringLiteral("/Short.ls4");
    ASSERT_TRUE(QFile::link(longBook, link)); // the database would follow it
    const QByteArray before = fileHash(longBook);
    const QStringList folderBefore = QDir(QFileInfo(longBook).path()).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(checkAndOpen(home), 0);
    boxes.clear();

    for (const QString &name : {longBook, link}) {
        SCOPED_TRACE(name.size());
        QString hash = QStringLiteral("stale");
        EXPECT_EQ(book->CanOpenBook(name, hash), BookCheck::PathTooLong);
        EXPECT_TRUE(hash.isEmpty());
        // The open makes the same refusal itself, for a caller that skipped the check. It has to
        // come before the open closes the current book, and together with the check's box it gives
        // the two boxes counted next.
        EXPECT_EQ(book->OpenBook(name, QString()), -1);
        ASSERT_EQ(boxes.size(), 2u);
        for (const ShownBox &box : boxes) {
            EXPECT_EQ(box.text, expected);
            EXPECT_EQ(box.flags, MB_ICONERROR);
        }
        boxes.clear();
        EXPECT_TRUE(prompted.isEmpty());
        EXPECT_TRUE(book->IsOpen()) << "the open book stays open";
        EXPECT_EQ(book->FileName, home);
        EXPECT_EQ(fileHash(longBook), before);
        EXPECT_EQ(QDir(QFileInfo(longBook).path()).entryList(QDir::Files | QDir::Hidden), folderBefore);
    }
}

// The limit leaves room for the work copy that compaction writes beside a book under a longer name:
// a book at the limit opens and backs up, one byte more is refused.
TEST_F(BookCheckTest, ABookAtThePathLimitOpensAndBacksUpAndOneByteMoreIsRefused)
{
    // The limit is taken from the code and not written out, so the test follows it. The path is
    // filled up to the very last byte allowed.
    const QString atLimit = bookAtPathOf(*this, BookPathMaxBytes());
    ASSERT_EQ(checkAndOpen(atLimit), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(book->BackupBook(QString(), folder.file(QStringLiteral("AtLimit.ls4k")), true));
    // Compaction is what needs the longer work name, so it has to succeed at the limit as well,
    // and the book must be open again after it.
    EXPECT_TRUE(book->CompactBook(atLimit, QString()));
    EXPECT_TRUE(book->IsOpen());
    book->CloseBook();

    // A new file with a path one byte longer; everything else about the book is the same.
    const QString over = bookAtPathOf(*this, BookPathMaxBytes() + 1);
    QString hash;
    EXPECT_EQ(book->CanOpenBook(over, hash), BookCheck::PathTooLong);
    ASSERT_EQ(boxes.size(), 1u);
}

TEST_F(BookCheckTest, ThisInstancesOpenBookIsHeldForOtherInstancesOnly)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    // The instance's own hold must not count as somebody else's, or it could not reopen its own
    // book. heldForOthers gives the view from outside, where the book is taken until it is closed.
    EXPECT_FALSE(TBook::IsBookOpenElsewhere(home));
    EXPECT_TRUE(heldForOthers(home));
    book->CloseBook();
    EXPECT_FALSE(heldForOthers(home));
}

TEST_F(BookCheckTest, OpenRefusesAnotherInstancesBookAndKeepsTheOpenOne)
{
    const QString open = newBook(QStringLiteral("Open.ls4"));
    ASSERT_EQ(checkAndOpen(open), 0);
    OtherInstance other(home);
    ASSERT_TRUE(other.holds());
    EXPECT_TRUE(TBook::IsBookOpenElsewhere(home));
    const QByteArray before = fileHash(home);
    boxes.clear();

    // The hold is tested before the open book is given up: a refused open must not leave the user
    // with no book at all.
    EXPECT_EQ(book->OpenBook(home, QString()), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, errorText(QStringLiteral("00003"), QStringLiteral("账簿 Home.ls4 已经被其它的已运行的%1所打开！").arg(Title)));
    EXPECT_TRUE(book->IsOpen());
    EXPECT_EQ(book->FileName, open);
    EXPECT_EQ(fileHash(home), before);
}

// ------------------------------------------------------------------------------------------------
// Opening and closing

class BookOpenTest : public BookFixture
{
};

// Uses the hooks as probes: each notes its name and checks what must already be true, and what
// must not be yet, at its point of the open. The order of the events is compared at the end.
TEST_F(BookOpenTest, OpenRunsItsStepsInOrderAndLeavesABookReadyForUse)
{
    QStringList events;
    TBookHooks &hooks = TBook::Hooks();
    hooks.ResetReminders = [&] {
        events << QStringLiteral("reminders");
        // The counter was set to 41 before the open; by the time the reminders are reset it must
        // have started again at 1.
        EXPECT_EQ(DataChangeCount, 1);
    };
    hooks.RunSchemaSteps = [&](TBook &b, bool &recalc) {
        events << QStringLiteral("steps");
        EXPECT_EQ(&b, book.get());
        EXPECT_EQ(b.GetVersion(), QStringLiteral("5.13"));
        EXPECT_EQ(CurrentConnection, settings->DBConnect());
        EXPECT_EQ(b.BusiSetting, TheBusiSetting);
        // The shared tables are reachable by their own names.
        TBaseQuery q;
        // The query goes through the book's own connection and uses the bare table name, so the
        // shared database must be attached before the schema steps run.
        q.SetConnection(b.Connection);
        EXPECT_TRUE(q.OpenSQL(QStringLiteral("select count(*) as N from TbTransFee")));
        q.Close();
        // The default database becomes the book only after the schema steps; the recalculation
        // hook below already finds it set.
        EXPECT_NE(settings->GetDefaultDB(), home);
        // This flag is what makes the open call RecalcStockTradeFees. A step that leaves it alone
        // causes no recalculation.
        recalc = true;
    };
    hooks.RecalcStockTradeFees = [&](TBook &) {
        events << QStringLiteral("recalc");
        EXPECT_EQ(settings->GetDefaultDB(), home);
        // Prices, balances and dictionaries of this book are loaded.
        ASSERT_NE(PriceMemory, nullptr);
        // The test inserts no prices, so these eight come with the new book.
        EXPECT_EQ(PriceMemory->Count(), 8);
        ASSERT_NE(AcctObjBalance, nullptr);
        // Account 100 with object 1 is the single statement line inserted below, so its loaded
        // balance must be that line's amount, 1234.5.
        const TAcctObjBalanceItem *cash = AcctObjBalance->FindItem(100, 1);
        ASSERT_NE(cash, nullptr);
        EXPECT_DOUBLE_EQ(cash->LastSum, 1234.5);
        ASSERT_NE(DicTables, nullptr);
        EXPECT_GT(DicTables->GetCategoryTable()->GetCount(), 0);
    };
    hooks.EnsureDefaultBudget = [&] {
        events << QStringLiteral("budget");
        // The shadow copy must not exist yet, so that the copy made later contains the default
        // budget too.
        EXPECT_FALSE(QFileInfo::exists(shadowOf(home)));
    };

    // One account, one transaction and one line of 1234.5: the least that gives the balance cache
    // something to compute.
    editBook(home, QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (100, '现金', 1, 1);"
                                  "INSERT INTO TBTransaction (ID, TransType, TDate) VALUES (1, 0, 39448);"
                                  "INSERT INTO TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate)"
                                  " VALUES (1, 100, 1, 1234.5, 39448);"));
    // A value the open would not reach by itself, so the range checked afterwards can tell a
    // restarted counter from one that simply went on.
    DataChangeCount = 41;
    ASSERT_EQ(checkAndOpen(home), 0);
    // The default budget is written before the first window's reads begin (they are taken only
    // while the book is as it was when they began), so before the balances are loaded.
    EXPECT_EQ(events, QStringList({"reminders", "steps", "budget", "recalc"}));
    EXPECT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    EXPECT_TRUE(book->IsOpen());
    EXPECT_EQ(book->FileName, home);
    EXPECT_EQ(book->ShadowFileName, shadowOf(home));
    EXPECT_TRUE(QFileInfo(shadowOf(home)).isFile());
    EXPECT_EQ(book->GetVersion(), QStringLiteral("5.13"));
    // The counter restarts at 1, and later steps of the open may raise it, so only a range can be
    // expected: at least 1 and still below the old 41.
    EXPECT_GE(DataChangeCount, 1);
    EXPECT_LT(DataChangeCount, 41);
    EXPECT_NE(TheBusiSetting, nullptr);
    EXPECT_EQ(book->BusiSetting, TheBusiSetting);
    EXPECT_NE(DicTables, nullptr);
    ASSERT_EQ(settings->DBConnect()->GetConnection()->attachments().size(), 1);
    EXPECT_EQ(settings->DBConnect()->GetConnection()->attachments().at(0).first, QStringLiteral("lslink"));
}

TEST_F(BookOpenTest, TradeFeesAreRecomputedOnlyWhenAStepAsksAndBudgetOnlyWhenMissing)
{
    int recalcs = 0;
    int budgets = 0;
    // A step that does not touch the flag must leave the recalculation out.
    TBook::Hooks().RunSchemaSteps = [](TBook &, bool &) {};
    TBook::Hooks().RecalcStockTradeFees = [&](TBook &) { ++recalcs; };
    TBook::Hooks().EnsureDefaultBudget = [&] { ++budgets; };
    // With this value in row 3 the open finds a budget already there and does not call the hook
    // for the default one.
    editBook(home, QStringLiteral("UPDATE TBSystem SET SysValue='3' WHERE ID=3"));
    ASSERT_EQ(checkAndOpen(home), 0);
    EXPECT_EQ(recalcs, 0);
    EXPECT_EQ(budgets, 0);
}

TEST_F(BookOpenTest, TheFirstWindowsReadBegunByTheFirstOpenIsStillTakenAfterItsDefaultBudget)
{
    // A book from the template has no budget: its first open writes one. The read begun for the
    // first window must still be taken after the open, or the window reads every line again.
    const balancelines::TRead read{QByteArrayLiteral("SELECT AcctID, 0, TransObjectID, Amount, Cost, 1, 1, 1, 0 FROM TBStatement "
                                                     "WHERE TransDate<=?1 AND ?2=?2 AND ID>=?3 AND ID<?4"),
                                   jetdate::encodeDate(2030, 1, 1), 0};
    // Fetches the handle at each use, during the open and after it, and does not hold on to one
    // from before the book was opened.
    const auto db = [this] { return settings->DBConnect()->GetConnection()->handle(); };
    TBook::Hooks().StartFirstWindowReads = [&] { balancelines::StartBalancePrefetch(read, db()); };
    ASSERT_EQ(checkAndOpen(home), 0);
    TBudget budget;
    EXPECT_EQ(budget.BudgetCount(), 1) << "the open made the default budget";
    EXPECT_GT(book->BusiSetting->GetCurrBudgetID(), 0);
    balancelines::TLineSums sums;
    // True means the sums read in the background are still valid. Had the open written to the book
    // after the read began, as with a budget made too late, they would have been refused.
    EXPECT_TRUE(balancelines::TakeBalancePrefetch(read, db(), sums));
}

TEST_F(BookOpenTest, TheFirstWindowsReadsBeginOnTheCheckpointTheOpenMade)
{
    // The open loads the balance cache, which makes the checkpoint of the lines' sums, before the
    // first window's reads begin: they read the checkpoint, not every line beside the load.
    const auto db = [this] { return settings->DBConnect()->GetConnection()->handle(); };
    // Counted as well, since valid would also stay false if the hook had never run; the open must
    // start the reads exactly once.
    int reads = 0;
    bool valid = false;
    TBook::Hooks().StartFirstWindowReads = [&] {
        ++reads;
        balancemark::TMark mark;
        valid = balancemark::ReadMark(db(), mark) && mark.Valid();
    };
    ASSERT_EQ(checkAndOpen(home), 0);
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(valid);
}

TEST_F(BookOpenTest, CloseDropsTheCachesAndKeepsNameVersionAndShadowCopy)
{
    // The hook outlives the test body (the fixture's tear-down closes the book again).
    const auto clipboardClears = std::make_shared<int>(0);
    TBook::Hooks().ClearClipBoard = [clipboardClears] { ++*clipboardClears; };
    storeDigest(home, EncodeBookPassword(QStringLiteral("pw"), 1000));
    passwords = {QStringLiteral("pw")};
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    ASSERT_FALSE(book->GetPassword().isEmpty());
    // Kept for comparing the address: a close empties the price cache but must leave the object
    // itself, which others may still point to.
    TPriceMemory *prices = PriceMemory;
    // Makes sure there is a price to drop, so the zero after the close means something.
    PriceMemory->AddRecord({jetdate::encodeDate(2008, 1, 1), 1, Currency::fromUnits(1), 2, Currency::fromUnits(7)});

    // Shows that the helper does see this book's files while it is open. Without this, the empty
    // list after the close would prove nothing.
    ASSERT_FALSE(openFilesOf(QFileInfo(home).canonicalFilePath()).isEmpty());

    book->CloseBook();
    EXPECT_FALSE(book->IsOpen());
    // No handle on the book or its log is left for a backup, a restore or the companion to meet.
    EXPECT_EQ(openFilesOf(QFileInfo(home).canonicalFilePath()), QStringList());
    EXPECT_TRUE(book->GetPassword().isEmpty());
    EXPECT_EQ(DicTables, nullptr);
    EXPECT_EQ(AcctObjBalance, nullptr);
    EXPECT_EQ(PriceMemory, prices) << "the price cache object stays";
    EXPECT_EQ(PriceMemory->Count(), 0);
    EXPECT_EQ(*clipboardClears, 1);
    // Name and version outlive the close, while the password digest and the caches, which belong
    // to an open book, do not.
    EXPECT_EQ(book->FileName, home);
    EXPECT_EQ(book->GetVersion(), QStringLiteral("5.13"));
    EXPECT_TRUE(QFileInfo(shadowOf(home)).isFile());
    EXPECT_NE(TheBusiSetting, nullptr);

    book->CloseBook(); // nothing open: nothing happens
    // The clipboard is also cleared by a close that finds no book open, so the count goes from 1
    // to 2.
    EXPECT_EQ(*clipboardClears, 2);
}

TEST_F(BookOpenTest, OpeningTheOpenBookAgainClosesAndReopensIt)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    book->SaveHistory(pages({{"TCashFm", 1}}));
    // A counter far from 1, so the 1 seen in the hook can only come from a fresh start of the
    // open.
    DataChangeCount = 999;
    int counterAtStart = 0;
    TBook::Hooks().ResetReminders = [&] { counterAtStart = DataChangeCount; };
    // The book is open already, so the open has to close it before it can begin again. The page
    // saved before must survive that and be found afterwards.
    ASSERT_EQ(book->OpenBook(home, QString()), 0);
    EXPECT_EQ(counterAtStart, 1);
    QList<THistoryItem> history;
    EXPECT_EQ(book->LoadHistory(history), 1);
}

TEST_F(BookOpenTest, ShadowCopyHoldsWhatIsStillInTheWriteAheadLog)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    book->SaveHistory(pages({{"TWalFm", 77}}));
    // Makes sure of the situation under test: there is something in the log. A plain copy of the
    // main file alone would miss the page, so the shadow copy must take in the log as well.
    ASSERT_TRUE(QFileInfo(home + QStringLiteral("-wal")).size() > 0) << "the change is only in the log";
    ASSERT_TRUE(book->CreateTempBook());
    EXPECT_TRUE(dumpDatabase(shadowOf(home), scratch).contains(QStringLiteral("TWalFm|77")));
    // Deleting succeeds whether or not there is a copy, so a caller may ask for it without looking
    // first.
    EXPECT_TRUE(book->DeleteTempBook());
    EXPECT_FALSE(QFileInfo::exists(shadowOf(home)));
    EXPECT_TRUE(book->DeleteTempBook()) << "nothing to delete";
}

TEST_F(BookOpenTest, OtherAttachedDatabasesAreDetachedAndTheSharedOneAttached)
{
    const QString other = folder.file(QStringLiteral("other.db"));
    {
        jet::Connection c;
        jet::OpenOptions create;
        create.create = true;
        c.open(other, create);
        c.executeNative(QStringLiteral("CREATE TABLE TbOld (ID INTEGER)"));
    }
    // Attached to the connection before the book is opened, as if left from earlier use. The open
    // has to remove it, or its tables would be reachable beside the book's.
    settings->DBConnect()->GetConnection()->attach(other, QStringLiteral("oldlink"));
    ASSERT_EQ(checkAndOpen(home), 0);
    const auto attached = settings->DBConnect()->GetConnection()->attachments();
    ASSERT_EQ(attached.size(), 1);
    EXPECT_EQ(attached[0].first, QStringLiteral("lslink"));
    // The user's own copy, begun from the installation's.
    EXPECT_EQ(attached[0].second, folder.file(QStringLiteral("data")) + QStringLiteral("/Larkspend/Data/lslink.mdb"));
    // The user's copy starts out byte for byte the same as the one the installation brings.
    EXPECT_EQ(fileHash(attached[0].second), fileHash(testenv::dataDir() + QStringLiteral("/lslink.mdb")));
}

TEST_F(BookOpenTest, ReadOnlySharedDatabaseLeavesTheBookClosedWithoutRecovery)
{
    // The user's own copy made read-only (the installation's is only ever read).
    const QString link = settings->GetLinkDBFile();
    QFile::setPermissions(link, QFile::ReadOwner | QFile::ReadGroup);
    // The failure lies in the shared database and not in the book, so no recovery is offered. The
    // book must also be let go of and no shadow copy started.
    EXPECT_EQ(checkAndOpen(home), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, errorText(QStringLiteral("01302"), QStringLiteral("无法打开公共数据库：lslink.mdb 具有只读属性！")));
    EXPECT_FALSE(book->IsOpen());
    EXPECT_FALSE(QFileInfo::exists(shadowOf(home)));
    EXPECT_FALSE(heldForOthers(home));
}

TEST_F(BookOpenTest, MissingSharedDatabaseIsNoReasonToRestoreTheBook)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done); // a shadow copy exists from now on
    // A page newer than the shadow copy: it is what a needless restore would lose.
    book->SaveHistory(pages({{"TNewerFm", 1}}));
    book->CloseBook();
    // A lost copy of the user's is begun again from the installation's.
    ASSERT_TRUE(QFile::remove(settings->GetLinkDBFile()));
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    book->CloseBook();
    EXPECT_TRUE(QFileInfo::exists(settings->GetLinkDBFile()));
    const QByteArray before = bookHash(home);
    // Neither left: no reason to restore the book.
    ASSERT_TRUE(QFile::remove(settings->GetLinkDBFile()));
    // Now there is neither the user's copy nor a source for a new one, which makes the failure
    // certain.
    QFile::remove(install + QStringLiteral("/Data/lslink.mdb"));
    boxes.clear();

    // A shadow copy lies ready here, yet the single box names the shared database and does not ask
    // whether to restore.
    EXPECT_EQ(book->OpenBook(home, QString()), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, errorText(QStringLiteral("01303"), QStringLiteral("连接公共数据库失败！")));
    EXPECT_FALSE(book->IsOpen());
    EXPECT_EQ(bookHash(home), before);
    EXPECT_EQ(withoutCompanions(bookFolder()), QStringList({"Home.ls4", "~$Home"}));
}

// A new user's own shared database that the disk refuses to make (a full, read-only or broken home):
// the open says why under its message, the book stays as it was, and nothing half made is left.
class SharedDatabaseRefusedTest : public BookFixture, public ::testing::WithParamInterface<testenv::DiskRefusal>
{
};

TEST_P(SharedDatabaseRefusedTest, TheOpenSaysWhyTheSharedDatabaseCouldNotBeMade)
{
    const QString userData = settings->GetUserDataPath();
    // The file name is appended directly, so the user data path must end with a separator.
    const QString link = userData + QStringLiteral("lslink.mdb");
    ASSERT_FALSE(QFileInfo::exists(link)) << "a new user has no copy yet";
    const QByteArray before = bookHash(home);
    // The copy is the first write into the user's folder.
    wholefile_test::FailCall(1, GetParam().Errno, userData);
    const int opened = checkAndOpen(home);
    // Switched off before anything is checked, so an assertion that ends the test early cannot
    // leave the failure in force for later ones.
    wholefile_test::FailCall(0, 0);
    EXPECT_EQ(opened, -1);
    ASSERT_EQ(boxes.size(), 1u);
    // The reason, and the user's folder where the disk refused it.
    EXPECT_EQ(boxes[0].text, errorText(QStringLiteral("01303"), QStringLiteral("连接公共数据库失败！\n") + PlacedFailureReason(GetParam().Errno, link)));
    EXPECT_TRUE(boxes[0].text.contains(QString::fromUtf8(GetParam().reason) + QStringLiteral("：")));
    EXPECT_TRUE(boxes[0].text.contains(QDir::toNativeSeparators(QDir::cleanPath(userData)))) << boxes[0].text.toStdString();
    EXPECT_FALSE(book->IsOpen());
    EXPECT_EQ(bookHash(home), before);
    // The list includes hidden files, so a half-written work file under another name would be
    // found too.
    EXPECT_EQ(QDir(userData).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // Once the disk takes it, the copy is made and the book opens.
    boxes.clear();
    // The same instance tries again: the refused attempt must have left nothing, on disk or in
    // memory, that stops the next one.
    EXPECT_EQ(checkAndOpen(home), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(QFileInfo(link).isFile());
}

// The names become parts of the test names, where GoogleTest requires them to be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Disks, SharedDatabaseRefusedTest, ::testing::ValuesIn(testenv::DiskRefusals),
                         [](const auto &Info) { return std::string(Info.param.name); });

// The same on a real full file system under the user's data folder.
TEST_F(BookOpenTest, AFullDataFolderSaysWhyTheSharedDatabaseCouldNotBeMade)
{
    // A file system of 1 << 20 = 1048576 bytes in place of the user's data folder. Where it cannot
    // be mounted the test is skipped, not failed.
    testenv::SmallDisk disk(folder.file(QStringLiteral("data")), 1 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    ASSERT_TRUE(disk.fillLeaving(0));
    EXPECT_EQ(checkAndOpen(home), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, errorText(QStringLiteral("01303"), QStringLiteral("连接公共数据库失败！\n磁盘空间不足：文件夹 %1 所在的磁盘已满，请腾出空间后再试")
                                                                    .arg(QDir::toNativeSeparators(QDir::cleanPath(settings->GetUserDataPath())))));
    EXPECT_FALSE(book->IsOpen());
    disk.empty();
    boxes.clear();
    EXPECT_EQ(checkAndOpen(home), 0) << "with room again the book opens";
    EXPECT_TRUE(boxes.empty());
    // The shared database attached to the open book lies on the small disk, so the book must be
    // closed before the disk goes out of scope, which happens before the fixture's own tear-down.
    book->CloseBook();
}

// ------------------------------------------------------------------------------------------------
// Files that fail the checks, and the recovery from the shadow copy

class BookRecoveryTest : public BookFixture
{
protected:
    // Two sessions: the first saves one page, the second (after whose open the shadow copy was
    // taken) a second one. Returns the dump of the shadow copy.
    QString twoSessions()
    {
        // These are EXPECT and not ASSERT, because a fatal assertion needs a function that returns
        // void. The copy has to be finished before each close, which would otherwise cancel it.
        EXPECT_EQ(checkAndOpen(home), 0);
        EXPECT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
        book->SaveHistory(pages({{"TFirstFm", 1}}));
        book->CloseBook();
        EXPECT_EQ(checkAndOpen(home), 0);
        EXPECT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
        // Saved after the second copy was taken. The book therefore has both pages and the shadow
        // copy only the first, which lets a test tell which of the two it is looking at.
        book->SaveHistory(pages({{"TFirstFm", 1}, {"TSecondFm", 2}}));
        book->CloseBook();
        boxes.clear();
        prompted.clear();
        return dumpDatabase(shadowOf(home), scratch);
    }
    QStringList asideFiles() const
    {
        // The damaged files a restore set aside, sorted by name. Companions are left out, so one
        // rescued book counts as one entry.
        return withoutCompanions(QDir(books).entryList({QStringLiteral("Home.ls4.damaged-*")}, QDir::Files, QDir::Name));
    }
    QString todaysBackup() const
    {
        // Where a backup of today would lie. The restore test puts a file of its own there and
        // expects to find it untouched.
        return settings->BackupPath() + QStringLiteral("/Home_") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
               QStringLiteral(".ls4k");
    }
};

TEST_F(BookRecoveryTest, FilesThatFailTheChecksAreNeverWrittenByOpen)
{
    // Each entry spoils a fresh book in another way. None of these books was ever opened, so there
    // is no shadow copy, and the failure must end in NoRecoveryText and not in the question.
    const std::vector<std::pair<const char *, std::function<void(const QString &)>>> damages = {
        {"not a book", [](const QString &file) {
             // Removed first, or the table would be added to the existing book, which would remain
             // a book.
             QFile::remove(file);
             jet::Connection c;
             jet::OpenOptions create;
             create.create = true;
             c.open(file, create);
             c.executeNative(QStringLiteral("PRAGMA journal_mode=DELETE; CREATE TABLE Notes (ID INTEGER);"));
         }},
        {"header overwritten", [](const QString &file) { overwrite(file, 0, QByteArray(100, 'X')); }},
        {"a table's page overwritten", [this](const QString &file) { damageTablePage(file, QStringLiteral("TBSystem"), scratch); }},
        {"text", [](const QString &file) { testenv::writeAll(file, QByteArray(4096, 'T')); }},
    };
    for (const auto &[what, damage] : damages) {
        SCOPED_TRACE(what);
        const QString file = newBook(QStringLiteral("Bad.ls4"));
        damage(file);
        const QByteArray before = fileHash(file);
        boxes.clear();

        // Called without the check beforehand, so it is the open's own examination that must find
        // the damage, and find it without writing to the file.
        EXPECT_EQ(book->OpenBook(file, QString()), -1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, NoRecoveryText);
        EXPECT_EQ(boxes[0].flags, MB_ICONWARNING);
        EXPECT_EQ(fileHash(file), before);
        EXPECT_FALSE(book->IsOpen());
        EXPECT_TRUE(book->FileName.isEmpty());
        EXPECT_FALSE(heldForOthers(file));
        // The next case makes its book under the same name.
        QFile::remove(file);
    }
}

enum class Damage { Header, TablePage, Missing };

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Damage. Without it a failure would show the parameter as a bare value.
void PrintTo(Damage What, std::ostream *Out)
{
    *Out << (What == Damage::Header ? "Header" : What == Damage::TablePage ? "TablePage" : "Missing");
}

// Takes the two sessions and the file helpers from BookRecoveryTest and adds the kind of damage as
// the parameter.
class BookRestoreTest : public BookRecoveryTest, public ::testing::WithParamInterface<Damage>
{
};

TEST_P(BookRestoreTest, DamagedBookOpensFromItsShadowCopyAndKeepsTheDamagedFileAndTodaysBackup)
{
    const QString shadowDump = twoSessions();
    // The test rests on this difference: a restored book shows the first page alone, so it cannot
    // be mistaken for the book as it was before.
    ASSERT_TRUE(shadowDump.contains(QStringLiteral("TFirstFm")));
    ASSERT_FALSE(shadowDump.contains(QStringLiteral("TSecondFm")));
    ASSERT_TRUE(QDir().mkpath(settings->BackupPath()));
    testenv::writeAll(todaysBackup(), "today's backup");

    QString hash;
    switch (GetParam()) {
    case Damage::Header:
        // Wipes the 16 bytes of the signature "SQLite format 3" with its closing zero; the rest of
        // the file stays whole.
        overwrite(home, 0, QByteArray(16, '\0'));
        // The controller goes on to open a book whose check found it damaged.
        EXPECT_EQ(book->CanOpenBook(home, hash), BookCheck::Damaged);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, errorText(QStringLiteral("01311"), QStringLiteral("不能打开账簿：文件损坏或者格式不对！")));
        boxes.clear();
        break;
    case Damage::TablePage:
        // Here the header is fine and the damage sits in one table, so the open itself has to find
        // it; no check runs before it in this case.
        damageTablePage(home, QStringLiteral("TbHistory"), scratch);
        break;
    case Damage::Missing:
        QFile::remove(home);
        break;
    }
    // Taken after the damage, because the file set aside must equal the damaged book and not the
    // sound one.
    const QByteArray damaged = testenv::readAll(home);

    ASSERT_EQ(book->OpenBook(home, hash), 0);
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, RecoverQuestion);
    EXPECT_EQ(boxes[0].flags, MB_ICONQUESTION | MB_YESNO);
    EXPECT_TRUE(book->IsOpen());
    EXPECT_EQ(book->FileName, home);
    QList<THistoryItem> history;
    book->LoadHistory(history);
    // The second page is gone, which is the loss the question warns of.
    EXPECT_EQ(history, pages({{"TFirstFm", 1}}));

    // With no file there is nothing to set aside, and so no second box to say where it went.
    if (GetParam() == Damage::Missing) {
        EXPECT_TRUE(asideFiles().isEmpty());
        EXPECT_EQ(boxes.size(), 1u);
    } else {
        // The damaged file is kept as it was, under a name that says what it is.
        ASSERT_EQ(asideFiles().size(), 1);
        const QString aside = books + QLatin1Char('/') + asideFiles().at(0);
        EXPECT_EQ(testenv::readAll(aside), damaged);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(boxes[1].text.contains(aside)) << boxes[1].text.toStdString();
        EXPECT_EQ(boxes[1].flags, MB_ICONINFORMATION);
    }
    EXPECT_EQ(testenv::readAll(todaysBackup()), QByteArray("today's backup"));

    // Nothing of the shadow copy is lost: the book holds all of it, and a new shadow copy of it exists.
    book->CloseBook();
    // Dumps are compared instead of bytes, since the opened book may be laid out differently in
    // the file while holding the same data.
    EXPECT_EQ(dumpDatabase(home, scratch), shadowDump);
    EXPECT_EQ(dumpDatabase(shadowOf(home), scratch), shadowDump);
}

INSTANTIATE_TEST_SUITE_P(Damages, BookRestoreTest, ::testing::Values(Damage::Header, Damage::TablePage, Damage::Missing),
                         [](const ::testing::TestParamInfo<Damage> &info) {
                             switch (info.param) {
                             case Damage::Header:
                                 return std::string("Header");
                             case Damage::TablePage:
                                 return std::string("TablePage");
                             case Damage::Missing:
                                 // Leaves the switch for the return below it, which also gives the
                                 // function a value on every path.
                                 break;
                             }
                             return std::string("Missing");
                         });

TEST_F(BookRecoveryTest, DeclinedRestoreLeavesEverythingAsItWas)
{
    const QString shadowDump = twoSessions();
    overwrite(home, 0, QByteArray(16, '\0'));
    const QByteArray damaged = fileHash(home);
    const QByteArray shadow = fileHash(shadowOf(home));
    // The fixture's boxes now answer no to the question.
    answerYes = false;

    EXPECT_EQ(book->OpenBook(home, QString()), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, RecoverQuestion);
    EXPECT_FALSE(book->IsOpen());
    EXPECT_TRUE(book->FileName.isEmpty());
    EXPECT_EQ(fileHash(home), damaged);
    EXPECT_EQ(fileHash(shadowOf(home)), shadow);
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(BookRecoveryTest, ShadowCopysPasswordIsAskedBeforeAnythingIsRestored)
{
    storeDigest(home, EncodeBookPassword(QStringLiteral("秘密"), 1000));
    passwords = {QStringLiteral("秘密")};
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_EQ(book->FinishShadowCopy(), TShadowCopyState::Done);
    book->CloseBook();
    // Remembered before the book is damaged. After the restore the open book must have exactly
    // this digest.
    const QString shadowDigest = storedDigest(shadowOf(home));
    ASSERT_TRUE(shadowDigest.startsWith(QStringLiteral("PBKDF2-SHA256$")));
    overwrite(home, 0, QByteArray(16, '\0'));
    const QByteArray damaged = fileHash(home);
    boxes.clear();
    prompted.clear();

    // Three wrong answers: refused, nothing moved or copied.
    passwords = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // The question comes first and the prompt second, and only a right answer lets files be moved.
    // The prompt names the book and not its shadow copy, since that is the name the user knows.
    EXPECT_EQ(book->OpenBook(home, QString()), -1);
    EXPECT_EQ(prompted, QStringList(3, QStringLiteral("Home.ls4")));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, RecoverQuestion);
    EXPECT_EQ(boxes[1].text, QStringLiteral("对不起，您的密码不正确，不能打开账簿 %1！").arg(home));
    EXPECT_EQ(fileHash(home), damaged);
    EXPECT_TRUE(asideFiles().isEmpty());
    EXPECT_FALSE(book->IsOpen());

    // Cancelled: the same.
    boxes.clear();
    // A cancelled prompt adds no box of its own, so the question remains the only one.
    passwords = {std::nullopt};
    EXPECT_EQ(book->OpenBook(home, QString()), -1);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(fileHash(home), damaged);

    // The right one: restored, and the book knows its password.
    passwords = {QStringLiteral("秘密")};
    ASSERT_EQ(book->OpenBook(home, QString()), 0);
    EXPECT_EQ(book->GetPassword(), shadowDigest);
    EXPECT_TRUE(book->CheckPassword(QStringLiteral("秘密")));
    EXPECT_EQ(asideFiles().size(), 1);
}

TEST_F(BookRecoveryTest, ARestoreThatCannotBeWrittenLeavesTheDamagedBookUnderItsName)
{
    twoSessions();
    overwrite(home, 0, QByteArray(16, '\0'));
    const QByteArray damaged = fileHash(home);
    const QByteArray shadow = fileHash(shadowOf(home));
    {
        // Room for the checks, none for a copy of the book.
        ScopedFullDisk full(100000);
        ASSERT_TRUE(full.Held());
        EXPECT_EQ(book->OpenBook(home, QString()), -1);
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, RecoverQuestion);
    // Only the beginning of the story is fixed; the box may add the reason the disk gave.
    EXPECT_TRUE(boxes[1].text.contains(QStringLiteral("不能恢复账簿：无法复制备份数据到 %1！").arg(home))) << boxes[1].text.toStdString();
    EXPECT_FALSE(book->IsOpen());
    EXPECT_TRUE(book->FileName.isEmpty());
    // The book is where and as it was, the shadow copy too, and no work file is left.
    EXPECT_EQ(fileHash(home), damaged);
    EXPECT_EQ(fileHash(shadowOf(home)), shadow);
    EXPECT_EQ(withoutCompanions(bookFolder()), QStringList({"Home.ls4", "~$Home"}));

    // With room again the same restore goes through.
    boxes.clear();
    ASSERT_EQ(book->OpenBook(home, QString()), 0);
    QList<THistoryItem> history;
    book->LoadHistory(history);
    EXPECT_EQ(history, pages({{"TFirstFm", 1}}));
    ASSERT_EQ(asideFiles().size(), 1);
    // The failed attempt altered nothing, so the file set aside now still has the hash taken
    // before it.
    EXPECT_EQ(fileHash(books + QLatin1Char('/') + asideFiles().at(0)), damaged);
}

TEST_F(BookRecoveryTest, DamagedShadowCopyIsRefusedAndNothingIsMoved)
{
    twoSessions();
    overwrite(home, 0, QByteArray(16, '\0'));
    // Both files are spoiled alike. The shadow copy is examined after the user says yes and before
    // anything is moved, so the damaged book stays under its name.
    overwrite(shadowOf(home), 0, QByteArray(16, '\0'));
    const QByteArray damaged = fileHash(home);

    EXPECT_EQ(book->OpenBook(home, QString()), -1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, RecoverQuestion);
    EXPECT_EQ(boxes[1].text, errorText(QStringLiteral("01311"), QStringLiteral("不能打开账簿：文件损坏或者格式不对！")));
    EXPECT_EQ(fileHash(home), damaged);
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(BookRecoveryTest, RestoredCopyThatFailsAgainIsNotRestoredTwiceAndLosesNothing)
{
    const QString shadowDump = twoSessions();
    damageTablePage(home, QStringLiteral("TbHistory"), scratch);
    const QByteArray original = testenv::readAll(home);
    // The restored copy is sound, but this step makes its open fail, which leads to a second
    // failure right after the restore.
    TBook::Hooks().RunSchemaSteps = [](TBook &, bool &) { throw ELsError(QStringLiteral("step failed")); };

    EXPECT_EQ(book->OpenBook(home, QString()), -1);
    // One question and then the final text: a second question would mean that the same copy was
    // about to be restored again.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, RecoverQuestion);
    EXPECT_EQ(boxes[1].text, NoRecoveryText);
    EXPECT_FALSE(book->IsOpen());
    EXPECT_TRUE(book->FileName.isEmpty());
    // The closing box does not give the cause, so the log has to.
    EXPECT_TRUE(logText().contains(QStringLiteral("step failed")));
    // The book that was there is kept aside whole, and the shadow copy stays.
    ASSERT_EQ(asideFiles().size(), 1);
    EXPECT_EQ(withoutOpenMarks(testenv::readAll(books + QLatin1Char('/') + asideFiles().at(0))), withoutOpenMarks(original));
    EXPECT_EQ(dumpDatabase(shadowOf(home), scratch), shadowDump);
}

// A sound book whose open fails for another reason than damage (here a schema step) is never
// replaced by its older shadow copy: it says why and keeps every change, and opens once the cause
// is gone.
TEST_F(BookRecoveryTest, ASoundBookWhoseOpenFailsIsNeverReplacedByItsShadowCopy)
{
    const QString shadowDump = twoSessions();
    const QString bookDump = dumpDatabase(home, scratch);
    // If both dumps were equal, a replaced book could not be told from a kept one.
    ASSERT_NE(bookDump, shadowDump);
    TBook::Hooks().RunSchemaSteps = [](TBook &, bool &) { throw ELsError(QStringLiteral("step failed")); };

    // A shadow copy exists and the open fails, yet no question is asked, because the file itself
    // proves sound. The box gives the reason of the failed step instead.
    EXPECT_EQ(book->OpenBook(home, QString()), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, errorText(QStringLiteral("01314"), QStringLiteral("不能打开账簿：step failed")));
    EXPECT_FALSE(book->IsOpen());
    EXPECT_TRUE(asideFiles().isEmpty());
    EXPECT_EQ(dumpDatabase(home, scratch), bookDump);
    EXPECT_EQ(dumpDatabase(shadowOf(home), scratch), shadowDump);

    TBook::Hooks().RunSchemaSteps = nullptr;
    boxes.clear();
    ASSERT_EQ(checkAndOpen(home), 0);
    EXPECT_TRUE(boxes.empty());
    QList<THistoryItem> history;
    book->LoadHistory(history);
    // The second page is the one the shadow copy lacks, so finding it proves that the book is
    // still the original.
    EXPECT_EQ(history, pages({{"TFirstFm", 1}, {"TSecondFm", 2}}));
}

// A book that another program holds locked cannot be looked at: that is no sign of damage, and
// the book is never replaced while it cannot be looked at.
TEST_F(BookRecoveryTest, ABookThatCannotBeLookedAtIsNeverReplaced)
{
    const QString shadowDump = twoSessions();
    const QString bookDump = dumpDatabase(home, scratch);
    sqlite3 *holder = nullptr;
    // A separate connection through the plain SQLite interface plays the other program; the
    // fixture and TBook know nothing of it.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(home).constData(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // BEGIN EXCLUSIVE alone would still let others read a book in write-ahead mode. With the
    // exclusive locking mode they are shut out altogether.
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);

    EXPECT_EQ(book->OpenBook(home, QString()), -1);
    // Let go before the dumps are taken, since these have to read the book themselves.
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(holder);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(errorText(QStringLiteral("01314"), QStringLiteral("不能打开账簿："))))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(asideFiles().isEmpty());
    EXPECT_EQ(dumpDatabase(home, scratch), bookDump);
    EXPECT_EQ(dumpDatabase(shadowOf(home), scratch), shadowDump);
}

// ------------------------------------------------------------------------------------------------
// Password, history, names

class BookDataTest : public BookFixture
{
};

TEST_F(BookDataTest, SetPasswordStoresASaltedDigestThatTheNextCheckAsksFor)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_TRUE(book->SetPassword(QStringLiteral("新密码")));
    const QString digest = book->GetPassword();
    EXPECT_TRUE(digest.startsWith(QStringLiteral("PBKDF2-SHA256$")));
    // Guards against the password being written in clear beside or in place of its digest.
    EXPECT_FALSE(digest.contains(QStringLiteral("新密码")));
    EXPECT_TRUE(book->CheckPassword(QStringLiteral("新密码")));
    EXPECT_FALSE(book->CheckPassword(QStringLiteral("旧密码")));
    book->CloseBook();
    EXPECT_EQ(storedDigest(home), digest);

    QString hash;
    passwords = {QStringLiteral("新密码")};
    ASSERT_EQ(checkAndOpen(home), 0);
    EXPECT_EQ(prompted.size(), 1);

    // An empty password takes the protection away: the digest becomes empty and the next check
    // does not prompt.
    ASSERT_TRUE(book->SetPassword(QString()));
    EXPECT_TRUE(book->GetPassword().isEmpty());
    // Having no password is not the same as having an empty one: nothing matches, not even the
    // empty text.
    EXPECT_FALSE(book->CheckPassword(QString()));
    book->CloseBook();
    prompted.clear();
    EXPECT_EQ(book->CanOpenBook(home, hash), BookCheck::Accepted);
    EXPECT_TRUE(prompted.isEmpty());
}

TEST_F(BookDataTest, HistoryComesBackInTheOrderSavedAndASaveIsAllOrNothing)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    // A leftover entry shows that loading empties the list first and does not append to it.
    QList<THistoryItem> history{{QStringLiteral("stale"), 1}};
    EXPECT_EQ(book->LoadHistory(history), 0);
    EXPECT_TRUE(history.isEmpty());

    // Covers a zero, a negative number, a name with quotes and a name that occurs twice. A list
    // sorted by name or number, or stored once per name, would come back different.
    const auto saved = pages({{"TIncExpFm", 0}, {"TCashRegisterFm", 12}, {"TRpt\"Quoted\"Fm", -3}, {"TCashRegisterFm", 5}});
    book->SaveHistory(saved);
    EXPECT_EQ(book->LoadHistory(history), 4);
    EXPECT_EQ(history, saved);

    // The trigger refuses the second item after the first has gone in. Without a transaction
    // around the whole save the old list would be lost and half of the new one kept.
    settings->DBConnect()->GetConnection()->executeNative(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE INSERT ON TbHistory WHEN NEW.InnerNumber = 99 BEGIN SELECT RAISE(ABORT, 'no'); END;"));
    // The failure does not reach the caller as an exception, so the list read back is what shows
    // it.
    book->SaveHistory(pages({{"TFirstFm", 1}, {"TRefusedFm", 99}}));
    EXPECT_EQ(book->LoadHistory(history), 4);
    EXPECT_EQ(history, saved);

    // Saving an empty list is a valid save and clears the history.
    book->SaveHistory({});
    EXPECT_EQ(book->LoadHistory(history), 0);
}

TEST_F(BookDataTest, OperationsOnTheOpenBookRaiseWhenNoneIsOpen)
{
    QList<THistoryItem> history;
    // The book is never opened in this test, so each call must raise before it touches the
    // database.
    const std::vector<std::pair<const char *, std::function<void()>>> operations = {
        {"LoadHistory", [&] { book->LoadHistory(history); }},
        {"SaveHistory", [&] { book->SaveHistory(history); }},
        {"SetPassword", [&] { book->SetPassword(QStringLiteral("x")); }},
        {"CheckOpen", [&] { book->CheckOpen(); }},
    };
    for (const auto &[what, run] : operations) {
        SCOPED_TRACE(what);
        try {
            run();
            // Reached only when the call returned normally. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "no exception";
        } catch (const ELsError &e) {
            EXPECT_EQ(e.message, QStringLiteral("你必须首先打开一个账薄！"));
        }
    }
}

TEST_F(BookDataTest, ShadowCopyNameIsTheBooksNameWithoutExtensionBehindTilde)
{
    EXPECT_EQ(book->GetShadowFileName(QString()), QString());
    EXPECT_EQ(book->GetShadowFileName(QStringLiteral("/data/books/Home.ls4")), QStringLiteral("/data/books/~$Home"));
    // Only the last extension is dropped, so a dot inside the name stays: My.Family.ls4 becomes
    // ~$My.Family.
    EXPECT_EQ(book->GetShadowFileName(QStringLiteral("/data/My.Family.ls4")), QStringLiteral("/data/~$My.Family"));
    EXPECT_EQ(book->GetShadowFileName(QStringLiteral("/data/家庭账簿.ls4")), QStringLiteral("/data/~$家庭账簿"));
    ASSERT_EQ(checkAndOpen(home), 0);
    // An empty argument means the open book, which is why the same call gave an empty name at the
    // start, when none was open.
    EXPECT_EQ(book->GetShadowFileName(QString()), shadowOf(home));
}

TEST_F(BookDataTest, ReopenedConnectionRaisesTheChangeCounter)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    book->CloseConnection();
    EXPECT_FALSE(book->IsOpen());
    // Taken after the close, so the single step up counted below belongs to the reopening alone.
    const int before = DataChangeCount;
    book->ReopenConnection();
    EXPECT_TRUE(book->IsOpen());
    EXPECT_EQ(DataChangeCount, before + 1);
    book->ReopenConnection(); // already open: nothing
    EXPECT_EQ(DataChangeCount, before + 1);
}

TEST_F(BookDataTest, MissingFileCheckNamesTheFile)
{
    try {
        // Called on the class, so it needs no open book. The message gives the full path of the
        // missing file.
        TBook::CheckFileExists(books + QStringLiteral("/None.ls4"));
        ADD_FAILURE() << "no exception";
    } catch (const ELsError &e) {
        EXPECT_EQ(e.message, QStringLiteral("指定的文件 %1/None.ls4 不存在！").arg(books));
    }
    EXPECT_NO_THROW(TBook::CheckFileExists(home));
}

} // namespace
} // namespace book_test
} // namespace booktest
