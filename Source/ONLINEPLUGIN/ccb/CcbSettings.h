#pragma once
// Where the bank's online-banking server is: read on every call from "Haspel.ini" in the user's
// configuration folder ("Larkspend/Haspel.ini"), section "Bank", key "Address" (an https address
// without path). The pauses between requests come from the plug-ins' pacing (Pacing.h).
#include <QString>

namespace ccbset {

QString SettingsFile();
// "https://host[:port]"; the built-in address when the setting is missing or not https.
QString BankBase();

} // namespace ccbset
