/*
 * Exercises the drop-down list control, its popup, the search filter, the pinyin initials and the
 * popup placement through Google Test. The popup tests share one pattern: fill the control,
 * register a handler with whenPopup, open the popup, then check what the handler stored once the
 * opening call has returned. The handler must be registered first, because it is what reads,
 * drives and closes the popup while the control is still waiting for it. The DropDown fixture
 * holds the control, a neighbouring field and a counter of OnCloseUp calls. The filter, initials
 * and placement tests call their functions directly, without a window.
 */
#include "Dropform.h"
#include "LsDropDownEdit.h"
#include "PinyinInitials.h"
#include "PopupDriver.h"
#include "ShellFixture.h"

#include "DicTable.h"
#include "FillDropDown.h"
#include "Person.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace drop_down_list_test {

using namespace shelltest;

namespace {

// The suffix colours an item and is cut off before its text is shown. The hex digits run blue,
// green, red: $00426CC4 gives blue 42, green 6C, red C4, which the tests expect as QColor(0xC4,
// 0x6C, 0x42).
const QString Orange = QStringLiteral("`$00426CC4");
const QString Green = QStringLiteral("`$003E7749");

// The popup's widgets are found by object name, so the names here must match those the popup sets.
// findChild returns null when no child has that name and type, and the callers use the result
// unchecked.
QTreeWidget *listOf(TDropFM *Popup) { return Popup->findChild<QTreeWidget *>(QStringLiteral("dxTreeList")); }
QLineEdit *searchOf(TDropFM *Popup) { return Popup->findChild<QLineEdit *>(QStringLiteral("Edit")); }

// The rows the popup shows: "first|second".
QStringList rowsOf(TDropFM *Popup)
{
    // Reads the cells as displayed, after the popup has split the item and dropped its colour and
    // outer blanks. A row without a second part ends in a bare bar, such as "张三|".
    QStringList rows;
    QTreeWidget *list = listOf(Popup);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(TDropFM::colData1) + QLatin1Char('|')
                    + list->topLevelItem(i)->text(TDropFM::colData2);
    return rows;
}

// Joins a list into one UTF-8 string, so that a failed comparison prints readable rows instead of
// raw QString data.
std::string S(const QStringList &List) { return List.join(QStringLiteral(" / ")).toStdString(); }

// Gives a test an empty control inside a window, with a second field behind it that can receive
// the focus. The tables are built after the base set-up and freed before the base tear-down, so
// keep that mirrored order.
class DropDown : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RebuildDicTables();
        window.resize(300, 120);
        auto *layout = new QVBoxLayout(&window);
        drop = new shell::TLsDropDownList(&window);
        drop->setObjectName(QStringLiteral("cbbPerson"));
        next = new QLineEdit(&window);
        next->setObjectName(QStringLiteral("edtNext"));
        layout->addWidget(drop);
        layout->addWidget(next);
        // The handler captures the fixture, so closeUps can be read after the popup has gone. It
        // counts choices that were taken: closing with Esc or by a click outside leaves it
        // unchanged.
        drop->OnCloseUp = [this](QObject *) { ++closeUps; };
    }
    void TearDown() override
    {
        FreeDicTables();
        ShellTest::TearDown();
    }
    // The template book's institutions, then the fixture's own texts.
    void fill()
    {
        // This call yields six items, at rows 0 to 5, so the fixture's own four land at rows 6 to
        // 9. Tests address rows by these positions and expect a total of 10; another item in the
        // book would shift them.
        FillPersonDropDown(PersonKindFamily | PersonKindContact | PersonKindInstitution, drop);
        drop->AddItem(QStringLiteral("工商银行,1234") + Orange, 901);
        drop->AddItem(QStringLiteral("美元") + QChar(4) + QStringLiteral("USD"), 902);
        drop->AddItem(QStringLiteral("招商|6225") + Green, 903);
        drop->AddItem(QStringLiteral("  张三  "), 904);
    }

    // The window is the Qt parent of both fields and deletes them, so the two pointers below do
    // not own anything.
    QWidget window;
    shell::TLsDropDownList *drop = nullptr;
    QLineEdit *next = nullptr;
    int closeUps = 0;
};

