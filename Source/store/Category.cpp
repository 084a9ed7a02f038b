/*
 * Reads, stores, counts and hides income and expense categories in TBCategory, and mirrors
 * successful changes into a process-wide in-memory dictionary when one is installed. A typical
 * change loads the row into the object, runs its statements inside a TSaveUnit, and touches the
 * dictionary only after the commit, so an undone change never reaches the drop-downs. Load
 * overwrites the object's own fields, which is why methods that visit both a child and its parent
 * copy what they need first. Both the dictionary pointer and the sort-mode source live in
 * function-local statics shared by their setters and getters.
 */
#include "Category.h"

#include "SettingUT.h"
#include "tvUtils.h"

#include <utility>

namespace {

// Returns a reference to the static pointer, so the setter assigns through it and the getter reads
// the same variable. It is null until a dictionary is installed, hence the null check at each use
// below.
TCategoryDicLink *&dicLink()
{
    static TCategoryDicLink *link = nullptr;
    return link;
}

std::function<int()> &sortModeSource()
{
    static std::function<int()> source;
    return source;
}

} // namespace

TCategoryDicLink::~TCategoryDicLink() = default;

void SetCategoryDicLink(TCategoryDicLink *Link) { dicLink() = Link; }

TCategoryDicLink *GetCategoryDicLink() { return dicLink(); }

void SetCategorySortModeSource(std::function<int()> Source) { sortModeSource() = std::move(Source); }

int CategorySortMode()
{
    // An empty std::function tests false, so setting an empty source falls back to the settings
    // object.
    if (sortModeSource())
        return sortModeSource()();
    return Settings ? Settings->CateSortMode() : 0;
}

QString CategoryNameExistsText() { return QStringLiteral("已有相同名称的收支项目存在，请重新输入收支项目名称！"); }

// ------------------------------------------------------------------------------------------------

TCategory::TCategory() { Clear(); }

void TCategory::Clear()
{
    TBaseObject::Clear();
    CName.clear();
    ID1 = 0;
    CType = 1;
    Freq = 0;
    mandatory = false;
    Description.clear();
    HideFlag = false;
}

// When no row is found the fields keep their former values, so a caller must check the result
// before using them.
bool TCategory::Load(int AID)
{
    try {
        if (!Query->OpenSQL(SqlFormat("select * from TBCategory where ID=%d", AID)))
            return false;
        if (Query->RecordCount() <= 0) {
            Query->Close();
            return false;
        }
        ID = Query->FieldByName("ID")->AsInteger();
        CName = Query->FieldByName("CName")->AsString();
        Description = Query->FieldByName("Description")->AsString();
        ID1 = Query->FieldByName("ID1")->AsInteger();
        CType = Query->FieldByName("CType")->AsInteger();
        Freq = Query->FieldByName("Freq")->AsInteger();
        mandatory = Query->FieldByName("mandatory")->AsBoolean();
        HideFlag = Query->FieldByName("HideFlag")->AsInteger() == 1;
        Query->Close();
        Loaded = true;
        return true;
    } catch (const std::exception &e) {
        // Closes the query on the failure path too, so the next operation does not start with it
        // open.
        Query->Close();
        LogEntityError(e, QStringLiteral("TCategory.Load"));
        return false;
    }
}

