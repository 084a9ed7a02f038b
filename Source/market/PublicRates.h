#pragma once
// Deposit rates, exchange rates and trading fees from the web service's replies into the book and
// the shared public database. Records are read into the structures below; each list is applied as
// one unit (all lines or none) and the count of lines stored is the result.
#include "ReplyDocument.h"
#include "UpdateFrame.h"

#include <QList>
#include <QString>

class TBondCalc;

namespace market {

struct TDepositRateLine
{
    QString Currency; // the currency's Chinese name
    QString Kind;     // the deposit kind code
    QString Term;
    QString Rate;     // per cent a year
};

struct TExchangeRateLine
{
    QString Name; // Chinese name
    QString Abbr; // English abbreviation
    QString Price;
};

struct TFeeLine
{
    QString BondType;
    QString YJ, YHS, ZDYJ, GHF, FJF, JSF, JYGF;
};

// The deposit lines of one reply: RMB, then foreign, then other records.
QList<TDepositRateLine> ReadDepositRates(const TReplyDocument &Document);
int DepositRecordCount(const TReplyDocument &Document);
QList<TExchangeRateLine> ReadExchangeRates(const TReplyDocument &Document);
QList<TFeeLine> ReadFees(const TReplyDocument &Document);

// The HbRate deposit type of a kind code and term; false when the line is skipped. Notice deposits
// (kind 8) of 1 and 7 days become types 60 and 61 with the term 0.
bool DepositTypeOf(int Kind, int &Term, int &DepoType);
// The fee type of a BondType; 0 when there is none.
int FeeTypeOf(int BondType);

// Each returns the number of lines stored; Failed is set when the book refused the unit (nothing
// is then stored). An abort undoes the unit too.
int ApplyDepositRates(const QList<TDepositRateLine> &Lines, const TRunContext &Context, bool &Failed);
int ApplyExchangeRates(const QList<TExchangeRateLine> &Lines, const TRunContext &Context, bool &Failed);
int ApplyFees(const QList<TFeeLine> &Lines, TBondCalc &Calc, const TRunContext &Context, bool &Failed);

} // namespace market
