// The book settlement dialog on a book of its own installation: what it refuses (book untouched,
// nothing closed, the dialog left open), and a settlement that keeps holdings as one opening entry,
// keeps later transactions, closes and reopens the book once and says so.
#include "../model/SettleBook.h"

#include "CheckBookDlg.h"
#include "RegisterDialogs.h"

#include "ChildFormUnt.h"
#include "HTMLNavigate.h"
#include "MainUnit.h"
#include "PageHost.h"
#include "ThemeUI.h"
#include "tvDatetimePicker.h"

#include "CheckBook.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace settletest {
namespace {

// The settlement date falls between the rows of the tests that use it: the holding of 2 March lies
// before it, the 500 of 20 March after it.
const TDateTime SettleDay = on(2024, 3, 10);
const QString Failed = QStringLiteral("结算失败，账簿未作任何改动！");
const QString Settled = QStringLiteral("结算成功！");

// A current page that answers every close request with no and counts the requests, so a test can
// tell that it was asked and not skipped.
class TRefusingPage : public TChildForm
{
    Q_OBJECT
public:
    using TChildForm::TChildForm;
    QString GetTitle() override { return QStringLiteral("不肯关闭的页"); }
    bool GetCanClose() override
    {
        ++asked;
        return false;
    }
    int asked = 0;
};

// The dialog reaches its controller through Host(), which is shared state, so the fixture swaps in
// a recorder and puts the old one back in TearDown. The recorder only notes a close or a reopen
// and answers true; it closes nothing itself, which lets a test query the book after a settlement.
class CheckBookDlgTest : public SettleBook
{
protected:
    void SetUp() override
    {
        SettleBook::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the book is used.
        if (HasFatalFailure())
            return;
        DataChangeCount = 1;
        CreateThemeHolder();
        m_savedHost = registers::TCheckBookDlg::Host();
        // A recording controller: the book it hands out, and the close and reopen it is asked for.
        registers::TCheckBookDlg::Host() = {[this] { return book.get(); },
                                            [this] {
                                                calls << QStringLiteral("close");
                                                return true;
                                            },
                                            [this](const QString &File) {
                                                calls << QStringLiteral("open ") + File;
                                                return true;
                                            }};
    }
    void TearDown() override
    {
        // The recorder's lambdas hold a pointer to this fixture, so they must be gone from the
        // shared host before the fixture is.
        registers::TCheckBookDlg::Host() = m_savedHost;
        SetCurrentPageSource({});
        FreeThemeHolder();
        SettleBook::TearDown();
    }

    // A dialog on screen (not modal), as "确定" sees it.
    std::unique_ptr<registers::TCheckBookDlg> dialog()
    {
        auto d = std::make_unique<registers::TCheckBookDlg>(*book);
        // show() returns at once where exec() would wait for an answer; the pending events are
        // then handled, so the test clicks on a dialog that is already up.
        d->show();
        QCoreApplication::processEvents();
        return d;
    }
    // Both row counts in one text, for example "2/3" for two transactions and three statements, so
    // a single comparison covers both tables.
    QString counts() { return QStringLiteral("%1/%2").arg(count(QStringLiteral("from TBTransaction"))).arg(count(QStringLiteral("from TBStatement"))); }
    QString lastBox() const { return boxes.empty() ? QString() : boxes.back().text; }

public:
    QString bookFile() const { return book->FileName; }
    // "否" to every yes/no question from here on.
    void declineQuestions() { answerYes = false; }

protected:
    QStringList calls;

private:
    registers::TCheckBookHost m_savedHost;
};

TEST_F(CheckBookDlgTest, OpensWithTodayAndTheSettlementBackupName)
{
    auto d = dialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("账簿结算"));
    EXPECT_EQ(d->DateEdit->Date(), std::trunc(jetdate::today()));
    const QString name = QFileInfo(d->btnBakFile->text()).fileName();
    EXPECT_EQ(name, QStringLiteral("Home_") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                        QStringLiteral(" 结算备份.ls4k"));
    EXPECT_EQ(QFileInfo(d->btnBakFile->text()).absolutePath(), QFileInfo(backup).absoluteFilePath());
    EXPECT_TRUE(d->ProgressBar->isHidden());
    if (!qEnvironmentVariableIsEmpty("LARKSPEND_SHOT_DIR"))
        d->grab().save(qEnvironmentVariable("LARKSPEND_SHOT_DIR") + QStringLiteral("/CheckBookDlg.png"));
}