bool TCategory::Save()
{
    // Normalised before the duplicate check, so the name compared is exactly the name stored: "
    // Food " is checked and saved as "Food".
    CName = SafeCopy(CName.trimmed(), 1, NameLimit);
    Description = SafeCopy(Description, 1, DescriptionLimit);
    try {
        if (NameExists(CName)) {
            TErrProcess::WriteLog(CategoryNameExistsText() + QStringLiteral("（") + CName + QStringLiteral("）"));
            return false;
        }

        TSaveUnit unit(Query);
        if (!unit.Started())
            return false;
        const QString name = EscapeQuotes(CName);
        const QString desc = EscapeQuotes(Description);
        // The new ID and use count stay in locals until the commit; a failed save leaves ID, Freq
        // and CType of the object as they were.
        int rowID = ID;
        int freq = Freq;
        if (rowID > 0) {
            if (!Query->ExecSQL(SqlFormat("update TBCategory set ID1=%d,CName=\"%s\",CType=%d,Freq=%d,mandatory=%s,"
                                          "Description=\"%s\",HideFlag=%d where ID=%d",
                                          ID1, qUtf8Printable(name), CType, Freq, qUtf8Printable(BoolSql(mandatory)),
                                          qUtf8Printable(desc), HideFlag ? 1 : 0, rowID)))
                return false;
        } else {
            // A new category goes above its siblings: if their highest Freq is 7 it gets 8. With
            // no siblings there is no number to parse, highest stays 0 and it gets 1.
            if (freq < 1) {
                QString most;
                Query->GetSQLValue(SqlFormat("select Max(Freq) as MFreq from TBCategory where ID1=%d", ID1),
                                   QStringLiteral("MFreq"), most);
                int highest = 0;
                if (!TextToInt(most, highest))
                    highest = 0;
                freq = highest + 1;
            }
            if (!Query->ExecSQL(SqlFormat("insert into TBCategory(ID1,CName,CType,Freq,mandatory,Description,HideFlag) "
                                          "values(%d,\"%s\",%d,%d,%s,\"%s\",%d)",
                                          ID1, qUtf8Printable(name), CType, freq, qUtf8Printable(BoolSql(mandatory)),
                                          qUtf8Printable(desc), HideFlag ? 1 : 0)))
                return false;
            // The insert does not report its key, so the highest ID is read back inside the same
            // unit. Without it neither the type update below nor the object could refer to the new
            // row.
            QString newID;
            Query->GetSQLValue(QStringLiteral("select max(id) as Mid from TBCategory"), QStringLiteral("MID"), newID);
            if (!TextToInt(newID, rowID))
                return false;
        }

        // The category and every child of its top category take the top category's type.
        const int top = ID1 > 0 ? ID1 : rowID;
        int type = CType;
        QString topType;
        Query->GetSQLValue(QStringLiteral("select CType from TBCategory where ID=") + QString::number(top),
                           QStringLiteral("CType"), topType);
        // For a child, the row just written is itself among the rows with ID1=top, so this one
        // update corrects it as well: a child saved with type 1 under a top category of type 2
        // ends as 2. For a top category the type read is its own new one, which is passed down to
        // its children.
        if (TextToInt(topType, type)) {
            if (!Query->ExecSQL(SqlFormat("update TBCategory set CType=%d where ID1=%d", type, top)))
                return false;
        } else {
            type = CType; // no such top category: the row keeps its own type
        }

        if (!unit.Commit())
            return false;
        // Must come before ID is assigned, since an ID of 0 or less is what marks the row as newly
        // inserted.
        if (ID <= 0)
            Loaded = true;
        ID = rowID;
        Freq = freq;
        CType = type;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TCategory.Save"));
        return false;
    }

    // Stored: what follows only mirrors it.
    try {
        // Has its own try block because the book is already committed: a failing dictionary is
        // logged, but the save still returns true and the change counter still moves.
        UpdateDictionary();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TCategory.Save"));
    }
    MarkBookChanged();
    return true;
}

