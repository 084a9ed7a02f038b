/*
 * Keeps and paints a flat list of bars in which a group exists only through the node stored on
 * each row: a group is its bar and the run of rows behind it. Adding, finding and removing walk
 * those nodes and pass over rows that have none. The mouse handlers share the hovered row, the
 * last accepted row and a few press flags; a left press selects a row, asks OnChange and falls
 * back to the accepted row on a cancel. Painting goes through the delegate back into DrawItem, so
 * the list's own state picks the colours. The class at the end translates the controller's calls
 * into those of the list.
 */
#include "ViewBarList.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

namespace {

// Item data roles that together hold one TBarNode; insertEntry writes them and GetNode reads them.
// They start above Qt::UserRole so as not to collide with Qt's own roles. HasNodeRole tells a real
// entry from a plain one, whose other roles would just read as 0 and empty.
enum Role {
    HasNodeRole = Qt::UserRole + 1,
    GroupRole,
    ClassRole,
    InnerRole,
    KeyRole,
};

// Bytes of a text in the program's double-byte code page: one for ASCII, two for anything else.
int codePageBytes(QChar c) { return c.unicode() < 0x80 ? 1 : 2; }

// Sends painting and row heights back to the list, because both depend on list state (hovered row,
// lock, item height) that the model does not hold.
class BarDelegate : public QStyledItemDelegate
{
public:
    explicit BarDelegate(TViewBarList *list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        m_list->DrawItem(*painter, index.row(), option.rect);
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return {m_list->viewport()->width(), m_list->ItemHeightOf(index.row())};
    }

private:
    // Not owned; the list is also the delegate's parent, so it outlives the delegate.
    TViewBarList *m_list;
};

} // namespace

TViewBarList::TViewBarList(QWidget *parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("ViewBarList"));
    setFrameShape(QFrame::NoFrame);
    // Without tracking, move events come only while a button is held, and no bar would light up
    // under the pointer.
    setMouseTracking(true);
    // Rows have two heights (see ItemHeightOf), so the view must ask for each one.
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view does not take ownership of a delegate; the list frees it as its child.
    setItemDelegate(new BarDelegate(this));
    BigClsBarFont = QFont(QStringLiteral("宋体"), 9);
    BigClsBarFont.setBold(true);
    SmallClsBarFont = QFont(QStringLiteral("宋体"), 9);
    resize(180, 300);
    SetListColor(Qt::white);
}

TViewBarList::~TViewBarList() = default;

// ------------------------------------------------------------------------------------------------
// Entries

bool TViewBarList::hasNode(int Index) const
{
    // An index out of range gives a null item and counts as having no node, so callers may pass
    // -1.
    const QListWidgetItem *it = item(Index);
    return it && it->data(HasNodeRole).toBool();
}

TBarNode TViewBarList::GetNode(int Index) const
{
    // The default node has Group 0, not -1, so a row without a node is not mistaken for a
    // first-level bar.
    if (!hasNode(Index))
        return {};
    const QListWidgetItem *it = item(Index);
    return {it->data(GroupRole).toInt(), it->data(ClassRole).toString(), it->data(InnerRole).toInt(),
            it->data(KeyRole).toInt()};
}

void TViewBarList::insertEntry(int Row, const QString &Caption, const TBarNode &Node)
{
    // The node is complete before insertItem, so whatever reacts to the insertion or to the new
    // current row already finds it.
    auto *it = new QListWidgetItem(Caption);
    it->setData(HasNodeRole, true);
    it->setData(GroupRole, Node.Group);
    it->setData(ClassRole, Node.ClassType);
    it->setData(InnerRole, Node.InnerNum);
    it->setData(KeyRole, Node.Key);
    insertItem(Row, it);
    setCurrentRow(Row);
}

void TViewBarList::AddPlainItem(const QString &Caption) { addItem(new QListWidgetItem(Caption)); }

