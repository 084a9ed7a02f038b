#pragma once
// The account-mapping dialogs: for each online account of a client the user decides whether it becomes
// a new book account (under a name of the user's choice) or is attached to an existing one. They read
// the online accounts through INetBankAccountList, the book's accounts and currencies through the call's
// system-information reader, and write the chosen names, balances and currencies back into the online
// accounts.
#include <QDialog>
#include <QString>

class INetBankAccount;
class INetBankAccountList;
class QLabel;
class QPushButton;
class QTableWidget;
class TSysInfoParse;

// The name of a book account kind ("现金账户" ...); empty for an unknown kind.
QString AcctKindName(int Kind);

// Whether the book holds the online account (by its key and the plug-in's id): Name is then the book
// account's name, which the online account takes; otherwise Name is the account's key.
bool IsAcctExisting(INetBankAccount *Acct, const TSysInfoParse *Parse, QString &Name);

class TNewAcctDlg : public QDialog
{
    Q_OBJECT
public:
    // Grid columns.
    enum Column {
        lstAcctIsExist,
        lstAcctName,
        lstCardNum,
        lstAcctClientNo,
        lstSubAccount,
        lstAcctCurrName,
        lstAcctType,
        lstAcctBala,
        lstSubAccountSerial,
        lstAcctCanuse,
        lstAcctCurrEnAbbr,
        lstAcctCurrRMBRate,
        lstAcctCurrCOrB,
        ColumnCount
    };

    TNewAcctDlg(QWidget *Parent, const INetBankAccountList *AcctList, const TSysInfoParse *Parse, const QString &ClientNo);

    bool Silent = false;
    // Fills the grid; shows the dialog when some account is new, else tells the user (unless Silent).
    int Execute();
    bool NameExists(const QString &Name) const;
    bool RowIsExisting(const QString &Name) const;
    QTableWidget *Grid() const { return m_grid; }
    // Edits the focused row (double-click, "修改未建账户信息").
    void EditRow();
    // "下一步".
    void NextStep();

private:
    void addRow(INetBankAccount *Acct);
    INetBankAccount *rowAccount(int Row) const;

    const INetBankAccountList *m_list;
    const TSysInfoParse *m_parse;
    QString m_clientNo;
    QTableWidget *m_grid = nullptr;
};

// Makes the dialog, runs it and returns its result (1 for OK, also when all accounts are known).
int RunNewAcctDialog(QWidget *Parent, const INetBankAccountList *AcctList, const TSysInfoParse *Parse,
                     const QString &ClientNo, bool Silent);
