/*
 * Converts a column's value between the kind it is held in and the kind a caller asks for, in both
 * directions. A read gets a Cell from current(), which picks the source, and converts it; several
 * reads first try the statement's value directly and must give the same result as the cell path. A
 * write builds a Cell that fits the field's declared type and puts it in the data set's edit
 * buffer. The field keeps no value of its own: cursor, edit state and buffers belong to the data
 * set, so a read follows whatever state the set is in at that moment.
 */
#include "JetField.h"

#include "JetDataSet.h"
#include "JetValues.h"

#include <QDate>
#include <QDateTime>

#include <cstring>

#include <sqlite3.h>

namespace jet {

using detail::Cell;
using detail::CellKind;
using detail::cellNumber;

namespace {

// Never returns, which lets cellFloat() and other callers end on it without a return value. The
// kind is put into the message, as in "'abc' is not a valid integer value".
[[noreturn]] void conversionError(const QString &text, const char *kind)
{
    throw EDatabaseError(QStringLiteral("'%1' is not a valid %2 value").arg(text, QLatin1String(kind)));
}

} // namespace

// While the statement holds the current row (a forward-only walk) the value is read there, in place;
// otherwise from the stored row or the edit buffer. Inline in every accessor: a walk pays one read of
// the statement's value and the accessor's own conversion. Every member of the cell is set once:
// a zeroed cell written over in part costs a stalled load on every read.
inline Cell Field::current() const
{
    const DataSet &set = *m_set;
    Cell c;
    c.dataLength = 0;
    c.inStatement = false;
    // The statement has first claim: while it holds the row, neither m_editing nor the stored
    // arrays are looked at.
    if (!set.m_inStatement) {
        if (set.m_editing)
            return set.m_buffer[size_t(m_index)];
        // The eight bytes are copied as raw bits whatever they stand for; the kind copied beside
        // them tells how to read them.
        std::memcpy(&c.i, set.m_currentValues + m_index, sizeof(quint64));
        c.kind = set.m_currentKinds[m_index];
        return c;
    }
    // m_column counts the columns of the statement's result, while m_index above counts the set's
    // fields. The two must not be swapped.
    sqlite3_value *value = sqlite3_column_value(set.m_pending.handle(), m_column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        c.i = sqlite3_value_int64(value);
        c.kind = CellKind::Int;
        break;
    case SQLITE_FLOAT:
        c.d = sqlite3_value_double(value);
        c.kind = CellKind::Real;
        break;
    case SQLITE_TEXT:
        // The text is fetched before its byte count, because SQLite may convert the value to UTF-8
        // on the first call and the count has to describe the converted bytes. The pointer belongs
        // to SQLite and goes stale once the statement steps, so the cell must not outlive the row.
        c.data = reinterpret_cast<const char *>(sqlite3_value_text(value));
        c.dataLength = quint32(sqlite3_value_bytes(value));
        c.kind = CellKind::Text;
        c.inStatement = true;
        break;
    case SQLITE_BLOB:
        // SQLite gives a null pointer for a blob of length zero, so the kind, not the pointer,
        // tells an empty blob from NULL.
        c.data = static_cast<const char *>(sqlite3_value_blob(value));
        c.dataLength = quint32(sqlite3_value_bytes(value));
        c.kind = CellKind::Blob;
        c.inStatement = true;
        break;
    default:
        c.i = 0;
        c.kind = CellKind::Null;
        break;
    }
    return c;
}

// A forward-only walk reads the value of the column's usual kind straight from the statement, with
// no cell built; every other value (another kind, a stored row, the edit buffer) goes through the
// cell, by the same rules.
Q_ALWAYS_INLINE sqlite3_value *Field::statementValue() const
{
    return m_set->m_inStatement ? sqlite3_column_value(m_set->m_pending.handle(), m_column) : nullptr;
}

namespace {

// A value of the statement that is a number, as a double.
inline bool numberIn(sqlite3_value *value, double &number)
{
    if (!value)
        return false;
    switch (sqlite3_value_type(value)) {
    case SQLITE_FLOAT: number = sqlite3_value_double(value); return true;
    case SQLITE_INTEGER: number = double(sqlite3_value_int64(value)); return true;
    default: return false;
    }
}

} // namespace

bool Field::IsNull() const { return current().kind == CellKind::Null; }

QString Field::AsString() const
{
    // Text is returned as it stands whatever the field's type. Numbers take the longer way, since
    // textOf() has to look at m_type to format them.
    if (sqlite3_value *value = statementValue(); value && sqlite3_value_type(value) == SQLITE_TEXT)
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
    return textOf(current());
}
bool Field::IsNullAt(int row) const { return m_set->cellAt(row, m_index).kind == CellKind::Null; }
// Shares textOf() with AsString(), and ValueAt() shares valueOf() with Value(), so a change to the
// formatting reaches both the cursor's row and the rows of a view.
QString Field::AsStringAt(int row) const { return textOf(m_set->cellAt(row, m_index)); }
QVariant Field::ValueAt(int row) const { return valueOf(m_set->cellAt(row, m_index)); }

QString Field::textOf(const Cell &c) const
{
    switch (c.kind) {
    case CellKind::Null: return {};
    case CellKind::Text:
    case CellKind::Blob: return m_set->cellText(c);
    case CellKind::Money: return detail::formatMoney(c.i);
    case CellKind::Int:
    case CellKind::Real:
        // The declared type matters only for plain numbers, because the database holds Yes/No,
        // dates and money as such. In a Boolean field -1 gives "True"; in a Currency field
        // 0.30000000000000004 is first rounded to four places, so it prints as 0.3.
        if (m_type == FieldType::Boolean)
            return cellNumber(c) != 0 ? QStringLiteral("True") : QStringLiteral("False");
        if (m_type == FieldType::DateTime)
            return jetdate::formatDateTime(cellNumber(c));
        if (m_type == FieldType::Currency)
            return detail::formatMoney(Currency::fromDouble(cellNumber(c)).raw);
        return c.kind == CellKind::Int ? QString::number(c.i) : detail::formatFloat(c.d);
    }
    return {};
}

qint64 Field::AsLargeInt() const
{
    // Only an integer can be returned unchanged. A real needs the rounding in cellLargeInt(), so
    // it is left to that path.
    if (sqlite3_value *value = statementValue(); value && sqlite3_value_type(value) == SQLITE_INTEGER)
        return sqlite3_value_int64(value);
    return cellLargeInt();
}

qint64 Field::cellLargeInt() const
{
    const Cell c = current();
    switch (c.kind) {
    case CellKind::Null: return 0;
    case CellKind::Int: return c.i;
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    case CellKind::Real: return detail::roundHalfEven(c.d);
    // A money cell counts ten-thousandths, so raw 25000 is 2.5 and reads as 2.
    case CellKind::Money: return detail::roundHalfEven(double(c.i) / double(Currency::Scale));
    case CellKind::Text:
    case CellKind::Blob: {
        const QString text = m_set->cellText(c);
        // Blank text reads as 0, just as NULL does; only text with something in it can raise the
        // conversion error.
        if (text.trimmed().isEmpty())
            return 0;
        if (const auto v = detail::parseInteger(text))
            return *v;
        conversionError(text, "integer");
    }
    }
    return 0;
}

double Field::AsFloat() const
{
    // Currency is kept off the direct path because its reals must first be rounded to four places.
    // Without this test a walk could return 0.30000000000000004 where cellFloat() returns 0.3.
    if (double number; m_type != FieldType::Currency && numberIn(statementValue(), number))
        return number;
    return cellFloat();
}

double Field::cellFloat() const
{
    const Cell c = current();
    if (c.kind == CellKind::Null)
        return 0;
    // A money cell is already on the four-place grid and skips the rounding; integers and reals in
    // a Currency field go through Currency to get there.
    if (detail::isNumberKind(c.kind))
        return m_type == FieldType::Currency && c.kind != CellKind::Money ? Currency::fromDouble(cellNumber(c)).toDouble()
                                                                          : cellNumber(c);
    const QString text = m_set->cellText(c);
    if (text.trimmed().isEmpty())
        return 0;
    if (const auto v = detail::parseFloat(text))
        return *v;
    conversionError(text, "floating point");
}

Currency Field::AsCurrency() const
{
    // Money columns hold whole amounts as integers and the rest as reals.
    if (sqlite3_value *value = statementValue()) {
        const int type = sqlite3_value_type(value);
        // A real of 2.5 becomes raw 25000, and an integer 5 counts whole units and becomes raw
        // 50000. Text and NULL fall through to cellCurrency().
        if (type == SQLITE_FLOAT)
            return Currency::fromDouble(sqlite3_value_double(value));
        if (type == SQLITE_INTEGER)
            return Currency::fromUnits(sqlite3_value_int64(value));
    }
    return cellCurrency();
}

Currency Field::cellCurrency() const
{
    const Cell c = current();
    switch (c.kind) {
    case CellKind::Null: return {};
    // Money and Int both keep their value in c.i but on different scales: raw ten-thousandths
    // here, whole units in the next case. Mixing them up would be wrong by a factor of 10000.
    case CellKind::Money: return Currency::fromRaw(c.i);
    case CellKind::Int: return Currency::fromUnits(c.i);
    case CellKind::Real: return Currency::fromDouble(c.d);
    case CellKind::Text:
    case CellKind::Blob: {
        const QString text = m_set->cellText(c);
        if (text.trimmed().isEmpty())
            return {};
        if (const auto v = detail::parseMoney(text))
            return Currency::fromRaw(*v);
        conversionError(text, "currency");
    }
    }
    return {};
}

TDateTime Field::AsDateTime() const
{
    // Dates at midnight are stored as integers.
    if (double number; numberIn(statementValue(), number))
        return number;
    return cellDateTime();
}

TDateTime Field::cellDateTime() const
{
    const Cell c = current();
    if (c.kind == CellKind::Null)
        return 0;
    // The field's type is not checked: a number in any field is taken as a date value as it
    // stands.
    if (detail::isNumberKind(c.kind))
        return cellNumber(c);
    const QString text = m_set->cellText(c);
    if (text.trimmed().isEmpty())
        return 0;
    if (const auto v = detail::parseDateTime(text))
        return *v;
    conversionError(text, "date and time");
}

bool Field::AsBoolean() const
{
    const Cell c = current();
    if (c.kind == CellKind::Null)
        return false;
    if (detail::isNumberKind(c.kind))
        return cellNumber(c) != 0;
    // Blank text has no shortcut to false here, unlike the blank text in the numeric and date
    // reads; parseBoolean() decides, and text it does not accept raises the error.
    const QString text = m_set->cellText(c);
    if (const auto v = detail::parseBoolean(text))
        return *v;
    conversionError(text, "boolean");
}

QByteArray Field::AsBytes() const
{
    const Cell c = current();
    if (c.kind == CellKind::Text || c.kind == CellKind::Blob)
        return m_set->cellBytes(c).toByteArray();
    // Numbers give the UTF-8 bytes of their display text, so a true Boolean yields "True" and not
    // a binary form.
    return AsString().toUtf8();
}

QVariant Field::Value() const { return valueOf(current()); }

QVariant Field::valueOf(const Cell &c) const
{
    switch (c.kind) {
    case CellKind::Null: return {};
    case CellKind::Text: return m_set->cellText(c);
    case CellKind::Blob: return m_set->cellBytes(c).toByteArray();
    case CellKind::Money: return double(c.i) / double(Currency::Scale);
    case CellKind::Int:
    case CellKind::Real:
        if (m_type == FieldType::Boolean)
            return cellNumber(c) != 0;
        // Dates have no case of their own: a DateTime field gives its plain number, a qlonglong
        // for a date stored as an integer and a double otherwise.
        if (m_type == FieldType::Currency)
            return Currency::fromDouble(cellNumber(c)).toDouble();
        return c.kind == CellKind::Int ? QVariant(qlonglong(c.i)) : QVariant(c.d);
    }
    return {};
}

// ------------------------------------------------------------------------------------------------
// Writing

namespace {

Cell intCell(qint64 v)
{
    // Zeroing the whole cell first gives the members not set here a defined value. The cost that
    // current() avoids matters for reads in a walk, not for single writes.
    Cell c{};
    c.kind = CellKind::Int;
    c.i = v;
    return c;
}

Cell realCell(double v)
{
    Cell c{};
    c.kind = CellKind::Real;
    c.d = v;
    return c;
}

// Takes ten-thousandths, not whole units: callers scale first, so 5 units arrive as 50000.
Cell moneyCell(qint64 raw)
{
    Cell c{};
    c.kind = CellKind::Money;
    c.i = raw;
    return c;
}

} // namespace

// A value-initialised Cell is the NULL cell; the writers below rely on the same.
void Field::Clear() { m_set->bufferCell(m_index) = Cell{}; }

void Field::SetAsString(const QString &value)
{
    Cell &target = m_set->bufferCell(m_index);
    // String, Unknown and Blob fields return before the blank check below, so blank text is handed
    // to textCell() for them and does not turn into NULL.
    if (m_type == FieldType::String || m_type == FieldType::Unknown) {
        target = m_set->textCell(value.toUtf8());
        return;
    }
    if (m_type == FieldType::Blob) {
        target = m_set->textCell(value.toUtf8(), true);
        return;
    }
    if (value.trimmed().isEmpty()) {
        target = Cell{};
        return;
    }
    switch (m_type) {
    case FieldType::Integer:
        // The target is assigned only once the parse has succeeded. Text that does not convert
        // throws and leaves the value in the target as it was; the other cases follow the same
        // order.
        if (const auto v = detail::parseInteger(value))
            target = intCell(*v);
        else
            conversionError(value, "integer");
        break;
    case FieldType::Float:
        if (const auto v = detail::parseFloat(value))
            target = realCell(*v);
        else
            conversionError(value, "floating point");
        break;
    case FieldType::Currency:
        if (const auto v = detail::parseMoney(value))
            target = moneyCell(*v);
        else
            conversionError(value, "currency");
        break;
    case FieldType::DateTime:
        if (const auto v = detail::parseDateTime(value))
            target = realCell(*v);
        else
            conversionError(value, "date and time");
        break;
    case FieldType::Boolean:
        // True is stored as -1, the form that SetAsInteger() and SetAsFloat() also use for Boolean
        // fields.
        if (const auto v = detail::parseBoolean(value))
            target = intCell(*v ? -1 : 0);
        else
            conversionError(value, "boolean");
        break;
    default: break;
    }
}

void Field::SetAsInteger(qint64 value)
{
    Cell &target = m_set->bufferCell(m_index);
    switch (m_type) {
    case FieldType::String:
    case FieldType::Blob: target = m_set->textCell(QByteArray::number(value), m_type == FieldType::Blob); break;
    case FieldType::Float:
    case FieldType::DateTime: target = realCell(double(value)); break;
    // Whole units are scaled to ten-thousandths: 5 is stored as raw 50000.
    case FieldType::Currency: target = moneyCell(value * Currency::Scale); break;
    case FieldType::Boolean: target = intCell(value != 0 ? -1 : 0); break;
    default: target = intCell(value); break;
    }
}

void Field::SetAsFloat(double value)
{
    Cell &target = m_set->bufferCell(m_index);
    switch (m_type) {
    case FieldType::String:
    case FieldType::Blob: target = m_set->textCell(detail::formatFloat(value).toUtf8(), m_type == FieldType::Blob); break;
    // Rounds ties to even, as the integer reads do, so 2.5 is stored as 2.
    case FieldType::Integer: target = intCell(detail::roundHalfEven(value)); break;
    case FieldType::Currency: target = moneyCell(Currency::fromDouble(value).raw); break;
    case FieldType::Boolean: target = intCell(value != 0 ? -1 : 0); break;
    default: target = realCell(value); break;
    }
}

void Field::SetAsCurrency(Currency value)
{
    switch (m_type) {
    case FieldType::String:
    case FieldType::Blob: SetAsString(detail::formatMoney(value.raw)); break;
    // The raw amount goes in directly, with no detour through a double. Other numeric fields take
    // that detour in SetAsFloat(), where an Integer field also rounds.
    case FieldType::Currency: m_set->bufferCell(m_index) = moneyCell(value.raw); break;
    default: SetAsFloat(value.toDouble()); break;
    }
}

void Field::SetAsDateTime(TDateTime value)
{
    // Text fields get the formatted date, the others the plain number. An Unknown field falls in
    // the second group and stores a real.
    if (m_type == FieldType::String || m_type == FieldType::Blob)
        SetAsString(jetdate::formatDateTime(value));
    else
        SetAsFloat(value);
}

void Field::SetAsBoolean(bool value)
{
    if (m_type == FieldType::String || m_type == FieldType::Blob)
        SetAsString(value ? QStringLiteral("True") : QStringLiteral("False"));
    else
        SetAsInteger(value ? -1 : 0);
}

void Field::SetAsBytes(const QByteArray &value)
{
    if (m_type == FieldType::String || m_type == FieldType::Blob || m_type == FieldType::Unknown)
        m_set->bufferCell(m_index) = m_set->textCell(value, m_type == FieldType::Blob);
    else
        SetAsString(QString::fromUtf8(value));
}

void Field::SetValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        Clear();
        return;
    }
    // Picks the setter by the variant's own type; that setter then fits the value to the field.
    // Types without a case go through their text, so they follow SetAsString()'s parsing and its
    // rule for blanks.
    switch (value.typeId()) {
    case QMetaType::Bool: SetAsBoolean(value.toBool()); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: SetAsInteger(value.toLongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: SetAsFloat(value.toDouble()); break;
    case QMetaType::QByteArray: SetAsBytes(value.toByteArray()); break;
    case QMetaType::QDate: SetAsDateTime(jetdate::fromDate(value.toDate())); break;
    case QMetaType::QDateTime: SetAsDateTime(jetdate::fromDateTime(value.toDateTime())); break;
    default: SetAsString(value.toString()); break;
    }
}

} // namespace jet