// Returns the last row of a group, or -1 when its bar is missing. With bar 2 at row 0, two pages
// of group 2 at rows 1 and 2 and bar 3 at row 3, group 2 ends at row 2 and a new page goes in at
// row 3. The bar is the first row whose Key matches; its own Group is not tested.
int TViewBarList::groupEnd(int Group) const
{
    int bar = -1;
    for (int i = 0; i < count(); ++i) {
        if (hasNode(i) && GetNode(i).Key == Group) {
            bar = i;
            break;
        }
    }
    if (bar < 0)
        return -1;
    int end = bar;
    for (int i = bar + 1; i < count(); ++i) {
        if (!hasNode(i))
            continue; // entries without a node do not break the run
        if (GetNode(i).Group != Group)
            break;
        // Only a matching node moves the end, so a new page lands above a plain row that trails
        // the group.
        end = i;
    }
    return end;
}

void TViewBarList::AddEntry(int Group, int Key, int AfterGroup, const QString &Caption, int InnerNum,
                            const QString &ClassName)
{
    // Upper case here and in SelectPage makes the class comparison independent of case.
    const TBarNode node{Group, ClassName.toUpper(), InnerNum, Key};
    if (Group != -1) {
        const int end = groupEnd(Group);
        if (end < 0)
            return;
        insertEntry(end + 1, QStringLiteral("  ") + Caption, node);
    } else if (AfterGroup > 0) {
        const int end = groupEnd(AfterGroup);
        if (end < 0)
            return;
        insertEntry(end + 1, Caption, node);
    } else {
        insertEntry(count(), Caption, node);
    }
    // The new row counts as accepted without asking OnChange, which only a mouse press calls. The
    // early returns above leave the selection and m_saved alone.
    m_saved = currentRow();
}

void TViewBarList::RemoveEntries(int Key, int InnerNum, bool AnyId)
{
    // Runs from the end so that taking a row out does not shift the rows still to be visited.
    for (int i = count() - 1; i >= 0; --i) {
        if (!hasNode(i))
            continue;
        const TBarNode node = GetNode(i);
        if (node.Key != Key || (!AnyId && node.InnerNum != InnerNum))
            continue;
        // Keeps the hovered index on the same bar: with row 5 hovered, removing row 3 makes it 4,
        // and removing row 5 itself clears it.
        if (i == m_hot)
            m_hot = -1;
        else if (m_hot > i)
            --m_hot;
        // takeItem hands the item over to the caller, who has to free it.
        delete takeItem(i);
        // Qt may have moved the current row on removal; that row becomes the one to fall back to.
        m_saved = currentRow();
    }
}

// The first matching row, or -1. With AnyId the page number is ignored and Key alone decides.
int TViewBarList::FindEntry(int Key, int InnerNum, bool AnyId) const
{
    for (int i = 0; i < count(); ++i) {
        if (!hasNode(i))
            continue;
        const TBarNode node = GetNode(i);
        if (node.Key == Key && (AnyId || node.InnerNum == InnerNum))
            return i;
    }
    return -1;
}

void TViewBarList::SelectPage(const QString &ClassName, int InnerNum)
{
    const QString wanted = ClassName.toUpper();
    for (int i = 0; i < count(); ++i) {
        if (!hasNode(i))
            continue;
        const TBarNode node = GetNode(i);
        if (node.ClassType == wanted && node.InnerNum == InnerNum) {
            if (currentRow() != i)
                setCurrentRow(i);
            break;
        }
    }
    // With no match the current row stays, and it is this row that is saved. OnChange is not
    // called on this path.
    m_saved = currentRow();
}

void TViewBarList::ClearEntries()
{
    // Frees the items, so every stored row index has to go with them.
    clear();
    m_saved = -1;
    m_hot = -1;
    MoveIndex = -1;
}

void TViewBarList::SetLock(bool Value)
{
    // While locked, DrawItem paints only the background; the update on unlocking brings all bars
    // back at once.
    m_lock = Value;
    if (!m_lock)
        viewport()->update();
}

// ------------------------------------------------------------------------------------------------
// Look

void TViewBarList::SetListColor(const QColor &Color)
{
    m_color = Color;
    QPalette p = palette();
    p.setColor(QPalette::Base, Color);
    p.setColor(QPalette::Window, Color);
    setPalette(p);
    viewport()->update();
}

