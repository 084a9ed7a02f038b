/*
 * Holds in-memory lists of names with IDs and filter attributes for categories, accounts, persons
 * and transaction objects, from which pick lists are filled. Each Load turns query rows into
 * entries through the table's own add method, and the fill functions copy the entries that Accept
 * lets through into a control or string list. TDicTableList owns the four tables: categories load
 * in their constructor, the others when their getter is first called. The setting behind
 * EditsEnabled gates adding in loads as well as later edits, so it must be in place before a table
 * loads. Stored category changes arrive later through the category link.
 */
#include "DicTable.h"

#include "BusinessUT.h"
#include "DicList.h"
#include "LsDropDownList.h"

#include "Gbk.h"

#include <cstring>
#include <utility>

// Owned by RebuildDicTables and FreeDicTables; null before the first build, after a free and while
// a new list is being built.
TDicTableList *DicTables = nullptr;

namespace {

// Returns a reference to the pointer itself, so the setter can assign through it. The setting is
// not owned and must outlive its use here.
const TBusiSetting *&busiSetting()
{
    static const TBusiSetting *setting = nullptr;
    return setting;
}

// As a function-local static it exists from the first call on, whatever order other static objects
// are initialised in.
TDicBalanceCacheLink &balanceLink()
{
    static TDicBalanceCacheLink link;
    return link;
}

// Sort finds an entry's group by searching its Name for these two texts, so the two inner blanks
// must match the names' text exactly.
const QString IncomeText = QStringLiteral("收  入");
const QString ExpenseText = QStringLiteral("支  出");
// Both tags start with the backtick at which DicBareName and DicDisplayText cut, so they stay in
// the stored Name but drop out of bare and display texts.
const QString IncomeTag = QStringLiteral("`$003E7749");
const QString ExpenseTag = QStringLiteral("`$00426CC4");

// Characters up to the blank count as blanks at the ends of a name.
QString trimBlanks(const QString &Text)
{
    int from = 0;
    int to = int(Text.size());
    // Character 4 counts as a blank here too. A name that starts with it therefore loses it,
    // instead of being cut to nothing by DicBareName later.
    while (from < to && Text.at(from).unicode() <= 0x20)
        ++from;
    // The test against from stops the walk on an all-blank text, which then yields an empty
    // string.
    while (to > from && Text.at(to - 1).unicode() <= 0x20)
        --to;
    return Text.mid(from, to - from);
}

void cutAt(QString &Text, QChar Ch)
{
    const int i = int(Text.indexOf(Ch));
    if (i >= 0)
        Text.truncate(i);
}

// The decimal number with "0" in front up to ten characters.
QByteArray zeroPad(qint64 Value)
{
    QByteArray text = QByteArray::number(Value);
    // Equal width makes byte order agree with number order for values from 0 up: 7 becomes
    // "0000000007" and sorts below "0000000012". Longer numbers pass unpadded.
    if (text.size() < 10)
        text.prepend(QByteArray(10 - text.size(), '0'));
    return text;
}

// The sort key of a category entry (which has its use counts).
QByteArray categoryKey(const ADicRec &Rec)
{
    // Extra is dereferenced unchecked, so callers test it first.
    const TCategoryFreq &f = *Rec.Extra;
    // Places children directly behind their parent in descending order. Top category 5 gets
    // 99999950, its children 99999949, and top category 6 gets 99999940; the factor 10 leaves the
    // gap that the children's value falls into.
    const qint64 b = f.FatherID <= 0 ? 100000000LL - 10LL * Rec.ID : 99999999LL - 10LL * f.FatherID;
    // PFreq leads, so a parent and its children stay together only while they carry the same
    // PFreq. Freq and then the GBK bytes of the name order the children of one parent.
    return zeroPad(f.PFreq) + zeroPad(b) + zeroPad(f.Freq) + gbk::encode(Rec.Name);
}

// Byte strings compared as unsigned bytes.
bool greaterBytes(const QByteArray &A, const QByteArray &B)
{
    const qsizetype n = qMin(A.size(), B.size());
    const int c = n > 0 ? std::memcmp(A.constData(), B.constData(), size_t(n)) : 0;
    if (c != 0)
        return c > 0;
    // With an equal common part the longer string is greater, and equal strings give false; Sort
    // relies on the latter to place the later of two equal keys first.
    return A.size() > B.size();
}

// Runs one query and hands every row to Row; a failing query or field is logged and ends the walk.
template <typename RowFn>
void walkRows(const QString &SQL, const char *Where, RowFn Row)
{
    // Each walk has a query of its own, so Row may run other queries without disturbing the
    // current row.
    TLsQuery query;
    try {
        if (!query.OpenSQL(SQL))
            return;
        // Rows handed over before a failure are not taken back: the caller keeps what Row has
        // already stored.
        for (; !query.Eof(); query.Next())
            Row(query);
        query.Close();
    } catch (const std::exception &e) {
        query.Close();
        LogEntityError(e, QLatin1String(Where));
    }
}

QString fieldText(TLsQuery &Query, const char *Name) { return Query.FieldByName(QLatin1String(Name))->AsString(); }
int fieldInt(TLsQuery &Query, const char *Name) { return Query.FieldByName(QLatin1String(Name))->AsInteger(); }

} // namespace

