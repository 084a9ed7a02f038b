/*
 * Keeps a register's rows as a list of entries, each pointing at a data set row, holding values of
 * its own, or both, with a buffer for the one row being typed. Reads look in the buffer, then in
 * the entry's values, then in the data set. Typing goes through SetText and SetValue into the
 * buffer; Post moves it into the entry and Cancel drops it, and neither writes to the data set. A
 * new row is no entry until Post: it is counted after the last one. Changes to the list are framed
 * by begin and end notices, and state handlers run outside them.
 */
#include "DealRowSet.h"

#include "Currency.h"
#include "DecimalRound.h"
#include "EntryCheck.h"
#include "JetDate.h"
#include "MoneyText.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace registers {

QString DealValueText(jet::FieldType Type, const QVariant &Value)
{
    if (!Value.isValid() || Value.isNull())
        return {};
    switch (Type) {
    case jet::FieldType::DateTime: return jetdate::formatDate(Value.toDouble());
    case jet::FieldType::Currency:
    case jet::FieldType::Float: return moneytext::Trimmed(Value.toDouble());
    case jet::FieldType::Boolean: return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return Value.toString();
    }
}

void TDealRowSet::AttachNewestFirst(jet::DataSet *Source, int Total)
{
    beginReset();
    m_source = Source;
    m_newestFirst = true;
    m_rows.clear();
    m_buffer.clear();
    m_modified = false;
    // Marks which opening of the source the entries belong to; once the source is opened anew,
    // reach and SyncSource refuse to use its rows for them.
    m_serial = Source ? Source->OpenSerial() : 0;
    m_sourceRows = 0;
    if (Source && Source->Active()) {
        m_sourceRows = std::max(0, Total);
        m_rows.reserve(size_t(m_sourceRows));
        // The entries run against the source's order: with a Total of 5 the first one points at
        // source row 4 and the last at source row 0. The source need not have read them yet, as
        // reach fetches them when a cell is asked for.
        for (int r = 0; r < m_sourceRows; ++r)
            m_rows.push_back({m_sourceRows - 1 - r, {}});
    }
    m_current = m_rows.empty() ? -1 : 0;
    // The state changes inside the reset but its handler waits until after endReset, so that it
    // never meets a view in the middle of a reset.
    const bool changed = putState(Active() ? TDealRowState::Browse : TDealRowState::Inactive);
    endReset();
    if (changed)
        stateChanged();
}

// Makes sure the source has read a row, fetching at least 256 at a time: with 300 held, row 310
// asks for 256 and row 1000 for 701. On false the callers show an empty cell.
bool TDealRowSet::reach(int SourceRow) const
{
    if (!m_source->Active() || m_source->OpenSerial() != m_serial)
        return false;
    while (m_source->RowsHeld() <= SourceRow)
        if (!m_source->FetchMore(std::max(256, SourceRow + 1 - m_source->RowsHeld())) && m_source->RowsHeld() <= SourceRow)
            return false;
    return true;
}

void TDealRowSet::Attach(jet::DataSet *Source)
{
    beginReset();
    m_source = Source;
    m_newestFirst = false;
    m_rows.clear();
    m_buffer.clear();
    m_modified = false;
    m_sourceRows = 0;
    m_serial = Source ? Source->OpenSerial() : 0;
    if (Source && Source->Active()) {
        // Takes just the rows read so far; SyncSource adds the later ones.
        m_sourceRows = Source->RowsHeld();
        m_rows.reserve(size_t(m_sourceRows));
        for (int r = 0; r < m_sourceRows; ++r)
            m_rows.push_back({r, {}});
    }
    m_current = m_rows.empty() ? -1 : 0;
    const bool changed = putState(Active() ? TDealRowState::Browse : TDealRowState::Inactive);
    endReset();
    if (changed)
        stateChanged();
}

// The row being inserted has the index m_rows.size(), one past the last entry, so code that
// indexes m_rows has to test for it.
int TDealRowSet::RowCount() const { return int(m_rows.size()) + (m_state == TDealRowState::Insert ? 1 : 0); }

