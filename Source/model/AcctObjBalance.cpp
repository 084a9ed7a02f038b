#include "AcctObjBalance.h"

#include "DealtPrice.h"

#include "ClockToday.h"

#include "PriceMemory.h"
#include "StdAcct.h"
#include "TransObject.h"

#include "ErrProcess.h"

#include "BalanceLines.h"
#include "BalanceMark.h"
#include "ReadParts.h"

#include "JetDataSet.h"
#include "JetConnection.h"
#include "JetField.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <vector>

TAcctObjBalance *AcctObjBalance = nullptr;

namespace {

const TBusiSetting *&balanceSetting()
{
    static const TBusiSetting *setting = nullptr;
    return setting;
}

bool CacheSwitchOn()
{
    const TBusiSetting *setting = balanceSetting();
    return !setting || setting->UseBalanceCache;
}

// Sums stay on the grid of the book's money (ten-thousandths): a holding that runs out is then
// exactly 0, and a sum built line by line equals the same sum loaded at once.
double RoundToMoney(double Units) { return double(std::llround(Units * double(Currency::Scale))) / double(Currency::Scale); }

// The value of one unit of ObjectID in MessureObjectID at the latest cached price; 1 when no price
// cache exists.
double RateOf(int ObjectID, int MessureObjectID)
{
    if (ObjectID == MessureObjectID)
        return 1;
    return PriceMemory ? PriceMemory->GetRate(ObjectID, MessureObjectID) : 1;
}

// The account part of a key, as the key holds it.
QString AcctPrefix(int AcctID) { return QStringLiteral("%1").arg(AcctID, 10); }

// Money columns of a load: ten-thousandths read as units; NULL and a missing column read as 0.
double MoneyOf(const jet::Field *F) { return F ? F->AsCurrency().toDouble() : 0; }
int IntOf(const jet::Field *F) { return F ? F->AsInteger() : 0; }
QString TextOf(const jet::Field *F) { return F ? F->AsString() : QString(); }
jet::Field *FieldOf(const jet::DataSet &Set, const QString &Name)
{
    return Name.isEmpty() ? nullptr : Set.FindField(Name);
}

// What the walk of the lines reads of a line only now and then, each by a statement of its own
// made on first use.
class TLineLookups
{
public:
    explicit TLineLookups(sqlite3 *Db) : m_db(Db) {}
    ~TLineLookups()
    {
        sqlite3_finalize(m_numbers);
        sqlite3_finalize(m_category);
    }
    TLineLookups(const TLineLookups &) = delete;
    TLineLookups &operator=(const TLineLookups &) = delete;

