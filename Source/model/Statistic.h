#pragma once
// The query builder behind the report pages: turns the parameters of one report into SQL over the
// transaction tables, and sums incomes and expenses per category in the book's base currency.
// Most operations only build text; the caller opens it on its own query, so the column aliases
// are part of the interface.
#include "BusinessUT.h"
#include "Currency.h"
#include "JetDate.h"
#include "ReportSet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TDBConnect;
namespace balancelines {
struct TRead;
}

// One key of the two-period comparison: sums in units of the base currency. Key is the comma text
// "type,parent(10),category(10),name,"; the numeric fields carry the same key for callers that
// group by it (a name may itself hold a comma).
struct TCompareIncExpEntry
{
    QString Key;
    double FirstSum = 0;
    double SecondSum = 0;
    int CType = 0;      // 1 income, 2 expense
    int ParentID = 0;   // the category itself for a top-level category
    int CategoryID = 0;
    QString Name;       // indented by four blanks for a sub-category
};

// One key of the monthly averages: hundredths of the base currency (64 bits: a large book's sum over
// its whole range is far beyond 32). Key is the comma text
// "person(10) or 0,type,parent(10),category(10),name,"; the numeric fields carry the same key.
struct TMonthIncExpEntry
{
    QString Key;
    qint64 Value = 0;
    int PersonID = 0;   // 0 without grouping by person
    int CType = 0;
    int ParentID = 0;
    int CategoryID = 0;
    QString Name;
};

// Amount converted at Rate (into another currency), rounded to four places as RoundCurrency rounds
// (half to even); exact at rate 1. Every statistic and page converts an amount so, line by line.
Currency ConvertCurrency(Currency Amount, double Rate);

// One row of the income and expense sums per key and account, as ReadCategoryIncExpSums gives it:
// the row of GetCategoryIncExpSumSQL with its sum exact.
struct TCategoryIncExpSum
{
    int CType = 0;      // 1 income, 2 expense
    int PersonID = 0;   // the transaction's person when grouped by person, else 0
    int ParentID = 0;   // 0 for an instalment's kind
    int CategoryID = 0; // the parent unless sub-categories are listed; 0 for an instalment's kind
    int AcctID = 0;
    int ObjectID = 0;   // the lines' money object when read per object, else 0
    QString CName;      // the category's name, or the kind's for an instalment
    qint64 Sum = 0;     // ten-thousandths of the lines' money: the exact sum of the lines
    // With a rate given: ten-thousandths of the base currency, each line (one row of GetIncExpSQL's
    // select) converted at its own money's rate and rounded (ConvertCurrency), then added exactly.
    qint64 Converted = 0;
};

// The lines of one account, object, day, header and category of a walk of the income and expense
// lines (one row of GetIncExpSQL's select), their sum exact.
struct TIncExpLineSum
{
    int AcctID = 0;
    int TransObjectID = 0;
    double TransDate = 0;
    int CType = 0;      // 1 income, 2 expense
    int PersonID = 0;   // the transaction's person
    int ParentID = 0;   // 0 for an instalment's kind
    int CategoryID = 0; // the line's category; 0 for an instalment's kind
    const QString *Name = nullptr; // the category's name, or the kind's for an instalment
    qint64 Sum = 0;     // ten-thousandths of the object
    qint64 TransID = 0;
    int Kind = 0;       // the transaction's kind (0 when it has none)
    // A row of IncExpWalkTotals that stands for many rows of its account, object and category
    // (TransDate and TransID 0, PersonID and Kind 0), and how many of their lines are not 0: a
    // page that lists only rows that are not 0 lists it also when its rows cancel out.
    bool Summed = false;
    qint64 NonZeroLines = 0;
    // With TIncExpWalk::Descriptions: the select's description (trimmed; for a goods purchase or sale
    // the goods' name before it), else null.
    const QString *Description = nullptr;
};

