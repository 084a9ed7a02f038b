#pragma once
// The run-wide texts of one call of the ICBC driver: who logs on, which book account a request is
// about, its currency and the statement period. They are reset at the start of every call.
#include "JetDate.h"

#include <QString>

extern QString G_ClientNo;     // the logon number (card number or logon ID)
extern QString G_AccountNo;    // key of the book's online account
extern QString G_AccountName;  // the book account the request is about
extern QString G_AccountCode;  // sub-account code of G_AccountNo
extern QString G_CurrencyType; // currency of the requested account
extern QString G_SysClientNo;  // client number of the book's online account (file import of one account)
extern TDateTime G_BeginDate;
extern TDateTime G_EndDate;

namespace icbc {

// Clears every run-wide text and date.
void ResetGlobals();
// Sets the texts of a call: G_CurrencyType and G_AccountCode come from the account key.
void SetCallGlobals(const QString &ClientNo, const QString &AccountNo, const QString &AccountName);
// The name the requested account's statement is written under: the book account's name, or its key.
QString StatementAcctName();

// The bank's id, its prefix of keys and group names, and the longest outside text the driver keeps.
constexpr int BankId = 4;
inline const QString BankPrefix = QStringLiteral("工行");
constexpr int MaxFieldLength = 256;

} // namespace icbc
