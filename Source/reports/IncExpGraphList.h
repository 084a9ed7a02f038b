#pragma once
// The chart buckets of the income and expense reports: amounts already in the base currency are
// gathered per month, category or person, sorted, read into a chart series and thrown away. A list
// lives inside one chart fill only. The finders look a bucket up by hash (a chart over many years
// puts every line of the book into its month); a bucket's ID and caption, which the caller sets
// right after a finder added it, are taken into the look-up at the next find.
#include "Currency.h"

#include <QHash>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace reports {

struct TIncExpGraphItem
{
    int ID = 0;        // category or person; 0 for a month
    QString Caption;   // "yyyy-MM", the category's or the person's name
    Currency NetSum;   // every amount with its sign
    Currency IncomeSum;  // amounts >= 0
    Currency ExpenseSum; // |amounts < 0|, never negative
    Currency Balance;    // IncomeSum - ExpenseSum, kept by the trend only

    // Adds one amount: 0 counts as income. WithBalance recomputes Balance (the trend's use).
    void Add(Currency Amount, bool WithBalance = false);
};

// A bucket's income and expense as a page prints its totals: the amounts summed per printed row,
// each row's figure taken to the cent, and those figures added. A row is whatever tells a page's
// rows apart (the kind, the parent, the category, the account, the person, the description as the
// page is set); a row counts as income or expense by its category's kind.
class TPrintedIncExp
{
public:
    using TRow = std::array<int, 6>;
    // Into a printed row, counted as expense or as income.
    void AddToRow(bool Expense, const TRow &Row, Currency Amount) { m_sums[{Expense, Row}] += Amount; }
    Currency Income() const;  // the figures of the income rows
    Currency Expense() const; // the figures of the expense rows, an expense positive

private:
    struct TKey
    {
        bool Expense;
        TRow Row;
        bool operator==(const TKey &) const = default;
    };
    struct TKeyHash
    {
        size_t operator()(const TKey &Key) const noexcept;
    };
    // Looked up for every line a page reads; the totals add whole cents, so the rows' order is free.
    std::unordered_map<TKey, Currency, TKeyHash> m_sums;
};

// What a page groups its printed rows by (each off: that part of a row's key is 0).
struct TPrintedRowKeys
{
    bool Descriptions = false, Accts = false, Persons = false;
    bool Parents = false;  // the parent categories are listed (also when their children are)
    bool Children = false; // the child categories are listed
};

// The printed row of a line, outermost first: its description (a place standing for the text),
// account and person as far as the page groups by them, its kind, and its parent and category as
// far as the page lists them. Every page that adds its lines into printed rows keys them here, so
// the figures of one setting tie across the pages.
inline TPrintedIncExp::TRow PrintedRowOf(const TPrintedRowKeys &Keys, int CType, int ParentID, int CategoryID, int AcctID,
                                         int PersonID, int Description = 0)
{
    return {Keys.Descriptions ? Description : 0, Keys.Accts ? AcctID : 0, Keys.Persons ? PersonID : 0, CType,
            Keys.Parents || Keys.Children ? ParentID : 0, Keys.Children ? CategoryID : 0};
}

class TIncExpGraphList
{
public:
    // The first bucket with this ID; a new blank one appended when there is none (the caller sets
    // ID and Caption).
    TIncExpGraphItem &FindOrAddByID(int ID);
    // The first bucket with this ID and exactly this caption; a new one with both when none.
    TIncExpGraphItem &FindOrAddByIDAndCaption(int ID, const QString &Caption);
    // The first bucket whose caption equals Caption ignoring case; a new blank one when none (the
    // caller sets Caption).
    TIncExpGraphItem &FindOrAddByCaption(const QString &Caption);

    // By caption, ordinal on the GBK bytes ("2024-02" before "2024-10").
    void SortByCaption();
    // By |IncomeSum| ascending; equal sums keep no particular order.
    void SortByIncome();
    // By |ExpenseSum| ascending.
    void SortByExpense();

    int Count() const { return int(m_items.size()); }
    TIncExpGraphItem &operator[](int Index) { return *m_items[size_t(Index)]; }
    const TIncExpGraphItem &operator[](int Index) const { return *m_items[size_t(Index)]; }
    void Clear();

private:
    TIncExpGraphItem &Append();
    // Takes the buckets added since the last find into the look-ups (the first of equal keys wins).
    void IndexNew();
    void Reindex();
    std::vector<std::unique_ptr<TIncExpGraphItem>> m_items;
    size_t m_indexed = 0;
    QHash<int, size_t> m_byID;
    QHash<std::pair<int, QString>, size_t> m_byIDAndCaption;
    QHash<QString, size_t> m_byFoldedCaption;
};

} // namespace reports
