/*
 * Builds and runs the popup in which a user shows or hides the columns of a grid.
 * ShowColumnChooser creates it as a child of the grid, lets Fill make the rows and set the size,
 * then places and runs it. Each row carries its grid column number and its check value as item
 * data, and ClickRow reads these back to change the grid at once and save its layout. Changes
 * therefore take effect click by click, not when the popup closes. CustColumnFm is set only while
 * the popup runs and blocks a second one.
 */
#include "GridPopup.h"

#include "LsBrowseGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace shell {

TCustColumnFm *CustColumnFm = nullptr;

namespace {

constexpr int RowHeight = 16;
constexpr int PopupWidth = 138;
// Item data role that holds the grid column number of a row.
constexpr int ColumnRole = Qt::UserRole + 1;

Qt::CheckState stateOf(const QString &Value)
{
    // The grey value becomes the partial state; a value that is neither grey nor checked counts as
    // unchecked.
    if (Value == TCustColumnFm::GreyValue)
        return Qt::PartiallyChecked;
    return Value == TCustColumnFm::CheckedValue ? Qt::Checked : Qt::Unchecked;
}

} // namespace

TCustColumnFm::TCustColumnFm(QWidget *parent) : TPopupWindow(parent)
{
    setObjectName(QStringLiteral("CustColumnFm"));
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    resize(PopupWidth, 193);

    RzPanel2 = new QWidget(this);
    RzPanel2->setObjectName(QStringLiteral("RzPanel2"));
    RzPanel2->setFixedHeight(16);
    RzPanel2->setAutoFillBackground(true);
    QPalette strip = RzPanel2->palette();
    // The value in the trailing comment has its bytes in blue, green, red order, the reverse of
    // the QColor arguments.
    strip.setColor(QPalette::Window, QColor(0x0B, 0xB5, 0xF4)); // $00F4B50B
    strip.setColor(QPalette::WindowText, Qt::white);
    RzPanel2->setPalette(strip);
    auto *stripLayout = new QHBoxLayout(RzPanel2);
    stripLayout->setContentsMargins(4, 0, 4, 0);
    auto *fieldLabel = new QLabel(QStringLiteral("栏  目"), RzPanel2);
    auto *shownLabel = new QLabel(QStringLiteral("显示"), RzPanel2);
    shownLabel->setFixedWidth(36);
    stripLayout->addWidget(fieldLabel, 1);
    stripLayout->addWidget(shownLabel);
    RzPanel2->installEventFilter(this);
    // The labels cover the strip, so they let mouse presses through to RzPanel2, where the event
    // filter starts the drag.
    fieldLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    shownLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    DtlCustColumn = new QTreeWidget(this);
    DtlCustColumn->setObjectName(QStringLiteral("DtlCustColumn"));
    DtlCustColumn->setColumnCount(3);
    DtlCustColumn->setHeaderLabels({QStringLiteral("栏 目"), QStringLiteral("显示"), QStringLiteral("Cancheck")});
    DtlCustColumn->setHeaderHidden(true);
    // This column keeps the check value as text, and ClickRow decides by that text rather than by
    // the state of the drawn box.
    DtlCustColumn->setColumnHidden(ListCancheck, true);
    DtlCustColumn->setRootIsDecorated(false);
    DtlCustColumn->setIndentation(0);
    DtlCustColumn->setUniformRowHeights(true);
    DtlCustColumn->setFrameShape(QFrame::NoFrame);
    DtlCustColumn->setSelectionBehavior(QAbstractItemView::SelectRows);
    DtlCustColumn->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without focus the list does not take the keys, so Enter is left for the popup's own
    // keyPressEvent.
    DtlCustColumn->setFocusPolicy(Qt::NoFocus);
    DtlCustColumn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DtlCustColumn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DtlCustColumn->header()->setStretchLastSection(false);
    DtlCustColumn->header()->setSectionResizeMode(ListColField, QHeaderView::Fixed);
    DtlCustColumn->setColumnWidth(ListColField, 96);
    DtlCustColumn->setColumnWidth(ListColVisible, 40);
    QPalette list = DtlCustColumn->palette();
    const QColor green(0xE2, 0xFD, 0xD9); // $00D9FDE2
    list.setColor(QPalette::Base, green);
    // The highlight equals the background, so a clicked row does not look selected.
    list.setColor(QPalette::Highlight, green);
    list.setColor(QPalette::HighlightedText, Qt::black);
    DtlCustColumn->setPalette(list);
    // A click anywhere in a row counts, not just one on its box.
    connect(DtlCustColumn, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { ClickRow(DtlCustColumn->indexOfTopLevelItem(item)); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(RzPanel2);
    layout->addWidget(DtlCustColumn, 1);
}

void TCustColumnFm::Fill(TLsBrowseGrid *Grid)
{
    // Stored before the null test, so after Fill(nullptr) the list is empty and ClickRow does
    // nothing.
    m_grid = Grid;
    DtlCustColumn->clear();
    if (!Grid)
        return;
    const TLsGridModel *model = Grid->GridModel();
    QFont bold = DtlCustColumn->font();
    bold.setBold(true);
    for (int c = 0; c < model->columnCount(); ++c) {
        const TLsGridColumn &column = model->Column(c);
        if (column.Tag == TagNotListed)
            continue;
        // The tag is tested before the grid's state, so an always-shown column gets the grey value
        // whether or not it is hidden at the moment.
        const QString value = column.Tag == TagAlwaysShown ? GreyValue
                              : Grid->isColumnHidden(c)     ? UncheckedValue
                                                            : CheckedValue;
        auto *item = new QTreeWidgetItem(DtlCustColumn, {column.Caption, QString(), value});
        // Unlisted columns are skipped, so row and column numbers can differ: if column 0 is not
        // listed, row 0 stands for column 1.
        item->setData(ListColField, ColumnRole, c);
        item->setFont(ListColField, bold);
        item->setForeground(ListColField, QColor(Qt::black)); // only the box of a fixed column is grey
        item->setCheckState(ListColVisible, stateOf(value));
        item->setSizeHint(ListColField, QSize(96, RowHeight));
        // The flip is ours: the box itself takes no clicks, and a grey one looks disabled.
        item->setFlags(column.Tag == TagAlwaysShown ? Qt::ItemIsSelectable : Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    // The list has no scroll bars, so the popup must be tall enough for all its rows: 10 rows give
    // 196 pixels. PlaceAt later depends on this size.
    resize(PopupWidth, RowCount() * RowHeight + 36);
}

int TCustColumnFm::RowCount() const { return DtlCustColumn->topLevelItemCount(); }

int TCustColumnFm::ColumnOfRow(int Row) const
{
    const QTreeWidgetItem *item = DtlCustColumn->topLevelItem(Row);
    return item ? item->data(ListColField, ColumnRole).toInt() : -1;
}

QString TCustColumnFm::CaptionOfRow(int Row) const
{
    const QTreeWidgetItem *item = DtlCustColumn->topLevelItem(Row);
    return item ? item->text(ListColField) : QString();
}

QString TCustColumnFm::CheckValueOfRow(int Row) const
{
    const QTreeWidgetItem *item = DtlCustColumn->topLevelItem(Row);
    return item ? item->text(ListCancheck) : QString();
}

void TCustColumnFm::ClickRow(int Row)
{
    QTreeWidgetItem *item = DtlCustColumn->topLevelItem(Row);
    // Also covers a row number outside the list, for which topLevelItem returns null.
    if (!item || !m_grid || item->text(ListCancheck) == GreyValue)
        return;
    const int column = ColumnOfRow(Row);
    const bool show = item->text(ListCancheck) != CheckedValue;
    // An edit pending in the column that goes is written into the record first.
    if (m_grid->Editing() && m_grid->currentIndex().column() == column)
        m_grid->PostEditor();
    item->setText(ListCancheck, show ? CheckedValue : UncheckedValue);
    item->setCheckState(ListColVisible, show ? Qt::Checked : Qt::Unchecked);
    m_grid->setColumnHidden(column, !show);
    // Saved after the change, so that the stored layout includes it.
    m_grid->SaveLayout();
}

QPoint TCustColumnFm::PlaceAt(const QPoint &Point, const QSize &Size, const QRect &Screen)
{
    // QRect::right() is the last pixel inside, hence the + 1. On an area 1920 wide, a popup 138
    // wide opened at x = 1800 would end at 1938 and moves to 1662; opened at 1782 it ends exactly
    // at 1920 and stays.
    const int left = Point.x() + Size.width() > Screen.right() + 1 ? Point.x() - Size.width() : Point.x();
    // Unlike the horizontal test, just touching the edge is enough: on an area 1080 high, a popup
    // 180 high opened at y = 900 moves up to 720.
    const int top = Point.y() + Size.height() >= Screen.bottom() + 1 ? Point.y() - Size.height() : Point.y();
    return {left, top};
}

void TCustColumnFm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        CloseWith(mrOk);
        return;
    }
    TPopupWindow::keyPressEvent(event);
}

bool TCustColumnFm::eventFilter(QObject *watched, QEvent *event)
{
    // The title strip drags the popup.
    if (watched == RzPanel2 && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        return true;
    }
    return TPopupWindow::eventFilter(watched, event);
}

void ShowColumnChooser(TLsBrowseGrid *Grid, const QPoint &ScreenPoint)
{
    if (!Grid || CustColumnFm)
        return;
    // Kept a while after it closes: see TPopupWindow::Retire.
    auto *form = new TCustColumnFm(Grid);
    // Set before the popup runs, so a second request arriving meanwhile returns at the top.
    CustColumnFm = form;
    form->Fill(Grid);
    // The grid owns the popup and may be destroyed while it runs; the QPointer then turns null and
    // the dead form is not touched.
    const QPointer<TCustColumnFm> shown(form);
    form->ExecAt(TCustColumnFm::PlaceAt(ScreenPoint, form->size(), TPopupWindow::WorkAreaAt(ScreenPoint)));
    CustColumnFm = nullptr;
    if (shown) // else gone with its grid
        TPopupWindow::Retire(form);
}

} // namespace shell
