// A power cut at any moment while the program confirms saves. Every action that confirms one (an
// entry dialog's save, a grid's post, a deletion, an import, a bank run's import, a plan and a
// setting the book holds, a compaction, a restore, a new book, a backup) runs on a book long on the
// disk and on one copied in with a plain copy just before its open, under the power-cut layer
// (PowerCut.h), from the book's open to its close. The power is cut before every sync and at the
// first write after each one, every write no sync covered dropped, or the last of them torn. After
// each cut the book opens as the program opens one (no recovery asked, no message), passes its
// check and holds every save confirmed before the cut. A copy that had not reached the disk when
// the power went, with nothing yet confirmed into it, is lost with the copying itself: that cut asks
// only for the saves confirmed into files of their own (a new book, a backup). A new book is made
// while the copy is still on its way to the disk.
#include "../model/BookFixture.h"
#include "../model/PlanRows.h"
#include "CashBook.h"
#include "EntryFixture.h"

#include "CashRegister.h"
#include "DealForm.h"
#include "IncExpDlg.h"

#include "ImportUt.h"

#include "BusiSetting.h"
#include "IncExp.h"
#include "TransType.h"

#include "AclText.h"
#include "ChangeStamps.h"
#include "Gbk.h"
#include "PlantedNames.h"
#include "JetCheckpointer.h"
#include "PowerCut.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <tuple>
#include <vector>

namespace power_cut_test {

using entrytest::Meals;
using entrytest::pump;

namespace {

// What the book must hold, as the reason it does not (empty: it does).
using Check = std::function<QString(const QString &Root)>;

class PowerCutTest;

Check both(const Check &A, const Check &B);

struct Action
{
    const char *name;
    // Before the power-cut layer, on the open book: what the action works on.
    std::function<void(PowerCutTest &)> prepare;
    // The action, on the book just opened under the layer.
    std::function<void(PowerCutTest &)> run;
    // On a copied-in book, run with the book's sync held from its open to the action's end, as a
    // large copy's on a slow disk (for an action that waits for nothing of the book).
    bool slowCopy = false;
};

void PrintTo(const Action &a, std::ostream *os) { *os << a.name; }

class PowerCutTest : public booktest::BookFixture, public ::testing::WithParamInterface<std::tuple<Action, bool>>
{
public:
    void SetUp() override
    {
        BookFixture::SetUp();
        if (HasFatalFailure())
            return;
        settings->SetAllowGridEdit(true);
        settings->SetDelConf(false);
        registers::TDealFm::DealOptionFileOverride() = folder.file(QStringLiteral("DealOption.ini"));
        SetCategorySortModeSource([] { return 0; });
        CreateThemeHolder();
        m_savedSound = TMainForm::Hooks().PlayEventSound;
        TMainForm::Hooks().PlayEventSound = [](int) {};
        page = new entrytest::TCountingPage;
        SetCurrentPageSource([this] { return page.data(); });
    }
    void TearDown() override
    {
        delete cash.data();
        if (book)
            book->CloseBook();
        SetCurrentPageSource({});
        delete page.data();
        TMainForm::Hooks().PlayEventSound = m_savedSound;
        FreeThemeHolder();
        SetCategorySortModeSource({});
        registers::TDealFm::DealOptionFileOverride().clear();
        pump();
        BookFixture::TearDown();
    }