TEST_F(DropDown, TheStoresFillShowsItsItems)
{
    // A control that has not been given a key reports -1, which differs from the 0 it reports
    // after an unknown key.
    EXPECT_EQ(drop->Key(), -1);
    EXPECT_TRUE(drop->isReadOnly());
    fill();
    ASSERT_EQ(drop->Items()->Count(), 10);
    EXPECT_EQ(drop->Items()->Strings(3), QStringLiteral("中国银行") + Orange);

    // The edit text loses the colour suffix, and a comma becomes " | ", while a typed bar or a
    // character 4 stays as it is. The hint is that text without its bar: "工商银行 | 1234" becomes
    // "工商银行  1234" with two blanks, and "招商|6225" becomes "招商6225". Outer blanks survive in both.
    struct Case
    {
        int key;
        QString edit, hint;
    } cases[] = {
        {901, QStringLiteral("工商银行 | 1234"), QStringLiteral("工商银行  1234")},
        {902, QStringLiteral("美元") + QChar(4) + QStringLiteral("USD"), QStringLiteral("美元") + QChar(4) + QStringLiteral("USD")},
        {903, QStringLiteral("招商|6225"), QStringLiteral("招商6225")},
        {904, QStringLiteral("  张三  "), QStringLiteral("  张三  ")},
        {4, QStringLiteral("中国银行"), QStringLiteral("中国银行")},
    };
    for (const Case &c : cases) {
        drop->SetKey(c.key);
        EXPECT_EQ(drop->Key(), c.key);
        EXPECT_EQ(drop->text(), c.edit);
        EXPECT_EQ(drop->Hint(), c.hint);
    }
    // A key that no item has is not kept: the control falls back to key 0 and an empty text.
    drop->SetKey(777);
    EXPECT_EQ(drop->Key(), 0);
    EXPECT_EQ(drop->text(), QString());

    // The popup shows the parts in two columns, in the items' colours.
    drop->SetKey(901);
    QStringList rows;
    QColor orange, plain, green;
    // The lambda writes to locals by reference, which is valid because it runs while DropDown()
    // below is still active. An ASSERT inside it leaves only the lambda, so the expectations after
    // DropDown() are still evaluated.
    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        rows = rowsOf(popup);
        QTreeWidget *list = listOf(popup);
        EXPECT_FALSE(list->isColumnHidden(TDropFM::colData2));
        EXPECT_EQ(list->currentItem()->text(TDropFM::colData1), QStringLiteral("工商银行")) << "the row of the key";
        // Rows 6, 8 and 9 are the orange, the green and the uncoloured item. Orange is read from
        // the second column and green from the first, so the colour is shown to reach both.
        orange = list->topLevelItem(6)->foreground(TDropFM::colData2).color();
        green = list->topLevelItem(8)->foreground(TDropFM::colData1).color();
        plain = list->topLevelItem(9)->foreground(TDropFM::colData1).color();
        shot(popup, QStringLiteral("DropFM"));
        popup->CloseWith(TPopupWindow::mrCancel);
    });
    drop->DropDown();
    // Skips the six rows from the book. Comma, character 4 and bar all split an item into two
    // columns here, though the edit text treats them differently.
    EXPECT_EQ(S(rows.mid(6)), S({QStringLiteral("工商银行|1234"), QStringLiteral("美元|USD"), QStringLiteral("招商|6225"),
                                 QStringLiteral("张三|")}));
    EXPECT_EQ(orange, QColor(0xC4, 0x6C, 0x42));
    EXPECT_EQ(green, QColor(0x49, 0x77, 0x3E));
    EXPECT_EQ(plain, QColor(Qt::black));
}

TEST_F(DropDown, WithoutSecondPartsTheSecondColumnIsHidden)
{
    // AllowNone puts a "<无>" row with key 0 ahead of the items, in blue. Key 0 then has a text of
    // its own instead of an empty one.
    drop->AllowNone = true;
    drop->AddItem(QStringLiteral("爸爸"), 1);
    drop->AddItem(QStringLiteral(" 妈妈 "), 2);
    drop->SetKey(0);
    EXPECT_EQ(drop->Key(), 0);
    EXPECT_EQ(drop->text(), QStringLiteral("<无>"));
    bool hidden = false;
    QStringList rows;
    QColor none;
    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        hidden = listOf(popup)->isColumnHidden(TDropFM::colData2);
        rows = rowsOf(popup);
        none = listOf(popup)->topLevelItem(0)->foreground(TDropFM::colData1).color();
        popup->CloseWith(TPopupWindow::mrCancel);
    });
    drop->DropDown();
    EXPECT_TRUE(hidden);
    EXPECT_EQ(S(rows), S({QStringLiteral("<无>|"), QStringLiteral("爸爸|"), QStringLiteral("妈妈|")}));
    EXPECT_EQ(none, QColor(0, 0, 255));
}

