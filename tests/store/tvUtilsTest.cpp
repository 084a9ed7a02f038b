/*
 * Exercises the tvUtils helpers with GoogleTest: message boxes and key posting, GBK-aware cutting,
 * text and Base64 routines, paths, dates, numbers, colours and file deletion. The interface calls
 * go through process-wide hooks, so the fixtures save the current hook, install a recorder or
 * none, and put the old one back afterwards. BoxRecorder collects what would have been shown and
 * returns a chosen button; NoHook covers the fallback, where the text lands in a log file inside a
 * temporary folder. The remaining tests mostly compare results with literal values, except that
 * SafeCopy is also run over many cuts and compared with a slower model. File tests work in
 * temporary folders and create what they delete.
 */
#include "tvUtils.h"

#include "ErrProcess.h"
#include "Gbk.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace tv_utils_test {

namespace {

// One recorded call of the hook. The flags start at -1 so that an entry which was never filled in
// does not look like a box with flags 0.
struct ShownBox
{
    QString text;
    QString caption;
    int flags = -1;
};

// Replaces the message box hook with a recorder that answers with a fixed button.
class BoxRecorder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = GetMessageBoxHook();
        // The lambda holds a pointer to the fixture, so it must not stay installed after the
        // fixture is gone; TearDown takes it out. It reads the answer at the time of the call,
        // which lets a test change the button between two questions.
        SetMessageBoxHook([this](const QString &text, const QString &caption, int flags) {
            boxes.push_back({text, caption, flags});
            return answer;
        });
    }
    void TearDown() override { SetMessageBoxHook(m_previous); }

    // Entries are in call order, and the tests rely on that when they index them. Questions and
    // plain notices share this one list.
    std::vector<ShownBox> boxes;
    int answer = IDOK;

private:
    MessageBoxHook m_previous;
};

// The error log in a folder of the test's own, and no message box hook.
class NoHook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hook is shared by the whole process, so the old one is kept even though this fixture
        // wants none. Without that, later tests would run with whatever this one left behind.
        m_previous = GetMessageBoxHook();
        SetMessageBoxHook({});
        TErrProcess::SetLogFolder(folder.path());
    }
    void TearDown() override
    {
        // The log folder is reset here, while the temporary folder still exists: the folder member
        // is destroyed only after TearDown, and the log must not keep pointing at it.
        TErrProcess::SetLogFolder({});
        SetMessageBoxHook(m_previous);
    }
    // The log is written in GBK, so the raw bytes are decoded before they are compared with
    // Unicode literals.
    QString log() const { return gbk::decode(testenv::readAll(folder.file(QStringLiteral("Ls4Log.txt")))); }

    testenv::TempFolder folder;

private:
    MessageBoxHook m_previous;
};

} // namespace

// ---- message boxes ----

TEST_F(BoxRecorder, ErrorBoxPutsTheNumberAboveTheText)
{
    ShowErrorBox(QStringLiteral("账簿无法打开"), QStringLiteral("E_01201"), QString(), MB_ICONERROR);
    // The prefix is matched without regard to case: e_00042 loses its e_ just as E_01201 loses its
    // E_. A caption that is given replaces the product title.
    ShowErrorBox(QStringLiteral("T"), QStringLiteral("e_00042"), QStringLiteral("导入"), MB_ICONERROR);
    ShowErrorBox(QStringLiteral("T"), QStringLiteral("X9E_7E_8"), QString(), MB_ICONWARNING); // only the first goes
    ShowErrorBox(QStringLiteral("只有正文"), QString(), QString(), MB_ICONERROR);

    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("错误编号：01201\r\r账簿无法打开"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Tovrin Larkspend Brellan版"));
    EXPECT_EQ(boxes[0].flags, MB_ICONERROR);
    EXPECT_EQ(boxes[1].text, QStringLiteral("错误编号：00042\r\rT"));
    EXPECT_EQ(boxes[1].caption, QStringLiteral("导入"));
    // The prefix is removed wherever it first occurs, not only at the front: X9E_7E_8 loses the E_
    // after X9, which leaves X9 and 7E_8 joined as X97E_8.
    EXPECT_EQ(boxes[2].text, QStringLiteral("错误编号：X97E_8\r\rT"));
    EXPECT_EQ(boxes[2].flags, MB_ICONWARNING);
    // With an empty number the heading is left out completely, including its two line breaks.
    EXPECT_EQ(boxes[3].text, QStringLiteral("只有正文"));
}

TEST_F(BoxRecorder, QuestionsUseTheirButtonsAndAnswer)
{
    answer = IDYES;
    EXPECT_TRUE(AskYesNo(QStringLiteral("删除吗？")));
    answer = IDNO;
    EXPECT_FALSE(AskYesNo(QStringLiteral("删除吗？"), QStringLiteral("确认")));
    answer = IDOK;
    EXPECT_TRUE(AskOkCancel(QStringLiteral("继续吗？")));
    answer = IDCANCEL;
    EXPECT_FALSE(AskOkCancel(QStringLiteral("继续吗？")));
    ShowMsgBox(QStringLiteral("提示"));

    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].flags, MB_ICONQUESTION | MB_YESNO);
    // No caption was passed for this question, so the product title stands in for it.
    EXPECT_EQ(boxes[0].caption, ProductTitle());
    EXPECT_EQ(boxes[1].caption, QStringLiteral("确认"));
    EXPECT_EQ(boxes[2].flags, MB_ICONQUESTION | MB_OKCANCEL);
    EXPECT_EQ(boxes[4].flags, MB_ICONWARNING);
    EXPECT_EQ(boxes[4].text, QStringLiteral("提示"));
}

