#include "BalanceList.h"

#include "AcctObjBalance.h"
#include "BusinessUT.h"
#include "FundSplit.h"
#include "PracTrans.h"

#include "TransType.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <stdexcept>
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

// A holding whose cost must be walked again from a transaction on, because the walk changed the
// cost an inflow of that transaction brought into it.
struct TFollowUp
{
    int AcctID;
    int ObjectID;
    int TransID;
    TDateTime Date;
};

// A walk that follows on from another never runs deeper than this: each one starts from a holding
// that a warrant delivered into, and a chain longer than this is no book's.
constexpr int DeepestFollowUp = 4;

// What the walk reads of each transaction that has a line from the point on: its kind, and for a
// split the ratio and the units before and after it as stored (ten-thousandths).
struct TTransInfo
{
    int Kind = -1;
    qint64 Ratio = 0; // FiscalFee: the ratio x 1,000,000
    qint64 Before = 0;
    qint64 After = 0;
};

bool TransFromPoint(TBaseQuery &Query, const QString &FromPoint, std::map<int, TTransInfo> &Infos)
{
    if (!Query.OpenSQL(QStringLiteral("select ID,TransType,FiscalFee,TransFee,TackFee from TBTransaction where ID in "
                                      "(select TransID from TBStatement where ") +
                       FromPoint + QStringLiteral(")")))
        return false;
    for (; !Query.Eof(); Query.Next()) {
        TTransInfo &info = Infos[Query.FieldByName("ID")->AsInteger()];
        info.Kind = Query.FieldByName("TransType")->AsInteger();
        info.Ratio = Query.FieldByName("FiscalFee")->AsCurrency().raw;
        info.Before = Query.FieldByName("TransFee")->AsCurrency().raw;
        info.After = Query.FieldByName("TackFee")->AsCurrency().raw;
    }
    Query.Close();
    return true;
}

// FiscalFee keeps a split's ratio x 1,000,000 in ten-thousandths: the ratio is Raw / RatioRawScale.
constexpr long double RatioRawScale = 1e10L;

// A split's units follow its ratio from the units held just before it (Held): the split's line
// adds the units after less Held, and its header says Held before and the units after, rounded to
// the cent as fund units are (TFundSplit::UnitsAfter). While Held is the units the split stores as
// before it, its figures stand as stored: only a deal before it that really changes what is held
// changes the split (a re-save unchanged, a book imported again or one an older writer made keeps
// its figures). A holding of nothing or less has nothing to split. A split stored without its
// ratio (an older writer) takes it from the units it was typed with, and keeps it from then on;
// one without either is left as it is. False when nothing is to change; else the line's amount and
// the header's figures to store. Throws when the units after the split are more than the book can
// store: the walk then changes nothing and the save or delete that ran it fails.
bool SplitFollowingRatio(const TTransInfo &Info, qint64 Held, qint64 &Amount, TTransInfo &Stored)
{
    Stored = Info;
    if (Stored.Ratio <= 0) {
        if (Info.Before <= 0 || Info.After <= 0)
            return false;
        Stored.Ratio = std::llrint((long double)Info.After / (long double)Info.Before * RatioRawScale);
    }
    if (Held == Info.Before && Held > 0 && Info.After > 0) {
        Amount = Info.After - Info.Before;
        return true;
    }
    Currency after;
    if (!TFundSplit::UnitsAfter(Currency::fromRaw(Held), Stored.Ratio, after))
        throw std::runtime_error("a split's units after it exceed what the book can store");
    Stored.Before = Held;
    Stored.After = after.raw;
    Amount = Stored.After - Stored.Before;
    return true;
}

// Writes money columns of a transaction's header as a walk found them (ten-thousandths), and its
// ChargeMode when ChargeMode is not negative.
bool StoreHeaderFigures(int TransID, std::initializer_list<std::pair<const char *, qint64>> Figures, int ChargeMode = -1)
{
    TLsQuery query;
    if (!query.OpenSQL(SqlFormat("select * from TBTransaction where ID=%d", TransID)))
        return false;
    if (!query.Eof()) {
        query.Edit();
        for (const auto &[column, figure] : Figures)
            query.FieldByName(QString::fromLatin1(column))->SetAsCurrency(Currency::fromRaw(figure));
        if (ChargeMode >= 0)
            query.FieldByName(QStringLiteral("ChargeMode"))->SetAsInteger(ChargeMode);
        query.Post();
    }
    query.Close();
    return true;
}

