#include "IterBalance.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Amount in ten-thousandths, rounded half to even (the current rounding mode of the process).
qint64 tenThousandths(double Amount) { return qint64(std::nearbyint(Amount * double(Currency::Scale))); }

double units(Currency Value) { return double(Value.raw) / double(Currency::Scale); }

} // namespace

void FormatIterKey(int ID, QString &Key, TDateTime Date)
{
    // Written by hand: a register fills tens of thousands of keys before its first screen.
    int y = 0, m = 0, d = 0;
    jetdate::toDate(Date).getDate(&y, &m, &d);
    if (y <= 0 || y > 9999) {
        Key = jetdate::toDate(Date).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(ID, 12);
        return;
    }
    char text[48];
    const int length = std::snprintf(text, sizeof text, "%04d%02d%02d%12d", y, m, d, ID);
    Key = QString::fromLatin1(text, length);
}

QString FormatIterKey(int ID, TDateTime Date)
{
    QString key;
    FormatIterKey(ID, key, Date);
    return key;
}

// ------------------------------------------------------------------------------------------------
// TSumIter

TSumIter::TSumIter(double Prior, double AAmount) : Amount(AAmount), Balance(Prior + AAmount) {}

double TSumIter::Recalc(double Prior)
{
    Balance = Prior + Amount;
    return Balance;
}

// ------------------------------------------------------------------------------------------------
// TIterBalance

TIterBalance::TIterBalance() = default;

TIterBalance::~TIterBalance() = default;

void TIterBalance::Load(TBaseQuery *Query, Currency AOpeningBalance)
{
    if (!Query)
        return;
    // The rows are read into a list of their own first, so that a refused load changes nothing.
    std::vector<Entry> rows;
    const int count = std::max(0, Query->RecordCount());
    if (count > 0) {
        rows.reserve(size_t(count));
        const int recNo = Query->GetRecNo();
        Query->DisableControls();
        try {
            Query->First();
            jet::Field *date = Query->FieldByName(DateField);
            jet::Field *id = Query->FieldByName(IDField);
            jet::Field *amount = Query->FieldByName(AmountField);
            for (int i = 0; i < count && !Query->Eof(); ++i, Query->Next())
                rows.push_back({FormatIterKey(id->AsInteger(), date->AsDateTime()),
                                std::make_unique<TSumIter>(0.0, units(amount->AsCurrency()))});
        } catch (...) {
            Query->SetRecNo(recNo);
            Query->EnableControls();
            throw;
        }
        Query->SetRecNo(recNo);
        Query->EnableControls();
    }
    // The registers' selects come in key order already; a stable sort keeps the rare other case
    // right and costs nothing on sorted rows.
    if (!std::is_sorted(rows.begin(), rows.end(), [](const Entry &a, const Entry &b) { return a.Key < b.Key; }))
        std::stable_sort(rows.begin(), rows.end(), [](const Entry &a, const Entry &b) { return a.Key < b.Key; });
    if (std::adjacent_find(rows.begin(), rows.end(), [](const Entry &a, const Entry &b) { return a.Key == b.Key; })
        != rows.end())
        throw EIterKeyDuplicate();

    Clear();
    OpeningBalance = AOpeningBalance;
    m_items = std::move(rows);
    for (const Entry &e : m_items)
        AddToTotals(e.Item->Amount, 1);
    Recalc(0);
}

std::vector<TIterBalance::Entry>::const_iterator TIterBalance::LowerBound(const QString &Key) const
{
    return std::lower_bound(m_items.begin(), m_items.end(), Key,
                            [](const Entry &e, const QString &k) { return e.Key < k; });
}

int TIterBalance::IndexOf(const QString &Key) const
{
    const auto it = LowerBound(Key);
    return it != m_items.end() && it->Key == Key ? int(it - m_items.begin()) : -1;
}

TSumIter *TIterBalance::FindItem(const QString &Key) const
{
    const int i = IndexOf(Key);
    return i < 0 ? nullptr : Item(i);
}

void TIterBalance::AddToTotals(double Amount, int Sign)
{
    const qint64 v = tenThousandths(Amount);
    if (Amount >= 0)
        InSum.raw += Sign * v;
    else
        OutSum.raw -= Sign * v;
}

int TIterBalance::Insert(const QString &Key, double Amount)
{
    const auto at = m_items.begin() + (LowerBound(Key) - m_items.cbegin());
    const auto it = m_items.insert(at, Entry{Key, std::make_unique<TSumIter>(0.0, Amount)});
    return int(it - m_items.begin());
}

TSumIter *TIterBalance::PutItem(const QString &Key, double Amount)
{
    if (IndexOf(Key) >= 0) {
        ChangeItem(Key, Key, Amount);
        return FindItem(Key);
    }
    const int index = Insert(Key, Amount);
    AddToTotals(Amount, 1);
    EndBalance.raw += tenThousandths(Amount);
    Recalc(index);
    return Item(index);
}

void TIterBalance::ChangeItem(const QString &OldKey, const QString &NewKey, double Amount)
{
    const int oldIndex = IndexOf(OldKey);
    if (oldIndex < 0)
        return;
    // Checked before anything moves: a refused change must not lose the old row.
    if (NewKey != OldKey && IndexOf(NewKey) >= 0)
        throw EIterKeyDuplicate();
    const double oldAmount = Item(oldIndex)->Amount;
    AddToTotals(oldAmount, -1);
    EndBalance.raw -= tenThousandths(oldAmount);
    m_items.erase(m_items.begin() + oldIndex);
    const int newIndex = Insert(NewKey, Amount);
    AddToTotals(Amount, 1);
    EndBalance.raw += tenThousandths(Amount);
    Recalc(std::min(oldIndex, newIndex));
}

void TIterBalance::DeleteItem(const QString &Key)
{
    const int index = IndexOf(Key);
    if (index < 0)
        return;
    const double amount = Item(index)->Amount;
    AddToTotals(amount, -1);
    EndBalance.raw -= tenThousandths(amount);
    m_items.erase(m_items.begin() + index);
    Recalc(index);
}

void TIterBalance::SetIDFieldName(const QString &Name)
{
    if (Name != IDField)
        IDField = Name;
}

void TIterBalance::Clear()
{
    m_items.clear();
    InSum = Currency();
    OutSum = Currency();
}

void TIterBalance::Recalc(int FromIndex)
{
    if (m_items.empty())
        return;
    const size_t from = size_t(std::max(0, FromIndex));
    if (from >= m_items.size())
        return;
    double prior = from == 0 ? units(OpeningBalance) : m_items[from - 1].Item->Balance;
    for (size_t i = from; i < m_items.size(); ++i)
        prior = m_items[i].Item->Recalc(prior);
}