TEST_F(NoHook, WithoutWindowsBoxesAreLoggedAndQuestionsTakeTheSafeAnswer)
{
    // Nobody can answer without a hook, so a question must come back as a refusal; otherwise an
    // unattended run would overwrite the file.
    EXPECT_FALSE(AskYesNo(QStringLiteral("覆盖文件吗？")));
    EXPECT_FALSE(AskOkCancel(QStringLiteral("继续吗？")));
    // The fallback depends on the buttons offered: with a Cancel button it is IDCANCEL, while a
    // box with only OK can only be acknowledged and gives IDOK.
    EXPECT_EQ(AppMessageBox(QStringLiteral("x"), QString(), MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(AppMessageBox(QStringLiteral("x"), QString(), MB_OK), IDOK);
    ShowErrorBox(QStringLiteral("出错了"), QStringLiteral("E_01201"), QString(), MB_ICONERROR);

    const QString text = log();
    // A record holds the caption, a colon and blank, then the text, and ends in CR LF. Matching
    // through the CR LF proves that nothing follows the question.
    EXPECT_TRUE(text.contains(QStringLiteral("错误信息：Tovrin Larkspend Brellan版: 覆盖文件吗？\r\n")));
    // The box's line breaks stay inside the record's one line, written as escapes.
    EXPECT_TRUE(text.contains(QStringLiteral("错误编号：01201\\r\\r出错了\r\n")));
}

TEST(KeyDown, GoesThroughTheHookOnlyWhenThereIsOne)
{
    const KeyDownHook previous = GetKeyDownHook();
    QObject target;
    std::vector<std::pair<QObject *, int>> posted;
    SetKeyDownHook({});
    PostKeyDown(&target, Qt::Key_Return); // nothing to post with: no effect, no crash
    SetKeyDownHook([&](QObject *o, int key) { posted.emplace_back(o, key); });
    PostKeyDown(&target, Qt::Key_Return);
    // A null target is dropped even though a hook is installed, which is why only one entry is
    // expected below.
    PostKeyDown(nullptr, Qt::Key_Return);
    // The recorder refers to a local vector, so it has to be removed before the test returns. The
    // old hook goes back before the ASSERT, because a failing ASSERT leaves the function at once
    // and would skip the restore.
    SetKeyDownHook(previous);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, &target);
    EXPECT_EQ(posted[0].second, int(Qt::Key_Return));
}

// ---- SafeCopy ----

namespace {

// The longest run of whole characters starting at byte 1 that fits in Count GBK bytes, trailing
// blanks removed; measured one character at a time.
QString expectedPrefix(const QString &text, int count)
{
    QString result;
    int bytes = 0;
    // This walks UTF-16 units, so it suits only texts without surrogate pairs; the broken and
    // whole pairs have a test of their own below.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int length = gbk::byteLength(text.mid(i, 1));
        if (bytes + length > count)
            break;
        bytes += length;
        result += text[i];
    }
    // Blanks are removed after the cut, so they still use up their share of the count: "abc  " cut
    // to 4 bytes takes "abc " and yields "abc", never anything from further on.
    while (!result.isEmpty() && result.back() == QLatin1Char(' '))
        result.chop(1);
    return result;
}

} // namespace

