// A save into a book another program holds with a write of its own: the entry dialog's save and the
// cash register's post wait for it with the hourglass and, once the wait lasts, the progress window,
// the window taking its messages meanwhile. A holder that lets go within the busy time leaves the
// save stored once; one that holds on has the save refused after the wait, with the box naming it.
#include "CashRegisterFixture.h"

#include "DiskWaitSign.h"
#include "IncExpDlg.h"
#include "ProgressUnit.h"

#include "BookHolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace held_book_wait_test {

using namespace registertest;

namespace {

enum class Saver { Dialog, Grid };

struct HeldCase
{
    const char *name;
    Saver saver;
    bool letsGo; // the holder ends its write within the busy time
};

void PrintTo(const HeldCase &C, std::ostream *Os) { *Os << C.name; }

// A write another connection holds on the book until it is let go, from a thread of its own.
class HeldWrite
{
public:
    explicit HeldWrite(const QString &Book)
    {
        m_ok = sqlite3_open(QFile::encodeName(Book).constData(), &m_db) == SQLITE_OK
               && sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldWrite()
    {
        if (m_thread.joinable())
            m_thread.join();
        sqlite3_close(m_db);
    }
    bool ok() const { return m_ok; }
    // Lets the book go, from a thread of its own: the saver may be waiting on this one.
    void letGo()
    {
        m_thread = std::thread([this] {
            m_lettingGo = true;
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        });
    }
    // Whether it began to let go.
    bool lettingGo() const { return m_lettingGo; }

private:
    sqlite3 *m_db = nullptr;
    bool m_ok = false;
    std::atomic<bool> m_lettingGo{false};
    std::thread m_thread;
};

class HeldBookWait : public CashRegisterTest, public ::testing::WithParamInterface<HeldCase>
{
protected:
    void SetUp() override
    {
        CashRegisterTest::SetUp();
        InstallDiskWaitSign();
    }
    void TearDown() override
    {
        RemoveDiskWaitSign();
        CashRegisterTest::TearDown();
    }
};

} // namespace

TEST_P(HeldBookWait, TheSaveWaitsWithItsSignAndIsStoredOnceOrRefusedNamingTheHolder)
{
    const HeldCase &c = GetParam();
    if (c.saver == Saver::Grid) {
        openCash();
        cash->ChooseCategory(Meals);
        ASSERT_TRUE(cash->Rows.SetText(QStringLiteral("Exp"), QStringLiteral("8")));
    }
    const int transactions = bookCount();
    const QString before = bookState();

    // The holder: another connection, let go once the wait was seen, or another program that holds on.
    std::optional<HeldWrite> held;
    std::optional<testenv::BookHolder> holder;
    if (c.letsGo) {
        held.emplace(book);
        ASSERT_TRUE(held->ok());
    } else {
        holder.emplace(book, testenv::BookHolder::Write);
        ASSERT_TRUE(holder->ready()) << holder->why().toStdString();
    }

    // What the window shows while the save waits, seen by its own timer from the moment the save
    // began; then the holder that lets go does.
    std::optional<Qt::CursorShape> cursor;
    bool progress = false;
    QObject timers;
    QElapsedTimer waited;
    const auto saveBegins = [&] {
        waited.start();
        QTimer::singleShot(800, &timers, [&] {
            cursor = QApplication::overrideCursor() ? std::optional(QApplication::overrideCursor()->shape()) : std::nullopt;
            progress = ProgressForm && ProgressForm->isVisible();
            if (ProgressForm)
                shot(ProgressForm, QStringLiteral("HeldBookWait_") + QLatin1String(c.name));
            if (held)
                held->letGo();
        });
    };

    bool stored = false;
    bool stayed = false;
    boxes.clear();
    if (c.saver == Saver::Grid) {
        saveBegins();
        stored = cash->Rows.Post();
        stayed = !stored && cash->Rows.State() == registers::TDealRowState::Insert;
    } else {
        whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            static_cast<TIncExpDlgFm *>(dialog)->SelCategory()->SetKey(Meals);
            setText(dialog, "edAmount", QStringLiteral("8"));
            saveBegins();
            click(dialog, "btnSaveExit");
            stored = !dialog->isVisible();
            stayed = dialog->isVisible() && child<QLineEdit>(dialog, "edAmount")->text() == QStringLiteral("8");
            if (!stored)
                click(dialog, "btnCancel");
        });
        TTransDlgFm::NewTransaction(TTT_Exp, CashAcct, 0, 0);
    }
    const qint64 ms = waited.elapsed();
    pump();
    EXPECT_EQ(cursor, std::optional(Qt::WaitCursor)) << "no hourglass while the save waited for the book";
    EXPECT_TRUE(progress) << "no progress window in a wait of the better part of a second";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass stayed after the save";
    EXPECT_EQ(ProgressForm, nullptr) << "the progress window stayed after the save";
    if (c.letsGo) {
        EXPECT_TRUE(stored) << lastBox().toStdString();
        EXPECT_TRUE(held->lettingGo()) << "stored before the holder let go";
        EXPECT_EQ(bookCount(), transactions + 1) << "stored once";
        EXPECT_EQ(lineAmounts(lastTransId(), CashAcct), QStringLiteral("-80000"));
    } else {
        EXPECT_FALSE(stored);
        EXPECT_TRUE(stayed) << "what was typed stays";
        EXPECT_GE(ms, 4500) << "refused without waiting for the holder";
        EXPECT_TRUE(lastBox().startsWith(QStringLiteral("保存失败\n账簿正在被其他程序或用户使用："))) << lastBox().toStdString();
        EXPECT_TRUE(lastBox().contains(QStringLiteral("ls_book_holder（进程号 %1）").arg(holder->pid()))) << lastBox().toStdString();
        EXPECT_EQ(bookState(), before);
        holder.reset();
        // Once the holder let go, the same save stores it once.
        if (c.saver == Saver::Grid) {
            boxes.clear();
            EXPECT_TRUE(cash->Rows.Post()) << lastBox().toStdString();
            EXPECT_EQ(bookCount(), transactions + 1) << "stored once";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, HeldBookWait,
                         ::testing::Values(HeldCase{"DialogLetGo", Saver::Dialog, true}, HeldCase{"DialogHeld", Saver::Dialog, false},
                                           HeldCase{"GridLetGo", Saver::Grid, true}, HeldCase{"GridHeld", Saver::Grid, false}),
                         [](const ::testing::TestParamInfo<HeldCase> &I) { return std::string(I.param.name); });

} // namespace held_book_wait_test
