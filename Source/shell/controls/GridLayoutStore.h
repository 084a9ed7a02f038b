#pragma once
// Where a grid keeps its column layout (column order, widths, hidden columns): one key of an ini
// section, written as plain numbers, "<columns>:<logical columns in shown order>;<widths>;<hidden
// columns>", each list comma-separated. A layout kept for another set of columns is never laid over
// these, and a value that is not a whole, sound layout (a damaged or hand-edited file, the binary
// form older versions wrote) is refused as a whole. Any table or tree view can keep its layout this way.
#include <QList>
#include <QString>

#include <optional>

class QHeaderView;

namespace shell {

// A heading's layout as plain numbers.
struct TGridLayout
{
    QList<int> Order;  // logical column shown at each place, left to right
    QList<int> Widths; // width of each logical column; 0 for a hidden one (its width is not kept)
    QList<int> Hidden; // logical columns that are hidden

    // The heading's layout now.
    static TGridLayout Of(const QHeaderView *Header);
    // The layout a kept value holds for a heading of Columns columns; none when the value is not a
    // sound layout of exactly that many columns.
    static std::optional<TGridLayout> Parse(const QString &Text, int Columns);
    QString ToText() const;
    // Lays the layout over Header (which has as many columns).
    void ApplyTo(QHeaderView *Header) const;

    static constexpr int MaxColumns = 256;
    static constexpr int MaxWidth = 10000;
};

struct TGridLayoutStore
{
    // The ini file (full path) and its section; either empty: no layout is kept.
    QString IniFileName;
    QString IniSectionName;

    bool Active() const { return !IniFileName.isEmpty() && !IniSectionName.isEmpty(); }
    // Lays the kept layout of Key over Header; false (and the heading left alone) when there is
    // none, when it was kept for another number of columns, or when it cannot be read.
    bool Restore(QHeaderView *Header, const QString &Key) const;
    // Keeps Header's layout under Key; false when there is nothing to keep or it cannot be written.
    bool Save(const QHeaderView *Header, const QString &Key) const;
};

} // namespace shell