// One row of the cash-flow movements: a row of GetAcctCapitalDetailSQL's select (the columns the
// cash-flow page shows), or, summed without details, a row of the page's grouping of those rows.
struct TCapitalFlowMove
{
    int AcctID = 0;       // 0 in the sums over every account
    int AcctType = 0;     // 0 in the sums over every account
    int AcctCurrType = 0; // the account's currency
    int TransObjectID = 0;
    int TransType = 0;
    int CategoryID = 0;   // the transaction's (0 when it has none); the greatest of a sum's rows
    double TransDate = 0; // the greatest of a sum's rows
    qint64 TransID = 0;   // 0 in a sum
    qint64 Amount = 0;    // ten-thousandths of the object, the exact sum of the lines
    bool NoAmount = false; // every line's amount is NULL (the select's sum is NULL)
    int TransName = 0;    // the kind's name: a place in TCapitalFlowMoves::Texts
    int Description = 0;  // the transaction's description: a place in TCapitalFlowMoves::Texts
    // The select's inflow ("流入"): a sum that is not NULL and not below 0.
    bool Inflow() const { return !NoAmount && Amount >= 0; }
};

// The movements of one read, each text held once: place 0 is the missing (NULL) text.
struct TCapitalFlowMoves
{
    std::vector<TCapitalFlowMove> Rows;
    QStringList Texts;
};

// What a walk of the income and expense lines gives beyond the sums.
enum TIncExpWalk : unsigned {
    IncExpWalkSums = 0,
    // Each row's description (TIncExpLineSum::Description).
    IncExpWalkDescriptions = 1,
    // The rows in the select's grouping order (account, object, day, header, category) rather than
    // the index's (account, day, header, object, category): the same order where an account has
    // one currency.
    IncExpWalkSelectOrder = 2,
    // The rows' persons and kinds are not wanted (PersonID and Kind may be 0): under filters that
    // keep every person and category, where the book's checkpoint shows no covered line whose
    // header lacks a person, a covered line's header is only looked up by ID (not at all where the
    // period holds every covered line of its account and object and their count agrees with the
    // checkpoint's); only the few instalments' and kindless headers are read.
    IncExpWalkNoPersons = 4,
    // With IncExpWalkNoPersons, for a caller that only adds the rows up per account, object and
    // category: where the book's checkpoint holds every covered line of the period (and each
    // money object it covers is one of TStatistic::SummedObjects), the covered lines of the ordinary
    // kinds are not read but come as one Summed row per account, object and category, before the
    // account's other rows; the instalments' and kindless headers' lines and the lines the
    // checkpoint does not cover come as ever, in their order.
    IncExpWalkTotals = 8,
};

// One row of GetPracChangeDetailSQL's select with the columns the goods movements show: the change
// of one goods object in one account by one transaction on one day (per unit of value).
struct TPracChangeRow
{
    int AcctID = 0;
    int TransObjectID = 0;
    int TransID = 0; // 0 for lines without one
    TDateTime TransDate = 0;
    double Amount = 0;      // the lines' sum in units
    int MessureObjID = 0;   // the goods' unit of value; 0 without one
    double CurrSum = 0;     // the transaction's money side (Sum2); 0 without a transaction
    QString TransName;      // the kind of the transaction
    QString AcctName;
    QString ObjName;
};

// One row of GetHoldingOfTypeSQL's select: what one account holds of one object up to the end date.
struct THoldingRow
{
    int AcctID = 0;
    int TransObjectID = 0;
    int ObjType = 0;       // the object's type
    int AType = 0;         // the account's kind
    int PersonID = 0;      // the account's owner (0 also when it has none)
    bool NoOwner = false;  // the owner is NULL (such rows come first within a kind)
    qint64 ASum = 0;       // ten-thousandths of the object: the exact sum of the counted lines
    bool NoSum = false;    // every counted line's amount is NULL (the select's sum is NULL)
    bool Zero = false;     // insurance that is no saving
    qint64 Quant = 0;      // ASum, or 0 when Zero or NoSum
    int LocalCurr = 0;     // the account's currency
};

