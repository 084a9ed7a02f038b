/*
 * The tests here check reading, writing, deleting and spacing out the sections of INI files stored
 * as GBK text. Most of them put a whole file in place, make one or more calls, and compare the
 * complete text or bytes afterwards, so a stray change to a neighbouring line fails as well. Later
 * tests cover what reads may keep between calls: a change to the file must show in the next read,
 * however it was made. The last one makes the disk fail and checks both the default value and the
 * recorded reason, which is taken once before the failure to clear it.
 */
#include "Gbk.h"
#include "PrivateProfile.h"
#include "WinTestEnv.h"

#include "FailingReads.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace private_profile_test {

using namespace win;

namespace {

class PrivateProfile : public ::testing::Test
{
protected:
    QString file() const { return m_tmp.file(QStringLiteral("test.ini")); }
    // Replaces the whole file with GBK bytes. Tests that need bytes outside GBK write them with
    // testenv::writeAll instead, as text could not carry them.
    void put(const QString &text) { testenv::writeAll(file(), gbk::encode(text)); }
    QByteArray bytes() const { return testenv::readAll(file()); }
    QString text() const { return gbk::decode(bytes()); }

    ScopedUserFolders m_tmp;
};

} // namespace

TEST_F(PrivateProfile, ReadsTrimmedValuesWithoutQuotesAndTheFirstOfTwins)
{
    // Key stands here three times once case is ignored: twice in [A] and again in [a], which
    // counts as the same section. The first one, "some value", has to win.
    put(QStringLiteral("[A]\r\n  Key  =  some value  \r\nQuoted=\"  padded \"\r\nHalf=\"open\r\nEq=a=b\r\n"
                       "key=second\r\n[a]\r\nOther=1\r\nKey=third\r\n"));
    EXPECT_EQ(getPrivateProfileString(QStringLiteral("a"), QStringLiteral("KEY"), QStringLiteral("d"), file()),
              QStringLiteral("some value"));
    // Spaces outside the quotes are trimmed first, then a matching pair of quotes is dropped; the
    // spaces inside survive. A lone opening quote, as in Half, remains part of the value.
    EXPECT_EQ(getPrivateProfileString(QStringLiteral("A"), QStringLiteral("Quoted"), {}, file()),
              QStringLiteral("  padded "));
    EXPECT_EQ(getPrivateProfileString(QStringLiteral("A"), QStringLiteral("Half"), {}, file()), QStringLiteral("\"open"));
    // Only the first equals sign parts key from value, so "Eq=a=b" reads as "a=b".
    EXPECT_EQ(getPrivateProfileString(QStringLiteral("A"), QStringLiteral("Eq"), {}, file()), QStringLiteral("a=b"));
    // A key only in the section's second occurrence is still found.
    EXPECT_EQ(getPrivateProfileString(QStringLiteral("A"), QStringLiteral("Other"), {}, file()), QStringLiteral("1"));
    EXPECT_EQ(getPrivateProfileString(QStringLiteral("B"), QStringLiteral("Key"), QStringLiteral("d"), file()),
              QStringLiteral("d"));
    EXPECT_EQ(getPrivateProfileString(QStringLiteral("A"), QStringLiteral("Key"), QStringLiteral("d"),
                                      m_tmp.file(QStringLiteral("missing.ini"))),
              QStringLiteral("d"));
}

TEST_F(PrivateProfile, ReadsAreCutAtTheBuffer)
{
    put(QStringLiteral("[A]\r\nLong=") + QString(2000, QChar(u'账')) + QStringLiteral("\r\n"));
    // The limit counts characters, not GBK bytes, and one place goes to the closing zero: the
    // default buffer yields 1023 characters, and a size of 5 yields 4.
    EXPECT_EQ(getPrivateProfileString(QStringLiteral("A"), QStringLiteral("Long"), {}, file()).size(), 1023);
    EXPECT_EQ(getPrivateProfileString(QStringLiteral("A"), QStringLiteral("Long"), {}, file(), 5),
              QString(4, QChar(u'账')));
}

