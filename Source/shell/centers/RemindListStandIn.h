#pragma once
// The reminder list until the planning pages exist: the section "近期事务列表" with its close event,
// RefreshData and ApplyTheme, and no rows.
#include "ChildFormUnt.h"

#include <functional>

class THeaderPanel;

class TRemindListFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TRemindListFm(QWidget *parent = nullptr);
    QString GetTitle() override { return QStringLiteral("近期提醒"); }
    void RefreshData() override;
    void ApplyTheme() override;
    // The height of the section "近期事务列表".
    int SectionHeight() const;

    THeaderPanel *pnlReminds;
    std::function<void()> OnSectionClose;
};