// One row of GetInvestDetailSQL's select with the columns the dealings pages show: the sums of one
// deal's lines on one day in one currency, under the deal's first account and object (or, for other
// kinds, the line's own). NULLs read as 0 or an empty name.
struct TInvestDealRow
{
    int AcctId = 0;
    int TransObjectID = 0;
    int TransID = 0;
    TDateTime TransDate = 0;
    double AMT = 0;   // the money on the account's own currency, signed as the kind wants
    double DCost = 0; // the lines' cost
    int TransType = 0;
    QString TransName;
    int MessureID = 0; // the currency of the lines' accounts
    double Price = 0;
    double Commission = 0; // 0 for kind 64
    double TotalFee = 0;
    double Quantity = 0;
};

// One row of the month balances: the columns of GetMonthBalanceSQL's select but the account's name.
struct TMonthBalanceRow
{
    int AcctID = 0;
    int AcctType = 0;
    int LocalCurr = 0;     // the account's currency
    int PersonID = 0;      // the transaction's person on a loan account, else 0
    int TransObjectID = 0;
    int ObjectTypeID = 0;  // 0 for an object without its row
    int TransMonth = 0;    // year * 100 + month
    double Bala = 0;
};

// One row of the balance queries (GetBalanceSQL, GetPeriodBalanceSQL, GetAssetBalanceSQL,
// GetSecuCashBalanceSQL) read into memory: the same columns, money in currency units.
struct TBalanceRow
{
    int AcctId = 0;
    QString AcctName;
    int AcctType = 0;
    int LocalCurr = 0;
    int PersonID = 0; // the transaction's person for loan accounts (kind 6), else 0
    int TransObjectID = 0;
    double Bala = 0;
    double HoldCost = 0; // 0 in the rows of the securities cash
};

// The row sets that ReadBalances fills, each the rows of one balance query.
struct TBalanceRows
{
    enum Set : unsigned { UpTo = 1, Period = 2, Asset = 4, SecuCash = 8 };
    QList<TBalanceRow> UpToRows;     // GetBalanceSQL
    QList<TBalanceRow> PeriodRows;   // GetPeriodBalanceSQL
    QList<TBalanceRow> AssetRows;    // GetAssetBalanceSQL
    QList<TBalanceRow> SecuCashRows; // GetSecuCashBalanceSQL
};

// The period of Set (its second period with SecondPeriod) as whole days, as the selects' date
// literals compare them; false when a date is out of range.
bool PeriodWholeDays(const TReportSet &Set, bool SecondPeriod, double &Begin, double &End);

class TStatistic : public TBaseListQ
{
public:
    explicit TStatistic(TLsQuery *Query = nullptr);
    ~TStatistic() override;

