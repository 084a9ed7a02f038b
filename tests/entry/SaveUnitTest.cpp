// A save is one unit: whatever part of it the book refuses (a statement line, a use count), the
// dialog stays open with its values and says "保存失败", and the book, the use counts and the
// balance cache stay as they were; nothing is heard and no page is told.
#include "EntryFixture.h"

#include "CashAdjustDlg.h"
#include "IncExpDlg.h"

#include "BusinessUT.h"
#include "DBAccess.h"

#include "TransType.h"

#include "FailingVfs.h"
#include "TurningReadOnlyDisk.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace save_unit_test {

using namespace entrytest;

namespace {

struct Refused
{
    const char *name;
    const char *kind;
    const char *table;
};

void PrintTo(const Refused &r, std::ostream *os) { *os << r.name; }

class SaveUnitTest : public EntryTest, public ::testing::WithParamInterface<Refused>
{
};

TEST_P(SaveUnitTest, ARefusedPartLeavesTheBookAndKeepsTheDialogOpen)
{
    // Something in the cache already, so that an undone save could have moved it.
    whenModal<TIncExpDlgFm>([](TIncExpDlgFm *dialog) {
        dialog->SelCategory()->SetKey(Windfall);
        setText(dialog, "edAmount", QStringLiteral("100"));
        click(dialog, "btnSaveExit");
    });
    ASSERT_EQ(TTransDlgFm::NewTransaction(TTT_Inc, CashAcct, 0, 0), 1);
    pump();
    sounds.clear();
    page->notices = 0;
    page->DataStamp = DataChangeCount;

    const QString before = bookState();
    const double cacheBefore = cached(CashAcct, RMB);
    refuse(QString::fromLatin1(GetParam().kind), QString::fromLatin1(GetParam().table));

    bool openAfterExit = false, openAfterNew = false;
    QString amountAfter;
    int categoryAfter = 0;
    whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        dialog->SelCategory()->SetKey(Meals);
        setText(dialog, "edAmount", QStringLiteral("12.5"));
        setText(dialog, "edDescription", QStringLiteral("不该存下"));
        click(dialog, "btnSaveExit");
        openAfterExit = dialog->isVisible();
        click(dialog, "btnSaveNew");
        openAfterNew = dialog->isVisible();
        amountAfter = dialog->edAmount()->text();
        categoryAfter = dialog->SelCategory()->Key();
        shot(dialog, QStringLiteral("SaveFailed"));
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_Exp, CashAcct, 0, 0), 2);
    pump();
    EXPECT_TRUE(openAfterExit);
    EXPECT_TRUE(openAfterNew);
    EXPECT_EQ(amountAfter, QStringLiteral("12.5"));
    EXPECT_EQ(categoryAfter, Meals);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("保存失败"));
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(bookState(), before);
    EXPECT_DOUBLE_EQ(cached(CashAcct, RMB), cacheBefore);
    EXPECT_TRUE(sounds.isEmpty());
    EXPECT_EQ(page->notices, 0);
}

INSTANTIATE_TEST_SUITE_P(Parts, SaveUnitTest,
                         ::testing::Values(Refused{"StatementLine", "INSERT", "TBStatement"},
                                           Refused{"Header", "INSERT", "TBTransaction"},
                                           Refused{"UseCount", "UPDATE", "TBCategory"}),
                         [](const ::testing::TestParamInfo<Refused> &info) { return std::string(info.param.name); });

// The same dialog saves once the book takes it again: the failed try left nothing behind.
TEST_F(EntryTest, AFailedSaveCanBeRepeated)
{
    const QString trigger = refuse(QStringLiteral("UPDATE"), QStringLiteral("TBCategory"));
    const int before = freq(Meals);
    whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
        dialog->SelCategory()->SetKey(Meals);
        setText(dialog, "edAmount", QStringLiteral("8"));
        click(dialog, "btnSaveExit");
        ASSERT_TRUE(dialog->isVisible());
        native(QStringLiteral("DROP TRIGGER ") + trigger);
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_Exp, CashAcct, 0, 0), 1);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 1);
    EXPECT_EQ(lineAmounts(lastTransId(), CashAcct), QStringLiteral("-80000"));
    EXPECT_EQ(freq(Meals), before + 1);
    EXPECT_DOUBLE_EQ(cached(CashAcct, RMB), -8);
}