TEST_F(CheckBookDlgTest, MenuAndLinkCommandAreRegistered)
{
    RegisterRegisterDialogs();
    EXPECT_TRUE(TMainForm::Hooks().Commands.contains(QStringLiteral("mmiRecalc")));
}

TEST_F(CheckBookDlgTest, LinkCommandOpensNoDialogWhileThePageRefusesToClose)
{
    RegisterRegisterDialogs();
    TRefusingPage page;
    SetCurrentPageSource([&page] { return &page; });
    int seen = 0;
    // Were a dialog shown, this finds and closes it.
    QTimer watch;
    // A modal dialog runs its own event loop, and the call that opened it waits there. The timer
    // fires inside that loop and rejects the dialog, so an unwanted one shows up as a count in
    // seen and does not hang the test.
    QObject::connect(&watch, &QTimer::timeout, [&seen] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            ++seen;
            d->reject();
        }
    });
    watch.start(20);
    registers::ShowCheckBookDlg();
    THTMLNavigate nav;
    // The link counts as handled, with result 1, whether or not a dialog came up; only seen tells
    // the two cases apart.
    EXPECT_EQ(nav.ExecuteLink(QStringLiteral("app:$_CheckBook")), 1);
    QCoreApplication::processEvents();
    // One request from the direct call and one from the link.
    EXPECT_EQ(page.asked, 2);
    EXPECT_EQ(seen, 0);
    EXPECT_TRUE(calls.isEmpty());

    // Once no page holds on, the link command opens the dialog.
    SetCurrentPageSource({});
    EXPECT_EQ(nav.ExecuteLink(QStringLiteral("app:$_CheckBook")), 1);
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(calls.isEmpty());
}

// Each refusal: the book as it was, nothing closed, the dialog still open with "取消" usable.
struct Refusal
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char *name;
    std::function<void(CheckBookDlgTest &, registers::TCheckBookDlg &)> arrange;
    QString message;
};

class CheckBookDlgRefusal : public CheckBookDlgTest, public ::testing::WithParamInterface<int>
{
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays good. An index past the last row throws from at().
const Refusal &refusal(int Index)
{
    static const std::vector<Refusal> table = {
        {"EmptyName", [](CheckBookDlgTest &, registers::TCheckBookDlg &d) { d.btnBakFile->setText(QStringLiteral("  ")); },
         QStringLiteral("请输入备份账簿文件名！")},
        {"DateAfterToday",
         [](CheckBookDlgTest &, registers::TCheckBookDlg &d) { d.DateEdit->SetDate(std::trunc(jetdate::today()) + 1); }, Failed},
        {"TheBooksOwnFile", [](CheckBookDlgTest &t, registers::TCheckBookDlg &d) { d.btnBakFile->setText(t.bookFile()); },
         Failed},
        {"KeepTheExistingBackup",
         [](CheckBookDlgTest &t, registers::TCheckBookDlg &d) {
             QFile old(d.btnBakFile->text());
             ASSERT_TRUE(old.open(QIODevice::WriteOnly));
             old.write("an older backup");
             old.close();
             t.declineQuestions();
         },
         Failed},
        {"NoCalendarDay", [](CheckBookDlgTest &, registers::TCheckBookDlg &d) { d.DateEdit->setText(QStringLiteral("2024-02-30")); },
         QStringLiteral("结算日期“2024-02-30”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。")},
        {"NoDay", [](CheckBookDlgTest &, registers::TCheckBookDlg &d) { d.DateEdit->setText(QString()); },
         QStringLiteral("请输入结算日期！")},
    };
    return table.at(size_t(Index));
}

TEST_P(CheckBookDlgRefusal, LeavesTheBookAndTheDialogAsTheyWere)
{
    const Refusal &r = refusal(GetParam());
    // Unless the case changes the date, the field holds today, later than both rows, so a
    // settlement that went ahead by mistake would have something to change in the counts and
    // tables compared below.
    holding(TTT_StockIn, Stocks, Share, 1000, 8000, on(2024, 3, 2));
    incExp(Cash, 100, on(2024, 3, 1));
    const QString before = counts();
    const QString tables = recordedTables();
    auto d = dialog();
    r.arrange(*this, *d);
    d->RzButtonOk->click();
    EXPECT_EQ(lastBox(), r.message);
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(recordedTables(), tables);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->RzButtonCancel->isEnabled());
    EXPECT_TRUE(d->ProgressBar->isHidden());
}

