#pragma once
// TExport writes the open book, or a chosen part of it, into an exchange document file, and builds
// the system-information document that an online-banking plug-in is given.
//
// Records refer to each other by name. When the data kind of a referenced record is not exported,
// the writer adds the referenced record itself, so that a document always names only what it holds.
// No online-banking password ever reaches either document: passwords live only in the secret store.
#include "ExportImportUT.h"

#include "JetDate.h"

#include <QHash>
#include <QString>

#include <map>
#include <memory>

class TStdTransaction;
class TStdAcct;

class TExport : public TInOut
{
public:
    TExport();
    ~TExport() override;

    void SetSourceVersion(const QString &Version) { SourceVersion = Version; }
    void SetForUpgrade(bool Value) { ForUpgrade = Value; }

    // Writes the document to FileName: 0 on success, -2 when anything failed. The file is written
    // beside the target under another name and takes its place only once complete, so a failed
    // export leaves a file that was there as it was.
    int ExportToFile(const QString &FileName, QObject *ProgressWnd);
    // The system-information document of the open book as text. Raises on a database error.
    QString BuildSysInfo();

    // Name getters: the name of the book's record, empty when there is none.
    QString AcctName(int ID);
    QString PersonName(int ID);
    QString CategoryName(int ID);
    QString PracName(int ID);
    QString AssetTypeName(int ID);
    QString SecurityCode(int ID);
    QString FundShortName(int ID);
    QString BondName(int ID);
    QString GroupName(int ID);
    int CapitalAcct(int ID); // the account's linked money account, 0 when none
    // The currency's name and cash-or-bill kind; false (outputs untouched) when there is none.
    bool GetCurrency(int ID, QString &Name, int &CashOrBill);

    // The account's name, or for ID 0 the placeholder account of Kind ("已注销" Kind "类型").
    QString AcctRefName(int ID, int Kind);
    QString AddPlaceholderAcct(int Kind);

    // Each adds its record to its section when it is not there yet.
    void AddPerson(int ID);
    void AddCurrency(int ID);
    void AddPrac(int ID);
    void AddCategory(int ID);
    void AddDebtObject(int ID);
    void AddAcctGroup(int ID);
    TXmlNode *AddSecurity(int ID);
    TXmlNode *AddFund(int ID);
    TXmlNode *AddAccount(int ID);

    // The TRANSLIST pass over the window (of one account when AcctFilter is above 0).
    void WriteTransactions(int AcctFilter);
    // Loads transaction ID into Trans as the book's version asks; false when it does not load.
    bool LoadTrans(TStdTransaction *Trans, int ID);

    int AcctFilter = 0;
    TDateTime BeginDate = 0;
    TDateTime EndDate = 0;
    QString SourceVersion = QStringLiteral("4.50");
    bool ForUpgrade = false;

private:
    struct TNameCache;
    TNameCache &Names();
    bool BelowVersion406() const;

    void WritePersons();
    void WriteCurrencies();
    void WritePracs();
    void WriteCategories();
    void WriteSecurities();
    void WriteFunds();
    void WriteTransFees();
    void WriteDebtObjects();
    void WriteAccounts();
    void WriteBudgets();
    void WriteRemindSet();
    void WritePlanDiary();

    void WritePersonNode(TXmlNode *Node, int ID);
    void WriteAcctDetail(TXmlNode *Parent, const class TAcctDetail &Detail);
    void WriteAccountKind(TXmlNode *Node, TStdAcct &Acct);
    void WriteCurrencyPair(TXmlNode *Node, const QString &NameAttr, const QString &TypeAttr, int CurrencyID,
                           bool AddRef);
    void WriteTransaction(TXmlNode *Trans, int ID, int Kind);
    void WriteTransHead(TXmlNode *Node, TStdTransaction &T);
    void WriteAllotment(TXmlNode *Order, TStdTransaction &OrderTrans, int Kind);

    // Reference helpers of the transaction writers: the name, and the record added when its kind is
    // not exported.
    QString RefAcct(int ID, int Kind);   // placeholder for a deleted account
    QString RefAcctName(int ID);         // the name only
    QString RefPerson(int ID);
    QString RefCategory(int ID);
    QString RefSecurity(int ID);
    QString RefFund(int ID);
    QString RefBond(int ID);
    QString RefPrac(int ID);

    TStdTransaction *TransObject(int Kind);

    std::unique_ptr<TNameCache> m_names;
    std::map<int, std::unique_ptr<TStdTransaction>> m_trans;
};
