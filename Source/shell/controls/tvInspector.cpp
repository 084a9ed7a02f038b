/*
 * Shows caption and value rows in a tree whose delegate draws the cells and picks an editor by the
 * row's kind. The kind, the pick list and a typed secret are stored in data roles on the value
 * column of the row itself, so the static helpers need only the item. An edit runs through
 * createEditor, setEditorData and setModelData, which must agree on the editor type for each kind.
 * A form adds a row, sets its kind and list, and later reads the outcome with PickObject,
 * MaskEdited or the cell text.
 */
#include "tvInspector.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Caption cells on their own background; values as the list draws them; a thin line under each
// row and between the columns.
class TInspectorDelegate : public QStyledItemDelegate
{
public:
    explicit TInspectorDelegate(TtvInspector *Inspector) : QStyledItemDelegate(Inspector), m_inspector(Inspector) {}

    // The background goes down first, then the content, then the separator lines, so neither a
    // caption drawn by the form nor a selected value can cover the lines.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QColor line(0xD4, 0xD0, 0xC8);
        if (index.column() == TtvInspector::ColCaption) {
            painter->fillRect(option.rect, TtvInspector::CaptionColor);
            bool done = false;
            QTreeWidgetItem *row = m_inspector->itemFromIndex(index);
            // The handler receives done by reference; unless it sets it to true, the caption text
            // is drawn over whatever the handler painted.
            if (m_inspector->OnDrawCaption)
                m_inspector->OnDrawCaption(m_inspector, painter, option.rect, row, done);
            if (!done) {
                painter->save();
                painter->setFont(option.font);
                painter->setPen(m_inspector->palette().color(QPalette::WindowText));
                painter->drawText(option.rect.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                                  index.data().toString());
                painter->restore();
            }
            // QRect::right() is left + width - 1, so the divider takes the cell's own last pixel
            // column: x 119 for a caption cell 120 wide starting at 0.
            painter->fillRect(QRect(option.rect.right(), option.rect.top(), 1, option.rect.height()), line);
        } else {
            QStyleOptionViewItem plain = option;
            // Without the focus state the style draws no focus frame around the value; the
            // selection highlight stays.
            plain.state &= ~QStyle::State_HasFocus;
            QStyledItemDelegate::paint(painter, plain, index);
        }
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), line);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != TtvInspector::ColValue)
            return nullptr; // captions are the form's
        const QTreeWidgetItem *row = m_inspector->itemFromIndex(index);
        switch (TtvInspector::RowKind(row)) {
        case TtvInspector::rkPick:
        case TtvInspector::rkCheck: {
            auto *box = new QComboBox(parent);
            box->setFrame(false);
            // A choice ends the edit at once.
            connect(box, &QComboBox::activated, this, [this, box] {
                // The commit must come before the close, because the view reads the box in
                // setModelData and closing disposes of it. The activated signal comes from a
                // user's choice only, so setCurrentIndex in setEditorData does not end the edit.
                // The casts are needed because createEditor is const and the signals are not.
                emit const_cast<TInspectorDelegate *>(this)->commitData(box);
                emit const_cast<TInspectorDelegate *>(this)->closeEditor(box);
            });
            return box;
        }
        case TtvInspector::rkMask: {
            auto *edit = new QLineEdit(parent);
            edit->setFrame(false);
            edit->setEchoMode(QLineEdit::Password);
            return edit;
        }
        // Plain text rows leave the switch and get Qt's standard editor for the value.
        case TtvInspector::rkText: break;
        }
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *frame = qobject_cast<QFrame *>(editor))
            frame->setFrameShape(QFrame::NoFrame);
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QTreeWidgetItem *row = m_inspector->itemFromIndex(index);
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            const bool check = TtvInspector::RowKind(row) == TtvInspector::rkCheck;
            // A check row keeps "True" or "False" as its value and offers them as 是 and 否.
            const QStringList values = check ? QStringList{QStringLiteral("True"), QStringLiteral("False")}
                                             : row->data(TtvInspector::ColValue, TtvInspector::PickTextsRole).toStringList();
            box->clear();
            // Each entry shows v, or its translation on a check row, but carries the raw v as item
            // data. That data is what setModelData writes back, so the model keeps "True" and not
            // 是.
            for (const QString &v : values)
                box->addItem(check ? TtvInspector::CheckText(v) : v, v);
            // The first match wins, ignoring case: a stored "true" selects "True" at index 0. A
            // value outside the list leaves -1, an empty box, and setModelData then writes
            // nothing.
            int at = -1;
            for (int i = 0; i < values.size() && at < 0; ++i)
                if (values.at(i).compare(index.data().toString(), Qt::CaseInsensitive) == 0)
                    at = i;
            box->setCurrentIndex(at);
            return;
        }
        // The cast relies on createEditor having made a QLineEdit for this kind, so a row's kind
        // must not change while its editor is open.
        if (TtvInspector::RowKind(row) == TtvInspector::rkMask) {
            // The secret itself never reaches the editor: it starts from the mask (or empty).
            static_cast<QLineEdit *>(editor)->setText(index.data().toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QTreeWidgetItem *row = m_inspector->itemFromIndex(index);
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            if (box->currentIndex() >= 0)
                model->setData(index, box->currentData().toString());
            return;
        }
        if (TtvInspector::RowKind(row) == TtvInspector::rkMask) {
            const QString typed = static_cast<QLineEdit *>(editor)->text();
            // The editor started from the displayed text, so equal text means no edit, and
            // SecretRole stays as it was.
            if (typed == index.data().toString())
                return; // untouched
            {
                // The typed secret goes to its role; the row shows only the mask.
                const QSignalBlocker quiet(m_inspector);
                // Each of these two writes would emit itemChanged by itself, the first while the
                // cell still shows the old text. With the signals blocked, listeners get the
                // single emit below, when role and text agree. The blocker's scope has to end
                // before that emit.
                row->setData(TtvInspector::ColValue, TtvInspector::SecretRole, typed);
                // Clearing the field stores a valid but empty string in SecretRole and empties the
                // cell; MaskEdited then returns true with an empty Typed, which differs from an
                // untouched row.
                row->setText(TtvInspector::ColValue, typed.isEmpty() ? QString() : TtvInspector::Mask);
            }
            emit m_inspector->itemChanged(row, TtvInspector::ColValue);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    // The base paint calls this to fill the option, so only the drawn text is translated; the
    // model value stays "True" or "False".
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == TtvInspector::ColValue
            && TtvInspector::RowKind(m_inspector->itemFromIndex(index)) == TtvInspector::rkCheck)
            option->text = TtvInspector::CheckText(index.data().toString());
    }

