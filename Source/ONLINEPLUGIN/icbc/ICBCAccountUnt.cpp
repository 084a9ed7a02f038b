#include "ICBCAccountUnt.h"

#include "HtmlParseUtils.h"
#include "ICBCGlobals.h"
#include "LogUtils.h"
#include "PlugTypePublicUnt.h"
#include "ResultXmlUnt.h"
#include "SysInfoUnt.h"

#include <algorithm>

namespace {

const QString UnknownCardType = QStringLiteral("未知卡类型");
const QString CreditCard = QStringLiteral("信用卡");

bool containsAny(const QString &Text, std::initializer_list<const char16_t *> Words)
{
    for (const char16_t *w : Words)
        if (Text.contains(QString::fromUtf16(w)))
            return true;
    return false;
}

QString bounded(const QString &Text) { return Text.trimmed().left(icbc::MaxFieldLength); }

} // namespace

bool IsUnsupportedKind(const QString &Text)
{
    return containsAny(Text, {u"基金", u"国债", u"贷款", u"债券", u"黄金账户", u"理财"});
}

// ---- balance records

TICBCAccount *TICBCBalanceRec::Account() const { return m_owner->Account(); }

QString TICBCBalanceRec::GetAcctTypeName() const { return Account()->AccountType; }
void TICBCBalanceRec::SetAcctTypeName(const QString &Value) { Account()->AccountType = Value; }
QString TICBCBalanceRec::GetCardNo() const { return Account()->CardNum; }
void TICBCBalanceRec::SetCardNo(const QString &Value) { Account()->CardNum = Value; }
QString TICBCBalanceRec::GetSubAcctSerial() const { return Account()->AccountCode; }
void TICBCBalanceRec::SetSubAcctSerial(const QString &Value) { Account()->AccountCode = Value; }

QString TICBCBalanceRec::GetAcctNo() const
{
    const TICBCAccount *acct = Account();
    return icbc::BankPrefix + acct->CardNum + QLatin1Char('-') + acct->AccountCode + QLatin1Char('(') + CurrencyType
           + QLatin1Char(')');
}

int TICBCBalanceRec::GetAcctKind() const
{
    const TICBCAccount *acct = Account();
    return acct ? acct->AcctTypeCode() : 0;
}

bool TICBCBalanceRec::FillResultAcct(TResultAcctInfo &Record) const
{
    const TICBCAccount *acct = Account();
    Record.Reset();
    Record.Description = Name;
    Record.Name = Name;
    Record.AcctNo = GetAcctNo();
    Record.OnlineBala = FBalance;
    Record.OnlineBalaKnown = BalanceKnown;
    Record.CardNo = acct->Group() ? acct->Group()->CardNum : QString();
    Record.ClientNo = G_ClientNo;
    Record.CurrName = CurrencyName(CurrencyType);
    Record.AcctType = acct->AcctTypeCode();
    Record.LastDownDate = jetdate::now();
    Record.Bank = icbc::BankId;
    Record.GroupNames = {G_ClientNo.isEmpty() ? icbc::BankPrefix : icbc::BankPrefix + QLatin1Char('-') + G_ClientNo};
    // Balances only when the bank gave them: an invented zero would move the book's balance.
    Record.BeginBala = BeginBala;
    Record.EndBala = EndBala;
    if (!BeginDateText.isEmpty())
        Record.BeginDate = BeginDateText;
    if (!EndDateText.isEmpty())
        Record.EndDate = EndDateText;
    if (acct->CardType.contains(QStringLiteral("定期"))) {
        Record.DepType = 0;
        bool ok = false;
        const int term = Info.Term.trimmed().toInt(&ok);
        Record.DepTerm = ok && term >= 0 && term <= 1200 ? term : 0;
        if (Info.TermUnit.trimmed() == QStringLiteral("年"))
            Record.DepTerm *= 12;
        TDateTime opened = 0;
        Record.DepBeginDate = jetdate::parseDate(Info.OpenDate.trimmed(), opened) ? opened : jetdate::now();
    }
    Record.CurrType = QStringLiteral("0");
    if (Record.AcctType == 3)
        Record.Limited = CanUse;
    return true;
}

