#include "BalanceList.h"

#include "AcctObjBalance.h"
#include "BusinessUT.h"

#include <cmath>
#include <vector>

namespace {

// Categories of a realised result.
constexpr int GainCategory = 22;
constexpr int LossCategory = 23;

// The quantity and cost sums of the holding before the point, in ten-thousandths. False when the
// book cannot be read.
bool SumsBefore(TBaseQuery &Query, int AcctID, int TransID, TDateTime Date, int ObjectID, qint64 &Quantity,
                qint64 &Cost)
{
    Quantity = 0;
    Cost = 0;
    const QByteArray date = jetdate::formatDateTime(Date).toUtf8();
    if (!Query.OpenSQL(SqlFormat("select Sum(Cost) as TCost,Sum(Amount) as TQuant from TBStatement where AcctID=%d "
                                 "and TransObjectID=%d and(Transdate<#%s# or(Transdate=#%s# and TransID<%d))",
                                 AcctID, ObjectID, date.constData(), date.constData(), TransID)))
        return false;
    if (!Query.Eof()) {
        Cost = Query.FieldByName("TCost")->AsCurrency().raw;
        Quantity = Query.FieldByName("TQuant")->AsCurrency().raw;
    }
    Query.Close();
    return true;
}

double Units(qint64 TenThousandths) { return double(TenThousandths) / double(Currency::Scale); }

struct TLineDelta
{
    int AcctID;
    int ObjectID;
    TDateTime Date;
    double Amount;
};

} // namespace

double TBalanceList::GetQuantityBefore(int AcctID, int TransID, TDateTime Date, int ObjectID)
{
    QString sql = SqlFormat("select Sum(Amount) as TSum from TBStatement where AcctID=%d and TransObjectID=%d ",
                            AcctID, ObjectID);
    const QByteArray date = jetdate::formatDateTime(Date).toUtf8();
    if (TransID != 0)
        sql += SqlFormat(" and (Transdate<#%s# or(Transdate=#%s# and TransID<%d))", date.constData(), date.constData(),
                         TransID);
    else if (Date > 0)
        sql += SqlFormat(" and (Transdate<=#%s#)", date.constData());
    try {
        TLsQuery query;
        if (!query.OpenSQL(sql) || query.Eof())
            return 0;
        return query.FieldByName("TSum")->AsCurrency().toDouble();
    } catch (const std::exception &e) {
        LogEntityError(e, sql);
        return 0;
    }
}

double TBalanceList::GetCostBefore(int AcctID, int TransID, double &Quantity, double &Cost, TDateTime Date,
                                   int ObjectID)
{
    Quantity = 0;
    Cost = 0;
    try {
        TLsQuery query;
        qint64 quantity = 0, cost = 0;
        if (!SumsBefore(query, AcctID, TransID, Date, ObjectID, quantity, cost))
            return 0;
        Quantity = Units(quantity);
        Cost = Units(cost);
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TBalanceList.GetCostBefore"));
        Quantity = 0;
        Cost = 0;
        return 0;
    }
    return Quantity > 0 ? Cost / Quantity : 0;
}

