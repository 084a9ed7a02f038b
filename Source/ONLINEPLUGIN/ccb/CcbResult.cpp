#include "CcbResult.h"

#include "CCBParserUnt.h"
#include "LogUtils.h"
#include "PlugTypePublicUnt.h"
#include "ResultXmlUnt.h"
#include "SysInfoUnt.h"

namespace {

constexpr int CcbResultBankId = 1;

// The account's cash/remittance flag; a flag that is no number is read as cash rather than dropping
// the rest of the result.
int cashFlag(const TAcctInfo &Acct)
{
    bool ok = false;
    const int flag = Acct.CashFlag.trimmed().toInt(&ok);
    if (ok)
        return flag;
    pluglog::Log(QStringLiteral("cash flag not a number, read as cash"));
    return 0;
}

// The book's currency of that name and kind. The book keeps a remittance currency under its name
// followed by "(汇)" (unless the name holds "汇"), which is how the system information names it.
const TSysCurrencyInfo *bookCurrency(const TAcctInfo &Acct, const QString &Name, int Flag)
{
    const TSysInfoParse *parse = Acct.Owner ? Acct.Owner->Parse : nullptr;
    if (!parse)
        return nullptr;
    if (const TSysCurrencyInfo *c = parse->FindCurrency(Name, Flag))
        return c;
    if (Flag == 1 && !Name.contains(QStringLiteral("汇")))
        return parse->FindCurrency(Name + QStringLiteral("(汇)"), 1);
    return nullptr;
}

// The currency name the book knows the account's currency by, so that the import finds it.
QString bookCurrencyName(const TAcctInfo &Acct)
{
    const TSysCurrencyInfo *c = bookCurrency(Acct, Acct.CurrName, cashFlag(Acct));
    return c ? c->CnName : Acct.CurrName;
}

} // namespace

TStatementEnds StatementEnds(const TAcctInfo &Acct)
{
    TStatementEnds out;
    const int n = int(Acct.Trans.size());
    if (n == 0)
        return out;
    // Rows in the order of time: the bank lists them oldest first unless the first is later than the last.
    const bool newestFirst = Acct.Trans.front()->Date > Acct.Trans.back()->Date;
    auto row = [&](int I) -> const TTransInfo & { return *Acct.Trans[size_t(newestFirst ? n - 1 - I : I)]; };
    // Where rows are missing, as the number of rows before the gap in the order of time: each row left
    // out, and the end the walk did not reach.
    int firstGap = n + 1, lastGap = -1;
    auto gapAt = [&](int BankPos) {
        const int pos = newestFirst ? n - BankPos : BankPos;
        firstGap = qMin(firstGap, pos);
        lastGap = qMax(lastGap, pos);
    };
    for (const auto &left : Acct.LeftOut)
        gapAt(left.first);
    if (Acct.StatementWanted && !Acct.StatementWhole)
        gapAt(n);
    auto signedAmount = [](const TTransInfo &T) { return T.Direction == 1 ? T.Amount : -T.Amount; };
    // The opening balance from the first row whose balance the bank gave, with no missing row before it.
    Currency moved;
    for (int k = 0; k < n && k < firstGap; ++k) {
        moved += signedAmount(row(k));
        if (row(k).BalanceRead) {
            out.HasOpening = true;
            out.Opening = row(k).BalanceAfter - moved;
            break;
        }
    }
    // The closing balance from the last row whose balance the bank gave, with no missing row after it.
    Currency later;
    for (int m = n - 1; m >= 0 && m >= lastGap; --m) {
        if (row(m).BalanceRead) {
            out.HasClosing = true;
            out.Closing = row(m).BalanceAfter + later;
            break;
        }
        later += signedAmount(row(m));
    }
    return out;
}

