/*
 * Loads, saves, deletes and merges the things that a book's statements refer to: currencies,
 * goods, securities, funds and bonds, and also the types of goods. An object is a head row in
 * TBStdTransObject plus a detail row with the same ID in the table of its kind. TStdTransObject
 * runs the common sequence and calls the kind's own steps, such as LoadDetail, WriteDetail and
 * SaveKindPrice, at fixed points in it. Saving puts both rows and the price into one unit, so they
 * are stored together or not at all. The price cache and the dictionary link live outside the
 * database and have to be brought into line separately.
 */
#include "TransObject.h"

#include "AcctObjBalance.h"
#include "Price.h"
#include "PriceMemory.h"
#include "tvUtils.h"

namespace {

// Handing out a reference to the pointer lets the setter assign through the call and the getter
// read the same slot. It starts as null and may stay so, which is why the users below test the
// link before calling it.
TTransObjectDicLink *&transObjectDicLink()
{
    static TTransObjectDicLink *link = nullptr;
    return link;
}

// Text between double quotes in SQL.
QByteArray Quoted(const QString &Text) { return EscapeQuotes(Text).toUtf8(); }

// Fifteen significant digits bring back a decimal rate as it was typed, without binary noise:
// 0.015 gives 0.015. QByteArray::number writes a point whatever the locale, so a decimal comma
// cannot split a value in the SQL list.
QByteArray DoubleSql(double Value) { return QByteArray::number(Value, 'g', 15); }

QByteArray TransObjectMoneySql(Currency Value) { return CurrSqlText(Value).toUtf8(); }

// The text comes without delimiters. The statements that use it add the # signs which mark a date
// in Jet SQL.
QByteArray DateSql(TDateTime Date) { return DaySqlText(Date).toUtf8(); }

// Whether a select yields a row; false when it cannot run.
bool RowExists(TBaseQuery *Query, const QString &SQL, bool &Exists)
{
    // Two answers are kept apart: the return value tells whether the select ran, Exists whether it
    // found a row. Save must not mistake a failed select for a missing row, or it would insert a
    // second one.
    Exists = false;
    if (!Query->OpenSQL(SQL))
        return false;
    Exists = Query->RecordCount() > 0;
    // Closed at once, because the callers run their next statement on the same query.
    Query->Close();
    return true;
}

// Opens the select of one detail row; false (query closed) when it cannot run or finds none.
bool OpenRow(TBaseQuery *Query, const QString &SQL)
{
    if (!Query->OpenSQL(SQL))
        return false;
    if (Query->RecordCount() <= 0) {
        Query->Close();
        return false;
    }
    // On success the query stays open on the row. The caller reads its fields and then closes it.
    return true;
}

QString Text(TBaseQuery *Query, const char *Field) { return Query->FieldByName(Field)->AsString(); }
int Int(TBaseQuery *Query, const char *Field) { return Query->FieldByName(Field)->AsInteger(); }
Currency Money(TBaseQuery *Query, const char *Field) { return Query->FieldByName(Field)->AsCurrency(); }

// The counts of the rows that name an object as a user of it.
QString StatementUses(int ID)
{
    // The text starts with a plain select, so it can stand alone or be continued with
    // ReminderUses. It covers the plan, old and current statements.
    return SqlFormat("select count(*) as usesum from TBPlanStatement where TransObjectID=%d union select count(*) as "
                     "usesum from TBOldStatement where TransObjectID=%d union select count(*) as usesum from TBStatement "
                     "where TransObjectID=%d",
                     ID, ID, ID);
}

// Begins with a space and union, so it works only behind another select. RemindType is needed
// because the setting's ObjectID is matched within one reminder type: the callers below pass 3 for
// securities, 4 for funds and 5 for bonds.
QString ReminderUses(int RemindType, int ID)
{
    return SqlFormat(" union select count(*) as usesum from TBRemindSetting where RemindType=%d and ObjectID=%d",
                     RemindType, ID);
}

} // namespace

TTransObjectDicLink::~TTransObjectDicLink() = default;

// Stores the bare pointer and takes no ownership. Whoever sets it must keep the link alive while
// objects are saved or deleted, or set null before destroying it.
void SetTransObjectDicLink(TTransObjectDicLink *Link) { transObjectDicLink() = Link; }

TTransObjectDicLink *GetTransObjectDicLink() { return transObjectDicLink(); }

// Gives the object ID of the currency a security is measured in. The type alone decides, except
// for type 11, which has its own: type 9 gives 3 whatever OwnCurrType holds, while type 11 with
// OwnCurrType 2 gives 2.
int SecuCurrency(int SecuType, int OwnCurrType)
{
    switch (SecuType) {
    case 7:
    case 9: return 3;
    case 8:
    case 10: return 2;
    case 11: return OwnCurrType;
    default: return 1;
    }
}

// Finer than SecuCurrency: types 7 and 9 share currency 3 but fall into classes 3 and 4.
// UpdateDictionary hands both numbers to the dictionary.
int SecuClass(int SecuType)
{
    if (SecuType >= 1 && SecuType <= 6)
        return 1;
    switch (SecuType) {
    case 7: return 3;
    case 8: return 2;
    case 9: return 4;
    case 10: return 5;
    case 11: return 6;
    default: return 0; // an index (or an unknown type) is no holding of any class
    }
}

// ------------------------------------------------------------------------------------------------
// TStdTransObject

TStdTransObject::TStdTransObject() = default;

// TypeCode() has to answer for the kind. The kinds therefore call Clear from their own
// constructors; during the base constructor a virtual call would not reach them yet.
void TStdTransObject::Clear()
{
    TBaseObject::Clear();
    Loaded = false;
    ObjectTypeID = TypeCode();
}

// Success is judged by whether the text reads as a number, not by what GetSQLValue reports. A
// caller gets false when there was nothing usable to read and can stop before working with a wrong
// ID.
bool TStdTransObject::ReadInt(const QString &SQL, const QString &Field, int &Value)
{
    QString text;
    Query->GetSQLValue(SQL, Field, text);
    return TextToInt(text, Value);
}

// Selects is a chain of counts, each named usesum, joined by union. A plain union drops equal
// rows, so counts of 2, 2 and 0 add up to 2 and not 4. That does no harm to the test, since the
// sum is zero exactly when all the counts are zero, but the sum must not be shown as a number of
// uses.
bool TStdTransObject::UseSumIsNotZero(const QString &Selects)
{
    QString sum;
    Query->GetSQLValue(QStringLiteral("select sum(usesum) as allusesum from (") + Selects + QLatin1Char(')'),
                       QStringLiteral("allusesum"), sum);
    // A sum that cannot be read counts as used: nothing is deleted on a guess.
    int n = 0;
    return !TextToInt(sum, n) || n != 0;
}

