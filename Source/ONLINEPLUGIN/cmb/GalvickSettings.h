#pragma once
// Where the China Merchants Bank plug-in goes. Read on every call from "Galvick.ini" in the user's
// configuration folder ("Larkspend/Galvick.ini"): section "Bank", key "Address" (the online-banking
// server, an https address; its path is not used) and key "StatementHost" (the web host name that the
// last line of the bank's statement file names); section "Help", key "Address" (the help page, an
// https address). A missing value, or one that is not https, gives the built-in one.
#include <QString>

namespace cmb {

QString SettingsFile();
// "https://host[:port]" of the online-banking server.
QString BankAddress();
// The login page on the online-banking server.
QString LoginUrl();
QString StatementHost();
QString HelpUrl();
// Opens the help page in the user's browser; false (and logged) when its address is not https.
bool OpenHelp();

} // namespace cmb
