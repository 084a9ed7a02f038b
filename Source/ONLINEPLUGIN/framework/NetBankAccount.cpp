/*
 * Finds an account's system entry by GetAcctNo, null without a parse, and normalises currency
 * names on setting.
 */
#include "NetBankAccount.h"

#include "PlugTypePublicUnt.h"
#include "SysInfoUnt.h"

const TSysAccountInfo *INetBankAccount::FindSysAccount(const TSysInfoParse *Parse, int InstID) const
{
    return Parse ? Parse->FindAccount(GetAcctNo(), InstID, false) : nullptr;
}

void TNetBankAccount::SetCurrName(const QString &Value) { CurrName = CurrencyName(Value); }