// Works in two passes: the head row gives the type, then an object of that class loads itself by
// ID. The result is null when the type cannot be read, when it is none of the five, or when
// loading fails, for instance because the detail row is missing. The caller owns the object.
std::unique_ptr<TStdTransObject> TStdTransObject::CreateByID(int ObjectID)
{
    int type = 0;
    {
        // The block ends the life of this query before the object is made and loaded.
        TLsQuery query;
        QString text;
        query.GetSQLValue(QStringLiteral("select * from TBStdTransObject where TransObjid=") + QString::number(ObjectID),
                          QStringLiteral("ObjectTypeID"), text);
        if (!TextToInt(text, type))
            return nullptr;
    }
    std::unique_ptr<TStdTransObject> object;
    // These numbers must agree with what TypeCode() returns in the kinds, because Save writes that
    // value into ObjectTypeID and it is read back here.
    switch (type) {
    case 1: object = std::make_unique<TCurrencyObj>(); break;
    case 2: object = std::make_unique<TPracObject>(); break;
    case 3: object = std::make_unique<TSecuritiesObj>(); break;
    case 4: object = std::make_unique<TOpenFundObj>(); break;
    case 5: object = std::make_unique<TNMarketBondObject>(); break;
    default: return nullptr;
    }
    if (!object->Load(ObjectID))
        return nullptr;
    return object;
}

void TStdTransObject::GetObjName(int ObjectID, TBaseQuery *Query, QString &Name)
{
    // A caller with a query at hand can lend it; otherwise a temporary one serves and is destroyed
    // on return.
    std::unique_ptr<TLsQuery> own;
    if (!Query) {
        own = std::make_unique<TLsQuery>();
        Query = own.get();
    }
    // Emptied first, so that a name left over from an earlier call is not taken for this object's.
    Name.clear();
    Query->GetSQLValue(SqlFormat("select * from TBStdTransObject where TransObjID=%d", ObjectID),
                       QStringLiteral("ObjName"), Name);
}

// Returns the ID of the currency an object is measured in and puts its name into CurrName. An
// object that cannot be loaded gives 0 and leaves CurrName as the caller passed it, so the return
// value has to be checked first.
int TStdTransObject::GetObjCurrency(int ObjectID, QString &CurrName)
{
    // The result of Load is not tested. A currency whose head row is missing leaves the new object
    // as Clear made it, and the name comes back empty.
    auto currencyName = [](int CurrencyID) {
        TCurrencyObj currency;
        currency.Load(CurrencyID);
        return currency.ChineseName;
    };
    std::unique_ptr<TStdTransObject> object = CreateByID(ObjectID);
    if (!object)
        return 0;
    int currency = 0;
    // The casts below rest on CreateByID: it chose the class by the same type code that Load then
    // put into ObjectTypeID.
    switch (object->ObjectTypeID) {
    case 1:
        CurrName = static_cast<TCurrencyObj *>(object.get())->ChineseName;
        // A currency is its own measure, so its own ID is the answer.
        return ObjectID;
    // Goods already got the currency's name in LoadDetail, so no second load is needed and the
    // case returns directly. The three kinds after it carry just an ID and share the lookup at the
    // end.
    case 2: {
        auto *goods = static_cast<TPracObject *>(object.get());
        CurrName = goods->CurrName;
        return goods->MessureObjID;
    }
    case 3: {
        auto *security = static_cast<TSecuritiesObj *>(object.get());
        currency = SecuCurrency(security->SecuType, security->CurrType);
        break;
    }
    case 4: currency = static_cast<TOpenFundObj *>(object.get())->CurrType; break;
    case 5: currency = static_cast<TNMarketBondObject *>(object.get())->CurrType; break;
    default: return 0;
    }
    CurrName = currencyName(currency);
    return currency;
}

// Moves the references in the current transactions and statements from one object to another. Old
// and planned entries, reminders and prices stay as they are; ReplaceAllObjectRefs is the wider
// form. A failed statement returns before Commit, so the updates made so far are not kept.
bool TStdTransObject::ReplaceObjectRefs(int OldID, int NewID)
{
    TLsQuery query;
    try {
        TSaveUnit unit(&query);
        if (!unit.Started())
            return false;
        // Each text takes the new ID first and the old one second, the order in which SqlFormat
        // gets them. Swapping them would move the references the wrong way.
        for (const char *sql : {"Update TBTransaction Set AssetID1=%d where AssetID1=%d",
                                "Update TBTransaction Set AssetID2=%d where AssetID2=%d",
                                "Update TBStatement Set TransObjectID=%d where TransObjectID=%d"})
            if (!query.ExecSQL(SqlFormat(sql, NewID, OldID)))
                return false;
        return unit.Commit();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStdTransObject.ReplaceObjectRefs"));
        return false;
    }
}

// Moves the whole use of OldID to NewID: current, old and planned entries, reminders and prices.
// Where both objects have a price in the same measure, NewID's row wins. If 20 is replaced by 30,
// 20 has prices in measures 1 and 2, and 30 has one in measure 1, then the row 20 in 1 is deleted
// and 20 in 2 becomes 30 in 2. The head and detail rows of OldID are left for the caller to
// remove.
bool TStdTransObject::ReplaceAllObjectRefs(int OldID, int NewID, int RemindType)
{
    TLsQuery query;
    try {
        TSaveUnit unit(&query);
        if (!unit.Started())
            return false;
        // Two nested loops give six updates, one for each pair of table and asset column.
        for (const char *table : {"TBTransaction", "TBOldTransaction", "TBPlanTransaction"})
            for (const char *field : {"AssetID1", "AssetID2"})
                if (!query.ExecSQL(SqlFormat("Update %s Set %s=%d where %s=%d", table, field, NewID, field, OldID)))
                    return false;
        for (const char *table : {"TBStatement", "TBOldStatement", "TBPlanStatement"})
            if (!query.ExecSQL(SqlFormat("Update %s Set TransObjectID=%d where TransObjectID=%d", table, NewID, OldID)))
                return false;
        // A RemindType of 0 or less means that the object has no reminders to move, and the update
        // is skipped.
        if (RemindType > 0
            && !query.ExecSQL(SqlFormat("Update TBRemindSetting Set ObjectID=%d where RemindType=%d and ObjectID=%d",
                                        NewID, RemindType, OldID)))
            return false;
        // The book keeps one price row per object and measure: NewID keeps its own where it has one.
        if (!query.ExecSQL(SqlFormat("Delete from TBStdPrice where ObjectID=%d and MessureObjectID in (select "
                                     "MessureObjectID from TBStdPrice where ObjectID=%d)",
                                     OldID, NewID))
            || !query.ExecSQL(SqlFormat("Update TBStdPrice Set ObjectID=%d where ObjectID=%d", NewID, OldID))
            || !query.ExecSQL(
                SqlFormat("Update TBStdPrice Set MessureObjectID=%d where MessureObjectID=%d", NewID, OldID)))
            return false;
        if (!unit.Commit())
            return false;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStdTransObject.ReplaceAllObjectRefs"));
        return false;
    }
    // The cache is touched after the commit, so a failure above leaves it as it was. When
    // MergeInto calls this method inside its own unit, that unit can still fail later, and
    // MergeInto then reloads the whole cache.
    if (PriceMemory) {
        PriceMemory->RemoveObject(OldID);
        PriceMemory->ReloadObject(NewID);
    }
    return true;
}

