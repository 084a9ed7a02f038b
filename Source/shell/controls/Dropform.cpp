/*
 * Fills a popup list from the caller's TLsStrings and turns typing, arrow keys, mouse moves and
 * clicks into one chosen key. Each refill goes through FillRows, which rebuilds the rows from item
 * indices: all of them from FillList, or the matches of FilterItems when EditChange sees search
 * text. Making a row current stores its key in m_chosenKey, except while m_filling is set, and
 * CloseWith ends the popup with mrOk or mrCancel. SetItems has to come before FillList and
 * TypeAhead, and TypeAhead before the popup is shown, because showEvent puts the remembered
 * character into the search box.
 */
#include "Dropform.h"

#include <algorithm>

#include "Gbk.h"
#include "LsDropDownList.h"
#include "PinyinInitials.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 239;
constexpr int kDesignedHeight = 204;
constexpr int kBarHeight = 25;
constexpr int kFontPoints = 9;

QColor toQColor(TColor c)
{
    // The lowest byte is red and the third is blue, so 0x0000FF becomes QColor(255, 0, 0).
    const quint32 rgb = quint32(color::colorToRgb(c));
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

bool startsWithUpper(const QString &Part, QChar Upper)
{
    // The empty check comes first because at(0) needs at least one character.
    return !Part.isEmpty() && dropform::AsciiUpper(Part.left(1)).at(0) == Upper;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Search

dropform::TItemParts dropform::SplitItem(const QString &Text)
{
    TItemParts parts;
    TLsDropDownList::ListColumns(Text, parts.First, parts.Second);
    parts.HasColor = TLsDropDownList::ItemColor(Text, parts.Color);
    return parts;
}

QString dropform::AsciiUpper(const QString &Text)
{
    QString result = Text;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        // Only a to z move down by 32 (97 becomes 65), so the length and all non-ASCII text stay
        // as they were.
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - 32));
    }
    return result;
}

QList<int> dropform::FilterItems(const TLsStrings &Items, const QString &Search)
{
    QList<int> rows;
    const QString search = AsciiUpper(Search.trimmed());
    if (search.isEmpty())
        return rows;
    // Asks for as many initials as the search has bytes: "ZG" needs 2, which is enough for
    // startsWith to decide.
    const int letters = gbk::byteLength(search);
    const QStringList &texts = Items.Texts();
    QString first, second;
    for (int i = 0; i < texts.size(); ++i) {
        TLsDropDownList::ListColumns(texts.at(i), first, second);
        // The plain text tests stand first, so the initials are worked out only for items whose
        // text does not contain the search.
        if (AsciiUpper(first).contains(search) || AsciiUpper(second).contains(search)
            || pinyin::Initials(first.trimmed(), letters).startsWith(search)
            || (!second.isEmpty() && pinyin::Initials(second.trimmed(), letters).startsWith(search)))
            rows << i;
    }
    return rows;
}

// ------------------------------------------------------------------------------------------------
// TDropList

TDropList::TDropList(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(4);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    // Lets mouse moves arrive with no button pressed; the viewport branch of TDropFM::eventFilter
    // needs them to make the row under the pointer current.
    setMouseTracking(true);
    // With no stretching and fixed sections, the column widths come from ApplyWidths alone.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    // The two hidden columns carry data only: the item's key, which every choice reads back, and
    // its colour value.
    setColumnHidden(TDropFM::colKeyID, true);
    setColumnHidden(TDropFM::colOtherInf, true);
    // The selected row stays blue with white text when the list is not focused.
    QPalette pal = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, QColor(0, 128, 255));
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(pal);
}

void TDropList::SetProportions(int First, int Second)
{
    // At least 1 for the first column keeps the divisor in ApplyWidths above zero; 0 for the
    // second means a single column.
    m_first = qMax(1, First);
    m_second = qMax(0, Second);
    ApplyWidths();
}

void TDropList::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    ApplyWidths();
}

void TDropList::ApplyWidths()
{
    const int width = viewport()->width();
    if (isColumnHidden(TDropFM::colData2) || m_second == 0) {
        setColumnWidth(TDropFM::colData1, width);
        return;
    }
    // The second column gets the remainder, so rounding loses no pixel: at width 200 with
    // proportions 1 and 2 the columns are 66 and 134 wide.
    const int first = width * m_first / (m_first + m_second);
    setColumnWidth(TDropFM::colData1, first);
    setColumnWidth(TDropFM::colData2, width - first);
}