TEST_F(PrivateProfile, ANewKeyGoesAfterTheLastKeyOfItsSectionAndANewSectionAtTheEnd)
{
    // The last line has no line break on purpose: adding Three must first end "Two=2", or the two
    // would run together. The new key of [A] must land right after One, before the comment and
    // blank line that lead up to [B].
    put(QStringLiteral("[A]\r\nOne=1\r\n; about B\r\n\r\n[B]\r\nTwo=2"));
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("a"), QStringLiteral("新键"), QStringLiteral("值"), file()));
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("B"), QStringLiteral("Three"), QStringLiteral("3"), file()));
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("C"), QStringLiteral("Four"), QStringLiteral("4"), file()));
    EXPECT_EQ(text(), QStringLiteral("[A]\r\nOne=1\r\n新键=值\r\n; about B\r\n\r\n[B]\r\nTwo=2\r\nThree=3\r\n"
                                     "[C]\r\nFour=4\r\n"));
}

TEST_F(PrivateProfile, ReplacingAValueTouchesOnlyItsLine)
{
    // LF-only lines, odd spacing and a byte that is not GBK elsewhere in the file all stay as they are.
    const QByteArray before = QByteArrayLiteral("; \xff\xfe raw\n[A]\n  One = 1 \nTwo=2\r\n\n[B]\nOne=x\n");
    testenv::writeAll(file(), before);
    // The key is found as "one" but keeps the file's spelling, One. The old spacing of that line
    // goes, while its bare LF stays, and Two keeps its CRLF.
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("A"), QStringLiteral("one"), QStringLiteral("111"), file()));
    EXPECT_EQ(bytes(), QByteArrayLiteral("; \xff\xfe raw\n[A]\nOne=111\nTwo=2\r\n\n[B]\nOne=x\n"));
}

TEST_F(PrivateProfile, WritesCannotPlantLinesOrKeys)
{
    put(QStringLiteral("[A]\r\nOne=1\r\n"));
    // Each CR and each LF in a value turns into one space, so a CRLF leaves two: "x\r\n[B]"
    // becomes "x  [B]" and stays on the line of its key.
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("A"), QStringLiteral("One"), QStringLiteral("x\r\n[B]\r\nY=1"),
                                          file()));
    EXPECT_EQ(text(), QStringLiteral("[A]\r\nOne=x  [B]  Y=1\r\n"));
    // Names, unlike values, are refused instead of cleaned: a changed name would address another
    // key. Refused are a bracket or line break in the section, an equals sign or line break in the
    // key, and an empty name for either.
    for (const auto &[section, key] : {std::pair{QStringLiteral("A]\r\n[B"), QStringLiteral("K")},
                                       std::pair{QStringLiteral("A"), QStringLiteral("K=V")},
                                       std::pair{QStringLiteral("A"), QStringLiteral("K\nV")},
                                       std::pair{QStringLiteral("A"), QString()},
                                       std::pair{QString(), QStringLiteral("K")}}) {
        EXPECT_FALSE(writePrivateProfileString(section, key, QStringLiteral("1"), file()));
    }
    EXPECT_EQ(text(), QStringLiteral("[A]\r\nOne=x  [B]  Y=1\r\n"));
}