// Reads the head row and then lets the kind read its detail row. Loaded turns true when both have
// been read, and Delete and MergeInto refuse an object without it. ID and ObjectTypeID are set
// before the detail is read, so after a failure they may already belong to the object that was
// asked for.
bool TStdTransObject::Load(int AID)
{
    Loaded = false;
    try {
        if (!OpenRow(Query, SqlFormat("select * from TBStdTransObject where TransObjID=%d", AID)))
            return false;
        ObjectTypeID = Int(Query, "ObjectTypeID");
        ID = Int(Query, "TransObjID");
        // LoadDetail opens its own select on this same query and uses the ID just read, so the
        // head row has to be finished with first.
        Query->Close();
        if (!LoadDetail())
            return false;
        Loaded = true;
        return true;
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TStdTransObject.Load"));
        return false;
    }
}

// Stores a new or changed object in one unit: head row, detail row, name in the head row, price.
// The order matters, because the detail row and the price need the ID that a new head row brings.
// If a step fails, the object gets its former ID back and can be saved again.
bool TStdTransObject::Save()
{
    TrimFields();
    // Kept because a new object takes its new ID in the middle of the unit.
    const int oldID = ID;
    bool pricePut = false;
    bool stored = false;
    try {
        TSaveUnit unit(Query);
        // The lambda gives the many failing steps one way out. The unit belongs to the surrounding
        // try block, so it has ended before the code after the catch runs, and the cache is then
        // reloaded from the restored tables.
        auto run = [&]() -> bool {
            if (!unit.Started())
                return false;
            bool exists = false;
            // ID 0 marks a new object and is not looked up. An ID that no longer has a head row is
            // treated as new as well: a row is inserted and the object takes its number.
            if (ID != 0 && !RowExists(Query, SqlFormat("select * from TBStdTransObject where TransObjID=%d", ID), exists))
                return false;
            if (!exists) {
                if (!Query->ExecSQL(SqlFormat("insert into TBStdTransObject(ObjectTypeID) values(%d)", TypeCode())))
                    return false;
                int newID = 0;
                // The database numbers the new row itself. The highest ID is taken as the one just
                // given, which holds as long as new numbers rise and nothing else is inserted in
                // between.
                if (!ReadInt(QStringLiteral("select max(TransObjID) as id from TBStdTransObject"), QStringLiteral("id"),
                             newID))
                    return false;
                ID = newID;
            }
            // The detail row is tested apart from the head row. If the head exists without a
            // detail row, the detail is inserted and not updated, since an update would touch no
            // row.
            bool detailExists = false;
            if (!RowExists(Query, SqlFormat("select * from %s where TransObjID=%d", qUtf8Printable(DetailTable()), ID),
                           detailExists)
                || !WriteDetail(detailExists))
                return false;
            // The name is written for existing objects too, so that a renamed object keeps ObjName
            // in step. GetObjName reads this column without opening the detail table.
            if (!Query->ExecSQL(SqlFormat("update TBStdTransObject set ObjName=\"%s\" where TransObjID=%d",
                                          Quoted(StoredName()).constData(), ID)))
                return false;
            // Set before the call, not after it, because SaveKindPrice may put a price into the
            // cache and the unit may still fail afterwards.
            pricePut = true;
            return SaveKindPrice() && unit.Commit();
        };
        stored = run();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStdTransObject.Save"));
        stored = false;
    }
    if (!stored) {
        // The unit has been undone: the object keeps its old ID, and a price that the cache took
        // inside the unit goes again.
        const int triedID = ID;
        ID = oldID;
        // The tried ID is reloaded, not the restored one. For a new object the restored ID is 0,
        // while the cached price stands under the number given inside the unit.
        if (pricePut && PriceMemory && triedID > 0)
            PriceMemory->ReloadObject(triedID);
        return false;
    }
    Loaded = true;
    ObjectTypeID = TypeCode();
    // Runs after the commit, so the dictionary does not offer an object whose rows were undone.
    UpdateDictionary();
    MarkBookChanged();
    return true;
}

// Removes the prices of the object itself. The later statement in Delete also takes those of other
// objects that are measured in it.
bool TStdTransObject::DeleteKindPrices()
{
    return Query->ExecSQL(SqlFormat("delete from TBStdPrice where ObjectID=%d", ID));
}

// Deletes an object that was loaded and that nothing refers to. False can mean not loaded, still
// in use or failed; the caller has to ask IsUsed to tell the user which.
bool TStdTransObject::Delete()
{
    if (!Loaded || ID == 0)
        return false;
    if (IsUsed())
        return false;
    try {
        TSaveUnit unit(Query);
        if (!unit.Started() || !DeleteKindPrices()
            || !Query->ExecSQL(SqlFormat("delete from %s where  TransObjID=%d", qUtf8Printable(DetailTable()), ID))
            || !Query->ExecSQL(SqlFormat("Delete from TBStdTransObject where TransObjID=%d", ID))
            || !Query->ExecSQL(SqlFormat("Delete from TBStdPrice where ObjectID=%d or MessureObjectID=%d", ID, ID))
            || !unit.Commit())
            return false;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStdTransObject.Delete"));
        return false;
    }
    // From here on the rows are gone for good, so the cache and the dictionary may forget the
    // object.
    if (PriceMemory)
        PriceMemory->RemoveObject(ID);
    MarkBookChanged();
    if (TTransObjectDicLink *link = GetTransObjectDicLink())
        link->RemoveItem(DicList(), ID);
    return true;
}

// ------------------------------------------------------------------------------------------------
// TCurrencyObj

TCurrencyObj::TCurrencyObj() { Clear(); }

void TCurrencyObj::Clear()
{
    TStdTransObject::Clear();
    RMBPrice = Currency();
    ChineseName.clear();
    EnglishAbbr.clear();
    CashOrBill = 0;
}

