// The windows that say why the book's engine refused: another program or user that has the book
// (another member of the family with the book open), a file that is no book. Each box gives the reason
// in the user's words, once, and never the engine's English ("database is locked", "file is not a
// database"); the book that was open stays open.
#include "MainFormFixture.h"
#include "ShellBook.h"

#include "BackupBookUFm.h"
#include "CompactBookUFM.h"
#include "ExitDialog.h"
#include "ModalDriver.h"
#include "ShellDialogs.h"
#include "RestoreBookUFm.h"

#include "Book.h"

#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <sqlite3.h>

#include <functional>

namespace engine_refusal_box_test {

namespace {

using shelltest::MainFormFixture;

// Another program with File open: Reading holds a read of it (as an open book does), Exclusive
// holds it whole, so that nobody else may even read it.
class OtherProgram
{
public:
    enum Hold { Reading, Exclusive };
    OtherProgram(const QString &File, Hold How)
    {
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(File).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        const char *sql = How == Exclusive ? "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM TBSystem; COMMIT"
                                           : "BEGIN; SELECT count(*) FROM TBSystem";
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
    }
    ~OtherProgram() { sqlite3_close_v2(m_db); }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;

private:
    sqlite3 *m_db = nullptr;
};

class EngineRefusalBoxTest : public MainFormFixture
{
public:
    using MainFormFixture::form;
    using MainFormFixture::openBook;
    QString other() const { return books + QStringLiteral("/Other.ls4"); }
    QString backupOfHome() const
    {
        return RemoveBackslash(settings->BackupPath()) + QStringLiteral("/Home_")
               + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".ls4k");
    }
    // Shows Dialog and runs Press while another member's program reads the book.
    void pressWhileTheBookIsRead(QWidget &Dialog, const std::function<void()> &Press)
    {
        Dialog.show();
        OtherProgram holder(home, OtherProgram::Reading);
        boxes.clear();
        Press();
    }
    QStringList boxTexts() const
    {
        QStringList list;
        for (const auto &b : boxes)
            list << b.text;
        return list;
    }
};

struct Row
{
    const char *Name;
    // Runs the window's action while another program has the book it acts on.
    std::function<void(EngineRefusalBoxTest &)> Run;
    // The box it shows.
    const char *Box;
};

const char *const InUse = "账簿正在被其他程序或用户使用";

const Row Rows[] = {
    // Another book, held whole by another program, opened from the window.
    {"OpenAnotherBook",
     [](EngineRefusalBoxTest &t) {
         ASSERT_EQ(t.newBook(QStringLiteral("Other.ls4")), t.other());
         OtherProgram holder(t.other(), OtherProgram::Exclusive);
         t.boxes.clear();
         EXPECT_FALSE(t.form->Ctrl()->OpenBook(t.other(), false));
     },
     "错误编号：01314\r\r不能打开账簿：账簿正在被其他程序或用户使用"},
    // 账簿整理 of the open book, which another member has open too.
    {"CompactTheBook",
     [](EngineRefusalBoxTest &t) {
         TCompactBookFm dialog(t.openBook());
         dialog.chkBackup()->setChecked(false);
         t.pressWhileTheBookIsRead(dialog, [&dialog] { dialog.BtnOk()->click(); });
     },
     "错误编号：00503\r\r账薄整理失败！\n账簿正在被其他程序或用户使用"},
    // 账簿备份 of the open book, which another member has open too.
    {"BackUpTheBook",
     [](EngineRefusalBoxTest &t) {
         ASSERT_TRUE(QDir().mkpath(QFileInfo(t.backupOfHome()).path()));
         TBackupBookFm dialog(t.openBook());
         t.pressWhileTheBookIsRead(dialog, [&dialog] { dialog.BtnOk()->click(); });
     },
     "错误编号：00603\r\r备份失败！\n账簿正在被其他程序或用户使用"},
    // 账簿恢复 over the open book, which another member has open too.
    {"RestoreTheBook",
     [](EngineRefusalBoxTest &t) {
         ASSERT_TRUE(QDir().mkpath(QFileInfo(t.backupOfHome()).path()));
         ASSERT_TRUE(t.openBook().BackupBook(t.home, t.backupOfHome(), true));
         TRestoreBookFm dialog(t.openBook());
         t.pressWhileTheBookIsRead(dialog, [&] { dialog.RestoreFile(t.backupOfHome()); });
     },
     "错误编号：00702\r\r备份账薄 %1 恢复失败！\n账簿正在被其他程序或用户使用"},
    // The exit dialog's 备份后退出, while another member has the book open: the question says why.
    {"BackUpOnTheWayOut",
     [](EngineRefusalBoxTest &t) {
         InstallShellDialogs();
         t.settings->SetExitKind(2);
         t.answerYes = false; // stay without the backup
         shelltest::whenModal<TExitDialogFm>([](TExitDialogFm *d) {
             if (d)
                 d->btnBackup()->click();
         });
         OtherProgram holder(t.home, OtherProgram::Reading);
         t.boxes.clear();
         EXPECT_FALSE(t.form->CloseQuery());
     },
     "账簿备份失败，是否不备份直接退出？\n账簿正在被其他程序或用户使用"},
};

class EngineRefusalBoxTable : public EngineRefusalBoxTest, public ::testing::WithParamInterface<Row>
{
};

TEST_P(EngineRefusalBoxTable, TheBoxSaysTheBookIsInUseOnceAndInChinese)
{
    const Row &row = GetParam();
    openOn(home);
    openBook().FinishShadowCopy();
    ASSERT_NO_FATAL_FAILURE(row.Run(*this));

    const QStringList shown = boxTexts();
    const QString all = shown.join(QLatin1Char('|'));
    EXPECT_EQ(shown.filter(QString::fromUtf8(InUse)).size(), 1) << row.Name << ": " << all.toStdString();
    QString box = QString::fromUtf8(row.Box);
    if (box.contains(QLatin1String("%1")))
        box = box.arg(QFileInfo(backupOfHome()).fileName());
    EXPECT_TRUE(shown.contains(box)) << row.Name << ": " << all.toStdString();
    // None of the engine's own words reach the user.
    static const QRegularExpression english(QStringLiteral("database|locked|disk is full|unable to"),
                                            QRegularExpression::CaseInsensitiveOption);
    EXPECT_FALSE(all.contains(english)) << row.Name << ": " << all.toStdString();
    for (const QString &text : shown)
        EXPECT_FALSE(text.contains(QStringLiteral("成功"))) << row.Name << ": " << text.toStdString();
    EXPECT_TRUE(openBook().IsOpen()) << row.Name;
    EXPECT_EQ(QDir::cleanPath(openBook().FileName), QDir::cleanPath(home)) << row.Name;
}

INSTANTIATE_TEST_SUITE_P(InUse, EngineRefusalBoxTable, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.Name); });

} // namespace
} // namespace engine_refusal_box_test
