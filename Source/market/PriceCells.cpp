#include "PriceCells.h"

#include <QLocale>

namespace market {

TPriceCellDelegate::TPriceCellDelegate(QSet<int> DateColumns, QSet<int> PriceColumns, QObject *parent)
    : QStyledItemDelegate(parent), m_dates(std::move(DateColumns)), m_prices(std::move(PriceColumns))
{
}

QString TPriceCellDelegate::PriceText(const QString &Stored)
{
    if (Stored.trimmed().isEmpty())
        return QString();
    bool ok = false;
    const double value = Stored.toDouble(&ok);
    if (!ok)
        return Stored;
    static const QLocale grouped(QLocale::English, QLocale::UnitedStates);
    return grouped.toString(value, 'f', 4);
}

void TPriceCellDelegate::initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const
{
    QStyledItemDelegate::initStyleOption(Option, Index);
    const QString stored = Index.data().toString();
    if (m_prices.contains(Index.column())) {
        Option->text = PriceText(stored);
        Option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    } else if (m_dates.contains(Index.column())) {
        Option->text = stored.left(10);
    }
}

} // namespace market
