#pragma once
// TImport reads an exchange document into the open book: reference records, accounts and groups,
// reminder settings, transactions, diary notes and plans, in a fixed order.
//
// The document is outside input. It is read as a stream (TXmlReader: its declared encoding, no
// document type processing, limits on elements, attributes and text held); the transaction list is
// read a record at a time in a second pass, so that a book's export of any length imports. Every
// amount and date in it is checked like a typed one; its texts reach the book only as bound values
// or through the model's own save routines. The whole merge is one unit of the book: an import
// that fails anywhere, or is stopped, leaves the book, the price cache and the balance cache as
// they were. A record that cannot be used (a reference that does not resolve, an account of the
// book's whose kind differs from the document's) is passed over and reported with the result.
#include "ExportImportUT.h"

#include "Currency.h"
#include "JetDate.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

class QIODevice;
class TStdTransaction;
class TStdAcct;
class TXmlReader;

// A value of the document that the importer refuses (a number or date out of range, a malformed
// date); the import ends with -1 and nothing of it is kept.
class EImportValue : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A save or write the book refused: the import ends with -1, nothing of it is kept, and Reason (what
// the refusing save logged) is said to the user.
class EImportRefused : public std::runtime_error
{
public:
    EImportRefused(const char *What, QString Reason)
        : std::runtime_error(std::string("write refused: ") + What), Reason(std::move(Reason))
    {
    }
    QString Reason;
};

// Why a document could not be read, for the user.
QString ImportReadFailureText(const TXmlReader &Reader);
// Whether a number of units lies in the book's money range (as typed amounts are held to).
bool ImportMoneyInRange(double Units);

class TImport : public TInOut
{
public:
    TImport();
    ~TImport() override;

    // What the document may hold (TXmlReader).
    TXmlLimits Limits;
    // Asks before it changes the book when set.
    bool AskBeforeImport = false;
    // The document is an online-banking plug-in's result: no question, listed accounts refreshed.
    bool PluginResult = false;
    double DocVersion = 0.9;

    // 0 imported, -1 failed (FailReason says why when it can), -2 declined by the user, -3 stopped
    // by the user (AbortRequested).
    virtual int ImportFromFile(const QString &FileName, QObject *ProgressWnd);
    int ImportXml(const QByteArray &Xml, QObject *ProgressWnd);
    // The document read from Device (read twice: seekable).
    int ImportDevice(QIODevice &Device, QObject *ProgressWnd);

    // After an import: why it failed, for the user; records passed over, and the lines naming
    // those passed over for a reason of their own.
    QString FailReason;
    int Skipped = 0;
    QStringList Notes;
    // The lines of Notes and the count of Skipped, for a message; empty when nothing was passed over.
    QString ResultText() const;
    // Shows ResultText when there is one after a successful import; a caller with a message of
    // its own turns it off and adds ResultText there.
    bool ShowResultText = true;
    // For the conversion of an old book, on the new book before the import: its persons, accounts
    // and own categories go. False when the book refused.
    bool ClearForUpgrade();

    // Far above the export of any book (a million transactions write about 180 MB); the file is
    // read as a stream, so only the time grows with it.
    static constexpr qint64 MaxFileSize = 16LL * 1024 * 1024 * 1024;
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
    // Accounts of the document whose name the book holds with another kind: refused, with all that
    // names them.
    void CheckAccountKinds();
    // The book's account of that name; 0 when none or refused.
    int BookAcctID(const QString &Name) const;
    // True when Name is a book account the import left out: a record that names it, in any slot, is
    // passed over rather than stored without that side.
    bool IsLeftOutAccount(const QString &Name) const;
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
    // False when the record was passed over.
    bool ImportTransaction(const TXmlNode *Record, int Kind);
    void ImportAllotment(const TXmlNode *Order, TStdTransaction &OrderTrans, int Kind);
    static const TXmlNode *AllotmentOf(const TXmlNode *Order, int Kind);
    bool AllotmentNamesLeftOut(const TXmlNode *Order, int Kind) const;
    // True when ID is a currency of the book.
    bool IsCurrencyID(int ID) const;
    // Saves the object; a refused save ends the import (the unit is rolled back).
    void MustSave(class TBaseObject &Object, const char *What);
    // A write the book refused ends the import likewise.
    static void MustWrite(bool Done, const char *What);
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
    // The window's BEGINDATE and ENDDATE; false for a plug-in's window on a day the book cannot hold.
    bool windowDates(const TXmlNode *Window, TDateTime &Begin, TDateTime &End) const;
    // Which of an account's transactions DeleteAcctTransactions takes.
    enum class TDeleted { All, OnlineAdjustments, AllButOnlineAdjustments, AllButAdjustments };
    void DeleteAcctTransactions(int AcctID, TDateTime From, TDateTime To, TDeleted Which);
    // Whether the account's record brings an online balance, so that ApplyOnlineBalances writes the
    // account's online adjustment afresh.
    bool BringsOnlineBalance(TXmlNode *Acct) const;
    // The account's element holds the bank's balance of today, whatever the document asks done with it.
    bool HasOnlineState(TXmlNode *Acct) const;
    // The statement's window gives an opening or closing balance of the bank.
    bool BringsStatementBalance(const TXmlNode *Window) const;
    // What a plug-in says it did not read of the account's statement, one line each (UNREAD).
    QStringList UnreadLines(const TXmlNode *Acct) const;
    // The days of the transaction list's rows for each of Names, from the earliest to the latest: the
    // span of its statement a plug-in did read. An account with no dated row is absent.
    std::map<QString, std::pair<TDateTime, TDateTime>> ReadSpans(const QSet<QString> &Names);
    // Hands the transaction list's records over one at a time, read again from the document.
    void StreamTransList(const std::function<void(const TXmlNode &)> &OnRecord);
    // The account's balance of ObjectID in Book, to the ten-thousandth.
    static Currency BookMoney(const TBalanceList &Book, int AcctID, int ObjectID);
    // The box's last line where the bank's balance before a statement's first day changed that day's
    // adjustment while the online balance needed none.
    static QString OpeningAdjustmentText(const QString &Account, Currency Online, Currency Changed, TDateTime Date, bool Doubtful);
    // What the one online adjustment of Account did: Adjusted on Date brought it to Online. It carries
    // the rows not read, and with Before (a day; -1: the account held nothing) also the balance the
    // book had no record of before that day; Doubtful: it may also carry a row named before it as one
    // the book may hold twice.
    // UserRows: the rows of the user's on the bank's day, which it carries as well.
    static QString OnlineAdjustmentText(const QString &Account, Currency Online, Currency Adjusted, TDateTime Date,
                                        TDateTime Before = 0, bool Doubtful = false, const QStringList &UserRows = {});
    // The day the bank's balance of the account is dated: its day of download, or the latest day of a
    // row the import brought for it when later (the bank's balance holds every row it listed).
    TDateTime OnlineBalanceDay(int AcctID, const TXmlNode *State);

    // A transaction's lines on one account, as a statement row: its day, object, amount on the account
    // (ten-thousandths), text and marker.
    struct TBookRow
    {
        qint64 id;
        TDateTime day;
        int object;
        qint64 amount;
        QString text;
        QString fiid;
    };
    // The account's rows on the days From to To (0: open), its balance adjustments left out.
    std::vector<TBookRow> BookRows(int AcctID, TDateTime From, TDateTime To);
    // A plug-in's statement not read whole replaces only the days it read (From to To) of the days it
    // was asked for (PeriodFrom to PeriodTo); Before holds the account's rows of those days as they were.
    struct TCutWindow
    {
        TDateTime from, to, periodFrom, periodTo;
        std::vector<TBookRow> before;
    };
    std::map<int, TCutWindow> CutWindows;
    // What the online adjustments an account's statement replaces carried, per object (ten-thousandths).
    std::map<int, std::map<int, qint64>> EarlierOnline;
    // A row such a statement read that the book did not hold on its day, with the nearest row the book
    // keeps on a day of the period it did not read, alike in object, amount, text and marker: the bank
    // may have moved the kept row to the day read, or the two are two rows of the bank. Others: the
    // other rows kept alike it.
    struct TMovedRow
    {
        TBookRow read, kept;
        std::vector<TBookRow> others;
    };
    // Renamed: a row read anew that no kept row is alike, with the kept rows of its object and amount
    // whose text or marker differs (kept first, others after): the bank may have changed both the row's
    // day and its text, which nothing in the statement tells.
    std::vector<TMovedRow> MovedRowPairs(int AcctID, std::vector<TMovedRow> *Renamed = nullptr);
    // Settles those pairs of the account Name with the bank's balance Online (null: none) of ObjectID
    // on Day where it can: the kept rows go when only without them the book makes the bank's balance,
    // both stay when with them it does. Lines gets what was done, or the pairs it could not tell (then
    // true: both rows of each stay).
    bool SettleMovedRows(int AcctID, const QString &Name, int ObjectID, const Currency *Online, TDateTime Day,
                         QStringList &Lines);
    // Before for OnlineAdjustmentText: Start when the book has no record of the account's balance
    // before the statement's first day Start (no row before it, no opening adjustment on it); -1 when
    // the account holds no row at all; otherwise 0.
    TDateTime UnrecordedBalanceBefore(int AcctID, TDateTime Start);
    // "2006-03-05的“网购”-100.00元" (a row without text: "一笔").
    static QString RowText(const TBookRow &Row);
    bool HasTransactionsAfter(int AcctID, TDateTime Date);
    void BookBalancesAt(int AcctID, TBalanceList &List, TDateTime Date);
    static void SetBalanceItem(int AcctID, int ObjectID, TBalanceList &List, double Quantity);
    void ReconcileBalances(int AcctID, const TBalanceList &Book, const QString &Marker, const TBalanceList &Targets,
                           TDateTime Date);
    void AddBalanceAdjustment(int AcctID, int ObjectID, const QString &Marker, Currency Amount, TDateTime Date);

    // A plug-in's statement that says what it covers (the account's COVERAGE): the days asked of the
    // bank and the days it read whole (0: none). The one unit that replaces such an account's bank rows
    // and brings it to the bank's balance (ImportCoverage.cpp): the rows of the days read whole are
    // replaced; on a day it read only in part its rows join those the book kept; a kept row whose day
    // it did not read whole stays, and one alike a row read anew is named with it.
    struct TCoverage
    {
        TDateTime askedBegin = 0, askedEnd = 0, wholeBegin = 0, wholeEnd = 0;
    };
    // False for an account without COVERAGE (an older plug-in's result, a file) or with days the book
    // cannot hold: its window is applied as before.
    bool ReadCoverage(const TXmlNode *Acct, TCoverage &Coverage) const;
    struct TCoveredAccount
    {
        TCoverage coverage;
        QSet<QString> markers;          // the FIIDs of the rows the statement brings: the bank's rows
        std::set<TDateTime> readDays;   // the days of those rows
        std::vector<TBookRow> before;   // the book's rows of those days before the import
        bool complete = false;          // read whole: every day asked, nothing left out
        TBalanceList opening;           // the bank's balance before the statement's first day, when it gave one
        TDateTime openingDay = 0;       // that day
        std::map<int, qint64> openingShift; // what this run changed the adjustment of that day by, per object
    };
    std::map<int, TCoveredAccount> Covered;
    // The days and markers of the rows the transaction list brings for each of Names.
    std::map<QString, std::pair<std::set<TDateTime>, QSet<QString>>> ReadRowsOf(const QSet<QString> &Names);
    // Step 13 for a covered account: the days read whole lose their rows (beyond the days asked, the
    // bank's rows alone), the rows of the days read are kept to weigh the statement's rows against, and
    // a whole statement brings its opening balance.
    void PrepareCoveredWindow(int AcctID, TXmlNode *Acct, const TXmlNode *Window, TCoveredAccount &Account);
    // Step 15 for a covered account: a row read again on a day read in part is there once, rows read
    // anew alike kept ones are named, and the one adjustment brings the bank's balance on its day.
    void ApplyCoveredBalance(int AcctID, TXmlNode *Acct, const TXmlNode *Window);
    // Deletes the account's transactions on the days From to To whose FIID is one of Markers.
    void DeleteMarkedTransactions(int AcctID, TDateTime From, TDateTime To, const QSet<QString> &Markers);
    // The opening balances a statement's window gives (BEGINBALA and its TRANSDETAIL), into List.
    void WindowOpening(int AcctID, const TXmlNode *Acct, const TXmlNode *Window, TBalanceList &List);

    bool PricesTouched = false;
    TBalanceList WindowBalances;

private:
    std::map<int, std::unique_ptr<TStdTransaction>> m_kindCache;
    TXmlReader *m_reader = nullptr; // of the document being imported
    qint64 m_transCount = 0;        // records of its transaction list
    qint64 m_used = 0;              // records the import could use (new or already in the book)
    TDateTime m_importTime = 0;     // when the import began
    qint64 m_lastIdBeforeRows = 0;  // the book's last transaction before the transaction list was read
    QSet<int> m_refusedAccounts;
    QSet<QString> m_creatingCategories;
    QSet<QString> m_creatingAccounts;
};
