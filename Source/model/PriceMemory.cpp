#include "PriceMemory.h"

#include "TransObject.h"

#include <cmath>

TPriceMemory *PriceMemory = nullptr;

namespace {

constexpr int BaseCurrency = 1; // the reference of every stored exchange rate

const char *const LoadSql =
    "select a.TransObjID as ObjectID,b.MessureObjectID,b.MessureQuant,b.ObjectQuant,b.PriceDate from "
    "TBStdTransObject as a ,TBStdPrice as B  where b.ObjectID=a.TransObjID  order by b.priceDate desc";

} // namespace

TPriceMemory::TPriceMemory() : Query(new TLsQuery()) {}

TPriceMemory::~TPriceMemory()
{
    Clear();
    delete Query;
}

void TPriceMemory::Clear() { Items.clear(); }

void TPriceMemory::Load()
{
    Clear();
    try {
        if (!Query->OpenSQL(QString::fromLatin1(LoadSql), jet::FetchMode::ForwardOnly))
            return;
        // The rows come newest first and PutPrice never replaces a record by an older one, so each
        // pair keeps its newest price.
        const jet::Field *objectID = Query->FieldByName("ObjectID");
        const jet::Field *measureID = Query->FieldByName("MessureObjectID");
        const jet::Field *measureQuant = Query->FieldByName("MessureQuant");
        const jet::Field *objectQuant = Query->FieldByName("ObjectQuant");
        const jet::Field *priceDate = Query->FieldByName("PriceDate");
        while (!Query->Eof()) {
            PutPrice(objectID->AsInteger(), measureID->AsInteger(), priceDate->AsDateTime(), objectQuant->AsCurrency(),
                     measureQuant->AsCurrency(), false);
            Query->Next();
        }
        Query->Close();
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TPriceMemory.Load"));
    }
}

bool TPriceMemory::SyncSecuPrices()
{
    static const char *const Steps[] = {
        "delete * from TBStdprice where objectid in(select transobjid from TBStdTransObject where objecttypeid in (3,4))",
        "insert into TbStdprice(pricedate,objectid,messurequant,messureobjectid,objectquant)SELECT a.pricedate, "
        "c.transobjid, a.price, a.currtype, a.objectquant FROM tbsecuprice AS a, (SELECT  secucode ,max(pricedate) as "
        "pricedate1 FROM tbsecuprice where objtype=3 group by secucode) AS b, TBSecurities AS c WHERE  a.objtype=3 and "
        "a.secucode=b.secucode and a.secucode=c.secucode and a.pricedate=b.pricedate1 ORDER BY a.secucode",
        "insert into TbStdprice(pricedate,objectid,messurequant,messureobjectid,objectquant)SELECT a.pricedate, "
        "c.transobjid, a.price, a.currtype, a.objectquant FROM tbsecuprice AS a, (SELECT  secucode ,max(pricedate) as "
        "pricedate1 FROM tbsecuprice where objtype=4 group by secucode) AS b, TBOpenFund AS c WHERE a.objtype=4 and "
        "a.secucode=b.secucode and a.secucode=c.code and a.pricedate=b.pricedate1 ORDER BY a.secucode",
    };
    try {
        // The delete and the inserts together: a failed insert must not leave the book without the
        // prices it had.
        TSaveUnit unit(Query);
        if (!unit.Started())
            return false;
        for (const char *step : Steps)
            if (!Query->ExecSQL(QString::fromLatin1(step)))
                return false;
        return unit.Commit();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPriceMemory.SyncSecuPrices"));
        return false;
    }
}

void TPriceMemory::ReloadObject(int ObjectID)
{
    RemoveObject(ObjectID);
    try {
        if (!Query->OpenSQL(SqlFormat("select * from TBStdPrice where ObjectID=%d order by PriceDate desc", ObjectID)))
            return;
        while (!Query->Eof()) {
            PutPrice(ObjectID, Query->FieldByName("MessureObjectID")->AsInteger(),
                     Query->FieldByName("PriceDate")->AsDateTime(), Query->FieldByName("ObjectQuant")->AsCurrency(),
                     Query->FieldByName("MessureQuant")->AsCurrency(), false);
            Query->Next();
        }
        Query->Close();
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TPriceMemory.ReloadObject"));
    }
    MarkBookChanged(); // also when nothing is left to put
}

void TPriceMemory::AddRecord(const TPriceRec &Rec) { Items.push_back(Rec); }

int TPriceMemory::IndexOf(int ObjectID, int MessureObjectID) const
{
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].ObjectID == ObjectID && Items[i].MessureObjectID == MessureObjectID)
            return static_cast<int>(i);
    return -1;
}