// ------------------------------------------------------------------------------------------------
// Entry texts

QString DicBareName(const QString &Text, bool NoBlanks)
{
    // Blanks are trimmed before the cuts, so one standing in front of the comma survives unless
    // NoBlanks is set: "Cash ,1" gives "Cash " without it and "Cash" with it.
    QString name = trimBlanks(Text);
    cutAt(name, QLatin1Char('`'));
    cutAt(name, QLatin1Char(','));
    if (NoBlanks) {
        // Here the part after character 4 is kept and joined on. For "600", character 4, "AB C"
        // the result is "600ABC", while the other branch gives "600".
        name.remove(QLatin1Char(' '));
        name.remove(QChar(4));
    } else {
        cutAt(name, QChar(4));
    }
    return name;
}

QString DicDisplayText(const QString &Text)
{
    QString text = Text;
    // The tag goes first, so a comma inside it is never taken for the separator.
    cutAt(text, QLatin1Char('`'));
    const int comma = int(text.indexOf(QLatin1Char(',')));
    // Only the first comma is replaced: "Food,A,B" becomes "Food | A,B".
    if (comma >= 0)
        text.replace(comma, 1, QStringLiteral(" | "));
    return text;
}

// ------------------------------------------------------------------------------------------------
// Process-wide links

void SetDicBusiSetting(const TBusiSetting *Setting) { busiSetting() = Setting; }

// Replaces the whole link, so a function left unset in the new one is unset from then on.
// AddTypedItem tests SetObjectName before each call.
void SetDicBalanceCacheLink(TDicBalanceCacheLink Link) { balanceLink() = std::move(Link); }

const TDicBalanceCacheLink &GetDicBalanceCacheLink() { return balanceLink(); }

// ------------------------------------------------------------------------------------------------
// TDicTable

TDicTable::TDicTable() = default;

TDicTable::~TDicTable() = default;

// Without a setting, edits are allowed. When the setting turns them off, loads add nothing either,
// because they go through the same add methods.
bool TDicTable::EditsEnabled()
{
    const TBusiSetting *setting = busiSetting();
    return !setting || setting->UseBalanceCache;
}

// Does not look for an entry with the same ID; callers remove the old one first where that
// matters. The returned reference stays valid while the vector grows or is sorted, since entries
// are held by pointer, and ends when the entry is deleted.
ADicRec &TDicTable::Append(const QString &Name, int ID)
{
    auto rec = std::make_unique<ADicRec>();
    rec->Name = Name;
    rec->ID = ID;
    // These defaults let tables that never set the flags pass a filter asking for Flag1 1 and
    // Flag2 0.
    rec->Attr.Flag1 = 1;
    rec->Attr.Flag2 = 0;
    m_items.push_back(std::move(rec));
    return *m_items.back();
}

void TDicTable::AddItem(const QString &Name, int ID, const QString &Code1) { AddTypedItem(Name, ID, Code1, QString()); }