    jet::Connection &db() { return *settings->DBConnect()->GetConnection(); }
    qint64 number(const QString &Sql)
    {
        jet::Statement st = db().prepare(Sql);
        return st.step() ? st.columnInt(0) : -1;
    }
    // The transactions described as Text.
    qint64 described(const QString &Text)
    {
        jet::Statement st = db().prepare(QStringLiteral("SELECT count(*) FROM TBTransaction WHERE Description = ?1"));
        st.bindText(1, Text);
        return st.step() ? st.columnInt(0) : -1;
    }
    Check holds(const QString &Text, qint64 Count = 1)
    {
        return [this, Text, Count](const QString &) {
            const qint64 n = described(Text);
            return n == Count ? QString() : QStringLiteral("%1 transactions \"%2\" where %3 were confirmed").arg(n).arg(Text).arg(Count);
        };
    }
    // An expense of the cash account stored by the program's own save.
    int store(const QString &Text, double Amount = 5)
    {
        const int id = cashbook::storeMeal(cashAcct, Text, Amount);
        EXPECT_GT(id, 0) << logText().toStdString();
        return id;
    }
    // What the book holds once the save said to be Label is confirmed: the earlier ones too, or only
    // Check where it replaces them.
    void confirm(const QString &Label, const Check &What, bool Replaces = false)
    {
        record(Label, Replaces ? What : both(checks.back(), What), true, elsewhere.back());
    }
    // A save into a file of its own (a new book, a backup), which What looks for under the root.
    void confirmElsewhere(const QString &Label, const Check &What)
    {
        record(Label, both(checks.back(), What), false, both(elsewhere.back(), What));
    }
    // The cash register of the cash account, open on its grid.
    registers::TCashRegisterFm *openCash()
    {
        if (!cash) {
            cash = new registers::TCashRegisterFm;
            cash->PageId = cashAcct;
            cash->resize(900, 600);
            cash->show();
            cash->RefreshData();
            pump();
        }
        return cash;
    }
    int rowOf(int Id) const
    {
        for (int r = 0; r < cash->Rows.StoredCount(); ++r)
            if (cash->Rows.Value(r, QStringLiteral("ID")).toInt() == Id)
                return r;
        return -1;
    }

    int cashAcct = 0;
    // By the number of saves confirmed: what the root holds, what it holds outside the book, and
    // whether any of them went into the book.
    std::vector<Check> checks;
    std::vector<Check> elsewhere{[](const QString &) { return QString(); }};
    std::vector<bool> intoBook{false};
    QStringList labels;
    std::optional<testenv::PowerCut> disk;
    QPointer<entrytest::TCountingPage> page;
    QPointer<registers::TCashRegisterFm> cash;

private:
    void record(const QString &Label, const Check &All, bool IntoBook, const Check &Elsewhere)
    {
        checks.push_back(All);
        elsewhere.push_back(Elsewhere);
        intoBook.push_back(intoBook.back() || IntoBook);
        labels << Label;
        disk->confirm();
    }

    std::function<void(int)> m_savedSound;
};

// Both hold.
Check both(const Check &A, const Check &B)
{
    return [A, B](const QString &Root) {
        const QString first = A(Root);
        return first.isEmpty() ? B(Root) : first;
    };
}

// Empty when Checks[Confirmed] holds at Root, or a later one does (what came after the confirmed
// saves may be there too); else why it does not.
QString missing(const std::vector<Check> &Checks, int Confirmed, const QString &Root)
{
    const QString why = Checks[size_t(Confirmed)](Root);
    for (size_t next = size_t(Confirmed) + 1; !why.isEmpty() && next < Checks.size(); ++next)
        if (Checks[next](Root).isEmpty())
            return QString();
    return why;
}

// The document of an import: the cash account and Count incomes described Prefix + number, with
// the account's online state when Online (as a bank's plug-in hands it over).
QByteArray importDocument(const QString &Prefix, int Count, bool Online)
{
    QString body = QStringLiteral("<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\" RMBPRICE=\"1\"/></CURRENCYS>"
                                  "<ACCTLIST><ACCOUNT NAME=\"现金\" TYPE=\"1\" CURRNAME=\"人民币\" CURRTYPE=\"0\">%1</ACCOUNT></ACCTLIST>"
                                  "<TRANSLIST>")
                       .arg(Online ? QStringLiteral("<ACCTSTAT LASTDOWNDATE=\"2026-11-30\" ONLINEBALA=\"5000\"/>") : QString());
    for (int i = 0; i < Count; ++i)
        body += QStringLiteral("<TRANS TRANSTYPE=\"1\" TRANSDATE=\"2026-11-%1\" DESCRIPTION=\"%2%3\"><INCEXP ACCTNAME=\"现金\" "
                               "CATEGORY=\"意外来钱\" AMOUNT=\"10\"/></TRANS>")
                    .arg(i % 28 + 1)
                    .arg(Prefix)
                    .arg(i);
    body += QStringLiteral("</TRANSLIST>");
    return gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<INOUTDATA VERSION=\"1\">%1</INOUTDATA>").arg(body));
}

