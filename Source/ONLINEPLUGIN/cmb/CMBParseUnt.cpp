/*
 * Turns a China Merchants Bank text statement into account and transaction nodes of the result
 * document. The constructor loads the decoded lines, classifies the file by its title line and
 * picks the book accounts to fill into DownList; locate() and ReadRow() then turn the data rows
 * into typed records. WriteAccounts must run before WriteTransactions: it can add accounts to
 * DownList, and it writes the online balances that guardBalances may blank afterwards. The scans
 * share one Reader cursor, so each starts with locate() and none may run inside another. LeftOut
 * gathers what could not be read across both writing steps.
 */
#include "CMBParseUnt.h"

#include "CMBAccountUnt.h"
#include "ExchangeXml.h"
#include "GalvickSettings.h"
#include "Gbk.h"
#include "LogUtils.h"
#include "NewAcctDlgUnt.h"
#include "ResultXmlUnt.h"
#include "SysInfoUnt.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace {

// The columns a header line must name, in whatever order, before locate() accepts it. 收支类别 and 流水号
// are read too but are not listed, so a file without them still loads and ReadRow gets empty text
// for them.
const QStringList &headerNames()
{
    static const QStringList names = {QStringLiteral("帐号"), QStringLiteral("日期"), QStringLiteral("币种"),
                                      QStringLiteral("支出"), QStringLiteral("存入"), QStringLiteral("余额"),
                                      QStringLiteral("说明")};
    return names;
}

// Amounts are written without a sign; the direction is carried by INCDEC, by the transaction type
// or by the side of a transfer.
Currency parseAbsolute(Currency Value) { return Value < Currency() ? -Value : Value; }

// A zero date means "none" here and must become empty text, not the calendar day that number zero
// stands for.
QString dayText(TDateTime Value) { return Value == 0 ? QString() : jetdate::toDate(Value).toString(QStringLiteral("yyyy-MM-dd")); }

// Reuses the first child of that name, so WriteAccounts and WriteTransactions fill the same
// ACCTSTAT of an account node instead of adding a second one.
TXmlNode *childOf(TXmlNode *Parent, const QString &Name)
{
    if (TXmlNode *found = Parent->FirstChild(Name))
        return found;
    return Parent->AppendChild(Name);
}

// The book kind of a file account by the type text of its mapping row: current, credit card, or
// not told (0).
int cmbFileAcctKind(const QString &TypeText)
{
    const QString type = TypeText.trimmed();
    return type == QStringLiteral("活期账户") ? 2 : type == QStringLiteral("信用卡账户") ? 3 : 0;
}

} // namespace

