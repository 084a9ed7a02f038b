/*
 * Stores statement lines as copies in a vector and keeps its own slot count: Add calls Grow once
 * the lines fill it, and indexed access logs and refuses a bad index.
 */
#include "TransStatementList.h"

#include "ErrProcess.h"

TTransStatementList::~TTransStatementList() = default;

int TTransStatementList::Add(const TStatement &Statement)
{
    if (Count() == m_capacity)
        Grow();
    m_items.push_back(Statement);
    return Count() - 1;
}

bool TTransStatementList::GetItem(int Index, TStatement &Statement) const
{
    if (Index < 0 || Index >= Count()) {
        LogIndexError(Index);
        Statement = TStatement();
        return false;
    }
    Statement = m_items[size_t(Index)];
    return true;
}

bool TTransStatementList::SetItem(int Index, const TStatement &Statement)
{
    if (Index < 0 || Index >= Count()) {
        LogIndexError(Index);
        return false;
    }
    m_items[size_t(Index)] = Statement;
    return true;
}

void TTransStatementList::Clear()
{
    while (!m_items.empty())
        m_items.pop_back();
    // pop_back keeps the vector's storage; swapping with an empty temporary releases it, matching
    // the zero capacity below.
    std::vector<TStatement>().swap(m_items);
    m_capacity = 0;
}

void TTransStatementList::Grow()
{
    int delta;
    // From empty, the capacity runs 4, 8, 12, 28, 44, 60, 76, 95.
    if (m_capacity > 64)
        delta = m_capacity / 4;
    else if (m_capacity > 8)
        delta = 16;
    else
        delta = 4;
    // Subtracting delta from the limit avoids int overflow, and throwing here leaves the list
    // unchanged.
    if (m_capacity > MaxCapacity - delta)
        throw ELsError(QStringLiteral("List capacity out of bounds (%1)").arg(qint64(m_capacity) + delta));
    m_capacity += delta;
    m_items.reserve(size_t(m_capacity));
}

void TTransStatementList::LogIndexError(int Index) const
{
    TErrProcess::WriteLog(QString::number(Index) + QStringLiteral("超出余额列表范围"));
}