void import(PowerCutTest &T, const QString &Prefix, int Count, bool Online)
{
    TImport importer;
    importer.SelectAllKinds();
    importer.ShowResultText = false;
    importer.PluginResult = Online;
    ASSERT_EQ(importer.ImportXml(importDocument(Prefix, Count, Online), nullptr), 0) << importer.FailReason.toStdString();
    T.confirm(QStringLiteral("import"), [&T, Prefix, Count](const QString &) {
        const qint64 n = T.number(QStringLiteral("SELECT count(*) FROM TBTransaction WHERE Description LIKE '%1%'").arg(Prefix));
        return n == Count ? QString() : QStringLiteral("%1 of the %2 imported transactions").arg(n).arg(Count);
    });
}

// Whether a checkpoint of the log wrote into the book while one lived, waited for up to a minute.
class CheckpointSeen
{
public:
    CheckpointSeen()
    {
        jet::checkpointer_test::AfterCheckpoint([this](int, int Copied) {
            std::lock_guard lock(m_mutex);
            m_copied = m_copied || Copied > 0;
            m_seen.notify_all();
        });
    }
    ~CheckpointSeen() { jet::checkpointer_test::AfterCheckpoint({}); }
    CheckpointSeen(const CheckpointSeen &) = delete;
    CheckpointSeen &operator=(const CheckpointSeen &) = delete;
    bool wait()
    {
        std::unique_lock lock(m_mutex);
        return m_seen.wait_for(lock, std::chrono::minutes(1), [this] { return m_copied; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_seen;
    bool m_copied = false;
};

// A file under the root a cut left, read as a book without writing it: its check and its
// transactions described Text.
QString backupHolds(const QString &File, const QString &Text)
{
    if (!QFileInfo::exists(File))
        return QStringLiteral("no file %1").arg(File);
    jet::settleJournals(File);
    jet::Connection c;
    jet::OpenOptions readOnly;
    readOnly.readOnly = true;
    try {
        c.open(File, readOnly);
        jet::Statement check = c.prepare(QStringLiteral("PRAGMA integrity_check"));
        if (!check.step() || check.columnText(0) != QLatin1String("ok"))
            return QStringLiteral("%1 fails its check").arg(File);
        jet::Statement st = c.prepare(QStringLiteral("SELECT count(*) FROM TBTransaction WHERE Description = ?1"));
        st.bindText(1, Text);
        return st.step() && st.columnInt(0) == 1 ? QString() : QStringLiteral("%1 does not hold \"%2\"").arg(File, Text);
    } catch (const jet::Error &e) {
        return QStringLiteral("%1 does not open: %2").arg(File, e.message());
    }
}

const Action Actions[] = {
    {"DialogSave", {},
     [](PowerCutTest &T) {
         for (const QString text : {QStringLiteral("对话框一"), QStringLiteral("对话框二")}) {
             bool saved = false;
             entrytest::whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
                 ASSERT_NE(dialog, nullptr);
                 dialog->SelCategory()->SetKey(Meals);
                 entrytest::setText(dialog, "edAmount", QStringLiteral("12.5"));
                 entrytest::setText(dialog, "edDescription", text);
                 entrytest::click(dialog, "btnSaveExit");
                 saved = !dialog->isVisible();
             });
             TTransDlgFm::NewTransaction(TTT_Exp, T.cashAcct, 0, 0);
             pump();
             ASSERT_TRUE(saved);
             T.confirm(text, T.holds(text));
         }
     }},
    {"GridPost", {},
     [](PowerCutTest &T) {
         registers::TCashRegisterFm *grid = T.openCash();
         for (const QString text : {QStringLiteral("表格一"), QStringLiteral("表格二")}) {
             if (grid->Rows.State() != registers::TDealRowState::Insert)
                 grid->AppendClick();
             grid->ChooseCategory(Meals);
             grid->Rows.SetText(QStringLiteral("Description"), text);
             grid->Rows.SetText(QStringLiteral("Exp"), QStringLiteral("8"));
             ASSERT_TRUE(grid->Rows.Post());
             T.confirm(text, T.holds(text));
         }
     }},
    {"Delete", [](PowerCutTest &T) { T.store(QStringLiteral("将删除")); },
     [](PowerCutTest &T) {
         registers::TCashRegisterFm *grid = T.openCash();
         const int id = int(T.number(QStringLiteral("SELECT ID FROM TBTransaction WHERE Description = '将删除'")));
         ASSERT_TRUE(grid->Rows.MoveTo(T.rowOf(id)));
         grid->DeleteCurrentRow();
         ASSERT_EQ(T.described(QStringLiteral("将删除")), 0);
         T.confirm(QStringLiteral("delete"), T.holds(QStringLiteral("将删除"), 0));
     }},
    {"Import", {}, [](PowerCutTest &T) { import(T, QStringLiteral("导入"), 300, false); }},
    {"BankRunImport", {}, [](PowerCutTest &T) { import(T, QStringLiteral("网银"), 60, true); }},
    // A long session: an import writes more than a log's worth, the log is written into the book
    // while the book stays open, and the save after it writes the log from its start again.
    {"LongSession", {},
     [](PowerCutTest &T) {
         CheckpointSeen made;
         import(T, QStringLiteral("长会话"), 20000, false);
         ASSERT_TRUE(made.wait()) << "the session's log was never written into the book";
         T.store(QStringLiteral("检查点后"));
         T.confirm(QStringLiteral("after the checkpoint"), T.holds(QStringLiteral("检查点后")));
     }},
    // The book's write right taken from another user while the book is open: the next save begins
    // the log and its index again (the log written into the book, new files made), and the saves
    // after it go into the new log.
    {"RightTakenAway", {},
     [](PowerCutTest &T) {
         // Another user may write the book, and so the files made for it at its open (a copy in
         // loses the book's entries).
         T.book->CloseBook();
         ASSERT_TRUE(testenv::setAcl(T.home, QStringLiteral("u::rw-,u:%1:rw-,g::---,m::rw-,o::---").arg(testenv::OtherUser)));
         ASSERT_EQ(T.checkAndOpen(T.home), 0);
         T.store(QStringLiteral("收回前"));
         T.confirm(QStringLiteral("before the right was taken"), T.holds(QStringLiteral("收回前")));
         const QString log = T.home + QStringLiteral("-wal");
         testenv::waitPastLastChange({log, T.home + QStringLiteral("-shm")});
         // Held by a descriptor that only finds it (its close drops no lock of SQLite's).
         const int before = ::open(QFile::encodeName(log).constData(), O_PATH | O_CLOEXEC);
         ASSERT_GE(before, 0);
         ASSERT_TRUE(testenv::setAcl(T.home, QStringLiteral("u::rw-,g::---,o::---")));
         for (const QString text : {QStringLiteral("收回后一"), QStringLiteral("收回后二")}) {
             T.store(text);
             T.confirm(text, T.holds(text));
         }
         struct stat old {};
         EXPECT_TRUE(::fstat(before, &old) == 0 && old.st_nlink == 0) << "the log was not begun again";
         ::close(before);
     }},
    // The log written by someone else after the right was taken, before the program looked again: the
    // save after it keeps the user's saves in the log alone (the rest cut away unread, the log synced
    // with the book's rights), writes them into the book, begins the log again and saves on.
    {"LogWrittenAfterRightTaken", {},
     [](PowerCutTest &T) {
         T.book->CloseBook();
         ASSERT_TRUE(testenv::setAcl(T.home, QStringLiteral("u::rw-,u:%1:rw-,g::---,m::rw-,o::---").arg(testenv::OtherUser)));
         ASSERT_EQ(T.checkAndOpen(T.home), 0);
         for (const QString text : {QStringLiteral("写入前一"), QStringLiteral("写入前二")}) {
             T.store(text);
             T.confirm(text, T.holds(text));
         }
         const QString log = T.home + QStringLiteral("-wal");
         testenv::waitPastLastChange({log, T.home + QStringLiteral("-shm")});
         ASSERT_TRUE(testenv::setAcl(T.home, QStringLiteral("u::rw-,g::---,o::---")));
         // A frame after the user's last one, as the other user, whom the log still lets write it.
         const QByteArray header = testenv::readAll(log).left(32);
         ASSERT_EQ(header.size(), 32);
         const int page = (uchar(header.at(10)) << 8) | uchar(header.at(11)) | (uchar(header.at(9)) << 16);
         const QByteArray frame(24 + page, 'R');
         const int fd = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
         ASSERT_GE(fd, 0);
         const bool written = ::write(fd, frame.constData(), size_t(frame.size())) == frame.size();
         ::close(fd);
         ASSERT_TRUE(written);
         T.store(QStringLiteral("写入后"));
         T.confirm(QStringLiteral("after the log was kept"), T.holds(QStringLiteral("写入后")));
         // Said once, and nothing else.
         pump();
         const auto kept = std::erase_if(T.boxes, [](const booktest::ShownBox &b) { return b.text.contains(QStringLiteral("本程序保存的修改都已保留")); });
         EXPECT_EQ(kept, 1u);
     }},
    {"Plan", {},
     [](PowerCutTest &T) {
         ASSERT_GT(plantest::storeExpensePlan(QStringLiteral("停电计划"), TSchedule::CycMonth, 1, jetdate::encodeDate(2030, 1, 5), 12, 30,
                                              false),
                   0);
         T.confirm(QStringLiteral("plan"), [&T](const QString &) {
             return T.number(QStringLiteral("SELECT count(*) FROM TBSchedule WHERE Describe = '停电计划'")) == 1 ? QString()
                                                                                                              : QStringLiteral("no plan");
         });
     }},
    // What the open writes of its own accord (a plan that fell due, entered at the open), then a save.
    {"PlanFellDue",
     [](PowerCutTest &T) {
         ASSERT_GT(plantest::storeExpensePlan(QStringLiteral("到期计划"), TSchedule::CycMonth, 1,
                                              jetdate::fromDate(QDate::currentDate().addMonths(-1)), 2, 30),
                   0);
         // Entered by the open, or by the next one when a cut took it: never lost, never twice.
         T.checks.back() = both(T.checks.back(), T.holds(QStringLiteral("到期计划计划自动入账"), 2));
     },
     [](PowerCutTest &T) {
         ASSERT_EQ(T.described(QStringLiteral("到期计划计划自动入账")), 2);
         T.store(QStringLiteral("到期之后"));
         T.confirm(QStringLiteral("after the plan"), T.holds(QStringLiteral("到期之后")));
     }},
    {"Setting", {},
     [](PowerCutTest &T) {
         ASSERT_TRUE(TheBusiSetting->SetHomePage(QStringLiteral("TCashRegisterFm"), T.cashAcct, true));
         T.confirm(QStringLiteral("home page"), [&T](const QString &) {
             QString page;
             int param = 0;
             bool acct = false;
             TheBusiSetting->GetHomePage(page, param, acct);
             return page == QLatin1String("TCashRegisterFm") && param == T.cashAcct && acct ? QString()
                                                                                           : QStringLiteral("home page %1").arg(page);
         });
     }},
    {"Compaction",
     [](PowerCutTest &T) {
         // Pages set free by rows that came and went.
         TLsQuery query;
         TSaveUnit unit(&query);
         QList<int> ids;
         for (int i = 0; i < 200; ++i)
             ids << T.store(QStringLiteral("来去%1").arg(i));
         for (int id : ids) {
             TIncExp t;
             ASSERT_TRUE(t.Load(id) && t.Delete());
         }
         ASSERT_TRUE(unit.Commit());
         ASSERT_GT(T.number(QStringLiteral("PRAGMA freelist_count")), 0);
     },
     [](PowerCutTest &T) {
         ASSERT_TRUE(T.book->CompactBook(T.home, QString()));
         T.confirm(QStringLiteral("compaction"), [&T](const QString &) {
             return T.number(QStringLiteral("PRAGMA freelist_count")) == 0 ? QString() : QStringLiteral("not compacted");
         });
     }},
    {"Restore",
     [](PowerCutTest &T) {
         T.store(QStringLiteral("备份前"));
         ASSERT_TRUE(QDir().mkpath(T.folder.file(QStringLiteral("backups"))));
         ASSERT_TRUE(T.book->BackupBook(T.home, T.folder.file(QStringLiteral("backups/Home.ls4k")), true));
         T.store(QStringLiteral("备份后"));
         T.checks.back() = both(T.checks.back(), both(T.holds(QStringLiteral("备份前")), T.holds(QStringLiteral("备份后"))));
     },
     [](PowerCutTest &T) {
         T.book->CloseBook();
         ASSERT_TRUE(T.book->RestoreBook(T.folder.file(QStringLiteral("backups/Home.ls4k")), T.home));
         ASSERT_EQ(T.boxes.size(), 1u); // whether to replace the book, answered yes
         T.boxes.clear();
         T.confirm(QStringLiteral("restore"),
                   both(T.holds(QStringLiteral("底稿")), both(T.holds(QStringLiteral("备份前")), T.holds(QStringLiteral("备份后"), 0))),
                   true);
         ASSERT_EQ(T.checkAndOpen(T.home), 0);
     }},
    {"NewBook", {},
     [](PowerCutTest &T) {
         ASSERT_TRUE(T.book->CreateBook(T.books + QStringLiteral("/新账簿.ls4")));
         T.confirmElsewhere(QStringLiteral("new book"), [&T](const QString &Root) {
             const QString made = Root + QStringLiteral("/新账簿.ls4");
             if (!QFileInfo::exists(made))
                 return QStringLiteral("no new book: no file");
             QString hash;
             const int check = T.book->CanOpenBook(made, hash);
             return check == BookCheck::Accepted ? QString() : QStringLiteral("no new book: its check says %1").arg(check);
         });
     },
     true},
    {"Backup", {},
     [](PowerCutTest &T) {
         ASSERT_TRUE(T.book->BackupBook(T.home, T.books + QStringLiteral("/备份/Home.ls4k"), true));
         T.confirmElsewhere(QStringLiteral("backup"), [](const QString &Root) {
             return backupHolds(Root + QStringLiteral("/备份/Home.ls4k"), QStringLiteral("底稿"));
         });
     }},
    {"BackupIntoNewFolders", {},
     [](PowerCutTest &T) {
         ASSERT_TRUE(T.book->BackupBook(T.home, T.books + QStringLiteral("/新备份/每月/Home.ls4k"), true));
         T.confirmElsewhere(QStringLiteral("backup"), [](const QString &Root) {
             return backupHolds(Root + QStringLiteral("/新备份/每月/Home.ls4k"), QStringLiteral("底稿"));
         });
     }},
};

TEST_P(PowerCutTest, EveryConfirmedSaveOutlivesTheCut)
{
    const Action &action = std::get<0>(GetParam());
    const bool copied = std::get<1>(GetParam());

    // The book as the user has it: an account and a transaction, and what the action works on.
    ASSERT_EQ(checkAndOpen(home), 0);
    ASSERT_GT(cashAcct = cashbook::saveCashAccount(), 0);
    book->CloseBook();
    ASSERT_EQ(checkAndOpen(home), 0);
    store(QStringLiteral("底稿"));
    checks.push_back(holds(QStringLiteral("底稿")));
    if (action.prepare)
        action.prepare(*this);
    ASSERT_FALSE(HasFatalFailure());
    book->CloseBook();
    if (copied)
        ASSERT_TRUE(copyIn(home));

    disk.emplace(books, copied ? QStringList{home} : QStringList());
    const bool slowCopy = copied && action.slowCopy;
    if (slowCopy)
        disk->hold(home);
    boxes.clear();
    ASSERT_EQ(checkAndOpen(home), 0);
    action.run(*this);
    if (slowCopy) {
        disk->cutNow(QStringLiteral("at the action's end, the copy not yet on the disk"));
        disk->release();
    }
    ASSERT_FALSE(HasFatalFailure());
    delete cash.data();
    disk->cutNow(QStringLiteral("before the close"));
    book->CloseBook();
    disk->cutNow(QStringLiteral("after the close"));
    disk->stop();
    ASSERT_EQ(disk->confirmed(), int(checks.size()) - 1);
    for (const booktest::ShownBox &box : boxes)
        ADD_FAILURE() << "a message while the action ran: " << box.text.toStdString();

    int checked = 0;
    for (int c = 0; c < disk->cuts(); ++c)
        for (const auto mode : {testenv::PowerCut::Mode::Drop, testenv::PowerCut::Mode::Tear}) {
            if (mode == testenv::PowerCut::Mode::Tear && !disk->tears(c))
                continue;
            const int confirmed = disk->confirmedAt(c);
            SCOPED_TRACE(QStringLiteral("%1%2, %3 saves confirmed (%4)")
                             .arg(disk->label(c), mode == testenv::PowerCut::Mode::Tear ? QStringLiteral(", torn") : QString())
                             .arg(confirmed)
                             .arg(labels.mid(0, confirmed).join(QLatin1Char(' ')))
                             .toStdString());
            // The copied-in book lost with the copy: what was saved elsewhere is there.
            const bool lost = copied && !intoBook[size_t(confirmed)] && !disk->onDisk(c, home);
            if (lost && confirmed == 0)
                continue;
            const QString root = scratch.file(QStringLiteral("cut-%1-%2").arg(c).arg(int(mode)));
            ASSERT_TRUE(disk->restore(c, mode, root));
            if (lost) {
                const QString gone = missing(elsewhere, confirmed, root);
                EXPECT_TRUE(gone.isEmpty()) << gone.toStdString();
                QDir(root).removeRecursively();
                ++checked;
                continue;
            }
            boxes.clear();
            const int opened = checkAndOpen(root + QStringLiteral("/Home.ls4"));
            EXPECT_EQ(opened, 0);
            for (const booktest::ShownBox &box : boxes)
                ADD_FAILURE() << "at the open: " << box.text.toStdString();
            if (opened == 0) {
                EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'")), 0);
                const QString gone = missing(checks, confirmed, root);
                EXPECT_TRUE(gone.isEmpty()) << gone.toStdString();
                book->CloseBook();
            }
            QDir(root).removeRecursively();
            ++checked;
        }
    EXPECT_GT(checked, 5);
    RecordProperty("cuts", checked);
}

INSTANTIATE_TEST_SUITE_P(Actions, PowerCutTest, ::testing::Combine(::testing::ValuesIn(Actions), ::testing::Bool()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) ? "_JustCopiedIn" : "_LongOnTheDisk");
                         });

} // namespace
} // namespace power_cut_test