namespace cmb {

// Takes eight digits with or without dashes: "2006-03-02" becomes "20060302" and is cut into 2006,
// 03 and 02. Anything else gives 0, such as "2006/03/02", or "2006-3-2", which leaves only six
// digits.
TDateTime FileDate(const QString &Text)
{
    QString t = Text.trimmed();
    t.remove(QLatin1Char('-'));
    static const QRegularExpression digits(QStringLiteral("^\\d{8}$"));
    if (!digits.match(t).hasMatch())
        return 0;
    return jetdate::encodeDate(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
}

} // namespace cmb

// The old lines and cursor are dropped before the file is opened, so a failed load does not leave
// an earlier statement to be read as this one.
bool TCmbTextFileParser::LoadFromFile(const QString &Name)
{
    Lines.clear();
    Columns.clear();
    m_current = -1;
    QFile file(Name);
    // A file over the limit is refused whole; cutting it would silently lose its last rows.
    // Exactly the limit is still accepted.
    if (!file.open(QIODevice::ReadOnly) || file.size() > cmb::MaxStatementFileSize)
        return false;
    SetText(gbk::decode(file.read(cmb::MaxStatementFileSize)));
    return true;
}

// Blank lines are dropped, so positions in Lines count only lines with text. CheckFile's minimum
// and FileClientNo's fixed line number both depend on this.
void TCmbTextFileParser::SetText(const QString &Text)
{
    Lines.clear();
    Columns.clear();
    m_current = -1;
    for (QString line : Text.split(QLatin1Char('\n'))) {
        // Splitting at the line feed leaves the carriage return of a Windows line ending in place;
        // it would otherwise end up in the text of the line.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            Lines.append(line);
    }
}

bool TCmbTextFileParser::ContainsText(const QString &Text)
{
    for (const QString &line : Lines)
        if (line.contains(Text))
            return true;
    return false;
}

// Splits at semicolons outside double quotes: 1;"a;b";"x""y" gives 1, a;b and x"y. Fields are
// trimmed even when quoted, a trailing semicolon yields a last empty field, and an unclosed quote
// makes the rest of the line one field.
QStringList TCmbTextFileParser::SplitLine(const QString &Line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < Line.size(); ++i) {
        const QChar c = Line.at(i);
        if (c == QLatin1Char('"')) {
            // A doubled quote inside a quoted field stands for one quote character. The second is
            // skipped, or it would close the field and expose the semicolons after it.
            if (quoted && i + 1 < Line.size() && Line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else
                quoted = !quoted;
        } else if (c == QLatin1Char(';') && !quoted) {
            fields.append(field.trimmed());
            field.clear();
        } else
            field += c;
    }
    fields.append(field.trimmed());
    return fields;
}

// Finds the first line starting with '#' that names all the wanted columns and moves to the first
// data row below it. True says only that the header was found: there may be no row after it, so
// callers still test Eof(). Calling it again rewinds the reader, which is how one file is scanned
// several times.
bool TCmbTextFileParser::LocateHeader(const QStringList &Names)
{
    static const QRegularExpression blanks(QStringLiteral("[\\s]+"));
    m_current = -1;
    m_fields.clear();
    for (int i = 0; i < Lines.size(); ++i) {
        if (!Lines[i].startsWith(QLatin1Char('#')))
            continue;
        // Header names are separated by blanks while data rows are separated by semicolons; only
        // the position links them. With "#帐号 日期 余额", 余额 is column 2 and takes the third field of
        // each row.
        const QStringList columns = Lines[i].mid(1).trimmed().split(blanks, Qt::SkipEmptyParts);
        bool all = true;
        for (const QString &name : Names)
            all = all && columns.contains(name);
        if (!all)
            continue;
        Columns = columns;
        m_current = i;
        Next();
        return true;
    }
    return false;
}

// Skips every line starting with '#', so headings between the rows are not read as data. Returns
// false at the end, and refuses to move while no header has been located.
bool TCmbTextFileParser::Next()
{
    if (m_current < 0)
        return false;
    ++m_current;
    while (m_current < Lines.size() && Lines[m_current].startsWith(QLatin1Char('#')))
        ++m_current;
    loadFields();
    return !Eof();
}

// Splits a row once, when the cursor lands on it, so the field getters only look up. Past the end
// the fields are emptied and the last row cannot be read again.
void TCmbTextFileParser::loadFields() { m_fields = Eof() ? QStringList() : SplitLine(Lines[m_current]); }

// The strict getter: reading past the end or asking for an unknown column throws. A row that is
// merely too short gives empty text.
QString TCmbTextFileParser::GetField(const QString &Name)
{
    if (Eof())
        throw EHtmlParseException(QStringLiteral("end of table!!!"));
    const qsizetype col = Columns.indexOf(Name);
    if (col < 0)
        throw EHtmlParseException(QStringLiteral("colname %1 not found!").arg(Name));
    return m_fields.value(col);
}

// The lenient getter: the default stands in for a missing column, a short row or the end of the
// table. A cell that is present but empty returns empty text, not the default. Values are cut to
// 1024 characters.
QString TCmbTextFileParser::GetFieldDef(const QString &Name, const QString &Default)
{
    if (Eof())
        return Default;
    const qsizetype col = Columns.indexOf(Name);
    if (col < 0 || col >= m_fields.size())
        return Default;
    return m_fields.at(col).left(1024);
}

const TSysAccountInfo *TImportFileAcct::FindSysAccount(const TSysInfoParse *Parse, int InstID) const
{
    return Parse ? Parse->FindAccount(m_info->AcctNo, InstID, false) : nullptr;
}

// Accounts from a file are written by Tcmb::WriteAccounts straight from their records, not through
// this interface call.
bool TImportFileAcct::FillResultAcct(TResultAcctInfo &) const { throw EHtmlParseException(QStringLiteral("Not supported!")); }

int TImportFileAcct::GetAcctKind() const { return cmbFileAcctKind(m_info->TypeText); }

// The view belongs to the list and is valid until Clear(); an index out of range gives nullptr.
INetBankAccount *TImportFileAcctList::Item(int I) const
{
    return I >= 0 && I < Count() ? m_views.at(size_t(I)).get() : nullptr;
}

ROnlineAcctInfo *TImportFileAcctList::Find(const QString &AcctNo) const
{
    for (const auto &r : m_records)
        if (r->AcctNo == AcctNo)
            return r.get();
    return nullptr;
}

// Does not look for duplicates, so callers must try Find first. Each record is allocated on its
// own, which keeps the returned pointer and the view's pointer valid while the vectors grow. Both
// vectors are extended together so that one index means the same account in each.
ROnlineAcctInfo *TImportFileAcctList::Add(const QString &AcctNo)
{
    m_records.push_back(std::make_unique<ROnlineAcctInfo>());
    m_records.back()->AcctNo = AcctNo;
    m_views.push_back(std::make_unique<TImportFileAcct>(m_records.back().get()));
    return m_records.back().get();
}

// The views hold plain pointers to the records, so they go first.
void TImportFileAcctList::Clear()
{
    m_views.clear();
    m_records.clear();
}

// A file that does not exist is not logged: the reader stays empty and CheckFile then marks the
// object invalid. SysInfo and Result are kept for the later calls and must outlive this object;
// either may be null.
Tcmb::Tcmb(const QString &AFileName, const QString &ClientNo, const QString &AcctNo, const QString &AcctName,
           const TSysInfoParse *SysInfo, TResultXml *Result)
    : FileName(AFileName), m_sysInfo(SysInfo), m_result(Result)
{
    if (QFile::exists(FileName) && !Reader.LoadFromFile(FileName))
        pluglog::LogErr(QStringLiteral("statement file unreadable or too long"));
    Valid = CheckFile();
    selectDownloadAccounts(ClientNo, AcctNo, AcctName);
}

// Sets FileKind from the title line, 0 meaning not recognised. The file must have at least six
// non-blank lines, the bank's name in the first and its host in the last, so a file cut off at the
// end is refused.
bool Tcmb::CheckFile()
{
    FileKind = 0;
    const QStringList &lines = Reader.Lines;
    if (lines.size() < 6 || !lines.first().contains(QStringLiteral("招商银行"))
        || !lines.last().contains(cmb::StatementHost(), Qt::CaseInsensitive))
        return false;
    const QString first = lines.first();
    const auto has = [&](const char16_t *W) { return first.contains(QString::fromUtf16(W)); };
    // The order of these tests matters because titles overlap. 当天交易 gives kind 1, but together
    // with 外汇 it falls through to kind 3. 账户清单 gives kind 2 only when no line of the file mentions
    // 现钞 or 现汇, and kind 4 otherwise.
    if (has(u"帐务"))
        FileKind = 1;
    else if ((has(u"历史交易") || has(u"当天交易")) && !has(u"外汇"))
        FileKind = 1;
    else if (has(u"交易记录") || has(u"当天交易"))
        FileKind = 3;
    else if (has(u"账户清单") && !Reader.ContainsText(QStringLiteral("现钞")) && !Reader.ContainsText(QStringLiteral("现汇")))
        FileKind = 2;
    else if (has(u"帐户信息") || has(u"账户信息") || has(u"账户清单"))
        FileKind = 4;
    return FileKind != 0;
}

// Takes the client number from the third non-blank line: the text after the first '[', or from the
// start of the line without one, up to ']' or two spaces in a row. Single spaces inside are
// removed, so "[1234 5678]  x" gives "12345678".
QString Tcmb::FileClientNo() const
{
    if (!Valid || Reader.Lines.size() < 4)
        return {};
    const QString line = Reader.Lines.at(2);
    qsizetype i = line.indexOf(QLatin1Char('['));
    i = i < 0 ? 0 : i + 1;
    QString taken;
    for (; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // An end mark counts only once something has been taken, so a double space right after the
        // bracket does not end the number before it begins.
        if (!taken.isEmpty() && (c == QLatin1Char(']') || (c == QLatin1Char(' ') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char(' '))))
            break;
        taken += c;
    }
    taken.remove(QLatin1Char(' '));
    return taken.left(64);
}

// Every scan of the rows starts here, since this puts the shared cursor back on the first data
// row.
bool Tcmb::locate() { return IsStatement() && Reader.LocateHeader(headerNames()); }

// Reads the row under the cursor without moving it; the caller calls Next(). An unreadable date,
// amount or balance does not make it return false but is flagged in Row, so each caller decides
// whether to skip or report it.
bool Tcmb::ReadRow(RTransInfo &Row)
{
    Row = RTransInfo();
    if (!Valid)
        return false;
    Row.AcctNo = Reader.GetFieldDef(QStringLiteral("帐号"), QString()).left(64);
    Row.DateText = Reader.GetFieldDef(QStringLiteral("日期"), QString()).trimmed();
    Row.Date = cmb::FileDate(Row.DateText);
    Row.DateFault = stmtcheck::DayFault(Row.Date);
    // An impossible day is set to 0, so callers need only test Date, while DateFault keeps the
    // reason for the report.
    if (!Row.DateFault.isEmpty())
        Row.Date = 0;
    Row.CurrName = Reader.GetFieldDef(QStringLiteral("币种"), QStringLiteral("人民币"));
    // The default above covers only a missing column; an empty cell needs this second test.
    if (Row.CurrName.isEmpty())
        Row.CurrName = QStringLiteral("人民币");
    // Each column says its direction: a sign the file prints never turns money out into money in.
    const QString outText = Reader.GetFieldDef(QStringLiteral("支出"), QString()).trimmed();
    const QString inText = Reader.GetFieldDef(QStringLiteral("存入"), QString()).trimmed();
    Row.AmountsRead = stmtcheck::ReadAmounts(inText, outText, Row.PaidIn, Row.PaidOut);
    // When the amounts cannot be read, any text in either cell counts as money. A row with no date
    // and "12x" under 支出 is therefore reported by WriteTransactions instead of being dropped as an
    // empty line.
    Row.HasMoney = !Row.AmountsRead ? !(inText.isEmpty() && outText.isEmpty()) : Row.PaidIn != Currency() || Row.PaidOut != Currency();
    Row.BalanceRead = stmtcheck::ReadAmount(Reader.GetFieldDef(QStringLiteral("余额"), QString()), Row.Balance);
    Row.Description = Reader.GetFieldDef(QStringLiteral("说明"), QString());
    Row.Category = Reader.GetFieldDef(QStringLiteral("收支类别"), QString());
    Row.Serial = Reader.GetFieldDef(QStringLiteral("流水号"), QString()).left(64);
    const Currency net = Row.Net();
    // A net of zero counts as money in.
    const bool in = net >= Currency();
    // The first match decides how WriteTransactions writes the row: kind 0 as a cash movement, 1
    // and 2 as income and expense, 4 as a transfer. A filled 收支类别 cell only selects the first
    // branch, its text being replaced by a general category. Interest is tested before transfers,
    // so a description naming both is interest. 现金 must be the whole description, whereas 取现 or 取款
    // may stand anywhere in it.
    if (!Row.Category.trimmed().isEmpty()) {
        Row.Category = in ? QStringLiteral("银行账户收入") : QStringLiteral("银行账户支出");
        Row.Kind = in ? 1 : 2;
    } else if (Row.Description.contains(QStringLiteral("利息"))) {
        Row.Category = Row.Description;
        Row.Kind = in ? 1 : 2;
    } else if (Row.Description.contains(QStringLiteral("开户")) || Row.Description.contains(QStringLiteral("取现"))
               || Row.Description.trimmed() == QStringLiteral("现金") || Row.Description.contains(QStringLiteral("取款"))) {
        Row.Kind = 0;
    } else if (Row.Description.contains(QStringLiteral("转帐")) || Row.Description.contains(QStringLiteral("转账"))) {
        Row.Kind = 4;
    } else {
        Row.Category = Row.Description;
        Row.Kind = in ? 1 : 2;
    }
    pluglog::Log(QStringLiteral("transtype=%1").arg(Row.Kind));
    return true;
}

// Looks at the rows of every account in the file, not just those in DownList, and moves the shared
// cursor. Rows without a possible day are ignored; 0 means no dated row was found.
TDateTime Tcmb::EarliestDate()
{
    TDateTime earliest = 0;
    RTransInfo row;
    if (locate())
        for (; !Reader.Eof(); Reader.Next())
            if (ReadRow(row) && row.Date != 0 && (earliest == 0 || row.Date < earliest))
                earliest = row.Date;
    return earliest;
}

// Unlike EarliestDate, this falls back to today when no row is dated. Undated rows carry 0 and so
// never exceed the starting value.
TDateTime Tcmb::LatestDate()
{
    TDateTime latest = 0;
    RTransInfo row;
    if (locate())
        for (; !Reader.Eof(); Reader.Next())
            if (ReadRow(row) && row.Date > latest)
                latest = row.Date;
    return latest == 0 ? jetdate::today() : latest;
}

// Rebuilds Accounts from the statement rows, one record per account number. The currency comes
// from the account's first usable row; rows without a possible day or a number add nothing.
void Tcmb::FileAccounts()
{
    Accounts.Clear();
    if (!locate())
        return;
    const QString client = FileClientNo();
    RTransInfo row;
    for (; !Reader.Eof(); Reader.Next()) {
        if (!ReadRow(row) || row.Date == 0 || row.AcctNo.trimmed().isEmpty())
            continue;
        ROnlineAcctInfo *acct = Accounts.Find(row.AcctNo);
        if (!acct) {
            acct = Accounts.Add(row.AcctNo);
            acct->ClientNo = client;
            acct->CurrName = row.CurrName;
            acct->TypeText = QStringLiteral("活期账户");
        }
        // Equal dates also replace, so the last listed row of the latest day gives the balance:
        // two rows of one day with 100 and then 80 leave 80. BalanceRead comes from the same row,
        // so an unreadable latest balance is not covered up by an older one.
        if (row.Date >= acct->LastDate) {
            acct->LastDate = row.Date;
            acct->Balance = row.Balance;
            acct->BalanceRead = row.BalanceRead;
        }
    }
}

// Fills DownList with the online book accounts this run is for. Without book data it stays empty,
// and only the dialog in WriteAccounts can then add accounts.
void Tcmb::selectDownloadAccounts(const QString &ClientNo, const QString &AcctNo, const QString &AcctName)
{
    DownList.clear();
    if (!m_sysInfo)
        return;
    const QString name = AcctName.trimmed(), client = ClientNo.trimmed(), number = AcctNo.trimmed();
    for (int i = 0; i < m_sysInfo->AcctCount(); ++i) {
        const TSysAccountInfo *a = m_sysInfo->GetAcct(i);
        if (!a->IsOnline || a->ClientNo.isEmpty() || a->AcctNo.isEmpty() || a->InstID != 2)
            continue;
        bool take = false;
        // The account name takes precedence, then client and account number together, then the
        // client number alone. An account number without a client number selects nothing. Names
        // and account numbers are looked for inside the given text, so one argument can list
        // several accounts; the client number must be equal.
        if (!name.isEmpty())
            take = !a->Name.isEmpty() && name.contains(a->Name);
        else if (!client.isEmpty() && !number.isEmpty())
            take = number.contains(a->AcctNo);
        else if (!client.isEmpty())
            take = a->ClientNo == client;
        if (!take)
            continue;
        RDownAcctInfo d;
        d.Name = a->Name;
        d.AcctNo = a->AcctNo;
        d.LastDown = a->LastDown;
        d.ClientNo = a->ClientNo;
        DownList.push_back(d);
    }
}

// False means only that the dialog was not confirmed. A file without accounts, or no result
// document, is not a failure: there is nothing to write.
bool Tcmb::WriteAccounts(bool WithDialog, QWidget *Parent)
{
    FileAccounts();
    if (Accounts.Count() == 0 || !m_result)
        return true;
    if (WithDialog) {
        if (RunNewAcctDialog(Parent, &Accounts, m_sysInfo, FileClientNo(), false) != 1)
            return false;
        // The dialog works on Accounts itself, so the mapped names are read back after it closes.
        // These entries also steer WriteTransactions, which files rows under the name stored here.
        for (int i = 0; i < Accounts.Count(); ++i) {
            const ROnlineAcctInfo *r = Accounts.Record(i);
            RDownAcctInfo d;
            d.Name = r->MappedName;
            d.AcctNo = r->AcctNo;
            d.ClientNo = r->ClientNo;
            DownList.push_back(d);
        }
    }
    for (const RDownAcctInfo &d : DownList) {
        const ROnlineAcctInfo *r = Accounts.Find(d.AcctNo);
        // DownList may hold book accounts that do not occur in this file, and records left without
        // a book name; neither is written.
        if (!r || d.Name.trimmed().isEmpty())
            continue;
        TXmlNode *acct = m_result->FindAcctNode(d.Name, true);
        if (!acct)
            continue;
        acct->SetInt(QStringLiteral("TYPE"), cmbFileAcctKind(r->TypeText));
        acct->SetAttr(QStringLiteral("OWNER"), QString());
        acct->SetAttr(QStringLiteral("CURRNAME"), r->CurrName);
        acct->SetInt(QStringLiteral("CURRTYPE"), 0);
        acct->SetAttr(QStringLiteral("DESCRIPTION"), QStringLiteral("中国招商银行联网账户"));
        acct->SetAttr(QStringLiteral("CACCT"), QString());
        TXmlNode *stat = childOf(acct, QStringLiteral("ACCTSTAT"));
        stat->SetAttr(QStringLiteral("LASTDOWNDATE"), dayText(r->LastDate));
        if (r->BalanceRead)
            stat->SetAttr(QStringLiteral("ONLINEBALA"), xmlvalue::CurrencyText(r->Balance));
        else
            LeftOut.AddBalance(d.Name, stmtcheck::BadOnlineBalance);
        TXmlNode *detail = childOf(acct, QStringLiteral("ACCTDETAIL"));
        detail->SetAttr(QStringLiteral("INSTITUTION"), QStringLiteral("0"));
        detail->SetAttr(QStringLiteral("BANK"), QStringLiteral("2"));
        // The record has a single number for card and client, so CARDNO and CLIENTNO are both
        // given it.
        detail->SetAttr(QStringLiteral("CARDNO"), r->ClientNo);
        detail->SetAttr(QStringLiteral("ACCTNO"), r->AcctNo);
        detail->SetAttr(QStringLiteral("CLIENTNO"), r->ClientNo);
        detail->SetAttr(QStringLiteral("RATE"), QStringLiteral("0"));
        detail->SetAttr(QStringLiteral("CONTACT"), QString());
        detail->SetAttr(QStringLiteral("TELE"), QString());
        detail->SetAttr(QStringLiteral("ISONLINE"), QStringLiteral("true"));
    }
    return true;
}

// Works in two passes: the rows become transaction nodes while each account's first and last day
// and balances are collected, then those figures are written as the account's period. Returns true
// even when there is nothing to write.
bool Tcmb::WriteTransactions(TDateTime Begin, TDateTime End)
{
    if (!IsStatement() || !m_result)
        return true;
    // The figures are reset so that a second call with another period starts afresh. LeftOut is
    // not cleared, since WriteAccounts may already have named balances in it.
    for (RDownAcctInfo &d : DownList) {
        d.FirstDate = d.LastDate = 0;
        d.BalanceBefore = d.BalanceAfter = Currency();
    }
    RTransInfo row;
    bool stop = false;
    if (locate())
        for (; !Reader.Eof() && !stop; Reader.Next()) {
            // A line without a date that moves no money is no transaction.
            if (!ReadRow(row) || (row.DateText.isEmpty() && !row.HasMoney))
                continue;
            const Currency net = row.Net();
            const QString rowName = cmb::LeftOutRowName(row.DateText, row.Description);
            for (RDownAcctInfo &d : DownList) {
                if (d.AcctNo != row.AcctNo)
                    continue;
                // A row on no possible day belongs to no period: it is named whatever period was chosen.
                if (row.Date == 0) {
                    pluglog::Log(QStringLiteral("row left out: date"));
                    LeftOut.AddRow(d.Name, rowName, row.DateFault);
                    continue;
                }
                // Begin may carry a time of day while a row's date is a whole day. A Begin of
                // 38778.6 is floored to 38778, so rows of that day are kept; End needs no
                // rounding, as its time only lies later in the day.
                if (row.Date < std::floor(Begin) || row.Date > End)
                    continue;
                if (!row.AmountsRead) {
                    pluglog::Log(QStringLiteral("row left out: amount"));
                    LeftOut.AddRow(d.Name, rowName, stmtcheck::BadAmount);
                    continue;
                }
                // The row itself is still written; only the balances of the account's period are
                // given up later.
                if (!row.BalanceRead)
                    LeftOut.AddBalance(d.Name, stmtcheck::BadRunningBalance);
                // The opening balance is the running balance with the row's own movement undone:
                // 80 left after paying out 20 gives 80 - (-20) = 100. The strict comparison keeps
                // the first listed row of the earliest day, and the test below keeps the last
                // listed row of the latest day.
                if (d.FirstDate == 0 || row.Date < d.FirstDate) {
                    d.FirstDate = row.Date;
                    d.BalanceBefore = row.Balance - net;
                }
                if (d.LastDate == 0 || row.Date >= d.LastDate) {
                    d.LastDate = row.Date;
                    d.BalanceAfter = row.Balance;
                }
                TXmlNode *t = m_result->AddTransNode();
                if (!t) {
                    // No further node can be had, so the break leaves the account loop and the
                    // flag ends the row loop.
                    stop = true;
                    break;
                }
                t->SetAttr(QStringLiteral("TRANSDATE"), jetdate::formatDate(row.Date));
                t->SetAttr(QStringLiteral("DESCRIPTION"), row.Description);
                t->SetAttr(QStringLiteral("FIID"), row.Serial);
                t->SetInt(QStringLiteral("TRANSTYPE"), row.Kind);
                const QString amount = xmlvalue::CurrencyText(parseAbsolute(net));
                if (row.Kind == 0) {
                    TXmlNode *c = t->AppendChild(QStringLiteral("CASHADJUST"));
                    c->SetAttr(QStringLiteral("ACCTNAME"), d.Name);
                    c->SetAttr(QStringLiteral("QUANTITY"), amount);
                    c->SetAttr(QStringLiteral("CURRNAME"), row.CurrName);
                    c->SetInt(QStringLiteral("CURRTYPE"), 0);
                    c->SetInt(QStringLiteral("INCDEC"), net >= Currency() ? 1 : -1);
                } else if (row.Kind == 1 || row.Kind == 2) {
                    // The category is written to the result as well, since the INCEXP entry refers
                    // to it only by name.
                    m_result->WriteCategoryDetail(row.Category, QString(), row.Kind == 1 ? 1 : 2, QString());
                    TXmlNode *c = t->AppendChild(QStringLiteral("INCEXP"));
                    c->SetAttr(QStringLiteral("ACCTNAME"), d.Name);
                    c->SetAttr(QStringLiteral("CATEGORY"), row.Category);
                    c->SetAttr(QStringLiteral("AMOUNT"), amount);
                } else if (row.Kind == 4) {
                    // The file shows one side of a transfer, so the other account stays empty. A
                    // net of -500 puts this account in OUTACCT with an AMOUNT of 500.
                    TXmlNode *c = t->AppendChild(QStringLiteral("CASHXFER"));
                    c->SetAttr(QStringLiteral("OUTACCT"), net >= Currency() ? QString() : d.Name);
                    c->SetAttr(QStringLiteral("INACCT"), net >= Currency() ? d.Name : QString());
                    c->SetAttr(QStringLiteral("CURRNAME"), row.CurrName);
                    c->SetInt(QStringLiteral("CURRTYPE"), 0);
                    c->SetAttr(QStringLiteral("AMOUNT"), amount);
                }
            }
        }
    // An account without rows in the period keeps its history: no window is written for it. An account
    // with anything left out gets its window without balances: they would stand for what was not read.
    for (const RDownAcctInfo &d : DownList) {
        if (d.Name.trimmed().isEmpty() || d.FirstDate == 0)
            continue;
        TXmlNode *acct = m_result->FindAcctNode(d.Name, true);
        if (!acct)
            continue;
        const bool balances = !LeftOut.Touches(d.Name);
        TXmlNode *stat = childOf(acct, QStringLiteral("ACCTSTAT"));
        TXmlNode *trans = childOf(acct, QStringLiteral("TRANS"));
        stat->SetAttr(QStringLiteral("DownBeginDate"), dayText(d.FirstDate));
        stat->SetAttr(QStringLiteral("DownEndDate"), dayText(d.LastDate));
        trans->SetAttr(QStringLiteral("BEGINDATE"), dayText(d.FirstDate));
        trans->SetAttr(QStringLiteral("ENDDATE"), dayText(d.LastDate));
        if (balances) {
            stat->SetAttr(QStringLiteral("DownBeginBala"), xmlvalue::CurrencyText(d.BalanceBefore));
            stat->SetAttr(QStringLiteral("DownEndBala"), xmlvalue::CurrencyText(d.BalanceAfter));
            trans->SetAttr(QStringLiteral("BEGINBALA"), xmlvalue::CurrencyText(d.BalanceBefore));
            trans->SetAttr(QStringLiteral("ENDBALA"), xmlvalue::CurrencyText(d.BalanceAfter));
        }
    }
    // Runs after the last row, when LeftOut is complete for every account.
    guardBalances();
    return true;
}

void Tcmb::guardBalances()
{
    // The online balance was written with the accounts, before the rows were read: an empty value is
    // one the file did not give, and the book keeps its own.
    for (const RDownAcctInfo &d : DownList) {
        if (!LeftOut.Touches(d.Name))
            continue;
        TXmlNode *acct = m_result->FindAcctNode(d.Name, false);
        TXmlNode *stat = acct ? acct->FirstChild(QStringLiteral("ACCTSTAT")) : nullptr;
        // Only a balance already written is blanked; the attribute is not added where
        // WriteAccounts set none.
        if (stat && stat->HasAttr(QStringLiteral("ONLINEBALA")))
            stat->SetAttr(QStringLiteral("ONLINEBALA"), QString());
    }
}