void TDicTable::AddTypedItem(const QString &Name, int ID, const QString &Code1, const QString &Code2)
{
    if (!EditsEnabled())
        return;
    // A replaced entry moves to the end of the list. While Loading is set nothing is removed,
    // which saves a search per row but requires that the load starts on an empty list and brings
    // each ID once.
    RemoveItem(ID);
    ADicRec &rec = Append(Name, ID);
    rec.Attr.Code1 = Code1;
    rec.Attr.Code2 = Code2;
    // Also runs during a load, so the balance cache link receives the name of every object loaded,
    // without tag and with " | " for the comma.
    if (ObjectIDs && balanceLink().SetObjectName)
        balanceLink().SetObjectName(ID, DicDisplayText(Name));
}

void TDicTable::RemoveItem(int ID)
{
    if (Loading || !EditsEnabled())
        return;
    const int i = IndexOfID(ID);
    if (i >= 0)
        DeleteAt(i);
}

QString TDicTable::GetItemName(int ID, bool NoBlanks) const
{
    const int i = IndexOfID(ID);
    return i < 0 ? QString() : DicBareName(m_items[size_t(i)]->Name, NoBlanks);
}

ADicRec &TDicTable::GetItem(int Index)
{
    // All access by index passes this check, so a bad index raises ELsError instead of reading
    // outside the vector.
    if (Index < 0 || Index >= GetCount())
        throw ELsError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return *m_items[size_t(Index)];
}

const ADicRec &TDicTable::GetItem(int Index) const { return const_cast<TDicTable *>(this)->GetItem(Index); }

// Linear search that returns the first match, or -1 when the ID is unknown.
int TDicTable::IndexOfID(int ID) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->ID == ID)
            return int(i);
    return -1;
}

bool TDicTable::AcceptBase(int Index) const
{
    // Read before FilterOn is tested, so a bad index throws even with the filter off.
    const TIndex &a = GetItem(Index).Attr;
    if (!FilterOn)
        return true;
    // Only 0 and 1 are demands on a flag; any other filter value means the flag does not matter.
    if ((Filter.Flag1 == 0 || Filter.Flag1 == 1) && Filter.Flag1 != a.Flag1)
        return false;
    if ((Filter.Flag2 == 0 || Filter.Flag2 == 1) && Filter.Flag2 != a.Flag2)
        return false;
    const QChar comma = QLatin1Char(',');
    // Filter lists need a comma at both ends, as in ",1,3,". Code "1" is looked up as ",1," and
    // found, while "11" or an empty code is not.
    if (!Filter.Code1.isEmpty() && !Filter.Code1.contains(comma + a.Code1 + comma))
        return false;
    // The kinds stand in for the Code2 list in this test only.
    QString types;
    // Kinds takes precedence over Filter.Code2. Kinds 2 and 5 give ",2,5,"; a nonzero set with
    // none of 1 to 15 leaves just ",", which no entry matches.
    if (Filter.Kinds != 0) {
        types = comma;
        for (int k = 1; k <= 15; ++k)
            if (InKindSet(Filter.Kinds, k))
                types += QString::number(k) + comma;
    } else {
        types = Filter.Code2;
    }
    if (!types.isEmpty() && !types.contains(comma + a.Code2 + comma))
        return false;
    return true;
}

bool TDicTable::Accept(int Index) const { return AcceptBase(Index); }

void TDicTable::Clear() { m_items.clear(); }

void TDicTable::DeleteAt(int Index)
{
    GetItem(Index); // the index check
    m_items.erase(m_items.begin() + Index);
}

// ------------------------------------------------------------------------------------------------
// TCategoryDicTable

TCategoryDicTable::TCategoryDicTable() { Load(); }

// The entry with ID -1 is never offered, whatever the filter says.
bool TCategoryDicTable::Accept(int Index) const { return AcceptBase(Index) && GetItem(Index).ID != -1; }

void TCategoryDicTable::AddCategory(const QString &Name, int ID, int Freq, int PFreq, int FatherID,
                                    const QString &HideFlag)
{
    if (!EditsEnabled())
        return;
    // Skipped during Load, where Loaded is still false: the rows bring their own PFreq and kind,
    // and a scan for children per row would be wasted.
    if (Loaded && FatherID <= 0)
        PassOnToChildren(ID, Name, PFreq);
    RemoveItem(ID);
    ADicRec &rec = Append(Name, ID);
    rec.Attr.Code1 = HideFlag;
    rec.Extra = std::make_unique<TCategoryFreq>(TCategoryFreq{PFreq, Freq, FatherID, ID});
    // Load switches Sorted off, so this sort runs only for single changes afterwards.
    if (Sorted)
        Sort();
}