    // The account and the object of a line whose columns hold something else than an integer (a
    // fraction, text, bytes), as SQL's arithmetic reads them ("+0"); lines written by the program
    // never need it. False when the account reads as -1 (the world outside), when either is no
    // whole number (no account or object has such a key, as the load's join finds) or cannot be
    // read.
    bool Numbers(sqlite3_stmt *Row, int AcctColumn, int ObjectColumn, qint64 &Acct, qint64 &Object)
    {
        if (!prepare(m_numbers, "SELECT ?1+0<>-1 AND ?1+0=CAST(?1+0 AS INTEGER) AND ?2+0=CAST(?2+0 AS INTEGER), "
                                "CAST(?1+0 AS INTEGER), CAST(?2+0 AS INTEGER)"))
            return false;
        sqlite3_bind_value(m_numbers, 1, sqlite3_column_value(Row, AcctColumn));
        sqlite3_bind_value(m_numbers, 2, sqlite3_column_value(Row, ObjectColumn));
        const bool counts = sqlite3_step(m_numbers) == SQLITE_ROW && sqlite3_column_int(m_numbers, 0) != 0;
        if (counts) {
            Acct = sqlite3_column_int64(m_numbers, 1);
            Object = sqlite3_column_int64(m_numbers, 2);
        }
        sqlite3_reset(m_numbers);
        return counts;
    }
    // Whether line ID's category is stored as the integer 23 (the right of a warrant given up);
    // asked only for the lines of such a warrant, so the walk reads no category of the others.
    bool CategoryIs23(qint64 ID)
    {
        if (!prepare(m_category, "SELECT CategoryID FROM TBStatement WHERE ID=?1"))
            return false;
        sqlite3_bind_int64(m_category, 1, ID);
        const bool is23 = sqlite3_step(m_category) == SQLITE_ROW && sqlite3_column_type(m_category, 0) == SQLITE_INTEGER
                          && sqlite3_column_int64(m_category, 0) == 23;
        sqlite3_reset(m_category);
        return is23;
    }

private:
    bool prepare(sqlite3_stmt *&Statement, const char *Sql)
    {
        return Statement || sqlite3_prepare_v2(m_db, Sql, -1, &Statement, nullptr) == SQLITE_OK;
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_numbers = nullptr;
    sqlite3_stmt *m_category = nullptr;
};

} // namespace

// ------------------------------------------------------------------------------------------------
// Items

void TAcctObjBalanceItem::GetObjName(QString &AName)
{
    if (TransName.isEmpty()) {
        try {
            TStdTransObject::GetObjName(TransObjectID, nullptr, TransName);
        } catch (const std::exception &e) {
            LogEntityError(e, QStringLiteral("TAcctObjBalanceItem.GetObjName"));
        }
    }
    AName = TransName;
}

// ------------------------------------------------------------------------------------------------
// The cache

TAcctObjBalance::TAcctObjBalance() = default;

TAcctObjBalance::~TAcctObjBalance() = default;

void TAcctObjBalance::MakeKey(int AcctID, int ObjectID, QString &Key)
{
    Key = QStringLiteral("%1%2").arg(AcctID, 10).arg(ObjectID, 10);
}

TLsQuery *TAcctObjBalance::GetQuery()
{
    if (!CurrentConnection)
        return nullptr;
    if (!m_query)
        m_query = std::make_unique<TLsQuery>();
    else if (m_query->GetConnection() != CurrentConnection)
        m_query->SetConnection(CurrentConnection); // another book opened since
    return m_query.get();
}

void TAcctObjBalance::Clear()
{
    m_items.clear();
    m_leftCosts.clear();
}

TAcctObjBalanceItem *TAcctObjBalance::FindItem(int AcctID, int ObjectID) const
{
    QString key;
    MakeKey(AcctID, ObjectID, key);
    const auto it = m_items.find(key);
    return it == m_items.end() ? nullptr : it->second.get();
}

TAcctObjBalanceItem *TAcctObjBalance::AddItem(const QString &Key, int AcctID)
{
    auto item = std::make_unique<TAcctObjBalanceItem>();
    // Outside a load a new pair asks the book whether the account is a non-saving policy; a load
    // takes that from the row it reads.
    if (!Loading) {
        if (TLsQuery *query = GetQuery();
            query && query->OpenSQL(SqlFormat("select Assave from TBInsure where Acctid =%d", AcctID))) {
            if (!query->Eof())
                item->Counts = query->FieldByName("Assave")->AsBoolean();
            query->Close();
        }
    }
    TAcctObjBalanceItem *result = item.get();
    m_items.emplace(Key, std::move(item));
    return result;
}

TAcctObjBalanceItem *TAcctObjBalance::GetOrAddItem(int AcctID, int ObjectID)
{
    QString key;
    MakeKey(AcctID, ObjectID, key);
    const auto it = m_items.find(key);
    TAcctObjBalanceItem *item = it != m_items.end() ? it->second.get() : AddItem(key, AcctID);
    item->AcctID = AcctID;
    item->TransObjectID = ObjectID;
    return item;
}

bool TAcctObjBalance::DeleteItem(int AcctID, int ObjectID)
{
    if (!CacheSwitchOn())
        return false;
    QString key;
    MakeKey(AcctID, ObjectID, key);
    return m_items.erase(key) > 0;
}

TAcctObjBalanceItem *TAcctObjBalance::ChangeBalance(int AcctID, int ObjectID, TDateTime Date, double Amount,
                                                    double Cost)
{
    return Move(AcctID, ObjectID, Date, Amount, Cost, true);
}

TAcctObjBalanceItem *TAcctObjBalance::ChangeLineBalance(int AcctID, int ObjectID, TDateTime Date, double Amount,
                                                        double Cost)
{
    return Move(AcctID, ObjectID, Date, Amount, Cost, false);
}


void TAcctObjBalance::DropEmptyItem(TAcctObjBalanceItem *Item)
{
    const std::pair<int, int> pair{Item->AcctID, Item->TransObjectID};
    if (Item->Counts && Item->LastCost != 0)
        m_leftCosts[pair] = Item->LastCost;
    else
        m_leftCosts.erase(pair);
    DeleteItem(pair.first, pair.second);
}

void TAcctObjBalance::SetHoldingCost(int AcctID, int ObjectID, double Cost)
{
    if (!CacheSwitchOn())
        return;
    if (TAcctObjBalanceItem *item = FindItem(AcctID, ObjectID)) {
        item->LastCost = Cost;
        return;
    }
    const double cost = RoundToMoney(Cost);
    if (cost != 0)
        m_leftCosts[{AcctID, ObjectID}] = cost;
    else
        m_leftCosts.erase({AcctID, ObjectID});
}

TAcctObjBalanceItem *TAcctObjBalance::Move(int AcctID, int ObjectID, TDateTime Date, double Amount, double Cost,
                                           bool KeepNewItem)
{
    if (!CacheSwitchOn() || AcctID <= 0)
        return nullptr;
    try {
        // Today at 00:00: a time of day on today's date counts as later.
        const bool upToToday = Date <= ClockToday();
        TAcctObjBalanceItem *item = FindItem(AcctID, ObjectID);
        if (!item) {
            item = GetOrAddItem(AcctID, ObjectID);
            // The cost a pair that held nothing had left comes back with its holding.
            double left = 0;
            if (const auto it = m_leftCosts.find({AcctID, ObjectID}); it != m_leftCosts.end()) {
                left = it->second;
                m_leftCosts.erase(it);
            }
            item->LastSum = item->Counts ? RoundToMoney(Amount) : 0;
            item->CurrenctSum = item->Counts && upToToday ? RoundToMoney(Amount) : 0;
            item->LastCost = item->Counts ? RoundToMoney(left + Cost) : 0;
            // A line that leaves a new pair at 0 holds nothing: a load would not list the pair.
            if (!KeepNewItem && item->LastSum == 0 && item->CurrenctSum == 0) {
                DropEmptyItem(item);
                return nullptr;
            }
            return item;
        }
        if (item->Counts) {
            item->LastSum = RoundToMoney(item->LastSum + Amount);
            if (upToToday)
                item->CurrenctSum = RoundToMoney(item->CurrenctSum + Amount);
            item->LastCost = RoundToMoney(item->LastCost + Cost);
        } else {
            // A non-saving policy holds 0, as the load gives it.
            item->LastSum = item->CurrenctSum = item->LastCost = 0;
        }
        if (item->CurrenctSum == 0 && item->LastSum == 0) {
            DropEmptyItem(item);
            return nullptr;
        }
        return item;
    } catch (const std::exception &e) {
        // Called after the book has stored the change: the cache must not undo the caller's success.
        LogEntityError(e, QStringLiteral("TAcctObjBalance.ChangeBalance"));
        return FindItem(AcctID, ObjectID);
    }
}

void TAcctObjBalance::CopyItemsTo(TAcctObjBalanceItemList &List) const
{
    List.reserve(List.size() + qsizetype(m_items.size()));
    for (const auto &[key, item] : m_items)
        List.append({key, item.get()});
}

void TAcctObjBalance::SetObjectName(int ObjectID, const QString &AName)
{
    if (!CacheSwitchOn())
        return;
    for (const auto &entry : m_items)
        if (entry.second->TransObjectID == ObjectID)
            entry.second->TransName = AName;
}

// ------------------------------------------------------------------------------------------------
// Loading

void TAcctObjBalance::Refresh(jet::DataSet *Result)
{
    Clear();
    Loading = true;
    try {
        if (Result) {
            Load(*Result);
        } else if (TLsQuery *query = GetQuery(); query && !SQLText.isEmpty()) {
            TDateTime today = 0;
            if (WalkStandardLoad && IsAcctObjBalanceLoadSQL(SQLText, today)) {
                WalkLines(today);
            } else if (query->OpenSQL(SQLText, jet::FetchMode::ForwardOnly)) {
                Load(*query->GetADOQuery());
                query->Close();
            }
        }
    } catch (const std::exception &e) {
        // What a failing load leaves is no cache to trust: empty, every balance 0 until the next load.
        Clear();
        if (m_query)
            m_query->Close();
        LogEntityError(e, QStringLiteral("TAcctObjBalance.Refresh"));
    }
    Loading = false;
}

void TAcctObjBalance::Load(jet::DataSet &Result)
{
    jet::Field *acct = FieldOf(Result, AcctField);
    jet::Field *keyObj = FieldOf(Result, KeyObjField);
    jet::Field *lastSum = FieldOf(Result, LastSumField);
    jet::Field *name = FieldOf(Result, NameField);
    if ((!AcctField.isEmpty() && !acct) || !keyObj || !lastSum || (!NameField.isEmpty() && !name))
        return;
    jet::Field *currentSum = FieldOf(Result, CurrentSumField);
    jet::Field *obj = FieldOf(Result, ObjField);
    jet::Field *objName = FieldOf(Result, ObjNameField);
    jet::Field *currType = FieldOf(Result, CurrTypeField);
    jet::Field *currName = FieldOf(Result, CurrNameField);
    jet::Field *zero = Result.FindField(QStringLiteral("Zero"));
    jet::Field *lastCost = Result.FindField(QStringLiteral("LastCost"));

    // The stored names, read once per object on a query of the loop's own (Result may be the
    // cache's query): the name always comes from the object's row.
    std::unique_ptr<TLsQuery> nameQuery;
    if (CurrentConnection)
        nameQuery = std::make_unique<TLsQuery>();
    QHash<int, QString> objectNames;
    auto storedName = [&](int ObjectID) {
        const auto it = objectNames.constFind(ObjectID);
        if (it != objectNames.constEnd())
            return *it;
        QString stored;
        TStdTransObject::GetObjName(ObjectID, nameQuery.get(), stored);
        objectNames.insert(ObjectID, stored);
        return stored;
    };

    for (Result.First(); !Result.Eof(); Result.Next()) {
        const int acctID = acct ? acct->AsInteger() : -1;
        // A pair that holds nothing gives no item; the cost its lines leave is kept apart.
        if (MoneyOf(lastSum) == 0 && MoneyOf(currentSum) == 0 && MoneyOf(lastCost) != 0) {
            if (!(zero && zero->AsBoolean()))
                m_leftCosts[{acctID, keyObj->AsInteger()}] = MoneyOf(lastCost);
            continue;
        }
        TAcctObjBalanceItem *item = GetOrAddItem(acctID, keyObj->AsInteger());
        item->Counts = !(zero && zero->AsBoolean());
        item->LastSum = MoneyOf(lastSum);
        item->CurrenctSum = MoneyOf(currentSum);
        item->Name = TextOf(name);
        item->AcctID = acctID;
        item->TransObjectID = IntOf(obj);
        item->TransName = TextOf(objName);
        if (nameQuery)
            item->TransName = storedName(item->TransObjectID);
        item->CurrName = TextOf(currName);
        item->CurrType = IntOf(currType);
        item->LastCost = MoneyOf(lastCost);
    }
}

void TAcctObjBalance::WalkLines(TDateTime Today)
{
    // The accounts and the objects first, from two small selects, with the columns (and the
    // non-saving policy test) that the standard load joins to its sums.
    struct Acct
    {
        QString Name, CurrName;
        int CurrType = 0;
        bool Zero = false;
    };
    QHash<int, Acct> accounts;
    QHash<int, QString> objects;
    {
        TLsQuery side;
        if (side.OpenSQL(QStringLiteral(
                             "SELECT b.ID, b.CurrType, (Select chinesename from tbCurrency where id=b.currtype) AS currname, "
                             "b.Name, iif(isnull((select not AsSave from TBInsure where AcctID=b.ID)),false,"
                             "(select not AsSave from TBInsure where AcctID=b.ID)) as Zero FROM TBStdAcct AS b"),
                         jet::FetchMode::ForwardOnly)) {
            const jet::Field *id = side.FieldByName(u"ID");
            const jet::Field *currType = side.FieldByName(u"CurrType");
            const jet::Field *currName = side.FieldByName(u"currname");
            const jet::Field *name = side.FieldByName(u"Name");
            const jet::Field *zero = side.FieldByName(u"Zero");
            for (; !side.Eof(); side.Next())
                accounts.insert(id->AsInteger(), {name->AsString(), currName->AsString(), currType->AsInteger(), zero->AsBoolean()});
            side.Close();
        }
        if (side.OpenSQL(QStringLiteral("SELECT TransObjID, ObjName FROM TBStdTransObject"), jet::FetchMode::ForwardOnly)) {
            const jet::Field *id = side.FieldByName(u"TransObjID");
            const jet::Field *name = side.FieldByName(u"ObjName");
            for (; !side.Eof(); side.Next())
                objects.insert(id->AsInteger(), name->AsString());
            side.Close();
        }
    }

    // Every line of an account side with a header, in the file's order (the header found by its
    // key; the unary "+" keeps the line indexes out of the plan), summed per pair. The statement
    // hands out the stored columns as they are and the tests are made here, each as SQL would make
    // it on the stored value: the database's own expressions cost more per line than reading a
    // column. Each line is taken to ten-thousandths as its money column holds it, so the sums are
    // exact whatever the order, and a large book is read in parts side by side whose sums add up.
    // With a valid checkpoint of the lines' sums in the book (BalanceMark.h) only its sums and the
    // lines it does not cover are read; while one is made, the covered lines go to its sums alone,
    // which count into the pairs' once every part is read.
    struct Sums
    {
        qint64 All = 0, UpToToday = 0, Cost = 0;
    };
    using SumMap = std::unordered_map<quint64, Sums>;
    struct Part
    {
        SumMap Sums;
        balancemark::TCoveredSums Covered;
        balancemark::TCoveredCatSums CatCovered; // the same lines per category, for the income and expense pages
        bool Overflowed = false;
        QString Error; // empty when the part was read
    };
    const auto keyOf = [](qint64 Acct, qint64 Object) { return quint64(quint32(qint32(Acct))) << 32 | quint32(qint32(Object)); };
    // A sum beyond what a Currency holds stops at its end and is written to the error log: it never
    // wraps round to the other sign.
    const double today = std::trunc(Today);
    // Lines From <= ID < To of the table's order (Hint "") or of the date index, with Where added
    // (?3: Covered.LastDay); lines with ID <= Covered.LastLineID and dated up to Covered.LastDay go
    // to Out.Covered too.
    // A covered line's sums (or the checkpoint's sums of such lines) counted into the pair's:
    // each is dated before today, and the right's line of a warrant given up counts 0.
    const auto addCovered = [keyOf](SumMap &Into, qint64 Acct, qint64 Object, int Kind, qint64 Amount, qint64 Cost,
                                    bool &Overflowed) {
        Sums &sum = Into[keyOf(Acct, Object)];
        const qint64 counted = Kind == balancemark::GivenUpRightLine ? 0 : Amount;
        readparts::AddSaturating(sum.All, counted, Overflowed);
        readparts::AddSaturating(sum.UpToToday, counted, Overflowed);
        readparts::AddSaturating(sum.Cost, Cost, Overflowed);
    };
    // Lines From <= ID < To of the table's order (Hint "") or of the date index, with Where added
    // (?3: Covered.LastDay). Lines with ID <= Covered.LastLineID and dated up to Covered.LastDay go
    // to Out.Covered only, whose sums are counted into the pairs' when every part has been read.
    const auto walk = [today, keyOf](sqlite3 *Db, const char *Hint, const char *Where, readparts::TRange Range,
                                     const balancemark::TMark &Covered, Part &Out) {
        enum { Acct, Object, Amount, Cost, Date, ID, Type, Person, Category };
        const QByteArray sql = QByteArray("SELECT a.AcctID, a.TransObjectID, a.Amount, a.Cost, a.TransDate, a.ID, h.TransType, "
                                          "h.PersonID, a.CategoryID FROM TBStatement AS a ")
                               + Hint
                               + " CROSS JOIN TBTransaction AS h WHERE h.ID=a.TransID AND +a.AcctID<>-1 "
                                 "AND +a.TransObjectID IS NOT NULL AND a.ID>=?1 AND a.ID<?2"
                               + Where;
        sqlite3_stmt *lines = nullptr;
        TLineLookups lookups(Db);
        int rc = sqlite3_prepare_v2(Db, sql.constData(), int(sql.size()), &lines, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_int64(lines, 1, Range.From);
            sqlite3_bind_int64(lines, 2, Range.To);
            if (std::strstr(Where, "?3"))
                sqlite3_bind_double(lines, 3, Covered.LastDay);
            const bool makes = Covered.LastLineID >= 0;
            quint64 lastKey = ~quint64(0);
            Sums *last = nullptr;
            while ((rc = sqlite3_step(lines)) == SQLITE_ROW) {
                // A column whose storage class matters is taken as a value once, then asked for its
                // class and its number (a column call each would look the column up twice; each
                // connection here is used by one thread only, as those value calls need).
                sqlite3_value *acctValue = sqlite3_column_value(lines, Acct);
                sqlite3_value *objectValue = sqlite3_column_value(lines, Object);
                qint64 acct = 0, object = 0;
                if (sqlite3_value_type(acctValue) == SQLITE_INTEGER && sqlite3_value_type(objectValue) == SQLITE_INTEGER) {
                    acct = sqlite3_value_int64(acctValue);
                    object = sqlite3_value_int64(objectValue);
                } else if (!lookups.Numbers(lines, Acct, Object, acct, object)) {
                    continue; // an account that reads as -1, or a key that is no whole number
                }
                // A date compares as SQL compares it: NULL, text or bytes are never on or before a day.
                sqlite3_value *dateValue = sqlite3_column_value(lines, Date);
                const int dateType = sqlite3_value_type(dateValue);
                const bool dated = dateType == SQLITE_FLOAT || dateType == SQLITE_INTEGER;
                const double date = dated ? sqlite3_value_double(dateValue) : 0;
                sqlite3_value *typeValue = sqlite3_column_value(lines, Type);
                const int typeType = sqlite3_value_type(typeValue);
                const bool warrantGivenUp = typeType == SQLITE_INTEGER && sqlite3_value_int64(typeValue) == 65;
                const int kind = balancemark::LineKind(typeType == SQLITE_NULL, warrantGivenUp,
                                                       warrantGivenUp && lookups.CategoryIs23(sqlite3_column_int64(lines, ID)));
                const qint64 whole = Currency::fromDouble(sqlite3_column_double(lines, Amount)).raw;
                const qint64 cost = Currency::fromDouble(sqlite3_column_double(lines, Cost)).raw;
                if (makes && dated && date <= Covered.LastDay && sqlite3_column_int64(lines, ID) <= Covered.LastLineID) {
                    sqlite3_value *personValue = sqlite3_column_value(lines, Person);
                    const qint64 person = sqlite3_value_type(personValue) == SQLITE_NULL ? balancemark::NullPerson
                                                                                         : sqlite3_value_int64(personValue);
                    // The covered line's whole amount: the kind tells the given-up right apart.
                    Out.Covered.Add({int(acct), person, int(object), kind}, whole, cost, Out.Overflowed);
                    const int category = sqlite3_column_type(lines, Category) == SQLITE_NULL ? balancemark::NullCategory
                                                                                             : sqlite3_column_int(lines, Category);
                    const bool typeIsNumber = typeType == SQLITE_INTEGER || typeType == SQLITE_FLOAT;
                    const int catKind = balancemark::CatKind(typeType == SQLITE_NULL, typeIsNumber,
                                                             typeIsNumber ? sqlite3_value_double(typeValue) : 0);
                    Out.CatCovered.Add({int(acct), int(object), category, catKind}, whole, Out.Overflowed);
                    continue;
                }
                const quint64 key = keyOf(acct, object);
                if (key != lastKey) {
                    last = &Out.Sums[key];
                    lastKey = key;
                }
                // The right's line of a warrant given up counts 0.
                const qint64 amount = kind == balancemark::GivenUpRightLine ? 0 : whole;
                readparts::AddSaturating(last->All, amount, Out.Overflowed);
                if (dated && date <= today)
                    readparts::AddSaturating(last->UpToToday, amount, Out.Overflowed);
                readparts::AddSaturating(last->Cost, cost, Out.Overflowed);
            }
        }
        if (rc != SQLITE_DONE)
            Out.Error = QString::fromUtf8(sqlite3_errmsg(Db));
        sqlite3_finalize(lines);
    };
    // The checkpoint's sums as the lines they cover would give them: each is dated before today.
    const auto readCovered = [addCovered](sqlite3 *Db, Part &Out) {
        sqlite3_stmt *sums = nullptr;
        int rc = sqlite3_prepare_v2(Db, "SELECT AcctID, TransObjectID, Kind, Amount, Cost FROM TBBalanceSums", -1, &sums, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(sums)) == SQLITE_ROW)
                addCovered(Out.Sums, sqlite3_column_int64(sums, 0), sqlite3_column_int64(sums, 1), sqlite3_column_int(sums, 2),
                           sqlite3_column_int64(sums, 3), sqlite3_column_int64(sums, 4), Out.Overflowed);
        }
        if (rc != SQLITE_DONE)
            Out.Error = QString::fromUtf8(sqlite3_errmsg(Db));
        sqlite3_finalize(sums);
        return Out.Error.isEmpty();
    };

    sqlite3 *book = CurrentConnection->GetConnection()->handle();
    std::vector<Part> parts;
    balancemark::TMark none; // covers nothing
    balancemark::TMark making = none;
    bool made = false;
    if (!balancemark::Ignored()) {
        balancemark::TMark mark;
        if (MakeMark && balancemark::ReadMark(book, mark) && balancemark::WantsNew(book, mark, today)
            && !sqlite3_db_readonly(book, "main") && sqlite3_get_autocommit(book)) {
            // The checkpoint's own writes change no figure: a read started before them stays good.
            const qint64 before = sqlite3_total_changes64(book);
            QString error;
            if (!balancemark::Start(book, balancemark::CoverDay(today), making, error)) {
                making = none;
                TErrProcess::WriteLog(QStringLiteral("余额缓存：未能开始余额检查点：%1").arg(error));
            }
            balancelines::ExcuseOwnWrites(book, sqlite3_total_changes64(book) - before);
        } else {
            // The mark and every read of the checkpoint in one state of the book.
            const balancemark::TReadScope scope(book);
            if (scope.Ok() && balancemark::ReadMark(book, mark) && mark.Valid() && mark.LastDay <= today) {
                parts.assign(1, Part());
                const readparts::TRange older{std::numeric_limits<qint64>::min(), mark.LastLineID + 1};
                balancemark::TMark after = none; // the day the checkpoint ends, none of its lines
                after.LastDay = mark.LastDay;
                made = readCovered(book, parts[0]);
                if (made)
                    walk(book, "", "", {mark.LastLineID + 1, readparts::AllRows.To}, none, parts[0]);
                if (made && parts[0].Error.isEmpty())
                    walk(book, "INDEXED BY TBStatement_TransDate", " AND a.TransDate>?3", older, after, parts[0]);
                if (made && parts[0].Error.isEmpty())
                    walk(book, "INDEXED BY TBStatement_TransDate", " AND a.TransDate IS NULL", older, none, parts[0]);
                made = made && parts[0].Error.isEmpty();
                if (!made)
                    TErrProcess::WriteLog(QStringLiteral("余额缓存：未能读取余额检查点：%1").arg(parts[0].Error));
            }
        }
    }
    if (!made
        && !readparts::ReadWholeOrInParts(
            book, readparts::SplitLines(book), [&parts](size_t Parts) { parts.assign(Parts, Part()); },
            [&](sqlite3 *Db, const readparts::TRange &Range, size_t Index) {
                walk(Db, "", "", Range, making, parts[Index]);
                return parts[Index].Error.isEmpty();
            }))
        throw std::runtime_error(parts[0].Error.toStdString());
    bool overflowed = parts[0].Overflowed;
    SumMap sums = std::move(parts[0].Sums);
    balancemark::TSumMap covered;
    balancemark::TCatSumMap coveredByCategory;
    for (size_t i = 1; i < parts.size(); ++i) {
        overflowed = overflowed || parts[i].Overflowed;
        for (const auto &[key, part] : parts[i].Sums) {
            Sums &sum = sums[key];
            readparts::AddSaturating(sum.All, part.All, overflowed);
            readparts::AddSaturating(sum.UpToToday, part.UpToToday, overflowed);
            readparts::AddSaturating(sum.Cost, part.Cost, overflowed);
        }
    }
    for (const Part &part : parts) {
        part.Covered.AddTo(covered, overflowed);
        part.CatCovered.AddTo(coveredByCategory, overflowed);
    }
    for (const auto &[key, sum] : covered)
        addCovered(sums, std::get<0>(key), std::get<2>(key), std::get<3>(key), sum.Amount, sum.Cost, overflowed);
    if (making.LastLineID >= 0 && !overflowed) {
        const qint64 before = sqlite3_total_changes64(book);
        QString error;
        if (!balancemark::Finish(book, making, covered, coveredByCategory, error) && !error.isEmpty())
            TErrProcess::WriteLog(QStringLiteral("余额缓存：未能写入余额检查点：%1").arg(error));
        balancelines::ExcuseOwnWrites(book, sqlite3_total_changes64(book) - before);
    }

    if (overflowed)
        TErrProcess::WriteLog(QStringLiteral("余额缓存：账户余额超出了金额的范围"));
    for (const auto &[key, sum] : sums) {
        if (sum.All == 0 && sum.UpToToday == 0 && sum.Cost == 0)
            continue;
        const int acctID = qint32(quint32(key >> 32));
        const int objectID = qint32(quint32(key));
        const auto acct = accounts.constFind(acctID);
        const auto object = objects.constFind(objectID);
        // Lines of no account (counter-lines, -1 excepted above) or of no object are nobody's
        // holdings; a non-saving policy holds 0 and a pair at 0 is left out, the cost its lines
        // leave kept apart.
        if (acct == accounts.constEnd() || object == objects.constEnd() || acct->Zero)
            continue;
        if (sum.All == 0 && sum.UpToToday == 0) {
            m_leftCosts[{acctID, objectID}] = Currency::fromRaw(sum.Cost).toDouble();
            continue;
        }
        TAcctObjBalanceItem *item = GetOrAddItem(acctID, objectID);
        item->Counts = true;
        item->LastSum = Currency::fromRaw(sum.All).toDouble();
        item->CurrenctSum = Currency::fromRaw(sum.UpToToday).toDouble();
        item->LastCost = Currency::fromRaw(sum.Cost).toDouble();
        item->Name = acct->Name;
        item->CurrName = acct->CurrName;
        item->CurrType = acct->CurrType;
        item->TransName = *object;
    }
}

