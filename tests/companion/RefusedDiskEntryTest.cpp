// The quick entry window on a disk that refuses the book's write: it says "保存失败" and, on the
// next line, why; the values stay in the window and the book keeps what it had.
#include "CompanionFixture.h"

#include "RefusingDisk.h"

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
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("保存失败\n") + QString::fromUtf8(GetParam().reason)});
    EXPECT_EQ(rows(tables) + rows(QStringLiteral("SELECT * FROM TBStatement ORDER BY ID")), before);
    EXPECT_EQ(form->edtMoney->text(), QStringLiteral("25.50"));
    EXPECT_EQ(form->edtDesc->text(), QStringLiteral("留着"));
    EXPECT_TRUE(form->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Disks, RefusedDiskEntryTest, ::testing::ValuesIn(testenv::DiskRefusals),
                         [](const ::testing::TestParamInfo<DiskRefusal> &info) { return std::string(info.param.name); });

} // namespace
} // namespace refused_disk_entry_test
