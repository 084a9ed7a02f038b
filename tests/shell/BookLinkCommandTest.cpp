// The link commands of the book dialogs: each opens its dialog (names compared without case), the
// book file dialogs only once the current page lets go, the password dialog tells that no book is
// open, and other commands are not theirs.
#include "MainFormFixture.h"
#include "ShellBook.h"

#include "BackupBookUFm.h"
#include "CompactBookUFM.h"
#include "PwdChangeUFm.h"
#include "RestoreBookUFm.h"
#include "ShellDialogs.h"

#include <QApplication>
#include <QTimer>

namespace book_link_command_test {

namespace {

using shelltest::MainFormFixture;

struct LinkCase
{
    const char *name;
    const char *command;
    const char *dialogClass;
    bool asksThePage; // the dialog works on the book file
};

class BookLinkTable : public MainFormFixture, public ::testing::WithParamInterface<LinkCase>
{
protected:
    // Runs the command; the class of the modal dialog it showed (closed at once), empty for none.
    QString dialogOf(const QString &Command)
    {
        QString shown;
        QTimer::singleShot(0, [&shown] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                shown = QString::fromLatin1(dialog->metaObject()->className());
                dialog->reject();
            }
        });
        EXPECT_TRUE(RunBookLinkCommand(Command));
        QCoreApplication::processEvents();
        return shown;
    }
};

TEST_P(BookLinkTable, OpensItsDialogOnceThePageLetsGo)
{
    const LinkCase &c = GetParam();
    shelltest::PageClasses pages;
    pages.add(QStringLiteral("TAccountManagerFm"));
    openOn(home);
    EXPECT_EQ(dialogOf(QString::fromLatin1(c.command)), QString::fromLatin1(c.dialogClass));

    ASSERT_TRUE(form->Ctrl()->ShowForm(QStringLiteral("TAccountManagerFm"), 0, false, 0));
    pages.made.value(0)->RefuseClose = true;
    EXPECT_EQ(dialogOf(QString::fromLatin1(c.command)), c.asksThePage ? QString() : QString::fromLatin1(c.dialogClass));
    pages.made.value(0)->RefuseClose = false;
}

INSTANTIATE_TEST_SUITE_P(BookLinks, BookLinkTable,
                         ::testing::Values(LinkCase{"Backup", "_backupbook", "TBackupBookFm", true},
                                           LinkCase{"Restore", "_RESTOREBOOK", "TRestoreBookFm", true},
                                           LinkCase{"Compact", "_CompactBook", "TCompactBookFm", true},
                                           LinkCase{"Password", "_SetBookPassword", "TPwdChangeFm", false}),
                         [](const auto &info) { return std::string(info.param.name); });

class BookLinkTest : public MainFormFixture
{
};

TEST_F(BookLinkTest, ThePasswordWithoutABookIsAMessage)
{
    makeForm();
    EXPECT_TRUE(RunBookLinkCommand(QStringLiteral("_SetBookPassword")));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("必须打开一个账薄才能修改密码！"));
}

TEST_F(BookLinkTest, OtherCommandsAreNotTheirs)
{
    openOn(home);
    for (const char *command : {"_NewAccount", "_OpenBookNow", "BackupBook", ""})
        EXPECT_FALSE(RunBookLinkCommand(QString::fromLatin1(command))) << command;
}

} // namespace
} // namespace book_link_command_test
