#pragma once
// TFrmGuideMap "快乐理财游": the local guide page "html/guide/guide.htm" of the installation. Its "$"
// links run the program's own commands; its web links open in the user's browser. Made once at
// start and only hidden when closed.
#include "ChildFormUnt.h"

#include <memory>

class QLabel;
class THTMLNavigate;
class TWebBrowserEx;

class TFrmGuideMap : public TChildForm
{
    Q_OBJECT
public:
    explicit TFrmGuideMap(QWidget *Parent = nullptr);
    ~TFrmGuideMap() override;

    QString GetTitle() override { return QStringLiteral("快乐理财游"); }
    void RefreshData() override;

    // The guide page of the installation.
    static QString GuidePage();

    TWebBrowserEx *WebBrowserEx = nullptr;
    QLabel *lblName = nullptr;

protected:
    void closeEvent(QCloseEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    void showGuide();
    std::unique_ptr<THTMLNavigate> m_links;
};