// Builds the entry from the object's fields, so Save calls it only after ID, Freq and CType have
// their final values. An expense child named Lunch becomes "  Lunch,支  出`$00426CC4".
void TCategory::UpdateDictionary()
{
    TCategoryDicLink *link = GetCategoryDicLink();
    if (!link || (CType != 1 && CType != 2))
        return;
    const bool child = ID1 > 0;
    QString text = (child ? QStringLiteral("  ") : QString()) + CName + QLatin1Char(',');
    text += CType == 1 ? QStringLiteral("收  入`$003E7749") : QStringLiteral("支  出`$00426CC4");
    // A top category passes its own count as the parent count; a child's is read from the book,
    // with 0 if it cannot be read.
    int parentFreq = Freq;
    if (child) {
        QString value;
        Query->GetSQLValue(SqlFormat("select Freq from TBCategory where ID=%d", ID1), QStringLiteral("Freq"), value);
        if (!TextToInt(value, parentFreq))
            parentFreq = 0;
    }
    link->AddCategory(text, ID, Freq, parentFreq, ID1, HideFlag ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TCategory::Delete()
{
    if (!Loaded || ID == 0)
        return false;
    if (!Query->ExecSQL(SqlFormat("Delete from TBCategory where ID=%d", ID)))
        return false;
    if (TCategoryDicLink *link = GetCategoryDicLink())
        link->RemoveItem(ID);
    MarkBookChanged();
    return true;
}

bool TCategory::HasSubCategories(int AID)
{
    return Query->HasRecords(SqlFormat("select * from TBCategory where ID1=%d", AID == 0 ? ID : AID));
}

bool TCategory::NameExists(const QString &Name)
{
    // The object's own row is excluded, so saving a category again under its unchanged name is not
    // refused.
    return Query->HasRecords(SqlFormat("select * from TBCategory where CName=\"%s\" and ID<>%d",
                                       qUtf8Printable(EscapeQuotes(Name)), ID));
}

bool TCategory::IsSysCategory(int AID) const { return (AID == 0 ? ID : AID) < 100; }

bool TCategory::IsUsed(int AID)
{
    // Every table that names a category: recorded, settled and planned transactions and their lines,
    // and budget lines. A check that cannot be made counts as a use.
    static const char *const tables[] = {"TBStatement",      "TBTransaction",   "TBOldStatement", "TBOldTransaction",
                                         "TBPlanStatement", "TBPlanTransaction", "TBBudgetItem"};
    const int id = AID == 0 ? ID : AID;
    for (const char *table : tables) {
        QString n;
        Query->GetSQLValue(SqlFormat("select count(*) as n from %s where CategoryID=%d", table, id),
                           QStringLiteral("n"), n);
        // An empty answer means the count could not be obtained.
        if (n.isEmpty() || n.toInt() > 0)
            return true;
    }
    return false;
}

// Writes the book only. IncFreq relies on this to hold back the dictionary until its unit is
// committed.
bool TCategory::WriteFreq(int AID, int AFreq)
{
    return Query->ExecSQL(SqlFormat("update TBCategory set Freq=%d where ID=%d", AFreq, AID));
}

bool TCategory::SetFreq(int AID, int AFreq)
{
    if (!WriteFreq(AID, AFreq))
        return false;
    if (TCategoryDicLink *link = GetCategoryDicLink())
        link->SetFreq(AID, AFreq);
    return true;
}

bool TCategory::IncFreq(int AID, bool WithParent)
{
    if (CategorySortMode() == 1)
        return false;
    if (!Load(AID))
        return false;
    // Copied now because loading the parent below replaces ID, Freq and ID1.
    const int childID = ID;
    const int childFreq = Freq + 1;
    const int parentID = ID1;
    const bool withParent = WithParent && parentID > 0;
    int parentFreq = 0;
    try {
        // The child and its parent count together or not at all.
        TSaveUnit unit(Query);
        // Each early return from here to the commit leaves the unit's scope and undoes what was
        // written. With counts of 4 for the child and 9 for the parent, the book ends with 5 and
        // 10, or still 4 and 9.
        if (!unit.Started() || !WriteFreq(childID, childFreq))
            return false;
        if (withParent) {
            if (!Load(parentID))
                return false;
            parentFreq = Freq + 1;
            if (!WriteFreq(parentID, parentFreq))
                return false;
        }
        if (!unit.Commit())
            return false;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TCategory.IncFreq"));
        return false;
    }
    // The object holds the row loaded last, still with its old count; this brings it level with
    // the book.
    Freq = withParent ? parentFreq : childFreq;
    if (TCategoryDicLink *link = GetCategoryDicLink()) {
        link->SetFreq(childID, childFreq);
        if (withParent)
            link->SetFreq(parentID, parentFreq);
    }
    return true;
}

// Needed because units nest: IncFreq may have updated the dictionary after its own commit, and an
// enclosing unit can still be rolled back.
bool TCategory::RecallFreq(int AID)
{
    if (!Load(AID))
        return false;
    TCategoryDicLink *link = GetCategoryDicLink();
    if (!link)
        return true;
    // Kept before the parent is loaded, as that load overwrites ID1.
    const int parentID = ID1;
    link->SetFreq(AID, Freq);
    if (parentID > 0 && Load(parentID))
        link->SetFreq(parentID, Freq);
    return true;
}

bool TCategory::ToggleHidden(int AID)
{
    if (!Load(AID))
        return false;
    const int flag = HideFlag ? 0 : 1;
    try {
        TSaveUnit unit(Query);
        if (!unit.Started())
            return false;
        if (!Query->ExecSQL(SqlFormat("update TBCategory set HideFlag=%d where ID=%d", flag, ID)))
            return false;
        // A top category passes its new flag to all its children, replacing whatever each had.
        if (ID1 <= 0) {
            if (!Query->ExecSQL(SqlFormat("update TBCategory set HideFlag=%d where ID1=%d", flag, ID)))
                return false;
        } else if (flag == 0) {
            // A shown child needs a visible parent, so the parent is shown too. Hiding a child
            // leaves the parent alone.
            if (!Query->ExecSQL(SqlFormat("update TBCategory set HideFlag=%d where ID=%d", 0, ID1)))
                return false;
        }
        if (!unit.Commit())
            return false;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TCategory.ToggleHidden"));
        return false;
    }
    HideFlag = flag == 1;
    if (TCategoryDicLink *link = GetCategoryDicLink())
        link->ToggleHidden(ID);
    return true;
}