// Marks the name of a currency whose CashOrBill is 1. A name that already contains 汇 is returned
// unchanged, so 美元 becomes 美元(汇), and after a save and a load the text does not get a second
// suffix.
QString TCurrencyObj::SuffixedName(const QString &Name, int ACashOrBill) const
{
    static const QString Suffix = QStringLiteral("(汇)");
    if (ACashOrBill != 1 || Name.contains(QStringLiteral("汇")))
        return Name;
    // The suffix must survive the column's limit, so the name gives way to it.
    const QString suffixed = Name + Suffix;
    // SafeCopy returns the text whole when it fits the limit, so comparing the copy with the
    // original is the length test.
    if (SafeCopy(suffixed, 1, NameLimit) == suffixed)
        return suffixed;
    return SafeCopy(Name, 1, NameLimit - 4) + Suffix; // "(汇)" is 4 bytes
}

// Joins name and abbreviation without a separator, for display. StoredName puts ObjNameSeparator
// between them, and that is the form the dictionary gets.
void TCurrencyObj::GetDisplayName(QString &Text) { Text = SuffixedName(ChineseName, CashOrBill) + EnglishAbbr; }

// The number of ID arguments must match the placeholders; a further table needs one more of both.
// The TBSystem test compares with NameValue as text, hence the quotes around %d. The price test
// looks at MessureObjectID, so a currency's own rate, which is held under ObjectID and measured in
// 1, does not keep it from being deleted.
bool TCurrencyObj::IsUsed()
{
    return UseSumIsNotZero(SqlFormat(
        "select count(*) as usesum from TBBudget where CurrTypeID=%d union select count(*) as usesum from TBOldStatement "
        "where TransObjectID=%d union select count(*) as usesum from TBPlanStatement where TransObjectID=%d union select "
        "count(*) as usesum from TBStatement where TransObjectID=%d union select count(*) as usesum from TBStdAcct where "
        "CurrType=%d union select count(*) as usesum from TBSystem where ID=1 and NameValue=\"%d\" union select count(*) "
        "as usesum from TBOpenFund where CurrType=%d union select count(*) as usesum from TBDebtObject where CurrType=%d "
        "union select count(*) as usesum from TBStdPrice where MessureObjectID=%d",
        ID, ID, ID, ID, ID, ID, ID, ID, ID));
}

// Compares the suffixed form, because that is what WriteDetail stores. The object's own row is
// left out, so an unchanged name is no clash when editing.
bool TCurrencyObj::NameExists(const QString &AChineseName, int ACashOrBill)
{
    return Query->HasRecords(SqlFormat("select * from tbcurrency where chinesename=\"%s\" and CashOrBill=%d and "
                                       "TransObjid<>%d",
                                       Quoted(SuffixedName(AChineseName, ACashOrBill)).constData(), ACashOrBill, ID));
}

// The abbreviation has to be unique together with CashOrBill, so the same one may stand once under
// each value.
bool TCurrencyObj::AbbrExists(const QString &AEnglishAbbr, int ACashOrBill)
{
    return Query->HasRecords(
        SqlFormat("select * from tbcurrency where EnglishAbbr=\"%s\" and CashOrBill=%d and TransObjid<>%d",
                  Quoted(AEnglishAbbr).constData(), ACashOrBill, ID));
}

bool TCurrencyObj::LoadDetail()
{
    if (!OpenRow(Query, SqlFormat("select * from TBCurrency where TransObjID=%d", ID)))
        return false;
    RMBPrice = Money(Query, "RMBPrice");
    ChineseName = Text(Query, "ChineseName");
    EnglishAbbr = Text(Query, "EnglishAbbr");
    CashOrBill = Int(Query, "CashOrBill");
    Query->Close();
    return true;
}

// Spaces go first and the cut comes after, so leading blanks do not use up the limit. Save calls
// this before anything is written.
void TCurrencyObj::TrimFields()
{
    ChineseName = SafeCopy(ChineseName.trimmed(), 1, NameLimit);
    EnglishAbbr = SafeCopy(EnglishAbbr.trimmed(), 1, AbbrLimit);
}

// The suffix goes into the row but not back into ChineseName. After a save the object may thus
// hold the bare name while the table has the suffixed one, until the next load.
bool TCurrencyObj::WriteDetail(bool Exists)
{
    const QByteArray name = Quoted(SuffixedName(ChineseName, CashOrBill));
    const QByteArray abbr = Quoted(EnglishAbbr);
    if (Exists)
        return Query->ExecSQL(SqlFormat(
            "update TBCurrency set RMBPrice=%s,ChineseName=\"%s\",EnglishAbbr=\"%s\",CashOrBill=%d where TransObjID=%d",
            TransObjectMoneySql(RMBPrice).constData(), name.constData(), abbr.constData(), CashOrBill, ID));
    return Query->ExecSQL(SqlFormat(
        "insert into TBCurrency (TransObjID,RMBPrice,ChineseName,EnglishAbbr,CashOrBill) values(%d,%s,\"%s\",\"%s\",%d)",
        ID, TransObjectMoneySql(RMBPrice).constData(), name.constData(), abbr.constData(), CashOrBill));
}

QString TCurrencyObj::StoredName() const
{
    return SafeCopy((SuffixedName(ChineseName, CashOrBill) + ObjNameSeparator + EnglishAbbr).trimmed(), 1,
                    ObjNameLimit);
}

bool TCurrencyObj::SaveKindPrice()
{
    // The rate into currency object 1, under the fixed date.
    TPrice price;
    // The row says that one unit of this currency is worth RMBPrice in currency 1: a rate of 7.2
    // is stored as a quantity of 1 against 7.2.
    price.ObjectID = ID;
    price.MessureObjectID = 1;
    price.ObjectQuant = Currency::fromUnits(1);
    price.MessureQuant = RMBPrice;
    price.PriceDate = FixedPriceDate();
    return price.Save();
}

// The extra text is the currency's own ID, where funds and bonds pass the ID of the currency they
// are measured in.
void TCurrencyObj::UpdateDictionary()
{
    if (TTransObjectDicLink *link = GetTransObjectDicLink())
        link->AddItem(TTransObjectDicLink::Currencies, StoredName(), ID, QString::number(ID));
}

// ------------------------------------------------------------------------------------------------
// TPracObject

TPracObject::TPracObject() { Clear(); }

void TPracObject::Clear()
{
    TStdTransObject::Clear();
    Type = 0;
    MessureObjID = 1;
    PracTypeName.clear();
    CurrName.clear();
    CashOrBill = 0;
    Description.clear();
    PracName.clear();
    Value = Currency();
    InitValue = Currency();
}