TLeftOut StatementLeftOut(const TAcctInfo &Acct)
{
    TLeftOut left;
    const QString name = Acct.ShownName();
    for (const auto &row : Acct.LeftOut)
        left.AddRow(name, row.second.Name(), row.second.Why);
    if (Acct.StatementWanted && !Acct.StatementWhole) {
        // A card's statements come month by month: the month missing is named, not a span of days.
        TDateTime from = 0, to = 0;
        if (Acct.TypeCode != QLatin1String("11")) {
            std::vector<TDateTime> days;
            for (const auto &t : Acct.Trans)
                days.push_back(t->Date);
            stmtcheck::UnreadSpan(days, Acct.StatementBegin, Acct.StatementEnd, from, to);
        }
        const QString why = QString(Acct.StatementCut).replace(QLatin1Char('\r'), QLatin1Char(' ')).simplified();
        left.AddCut(name, why.isEmpty() ? QStringLiteral("请求没有完成") : why, from, to);
    }
    return left;
}

void BuildResult(TUserInfo &User, TResultXml *Builder)
{
    for (int i = 0; i < User.Categories.Count(); ++i)
        User.Categories.Items(i)->WriteTo(Builder);
    TResultAcctInfo record;
    TResultAcctGroupInfo group;
    TResultTransInfo trans;
    for (const auto &bank : User.Banks.Items)
        for (const auto &acct : bank->Accounts)
            ExportAccount(*acct, Builder, record, QString(), group, trans);
}

void ExportAccount(TAcctInfo &Acct, TResultXml *Builder, TResultAcctInfo &Record, QString GroupName,
                   TResultAcctGroupInfo &Group, TResultTransInfo &TransRecord)
{
    if (!Acct.LinkedAcct.isEmpty()) {
        if (GroupName.trimmed().isEmpty())
            EnsureGroup(Acct, GroupName, Group, Builder);
        if (ConvertAccount(Acct, &Record, GroupName) && Acct.NeedGetBala()) {
            EnsureCurrency(Acct, Builder);
            Record.WriteTo(Builder);
        }
    }
    for (const auto &sub : Acct.SubAccounts)
        ExportAccount(*sub, Builder, Record, GroupName, Group, TransRecord);
    for (const auto &t : Acct.Trans)
        if (ConvertTrans(*t, TransRecord))
            TransRecord.WriteTo(Builder);
}

bool ConvertAccount(const TAcctInfo &Acct, TResultAcctInfo *Record, const QString &GroupName)
{
    if (!Record)
        return false;
    TResultAcctInfo &r = *Record;
    r.Reset();
    r.GroupNames.clear();
    r.GroupNames.append(GroupName);
    const TUserInfo *user = Acct.Owner;
    r.Bank = CcbResultBankId;
    r.AcctType = BookKindOfType(Acct.TypeCode);
    r.Name = Acct.LinkedAcct;
    r.AcctNo = Acct.AcctNo;
    r.Description = QStringLiteral("中国建设银行") + Acct.BranchName + QStringLiteral("联网账户");
    r.OnlineBala = Currency::fromDouble(Acct.Balance);
    r.OnlineBalaKnown = Acct.BalanceRead;
    r.CardNo = Acct.AcctNo.section(QLatin1Char('_'), 0, 0);
    r.ClientNo = user ? user->UserNo : QString();
    r.CurrName = bookCurrencyName(Acct);
    r.CurrType = Acct.CashFlag;
    r.LastDownDate = jetdate::today();
    if (r.AcctType == 3)
        r.Limited = Currency::fromDouble(Acct.Usable);
    if (r.AcctType == 5) {
        r.DepBeginDate = Acct.OpenDate;
        r.DepType = Acct.TypeCode == QLatin1String("31") ? 1 : 0;
    }
    if (user && (user->Operation == 2 || user->Operation == 4) && !Acct.Trans.empty()) {
        // The bank may list the history newest first: the period runs from its earliest row to its latest.
        const TDateSpan span = DateSpanOf(int(Acct.Trans.size()), [&Acct](int Row) { return Acct.Trans[size_t(Row)]->Date; });
        r.BeginDate = jetdate::toDate(Acct.Trans[size_t(span.Earliest)]->Date).toString(QStringLiteral("yyyy-MM-dd"));
        r.EndDate = jetdate::toDate(Acct.Trans[size_t(span.Latest)]->Date).toString(QStringLiteral("yyyy-MM-dd"));
        const TStatementEnds ends = StatementEnds(Acct);
        if (ends.HasOpening)
            r.BeginBala = xmlvalue::CurrencyText(ends.Opening);
        if (ends.HasClosing)
            r.EndBala = xmlvalue::CurrencyText(ends.Closing);
    }
    // A statement that did not come in whole proves no balance at its ends: the bank's balance alone
    // comes, with what was not read, which the import says with the one adjustment to that balance.
    if (Acct.StatementIncomplete()) {
        StatementLeftOut(Acct).Carry(r);
        // The window is only the days of the rows read: the import is told the days asked for.
        r.PeriodBegin = Acct.StatementBegin;
        r.PeriodEnd = Acct.StatementEnd;
    }
    // A statement replaces the days asked of the bank, whatever days its rows fall on.
    if (user && (user->Operation == 2 || user->Operation == 4) && Acct.StatementWanted) {
        std::vector<TDateTime> days;
        for (const auto &t : Acct.Trans)
            days.push_back(t->Date);
        (Acct.StatementIncomplete() ? StatementLeftOut(Acct) : TLeftOut()).Cover(r, Acct.StatementBegin, Acct.StatementEnd, days);
    }
    return true;
}

