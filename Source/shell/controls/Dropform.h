#pragma once
// The popup list of the drop-down lookup edit: the items in one or two columns drawn in their own
// colours, a search box that filters them by text and by pinyin initials, and an optional "新增"
// button. It works on the calling control's item list without copying it.
#include "PopupWindow.h"

#include "Color.h"

#include <QList>
#include <QString>
#include <QTreeWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class TLsStrings;

namespace dropform {

// An item text taken apart: the first and second column and the colour after the backquote.
struct TItemParts
{
    QString First;
    QString Second;
    bool HasColor = false;
    TColor Color = 0;
};
TItemParts SplitItem(const QString &Text);

// The indices of the items that Search (trimmed) finds, in list order: Search occurs in the first
// or the second part, or the initials of the trimmed first or second part, as many as Search has
// GBK bytes, begin with it. ASCII case is ignored. An empty Search finds nothing.
QList<int> FilterItems(const TLsStrings &Items, const QString &Search);

// ASCII letters upper-cased, everything else as it is.
QString AsciiUpper(const QString &Text);

} // namespace dropform

// The list inside the popup: it sizes its two visible columns to its width in the proportion that
// FillList computed.
class TDropList : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TDropList(QWidget *parent = nullptr);
    void SetProportions(int First, int Second);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ApplyWidths();
    int m_first = 1;
    int m_second = 0;
};

class TDropFM : public TPopupWindow
{
    Q_OBJECT
public:
    // Columns of the list.
    enum { colData1 = 0, colData2 = 1, colKeyID = 2, colOtherInf = 3 };

    explicit TDropFM(QWidget *parent = nullptr);

    // The control's own list, read while the popup runs (not owned).
    void SetItems(const TLsStrings *Items) { m_items = Items; }
    const TLsStrings *Items() const { return m_items; }
    // Shows every item of the list (see SetItems).
    void FillList();
    int RowCount() const;
    // The height of one row, and the popup's height for N rows of items.
    int RowHeight() const;
    void AdjustHeight(int N);
    void ShowNewButton(bool Show);

    int ChosenKey() const { return m_chosenKey; }
    void SetChosenKey(int Key) { m_chosenKey = Key; }
    // Remembers Ch for the search box and chooses the first item whose first or second part, or
    // their first initial, begins with it (ASCII case ignored); with none the choice stays.
    void TypeAhead(QChar Ch);

    // Why the popup closed: 100 "新增" pressed, 999 Enter in the search box on an empty list.
    int Tag = 0;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillRows(const QList<int> &Rows);
    void EditChange();
    void FocusKeyRow();
    void ChooseItem(QTreeWidgetItem *Item);

    const TLsStrings *m_items = nullptr;
    int m_chosenKey = -1;
    QChar m_typed;
    bool m_filling = false;

    QFrame *m_panel;
    TDropList *m_list;
    QWidget *m_plBut;
    QWidget *m_plNew;
    QPushButton *m_newButton;
    QLabel *m_label;
    QLineEdit *m_edit;
};