void TCategoryDicTable::PassOnToChildren(int ID, const QString &Name, int PFreq)
{
    // The book gives a top category's children its use count and its kind, so the children's
    // entries take both too: they would otherwise be sorted away from their parent, or show the
    // kind it had before.
    const int comma = int(Name.lastIndexOf(QLatin1Char(',')));
    // The kind keeps its leading comma, so "Food,X" yields ",X" and a child "Meals,Y" becomes
    // "Meals,X". Using the last comma spares commas within the name itself.
    const QString kind = comma >= 0 ? Name.mid(comma) : QString();
    for (auto &e : m_items) {
        if (!e->Extra || e->Extra->FatherID != ID)
            continue;
        e->Extra->PFreq = PFreq;
        const int childComma = int(e->Name.lastIndexOf(QLatin1Char(',')));
        if (!kind.isEmpty() && childComma >= 0)
            e->Name = e->Name.left(childComma) + kind;
    }
}

void TCategoryDicTable::ToggleHidden(int ID)
{
    const int i = IndexOfID(ID);
    if (i < 0)
        return;
    ADicRec &rec = GetItem(i);
    // "0" means shown. Any other value counts as hidden and turns into "0". No new sort is needed,
    // because the flag is not part of the sort key.
    const bool wasShown = rec.Attr.Code1 == QLatin1String("0");
    const QString now = wasShown ? QStringLiteral("1") : QStringLiteral("0");
    rec.Attr.Code1 = now;
    if (!rec.Extra)
        return;
    // A top category takes all its children along in both directions, whatever their own flags
    // were.
    if (rec.Extra->FatherID <= 0) {
        for (auto &e : m_items)
            if (e->Extra && e->Extra->FatherID == ID)
                e->Attr.Code1 = now;
    } else if (!wasShown) {
        // Showing a child also shows its parent, so that it does not appear under a hidden one.
        // Hiding a child leaves the parent alone.
        const int parent = IndexOfID(rec.Extra->FatherID);
        if (parent >= 0)
            GetItem(parent).Attr.Code1 = QStringLiteral("0");
    }
}

void TCategoryDicTable::SetFreq(int ID, int Freq)
{
    const int i = IndexOfID(ID);
    if (i < 0)
        return;
    ADicRec &rec = GetItem(i);
    if (!rec.Extra)
        return;
    // A top category's own count doubles as the PFreq of its whole family. Changing it for the
    // parent alone would sort the children away from it. For a child only Freq changes.
    if (rec.Extra->FatherID <= 0) {
        rec.Extra->PFreq = Freq;
        for (auto &e : m_items)
            if (e->Extra && e->Extra->FatherID == ID)
                e->Extra->PFreq = Freq;
    }
    rec.Extra->Freq = Freq;
    Sort();
}

void TCategoryDicTable::Load()
{
    // Holds back the sort in AddCategory, which would otherwise run once per row.
    SetSorted(false);
    TDicList list;
    try {
        if (list.OpenCategoryDic()) {
            TLsQuery &q = *list.Query;
            for (; !q.Eof(); q.Next())
                AddCategory(fieldText(q, "CCName"), fieldInt(q, "CateID"), fieldInt(q, "Freq"), fieldInt(q, "PFreq"),
                            fieldInt(q, "fatherID"), QString::number(fieldInt(q, "HideFlag")));
            q.Close();
        }
    } catch (const std::exception &e) {
        list.Query->Close();
        LogEntityError(e, QStringLiteral("TCategoryDicTable.Load"));
    }
    // Set after the rows, because AddCategory reads it to tell a load from a later change. It is
    // set after a failure too, so the getter does not load again.
    Loaded = true;
    SetSorted(true);
}

void TCategoryDicTable::SetSorted(bool Value)
{
    Sorted = Value;
    if (Sorted)
        Sort();
}

int CompareCategoryEntries(const ADicRec &A, const ADicRec &B)
{
    if (!A.Extra || !B.Extra)
        return 0;
    // Equal keys give -1 in either argument order, so this is not a strict ordering fit for
    // std::sort.
    return greaterBytes(categoryKey(A), categoryKey(B)) ? 1 : -1;
}