// Range leaves out its end: 0 to 5, one for each row of the table. A new row needs a higher end or
// it is never run.
INSTANTIATE_TEST_SUITE_P(Cases, CheckBookDlgRefusal, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int> &info) { return std::string(refusal(info.param).name); });

TEST_F(CheckBookDlgTest, SettlesIntoOneOpeningEntryAndReopensTheBook)
{
    holding(TTT_StockIn, Stocks, Share, 1000, 8000, on(2024, 3, 2));
    const int laterId = incExp(Cash, 500, on(2024, 3, 20));
    // The full text of the later transaction and its statements, compared again at the end: it
    // must come through unchanged, not just exist.
    const QString laterRows = rows(QStringLiteral("TBTransaction"), QStringLiteral("ID=%1").arg(laterId)) +
                              rows(QStringLiteral("TBStatement"), QStringLiteral("TransID=%1").arg(laterId));
    auto d = dialog();
    d->DateEdit->SetDate(SettleDay);
    const QString made = d->btnBakFile->text();
    d->RzButtonOk->click();

    EXPECT_TRUE(QFileInfo::exists(made));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("close"), QStringLiteral("open ") + bookFile()}));
    EXPECT_EQ(lastBox(), Settled);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Accepted);

    // Everything dated up to the settlement day, one result row for each statement. The single
    // holding of 1000 at a cost of 8000 must come back as exactly one row, which the failing
    // second step() confirms.
    jet::Statement st = book->Connection->GetConnection()->prepare(QStringLiteral(
        "SELECT t.TransType, s.AcctID, s.TransObjectID, s.Amount, s.Cost, t.TDate, t.Description FROM TBTransaction t"
        " JOIN TBStatement s ON s.TransID = t.ID WHERE t.TDate <= %1 ORDER BY t.ID").arg(SettleDay));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnInt(0), 11);
    EXPECT_EQ(st.columnInt(1), Stocks);
    EXPECT_EQ(st.columnInt(2), Share);
    EXPECT_DOUBLE_EQ(st.columnDouble(3), 1000);
    EXPECT_DOUBLE_EQ(st.columnDouble(4), 8000);
    // The opening entry is dated the day before the settlement, 9 March for a settlement on 10
    // March, while its description names the 10th.
    EXPECT_EQ(jetdate::formatDate(st.columnDouble(5)), QStringLiteral("2024-03-09"));
    EXPECT_EQ(st.columnText(6), QStringLiteral("2024年3月10日结算记录"));
    EXPECT_FALSE(st.step());
    EXPECT_EQ(rows(QStringLiteral("TBTransaction"), QStringLiteral("ID=%1").arg(laterId)) +
                  rows(QStringLiteral("TBStatement"), QStringLiteral("TransID=%1").arg(laterId)),
              laterRows);
}

TEST_F(CheckBookDlgTest, NothingUpToTheDateStillSettlesAndReopens)
{
    const int laterId = incExp(Cash, 500, on(2024, 3, 20));
    auto d = dialog();
    d->DateEdit->SetDate(SettleDay);
    d->RzButtonOk->click();
    // The only row is dated 20 March, so there is nothing to carry over and no opening entry may
    // appear; the book is still closed and reopened.
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where Description LIKE '%结算记录'")), 0);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where ID=%1").arg(laterId)), 1);
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(lastBox(), Settled);
    EXPECT_FALSE(d->isVisible());
}

} // namespace
} // namespace settletest

#include "CheckBookDlgTest.moc"
