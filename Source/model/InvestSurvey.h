#pragma once
// The investment surveys behind the investing reports: per account and object, what went into and
// came out of securities, open funds and treasury bonds over a period, what is held at its end, its
// latest price, market value and floating gain (TBondInvestSurvey); and per foreign-exchange
// account and currency, the balance at the start, purchases, sales, other money in and out, the
// balance at the end and the result, valued in currency object 2 (TCurrencyInvest).
//
// Every value put into the survey texts is an integer, a date formatted here or an ID list that
// PrepareFilters has rebuilt from numbers. The set's SecuTypeStr must be one integer; anything else
// matches no account (the survey is empty).
#include "Statistic.h"

#include "Currency.h"
#include "JetDate.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class TBondCalc;

// The names of the security kinds 0 to 11 (TBSecurities.SecuType). Kinds 3 and 4 are exchange-traded
// bonds, priced and averaged per 100 of face value.
extern const std::array<QString, 12> SecuTypeNames;
// The name of a security kind; empty outside 0 to 11.
QString SecuTypeName(int SecuType);

// One survey entry: an account and a security, fund or treasury bond. Amounts in units; fields a kind
// does not set stay 0.
struct BondInvestRecord
{
    int TransObjectID = 0;
    QString BondCode;     // the security's or fund's code (empty for treasury bonds)
    QString BondName;     // code followed by name, or the bond's name
    int AcctID = 0;
    QString AcctName;
    int SecuType = 0;     // security kind 0 to 11; 0 for funds and treasury bonds
    QString SecuTypeName; // securities only
    int AcctCurr = 0;     // the account's currency
    double InQuant = 0;   // received in the period
    double OutQuant = 0;  // given up in the period (negative)
    double InvestSum = 0; // money put in during the period (negative)
    double WithdrawSum = 0;
    double HoldQuant = 0; // held at the end date
    double HoldCost = 0;
    double AvgCost = 0;   // HoldCost / HoldQuant; per 100 of face value for bonds
    double BreakEvenPrice = 0;
    double MarketValue = 0;
    double RealizedIncome = 0;
    double FloatGain = 0; // MarketValue - HoldCost
    double Price = 0;     // per 100 of face value for treasury bonds
    bool PriceDealt = false; // no closing price: Price is the latest deal's
    TDateTime NextPayDay = 0;
    TDateTime MatureDay = 0;
    double TFee = 0;      // fees of the period
    double Interest = 0;  // interest and dividends received in the period
};

// One entry of the foreign-exchange survey: an account and a currency. Amounts in units; the
// values in currency object 2.
struct CurrencyRecord
{
    int AcctID = 0;
    QString AcctName;
    int TransObjectID = 0;
    QString ObjName;
    double BeginSum = 0; // balance before the begin date
    double HoldSum = 0;  // balance at the end date
    double BuySum = 0;   // bought by currency exchange in the period
    double SellSum = 0;  // sold by currency exchange (negative)
    double InSum = 0;    // other money in
    double OutSum = 0;   // other money out (negative)
    double BeginValue = 0;
    double HoldValue = 0;
    double InValue = 0;
    double OutValue = 0;
    double Result = 0; // HoldValue - BeginValue - InValue - OutValue
};

inline void FreeBondInvestRecords(std::vector<BondInvestRecord> &List) { List.clear(); }
inline void FreeCurrencyRecords(std::vector<CurrencyRecord> &List) { List.clear(); }

// The next interest day of a treasury bond on Today: 0 unless Today is before MatureDay (0, unset,
// gives 0 too) and the bond has a pay day; else the first of its pay days (moved to the month and day
// in Today's year) after Today, or the earlier one a year later. A pay day left 0 is unset; a bond
// with one pay day pays on it every year.
TDateTime BondNextPayDay(TDateTime MatureDay, TDateTime PayDay1, TDateTime PayDay2, TDateTime Today);

class TBondInvestSurvey : public TStatistic
{
public:
    // BondCalc: the open book's fee calculator for the break-even prices; nullptr makes one of its own
    // on first use.
    explicit TBondInvestSurvey(TLsQuery *Query = nullptr, TBondCalc *BondCalc = nullptr);
    ~TBondInvestSurvey() override;

    // The survey text of the set's InvestKind (3 securities, 4 open funds, 5 treasury bonds; empty
    // for any other kind); KindText becomes the decimal kind.
    void BuildSurveySQL(TReportSet &Set, QString &SQL);
    // The list refilled with one entry per account and object that holds something at the end date
    // or moved in the period.
    void GetSurveyItems(TReportSet &Set, std::vector<BondInvestRecord> &List);
    // Comma lines of the survey appended to Lines (merged by object unless GroupByAcct), then all of
    // Lines sorted byte-wise. Nothing with a null Lines. Reserved is not read.
    void GetSurveyLines(TReportSet &Set, QStringList *Lines, int Reserved = 0);
    // The securities holding list (the set is read as a securities set whatever its InvestKind),
    // merged by object unless GroupByAcct, in the order each object was last seen.
    void GetHoldSecuList(TReportSet &Set, std::vector<BondInvestRecord> &List);
    // The cash of one account in its own currency: Balance at the end date, Deposited and Withdrawn
    // (negative) in the period by transactions of kinds 0 to 10.
    void GetAcctCashFlow(TReportSet &Set, int AcctID, Currency &Deposited, Currency &Withdrawn, Currency &Balance);

    QString KindText; // the decimal investment kind of the last survey text built
    // When the bond's next pay day is worked out; jetdate::today() when 0.
    TDateTime Today = 0;

private:
    enum class FillMode { Survey, Holding };
    void FillRecords(int Kind, FillMode Mode, std::vector<BondInvestRecord> &List, TDateTime EndDate);
    TBondCalc *FeeCalc();

    TBondCalc *m_bondCalc;
    TBondCalc *m_ownBondCalc = nullptr;
};

// Where the exchange survey takes each account's balances of a currency from: the account's lines up
// to the period's end, or the balance over all dates that the balance cache holds, less the lines
// after the period; then only the lines from the period's first day on are read. Both give the same
// entries on a book whose lines all belong to a transaction and carry a date (the book's writers
// make no other).
enum class TCurrencyBalances { FromLines, FromCache };

class TCurrencyInvest : public TStatistic
{
public:
    explicit TCurrencyInvest(TLsQuery *Query = nullptr);

    // The list refilled with one entry per exchange account and currency that holds or moved
    // something. FromCache: the balances over all dates are the balance cache's and only the lines
    // from the period's first day on are read (as FromLines when the book has no cache).
    void GetInvestItems(TReportSet &Set, std::vector<CurrencyRecord> &List,
                        TCurrencyBalances Balances = TCurrencyBalances::FromLines);
    // Lines cleared, filled with one comma line per entry and sorted byte-wise.
    void GetInvestLines(TReportSet &Set, QStringList &Lines);
    // As GetInvestItems, answering the sum of the entries' Result, rounded to ten-thousandths at
    // each addition.
    Currency GetInvestTotal(TReportSet &Set, std::vector<CurrencyRecord> &List,
                            TCurrencyBalances Balances = TCurrencyBalances::FromLines);
};
