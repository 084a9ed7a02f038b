#pragma once
// The credit-card pages of the bank's page platform, read through the document interface: the card
// list (table "result"), a card's balance (table "t1") and its monthly statements (the table of the
// previous balance and the table of the transactions), with the running debt the balances follow.
#include "HtmlDom.h"
#include "JetDate.h"

#include <QString>

class TAcctInfo;
class TBankInfo;
class TUserInfo;

void ParseCardList(IHtmlDom &Dom, THtmlNode Table, TBankInfo *Bank, TUserInfo *User);
void ParseCardBalance(IHtmlDom &Dom, THtmlNode Table, TAcctInfo *Acct);
void ParseCardStatement(IHtmlDom &Dom, THtmlNode Doc, TAcctInfo *Acct, TUserInfo *User, TDateTime Start, TDateTime End);
// A statement row's kind that names a repayment: "还款" without interest, purchase, transfer, cash,
// fee or withdrawal words.
bool IsCardRepayment(const QString &Type);
// The text between the first pair of single quotes (else double quotes), trimmed; empty without quotes.
QString ExtractQuotedAmount(const QString &Text);
// Only "+", "-", "." and digits.
QString KeepNumberChars(const QString &Text);
