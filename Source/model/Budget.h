#pragma once
// Budgets: named tables of planned amounts per income or expense category and month (TBBudget),
// with one line per budget and category (TBBudgetItem). The current budget's ID is a book setting
// (TBusiSetting::GetCurrBudgetID); every book gets a default budget when it is opened without one.
//
// Texts are cut to their column and bound as values. A save or delete of several
// statements runs as one TSaveUnit: it returns false and leaves the book as it was when any
// statement fails. Deletes do not raise the data-change counter; saves do.
#include "BusinessUT.h"
#include "Currency.h"
#include "JetDate.h"

#include <QList>
#include <QString>

#include <array>

using TIDList = QList<int>;

class TBudgetItem;

class TBudget : public TBaseObject
{
public:
    // Every field starts zero or empty (BudgetWay 0, both dates 0) until Clear or Load.
    TBudget();

    // Reads the row of ID; a missing row leaves the fields empty (ID 0) and still succeeds.
    bool Load(int ID) override;
    // False (nothing stored) when CurrTypeID is not above 0. Name is trimmed; name and description
    // are cut to their limits before they are stored.
    bool Save() override;
    // ID 0, empty texts, BudgetWay 1, the period from today to today plus one year, no currency.
    void Clear() override;
    // Deletes the budget's lines and the budget; false when ID is 0 or a statement fails.
    bool Delete() override;

    // Saves the budget and then every item of Items as its lines (their BudgetID set to this
    // budget's ID), all or nothing. On failure every ID is as it was before the call.
    bool SaveWithItems(const QList<TBudgetItem *> &Items);

    // The IDs of the budget's lines in row order; also kept in ItemIDs.
    void GetItemIDs(TIDList &IDs);
    // The number of budgets of the book; 0 when the query fails.
    int BudgetCount();

    quint8 GetBudgetWay() const { return m_budgetWay; }
    void SetBudgetWay(int Value) { m_budgetWay = static_cast<quint8>(Value & 0x7F); }

    TIDList ItemIDs;
    int DescriptionLimit = 50; // bytes
    int NameLimit = 50;        // bytes
    QString Name;
    QString Description;
    TDateTime BeginDate = 0;
    TDateTime EndDate = 0;
    int CurrTypeID = 0;

private:
    quint8 m_budgetWay = 0; // months per budget period: 1, 3 or 12
};

// One line of a budget: the planned amounts of a category for January to December (expenses
// negative).
class TBudgetItem : public TBaseObject
{
public:
    // Reads the line of ID with its category's name and type; false when there is none.
    bool Load(int ID) override;
    // False when categoryID is not above 0. The line of the same budget and category is updated
    // when one exists (one line per pair). Amounts are stored rounded to whole fen.
    bool Save() override;
    // Ctype 2 (expense), everything else 0 or empty.
    void Clear() override;
    // Deletes the stored line, if any; ID becomes 0.
    bool Delete() override;

    // Month 1..12 (January..December).
    Currency &Sum(int Month) { return Sums[static_cast<size_t>(Month - 1)]; }
    Currency Sum(int Month) const { return Sums[static_cast<size_t>(Month - 1)]; }

    int BudgetID = 0;
    int categoryID = 0;
    QString CName; // read with the line, never written
    int Ctype = 0; // 1 income, 2 expense; read with the line
    std::array<Currency, 12> Sums{}; // Sum1 .. Sum12
};

// Called when a book is opened without a current budget: when the book holds no budget at all,
// saves "我的预算" in the base currency by month and makes it the current budget.
void EnsureDefaultBudget();

// The open book's current budget; 0 when none is set or the stored value is not a number (logged).
int CurrentBudgetOrNone();