private:
    TtvInspector *m_inspector;
};

} // namespace

// Any other value, the empty one included, comes back unchanged.
QString TtvInspector::CheckText(const QString &Value)
{
    if (Value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("是");
    if (Value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("否");
    return Value;
}

// The delegate and the column modes are set before SetDividerPos gives the caption column its
// starting width of 120.
TtvInspector::TtvInspector(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderHidden(true);
    setFrameShape(QFrame::NoFrame);
    setRootIsDecorated(false);
    // With no indentation or root decoration, child rows start at the same left edge as their
    // parents, so the caption background fills the whole column.
    setIndentation(0);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets the user start typing on a selected row without opening the editor first.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new TInspectorDelegate(this));
    // The divider is the form's: the caption column cannot be sized by the user.
    header()->setSectionResizeMode(ColCaption, QHeaderView::Fixed);
    header()->setSectionResizeMode(ColValue, QHeaderView::Stretch);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(true);
    SetColor(Qt::white);
    SetDividerPos(m_dividerPos);
}

// The item's constructor attaches it to Parent or to the tree, which then owns it. A row added
// under a Parent is out of reach of RowOf, CaptionOf and ValueOf, since they look at top-level
// rows only.
QTreeWidgetItem *TtvInspector::AddRow(const QString &Caption, const QString &Value, QTreeWidgetItem *Parent, bool ReadOnly)
{
    auto *item = Parent ? new QTreeWidgetItem(Parent, {Caption, Value}) : new QTreeWidgetItem(this, {Caption, Value});
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!ReadOnly)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

void TtvInspector::SetRowKind(QTreeWidgetItem *Row, TRowKind Kind) { Row->setData(ColValue, KindRole, int(Kind)); }

// A row whose kind was not set has no data in KindRole; that converts to 0, which is rkText. The
// enum must therefore keep rkText first.
TtvInspector::TRowKind TtvInspector::RowKind(const QTreeWidgetItem *Row)
{
    return Row ? TRowKind(Row->data(ColValue, KindRole).toInt()) : rkText;
}

// Texts and Objects are paired by position, so both lists must have the same order. The integers
// are stored as a QVariantList because the two lookups read them back with toList().
void TtvInspector::SetPickList(QTreeWidgetItem *Row, const QStringList &Texts, const QList<int> &Objects)
{
    QVariantList objects;
    for (int o : Objects)
        objects << o;
    Row->setData(ColValue, PickTextsRole, Texts);
    Row->setData(ColValue, PickObjectsRole, objects);
}

// With texts {"A", "B"} and objects {5, 9}, a row showing "B" is found at index 1 and gives 9. The
// match is exact in case, and of equal texts the first counts. A text without a partner in a
// shorter object list gives 0, so an object that is itself 0 cannot be told from no match.
int TtvInspector::PickObject(const QTreeWidgetItem *Row)
{
    const QStringList texts = Row->data(ColValue, PickTextsRole).toStringList();
    const QVariantList objects = Row->data(ColValue, PickObjectsRole).toList();
    const qsizetype at = texts.indexOf(Row->text(ColValue));
    return at >= 0 && at < objects.size() ? objects.at(at).toInt() : 0;
}

// The reverse of PickObject: with the same lists, 9 puts "B" in the cell. An unknown object clears
// the cell instead of leaving the previous choice.
void TtvInspector::SelectPickObject(QTreeWidgetItem *Row, int Object)
{
    const QStringList texts = Row->data(ColValue, PickTextsRole).toStringList();
    const QVariantList objects = Row->data(ColValue, PickObjectsRole).toList();
    const qsizetype at = objects.indexOf(QVariant(Object));
    Row->setText(ColValue, at >= 0 && at < texts.size() ? texts.at(at) : QString());
}

// The invalid QVariant marks the row as not edited, which an empty string would not do.
void TtvInspector::SetMaskKept(QTreeWidgetItem *Row, bool Kept)
{
    Row->setData(ColValue, SecretRole, QVariant());
    Row->setText(ColValue, Kept ? Mask : QString());
}

// Validity, not emptiness, tells whether something was typed. Typed is empty both for an untouched
// row and for a cleared secret, so callers must go by the return value.
bool TtvInspector::MaskEdited(const QTreeWidgetItem *Row, QString *Typed)
{
    const QVariant secret = Row->data(ColValue, SecretRole);
    if (Typed)
        *Typed = secret.toString();
    return secret.isValid();
}

// Captions are compared exactly, and the first of equal captions is returned.
QTreeWidgetItem *TtvInspector::RowOf(const QString &Caption) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->text(ColCaption) == Caption)
            return topLevelItem(i);
    return nullptr;
}