    // Fills the filter pairs from Set and cuts the set's dates to whole days. A list that is not
    // made of integers matches no row at all (it never reaches the SQL as typed).
    void PrepareFilters(TReportSet &Set);
    // The income and expense lines of the period, grouped per account, currency, date,
    // transaction and category.
    void GetIncExpSQL(TReportSet &Set, bool SecondPeriod, QString &SQL);
    // GetIncExpSQL for one account of kinds 1 to 4 over the given period.
    void GetAcctIncExpSQL(int AcctID, QString &SQL, TDateTime BeginDate, TDateTime EndDate);
    // One row per category (and person) and account: ctype, [personid,] Fatherid, CategoryID,
    // Acctid, ccname, Cquant.
    void GetCategoryIncExpSQL(TReportSet &Set, bool SecondPeriod, QString &SQL);
    // The rows of GetCategoryIncExpSQL (ctype, [personid,] Fatherid, CategoryID, Acctid, ccname,
    // Cquant) from a narrower select that sums the lines per key directly (Cquant may differ from
    // the nested sums only by the order in which binary fractions are added).
    void GetCategoryIncExpSumSQL(TReportSet &Set, bool SecondPeriod, QString &SQL);
    // The rows of GetIncExpSQL's select in the order of account, day, header, object and category
    // (their columns that a sum needs) handed to Visit one by one, from one walk of the period's
    // lines: the lines of the chosen accounts from the covering account and date index, the headers
    // of their span of IDs read once in file order, objects, categories and kinds read once; Options
    // (TIncExpWalk) add descriptions and the select's order. False when the book cannot be read (the
    // error is logged; Visit may have seen rows).
    bool WalkIncExpLines(TReportSet &Set, bool SecondPeriod, const std::function<void(const TIncExpLineSum &)> &Visit,
                         unsigned Options = IncExpWalkSums);
    // The rows of GetCategoryIncExpSumSQL (without its order), summed from WalkIncExpLines. False
    // (and no rows) when the book cannot be read; the error is logged. ByObject splits each row
    // by the lines' money object (an account may hold lines in several currencies), so that each
    // part can be converted at its own rate.
    // With RateOf (a money object's rate into the base currency) each row's Converted is filled.
    bool ReadCategoryIncExpSums(TReportSet &Set, bool SecondPeriod, std::vector<TCategoryIncExpSum> &Rows,
                                bool ByObject = false, const std::function<double(int)> &RateOf = {});
    // Both periods per category key in the base currency, sorted by key (case-insensitive,
    // locale-aware); each line converted at the rate of its own currency and rounded to a
    // ten-thousandth, as the daily report and the yearly overview convert it, so that the pages
    // print one figure. A period whose query does not open adds nothing.
    void GetCompareIncExp(std::vector<TCompareIncExpEntry> &List, TReportSet &Set);
    // The monthly average per category key in hundredths of the base currency (not sorted), over
    // BeginDate to the end that AdjustedEndDate gives; the set keeps its own dates. Today 0 is the
    // current date. Each line is converted at its currency's rate and rounded to a ten-thousandth
    // (as the other pages convert it), the lines are summed exactly, and the key's sum is cut to
    // hundredths once, then shared out.
    void GetMonthIncExp(std::vector<TMonthIncExpEntry> &List, TReportSet &Set, TDateTime Today = 0);
    // Fits EndDate to whole months for averaging, by the period preset (Today 0: the current date).
    void AdjustEndDate(TReportSet &Set, TDateTime Today = 0);
    // The end AdjustEndDate gives: presets 1, 4, 5 and 6 end today; 10 at the end of the month
    // before EndDate's; a custom period (11) that reaches into today's month or beyond ends with the
    // month before today's, else with the last day of EndDate's month. Other presets keep EndDate.
    static TDateTime AdjustedEndDate(int Preset, TDateTime EndDate, TDateTime Today = 0);

