#pragma once
// How the price grids show their cells: a day without its time, a price with thousands separators
// and four decimals (",0.0000;-,0.0000").
#include <QSet>
#include <QStyledItemDelegate>

namespace market {

class TPriceCellDelegate : public QStyledItemDelegate
{
public:
    TPriceCellDelegate(QSet<int> DateColumns, QSet<int> PriceColumns, QObject *parent);
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override;

    // The price text of a grid cell ("1,234.5000"); empty for an empty cell.
    static QString PriceText(const QString &Stored);

private:
    QSet<int> m_dates;
    QSet<int> m_prices;
};

} // namespace market