void TViewBarList::setItemHeight(int Height)
{
    m_itemHeight = Height;
    // The view keeps the old row positions until it is laid out again with the new size hints.
    doItemsLayout();
}

QColor TViewBarList::SeparatorColor() const
{
    // White gives 230, 235, 222; a red part of 10 stays at 0 instead of becoming -15, which is no
    // valid colour value.
    return QColor(std::max(0, m_color.red() - 25), std::max(0, m_color.green() - 20), std::max(0, m_color.blue() - 33));
}

int TViewBarList::ItemHeightOf(int Index) const
{
    const QListWidgetItem *it = item(Index);
    // An empty caption makes the row an 8-pixel spacer.
    return it && !it->text().isEmpty() ? m_itemHeight : 8;
}

const QFont &TViewBarList::fontOf(int Index) const
{
    // Returns a reference to a member, whose point size resizeEvent changes in place.
    return GetNode(Index).Group == -1 && hasNode(Index) ? BigClsBarFont : SmallClsBarFont;
}

QString TViewBarList::fitted(const QString &Caption, int BarWidth, const QFont &Font, bool *Cut) const
{
    if (Cut)
        *Cut = false;
    // In a list this narrow the caption goes out whole and Cut stays false, so no hint is shown
    // either.
    if (width() <= 59)
        return Caption;
    const int unit = QFontMetrics(Font).horizontalAdvance(QStringLiteral("人"));
    // The width counted in wide characters, less two held back. A bar of 174 with characters 12
    // wide gives 14 - 2 = 12, a budget of 24 bytes: 12 Chinese characters or 24 ASCII ones. In a
    // very narrow bar n drops to 0 or below and no character is taken.
    const int n = (unit > 0 ? BarWidth / unit : 0) - 2;
    QString taken;
    int bytes = 0;
    for (const QChar c : Caption) {
        if (bytes + codePageBytes(c) > 2 * n)
            break;
        bytes += codePageBytes(c);
        taken += c;
    }
    if (taken.size() == Caption.size())
        return Caption;
    // Nothing but the indent fitted: dots alone would say nothing, so the text goes back without
    // them and does not count as cut.
    if (taken.trimmed().isEmpty())
        return taken;
    if (Cut)
        *Cut = true;
    return taken + QStringLiteral("...");
}

QString TViewBarList::DisplayCaption(int Index, bool *Cut) const
{
    const QListWidgetItem *it = item(Index);
    if (!it) {
        if (Cut)
            *Cut = false;
        return {};
    }
    const QRect rect = visualItemRect(it);
    // The same width as the bar in DrawItem, which is inset by 3 on both sides; if the two
    // differed, the hint could disagree with what is painted.
    const int barWidth = (rect.isValid() ? rect.width() : viewport()->width()) - 6;
    return fitted(it->text(), barWidth, fontOf(Index), Cut);
}

void TViewBarList::DrawItem(QPainter &Painter, int Index, const QRect &Rect) const
{
    Painter.save();
    // The background comes first even when nothing else is drawn, so that old content is wiped.
    Painter.fillRect(Rect, m_color);
    const QListWidgetItem *it = item(Index);
    // 1.
    if (m_lock || width() <= 15 || !it) {
        // Each way out has to undo the save at the top, or the pen, brush and font would leak into
        // the next row.
        Painter.restore();
        return;
    }
    // 2. and 3.
    QPen pen = BarPen;
    // Width and style come from BarPen; its colour is replaced.
    pen.setColor(SeparatorColor());
    if (it->text().isEmpty()) {
        Painter.restore();
        return;
    }
    // 4.
    const bool selected = Index == currentRow();
    // Selection wins over hovering, so the selected bar keeps its colours under the pointer.
    const bool hot = Index == m_hot && !selected;
    if (!selected && hasNode(Index) && GetNode(Index).Group == -1) {
        Painter.setPen(pen);
        Painter.drawLine(Rect.left() + 8, Rect.top(), Rect.right() - 8, Rect.top());
    }
    // The bar.
    const QRect bar = Rect.adjusted(3, 1, -3, -1);
    const QFont &font = fontOf(Index);
    // A foreground set on the item replaces black, but only while the bar is neither selected nor
    // hovered.
    QColor text = it->foreground().style() != Qt::NoBrush ? it->foreground().color() : QColor(Qt::black);
    QColor fill = m_color;
    QColor border = m_color;
    if (selected) {
        text = SelBarFontColor;
        fill = SelectedBarColor;
        border = SelectedBarBorderColor;
    } else if (hot) {
        text = MoveBarFontColor;
        fill = MoveBarColor;
        border = MoveBarBorderColor;
    }
    Painter.setPen(border);
    Painter.setBrush(fill);
    // With a one-pixel pen drawRect reaches one pixel past the rectangle to the right and below,
    // hence the smaller one.
    Painter.drawRect(bar.adjusted(0, 0, -1, -1));
    const QString caption = fitted(it->text(), bar.width(), font, nullptr);
    Painter.setFont(font);
    Painter.setPen(text);
    Painter.drawText(bar.adjusted(8, 1, 0, 1), Qt::AlignLeft | Qt::AlignVCenter, caption);
    Painter.restore();
}

