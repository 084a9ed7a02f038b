#pragma once
// "近期事务列表": the reminder list that the finance and planning centers embed. It shows the
// condition and budget reminders, the due plans and today's executed plans, grows to show all its
// rows, and collapses to its header when there are none.
#include "RemindListBase.h"

class QAction;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TReminder;

class TRemindListFm : public TRemindListBase
{
    Q_OBJECT
public:
    explicit TRemindListFm(QWidget *parent = nullptr);
    ~TRemindListFm() override;

    void RefreshData() override;
    void ApplyTheme() override;
    int SectionHeight() const override;

    // Fills the list and sizes the section.
    void Fill();
    void UpdateMenu();

    QTreeWidget *RemindTreeList;
    QWidget *RzPanelHeader2;
    QLabel *RzLabelDesc;
    QLabel *lblNone;
    QMenu *pmRemind;
    QAction *NNRemind, *NExecute, *NJump, *NDetail, *NRemindSetting, *miHide;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AfterChange(bool Changed, bool OwnRefresh);
    void Arrange();
    void PlaceParts();
    TReminder *m_own = nullptr;
};
