#pragma once
// Income and expense categories (TBCategory): a two-level tree (ID1 is the parent, 0 for a top
// category) ordered by use counts (Freq). IDs below 100 are system categories. CType: 1 income,
// 2 expense, 3 investment, 4 other; a child always has its top category's type. Names are unique
// over all categories, top or child.
#include "BusinessUT.h"

#include <QString>

#include <functional>

// The in-memory category dictionary that drop-downs and lists read. TCategory keeps it in step
// with every change it stores; the dictionary installs itself here when it is made (none: the
// changes only go to the book).
class TCategoryDicLink
{
public:
    virtual ~TCategoryDicLink();
    // Replaces the entry of ID. Name is the display text: the name (indented by two blanks for a
    // child), ",", "收  入" or "支  出", then "`" and the colour value.
    virtual void AddCategory(const QString &Name, int ID, int Freq, int PFreq, int FatherID,
                             const QString &HideFlag) = 0;
    virtual void RemoveItem(int ID) = 0;
    virtual void SetFreq(int ID, int Freq) = 0;
    virtual void ToggleHidden(int ID) = 0;
};
void SetCategoryDicLink(TCategoryDicLink *Link); // not owned; nullptr: none
TCategoryDicLink *GetCategoryDicLink();

// The setting CateSortMode (1: categories are ordered by hand, so use does not count): the process's
// settings object (0 without one), unless a source is set (tests; an empty source goes back).
void SetCategorySortModeSource(std::function<int()> Source);
int CategorySortMode();

// The refusal of a name that another category already has.
QString CategoryNameExistsText(); // "已有相同名称的收支项目存在，请重新输入收支项目名称！"

class TCategory : public TBaseObject
{
public:
    TCategory();

    // False when there is no such row (or it cannot be read).
    bool Load(int AID) override;
    // Trims the name and cuts name and description to their limits; refuses (false, nothing
    // stored, the refusal logged) a name that another category has. A new category (ID below 1)
    // with Freq below 1 gets its siblings' highest Freq + 1. Then the category and its top
    // category's children take the top category's type. All statements are one unit: false when
    // any of them failed, and the book is then as it was. On success the dictionary entry is
    // replaced (income and expense only) and the data-change counter raised.
    bool Save() override;
    void Clear() override;
    // Needs Loaded and an ID. Children and statement lines are not touched: the editor refuses a
    // category that IsUsed or HasSubCategories first.
    bool Delete() override;

    // AID 0: the object's own ID.
    bool HasSubCategories(int AID = 0);
    bool NameExists(const QString &Name); // another category (any parent) has Name
    bool IsSysCategory(int AID = 0) const; // ID below 100
    bool IsUsed(int AID = 0);              // any transaction, line (recorded, settled, planned) or budget line names it
    bool SetFreq(int AID, int AFreq);
    // Raises the use count of AID by one, and its parent's too when WithParent (not further up),
    // both or neither. False, changing nothing, while CategorySortMode() is 1. The object is left
    // loaded with the last category it raised.
    bool IncFreq(int AID, bool WithParent);
    // Gives the dictionary the use counts the book holds for AID and its parent again: after a unit
    // that raised them was undone. False when AID cannot be read.
    bool RecallFreq(int AID);
    // Flips the hidden flag of AID; hiding or showing a top category does the same to all its
    // children, showing a child shows its parent. One unit; the dictionary follows on success.
    bool ToggleHidden(int AID);

    int DescriptionLimit = 50;
    int NameLimit = 20;
    QString CName;
    int ID1 = 0;
    int CType = 1;
    bool mandatory = false;
    QString Description;
    bool HideFlag = false;
    int Freq = 0;

private:
    bool WriteFreq(int AID, int AFreq);
    void UpdateDictionary();
};