TEST_F(DropDown, LoadFromDatasetChecksItsFieldsFirst)
{
    // The control starts with ten items and key 901, so the two failing loads below can be seen to
    // leave both untouched. The fields therefore have to be checked before the old items are
    // cleared.
    fill();
    ASSERT_TRUE(q->OpenSQL(QStringLiteral("select ID, Name from TBPerson order by ID")));
    drop->SetDataset(q.get());
    drop->KeyField = QStringLiteral("PersonID");
    drop->DispField = QStringLiteral("Name");
    drop->SetKey(901);
    try {
        drop->LoadFromDataset();
        ADD_FAILURE() << "no exception";
    } catch (const ELsError &e) {
        EXPECT_EQ(e.message, QStringLiteral("keyfield不存在"));
    }
    // The lower-case "id" is accepted for the column ID, so this load gets past the key field and
    // fails on the display field. Field names are matched without regard to case.
    drop->KeyField = QStringLiteral("id");
    drop->DispField = QStringLiteral("Caption");
    try {
        drop->LoadFromDataset();
        ADD_FAILURE() << "no exception";
    } catch (const ELsError &e) {
        EXPECT_EQ(e.message, QStringLiteral("Dispfield不存在"));
    }
    EXPECT_EQ(drop->Items()->Count(), 10) << "the items stay";
    EXPECT_EQ(drop->Key(), 901);

    drop->DispField = QStringLiteral("name");
    drop->AllowNone = true;
    drop->LoadFromDataset();
    // Six records plus the "<无>" row, whose stored key is 0. The records follow in the query's
    // order, so row 1 is the one with the lowest ID.
    EXPECT_EQ(drop->Items()->Count(), 7);
    EXPECT_EQ(drop->Items()->Objects(0), 0);
    EXPECT_EQ(drop->Items()->Strings(1), QStringLiteral("中国工商银行"));
    // The old key 901 belongs to no record, so the key drops to 0. The edit stays empty after a
    // load, whereas an explicit SetKey(0) shows "<无>".
    EXPECT_EQ(drop->Key(), 0);
    EXPECT_EQ(drop->text(), QString());
    EXPECT_TRUE(q->Eof());
}

// ------------------------------------------------------------------------------------------------
// Search

struct SearchCase
{
    // Becomes part of the test's name, where Google Test wants unique names made of letters and
    // digits, without blanks.
    const char *name;
    QString search;
    QStringList found;
};

class Search : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(Search, FindsByTextAndByInitials)
{
    TLsStrings items;
    // Seven items covering a colour suffix, two separators, outer blanks, brackets and plain
    // ASCII. Their keys run from 1, because Count() is taken before the item is added.
    for (const QString &text : {QStringLiteral("中国银行") + Orange, QStringLiteral("工商银行,6001") + Orange,
                                QStringLiteral("  浦发银行,A股"), QStringLiteral("【招商】银行"),
                                QStringLiteral("Abc60"), QStringLiteral("其他") + QChar(4) + QStringLiteral("x60"),
                                QStringLiteral("  零钱 ")})
        items.Add(text, items.Count() + 1);
    QStringList found;
    // FilterItems returns row numbers, not texts. Only the trimmed first part is compared, so a
    // hit in the second part, such as "60" in "工商银行,6001", still appears as "工商银行".
    for (int row : dropform::FilterItems(items, GetParam().search))
        found << dropform::SplitItem(items.Strings(row)).First.trimmed();
    EXPECT_EQ(S(found), S(GetParam().found));
}

