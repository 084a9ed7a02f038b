#include "IncExpGraphList.h"

#include "AssetSums.h"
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

size_t TPrintedIncExp::TKeyHash::operator()(const TKey &Key) const noexcept
{
    // A multiplicative mix of the few small integers of a row.
    quint64 h = Key.Expense ? 0x9E3779B97F4A7C15ULL : 0;
    for (const int part : Key.Row)
        h = (h ^ quint32(part)) * 0x100000001B3ULL + (h >> 29);
    return size_t(h ^ (h >> 32));
}

Currency TPrintedIncExp::Income() const
{
    Currency sum;
    for (const auto &[key, amount] : m_sums)
        if (!key.Expense)
            sum += RoundCents(amount);
    return sum;
}

Currency TPrintedIncExp::Expense() const
{
    Currency sum;
    for (const auto &[key, amount] : m_sums)
        if (key.Expense)
            sum -= RoundCents(amount);
    return sum;
}

TIncExpGraphItem &TIncExpGraphList::Append()
{
    m_items.push_back(std::make_unique<TIncExpGraphItem>());
    return *m_items.back();
}

void TIncExpGraphList::Clear()
{
    m_items.clear();
    Reindex();
}

void TIncExpGraphList::Reindex()
{
    m_indexed = 0;
    m_byID.clear();
    m_byIDAndCaption.clear();
    m_byFoldedCaption.clear();
}

void TIncExpGraphList::IndexNew()
{
    for (; m_indexed < m_items.size(); ++m_indexed) {
        const TIncExpGraphItem &item = *m_items[m_indexed];
        auto first = [this](auto &Index, const auto &Key) {
            if (!Index.contains(Key))
                Index.insert(Key, m_indexed);
        };
        first(m_byID, item.ID);
        first(m_byIDAndCaption, std::pair(item.ID, item.Caption));
        first(m_byFoldedCaption, item.Caption.toCaseFolded());
    }
}

TIncExpGraphItem &TIncExpGraphList::FindOrAddByID(int ID)
{
    IndexNew();
    if (auto it = m_byID.constFind(ID); it != m_byID.cend())
        return *m_items[*it];
    return Append();
}

TIncExpGraphItem &TIncExpGraphList::FindOrAddByIDAndCaption(int ID, const QString &Caption)
{
    IndexNew();
    if (auto it = m_byIDAndCaption.constFind(std::pair(ID, Caption)); it != m_byIDAndCaption.cend())
        return *m_items[*it];
    TIncExpGraphItem &added = Append();
    added.ID = ID;
    added.Caption = Caption;
    return added;
}

TIncExpGraphItem &TIncExpGraphList::FindOrAddByCaption(const QString &Caption)
{
    IndexNew();
    if (auto it = m_byFoldedCaption.constFind(Caption.toCaseFolded()); it != m_byFoldedCaption.cend())
        return *m_items[*it];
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
    Reindex();
}

void TIncExpGraphList::SortByIncome()
{
    std::sort(m_items.begin(), m_items.end(),
              [](const auto &a, const auto &b) { return std::llabs(a->IncomeSum.raw) < std::llabs(b->IncomeSum.raw); });
    Reindex();
}

void TIncExpGraphList::SortByExpense()
{
    std::sort(m_items.begin(), m_items.end(),
              [](const auto &a, const auto &b) { return std::llabs(a->ExpenseSum.raw) < std::llabs(b->ExpenseSum.raw); });
    Reindex();
}

} // namespace reports
