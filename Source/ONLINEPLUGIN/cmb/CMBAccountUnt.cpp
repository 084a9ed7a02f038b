#include "CMBAccountUnt.h"

#include "ExchangeXml.h"
#include "LogUtils.h"
#include "PlugTypePublicUnt.h"
#include "PluginIdentity.h"
#include "ResultXmlUnt.h"
#include "SysInfoUnt.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace {

QString g_currentCard;
QString g_loginNumber;

const QString Ling = QStringLiteral("零");

int digitOf(QChar C)
{
    static const QString plain = QStringLiteral("一二三四五六七八九十");
    static const QString financial = QStringLiteral("壹贰叁肆伍陆柒捌玖拾");
    if (C == QChar(u'两'))
        return 2;
    qsizetype i = plain.indexOf(C);
    if (i < 0)
        i = financial.indexOf(C);
    return i < 0 ? 0 : int(i) + 1;
}

void dropLing(QString &Text)
{
    while (Text.startsWith(Ling))
        Text.remove(0, 1);
}

// Adds up the levels from Level (0 亿, 1 万, 2 千, 3 百) down to the units.
qint64 numberFrom(QString Text, int Level)
{
    static const struct
    {
        char16_t Unit;
        qint64 Scale;
    } levels[] = {{u'亿', 100000000}, {u'万', 10000}, {u'千', 1000}, {u'百', 100}};
    qint64 total = 0;
    for (int i = Level; i < 4; ++i) {
        dropLing(Text);
        const qsizetype at = Text.indexOf(QChar(levels[i].Unit));
        if (at < 0)
            continue;
        total += numberFrom(Text.left(at), i + 1) * levels[i].Scale;
        Text = Text.mid(at + 1);
    }
    dropLing(Text);
    const qsizetype ten = Text.indexOf(QChar(u'十'));
    if (ten >= 0) {
        const int d = ten > 0 ? digitOf(Text.at(0)) : 0;
        total += (d == 0 ? 1 : d) * 10;
        Text = Text.mid(ten + 1);
    }
    dropLing(Text);
    if (!Text.isEmpty())
        total += digitOf(Text.at(0));
    return total;
}

Currency scaled(Currency Value, double Rate)
{
    return Rate == 1.0 ? Value : Currency::fromDouble(Value.toDouble() * Rate);
}

Currency absolute(Currency Value) { return Value < Currency() ? -Value : Value; }

} // namespace

namespace cmb {

QString CurrentCardText() { return g_currentCard; }
void SetCurrentCardText(const QString &Text) { g_currentCard = Text; }

QString LoginNumber() { return g_loginNumber; }
void SetLoginNumber(const QString &Number) { g_loginNumber = Number.trimmed().left(64); }

QString NumberPart(const QString &ClientNo)
{
    const QString t = ClientNo.trimmed();
    return t.mid(t.lastIndexOf(QLatin1Char(' ')) + 1);
}

int ChineseNumber(const QString &Text) { return int(qBound<qint64>(qint64(0), numberFrom(Text, 0), qint64(1000000000))); }

int TermMonths(const QString &Text)
{
    QString text = Text.trimmed();
    int years = 0;
    const qsizetype year = text.indexOf(QChar(u'年'));
    if (year >= 0) {
        years = ChineseNumber(text.left(year));
        text = text.mid(year + 1);
    }
    const qsizetype month = text.indexOf(QChar(u'月'));
    if (month >= 0)
        return ChineseNumber(text.left(month)) + years * 12;
    return years * 12;
}

QString StatementDayFault(const QString &Text, TDateTime &Day)
{
    QString t = Text.trimmed();
    static const QRegularExpression digits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const auto m = digits.match(t);
    if (m.hasMatch())
        t = QStringLiteral("%1-%2-%3").arg(m.captured(1), m.captured(2), m.captured(3));
    TDateTime d = 0;
    if (t.size() > 32)
        return stmtcheck::BadDate;
    if (const QString fault = stmtcheck::DateFault(t, d); !fault.isEmpty())
        return fault;
    Day = std::floor(d);
    return QString();
}

bool StatementDay(const QString &Text, TDateTime &Day) { return StatementDayFault(Text, Day).isEmpty(); }

double UsdRate(const TSysInfoParse *Parse)
{
    const TSysCurrencyInfo *usd = Parse ? Parse->FindCurrency(QStringLiteral("美元"), 0) : nullptr;
    if (!usd && Parse)
        usd = Parse->FindCurrency(QStringLiteral("美元"), 1);
    const double rate = usd ? usd->RmbPrice.toDouble() : 0;
    return rate > 0 ? rate : 1.0;
}

} // namespace cmb

