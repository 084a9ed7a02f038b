/*
 * Hooks the account wizards, list pages and add-new editors into the program by filling controller
 * callbacks and name-keyed tables, so other code reaches them by class name, dictionary key or
 * link command. InstallAccountSetup runs the whole chain and calls InstallCategoryAndPersonPages
 * itself. The page lambdas build a new page on each call, so registering a page creates none.
 */
#include "AccountSetup.h"

#include "AccountList.h"
#include "CategoryList.h"
#include "EditCategory.h"
#include "PersonDlg.h"
#include "PersonList.h"
#include "DlgNewAcctType.h"
#include "EditAccountGroup.h"
#include "MoneyProductManage.h"
#include "OnLineCenter.h"
#include "SavingAccountList.h"
#include "UAcctGuideMain.h"
#include "UMoneyGuide.h"

#include "HTMLNavigate.h"
#include "MainCtrl.h"

void InstallAccountSetup()
{
    RegisterMoneyGuides();
    TAcctGuideMain::InstallIntoController();
    TMainCtrl::Hooks().ChooseAccountKind = [](quint16 Kinds) { return ChooseAcctKind(Kinds); };
    TMainCtrl::Hooks().NewAccountGroup = [] { return EditAcctGroup(-1); };
    InstallCategoryAndPersonPages();
    InstallOnlineCenter();
}

void InstallCategoryAndPersonPages()
{
    pagetable::RegisterPageClass(QStringLiteral("TCategoryListFm"), [] { return new TCategoryListFm; });
    pagetable::RegisterPageClass(QStringLiteral("TPersonListFm"), [] { return new TPersonListFm; });
    pagetable::RegisterPageClass(QStringLiteral("TAccountManagerFm"), [] { return new TAccountManagerFm; });
    pagetable::RegisterPageClass(QStringLiteral("TSavingAccountListFm"), [] { return new TSavingAccountListFm; });
    pagetable::RegisterPageClass(QStringLiteral("TMoneyProductManagefm"), [] { return new TMoneyProductManagefm; });
    // The drop-downs reload their own items after the editor: no page notice on close.
    TMainCtrl::RegisterDictDialog(QStringLiteral("Category"), [](int &NewId) {
        // NewId is overwritten even when the editor returns 0 or less; the bool result tells the
        // caller whether the ID can be used.
        NewId = EditCategoryEx(-1, false);
        return NewId > 0;
    });
    const struct {
        const char *key;
        int kind;
    } persons[] = {{"Family", 0}, {"Person", 1}, {"Institution", 2}};
    // The links of the program's pages that add a category or a family member.
    THTMLNavigate::RegisterCommand(QStringLiteral("_AddCategory"), [] { EditCategory(-1); });
    THTMLNavigate::RegisterCommand(QStringLiteral("_AddPerson"), [] { TPersonDlg::AddPerson(0); });
    // Each lambda keeps its own copy of the kind, because it outlives both the loop and the local
    // array. "Institution" therefore calls AddPerson(2).
    for (const auto &p : persons)
        TMainCtrl::RegisterDictDialog(QString::fromLatin1(p.key), [kind = p.kind](int &NewId) {
            NewId = TPersonDlg::AddPerson(kind);
            return NewId > 0;
        });
}
