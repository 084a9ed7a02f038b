#include "AcctObjBalance.h"

TAcctObjBalance *AcctObjBalance = nullptr;

TAcctObjBalance::TAcctObjBalance() = default;

TAcctObjBalance::~TAcctObjBalance() = default;

void TAcctObjBalance::MakeKey(int AcctID, int ObjectID, QString &Key)
{
    Key = QStringLiteral("%1%2").arg(AcctID, 10).arg(ObjectID, 10);
}

TAcctObjBalanceItem *TAcctObjBalance::FindItem(int AcctID, int ObjectID) const
{
    QString key;
    MakeKey(AcctID, ObjectID, key);
    const auto it = m_items.find(key);
    return it == m_items.end() ? nullptr : it->second.get();
}

TAcctObjBalanceItem *TAcctObjBalance::GetOrAddItem(int AcctID, int ObjectID)
{
    QString key;
    MakeKey(AcctID, ObjectID, key);
    auto &slot = m_items[key];
    if (!slot)
        slot = std::make_unique<TAcctObjBalanceItem>();
    slot->AcctID = AcctID;
    slot->TransObjectID = ObjectID;
    return slot.get();
}

bool TAcctObjBalance::DeleteItem(int AcctID, int ObjectID)
{
    QString key;
    MakeKey(AcctID, ObjectID, key);
    return m_items.erase(key) > 0;
}

void TAcctObjBalance::Clear() { m_items.clear(); }

TAcctObjBalanceItem *TAcctObjBalance::ChangeBalance(int AcctID, int ObjectID, TDateTime Date, double Amount)
{
    const bool upToToday = Date <= jetdate::today();
    TAcctObjBalanceItem *item = FindItem(AcctID, ObjectID);
    if (!item) {
        item = GetOrAddItem(AcctID, ObjectID);
        item->LastSum = item->Counts ? Amount : 0;
        item->CurrenctSum = upToToday ? Amount : 0;
        return item;
    }
    item->LastSum = item->Counts ? item->LastSum + Amount : 0;
    if (upToToday)
        item->CurrenctSum += Amount;
    if (item->CurrenctSum == 0 && item->LastSum == 0) {
        DeleteItem(AcctID, ObjectID);
        return nullptr;
    }
    return item;
}
