#pragma once
// Turns the online user's accounts and transactions into the result document: categories, the online
// group of the user, currencies the book lacks, accounts linked to book accounts, and transactions.
#include "Currency.h"
#include "StatementCheck.h"

#include <QString>

class TAcctInfo;
class TResultAcctGroupInfo;
class TResultAcctInfo;
class TResultTransInfo;
class TResultXml;
class TTransInfo;
class TUserInfo;

// The balances before the first and after the last row of an account's statement, where the bank's
// figures give them: from a running balance it printed and the amounts of the rows beside it, never
// across a row that was left out or past the end a cut walk did not reach.
struct TStatementEnds
{
    bool HasOpening = false;
    Currency Opening;
    bool HasClosing = false;
    Currency Closing;
};
TStatementEnds StatementEnds(const TAcctInfo &Acct);
// What of the account's statement was not read (its rows left out, the pages the walk did not reach),
// by the name the user knows the account by, in the words every bank uses.
TLeftOut StatementLeftOut(const TAcctInfo &Acct);

void BuildResult(TUserInfo &User, TResultXml *Builder);
void ExportAccount(TAcctInfo &Acct, TResultXml *Builder, TResultAcctInfo &Record, QString GroupName,
                   TResultAcctGroupInfo &Group, TResultTransInfo &TransRecord);
bool ConvertAccount(const TAcctInfo &Acct, TResultAcctInfo *Record, const QString &GroupName);
void EnsureGroup(const TAcctInfo &Acct, QString &GroupName, TResultAcctGroupInfo &Group, TResultXml *Builder);
void EnsureCurrency(const TAcctInfo &Acct, TResultXml *Builder);
bool ConvertTrans(const TTransInfo &Trans, TResultTransInfo &Record);