// Text matches anywhere in either part, but initials only from the start of a part: "zg" finds
// 中国银行 (ZGYH), while "gh" starts neither ZGYH nor GSYH and finds nothing. Case and outer blanks in
// the search are ignored. A search made of blanks alone returns no rows from the filter.
INSTANTIATE_TEST_SUITE_P(
    DropDown, Search,
    ::testing::Values(
        SearchCase{"InitialsLower", QStringLiteral("zg"), {QStringLiteral("中国银行")}},
        SearchCase{"InitialsWhole", QStringLiteral("ZGYH"), {QStringLiteral("中国银行")}},
        SearchCase{"InitialsTrimmedBlanks", QStringLiteral(" pfyh "), {QStringLiteral("浦发银行")}},
        SearchCase{"Text", QStringLiteral("银行"),
                   {QStringLiteral("中国银行"), QStringLiteral("工商银行"), QStringLiteral("浦发银行"), QStringLiteral("【招商】银行")}},
        SearchCase{"NotAnInitialsPrefix", QStringLiteral("gh"), {}},
        SearchCase{"InitialsOfGongShang", QStringLiteral("gsyh"), {QStringLiteral("工商银行")}},
        SearchCase{"DigitsInEitherPart", QStringLiteral("60"),
                   {QStringLiteral("工商银行"), QStringLiteral("Abc60"), QStringLiteral("其他")}},
        SearchCase{"BracketsSkipped", QStringLiteral("zsyh"), {QStringLiteral("【招商】银行")}},
        SearchCase{"AsciiCaseIgnored", QStringLiteral("aBC"), {QStringLiteral("Abc60")}},
        SearchCase{"SecondPartText", QStringLiteral("a股"), {QStringLiteral("浦发银行")}},
        SearchCase{"SecondPartInitials", QStringLiteral("ag"), {QStringLiteral("浦发银行")}},
        SearchCase{"Blank", QStringLiteral("  "), {}}),
    [](const ::testing::TestParamInfo<SearchCase> &info) { return std::string(info.param.name); });

TEST(PinyinInitials, TheTableAndItsRules)
{
    // InitialOf answers for Chinese characters found in the table. Anything else, even a Latin
    // letter, gives a blank.
    EXPECT_EQ(pinyin::InitialOf(U'中'), QLatin1Char('Z'));
    EXPECT_EQ(pinyin::InitialOf(U'行'), QLatin1Char('H'));
    EXPECT_EQ(pinyin::InitialOf(U'A'), QLatin1Char(' '));
    EXPECT_EQ(pinyin::InitialOf(U'😀'), QLatin1Char(' ')) << "outside GBK";
    // The second argument limits the number of initials, and 0 means no limit. Latin letters are
    // passed through in upper case and the brackets 【】 vanish, while a character without an
    // initial leaves one blank: "x😀中" becomes "X Z".
    EXPECT_EQ(pinyin::Initials(QStringLiteral("【中国】银行ab"), 0), QStringLiteral("ZGYHAB"));
    EXPECT_EQ(pinyin::Initials(QStringLiteral("中国银行"), 2), QStringLiteral("ZG"));
    EXPECT_EQ(pinyin::Initials(QStringLiteral("x😀中"), 0), QStringLiteral("X Z"));
    EXPECT_EQ(pinyin::Initials(QStringLiteral("】【中"), 0), QStringLiteral("Z"));
}