TEST(SafeCopy, NeverSplitsACharacterAtAnyCut)
{
    // 理 is C0 ED: its trail byte lies in the lead range, so lead bytes must be found from the start.
    const QStringList texts = {QStringLiteral("Larkspend books"), QStringLiteral("家庭理财账簿"),
                               QStringLiteral("a家b庭 理c财d"), QStringLiteral("理理理a理"),
                               QStringLiteral("工资 2008年10月  "), QStringLiteral("€5 理财")};
    for (const QString &text : texts) {
        const QByteArray bytes = gbk::encode(text);
        // The counts run from nothing to two bytes beyond the end, so empty results, every split
        // inside a character and an oversized request are all covered. For 家庭理财账簿 a count of 3
        // must give 家 alone, since the third byte is only half of 庭.
        for (int count = 0; count <= bytes.size() + 2; ++count) {
            const QString cut = SafeCopy(text, 1, count);
            SCOPED_TRACE(QStringLiteral("%1 / %2 -> %3").arg(text).arg(count).arg(cut).toStdString());
            const QByteArray cutBytes = gbk::encode(cut);
            EXPECT_TRUE(text.startsWith(cut));
            EXPECT_TRUE(bytes.startsWith(cutBytes));
            EXPECT_LE(cutBytes.size(), count);
            // The checks above would also accept a result that is too short, even an empty one;
            // this comparison demands the longest prefix that fits.
            EXPECT_EQ(cut, expectedPrefix(text, count));
        }
        // Any start: the result is whole characters of the text that lie inside the bytes asked for.
        for (int from = 1; from <= bytes.size() + 1; ++from) {
            for (int count = 1; count <= bytes.size(); ++count) {
                const QString cut = SafeCopy(text, from, count);
                SCOPED_TRACE(QStringLiteral("%1 / %2,%3 -> %4").arg(text).arg(from).arg(count).arg(cut).toStdString());
                const QByteArray cutBytes = gbk::encode(cut);
                EXPECT_LE(cutBytes.size(), count);
                if (!cut.isEmpty()) {
                    EXPECT_TRUE(text.contains(cut));
                    // The start is 1-based, so the first byte asked for is at offset from - 1. For
                    // 家庭理财 with start 2 and count 4 the window is offsets 1 to 4; 庭 is found at
                    // offset 2 and ends at 4, within the limit of 5. The halves of 家 and 理 at
                    // either edge are dropped.
                    const auto at = bytes.indexOf(cutBytes, from - 1);
                    EXPECT_GE(at, from - 1);
                    EXPECT_LE(at + cutBytes.size(), from - 1 + count);
                }
            }
        }
    }
}

TEST(SafeCopy, DropsTheLeadByteAtTheCutAndTrailingBlanks)
{
    // Bytes 20 and 21 are one character: 19 bytes remain.
    const QString text = QStringLiteral("abcdefghijklmnopqrs家庭");
    EXPECT_EQ(SafeCopy(text, 1, 20), QStringLiteral("abcdefghijklmnopqrs"));
    EXPECT_EQ(SafeCopy(text, 1, 21), QStringLiteral("abcdefghijklmnopqrs家"));
    EXPECT_EQ(SafeCopy(QStringLiteral("abc  "), 1, 10), QStringLiteral("abc"));
    EXPECT_EQ(SafeCopy(QStringLiteral("家庭"), 1, 4), QStringLiteral("家庭")); // ends exactly at the cut
    EXPECT_EQ(SafeCopy(QStringLiteral("家庭理财"), 3, 4), QStringLiteral("庭理"));
    // Starting on a trail byte skips the broken character rather than return half of it.
    EXPECT_EQ(SafeCopy(QStringLiteral("家庭理财"), 2, 4), QStringLiteral("庭"));
    EXPECT_EQ(SafeCopy(QString(), 1, 5), QString());
    EXPECT_EQ(SafeCopy(QStringLiteral("abc"), 1, 0), QString());
    EXPECT_EQ(SafeCopy(QStringLiteral("abc"), 9, 3), QString());
}

TEST(SafeCopy, ABrokenSurrogateStillCountsItsOwnByte)
{
    // Pasted text can hold a lone high surrogate: it is one '?' byte and must not swallow the
    // character after it, or the cut overruns the column.
    const QString text = QChar(0xD800) + QStringLiteral("Ab家c");
    const QByteArray bytes = gbk::encode(text);
    // One byte for the lone surrogate, one each for A, b and c, and two for 家 make 6.
    ASSERT_EQ(bytes.size(), 6);
    for (int count = 0; count <= bytes.size(); ++count) {
        const QString cut = SafeCopy(text, 1, count);
        SCOPED_TRACE(count);
        EXPECT_TRUE(text.startsWith(cut));
        EXPECT_LE(gbk::encode(cut).size(), count);
    }
    EXPECT_EQ(SafeCopy(text, 1, 2), text.left(2));
    // The first three units take 3 bytes and 家 would bring that to 5, so a cut at 4 stops before
    // it.
    EXPECT_EQ(SafeCopy(text, 1, 4), text.left(3));
    // A whole pair is one character (one '?' byte).
    const QString emoji = QStringLiteral("a\U0001F600b");
    // Bytes and units differ here: 'a' and the pair cost 2 bytes but occupy 1 + 2 = 3 UTF-16
    // units, hence left(3).
    EXPECT_EQ(SafeCopy(emoji, 1, 2), emoji.left(3));
}

