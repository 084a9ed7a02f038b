// A row posted from a register grid onto a disk that refuses the write: the register says "保存失败"
// and, on the next line, why, in which folder and what to do; the row stays in editing with what was
// typed and the book keeps what it had, until the same post stores it once.
#include "CashRegisterFixture.h"

#include "RefusingDisk.h"
#include "WasteBook.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

namespace refused_disk_post_test {

using namespace registertest;
using registers::TDealRowState;

namespace {

class RefusedDiskPostTest : public DealTest, public ::testing::WithParamInterface<testenv::DiskRefusal>
{
};

TEST_P(RefusedDiskPostTest, TheGridSaysWhyAndTheBookKeepsItsRows)
{
    addTrans(CashAcct, -25, day(2026, 12, 1));
    const QString before = bookState();
    {
        testenv::RefusingDisk disk(conn, book);
        open();
        reg->type("Exp", QStringLiteral("8"));
        disk.failNextWrite(GetParam().Errno);
        EXPECT_FALSE(reg->Rows.Post());
        disk.failNothing();
        EXPECT_EQ(reg->Rows.State(), TDealRowState::Insert) << "the refused row stays in editing";
        EXPECT_EQ(reg->Rows.Value(QStringLiteral("Exp")).toDouble(), 8.0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, refusedSaveText(GetParam()));
        EXPECT_EQ(bookState(), before);

        // The next failure with another cause is not blamed on the disk.
        boxes.clear();
        reg->type("Exp", QStringLiteral("9"));
        reg->failPost = true;
        EXPECT_FALSE(reg->Rows.Post());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("保存失败"));
        EXPECT_EQ(bookState(), before);
        reg->CancelClick();
        delete reg.data();
    }
    EXPECT_EQ(bookState(), before);
}

// An attribute of the register's overview typed and saved on leaving it, onto a disk that refuses
// the write: the register says where and what to do, keeps the typed value pending and the user on
// the overview, and the book keeps the old value until the same answer stores it.
TEST_P(RefusedDiskPostTest, AnAttributeEditSaysWhereAndWhatToDoAndKeepsTheTypedValue)
{
    const QString name = QStringLiteral("select Name from TBStdAcct where ID=%1").arg(CashAcct);
    const QString before = value(name, QStringLiteral("Name"));
    {
        testenv::RefusingDisk disk(conn, book);
        open();
        reg->RzTabControl->setCurrentIndex(1);
        pump();
        QTreeWidgetItem *row = reg->tvInspAttr->topLevelItem(0);
        ASSERT_NE(row, nullptr);
        reg->tvInspAttr->setCurrentItem(row, TtvInspector::ColValue);
        reg->tvInspAttr->editItem(row, TtvInspector::ColValue);
        pump();
        auto *editor = reg->tvInspAttr->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Pocket"));
        ASSERT_TRUE(reg->AttrPending);
        boxes.clear();
        answers = {IDYES};
        disk.failNextWrite(GetParam().Errno);
        EXPECT_EQ(win::SendMessageToWindow(reg, UM_CANLEAVE), -1) << "the user stays on the overview";
        disk.failNothing();
        EXPECT_EQ(lastBox(), refusedSaveText(GetParam()));
        EXPECT_TRUE(reg->AttrPending) << "the typed value is kept";
        EXPECT_EQ(value(name, QStringLiteral("Name")), before);

        answers = {IDYES};
        EXPECT_EQ(win::SendMessageToWindow(reg, UM_CANLEAVE), 1) << lastBox().toStdString();
        EXPECT_EQ(value(name, QStringLiteral("Name")), QStringLiteral("Pocket"));
        delete reg.data();
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, RefusedDiskPostTest, ::testing::ValuesIn(testenv::DiskRefusals),
                         [](const ::testing::TestParamInfo<testenv::DiskRefusal> &info) { return std::string(info.param.name); });

// The cash register of each money account the template has, a row typed as the user types it: the
// register says why and where, keeps the refused row and the book keeps its rows until the same post
// stores it once.
struct Register
{
    const char *name;
    int acct;
};

void PrintTo(const Register &r, std::ostream *os) { *os << r.name; }

class RefusedDiskCashPostTest : public CashRegisterTest,
                                public ::testing::WithParamInterface<std::tuple<Register, testenv::DiskRefusal>>
{
};

TEST_P(RefusedDiskCashPostTest, TheRegisterSaysWhyAndTheBookKeepsItsRows)
{
    const auto &[kind, disk] = GetParam();
    postOnRefusingDisk(disk, [&] {
        openCash(kind.acct);
        cash->ChooseCategory(Meals);
        cash->Rows.SetText(QStringLiteral("Exp"), QStringLiteral("8"));
        return cash.data();
    });
}

INSTANTIATE_TEST_SUITE_P(Disks, RefusedDiskCashPostTest,
                         ::testing::Combine(::testing::Values(Register{"Cash", CashAcct}, Register{"Current", BankAcct}),
                                            ::testing::ValuesIn(testenv::DiskRefusals)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// A record deleted on a disk that refuses the write, from the register's grid and from the flow book:
// the window says "删除失败！" and why, where and what to do; the row stays shown and the book keeps it.
struct DeletePlace
{
    const char *name;
    bool flowBook;
};

void PrintTo(const DeletePlace &p, std::ostream *os) { *os << p.name; }

class RefusedDiskDeleteTest : public DealTest,
                              public ::testing::WithParamInterface<std::tuple<DeletePlace, testenv::DiskRefusal>>
{
};

TEST_P(RefusedDiskDeleteTest, TheWindowSaysWhyAndTheRowStays)
{
    const auto &[place, refusal] = GetParam();
    const int id = addTrans(CashAcct, -25, day(2026, 12, 1));
    const QString before = bookState();
    {
        testenv::RefusingDisk disk(conn, book);
        QPointer<registers::TWasteBookFm> journal;
        if (place.flowBook) {
            journal = new registers::TWasteBookFm;
            journal->show();
            journal->RefreshData();
            pump();
            ASSERT_EQ(journal->CurrentTransId(), id);
        } else {
            open();
            ASSERT_TRUE(reg->Rows.MoveTo(reg->rowOfId(id)));
        }
        boxes.clear();
        disk.failNextWrite(refusal.Errno);
        if (place.flowBook)
            journal->DeleteCurrent();
        else
            reg->DeleteCurrentRow();
        disk.failNothing();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("删除失败！\n") + PlacedFailureReason(refusal.Errno, testenv::RefusingDisk::WrittenFile(book)));
        if (place.flowBook)
            EXPECT_EQ(journal->CurrentTransId(), id);
        else
            EXPECT_GE(reg->rowOfId(id), 0) << "the refused row is still shown";
        EXPECT_EQ(bookState(), before);
        delete journal.data();
        delete reg.data();
    }
    EXPECT_EQ(bookState(), before);
}

INSTANTIATE_TEST_SUITE_P(Disks, RefusedDiskDeleteTest,
                         ::testing::Combine(::testing::Values(DeletePlace{"Register", false}, DeletePlace{"FlowBook", true}),
                                            ::testing::ValuesIn(testenv::DiskRefusals)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

} // namespace
} // namespace refused_disk_post_test