void TCategoryDicTable::Sort()
{
    // Each entry, in the present order, goes before the first one whose key is not greater than
    // its own: descending keys, the later of two equal keys first. An entry without use counts
    // compares as "not greater" with any other (CompareCategoryEntries 0).
    struct Keyed
    {
        QByteArray key;
        std::unique_ptr<ADicRec> rec;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_items.size());
    for (auto &rec : m_items) {
        // Braced initialisers are evaluated left to right, so the key is built before rec is moved
        // away; swapping the members would read a null pointer. Storing the key also avoids
        // encoding names again on every comparison.
        Keyed k{rec->Extra ? categoryKey(*rec) : QByteArray(), std::move(rec)};
        auto at = keyed.begin();
        // With keys 9 and 5 in place, 7 passes 9 and lands before 5, and a second 5 lands before
        // the first. An entry without Extra halts the walk, or goes to the very front if it is the
        // one being inserted.
        while (at != keyed.end() && at->rec->Extra && k.rec->Extra && greaterBytes(at->key, k.key))
            ++at;
        keyed.insert(at, std::move(k));
    }
    std::vector<std::unique_ptr<ADicRec>> sorted;
    sorted.reserve(keyed.size());
    for (Keyed &k : keyed)
        sorted.push_back(std::move(k.rec));
    // Expense categories first, then income. An entry of neither kind (never loaded, only added by
    // hand) keeps its place after them rather than being lost.
    std::vector<std::unique_ptr<ADicRec>> expense, income, other;
    // Each group keeps the order just made. Expense is tested first, so a name containing both
    // texts counts as expense.
    for (auto &rec : sorted) {
        if (rec->Name.contains(ExpenseText))
            expense.push_back(std::move(rec));
        else if (rec->Name.contains(IncomeText))
            income.push_back(std::move(rec));
        else
            other.push_back(std::move(rec));
    }
    // The old vector holds only moved-from null pointers by now; any lookup by ID before the
    // refill would dereference them.
    m_items.clear();
    for (auto *group : {&expense, &income, &other})
        for (auto &rec : *group)
            m_items.push_back(std::move(rec));
}

// ------------------------------------------------------------------------------------------------
// TAcctDicTable

bool TAcctDicTable::Accept(int Index) const { return !GetItem(Index).Attr.Hidden && AcceptBase(Index); }

void TAcctDicTable::AddAcct(const QString &Name, int ID, bool CAcctIsZero, bool Finished, const QString &CurrType,
                            const QString &AcctType, bool Hidden, int GroupID)
{
    if (!EditsEnabled())
        return;
    // Deletes directly instead of through RemoveItem, so an existing entry is replaced regardless
    // of Loading.
    const int i = IndexOfID(ID);
    if (i >= 0)
        DeleteAt(i);
    ADicRec &rec = Append(Name, ID);
    rec.Attr.Flag1 = CAcctIsZero ? 1 : 0;
    rec.Attr.Flag2 = Finished ? 1 : 0;
    rec.Attr.Code1 = CurrType;
    rec.Attr.Code2 = AcctType;
    // A hidden account stays in the table and GetItemName still finds it; only Accept keeps it out
    // of the fills.
    rec.Attr.Hidden = Hidden;
    rec.Attr.GroupID = GroupID;
}

void TAcctDicTable::Load()
{
    // An account in several groups comes once per group; the last row wins.
    static const QString sql = QStringLiteral(
        "select iif(b.groupid is null,0,b.groupid) as GroupId,ID,Name as AName,Cacct,AcctType,CurrType,Finished,"
        "iif(writeoff=0,hideFlag,1) as hideFlag  from TBStdAcct left join TBAcctRelation b "
        "on TBStdAcct.id=b.acctid order by AcctType,CurrType,Name");
    // The select reports a written-off account as hidden whatever its own flag, and gives group 0
    // to an account without a group.
    walkRows(sql, "TAcctDicTable.Load", [this](TLsQuery &q) {
        AddAcct(fieldText(q, "AName"), fieldInt(q, "ID"), fieldInt(q, "Cacct") == 0,
                q.FieldByName(QLatin1String("Finished"))->AsBoolean(), QString::number(fieldInt(q, "CurrType")),
                QString::number(fieldInt(q, "AcctType")), fieldInt(q, "hideFlag") != 0, fieldInt(q, "GroupId"));
    });
    // Set even when the walk failed, so GetAcctTable does not repeat the query on each call.
    Loaded = true;
}