const TSysAccountInfo *TICBCBalanceRec::FindSysAccount(const TSysInfoParse *Parse, int InstID) const
{
    if (!Parse)
        return nullptr;
    if (const TSysAccountInfo *found = Parse->FindAccount(GetAcctNo(), InstID, false))
        return found;
    const TICBCAccount *acct = Account();
    const auto same = [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) == 0; };
    for (int i = 0; i < Parse->AcctCount(); ++i) {
        const TSysAccountInfo *sys = Parse->GetAcct(i);
        QString number, code, currency;
        ParseAcctTitle(sys->AcctNo, number, code, currency);
        if (!same(currency, CurrencyType) || !same(code, acct->AccountCode) || sys->InstID != InstID)
            continue;
        if (same(sys->CardNo, acct->CardNum) || same(number, acct->CardNum) || same(number, sys->ClientNo))
            return sys;
    }
    return nullptr;
}

TICBCBalanceRec *TICBCBalanceInfo::Add()
{
    m_recs.push_back(std::make_unique<TICBCBalanceRec>(this));
    return m_recs.back().get();
}

int TICBCBalanceInfo::IndexOfCurrency(const QString &Currency) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameCurrency(m_recs[size_t(i)]->CurrencyType, Currency))
            return i;
    return -1;
}

// ---- accounts and groups

int TICBCAccount::AcctTypeCode() const
{
    if (CardType.contains(QStringLiteral("活期")))
        return 2;
    if (IsCreditCardType(CardType))
        return 3;
    if (CardType.contains(QStringLiteral("定期")))
        return 5;
    return 2;
}

void TICBCAccount::MakeBalanceRecs(IHtmlDom &Dom, THtmlNode Doc)
{
    if (MultiCurrency) {
        const QList<THtmlNode> lists = Dom.ElementsByName(Doc, QStringLiteral("currType"));
        if (lists.isEmpty() || Dom.TagName(lists.first()) != QLatin1String("select"))
            return;
        for (THtmlNode option : Dom.Options(lists.first())) {
            const QString text = bounded(Dom.InnerText(option));
            if (!text.contains(QStringLiteral("全部")))
                Balances.Add()->CurrencyType = text;
        }
        return;
    }
    pluglog::Log(QStringLiteral("AccountType=%1").arg(AccountType));
    Balances.Add();
}

TICBCAccount *TICBCAccountGroup::Add()
{
    m_accounts.push_back(std::make_unique<TICBCAccount>(this));
    return m_accounts.back().get();
}

TICBCAccountGroupList::TICBCAccountGroupList() = default;
TICBCAccountGroupList::~TICBCAccountGroupList() = default;

TICBCAccountGroup *TICBCAccountGroupList::AddGroup()
{
    m_groups.push_back(std::make_unique<TICBCAccountGroup>());
    return m_groups.back().get();
}

void TICBCAccountGroupList::DeleteGroup(TICBCAccountGroup *Group)
{
    std::erase_if(m_groups, [Group](const auto &g) { return g.get() == Group; });
}

void TICBCAccountGroupList::Clear()
{
    BalanceRec = nullptr;
    LeftOut.Clear();
    m_groups.clear();
}

int TICBCAccountGroupList::Count() const
{
    int n = 0;
    for (const auto &g : m_groups)
        for (int a = 0; a < g->Count(); ++a)
            for (int r = 0; r < g->Accounts(a)->Balances.Count(); ++r)
                n += g->Accounts(a)->Balances.Recs(r)->Selected ? 1 : 0;
    return n;
}

INetBankAccount *TICBCAccountGroupList::Item(int I) const
{
    int n = 0;
    for (const auto &g : m_groups)
        for (int a = 0; a < g->Count(); ++a)
            for (int r = 0; r < g->Accounts(a)->Balances.Count(); ++r) {
                TICBCBalanceRec *rec = g->Accounts(a)->Balances.Recs(r);
                if (rec->Selected && n++ == I)
                    return rec;
            }
    return nullptr;
}

TICBCBalanceRec *TICBCAccountGroupList::FindBalanceByKey(const QString &Key) const
{
    for (const auto &g : m_groups)
        for (int a = 0; a < g->Count(); ++a)
            for (int r = 0; r < g->Accounts(a)->Balances.Count(); ++r)
                if (g->Accounts(a)->Balances.Recs(r)->GetAcctNo().compare(Key, Qt::CaseInsensitive) == 0)
                    return g->Accounts(a)->Balances.Recs(r);
    return nullptr;
}

TICBCAccount *TICBCAccountGroupList::FindAccountByCard(const QString &Card, const QString &Code) const
{
    for (const auto &g : m_groups)
        for (int a = 0; a < g->Count(); ++a) {
            TICBCAccount *acct = g->Accounts(a);
            if (acct->CardNum.compare(Card, Qt::CaseInsensitive) == 0
                && acct->AccountCode.compare(Code, Qt::CaseInsensitive) == 0)
                return acct;
        }
    return nullptr;
}

