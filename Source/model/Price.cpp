#include "Price.h"

#include "Book.h"
#include "BusiSetting.h"
#include "PriceMemory.h"
#include "tvUtils.h"

#include <cmath>

namespace {

// A price is the newest of its pair when the cached one is not later, and always when it is dated
// today or later.
bool IsNewest(TDateTime CachedDate, TDateTime Day) { return CachedDate <= Day || Day >= jetdate::today(); }

TDateTime WholeDay(TDateTime Date) { return std::floor(Date); }

void CachedLatest(int ObjectID, int MessureObjectID, TDateTime &Date)
{
    Date = 0;
    Currency price;
    if (PriceMemory)
        PriceMemory->GetLatestPrice(ObjectID, MessureObjectID, price, Date);
}

void CacheFollowsBook(int ObjectID)
{
    if (PriceMemory)
        PriceMemory->ReloadObject(ObjectID);
    else
        MarkBookChanged();
}

} // namespace

TDateTime FixedPriceDate() { return jetdate::encodeDate(2003, 1, 1); }

QString CurrSqlText(Currency Value)
{
    QString text = Value.toString(4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString DaySqlText(TDateTime Date) { return jetdate::formatDate(WholeDay(Date)); }

// ------------------------------------------------------------------------------------------------
// TPrice

TPrice::TPrice() { Clear(); }

void TPrice::Clear()
{
    TBaseObject::Clear();
    Loaded = false;
    ObjectQuant = Currency::fromUnits(1);
    MessureObjectID = 1;
    MessureQuant = Currency();
    PriceDate = jetdate::today();
    ObjectID = 0;
}

bool TPrice::ReadObjectType(int &Type)
{
    Type = 0;
    if (!Query->OpenSQL(SqlFormat("Select ObjectTypeID from TBStdTransObject where TransObjID=%d", ObjectID)))
        return false;
    if (Query->RecordCount() > 0)
        Type = Query->FieldByName("ObjectTypeID")->AsInteger();
    Query->Close();
    return true;
}

QString TPrice::ReadCode(int ObjectType)
{
    QString code;
    if (ObjectType == 3)
        Query->GetSQLValue(SqlFormat("select SecuCode from TBSecurities where TransObjID=%d", ObjectID),
                           QStringLiteral("SecuCode"), code);
    else if (ObjectType == 4)
        Query->GetSQLValue(SqlFormat("select Code from TBOpenFund where TransObjID=%d", ObjectID),
                           QStringLiteral("Code"), code);
    return code;
}

bool TPrice::DeleteReplacedRows(bool PairOnly)
{
    // A currency keeps one latest rate per measure currency; any other object one latest price.
    if (PairOnly)
        return Query->ExecSQL(
            SqlFormat("Delete * from TBStdPrice where ObjectID=%d and MessureObjectID=%d", ObjectID, MessureObjectID));
    return Query->ExecSQL(SqlFormat("Delete * from TBStdPrice where ObjectID=%d", ObjectID));
}

bool TPrice::InsertLatestRow(TDateTime Day)
{
    return Query->ExecSQL(SqlFormat("Insert into TBStdPrice (Pricedate,ObjectId,MessureObjectID,ObjectQuant,MessureQuant) "
                                    "values (#%s#,%d,%d,%s,%s)",
                                    qUtf8Printable(DaySqlText(Day)), ObjectID, MessureObjectID,
                                    qUtf8Printable(CurrSqlText(ObjectQuant)), qUtf8Printable(CurrSqlText(MessureQuant))));
}

bool TPrice::WriteSharedRow(int ObjType, const QString &Code, TDateTime Day, bool ReplaceOld)
{
    const QByteArray code = EscapeQuotes(Code).toUtf8();
    const QByteArray day = DaySqlText(Day).toUtf8();
    if (ReplaceOld
        && !Query->ExecSQL(SqlFormat("delete * from TBSecuPrice where ObjType=%d and SecuCode=\"%s\" and Pricedate=#%s#",
                                     ObjType, code.constData(), day.constData())))
        return false;
    return Query->ExecSQL(SqlFormat("insert into TBSecuPrice (SecuCode,Pricedate,Price,ObjectQuant,CurrType,ObjType) "
                                    "values(\"%s\",#%s#,%s,%s,%d,%d)",
                                    code.constData(), day.constData(), qUtf8Printable(CurrSqlText(MessureQuant)),
                                    qUtf8Printable(CurrSqlText(ObjectQuant)), MessureObjectID, ObjType));
}

bool TPrice::Save()
{
    if (MessureObjectID <= 0)
        return false;
    if (MessureQuant < Currency())
        MessureQuant = Currency();
    BeforeSave();
    const TDateTime day = WholeDay(PriceDate);
    int objType = 0;
    int newID = 0;
    try {
        TSaveUnit unit(Query);
        if (!unit.Started() || !ReadObjectType(objType))
            return false;
        if (!ClearOldRows())
            return false;
        TDateTime cachedDate = 0;
        CachedLatest(ObjectID, MessureObjectID, cachedDate);
        if (IsNewest(cachedDate, day)) {
            if (cachedDate > 0 && !DeleteReplacedRows(objType == 1))
                return false;
            if (!InsertLatestRow(day))
                return false;
        }
        QString maxID;
        Query->GetSQLValue(QStringLiteral("select Max(ID) as MaxID from TBStdPrice"), QStringLiteral("MaxID"), maxID);
        if (!TextToInt(maxID, newID))
            newID = 0;
        // Every security and fund price enters the shared history, the newest or not. An object
        // without a code has no history to join.
        if (objType == 3 || objType == 4) {
            const QString code = ReadCode(objType);
            if (!code.isEmpty() && !WriteSharedRow(objType, code, day, true))
                return false;
        }
        if (!unit.Commit())
            return false;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPrice.Save"));
        return false;
    }
    ID = newID;
    if (PriceMemory)
        PriceMemory->PutPrice(ObjectID, MessureObjectID, day, ObjectQuant, MessureQuant, objType == 2);
    else
        MarkBookChanged();
    return true;
}

bool TPrice::Delete()
{
    const QByteArray day = DaySqlText(PriceDate).toUtf8();
    try {
        TSaveUnit unit(Query);
        int objType = 0;
        if (!unit.Started() || !ReadObjectType(objType))
            return false;
        const bool shared = objType == 3 || objType == 4;
        if (shared
            && !Query->ExecSQL(SqlFormat("delete * from TBSecuPrice where Pricedate=#%s# and ((SecuCode=(select SecuCode "
                                         "from TBSecurities where TransObjID=%d) and ObjType=3) or (secucode=(select Code "
                                         "from TBOpenFund where TransObjID=%d) and ObjType=4))",
                                         day.constData(), ObjectID, ObjectID)))
            return false;
        // When the deleted price is the book's latest one, the book falls back to the newest price
        // left in the shared history (a treasury bond keeps no history and is left without one).
        const QString bookRow = SqlFormat("from TBStdPrice where ObjectID=%d and PriceDate=#%s#", ObjectID, day.constData());
        if (Query->HasRecords(QStringLiteral("select * ") + bookRow)) {
            if (!Query->ExecSQL(QStringLiteral("delete * ") + bookRow))
                return false;
            const QString code = shared ? ReadCode(objType) : QString();
            if (!code.isEmpty()) {
                const QByteArray c = EscapeQuotes(code).toUtf8();
                if (!Query->ExecSQL(SqlFormat(
                        "insert into TbStdprice(pricedate,objectid,messurequant,messureobjectid,objectquant) SELECT "
                        "a.pricedate, %d, a.price, a.currtype, a.objectquant FROM tbsecuprice AS a WHERE a.objtype=%d and "
                        "a.secucode=\"%s\" and a.pricedate=(select max(pricedate) from tbsecuprice where objtype=%d and "
                        "secucode=\"%s\")",
                        ObjectID, objType, c.constData(), objType, c.constData())))
                    return false;
            }
        }
        if (!unit.Commit())
            return false;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPrice.Delete"));
        return false;
    }
    CacheFollowsBook(ObjectID);
    return true;
}

bool TPrice::LoadByDate(int AObjectID, int Kind, TDateTime Date)
{
    Loaded = false;
    const QByteArray day = DaySqlText(Date).toUtf8();
    try {
        if (!Query->OpenSQL(
                SqlFormat("Select * from TBStdPrice where Pricedate=#%s# and ObjectID=%d", day.constData(), AObjectID)))
            return false;
        if (Query->RecordCount() > 0) {
            ObjectID = Query->FieldByName("ObjectID")->AsInteger();
            MessureObjectID = Query->FieldByName("MessureObjectID")->AsInteger();
            ObjectQuant = Query->FieldByName("ObjectQuant")->AsCurrency();
            MessureQuant = Query->FieldByName("MessureQuant")->AsCurrency();
            PriceDate = Query->FieldByName("PriceDate")->AsDateTime();
            ID = Query->FieldByName("ID")->AsInteger();
            Query->Close();
            Loaded = true;
            return true;
        }
        Query->Close();

        QString sql;
        if (Kind == 1)
            sql = SqlFormat("Select * from TBSecuPrice where ObjType=%d and Pricedate=#%s# and SecuCode=(select SecuCode "
                            "from TBSecurities where TransObjID=%d)",
                            3, day.constData(), AObjectID);
        else if (Kind == 2)
            sql = SqlFormat("Select * from TBSecuPrice where ObjType=%d and Pricedate=#%s# and SecuCode=(select Code from "
                            "TBOpenFund where TransObjID=%d)",
                            4, day.constData(), AObjectID);
        if (sql.isEmpty() || !Query->OpenSQL(sql))
            return false;
        if (Query->RecordCount() <= 0) {
            Query->Close();
            return false;
        }
        ObjectID = AObjectID;
        MessureObjectID = Query->FieldByName("CurrType")->AsInteger();
        ObjectQuant = Query->FieldByName("ObjectQuant")->AsCurrency();
        MessureQuant = Query->FieldByName("Price")->AsCurrency();
        PriceDate = Query->FieldByName("Pricedate")->AsDateTime();
        ID = Query->FieldByName("ID")->AsInteger();
        Query->Close();
        Loaded = true;
        return true;
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TPrice.LoadByDate"));
        return false;
    }
}

bool TPrice::SaveSecuPrice(int ObjType, const QString &Code, bool IsNew)
{
    if (MessureObjectID <= 0)
        return false;
    if (MessureQuant < Currency())
        MessureQuant = Currency();
    const TDateTime day = WholeDay(PriceDate);
    bool wroteLatest = false;
    try {
        TSaveUnit unit(Query);
        if (!unit.Started())
            return false;
        if ((ObjType == 3 || ObjType == 4) && !WriteSharedRow(ObjType, Code, day, !IsNew))
            return false;
        TDateTime cachedDate = 0;
        CachedLatest(ObjectID, MessureObjectID, cachedDate);
        if (IsNewest(cachedDate, day)) {
            if (cachedDate > 0 && !DeleteReplacedRows(ObjType == 1))
                return false;
            if (!InsertLatestRow(day))
                return false;
            wroteLatest = true;
        }
        if (!unit.Commit())
            return false;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPrice.SaveSecuPrice"));
        return false;
    }
    // The cache follows at once, so that the next price of a download is judged against this one
    // (prices of several days, in any order, leave the newest in the book).
    if (wroteLatest && PriceMemory)
        PriceMemory->PutPrice(ObjectID, MessureObjectID, day, ObjectQuant, MessureQuant, false);
    return true;
}

bool TPrice::RunPurge(const QString &BookSql, const QString &SharedSql, const QString &Details)
{
    // One unit, but the book (write-ahead log) commits before the public database: a kill between
    // the two leaves the book's rows gone and the public ones in place. The book's security and fund
    // prices are a copy of the public history's newest that every open takes again
    // (TPriceMemory::SyncSecuPrices), so no price either file needs is lost. The public database
    // never commits first.
    try {
        TSaveUnit unit(Query);
        if (!unit.Started() || !Query->ExecSQL(BookSql) || !Query->ExecSQL(SharedSql))
            return false;
        return unit.Commit();
    } catch (const std::exception &e) {
        LogEntityError(e, Details);
        return false;
    }
}

namespace {

const char *const PurgeFundBook =
    "Delete * From TBStdPrice  Where %s  And ObjectID in (select TransObjID From TBStdTransObject where "
    "ObjectTypeID=4)  And ObjectID in (select TransObjID From TBOpenFund)  And not (ObjectID in (select TransObjectID "
    "from TBStatement))";
const char *const PurgeFundShared =
    "Delete * From TBSecuPrice  Where ObjType=%d  And %s  And SecuCode in  (SELECT Code FROM TBOpenFund  WHERE not "
    "(TransObjID in (select TransObjectID from TBStatement))  And TransObjID in (select TransObjID from "
    "TBStdTransObject where ObjectTypeID=4))";
const char *const PurgeSecuBook =
    "Delete * From TBStdPrice  Where %s  And ObjectID in (select TransObjID From TBStdTransObject where "
    "ObjectTypeID=3)  And ObjectID in (select TransObjID From TBSecurities where SecuType <> 0)  And not (ObjectID in "
    "(select TransObjectID from TBStatement))";
const char *const PurgeSecuShared =
    "Delete * From TBSecuPrice  Where ObjType=%d  And %s  And SecuCode in  (SELECT SecuCode FROM TBSecurities  WHERE "
    "not (TransObjID in (select TransObjectID from TBStatement))  And TransObjID in (select TransObjID from "
    "TBStdTransObject where ObjectTypeID=3)  and SecuType <> 0)";

QByteArray Before(TDateTime Date)
{
    return QStringLiteral("PriceDate<#%1#").arg(jetdate::formatDateTime(Date)).toUtf8();
}

QByteArray Between(TDateTime BeginDate, TDateTime EndDate)
{
    return QStringLiteral("PriceDate<=#%1#  And PriceDate>=#%2#")
        .arg(jetdate::formatDateTime(EndDate), jetdate::formatDateTime(BeginDate))
        .toUtf8();
}

} // namespace

bool TPrice::PurgeFundPrices(TDateTime Date)
{
    const QByteArray where = Before(Date);
    return RunPurge(SqlFormat(PurgeFundBook, where.constData()), SqlFormat(PurgeFundShared, 4, where.constData()),
                    QStringLiteral("TPrice.PurgeFundPrices"));
}

bool TPrice::PurgeSecuPrices(TDateTime Date)
{
    const QByteArray where = Before(Date);
    return RunPurge(SqlFormat(PurgeSecuBook, where.constData()), SqlFormat(PurgeSecuShared, 3, where.constData()),
                    QStringLiteral("TPrice.PurgeSecuPrices"));
}

bool TPrice::PurgeFundPricesBetween(TDateTime BeginDate, TDateTime EndDate)
{
    const QByteArray where = Between(BeginDate, EndDate);
    return RunPurge(SqlFormat(PurgeFundBook, where.constData()), SqlFormat(PurgeFundShared, 4, where.constData()),
                    QStringLiteral("TPrice.PurgeFundPricesBetween"));
}

bool TPrice::PurgeSecuPricesBetween(TDateTime BeginDate, TDateTime EndDate)
{
    const QByteArray where = Between(BeginDate, EndDate);
    return RunPurge(SqlFormat(PurgeSecuBook, where.constData()), SqlFormat(PurgeSecuShared, 3, where.constData()),
                    QStringLiteral("TPrice.PurgeSecuPricesBetween"));
}

// ------------------------------------------------------------------------------------------------
// Kinds

TBondprice::TBondprice() { Clear(); }

void TBondprice::Clear()
{
    TPrice::Clear();
    ObjectQuant = Currency::fromUnits(100); // per 100 of face value
    MessureObjectID = 1;
}

TSecuritiesPrice_HB::TSecuritiesPrice_HB() { Clear(); }

void TSecuritiesPrice_HB::Clear()
{
    TPrice::Clear();
    ObjectQuant = Currency::fromUnits(1);
    MessureObjectID = 2;
}

TSecuritiesPrice_SB::TSecuritiesPrice_SB() { Clear(); }

void TSecuritiesPrice_SB::Clear()
{
    TPrice::Clear();
    ObjectQuant = Currency::fromUnits(1);
    MessureObjectID = 3;
}

namespace {

// The rows of one pair go; the cache then holds what the book still has of the object.
bool DeletePairRows(TPrice &Price, const QString &Details)
{
    try {
        if (!Price.Query->ExecSQL(SqlFormat("delete * from TBSTdPrice where ObjectID=%d and MessureObjectID=%d",
                                            Price.ObjectID, Price.MessureObjectID)))
            return false;
    } catch (const std::exception &e) {
        LogEntityError(e, Details);
        return false;
    }
    CacheFollowsBook(Price.ObjectID);
    return true;
}

bool LoadPair(TPrice &Price, int AObjectID, int AMessureObjectID, const QString &Details)
{
    Price.Loaded = false;
    try {
        if (!Price.Query->OpenSQL(SqlFormat("Select * from TBStdPrice where ObjectID=%d and MessureObjectID=%d",
                                            AObjectID, AMessureObjectID)))
            return false;
        if (Price.Query->RecordCount() <= 0) {
            Price.Query->Close();
            return false;
        }
        Price.ID = Price.Query->FieldByName("ID")->AsInteger();
        Price.ObjectID = Price.Query->FieldByName("ObjectID")->AsInteger();
        Price.MessureObjectID = Price.Query->FieldByName("MessureObjectID")->AsInteger();
        Price.ObjectQuant = Price.Query->FieldByName("ObjectQuant")->AsCurrency();
        Price.MessureQuant = Price.Query->FieldByName("MessureQuant")->AsCurrency();
        Price.PriceDate = Price.Query->FieldByName("PriceDate")->AsDateTime();
        Price.Query->Close();
        Price.Loaded = true;
        return true;
    } catch (const std::exception &e) {
        Price.Query->Close();
        LogEntityError(e, Details);
        return false;
    }
}

} // namespace

TCurrencyPrice::TCurrencyPrice() { Clear(); }

void TCurrencyPrice::BeforeSave() { PriceDate = FixedPriceDate(); }

bool TCurrencyPrice::Delete() { return DeletePairRows(*this, QStringLiteral("TCurrencyPrice.Delete")); }

bool TCurrencyPrice::LoadRate(int AObjectID, int AMessureObjectID)
{
    return LoadPair(*this, AObjectID, AMessureObjectID, QStringLiteral("TCurrencyPrice.LoadRate"));
}

bool TCurrencyPrice::IsOwnRate(int Curr1, int Curr2)
{
    const int base = TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 1;
    return Curr1 != Curr2 && (Curr2 == 1 || Curr2 == base);
}

bool TCurrencyPrice::SaveReplacingInverse()
{
    try {
        TSaveUnit unit(Query);
        const bool dropInverse = !IsOwnRate(MessureObjectID, ObjectID);
        if (!unit.Started()
            || (dropInverse
                && !Query->ExecSQL(SqlFormat("Delete from TBStdPrice where ObjectID=%d and MessureObjectID=%d",
                                             MessureObjectID, ObjectID)))
            || !Save() || !unit.Commit()) {
            if (PriceMemory)
                PriceMemory->Load();
            return false;
        }
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TCurrencyPrice.SaveReplacingInverse"));
        if (PriceMemory)
            PriceMemory->Load();
        return false;
    }
    if (PriceMemory)
        PriceMemory->ReloadObject(MessureObjectID);
    return true;
}

TPracPrice::TPracPrice() { Clear(); }

void TPracPrice::BeforeSave() { PriceDate = FixedPriceDate(); }

bool TPracPrice::ClearOldRows() { return Query->ExecSQL(SqlFormat("Delete * from TBStdPrice where ObjectID=%d", ObjectID)); }

bool TPracPrice::Delete() { return DeletePairRows(*this, QStringLiteral("TPracPrice.Delete")); }

TGoldPrice::TGoldPrice() { Clear(); }

void TGoldPrice::Clear()
{
    TPrice::Clear();
    TBusiSetting setting;
    ObjectID = setting.GetGoldObjectID();
    ObjectQuant = Currency::fromUnits(1);
    MessureObjectID = 1;
    MessureQuant = Currency::fromUnits(1);
}

void TGoldPrice::BeforeSave() { PriceDate = FixedPriceDate(); }

bool TGoldPrice::Delete() { return true; }

bool TGoldPrice::LoadPrice()
{
    TBusiSetting setting;
    return LoadPair(*this, setting.GetGoldObjectID(), MessureObjectID, QStringLiteral("TGoldPrice.LoadPrice"));
}