struct DiskCase
{
    int Errno;
    const char *Reason;
};

void PrintTo(const DiskCase &c, std::ostream *os) { *os << c.Errno; }

// A transaction dialog as the user fills it for a new transaction.
struct EntryKind
{
    const char *name;
    int type, acct;
    std::function<void(TTransDlgFm *)> fill;
};

void PrintTo(const EntryKind &k, std::ostream *os) { *os << k.name; }

const EntryKind EntryKinds[] = {
    {"Expense", TTT_Exp, CashAcct,
     [](TTransDlgFm *dialog) {
         static_cast<TIncExpDlgFm *>(dialog)->SelCategory()->SetKey(Meals);
         setText(dialog, "edAmount", QStringLiteral("8"));
     }},
    {"Income", TTT_Inc, CashAcct,
     [](TTransDlgFm *dialog) {
         static_cast<TIncExpDlgFm *>(dialog)->SelCategory()->SetKey(Windfall);
         setText(dialog, "edAmount", QStringLiteral("8"));
     }},
    {"CashAdjust", TTT_CashAdjust, 0,
     [](TTransDlgFm *dialog) {
         auto *adjust = static_cast<TCashAdjustDlgFm *>(dialog);
         setKey(dialog, "selAcct", CashAcct);
         adjust->selAcct()->OnCloseUp(adjust->selAcct());
         adjust->RdDec()->setChecked(true);
         setText(dialog, "edAmount", QStringLiteral("8"));
     }},
};

class DiskSaveTest : public EntryTest, public ::testing::WithParamInterface<std::tuple<EntryKind, DiskCase>>
{
};

// A disk that refuses the write of the book's log: the save says why, in which file and folder and
// what to do on the line after "保存失败", the dialog stays open with what was typed and the book
// keeps its last committed state.
TEST_P(DiskSaveTest, ADiskThatRefusesTheWriteIsNamedAfterTheFailure)
{
    const auto &[kind, disk] = GetParam();
    const QString before = bookState();
    bool openAfter = false;
    QString amountAfter;
    {
        // The book, opened again on the failing file layer, which fails the log's calls alone.
        testenv::FailingVfs vfs(book + QStringLiteral("-wal"));
        conn.Close();
        conn.Open();
        whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            kind.fill(dialog);
            wholefile_test::FailCall(1, disk.Errno);
            click(dialog, "btnSaveExit");
            wholefile_test::FailCall(0, 0);
            openAfter = dialog->isVisible();
            amountAfter = dialog->findChild<QLineEdit *>(QStringLiteral("edAmount"))->text();
            click(dialog, "btnCancel");
        });
        TTransDlgFm::NewTransaction(kind.type, kind.acct, 0, 0);
        pump();
        wholefile_test::FailCall(0, 0);
        conn.Close();
    }
    conn.Open();
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(amountAfter, QStringLiteral("8"));
    ASSERT_FALSE(boxes.empty());
    // A save writes the book's log: the box names the file that failed.
    EXPECT_EQ(boxes[0].text, QStringLiteral("保存失败\n") + PlacedFailureReason(disk.Errno, book + QStringLiteral("-wal")));
    EXPECT_EQ(bookState(), before);
}

