/*
 * Presents a flat table model as a two-level tree, or passes it through row for row while no group
 * column is chosen. The setters store their values and call rebuild, which walks the source once
 * and leaves a list of groups holding source row numbers and running sums. The index functions
 * encode the level in the internal ID, SourceRow decodes it, and data then forwards to the source
 * or writes the group's text. The stored row numbers hold just until the source changes, so its
 * change signals lead back to rebuild.
 */
#include "WasteBookGroups.h"

#include "WasteBookRows.h"

#include <QFont>
#include <QHash>

namespace registers {

namespace {
// Group rows carry no parent; a child's internal ID is its group's row + 1.
constexpr quintptr GroupNode = 0;

} // namespace

TWasteBookGroupModel::TWasteBookGroupModel(QObject *parent) : QAbstractItemModel(parent) {}

void TWasteBookGroupModel::SetSource(QAbstractItemModel *Source, int IncColumn, int ExpColumn, int SumRole, int CurrencyRole,
                                     std::function<double(int CurrType)> Rate)
{
    // Dropping the old connections first also covers a repeated call with the same source, whose
    // signals would otherwise each run rebuild twice. m_source is a QPointer, so a source already
    // destroyed reads as null here.
    if (m_source)
        m_source->disconnect(this);
    m_source = Source;
    m_incColumn = IncColumn;
    m_expColumn = ExpColumn;
    m_sumRole = SumRole;
    m_currencyRole = CurrencyRole;
    m_rate = std::move(Rate);
    if (Source) {
        connect(Source, &QAbstractItemModel::modelReset, this, &TWasteBookGroupModel::rebuild);
        connect(Source, &QAbstractItemModel::layoutChanged, this, &TWasteBookGroupModel::rebuild);
        connect(Source, &QAbstractItemModel::rowsInserted, this, &TWasteBookGroupModel::rebuild);
        connect(Source, &QAbstractItemModel::rowsRemoved, this, &TWasteBookGroupModel::rebuild);
        // A changed cell may move its row to another group or alter a sum, so even a single edit
        // resets the whole model.
        connect(Source, &QAbstractItemModel::dataChanged, this, &TWasteBookGroupModel::rebuild);
    }
    rebuild();
}

void TWasteBookGroupModel::SetBaseCurrencyName(const QString &Name)
{
    if (Name == m_baseName)
        return;
    m_baseName = Name;
    rebuild();
}

void TWasteBookGroupModel::SetGroupColumn(int Column)
{
    m_groupColumn = Column;
    rebuild();
}

void TWasteBookGroupModel::rebuild()
{
    // Indexes handed out earlier may name groups that are about to vanish, so the clearing must
    // sit inside the reset as well. Without a group column the list stays empty, yet the reset
    // still makes views read the source again.
    beginResetModel();
    m_groups.clear();
    if (m_source && m_groupColumn >= 0) {
        // Holds positions in m_groups, not pointers, since appending may move the elements.
        QHash<QString, int> at;
        const int rows = m_source->rowCount();
        for (int r = 0; r < rows; ++r) {
            const QString text = m_source->index(r, m_groupColumn).data().toString();
            auto it = at.constFind(text);
            int g;
            if (it == at.constEnd()) {
                g = int(m_groups.size());
                at.insert(text, g);
                m_groups.append(Group{text, {}});
            } else {
                g = *it;
            }
            Group &group = m_groups[g];
            const int currency = m_source->index(r, 0).data(m_currencyRole).toInt();
            // The first row settles the group's currency, and one later row of another currency
            // sets Mixed for good: currencies 1, 1, 2 give Currency 1 and Mixed true.
            if (group.Rows.isEmpty())
                group.Currency = currency;
            group.Mixed = group.Mixed || currency != group.Currency;
            group.Rows.append(r);
            const qint64 inc = m_source->index(r, m_incColumn).data(m_sumRole).toLongLong();
            const qint64 exp = m_source->index(r, m_expColumn).data(m_sumRole).toLongLong();
            const double rate = m_rate ? m_rate(currency) : 1.0;
            group.Inc += inc;
            group.Exp += exp;
            // Each row is rounded before it is added. At rate 0.5 two rows of 3 give 2 + 2 = 4,
            // where converting their sum would give 3.
            group.BaseInc += ToBaseCurrency(rate, inc);
            group.BaseExp += ToBaseCurrency(rate, exp);
        }
    }
    endResetModel();
}

QString TWasteBookGroupModel::GroupText(int Group) const
{
    if (Group < 0 || Group >= m_groups.size())
        return {};
    const auto &g = m_groups.at(Group);
    // The multi-argument arg fills all places in one pass, so a group text that itself contains
    // "%2" stays as it is; chained calls would replace it.
    if (g.Mixed)
        return QStringLiteral("%1 (按%2合计：收入=%3, 支出=%4)")
            .arg(g.Text, m_baseName, WasteBookMoneyText(g.BaseInc), WasteBookMoneyText(g.BaseExp));
    return QStringLiteral("%1 (收入=%2, 支出=%3)").arg(g.Text, WasteBookMoneyText(g.Inc), WasteBookMoneyText(g.Exp));
}

int TWasteBookGroupModel::SourceRow(const QModelIndex &Index) const
{
    if (!Index.isValid())
        return -1;
    if (m_groupColumn < 0)
        return Index.row();
    if (Index.internalId() == GroupNode)
        return -1;
    // Undoes the offset: internal ID 3 with row 1 is the second entry of group 2's Rows. The
    // bounds check gives -1 when an index from before a rebuild points past the present lists.
    const int g = int(Index.internalId() - 1);
    return g < m_groups.size() && Index.row() < m_groups.at(g).Rows.size() ? m_groups.at(g).Rows.at(Index.row()) : -1;
}

QModelIndex TWasteBookGroupModel::FromSourceRow(int SourceRow) const
{
    if (m_groupColumn < 0)
        return SourceRow >= 0 && m_source && SourceRow < m_source->rowCount() ? index(SourceRow, 0) : QModelIndex();
    // A source row sits in one group at most, so the first hit is the answer; the search is linear
    // over the rows.
    for (int g = 0; g < m_groups.size(); ++g) {
        const qsizetype at = m_groups.at(g).Rows.indexOf(SourceRow);
        if (at >= 0)
            return createIndex(int(at), 0, quintptr(g + 1));
    }
    return {};
}

QModelIndex TWasteBookGroupModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    if (m_groupColumn < 0)
        return !parent.isValid() && m_source && row < m_source->rowCount() ? createIndex(row, column, GroupNode)
                                                                             : QModelIndex();
    if (!parent.isValid())
        return row < m_groups.size() ? createIndex(row, column, GroupNode) : QModelIndex();
    // A child carries a nonzero ID, so nothing can be indexed below it and the tree ends at two
    // levels.
    if (parent.internalId() != GroupNode || parent.row() >= m_groups.size())
        return {};
    return row < m_groups.at(parent.row()).Rows.size() ? createIndex(row, column, quintptr(parent.row() + 1))
                                                        : QModelIndex();
}

