#pragma once
// The embedded browser a bank driver works in. It goes only to the bank's own hosts over https (and,
// for tests, to 127.0.0.1 over http): every other navigation, frame source or new window is refused
// and logged without its query. A page's alerts and confirmations are shown to the user, except the
// harmless texts a driver lists in AutoAnswers, which are answered unseen.
#include "WebBrowserEx.h"
#include "WebDom.h"

#include <QHash>
#include <QList>
#include <QNetworkCookie>
#include <QStringList>

#include <functional>
#include <memory>

class TBankBrowser : public TWebBrowserEx
{
    Q_OBJECT
public:
    explicit TBankBrowser(QWidget *Parent = nullptr);
    ~TBankBrowser() override;

    QStringList AllowedHosts;
    bool AllowLoopbackHttp = false;
    bool IsAllowed(const QUrl &Url) const;
    // The engine's own page of a load that failed (the site could not be reached) is shown.
    bool ShowsLoadError();
    // Loads Url when it is allowed; false (and logged) when not.
    bool Navigate(const QString &Url);
    TWebDom &Dom() { return *m_dom; }

    // Texts of the page's boxes answered without showing them: true for OK, false for Cancel.
    QHash<QString, bool> AutoAnswers;
    // Shows a box of the page to the user; by default the plug-in's message box. Returns OK or not.
    std::function<bool(const QString &Text, bool Confirm)> AskUser;
    // Addresses refused, without their query.
    QStringList Refused;

private:
    void refuse(const QUrl &Url);
    std::unique_ptr<TWebDom> m_dom;
    QList<QNetworkCookie> m_cookies; // set by the pages of this browser's run
};
