#include "tvInspector.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Caption cells on their own background; values as the list draws them; a thin line under each
// row and between the columns.
class TInspectorDelegate : public QStyledItemDelegate
{
public:
    explicit TInspectorDelegate(TtvInspector *Inspector) : QStyledItemDelegate(Inspector), m_inspector(Inspector) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QColor line(0xD4, 0xD0, 0xC8);
        if (index.column() == TtvInspector::ColCaption) {
            painter->fillRect(option.rect, TtvInspector::CaptionColor);
            bool done = false;
            QTreeWidgetItem *row = m_inspector->itemFromIndex(index);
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
            painter->fillRect(QRect(option.rect.right(), option.rect.top(), 1, option.rect.height()), line);
        } else {
            QStyleOptionViewItem plain = option;
            plain.state &= ~QStyle::State_HasFocus;
            QStyledItemDelegate::paint(painter, plain, index);
        }
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), line);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() != TtvInspector::ColValue)
            return nullptr; // captions are the form's
        const QStringList picks = index.data(TtvInspector::PickListRole).toStringList();
        if (!picks.isEmpty()) {
            auto *box = new QComboBox(parent);
            box->addItems(picks);
            box->setFrame(false);
            return box;
        }
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *frame = qobject_cast<QFrame *>(editor))
            frame->setFrameShape(QFrame::NoFrame);
        if (index.data(TtvInspector::SecretRole).toBool())
            if (auto *line = qobject_cast<QLineEdit *>(editor))
                line->setEchoMode(QLineEdit::Password);
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (index.data(TtvInspector::SecretRole).toBool())
            return; // the shown mask is no text to edit
        QStyledItemDelegate::setEditorData(editor, index);
    }

private:
    TtvInspector *m_inspector;
};

} // namespace

TtvInspector::TtvInspector(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderHidden(true);
    setFrameShape(QFrame::NoFrame);
    setRootIsDecorated(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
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

QTreeWidgetItem *TtvInspector::AddRow(const QString &Caption, const QString &Value, QTreeWidgetItem *Parent, bool ReadOnly)
{
    auto *item = Parent ? new QTreeWidgetItem(Parent, {Caption, Value}) : new QTreeWidgetItem(this, {Caption, Value});
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!ReadOnly)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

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

void TtvInspector::SetDividerPos(int Value)
{
    m_dividerPos = qMax(0, Value);
    header()->resizeSection(ColCaption, m_dividerPos);
}

void TtvInspector::SetColor(const QColor &Color)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Color);
    colours.setColor(QPalette::Window, Color);
    setPalette(colours);
    viewport()->update();
}

void TtvInspector::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    if (columnWidth(ColCaption) != m_dividerPos)
        header()->resizeSection(ColCaption, m_dividerPos);
}