// Writes a split's header as the walk found it: the ratio, the units before and after and their
// difference (Sum1).
bool StoreSplitHeader(int TransID, const TTransInfo &Stored)
{
    return StoreHeaderFigures(TransID, {{"FiscalFee", Stored.Ratio},
                                        {"TransFee", Stored.Before},
                                        {"TackFee", Stored.After},
                                        {"Sum1", Stored.After - Stored.Before}});
}

// One stored line of a warrant deal as its recomputation reads and writes it (ten-thousandths).
struct TDealLine
{
    int ID = 0;
    int AcctID = 0;
    int ObjectID = 0;
    int CategoryID = 0;
    qint64 Amount = 0;
    qint64 Cost = 0;
    qint64 ESum = 0;
    TDateTime Date = 0;
};

// The lines of a warrant deal (exercise or abandonment) that follow from the cost its outflow line
// LineID has just taken (Cost): what the deal records of the cost it took out and of its result.
//  - Given up (three lines: the loss on the account, the warrants out, the counter-line): the loss
//    is the warrants' cost.
//  - Exercised delivering the underlying (five lines: the cost basis on the money account, the
//    warrants out, the underlying out with its proceeds, the result and its counter-line): the
//    cost basis is what both outflows took, the result the proceeds less it.
//  - Exercised paying for the underlying (three lines: the underlying in, the warrants out, the
//    money paid): the underlying's cost is the warrants' cost and the money paid; the holding of the
//    underlying must then be walked again from the deal on (FollowUps).
// A deal of another shape is left as it is. Changed amounts go to Deltas for the cache, but for a
// given-up deal, whose loss line the cache counts 0. False when the book refuses.
bool RecostWarrantDeal(int TransID, int Kind, int LineID, qint64 Cost, std::vector<TLineDelta> &Deltas,
                       std::vector<TFollowUp> &FollowUps)
{
    TLsQuery query;
    if (!query.OpenSQL(SqlFormat("select * from TBStatement where TransID=%d order by ID", TransID)))
        return false;
    std::vector<TDealLine> stored;
    for (; !query.Eof(); query.Next()) {
        TDealLine line;
        line.ID = query.FieldByName("ID")->AsInteger();
        line.AcctID = query.FieldByName("AcctID")->AsInteger();
        line.ObjectID = query.FieldByName("TransObjectID")->AsInteger();
        line.CategoryID = query.FieldByName("CategoryID")->AsInteger();
        line.Amount = query.FieldByName("Amount")->AsCurrency().raw;
        line.Cost = query.FieldByName("Cost")->AsCurrency().raw;
        line.ESum = query.FieldByName("ESum")->AsCurrency().raw;
        line.Date = query.FieldByName("TransDate")->AsDateTime();
        stored.push_back(line);
    }
    size_t at = 0;
    while (at < stored.size() && stored[at].ID != LineID)
        ++at;
    if (at == stored.size())
        return true;
    std::vector<TDealLine> lines = stored;
    lines[at].Cost = Cost;
    if (Kind == TTT_ExertionRightNo && lines.size() == 3 && at == 1) {
        lines[0].Amount = -Cost;
        lines[2].Amount = Cost;
    } else if (Kind == TTT_ExertionRight && lines.size() == 5 && (at == 1 || at == 2)) {
        const qint64 taken = lines[1].Cost + lines[2].Cost; // both outflows, negative
        const qint64 result = lines[2].ESum + taken;
        const int category = result >= 0 ? GainCategory : LossCategory;
        lines[0].Amount = -taken;
        lines[3].Amount = result;
        lines[4].Amount = -result;
        lines[3].CategoryID = lines[4].CategoryID = category;
    } else if (Kind == TTT_ExertionRight && lines.size() == 3 && at == 1) {
        lines[0].Cost = -Cost - lines[0].ESum; // ESum: the money paid, negative
        if (lines[0].Cost != stored[0].Cost)
            FollowUps.push_back({lines[0].AcctID, lines[0].ObjectID, TransID, lines[0].Date});
    } else {
        return true;
    }

    // The outflow line itself is the holding walk's to write.
    query.First();
    for (size_t i = 0; i < lines.size() && !query.Eof(); ++i, query.Next()) {
        const TDealLine &was = stored[i];
        const TDealLine &now = lines[i];
        if (i == at || (now.Amount == was.Amount && now.Cost == was.Cost && now.CategoryID == was.CategoryID))
            continue;
        query.Edit();
        query.FieldByName("Amount")->SetAsCurrency(Currency::fromRaw(now.Amount));
        query.FieldByName("Cost")->SetAsCurrency(Currency::fromRaw(now.Cost));
        query.FieldByName("CategoryID")->SetAsInteger(now.CategoryID);
        query.Post();
        if (now.Amount != was.Amount && Kind != TTT_ExertionRightNo)
            Deltas.push_back({now.AcctID, now.ObjectID, now.Date, Units(now.Amount - was.Amount)});
    }
    query.Close();
    return true;
}

