#pragma once
// What the pages of the web service share: their addresses (the service's base address from the
// settings, "ServiceURL", followed by each page's path and query), how their links are routed, the
// boxes of their scripts and the local notice shown in place of a page that cannot be had.
//
// A page of the service never runs a "$" command of the program (such a link does nothing). Its
// links and forms are followed while they stay on the service's host; other web addresses open in
// the user's browser when the user clicked (or pressed a key) for them, and anything that is not
// http or https is refused.
#include <QString>
#include <QUrl>

#include <functional>

class TWebBrowserEx;

namespace servicepages {

// The service's base address ("https://host" or "http://127.0.0.1:port"), empty when the setting is
// not an address the program may ask.
QString ServiceRoot();
// The knowledge base's home page.
QString KnowledgeBaseAddress();
// The list of classic cases ("lts=1") and the diagnosis questionnaire (without it).
QString CaseListAddress(bool ListOnly);
// Whether Url is on the service's host (scheme, host and port as in ServiceRoot).
bool IsServicePage(const QUrl &Url);

// Opens a web address outside the program (the user's browser); tests replace it.
std::function<void(const QUrl &)> &DesktopOpener();

// Routes the links of a service page as said above, and its script boxes to the program's message
// box with the product title as caption.
void RouteServiceLinks(TWebBrowserEx *Web);
// Script boxes of Web to the program's message box with the product title as caption.
void RouteScriptBoxes(TWebBrowserEx *Web);
// A top document that fails to load (no connection, an answer that is no success) gives way to
// the notice page with Text, never to the engine's error page or the error answer's body.
void ShowNoticeOnFailedLoad(TWebBrowserEx *Web, const QString &Text, const QString &Title);
// Loads Address into Web, or, when it is empty (a service the program may not ask), the notice page.
void LoadServicePage(TWebBrowserEx *Web, const QString &Address, const QString &Text, const QString &Title);
// Whether Web shows the notice in place of a page that could not be had: a page shown again then
// asks the service again.
bool ShowsNotice(const TWebBrowserEx *Web);
// Whether the script message being shown comes from the service itself: the document shown is a
// page of the service's host that came with a success, and the message's frame has that origin.
bool IsServiceMessage(const TWebBrowserEx *Web);
// A white page holding Text in one cell (宋体, size 2).
QString NoticePage(const QString &Text, const QString &Title);

} // namespace servicepages
