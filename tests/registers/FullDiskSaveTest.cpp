// A save on a real full disk (a small file system holding the book, filled up): the entry dialog and
// the cash register's grid say "保存失败" and, on the next line, that the disk of the book's folder is
// full and to make room; the dialog keeps what was typed and the grid its row in editing, the book
// takes nothing, and once there is room the same save stores the entry once.
#include "CashRegisterFixture.h"

#include "IncExpDlg.h"
#include "SmallDisk.h"
#include "WholeFile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace full_disk_save_test {

using namespace registertest;
using registers::TDealRowState;

namespace {

class FullDiskSave : public CashRegisterTest, public ::testing::WithParamInterface<bool>
{
protected:
    void TearDown() override
    {
        // The book back where the fixture made it, before the small disk goes.
        delete cash.data();
        reopen(book);
        disk.reset();
        CashRegisterTest::TearDown();
    }
    // The fixture's book moved onto a small file system of its own and opened there; false (the test
    // skipped) where no file system can be mounted.
    bool moveOntoSmallDisk()
    {
        disk = std::make_unique<testenv::SmallDisk>(folder.path() + QStringLiteral("/small"), 8 << 20);
        if (!disk->mounted())
            return false;
        moved = folder.path() + QStringLiteral("/small/我的家.ls4");
        conn.Close();
        EXPECT_TRUE(QFile::copy(book, moved));
        reopen(moved);
        return true;
    }
    // The connection on File, as it is (the installation the connection would check first is
    // another folder's here).
    void reopen(const QString &File)
    {
        conn.Close();
        conn.SetDatabase(File);
        conn.GetConnection()->open(File);
    }
    QString fullDiskText() const { return QStringLiteral("保存失败\n") + PlacedFailureReason(ENOSPC, moved); }

    std::unique_ptr<testenv::SmallDisk> disk;
    QString moved;
};

TEST_P(FullDiskSave, TheSaveSaysTheFolderAndWhatToDoAndStoresOnceThereIsRoom)
{
    const bool grid = GetParam();
    if (!moveOntoSmallDisk())
        GTEST_SKIP() << disk->why().toStdString();
    const int transactions = bookCount();
    const QString before = bookState();
    QString refused, kept, afterRoom;
    bool stayed = false, storedAfterRoom = false;
    if (grid) {
        openCash();
        cash->ChooseCategory(Meals);
        ASSERT_TRUE(cash->Rows.SetText(QStringLiteral("Exp"), QStringLiteral("8")));
        ASSERT_TRUE(disk->fillLeaving(0));
        boxes.clear();
        EXPECT_FALSE(cash->Rows.Post());
        refused = lastBox();
        stayed = cash->Rows.State() == TDealRowState::Insert;
        kept = cash->Rows.Text(cash->Rows.CurrentRow(), QStringLiteral("Exp"));
        EXPECT_EQ(bookState(), before);
        shot(cash, QStringLiteral("CashRegister_FullDisk"));
        disk->empty();
        boxes.clear();
        storedAfterRoom = cash->Rows.Post();
        afterRoom = lastBox();
    } else {
        whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            static_cast<TIncExpDlgFm *>(dialog)->SelCategory()->SetKey(Meals);
            setText(dialog, "edAmount", QStringLiteral("8"));
            ASSERT_TRUE(disk->fillLeaving(0));
            boxes.clear();
            click(dialog, "btnSaveExit");
            refused = lastBox();
            stayed = dialog->isVisible();
            kept = child<QLineEdit>(dialog, "edAmount")->text();
            EXPECT_EQ(bookState(), before);
            disk->empty();
            boxes.clear();
            click(dialog, "btnSaveExit");
            storedAfterRoom = !dialog->isVisible();
            afterRoom = lastBox();
            if (!storedAfterRoom)
                click(dialog, "btnCancel");
        });
        TTransDlgFm::NewTransaction(TTT_Exp, CashAcct, 0, 0);
        pump();
    }
    EXPECT_EQ(refused, fullDiskText());
    EXPECT_TRUE(refused.contains(QStringLiteral("请腾出空间后再试"))) << refused;
    EXPECT_TRUE(stayed) << "what was typed stays";
    EXPECT_EQ(kept.toDouble(), 8.0) << kept;
    EXPECT_TRUE(storedAfterRoom) << afterRoom;
    EXPECT_EQ(bookCount(), transactions + 1) << "stored once";
    EXPECT_EQ(lineAmounts(lastTransId(), CashAcct), QStringLiteral("-80000"));
}

INSTANTIATE_TEST_SUITE_P(Saves, FullDiskSave, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &I) { return I.param ? "Grid" : "Dialog"; });

} // namespace
} // namespace full_disk_save_test
