#pragma once
// The list grid of the pages: a table view over a data set through TLsGridModel. The view's current
// row is the data set's current record; rows alternate between two colours by record number; a
// click on a heading re-runs the grid's select with an ORDER BY on that column (ascending, then
// descending, then ascending again) and keeps the same record current by its key field.
#include "LsGridModel.h"

#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <functional>

class QMenu;
class TBaseQuery;

namespace shell {

class TLsBrowseGrid : public QTableView
{
    Q_OBJECT
public:
    // Sort marks of a column.
    enum SortMark { smNone, smUp, smDown };
    // A page may rewrite the sort text; SortType other than 1 sorts the open rows in place.
    using TOnBeforeUserSort = std::function<void(TLsBrowseGrid *Sender, QString &SortStr, int &SortType)>;
    using TDataSetNotifyEvent = std::function<void(jet::DataSet *DataSet)>;

    explicit TLsBrowseGrid(QWidget *parent = nullptr);
    ~TLsBrowseGrid() override;

    void SetDataSet(jet::DataSet *DataSet);
    void SetDataSet(TBaseQuery *Query);
    jet::DataSet *DataSet() const { return m_model->DataSet(); }
    TLsGridModel *GridModel() const { return m_model; }

    // Columns; a column's width is set on the view.
    void SetColumns(const QList<TLsGridColumn> &Columns);
    void AddColumn(const TLsGridColumn &Column);

    // Reads the data set afresh (the page opened it again) and shows its current record.
    void Refresh();

    QColor ColorOdd() const { return m_model->ColorOdd; }
    void SetColorOdd(const QColor &Color);
    QColor Coloreven() const { return m_model->Coloreven; }
    void SetColoreven(const QColor &Color);

    QString KeyField = QStringLiteral("ID");
    bool ShowColumnListPopup = false;
    // The grid sorts the rows it holds itself (the data set's own sort) in place of re-running the
    // select; printing then walks the rows of the view.
    bool LoadAllRecords = false;
    TOnBeforeUserSort OnBeforeUserSort;
    // Run after the current record changed.
    TDataSetNotifyEvent AfterScroll;
    // The pop-up menu of a right-click in the rows (not owned).
    QPointer<QMenu> PopupMenu;

    // Where the column layout is kept: the ini file (full path) and its section; the key is the
    // grid's object name. Both empty: the layout is not kept.
    QString IniFileName;
    QString IniSectionName;
    // Restores the kept layout (column order, widths, hidden columns) when the file holds one for
    // this grid's columns; true when it did. Runs by itself when the grid is first shown with columns.
    bool RestoreLayout();
    // Tells a shown grid that its columns are made (a form that makes them with its first rows):
    // the kept layout is laid over them if it has not been yet.
    void ColumnsReady();
    // Keeps the layout; runs by itself when a column is shown or hidden by the chooser and when the
    // grid goes.
    bool SaveLayout();
    // Whether an in-place editor is open.
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
    // Writes the text of an open in-place editor into the record and closes the editor.
    void PostEditor();

    // Whether the last mouse press hit a row.
    bool ClickedOnRow() const { return m_clickedOnRow; }
    // The base select that sorts wrap (empty until the first sort).
    QString BaseQueryText() const { return m_baseQueryText; }
    SortMark SortMarkOf(int Column) const { return Column == m_sortColumn ? m_sortMark : smNone; }

    // The heading-click sort of a column.
    void SortByColumn(int Column);
    // Re-runs the select sorted by SortStr (field names of the open set with ASC or DESC, separated
    // by commas); any other text runs the base select unsorted.
    void ApplySort(jet::DataSet *Query, QString SortStr);

    // Whether SortStr is a list of the set's field names, each with ASC or DESC.
    static bool IsSafeSortText(const QString &SortStr, const QStringList &FieldNames);

    // Moves the view to the data set's current record (a grid over rows of its own shows the row
    // that holds it).
    virtual void ShowCurrentRecord();

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void clearSortMark();
    // Whether the view is being moved to the data set's record (not by the user).
    bool Syncing() const { return m_syncing; }

    TLsGridModel *m_model;

private:
    void headerMenuRequested(const QPoint &At);
    QString layoutKey() const;

    bool m_layoutRestored = false;
    bool m_clickedOnRow = false;
    bool m_syncing = false;
    QString m_baseQueryText;
    int m_sortColumn = -1;
    SortMark m_sortMark = smNone;
};

} // namespace shell