// ------------------------------------------------------------------------------------------------
// Keys and mouse

void TViewBarList::keyPressEvent(QKeyEvent *e) { e->ignore(); }

void TViewBarList::setHint(const QString &Hint)
{
    // Records the text for ShownHint; the caller shows the tooltip itself, and only an empty text
    // acts on it here, by hiding it.
    m_shownHint = Hint;
    if (Hint.isEmpty())
        QToolTip::hideText();
}

void TViewBarList::mouseMoveEvent(QMouseEvent *e)
{
    // During a press Qt handles the move and the hover state stays frozen.
    if (m_pressed) {
        QListWidget::mouseMoveEvent(e);
        return;
    }
    const QModelIndex at = indexAt(e->position().toPoint());
    const int index = at.isValid() ? at.row() : -1;
    // 1.
    MoveIndex = index;
    setToolTip(QString());
    if (index >= 0) {
        // 2.
        viewport()->setCursor(Qt::PointingHandCursor);
        const QString caption = item(index)->text();
        const QString hotCaption = m_hot >= 0 && item(m_hot) ? item(m_hot)->text() : QString();
        if (m_hot < 0 || caption != hotCaption) {
            setHint(QString());
            m_ignoreLeft = false;
            const int previous = m_hot;
            m_hot = index;
            // Only the row left and the row entered are repainted.
            if (previous >= 0 && item(previous))
                viewport()->update(visualItemRect(item(previous)));
            viewport()->update(visualItemRect(item(index)));
            bool cut = false;
            DisplayCaption(index, &cut);
            if (cut) {
                setHint(caption.trimmed());
                QToolTip::showText(e->globalPosition().toPoint(), caption.trimmed(), this);
            }
        }
    } else {
        // 3.
        setHint(QString());
        viewport()->unsetCursor();
        if (m_hot != -1) {
            // The pointer went from a bar to the empty space; a left press there is then ignored
            // until a bar is hovered anew.
            m_ignoreLeft = true;
            const int previous = m_hot;
            m_hot = -1;
            if (item(previous))
                viewport()->update(visualItemRect(item(previous)));
        }
    }
}

void TViewBarList::enterEvent(QEnterEvent *e)
{
    // If the button was released elsewhere and no release came here, m_pressed would stay set and
    // block all hovering.
    m_pressed = false;
    QListWidget::enterEvent(e);
}

void TViewBarList::leaveEvent(QEvent *e)
{
    viewport()->unsetCursor();
    const int previous = m_hot;
    m_hot = -1;
    MoveIndex = -1;
    setHint(QString());
    if (previous >= 0 && item(previous))
        viewport()->update(visualItemRect(item(previous)));
    QListWidget::leaveEvent(e);
}

