#pragma once
// The column chooser of the list grids: a small popup that lists the grid's columns with a check
// box each; a click on a row shows or hides its column. Columns tagged -1 are not listed, columns
// tagged 100 are listed with a grey box and always stay shown.
#include "PopupWindow.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace shell {

class TLsBrowseGrid;

class TCustColumnFm : public TPopupWindow
{
    Q_OBJECT
public:
    // Check values of a row.
    static inline const QString CheckedValue = QStringLiteral("True");
    static inline const QString UncheckedValue = QStringLiteral("False");
    static inline const QString GreyValue = QStringLiteral("NotCheck");
    // Column tags the chooser honours.
    enum { TagNotListed = -1, TagAlwaysShown = 100 };
    enum { ListColField, ListColVisible, ListCancheck };

    explicit TCustColumnFm(QWidget *parent = nullptr);

    // One row per listed column of Grid, in column order.
    void Fill(TLsBrowseGrid *Grid);
    int RowCount() const;
    // The grid column a row stands for, its caption and its check value.
    int ColumnOfRow(int Row) const;
    QString CaptionOfRow(int Row) const;
    QString CheckValueOfRow(int Row) const;
    // A click on a row: flips its check value and shows or hides the column (not for tag 100).
    void ClickRow(int Row);

    // Where the popup of Size opens for a click at Point on a screen of area Screen: at the point,
    // moved left by its width when it would leave the screen on the right, and up by its height
    // when it would reach the bottom.
    static QPoint PlaceAt(const QPoint &Point, const QSize &Size, const QRect &Screen);

    QWidget *RzPanel2;
    QTreeWidget *DtlCustColumn;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TLsBrowseGrid *m_grid = nullptr;
};

// The open chooser; null when none.
extern TCustColumnFm *CustColumnFm;

// Lists Grid's columns in a chooser at the screen point and runs it until it closes.
void ShowColumnChooser(TLsBrowseGrid *Grid, const QPoint &ScreenPoint);

} // namespace shell