TEST_F(PrivateProfile, SeveralKeysInOneWriteGiveTheFileOfOneWriteEach)
{
    const QString start = QStringLiteral("[A]\r\nOne=1\r\n; about B\r\n\r\n[B]\r\nTwo=2");
    // The list mixes the cases where a joint write could differ from single ones: a key that [B]
    // already has in other case, a value with line breaks, a null value, and "three", which
    // repeats the earlier "Three" and so must find the line just added.
    const QList<QPair<QString, QString>> values = {{QStringLiteral("two"), QStringLiteral("二")},
                                                   {QStringLiteral("Three"), QStringLiteral("3\r\n[C]")},
                                                   {QStringLiteral("Four"), QString()},
                                                   {QStringLiteral("three"), QStringLiteral("again")}};
    // "b" matches the existing [B], whereas "New" has to be created, so both the changing and the
    // adding of a section are compared.
    for (const QString &section : {QStringLiteral("b"), QStringLiteral("New")}) {
        SCOPED_TRACE(section.toStdString());
        put(start);
        for (const auto &[key, value] : values)
            ASSERT_TRUE(writePrivateProfileString(section, key, value, file()));
        const QByteArray oneEach = bytes();
        put(start);
        ASSERT_TRUE(writePrivateProfileStrings(section, values, file()));
        EXPECT_EQ(bytes(), oneEach);
    }
    // A refused key name writes none of them.
    put(start);
    // The good key comes first in the list, so this also shows that nothing is written before the
    // bad name is noticed.
    EXPECT_FALSE(writePrivateProfileStrings(QStringLiteral("A"), {{QStringLiteral("Ok"), QStringLiteral("1")},
                                                                  {QStringLiteral("K=V"), QStringLiteral("1")}},
                                            file()));
    EXPECT_EQ(text(), start);
}

TEST_F(PrivateProfile, DeletingKeysAndSectionsKeepsTheRest)
{
    put(QStringLiteral("; head\r\n[A]\r\nOne=1\r\n; note\r\nTwo=2\r\n\r\n[B]\r\nOne=1\r\n[A]\r\nOne=again\r\n"));
    // A delete removes the key from both [A] sections. Were only the first taken, a later read
    // would find "again" in the second one and the key would seem to come back.
    ASSERT_TRUE(deletePrivateProfileKey(QStringLiteral("a"), QStringLiteral("ONE"), file()));
    EXPECT_EQ(text(), QStringLiteral("; head\r\n[A]\r\n; note\r\nTwo=2\r\n\r\n[B]\r\nOne=1\r\n[A]\r\n"));
    // Both [A] sections go, each with its comments and blank lines up to the next header. The
    // comment above the first header belongs to no section and stays.
    ASSERT_TRUE(deletePrivateProfileSection(QStringLiteral("A"), file()));
    EXPECT_EQ(text(), QStringLiteral("; head\r\n[B]\r\nOne=1\r\n"));
    // Deleting what is not there counts as success, and a missing file must not be created by it.
    EXPECT_TRUE(deletePrivateProfileKey(QStringLiteral("Z"), QStringLiteral("One"), file()));
    EXPECT_TRUE(deletePrivateProfileSection(QStringLiteral("Z"), m_tmp.file(QStringLiteral("missing.ini"))));
    EXPECT_FALSE(QFile::exists(m_tmp.file(QStringLiteral("missing.ini"))));
}

TEST_F(PrivateProfile, SectionLinesLeaveCommentsOutAndStopAtTheBuffer)
{
    put(QStringLiteral("[A]\r\n;c=1\r\n k = v \r\nplain line\r\n名=张三\r\n[B]\r\nx=1\r\n"));
    // The spaces around the key and the value go, and "plain line" is left out because it has no
    // equals sign.
    EXPECT_EQ(getPrivateProfileSection(QStringLiteral("a"), file()), QStringList({"k=v", QStringLiteral("名=张三")}));
    // Of 9 bytes, "k=v" takes 4 with its zero and the final zero one more: the next line gets 3 bytes
    // and its zero. 8 bytes leave it 2: a double-byte character is never split.
    EXPECT_EQ(getPrivateProfileSection(QStringLiteral("A"), file(), 9), QStringList({"k=v", QStringLiteral("名=")}));
    EXPECT_EQ(getPrivateProfileSection(QStringLiteral("A"), file(), 8), QStringList({"k=v", QStringLiteral("名")}));
    // After "k=v" and the final zero, 7 bytes leave 2: one for text and one for the line's zero.
    // The first character needs two, so the line is dropped entirely instead of appearing as an
    // empty entry.
    EXPECT_EQ(getPrivateProfileSection(QStringLiteral("A"), file(), 7), QStringList({"k=v"}));
    EXPECT_TRUE(getPrivateProfileSection(QStringLiteral("C"), file()).isEmpty());
}

