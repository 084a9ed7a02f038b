/*
 * Keeps a register of amounts sorted by date and ID, with the balance after each row, and reads
 * its rows from a data set only as they are asked for. Load takes the rows already fetched, and
 * ReadRows appends later ones to m_items in batches. With totals from SetTotals and a second query
 * in reverse order from LoadNewestFirst, rows near the end get their balances counted back from
 * the closing balance. Edits beyond the rows read wait in m_added and m_removed until reading gets
 * there. The order of calls is Load, SetTotals, LoadNewestFirst, because Load clears the other
 * two.
 */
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

// The key is eight date digits and the ID right-aligned with blanks to twelve, so ID 42 on 5 March
// 2024 gives "20240305", ten blanks and "42". A blank sorts below a digit, so on one day 42 comes
// before 105 when the keys are compared as bytes.
void FormatIterKey(int ID, QString &Key, TDateTime Date)
{
    // Written by hand: a register fills tens of thousands of keys before its first screen.
    int y = 0, m = 0, d = 0;
    jetdate::toDate(Date).getDate(&y, &m, &d);
    // An invalid date comes out as year 0 and takes this path. Its date text is empty, so the key
    // is then the padded ID alone.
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

// The returned balance is the prior one of the next row, which is how Recalc of the list chains
// its rows.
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

// A key of exactly Size ASCII characters goes into the inline buffer and is compared with memcmp;
// any other key is kept whole as a QString, so nothing is cut off or narrowed.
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

// For ASCII text the byte order and the UTF-16 order agree, so fixed and other keys can be mixed
// in one sorted list. The binary searches in this class depend on that single order.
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
    // A set that is still fetching gives only the rows it holds now; ReadRows takes the rest
    // later.
    const bool partly = set->Active() && !set->AllFetched();
    // Only the rows held: a set still reading holds them in its natural order, without a view.
    const int count = partly ? set->FetchedCount() : std::max(0, Query->RecordCount());
    if (count > 0) {
        rows.reserve(size_t(count));
        // The data set's cursor is shared with whoever else uses the set, so its position is put
        // back on both the normal and the failing way out.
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
    // Equal neighbours still count as sorted, so duplicates in ordered rows are looked for right
    // here. In unordered rows equal keys may lie apart, and FinishReading finds them after
    // sorting.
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
    if (!m_items.empty()) {
        m_readUpTo = m_items.back().Key;
        m_readAny = true;
    }
    if (partly && set->Active()) {
        // The liveness token and the open serial are kept beside the pointer so that later reads
        // notice a set that was destroyed, closed or opened again, whose record numbers would no
        // longer match m_taken.
        m_source = set;
        m_sourceLife = set->Liveness();
        m_sourceOpen = set->OpenSerial();
        m_taken = count;
    }
    if (!m_ordered) {
        // Rows out of key order: the balances follow the keys, so every row is needed first.
        try {
            // A failure here comes after the old rows were replaced, so the list is emptied
            // instead of being left with unsorted rows and wrong balances.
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

// Appends up to Limit rows from the source and returns true while more remain. False means the
// source has ended or is gone, or that a row is being edited; only in the last case is m_source
// kept, so a later call can carry on.
bool TIterBalance::ReadRows(size_t Limit)
{
    if (!m_source)
        return false;
    // The liveness test must stay first: the other two dereference the pointer.
    if (m_sourceLife.expired() || !m_source->Active() || m_source->OpenSerial() != m_sourceOpen) {
        SourceGone();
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
        // Landing on any other record number means that there is no row after the last one taken.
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
                // Waiting rows with keys up to this one go in first, so m_items stays sorted and
                // the balances chain on. If an unread row was changed from 100 to 150, m_added
                // holds 150 and m_removed holds 100: the 150 is appended here, and the query's own
                // 100 is skipped below.
                TakeAdded(&e.Key);
                m_readUpTo = e.Key;
                m_readAny = true;
                const auto gone = std::lower_bound(m_removed.begin(), m_removed.end(), e.Key,
                                                   [](const Entry &r, const RowKey &k) { return compareKeys(r.Key, k) < 0; });
                if (gone != m_removed.end() && compareKeys(gone->Key, e.Key) == 0) {
                    m_removed.erase(gone); // deleted while it was not read yet
                } else {
                    if (!m_items.empty()) {
                        const int c = compareKeys(m_items.back().Key, e.Key);
                        // Once the order is broken, equal keys need not be neighbours, so the test
                        // is then left to FinishReading.
                        if (c == 0 && m_ordered) {
                            duplicate = true;
                            break;
                        }
                        m_ordered = m_ordered && c < 0;
                    }
                    const double prior =
                        m_items.empty() ? iterBalanceUnits(OpeningBalance) : m_items.back().Item.Balance;
                    e.Item.Recalc(prior);
                    // Totals given by SetTotals already cover the unread rows; adding them again
                    // would count them twice.
                    if (!m_totalsGiven)
                        AddToTotals(e.Item.Amount, 1);
                    m_items.push_back(std::move(e));
                }
                // Skipped rows count too, because m_taken is a position in the query and not the
                // size of m_items.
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
        SourceGone();
        throw;
    }
    query->SetRecNo(recNo);
    query->EnableControls();
    // Thrown only after the cursor and the controls are restored.
    if (duplicate) {
        SourceGone();
        throw EIterKeyDuplicate();
    }
    // Ending the source also moves the added rows above the last query row into m_items.
    if (!more)
        SourceGone();
    return more;
}

// Moves the waiting rows with keys up to Below, or all of them when it is null, to the end of
// m_items and gives them their balances. The totals stay as they are, since Add counted these rows
// when they were entered.
void TIterBalance::TakeAdded(const RowKey *Below)
{
    size_t n = 0;
    while (n < m_added.size() && (!Below || compareKeys(m_added[n].Key, *Below) <= 0)) {
        Entry &e = m_added[n++];
        e.Item.Recalc(m_items.empty() ? iterBalanceUnits(OpeningBalance) : m_items.back().Item.Balance);
        m_items.push_back(std::move(e));
    }
    m_added.erase(m_added.begin(), m_added.begin() + ptrdiff_t(n));
}

// Ends reading from the front. No further query row can arrive, so the added rows still waiting
// follow at once and the notes of removed rows are no longer needed; from then on m_items is the
// whole register.
void TIterBalance::SourceGone()
{
    m_source = nullptr;
    TakeAdded(nullptr);
    m_removed.clear();
}

// True when Key lies above the last row read, so that its row may still be unread. While this
// holds, m_items alone cannot tell whether the key exists.
bool TIterBalance::Beyond(const RowKey &Key)
{
    if (m_source && (m_sourceLife.expired() || !m_source->Active() || m_source->OpenSerial() != m_sourceOpen))
        SourceGone();
    return m_source && m_ordered && (!m_readAny || compareKeys(Key, m_readUpTo) > 0);
}

// Reads until Count rows are held or, with a Key, until the rows read have reached it, whichever
// comes first. Callers looking for a key pass the largest size_t as Count so that only the key
// stops the loop.
void TIterBalance::ReadOn(size_t Count, const RowKey *Key)
{
    if (!m_source)
        return;
    while (m_source && m_items.size() < Count
           && (!Key || !m_readAny || compareKeys(m_readUpTo, *Key) < 0)) {
        if (!ReadRows(ReadBatch))
            break;
        // A row out of key order: the keys and balances need every row.
        while (!m_ordered && m_source)
            if (!ReadRows(size_t(-1)))
                break;
    }
    FinishReading();
}

// Does nothing while the rows are in order. Otherwise the rows are sorted, which changes each
// row's predecessor, so the balances are worked out again from the first row. Equal keys are
// neighbours only after the sort.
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

// Needs m_items sorted; ReadOn sees to that through FinishReading.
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

// A key beyond the rows read is first sought from the back, which spares reading everything in
// between; only when that cannot decide is the front read up to the key. The pointer leads into a
// vector, so use it before the next call that reads or changes rows.
TSumIter *TIterBalance::FindItem(const QString &Key)
{
    const RowKey k = RowKey::from(Key);
    if (Beyond(k)) {
        size_t at = 0;
        const Place where = Locate(k, at);
        if (where == Place::Absent)
            return nullptr;
        if (where != Place::Unknown)
            return BalanceBeyond(where, at);
    }
    const int i = IndexOf(Key);
    return i < 0 ? nullptr : &m_items[size_t(i)].Item;
}

int TIterBalance::Count()
{
    ReadAll();
    return int(m_items.size());
}

// Reads only as far as Index. An index outside the register, negative ones included, ends in the
// exception of at().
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

// Replaces the sums that Load made of its first rows with those of the whole query. Call it after
// Load, which clears them. InSum and OutSum then answer without reading, and BalanceBeyond counts
// back from these figures.
void TIterBalance::SetTotals(Currency In, Currency Out)
{
    m_inSum = In;
    m_outSum = Out;
    m_totalsGiven = true;
}

// Sign is 1 to count a row and -1 to take it out again. Outgoing money is kept as a positive sum:
// an amount of -30 with Sign 1 raises m_outSum by 30. Zero counts as incoming.
void TIterBalance::AddToTotals(double Amount, int Sign)
{
    const qint64 v = tenThousandths(Amount);
    if (Amount >= 0)
        m_inSum.raw += Sign * v;
    else
        m_outSum.raw -= Sign * v;
}

// The new row's balance is only its own amount until the caller runs Recalc from the returned
// index.
int TIterBalance::Insert(const RowKey &Key, double Amount)
{
    const size_t at = LowerBound(Key);
    m_items.insert(m_items.begin() + ptrdiff_t(at), Entry{Key, TSumIter(0.0, Amount)});
    return int(at);
}

// Finds which list holds Key and sets At to its index there: Front is m_items, Added is m_added,
// Back is m_tail. Unknown means that only more reading from the front could tell. At holds only
// until the lists next change.
TIterBalance::Place TIterBalance::Locate(const RowKey &Key, size_t &At)
{
    if (!Beyond(Key)) {
        At = LowerBound(Key);
        return At < m_items.size() && compareKeys(m_items[At].Key, Key) == 0 ? Place::Front : Place::Absent;
    }
    if (!m_totalsGiven || !TailReaches(Key))
        return Place::Unknown;
    // The added rows are searched before the back: a changed row is in both, with its new amount
    // here and its old one in m_tail, marked in m_removed.
    const auto added = std::lower_bound(m_added.begin(), m_added.end(), Key,
                                        [](const Entry &e, const RowKey &k) { return compareKeys(e.Key, k) < 0; });
    if (added != m_added.end() && compareKeys(added->Key, Key) == 0) {
        At = size_t(added - m_added.begin());
        return Place::Added;
    }
    // Newest first: the first row whose key is not above Key.
    const auto back = std::lower_bound(m_tail.begin(), m_tail.end(), Key,
                                       [](const TailEntry &e, const RowKey &k) { return compareKeys(e.Key, k) > 0; });
    if (back == m_tail.end() || compareKeys(back->Key, Key) != 0
        || std::binary_search(m_removed.begin(), m_removed.end(), Entry{Key, TSumIter(0.0, 0.0)},
                              [](const Entry &a, const Entry &b) { return compareKeys(a.Key, b.Key) < 0; }))
        return Place::Absent;
    At = size_t(back - m_tail.begin());
    return Place::Back;
}

// After everything is read the key is either in m_items or absent. Unknown can still come back
// when a row being edited in the source holds up the reading.
TIterBalance::Place TIterBalance::LocateReading(const RowKey &Key, size_t &At)
{
    const Place where = Locate(Key, At);
    if (where != Place::Unknown)
        return where;
    ReadAll();
    return Locate(Key, At);
}

// Takes a row out of its list, the totals and EndBalance. Absent and Unknown change nothing, so
// DeleteItem may be called with a key that is not there.
void TIterBalance::Remove(Place Where, size_t At)
{
    double amount = 0;
    if (Where == Place::Front) {
        amount = m_items[At].Item.Amount;
        m_items.erase(m_items.begin() + ptrdiff_t(At));
        Recalc(int(At));
    } else if (Where == Place::Added) {
        amount = m_added[At].Item.Amount;
        m_added.erase(m_added.begin() + ptrdiff_t(At));
    } else if (Where == Place::Back) {
        amount = m_tail[At].Item.Amount;
        // A row from the back stays in m_tail, because the After sums of the older rows include
        // it. The note in m_removed hides it from Locate, lets ReadRows skip it and corrects the
        // balances through ChangesAbove.
        Entry gone{m_tail[At].Key, TSumIter(0.0, amount)};
        const auto at = std::lower_bound(m_removed.begin(), m_removed.end(), gone.Key,
                                         [](const Entry &e, const RowKey &k) { return compareKeys(e.Key, k) < 0; });
        m_removed.insert(at, std::move(gone));
    } else {
        return;
    }
    AddToTotals(amount, -1);
    EndBalance.raw -= tenThousandths(amount);
}

// A row beyond those read waits in m_added without a proper balance, since the rows before it are
// not known yet; BalanceBeyond or TakeAdded works it out. Any other row goes into m_items, and the
// balances from there on are renewed.
void TIterBalance::Add(const RowKey &Key, double Amount)
{
    if (Beyond(Key)) {
        const auto at = std::lower_bound(m_added.begin(), m_added.end(), Key,
                                         [](const Entry &e, const RowKey &k) { return compareKeys(e.Key, k) < 0; });
        m_added.insert(at, Entry{Key, TSumIter(0.0, Amount)});
    } else {
        Recalc(Insert(Key, Amount));
    }
    AddToTotals(Amount, 1);
    EndBalance.raw += tenThousandths(Amount);
}

// Sets the amount of an existing key or adds a new row. The row is looked up again at the end
// because the change may have moved it to another list.
TSumIter *TIterBalance::PutItem(const QString &Key, double Amount)
{
    const RowKey k = RowKey::from(Key);
    size_t at = 0;
    const Place where = LocateReading(k, at);
    if (where != Place::Absent && where != Place::Unknown) {
        ChangeItem(Key, Key, Amount);
        return FindItem(Key);
    }
    Add(k, Amount);
    return FindItem(Key);
}

void TIterBalance::ChangeItem(const QString &OldKey, const QString &NewKey, double Amount)
{
    const RowKey oldKey = RowKey::from(OldKey), newKey = RowKey::from(NewKey);
    // The new key first: reading from the back for it may drop what the back read for the old one.
    size_t oldAt = 0, newAt = 0;
    // With an unchanged key the new place counts as absent, or the row would clash with itself
    // below.
    Place newWhere = NewKey != OldKey ? Locate(newKey, newAt) : Place::Absent;
    Place oldWhere = Locate(oldKey, oldAt);
    // Reading everything moves rows between the lists, so both places are looked up again, not
    // just the unknown one.
    if (oldWhere == Place::Unknown || newWhere == Place::Unknown) {
        ReadAll();
        newWhere = NewKey != OldKey ? Locate(newKey, newAt) : Place::Absent;
        oldWhere = Locate(oldKey, oldAt);
    }
    // An old key that is not found leaves the register as it is; the new key is not added in its
    // stead.
    if (oldWhere == Place::Absent || oldWhere == Place::Unknown)
        return;
    // Checked before anything moves: a refused change must not lose the old row.
    if (newWhere != Place::Absent && newWhere != Place::Unknown)
        throw EIterKeyDuplicate();
    Remove(oldWhere, oldAt);
    Add(newKey, Amount);
}

void TIterBalance::DeleteItem(const QString &Key)
{
    size_t at = 0;
    const Place where = LocateReading(RowKey::from(Key), at);
    Remove(where, at);
}

// The net effect of the waiting edits on rows strictly above Key, in ten-thousandths: added
// amounts count up, removed ones down. BalanceBeyond needs it because the totals include these
// edits while the After sums do not.
qint64 TIterBalance::ChangesAbove(const RowKey &Key) const
{
    qint64 sum = 0;
    for (const Entry &e : m_added)
        if (compareKeys(e.Key, Key) > 0)
            sum += tenThousandths(e.Item.Amount);
    for (const Entry &e : m_removed)
        if (compareKeys(e.Key, Key) > 0)
            sum -= tenThousandths(e.Item.Amount);
    return sum;
}

TSumIter *TIterBalance::BalanceBeyond(Place Where, size_t At)
{
    // Opening 100 and rows 50, -20 and 30 close at 160; after the -20 the later rows make 30, so
    // its balance is 130. Removing the 30 lowers the closing balance to 130 and makes ChangesAbove
    // -30, and 130 - 30 + 30 is again 130.
    const qint64 closing = OpeningBalance.raw + m_inSum.raw - m_outSum.raw;
    TSumIter *row = nullptr;
    qint64 later = 0; // the amounts of the query's rows after the row
    const RowKey *key = nullptr;
    if (Where == Place::Back) {
        TailEntry &t = m_tail[At];
        row = &t.Item;
        key = &t.Key;
        later = t.After;
    } else {
        Entry &e = m_added[At];
        row = &e.Item;
        key = &e.Key;
        // This finds the newest query row not above the added one. The row just before it in
        // m_tail is the oldest one above, so its After plus its own amount is the sum of all later
        // query rows. At the beginning of m_tail nothing is later and the sum stays 0.
        const auto next = std::lower_bound(m_tail.begin(), m_tail.end(), e.Key, [](const TailEntry &t, const RowKey &k) {
            return compareKeys(t.Key, k) > 0;
        });
        if (next != m_tail.begin())
            later = std::prev(next)->After + tenThousandths(std::prev(next)->Item.Amount);
    }
    row->Balance = double(closing - later - ChangesAbove(*key)) / double(Currency::Scale);
    return row;
}

// Query must give the same rows as the loaded one in strictly descending key order. Nothing is
// read here; TailReaches fetches rows when a key is sought.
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

// Gives up the rows read from the back. While rows remain unread at the front, Locate then answers
// Unknown for keys beyond them, and callers fall back to reading from the front.
void TIterBalance::DropTail()
{
    m_tail.clear();
    m_tailSource = nullptr;
    m_tailTaken = 0;
    m_tailComplete = false;
}

// Adds up to Limit older rows to m_tail and returns true while more remain. If the data set is
// gone, the rows already held stay usable, but m_tailComplete remains false.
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
                TailEntry e{RowKey::from(key), TSumIter(0.0, iterBalanceUnits(amount->AsCurrency()))};
                // An equal key also ends the reading from the back, as the order must be strictly
                // descending.
                if (!m_tail.empty() && compareKeys(e.Key, m_tail.back().Key) >= 0) {
                    // Not in exact reverse order: the balances counted back cannot be trusted.
                    query->SetRecNo(recNo);
                    query->EnableControls();
                    DropTail();
                    return false;
                }
                // The balance after a row is the closing one less the amounts of the rows after it
                // (counted in ten-thousandths, exactly; see BalanceBeyond).
                if (!m_tail.empty())
                    e.After = m_tail.back().After + tenThousandths(m_tail.back().Item.Amount);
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
    if (!more) {
        // With the whole query held, a key found in neither m_tail nor m_added is known to be
        // absent.
        m_tailSource = nullptr;
        m_tailComplete = true;
    }
    return more;
}

// Reads from the back until the oldest row held is at or below Key, or until it meets the rows
// read from the front. True means that m_tail can decide whether the query has Key. Once the front
// has read everything, the back is dropped as no longer needed.
bool TIterBalance::TailReaches(const RowKey &Key)
{
    if (!m_source || !m_totalsGiven) {
        DropTail();
        return false;
    }
    const auto above = [&](const RowKey &K) { return !m_readAny || compareKeys(K, m_readUpTo) > 0; };
    while (m_tailSource && (m_tail.empty() || (compareKeys(m_tail.back().Key, Key) > 0 && above(m_tail.back().Key))))
        if (!ReadTail(ReadBatch))
            break;
    if (m_tailComplete)
        return true;
    // Read down to Key, or to the rows read from the front: every row of the query above Key is held.
    return !m_tail.empty() && (compareKeys(m_tail.back().Key, Key) <= 0 || !above(m_tail.back().Key));
}

// Set this before Load: rows already read keep the keys made from the former field.
void TIterBalance::SetIDFieldName(const QString &Name)
{
    if (Name != IDField)
        IDField = Name;
}

// Drops the rows, totals, waiting edits and both sources, but leaves OpeningBalance and EndBalance
// alone. m_readUpTo may keep its old key, which m_readAny being false makes the other methods
// ignore.
void TIterBalance::Clear()
{
    m_items.clear();
    m_inSum = Currency();
    m_outSum = Currency();
    m_totalsGiven = false;
    DropTail();
    m_source = nullptr;
    m_added.clear();
    m_removed.clear();
    m_readAny = false;
    m_taken = 0;
    m_ordered = true;
}

// Renews the balances from FromIndex to the end and trusts the balance of the row before it, so
// pass the first row that changed. A negative index starts at the first row, and one past the end
// does nothing, as after removing the last row. Opening 100 with amounts 50 and -20 gives 150 and
// 130.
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