QString TCMBAccount::GetAcctNo() const
{
    return QStringLiteral("招行%1-%2(%3)").arg(CardText, SubAcctSerial, CurrName);
}

int TCMBAccount::ResultAcctType() const
{
    if (AcctTypeName.contains(QStringLiteral("活期")))
        return 2;
    if (AcctTypeName.contains(QStringLiteral("信用卡")))
        return 3;
    if (AcctTypeName.contains(QStringLiteral("整存整取")))
        return 5;
    return 2;
}

bool TCMBAccount::FillResultAcct(TResultAcctInfo &Record) const
{
    Record.Reset();
    Record.Description = Record.Name = AcctName;
    Record.AcctNo = GetAcctNo();
    Record.OnlineBala = Balance;
    Record.OnlineBalaKnown = BalanceRead;
    Record.CardNo = CardText;
    Record.CurrName = CurrName;
    Record.CurrType = QStringLiteral("0");
    Record.AcctType = ResultAcctType();
    Record.LastDownDate = jetdate::now();
    Record.Bank = 2;
    Record.GroupNames = {QStringLiteral("招行-") + cmb::CurrentCardText()};
    // The client number is the one the user logged on with: an update run logs on with it again.
    Record.ClientNo = cmb::LoginNumber().isEmpty() ? cmb::CurrentCardText() : cmb::LoginNumber();
    Record.BeginBala = Record.EndBala = QStringLiteral("0");
    if (!PeriodBeginText.isEmpty())
        Record.BeginDate = PeriodBeginText;
    if (!PeriodEndText.isEmpty())
        Record.EndDate = PeriodEndText;
    Record.PeriodBegin = CycleBegin;
    Record.PeriodEnd = CycleEnd;
    Record.AskedBegin = BillBegin;
    Record.AskedEnd = BillEnd;
    if (AcctTypeName.contains(QStringLiteral("整存整取"))) {
        Record.DepType = 0;
        Record.DepTerm = cmb::TermMonths(Term);
        TDateTime begin = 0;
        Record.DepBeginDate = jetdate::parseDate(ValueDate, begin) && jetdate::isValidDate(begin) ? begin : jetdate::now();
    }
    if (Record.AcctType == 3)
        Record.Limited = CreditLimit;
    if (CurrName.compare(QStringLiteral("人民币"), Qt::CaseInsensitive) == 0)
        Record.TaxDeduct = true;
    return true;
}

int TCMBTransaction::TransKind() const
{
    int kind = Debit > Currency() ? 2 : 1;
    for (const char16_t *word : {u"开户", u"销户", u"取", u"兑", u"存", u"开卡", u"销卡", u"信用卡现金支出", u"部提"})
        if (Memo.contains(QString::fromUtf16(word))) {
            kind = 0;
            break;
        }
    if (Memo.contains(QStringLiteral("转")))
        kind = 4;
    return kind;
}

