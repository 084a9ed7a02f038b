#include "IterBalance.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Amount in ten-thousandths, rounded half to even (the current rounding mode of the process).
qint64 tenThousandths(double Amount) { return qint64(std::nearbyint(Amount * double(Currency::Scale))); }

double iterBalanceUnits(Currency Value) { return double(Value.raw) / double(Currency::Scale); }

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

namespace {
constexpr size_t ReadBatch = 256; // rows read on when a later row is asked for
} // namespace

TIterBalance::RowKey TIterBalance::RowKey::from(const QString &Key)
{
    RowKey k;
    if (Key.size() == Size) {
        for (int i = 0; i < Size; ++i) {
            const char16_t c = Key[i].unicode();
            if (c == 0 || c >= 0x80) {
                k.isFixed = false;
                break;
            }
            k.fixed[i] = char(c);
        }
    } else {
        k.isFixed = false;
    }
    if (!k.isFixed)
        k.other = Key;
    return k;
}

QString TIterBalance::RowKey::text() const { return isFixed ? QString::fromLatin1(fixed, Size) : other; }

int TIterBalance::compareKeys(const RowKey &A, const RowKey &B)
{
    if (A.isFixed && B.isFixed)
        return std::memcmp(A.fixed, B.fixed, RowKey::Size);
    // As the texts compare: by UTF-16 code units.
    return QString::compare(A.text(), B.text(), Qt::CaseSensitive);
}

TIterBalance::TIterBalance() = default;

TIterBalance::~TIterBalance() = default;

void TIterBalance::Load(TBaseQuery *Query, Currency AOpeningBalance)
{
    if (!Query)
        return;
    // The rows are read into a list of their own first, so that a refused load changes nothing.
    std::vector<Entry> rows;
    jet::DataSet *set = Query->GetADOQuery();
    const bool partly = set->Active() && !set->AllFetched();
    // Only the rows held: a set still reading holds them in its natural order, without a view.
    const int count = partly ? set->FetchedCount() : std::max(0, Query->RecordCount());
    if (count > 0) {
        rows.reserve(size_t(count));
        const int recNo = Query->GetRecNo();
        Query->DisableControls();
        try {
            Query->First();
            jet::Field *date = Query->FieldByName(DateField);
            jet::Field *id = Query->FieldByName(IDField);
            jet::Field *amount = Query->FieldByName(AmountField);
            QString key;
            for (int i = 0; i < count && !Query->Eof(); ++i) {
                FormatIterKey(int(id->AsInteger()), key, date->AsDateTime());
                rows.push_back({RowKey::from(key), TSumIter(0.0, iterBalanceUnits(amount->AsCurrency()))});
                if (i + 1 < count)
                    Query->Next(); // never past the rows held
            }
        } catch (...) {
            Query->SetRecNo(recNo);
            Query->EnableControls();
            throw;
        }
        Query->SetRecNo(recNo);
        Query->EnableControls();
    }
    const auto less = [](const Entry &a, const Entry &b) { return compareKeys(a.Key, b.Key) < 0; };
    const bool ordered = std::is_sorted(rows.begin(), rows.end(), less);
    if (ordered && std::adjacent_find(rows.begin(), rows.end(), [](const Entry &a, const Entry &b) {
                       return compareKeys(a.Key, b.Key) == 0;
                   }) != rows.end())
        throw EIterKeyDuplicate();

    Clear();
    OpeningBalance = AOpeningBalance;
    m_items = std::move(rows);
    for (const Entry &e : m_items)
        AddToTotals(e.Item.Amount, 1);
    m_ordered = ordered;
    if (partly && set->Active()) {
        m_source = set;
        m_sourceLife = set->Liveness();
        m_sourceOpen = set->OpenSerial();
        m_taken = count;
    }
    if (!m_ordered) {
        // Rows out of key order: the balances follow the keys, so every row is needed first.
        try {
            ReadAll();
        } catch (...) {
            Clear();
            throw;
        }
        FinishReading();
    } else {
        Recalc(0);
    }
}

