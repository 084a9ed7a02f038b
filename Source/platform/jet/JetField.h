#pragma once
// One column of an open data set, read and written on the data set's current row (or on its edit
// buffer while a row is being edited or appended). Fields belong to their data set and live until
// it closes.
//
// Reads follow the column's kind; a NULL reads as empty text, 0 or false (IsNull tells). Text that
// does not convert to the asked kind raises EDatabaseError. Writes need the data set in edit or
// insert mode and a field that comes from the data set's one table.
#include "JetSchema.h"

#include "Currency.h"
#include "JetDate.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3_value;

namespace jet {

class DataSet;
namespace detail {
struct Cell;
}

class Field
{
public:
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    const QString &FieldName() const { return m_name; }
    FieldType DataType() const { return m_type; }
    int Index() const { return m_index; } // 0-based position among the data set's fields
    int Size() const { return m_size; }   // declared size of a text column, else 0
    bool ReadOnly() const { return !m_writable; }
    DataSet *GetDataSet() const { return m_set; }

    bool IsNull() const;
    QString AsString() const;     // dates "yyyy-MM-dd[ hh:mm:ss]", Yes/No "True"/"False", money without trailing zeros
    int AsInteger() const { return static_cast<int>(AsLargeInt()); } // numbers rounded half to even
    qint64 AsLargeInt() const;
    double AsFloat() const;
    Currency AsCurrency() const;  // rounded to four places
    TDateTime AsDateTime() const;
    bool AsBoolean() const;       // any non-zero number is true
    QByteArray AsBytes() const;   // text as UTF-8, binary as it is
    QVariant Value() const;       // invalid for NULL; else qlonglong, double, bool, QString or QByteArray

    // The same reads on a visible row of the data set (0-based, see DataSet::RowsHeld) without
    // moving its cursor: what a view shows.
    bool IsNullAt(int row) const;
    QString AsStringAt(int row) const;
    QVariant ValueAt(int row) const;

    // An empty text stored into a field that is not text stores NULL.
    void SetAsString(const QString &value);
    void SetAsInteger(qint64 value);
    void SetAsFloat(double value);
    void SetAsCurrency(Currency value);
    void SetAsDateTime(TDateTime value);
    void SetAsBoolean(bool value);
    void SetAsBytes(const QByteArray &value);
    void SetValue(const QVariant &value); // by the variant's type; an invalid or null variant stores NULL
    void Clear();                         // NULL

private:
    friend class DataSet;
    Field(DataSet *set, int index, int column, QString name, FieldType type, int size, bool writable)
        : m_set(set), m_index(index), m_column(column), m_name(std::move(name)), m_type(type), m_size(size),
          m_writable(writable) {}
    detail::Cell current() const;
    sqlite3_value *statementValue() const; // the column's value while the statement holds the row, else nullptr
    // The reads of the current cell, apart from the direct reads of the statement's value: the
    // common case of a walk stays a few instructions.
    Q_NEVER_INLINE qint64 cellLargeInt() const;
    Q_NEVER_INLINE double cellFloat() const;
    Q_NEVER_INLINE Currency cellCurrency() const;
    Q_NEVER_INLINE TDateTime cellDateTime() const;
    QString textOf(const detail::Cell &c) const;
    QVariant valueOf(const detail::Cell &c) const;

    DataSet *m_set;
    int m_index;
    int m_column; // in the statement's result
    QString m_name;
    FieldType m_type;
    int m_size;
    bool m_writable;
};

} // namespace jet