bool TCMBTransaction::FillResultTrans(TResultTransInfo &Record) const
{
    Record.TransDate = TransDate;
    Record.TransType = quint8(TransKind());
    Record.AcctName = AcctName;
    Record.InAcct.clear();
    Record.BalanceText = xmlvalue::CurrencyText(Balance);
    Record.Amount = absolute(Credit - Debit);
    if (Record.TransType == 2) {
        Record.CategoryType = 2;
        Record.Category = QStringLiteral("其他支出");
        if (Debit < Credit)
            Record.Amount = -Record.Amount;
    } else if (Record.TransType == 1) {
        Record.CategoryType = 1;
        Record.Category = IsCreditCard ? QStringLiteral("资金存入") : QStringLiteral("其他收入");
    }
    Record.IncDec = Debit < Credit ? 1 : -1;
    if (Record.TransType == 4)
        Record.Amount = Debit - Credit;
    Record.CurrName = CurrName;
    Record.Description = Remark;
    return true;
}

TCMBTransactionList::TCMBTransactionList()
    : TNetBankCollection([] { return std::make_unique<TCMBTransaction>(); })
{
}

namespace {

void logTrans(const TCMBTransaction &T)
{
    // Amounts and balances stay out of the log.
    pluglog::Log(QStringLiteral("added trans: %1 %2 %3").arg(jetdate::formatDate(T.TransDate), T.Memo.left(40)).arg(T.TransKind()));
}

// A table row that is no transaction: the totals line, or a line without any date.
bool isTotalsRow(const QString &DateText)
{
    return DateText.isEmpty() || DateText.contains(QStringLiteral("合计")) || DateText.contains(QStringLiteral("总计"))
           || DateText.contains(QStringLiteral("小计"));
}

} // namespace

bool cmb::BillCycle(const QString &Month, int BillDay, TDateTime Today, TDateTime &Begin, TDateTime &End)
{
    if (BillDay < 1 || BillDay > 31)
        return false;
    // The bill of a month is made on its billing day, or on its last day when the month is shorter.
    const auto billOn = [BillDay](const QDate &InMonth) {
        return QDate(InMonth.year(), InMonth.month(), qMin(BillDay, InMonth.daysInMonth()));
    };
    if (Month.trimmed().isEmpty()) {
        // The period not yet billed runs from the day after the last bill to tomorrow.
        const QDate today = jetdate::toDate(Today);
        if (!today.isValid())
            return false;
        QDate last = billOn(QDate(today.year(), today.month(), 1));
        if (last >= today)
            last = billOn(QDate(today.year(), today.month(), 1).addMonths(-1));
        Begin = jetdate::fromDate(last.addDays(1));
        End = std::floor(Today) + 1;
        return true;
    }
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^\\s*(\\d{4})\\D?(\\d{1,2})(?!\\d)")).match(Month);
    if (!m.hasMatch())
        return false;
    const int year = m.captured(1).toInt(), month = m.captured(2).toInt();
    if (month < 1 || month > 12 || year < 1900 || year > 2999)
        return false;
    const QDate first(year, month, 1);
    Begin = jetdate::fromDate(billOn(first.addMonths(-1)).addDays(1));
    End = jetdate::fromDate(billOn(first));
    return true;
}

QString cmb::LeftOutRowName(const QString &DateText, const QString &Memo)
{
    return (DateText.left(32) + QLatin1Char(' ') + Memo.left(40)).trimmed();
}

