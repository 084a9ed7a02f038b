#pragma once
// TKnowLedgeBaseFm "知识库": the knowledge base of the web service in a browser with back, forward,
// stop, refresh and home. Made once at start and only hidden when closed; every show loads the home
// page again. A page that failed to load (no connection, an answer that is no success) or whose body
// does not speak of the product (some other site) gives way to a local notice.
#include "ChildFormUnt.h"

class QLabel;
class QToolButton;
class TWebBrowserEx;

class TKnowLedgeBaseFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TKnowLedgeBaseFm(QWidget *Parent = nullptr);
    ~TKnowLedgeBaseFm() override;

    QString GetTitle() override { return QStringLiteral("知识库"); }
    void RefreshData() override;

    static QString NoticeText() { return QStringLiteral("未能连接到Larkspend知识库，您可能需要检查网络连接状况。"); }
    static QString NoticeTitle() { return QStringLiteral("未能连接到Larkspend知识库"); }
    // The home address of the last show.
    QString HomeAddress() const { return m_home; }

    TWebBrowserEx *WebBrowserEx = nullptr;
    QLabel *lblName = nullptr;
    QToolButton *tbBack = nullptr;
    QToolButton *tbForward = nullptr;
    QToolButton *tbStop = nullptr;
    QToolButton *tbRefresh = nullptr;
    QToolButton *tbHome = nullptr;

protected:
    void closeEvent(QCloseEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    void documentComplete();
    void goHome();

    QString m_home;
};
