// A row posted from a register grid onto a disk that refuses the write: the register says "保存失败"
// and, on the next line, why; the row is not stored and the book keeps what it had.
#include "CashRegisterFixture.h"

#include "RefusingDisk.h"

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
        EXPECT_NE(reg->Rows.State(), TDealRowState::Insert) << "the refused row is dropped, as the book has it";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("保存失败\n") + QString::fromUtf8(GetParam().reason));
        EXPECT_EQ(bookState(), before);

        // The next failure with another cause is not blamed on the disk.
        boxes.clear();
        reg->AppendClick();
        reg->type("Exp", QStringLiteral("9"));
        reg->failPost = true;
        EXPECT_FALSE(reg->Rows.Post());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("保存失败"));
        delete reg.data();
    }
    EXPECT_EQ(bookState(), before);
}

INSTANTIATE_TEST_SUITE_P(Disks, RefusedDiskPostTest, ::testing::ValuesIn(testenv::DiskRefusals),
                         [](const ::testing::TestParamInfo<testenv::DiskRefusal> &info) { return std::string(info.param.name); });

// The cash register of each money account the template has, a row typed as the user types it: the
// register says why, drops the refused row and the book keeps its rows.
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

} // namespace
} // namespace refused_disk_post_test
