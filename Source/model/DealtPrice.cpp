#include "DealtPrice.h"

#include "DBAccess.h"
#include "ErrProcess.h"
#include "PriceMemory.h"

#include "Currency.h"
#include "JetConnection.h"

#include <cmath>

namespace {

// Exchange bonds (security types 3 and 4) are dealt per 100 of face value.
bool dealtPriceQuotedPer100(int SecuType) { return SecuType == 3 || SecuType == 4; }

// The deals of Object with a price (dated on or before UpTo unless it is 0), newest first when
// NewestFirst; at most one when OnlyOne. The statement's kinds and price test are those of the
// book's partial index TBTransaction_AssetDeal (the deals alone, per object and date): the newest
// deal of an object is one seek into it, whatever the size of the book. Written in the database's
// own SQL, so that its terms stay the index's.
QList<TDealtPrice> readDeals(int Object, TDateTime UpTo, bool NewestFirst, bool OnlyOne)
{
    QList<TDealtPrice> deals;
    if (Object <= 0 || !CurrentConnection)
        return deals;
    QString sql = QStringLiteral("SELECT t.Price, t.TDate, a.CurrType, s.SecuType FROM TBTransaction AS t LEFT JOIN TBStdAcct "
                                 "AS a ON a.ID=t.AcctNo1 LEFT JOIN TBSecurities AS s ON s.TransObjID=t.AssetID1 WHERE "
                                 "t.AssetID1=?1 AND t.TransType IN (13,14,16,17,29,30,32) AND t.Price>0");
    if (UpTo > 0)
        sql += QStringLiteral(" AND t.TDate<?2");
    sql += NewestFirst ? QStringLiteral(" ORDER BY t.TDate DESC, t.ID DESC") : QStringLiteral(" ORDER BY t.TDate, t.ID");
    if (OnlyOne)
        sql += QStringLiteral(" LIMIT 1");
    try {
        jet::Connection *db = CurrentConnection->GetConnection();
        if (!db || !db->isOpen())
            return deals;
        jet::Statement st = db->prepare(sql);
        st.bindInt(1, Object);
        if (UpTo > 0)
            st.bindDouble(2, std::floor(UpTo) + 1);
        while (st.step()) {
            TDealtPrice dealt;
            dealt.Quoted = Currency::fromDouble(st.columnDouble(0)).toDouble(); // money reads to ten-thousandths
            dealt.PerUnit = dealtPriceQuotedPer100(int(st.columnInt(3))) ? dealt.Quoted / 100 : dealt.Quoted;
            dealt.Currency = int(st.columnInt(2));
            dealt.Date = st.columnDouble(1);
            deals << dealt;
        }
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, sql);
        deals.clear(); // a price that cannot be read is no price
    }
    return deals;
}

} // namespace

std::optional<TDealtPrice> LastDealtPrice(int Object, TDateTime UpTo)
{
    const QList<TDealtPrice> deals = readDeals(Object, UpTo, true, true);
    if (deals.isEmpty())
        return std::nullopt;
    return deals.first();
}

QList<TDealtPrice> DealtPriceHistory(int Object) { return readDeals(Object, 0, false, false); }

std::optional<TDealtPrice> TDealtPrices::Of(int Object)
{
    auto it = m_known.constFind(Object);
    if (it == m_known.constEnd())
        it = m_known.insert(Object, LastDealtPrice(Object));
    return *it;
}

double TDealtPrices::UnitValue(int Object, int Currency, bool *IsDealt)
{
    if (IsDealt)
        *IsDealt = false;
    if (Object == Currency)
        return 1;
    if (!PriceMemory)
        return 1;
    if (!PriceMemory->IsRateKnown(Object, Currency)) {
        if (const std::optional<TDealtPrice> dealt = Of(Object)) {
            if (IsDealt)
                *IsDealt = true;
            return dealt->PerUnit * (dealt->Currency == Currency ? 1 : PriceMemory->GetRate(dealt->Currency, Currency));
        }
    }
    return PriceMemory->GetRate(Object, Currency);
}
