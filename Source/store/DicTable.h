#pragma once
// The lookup dictionaries of the open book: accounts, income and expense categories, persons and six
// object lists (currencies, securities, treasury bonds, open funds, household goods, goods types).
// Drop-downs and lists are filled from them and IDs are turned into names through them. They are
// loaded from the book once (categories at once, the others on first use) and then kept current
// entry by entry by the entities that save or delete rows; only the person dictionary is reloaded
// whole after a save.
//
// Entry texts carry more than the name: a second column after the first comma (every category has
// "收  入" or "支  出" there), a colour tag after a backquote (a colour 0x00bbggrr written as
// "$00bbggrr") and, in object names, the character 4 between the two parts of the name. DicBareName
// and DicDisplayText turn such a text into what a caption or a list shows.
//
// Every dictionary has one shared filter (Filter, FilterOn): whoever fills a list sets it first, and
// it stays as the last fill left it. User interface thread only.
#include "tvObject.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class TBusiSetting;
class TLsDropDownList;
class TLsTreeCloumDropDownList;
class TLsStrings;

// A set of the numbers 0 to 15 (account kinds, person kinds ...), one bit per member.
using TKindSet = quint16;
constexpr TKindSet KindSet(std::initializer_list<int> Members)
{
    TKindSet set = 0;
    for (int m : Members)
        if (m >= 0 && m < 16)
            set = TKindSet(set | (1u << m));
    return set;
}
constexpr bool InKindSet(TKindSet Set, int Member) { return Member >= 0 && Member < 16 && (Set >> Member) & 1u; }

// The attributes of an entry, and the filter of a dictionary (one layout for both).
struct TIndex
{
    // Entry: a 0/1 attribute. Filter: 0 or 1 requires the entry's value to be equal; anything else
    // (3 by convention) tests nothing.
    qint32 Flag1 = 3;
    qint32 Flag2 = 3;
    // Entry: a number as decimal text. Filter: an include list written ",a,b,c," (empty: no test).
    QString Code1;
    QString Code2;
    // Filter only: when not empty it stands in for the Code2 list during one test, as the list of its
    // members 1 to 15.
    TKindSet Kinds = 0;
    bool Hidden = false; // account entries: hidden or written off
    qint32 GroupID = 0;  // account entries: the account's group

    bool operator==(const TIndex &) const = default;
};

// The use counts that order the category dictionary.
struct TCategoryFreq
{
    qint32 PFreq = 0;    // the top category's count: its own for a top category, its parent's for a child
    qint32 Freq = 0;     // the entry's own count
    qint32 FatherID = 0; // 0 for a top category
    qint32 ID = 0;
};

// One dictionary entry.
struct ADicRec
{
    QString Name;
    qint32 ID = 0;
    TIndex Attr;
    std::unique_ptr<TCategoryFreq> Extra; // categories only
};

// The name of an entry's text: trimmed, cut at the first backquote and then at the first comma;
// with NoBlanks every blank and character 4 removed, else cut at the first character 4.
QString DicBareName(const QString &Text, bool NoBlanks);
// The text as a list shows it: cut at the first backquote, the first comma shown as " | ".
QString DicDisplayText(const QString &Text);

class TDicTable : public TtvObject
{
public:
    TDicTable();
    ~TDicTable() override;
    TDicTable(const TDicTable &) = delete;
    TDicTable &operator=(const TDicTable &) = delete;

    // Replaces the entry of ID by a new last entry (Flag1 1, Flag2 0, Code1, Code2 or empty). In the
    // lists whose IDs are objects the balance cache then learns the object's name.
    void AddItem(const QString &Name, int ID, const QString &Code1);
    void AddTypedItem(const QString &Name, int ID, const QString &Code1, const QString &Code2);
    // Drops the entry of ID; nothing when absent or while Loading.
    void RemoveItem(int ID);
    // The bare name of the entry of ID (DicBareName); empty when there is none.
    QString GetItemName(int ID, bool NoBlanks = false) const;

    int GetCount() const { return int(m_items.size()); }
    // Throws ELsError for an index outside 0 .. GetCount() - 1.
    ADicRec &GetItem(int Index);
    const ADicRec &GetItem(int Index) const;
    int IndexOfID(int ID) const; // the first entry with that ID, -1 when none
    // Does entry Index pass the current filter.
    virtual bool Accept(int Index) const;
    void Clear();
    void DeleteAt(int Index);

    bool Loading = false; // a bulk load runs: RemoveItem does nothing
    TIndex Filter;        // Flag1 3, Flag2 3, no codes, no kinds
    bool FilterOn = false;
    // The IDs are holdings objects: adds rename the object in the balance cache.
    bool ObjectIDs = false;

protected:
    // The base test of Accept on entry Index.
    bool AcceptBase(int Index) const;
    // Appends an entry and returns it.
    ADicRec &Append(const QString &Name, int ID);
    // False while the book's switch UseBalanceCache is off: the edits then change nothing.
    static bool EditsEnabled();

    std::vector<std::unique_ptr<ADicRec>> m_items;
};

class TCategoryDicTable : public TDicTable
{
public:
    TCategoryDicTable(); // loads at once