// ------------------------------------------------------------------------------------------------
// TPersonDicTable

void TPersonDicTable::AddPerson(const QString &Name, int ID, const QString &TypeText)
{
    if (!EditsEnabled())
        return;
    const int i = IndexOfID(ID);
    if (i >= 0)
        DeleteAt(i);
    ADicRec &rec = Append(Name, ID);
    // The type sits in Code2, where Filter.Kinds can select types from 1 up. Type 0 can only be
    // asked for through Filter.Code2, as ",0,".
    rec.Attr.Code2 = TypeText;
}

void TPersonDicTable::Load()
{
    walkRows(QStringLiteral("select ID,Name,Type from TBPerson order by type,name"), "TPersonDicTable.Load",
             [this](TLsQuery &q) {
                 const int type = fieldInt(q, "Type");
                 QString name = fieldText(q, "Name");
                 // Type 0 gets no tag. The tag is part of the stored Name, so fillControl passes
                 // it on to the control while FillStringsFromDic drops it.
                 if (type == 1)
                     name += IncomeTag;
                 else if (type == 2)
                     name += ExpenseTag;
                 AddPerson(name, fieldInt(q, "ID"), QString::number(type));
             });
    Loaded = true;
}

// Nothing is cleared: AddPerson replaces each entry by ID, which also puts the rows into query
// order. A deleted person's entry goes only through RemoveItem.
void TPersonDicTable::Reload() { Load(); }

// ------------------------------------------------------------------------------------------------
// TTransObjectDicTable

TTransObjectDicTable::TTransObjectDicTable()
    : Currencies(std::make_unique<TDicTable>()),
      Securities(std::make_unique<TDicTable>()),
      Bonds(std::make_unique<TDicTable>()),
      Funds(std::make_unique<TDicTable>()),
      PracObjs(std::make_unique<TDicTable>()),
      PracTypes(std::make_unique<TDicTable>())
{
    // PracTypes is left out because its IDs are goods types, not objects; passing them on would
    // name unrelated objects in the balance cache.
    for (TDicTable *list : {Currencies.get(), Securities.get(), Bonds.get(), Funds.get(), PracObjs.get()})
        list->ObjectIDs = true;
}

TTransObjectDicTable::~TTransObjectDicTable() = default;

namespace {

// The class of a security (the kinds that the security drop-downs offer) and the currency it is
// held in, from its type.
void securityClass(int SecuType, int OwnCurrType, int &Class, int &Currency)
{
    // Types 1 to 6 share class 1 and currency 1, while type 8 gives class 2 and currency 2.
    // OwnCurrType counts for type 11 alone; for the others the currency follows from the type.
    if (SecuType >= 1 && SecuType <= 6) {
        Class = 1;
        Currency = 1;
    } else if (SecuType == 7) {
        Class = 3;
        Currency = 3;
    } else if (SecuType == 8) {
        Class = 2;
        Currency = 2;
    } else if (SecuType == 9) {
        Class = 4;
        Currency = 3;
    } else if (SecuType == 10) {
        Class = 5;
        Currency = 2;
    } else if (SecuType == 11) {
        Class = 6;
        Currency = OwnCurrType;
    } else {
        Class = 0;
        Currency = 1;
    }
}

void loadObjectList(TDicTable *List, const QString &SQL, const char *Where)
{
    // Turns off the search for an old entry in AddItem, so the list must be empty at this point.
    List->Loading = true;
    walkRows(SQL, Where, [List](TLsQuery &q) {
        List->AddItem(fieldText(q, "objName"), fieldInt(q, "TransObjID"), QString::number(fieldInt(q, "CurrType")));
    });
    // Reached after a failing query too, since walkRows catches standard exceptions. Left set, the
    // flag would make RemoveItem do nothing.
    List->Loading = false;
}

} // namespace

