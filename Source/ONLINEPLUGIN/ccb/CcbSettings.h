#pragma once
// Where the bank's online-banking server is and how far apart requests go. Read on every call from
// "Haspel.ini" in the user's configuration folder ("Larkspend/Haspel.ini"): section "Bank", key
// "Address" (an https address without path); section "Pacing", keys "BankEntry", "Account",
// "SubAccount", "Card" and "Statement" in milliseconds. Missing or unreadable values give the defaults.
#include <QString>

namespace ccbset {

struct TPauses
{
    int BankEntry = 3000;  // before each bank entry and before each account's history
    int Account = 5000;    // before each account of the account walk and of the card walk
    int SubAccount = 3000; // before each sub-account
    int Statement = 10000; // before a card's statements and after each statement page
};

QString SettingsFile();
// "https://host[:port]"; the built-in address when the setting is missing or not https.
QString BankBase();
TPauses Pauses();

} // namespace ccbset
