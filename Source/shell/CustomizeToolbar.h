#pragma once
// The dialog "自定义工具栏" (TCustomizeToolbarFm): the main window's toolbar buttons in their order,
// checked when shown; checking, moving (buttons or dragging) and the caption choice act on the toolbar
// at once; "恢复为缺省" brings back the form's arrangement. The arrangement is stored when the dialog
// goes.
#include "DialogFormUnt.h"

#include <QHash>

class QListWidgetItem;
class QTimer;
class TMainForm;
class TToolbarStrip;

namespace Ui {
class TCustomizeToolbarFm;
}

class TCustomizeToolbarFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TCustomizeToolbarFm(TMainForm *Main);
    ~TCustomizeToolbarFm() override;

    // Fills the list from the toolbar (never "后退", "前进", "其他按钮", "自定义", nor controls that are
    // never shown) and selects the first entry.
    void LoadList();
    void MoveUp();
    void MoveDown();
    void Restore();
    // Moves the entry From onto the place of entry To, as a drop does.
    void DropEntry(int From, int To);

    Ui::TCustomizeToolbarFm *Form() const { return m_ui.get(); }

private:
    void selectionChanged();
    void itemChanged(QListWidgetItem *Item);
    void moveEntry(int From, int To);
    void refit();

    std::unique_ptr<Ui::TCustomizeToolbarFm> m_ui;
    TMainForm *m_main;
    TToolbarStrip *m_toolbar;
    QHash<QString, QWidget *> m_buttons; // caption -> button
    QTimer *m_tmr;
    bool m_loading = false;
    int m_dragFrom = -1;
};