void TTransObjectDicTable::Load()
{
    // UNION drops equal rows, so the "<所有物品>" row comes once however many types exist, and not at
    // all when the table is empty.
    loadObjectList(PracTypes.get(),
                   QStringLiteral("select ID as TransObjID,TypeName as objName,id as CurrType from TBPracType union "
                                  "select 0 as TransObjID,\"<所有物品>\" as objName,0 as CurrType from TBPracType"),
                   "TTransObjectDicTable.Load");

    Securities->Loading = true;
    walkRows(QStringLiteral("Select a.TransObjID,a.ObjNAme,b.secuType,b.currtype  from TBStdTransobject as a,"
                            "TBSecurities as b where a.TransObjID=b.TransObjID"),
             "TTransObjectDicTable.Load", [this](TLsQuery &q) {
                 int cls = 0;
                 int currency = 1;
                 securityClass(fieldInt(q, "secuType"), fieldInt(q, "currtype"), cls, currency);
                 // Currency goes to Code1 and class to Code2, so a filter can combine both. The
                 // second code is why this list does not use loadObjectList.
                 Securities->AddTypedItem(fieldText(q, "ObjNAme"), fieldInt(q, "TransObjID"), QString::number(currency),
                                          QString::number(cls));
             });
    Securities->Loading = false;

    loadObjectList(Bonds.get(),
                   QStringLiteral("Select a.TransObjID,a.ObjNAme,b.Currtype from TBStdTransobject as a,TBDebtObject "
                                  "as b where a.TransObjID=b.TransObjID and a.ObjectTypeID=5"),
                   "TTransObjectDicTable.Load");
    loadObjectList(Funds.get(),
                   QStringLiteral("Select a.TransObjID,a.objNAme,b.Currtype from TBStdTransobject as a,TBOpenFund as b "
                                  "where a.TransObjID=b.TransObjID and a.ObjectTypeID=4"),
                   "TTransObjectDicTable.Load");
    // The goods type travels under the CurrType alias into Code1, so goods are filtered by type
    // with the same field that holds the currency elsewhere.
    loadObjectList(PracObjs.get(),
                   QStringLiteral("Select a.TransObjID,a.objNAme,b.type as CurrType from TBStdTransobject as a,"
                                  "TBPracObj as b where a.TransObjID=b.TransObjID and a.ObjectTypeID=2"),
                   "TTransObjectDicTable.Load");
    // A currency's own ID serves as its Code1, so a currency filter works on this list as well.
    loadObjectList(Currencies.get(),
                   QStringLiteral("Select a.TransObjID,a.objNAme,a.TransObjID as Currtype from TBStdTransobject as a "
                                  "where ObjectTypeID=1"),
                   "TTransObjectDicTable.Load");
    Loaded = true;
}

// ------------------------------------------------------------------------------------------------
// TDicTableList

// Keeps the category dictionary in step with what the category entity stores.
class TDicTableList::CategoryLink : public TCategoryDicLink
{
public:
    explicit CategoryLink(TDicTableList *List) : m_list(List) {}
    void AddCategory(const QString &Name, int ID, int Freq, int PFreq, int FatherID, const QString &HideFlag) override
    {
        // Goes to the table directly; it was already loaded when the list was constructed.
        m_list->CategoryTable->AddCategory(Name, ID, Freq, PFreq, FatherID, HideFlag);
    }
    void RemoveItem(int ID) override { m_list->CategoryTable->RemoveItem(ID); }
    void SetFreq(int ID, int Freq) override { m_list->CategoryTable->SetFreq(ID, Freq); }
    void ToggleHidden(int ID) override { m_list->CategoryTable->ToggleHidden(ID); }

private:
    // Not owned. The list owns this link, so the pointer stays valid for the link's lifetime.
    TDicTableList *m_list;
};

TDicTableList::TDicTableList()
    : CategoryTable(std::make_unique<TCategoryDicTable>()),
      AcctTable(std::make_unique<TAcctDicTable>()),
      PersonTable(std::make_unique<TPersonDicTable>()),
      TransObjectTable(std::make_unique<TTransObjectDicTable>()),
      m_categoryLink(std::make_unique<CategoryLink>(this))
{
    // Done in the body, when all tables exist, so a category change that comes through the link
    // finds a table to update.
    SetCategoryDicLink(m_categoryLink.get());
}

TDicTableList::~TDicTableList()
{
    // Detaches only its own link; one installed by another list since then stays in place.
    if (GetCategoryDicLink() == m_categoryLink.get())
        SetCategoryDicLink(nullptr);
}

