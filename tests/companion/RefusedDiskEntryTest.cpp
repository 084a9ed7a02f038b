// The quick entry window on a disk that refuses the book's write: it says "保存失败" and, on the
// next line, why, where and what to do; the values stay in the window and the book keeps what it had.
#include "CompanionFixture.h"

#include "RefusingDisk.h"

#include "SettingFm.h"

#include <QFileInfo>
#include <QSpinBox>

namespace refused_disk_entry_test {
namespace {

using namespace companiontest;
using testenv::DiskRefusal;

class RefusedDiskEntryTest : public CompanionFixture, public ::testing::WithParamInterface<DiskRefusal>
{
};

TEST_P(RefusedDiskEntryTest, TheWindowSaysWhyAndKeepsTheValues)
{
    TRecordFm *form = openEntry();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(settings->DBConnect()->GetDatabase(), home);
    testenv::RefusingDisk disk(*settings->DBConnect(), home);
    boxes.clear();
    const int expense = intCell(QStringLiteral("SELECT ID FROM TBCategory WHERE CType=2 ORDER BY ID"));
    const QString tables = QStringLiteral("SELECT * FROM TBTransaction ORDER BY ID");
    const QString before = rows(tables) + rows(QStringLiteral("SELECT * FROM TBStatement ORDER BY ID"));
    form->edtMoney->setText(QStringLiteral("25.50"));
    form->SelCategory->SetKey(expense);
    form->edtDesc->setText(QStringLiteral("留着"));
    disk.failNextWrite(GetParam().Errno);
    form->btnSave->click();
    disk.failNothing();
    pump();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("保存失败\n") + PlacedFailureReason(GetParam().Errno, testenv::RefusingDisk::WrittenFile(home))});
    EXPECT_EQ(rows(tables) + rows(QStringLiteral("SELECT * FROM TBStatement ORDER BY ID")), before);
    EXPECT_EQ(form->edtMoney->text(), QStringLiteral("25.50"));
    EXPECT_EQ(form->edtDesc->text(), QStringLiteral("留着"));
    EXPECT_TRUE(form->isVisible());
}

// The settings window when the home refuses the settings file, then when the book refuses the
// default account: each time it says why and stays with what was chosen, the older values stay
// stored and in use, and the next press tries again.
TEST_P(RefusedDiskEntryTest, TheSettingsWindowSaysWhyAndTriesAgain)
{
    mainForm->Start();
    mainForm->RemindTimer()->SetEnabled(false);
    mainForm->actOpenSetting->trigger();
    pump();
    kobbin::TSettingFm *form = mainForm->SettingForm();
    ASSERT_TRUE(form && form->isVisible());
    ASSERT_EQ(settings->DBConnect()->GetDatabase(), home);
    const QString reason = QString::fromUtf8(GetParam().reason);
    const int days = kobbinSettings->RemindDays();
    ASSERT_NE(days, 3);
    const QByteArray iniBefore = testenv::readAll(iniFile);
    form->rseDays->setValue(3);

    boxes.clear();
    wholefile_test::FailCall(1, GetParam().Errno, QFileInfo(iniFile).absoluteFilePath());
    form->btnSave->click();
    wholefile_test::FailCall(0, 0);
    pump();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("设置没有保存。\n") + reason});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->rseDays->value(), 3);
    EXPECT_EQ(testenv::readAll(iniFile), iniBefore);
    EXPECT_EQ(kobbinSettings->RemindDays(), days) << "a value the home refused is not used";

    {
        testenv::RefusingDisk disk(*settings->DBConnect(), home);
        // No default stored meanwhile, so that the window's save changes the row.
        ASSERT_TRUE(kbook->SetDefaultAcctID(0));
        boxes.clear();
        disk.failNextWrite(GetParam().Errno);
        form->btnSave->click();
        disk.failNothing();
        pump();
        EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("设置没有保存。\n") + PlacedFailureReason(GetParam().Errno, testenv::RefusingDisk::WrittenFile(home))});
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(cell(QStringLiteral("SELECT SysValue FROM TBSystem WHERE ID=5")), QStringLiteral("0"));
        EXPECT_EQ(kobbinSettings->RemindDays(), 3) << "what the home took stays taken";
    }

    boxes.clear();
    form->btnSave->click();
    pump();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("设置已经保存。")});
    EXPECT_EQ(kobbinSettings->RemindDays(), 3);
    EXPECT_EQ(cell(QStringLiteral("SELECT SysValue FROM TBSystem WHERE ID=5")), QString::number(form->ddlDefaultAcct->Key()));
}

INSTANTIATE_TEST_SUITE_P(Disks, RefusedDiskEntryTest, ::testing::ValuesIn(testenv::DiskRefusals),
                         [](const ::testing::TestParamInfo<DiskRefusal> &info) { return std::string(info.param.name); });

} // namespace
} // namespace refused_disk_entry_test