void TViewBarList::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        // Only the left button chooses a page: the highlight stays on the page shown (the right
        // button's menu comes from the context-menu event).
        e->accept();
        return;
    }
    const QPoint pos = e->position().toPoint();
    const bool below = !indexAt(pos).isValid();
    if (m_ignoreLeft && below)
        return;
    // 1.
    m_pressed = true;
    if (below) {
        // 2. A click below the last bar keeps the bar that was selected.
        m_clickBelow = true;
        // m_clickBelow makes the matching release restore the row once more instead of reaching
        // Qt's own handling.
        setCurrentRow(m_saved);
        return;
    }
    QListWidget::mousePressEvent(e);
    // 3.
    const int selected = currentRow();
    // Pressing the accepted bar again asks nothing.
    if (selected != m_saved && OnChange) {
        // Copied before the call, since the handler may change the list.
        const TBarNode node = GetNode(selected);
        bool cancel = false;
        OnChange(node.ClassType, node.InnerNum, cancel);
        // A cancel goes back to the accepted row. Otherwise the pick is accepted only if the
        // handler left the selection on it; a handler that moved it through AddEntry or SelectPage
        // has already set m_saved.
        if (cancel)
            setCurrentRow(m_saved);
        else if (currentRow() == selected)
            m_saved = selected;
    }
}

void TViewBarList::mouseReleaseEvent(QMouseEvent *e)
{
    m_pressed = false;
    if (m_clickBelow) {
        m_clickBelow = false;
        setCurrentRow(m_saved);
        return;
    }
    QListWidget::mouseReleaseEvent(e);
}

void TViewBarList::resizeEvent(QResizeEvent *e)
{
    // The same limit as in fitted: from 60 pixels on the fonts are 9 points and captions may be
    // cut.
    const int size = width() >= 60 ? 9 : 7;
    BigClsBarFont.setPointSize(size);
    SmallClsBarFont.setPointSize(size);
    QListWidget::resizeEvent(e);
    viewport()->update();
}

bool TViewBarList::viewportEvent(QEvent *e)
{
    // The list shows its hint itself, only for a cut caption.
    if (e->type() == QEvent::ToolTip)
        return true;
    return QListWidget::viewportEvent(e);
}

// ------------------------------------------------------------------------------------------------
// The controller's side bar

TViewBarSideBar::TViewBarSideBar(TViewBarList *List) : m_list(List)
{
    // OnChange is looked up at the time of the click, so it may be set after construction. The
    // lambda holds this object, which must therefore live as long as the list can be clicked.
    m_list->OnChange = [this](const QString &ClassType, int InnerNum, bool &Cancel) {
        if (OnChange)
            OnChange(ClassType, InnerNum, Cancel);
    };
}

void TViewBarSideBar::Clear() { m_list->ClearEntries(); }

void TViewBarSideBar::AddHeader(const QString &ClassName, const QString &Caption, int Index, int AfterGroup)
{
    // Index becomes the key that groupEnd later looks for; the default AfterGroup of -1 turns into
    // 0, which appends.
    m_list->AddEntry(-1, Index, AfterGroup > 0 ? AfterGroup : 0, Caption, 0, ClassName);
}

void TViewBarSideBar::AddEntry(int Group, int Index, const QString &Title, int Id, const QString &ClassName)
{
    // A group of 0 or below makes the page a first-level bar at the end.
    m_list->AddEntry(Group > 0 ? Group : -1, Index, 0, Title, Id, ClassName);
}

void TViewBarSideBar::SelectEntry(const QString &ClassName, int Id) { m_list->SelectPage(ClassName, Id); }

void TViewBarSideBar::RemoveEntries(int Index, int Id) { m_list->RemoveEntries(Index, Id, false); }

void TViewBarSideBar::RemoveIndex(int Index) { m_list->RemoveEntries(Index, 0, true); }

bool TViewBarSideBar::HasIndex(int Index) const { return m_list->FindEntry(Index, 0, true) >= 0; }

void TViewBarSideBar::SetEntryCaption(int Index, int Id, const QString &Caption)
{
    const int at = m_list->FindEntry(Index, Id, false);
    if (at >= 0)
        m_list->item(at)->setText(Caption);
}

void TViewBarSideBar::SetLocked(bool Locked) { m_list->SetLock(Locked); }

bool TViewBarSideBar::IsVisible() const { return m_list->isVisible(); }

void TViewBarSideBar::Repaint() { m_list->viewport()->update(); }
