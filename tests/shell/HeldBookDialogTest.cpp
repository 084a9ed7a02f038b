// The compaction and backup dialogs, and the backup or compaction of the window's exit, on the
// window's book while another program holds it: a family member's copy of the program, or the sqlite3
// shell the member runs, in the middle of a read or of a write. The refusal names the member, the program and its process, as a refused save does. The
// tests run as root, the book's owner; the member is an account of the system.
#include "MainFormFixture.h"

#include "BackupBookUFm.h"
#include "CompactBookUFM.h"

#include "Book.h"
#include "SettingUT.h"
#include "TrustedPath.h"

#include "BookHolder.h"
#include "FamilyMember.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace held_book_dialog_test {

namespace {

using shelltest::MainFormFixture;
using testenv::BookHolder;

enum class Window { Compact, CompactAfterBackup, Backup, ExitBackup, ExitCompact };

struct HeldCase
{
    const char *Name;
    Window Dialog;
    BookHolder::Program Program;
    BookHolder::Hold How;
};

class HeldBookDialogTest : public MainFormFixture, public ::testing::WithParamInterface<HeldCase>
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can act as another account";
        member = testenv::findFamilyMember();
        if (!member)
            GTEST_SKIP() << "no account of the system to play the family's member";
        if (GetParam().Program == BookHolder::Sqlite3Shell && QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            GTEST_SKIP() << "no sqlite3 shell";
        // A family's folder the member reaches, with the owner's book that the family writes. The
        // folders above the test's own (a private scratch folder under the test command) are made
        // passable for the member's program while the test runs.
        passable.emplace(QFileInfo(folder.path()).absolutePath());
        ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0711), 0);
        ASSERT_EQ(::chown(QFile::encodeName(books).constData(), 0, member->Gid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(books).constData(), 02770), 0);
        ASSERT_EQ(::chown(QFile::encodeName(home).constData(), 0, member->Gid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0660), 0);
        openOn(home);
        ASSERT_TRUE(openBook().IsOpen());
    }
    void TearDown() override
    {
        ::chmod(QFile::encodeName(folder.path()).constData(), 0700);
        passable.reset();
        MainFormFixture::TearDown();
    }
    QString shownText() const
    {
        QString all;
        for (const auto &box : boxes)
            all += box.text + QLatin1Char('\n');
        return all;
    }

    std::optional<testenv::FamilyMember> member;
    std::optional<testenv::PassableFolders> passable; // the folders above the test's own
};

TEST_P(HeldBookDialogTest, TheRefusalNamesTheMemberTheProgramAndItsProcess)
{
    const HeldCase &c = GetParam();
    BookHolder holder(home, c.How, c.Program, member->Uid);
    ASSERT_TRUE(holder.ready()) << c.Name << ": " << holder.why().toStdString();
    const QString program = c.Program == BookHolder::Holder ? QStringLiteral("ls_book_holder") : QStringLiteral("sqlite3");
    const QString holderText =
        QStringLiteral("用户 %1 的程序 %2（进程号 %3）").arg(win::UserName(member->Uid), program).arg(holder.pid());
    boxes.clear();
    if (c.Dialog == Window::ExitBackup || c.Dialog == Window::ExitCompact) {
        settings->SetExitKind(c.Dialog == Window::ExitBackup ? 0 : 1);
        answerYes = false; // a failed backup: stay
        form->CloseQuery();
    } else if (c.Dialog == Window::Backup) {
        TBackupBookFm dialog(openBook());
        dialog.show();
        dialog.BtnOk()->click();
    } else {
        TCompactBookFm dialog(openBook());
        dialog.show();
        dialog.chkBackup()->setChecked(c.Dialog == Window::CompactAfterBackup);
        dialog.BtnOk()->click();
        EXPECT_TRUE(dialog.isVisible()) << c.Name << ": nothing was compacted, the dialog stays";
    }
    EXPECT_TRUE(shownText().contains(QStringLiteral("账簿正在被其他程序或用户使用：") + holderText))
        << c.Name << ": " << shownText().toStdString();
    if (c.Dialog != Window::ExitCompact)
        EXPECT_TRUE(openBook().IsOpen()) << c.Name;
}

std::vector<HeldCase> heldCases()
{
    std::vector<HeldCase> cases;
    const struct
    {
        const char *Name;
        Window Dialog;
    } windows[] = {{"Compact", Window::Compact}, {"CompactAfterBackup", Window::CompactAfterBackup}, {"Backup", Window::Backup},
                   {"ExitBackup", Window::ExitBackup}, {"ExitCompact", Window::ExitCompact}};
    for (const auto &w : windows) {
        cases.push_back({w.Name, w.Dialog, BookHolder::Holder, BookHolder::Read});
        cases.push_back({w.Name, w.Dialog, BookHolder::Holder, BookHolder::Write});
        cases.push_back({w.Name, w.Dialog, BookHolder::Sqlite3Shell, BookHolder::Read});
        cases.push_back({w.Name, w.Dialog, BookHolder::Sqlite3Shell, BookHolder::Write});
    }
    return cases;
}

std::string heldCaseName(const ::testing::TestParamInfo<HeldCase> &info)
{
    return std::string(info.param.Name) + (info.param.Program == BookHolder::Holder ? "_MembersProgram" : "_Sqlite3")
           + (info.param.How == BookHolder::Read ? "_Reading" : "_Writing");
}

INSTANTIATE_TEST_SUITE_P(FamilyRows, HeldBookDialogTest, ::testing::ValuesIn(heldCases()), heldCaseName);

} // namespace

} // namespace held_book_dialog_test
