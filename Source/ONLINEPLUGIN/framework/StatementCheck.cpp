#include "StatementCheck.h"

#include "HtmlParseUtils.h"
#include "PluginMsg.h"
#include "ResultXmlUnt.h"

#include <QDate>

#include <cmath>
#include <utility>
#include <limits>

namespace stmtcheck {

bool IsPossibleDate(TDateTime Date, TDateTime Today)
{
    // The book holds the days strictly between its first (0) and 3000-01-01; a bank cannot have
    // booked a row later than tomorrow (its day may run ahead of the user's clock by one).
    return jetdate::isValidDate(Date) && std::floor(Date) <= std::floor(Today) + 1;
}

bool ReadDate(const QString &Text, TDateTime &Date, TDateTime Today) { return DateFault(Text, Date, Today).isEmpty(); }

QString DateFault(const QString &Text, TDateTime &Date, TDateTime Today)
{
    TDateTime d = 0;
    if (!jetdate::parseDate(Text, d))
        return BadDate;
    const QString fault = DayFault(d, Today);
    if (fault.isEmpty())
        Date = d;
    return fault;
}

QString DayFault(TDateTime Date, TDateTime Today)
{
    if (!jetdate::isValidDate(Date))
        return BadDate;
    return IsPossibleDate(Date, Today) ? QString() : LateDate;
}

bool ReadAmount(const QString &Text, Currency &Amount)
{
    const Currency none = Currency::fromRaw(std::numeric_limits<qint64>::min());
    const Currency value = ParseMoney(Text, none);
    if (value == none)
        return false;
    Amount = value;
    return true;
}

bool ReadAmounts(const QString &CreditText, const QString &DebitText, Currency &Credit, Currency &Debit)
{
    const QString credit = CreditText.trimmed(), debit = DebitText.trimmed();
    Currency in, out;
    if ((credit.isEmpty() && debit.isEmpty()) || (!credit.isEmpty() && !ReadAmount(credit, in))
        || (!debit.isEmpty() && !ReadAmount(debit, out)))
        return false;
    Credit = in < Currency() ? -in : in;
    Debit = out < Currency() ? -out : out;
    return true;
}

QString CutStatement(const QString &Why) { return QStringLiteral("交易明细没有下载完整（%1）").arg(Why); }

void UnreadSpan(const std::vector<TDateTime> &Days, TDateTime Begin, TDateTime End, TDateTime &From, TDateTime &To)
{
    From = std::floor(Begin);
    To = std::floor(End);
    if (Days.empty())
        return;
    const bool newestFirst = std::floor(Days.front()) > std::floor(Days.back());
    TDateTime first = std::floor(Days.front()), last = first;
    for (TDateTime d : Days) {
        first = qMin(first, std::floor(d));
        last = qMax(last, std::floor(d));
    }
    if (newestFirst)
        To = first;
    else
        From = last;
    if (From > To)
        std::swap(From, To);
}

QString UnreadPeriod(TDateTime From, TDateTime To)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    return QStringLiteral("%1至%2的交易没有下载完整")
        .arg(jetdate::toDate(From).toString(format), jetdate::toDate(To).toString(format));
}

} // namespace stmtcheck

TLeftOut::TAccount &TLeftOut::account(const QString &Name)
{
    for (TAccount &a : m_accounts)
        if (a.Name == Name)
            return a;
    m_accounts.push_back({Name, {}, {}, {}, false});
    return m_accounts.back();
}

const TLeftOut::TAccount *TLeftOut::find(const QString &Name) const
{
    for (const TAccount &a : m_accounts)
        if (a.Name == Name)
            return &a;
    return nullptr;
}

void TLeftOut::AddRow(const QString &Account, const QString &Row, const QString &Reason)
{
    account(Account).Rows.append(Row.simplified() + QStringLiteral("：") + Reason);
}

void TLeftOut::AddBalance(const QString &Account, const QString &Reason)
{
    QStringList &balances = account(Account).Balances;
    if (!balances.contains(Reason))
        balances.append(Reason);
}

