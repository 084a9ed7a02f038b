#pragma once
// The journal's grouping: the rows of a table model (the search's view) gathered under one group
// row per distinct text of a chosen column, in the order the groups first occur. A group row reads
// the group's text and the sums of the inflow and outflow columns, "(收入=1,234.00, 支出=56.00)", in
// the currency of its rows; a group whose rows are of several currencies sums each row converted into
// the base currency as the footer's totals are, and says so: "(按人民币合计：收入=…, 支出=…)";
// its children are the source rows with all their columns. Without a group column every source row
// is a top-level row. The model follows the source: any change there rebuilds the groups.
#include <QAbstractItemModel>
#include <QPointer>
#include <QVector>

#include <functional>

namespace registers {

class TWasteBookGroupModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TWasteBookGroupModel(QObject *parent = nullptr);

    // The source, its inflow and outflow columns (summed through SumRole as ten-thousandths), the
    // role of a row's currency and the rate of one unit of a currency in the base currency (none: 1).
    void SetSource(QAbstractItemModel *Source, int IncColumn, int ExpColumn, int SumRole, int CurrencyRole,
                   std::function<double(int CurrType)> Rate);
    // The column whose texts form the groups; -1: no groups.
    void SetGroupColumn(int Column);
    int GroupColumn() const { return m_groupColumn; }
    // The base currency's name, said by a group of several currencies.
    void SetBaseCurrencyName(const QString &Name);
    int GroupCount() const { return m_groupColumn < 0 ? 0 : int(m_groups.size()); }
    // The group row's text ("<text> (收入=…, 支出=…)", or "<text> (按<base>合计：收入=…, 支出=…)").
    QString GroupText(int Group) const;
    // The source row of a row of this model; -1 for a group row.
    int SourceRow(const QModelIndex &Index) const;
    // The row of this model that shows a source row.
    QModelIndex FromSourceRow(int SourceRow) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Group
    {
        QString Text;
        QVector<int> Rows;
        int Currency = 0;
        bool Mixed = false;  // rows of more than one currency
        qint64 Inc = 0, Exp = 0;         // in the rows' own currency
        qint64 BaseInc = 0, BaseExp = 0; // each row converted into the base currency
    };
    void rebuild();

    QPointer<QAbstractItemModel> m_source;
    int m_incColumn = -1, m_expColumn = -1, m_sumRole = Qt::DisplayRole, m_currencyRole = -1;
    std::function<double(int CurrType)> m_rate;
    QString m_baseName;
    int m_groupColumn = -1;
    QVector<Group> m_groups;
};

} // namespace registers