void TPracObject::GetDisplayName(QString &Text) { Text = PracName; }

bool TPracObject::IsUsed()
{
    return UseSumIsNotZero(SqlFormat("select count(*) as usesum from TBStatement where TransObjectID=%d", ID));
}

bool TPracObject::NameExists(const QString &Name)
{
    return Query->HasRecords(SqlFormat("select * from TBPracObj where PracName=\"%s\" and TransObjID<>%d",
                                       Quoted(Name).constData(), ID));
}

// Looks up the type's name when the type changes. The new Type is kept even if no name is found,
// and PracTypeName is then empty and does not show the former type's name.
void TPracObject::SetPracType(int TypeID)
{
    if (TypeID == Type)
        return;
    Type = TypeID;
    PracTypeName.clear();
    Query->GetSQLValue(SqlFormat("select TypeName from tbpractype where id=%d", TypeID), QStringLiteral("TypeName"),
                       PracTypeName);
}

// Takes over ID, name and CashOrBill together and does so after the currency's row was found. With
// an unknown ID the former currency stays complete, unlike SetPracType, which keeps the new number
// regardless.
void TPracObject::SetMessureObjID(int CurrencyID)
{
    if (CurrencyID == MessureObjID)
        return;
    try {
        if (!OpenRow(Query, SqlFormat("select ChineseName,CashOrBill from tbCurrency where transobjid=%d", CurrencyID)))
            return;
        MessureObjID = CurrencyID;
        CurrName = Text(Query, "ChineseName");
        CashOrBill = Int(Query, "CashOrBill");
        Query->Close();
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TPracObject.SetMessureObjID"));
    }
}

bool TPracObject::LoadDetail()
{
    // The subselects fetch the type's name and the currency's name and CashOrBill in the same row,
    // which saves further queries. Where the type or currency row is missing, the goods row is
    // still found and those fields are null.
    if (!OpenRow(Query, SqlFormat("select a.*,(select typename from tbpractype where id=a.type) as practypename,(select "
                                  "ChineseName from tbcurrency where transobjid=a.messureobjid) as Currname,(select "
                                  "CashOrBill from tbcurrency where transobjid=a.messureobjid) as CurrType from TBPracObj "
                                  "as a where a.TransObjID=%d",
                                  ID)))
        return false;
    PracName = Text(Query, "PracName");
    Type = Int(Query, "Type");
    Description = Text(Query, "Description");
    Value = Money(Query, "value");
    InitValue = Money(Query, "InitValue");
    MessureObjID = Int(Query, "MessureObjID");
    PracTypeName = Text(Query, "PracTypeName");
    CurrName = Text(Query, "CurrName");
    // The alias CurrType carries the CashOrBill of the currency, not its ID; the ID is in
    // MessureObjID.
    CashOrBill = Int(Query, "CurrType");
    Query->Close();
    return true;
}

// The description is cut but not trimmed, so blanks at its start are kept.
void TPracObject::TrimFields()
{
    PracName = SafeCopy(PracName.trimmed(), 1, NameLimit);
    Description = SafeCopy(Description, 1, DescriptionLimit);
}

bool TPracObject::WriteDetail(bool Exists)
{
    const QByteArray name = Quoted(PracName);
    const QByteArray desc = Quoted(Description);
    // The brackets let value stand as a column name, since it is also a word of the SQL language.
    if (Exists)
        return Query->ExecSQL(SqlFormat("update TBPracObj set PracName=\"%s\",Type=%d,Description=\"%s\",[value]=%s,"
                                        "[InitValue]=%s,MessureObjID=%d where TransObjID=%d",
                                        name.constData(), Type, desc.constData(), TransObjectMoneySql(Value).constData(),
                                        TransObjectMoneySql(InitValue).constData(), MessureObjID, ID));
    return Query->ExecSQL(SqlFormat("insert into TBPracObj (TransObjID,PracName,Type,Description,[value],[InitValue],"
                                    "MessureObjID) values(%d,\"%s\",%d,\"%s\",%s,%s,%d)",
                                    ID, name.constData(), Type, desc.constData(), TransObjectMoneySql(Value).constData(),
                                    TransObjectMoneySql(InitValue).constData(), MessureObjID));
}

QString TPracObject::StoredName() const { return SafeCopy(PracName, 1, ObjNameLimit); }

bool TPracObject::SaveKindPrice()
{
    // The item's value is its only price.
    TPracPrice price;
    // No date is set here, unlike in the price methods of securities, funds and bonds.
    price.ObjectID = ID;
    price.MessureObjectID = MessureObjID;
    price.MessureQuant = Value;
    return price.Save();
}

void TPracObject::UpdateDictionary()
{
    if (TTransObjectDicLink *link = GetTransObjectDicLink()) {
        QString name;
        GetDisplayName(name);
        link->AddItem(TTransObjectDicLink::PracObjs, name, ID, QString::number(Type));
    }
}

// ------------------------------------------------------------------------------------------------
// TSecuritiesObj

TSecuritiesObj::TSecuritiesObj() { Clear(); }

// CurrType starts at 0 because it counts for type 11 alone. Funds and bonds, which depend on
// theirs, start at 1.
void TSecuritiesObj::Clear()
{
    TStdTransObject::Clear();
    SecuType = 0;
    SecuName.clear();
    SecuCode.clear();
    CurrType = 0;
    IsOptional = false;
}

void TSecuritiesObj::GetDisplayName(QString &Text) { Text = SecuCode + QLatin1Char('|') + SecuName; }

// Statements and reminders of type 3 keep a security. Prices do not count as use, and Delete
// removes them along with it.
bool TSecuritiesObj::IsUsed() { return UseSumIsNotZero(StatementUses(ID) + ReminderUses(3, ID)); }

bool TSecuritiesObj::CodeExists(const QString &Code)
{
    return Query->HasRecords(SqlFormat("select * from TBSecurities where SecuCode=\"%s\" and TransObjID<>%d",
                                       Quoted(Code).constData(), ID));
}

// Returns 0 when no security has the code or the ID cannot be read, so 0 must not be used as an
// object.
int TSecuritiesObj::FindByCode(const QString &Code)
{
    int id = 0;
    if (!ReadInt(SqlFormat("select TransObjid from TBSecurities where SecuCode=\"%s\"", Quoted(Code).constData()),
                 QStringLiteral("TransObjid"), id))
        return 0;
    return id;
}