    // Only categories with an ID other than -1 pass.
    bool Accept(int Index) const override;
    // Replaces the entry of ID (and, once loaded, gives a top category's children its PFreq and its
    // kind column), then sorts when Sorted.
    void AddCategory(const QString &Name, int ID, int Freq, int PFreq, int FatherID, const QString &HideFlag);
    // After the book was updated: flips the entry's hidden code; a top category's children follow,
    // and showing a hidden child shows its parent. No re-sort.
    void ToggleHidden(int ID);
    // After the book was updated: the entry's use count (a top category passes it on to its
    // children as their PFreq), then Sort.
    void SetFreq(int ID, int Freq);
    // Reads the income and expense categories of the book (sorting once at the end).
    void Load();
    void SetSorted(bool Value); // true sorts at once
    // Top categories by falling use, each followed by its children by falling use; expense
    // categories first, then income.
    void Sort();

    bool Sorted = false; // re-sort after every add
    bool Loaded = false;

private:
    // A top category's use count and kind, stored anew, reach its children's entries.
    void PassOnToChildren(int ID, const QString &Name, int PFreq);
};

// 1 when the first key is greater, -1 otherwise; 0 when either entry has no use counts.
int CompareCategoryEntries(const ADicRec &A, const ADicRec &B);

class TAcctDicTable : public TDicTable
{
public:
    // Hidden and written-off accounts never pass.
    bool Accept(int Index) const override;
    // Replaces the entry of ID (also while Loading) by a new last entry.
    void AddAcct(const QString &Name, int ID, bool CAcctIsZero, bool Finished, const QString &CurrType,
                 const QString &AcctType, bool Hidden, int GroupID);
    void Load();

    bool Loaded = false;
};

class TPersonDicTable : public TDicTable
{
public:
    // Replaces the entry of ID by a new last entry; TypeText is the person's type (0, 1, 2).
    void AddPerson(const QString &Name, int ID, const QString &TypeText);
    // Contacts and institutions get their colour tag.
    void Load();
    // Load over the present entries: the result is in the book's order, and entries that the book
    // no longer has stay at the front.
    void Reload();

    bool Loaded = false;
};

// The six object lists (not a dictionary itself).
class TTransObjectDicTable : public TtvObject
{
public:
    TTransObjectDicTable();
    ~TTransObjectDicTable() override;
    TTransObjectDicTable(const TTransObjectDicTable &) = delete;
    TTransObjectDicTable &operator=(const TTransObjectDicTable &) = delete;

    void Load();

    bool Loaded = false;
    // Objects (TransObjID of TBStdTransObject) ...
    std::unique_ptr<TDicTable> Currencies;
    std::unique_ptr<TDicTable> Securities;
    std::unique_ptr<TDicTable> Bonds;
    std::unique_ptr<TDicTable> Funds;
    std::unique_ptr<TDicTable> PracObjs;
    // ... and goods types (ID of TBPracType; ID 0 "<所有物品>" when there is any type).
    std::unique_ptr<TDicTable> PracTypes;
};

// The dictionaries of the open book. While it exists its category dictionary is the one that the
// category entity keeps current (Category.h).
class TDicTableList : public TtvObject
{
public:
    TDicTableList();
    ~TDicTableList() override;
    TDicTableList(const TDicTableList &) = delete;
    TDicTableList &operator=(const TDicTableList &) = delete;

    // Each loads its dictionary first when it is not loaded yet.
    TAcctDicTable *GetAcctTable();
    TCategoryDicTable *GetCategoryTable();
    TPersonDicTable *GetPersonTable();
    TTransObjectDicTable *GetTransObjectTable();

    std::unique_ptr<TCategoryDicTable> CategoryTable;
    std::unique_ptr<TAcctDicTable> AcctTable;
    std::unique_ptr<TPersonDicTable> PersonTable;
    std::unique_ptr<TTransObjectDicTable> TransObjectTable;

private:
    class CategoryLink;
    std::unique_ptr<CategoryLink> m_categoryLink;
};

// The open book's dictionaries; nullptr while no book is open.
extern TDicTableList *DicTables;
// New dictionaries for the book that CurrentConnection designates (the old ones are freed).
void RebuildDicTables();
// Frees the dictionaries when the book closes.
void FreeDicTables();

// For the person entity: after a stored save, the person dictionary is read again; after a delete
// the person's entry goes. Nothing while no book is open.
void ReloadPersonDictionary();
void RemovePersonFromDictionary(int ID);

// The book's settings record, whose switch UseBalanceCache turns the dictionary edits on and off.
// Not owned; none (the default): the edits are on.
void SetDicBusiSetting(const TBusiSetting *Setting);

// What the dictionaries need of the balance cache, which lives above the store: the object lists
// rename an object's cached holdings, and the held-object fills ask for an (account, object) pair's
// quantity over all dates. Unset members: no rename, and nothing counts as held.
struct TDicBalanceCacheLink
{
    std::function<void(int ObjectID, const QString &Name)> SetObjectName;
    // False when the cache has no item for the pair; LastSum otherwise.
    std::function<bool(int AcctID, int ObjectID, double &LastSum)> FindItem;
};
void SetDicBalanceCacheLink(TDicBalanceCacheLink Link);
const TDicBalanceCacheLink &GetDicBalanceCacheLink();

// Copies the passing entries of a dictionary into a control or a list. The drop-downs first apply
// the filter they remember (DicFilter, with Tag as its on/off state), so that a later refill shows
// the same selection; the drop-downs get the raw texts, the list the display form of each.
void FillDropDownFromDic(TDicTable *Dic, TLsDropDownList *DropDown);
void FillTreeDropDownFromDic(TDicTable *Dic, TLsTreeCloumDropDownList *TreeDropDown);
void FillStringsFromDic(TDicTable *Dic, TLsStrings *Strings);
// Appends the preset descriptions (TBMemoTemp) with their IDs; Strings is not cleared first.
void FillMemoTemplates(TLsStrings *Strings);
