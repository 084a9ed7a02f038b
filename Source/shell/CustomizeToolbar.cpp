/*
 * Lets the user reorder, show and hide the toolbar's buttons through a checkable list that mirrors
 * them. Each edit is applied to the live toolbar at once and followed by a new fit; the
 * arrangement is handed to the main window as settings when the dialog is destroyed. List entries
 * and buttons are tied together by their label. While the code itself changes the list, m_loading
 * keeps the handlers from treating that as an edit by the user.
 */
#include "CustomizeToolbar.h"
#include "ui_TCustomizeToolbarFm.h"

#include "MainUnit.h"
#include "ToolbarStrip.h"

#include "tvUtils.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {
const QStringList NeverListed{QStringLiteral("后退"), QStringLiteral("前进"), QStringLiteral("其他按钮"),
                              QStringLiteral("自定义")};
}

// Main and its toolbar must outlive the dialog, because the destructor still uses both. The list
// stays empty until LoadList is called.
TCustomizeToolbarFm::TCustomizeToolbarFm(TMainForm *Main)
    : TDialogForm(Main), m_ui(std::make_unique<Ui::TCustomizeToolbarFm>()), m_main(Main), m_toolbar(Main->Toolbar())
{
    setObjectName(QStringLiteral("TCustomizeToolbarFm"));
    m_ui->setupUi(ClientPanel());
    setWindowTitle(QStringLiteral("自定义工具栏"));
    m_tmr = new QTimer(this);
    m_tmr->setObjectName(QStringLiteral("tmr"));
    m_tmr->setInterval(100);
    QListWidget *list = m_ui->LstControls;
    list->setAutoScroll(true); // the list scrolls by itself while an entry is dragged near its edge
    connect(list, &QListWidget::currentRowChanged, this, &TCustomizeToolbarFm::selectionChanged);
    connect(list, &QListWidget::itemChanged, this, &TCustomizeToolbarFm::itemChanged);
    // Qt gives the target row as counted before the move. Dragging row 1 below row 3 reports 4, so
    // the entry ends at row 3; dragging row 3 up to row 1 reports 1 and needs no correction. The
    // neighbour on the side it came from is the entry whose place it took, and that button's
    // toolbar index is the new position.
    connect(list->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int start, int, const QModelIndex &, int row) {
                if (m_loading)
                    return;
                // The list has moved the entry itself; the toolbar follows.
                const int to = row > start ? row - 1 : row;
                QListWidgetItem *moved = m_ui->LstControls->item(to);
                QWidget *button = m_buttons.value(moved->text());
                QListWidgetItem *neighbour = m_ui->LstControls->item(row > start ? to - 1 : to + 1);
                QWidget *target = neighbour ? m_buttons.value(neighbour->text()) : nullptr;
                if (button && target)
                    m_toolbar->MoveControl(button, m_toolbar->IndexOf(target));
                m_ui->LstControls->setCurrentRow(to);
                refit();
            });
    connect(m_ui->BtnMoveUp, &QPushButton::clicked, this, &TCustomizeToolbarFm::MoveUp);
    connect(m_ui->BtnMoveDown, &QPushButton::clicked, this, &TCustomizeToolbarFm::MoveDown);
    connect(m_ui->BtnRestore, &QPushButton::clicked, this, &TCustomizeToolbarFm::Restore);
    connect(m_ui->BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->chkShowLabel, &QCheckBox::toggled, this, [this](bool on) {
        if (m_loading)
            return;
        m_toolbar->SetShowCaptions(on);
        // The button height changes with the captions, so the panel around the strip must follow
        // it.
        if (QWidget *panel = m_toolbar->parentWidget())
            panel->setFixedHeight(m_toolbar->ButtonSize().height() + 2);
        m_main->SetToolbarShowLabel(on);
        refit();
    });
}

TCustomizeToolbarFm::~TCustomizeToolbarFm() { m_main->SetToolbarSettings(SerializeToolbar(*m_toolbar)); }

