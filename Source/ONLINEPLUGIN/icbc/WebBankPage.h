#pragma once
// The bank's pages in the embedded browser as the driver works them: the document through the
// browser's document interface, the page's own scripts run in the page's script world.
#include "ICBCPageWork.h"

#include <QPointer>

class TBankBrowser;

class TWebBankPage : public IBankPage
{
public:
    explicit TWebBankPage(TBankBrowser *Browser) : m_browser(Browser) {}
    IHtmlDom &Dom() override;
    bool Busy() override;
    QString Location() override;
    bool NavigateFrame(const QString &Frame, const QString &Url) override;
    void RunScript(const QString &Frame, const QString &Script) override;
    bool CallFunction(const QString &Frame, const QString &Name, const QVariantList &Args, QVariant &Result) override;

private:
    QVariant run(const QString &Script, bool Wait);
    QPointer<TBankBrowser> m_browser;
};
