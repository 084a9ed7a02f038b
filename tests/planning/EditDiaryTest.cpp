// The diary editor: one note a day, kept when the day changes, deleted when emptied.
#include "PlanningFixture.h"

#include "EditDiary.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace edit_diary_test {

using namespace plantest;

namespace {

// Drives the diary dialog as a user would and then checks what reached the book. The note tests
// first give Prepare a note ID, or -1 for a day without one, then type in the memo and call a
// button's handler directly, so the dialog needs no modal loop. Results are read back from TBDiary
// by count and content, and from the message boxes the fixture records in boxes. The last test
// works on the settings file instead, which carries the memo's colour and size from one dialog to
// the next.
class EditDiaryTest : public PlanningTest
{
protected:
    QString content(TDateTime Day)
    {
        // A half-open range finds notes stored with a time as well: for 2024-05-06 it takes 00:00
        // up to, but not including, 2024-05-07.
        return value(QStringLiteral("select Content from TBDiary where TheDate>=#%1# and TheDate<#%2#")
                         .arg(jetdate::formatDate(Day), jetdate::formatDate(Day + 1)),
                     QStringLiteral("Content"));
    }
};

TEST_F(EditDiaryTest, AnEmptyMemoOnAnEmptyDaySavesNothing)
{
    TEditDiaryFm d;
    d.Prepare(FindDiaryID(today()), today());
    // Blanks, a line break and a tab count as empty, so Save accepts the dialog but writes no row.
    d.RzMemo->setPlainText(QStringLiteral("  \n\t"));
    d.RzBtnSaveClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.Changed());
    EXPECT_EQ(count(QStringLiteral("from TBDiary")), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EditDiaryTest, EmptyingANoteDeletesItWithoutAsking)
{
    const int id = addNote(QStringLiteral("买菜"), today());
    TEditDiaryFm d;
    d.Prepare(id, today());
    EXPECT_EQ(d.RzMemo->toPlainText(), QStringLiteral("买菜"));
    d.RzMemo->clear();
    d.RzBtnSaveClick();
    EXPECT_TRUE(d.Changed());
    EXPECT_EQ(count(QStringLiteral("from TBDiary")), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EditDiaryTest, SwitchingTheDayKeepsWhatWasTyped)
{
    const TDateTime first = day(2024, 3, 1);
    const TDateTime second = day(2024, 3, 2);
    addNote(QStringLiteral("第二天的"), second);
    TEditDiaryFm d;
    d.Prepare(FindDiaryID(first), first);
    d.RzMemo->setPlainText(QStringLiteral("第一天的"));
    // Changing the date stores the first day's text before the second day's note replaces it in
    // the memo.
    d.RzDTEDate->SetDate(second);
    EXPECT_EQ(d.RzMemo->toPlainText(), QStringLiteral("第二天的"));
    // Cancel does not take back what the day change stored, so Changed stays true and both notes
    // remain.
    d.RzBtnCancelClick();
    EXPECT_TRUE(d.Changed());
    EXPECT_EQ(content(first), QStringLiteral("第一天的"));
    EXPECT_EQ(content(second), QStringLiteral("第二天的"));
    EXPECT_EQ(count(QStringLiteral("from TBDiary")), 2);
}

TEST_F(EditDiaryTest, ANoteStoredWithATimeIsTheNoteOfItsDay)
{
    const TDateTime d0 = day(2024, 5, 6);
    // Half a day is added, so the note is stored at noon. The lookup by plain day must still find
    // it, and saving must update that row, not add a second.
    const int id = addNote(QStringLiteral("上午"), d0 + 0.5);
    EXPECT_EQ(FindDiaryID(d0), id);
    EXPECT_EQ(FindDiaryID(d0 + 1), -1);
    TEditDiaryFm d;
    d.Prepare(FindDiaryID(d0), d0);
    d.RzMemo->setPlainText(QStringLiteral("改过了"));
    d.show();
    pump();
    shot(&d, QStringLiteral("EditDiary"));
    d.RzBtnSaveClick();
    EXPECT_EQ(count(QStringLiteral("from TBDiary")), 1);
    EXPECT_EQ(content(d0), QStringLiteral("改过了"));
}

TEST_F(EditDiaryTest, TheMemoHoldsAtMostItsLimit)
{
    TEditDiaryFm d;
    d.Prepare(-1, today());
    // The sign is one UTF-16 unit, so size() counts it as one and the ten extra ones must be cut
    // off.
    d.RzMemo->setPlainText(QString(TEditDiaryFm::MaxContent + 10, QChar(u'记')));
    EXPECT_EQ(d.RzMemo->toPlainText().size(), TEditDiaryFm::MaxContent);
    d.RzBtnSaveClick();
    EXPECT_EQ(content(today()).size(), TEditDiaryFm::MaxContent);
}

TEST_F(EditDiaryTest, ABadDayIsRefusedAndTheDialogStays)
{
    TEditDiaryFm d;
    d.Prepare(-1, today());
    d.RzMemo->setPlainText(QStringLiteral("内容"));
    // 2023 is not a leap year, so this day does not exist. Save must report it and leave the
    // result at 0, not Accepted.
    d.RzDTEDate->setText(QStringLiteral("2023-02-29"));
    d.RzBtnSaveClick();
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(lastBox().contains(QStringLiteral("不是正确的日期"))) << lastBox().toStdString();
    EXPECT_EQ(count(QStringLiteral("from TBDiary")), 0);
}

TEST_F(EditDiaryTest, TheMemoColourAndSizeAreKept)
{
    ini().WriteColor(QStringLiteral("TEditDiaryFm"), QStringLiteral("Color"), 0x00C0FFEE);
    {
        // The inner block destroys the dialog before the settings are read back, so anything it
        // writes on its way out is already there.
        TEditDiaryFm d;
        EXPECT_EQ(d.RzMemo->palette().color(QPalette::Base), ToQColor(0x00C0FFEE));
        d.ClientPanel()->resize(520, 360);
    }
    EXPECT_EQ(ini().ReadInteger(QStringLiteral("TEditDiaryFm"), QStringLiteral("Width"), 0), 520);
    EXPECT_EQ(ini().ReadInteger(QStringLiteral("TEditDiaryFm"), QStringLiteral("Height"), 0), 360);
    EXPECT_EQ(ini().ReadColor(QStringLiteral("TEditDiaryFm"), QStringLiteral("Color"), 0), 0x00C0FFEE);
}

} // namespace
} // namespace edit_diary_test
