/*
 * Turns the investment survey of one account into rows of a scratch table and returns their
 * totals. FillFundAcctStat makes the table if needed, empties it, runs the survey, reads the cash
 * and then stores one record at a time, so a refused row does not stop the others. Sums are added
 * as whole ten-thousandths, which keeps the totals equal to the stored, rounded rows. The realised
 * gain is computed separately from the statement lines and does not touch the table.
 */
#include "FundAcctStat.h"

#include "AcctObjBalance.h"
#include "BusinessUT.h"
#include "Currency.h"
#include "DBAccess.h"
#include "InvestSurvey.h"
#include "JetDataSet.h"
#include "JetError.h"
#include "PriceMemory.h"
#include "ReportSet.h"

#include <cmath>
#include <vector>

namespace registers {

// ObjID is the primary key, so a fund can have one row at most; a second row with the same id
// would be refused on posting.
const char FundAcctStatCreateSQL[] =
    "Create Table _FundAcctStat(ObjID integer Constraint IDPK Primary Key, ObjName text(50), Amount money, "
    "Cost money, TheValue money, PAL money, PALWithFee money, Price money, MarketPrice money, ProfitRate money)";

namespace {

// Money, units and rates are kept in whole ten-thousandths, rounded to the nearest (ties to even).
qint64 units4(double Value) { return qint64(std::nearbyint(Value * 10000)); }
// For example 1.23456 becomes 12345.6, then 12346, and comes back as 1.2346.
double round4(double Value) { return double(units4(Value)) / 10000; }

// The realised gain's two sums of the account, null sums counting 0.
const char RealizedSQL[] =
    "select Sum(iif(c.TransType not in(18,26,31,32) and a.ESum>0,a.Cost+a.ESum,0)) as Income,"
    "Sum(iif(c.TransType in(18,26,31,32),a.Cost+a.ESum,0)) as Interest from (TBStdAcct AS b Left join TBStatement as a "
    " on a.AcctID=b.ID) left join TBTransaction as c on c.ID=a.TransID where b.ID=%d";
const char ReinvestedSQL[] =
    "select Sum(a.Amount) as Income from TBStatement as a left join TBTransaction as b on a.TransID=b.ID where "
    "a.AcctID=%d and a.CategoryID=24 and b.TransType=32";

} // namespace

bool CreateFundAcctStat(TBaseQuery &Query)
{
    QStringList names;
    // The query's own connection is used when it has one, else the current one. A table already
    // there is accepted as it is, with its rows.
    if (TableExists(Query.GetConnection() ? Query.GetConnection() : CurrentConnection,
                    QStringLiteral("_FundAcctStat"), &names))
        return true;
    return Query.ExecSQL(QString::fromLatin1(FundAcctStatCreateSQL));
}

QString FundHoldingName(const QString &Code, const QString &CodeAndName)
{
    QString name = CodeAndName.trimmed();
    // The split point is the length of the code; the text itself is not compared. "000001" with
    // "000001ABC" gives "000001 ABC", and a name no longer than its code gets no blank.
    if (Code.size() < name.size())
        name.insert(Code.size(), QLatin1Char(' '));
    return name;
}

double FundProfitRate(double NetValue, double AvgCost)
{
    // Guards the division below. A net value of 1.2346 over a cost of 1.1 gives 12.2363 per cent;
    // times 100, rounded to 1224 and divided again, that is 12.24.
    if (AvgCost == 0)
        return 0;
    return std::nearbyint((NetValue - AvgCost) / AvgCost * 100 * 100) / 100;
}

double FundRealizedTotal(int AcctID)
{
    TLsQuery query;
    // Collected as an integer, so adding the three sums brings in no binary fractions. A query
    // that fails, or a null sum, adds 0.
    qint64 total = 0;
    auto sumOf = [&query](const char *Field) {
        const jet::Field *f = query.FieldByName(QLatin1String(Field));
        return f && !f->IsNull() ? units4(f->AsFloat()) : 0;
    };
    if (query.OpenSQL(SqlFormat(RealizedSQL, AcctID)) && !query.Eof())
        total += sumOf("Income") + sumOf("Interest");
    // The same query object serves both statements, so the first is closed before the second is
    // opened.
    query.Close();
    if (query.OpenSQL(SqlFormat(ReinvestedSQL, AcctID)) && !query.Eof())
        total += sumOf("Income");
    query.Close();
    return double(total) / 10000;
}

double AcctCashBalance(int AcctID, int CurrType)
{
    if (!AcctObjBalance)
        return 0;
    const TAcctObjBalanceItem *item = AcctObjBalance->FindItem(AcctID, CurrType);
    if (!item || item->LastSum == 0)
        return 0;
    // The rate is asked from the currency to itself, and 1 stands in when no price memory exists.
    const double rate = PriceMemory ? PriceMemory->GetRate(CurrType, CurrType) : 1;
    return round4(rate * item->LastSum);
}

TFundAcctStatTotals FillFundAcctStat(int AcctID, int CurrType)
{
    TFundAcctStatTotals totals;
    TLsQuery query;
    // Both steps must succeed before anything is read. On failure the caller gets Ok false with
    // every total still 0.
    if (!CreateFundAcctStat(query) || !query.ExecSQL(QStringLiteral("delete from _FundAcctStat"))) {
        totals.Ok = false;
        return totals;
    }

    // The survey of the account's funds over all dates, one record per fund.
    TReportSet set;
    set.InvestKind = 4;
    set.AcctSetString = QString::number(AcctID);
    set.SecuTypeStr = QString::number(CurrType);
    set.DateSectIndex = 0;
    set.SetBeginDate(jetdate::encodeDate(1800, 1, 1));
    set.SetEndDate(jetdate::encodeDate(2999, 12, 12));
    set.GroupByAcct = false;
    set.ShowHidden = true;
    std::vector<BondInvestRecord> records;
    {
        TBondInvestSurvey survey;
        survey.GetSurveyItems(set, records);
    }
    // Read before the table is opened, so Cash is filled in even when the opening below fails.
    totals.Cash = AcctCashBalance(AcctID, CurrType);

    if (!query.OpenSQL(QStringLiteral("select * from _FundAcctStat"))) {
        totals.Ok = false;
        return totals;
    }
    qint64 market = 0, pal = 0;
    for (const BondInvestRecord &r : records) {
        // Leaves out records without a fund id, those of other accounts and holdings that round to
        // nothing: 0.00004 units are 0.4 ten-thousandths, which is 0.
        if (r.TransObjectID <= 0 || r.AcctID != AcctID || units4(r.HoldQuant) == 0)
            continue;
        // Rounded once here, and the same value is both stored and added up, so the total matches
        // the column.
        const double value = round4(r.MarketValue);
        const double gain = round4(r.FloatGain);
        try {
            query.Append();
            query.FieldByName(u"ObjID")->SetAsInteger(r.TransObjectID);
            query.FieldByName(u"ObjName")->SetAsString(FundHoldingName(r.BondCode, r.BondName));
            query.FieldByName(u"Amount")->SetAsFloat(round4(r.HoldQuant));
            query.FieldByName(u"Cost")->SetAsFloat(round4(r.HoldCost));
            query.FieldByName(u"TheValue")->SetAsFloat(value);
            query.FieldByName(u"PAL")->SetAsFloat(gain);
            query.FieldByName(u"Price")->SetAsFloat(round4(r.AvgCost));
            query.FieldByName(u"MarketPrice")->SetAsFloat(round4(r.Price));
            // The rate uses the survey's unrounded price and cost, not the rounded figures stored
            // beside it.
            query.FieldByName(u"ProfitRate")->SetAsFloat(FundProfitRate(r.Price, r.AvgCost));
            query.Post();
            // Placed after Post, so a fund whose row is refused is not named either.
            if (r.PriceDealt)
                totals.DealtPriced << FundHoldingName(r.BondCode, r.BondName);
        } catch (const jet::Error &e) {
            // This fund is left out; the others are still listed.
            LogEntityError(e, QStringLiteral("_FundAcctStat"));
            // Discards the half-filled row, so the next Append starts afresh.
            query.Cancel();
            continue;
        }
        // Only what was stored counts in the totals.
        market += units4(value);
        pal += units4(gain);
        ++totals.Rows;
    }
    query.Close();
    totals.MarketTotal = double(market) / 10000;
    totals.PALTotal = double(pal) / 10000;
    return totals;
}

} // namespace registers
