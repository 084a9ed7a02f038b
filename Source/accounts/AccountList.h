#pragma once
// The page of the book's accounts: by kind or by account group, each account with its balance in
// its own currency and the total in the base currency; the account commands (new, edit, delete,
// write off, re-open, hide, group membership) and the group commands. Changes go through the
// finance model's account and group objects.
#include "ChildFormUnt.h"

#include "tvObject.h"

#include <QList>

#include <memory>
#include <utility>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class TDicList;

namespace shell {
class TLsBrowseGrid;
}

// The balances of the listed accounts: (account ID, balance) pairs in the order added.
class TSumList : public TtvObject
{
public:
    void Add(int AcctId, double Balance) { m_items.append({AcctId, Balance}); }
    void Clear() { m_items.clear(); }
    // The first pair's balance, -1 when the ID is not listed.
    double GetBalance(int AcctId) const;

private:
    QList<std::pair<int, double>> m_items;
};

// "%.2n": two decimals with thousands separators ("-1,234.56", "0.00").
QString FormatAmount2n(double Value);

class TAccountManagerFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TAccountManagerFm(QWidget *parent = nullptr);
    ~TAccountManagerFm() override;

    QString GetTitle() override { return QStringLiteral("账户列表"); }
    bool GetCanPrint() override;
    void RefreshData() override;

    // SelectId 0: keep the selected account; -1: none; above 0: that account.
    void ReloadAccounts(int SelectId);
    void ReloadAcctTypes();
    void ReloadAcctGroups();
    // The balances into SumList; the total converted into CurrType.
    double SumBalances(int CurrType);
    // The group submenu from the group list: a radio item per group, "<无账户组>" first when any.
    void BuildGroupMenu();
    // Checks the groups the selected account belongs to ("<无账户组>" when none).
    void CheckGroupItems();
    // Puts the selected account into group Tag (none when Tag is not above 0).
    void GroupItemClick(int Tag);

    int SelectedAcctId() const;
    int SelectedKindId() const;
    int SelectedGroupId() const;
    bool SelectAccount(int Id);
    bool SelectKind(int Id);
    bool SelectGroup(int Id);

    void AddAccountClick();
    void EditAccountClick();
    void DeleteAccountClick();
    void DisableAccountClick();
    void HideAccountClick();
    void AddGroupClick();
    void EditGroupClick();
    void DeleteGroupClick();
    void ShowOptionClick();

    QTabWidget *Tabs = nullptr;
    shell::TLsBrowseGrid *grdKinds = nullptr, *grdGroups = nullptr, *grdAccounts = nullptr;
    QLabel *lblCaption = nullptr, *lblTotal = nullptr;
    QAction *actAddAccount, *actEditAccount, *actDeleteAccount, *actDisableAccount, *actHideAccount;
    QAction *actAddAccountGroup, *actEditAccountGroup, *actDeleteAccountGroup;
    QAction *actShowFinishAccount, *actShowHiddenAccount, *actShowWriteOffAccount;
    QMenu *pmAccount = nullptr, *pmGroup = nullptr, *miGroups = nullptr;
    TSumList SumList;
    double Total = 0;

protected:
    void PrintPage() override;

private:
    void UpdateAccountActions();
    void KindChanged();
    void GroupChanged();
    void UpdateFinishedColumn();
    bool RowBool(const char *Field) const;
    QString RowName() const;

    std::unique_ptr<TDicList> Kinds, Groups, Accounts;
    bool m_reloading = false;
};