bool TIterBalance::ReadRows(size_t Limit)
{
    if (!m_source)
        return false;
    if (m_sourceLife.expired() || !m_source->Active() || m_source->OpenSerial() != m_sourceOpen) {
        m_source = nullptr;
        return false;
    }
    jet::DataSet *query = m_source;
    // Moving the cursor would post a row being edited: the rest waits until the edit is over.
    if (query->State() == jet::DataSetState::Edit || query->State() == jet::DataSetState::Insert)
        return false;
    const int recNo = query->RecNo();
    query->DisableControls();
    bool more = true;
    bool duplicate = false;
    try {
        query->SetRecNo(m_taken + 1);
        if (query->RecNo() != m_taken + 1) {
            more = false;
        } else {
            jet::Field *date = query->FieldByName(DateField);
            jet::Field *id = query->FieldByName(IDField);
            jet::Field *amount = query->FieldByName(AmountField);
            QString key;
            for (size_t n = 0; n < Limit; ++n) {
                FormatIterKey(int(id->AsInteger()), key, date->AsDateTime());
                Entry e{RowKey::from(key), TSumIter(0.0, iterBalanceUnits(amount->AsCurrency()))};
                if (!m_items.empty()) {
                    const int c = compareKeys(m_items.back().Key, e.Key);
                    if (c == 0 && m_ordered) {
                        duplicate = true;
                        break;
                    }
                    m_ordered = m_ordered && c < 0;
                }
                const double prior = m_items.empty() ? iterBalanceUnits(OpeningBalance) : m_items.back().Item.Balance;
                e.Item.Recalc(prior);
                if (!m_totalsGiven)
                    AddToTotals(e.Item.Amount, 1);
                m_items.push_back(std::move(e));
                ++m_taken;
                query->Next();
                if (query->Eof()) {
                    more = false;
                    break;
                }
            }
        }
    } catch (...) {
        query->SetRecNo(recNo);
        query->EnableControls();
        m_source = nullptr;
        throw;
    }
    query->SetRecNo(recNo);
    query->EnableControls();
    if (duplicate) {
        m_source = nullptr;
        throw EIterKeyDuplicate();
    }
    if (!more)
        m_source = nullptr;
    return more;
}

void TIterBalance::ReadOn(size_t Count, const RowKey *Key)
{
    if (!m_source)
        return;
    while (m_source && m_items.size() < Count
           && (!Key || m_items.empty() || compareKeys(m_items.back().Key, *Key) < 0)) {
        if (!ReadRows(ReadBatch))
            break;
        // A row out of key order: the keys and balances need every row.
        while (!m_ordered && m_source)
            if (!ReadRows(size_t(-1)))
                break;
    }
    FinishReading();
}

void TIterBalance::FinishReading()
{
    if (m_ordered)
        return;
    const auto less = [](const Entry &a, const Entry &b) { return compareKeys(a.Key, b.Key) < 0; };
    std::stable_sort(m_items.begin(), m_items.end(), less);
    m_ordered = true;
    Recalc(0);
    if (std::adjacent_find(m_items.begin(), m_items.end(), [](const Entry &a, const Entry &b) {
            return compareKeys(a.Key, b.Key) == 0;
        }) != m_items.end())
        throw EIterKeyDuplicate();
}

size_t TIterBalance::LowerBound(const RowKey &Key) const
{
    return size_t(std::lower_bound(m_items.begin(), m_items.end(), Key,
                                   [](const Entry &e, const RowKey &k) { return compareKeys(e.Key, k) < 0; })
                  - m_items.begin());
}

int TIterBalance::IndexOf(const QString &Key)
{
    const RowKey k = RowKey::from(Key);
    ReadOn(size_t(-1), &k);
    const size_t i = LowerBound(k);
    return i < m_items.size() && compareKeys(m_items[i].Key, k) == 0 ? int(i) : -1;
}