bool TCMBTransactionList::AddHistoryRow(const QString &AcctName, IFieldReader &Row)
{
    const QString dateText = Row.GetFieldDef(QStringLiteral("交易日期"), QString()).trimmed();
    if (isTotalsRow(dateText))
        return false;
    const QString memo = Row.GetFieldDef(QStringLiteral("交易类型"), QString()).trimmed();
    TDateTime date = 0;
    if (const QString fault = cmb::StatementDayFault(dateText, date); !fault.isEmpty()) {
        pluglog::Log(QStringLiteral("row left out: date"));
        LeftOut.AddRow(AcctName, cmb::LeftOutRowName(dateText, memo), fault);
        return false;
    }
    Currency credit, debit;
    if (!stmtcheck::ReadAmounts(Row.GetFieldDef(QStringLiteral("存入"), QString()), Row.GetFieldDef(QStringLiteral("支出"), QString()),
                                credit, debit)) {
        pluglog::Log(QStringLiteral("row left out: amount"));
        LeftOut.AddRow(AcctName, cmb::LeftOutRowName(dateText, memo), stmtcheck::BadAmount);
        return false;
    }
    Currency balance;
    if (!stmtcheck::ReadAmount(Row.GetFieldDef(QStringLiteral("余额"), QString()), balance))
        LeftOut.AddBalance(AcctName, stmtcheck::BadRunningBalance);
    TCMBTransaction *t = Add();
    t->TransDate = date;
    t->Debit = debit;
    t->Credit = credit;
    t->Balance = balance;
    t->Memo = memo;
    t->Remark = Row.GetFieldDef(QStringLiteral("交易备注"), QString()).trimmed();
    t->SetAcctName(AcctName);
    logTrans(*t);
    return true;
}

bool TCMBTransactionList::AddCreditRow(const QString &AcctName, const QString &CurrencyText, Currency &Running,
                                       double Rate, IFieldReader &Row)
{
    const QString transText = Row.GetFieldDef(QStringLiteral("交易日期"), QString()).trimmed();
    const QString postedText = Row.GetFieldDef(QStringLiteral("记账日期"), QString()).trimmed();
    if (transText.isEmpty() && postedText.isEmpty())
        return false;
    const QString memo = Row.GetFieldDef(QStringLiteral("交易摘要"), QString()).trimmed();
    const QString name = cmb::LeftOutRowName(transText.isEmpty() ? postedText : transText, memo);
    // The posting day stands in for a transaction day the row does not give; a row without any
    // possible day is left out.
    TDateTime trans = 0, posted = 0;
    const QString transFault = cmb::StatementDayFault(transText, trans);
    const bool hasTrans = transFault.isEmpty();
    const bool hasPosted = cmb::StatementDay(postedText, posted);
    if (!hasTrans) {
        if (!hasPosted) {
            pluglog::Log(QStringLiteral("row left out: date"));
            LeftOut.AddRow(AcctName, name, transText.isEmpty() ? cmb::StatementDayFault(postedText, posted) : transFault);
            return false;
        }
        trans = posted;
    }
    if (hasPosted && std::floor(posted) - std::floor(trans) > 28)
        trans = posted;
    Currency amount;
    if (!stmtcheck::ReadAmount(Row.GetFieldDef(CurrencyText + QStringLiteral("金额"), QString()), amount)) {
        pluglog::Log(QStringLiteral("row left out: amount"));
        LeftOut.AddRow(AcctName, name, stmtcheck::BadAmount);
        return false;
    }
    TCMBTransaction *t = Add();
    t->IsCreditCard = true;
    t->TransDate = trans;
    t->SetAcctName(AcctName);
    if (CurrencyText == QStringLiteral("美元"))
        amount = scaled(amount, Rate);
    if (amount > Currency()) {
        t->Debit = amount;
        t->Credit = Currency();
    } else {
        t->Credit = absolute(amount);
        t->Debit = Currency();
    }
    Running += t->Credit - t->Debit;
    t->Balance = Running;
    t->Memo = t->Remark = memo;
    logTrans(*t);
    return true;
}

TCMBAccountList::TCMBAccountList() : TNetBankCollection([] { return std::make_unique<TCMBAccount>(); }) {}

TCMBAccount *TCMBAccountList::FindByCardAndSerial(const QString &Card, const QString &Serial) const
{
    for (int i = Count() - 1; i >= 0; --i) {
        TCMBAccount *a = Items(i);
        if (a->CardText.compare(Card, Qt::CaseInsensitive) == 0 && a->SubAcctSerial.compare(Serial, Qt::CaseInsensitive) == 0)
            return a;
    }
    return nullptr;
}