QModelIndex TWasteBookGroupModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || m_groupColumn < 0 || child.internalId() == GroupNode)
        return {};
    // Column 0 has to match rowCount, which reports children under that column alone.
    return createIndex(int(child.internalId() - 1), 0, GroupNode);
}

int TWasteBookGroupModel::rowCount(const QModelIndex &parent) const
{
    if (!m_source)
        return 0;
    if (m_groupColumn < 0)
        return parent.isValid() ? 0 : m_source->rowCount();
    if (!parent.isValid())
        return int(m_groups.size());
    if (parent.internalId() == GroupNode && parent.column() == 0 && parent.row() < m_groups.size())
        return int(m_groups.at(parent.row()).Rows.size());
    return 0;
}

int TWasteBookGroupModel::columnCount(const QModelIndex &) const { return m_source ? m_source->columnCount() : 0; }

QVariant TWasteBookGroupModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_source)
        return {};
    const int row = SourceRow(index);
    if (row < 0) { // a group row: its text in the first column
        if (index.column() != 0)
            return {};
        if (role == Qt::DisplayRole)
            return GroupText(index.row());
        if (role == Qt::FontRole) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }
    return m_source->index(row, index.column()).data(role);
}

QVariant TWasteBookGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_source ? m_source->headerData(section, orientation, role) : QVariant();
}

Qt::ItemFlags TWasteBookGroupModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace registers
