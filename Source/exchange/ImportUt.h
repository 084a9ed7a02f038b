#pragma once
// TImport reads an exchange document into the open book: reference records, accounts and groups,
// reminder settings, transactions, diary notes and plans, in a fixed order.
//
// The document is outside input. It is read with no document type processing and within size,
// depth and attribute-length limits; every amount and date in it is checked like a typed one; its
// texts reach the book only as bound values or through the model's own save routines. The whole
// merge is one unit of the book: an import that fails anywhere leaves the book, the price cache and
// the balance cache as they were.
#include "ExportImportUT.h"

#include "Currency.h"
#include "JetDate.h"

#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

class TStdTransaction;
class TStdAcct;

// A value of the document that the importer refuses (a number or date out of range, a malformed
// date); the import ends with -1 and nothing of it is kept.
class EImportValue : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TImport : public TInOut
{
public:
    TImport();
    ~TImport() override;

    // Asks before it changes the book when set.
    bool AskBeforeImport = false;
    // The document is an online-banking plug-in's result: no question, listed accounts refreshed.
    bool PluginResult = false;
    double DocVersion = 0.9;

    // 0 imported, -1 failed, -2 declined by the user.
    virtual int ImportFromFile(const QString &FileName, QObject *ProgressWnd);
    int ImportXml(const QByteArray &Xml, QObject *ProgressWnd);
    // For the conversion of an old book, on the new book before the import: its persons, accounts
    // and own categories go. False when the book refused.
    bool ClearForUpgrade();

    static constexpr qint64 MaxFileSize = 64LL * 1024 * 1024;
    static constexpr int MaxAttrLength = 64 * 1024;
    // How many records may be in creation at once through their references (parents, linked
    // accounts): a longer chain stops there, as a cycle does.
    static constexpr int MaxCreationChain = 64;

    // Value readers (absent attribute: empty, -1, false, 0, Default, 0). A money value or date that is
    // present but out of range or malformed raises EImportValue.
    static QString ReadText(const TXmlNode *Node, const char *Attr);
    static int ReadInt(const TXmlNode *Node, const char *Attr);
    static bool ReadBool(const TXmlNode *Node, const char *Attr);
    static Currency ReadMoney(const TXmlNode *Node, const char *Attr);
    static double ReadFloat(const TXmlNode *Node, const char *Attr, double Default = 0);
    static TDateTime ReadDate(const TXmlNode *Node, const char *Attr);

    // Lookups by name that create a record missing from the book from the document's own element.
    int PersonIdOf(const QString &Name);
    int CurrencyIdOf(const QString &Name, int CashOrBill);
    int SecurityIdOf(const QString &Code);
    int FundIdOf(const QString &ShortName);
    int BondObjectIdOf(const QString &Name);
    int GoodIdOf(const QString &Name);
    int CategoryIdOf(const QString &Name);
    int AccountIdOf(const QString &Name);
    int GroupIdOf(const QString &Name);

protected:
    bool ReadRootOptions();
    bool Confirm();
    void RunSteps();

    void ImportPersons();
    void ImportCurrencies();
    void ImportSecurities();
    void ImportFunds();
    void ImportBondObjects();
    void ImportGoods();
    void ImportCategories();
    void ImportAccounts(bool UpdateExisting);
    void ImportReminderSettings();
    void ImportTransList();
    void ImportDiaries();
    void ImportBudgets();
    void ImportFeeTables();
    void ImportPlans();
    int ImportBudget(const TXmlNode *E);
    int ImportReminderSchedule(const TXmlNode *E);
    int ImportPlannedTransaction(const TXmlNode *E);

    int ImportPerson(const TXmlNode *E);
    int ImportCurrency(const TXmlNode *E);
    int ImportSecurity(const TXmlNode *E);
    int ImportFund(const TXmlNode *E);
    int ImportBondObject(const TXmlNode *E);
    int ImportGood(const TXmlNode *E);
    int ImportCategory(const TXmlNode *E);
    int ImportAccount(const TXmlNode *E, int ExistingID);
    int ImportGroup(const TXmlNode *E);
    int AddGoodsType(const QString &TypeName);
    void ReadAcctDetail(const TXmlNode *E, class TAcctDetail &Detail, int OwnerID);
    void ImportTransaction(const TXmlNode *Record, int Kind);
    void ImportAllotment(const TXmlNode *Order, TStdTransaction &OrderTrans, int Kind);
    // Saves the object; a refused save ends the import (the unit is rolled back).
    void MustSave(class TBaseObject &Object, const char *What);
    // The dictionaries read again after an import that was undone.
    static void ReloadDictionaries();

    // Per-account windows and balance adjustments.
    struct TBalanceItem
    {
        int acct;
        int object;
        double quantity;
    };
    using TBalanceList = std::vector<TBalanceItem>;
    void PrepareAccountWindows();
    void ApplyOnlineBalances();
    void ReapplyDebtState();
    void DeleteAcctTransactions(int AcctID, TDateTime From, TDateTime To, bool OnlineOnly);
    bool HasTransactionsAfter(int AcctID, TDateTime Date);
    void BookBalancesAt(int AcctID, TBalanceList &List, TDateTime Date);
    static void SetBalanceItem(int AcctID, int ObjectID, TBalanceList &List, double Quantity);
    void ReconcileBalances(int AcctID, const TBalanceList &Book, const QString &Marker, const TBalanceList &Targets,
                           TDateTime Date);
    void AddBalanceAdjustment(int AcctID, int ObjectID, const QString &Marker, Currency Amount, TDateTime Date);

    bool PricesTouched = false;
    TBalanceList WindowBalances;

private:
    std::map<int, std::unique_ptr<TStdTransaction>> m_kindCache;
    QSet<QString> m_creatingCategories;
    QSet<QString> m_creatingAccounts;
};