// A single statement outside any unit (a setting's own update) fails at its own commit: the reason
// is the failing call's, as it is for a unit.
TEST_P(DiskSaveTest, ASingleStatementIsNamedByItsOwnFailure)
{
    const DiskCase &disk = std::get<1>(GetParam());
    const QString before = bookState();
    QString said;
    {
        testenv::FailingVfs vfs(book);
        conn.Close();
        conn.Open();
        ClearLastDiskFailure();
        TLsQuery query;
        wholefile_test::FailCall(1, disk.Errno);
        EXPECT_FALSE(query.ExecSQL(QStringLiteral("UPDATE TBSystem SET NameValue=NameValue & 'x'")));
        wholefile_test::FailCall(0, 0);
        said = SaveFailureText(QStringLiteral("保存失败"));
        conn.Close();
    }
    conn.Open();
    EXPECT_EQ(said, QStringLiteral("保存失败\n") + QString::fromUtf8(disk.Reason));
    EXPECT_EQ(bookState(), before);
}

// The book's own file system turns read-only while the book is open (the kernel's answer to a disk
// error): SQLite's I/O error is named by the failing call, "文件系统只读", under "保存失败"; the
// dialog stays with what was typed and the book keeps its last committed state.
TEST_F(EntryTest, AFileSystemThatTurnsReadOnlyUnderTheOpenBookIsNamed)
{
    testenv::TurningReadOnlyDisk disk(folder.path() + QStringLiteral("/ext4"), folder.path() + QStringLiteral("/ext4.img"));
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    // The fixture's book, moved whole onto that file system and opened there.
    const QString moved = disk.folder() + QStringLiteral("/我的家.ls4");
    conn.Close();
    ASSERT_TRUE(QFile::copy(book, moved));
    conn.SetDatabase(moved);
    conn.Open();
    const QString before = bookState();
    bool turned = false, openAfter = false;
    QString amountAfter;
    whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        EntryKinds[0].fill(dialog);
        turned = disk.turnReadOnly();
        click(dialog, "btnSaveExit");
        openAfter = dialog->isVisible();
        amountAfter = dialog->findChild<QLineEdit *>(QStringLiteral("edAmount"))->text();
        if (openAfter)
            click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_Exp, CashAcct, 0, 0);
    pump();
    ASSERT_TRUE(turned) << "the file system did not turn read-only";
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(amountAfter, QStringLiteral("8"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("保存失败\n") + PlacedFailureReason(EROFS, moved));
    conn.Close();
    conn.SetDatabase(moved);
    conn.Open();
    EXPECT_EQ(bookState(), before) << "the book, read again from the read-only disk";
    conn.Close();
    conn.SetDatabase(book);
    conn.Open();
}

INSTANTIATE_TEST_SUITE_P(Errors, DiskSaveTest,
                         ::testing::Combine(::testing::ValuesIn(EntryKinds),
                                            ::testing::Values(DiskCase{ENOSPC, "磁盘空间不足"}, DiskCase{EROFS, "文件系统只读"},
                                                              DiskCase{EIO, "磁盘读写错误"})));

} // namespace
} // namespace save_unit_test

namespace save_unit_test {

// Another writer holds the book (its own write under way) for longer than a save waits: the dialog
// stays with what was typed and says that the book is in use, under "保存失败".
TEST_F(EntryTest, ASaveRefusedForABookAnotherWriterHoldsSaysSo)
{
    TDBConnect other;
    other.SetDatabase(book);
    other.Open();
    CurrentConnection = &conn;
    other.GetConnection()->executeNative(QStringLiteral("BEGIN IMMEDIATE"));
    other.GetConnection()->executeNative(QStringLiteral("UPDATE TBSystem SET NameValue=NameValue"));
    const QString before = bookState();
    bool openAfter = false;
    whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        EntryKinds[0].fill(dialog);
        click(dialog, "btnSaveExit");
        openAfter = dialog->isVisible();
        if (openAfter)
            click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_Exp, CashAcct, 0, 0);
    pump();
    other.GetConnection()->executeNative(QStringLiteral("ROLLBACK"));
    other.Close();
    CurrentConnection = &conn;
    EXPECT_TRUE(openAfter);
    ASSERT_FALSE(boxes.empty());
    // Held by this very process here, so nobody else is named.
    EXPECT_EQ(boxes.back().text, QStringLiteral("保存失败\n账簿正在被其他程序或用户使用"));
    EXPECT_EQ(bookState(), before);
}

} // namespace save_unit_test