TEST_F(PrivateProfile, AFileWithoutWritePermissionIsLeftAlone)
{
    put(QStringLiteral("[A]\r\nOne=1\r\n"));
    const QByteArray before = bytes();
    // Only the file loses its write permission, not its folder. A write that swapped in a new file
    // could still succeed there, so the refusal has to follow from the file's own permissions.
    QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    EXPECT_FALSE(writePrivateProfileString(QStringLiteral("A"), QStringLiteral("One"), QStringLiteral("2"), file()));
    EXPECT_FALSE(writePrivateProfileString(QStringLiteral("New"), QStringLiteral("K"), QStringLiteral("2"), file()));
    EXPECT_FALSE(deletePrivateProfileKey(QStringLiteral("A"), QStringLiteral("One"), file()));
    EXPECT_FALSE(deletePrivateProfileSection(QStringLiteral("A"), file()));
    EXPECT_EQ(bytes(), before);
}

TEST_F(PrivateProfile, AWriteKeepsTheFilesPermissions)
{
    put(QStringLiteral("[A]\r\nOne=1\r\n"));
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile::setPermissions(file(), mode);
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("A"), QStringLiteral("One"), QStringLiteral("2"), file()));
    // QFile::permissions also reports what the current user may do, in separate flags. The mask
    // leaves owner, group and others, which are the ones set above.
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                     | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                     | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(file()) & all, mode);
}

