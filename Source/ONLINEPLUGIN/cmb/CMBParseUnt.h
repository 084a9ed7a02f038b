#pragma once
// The statement text file that the bank's personal banking software exports: its reader, the check
// that a file is such a statement and of which kind, the book accounts it is imported for, its
// accounts as the new-account dialog sees them, and what is written into the result document.
#include "HtmlParseUtils.h"
#include "NetBankAccount.h"
#include "StatementCheck.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TResultXml;
class TSysInfoParse;
class QWidget;

namespace cmb {

// The longest statement file read (bytes); a longer one is refused as not a statement.
constexpr qint64 MaxStatementFileSize = 16 * 1024 * 1024;

// A date cell of the file: "-" removed, then exactly eight digits; 0 otherwise.
TDateTime FileDate(const QString &Text);

} // namespace cmb

class TCmbTextFileParser : public TCommonExchangeFileParserBase
{
public:
    // Reads the lines (GBK), drops blank ones; false when the file cannot be read or is too long.
    bool LoadFromFile(const QString &Name);
    void SetText(const QString &Text);

    bool ContainsText(const QString &Text) override;
    bool LocateHeader(const QStringList &Names) override;
    bool Next() override;
    bool Eof() const override { return m_current < 0 || m_current >= int(Lines.size()); }
    QString GetField(const QString &Name) override;
    QString GetFieldDef(const QString &Name, const QString &Default) override;
    QString GetFieldHtmlDef(const QString &Name, const QString &Default) override { return GetFieldDef(Name, Default); }

    // Fields of a data line: split at ";" only, double quotes honoured, each trimmed.
    static QStringList SplitLine(const QString &Line);

    QStringList Lines;
    QStringList Columns;

private:
    void loadFields();
    QStringList m_fields;
    int m_current = -1;
};

struct RTransInfo
{
    QString AcctNo;
    // The date cell as the file gives it; Date is 0 unless it is a day a statement may carry.
    QString DateText;
    TDateTime Date = 0;
    QString DateFault; // why Date is 0 (stmtcheck::DayFault)
    quint8 Kind = 0;
    QString CurrName;
    Currency PaidOut;
    Currency PaidIn;
    Currency Balance;
    QString Description;
    QString Category;
    QString Serial;
    // Whether the paid-out and paid-in columns, and the balance, are figures the file printed.
    bool AmountsRead = false;
    bool BalanceRead = false;
    // Whether the row moves money or leaves its amount columns unreadable (a line without a date that
    // moves nothing is no transaction).
    bool HasMoney = false;
    Currency Net() const { return PaidIn - PaidOut; }
};

struct ROnlineAcctInfo
{
    QString AcctNo;
    QString ClientNo;
    Currency Balance;
    // Whether the file printed Balance as a figure: an unread balance is never written as the online one.
    bool BalanceRead = true;
    TDateTime LastDate = 0;
    QString CurrName;
    QString TypeText;
    QString MappedName;
};

struct RDownAcctInfo
{
    QString Name;
    QString AcctNo;
    TDateTime LastDown = 0;
    QString ClientNo;
    TDateTime FirstDate = 0;
    TDateTime LastDate = 0;
    Currency BalanceBefore;
    Currency BalanceAfter;
};

// One file account as the account-mapping dialog reads and writes it.
class TImportFileAcct : public INetBankAccount
{
public:
    explicit TImportFileAcct(ROnlineAcctInfo *Info) : m_info(Info) {}
    virtual ~TImportFileAcct() = default;
    QString GetAcctName() const override { return m_info->MappedName; }
    void SetAcctName(const QString &Value) override { m_info->MappedName = Value; }
    QString GetAcctTypeName() const override { return m_info->TypeText; }
    void SetAcctTypeName(const QString &Value) override { m_info->TypeText = Value; }
    QString GetSubAcctSerial() const override { return m_info->TypeText; }
    void SetSubAcctSerial(const QString &Value) override { m_info->TypeText = Value; }
    Currency GetBalance() const override { return m_info->Balance; }
    void SetBalance(Currency Value) override { m_info->Balance = Value; }
    Currency GetCanUse() const override { return m_info->Balance; }
    void SetCanUse(Currency Value) override { m_info->Balance = Value; }
    QString GetCardNo() const override { return m_info->ClientNo; }
    void SetCardNo(const QString &Value) override { m_info->ClientNo = Value; }
    QString GetCurrName() const override { return m_info->CurrName; }
    void SetCurrName(const QString &Value) override { m_info->CurrName = Value; }
    QString GetAcctNo() const override { return m_info->AcctNo; }
    const TSysAccountInfo *FindSysAccount(const TSysInfoParse *Parse, int InstID) const override;
    // The file accounts are written by Tcmb, never as result records.
    bool FillResultAcct(TResultAcctInfo &Record) const override;
    // As the file's result names it.
    int GetAcctKind() const override;

private:
    ROnlineAcctInfo *m_info;
};

class TImportFileAcctList : public INetBankAccountList
{
public:
    virtual ~TImportFileAcctList() = default;
    int Count() const override { return int(m_records.size()); }
    INetBankAccount *Item(int I) const override;
    ROnlineAcctInfo *Record(int I) const { return m_records.at(size_t(I)).get(); }
    ROnlineAcctInfo *Find(const QString &AcctNo) const;
    ROnlineAcctInfo *Add(const QString &AcctNo);
    void Clear();

private:
    std::vector<std::unique_ptr<ROnlineAcctInfo>> m_records;
    std::vector<std::unique_ptr<TImportFileAcct>> m_views;
};

class Tcmb
{
public:
    Tcmb(const QString &FileName, const QString &ClientNo, const QString &AcctNo, const QString &AcctName,
         const TSysInfoParse *SysInfo, TResultXml *Result);

    bool CheckFile();
    QString FileClientNo() const;
    // The current line of the reader as a row; false when the statement is not valid.
    bool ReadRow(RTransInfo &Row);
    TDateTime EarliestDate();
    TDateTime LatestDate();
    // The accounts of the file, one per account number.
    void FileAccounts();
    // Writes the file's accounts (through the new-account dialog over Parent when WithDialog).
    bool WriteAccounts(bool WithDialog, QWidget *Parent = nullptr);
    // Rows on no possible day or without readable amounts are left out and named in LeftOut (as are
    // balances the file does not give readably); an account with anything left out gets no balances,
    // so the book writes no adjustment for it.
    bool WriteTransactions(TDateTime Begin, TDateTime End);
    // Whether the file is a statement that can be imported (kind 1).
    bool IsStatement() const { return Valid && FileKind == 1; }

    QString FileName;
    quint8 FileKind = 0;
    bool Valid = false;
    TImportFileAcctList Accounts;
    std::vector<RDownAcctInfo> DownList;
    TCmbTextFileParser Reader;
    // What the import could not take from the file, per book account.
    TLeftOut LeftOut;

private:
    void selectDownloadAccounts(const QString &ClientNo, const QString &AcctNo, const QString &AcctName);
    bool locate();
    // Takes the balances out of the result for every account with anything left out.
    void guardBalances();
    const TSysInfoParse *m_sysInfo;
    TResultXml *m_result;
};
