#pragma once
// The China Merchants Bank online accounts and transactions: how a row of the bank's account, history
// and statement pages becomes an item, how accounts are matched and keyed, and what each item writes
// into the result document.
#include "HtmlParseUtils.h"
#include "NetBankAccount.h"
#include "StatementCheck.h"

#include <QString>

class TResultAcctInfo;
class TResultTransInfo;
class TSysInfoParse;

namespace cmb {

// The card or client number the current accounts belong to: their group and client number in the
// result. Set by the online window for each call.
QString CurrentCardText();
void SetCurrentCardText(const QString &Text);
// The number the user logged on with (the bank's number field of the login page): the client number
// the accounts are written with, and what an update run of them fills in again. Empty before a login.
QString LoginNumber();
void SetLoginNumber(const QString &Number);
// The number of a stored client number: its last word, so that a card entry such as "一卡通 6225..."
// gives the card's number alone.
QString NumberPart(const QString &ClientNo);

// A term written in Chinese numerals ("三个月", "一年", "十二个月") in months; 0 when it names none.
int TermMonths(const QString &Text);
int ChineseNumber(const QString &Text);

// The day of a statement row's date cell ("2006-03-02", "2006/03/02" or "20060302"): false unless it
// is a day a statement may carry (stmtcheck::IsPossibleDate).
bool StatementDay(const QString &Text, TDateTime &Day);
// Why the cell is no such day (stmtcheck::DateFault); empty when it is one, Day then set.
QString StatementDayFault(const QString &Text, TDateTime &Day);
// The days of a card's bill of Month (as the statement list names it: "2006-03", "200603",
// "2006年03月"; empty: the period not yet billed, which runs to tomorrow) for a card billed on day
// BillDay of each month (the last day of a shorter month); false when either is none.
bool BillCycle(const QString &Month, int BillDay, TDateTime Today, TDateTime &Begin, TDateTime &End);
// A left-out row as the user reads it: its date and kind as the bank printed them.
QString LeftOutRowName(const QString &DateText, const QString &Memo);

// The dollar rate of the book's currency list (its price in yuan); 1 when the book has none.
double UsdRate(const TSysInfoParse *Parse);

} // namespace cmb

class TCMBAccount : public TNetBankAccount
{
public:
    QString GetCardNo() const override { return CardText; }
    void SetCardNo(const QString &Value) override { CardText = Value; }
    QString GetAcctNo() const override;
    bool FillResultAcct(TResultAcctInfo &Record) const override;
    int ResultAcctType() const;
    int GetAcctKind() const override { return ResultAcctType(); }

    QString CardText;
    QString ValueDate;
    QString Term;
    QString PeriodBeginText;
    QString PeriodEndText;
    // A card statement's cycle (0: none), named to the import when the statement was not read whole.
    TDateTime CycleBegin = 0;
    TDateTime CycleEnd = 0;
    // A card's billing day ("每月账单日"; 0: not given) and the days of the bill read (0: not known).
    int BillDay = 0;
    TDateTime BillBegin = 0;
    TDateTime BillEnd = 0;
    Currency CreditLimit;
    // Whether the page gave Balance as a figure: an unread balance is never written as the online one.
    bool BalanceRead = true;
};

class TCMBTransaction : public TNetBankTransaction
{
public:
    bool FillResultTrans(TResultTransInfo &Record) const override;
    int TransKind() const;

    bool IsCreditCard = false;
    QString Remark;
};

class TCMBTransactionList
    : public TNetBankCollection<TCMBTransaction, INetBankTransaction, INetBankTransactionList>
{
public:
    TCMBTransactionList();
    // One row of the history table; false when the row is skipped: a row without a date (the totals)
    // silently, a row whose date is no possible day or whose amounts are no figures named in LeftOut
    // under AcctName (as is a running balance that is no figure, the row then kept).
    bool AddHistoryRow(const QString &AcctName, IFieldReader &Row);
    // One row of a credit-card statement of the account AcctName; Running is the balance after the row.
    // False when skipped: a row without dates silently, one without a possible day or whose amount is
    // no figure named in LeftOut under AcctName.
    bool AddCreditRow(const QString &AcctName, const QString &CurrencyText, Currency &Running, double Rate, IFieldReader &Row);

    // The rows and balances of the run that the pages did not give readably.
    TLeftOut LeftOut;
};

class TCMBAccountList : public TNetBankCollection<TCMBAccount, INetBankAccount, INetBankAccountList>
{
public:
    TCMBAccountList();

    TCMBAccount *FindByCardAndSerial(const QString &Card, const QString &Serial) const;
    TCMBAccount *FindByCardSerialCurrency(const QString &Card, const QString &Serial, const QString &Currency) const;
    // From the last account to the first, the one whose key is Key ignoring case.
    TCMBAccount *FindByKey(const QString &Key) const;
    // One row of the sub-account table of Card; false when the row is skipped (a remittance account).
    bool AddDebitRow(const QString &Card, IFieldReader &Row);
    // The yuan and dollar accounts of a credit card from its limits and balance tables.
    void AddCreditCard(const QString &Card, THorizTableParser &Limits, double Rate, TCrossTableParser &Balances);

    TCMBTransactionList Transactions;
};
