/*
 * Hands an address to the replaceable opener and, when that is empty or returns false, shows the
 * address in a warning box instead.
 */
#include "OpenOutside.h"

#include "tvUtils.h"

#include <QDesktopServices>

std::function<bool(const QUrl &)> &BrowserOpener()
{
    // Returned by reference, so an assignment through it holds for every later call.
    static std::function<bool(const QUrl &)> opener = [](const QUrl &Url) { return QDesktopServices::openUrl(Url); };
    return opener;
}

QString NoBrowserText(const QUrl &Url)
{
    const QString address = Url.isLocalFile() ? Url.toLocalFile() : Url.toString();
    return QStringLiteral("无法打开网页浏览器。请在浏览器中打开以下地址：\r") + address;
}

bool OpenInBrowser(const QUrl &Url)
{
    if (BrowserOpener() && BrowserOpener()(Url))
        return true;
    ShowMsgBox(NoBrowserText(Url), QString(), MB_ICONWARNING);
    return false;
}