// ---- text ----

TEST(TextRoutines, EscapeQuotesDoublesEveryQuote)
{
    // Each double quote becomes two, independently of its neighbours, and single quotes stay as
    // they are. In the NUL case at the end, the literal is closed, joined with &chr(0)& and opened
    // again; the quote that follows is then doubled, which gives three quotes in a row before the
    // b.
    EXPECT_EQ(EscapeQuotes(QStringLiteral("他说\"好\"")), QStringLiteral("他说\"\"好\"\""));
    EXPECT_EQ(EscapeQuotes(QStringLiteral("\"")), QStringLiteral("\"\""));
    EXPECT_EQ(EscapeQuotes(QStringLiteral("a\"\"b")), QStringLiteral("a\"\"\"\"b"));
    EXPECT_EQ(EscapeQuotes(QStringLiteral("it's")), QStringLiteral("it's"));
    EXPECT_EQ(EscapeQuotes(QString()), QString());
    // A NUL would end the C string the SQL passes through: it is joined in as Chr(0).
    EXPECT_EQ(EscapeQuotes(QStringLiteral("a") + QChar(0) + QStringLiteral("\"b")),
              QStringLiteral("a\"&chr(0)&\"\"\"b"));
}

TEST(TextRoutines, LastCharPosCountsFromTheEnd)
{
    // Positions are 1-based and the last argument picks the match counted from the end: the signs
    // stand at 2 and 4, so 1 gives 4, 2 gives 2, and a third match does not exist and gives 0.
    EXPECT_EQ(LastCharPos(QStringLiteral("a<b<c"), QLatin1Char('<'), 1), 4);
    EXPECT_EQ(LastCharPos(QStringLiteral("a<b<c"), QLatin1Char('<'), 2), 2);
    EXPECT_EQ(LastCharPos(QStringLiteral("a<b<c"), QLatin1Char('<'), 3), 0);
    // Positions count characters, not GBK bytes; in bytes the sign would be the fifth.
    EXPECT_EQ(LastCharPos(QStringLiteral("利率<br>"), QLatin1Char('<'), 1), 3);
    EXPECT_EQ(LastCharPos(QString(), QLatin1Char('$'), 1), 0);
}

TEST(TextRoutines, SplitTextSkipsLeadingWhiteSpaceAndEmptyItems)
{
    QStringList list = {QStringLiteral("kept")};
    // Items are appended to what the list already holds, and the result counts only the new ones:
    // 4 here, though the list ends with 5. Line breaks separate items as well as the comma does,
    // and the blank after d survives because only leading white space is skipped.
    EXPECT_EQ(SplitText(QStringLiteral(","), QStringLiteral(" a, b,,c\r\n\td ,"), list), 4);
    EXPECT_EQ(list, (QStringList{QStringLiteral("kept"), QStringLiteral("a"), QStringLiteral("b"),
                                 QStringLiteral("c"), QStringLiteral("d ")}));
    QStringList fields;
    // Each character of the first argument is a separator by itself, so a semicolon and a comma
    // both split this line.
    EXPECT_EQ(SplitText(QStringLiteral(",;"), QStringLiteral("600001;浦发,10.5"), fields), 3);
    EXPECT_EQ(fields.last(), QStringLiteral("10.5"));
    QStringList none;
    EXPECT_EQ(SplitText(QStringLiteral(","), QStringLiteral(" , ,"), none), 0);
    EXPECT_TRUE(none.isEmpty());
}