void EnsureGroup(const TAcctInfo &Acct, QString &GroupName, TResultAcctGroupInfo &Group, TResultXml *Builder)
{
    GroupName.clear();
    const TUserInfo *user = Acct.Owner;
    const QString userNo = user ? user->UserNo : QString();
    if (user && user->Parse)
        for (int i = 0; i < user->Parse->GroupCount(); ++i) {
            const TSysAccountGroupInfo *g = user->Parse->GetGroup(i);
            if (g && g->IsOnline && g->InstID == CcbResultBankId && g->ClientNo == userNo) {
                GroupName = g->Name;
                break;
            }
        }
    if (!GroupName.trimmed().isEmpty())
        return;
    Group.Reset();
    Group.Name = QStringLiteral("建设银行网银") + userNo;
    Group.ClientNo = userNo;
    Group.Bank = CcbResultBankId;
    Group.Spare = 1;
    GroupName = Group.Name;
    Group.WriteTo(Builder);
}

void EnsureCurrency(const TAcctInfo &Acct, TResultXml *Builder)
{
    // The book knows a currency by its name and its kind (cash or remittance): an account of a kind
    // the book lacks needs that currency first, or the import leaves the account out.
    const int flag = cashFlag(Acct);
    if (bookCurrency(Acct, Acct.CurrName, flag))
        return;
    TResultCurrencyInfo c;
    c.CnName = Acct.CurrName;
    c.EnAbbr = Acct.CurrCode;
    c.RmbPrice = Currency::fromDouble(Acct.Rate);
    c.CashOrBill = flag;
    // The same currency of the other kind lends its abbreviation and rate.
    if (const TSysCurrencyInfo *kin = bookCurrency(Acct, Acct.CurrName, flag == 0 ? 1 : 0)) {
        c.EnAbbr = kin->EnAbbr;
        c.RmbPrice = kin->RmbPrice;
    }
    c.WriteTo(Builder);
}

bool ConvertTrans(const TTransInfo &Trans, TResultTransInfo &Record)
{
    const TAcctInfo *owner = Trans.Owner;
    Record.TransDate = Trans.Date;
    const QString place = Trans.Place.trimmed();
    Record.Description = !place.isEmpty() && Trans.Place.compare(Trans.Memo, Qt::CaseInsensitive) != 0
                             ? Trans.Place + QLatin1Char('|') + Trans.Memo
                             : Trans.Memo;
    Record.FIID = QStringLiteral("建行网银交易数据");
    Record.Category = Trans.Category;
    Record.TransType = Trans.Kind;
    Record.AcctName = owner ? owner->LinkedAcct : QString();
    Record.CurrName = owner ? bookCurrencyName(*owner) : QString();
    bool ok = false;
    const int flag = owner ? owner->CashFlag.trimmed().toInt(&ok) : 0;
    Record.CurrType = ok ? flag : 1;
    Record.Amount = Trans.Amount;
    if (Trans.Kind == 0)
        Record.IncDec = Trans.Direction != 0 ? 1 : -1;
    return true;
}
