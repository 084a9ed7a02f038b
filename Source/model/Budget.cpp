/*
 * Stores budgets and their monthly lines in the book and reads them back, and provides the default
 * and the current budget. An insert and the reading back of its new ID run as one unit, and the
 * object takes over that ID only after the commit. The unit for a whole budget encloses the units
 * of the single saves, so an inner commit can still be undone; the IDs held by the objects are
 * then put back by hand. A line is identified by its budget and category, so storing the same pair
 * again updates the existing row.
 */
#include "Budget.h"

#include "Book.h"
#include "ErrProcess.h"
#include "JetConnection.h"
#include "tvUtils.h"

#include <cmath>
#include <memory>

namespace {

// The largest ID of Table, read back after an insert; false when it cannot be read.
bool ReadMaxID(TLsQuery *Query, const char *Table, int &ID)
{
    // Runs inside the caller's save unit, straight after the insert, and takes the new row to be
    // the one with the highest ID.
    if (!Query->OpenSQL(SqlFormat("select Max(ID) as MaxID from %s", Table)))
        return false;
    bool ok = false;
    if (Query->RecordCount() > 0) {
        jet::Field *field = Query->FieldByName("MaxID");
        // Max over an empty table still returns one row, holding null, so a row count above 0 does
        // not prove there is an ID. On null the caller's ID stays as it was.
        ok = field && !field->IsNull();
        if (ok)
            ID = field->AsInteger();
    }
    Query->Close();
    return ok;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// TBudget

TBudget::TBudget() = default;

void TBudget::Clear()
{
    TBaseObject::Clear();
    ID = 0;
    Name.clear();
    m_budgetWay = 1;
    BeginDate = jetdate::today();
    // Counted from BeginDate, not from a second reading of the clock, so both ends belong to the
    // same day: 2024-05-01 gives 2025-05-01.
    EndDate = jetdate::fromDate(jetdate::toDate(BeginDate).addYears(1));
    Description.clear();
    CurrTypeID = 0;
}

bool TBudget::Load(int AID)
{
    // The list belongs to the budget held before; loading does not fill it again, GetItemIDs does.
    ItemIDs.clear();
    try {
        if (!Query->OpenSQL(SqlFormat("select * from TBBudget Where ID=%d", AID)))
            return false;
        // Emptied before the row count is looked at, which is how a missing row ends as ID 0 with
        // a true result. When the query itself is refused, the method has already returned and
        // these fields keep their earlier values.
        ID = 0;
        Name.clear();
        Description.clear();
        m_budgetWay = 0;
        BeginDate = 0;
        EndDate = 0;
        CurrTypeID = 0;
        if (Query->RecordCount() > 0) {
            ID = Query->FieldByName("ID")->AsInteger();
            Name = Query->FieldByName("Name")->AsString();
            // The setter keeps only the low seven bits: 12 stays 12, while a stored 140 would
            // become 12.
            SetBudgetWay(Query->FieldByName("BudgetWay")->AsInteger());
            BeginDate = Query->FieldByName("Begindate")->AsDateTime();
            EndDate = Query->FieldByName("Enddate")->AsDateTime();
            Description = Query->FieldByName("Description")->AsString();
            CurrTypeID = Query->FieldByName("CurrTypeID")->AsInteger();
        }
        Query->Close();
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TBudget.Load"));
        return false;
    }
    Loaded = true;
    return true;
}

bool TBudget::Save()
{
    if (CurrTypeID <= 0)
        return false;
    // Trimmed before it is cut, so leading blanks do not use up the limit. Both texts change in
    // the object itself, even when the save fails later.
    Name = SafeCopy(Name.trimmed(), 1, NameLimit);
    Description = SafeCopy(Description, 1, DescriptionLimit);
    TDBConnect *connection = Query->GetConnection();
    if (!connection)
        return false;
    // The texts are the user's: bound as values, never written into the statement.
    const QString sql = ID > 0 ? QStringLiteral("UPDATE TBBudget SET Name=?1, Description=?2, CurrTypeID=?3, BeginDate=?4, "
                                                "EndDate=?5, BudgetWay=?6 WHERE ID=?7")
                               : QStringLiteral("INSERT INTO TBBudget (Name, Description, CurrTypeID, BeginDate, EndDate, "
                                                "BudgetWay) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    // Holds the ID apart from the object until the commit, so a failed save leaves a new budget at
    // ID 0 and the next attempt inserts again.
    int newID = ID;
    try {
        TSaveUnit unit(Query);
        if (!unit.Started())
            return false;
        try {
            jet::Statement st = connection->GetConnection()->prepare(sql);
            st.bindText(1, Name);
            st.bindText(2, Description);
            st.bindInt(3, CurrTypeID);
            // Drops the time of day: 45413.75 is stored as 45413. The object's own dates keep
            // their fraction.
            st.bindDouble(4, std::floor(BeginDate));
            st.bindDouble(5, std::floor(EndDate));
            st.bindInt(6, int(m_budgetWay));
            // Only the UPDATE text has a seventh parameter.
            if (ID > 0)
                st.bindInt(7, ID);
            st.run();
        } catch (const jet::EOleException &e) {
            LogEntityError(e, sql); // also keeps why the save was refused
            return false;
        }
        // Read before the commit, so an insert whose ID cannot be found out is undone with the
        // unit.
        if (ID <= 0 && !ReadMaxID(Query, "TBBudget", newID))
            return false;
        if (!unit.Commit())
            return false;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TBudget.Save"));
        return false;
    }
    ID = newID;
    Loaded = true;
    MarkBookChanged();
    return true;
}

bool TBudget::Delete()
{
    if (ID == 0)
        return false;
    ItemIDs.clear();
    try {
        TSaveUnit unit(Query);
        if (!unit.Started())
            return false;
        // The chain stops at the first failure, so the commit is reached only after both deletes
        // succeeded. The lines go first, while the budget row they refer to still exists.
        if (!Query->ExecSQL(SqlFormat("delete * from TBBudgetItem where BudgetID=%d", ID))
            || !Query->ExecSQL(SqlFormat("delete * from TBBudget where ID=%d", ID)) || !unit.Commit())
            return false;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TBudget.Delete"));
        return false;
    }
    ID = 0;
    return true;
}

// Updates or adds the given lines only: stored lines of this budget that are not in Items stay.
// Two items with the same category end up in one row, with the amounts of the later one. An empty
// list saves just the budget.
bool TBudget::SaveWithItems(const QList<TBudgetItem *> &Items)
{
    const int oldID = ID;
    // Kept in the order of Items, so the same index finds an item's old values when they are
    // restored.
    QList<std::pair<int, int>> oldItemIDs; // (ID, BudgetID) of each item
    for (const TBudgetItem *item : Items)
        oldItemIDs.append({item->ID, item->BudgetID});
    bool saved = false;
    try {
        TSaveUnit unit(Query);
        if (unit.Started() && Save()) {
            saved = true;
            for (TBudgetItem *item : Items) {
                // Set only now because a new budget gets its ID in Save above. For example, ID 0
                // becomes 7 and the lines are stored under 7; if the second line fails, the budget
                // returns to 0 and both items to their old IDs.
                item->BudgetID = ID;
                if (!item->Save()) {
                    saved = false;
                    break;
                }
            }
            // The outer commit is tried only when every line was saved; otherwise the unit ends
            // without it, taking the budget row along.
            saved = saved && unit.Commit();
        }
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TBudget.SaveWithItems"));
        saved = false;
    }
    if (!saved) {
        // The rows written before the failure were undone; so are the IDs they gave the objects.
        ID = oldID;
        for (qsizetype i = 0; i < Items.size(); ++i) {
            Items[i]->ID = oldItemIDs[i].first;
            Items[i]->BudgetID = oldItemIDs[i].second;
        }
    }
    return saved;
}

void TBudget::GetItemIDs(TIDList &IDs)
{
    // A refused query therefore gives an empty list, not the IDs of an earlier call. The caller's
    // list is replaced, not extended.
    ItemIDs.clear();
    if (Query->OpenSQL(SqlFormat("select * from  TBBudgetItem where BudgetID=%d", ID))) {
        for (; !Query->Eof(); Query->Next())
            ItemIDs.append(Query->FieldByName("ID")->AsInteger());
        Query->Close();
    }
    IDs = ItemIDs;
}

int TBudget::BudgetCount()
{
    QString count;
    Query->GetSQLValue(QStringLiteral("Select Count(*) as A from TBBudget"), QStringLiteral("A"), count);
    int value = 0;
    return TextToInt(count, value) ? value : 0;
}

// ------------------------------------------------------------------------------------------------
// TBudgetItem

void TBudgetItem::Clear()
{
    TBaseObject::Clear();
    categoryID = 0;
    CName.clear();
    ID = 0;
    Ctype = 2;
    BudgetID = 0;
    Sums.fill(Currency());
}

bool TBudgetItem::Load(int AID)
{
    // Reset first, so every failing path below leaves the line marked as not loaded.
    Loaded = false;
    // The join means a line whose category no longer exists is not found. Only two columns of the
    // category are selected, so the field ID read below is the line's own.
    if (!Query->OpenSQL(SqlFormat("select a.*,b.Ctype,b.cname from TBbudgetItem as a, TBcategory as b "
                                  "where a.Id=%d and a.categoryID=b.ID",
                                  AID)))
        return false;
    if (Query->RecordCount() <= 0) {
        Query->Close();
        return false;
    }
    try {
        categoryID = Query->FieldByName("categoryID")->AsInteger();
        CName = Query->FieldByName("cname")->AsString();
        ID = Query->FieldByName("ID")->AsInteger();
        BudgetID = Query->FieldByName("BudgetID")->AsInteger();
        Ctype = Query->FieldByName("Ctype")->AsInteger();
        for (int month = 1; month <= 12; ++month)
            Sum(month) = Query->FieldByName(QStringLiteral("Sum%1").arg(month))->AsCurrency();
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TBudgetItem.Load"));
        return false;
    }
    Query->Close();
    Loaded = true;
    return true;
}

bool TBudgetItem::Save()
{
    if (categoryID <= 0)
        return false;
    // Whole fen, the way the budget pages show them.
    QByteArray sums[12];
    // The texts stay in this array because the statements below use pointers into them. An amount
    // of 1.5 is written as 1.50; the object's own amounts are not rounded.
    for (int month = 1; month <= 12; ++month)
        sums[month - 1] = Sum(month).toString(2).toUtf8();
    int newID = ID;
    try {
        TSaveUnit unit(Query);
        if (!unit.Started())
            return false;
        // The row of this budget and category takes precedence over the object's ID: with ID 5 in
        // the object and row 12 holding the pair, row 12 is updated and row 5 is left alone. With
        // no such row, an object with an ID moves its own row to the new pair, and one with ID 0
        // inserts.
        if (!Query->OpenSQL(
                SqlFormat("Select ID from TBBudgetItem where BudgetID = %d and categoryID = %d", BudgetID, categoryID)))
            return false;
        if (Query->RecordCount() > 0)
            newID = Query->FieldByName("ID")->AsInteger();
        // The same query object runs the update or insert next, so the lookup is closed first.
        Query->Close();
        if (newID > 0) {
            if (!Query->ExecSQL(SqlFormat(
                    "Update TBBudgetItem set BudgetID=%d,categoryID=%d,Sum1=%s,Sum2=%s,Sum3=%s,Sum4=%s,Sum5=%s,Sum6=%s,"
                    "Sum7=%s,Sum8=%s,Sum9=%s,Sum10=%s,Sum11=%s,Sum12=%s where ID=%d",
                    BudgetID, categoryID, sums[0].constData(), sums[1].constData(), sums[2].constData(),
                    sums[3].constData(), sums[4].constData(), sums[5].constData(), sums[6].constData(),
                    sums[7].constData(), sums[8].constData(), sums[9].constData(), sums[10].constData(),
                    sums[11].constData(), newID)))
                return false;
        } else {
            if (!Query->ExecSQL(SqlFormat(
                    "insert into TBBudgetItem (BudgetID,categoryID,Sum1,Sum2,Sum3,Sum4,Sum5,Sum6,Sum7,Sum8,Sum9,Sum10,"
                    "Sum11,Sum12) values(%d,%d,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s)",
                    BudgetID, categoryID, sums[0].constData(), sums[1].constData(), sums[2].constData(),
                    sums[3].constData(), sums[4].constData(), sums[5].constData(), sums[6].constData(),
                    sums[7].constData(), sums[8].constData(), sums[9].constData(), sums[10].constData(),
                    sums[11].constData())))
                return false;
            if (!ReadMaxID(Query, "TBBudgetItem", newID))
                return false;
        }
        if (!unit.Commit())
            return false;
    } catch (const std::exception &e) {
        // The exception may have come while the lookup was still open.
        Query->Close();
        LogEntityError(e, QStringLiteral("TBudgetItem.Save"));
        return false;
    }
    ID = newID;
    MarkBookChanged();
    Loaded = true;
    return true;
}

// Unlike the budget's delete, ID 0 counts as success, since there is no stored line to remove. A
// single statement needs no save unit.
bool TBudgetItem::Delete()
{
    if (ID != 0) {
        try {
            if (!Query->ExecSQL(QStringLiteral("delete * from TBBudgetItem where ID=") + QString::number(ID)))
                return false;
        } catch (const std::exception &e) {
            LogEntityError(e, QStringLiteral("TBudgetItem.Delete"));
            return false;
        }
    }
    ID = 0;
    return true;
}

// ------------------------------------------------------------------------------------------------

void EnsureDefaultBudget()
{
    TBudget budget;
    if (budget.BudgetCount() > 0)
        return;
    // Owns the settings object made here when no shared one exists; it must live to the end of the
    // function because setting points into it.
    std::unique_ptr<TBusiSetting> own;
    TBusiSetting *setting = TheBusiSetting;
    if (!setting) {
        own = std::make_unique<TBusiSetting>();
        own->Load();
        setting = own.get();
    }
    budget.Name = QStringLiteral("我的预算");
    budget.Description = QStringLiteral("收支预算");
    // Without a base currency above 0 the save below refuses, and the book stays without a default
    // budget.
    budget.CurrTypeID = setting->GetBaseCurrency();
    budget.SetBudgetWay(1);
    // A budget that could not be stored is not made current: the setting would name no row.
    if (budget.Save())
        setting->SetCurrBudgetID(budget.ID);
}

int CurrentBudgetOrNone()
{
    // Exceptions end here as 0, so callers need no handling of their own.
    try {
        if (TheBusiSetting)
            return TheBusiSetting->GetCurrBudgetID();
        TBusiSetting setting;
        return setting.GetCurrBudgetID();
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, QStringLiteral("CurrentBudgetOrNone"));
        return 0;
    }
}