TICBCBalanceRec *TICBCAccountGroupList::FindBalance(const QString &Card, const QString &Code,
                                                    const QString &Currency) const
{
    TICBCAccount *acct = FindAccountByCard(Card, Code);
    if (!acct)
        return nullptr;
    const int i = acct->Balances.IndexOfCurrency(Currency);
    return i >= 0 ? acct->Balances.Recs(i) : nullptr;
}

// ---- the account overview

bool TICBCAccountGroupList::ParseDocument(IHtmlDom &Dom, THtmlNode Doc)
{
    if (!Doc)
        return false;
    Clear();
    pluglog::Log(QStringLiteral("ParseDocument"));
    const QStringList headers = {QStringLiteral("开户地区"), QStringLiteral("卡类型"), QStringLiteral("账(卡)号"),
                                 QStringLiteral("网银注册标志"), QStringLiteral("账户代码/序号"), QStringLiteral("账户种类"),
                                 QStringLiteral("别名"), QStringLiteral("账户状态"), QStringLiteral("操作")};
    const THtmlNode table = FindTableInDocument(Dom, Doc, headers);
    if (!table)
        return false;
    pluglog::Log(QStringLiteral("table found"));
    TSimpleTableParser parser(Dom, table);
    parser.LocateHeader(headers);
    TICBCAccountGroup *current = nullptr;
    const auto newGroup = [&](const QString &Kind, const QString &Card) {
        TICBCAccountGroup *g = AddGroup();
        g->CardType = Kind;
        g->CardNum = Card;
        pluglog::Log(QStringLiteral("add group:") + Kind);
        return g;
    };
    for (; !parser.Eof(); parser.Next()) {
        try {
            QString link;
            if (const THtmlNode cell = parser.GetCell(QStringLiteral("操作"))) {
                const QList<THtmlNode> anchors = Dom.ElementsByTag(cell, QStringLiteral("a"));
                if (!anchors.isEmpty())
                    link = Dom.Attribute(anchors.first(), QStringLiteral("href")).trimmed().left(2048);
            }
            const THtmlNode kindCell = parser.GetCell(QStringLiteral("卡类型"));
            const QString kind = kindCell ? bounded(Dom.InnerText(kindCell)) : UnknownCardType;
            if (kind == QStringLiteral("定期一本通"))
                continue;
            const QString card = bounded(parser.GetTextDef(QStringLiteral("账(卡)号"), QString()));
            if (link.isEmpty() && !containsAny(kind, {u"基金", u"国债", u"贷款"})) {
                current = newGroup(kind, card);
                continue;
            }
            QString code = bounded(parser.GetTextDef(QStringLiteral("账户代码/序号"), QString()));
            if (code.isEmpty())
                current = nullptr;
            if (!current) {
                current = newGroup(kind, card);
                if (IsUnsupportedKind(current->CardType)) {
                    DeleteGroup(current);
                    current = nullptr;
                    continue;
                }
            }
            pluglog::Log(QStringLiteral("add account for ") + current->CardType);
            TICBCAccount *acct = current->Add();
            acct->CardType = kind;
            acct->CardNum = card;
            if (code.isEmpty())
                code = bounded(parser.GetTextDef(QStringLiteral("账户代码／序号"), QString()));
            acct->AccountCode = code;
            acct->AccountKind = bounded(parser.GetTextDef(QStringLiteral("账户种类"), QString()));
            acct->AccountType = acct->CardType;
            if (IsCreditCardType(acct->CardType)) {
                acct->AccountType = CreditCard;
                acct->AccountCode = CreditCard;
            }
            if (acct->AccountType.isEmpty() || IsUnsupportedKind(acct->AccountType)) {
                current->Delete(current->Count() - 1);
                continue;
            }
            acct->MultiCurrency = acct->AccountKind.contains(QStringLiteral("多币种"))
                                  || acct->CardType.compare(QStringLiteral("国际卡"), Qt::CaseInsensitive) == 0;
            acct->QueryBalanceUrl = link;
            pluglog::Log(QStringLiteral("Added Account: group %1 account %2 type %3")
                             .arg(GroupCount())
                             .arg(current->Count())
                             .arg(acct->AccountType));
        } catch (const std::exception &e) {
            pluglog::Log(QStringLiteral("ParseDocument exception:") + QString::fromLocal8Bit(e.what()));
        }
    }
    return true;
}
