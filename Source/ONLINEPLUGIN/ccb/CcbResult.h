#pragma once
// Turns the online user's accounts and transactions into the result document: categories, the online
// group of the user, currencies the book lacks, accounts linked to book accounts, and transactions.
#include <QString>

class TAcctInfo;
class TResultAcctGroupInfo;
class TResultAcctInfo;
class TResultTransInfo;
class TResultXml;
class TTransInfo;
class TUserInfo;

void BuildResult(TUserInfo &User, TResultXml *Builder);
void ExportAccount(TAcctInfo &Acct, TResultXml *Builder, TResultAcctInfo &Record, QString GroupName,
                   TResultAcctGroupInfo &Group, TResultTransInfo &TransRecord);
bool ConvertAccount(const TAcctInfo &Acct, TResultAcctInfo *Record, const QString &GroupName);
void EnsureGroup(const TAcctInfo &Acct, QString &GroupName, TResultAcctGroupInfo &Group, TResultXml *Builder);
void EnsureCurrency(const TAcctInfo &Acct, TResultXml *Builder);
bool ConvertTrans(const TTransInfo &Trans, TResultTransInfo &Record);