// ------------------------------------------------------------------------------------------------
// TDropFM

TDropFM::TDropFM(QWidget *parent) : TPopupWindow(parent)
{
    setObjectName(QStringLiteral("DropFM"));
    setFont(QFont(QStringLiteral("宋体"), kFontPoints));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(kWidth, kDesignedHeight);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSizeConstraint(QLayout::SetNoConstraint); // the height follows the number of rows
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("RzPanel1"));
    m_panel->setFrameShape(QFrame::Box);
    m_panel->setLineWidth(1);
    QPalette framePal = m_panel->palette();
    framePal.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    m_panel->setPalette(framePal);
    outer->addWidget(m_panel);

    auto *inner = new QVBoxLayout(m_panel);
    inner->setContentsMargins(1, 1, 1, 1);
    inner->setSpacing(0);
    auto *top = new QWidget(m_panel);
    top->setObjectName(QStringLiteral("PLTOP"));
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    m_list = new TDropList(top);
    m_list->setObjectName(QStringLiteral("dxTreeList"));
    topLayout->addWidget(m_list);
    inner->addWidget(top, 1);

    m_plBut = new QWidget(m_panel);
    m_plBut->setObjectName(QStringLiteral("PlBut"));
    m_plBut->setFixedHeight(kBarHeight);
    auto *bar = new QHBoxLayout(m_plBut);
    bar->setContentsMargins(0, 0, 2, 0);
    bar->setSpacing(2);
    m_plNew = new QWidget(m_plBut);
    m_plNew->setObjectName(QStringLiteral("PLNew"));
    m_newButton = new QPushButton(QStringLiteral("新增"), m_plNew);
    m_newButton->setObjectName(QStringLiteral("RzBitBtn1"));
    m_newButton->setFlat(true);
    // Wide enough for its caption in the font the system gives (the designed 34 px cut it).
    const int newWidth = std::max(34, m_newButton->fontMetrics().horizontalAdvance(m_newButton->text()) + 12);
    m_newButton->setFixedSize(newWidth, 20);
    m_newButton->move(2, (kBarHeight - 20) / 2);
    m_plNew->setFixedSize(newWidth + 3, kBarHeight);
    // A click on the button leaves the keyboard focus in the search box or the list.
    m_newButton->setFocusPolicy(Qt::NoFocus);
    m_plNew->hide();
    bar->addWidget(m_plNew);
    auto *labelPanel = new QWidget(m_plBut);
    labelPanel->setObjectName(QStringLiteral("Panel1"));
    auto *labelLayout = new QHBoxLayout(labelPanel);
    labelLayout->setContentsMargins(4, 0, 0, 0);
    m_label = new QLabel(QStringLiteral("检索"), labelPanel);
    m_label->setObjectName(QStringLiteral("lblDesc"));
    labelLayout->addWidget(m_label);
    bar->addWidget(labelPanel);
    auto *editPanel = new QWidget(m_plBut);
    editPanel->setObjectName(QStringLiteral("Pledit"));
    auto *editLayout = new QHBoxLayout(editPanel);
    editLayout->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(editPanel);
    m_edit->setObjectName(QStringLiteral("Edit"));
    m_edit->setFixedHeight(20);
    editLayout->addWidget(m_edit);
    bar->addWidget(editPanel, 1);
    inner->addWidget(m_plBut);

    connect(m_edit, &QLineEdit::textChanged, this, [this] { EditChange(); });
    // FillRows sets m_filling because clearing the list can change the current row; without the
    // test a refill could overwrite the key that FocusKeyRow looks for afterwards.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (current && !m_filling)
            m_chosenKey = current->data(colKeyID, Qt::DisplayRole).toInt();
    });
    connect(m_newButton, &QPushButton::clicked, this, [this] {
        // The result is mrOk as for a chosen row, so Tag is what tells the caller that the button
        // closed the popup.
        Tag = 100;
        CloseWith(mrOk);
    });
    m_edit->installEventFilter(this);
    m_list->installEventFilter(this);
    // Mouse events go to the viewport and key events to the list itself, so both need the filter.
    m_list->viewport()->installEventFilter(this);
}