TEST(TextRoutines, SmallHelpers)
{
    EXPECT_EQ(StripCommas(QStringLiteral("1,234,567.89")), QStringLiteral("1234567.89"));
    EXPECT_TRUE(TextEquals(QStringLiteral("Larkspend.INI"), QStringLiteral("larkspend.ini")));
    EXPECT_FALSE(TextEquals(QStringLiteral("账簿"), QStringLiteral("账本")));
    EXPECT_EQ(IfThenInt(true, 1, 2), 1);
    EXPECT_EQ(IfThenStr(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
    EXPECT_EQ(IfThenDouble(false, 1.5, 2.5), 2.5);
    EXPECT_EQ(IfThenExtended(true, 1.5L, 2.5L), 1.5L);
}

TEST(TextRoutines, ListLookupsByIdAndByText)
{
    const QStringList names = {QStringLiteral("爸爸"), QStringLiteral("Mom"), QStringLiteral("孩子")};
    const QList<qintptr> ids = {3, 7, 9};
    // The two lists run in parallel: the id at an index belongs to the name at the same index. An
    // unknown id gives an empty string and an unknown name gives 0, which a caller cannot tell
    // from an item whose id is 0. Names are matched without regard to case.
    EXPECT_EQ(FindStringByObject(names, ids, 7), QStringLiteral("Mom"));
    EXPECT_EQ(FindStringByObject(names, ids, 4), QString());
    EXPECT_EQ(FindObjectByString(names, ids, QStringLiteral("孩子")), 9);
    EXPECT_EQ(FindObjectByString(names, ids, QStringLiteral("mom")), 7);
    EXPECT_EQ(FindObjectByString(names, ids, QStringLiteral("外婆")), 0);
}

// ---- Base64 ----

TEST(Base64, EncodesStandardVectors)
{
    // Three bytes fill one group of four characters; two bytes leave one padding sign and a single
    // byte leaves two.
    EXPECT_EQ(Base64Encode(QByteArray("Man"), false), QStringLiteral("TWFu"));
    EXPECT_EQ(Base64Encode(QByteArray("Ma"), false), QStringLiteral("TWE="));
    EXPECT_EQ(Base64Encode(QByteArray("M"), false), QStringLiteral("TQ=="));
    EXPECT_EQ(Base64Encode(QByteArray(), true), QString());
    // The text form encodes the GBK bytes: 家 = BC D2.
    EXPECT_EQ(Base64Encode(QStringLiteral("家"), false), QStringLiteral("vNI="));
}

TEST(Base64, WrapsAfterEvery76CharactersOfFullGroups)
{
    const QByteArray line(57, 'x'); // 19 groups = 76 characters
    const QString one = Base64Encode(line, true);
    EXPECT_EQ(one.size(), 78);
    EXPECT_TRUE(one.endsWith(QLatin1String("\r\n"))); // even with nothing after it
    EXPECT_EQ(one.left(76), Base64Encode(line, false));

    // 57 + 57 + 2 bytes give two full lines, each with its break, and then one padded group.
    const QString more = Base64Encode(line + line + QByteArray("ab"), true);
    EXPECT_EQ(more, one + one + QStringLiteral("YWI=")); // the last group never ends in CR LF
    EXPECT_FALSE(Base64Encode(line + line, false).contains(QLatin1Char('\r')));
}

TEST(Base64, DecodeSkipsBreaksBetweenGroupsButNotInsideOne)
{
    // Padding may close a group anywhere in the text as long as the group is complete; white space
    // before, between and after groups is passed over.
    EXPECT_EQ(Base64DecodeBytes(QStringLiteral("TWFu\r\nTWE=")), QByteArray("ManMa"));
    EXPECT_EQ(Base64DecodeBytes(QStringLiteral("  TQ==\n")), QByteArray("M"));
    EXPECT_NE(Base64DecodeBytes(QStringLiteral("TW\r\nFu")), QByteArray("Man"));
    EXPECT_EQ(Base64DecodeBytes(QStringLiteral("TWFuTW")), QByteArray("Man")); // a short tail is dropped

    QByteArray all;
    // 37 is odd, so the first 256 steps hit every byte value once, zero included. The 300 bytes
    // become 400 characters, enough for five line breaks that the decoder must skip.
    for (int i = 0; i < 300; ++i)
        all += static_cast<char>(i * 37 % 256);
    EXPECT_EQ(Base64DecodeBytes(Base64Encode(all, true)), all);
    EXPECT_EQ(Base64Decode(Base64Encode(QStringLiteral("家庭理财 Larkspend"), true)), QStringLiteral("家庭理财 Larkspend"));
}

// ---- paths ----

TEST(Paths, ShortenPathKeepsTheStartAndTheLastFolders)
{
    const QString path40 = QStringLiteral("/home/zhang/Larkspend/books/family.ls4xx");
    ASSERT_EQ(path40.size(), 40);
    EXPECT_EQ(ShortenPath(path40, 50), path40);

    const QString path80 = QStringLiteral("/srv/") + QString(59, QLatin1Char('x')) + QStringLiteral("/2008/family.ls4");
    ASSERT_EQ(path80.size(), 80);
    // The tail /2008/family.ls4 takes 16 of the 50 characters and the dots 3, which leaves 31 for
    // the start: /srv/ and 26 times x.
    const QString shortened = ShortenPath(path80, 50);
    EXPECT_EQ(shortened.size(), 50);
    EXPECT_EQ(shortened, QStringLiteral("/srv/") + QString(26, QLatin1Char('x')) + QStringLiteral("...") +
                             QStringLiteral("/2008/family.ls4"));

    // A last name longer than MaxLen - 8 keeps as much of the end as fits.
    const QString longName = QStringLiteral("/srv/") + QString(75, QLatin1Char('y'));
    const QString cut = ShortenPath(longName, 50);
    EXPECT_EQ(cut.size(), 50);
    EXPECT_EQ(cut, QStringLiteral("/sr...") + QString(44, QLatin1Char('y')));

    // Below 7 there is no shortening and the path comes back whole, longer than the limit asked
    // for; 7 is the smallest limit that is honoured.
    EXPECT_EQ(ShortenPath(path80, 6), path80);
    EXPECT_EQ(ShortenPath(path80, 7).size(), 7);
    // Backslash paths follow the same rule: 10 characters of the start, 3 dots and the 17 of
    // \Books\family.ls4 make exactly 30. Adding \Data to the tail would leave too little for the
    // start.
    EXPECT_EQ(ShortenPath(QStringLiteral("C:\\Program Files\\Larkspend\\Data\\Books\\family.ls4"), 30),
              QStringLiteral("C:\\Program...\\Books\\family.ls4"));
}

TEST(Paths, SlashesTitlesAndNames)
{
    EXPECT_EQ(AddBackslash(QStringLiteral("/tmp")), QStringLiteral("/tmp/"));
    EXPECT_EQ(AddBackslash(QStringLiteral("/tmp/")), QStringLiteral("/tmp/"));
    // Either kind of slash at the end counts as a separator, so nothing is added to a path that
    // already ends in a backslash.
    EXPECT_EQ(AddBackslash(QStringLiteral("C:\\a\\")), QStringLiteral("C:\\a\\"));
    EXPECT_EQ(AddBackslash(QString()), QString());
    // Only one separator is removed per call.
    EXPECT_EQ(RemoveBackslash(QStringLiteral("/tmp//")), QStringLiteral("/tmp/"));
    EXPECT_EQ(RemoveBackslash(QStringLiteral("C:\\a\\")), QStringLiteral("C:\\a"));
    EXPECT_EQ(RemoveBackslash(QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_TRUE(GetTempDir().endsWith(QLatin1Char('/')));

    // Only the part after the last dot is the extension, and a dot in a folder name does not
    // count, so noext below stays whole.
    EXPECT_EQ(ExtractFileTitle(QStringLiteral("/data/家庭.账簿.ls4")), QStringLiteral("家庭.账簿"));
    EXPECT_EQ(ExtractFileTitle(QStringLiteral("C:\\Books\\family.ls4")), QStringLiteral("family"));
    EXPECT_EQ(ExtractFileTitle(QStringLiteral("/a.b/noext")), QStringLiteral("noext"));

    EXPECT_TRUE(IsValidFileName(QStringLiteral("家庭账簿 2008.ls4")));
    EXPECT_FALSE(IsValidFileName(QString()));
    for (QChar c : QStringLiteral("\\/:*?\"<>|"))
        EXPECT_FALSE(IsValidFileName(QStringLiteral("a") + c + QStringLiteral("b"))) << QString(c).toStdString();
    // The limit of 260 is measured in GBK bytes: 260 letters pass, but so do only 130 Chinese
    // characters, as 131 already take 262 bytes.
    EXPECT_TRUE(IsValidFileName(QString(260, QLatin1Char('a'))));
    EXPECT_FALSE(IsValidFileName(QString(261, QLatin1Char('a'))));
    EXPECT_TRUE(IsValidFileName(QString(130, QChar(0x5BB6))));  // 260 GBK bytes
    EXPECT_FALSE(IsValidFileName(QString(131, QChar(0x5BB6))));
}

TEST(Paths, ExpandLongPathGivesTheOnDiskForm)
{
    testenv::TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("账簿/2008")));
    const QString file = folder.file(QStringLiteral("账簿/2008/family.ls4"));
    // The file must exist before the canonical path is asked for, since Qt returns an empty string
    // for a path that is not there.
    testenv::writeAll(file, "x");
    const QString canonical = QFileInfo(file).canonicalFilePath();
    EXPECT_EQ(ExpandLongPath(folder.file(QStringLiteral("账簿/../账簿/./2008/family.ls4"))), canonical);
    // A path that does not exist cannot be resolved and comes back exactly as given, with its ..
    // still inside.
    const QString missing = folder.file(QStringLiteral("账簿/none/../x.ls4"));
    EXPECT_EQ(ExpandLongPath(missing), missing);
    EXPECT_EQ(ExpandLongPath(QString()), QString());
}

// ---- dates ----

TEST(Dates, ChineseDatesHaveNoLeadingZeros)
{
    // The cases pair one-digit and two-digit months and days: a leading zero goes, but the zero in
    // 10 has to stay.
    const struct { const char16_t *in, *out; } cases[] = {
        {u"2007-01-05", u"2007年1月5日"}, {u"2007-12-25", u"2007年12月25日"},
        {u"2008-10-01", u"2008年10月1日"}, {u"2008-01-10", u"2008年1月10日"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatChineseDate(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));
    // The fraction is the time of day, 0.75 being 18:00, and does not affect the text. Zero and
    // negative values mean no date and give an empty string.
    EXPECT_EQ(DateToChineseText(jetdate::encodeDate(2008, 10, 1) + 0.75), QStringLiteral("2008年10月1日"));
    EXPECT_EQ(DateToChineseText(0), QString());
    EXPECT_EQ(DateToChineseText(-3), QString());
}

TEST(Dates, ValidRangeAndYearChanges)
{
    EXPECT_FALSE(IsValidDate(0));
    EXPECT_TRUE(IsValidDate(1));
    // The last valid day is 2999-12-31, one below the number that encodeDate gives for 3000-01-01.
    EXPECT_TRUE(IsValidDate(401768));
    EXPECT_FALSE(IsValidDate(401769));
    EXPECT_EQ(jetdate::encodeDate(3000, 1, 1), 401769);

    const TDateTime leapDay = jetdate::encodeDate(2004, 2, 29);
    // 29 February moves to the 28th when the target year is not a leap year, rather than spilling
    // into March.
    EXPECT_EQ(ChangeYear(2007, leapDay), jetdate::encodeDate(2007, 2, 28));
    EXPECT_EQ(ChangeYear(2008, leapDay), jetdate::encodeDate(2008, 2, 29));
    // The time of day is lost on the way: the half day added here is missing from the result.
    EXPECT_EQ(ChangeYear(2010, jetdate::encodeDate(2004, 12, 31) + 0.5), jetdate::encodeDate(2010, 12, 31));
    EXPECT_EQ(ChangeYear(0, leapDay), 0);
    EXPECT_EQ(YearOfDate(leapDay + 0.9), 2004);
}

TEST(Dates, ParseLeadingDateReadsTheFirstWord)
{
    EXPECT_EQ(ParseLeadingDate(QStringLiteral("2008-10-01 12:30 收盘")), jetdate::encodeDate(2008, 10, 1));
    EXPECT_EQ(ParseLeadingDate(QStringLiteral("2008-1-5")), jetdate::encodeDate(2008, 1, 5));
    // A well-formed word that names an impossible day gives 0, as does text in which the date is
    // not the first word.
    EXPECT_EQ(ParseLeadingDate(QStringLiteral("2008-02-30 x")), 0);
    EXPECT_EQ(ParseLeadingDate(QStringLiteral("日期 2008-10-01")), 0);
    EXPECT_EQ(ParseLeadingDate(QString()), 0);
}

// ---- numbers and colours ----

TEST(Numbers, IntegerAndRealText)
{
    // The range is that of a signed 32-bit integer, so 2147483648 in the next list is one too
    // many. Hex is accepted after $ or 0x, and blanks are accepted in front but not behind.
    for (const char *yes : {"0", "-12", "+7", "2147483647", "-2147483648", "$FF", "0x1f", "  42"})
        EXPECT_TRUE(IsIntStr(QString::fromLatin1(yes))) << yes;
    for (const char *no : {"", "1.5", "12a", "2147483648", "$", "1 000", "42 "})
        EXPECT_FALSE(IsIntStr(QString::fromLatin1(no))) << no;
    // Unlike integers, real numbers may have blanks on both sides. Thousands separators, nan and
    // inf are refused below.
    for (const char *yes : {"1", "-1.5", ".5", "5.", "1e3", "2.5E-2", " 3.25 "})
        EXPECT_TRUE(IsFloatStr(QString::fromLatin1(yes))) << yes;
    for (const char *no : {"", "1,5", "1,000.00", "abc", "1.2.3", "nan", "inf", "."})
        EXPECT_FALSE(IsFloatStr(QString::fromLatin1(no))) << no;
    EXPECT_TRUE(IsNumStr(QStringLiteral("12.5")));
}

TEST(Numbers, RoundCurrency)
{
    EXPECT_EQ(RoundCurrency(Currency::fromRaw(-123456789)), Currency::fromRaw(-123456789));
    // A double is rounded to four decimals, symmetrically around zero, while the Currency value
    // above comes back unchanged.
    EXPECT_DOUBLE_EQ(RoundCurrency(1.234567), 1.2346);
    EXPECT_DOUBLE_EQ(RoundCurrency(-1.234567), -1.2346);
    EXPECT_DOUBLE_EQ(RoundCurrency(100.0), 100.0);
}

TEST(Colours, HexTextBothWays)
{
    EXPECT_EQ(ColorToHex(color::clRed), QStringLiteral("#ff0000"));
    // A TColor keeps red in its lowest byte: 0x563412 holds red 12, green 34 and blue 56, so the
    // bytes are reversed in the text.
    EXPECT_EQ(ColorToHex(0x563412), QStringLiteral("#123456"));
    EXPECT_EQ(ColorToHex(TColor(0x8000000F)), QStringLiteral("#d4d0c8")); // button face
    EXPECT_EQ(HexToColor(QStringLiteral("#ff0000")), color::clRed);
    EXPECT_EQ(HexToColor(QStringLiteral("#123456")), 0x563412);
    EXPECT_EQ(HexToColor(ColorToHex(0x00A0B0C0)), 0x00A0B0C0);
    // Text without # is read as a plain number, decimal or $ hex, and is taken as the TColor
    // itself with no swapping of bytes.
    EXPECT_EQ(HexToColor(QStringLiteral("255")), 255);
    EXPECT_EQ(HexToColor(QStringLiteral("$FF00")), 0xFF00);
    // Malformed text gives 0, which is also the value of black, so a caller cannot tell the two
    // apart.
    EXPECT_EQ(HexToColor(QStringLiteral("#12345")), 0);
    EXPECT_EQ(HexToColor(QStringLiteral("#12345g")), 0);
    EXPECT_EQ(HexToColor(QStringLiteral("red")), 0);
}

// ---- files ----

TEST(Files, ShellDeleteFilesRemovesEveryEntry)
{
    testenv::TempFolder folder;
    testenv::writeAll(folder.file(QStringLiteral("a.txt")), "a");
    testenv::writeAll(folder.file(QStringLiteral("b 文件.txt")), "b");
    QDir(folder.path()).mkpath(QStringLiteral("info/sub"));
    testenv::writeAll(folder.file(QStringLiteral("info/sub/c.htm")), "c");

    // The list is one string with commas between the paths, and a folder in it is removed together
    // with its contents.
    const QString list = folder.file(QStringLiteral("a.txt")) + QLatin1Char(',') + folder.file(QStringLiteral("b 文件.txt"))
                         + QLatin1Char(',') + folder.file(QStringLiteral("info"));
    EXPECT_TRUE(ShellDeleteFiles(list, false, false));
    EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    testenv::writeAll(folder.file(QStringLiteral("d.txt")), "d");
    // A missing entry makes the result false but does not stop the work: d.txt comes after it and
    // is still deleted.
    EXPECT_FALSE(ShellDeleteFiles(folder.file(QStringLiteral("missing.txt")) + QLatin1Char(',') + folder.file(QStringLiteral("d.txt")),
                                  false, false));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("d.txt"))));
}