// An index out of range gives a null item and so an empty string, the same as a row with an empty
// caption.
QString TtvInspector::CaptionOf(int Row) const
{
    const QTreeWidgetItem *item = topLevelItem(Row);
    return item ? item->text(ColCaption) : QString();
}

QString TtvInspector::ValueOf(int Row) const
{
    const QTreeWidgetItem *item = topLevelItem(Row);
    return item ? item->text(ColValue) : QString();
}

int TtvInspector::DividerPos() const { return columnWidth(ColCaption); }

// The wanted width is remembered as well as applied, because resizeEvent restores it from
// m_dividerPos. A negative value counts as 0.
void TtvInspector::SetDividerPos(int Value)
{
    m_dividerPos = qMax(0, Value);
    header()->resizeSection(ColCaption, m_dividerPos);
}

void TtvInspector::SetColor(const QColor &Color)
{
    QPalette colours = palette();
    // Both roles are set so that the cells and the surrounding area take the same colour.
    colours.setColor(QPalette::Base, Color);
    colours.setColor(QPalette::Window, Color);
    setPalette(colours);
    viewport()->update();
}

void TtvInspector::resizeEvent(QResizeEvent *event)
{
    // The base class lays out the columns first; only then can the caption column be compared with
    // the wanted width and put back.
    QTreeWidget::resizeEvent(event);
    if (columnWidth(ColCaption) != m_dividerPos)
        header()->resizeSection(ColCaption, m_dividerPos);
}