// ------------------------------------------------------------------------------------------------
// Balances

bool TAcctObjBalance::ReadAcctCurrType(int AcctID, int &CurrType)
{
    TLsQuery *query = GetQuery();
    if (!query || !query->OpenSQL(SqlFormat("select CurrType from TBStdAcct where ID=%d", AcctID)))
        return false;
    const bool found = !query->Eof();
    if (found)
        CurrType = query->FieldByName("CurrType")->AsInteger();
    query->Close();
    return found;
}

double TAcctObjBalance::GetAcctBalance(int AcctID, bool AllDates)
{
    const QString prefix = AcctPrefix(AcctID);
    const auto first = m_items.lower_bound(prefix);
    auto last = first;
    while (last != m_items.end() && last->first.startsWith(prefix))
        ++last;
    if (first == last)
        return 0;

    // The account's currency, read at most once for the items that do not know it yet.
    int acctCurrType = -1;
    double result = 0;
    TDealtPrices holdings; // a security or fund never priced counts at its latest deal
    try {
        for (auto it = last; it != first;) {
            --it;
            TAcctObjBalanceItem &item = *it->second;
            if (item.CurrType == 0) {
                if (acctCurrType < 0) {
                    acctCurrType = 0;
                    ReadAcctCurrType(AcctID, acctCurrType);
                }
                item.CurrType = acctCurrType;
            }
            result += holdings.UnitValue(item.TransObjectID, item.CurrType) * (AllDates ? item.LastSum : item.CurrenctSum);
        }
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TAcctObjBalance.GetAcctBalance"));
    }
    return result;
}

