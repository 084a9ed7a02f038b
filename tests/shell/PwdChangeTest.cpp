// The password dialog on the window's open book: the old password (checked as typed, six wrong tries
// at most), the new one typed twice and stored trimmed, removal with empty edits, the menu command.
#include "MainFormFixture.h"
#include "ModalDriver.h"
#include "PopupDriver.h"

#include "PwdChangeUFm.h"
#include "ShellDialogs.h"

#include "Book.h"
#include "ErrProcess.h"

#include <QLineEdit>
#include <QPushButton>

namespace pwd_change_test {

namespace {

using shelltest::MainFormFixture;

// Fixture for the password dialog, built on a window that already has a book open. A test usually
// protects the book, shows the dialog without blocking, fills its edits and clicks a button, then
// compares the message boxes gathered in boxes and the password the book now holds. opensWith goes
// further by closing and reopening the file, which proves what was really stored; it replaces the
// open book, so the tests call it last.
class PwdChangeTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so the failure has to be
        // checked here before a book is opened on a half-built fixture.
        if (HasFatalFailure())
            return;
        openOn(home);
    }
    // Protects the open book with Password.
    void protect(const QString &Password) { ASSERT_TRUE(openBook().SetPassword(Password)); }
    // Uses show() rather than exec(), so control returns to the test, which clicks the buttons
    // itself. The caller owns the dialog and can still read its result after it has closed.
    std::unique_ptr<TPwdChangeFm> shown()
    {
        auto dialog = std::make_unique<TPwdChangeFm>(openBook());
        dialog->show();
        return dialog;
    }
    void fill(TPwdChangeFm &Dialog, const QString &Old, const QString &New1, const QString &New2)
    {
        // setText would also work on a disabled edit, so the check keeps the test from entering an
        // old password that a user could not type.
        if (Dialog.edOld()->isEnabled())
            Dialog.edOld()->setText(Old);
        Dialog.edNew1()->setText(New1);
        Dialog.edNew2()->setText(New2);
    }
    QStringList shownTexts() const
    {
        QStringList list;
        for (const booktest::ShownBox &b : boxes)
            list << b.text;
        return list;
    }
    // Whether the book, closed and checked again, opens with Password (none: it asks for none).
    bool opensWith(const std::optional<QString> &Password)
    {
        // The name is copied before the close because the reopening below needs it.
        const QString file = openBook().FileName;
        EXPECT_TRUE(form->Ctrl()->CloseBook());
        // Earlier prompts and unused answers are dropped, so that only the prompts of this
        // reopening count.
        prompted.clear();
        passwords.clear();
        if (Password)
            passwords.push_back(*Password);
        const bool opened = form->Ctrl()->OpenBook(file, false);
        // Opening is not enough: a protected book must also have prompted, and an unprotected one
        // must not have. Otherwise a lost password would pass as a correct one.
        return opened && (Password ? !prompted.isEmpty() : prompted.isEmpty());
    }
};

TEST_F(PwdChangeTest, ABookWithoutPasswordAsksNoOldOne)
{
    auto dialog = shown();
    EXPECT_FALSE(dialog->edOld()->isEnabled());
    EXPECT_TRUE(dialog->edNew1()->isEnabled());
    for (QLineEdit *edit : {dialog->edOld(), dialog->edNew1(), dialog->edNew2()}) {
        EXPECT_EQ(edit->maxLength(), 12);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    }
    shelltest::shot(dialog.get(), QStringLiteral("PwdChange"));
    fill(*dialog, QString(), QStringLiteral("new"), QStringLiteral("new"));
    dialog->BtnOk()->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("密码修改成功！")});
    EXPECT_TRUE(openBook().CheckPassword(QStringLiteral("new")));
}

// OK on empty (or blank) edits of a book without a password sets none: the dialog closes without
// saying that a password was changed, and the book still opens without one.
TEST_F(PwdChangeTest, ABookLeftWithoutPasswordIsNotSaidToHaveOne)
{
    // Three blanks trim to nothing, so they must end like the empty edits; the size printed on
    // failure, 0 or 3, tells the rounds apart.
    for (const QString &typed : {QString(), QStringLiteral("   ")}) {
        boxes.clear();
        auto dialog = shown();
        fill(*dialog, QString(), typed, typed);
        dialog->BtnOk()->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(shownTexts(), QStringList()) << typed.size();
        EXPECT_TRUE(openBook().GetPassword().isEmpty());
    }
    EXPECT_TRUE(opensWith(std::nullopt));
}

TEST_F(PwdChangeTest, AProtectedBookAsksTheOldOneFirst)
{
    protect(QStringLiteral("old"));
    auto dialog = shown();
    EXPECT_TRUE(dialog->edOld()->isEnabled());
    EXPECT_TRUE(dialog->edOld()->text().isEmpty());
}

struct PwdCase
{
    const char *name;
    const char *oldTyped;
    const char *new1;
    const char *new2;
    const char *message;
    bool changed;
    // Read only when changed is true; the rows that are refused leave it at nullopt and are
    // checked against the old password instead.
    std::optional<QString> opensWith; // nullopt: opens without a password
};