TEST(PinyinInitials, FirstLineThatHoldsACharacterWins)
{
    // A private table for this test; the program's own is put back afterwards.
    pinyin::LoadTable(gbk::encode(QStringLiteral("A 中 国\r\nB 国 银\r\nZ 中")));
    // 中 stands under A and Z, and 国 under A and B; both take A, the earlier line. 银 is found under
    // B, and 行 is in no line, so the result ends in a blank.
    EXPECT_EQ(pinyin::Initials(QStringLiteral("中国银行"), 0), QStringLiteral("AAB "));
    QFile file(QStringLiteral(":/pinyin/PY"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray table = file.readAll();
    // The loaded table is shared by the whole process, so leaving the private one in place would
    // change the results of later searches. The last expectation confirms that the usual initials
    // are back.
    pinyin::LoadTable(table);
    EXPECT_EQ(table.count("\r\n"), 23);
    EXPECT_TRUE(table.startsWith("A "));
    EXPECT_EQ(pinyin::Initials(QStringLiteral("中国银行"), 0), QStringLiteral("ZGYH"));
}

// ------------------------------------------------------------------------------------------------
// The popup driven by the keyboard and the mouse

TEST_F(DropDown, TypingALetterOpensTheSearchAndEnterTakesTheFirstRow)
{
    // Key 904 is chosen first, so that ending at 901 proves the Enter key took the filtered row.
    // The typed G both opens the popup and becomes its search text. 中国银行 is not listed, because
    // its G is only the second initial.
    fill();
    drop->SetKey(904);
    window.show();
    shot(&window, QStringLiteral("DropDownEdit"));
    QString search;
    QStringList rows;
    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        search = searchOf(popup)->text();
        rows = rowsOf(popup);
        QTest::keyClick(searchOf(popup), Qt::Key_Return);
    });
    QTest::keyClick(drop, Qt::Key_G);
    EXPECT_EQ(search, QStringLiteral("g"));
    EXPECT_EQ(S(rows), S({QStringLiteral("工商银行|1234")})) << "one letter: the first initial only";
    EXPECT_EQ(drop->Key(), 901);
    EXPECT_EQ(drop->text(), QStringLiteral("工商银行 | 1234"));
    EXPECT_EQ(closeUps, 1);
}

TEST_F(DropDown, TheListExtendsTheSearchAndTheArrowsMoveInIt)
{
    fill();
    drop->SetKey(904);
    QStringList rows;
    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        QTest::keyClicks(searchOf(popup), QStringLiteral("z"));
        QTest::keyClick(searchOf(popup), Qt::Key_Down);
        // Qt reports no focus widget while the application has no active window, as can happen on
        // a test platform, so that state is accepted too.
        EXPECT_TRUE(listOf(popup)->hasFocus() || QApplication::focusWidget() == nullptr);
        // Letters typed in the list are appended to the search, and Backspace removes the last
        // one. The search goes z, zg, zgj and back to zg, and the rows are filtered again for the
        // shorter text.
        QTest::keyClick(listOf(popup), Qt::Key_G);
        QTest::keyClick(listOf(popup), Qt::Key_J);
        EXPECT_EQ(searchOf(popup)->text(), QStringLiteral("zgj"));
        QTest::keyClick(listOf(popup), Qt::Key_Backspace);
        EXPECT_EQ(searchOf(popup)->text(), QStringLiteral("zg"));
        rows = rowsOf(popup);
        QTest::keyClick(listOf(popup), Qt::Key_Down);
        QTest::keyClick(listOf(popup), Qt::Key_Return);
    });
    QTest::keyClick(drop, Qt::Key_Down);
    EXPECT_EQ(S(rows), S({QStringLiteral("中国农业银行|"), QStringLiteral("中国工商银行|"), QStringLiteral("中国建设银行|"),
                          QStringLiteral("中国银行|")}));
    // Down moves from the first to the second of the four rows, 中国工商银行. Its key is 1, which shows
    // that the key comes from the row and not from its position.
    EXPECT_EQ(drop->Key(), 1) << "the second row";
}

TEST_F(DropDown, EscAndAClickOutsideKeepTheKey)
{
    fill();
    // The window must be shown first, since windowHandle() is null until the native window exists
    // and the outside click is sent to it.
    window.show();
    drop->SetKey(2);
    // Pass 0 closes with Esc and pass 1 with a click on the owner window. In both the arrows have
    // already moved to another row, so an unchanged key shows that moving alone commits nothing.
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        bool closed = false;
        whenPopup<TDropFM>([&](TDropFM *popup) {
            ASSERT_NE(popup, nullptr);
            QTest::keyClick(searchOf(popup), Qt::Key_Down); // another row becomes the choice
            QTest::keyClick(searchOf(popup), Qt::Key_Down);
            if (way == 0)
                QTest::keyClick(listOf(popup), Qt::Key_Escape);
            else
                QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
            closed = !popup->isVisible();
        });
        drop->DropDown();
        EXPECT_TRUE(closed);
        EXPECT_EQ(drop->Key(), 2);
        EXPECT_EQ(drop->text(), QStringLiteral("招商银行"));
        EXPECT_EQ(closeUps, 0);
    }
}