void TCustomizeToolbarFm::LoadList()
{
    // Filling the list and setting the check box fire the same signals as the user's clicks;
    // without this flag they would change the toolbar while it is being read.
    m_loading = true;
    m_ui->chkShowLabel->setChecked(m_main->ToolbarShowLabel());
    QListWidget *list = m_ui->LstControls;
    list->clear();
    m_buttons.clear();
    for (QWidget *c : m_toolbar->Controls()) {
        auto *button = qobject_cast<QToolButton *>(c);
        if (!button || TToolbarStrip::Tag(button) == TagNever)
            continue;
        if (std::any_of(NeverListed.begin(), NeverListed.end(),
                        [&](const QString &n) { return TextEquals(n, button->text()); }))
            continue;
        auto *item = new QListWidgetItem(button->icon(), button->text(), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        // With no drop onto an entry allowed, a dragged entry can only land between others, which
        // makes it a reorder.
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        const int tag = TToolbarStrip::Tag(button);
        // A TagNoRoom button is ticked like a shown one; only unticking by the user gives
        // TagUserHidden.
        item->setCheckState(tag == TagShown || tag == TagNoRoom ? Qt::Checked : Qt::Unchecked);
        item->setSizeHint(QSize(0, 36));
        // The handlers find a button by its label alone, so listed labels must differ from each
        // other.
        m_buttons.insert(button->text(), button);
    }
    m_ui->BtnMoveUp->setEnabled(list->count() > 0);
    m_ui->BtnMoveDown->setEnabled(list->count() > 0);
    m_loading = false;
    if (list->count() > 0)
        list->setCurrentRow(0);
    // Called directly because setCurrentRow signals nothing if row 0 is current already. With an
    // empty list it returns at once, and both move buttons stay disabled as set above.
    selectionChanged();
}

void TCustomizeToolbarFm::selectionChanged()
{
    const int i = m_ui->LstControls->currentRow();
    if (i < 0)
        return;
    m_ui->BtnMoveUp->setEnabled(i > 0);
    m_ui->BtnMoveDown->setEnabled(i < m_ui->LstControls->count() - 1);
}

void TCustomizeToolbarFm::itemChanged(QListWidgetItem *Item)
{
    if (m_loading)
        return;
    QWidget *button = m_buttons.value(Item->text());
    if (!button)
        return;
    const bool shown = Item->checkState() == Qt::Checked;
    button->setVisible(shown);
    TToolbarStrip::SetTag(button, shown ? TagShown : TagUserHidden);
    refit();
}

void TCustomizeToolbarFm::refit()
{
    m_toolbar->Realign();
    m_main->RzToolbarResize();
}

// Moves the list entry only; the callers move the button. To is the final row in both directions,
// as the entry is taken out before it is put back: in A B C D, moving 0 to 2 gives B C A D.
void TCustomizeToolbarFm::moveEntry(int From, int To)
{
    QListWidget *list = m_ui->LstControls;
    if (From < 0 || To < 0 || From >= list->count() || To >= list->count() || From == To)
        return;
    m_loading = true;
    QListWidgetItem *item = list->takeItem(From);
    list->insertItem(To, item);
    m_loading = false;
    // Set after the flag is cleared, so the moved entry stays selected and can be moved again with
    // the next click.
    list->setCurrentRow(To);
    selectionChanged();
}

void TCustomizeToolbarFm::MoveUp()
{
    const int i = m_ui->LstControls->currentRow();
    if (i <= 0)
        return;
    // Looked up before the move, since row i holds another entry afterwards.
    QWidget *button = m_buttons.value(m_ui->LstControls->item(i)->text());
    moveEntry(i, i - 1);
    m_toolbar->MoveControl(button, m_toolbar->IndexOf(button) - 1);
    refit();
}

void TCustomizeToolbarFm::MoveDown()
{
    const int i = m_ui->LstControls->currentRow();
    if (i < 0 || i >= m_ui->LstControls->count() - 1)
        return;
    QWidget *button = m_buttons.value(m_ui->LstControls->item(i)->text());
    moveEntry(i, i + 1);
    m_toolbar->MoveControl(button, m_toolbar->IndexOf(button) + 1);
    refit();
}

void TCustomizeToolbarFm::DropEntry(int From, int To)
{
    QListWidget *list = m_ui->LstControls;
    if (From < 0 || To < 0 || From >= list->count() || To >= list->count() || From == To)
        return;
    // Both buttons are fetched while the rows still have their old meaning. The toolbar index of
    // the target, not its row, is used because the strip also holds controls that are not listed.
    QWidget *button = m_buttons.value(list->item(From)->text());
    QWidget *target = m_buttons.value(list->item(To)->text());
    moveEntry(From, To);
    if (button && target)
        m_toolbar->MoveControl(button, m_toolbar->IndexOf(target));
    refit();
}

void TCustomizeToolbarFm::Restore()
{
    if (!AskYesNo(QStringLiteral("您是否希望工具栏恢复为缺省的设置？"), QStringLiteral("操作确认")))
        return;
    // The defaults are stored first because the next call reads them back from the main window.
    // The list is rebuilt last, from the rearranged toolbar; the choice about captions is kept.
    m_main->SetToolbarSettings(DefaultToolbarArrangement());
    ApplyToolbarArrangement(*m_toolbar, m_main->ToolbarSettings(), m_main->ToolbarShowLabel());
    refit();
    LoadList();
}