bool RecalcHolding(int AcctID, int TransID, TDateTime Date, int ObjectID, int Depth);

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

bool TBalanceList::RecountStockTakes(int AcctID, int ObjectID)
{
    struct TStockTake
    {
        qint64 Before = 0;
        qint64 Counted = 0;
        bool CountKept = false;
    };
    const QString holding = SqlFormat("AcctID=%d and TransObjectID=%d", AcctID, ObjectID);
    std::vector<TLineDelta> deltas;
    try {
        TLsQuery lines;
        TSaveUnit unit(&lines);
        if (!unit.Started())
            return false;
        std::map<int, TStockTake> takes;
        if (!lines.OpenSQL(SqlFormat("select ID,TransFee,TackFee,ChargeMode from TBTransaction where TransType=%d and ID "
                                     "in (select TransID from TBStatement where ",
                                     TTT_PracInOut) +
                           holding + QStringLiteral(")")))
            return false;
        for (; !lines.Eof(); lines.Next()) {
            TStockTake &take = takes[lines.FieldByName("ID")->AsInteger()];
            take.Before = lines.FieldByName("TransFee")->AsCurrency().raw;
            take.Counted = lines.FieldByName("TackFee")->AsCurrency().raw;
            take.CountKept = lines.FieldByName("ChargeMode")->AsInteger() == TPracInOut::CountKept;
        }
        lines.Close();
        if (takes.empty())
            return true;
        if (!lines.OpenSQL(QStringLiteral("select * from TBStatement where ") + holding +
                           QStringLiteral(" order By Transdate,TransID,ID")))
            return false;
        qint64 held = 0;
        for (; !lines.Eof(); lines.Next()) {
            qint64 amount = lines.FieldByName("Amount")->AsCurrency().raw;
            const int transID = lines.FieldByName("TransID")->AsInteger();
            const auto take = takes.find(transID);
            if (take != takes.end()) {
                TStockTake now = take->second;
                if (!now.CountKept) {
                    now.Counted = held + amount;
                    now.CountKept = true;
                }
                now.Before = held;
                const qint64 change = now.Counted - held;
                const bool lineChanged = change != amount;
                if (lineChanged) {
                    lines.Edit();
                    lines.FieldByName("Amount")->SetAsCurrency(Currency::fromRaw(change));
                    lines.Post();
                    deltas.push_back({AcctID, ObjectID, lines.FieldByName("TransDate")->AsDateTime(),
                                      Units(change - amount)});
                    amount = change;
                }
                const TStockTake &was = take->second;
                if (now.Before != was.Before || now.Counted != was.Counted || !was.CountKept || lineChanged) {
                    // The count, the quantity held before it and the change.
                    if (!StoreHeaderFigures(transID, {{"TransFee", now.Before}, {"TackFee", now.Counted}, {"Sum1", amount}},
                                            TPracInOut::CountKept))
                        return false;
                }
                take->second = now;
            }
            held += amount;
        }
        lines.Close();
        if (!unit.Commit())
            return false;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TBalanceList.RecountStockTakes"));
        return false;
    }
    if (AcctObjBalance)
        for (const TLineDelta &d : deltas)
            AcctObjBalance->ChangeLineBalance(d.AcctID, d.ObjectID, d.Date, d.Amount);
    return true;
}

