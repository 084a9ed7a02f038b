#pragma once
// "近期提醒": the full page of reminders (condition, bond, goal and budget reminders, and the due
// plans), with its tool bar, sorting by a clicked header, printing and "今日不再提醒".
#include "ChildFormUnt.h"

class QAction;
class QCheckBox;
class QLabel;
class QToolButton;
class QTreeWidget;
class TReminder;

class TRecentRemindsFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TRecentRemindsFm(QWidget *parent = nullptr);
    ~TRecentRemindsFm() override;

    QString GetTitle() override { return QStringLiteral("近期提醒"); }
    bool GetCanPrint() override;
    void RefreshData() override;
    void ApplyTheme() override;

    // Refills the reminder part, the plan part, or both.
    void Fill(bool Reminds, bool Plans);
    void UpdateActions();
    void ckbNoRemindTodayClick();

    QLabel *lblName;
    QTreeWidget *RemindTreeList;
    QAction *actDelRemind, *actExecute, *actJump, *actDetail, *actRemindSetting;
    QCheckBox *ckbNoRemindToday;
    QToolButton *sbHowTo;

protected:
    void PrintPage() override;

private:
    void MarkCurrent();
    TReminder *m_own = nullptr;
};