double TAcctObjBalance::ConvertAcctSum(int AcctID, int CurrType, double Sum)
{
    if (Sum == 0)
        return 0;
    const QString prefix = AcctPrefix(AcctID);
    for (auto it = m_items.lower_bound(prefix); it != m_items.end() && it->first.startsWith(prefix); ++it)
        if (it->second->CurrType > 0)
            return Sum * RateOf(it->second->CurrType, CurrType);
    double rate = 1;
    try {
        int acctCurrType = 0;
        if (ReadAcctCurrType(AcctID, acctCurrType))
            rate = RateOf(acctCurrType, CurrType);
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TAcctObjBalance.ConvertAcctSum"));
    }
    return Sum * rate;
}

// ------------------------------------------------------------------------------------------------
// The process-wide cache

QString AcctObjBalanceLoadSQL(TDateTime Today)
{
    // One pass over the lines: the sums over all dates and up to today side by side, grouped per
    // pair, then the account's and the object's own columns. Lines count when they belong to a
    // header and to an account (the world outside, -1, and counter-lines of accounts are no
    // holdings); the category-23 line of a warrant given up (kind 65) counts 0 in both quantities; a
    // non-saving insurance policy (Zero) holds 0; pairs whose sums are both 0 are left out (those
    // whose lines leave a cost are read for their left cost alone).
    // The pair is grouped by "+0" expressions on purpose: grouped by the bare columns, the database
    // walks the lines in the order of the account index and reads the file in random order; grouped
    // by expressions it reads the lines in file order and sorts the few sums, several times faster
    // on a large book.
    // The sums are taken back to money (CCur): the book's money columns add up exactly, the
    // database's binary fractions do not (0.1 + 0.2 - 0.3 is 5.6e-17), and a holding that has run
    // out must compare as 0 here, or the cache would keep an empty pair.
    return SqlFormat(
        "select * from (SELECT e.ObjectTypeID, F.TransObjectID, F.AcctID, b.AcctType, b.CurrType,"
        "iif(isnull((select not AsSave from TBInsure where AcctID=F.AcctID)),false,"
        "(select not AsSave from TBInsure where AcctID=F.AcctID)) as Zero,"
        "(Select chinesename from tbCurrency where id=b.currtype) AS currname, b.Name,"
        "iif(zero,0,F.AllSum) AS LastSum, iif(zero,0,F.AllCost) AS LastCost, iif(zero,0,F.TodaySum) AS CurrenctSum,"
        "e.ObjName AS transname "
        "FROM (SELECT a.TransObjectID+0 AS TransObjectID, a.AcctID+0 AS AcctID,"
        "CCur(Sum(%s)) AS AllSum,"
        "CCur(Sum(iif(a.TransDate<=#%s#, %s, 0))) AS TodaySum,"
        "CCur(Sum(a.Cost)) AS AllCost "
        "FROM TBTransaction AS h, TBStatement AS a WHERE h.ID=a.TransID and a.AcctID<>-1 "
        "GROUP BY a.TransObjectID+0, a.AcctID+0) AS F, TBStdAcct AS b, TbStdTransObject AS e "
        "WHERE F.AcctID=b.ID and F.TransObjectID=e.TransObjID) where CurrenctSum<>0 or LastSum<>0 or LastCost<>0",
        qUtf8Printable(CountedAmountSQL("a", "h")), qUtf8Printable(jetdate::formatDate(std::trunc(Today))),
        qUtf8Printable(CountedAmountSQL("a", "h")));
}

