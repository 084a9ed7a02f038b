#pragma once
// The row sets of the account registers: one select per account kind over the recorded
// transactions (TBTransaction with the kind's name from TBTransType, and TBStatement where a
// register needs the account's own line amounts), one row per transaction in a date window that
// includes both ends, ordered by date and then transaction ID. The register binds its grid columns
// to the column aliases of these selects and keeps its running balance from them (TIterBalance), so
// the aliases are part of the interface:
//
// - most lists: ID (the transaction), AcctID (the register's account), Transdate/TransDate, XX (the
//   other account of the transaction, 0 when none), TransType, AcctNo1, AcctNo2, AssetID1,
//   AssetID2, Sum1, Sum2, categoryID, Description, PersonID, FIID, TransName (the kind's name),
//   CAcct (the counter account used for entry);
// - cash: TransId, AID, Inc, Exp (in the account's currency, NULL when none), Iterbala (the signed
//   change, NULL when the transaction moves no money of the account's currency), CategoryName;
// - securities, bonds, funds: TransObjectID, Quantity, AMT, Price, Commission, TotalFee;
// - fixed deposits: TransObjectID, Corpus, Inc, Decr, Interest, Iterbala (the account's line sum);
// - loans and claims: TransID, TransObjectID, Corpus, IterBala, Inc, Decr, Interest, ISum, Charge;
// - major assets: Inc, Decr, IterBala, AMT;
// - household goods: TransObjectID, Quantity, AMT, Price;
// - foreign exchange: OutCurr, InCurr, OutSum, InSum, Price, absPrice;
// - insurance: Iterbala (the account's line sum), Inc, Decr;
// - gold: TransObjectID, Quantity, AMT, Price, Commission, TotalFee;
// - wealth products: transId, AcctID, TransObjectID, transdate, AcctName, TransType, TransName,
//   Description, CAcct, TransSum, Income.
//
// Each Open replaces the rows on Query and returns what TBaseQuery::OpenSQL returns: a select that
// the book refuses is in the error log and leaves the query closed (the register shows no rows).
// Dates enter the text as whole days; the planned and settled tables are never read. The cash list
// reads its rows as the grid scrolls (jet::FetchMode::OnDemand), from the account's own indexes.
#include "BusinessUT.h"
#include "JetDate.h"

#include <QString>

class TTranslList : public TtvObject
{
public:
    // Works on Query (not owned), or makes and owns a query on CurrentConnection.
    explicit TTranslList(TLsQuery *Query = nullptr);
    ~TTranslList() override;
    TTranslList(const TTranslList &) = delete;
    TTranslList &operator=(const TTranslList &) = delete;

    // Cash, current, credit-card and cheque accounts; CurrencyID is the account's currency
    // (CurrType). Kinds 62, 63 and 68 are left out.
    bool OpenCashTransList(int AcctID, int CurrencyID, TDateTime BeginDate, TDateTime EndDate);
    // Securities (8), treasury bonds (9) and open funds (10); an account of another kind gives no rows.
    bool OpenInvestTransList(int AcctID, TDateTime BeginDate, TDateTime EndDate);
    // Only transactions with lines on the account in the window.
    bool OpenFixedDepositTransList(int AcctID, TDateTime BeginDate, TDateTime EndDate);
    // One row per line of the account, with the interest line when there is one.
    bool OpenDebtTransList(int AcctID, TDateTime BeginDate, TDateTime EndDate);
    // The sums of DebtTransTotalsSQL over the rows of the loan list opened last (newest first), read
    // with its count: true once after that open, false after any other open or a second call.
    bool TakeDebtTotals(double &Principal, double &Interest);
    bool OpenAssetTransList(int AcctID, TDateTime BeginDate, TDateTime EndDate);
    bool OpenPracTransList(int AcctID, TDateTime BeginDate, TDateTime EndDate);
    // Kinds 62 and 63 are left out.
    bool OpenExchangeTransList(int AcctID, TDateTime BeginDate, TDateTime EndDate);
    // Only transactions with lines on the account in the window.
    bool OpenInsureTransList(int AcctID, TDateTime BeginDate, TDateTime EndDate);
    bool OpenGoldTransList(int AcctID, TDateTime BeginDate, TDateTime EndDate);
    // Every line without a category of the wealth-product accounts (kind 15), ordered by date and
    // transaction. AcctID 0 lists every such account, another ID only that one; the lines of
    // finished, written-off and hidden accounts are listed only when the page asks for them.
    bool OpenMoneyProductTransList(int AcctID, bool ShowFinished, bool ShowWriteOff, bool ShowHidden);

    // The cash, fixed-deposit and loan lists read from their newest row back: Query holds the rows newest
    // first (row r of the list, oldest first, is row Total - 1 - r of Query) and Total is the number
    // of its rows, counted by the book, so that a register shows its last screen without reading
    // the rest. -1 after any other open.
    bool NewestFirst = false;
    int Total = -1;

    bool OwnsQuery;
    TLsQuery *Query;

private:
    struct TDebtTotals
    {
        bool Known = false;
        double Principal = 0, Interest = 0;
    };
    TDebtTotals m_debtTotals;
    // Opens the list select Sql newest first with Count rows (Count < 0: its rows counted by the
    // book); false when either fails.
    bool openNewestFirst(const QString &Sql, int Count = -1);
};

// The list select Sql (ending in its ORDER BY) in the reverse order, and the select counting its rows.
QString NewestFirstSQL(const QString &Sql);
QString ListCountSQL(const QString &Sql);
// The rows of the cash list counted without reading them (index counts); -1 when it cannot tell.
int CashTransListCount(int AcctID, TDateTime BeginDate, TDateTime EndDate);

// The texts that the Open operations run, for callers that open them on a query of their own.
QString CashTransListSQL(int AcctID, int CurrencyID, TDateTime BeginDate, TDateTime EndDate);
QString InvestTransListSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate);
QString FixedDepositTransListSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate);
QString DebtTransListSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate);
// The loan list's rows counted (N) and its sums of IterBala (S) and ISum (J) over the same rows,
// without reading them.
QString DebtTransTotalsSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate);
QString AssetTransListSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate);
QString PracTransListSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate);
QString ExchangeTransListSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate);
QString InsureTransListSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate);
QString GoldTransListSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate);
QString MoneyProductTransListSQL(int AcctID, bool ShowFinished, bool ShowWriteOff, bool ShowHidden);