TEST_F(PrivateProfile, SeparatingSectionsAddsOnlyTheBlankLines)
{
    // [B] and [D] follow a key and a comment directly and get a blank line each. [A] opens the
    // file and [C] already has one, so both stay, as does the indented [E].
    const QByteArray before = QByteArrayLiteral("[A]\r\nOne=1\r\n[B]\r\n\r\n[C]\r\n; c\r\n[D]\nx=1\n  [E]\n");
    testenv::writeAll(file(), before);
    EXPECT_EQ(separatePrivateProfileSections(file()), SeparateResult::Rewritten);
    EXPECT_EQ(bytes(), QByteArrayLiteral("[A]\r\nOne=1\r\n\r\n[B]\r\n\r\n[C]\r\n; c\r\n\r\n[D]\nx=1\n  [E]\n"));
    // A second pass finds nothing to add and must say so, which keeps repeated calls from piling
    // up blank lines.
    EXPECT_EQ(separatePrivateProfileSections(file()), SeparateResult::Unchanged);
    EXPECT_EQ(separatePrivateProfileSections(m_tmp.file(QStringLiteral("missing.ini"))), SeparateResult::NoFile);
}
TEST_F(PrivateProfile, ReadsSeeEveryChangeOfTheFileMadeAfterTheyRead)
{
    const QString section = QStringLiteral("A");
    const QString key = QStringLiteral("K");
    const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
    // Sets the file's modification time back to the same moment of the past.
    auto backdate = [](const QString &name, const QDateTime &when) {
        QFile f(name);
        // An ASSERT in here leaves only the lambda, not the test; the failure is still recorded.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    };
    struct Case
    {
        const char *change;
        std::function<void()> apply;
        QString value; // what the key reads afterwards
        QStringList lines;
    };
    const QString other = m_tmp.file(QStringLiteral("other.ini"));
    const Case cases[] = {
        // Same size, same modification time: only the change time tells.
        {"rewritten in place, time set back",
         [&] {
             put(QStringLiteral("[A]\r\nK=2\r\n"));
             backdate(file(), past);
         },
         QStringLiteral("2"), {QStringLiteral("K=2")}},
        // Same size, same times of the file's own: another file renamed over it.
        {"replaced by a renamed file",
         [&] {
             testenv::writeAll(other, gbk::encode(QStringLiteral("[A]\r\nK=3\r\n")));
             backdate(other, past);
             // QFile::rename does not overwrite an existing file, so the old one has to go first.
             QFile::remove(file());
             ASSERT_TRUE(QFile::rename(other, file()));
         },
         QStringLiteral("3"), {QStringLiteral("K=3")}},
        {"rewritten at once, twice", [&] { put(QStringLiteral("[A]\r\nK=4\r\n")); put(QStringLiteral("[A]\r\nK=5\r\n")); },
         QStringLiteral("5"), {QStringLiteral("K=5")}},
        {"written through this unit",
         [&] { ASSERT_TRUE(writePrivateProfileString(section, QStringLiteral("L"), QStringLiteral("6"), file())); },
         QStringLiteral("1"), {QStringLiteral("K=1"), QStringLiteral("L=6")}},
        {"removed", [&] { QFile::remove(file()); }, QStringLiteral("gone"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        // Every case starts from the same content and the same old time, so none depends on what
        // the one before it left behind, not even on a removed file.
        put(QStringLiteral("[A]\r\nK=1\r\n"));
        backdate(file(), past);
        // Read twice, so that the second read may use what the first kept.
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(getPrivateProfileString(section, key, QStringLiteral("gone"), file()), QStringLiteral("1"));
            ASSERT_EQ(getPrivateProfileSection(section, file()), QStringList({QStringLiteral("K=1")}));
        }
        c.apply();
        // Both ways of reading are checked after the change, since both were used before it and
        // either could answer from something kept.
        EXPECT_EQ(getPrivateProfileString(section, key, QStringLiteral("gone"), file()), c.value);
        EXPECT_EQ(getPrivateProfileSection(section, file()), c.lines);
    }
}

} // namespace private_profile_test

namespace private_profile_test {
namespace {

// The report settings beside a book on a disk that can no longer read them: the page gets its
// defaults, and the reason kept for the log is the disk's, with the file, its folder and what to do.
TEST_F(PrivateProfile, ASettingsFileBesideABookTheDiskCannotReadGivesTheDisksReason)
{
    const QString book = m_tmp.file(QStringLiteral("Home.ls4"));
    testenv::writeAll(book, QByteArray(4096, 'b'));
    QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
    const QString settings = book + QStringLiteral(".RPTSet");
    ASSERT_TRUE(writePrivateProfileString(QStringLiteral("TRptIncExpFm"), QStringLiteral("GroupByObj"), QStringLiteral("1"), settings, book));
    // Empties the stored reason, so that the one taken further down can only come from the failing
    // read.
    takeProfileRefusal();
    {
        testenv::FailingReads broken(settings);
        EXPECT_EQ(getPrivateProfileString(QStringLiteral("TRptIncExpFm"), QStringLiteral("GroupByObj"), QStringLiteral("d"),
                                          settings, 1024, book),
                  QStringLiteral("d"));
        // Shows that the read really reached the failing file; the default alone would not tell a
        // disk error from a key that was not found.
        EXPECT_GT(broken.failed(), 0);
    }
    const QString native = QDir::toNativeSeparators(settings);
    EXPECT_EQ(takeProfileRefusal(),
              QStringLiteral("账簿旁的文件 %1 无法读取：磁盘读写错误：文件 %2（文件夹 %3）读写出错，请检查这个磁盘是否有故障")
                  .arg(settings, native, QDir::toNativeSeparators(QFileInfo(settings).absolutePath())));
    // With reads working again the stored value comes back: the failure was not remembered as a
    // missing key, and the file was not altered by it.
    EXPECT_EQ(getPrivateProfileString(QStringLiteral("TRptIncExpFm"), QStringLiteral("GroupByObj"), QStringLiteral("d"), settings, 1024, book),
              QStringLiteral("1"));
}

} // namespace
} // namespace private_profile_test
