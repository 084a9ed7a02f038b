#pragma once
// What a book's stored costs and results of holdings must be, worked out here from the book's lines
// alone: the moving average of each holding (one object in one account), walked by date, then
// transaction, then line. An inflow brings the cost its line carries; an outflow takes the share of
// the cost held that its units are of the units held just before it; a split changes the units by
// its ratio of the units held just before it, kept to the cent (nothing when nothing is held), and
// keeps the cost, and its header says the units before and after it. Each outflow's transaction must record what it took and what it made:
//  - a sale or redemption: the three lines after the outflow are the cost basis on the money
//    account, the result (22 gain, 23 loss, 0 none) and its counter-line;
//  - warrants given up: the loss on the account and its counter-line are the warrants' cost;
//  - warrants exercised delivering the underlying: the cost basis is both outflows' cost and the
//    result the proceeds less it (22 when not below 0, else 23);
//  - warrants exercised paying for the underlying: the underlying arrives at the warrants' cost and
//    the money paid.
// Header only; reads through the book's connection and knows nothing of the program's classes.
#include "JetConnection.h"

#include <QString>
#include <QStringList>

#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace testenv {

namespace holdingref {

struct Line
{
    qint64 id = 0;
    int trans = 0;
    int kind = 0;
    int acct = 0;
    int object = 0;
    int category = 0;
    qint64 amount = 0; // ten-thousandths
    qint64 cost = 0;
    qint64 esum = 0;
    double date = 0;
    // The header's FiscalFee, TransFee and TackFee (a split's ratio x 1,000,000, units before, after).
    qint64 fiscal = 0;
    qint64 transFee = 0;
    qint64 tackFee = 0;
};

inline std::vector<Line> readLines(jet::Connection &Book)
{
    jet::Statement st = Book.prepare(QStringLiteral(
        "SELECT s.ID, s.TransID, t.TransType, s.AcctID, s.TransObjectID, s.CategoryID, "
        "CAST(ROUND(s.Amount*10000) AS INTEGER), CAST(ROUND(s.Cost*10000) AS INTEGER), "
        "CAST(ROUND(s.ESum*10000) AS INTEGER), s.TransDate, CAST(ROUND(t.FiscalFee*10000) AS INTEGER), "
        "CAST(ROUND(t.TransFee*10000) AS INTEGER), CAST(ROUND(t.TackFee*10000) AS INTEGER) "
        "FROM TBStatement s JOIN TBTransaction t ON t.ID = s.TransID "
        "ORDER BY s.TransDate, s.TransID, s.ID"));
    std::vector<Line> lines;
    while (st.step()) {
        Line l;
        l.id = st.columnInt(0);
        l.trans = int(st.columnInt(1));
        l.kind = int(st.columnInt(2));
        l.acct = int(st.columnInt(3));
        l.object = int(st.columnInt(4));
        l.category = int(st.columnInt(5));
        l.amount = st.columnInt(6);
        l.cost = st.columnInt(7);
        l.esum = st.columnInt(8);
        l.date = st.columnDouble(9);
        l.fiscal = st.columnInt(10);
        l.transFee = st.columnInt(11);
        l.tackFee = st.columnInt(12);
        lines.push_back(l);
    }
    return lines;
}

// A / Q x C rounded to the nearest ten-thousandth, exactly.
inline qint64 share(qint64 A, qint64 Q, qint64 C)
{
    if (Q == 0)
        return 0;
    const __int128 n = __int128(A) * C;
    __int128 q = n / Q, r = n % Q;
    if (r != 0 && ((r < 0) != (Q < 0)))
        q -= 1, r += Q; // floor
    const __int128 twice = 2 * (r < 0 ? -r : r), whole = Q < 0 ? -__int128(Q) : __int128(Q);
    if (twice > whole || (twice == whole && (q & 1)))
        q += 1;
    return qint64(q);
}

inline QString money(qint64 Raw) { return QString::number(double(Raw) / 10000.0, 'f', 4); }

inline bool isSale(int Kind)
{
    switch (Kind) {
    case 14: case 19: case 23: case 24: case 25: case 30: case 56: return true;
    default: return false;
    }
}

} // namespace holdingref