void TDropFM::ShowNewButton(bool Show) { m_plNew->setVisible(Show); }

// FillRows gives the rows this same height as their size hint, which keeps AdjustHeight in step
// with what is drawn.
int TDropFM::RowHeight() const { return QFontMetrics(m_list->font()).height() + 4; }

void TDropFM::AdjustHeight(int N)
{
    // Up to nine items get one spare row, and from ten on the height stops growing and the list
    // scrolls. With 16 px rows, 3 items take 64 px, 9 take 160, and 10 or more take 162.
    const int rows = N < 10 ? (N + 1) * RowHeight() : 10 * RowHeight() + 2;
    resize(width(), rows + m_plBut->height() + m_plNew->height());
}

int TDropFM::RowCount() const { return m_list->topLevelItemCount(); }

void TDropFM::FillList()
{
    // Without an item list the index list stays empty, so FillRows just clears the rows and never
    // touches m_items.
    QList<int> all;
    if (m_items)
        for (int i = 0; i < m_items->Count(); ++i)
            all << i;
    FillRows(all);
}

// Rows holds valid indices into m_items, which may be null only when Rows is empty. The items are
// built without a parent and handed over in one call, after which the tree owns them.
void TDropFM::FillRows(const QList<int> &Rows)
{
    m_filling = true;
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    m_list->setColumnHidden(colData2, true);
    int longestFirst = 0;
    int longestSecond = 0;
    bool second = false;
    QList<QTreeWidgetItem *> items;
    items.reserve(Rows.size());
    for (int row : Rows) {
        const dropform::TItemParts parts = dropform::SplitItem(m_items->Texts().at(row));
        auto *item = new QTreeWidgetItem;
        item->setText(colData1, parts.First);
        item->setText(colData2, parts.Second);
        item->setData(colKeyID, Qt::DisplayRole, m_items->Keys().at(row));
        item->setTextAlignment(colData2, Qt::AlignRight | Qt::AlignVCenter);
        item->setSizeHint(colData1, QSize(-1, RowHeight()));
        if (parts.HasColor) {
            item->setData(colOtherInf, Qt::DisplayRole, parts.Color);
            item->setForeground(colData1, toQColor(parts.Color));
            item->setForeground(colData2, toQColor(parts.Color));
        }
        if (!parts.Second.isEmpty())
            second = true;
        // Widths are compared in GBK bytes, where a Chinese character counts 2 and an ASCII letter
        // 1, close to the space they take on screen.
        longestFirst = qMax(longestFirst, gbk::byteLength(parts.First));
        longestSecond = qMax(longestSecond, gbk::byteLength(parts.Second));
        items << item;
    }
    m_list->addTopLevelItems(items);
    // The column is shown or hidden before SetProportions, because ApplyWidths gives the first
    // column the full width while the second is hidden.
    m_list->setColumnHidden(colData2, !second);
    // Longest texts of 12 and 4 bytes give 108 to 36, so the first column gets three quarters of
    // the width.
    m_list->SetProportions(kFontPoints * longestFirst, second ? kFontPoints * longestSecond : 0);
    m_list->setUpdatesEnabled(true);
    m_filling = false;
}

void TDropFM::TypeAhead(QChar Ch)
{
    // Kept even without an item list, since showEvent reads it to start the search.
    m_typed = Ch;
    if (!m_items)
        return;
    const QChar upper = dropform::AsciiUpper(QString(Ch)).at(0);
    for (int i = 0; i < m_items->Count(); ++i) {
        const dropform::TItemParts parts = dropform::SplitItem(m_items->Texts().at(i));
        if (startsWithUpper(parts.First, upper) || startsWithUpper(parts.Second, upper)
            || pinyin::Initials(parts.First, 1) == QString(upper)
            || pinyin::Initials(parts.Second, 1) == QString(upper)) {
            m_chosenKey = m_items->Keys().at(i);
            return;
        }
    }
}

void TDropFM::showEvent(QShowEvent *event)
{
    TPopupWindow::showEvent(event);
    m_edit->setFocus();
    if (!m_typed.isNull()) {
        // Changing the text runs EditChange, which filters the list and makes the first match
        // current, so that match replaces the key TypeAhead chose.
        m_edit->setText(QString(m_typed));
        // Puts the cursor behind the character with nothing selected, so the next key adds to it
        // instead of replacing it.
        m_edit->end(false);
    } else {
        FocusKeyRow();
    }
}