// Folds this security into another: its references and prices move to TargetID, then its own rows
// go. The checks here cover a loaded object and two different positive IDs; that TargetID names an
// existing security is for the caller to make sure. On success the object stands for nothing
// stored any more.
bool TSecuritiesObj::MergeInto(int TargetID)
{
    if (!Loaded || ID <= 0 || TargetID <= 0 || TargetID == ID)
        return false;
    try {
        // The outer unit holds the move and the deletions together. ReplaceAllObjectRefs runs
        // first, since the closing delete on TBStdPrice would otherwise remove prices that should
        // have moved to the target.
        TSaveUnit unit(Query);
        if (!unit.Started() || !ReplaceAllObjectRefs(ID, TargetID, 3)
            || !Query->ExecSQL(SqlFormat("delete from TBSecurities where TransObjID=%d", ID))
            || !Query->ExecSQL(SqlFormat("Delete from TBStdTransObject where TransObjID=%d", ID))
            || !Query->ExecSQL(SqlFormat("Delete from TBStdPrice where ObjectID=%d or MessureObjectID=%d", ID, ID))
            || !unit.Commit()) {
            if (PriceMemory) // the moved prices went back with the unit
                PriceMemory->Load();
            return false;
        }
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TSecuritiesObj.MergeInto"));
        // An exception may come after ReplaceAllObjectRefs has changed the cache, so it is reread
        // from the tables here as well.
        if (PriceMemory)
            PriceMemory->Load();
        return false;
    }
    // What the program holds of the book follows the merge: the holdings of both codes are one
    // now, prices measured in the merged code moved, and its dictionary entry is gone.
    ReloadAcctObjBalance();
    if (PriceMemory)
        PriceMemory->Load();
    MarkBookChanged();
    if (TTransObjectDicLink *link = GetTransObjectDicLink())
        link->RemoveItem(DicList(), ID);
    Loaded = false; // its row is gone
    return true;
}

// Stores a price for a day and returns the price's ID, or 0 on failure. A caller may lend a price
// object, which is cleared and refilled and holds the stored price afterwards; its class is then
// the caller's choice. Without one, the security's type picks the class.
int TSecuritiesObj::AddPrice(TPrice *Price, TDateTime Date, Currency Value)
{
    std::unique_ptr<TPrice> own;
    if (Price) {
        Price->Clear();
    } else {
        // The groups follow SecuCurrency: 7 and 9 are measured in currency 3, 8 and 10 in currency
        // 2. Types 3 and 4 share currency 1 with others but take the bond price class.
        switch (SecuType) {
        case 3:
        case 4: own = std::make_unique<TBondprice>(); break;
        case 7:
        case 9: own = std::make_unique<TSecuritiesPrice_SB>(); break;
        case 8:
        case 10: own = std::make_unique<TSecuritiesPrice_HB>(); break;
        default:
            // Types below 0 or above 11 are refused. Type 0 passes and gets a plain TPrice, as do
            // 1, 2, 5, 6 and 11.
            if (SecuType < 0 || SecuType > 11)
                return 0;
            own = std::make_unique<TPrice>();
        }
        Price = own.get();
    }
    // Type 11 names its own currency. For the other types the measure stays as the price class has
    // set it, so a lent object must be of a fitting class.
    if (SecuType == 11)
        Price->MessureObjectID = CurrType;
    Price->PriceDate = Date;
    Price->ObjectID = ID;
    Price->MessureQuant = Value;
    return Price->Save() ? Price->ID : 0;
}

// Zero stands for no price found, so a caller cannot tell that case from a stored price of zero.
// The second argument of LoadByDate differs by kind: 1 here, 2 for funds and 3 for bonds.
Currency TSecuritiesObj::GetPrice(TDateTime Date)
{
    TPrice price;
    return price.LoadByDate(ID, 1, Date) ? price.MessureQuant : Currency();
}

// The price is loaded first, because Delete works on a loaded price object. A day without a price
// gives false.
bool TSecuritiesObj::DeletePrice(TDateTime Date)
{
    TPrice price;
    return price.LoadByDate(ID, 1, Date) && price.Delete();
}

bool TSecuritiesObj::LoadDetail()
{
    if (!OpenRow(Query, SqlFormat("select * from TBSecurities where TransObjID=%d", ID)))
        return false;
    SecuName = Text(Query, "SecuName");
    SecuCode = Text(Query, "SecuCode");
    SecuType = Int(Query, "SecuType");
    CurrType = Int(Query, "CurrType");
    IsOptional = Int(Query, "IsOptional") == 1;
    Query->Close();
    return true;
}

void TSecuritiesObj::TrimFields()
{
    SecuName = SafeCopy(SecuName.trimmed(), 1, NameLimit);
    SecuCode = SafeCopy(SecuCode.trimmed(), 1, CodeLimit);
}

bool TSecuritiesObj::WriteDetail(bool Exists)
{
    const QByteArray name = Quoted(SecuName);
    const QByteArray code = Quoted(SecuCode);
    // The update writes currency 0 for types other than 11. Nothing is lost by that, since
    // SecuCurrency ignores the stored value for them.
    if (Exists)
        return Query->ExecSQL(SqlFormat("update TBSecurities set SecuName=\"%s\",SecuCode=\"%s\",SecuType=%d,Currtype=%d,"
                                        "IsOptional=%d where TransObjID=%d",
                                        name.constData(), code.constData(), SecuType, SecuType == 11 ? CurrType : 0,
                                        IsOptional ? 1 : 0, ID));
    return Query->ExecSQL(SqlFormat("insert into TBSecurities (TransObjID,SecuName,SecuCode,SecuType,Currtype,IsOptional) "
                                    "values(%d,\"%s\",\"%s\",%d,%d,%d)",
                                    ID, name.constData(), code.constData(), SecuType, CurrType, IsOptional ? 1 : 0));
}

QString TSecuritiesObj::StoredName() const { return SafeCopy(SecuCode + ObjNameSeparator + SecuName, 1, ObjNameLimit); }

// Passes the currency and class worked out from the type, not the raw type: a security of type 9
// is entered with currency 3 and class 4.
void TSecuritiesObj::UpdateDictionary()
{
    if (TTransObjectDicLink *link = GetTransObjectDicLink()) {
        QString name;
        GetDisplayName(name);
        link->AddTypedItem(TTransObjectDicLink::Securities, name, ID, QString::number(SecuCurrency(SecuType, CurrType)),
                           QString::number(SecuClass(SecuType)));
    }
}

// ------------------------------------------------------------------------------------------------
// TOpenFundObj

TOpenFundObj::TOpenFundObj() { Clear(); }

void TOpenFundObj::Clear()
{
    TStdTransObject::Clear();
    FullName.clear();
    ShortName.clear();
    SGRate = 0;
    SHRate = 0;
    Code.clear();
    CurrType = 1;
    IsOptional = false;
}

void TOpenFundObj::GetDisplayName(QString &Text) { Text = Code + QLatin1Char('|') + ShortName; }