bool TBalanceList::RecalcCost(int AcctID, int TransID, TDateTime Date, int ObjectID)
{
    return RecalcHolding(AcctID, TransID, Date, ObjectID, 0);
}

namespace {

bool RecalcHolding(int AcctID, int TransID, TDateTime Date, int ObjectID, int Depth)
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
    std::vector<TFollowUp> followUps;
    try {
        TLsQuery holding;      // the holding's lines from the point on
        TLsQuery transactions; // every line of their transactions
        TSaveUnit unit(&holding);
        if (!unit.Started())
            return false;
        if (!SumsBefore(holding, AcctID, TransID, Date, ObjectID, quant, costSum))
            return false;
        std::map<int, TTransInfo> infos;
        if (!TransFromPoint(holding, fromPoint, infos))
            return false;
        if (!holding.OpenSQL(QStringLiteral("select * from TBStatement where ") + fromPoint +
                             QStringLiteral(" order By Transdate,TransID,ID")))
            return false;
        if (!transactions.OpenSQL(QStringLiteral("select * from TBStatement where TransID in (select TransID from "
                                                 "TBStatement where ") +
                                  fromPoint + QStringLiteral(") order By Transdate,TransID,ID")))
            return false;

        while (!holding.Eof()) {
            qint64 amount = holding.FieldByName("Amount")->AsCurrency().raw;
            const qint64 eSum = holding.FieldByName("ESum")->AsCurrency().raw;
            const int lineTransID = holding.FieldByName("TransID")->AsInteger();
            const auto infoIt = infos.find(lineTransID);
            const int kind = infoIt != infos.end() ? infoIt->second.Kind : -1;
            if (kind == TTT_FundSplit) {
                // The units a split adds depend on what is held before it, whenever that was typed.
                qint64 splitAmount = 0;
                TTransInfo stored;
                if (SplitFollowingRatio(infoIt->second, quant, splitAmount, stored)) {
                    const TTransInfo &was = infoIt->second;
                    if (stored.Ratio != was.Ratio || stored.Before != was.Before || stored.After != was.After) {
                        if (!StoreSplitHeader(lineTransID, stored))
                            return false;
                        infoIt->second = stored;
                    }
                    if (splitAmount != amount) {
                        holding.Edit();
                        holding.FieldByName("Amount")->SetAsCurrency(Currency::fromRaw(splitAmount));
                        holding.Post();
                        deltas.push_back({AcctID, ObjectID, holding.FieldByName("TransDate")->AsDateTime(),
                                          Units(splitAmount - amount)});
                        amount = splitAmount;
                    }
                }
            }
            // A split changes the units and keeps the whole cost, whichever way it goes.
            const bool outflow = amount < 0 && kind != TTT_FundSplit;
            if (outflow) {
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

            if (outflow && (kind == TTT_ExertionRight || kind == TTT_ExertionRightNo)) {
                // A warrant deal records what it took in lines of its own shape.
                if (!RecostWarrantDeal(lineTransID, kind, holding.FieldByName("ID")->AsInteger(), cost, deltas,
                                       followUps))
                    return false;
            } else if (outflow) {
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
        // A holding that a warrant delivered into at a cost that has now changed.
        for (const TFollowUp &f : followUps)
            if (Depth >= DeepestFollowUp ||
                !RecalcHolding(f.AcctID, f.TransID, f.Date, f.ObjectID, Depth + 1))
                return false;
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

} // namespace
