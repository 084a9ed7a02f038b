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
#include <unordered_map>
#include <vector>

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
    // Why the last ExportToFile could not write its file ("磁盘空间不足", ...); empty when it wrote it
    // or failed for another reason.
    QString FailReason;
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

    // Incomes, expenses and transfers of the window are read in bulk instead of one by one through
    // their classes (the same document either way).
    bool BulkRead = true;
    // The transactions go to the file as they are made, in pieces of this many bytes, once they
    // fill one (the file is the same); 0 keeps them with the document until the end.
    qsizetype StreamPiece = 512 << 10;

    int AcctFilter = 0;
    TDateTime BeginDate = 0;
    TDateTime EndDate = 0;
    QString SourceVersion = QStringLiteral("4.50");
    bool ForUpgrade = false;

private:
    struct TNameCache;
    // A row of the export window; for incomes, expenses and transfers also what their writers need
    // of the header and its first line, read with the window instead of one by one through their
    // classes: these kinds are most of a book, and a load costs several statements each.
    struct TWindowRow
    {
        int id = 0;
        int type = 0; // as stored
        int acct1 = 0;
        int acct2 = 0;
        bool bulk = false;   // read in bulk (the stored kind is 1, 2 or 4)
        bool usable = false; // a date stored as a number; otherwise the row goes through its class
        TDateTime date = 0;
        int personID = 0;
        QString description;
        QString fiid;
        int asset2 = 0;
        Currency sum1;
        Currency sum2;
        int categoryID = 0;
        bool hasLine = false; // the first line of an income or expense (the lowest ID)
        int lineAcct = 0;
        int lineCategory = 0;
        Currency lineAmount;
    };
    // The names the rows written in bulk refer to, as written (each reference made once per record).
    struct TRefBytes
    {
        std::unordered_map<int, QByteArray> persons, categories, accts, acctNames;
        std::unordered_map<int, std::pair<QByteArray, QByteArray>> currencies; // name and kind
    };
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
    // The TRANS elements of the window into Section. With Stream, once they are long they go
    // straight to m_stream after the document's bytes before them, and the rest of the document
    // follows them there (m_streamed); false when a record they named was added before them after
    // that (the file is then of no use), nothing written to the section.
    bool WriteTransactionRows(int Filter, TXmlNode *Section, bool Stream);
    void StreamOut(const QByteArray &Bytes);
    // Writes an income, expense or transfer read in bulk as its TRANS element; false (nothing
    // written) when it has to go through its class.
    bool WriteBulk(TXmlWriter &Out, const TWindowRow &Row, int Kind);

    std::unique_ptr<TNameCache> m_names;
    std::map<int, std::unique_ptr<TStdTransaction>> m_trans;
    TRefBytes m_refs;
    QHash<int, int> m_categoryTypes;
    // The file of the export while its sections are made, for the transactions to go there as
    // they come; m_streamed once the whole document is in it, m_restart when it has to be begun
    // again, m_streamFailed when a write to it failed.
    QIODevice *m_stream = nullptr;
    bool m_streamed = false;
    bool m_restart = false;
    bool m_streamFailed = false;
};
