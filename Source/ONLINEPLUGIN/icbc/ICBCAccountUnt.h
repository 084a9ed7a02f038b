#pragma once
// The ICBC driver's account tree: a card (or stand-alone account) is a group, each group holds the
// accounts listed under it on the bank's account overview, and each account one balance record per
// currency. A balance record is an online account to the shared dialogs and writers; the group list
// lists the selected records. The list also owns the downloaded statement.
#include "HtmlDom.h"
#include "ICBCTransaction.h"
#include "NetBankAccount.h"
#include "StatementCheck.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>

#include <memory>
#include <vector>

class TICBCAccount;
class TICBCAccountGroup;
class TICBCBalanceInfo;
class TSysInfoParse;

// Fixed-deposit details of a balance record.
struct TICBCAccountInfo
{
    QString Status;
    QString CashOrRemit;
    QString OpenDate;
    QString Term;
    QString TermUnit;
    QString RolloverTerm;
};

class TICBCBalanceRec : public INetBankAccount
{
public:
    explicit TICBCBalanceRec(TICBCBalanceInfo *Owner) : m_owner(Owner) {}

    Currency FBalance;
    // False when the bank's balance could not be read: the record writes no online balance.
    bool BalanceKnown = true;
    Currency CanUse;
    QString CurrencyType;
    bool Selected = true;
    QString BeginDateText;
    QString EndDateText;
    // The statement's balances, as text; empty when the bank gave none.
    QString BeginBala;
    QString EndBala;
    QString Name;
    TICBCAccountInfo Info;

    TICBCBalanceInfo *Balances() const { return m_owner; }
    // The balance page's result table: this record's row gives its balances; false when the table or
    // the row is not there.
    bool ReadBalanceTable(IHtmlDom &Dom, THtmlNode Doc);
    // The account information page: the fixed-deposit details; false without the two-row table.
    bool ReadDepositInfo(IHtmlDom &Dom, THtmlNode Doc);
    // Set when the page's table lacks a column the driver needs.
    QString Unsupported;
    TICBCAccount *Account() const;

    QString GetAcctName() const override { return Name; }
    QString GetAcctTypeName() const override;
    Currency GetBalance() const override { return FBalance; }
    QString GetCardNo() const override;
    QString GetCurrName() const override { return CurrencyType; }
    void SetAcctName(const QString &Value) override { Name = Value; }
    void SetAcctTypeName(const QString &Value) override;
    void SetBalance(Currency Value) override { FBalance = Value; }
    void SetCardNo(const QString &Value) override;
    void SetCurrName(const QString &Value) override { CurrencyType = Value; }
    // 工行, the card number, "-", the sub-account code and the currency in brackets.
    QString GetAcctNo() const override;
    QString GetSubAcctSerial() const override;
    void SetSubAcctSerial(const QString &Value) override;
    Currency GetCanUse() const override { return CanUse; }
    void SetCanUse(Currency Value) override { CanUse = Value; }
    const TSysAccountInfo *FindSysAccount(const TSysInfoParse *Parse, int InstID) const override;
    bool FillResultAcct(TResultAcctInfo &Record) const override;
    int GetAcctKind() const override;

private:
    TICBCBalanceInfo *m_owner;
};

class TICBCBalanceInfo
{
public:
    explicit TICBCBalanceInfo(TICBCAccount *Owner) : m_account(Owner) {}
    TICBCAccount *Account() const { return m_account; }
    int Count() const { return int(m_recs.size()); }
    TICBCBalanceRec *Recs(int I) const { return m_recs.at(size_t(I)).get(); }
    TICBCBalanceRec *Add();
    int IndexOfCurrency(const QString &Currency) const;

private:
    TICBCAccount *m_account;
    std::vector<std::unique_ptr<TICBCBalanceRec>> m_recs;
};

class TICBCAccount
{
public:
    explicit TICBCAccount(TICBCAccountGroup *Group) : Balances(this), m_group(Group) {}
    TICBCAccountGroup *Group() const { return m_group; }

    bool MultiCurrency = false;
    QString CardNum;
    QString AccountType;
    QString AccountCode;
    QString CardType;
    QString QueryBalanceUrl;
    QString AccountKind;
    TICBCBalanceInfo Balances;
    // The balance walk's state of this account.
    int FCurrentQueryIndex = 0;
    QString CurrentCurrency;
    bool Busy = false;
    qint64 SubmitTick = 0;
    bool DoneFired = false;

    // 2 current, 3 credit card, 5 fixed deposit.
    int AcctTypeCode() const;
    // The account's balance records from its balance page: one per currency of the page's "currType"
    // list for a multi-currency account, else one without a currency.
    void MakeBalanceRecs(IHtmlDom &Dom, THtmlNode Doc);
    // Whether the bank's balance page has this account selected in its two lists.
    bool IsCurrentQueryPage(IHtmlDom &Dom, THtmlNode Doc) const;

private:
    TICBCAccountGroup *m_group;
};