    // Balance, holding and dealing-line queries. Each prepares the filters from Set and hands back
    // one SQL text for the caller to open; the column aliases are part of the interface.
    // Quantity held per account and object up to EndDate: AcctID, TransObjectID, ObjType, AType,
    // PersonID (the owner), ASum, Zero, Quant (0 for insurance not counted as savings), LocalCurr.
    // Also kept in LastSQL.
    void GetHoldingSQL(TReportSet &Set, QString &SQL) { GetHoldingOfTypeSQL(Set, SQL, 0); }
    // The same rows for objects of ObjectType alone (1 money; 0 every type): the others are never
    // summed.
    void GetHoldingOfTypeSQL(TReportSet &Set, QString &SQL, int ObjectType);
    // The rows of GetHoldingOfTypeSQL(Set, ObjectType) for one type (ObjectType above 0) in its order,
    // from one walk of the chosen accounts' lines up to EndDate in the covering account and date
    // index: the objects, accounts and insurance rows read once, a line's transaction found in a
    // table of the transaction IDs (its kind read only for a loss line, category 23), and the
    // sums exact in ten-thousandths. False (and no rows) when the book cannot be read; the error
    // is logged.
    bool ReadHoldingsOfType(TReportSet &Set, int ObjectType, std::vector<THoldingRow> &Rows);
    // The accounts with lines up to EndDate, once each (insurance only when counted as savings):
    // AcctID, AType, PersonID (the owner; the person filter applies to it), LocalCurr. Also in LastSQL.
    void GetAssetAcctSQL(TReportSet &Set, QString &SQL);
    // Bala and HoldCost per account, person and object of the lines from BeginDate to EndDate:
    // AcctId, AcctName, AcctType, LocalCurr, PersonID (the transaction's person for loan accounts,
    // else 0; rows still split per person), TransObjectID, Bala, HoldCost.
    void GetPeriodBalanceSQL(TReportSet &Set, QString &SQL);
    // As GetPeriodBalanceSQL for every line up to EndDate.
    void GetBalanceSQL(TReportSet &Set, QString &SQL);
    // As GetBalanceSQL without the lines of a given-up right (kind 65) on the account's currency.
    void GetAssetBalanceSQL(TReportSet &Set, QString &SQL);
    // Cash held in securities and fund accounts up to EndDate: AcctId, AcctName, AcctType,
    // LocalCurr, TransObjectID, Bala.
    void GetSecuCashBalanceSQL(TReportSet &Set, QString &SQL);
    // Bala per account, person, object and month (TransMonth = year * 100 + month) from BeginDate
    // to the set's EndDate, ordered by month; also ObjectTypeID.
    void GetMonthBalanceSQL(TReportSet &Set, QString &SQL, TDateTime BeginDate);
    // The rows of GetMonthBalanceSQL's select in its order, from one walk of the lines of the
    // open book instead: a header is read only where a line needs it, and each Bala is the exact
    // sum of its lines. False (and no rows) when the book cannot be read; the error is logged.
    bool GetMonthBalances(TReportSet &Set, TDateTime BeginDate, std::vector<TMonthBalanceRow> &Rows);
    // The lines of the chosen accounts in the period with their fee line and counter account: id,
    // transtype, PersonID, TransDate, acctid, transobjectid, quant, fundid, fee, AType, Description,
    // TransName, LocalCurr.
    void GetDebtTransSQL(TReportSet &Set, QString &SQL);
    // The rows that the balance queries above give for Set, those named in Which (a combination of
    // TBalanceRows::Set), all from one read of the lines instead of one select each: the lines in
    // the file's order with their transaction and account found by key, summed per account, person
    // and object in exact ten-thousandths. The rows come in the queries' group order (kind,
    // account, person, object), rows of other accounts than loans still split per transaction
    // person. False when the lines could not be read (the lists are then empty).
    bool ReadBalances(TReportSet &Set, unsigned Which, TBalanceRows &Rows);
    // Starts the read of the lines that ReadBalances(Set, Which) makes on a worker thread, from the
    // book as it is now, so that a ReadBalances of the same set soon after (the first window's)
    // waits for that read instead of making its own (see BalanceLines.h).
    void PrefetchBalances(TReportSet &Set, unsigned Which);
    // Cash lines of cash-like, stock, bond, fund and exchange accounts in the period: AcctID,
    // TransObjectID, TransID, TransDate, Amount, categoryID, Description, CAcct, transType,
    // TransName, AcctCurrType, AcctType, AcctTypeName.
    void GetAcctCapitalDetailSQL(TReportSet &Set, QString &SQL);
    // The rows of GetAcctCapitalDetailSQL's select in its order (account, object, day, transaction),
    // from one walk of the period's lines of the chosen accounts in the account and date index,
    // the transactions of their span of IDs read once in file order, the kinds and accounts once;
    // each Amount the exact sum of its lines. False (and no rows) when the book cannot be read; the
    // error is logged. Step, when given, is told the count of lines read so far after each line.
    bool ReadAcctCapitalMoves(TReportSet &Set, TCapitalFlowMoves &Moves, const std::function<void(int)> &Step = {});
    // The rows of ReadAcctCapitalMoves summed as the cash-flow page sums them without details, in the
    // order of that grouping: per account (ByAcct; else over every account, per account currency),
    // kind, object, direction and description (compared as the book compares text, without case of
    // the ASCII letters: such a group shows the description of its first row of the latest day).
    static void SumCapitalMoves(TCapitalFlowMoves &Moves, bool ByAcct);
    // Lines of household-goods accounts in the period with the goods' measure object
    // (MessureObjID), the money side (CurrSum), AcctName and ObjName.
    void GetPracChangeDetailSQL(TReportSet &Set, QString &SQL);
    // The rows of GetPracChangeDetailSQL's select in its group order (account, object, day,
    // transaction, unit), from the goods accounts' lines of the period read from their account and
    // date index and summed here in exact ten-thousandths; the names, units and kinds read once
    // each. False (and no rows) when the book cannot be read; the error is logged.
    bool ReadPracChanges(TReportSet &Set, std::vector<TPracChangeRow> &Rows);
    // Exchange transactions of foreign-exchange accounts in the period: AcctId, AcctName, every
    // transaction column, OutCurrID, InCurrId, OutSum, InSum, CAcct, TransName.
    void GetExchangeDetailSQL(TReportSet &Set, QString &SQL);
    // Dealing lines of securities, fund or bond accounts (by the set's InvestKind) in the period:
    // AcctId, TransObjectID, TransID, TransDate, AMT, DCost, categoryID, CAcct, transType,
    // TransName, MessureID, Price, Description, PersonID, Commission, TotalFee, Quantity.
    // SecuTypeFilter must be one integer; anything else keeps no row.
    void GetInvestDetailSQL(TReportSet &Set, QString &SQL);
    // The rows of GetInvestDetailSQL's select in its group order (deal, account, object, currency,
    // day), from the dealing accounts' deals of the period with all their lines and the dealing
    // accounts' other lines, summed here in exact ten-thousandths; the accounts, objects and kinds
    // read once. False (and no rows) when the book cannot be read; the error is logged.
    bool ReadInvestDeals(TReportSet &Set, std::vector<TInvestDealRow> &Rows);

