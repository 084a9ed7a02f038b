#pragma once
// Text helpers shared by the bank drivers (currency names, account titles, card kinds) and the writers
// that put a whole list of online accounts or transactions into the result document.
#include "Currency.h"
#include "JetDate.h"

#include <QString>

#include <functional>

class INetBankAccount;
class INetBankAccountList;
class INetBankTransactionList;
class TLeftOut;
class TResultXml;
class TSysInfoParse;

// The currency a bank's text names ("人民币" when none) and "0" for cash, "1" for a bill account.
void CurrencyName(const QString &Text, QString &Name, QString &CashOrBill);
QString CurrencyName(const QString &Text);
bool SameCurrency(const QString &A, const QString &B);
// Splits an account title such as "<card text> 6222...1234 (美元)" into Number, Code and Currency.
void ParseAcctTitle(const QString &Text, QString &Number, QString &Code, QString &Currency);
// "贷记卡", "信用卡" or "国际卡", ignoring case.
bool IsCreditCardType(const QString &Text);

// The rows of a statement that open and close its period: the earliest and the latest of Count rows
// dated by DateOf, whichever way the list runs (one whose first row is later than its last runs newest
// first); rows of one day keep the list's running order. -1 for both when there are no rows.
struct TDateSpan
{
    int Earliest = -1;
    int Latest = -1;
};
TDateSpan DateSpanOf(int Count, const std::function<TDateTime(int Row)> &DateOf);
// An amount of a paid-in or a paid-out column: its size, whatever sign the bank printed (the column
// says the direction).
Currency ColumnAmount(const QString &Text);

bool WriteNewOnlineAccts(TResultXml *Builder, const INetBankAccountList *AcctList, const TSysInfoParse *Parse,
                         const QString &ClientNo, const QString &BankPrefix);
bool WriteKnownOnlineAccts(TResultXml *Builder, const INetBankAccountList *AcctList, const TSysInfoParse *Parse,
                           const QString &ClientNo, const QString &BankPrefix);
// Left (when given) holds what the driver could not take from the bank: an account it names is written
// without its statement's opening and closing balances and with what was not read (TLeftOut::Carry),
// also when no row came, so that the import brings it to the bank's balance in one adjustment and
// says so.
bool WriteOnlineTransactions(TResultXml *Builder, const INetBankTransactionList *TransList,
                             const TSysInfoParse *Parse, INetBankAccount *BalanceAcct, const TLeftOut *Left = nullptr);