class TICBCAccountGroup
{
public:
    QString CardNum;
    QString CardType;
    int Count() const { return int(m_accounts.size()); }
    TICBCAccount *Accounts(int I) const { return m_accounts.at(size_t(I)).get(); }
    TICBCAccount *Add();
    void Delete(int I) { m_accounts.erase(m_accounts.begin() + I); }

private:
    std::vector<std::unique_ptr<TICBCAccount>> m_accounts;
};

class TICBCAccountGroupList : public INetBankAccountList
{
public:
    TICBCAccountGroupList();
    virtual ~TICBCAccountGroupList();

    int GroupCount() const { return int(m_groups.size()); }
    TICBCAccountGroup *Groups(int I) const { return m_groups.at(size_t(I)).get(); }
    TICBCAccountGroup *AddGroup();
    void DeleteGroup(TICBCAccountGroup *Group);
    void Clear();

    // The selected balance records, over all groups and accounts in order.
    int Count() const override;
    INetBankAccount *Item(int I) const override;

    TICBCBalanceRec *FindBalanceByKey(const QString &Key) const;
    TICBCBalanceRec *FindBalance(const QString &Card, const QString &Code, const QString &Currency) const;
    TICBCAccount *FindAccountByCard(const QString &Card, const QString &Code) const;

    // Reads the bank's account overview into the tree; false when its table is not on the page.
    bool ParseDocument(IHtmlDom &Dom, THtmlNode Doc);

    // Statement files (operation 5: the rows of one account; operations 1 and 2: the file's account).
    // False with LastError set when the file is not one of the bank's, not the account's, or holds no
    // row of the account's currency.
    bool ImportStatementFile(const QString &File, const TSysInfoParse *Parse);
    bool ImportAccountFile(const QString &File);
    QString LastError;

    TICBCTransactionHistory History;
    TICBCBalanceRec *BalanceRec = nullptr;
    // What the run could not take from the bank (rows, balances), by the name the account is written as.
    TLeftOut LeftOut;

    // A result page of the statement queries.
    enum THistoryPage {
        HistoryComplete, // the query has nothing more to read
        HistoryNextPage, // a page was read and the next one asked for
        HistoryWait,     // the result (or the next page) is not there yet
        HistoryError,    // the bank's error layout; ErrorText holds its cell
        HistoryAskAgain  // the next page did not take its click: AskNextAgain gives it again
    };
    THistoryPage ParseHistoryResult(IHtmlDom &Dom, THtmlNode Doc, QString *ErrorText = nullptr);
    // The status line's text of the statement reading ("无记录...", "正在处理记录（已完成%d条）...").
    std::function<void(const QString &Text)> OnStatus;
    bool TodayMode = false;
    QString LastTableHtml;
    THtmlNode LastTable = 0; // the table LastTableHtml was read from
    THtmlNode LastNext = 0;  // its next-page link, as last seen
    int PagesRead = 0;       // of the current query's result
    int SameLooks = 0;       // at the page read last, since it was read
    // Clicks the next-page link of the page read last once more (after HistoryAskAgain: the walk has
    // counted that ask of the page).
    void AskNextAgain(IHtmlDom &Dom);
    // Since the page awaited now (the query's answer, or the next page) was asked for.
    QElapsedTimer PageAsked;
    // A new query's result is read from its first page on.
    void StartHistoryPages()
    {
        LastTableHtml.clear();
        LastTable = 0;
        LastNext = 0;
        PagesRead = 0;
        SameLooks = 0;
        PageAsked.start();
    }
    // The statement walk stopped before its end (Why): said in LeftOut with the days it may lack.
    void CutStatement(const QString &Why);
    Currency RunningTotal;
    // The one-account balance query's answer: the balance of FAccountCardNum/FAccountSerialNo into
    // BalanceRec (found or made); false while the answer's table is not there. A table without a row
    // of the account (its currency, and its sub-account or card number) gives a record without a
    // balance, said in LeftOut, so that the statement still comes.
    bool ReadBalanceQueryResult(IHtmlDom &Dom, THtmlNode Doc);
    // Set by ReadBalanceQueryResult when the table has no row of the account's currency.
    bool NoBalanceRow = false;
    QString FAccountCardNum;
    QString FAccountSerialNo;

private:
    std::vector<std::unique_ptr<TICBCAccountGroup>> m_groups;
};

// True when Text names a kind of account the driver does not download (funds, bonds, loans ...).
bool IsUnsupportedKind(const QString &Text);

namespace icbc {

// The file kind after the file text's first hyphen: 0 or 1 account, 2 credit card, 3 international card.
int StatementFileKind(const QString &Text);
// The currency of a statement file of that kind ("人民币" when it names none).
QString StatementFileCurrency(int Kind, const QString &File);
// The value after Label in a statement file's preamble, up to a blank, control character or comma.
QString PreambleValue(const QString &Text, const QString &Label);
// Card number, sub-account code and currency of an account key (digits only for the first two).
void SplitDigitsTitle(const QString &Text, QString &Card, QString &Code, QString &Currency);

} // namespace icbc
