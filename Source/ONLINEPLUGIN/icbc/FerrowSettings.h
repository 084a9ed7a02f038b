#pragma once
// Where the ICBC driver goes. The bank's online-banking address is read on every call from
// "Ferrow.ini" in the user's configuration folder ("Larkspend/Ferrow.ini"): section "Bank", key
// "Address" (an https address; its path is not used). A missing, damaged or non-https value gives the
// bank's own address. Addresses are compared whole (scheme, host, port and path).
#include <QString>

#include <functional>

class QUrl;

namespace icbc {

QString SettingsFile();
// "https://host[:port]" of the bank's online banking.
QString BankBase();
// The host of BankBase(): the only host the embedded browser goes to.
QString BankHost();

// The bank's public pages and the maker's help pages (opened in the user's browser).
inline const QString PublicBase = QStringLiteral("https://www.icbc.com.cn");
inline const QString HelpBase = QStringLiteral("https://www.tovrin.com");

// Addresses of the bank's pages on its online-banking host.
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
