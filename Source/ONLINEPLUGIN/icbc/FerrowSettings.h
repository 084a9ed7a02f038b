#pragma once
// Where the ICBC driver goes: the bank's hosts and the maker's help host are settings, so that the
// driver can be pointed at a stand-in site. Addresses are compared whole (scheme, host and path).
#include <QString>

#include <functional>

class QUrl;

namespace icbc {

struct THosts
{
    QString Scheme = QStringLiteral("https");
    QString SecureHost = QStringLiteral("mybank.icbc.com.cn"); // personal online banking
    QString PublicHost = QStringLiteral("www.icbc.com.cn");    // the bank's public pages
    QString HelpHost = QStringLiteral("www.tovrin.com");    // the maker's help pages
    // Tests only: the stand-in site on 127.0.0.1 over plain http.
    bool LoopbackHttp = false;
};

const THosts &Hosts();
void SetHosts(const THosts &Hosts);

// Addresses of the bank's pages on its secure host.
QString LogonPageUrl();
QString LogonServletUrl();
QString TimeoutPageUrl();
QString SecureUrl(const QString &Path);
// Whether Url is the page Expected: scheme, host (and port) and path compared ignoring case.
bool SamePage(const QUrl &Url, const QString &Expected);

// Opens an https address outside the plug-in (the user's browser); anything else is refused.
bool OpenLink(const QString &Url);
// Tests replace the opener; an empty one restores the user's browser.
void SetLinkOpener(std::function<void(const QString &Url)> Opener);

} // namespace icbc