bool TBalanceList::RecalcCost(int AcctID, int TransID, TDateTime Date, int ObjectID)
{
    const QByteArray date = jetdate::formatDateTime(Date).toUtf8();
    // From the point on, in the order the holding moved; within a transaction in line order, the
    // order in which the second walk meets the lines.
    const QString fromPoint = SqlFormat("AcctID=%d and TransObjectID=%d and(Transdate>#%s# or(Transdate=#%s# and "
                                        "TransID>=%d))",
                                        AcctID, ObjectID, date.constData(), date.constData(), TransID);

    qint64 quant = 0;   // quantity held, ten-thousandths
    qint64 costSum = 0; // its total cost, ten-thousandths
    std::vector<TLineDelta> deltas;
    try {
        TLsQuery holding;      // the holding's lines from the point on
        TLsQuery transactions; // every line of their transactions
        TSaveUnit unit(&holding);
        if (!unit.Started())
            return false;
        if (!SumsBefore(holding, AcctID, TransID, Date, ObjectID, quant, costSum))
            return false;
        if (!holding.OpenSQL(QStringLiteral("select * from TBStatement where ") + fromPoint +
                             QStringLiteral(" order By Transdate,TransID,ID")))
            return false;
        if (!transactions.OpenSQL(QStringLiteral("select * from TBStatement where TransID in (select TransID from "
                                                 "TBStatement where ") +
                                  fromPoint + QStringLiteral(") order By Transdate,TransID,ID")))
            return false;

        while (!holding.Eof()) {
            const qint64 amount = holding.FieldByName("Amount")->AsCurrency().raw;
            const qint64 eSum = holding.FieldByName("ESum")->AsCurrency().raw;
            if (amount < 0) {
                // An outflow takes its share of the cost held at that moment.
                const qint64 cost =
                    quant != 0 ? std::llrint((long double)amount / (long double)quant * (long double)costSum) : 0;
                holding.Edit();
                holding.FieldByName("Cost")->SetAsCurrency(Currency::fromRaw(cost));
                holding.Post();
            }
            const qint64 cost = holding.FieldByName("Cost")->AsCurrency().raw;
            costSum += cost;
            quant += amount;

            if (amount < 0) {
                const qint64 result = eSum + cost; // proceeds less the cost taken out
                const int category = result > 0 ? GainCategory : (result < 0 ? LossCategory : 0);
                const int lineID = holding.FieldByName("ID")->AsInteger();
                const int savedRecNo = transactions.GetRecNo();
                const bool savedEof = transactions.Eof();
                while (!transactions.Eof() && transactions.FieldByName("ID")->AsInteger() != lineID)
                    transactions.Next();
                if (transactions.Eof()) {
                    // Not met: keep the walk's place for the lines still to come.
                    if (!savedEof)
                        transactions.SetRecNo(savedRecNo);
                } else {
                    const int transID = transactions.FieldByName("TransID")->AsInteger();
                    // The cost basis, the result and its counter-line.
                    const qint64 newAmounts[3] = {-cost, result, -result};
                    for (int step = 0; step < 3; ++step) {
                        transactions.Next();
                        if (transactions.Eof() || transactions.FieldByName("TransID")->AsInteger() != transID)
                            break;
                        const qint64 oldAmount = transactions.FieldByName("Amount")->AsCurrency().raw;
                        transactions.Edit();
                        transactions.FieldByName("Amount")->SetAsCurrency(Currency::fromRaw(newAmounts[step]));
                        if (step > 0)
                            transactions.FieldByName("CategoryID")->SetAsInteger(category);
                        transactions.Post();
                        if (newAmounts[step] != oldAmount)
                            deltas.push_back({transactions.FieldByName("AcctID")->AsInteger(),
                                              transactions.FieldByName("TransObjectID")->AsInteger(),
                                              transactions.FieldByName("TransDate")->AsDateTime(),
                                              Units(newAmounts[step] - oldAmount)});
                    }
                }
            }
            holding.Next();
        }
        holding.Close();
        transactions.Close();
        if (!unit.Commit())
            return false;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TBalanceList.RecalcCost"));
        return false;
    }

    // The cache follows the book only once the unit is stored: the rewritten amounts move their
    // pairs, and the holding's cost over all dates is what the walk ended with.
    if (AcctObjBalance) {
        for (const TLineDelta &d : deltas)
            AcctObjBalance->ChangeLineBalance(d.AcctID, d.ObjectID, d.Date, d.Amount);
        // A holding that no longer exists (its last line deleted) stays out of the cache; one that
        // holds nothing keeps the cost its lines leave apart.
        AcctObjBalance->SetHoldingCost(AcctID, ObjectID, Units(costSum));
    }
    return true;
}