void TLeftOut::AddCut(const QString &Account, const QString &Why, TDateTime From, TDateTime To)
{
    QString text = stmtcheck::CutStatement(Why);
    if (From > 0 && To > 0)
        text += QStringLiteral("，") + stmtcheck::UnreadPeriod(From, To);
    AddBalance(Account, text);
    TAccount &a = account(Account);
    if (From > 0 && To > 0)
        a.Unread.emplace_back(std::floor(qMin(From, To)), std::floor(qMax(From, To)));
    else
        a.CutUnknown = true;
}

bool TLeftOut::Touches(const QString &Account) const { return find(Account) != nullptr; }

int TLeftOut::RowCount(const QString &Account) const
{
    const TAccount *a = find(Account);
    return a ? int(a->Rows.size()) : 0;
}

QStringList TLeftOut::Lines(const QString &Account) const
{
    // A page of bad rows names the first ones; the count says how many there were.
    constexpr int Named = 10;
    QStringList lines;
    const TAccount *a = find(Account);
    if (!a)
        return lines;
    if (!a->Rows.isEmpty()) {
        lines << QStringLiteral("账户“%1”有%2条交易没有导入：").arg(a->Name).arg(a->Rows.size());
        for (int i = 0; i < a->Rows.size() && i < Named; ++i)
            lines << QStringLiteral("    ") + a->Rows[i];
        if (a->Rows.size() > Named)
            lines << QStringLiteral("    ……");
    }
    for (const QString &reason : a->Balances)
        lines << QStringLiteral("账户“%1”：%2。").arg(a->Name, reason);
    return lines;
}

QString TLeftOut::Text() const
{
    QStringList lines;
    for (const TAccount &a : m_accounts)
        lines << Lines(a.Name) << stmtcheck::NotAdjusted(a.Name);
    return lines.join(QStringLiteral("\r\n"));
}

void TLeftOut::Guard(TResultAcctInfo &Record) const
{
    if (!Touches(Record.Name))
        return;
    Record.BeginBala.clear();
    Record.EndBala.clear();
}

void TLeftOut::Carry(TResultAcctInfo &Record) const
{
    Guard(Record);
    Record.Unread = Lines(Record.Name);
}

void TLeftOut::Show(QWidget *Parent, const QString &Caption) const
{
    if (!IsEmpty())
        plugmsg::Show(Parent, Text(), Caption, QMessageBox::Information);
}

void TLeftOut::Cover(TResultAcctInfo &Record, TDateTime AskedBegin, TDateTime AskedEnd, const std::vector<TDateTime> &Days,
                     TDateTime Today) const
{
    Record.AskedBegin = Record.AskedEnd = Record.WholeBegin = Record.WholeEnd = 0;
    if (AskedBegin <= 0 || AskedEnd <= 0)
        return;
    Record.AskedBegin = std::floor(qMin(AskedBegin, AskedEnd));
    Record.AskedEnd = std::floor(qMax(AskedBegin, AskedEnd));
    TDateTime from = Record.AskedBegin, to = Record.AskedEnd;
    // A bank asked up to today may list a row on tomorrow: a whole statement proves that day too.
    if (to >= std::floor(Today))
        to = qMax(to, std::floor(Today) + 1);
    // A later row's day is whole too: the bank books no row on a day after the day it lists it. A row
    // it lists before the days asked is not: that day's other rows were in an earlier statement.
    for (TDateTime d : Days)
        to = qMax(to, std::floor(d));
    if (const TAccount *a = find(Record.Name)) {
        if (!a->Rows.isEmpty() || a->CutUnknown)
            return;
        // Each span not read takes the days from it to the nearer end of the statement: what remains
        // is one run of days, read from its first row to its last.
        for (const auto &[notFrom, notTo] : a->Unread) {
            if (notTo < from || notFrom > to)
                continue;
            if (notFrom - from <= to - notTo)
                from = notTo + 1;
            else
                to = notFrom - 1;
        }
        if (from > to)
            return;
    }
    Record.WholeBegin = from;
    Record.WholeEnd = to;
}