bool TOpenFundObj::IsUsed() { return UseSumIsNotZero(StatementUses(ID) + ReminderUses(4, ID)); }

bool TOpenFundObj::CodeExists(const QString &ACode)
{
    return Query->HasRecords(
        SqlFormat("select * from TBOpenFund where Code=\"%s\" and TransObjID<>%d", Quoted(ACode).constData(), ID));
}

// The measure is the fund's own currency, so CurrType has to be set before a price is added.
int TOpenFundObj::AddPrice(TDateTime Date, Currency Value)
{
    TPrice price;
    price.PriceDate = Date;
    price.ObjectID = ID;
    price.MessureObjectID = CurrType;
    price.MessureQuant = Value;
    return price.Save() ? price.ID : 0;
}

Currency TOpenFundObj::GetPrice(TDateTime Date)
{
    TPrice price;
    return price.LoadByDate(ID, 2, Date) ? price.MessureQuant : Currency();
}

// Uses the same kind argument, 2, as GetPrice, so both find the same price for a day.
bool TOpenFundObj::DeletePrice(TDateTime Date)
{
    TPrice price;
    return price.LoadByDate(ID, 2, Date) && price.Delete();
}

bool TOpenFundObj::LoadDetail()
{
    if (!OpenRow(Query, SqlFormat("select * from TBOpenFund where TransObjID=%d", ID)))
        return false;
    FullName = Text(Query, "FullName");
    ShortName = Text(Query, "ShortName");
    SGRate = Query->FieldByName("SGRate")->AsFloat();
    SHRate = Query->FieldByName("SHRate")->AsFloat();
    Code = Text(Query, "Code");
    CurrType = Int(Query, "CurrType");
    IsOptional = Int(Query, "IsOptional") == 1;
    Query->Close();
    return true;
}

void TOpenFundObj::TrimFields()
{
    FullName = SafeCopy(FullName.trimmed(), 1, FullNameLimit);
    ShortName = SafeCopy(ShortName.trimmed(), 1, ShortNameLimit);
    Code = SafeCopy(Code.trimmed(), 1, CodeLimit);
}

// The two rates are doubles and go in as text through DoubleSql, without quotes, so the column
// gets a number.
bool TOpenFundObj::WriteDetail(bool Exists)
{
    const QByteArray full = Quoted(FullName);
    const QByteArray shortName = Quoted(ShortName);
    const QByteArray code = Quoted(Code);
    if (Exists)
        return Query->ExecSQL(SqlFormat("update TBOpenFund set FullName=\"%s\",ShortName=\"%s\",SGRate=%s,SHRate=%s,"
                                        "code=\"%s\",CurrType=%d,IsOptional=%d where TransObjID=%d",
                                        full.constData(), shortName.constData(), DoubleSql(SGRate).constData(),
                                        DoubleSql(SHRate).constData(), code.constData(), CurrType, IsOptional ? 1 : 0,
                                        ID));
    return Query->ExecSQL(SqlFormat("insert into TBOpenFund (TransObjID,FullName,ShortName,SGRate,SHRate,code,CurrType,"
                                    "IsOptional) values(%d,\"%s\",\"%s\",%s,%s,\"%s\",%d,%d)",
                                    ID, full.constData(), shortName.constData(), DoubleSql(SGRate).constData(),
                                    DoubleSql(SHRate).constData(), code.constData(), CurrType, IsOptional ? 1 : 0));
}

QString TOpenFundObj::StoredName() const { return SafeCopy(Code + ObjNameSeparator + ShortName, 1, ObjNameLimit); }

void TOpenFundObj::UpdateDictionary()
{
    if (TTransObjectDicLink *link = GetTransObjectDicLink()) {
        QString name;
        GetDisplayName(name);
        link->AddItem(TTransObjectDicLink::Funds, name, ID, QString::number(CurrType));
    }
}

// ------------------------------------------------------------------------------------------------
// TNMarketBondObject

TNMarketBondObject::TNMarketBondObject() { Clear(); }

void TNMarketBondObject::Clear()
{
    TStdTransObject::Clear();
    // The day is read once, so the four dates agree even if midnight passes while the object is
    // being cleared.
    const TDateTime today = jetdate::today();
    PubDate = today;
    EndDate = today;
    Rate = 0;
    PayDate1 = today;
    PayCost1 = Currency();
    PayDate2 = today;
    PayCost2 = Currency();
    PayType = 0;
    ParValue = Currency();
    TaxFlag = false;
    DebtName.clear();
    CurrType = 1;
}

void TNMarketBondObject::GetDisplayName(QString &Text) { Text = DebtName; }

bool TNMarketBondObject::IsUsed() { return UseSumIsNotZero(StatementUses(ID) + ReminderUses(5, ID)); }

bool TNMarketBondObject::NameExists(const QString &Name)
{
    return Query->HasRecords(SqlFormat("select * from TBDebtObject where DebtName=\"%s\" and TransObjID<>%d",
                                       Quoted(Name).constData(), ID));
}

// Uses the bond price class but replaces its measure with the bond's own currency, as funds do.
int TNMarketBondObject::AddPrice(TDateTime Date, Currency Value)
{
    TBondprice price;
    price.PriceDate = Date;
    price.ObjectID = ID;
    price.MessureObjectID = CurrType;
    price.MessureQuant = Value;
    return price.Save() ? price.ID : 0;
}

Currency TNMarketBondObject::GetPrice(TDateTime Date)
{
    TBondprice price;
    return price.LoadByDate(ID, 3, Date) ? price.MessureQuant : Currency();
}

bool TNMarketBondObject::DeletePrice(TDateTime Date)
{
    TBondprice price;
    return price.LoadByDate(ID, 3, Date) && price.Delete();
}

bool TNMarketBondObject::LoadDetail()
{
    if (!OpenRow(Query, SqlFormat("select * from TBDebtObject where TransObjID=%d", ID)))
        return false;
    DebtName = Text(Query, "DebtName");
    PubDate = Query->FieldByName("PubDate")->AsDateTime();
    EndDate = Query->FieldByName("EndDate")->AsDateTime();
    Rate = Query->FieldByName("Rate")->AsFloat();
    PayDate1 = Query->FieldByName("PayDate1")->AsDateTime();
    PayCost1 = Money(Query, "PayCost1");
    PayDate2 = Query->FieldByName("PayDate2")->AsDateTime();
    PayCost2 = Money(Query, "PayCost2");
    PayType = Int(Query, "PayType");
    ParValue = Money(Query, "ParValue");
    // A value other than 1 reads as false, in line with the 1 and 0 that WriteDetail stores.
    TaxFlag = Int(Query, "TaxFlag") == 1;
    CurrType = Int(Query, "CurrType");
    Query->Close();
    return true;
}