// Every stored figure of the book's holdings that is not what the moving average gives, one text
// each; empty when all hold. An outflow's cost may differ from the exact share by one
// ten-thousandth (rounding of the division); what follows from it must then agree with the cost
// stored.
inline QStringList HoldingFiguresAgainstReference(jet::Connection &Book)
{
    using namespace holdingref;
    const std::vector<Line> lines = readLines(Book);
    // Objects that are currencies are money, not holdings.
    std::map<int, bool> currency;
    {
        jet::Statement st = Book.prepare(QStringLiteral("SELECT TransObjID, ObjectTypeID FROM TBStdTransObject"));
        while (st.step())
            currency[int(st.columnInt(0))] = st.columnInt(1) == 1;
    }
    std::map<int, std::vector<const Line *>> byTrans;
    for (const Line &l : lines)
        byTrans[l.trans].push_back(&l);

    QStringList faults;
    const auto expect = [&faults](const Line &At, const char *What, qint64 Stored, qint64 Wanted, qint64 Slack = 0) {
        if (std::llabs(Stored - Wanted) > Slack)
            faults << QStringLiteral("transaction %1 (kind %2) line %3: %4 %5, the moving average gives %6")
                          .arg(At.trans)
                          .arg(At.kind)
                          .arg(At.id)
                          .arg(QLatin1String(What), money(Stored), money(Wanted));
    };
    const auto category = [](qint64 Result, bool ZeroIsGain) {
        return Result > 0 ? 22 : Result < 0 ? 23 : (ZeroIsGain ? 22 : 0);
    };

    std::map<std::pair<int, int>, std::pair<qint64, qint64>> held; // (units, cost) per holding
    for (const Line &l : lines) {
        if (l.acct <= 0 || currency[l.object])
            continue;
        auto &[units, cost] = held[{l.acct, l.object}];
        if (l.kind == 69) {
            expect(l, "a split's cost", l.cost, 0);
            if (l.fiscal > 0) {
                // FiscalFee's ten-thousandths are the ratio x 10^10; the units after are kept to the
                // cent, as fund units are.
                const qint64 after = units > 0 ? share(units, 1000000000000LL, l.fiscal) * 100 : units;
                expect(l, "units a split adds", l.amount, after - units);
                expect(l, "units before a split", l.transFee, units);
                expect(l, "units after a split", l.tackFee, units + l.amount);
            }
        } else if (l.amount < 0) {
            expect(l, "cost taken out", l.cost, share(l.amount, units, cost), 1);
            const std::vector<const Line *> &deal = byTrans[l.trans];
            size_t at = 0;
            while (deal[at]->id != l.id)
                ++at;
            if (isSale(l.kind) && deal.size() >= at + 4) {
                const qint64 result = l.esum + l.cost;
                expect(*deal[at + 1], "cost basis", deal[at + 1]->amount, -l.cost);
                expect(*deal[at + 2], "result", deal[at + 2]->amount, result);
                expect(*deal[at + 3], "result's counter-line", deal[at + 3]->amount, -result);
                expect(*deal[at + 2], "result's category", deal[at + 2]->category, category(result, false));
                expect(*deal[at + 3], "counter-line's category", deal[at + 3]->category, category(result, false));
            } else if (l.kind == 65 && deal.size() == 3 && at == 1) {
                expect(*deal[0], "loss of the warrants", deal[0]->amount, -l.cost);
                expect(*deal[2], "loss's counter-line", deal[2]->amount, l.cost);
            } else if (l.kind == 64 && deal.size() == 5 && at == 2) {
                const qint64 taken = deal[1]->cost + deal[2]->cost;
                const qint64 result = deal[2]->esum + taken;
                expect(*deal[0], "exercise's cost basis", deal[0]->amount, -taken);
                expect(*deal[3], "exercise's result", deal[3]->amount, result);
                expect(*deal[4], "result's counter-line", deal[4]->amount, -result);
                expect(*deal[3], "result's category", deal[3]->category, category(result, true));
            } else if (l.kind == 64 && deal.size() == 3 && at == 1) {
                expect(*deal[0], "underlying's cost", deal[0]->cost, -l.cost - deal[0]->esum);
            }
        }
        units += l.amount;
        cost += l.cost;
    }
    return faults;
}

} // namespace testenv