TEST_F(DropDown, AClickOnARowTakesItAndOneInsideKeepsThePopup)
{
    fill();
    drop->SetKey(2);
    bool stayed = false;
    int clicked = -1;
    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        QTreeWidget *list = listOf(popup);
        // A point just below the last row hits no item. Such a click must neither close the popup
        // nor set a choice, hence ChosenKey() stays -1.
        const QRect below = list->visualItemRect(list->topLevelItem(list->topLevelItemCount() - 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, below.bottom() + 5));
        stayed = popup->isVisible();
        EXPECT_EQ(popup->ChosenKey(), -1);
        clicked = list->topLevelItem(4)->data(TDropFM::colKeyID, Qt::DisplayRole).toInt();
        const QRect row = list->visualItemRect(list->topLevelItem(4));
        QTest::mouseMove(list->viewport(), row.center());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    });
    drop->DropDown();
    EXPECT_TRUE(stayed);
    // Guards the next check: if row 4 happened to carry the old key 2, an equal key would prove
    // nothing.
    EXPECT_NE(clicked, 2);
    EXPECT_EQ(drop->Key(), clicked);
    EXPECT_EQ(closeUps, 1);
}

TEST_F(DropDown, AnEmptyListWithoutNoneOpensOnlyByItsButton)
{
    int drops = 0;
    drop->OnDropDown = [&](QObject *) { ++drops; };
    window.show();
    drop->setFocus();
    // With no items and no "<无>" row, a letter, Down and F4 are all ignored: OnDropDown is not
    // called and the letter does not reach the read-only edit.
    QTest::keyClick(drop, Qt::Key_A);
    QTest::keyClick(drop, Qt::Key_Down);
    QTest::keyClick(drop, Qt::Key_F4);
    EXPECT_EQ(drops, 0);
    EXPECT_EQ(drop->text(), QString());

    int rows = -1;
    int tag = -1;
    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        rows = popup->RowCount();
        QTest::keyClick(searchOf(popup), Qt::Key_Return);
        tag = popup->Tag;
    });
    // The button opens the popup even without rows. Enter then has nothing to take, so the popup
    // closes with Tag 999 and OnCloseUp is not called.
    drop->DropButton()->trigger();
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(tag, 999);
    EXPECT_EQ(drop->Key(), 0) << "the old key -1 is no item's";
    EXPECT_EQ(closeUps, 0);
    pump();
    // The window's own focusWidget() is used because it remembers the focused child even while the
    // window is inactive. The check waits for pump(), so that pending events are handled first.
    EXPECT_EQ(window.focusWidget(), next) << "the focus moved on";
}

TEST_F(DropDown, TheHeightCountsTenRowsAtMost)
{
    // Covers the empty list and both sides of the limit. Below ten items the list has one spare
    // row, so 0 items give 1 row height and 9 give 10. From ten on it stays at 10 row heights plus
    // 2 pixels, so 25 items are as high as 10.
    for (int n : {0, 1, 9, 10, 25}) {
        SCOPED_TRACE(n);
        drop->Clear();
        for (int i = 1; i <= n; ++i)
            drop->AddItem(QStringLiteral("项目%1").arg(i), i);
        int height = 0, row = 0, bars = 0;
        whenPopup<TDropFM>([&](TDropFM *popup) {
            ASSERT_NE(popup, nullptr);
            height = popup->height();
            row = popup->RowHeight();
            bars = popup->findChild<QWidget *>(QStringLiteral("PlBut"))->height()
                   + popup->findChild<QWidget *>(QStringLiteral("PLNew"))->height();
            popup->CloseWith(TPopupWindow::mrCancel);
        });
        drop->DropDown();
        EXPECT_EQ(bars, 50);
        EXPECT_EQ(height, (n < 10 ? (n + 1) * row : 10 * row + 2) + bars);
    }
}