bool TDealRowSet::SyncSource()
{
    // A newest-first list has had an entry for every row since it was attached, so there is
    // nothing to add.
    if (!Active() || m_newestFirst || m_source->OpenSerial() != m_serial)
        return false;
    const int held = m_source->RowsHeld();
    if (held <= m_sourceRows)
        return false;
    // Rows read later go before the rows appended here (those stay at the end).
    size_t at = m_rows.size();
    while (at > 0 && m_rows[at - 1].source < 0)
        --at;
    std::vector<Row> more;
    more.reserve(size_t(held - m_sourceRows));
    // m_sourceRows counts the source rows taken over, not the entries, so a row deleted here does
    // not come back with the next reading.
    for (int r = m_sourceRows; r < held; ++r)
        more.push_back({r, {}});
    beginInsert(int(at), int(at) + int(more.size()) - 1);
    m_rows.insert(m_rows.begin() + qsizetype(at), more.begin(), more.end());
    // The current row keeps its place among the appended ones: with 100 read rows and 2 appended,
    // 50 more go in at 100 and a current row 101 becomes 151. A row being inserted stays behind
    // the last entry.
    if (m_current >= int(at) && m_state != TDealRowState::Insert)
        m_current += held - m_sourceRows;
    else if (m_state == TDealRowState::Insert)
        m_current = int(m_rows.size());
    m_sourceRows = held;
    if (m_current < 0 && !m_rows.empty())
        m_current = 0;
    endInsert();
    return true;
}

bool TDealRowSet::FetchMore(int Rows)
{
    if (!Active() || m_newestFirst || m_source->AllFetched())
        return false;
    m_source->FetchMore(Rows);
    // The result tells whether rows came into this list, not whether the source could read.
    return SyncSource();
}

QStringList TDealRowSet::FieldNames() const
{
    QStringList names;
    if (Active())
        for (int f = 0; f < m_source->FieldCount(); ++f)
            names << m_source->Fields(f)->FieldName();
    return names;
}

bool TDealRowSet::HasField(const QString &Name) const { return Active() && m_source->FindField(Name); }

jet::FieldType TDealRowSet::FieldTypeOf(const QString &Name) const
{
    const jet::Field *f = Active() ? m_source->FindField(Name) : nullptr;
    return f ? f->DataType() : jet::FieldType::Unknown;
}

// Lower must be in lower case, as the keys of the entries and the buffer are. A value posted here
// hides the source's own, and a posted null does so too, because the key's presence decides.
QVariant TDealRowSet::storedValue(const Row &R, const QString &Lower) const
{
    const auto it = R.values.constFind(Lower);
    if (it != R.values.constEnd())
        return *it;
    if (R.source < 0 || !reach(R.source))
        return {};
    const jet::Field *f = m_source->FindField(Lower);
    return f ? f->ValueAt(R.source) : QVariant();
}

QVariant TDealRowSet::Value(int Row, const QString &Name) const
{
    if (!Active() || !m_source->FindField(Name))
        return {};
    const QString lower = Name.toLower();
    const bool editing = m_state == TDealRowState::Edit || m_state == TDealRowState::Insert;
    // In an edited row a field that was not touched falls through to its stored value; a new row
    // has nothing stored, so the field is empty.
    if (editing && Row == m_current) {
        const auto it = m_buffer.constFind(lower);
        if (it != m_buffer.constEnd())
            return *it;
        if (m_state == TDealRowState::Insert)
            return {};
    }
    if (Row < 0 || Row >= int(m_rows.size()))
        return {};
    return storedValue(m_rows[size_t(Row)], lower);
}

QString TDealRowSet::Text(int Row, const QString &Name) const
{
    if (!Active())
        return {};
    const jet::Field *f = m_source->FindField(Name);
    if (!f)
        return {};
    const bool editing = m_state == TDealRowState::Edit || m_state == TDealRowState::Insert;
    // A cell never changed here keeps the source's own text; typed and posted values are formatted
    // by DealValueText below.
    if (!(editing && Row == m_current) && Row >= 0 && Row < int(m_rows.size())) {
        const auto &r = m_rows[size_t(Row)];
        if (r.source >= 0 && !r.values.contains(Name.toLower()))
            return reach(r.source) ? f->AsStringAt(r.source) : QString(); // the source's own text, nothing converted
    }
    return DealValueText(f->DataType(), Value(Row, Name));
}

void TDealRowSet::setState(TDealRowState State)
{
    if (putState(State))
        stateChanged();
}