TCMBAccount *TCMBAccountList::FindByCardSerialCurrency(const QString &Card, const QString &Serial,
                                                      const QString &CurrencyText) const
{
    for (int i = Count() - 1; i >= 0; --i) {
        TCMBAccount *a = Items(i);
        if (a->CardText.compare(Card, Qt::CaseInsensitive) == 0 && a->SubAcctSerial.compare(Serial, Qt::CaseInsensitive) == 0
            && a->CurrName.compare(CurrencyText, Qt::CaseInsensitive) == 0)
            return a;
    }
    return nullptr;
}

TCMBAccount *TCMBAccountList::FindByKey(const QString &Key) const
{
    for (int i = Count() - 1; i >= 0; --i)
        if (Items(i)->GetAcctNo().compare(Key, Qt::CaseInsensitive) == 0)
            return Items(i);
    return nullptr;
}

bool TCMBAccountList::AddDebitRow(const QString &Card, IFieldReader &Row)
{
    const QString html = Row.GetFieldHtmlDef(QStringLiteral("操作"), QString());
    QString serial;
    const QString mark = QStringLiteral("SubAccountNo=");
    const qsizetype at = html.indexOf(mark);
    if (at >= 0) {
        const qsizetype from = at + mark.size();
        const qsizetype quote = html.indexOf(QLatin1Char('\''), from);
        if (quote >= 0)
            serial = html.mid(from, quote - from).trimmed().left(64);
    }
    QString name, cashOrBill;
    CurrencyName(Row.GetFieldDef(QStringLiteral("币种"), QStringLiteral("人民币")), name, cashOrBill);
    if (cashOrBill == QLatin1String("1"))
        return false;
    TCMBAccount *a = FindByCardAndSerial(Card, serial);
    if (!a)
        a = Add();
    a->CardText = Card;
    a->SubAcctSerial = serial;
    a->AcctTypeName = Row.GetFieldDef(QStringLiteral("类型"), QString()).trimmed();
    a->CurrName = name;
    a->Balance = Currency();
    a->BalanceRead = stmtcheck::ReadAmount(Row.GetFieldDef(QStringLiteral("余额"), QString()), a->Balance);
    a->ValueDate = Row.GetFieldDef(QStringLiteral("起息日"), QString()).trimmed();
    a->Term = Row.GetFieldDef(QStringLiteral("存期"), QString()).trimmed();
    return true;
}

void TCMBAccountList::AddCreditCard(const QString &Card, THorizTableParser &Limits, double Rate, TCrossTableParser &Balances)
{
    QString limitText = Limits.GetValueDef(QStringLiteral("信用额度"), QString());
    limitText.remove(QStringLiteral("￥"));
    const Currency limit = ParseMoney(limitText);
    bool dayRead = false;
    const int billDay = QString(Limits.GetValueDef(QStringLiteral("每月账单日"), QString())).remove(QRegularExpression(QStringLiteral("\\D"))).toInt(&dayRead);
    const struct
    {
        const char16_t *Name;
        bool Dollar;
    } sides[] = {{u"人民币", false}, {u"美元", true}};
    for (const auto &side : sides) {
        const QString curr = QString::fromUtf16(side.Name);
        const QString serial = QStringLiteral("信用卡");
        TCMBAccount *a = FindByCardSerialCurrency(Card, serial, curr);
        if (!a)
            a = Add();
        a->CardText = Card;
        a->CurrName = curr;
        a->SubAcctSerial = serial;
        a->AcctTypeName = serial;
        Currency owed;
        a->BalanceRead = stmtcheck::ReadAmount(Balances.GetCell(curr, QStringLiteral("本期应还金额"), QString()), owed);
        a->Balance = -owed;
        a->CreditLimit = side.Dollar ? scaled(limit, Rate > 0 ? 1.0 / Rate : 1.0) : limit;
        a->BillDay = dayRead && billDay >= 1 && billDay <= 31 ? billDay : 0;
    }
}