TEST(PopupPlacement, RightAlignedBelowAndAboveNearTheBottom)
{
    const QRect work(0, 0, 1024, 740);
    const QSize size(239, 204);
    // The field ends at x = 400 + 300 = 700, so the popup starts at 700 - 239 = 461. Its top is
    // the field's bottom, 100 + 22 = 122.
    EXPECT_EQ(TPopupWindow::PlaceBelow(size, QRect(400, 100, 300, 22), work), QPoint(461, 122));
    EXPECT_EQ(TPopupWindow::PlaceBelow(size, QRect(400, 520, 300, 22), work), QPoint(461, 316))
        << "204 + 542 reaches the bottom";
    // Here 535 + 204 = 739 still fits above 740, so the popup stays below. In the case before, 542
    // + 204 = 746 does not, and it goes above at 520 - 204 = 316.
    EXPECT_EQ(TPopupWindow::PlaceBelow(size, QRect(400, 513, 300, 22), work), QPoint(461, 535));
    // Right alignment would give 70 - 239 = -169, which is raised to 0.
    EXPECT_EQ(TPopupWindow::PlaceBelow(size, QRect(-50, 100, 120, 22), work), QPoint(0, 122)) << "never left of 0";
}

TEST_F(DropDown, ThePopupFlipsAboveNearTheBottomOfTheScreen)
{
    fill();
    const QRect work = TPopupWindow::WorkAreaAt(QPoint(10, 10));
    // Places the window's lower edge 10 pixels past the work area, so there is no room for the
    // list under the field.
    window.move(work.x() + 20, work.y() + work.height() - window.height() + 10);
    window.show();
    pump();
    QRect popupRect;
    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        popupRect = popup->geometry();
        popup->CloseWith(TPopupWindow::mrCancel);
    });
    drop->DropDown();
    const QRect control(drop->mapToGlobal(QPoint(0, 0)), drop->size());
    // QRect::bottom() is the last row of pixels inside the rectangle, so one is added to compare
    // it with the top of the adjoining field.
    EXPECT_EQ(popupRect.bottom() + 1, control.top());
    EXPECT_EQ(popupRect.right(), control.right());
}

// ------------------------------------------------------------------------------------------------
// 新增

TEST_F(DropDown, AddNewChoosesTheNewRecord)
{
    fill();
    drop->SetKey(2);
    int calls = 0;
    // The handler hands back the new record's ID through NewId and refills the control itself,
    // since no dataset is set to reload from. Key 7 must have an item by the time the control
    // selects it.
    drop->OnAddNew = [&](QObject *Sender, int &NewId, bool &Display) {
        ++calls;
        EXPECT_EQ(Sender, drop);
        EXPECT_TRUE(Display);
        TOtherPerson person;
        person.Name = QStringLiteral("王小二");
        ASSERT_TRUE(person.Save());
        NewId = person.ID;
        FillPersonDropDown(0, drop);
    };
    bool shown = false;
    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        auto *button = popup->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"));
        shown = button->isVisible();
        shot(popup, QStringLiteral("DropFMAddNew"));
        button->click();
    });
    drop->DropDown();
    EXPECT_TRUE(shown);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(drop->Key(), 7);
    EXPECT_EQ(drop->text(), QStringLiteral("王小二"));
    EXPECT_EQ(closeUps, 1);
    EXPECT_EQ(value(QStringLiteral("select Name from TBPerson where ID=7"), QStringLiteral("Name")), QStringLiteral("王小二"));

    // A handler that creates nothing leaves the choice.
    drop->OnAddNew = [&](QObject *, int &NewId, bool &Display) {
        NewId = -1;
        Display = false;
    };
    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        popup->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
    });
    drop->DropDown();
    EXPECT_EQ(drop->Key(), 7);
    EXPECT_EQ(closeUps, 1);

    // Without a handler there is no button.
    drop->OnAddNew = nullptr;
    bool hidden = false;
    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        hidden = !popup->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->isVisible();
        popup->CloseWith(TPopupWindow::mrCancel);
    });
    drop->DropDown();
    EXPECT_TRUE(hidden);
}

