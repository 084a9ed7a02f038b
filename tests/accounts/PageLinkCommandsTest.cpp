// The links of the program's pages that open the account setup dialogs: each opens its dialog for
// a new item.
#include "AccountsFixture.h"

#include "../shell/ModalDriver.h"

#include "AccountSetup.h"
#include "EditCategory.h"
#include "HTMLNavigate.h"
#include "IncExpCapionDlg.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "PageTable.h"
#include "PersonDlg.h"

#include <QDialog>

namespace {

// A link's command name without the leading "$", and the class name that the opened dialog reports
// through its meta-object.
struct LinkCase
{
    const char *link;
    const char *dialogClass;
};

// Runs once per link. The install functions register commands, hooks and page classes for the
// whole program, so TearDown replaces each with an empty one or removes it before the base fixture
// goes down.
class PageLinkCommandsTest : public accountstest::AccountsTest, public ::testing::WithParamInterface<LinkCase>
{
protected:
    void TearDown() override
    {
        for (const char *name : {"_IncExpCapionEdit", "_IncExpCapionAdd", "_AddCategory", "_AddPerson"})
            THTMLNavigate::RegisterCommand(QString::fromLatin1(name), {});
        TMainForm::Hooks().Commands.remove(QStringLiteral("mmiDescStore"));
        TMainCtrl::Hooks().AddNewCaption = {};
        for (const char *name : {"TCategoryListFm", "TPersonListFm", "TAccountManagerFm", "TSavingAccountListFm", "TMoneyProductManagefm"})
            pagetable::RegisterPageClass(QString::fromLatin1(name), nullptr);
        AccountsTest::TearDown();
    }
};

TEST_P(PageLinkCommandsTest, OpensItsDialog)
{
    InstallIncExpCaptionCommands();
    InstallCategoryAndPersonPages();
    QString opened;
    // Armed before the link is executed, since that call blocks while the dialog is open. With a
    // null Dialog nothing is recorded, opened stays empty and the class comparison fails.
    shelltest::whenModal<QDialog>([&](QDialog *Dialog) {
        if (!Dialog)
            return;
        opened = QString::fromLatin1(Dialog->metaObject()->className());
        Dialog->reject();
    });
    EXPECT_EQ(THTMLNavigate().ExecuteLink(QStringLiteral("$") + QString::fromLatin1(GetParam().link)), 1);
    EXPECT_EQ(opened, QString::fromLatin1(GetParam().dialogClass));
}

// Each case is named after its link without the leading underscore, so "_AddPerson" runs as
// "AddPerson".
INSTANTIATE_TEST_SUITE_P(Links, PageLinkCommandsTest,
                         ::testing::Values(LinkCase{"_IncExpCapionEdit", "TIncExpCapionEditDlgFm"},
                                           LinkCase{"_IncExpCapionAdd", "TIncExpCapionDlgFm"},
                                           LinkCase{"_AddCategory", "TEditCategoryFm"},
                                           LinkCase{"_AddPerson", "TPersonDlg"}),
                         [](const auto &Info) { return std::string(Info.param.link + 1); });

} // namespace
