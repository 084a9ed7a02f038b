/*
 * Turns what the plug-ins read from bank pages into common terms and writes it into the result
 * XML. The text helpers reduce currency names, account titles and amounts to one form.
 * WriteNewOnlineAccts and WriteKnownOnlineAccts write the accounts, the first finding book
 * accounts by name and the second by number. WriteOnlineTransactions writes categories, then the
 * account with its balances, then the rows, and relies on DateSpanOf to find the rows that open
 * and close the statement.
 */
#include "PlugTypePublicUnt.h"
#include "StatementCheck.h"

#include "ExchangeXml.h"
#include "HtmlParseUtils.h"
#include "NetBankAccount.h"
#include "PluginIdentity.h"
#include "ResultXmlUnt.h"
#include "SysInfoUnt.h"

#include <QStringList>

#include <cmath>

namespace {

struct TCurrencyRule
{
    QStringList Search;
    const char16_t *Name;
};

// The first rule with a hit wins, so the order matters: "瑞士法郎" also contains "法郎" and must be
// tested before the rule for the French franc.
const std::vector<TCurrencyRule> &currencyRules()
{
    static const std::vector<TCurrencyRule> rules = {
        {{QStringLiteral("人民币")}, u"人民币"},
        {{QStringLiteral("美元"), QStringLiteral("美圆")}, u"美元"},
        {{QStringLiteral("港元"), QStringLiteral("港圆"), QStringLiteral("港币")}, u"港元"},
        {{QStringLiteral("欧元"), QStringLiteral("欧圆")}, u"欧元"},
        {{QStringLiteral("日元"), QStringLiteral("日圆")}, u"日元"},
        {{QStringLiteral("英镑")}, u"英镑"},
        {{QStringLiteral("马克")}, u"马克"},
        {{QStringLiteral("瑞郎"), QStringLiteral("瑞士法郎")}, u"瑞士法郎"},
        {{QStringLiteral("法郎")}, u"法国法郎"},
        {{QStringLiteral("加拿大"), QStringLiteral("加元"), QStringLiteral("加圆")}, u"加拿大元"},
        {{QStringLiteral("荷兰")}, u"荷兰盾"},
        {{QStringLiteral("澳大利亚"), QStringLiteral("澳元"), QStringLiteral("澳圆")}, u"澳大利亚元"},
        {{QStringLiteral("新加坡"), QStringLiteral("新元"), QStringLiteral("新圆")}, u"新加坡元"},
        {{QStringLiteral("台币")}, u"新台币"},
        {{QStringLiteral("澳门元")}, u"澳门元"},
        {{QStringLiteral("新西兰元")}, u"新西兰元"},
        {{QStringLiteral("挪威克郎")}, u"挪威克郎"},
        {{QStringLiteral("丹麦克朗"), QStringLiteral("丹麦克郎")}, u"丹麦克郎"},
        {{QStringLiteral("瑞典克郎")}, u"瑞典克郎"},
    };
    return rules;
}

bool isTitleChar(QChar C)
{
    const char16_t u = C.unicode();
    return u == '*' || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

} // namespace

// "美元现汇" gives "美元" and "1", "美圆现钞" gives "美元" and "0". A text with no listed word comes out as
// "人民币" and "0". "钞" is looked for first and wins when both characters are present.
void CurrencyName(const QString &Text, QString &Name, QString &CashOrBill)
{
    Name = QStringLiteral("人民币");
    CashOrBill = QStringLiteral("0");
    for (const auto &rule : currencyRules()) {
        bool hit = false;
        for (const QString &s : rule.Search)
            hit = hit || Text.contains(s);
        if (hit) {
            Name = QString::fromUtf16(rule.Name);
            break;
        }
    }
    if (Text.contains(QStringLiteral("钞")))
        CashOrBill = QStringLiteral("0");
    else if (Text.contains(QStringLiteral("汇")))
        CashOrBill = QStringLiteral("1");
}

QString CurrencyName(const QString &Text)
{
    QString name, cashOrBill;
    CurrencyName(Text, name, cashOrBill);
    return name;
}

// Both texts are reduced to their rule's name first, so "港币" equals "港元". A text with no listed
// word counts as "人民币" here too, an empty one included.
bool SameCurrency(const QString &A, const QString &B)
{
    return CurrencyName(A).compare(CurrencyName(B), Qt::CaseInsensitive) == 0;
}

// Reads the title from its end. "6222*1234 活期 0001(美元)" first gives up the currency "美元", then the
// code "0001", then the number "6222*1234". The currency is the bracketed text as it stands, not
// passed through CurrencyName. A title of one single run of digits yields a code and an empty
// number.
void ParseAcctTitle(const QString &Text, QString &Number, QString &Code, QString &Currency)
{
    Number.clear();
    Code.clear();
    Currency = QStringLiteral("人民币");
    QString t = Text.trimmed();
    if (t.contains(QLatin1Char(')'))) {
        t = t.left(t.lastIndexOf(QLatin1Char(')'))).trimmed();
        const qsizetype open = t.lastIndexOf(QLatin1Char('('));
        if (open >= 0) {
            Currency = t.mid(open + 1).trimmed();
            t = t.left(open).trimmed();
        }
    }
    // Characters, not bytes: a double-byte character is never cut.
    qsizetype n = t.size();
    // "信用卡" has no title characters, so the backward scan would stop at once and leave the code
    // empty; its three characters are taken as the code instead.
    if (t.endsWith(QStringLiteral("信用卡")))
        n -= 3;
    else
        while (n > 0 && isTitleChar(t.at(n - 1)))
            --n;
    Code = t.mid(n);
    // Drops the separator before the code as well. In the example n is 13, so 12 characters
    // remain, "6222*1234 活期", and the loop below takes off the words after the number.
    t = t.left(qMax<qsizetype>(0, n - 1));
    while (!t.isEmpty() && !isTitleChar(t.back()))
        t.chop(1);
    qsizetype start = t.size();
    while (start > 0 && isTitleChar(t.at(start - 1)))
        --start;
    Number = t.mid(start);
}

// The whole text must be one of these names; a longer text that merely contains one does not
// count.
bool IsCreditCardType(const QString &Text)
{
    return Text.compare(QStringLiteral("贷记卡"), Qt::CaseInsensitive) == 0
           || Text.compare(QStringLiteral("信用卡"), Qt::CaseInsensitive) == 0
           || Text.compare(QStringLiteral("国际卡"), Qt::CaseInsensitive) == 0;
}

// Runs through the list twice, so that the groups stand in the result before the accounts that
// name them. The first pass writes groups only for accounts the book does not have by name; the
// second writes each account that can fill a record. Without Parse, all accounts and groups are
// taken as new.
bool WriteNewOnlineAccts(TResultXml *Builder, const INetBankAccountList *AcctList, const TSysInfoParse *Parse,
                         const QString &ClientNo, const QString &BankPrefix)
{
    if (!AcctList)
        return true;
    TResultAcctGroupInfo group;
    TResultAcctInfo record;
    for (int i = 0; i < AcctList->Count(); ++i) {
        INetBankAccount *acct = AcctList->Item(i);
        group.Reset();
        record.Reset();
        if (!acct || !acct->FillResultAcct(record))
            continue;
        // The prefix "Bank" with client "123" makes "Bank-123". The account's own first group
        // name, if it has one, takes precedence.
        QString groupName = ClientNo.isEmpty() ? BankPrefix : BankPrefix + QLatin1Char('-') + ClientNo;
        if (!record.GroupNames.isEmpty())
            groupName = record.GroupNames.first();
        if (groupName.trimmed().isEmpty() || (Parse && Parse->FindAcctByName(acct->GetAcctName())))
            continue;
        group.Note = group.Name = group.AcctNo = group.CardNo = groupName;
        group.ClientNo = ClientNo;
        bool known = false;
        for (int g = 0; Parse && g < Parse->GroupCount(); ++g) {
            const TSysAccountGroupInfo *sys = Parse->GetGroup(g);
            // A book group counts as the same only if it is online and of the same institution; a
            // group that just shares the name does not keep this one from being written.
            known = known
                    || (sys->IsOnline && sys->Name.compare(groupName, Qt::CaseInsensitive) == 0 && sys->InstID == group.Bank);
        }
        if (!known)
            group.WriteTo(Builder);
    }
    for (int i = 0; i < AcctList->Count(); ++i) {
        INetBankAccount *acct = AcctList->Item(i);
        if (!acct)
            continue;
        const TSysAccountInfo *sys = Parse ? Parse->FindAcctByName(acct->GetAcctName()) : nullptr;
        record.Reset();
        if (!acct->FillResultAcct(record))
            continue;
        // An account already in the book stays in the groups the book has it in, whatever the
        // online account proposes.
        if (sys)
            record.GroupNames = sys->GroupNames;
        record.WriteTo(Builder);
    }
    return true;
}

bool WriteKnownOnlineAccts(TResultXml *Builder, const INetBankAccountList *AcctList, const TSysInfoParse *Parse,
                           const QString &, const QString &)
{
    if (!AcctList || !Parse)
        return true;
    TResultAcctInfo record;
    for (int i = 0; i < AcctList->Count(); ++i) {
        INetBankAccount *acct = AcctList->Item(i);
        if (!acct)
            continue;
        const TSysAccountInfo *sys = nullptr;
        // The search goes by number, as the online account may not carry the book's name yet. The
        // first match ends it.
        for (int k = 0; k < Parse->AcctCount() && !sys; ++k)
            if (Parse->GetAcct(k)->AcctNo.compare(acct->GetAcctNo(), Qt::CaseInsensitive) == 0)
                sys = Parse->GetAcct(k);
        if (!sys)
            continue;
        // The name is set before the record is filled, and it stays on the online account for
        // later steps that look it up by name.
        acct->SetAcctName(sys->Name);
        record.Reset();
        if (!acct->FillResultAcct(record))
            continue;
        record.GroupNames = sys->GroupNames;
        record.WriteTo(Builder);
    }
    return true;
}

// Returns row positions, not dates, comparing whole days only. Rows of days 5, 5, 3, 3 are walked
// from the last to the first: Earliest becomes row 3 and Latest row 0. When the first and last row
// share a day, the rows are taken as oldest first.
TDateSpan DateSpanOf(int Count, const std::function<TDateTime(int Row)> &DateOf)
{
    TDateSpan span;
    if (Count <= 0)
        return span;
    const bool newestFirst = std::floor(DateOf(0)) > std::floor(DateOf(Count - 1));
    // Positions in running order, oldest first.
    const auto at = [&](int k) { return newestFirst ? Count - 1 - k : k; };
    span.Earliest = at(0);
    span.Latest = at(0);
    for (int k = 1; k < Count; ++k) {
        const TDateTime day = std::floor(DateOf(at(k)));
        if (day < std::floor(DateOf(span.Earliest)))
            span.Earliest = at(k);
        // On equal days the later row in running order wins here, while the strict comparison
        // above keeps the first one. The two balances thus come from the outer ends of their days.
        if (day >= std::floor(DateOf(span.Latest)))
            span.Latest = at(k);
    }
    return span;
}

// Gives the size without the sign, for a page whose column already tells the direction: "-12.50"
// becomes 12.50.
Currency ColumnAmount(const QString &Text)
{
    const Currency amount = ParseMoney(Text);
    return amount < Currency() ? -amount : amount;
}

bool WriteOnlineTransactions(TResultXml *Builder, const INetBankTransactionList *TransList,
                             const TSysInfoParse *Parse, INetBankAccount *BalanceAcct, const TLeftOut *Left)
{
    TCategoryList categories;
    const auto addUnlessKnown = [&](const QString &Name, int CType) {
        // Name and type must both match; a book category of the same name but another type does
        // not stop the new one.
        for (int i = 0; Parse && i < Parse->CategoryCount(); ++i)
            if (Parse->GetCategory(i)->Name == Name && Parse->GetCategory(i)->CType == CType)
                return;
        categories.AddCategory(Name, CType);
    };
    addUnlessKnown(QStringLiteral("其他支出"), 2);
    addUnlessKnown(QStringLiteral("其他收入"), 1);
    addUnlessKnown(QStringLiteral("资金存入"), 1);
    for (int i = 0; i < categories.Count(); ++i)
        categories.Items(i)->WriteTo(Builder);

    const int count = TransList ? TransList->Count() : 0;
    // A statement not read whole is written also without a row: the bank's balance still comes, with
    // what was not read.
    if (BalanceAcct && (count > 0 || (Left && Left->Touches(BalanceAcct->GetAcctName())))) {
        TResultAcctInfo record;
        if (BalanceAcct->FillResultAcct(record)) {
            // The days asked of the bank (a card's billing cycle, when the account names it), before a
            // statement of no row drops its window.
            TDateTime askedBegin = record.AskedBegin, askedEnd = record.AskedEnd;
            // Both days are needed: if either date cannot be parsed, both are set to 0, so no
            // half-open period reaches Cover.
            if (askedBegin <= 0 || askedEnd <= 0)
                if (!jetdate::parseDate(record.BeginDate, askedBegin) || !jetdate::parseDate(record.EndDate, askedEnd))
                    askedBegin = askedEnd = 0;
            std::vector<TDateTime> days;
            for (int i = 0; i < count; ++i)
                days.push_back(TransList->Item(i)->GetTransDate());
            if (count > 0) {
                const TDateSpan span = DateSpanOf(count, [TransList](int Row) { return TransList->Item(Row)->GetTransDate(); });
                const INetBankTransaction *first = TransList->Item(span.Earliest);
                const INetBankTransaction *last = TransList->Item(span.Latest);
                // The balance of a row is the one after it, so the opening balance undoes that
                // row: 900 after a debit of 100 gives 900 - 0 + 100 = 1000.
                record.BeginBala = xmlvalue::CurrencyText(first->GetBalance() - first->GetCredit() + first->GetDebit());
                record.EndBala = xmlvalue::CurrencyText(last->GetBalance());
            } else {
                // Nothing read: no window replaces the book's rows.
                record.BeginDate.clear();
                record.EndDate.clear();
            }
            if (Left)
                Left->Carry(record);
            // Cover runs for a statement without left-out parts too, with an empty TLeftOut in its
            // place. It comes after Carry, and both must come before the record is written.
            const TLeftOut nothingLeftOut;
            (Left ? Left : &nothingLeftOut)->Cover(record, askedBegin, askedEnd, days);
            record.WriteTo(Builder);
        }
    }
    for (int i = 0; i < count; ++i) {
        INetBankTransaction *trans = TransList->Item(i);
        // Rows take the account's name before their records are filled, so that they belong to the
        // account written above, even if it was renamed after they were read.
        if (BalanceAcct)
            trans->SetAcctName(BalanceAcct->GetAcctName());
        TResultTransInfo record;
        if (trans->FillResultTrans(record))
            record.WriteTo(Builder);
    }
    return true;
}