// Makes the first row with the chosen key current and scrolls to it. If no row has that key, the
// current row and the key stay as they are.
void TDropFM::FocusKeyRow()
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (item->data(colKeyID, Qt::DisplayRole).toInt() == m_chosenKey) {
            m_list->setCurrentItem(item);
            m_list->scrollToItem(item);
            return;
        }
    }
}

void TDropFM::EditChange()
{
    if (!m_items)
        return;
    const QString search = m_edit->text().trimmed();
    // The full list returns with the last chosen key current, which after a search is usually the
    // first match rather than the key the popup opened with.
    if (search.isEmpty()) {
        FillList();
        FocusKeyRow();
        return;
    }
    FillRows(dropform::FilterItems(*m_items, search));
    // FillRows has cleared m_filling by now, so this also stores the first match's key. With no
    // match the earlier key stays.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void TDropFM::ChooseItem(QTreeWidgetItem *Item)
{
    // Read from the row itself, because clicking a row that is already current changes nothing and
    // so sends no currentItemChanged.
    m_chosenKey = Item->data(colKeyID, Qt::DisplayRole).toInt();
    CloseWith(mrOk);
}

bool TDropFM::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The focus moves to the list, so further arrow keys are handled by the tree itself.
            m_list->setFocus();
            const int count = m_list->topLevelItemCount();
            if (count == 0)
                return true;
            QTreeWidgetItem *current = m_list->currentItem();
            int row = current ? m_list->indexOfTopLevelItem(current) : -1;
            // No current row counts as -1, so either key lands on row 0. The ends do not wrap:
            // with 5 rows, Down on row 4 stays there.
            row = key->key() == Qt::Key_Down ? qMin(row + 1, count - 1) : qMax(row - 1, 0);
            m_list->setCurrentItem(m_list->topLevelItem(row));
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_list->setFocus();
            if (m_list->topLevelItemCount() == 0) {
                Tag = 999;
                CloseWith(mrCancel);
                return true;
            }
            // With search text, Enter takes the first match. With an empty box it takes the
            // current row, or leaves the key alone if there is none.
            if (!m_edit->text().trimmed().isEmpty()) {
                m_list->setCurrentItem(m_list->topLevelItem(0));
                m_chosenKey = m_list->topLevelItem(0)->data(colKeyID, Qt::DisplayRole).toInt();
            } else if (QTreeWidgetItem *current = m_list->currentItem()) {
                m_chosenKey = current->data(colKeyID, Qt::DisplayRole).toInt();
            }
            CloseWith(mrOk);
            return true;
        default:
            break;
        }
        return false;
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (QTreeWidgetItem *current = m_list->currentItem())
                ChooseItem(current);
            // Enter is used up even without a current row, so the tree never acts on it.
            return true;
        }
        if (key->key() == Qt::Key_Backspace) {
            QString text = m_edit->text();
            // Chopping an empty text does nothing; otherwise setText runs EditChange and the list
            // widens while keeping the focus.
            text.chop(1);
            m_edit->setText(text);
            return true;
        }
        const QString text = key->text();
        if (text.size() == 1) {
            const char16_t c = text.at(0).unicode();
            // The range 65 to 122 covers both letter cases and the six signs between them, such as
            // the underscore. These keys extend the search although the list has the focus;
            // others, such as the arrows, go on to the tree.
            if ((c >= u'0' && c <= u'9') || (c >= 65 && c <= 122)) {
                m_edit->setText(m_edit->text() + text);
                return true;
            }
        }
        return false;
    }
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (!m_list->hasFocus())
                m_list->setFocus();
            // The current row follows the pointer, and through currentItemChanged so does the
            // chosen key, before any click.
            if (QTreeWidgetItem *item = m_list->itemAt(mouse->position().toPoint()))
                m_list->setCurrentItem(item);
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // Releasing on a row chooses it and closes the popup. Releasing below the last row
            // sets the key to -1 and leaves the popup open.
            if (QTreeWidgetItem *item = m_list->itemAt(mouse->position().toPoint()))
                ChooseItem(item);
            else
                m_chosenKey = -1;
            return true;
        }
    }
    return TPopupWindow::eventFilter(watched, event);
}