TEST_F(BoxRecorder, ShellDeleteFilesAsksOnceWhenToldTo)
{
    testenv::TempFolder folder;
    const QString a = folder.file(QStringLiteral("a.txt")), b = folder.file(QStringLiteral("b.txt"));
    testenv::writeAll(a, "a");
    testenv::writeAll(b, "b");
    // A No deletes nothing and returns false, the same result as a failed deletion.
    answer = IDNO;
    EXPECT_FALSE(ShellDeleteFiles(a + QLatin1Char(',') + b, false, true));
    EXPECT_TRUE(QFile::exists(a));
    answer = IDYES;
    EXPECT_TRUE(ShellDeleteFiles(a + QLatin1Char(',') + b, false, true));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_FALSE(QFile::exists(b));
    // Two calls with two files each give two boxes: the question is asked once per call, not once
    // per file.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].flags, MB_ICONQUESTION | MB_YESNO);
    EXPECT_TRUE(boxes[0].text.contains(a));
}

TEST(Files, ShellDeleteFilesToTheTrash)
{
    testenv::TempFolder folder;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    // qgetenv returns an empty array both for an unset and for an empty variable, so whether it
    // was set is remembered separately.
    const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    // The trash is looked up below XDG_DATA_HOME; pointing that into the temporary folder keeps
    // the test out of the user's real trash.
    qputenv("XDG_DATA_HOME", folder.file(QStringLiteral("data")).toLocal8Bit());
    QDir(folder.path()).mkpath(QStringLiteral("data"));
    const QString file = folder.file(QStringLiteral("data/old.ls4k"));
    testenv::writeAll(file, "backup");

    EXPECT_TRUE(ShellDeleteFiles(file, true, false));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(testenv::readAll(folder.file(QStringLiteral("data/Trash/files/old.ls4k"))), QByteArray("backup"));

    // The checks above are EXPECTs, which carry on after a failure, so the environment is restored
    // in that case too.
    if (hadData)
        qputenv("XDG_DATA_HOME", oldData);
    else
        qunsetenv("XDG_DATA_HOME");
}
} // namespace tv_utils_test
