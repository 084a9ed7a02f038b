#pragma once
// What the centers know of the reminder list they embed: the section "近期事务列表" with its
// height, its close event and the notice that its height changed. The planning subsystem makes the
// real list (PlanningHooks); this base alone is the section without rows.
#include "ChildFormUnt.h"

#include <functional>

class THeaderPanel;

class TRemindListBase : public TChildForm
{
    Q_OBJECT
public:
    explicit TRemindListBase(QWidget *parent = nullptr);
    QString GetTitle() override { return QStringLiteral("近期提醒"); }
    void ApplyTheme() override;
    // The height of the section "近期事务列表".
    virtual int SectionHeight() const;

    THeaderPanel *pnlReminds;
    // The user closed the section; the host hides it.
    std::function<void()> OnSectionClose;
    // The section's height changed; the host lays its sections out again.
    std::function<void()> OnSectionResize;
};