bool IsAcctObjBalanceLoadSQL(const QString &SQL, TDateTime &Today)
{
    // The text holds one date literal: the day it was made for. Made again for that day, a
    // standard load reads the same.
    const qsizetype open = SQL.indexOf(QLatin1Char('#'));
    const qsizetype close = open < 0 ? -1 : SQL.indexOf(QLatin1Char('#'), open + 1);
    TDateTime day = 0;
    if (close < 0 || !jetdate::parseDate(SQL.mid(open + 1, close - open - 1), day) || AcctObjBalanceLoadSQL(day) != SQL)
        return false;
    Today = day;
    return true;
}

QString CountedAmountSQL(const char *Line, const char *Header)
{
    return SqlFormat("iif(%s.TransType=65 and %s.CategoryID=23, 0, %s.Amount)", Header, Line, Line);
}

void ReloadAcctObjBalance()
{
    if (!AcctObjBalance)
        return;
    AcctObjBalance->SQLText = AcctObjBalanceLoadSQL(jetdate::today());
    AcctObjBalance->Refresh(nullptr);
}

void InitAcctObjBalance()
{
    const QString sql = AcctObjBalanceLoadSQL(jetdate::today());
    if (!AcctObjBalance)
        AcctObjBalance = new TAcctObjBalance;
    AcctObjBalance->SQLText = sql;
    // Only the open (and the load after an import) makes a checkpoint of the lines' sums.
    AcctObjBalance->MakeMark = true;
    AcctObjBalance->Refresh(nullptr);
    AcctObjBalance->MakeMark = false;

    // The accounts reach whichever cache is the open book's when they ask.
    TAcctBalanceCacheLink link;
    link.Refresh = [] {
        if (AcctObjBalance)
            AcctObjBalance->Refresh(nullptr);
    };
    link.GetAcctBalance = [](int AcctID, bool AllDates) {
        return AcctObjBalance ? AcctObjBalance->GetAcctBalance(AcctID, AllDates) : 0.0;
    };
    SetAcctBalanceCacheLink(std::move(link));
}

void FreeAcctObjBalance()
{
    SetAcctBalanceCacheLink({});
    delete AcctObjBalance;
    AcctObjBalance = nullptr;
}

void SetAcctObjBalanceSetting(const TBusiSetting *Setting) { balanceSetting() = Setting; }

void GetHeldObjectIDs(const QStringList &AcctIDs, QString &IDs)
{
    IDs = QStringLiteral("-1");
    if (AcctIDs.isEmpty())
        return;
    QString text = QStringLiteral("-2,");
    if (AcctObjBalance) {
        const QSet<QString> accounts(AcctIDs.cbegin(), AcctIDs.cend());
        QSet<int> seen;
        TAcctObjBalanceItemList items;
        AcctObjBalance->CopyItemsTo(items);
        for (const auto &[key, item] : items) {
            Q_UNUSED(item);
            if (!accounts.contains(QString::number(key.left(10).trimmed().toInt())))
                continue;
            const int object = key.mid(10, 10).trimmed().toInt();
            if (seen.contains(object))
                continue;
            seen.insert(object);
            text += QString::number(object) + QLatin1Char(',');
        }
    }
    IDs = text + QStringLiteral("-1");
}