    // Eight figures for the investing center (this month, base currency), each as currency text.
    void GetInvestSummary(QStringList &Lines);

    TReportSet ReportSet; // a set of its own, for operations that choose their own period
    QString LastSQL;
    QString AcctNot, AcctList;
    QString KindNot, KindList;
    QString ObjNot, ObjList;
    QString CateNot, CateList;
    QString PersonNot, PersonList;
    QString SecuTypeFilter;
    // Told the count of lines read so far after each line a walk of income and expense lines reads
    // (WalkIncExpLines and what sums through it): a page's progress while it reads a long period.
    std::function<void(int)> OnLinesRead;
    // With IncExpWalkTotals: whether the rows of an object's lines may come summed (a caller that
    // converts each row at a rate can sum them only at a rate of exactly 1). Unset: none may.
    std::function<bool(int)> SummedObjects;

private:
    bool BalanceRead(TReportSet &Set, unsigned Which, balancelines::TRead &Read);
    TDBConnect *BalanceConnection() const;
    // GetMonthBalances; TakeMark lets the lines the book's checkpoint covers count without their
    // headers. Again: a covered line turned out to have no header, read again without TakeMark.
    bool ReadMonthBalances(TReportSet &Set, TDateTime BeginDate, std::vector<TMonthBalanceRow> &Rows, bool TakeMark,
                           bool &Again);
};

// Sums the rows of Query from the first to the end, each amount converted from its row's
// currency (or object) to the base currency. An empty AmountField leaves its sum 0.
void SumInBaseCurrency(TBaseQuery *Query, const QString &AmountField1, const QString &AmountField2,
                       const QString &CurrField1, const QString &CurrField2, double &Sum1, double &Sum2);
// Text with Ch put in front until it is Width long (longer text unchanged).
void PadLeftChar(QChar Ch, const QString &Text, int Width, QString &Result);
// Reorders Strings ascending by byte-wise comparison (stable).
void SortStringsByText(QStringList &Strings);
