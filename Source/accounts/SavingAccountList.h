#pragma once
// The page of the book's fixed deposits (kind 5), filtered by account group: each deposit with its
// terms and balance, the total in the base currency, the deposit and group commands of the account
// list page, and three show options kept in the ini file.
#include "AccountList.h"

class QCheckBox;
class QToolButton;

class TSavingAccountListFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TSavingAccountListFm(QWidget *parent = nullptr);
    ~TSavingAccountListFm() override;

    QString GetTitle() override { return QStringLiteral("存单列表"); }
    bool GetCanPrint() override;
    void RefreshData() override;
    void ApplyTheme() override;

    // SelectId 0: keep the selected deposit; -1: none; above 0: that deposit.
    void ReloadDeposits(int SelectId);
    void ReloadAcctGroups();
    // The balances into SumList; the total converted into CurrType.
    double SumBalances(int CurrType);

    int SelectedAcctId() const;
    int SelectedGroupId() const;
    bool SelectDeposit(int Id);
    bool SelectGroup(int Id);

    void AddDepositClick();
    void EditDepositClick();
    void DeleteDepositClick();
    void DisableDepositClick();
    void HideDepositClick();
    void GroupItemClick(int Tag);

    shell::TLsBrowseGrid *grdGroups = nullptr, *grdDeposits = nullptr;
    QLabel *lblCaption = nullptr, *lblTotal = nullptr;
    QCheckBox *ckbShowComplete = nullptr, *ckbShowHide = nullptr, *ckbShowWriteOff = nullptr;
    QToolButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnDisable = nullptr, *btnHide = nullptr;
    QAction *actAddAccount, *actEditAccount, *actDeleteAccount, *actDisableAccount, *actHideAccount;
    QAction *actAddAccountGroup, *actEditAccountGroup, *actDeleteAccountGroup;
    QMenu *pmDeposit = nullptr, *pmGroup = nullptr, *miGroups = nullptr;
    TSumList SumList;
    double Total = 0;

protected:
    void PrintPage() override;

private:
    void UpdateActions();
    void GroupChanged();
    void ShowOptionClick();
    void OpenRegister(int Page);
    bool RowBool(const char *Field) const;
    QString RowName() const;

    std::unique_ptr<TDicList> Groups, Deposits;
    bool m_reloading = false;
};