// Changes the state without telling anyone. Callers inside a begin and end pair use it and call
// stateChanged themselves after the end notice.
bool TDealRowSet::putState(TDealRowState State)
{
    if (m_state == State)
        return false;
    m_state = State;
    return true;
}

void TDealRowSet::stateChanged() const
{
    if (StateChanged)
        StateChanged();
}

void TDealRowSet::changed(int First, int Last) const
{
    if (RowsChanged)
        RowsChanged(First, Last);
}

void TDealRowSet::Edit()
{
    if (!Active() || m_state == TDealRowState::Edit || m_state == TDealRowState::Insert)
        return;
    if (m_rows.empty() || m_current < 0) {
        Append();
        return;
    }
    // Runs while the state is still Browse; the buffer is emptied afterwards and the state changed
    // last.
    if (BeforeEdit)
        BeforeEdit();
    m_buffer.clear();
    m_modified = false;
    setState(TDealRowState::Edit);
}

void TDealRowSet::Append()
{
    if (!Active())
        return;
    // Moving to the current row settles what is pending there; when the post is refused, that row
    // stays in editing and no new one is begun.
    if ((m_state == TDealRowState::Edit || m_state == TDealRowState::Insert) && !MoveTo(m_current))
        return;
    m_buffer.clear();
    m_modified = false;
    // The notice must come before the state changes, because RowCount grows with the state: with 3
    // entries the new row is 3 and the count goes to 4.
    beginInsert(int(m_rows.size()), int(m_rows.size()));
    m_current = int(m_rows.size());
    const bool changed = putState(TDealRowState::Insert);
    endInsert();
    if (changed)
        stateChanged();
    // What the handler sets stays in the buffer, but with the flag cleared after it a new row that
    // is left untouched is dropped by MoveTo, not posted.
    if (OnNewRecord)
        OnNewRecord();
    m_modified = false; // presets are not the user's typing
}

void TDealRowSet::SetValue(const QString &Name, const QVariant &Value)
{
    if (!Active() || !m_source->FindField(Name))
        return;
    // Has to come before the value is stored, since Edit empties the buffer. In an empty list Edit
    // starts a new row instead.
    if (m_state == TDealRowState::Browse)
        Edit();
    if (m_state != TDealRowState::Edit && m_state != TDealRowState::Insert)
        return;
    QVariant value = Value;
    // Rounded on the way in, so that the field handler, the display and Post all work with the
    // same amount.
    if (IsCentField && value.isValid() && !value.isNull() && IsCentField(Name)) {
        bool number = false;
        const double units = value.toDouble(&number);
        if (number)
            value = ::RoundToCent(units);
    }
    m_buffer.insert(Name.toLower(), value);
    m_modified = true;
    // The value is in the buffer by now, so the handler can read it and set further fields. A
    // handler that sets the same field comes back here and has to end that round itself.
    if (OnFieldChange)
        OnFieldChange(Name);
    changed(m_current, m_current);
}

// Reads typed text by the field's type. On false the row keeps its value and m_refusedText holds
// the text as typed, blanks included.
bool TDealRowSet::SetText(const QString &Name, const QString &Text)
{
    jet::FieldType type = FieldTypeOf(Name);
    // An amount column of a page whose rows give no type yet still takes numbers only.
    if (IsNumberField && IsNumberField(Name) && type != jet::FieldType::Integer && type != jet::FieldType::Currency)
        type = jet::FieldType::Float;
    const QString t = Text.trimmed();
    QVariant v;
    if (t.isEmpty() && type == jet::FieldType::DateTime) {
        // A row keeps a day: an emptied date would be posted as no day at all.
        m_refusedText = Text;
        return false;
    }
    // An emptied cell becomes a null value, not zero or an empty text.
    if (t.isEmpty()) {
        v = QVariant();
    } else {
        bool ok = true;
        switch (type) {
        case jet::FieldType::DateTime: {
            TDateTime d = 0;
            ok = jetdate::parseDate(t, d) && jetdate::isValidDate(d);
            v = d;
            break;
        }
        case jet::FieldType::Integer:
        case jet::FieldType::Float:
        case jet::FieldType::Currency: {
            // A column's type follows the value of its first stored row, so a money column whose
            // rows hold whole numbers reads as integer: a typed fraction is still a number. Every
            // number stays within the money range ("inf", "1e309" and 20 digits are refused).
            double number = 0;
            ok = entrycheck::ReadNumber(t, number) && std::fabs(number) <= entrycheck::MaxAmount().toDouble();
            // In an integer column "3" is kept as the integer 3 and "3.5" as a floating value.
            if (ok && type == jet::FieldType::Integer && number == std::floor(number))
                v = qint64(number);
            else
                v = number;
            break;
        }
        default: v = Text; break;
        }
        if (!ok) {
            m_refusedText = Text;
            return false;
        }
    }
    // The value the cell holds already (a stored amount shown as "10.00" and read as 10): the row
    // does not go into editing for it.
    if (m_current >= 0 && sameValue(Value(m_current, Name), v, IsCentField && IsCentField(Name)))
        return true;
    SetValue(Name, v);
    return true;
}

