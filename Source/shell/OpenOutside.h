#pragma once
// Pages the program hands to the user's browser (the survey, the feedback page): where no browser can
// be opened the user is told so, with the address to open by hand, instead of nothing happening.
#include <QUrl>

#include <functional>

// Opens Url with the user's browser; when that fails, a message box names the address. True when
// the browser took it.
bool OpenInBrowser(const QUrl &Url);
// What opens an address (QDesktopServices::openUrl by default; tests put their own in).
std::function<bool(const QUrl &)> &BrowserOpener();
// "无法打开网页浏览器。请在浏览器中打开以下地址：" and the address on its own line.
QString NoBrowserText(const QUrl &Url);