TAcctDicTable *TDicTableList::GetAcctTable()
{
    if (!AcctTable->Loaded)
        AcctTable->Load();
    return AcctTable.get();
}

TCategoryDicTable *TDicTableList::GetCategoryTable()
{
    // The constructor has already loaded the table, so this loads again only if Loaded was reset.
    if (!CategoryTable->Loaded)
        CategoryTable->Load();
    return CategoryTable.get();
}

TPersonDicTable *TDicTableList::GetPersonTable()
{
    if (!PersonTable->Loaded)
        PersonTable->Load();
    return PersonTable.get();
}

TTransObjectDicTable *TDicTableList::GetTransObjectTable()
{
    if (!TransObjectTable->Loaded)
        TransObjectTable->Load();
    return TransObjectTable.get();
}

void RebuildDicTables()
{
    // The old list goes first, so pointers to its tables or entries are invalid after a rebuild
    // and must be fetched again.
    FreeDicTables();
    DicTables = new TDicTableList;
}

void FreeDicTables()
{
    delete DicTables;
    DicTables = nullptr;
}

void ReloadPersonDictionary()
{
    // Reads the persons even if the table was not loaded before, which makes the later first use
    // skip its own load.
    if (DicTables)
        DicTables->PersonTable->Reload();
}

void RemovePersonFromDictionary(int ID)
{
    if (DicTables)
        DicTables->PersonTable->RemoveItem(ID);
}

// ------------------------------------------------------------------------------------------------
// Fills

namespace {

// Applies the filter that the control remembers, empties it and adds every passing entry.
template <typename Control, typename ClearFn>
void fillControl(TDicTable *Dic, Control *Target, ClearFn ClearItems)
{
    if (!Dic || !Target)
        return;
    // The control's filter is copied into the shared dictionary and stays there after the fill. A
    // control without one is filled with whatever filter was set last.
    if (Target->DicFilter) {
        Dic->Filter = *Target->DicFilter;
        Dic->FilterOn = Target->Tag != 0;
    }
    TLsStringsUpdate update(Target->Items());
    ClearItems(Target);
    // Names go in raw, with comma parts and tag, unlike in FillStringsFromDic.
    for (int i = 0; i < Dic->GetCount(); ++i)
        if (Dic->Accept(i))
            Target->AddItem(Dic->GetItem(i).Name, Dic->GetItem(i).ID);
}

} // namespace

void FillDropDownFromDic(TDicTable *Dic, TLsDropDownList *DropDown)
{
    fillControl(Dic, DropDown, [](TLsDropDownList *D) { D->Clear(); });
}

void FillTreeDropDownFromDic(TDicTable *Dic, TLsTreeCloumDropDownList *TreeDropDown)
{
    fillControl(Dic, TreeDropDown, [](TLsTreeCloumDropDownList *T) { T->ClearItems(); });
}

void FillStringsFromDic(TDicTable *Dic, TLsStrings *Strings)
{
    if (!Dic || !Strings)
        return;
    TLsStringsUpdate update(Strings);
    Strings->Clear();
    // Uses the filter currently set on the dictionary, since a plain string list brings none; the
    // caller sets or switches it off beforehand.
    for (int i = 0; i < Dic->GetCount(); ++i)
        if (Dic->Accept(i))
            Strings->Add(DicDisplayText(Dic->GetItem(i).Name), Dic->GetItem(i).ID);
}

void FillMemoTemplates(TLsStrings *Strings)
{
    if (!Strings)
        return;
    // Rows are collected first and added only after the whole read succeeded, so a failure halfway
    // leaves Strings as it was.
    QStringList names;
    QList<int> ids;
    TLsQuery query;
    try {
        if (!query.OpenSQL(QStringLiteral("select * from TBMemoTemp")))
            return;
        if (query.RecordCount() > 0)
            for (; !query.Eof(); query.Next()) {
                names << fieldText(query, "Name");
                ids << fieldInt(query, "ID");
            }
        query.Close();
    } catch (const std::exception &e) {
        query.Close();
        LogEntityError(e, QStringLiteral("FillMemoTemplates"));
        return;
    }
    // Strings is not cleared: the templates are appended to what it already holds.
    TLsStringsUpdate update(Strings);
    for (int i = 0; i < names.size(); ++i)
        Strings->Add(names.at(i), ids.at(i));
}
