#pragma once
// Where a grid keeps its column layout (column order, widths, hidden columns): one key of an ini
// section, written as "<columns>:<base64 of the heading's state>" so that a layout kept for another
// set of columns is never laid over these. Any table or tree view can keep its layout this way.
#include <QString>

class QHeaderView;

namespace shell {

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