// Two nulls are equal, and a null never equals a value. Numbers of different types compare as
// amounts, so an integer 10 equals 10.0, but texts are compared as they stand: "007" and "7"
// differ.
bool TDealRowSet::sameValue(const QVariant &Held, const QVariant &Typed, bool Cents)
{
    const bool heldNull = !Held.isValid() || Held.isNull(), typedNull = !Typed.isValid() || Typed.isNull();
    if (heldNull || typedNull)
        return heldNull && typedNull;
    bool a = false, b = false;
    const double x = Held.toDouble(&a), y = Typed.toDouble(&b);
    if (a && b && Held.typeId() != QMetaType::QString && Typed.typeId() != QMetaType::QString)
        return Cents ? ::RoundToCent(x) == ::RoundToCent(y) : Currency::fromDouble(x) == Currency::fromDouble(y);
    return Held == Typed;
}

// Compares the buffer with the stored values, so a value changed and then put back is no change.
// Post and MoveTo go by m_modified instead, which stays set in that case.
bool TDealRowSet::Changed() const
{
    if (!m_modified || (m_state != TDealRowState::Edit && m_state != TDealRowState::Insert))
        return false;
    if (m_state == TDealRowState::Insert || m_current < 0 || m_current >= int(m_rows.size()))
        return true;
    const Row &r = m_rows[size_t(m_current)];
    for (auto it = m_buffer.constBegin(); it != m_buffer.constEnd(); ++it)
        if (!sameValue(storedValue(r, it.key()), it.value(), IsCentField && IsCentField(it.key())))
            return true;
    return false;
}

bool TDealRowSet::Post()
{
    if (m_state != TDealRowState::Edit && m_state != TDealRowState::Insert)
        return true;
    // A stored row nothing was changed in has nothing to post (and nothing to ask about).
    if (m_state == TDealRowState::Edit && !m_modified) {
        Cancel();
        return true;
    }
    bool abort = false;
    // The buffer is still open here, so values the handler sets are posted with the row. When it
    // aborts, nothing is moved into the list.
    if (BeforePost)
        BeforePost(abort);
    if (abort)
        return false;
    // No insert notice is needed, since the row was counted already: with 3 entries the count is 3
    // + 1 before and 4 + 0 after.
    if (m_state == TDealRowState::Insert) {
        Row r;
        r.values = m_buffer;
        m_rows.push_back(std::move(r));
        m_current = int(m_rows.size()) - 1;
    } else if (m_current >= 0 && m_current < int(m_rows.size())) {
        // The entry takes just the buffered fields and keeps its source row, from which the other
        // fields are still read.
        Row &r = m_rows[size_t(m_current)];
        for (auto it = m_buffer.constBegin(); it != m_buffer.constEnd(); ++it)
            r.values.insert(it.key(), it.value());
    }
    m_buffer.clear();
    m_modified = false;
    setState(TDealRowState::Browse);
    // All rows are reported, because a computed cell elsewhere, such as a running balance, may
    // depend on this row.
    changed(-1, -1);
    if (AfterPost)
        AfterPost();
    return true;
}

void TDealRowSet::Cancel()
{
    if (m_state != TDealRowState::Edit && m_state != TDealRowState::Insert)
        return;
    const bool inserting = m_state == TDealRowState::Insert;
    // The row to remove has no entry, so nothing is erased: leaving the Insert state is what
    // lowers RowCount, and that has to happen between the two notices.
    if (inserting)
        beginRemove(int(m_rows.size()), int(m_rows.size()));
    m_buffer.clear();
    m_modified = false;
    // The last entry becomes current, or -1 when there is none.
    if (inserting)
        m_current = int(m_rows.size()) - 1;
    putState(TDealRowState::Browse);
    if (inserting)
        endRemove();
    stateChanged();
    if (!inserting)
        changed(m_current, m_current);
    if (AfterCancel)
        AfterCancel();
}

