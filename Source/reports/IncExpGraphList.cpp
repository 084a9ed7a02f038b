#include "IncExpGraphList.h"

#include "Gbk.h"

#include <algorithm>
#include <cstdlib>

namespace reports {

void TIncExpGraphItem::Add(Currency Amount, bool WithBalance)
{
    NetSum += Amount;
    if (Amount.raw >= 0)
        IncomeSum += Amount;
    else
        ExpenseSum -= Amount;
    if (WithBalance)
        Balance = IncomeSum - ExpenseSum;
}

TIncExpGraphItem &TIncExpGraphList::Append()
{
    m_items.push_back(std::make_unique<TIncExpGraphItem>());
    return *m_items.back();
}

TIncExpGraphItem &TIncExpGraphList::FindOrAddByID(int ID)
{
    for (auto &item : m_items)
        if (item->ID == ID)
            return *item;
    return Append();
}

TIncExpGraphItem &TIncExpGraphList::FindOrAddByIDAndCaption(int ID, const QString &Caption)
{
    for (auto &item : m_items)
        if (item->ID == ID && item->Caption == Caption)
            return *item;
    TIncExpGraphItem &added = Append();
    added.ID = ID;
    added.Caption = Caption;
    return added;
}

TIncExpGraphItem &TIncExpGraphList::FindOrAddByCaption(const QString &Caption)
{
    for (auto &item : m_items)
        if (item->Caption.compare(Caption, Qt::CaseInsensitive) == 0)
            return *item;
    return Append();
}

void TIncExpGraphList::SortByCaption()
{
    // Names sort by their GBK bytes, as the charts have always ordered them.
    std::vector<std::pair<QByteArray, std::unique_ptr<TIncExpGraphItem>>> keyed;
    keyed.reserve(m_items.size());
    for (auto &item : m_items)
        keyed.emplace_back(gbk::encode(item->Caption), std::move(item));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_items[i] = std::move(keyed[i].second);
}

void TIncExpGraphList::SortByIncome()
{
    std::sort(m_items.begin(), m_items.end(),
              [](const auto &a, const auto &b) { return std::llabs(a->IncomeSum.raw) < std::llabs(b->IncomeSum.raw); });
}

void TIncExpGraphList::SortByExpense()
{
    std::sort(m_items.begin(), m_items.end(),
              [](const auto &a, const auto &b) { return std::llabs(a->ExpenseSum.raw) < std::llabs(b->ExpenseSum.raw); });
}

} // namespace reports
