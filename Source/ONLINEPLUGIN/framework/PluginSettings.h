#pragma once
// What the plug-ins' settings have in common: each plug-in reads a file of its own in the user's
// configuration folder, and a bank's address is taken only as an https address.
#include <QString>

class QUrl;

namespace plugset {

// "Larkspend/<FileName>" in the user's configuration folder.
QString SettingsPath(const QString &FileName);
// Whether Url is a valid https address with a host and no user part.
bool IsHttpsAddress(const QUrl &Url);
// "https://host[:port]": Url without its user part, path, query and fragment.
QString OriginOf(const QUrl &Url);

} // namespace plugset