bool TDealRowSet::Delete()
{
    if (!Active())
        return false;
    if (m_state == TDealRowState::Insert) {
        Cancel(); // a row never posted is dropped, not deleted
        return false;
    }
    if (m_current < 0 || m_current >= int(m_rows.size()))
        return false;
    bool abort = false;
    if (BeforeDelete)
        BeforeDelete(abort);
    if (abort)
        return false;
    // The buffer belongs to whatever row is current, so it must go before the row does; otherwise
    // its values would show on the row that moves into this place.
    if (m_state == TDealRowState::Edit) {
        m_buffer.clear();
        m_modified = false;
        setState(TDealRowState::Browse);
    }
    const int at = m_current;
    beginRemove(at, at);
    m_rows.erase(m_rows.begin() + at);
    // The row after the deleted one becomes current, the one before it when the last was deleted,
    // and -1 when none is left: deleting row 4 of 5 gives 3.
    m_current = qMin(at, int(m_rows.size()) - 1);
    endRemove();
    if (AfterDelete)
        AfterDelete();
    return true;
}

// Settles the pending row before moving: a modified one is posted, an untouched one cancelled.
// Moving to the current row therefore also ends its editing.
bool TDealRowSet::MoveTo(int Row)
{
    if (!Active())
        return false;
    if (m_state == TDealRowState::Edit || m_state == TDealRowState::Insert) {
        if (Row == m_current && Row < int(m_rows.size()) && m_state == TDealRowState::Edit && !m_modified) {
            Cancel();
            return true;
        }
        if (m_modified) {
            // A refused post keeps the row; a post the register cancelled lets the move go on.
            if (!Post() && (m_state == TDealRowState::Edit || m_state == TDealRowState::Insert))
                return false;
        } else {
            Cancel();
        }
    }
    // Tested after the pending row is settled, because dropping a new row shortens the list. In an
    // empty list any target counts as reached.
    if (Row < 0 || Row >= int(m_rows.size()))
        return m_rows.empty();
    // Compared with m_current as the post or cancel left it; AfterScroll runs just when the row
    // really changes.
    const bool moved = Row != m_current;
    m_current = Row;
    if (moved && AfterScroll)
        AfterScroll();
    return true;
}

int TDealRowSet::RowOfSource(int SourceRow) const
{
    // Appended entries have a negative source, so a negative argument could match one of them.
    if (SourceRow < 0)
        return -1;
    for (int r = 0; r < int(m_rows.size()); ++r)
        if (m_rows[size_t(r)].source == SourceRow)
            return r;
    return -1;
}

// Values are compared as text, so the number 5 finds "5". A match is reached through MoveTo, so
// the result is also false when the pending row refuses to be posted. A row still being inserted
// is not searched.
bool TDealRowSet::Locate(const QString &FieldName, const QVariant &Value)
{
    if (!Active() || !m_source->FindField(FieldName))
        return false;
    // Looking at a cell makes reach read the source up to its row, so going from the last entry
    // upwards reads no further than the match needs.
    if (m_newestFirst) {
        // The newest rows are the ones read: looked at first.
        for (int r = int(m_rows.size()) - 1; r >= 0; --r)
            if (this->Value(r, FieldName).toString() == Value.toString())
                return MoveTo(r);
        return false;
    }
    for (int r = 0; r < int(m_rows.size()); ++r) {
        if (this->Value(r, FieldName).toString() == Value.toString())
            return MoveTo(r);
    }
    // Rows not read yet.
    while (!AllFetched()) {
        const int from = int(m_rows.size());
        if (!FetchMore(1024))
            break;
        // Fetched rows go in ahead of the appended ones and can start below from: with 100 read
        // and 2 appended, from is 102 and the new rows begin at 100. The search therefore starts
        // at 0 and skips appended entries below from.
        for (int r = 0; r < int(m_rows.size()); ++r) {
            if (r < from && m_rows[size_t(r)].source < 0)
                continue;
            if (this->Value(r, FieldName).toString() == Value.toString())
                return MoveTo(r);
        }
    }
    return false;
}

} // namespace registers