TSumIter *TIterBalance::FindItem(const QString &Key)
{
    if (m_tailSource || !m_tail.empty())
        if (TSumIter *row = FindInTail(RowKey::from(Key)))
            return row;
    const int i = IndexOf(Key);
    return i < 0 ? nullptr : &m_items[size_t(i)].Item;
}

int TIterBalance::Count()
{
    ReadAll();
    return int(m_items.size());
}

QString TIterBalance::Key(int Index)
{
    ReadOn(size_t(Index) + 1);
    return m_items.at(size_t(Index)).Key.text();
}

TSumIter *TIterBalance::Item(int Index)
{
    ReadOn(size_t(Index) + 1);
    return &m_items.at(size_t(Index)).Item;
}

Currency TIterBalance::OutSum()
{
    if (!m_totalsGiven)
        ReadAll();
    return m_outSum;
}

Currency TIterBalance::InSum()
{
    if (!m_totalsGiven)
        ReadAll();
    return m_inSum;
}

void TIterBalance::SetTotals(Currency In, Currency Out)
{
    m_inSum = In;
    m_outSum = Out;
    m_totalsGiven = true;
}

void TIterBalance::AddToTotals(double Amount, int Sign)
{
    const qint64 v = tenThousandths(Amount);
    if (Amount >= 0)
        m_inSum.raw += Sign * v;
    else
        m_outSum.raw -= Sign * v;
}

int TIterBalance::Insert(const RowKey &Key, double Amount)
{
    const size_t at = LowerBound(Key);
    m_items.insert(m_items.begin() + ptrdiff_t(at), Entry{Key, TSumIter(0.0, Amount)});
    return int(at);
}

TSumIter *TIterBalance::PutItem(const QString &Key, double Amount)
{
    ReadAll();
    if (IndexOf(Key) >= 0) {
        ChangeItem(Key, Key, Amount);
        return FindItem(Key);
    }
    const int index = Insert(RowKey::from(Key), Amount);
    AddToTotals(Amount, 1);
    EndBalance.raw += tenThousandths(Amount);
    Recalc(index);
    return &m_items[size_t(index)].Item;
}

void TIterBalance::ChangeItem(const QString &OldKey, const QString &NewKey, double Amount)
{
    ReadAll();
    const int oldIndex = IndexOf(OldKey);
    if (oldIndex < 0)
        return;
    // Checked before anything moves: a refused change must not lose the old row.
    if (NewKey != OldKey && IndexOf(NewKey) >= 0)
        throw EIterKeyDuplicate();
    const double oldAmount = m_items[size_t(oldIndex)].Item.Amount;
    AddToTotals(oldAmount, -1);
    EndBalance.raw -= tenThousandths(oldAmount);
    m_items.erase(m_items.begin() + oldIndex);
    const int newIndex = Insert(RowKey::from(NewKey), Amount);
    AddToTotals(Amount, 1);
    EndBalance.raw += tenThousandths(Amount);
    Recalc(std::min(oldIndex, newIndex));
}

void TIterBalance::DeleteItem(const QString &Key)
{
    ReadAll();
    const int index = IndexOf(Key);
    if (index < 0)
        return;
    const double amount = m_items[size_t(index)].Item.Amount;
    AddToTotals(amount, -1);
    EndBalance.raw -= tenThousandths(amount);
    m_items.erase(m_items.begin() + index);
    Recalc(index);
}

void TIterBalance::LoadNewestFirst(TBaseQuery *Query)
{
    DropTail();
    if (!Query || !m_totalsGiven || !m_source)
        return; // without the totals no closing balance; with every row read nothing to gain
    jet::DataSet *set = Query->GetADOQuery();
    if (!set->Active())
        return;
    m_tailSource = set;
    m_tailLife = set->Liveness();
    m_tailOpen = set->OpenSerial();
    m_tailTaken = 0;
}

void TIterBalance::DropTail()
{
    m_tail.clear();
    m_tailSource = nullptr;
    m_tailTaken = 0;
}