// The fixture already derives from the gtest Test class, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PwdTable : public PwdChangeTest, public ::testing::WithParamInterface<PwdCase>
{
};

// Each row starts from the password "old" and makes one click on OK. For " ab " typed twice, the
// message reports success, the dialog closes and the reopened book takes "ab"; for " old" as the
// old password, the dialog stays and "old" still opens the book.
TEST_P(PwdTable, TheOkButtonChecksAndStores)
{
    const PwdCase &c = GetParam();
    protect(QStringLiteral("old"));
    auto dialog = shown();
    fill(*dialog, QString::fromUtf8(c.oldTyped), QString::fromUtf8(c.new1), QString::fromUtf8(c.new2));
    dialog->BtnOk()->click();
    EXPECT_EQ(shownTexts(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(dialog->isVisible(), !c.changed) << "the dialog stays open until the change is made";
    if (!c.changed) {
        EXPECT_TRUE(openBook().CheckPassword(QStringLiteral("old")));
        EXPECT_TRUE(opensWith(QStringLiteral("old")));
        return;
    }
    EXPECT_EQ(openBook().GetPassword().isEmpty(), !c.opensWith.has_value());
    EXPECT_TRUE(opensWith(c.opensWith));
}

// The generator at the end turns each row's name into part of the test name, so the names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    PwdChange, PwdTable,
    ::testing::Values(PwdCase{"BothNewEmptyRemovesThePassword", "old", "", "", "密码修改成功！", true, std::nullopt},
                      PwdCase{"NewIsStoredTrimmed", "old", " ab ", " ab ", "密码修改成功！", true, QStringLiteral("ab")},
                      PwdCase{"OldIsComparedAsTyped", " old", "ab", "ab", "旧密码不正确！", false, std::nullopt},
                      PwdCase{"OldLetterCaseCounts", "OLD", "ab", "ab", "旧密码不正确！", false, std::nullopt},
                      PwdCase{"DifferingNewPasswords", "old", "ab", "aB", "确认新密码和新密码不同！", false,
                              std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PwdChangeTest, FiveWrongOldPasswordsWarnTheSixthCloses)
{
    protect(QStringLiteral("old"));
    auto dialog = shown();
    // The edits are filled again for each try, so the outcome does not rest on what the dialog
    // leaves in them. Tries 1 to 5 leave it visible, the sixth hides it.
    for (int n = 1; n <= 6; ++n) {
        fill(*dialog, QStringLiteral("bad"), QStringLiteral("ab"), QStringLiteral("ab"));
        dialog->BtnOk()->click();
        EXPECT_EQ(dialog->isVisible(), n < 6) << n;
    }
    QStringList expected(5, QStringLiteral("旧密码不正确！"));
    expected << QStringLiteral("密码校验失败！");
    EXPECT_EQ(shownTexts(), expected);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(openBook().CheckPassword(QStringLiteral("old")));

    // Shown again, the count starts afresh.
    boxes.clear();
    // The same dialog object is reused. Were the count kept, this seventh wrong try could not give
    // the plain warning and leave the dialog open.
    dialog->show();
    fill(*dialog, QStringLiteral("bad"), QString(), QString());
    dialog->BtnOk()->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("旧密码不正确！")});
}

TEST_F(PwdChangeTest, CancelChangesNothing)
{
    protect(QStringLiteral("old"));
    auto dialog = shown();
    // With the right old password and empty new ones, OK would remove the password, so an
    // unchanged book shows that Cancel applied nothing.
    fill(*dialog, QStringLiteral("old"), QString(), QString());
    dialog->BtnCancel()->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(openBook().CheckPassword(QStringLiteral("old")));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PwdChangeTest, WithoutAnOpenBookThereIsNoDialog)
{
    ASSERT_TRUE(form->Ctrl()->CloseBook());
    try {
        ShowPasswordDialog();
        FAIL() << "no error";
    } catch (const ELsError &e) {
        EXPECT_EQ(e.message, QStringLiteral("必须打开一个账薄才能修改密码！"));
    }
}

TEST_F(PwdChangeTest, TheMenuCommandShowsTheDialogModally)
{
    // The form made in SetUp goes first, so that the book is opened again with the shell dialogs
    // already installed.
    form.reset();
    InstallShellDialogs();
    openOn(home);
    QAction *item = action(QStringLiteral("mmiSetBookPassword"));
    ASSERT_NE(item, nullptr);
    bool seen = false;
    // Must be set up before the trigger, which does not return while the modal dialog is open; the
    // click on OK inside the callback is what ends it.
    shelltest::whenModal<TPwdChangeFm>([&seen](TPwdChangeFm *dialog) {
        // A null dialog leaves seen false, so the check after the trigger reports that no such
        // dialog came up.
        seen = dialog != nullptr;
        if (!dialog)
            return;
        dialog->edNew1()->setText(QStringLiteral("menu"));
        dialog->edNew2()->setText(QStringLiteral("menu"));
        dialog->BtnOk()->click();
    });
    item->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(openBook().CheckPassword(QStringLiteral("menu")));
}

} // namespace
} // namespace pwd_change_test