void TPriceMemory::PutPrice(int ObjectID, int MessureObjectID, TDateTime PriceDate, Currency ObjectQuant,
                            Currency MessureQuant, bool IsGoods)
{
    // A goods item has one value only.
    if (IsGoods)
        RemoveObject(ObjectID, MessureObjectID);
    const int index = IndexOf(ObjectID, MessureObjectID);
    if (index < 0) {
        AddRecord(TPriceRec{PriceDate, MessureObjectID, MessureQuant, ObjectID, ObjectQuant});
    } else {
        TPriceRec &rec = Items[static_cast<size_t>(index)];
        if (rec.PriceDate <= PriceDate) {
            rec.PriceDate = PriceDate;
            rec.ObjectQuant = ObjectQuant;
            rec.MessureQuant = MessureQuant;
        }
    }
    MarkBookChanged();
}

bool TPriceMemory::GetLatestPrice(int ObjectID, int MessureObjectID, Currency &Price, TDateTime &PriceDate) const
{
    Price = Currency::fromUnits(1);
    PriceDate = 0;
    if (ObjectID == MessureObjectID)
        return false;
    const int index = IndexOf(ObjectID, MessureObjectID);
    if (index < 0)
        return false;
    const TPriceRec &rec = Items[static_cast<size_t>(index)];
    // A quantity of 0 gives no price per unit; the date still tells how new the record is.
    Price = rec.ObjectQuant.isZero() ? Currency()
                                     : Currency::fromDouble(double(rec.MessureQuant.raw) / double(rec.ObjectQuant.raw));
    PriceDate = rec.PriceDate;
    return true;
}

void TPriceMemory::RemoveObject(int ObjectID, int)
{
    for (size_t i = Items.size(); i-- > 0;)
        if (Items[i].ObjectID == ObjectID)
            Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
}

bool TPriceMemory::FindRate(int A, int B, double &Rate) const
{
    Rate = 1;
    if (A == B)
        return false;
    // The pair's own row wins over its inverse: a currency's own rate stays beside an inverse quote
    // entered later, and the rate the currency page shows is the one conversions use.
    const TPriceRec *inverse = nullptr;
    for (const TPriceRec &rec : Items) {
        // A zero divisor (a price stored as 0) gives no rate; the walk goes on.
        if (rec.ObjectID == A && rec.MessureObjectID == B && !rec.ObjectQuant.isZero()) {
            Rate = double(rec.MessureQuant.raw) / double(rec.ObjectQuant.raw);
            return true;
        }
        if (!inverse && rec.ObjectID == B && rec.MessureObjectID == A && !rec.MessureQuant.isZero())
            inverse = &rec;
    }
    if (!inverse)
        return false;
    Rate = double(inverse->ObjectQuant.raw) / double(inverse->MessureQuant.raw);
    return true;
}

int TPriceMemory::FindMeasureObject(int ObjectID) const
{
    for (const TPriceRec &rec : Items)
        if (rec.ObjectID == ObjectID)
            return rec.MessureObjectID;
    int currency = -1;
    if (TTransObjectDicLink *link = GetTransObjectDicLink())
        if (link->FindObjectCurrency(ObjectID, currency))
            return currency;
    return -1;
}

bool TPriceMemory::IsRateKnown(int A, int B) const
{
    if (A == B)
        return true;
    double r = 1, s = 1;
    if (FindRate(A, B, r))
        return true;
    if (FindRate(A, BaseCurrency, r) && FindRate(B, BaseCurrency, s))
        return true;
    const int c = FindMeasureObject(A);
    if (c <= 0) {
        const int d = FindMeasureObject(B);
        return d > 0 && FindRate(d, B, r) && FindRate(A, d, s);
    }
    // Through the object's own currency: the object's price in it and the currency's rate.
    const bool own = c == A || FindRate(A, c, r);
    if (!own)
        return false;
    return c == B || FindRate(c, B, s) || (FindRate(c, BaseCurrency, r) && FindRate(B, BaseCurrency, s))
           || (c == BaseCurrency && FindRate(B, BaseCurrency, s)) || (B == BaseCurrency && FindRate(c, B, s));
}

double TPriceMemory::GetRate(int A, int B) const
{
    if (A == B)
        return 1;
    double rate = 1;
    if (FindRate(A, B, rate))
        return rate;

    double aBase = 1, bBase = 1;
    if (FindRate(A, BaseCurrency, aBase) && FindRate(B, BaseCurrency, bBase))
        return bBase == 0 ? aBase : aBase / bBase;

    const int c = FindMeasureObject(A);
    if (c <= 0) {
        const int d = FindMeasureObject(B);
        double db = 1, ad = 1;
        if (d > 0 && FindRate(d, B, db) && FindRate(A, d, ad))
            return db * ad;
        return 1;
    }

    // Through the object's own currency.
    double r = 1;
    if (!FindRate(A, c, r))
        r = 1;
    double cb = 1;
    if (FindRate(c, B, cb))
        return r * cb;
    double cBase = 1;
    if (FindRate(c, BaseCurrency, cBase) && FindRate(B, BaseCurrency, bBase))
        return bBase == 0 ? r * cBase : r * cBase / bBase;
    return r;
}