bool TIterBalance::ReadTail(size_t Limit)
{
    if (!m_tailSource)
        return false;
    jet::DataSet *query = m_tailSource;
    if (m_tailLife.expired() || !query->Active() || query->OpenSerial() != m_tailOpen) {
        m_tailSource = nullptr;
        return false;
    }
    const int recNo = query->RecNo();
    query->DisableControls();
    bool more = true;
    try {
        query->SetRecNo(m_tailTaken + 1);
        if (query->RecNo() != m_tailTaken + 1 || query->Eof()) {
            more = false;
        } else {
            jet::Field *date = query->FieldByName(DateField);
            jet::Field *id = query->FieldByName(IDField);
            jet::Field *amount = query->FieldByName(AmountField);
            QString key;
            for (size_t n = 0; n < Limit; ++n) {
                FormatIterKey(int(id->AsInteger()), key, date->AsDateTime());
                Entry e{RowKey::from(key), TSumIter(0.0, iterBalanceUnits(amount->AsCurrency()))};
                if (!m_tail.empty() && compareKeys(e.Key, m_tail.back().Key) >= 0) {
                    // Not in exact reverse order: the balances counted back cannot be trusted.
                    query->SetRecNo(recNo);
                    query->EnableControls();
                    DropTail();
                    return false;
                }
                // The balance after the newest row is the closing one; each older row's is the
                // next row's less the next row's amount (counted in ten-thousandths, exactly).
                if (m_tail.empty())
                    m_tailBalance = OpeningBalance.raw + m_inSum.raw - m_outSum.raw;
                else
                    m_tailBalance -= tenThousandths(m_tail.back().Item.Amount);
                e.Item.Balance = double(m_tailBalance) / double(Currency::Scale);
                m_tail.push_back(std::move(e));
                ++m_tailTaken;
                query->Next();
                if (query->Eof()) {
                    more = false;
                    break;
                }
            }
        }
    } catch (...) {
        query->SetRecNo(recNo);
        query->EnableControls();
        DropTail();
        throw;
    }
    query->SetRecNo(recNo);
    query->EnableControls();
    if (!more)
        m_tailSource = nullptr;
    return more;
}

TSumIter *TIterBalance::FindInTail(const RowKey &Key)
{
    // Rows changed since the open, or every row read from the front: the front knows it all.
    if (!m_source || !m_totalsGiven) {
        DropTail();
        return nullptr;
    }
    if (!m_items.empty() && compareKeys(Key, m_items.back().Key) <= 0)
        return nullptr; // among the rows read from the front
    while (m_tailSource && (m_tail.empty() || compareKeys(m_tail.back().Key, Key) > 0)
           && (m_items.empty() || compareKeys(m_tail.empty() ? Key : m_tail.back().Key, m_items.back().Key) > 0))
        if (!ReadTail(ReadBatch))
            break;
    // Newest first: the first row whose key is not above Key.
    const auto it = std::lower_bound(m_tail.begin(), m_tail.end(), Key,
                                     [](const Entry &e, const RowKey &k) { return compareKeys(e.Key, k) > 0; });
    if (it == m_tail.end() || compareKeys(it->Key, Key) != 0)
        return nullptr;
    return &it->Item;
}

void TIterBalance::SetIDFieldName(const QString &Name)
{
    if (Name != IDField)
        IDField = Name;
}

void TIterBalance::Clear()
{
    m_items.clear();
    m_inSum = Currency();
    m_outSum = Currency();
    m_totalsGiven = false;
    DropTail();
    m_source = nullptr;
    m_taken = 0;
    m_ordered = true;
}

void TIterBalance::Recalc(int FromIndex)
{
    if (m_items.empty())
        return;
    const size_t from = size_t(std::max(0, FromIndex));
    if (from >= m_items.size())
        return;
    double prior = from == 0 ? iterBalanceUnits(OpeningBalance) : m_items[from - 1].Item.Balance;
    for (size_t i = from; i < m_items.size(); ++i)
        prior = m_items[i].Item.Recalc(prior);
}
