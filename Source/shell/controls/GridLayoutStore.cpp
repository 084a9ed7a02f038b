/*
 * Turns the column layout of a heading into one line of text in an ini file and back. Save takes
 * the layout with Of and writes its ToText; Restore reads the text, has Parse check it against the
 * heading's present column count and only then calls ApplyTo. Because the checks are finished
 * before the first change, a refused text leaves the heading as it was. Order is indexed by place
 * on screen, while Widths is indexed by logical column.
 */
#include "GridLayoutStore.h"

#include "PrivateProfile.h"

#include <QFileInfo>
#include <QHeaderView>

namespace shell {

namespace {

// A comma-separated list of whole numbers in [Low, High]; none when any item is not one.
std::optional<QList<int>> numbers(QStringView Text, int Low, int High)
{
    QList<int> list;
    // An empty part is a valid empty list, as when no column is hidden. An empty item between
    // commas, as in "1,,2", is not a number and refuses the list.
    if (Text.isEmpty())
        return list;
    for (QStringView item : Text.split(QLatin1Char(','))) {
        bool ok = false;
        const int n = item.toInt(&ok);
        if (!ok || n < Low || n > High)
            return std::nullopt;
        list << n;
    }
    return list;
}

QString joined(const QList<int> &List)
{
    QStringList parts;
    for (int n : List)
        parts << QString::number(n);
    return parts.join(QLatin1Char(','));
}

} // namespace

TGridLayout TGridLayout::Of(const QHeaderView *Header)
{
    TGridLayout layout;
    const int count = Header->count();
    for (int v = 0; v < count; ++v)
        layout.Order << Header->logicalIndex(v);
    for (int c = 0; c < count; ++c) {
        const bool hidden = Header->isSectionHidden(c);
        // Capped to the range Parse accepts, so that one very wide column does not make the whole
        // saved layout unreadable.
        layout.Widths << (hidden ? 0 : qBound(0, Header->sectionSize(c), MaxWidth));
        if (hidden)
            layout.Hidden << c;
    }
    return layout;
}

std::optional<TGridLayout> TGridLayout::Parse(const QString &Text, int Columns)
{
    // For three columns, "3:2,0,1;80,0,60;1" shows column 2 first, then 0 and 1; column 0 is 80
    // wide, column 2 is 60 and column 1 is hidden.
    if (Columns <= 0 || Columns > MaxColumns)
        return std::nullopt;
    const qsizetype colon = Text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    bool ok = false;
    if (QStringView(Text).left(colon).toInt(&ok) != Columns || !ok)
        return std::nullopt;
    const QList<QStringView> parts = QStringView(Text).mid(colon + 1).split(QLatin1Char(';'));
    if (parts.size() != 3)
        return std::nullopt;
    const auto order = numbers(parts.at(0), 0, Columns - 1);
    const auto widths = numbers(parts.at(1), 0, MaxWidth);
    const auto hidden = numbers(parts.at(2), 0, Columns - 1);
    // The hidden list must be shorter than the column count, so a layout that hides every column
    // is refused.
    if (!order || !widths || !hidden || order->size() != Columns || widths->size() != Columns || hidden->size() >= Columns)
        return std::nullopt;
    // The order names every column once; no column is hidden twice.
    QList<bool> seen(Columns, false);
    // With the size and range already checked, the absence of duplicates proves that the order is
    // a full permutation, which ApplyTo relies on.
    for (int c : *order) {
        if (seen.at(c))
            return std::nullopt;
        seen[c] = true;
    }
    QList<bool> hid(Columns, false);
    for (int c : *hidden) {
        if (hid.at(c))
            return std::nullopt;
        hid[c] = true;
    }
    return TGridLayout{*order, *widths, *hidden};
}

QString TGridLayout::ToText() const
{
    return QString::number(Widths.size()) + QLatin1Char(':') + joined(Order) + QLatin1Char(';') + joined(Widths)
           + QLatin1Char(';') + joined(Hidden);
}

void TGridLayout::ApplyTo(QHeaderView *Header) const
{
    // Places left of v are already final, so a move only shifts sections further right. For order
    // 2,1,0 from 0,1,2, the first move gives 2,0,1 and the second gives 2,1,0.
    for (int v = 0; v < Order.size(); ++v) {
        const int from = Header->visualIndex(Order.at(v));
        if (from != v)
            Header->moveSection(from, v);
    }
    for (int c = 0; c < Widths.size(); ++c) {
        Header->setSectionHidden(c, Hidden.contains(c));
        // Width 0 marks a hidden column, whose size is left untouched so that it does not reappear
        // with no width.
        if (Widths.at(c) > 0)
            Header->resizeSection(c, Widths.at(c));
    }
}

bool TGridLayoutStore::Restore(QHeaderView *Header, const QString &Key) const
{
    if (!Header || !Active() || !QFileInfo::exists(IniFileName))
        return false;
    const QString text = win::getPrivateProfileString(IniSectionName, Key, QString(), IniFileName, 8192);
    // A missing key yields the empty default, which has no colon and is refused like any malformed
    // text.
    const std::optional<TGridLayout> layout = TGridLayout::Parse(text, Header->count());
    if (!layout)
        return false;
    layout->ApplyTo(Header);
    return true;
}

bool TGridLayoutStore::Save(const QHeaderView *Header, const QString &Key) const
{
    // Parse refuses more than MaxColumns columns, so such a layout is not written either.
    if (!Header || !Active() || Header->count() == 0 || Header->count() > TGridLayout::MaxColumns)
        return false;
    return win::writePrivateProfileString(IniSectionName, Key, TGridLayout::Of(Header).ToText(), IniFileName);
}

} // namespace shell