// The add-new button shows its whole caption inside its face, in the font the system gives.
TEST_F(DropDown, TheAddNewCaptionIsWhole)
{
    fill();
    drop->OnAddNew = [](QObject *, int &, bool &Display) { Display = false; };
    // Starts with a message, so the test also fails if the popup never appears. The lambda clears
    // it only when the caption fits.
    QString fault = QStringLiteral("no popup");
    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        auto *button = popup->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"));
        ASSERT_NE(button, nullptr);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.features = QStyleOptionButton::Flat;
        // Asks the style for the area left to the caption, because borders and margins differ
        // between styles. The button must also lie inside its parent, or the caption could be cut
        // off there.
        const QRect face = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const int need = button->fontMetrics().horizontalAdvance(button->text());
        fault = need <= face.width() && button->parentWidget()->rect().contains(button->geometry())
                    ? QString()
                    : QStringLiteral("caption %1 px in a face of %2 px").arg(need).arg(face.width());
        popup->CloseWith(TPopupWindow::mrCancel);
    });
    drop->DropDown();
    EXPECT_EQ(fault, QString()) << fault.toStdString();
    drop->OnAddNew = nullptr;
}

TEST_F(DropDown, AddNewReloadsTheDataSet)
{
    ASSERT_TRUE(q->OpenSQL(QStringLiteral("select ID, Name from TBPerson")));
    drop->SetDataset(q.get());
    drop->KeyField = QStringLiteral("ID");
    drop->DispField = QStringLiteral("Name");
    drop->LoadFromDataset();
    drop->SetKey(3);
    // Unlike the handler in the test above, this one only saves the record. The control reloads
    // its dataset on its own, so six items become seven and the new ID 7 can be selected.
    drop->OnAddNew = [&](QObject *, int &NewId, bool &) {
        TInstitution bank;
        bank.Name = QStringLiteral("浦发银行");
        ASSERT_TRUE(bank.Save());
        NewId = bank.ID;
    };
    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        popup->findChild<QPushButton *>(QStringLiteral("RzBitBtn1"))->click();
    });
    drop->DropDown();
    EXPECT_EQ(drop->Items()->Count(), 7);
    EXPECT_EQ(drop->Key(), 7);
    EXPECT_EQ(drop->text(), QStringLiteral("浦发银行"));
    EXPECT_EQ(closeUps, 1);
}

// ------------------------------------------------------------------------------------------------
// Under a grid cell

TEST_F(DropDown, TheGridColumnDropDownWorksOnTheCallersKey)
{
    // The column has no edit of its own: DropDownAt takes the cell's text and key by reference and
    // writes the choice back to them.
    shell::TLsTreeCloumDropDownList column;
    FillPersonTreeDropDown(0, &column);
    column.AddItem(QStringLiteral("工资,收  入") + Green, 100);
    column.AddItem(QStringLiteral("餐饮,支  出") + Orange, 110);
    EXPECT_EQ(column.GetItemTransType(100), 1);
    EXPECT_EQ(column.GetItemTransType(110), 2);
    int closes = 0;
    column.OnCloseUp = [&](QObject *) { ++closes; };

    QWidget grid;
    grid.resize(400, 300);
    grid.move(50, 50);
    grid.show();
    pump();
    QString text;
    int key = 110;
    QRect popupRect;
    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        popupRect = popup->geometry();
        QTest::keyClicks(searchOf(popup), QStringLiteral("gz"));
        QTest::keyClick(searchOf(popup), Qt::Key_Return);
    });
    // The search "gz" leaves 工资, so the caller's key goes from 110 to 100 and the text is written
    // in the same " | " form as in the edit.
    column.DropDownAt(&grid, QRect(100, 40, 250, 20), text, key);
    EXPECT_EQ(key, 100);
    EXPECT_EQ(text, QStringLiteral("工资 | 收  入"));
    EXPECT_EQ(closes, 1);
    const QPoint origin = grid.mapToGlobal(QPoint(0, 0));
    // The cell is given in grid coordinates. Its right edge is 100 + 250 = 350 and its bottom 40 +
    // 20 = 60, so the popup is right-aligned under it as under a field.
    EXPECT_EQ(popupRect.topLeft(), origin + QPoint(350 - popupRect.width(), 60));

    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(searchOf(popup), Qt::Key_Down);
        QTest::keyClick(listOf(popup), Qt::Key_Escape);
    });
    // After Esc the caller's key must be left alone, although Down had moved to another row, and
    // OnCloseUp stays at one call.
    column.DropDownAt(&grid, QRect(100, 40, 250, 20), text, key);
    EXPECT_EQ(key, 100);
    EXPECT_EQ(closes, 1);
}

} // namespace
} // namespace drop_down_list_test