void TNMarketBondObject::TrimFields() { DebtName = SafeCopy(DebtName.trimmed(), 1, NameLimit); }

bool TNMarketBondObject::WriteDetail(bool Exists)
{
    const QByteArray name = Quoted(DebtName);
    // The four dates are turned into text here and get their # signs in the statements below. The
    // arguments must keep the order of the columns, as SqlFormat matches them by position alone.
    const QByteArray pub = DateSql(PubDate), end = DateSql(EndDate), pay1 = DateSql(PayDate1), pay2 = DateSql(PayDate2);
    const QByteArray rate = DoubleSql(Rate), cost1 = TransObjectMoneySql(PayCost1), cost2 = TransObjectMoneySql(PayCost2),
                     par = TransObjectMoneySql(ParValue);
    if (Exists)
        return Query->ExecSQL(SqlFormat(
            "update TBDebtObject set DebtName=\"%s\",PubDate=#%s#,EndDate=#%s#,Rate=%s,PayDate1=#%s#,PayCost1=%s,"
            "PayDate2=#%s#,PayCost2=%s,PayType=%d,ParValue=%s,TaxFlag=%d,CurrType=%d where TransObjID=%d",
            name.constData(), pub.constData(), end.constData(), rate.constData(), pay1.constData(), cost1.constData(),
            pay2.constData(), cost2.constData(), PayType, par.constData(), TaxFlag ? 1 : 0, CurrType, ID));
    return Query->ExecSQL(SqlFormat(
        "insert into TBDebtObject (TransObjID,DebtName,PubDate,EndDate,Rate,PayDate1,PayCost1,PayDate2,PayCost2,"
        "PayType,ParValue,TaxFlag,CurrType) values(%d,\"%s\",#%s#,#%s#,%s,#%s#,%s,#%s#,%s,%d,%s,%d,%d)",
        ID, name.constData(), pub.constData(), end.constData(), rate.constData(), pay1.constData(), cost1.constData(),
        pay2.constData(), cost2.constData(), PayType, par.constData(), TaxFlag ? 1 : 0, CurrType));
}

QString TNMarketBondObject::StoredName() const { return SafeCopy(DebtName, 1, ObjNameLimit); }

// AddPrice reports failure as 0, which makes Save undo the whole unit. A save on a later day
// enters the par value under that day's date, so saving again can add to the bond's prices.
bool TNMarketBondObject::SaveKindPrice()
{
    // The par value is the bond's price of today.
    return AddPrice(jetdate::today(), ParValue) != 0;
}

void TNMarketBondObject::UpdateDictionary()
{
    if (TTransObjectDicLink *link = GetTransObjectDicLink())
        link->AddItem(TTransObjectDicLink::Bonds, DebtName, ID, QString::number(CurrType));
}

// ------------------------------------------------------------------------------------------------
// TPracType

TPracType::TPracType() { Clear(); }

// A goods type is not a TStdTransObject. It has one row in TBPracType and no head row, price or
// name column, so it brings its own Load, Save and Delete.
void TPracType::Clear()
{
    TBaseObject::Clear();
    Loaded = false;
    TypeName.clear();
}

bool TPracType::Load(int AID)
{
    Loaded = false;
    try {
        if (!OpenRow(Query, SqlFormat("select * from TBPracType where ID=%d", AID)))
            return false;
        ID = Int(Query, "ID");
        TypeName = Text(Query, "TypeName");
        Query->Close();
        Loaded = true;
        return true;
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TPracType.Load"));
        return false;
    }
}

// Stores the type's name, as a new row if ID has none yet. The number of a new row waits in rowID
// and reaches ID after the commit, so a failure leaves the object unchanged and nothing has to be
// put back, unlike in TStdTransObject::Save.
bool TPracType::Save()
{
    TypeName = SafeCopy(TypeName.trimmed(), 1, NameLimit);
    int rowID = ID;
    try {
        TSaveUnit unit(Query);
        if (!unit.Started())
            return false;
        bool exists = false;
        // ID 0 is looked up like any other number. It normally finds no row, which leads to the
        // insert.
        if (!RowExists(Query, SqlFormat("select * from TBPracType where id=%d", ID), exists))
            return false;
        if (exists) {
            if (!Query->ExecSQL(SqlFormat("update TBPracType set TypeName=\"%s\" where id=%d", Quoted(TypeName).constData(),
                                          ID)))
                return false;
        } else {
            if (!Query->ExecSQL(SqlFormat("insert into TBPracType (TypeName) values(\"%s\")", Quoted(TypeName).constData())))
                return false;
            QString text;
            // The highest number is taken as that of the row just inserted, as for the head rows
            // above.
            Query->GetSQLValue(QStringLiteral("select max(id) as fid from tbpractype "), QStringLiteral("fid"), text);
            if (!TextToInt(text, rowID))
                return false;
        }
        if (!unit.Commit())
            return false;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPracType.Save"));
        return false;
    }
    ID = rowID;
    Loaded = true;
    if (TTransObjectDicLink *link = GetTransObjectDicLink())
        link->AddItem(TTransObjectDicLink::PracTypes, TypeName, ID, QString::number(ID));
    MarkBookChanged();
    return true;
}

// A single statement does the work, so no unit is opened. Types still used by goods or asset
// accounts are refused before it.
bool TPracType::Delete()
{
    if (!Loaded || ID == 0 || IsUsed())
        return false;
    if (!Query->ExecSQL(SqlFormat("delete from TBPractype where  ID=%d", ID)))
        return false;
    if (TTransObjectDicLink *link = GetTransObjectDicLink())
        link->RemoveItem(TTransObjectDicLink::PracTypes, ID);
    MarkBookChanged();
    return true;
}

bool TPracType::NameExists(const QString &Name)
{
    return Query->HasRecords(
        SqlFormat("select * from TBPracType where TypeName=\"%s\" and id<>%d", Quoted(Name).constData(), ID));
}

// Tests goods and asset accounts in the manner of UseSumIsNotZero. Three goods and three accounts
// collapse into a single 3 in the union, which is still not zero. A sum that cannot be read counts
// as used, so Delete refuses.
bool TPracType::IsUsed()
{
    QString sum;
    Query->GetSQLValue(SqlFormat("select sum(usesum) as allusesum from (select count(*) as usesum from tbpracobj where "
                                 "Type=%d union select count(*) as usesum from tbassetacct where AssetType=%d)",
                                 ID, ID),
                       QStringLiteral("allusesum"), sum);
    int n = 0;
    return !TextToInt(sum, n) || n != 0;
}
