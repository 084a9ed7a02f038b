#pragma once
// TSerchDiagnoseFm "经典理财案例": the web service's collection of classic household-finance cases,
// loaded when the page is made; a list that cannot be had shows the program's own notice, and the
// page asks again when it is shown again.
#include "ChildFormUnt.h"

class QLabel;
class TWebBrowserEx;

class TSerchDiagnoseFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TSerchDiagnoseFm(QWidget *Parent = nullptr);
    ~TSerchDiagnoseFm() override;

    QString GetTitle() override { return QStringLiteral("经典理财案例"); }
    void RefreshData() override;

    static QString NoticeText() { return QStringLiteral("未能连接到Larkspend网站，您可能需要检查网络连接状况。"); }

    TWebBrowserEx *Web = nullptr;
    QLabel *lblName = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void load();
};
