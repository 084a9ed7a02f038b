#include "HTMLNavigate.h"

#include "MainCtrl.h"
#include "MainUnit.h"
#include "PageTable.h"
#include "ShellDialogs.h"

#include "BusinessUT.h"

#include <QHash>

namespace {

QHash<QString, std::function<void()>> &registered()
{
    static QHash<QString, std::function<void()>> commands;
    return commands;
}

// New accounts: (kind, param) for NewAccount; kind 0 means one of the other forms below.
struct TNewAcctCommand
{
    const char *Name;
    int Kind;
    int Param;
};
constexpr TNewAcctCommand NewAcctCommands[] = {
    {"_NEWCASHACCT", 1, 0},         {"_NEWCURRENTACCT", 2, 0},      {"_NEWCREDITCARDACCT", 3, 0},
    {"_NEWFIXEDDEPOSITACCT", 5, 0}, {"_NEWDEBTACCT", 6, 0},         {"_NEWDEBTBORROWACCT", 6, -1},
    {"_NEWDEBTLENDACCT", 6, -2},    {"_NEWASSETACCT", 7, 0},        {"_NEWSECURITYACCT", 8, 0},
    {"_NEWNMARKETBONDACCT", 9, 0},  {"_NEWOPENFUNDACCT", 10, 0},    {"_NEWPRACACCT", 11, 0},
    {"_NEWEXCHANGEACCT", 12, 0},    {"_NEWINSUREACCT", 13, 0},
};

struct TGroupCommand
{
    const char *Name;
    int Group;
};
constexpr TGroupCommand GroupCommands[] = {{"_NEWACCOUNT", 0}, {"_NEWBANKACCOUNT", 2}, {"_NEWINVESTACCOUNT", 3}};

constexpr quint16 kindSet(std::initializer_list<int> Kinds)
{
    quint16 set = 0;
    for (int k : Kinds)
        set = quint16(set | (1u << k));
    return set;
}

struct TGuideCommand
{
    const char *Name;
    quint16 Kinds;
};
const TGuideCommand GuideCommands[] = {
    {"_GUIDECASHACCT", kindSet({1})}, {"_GUIDEBANKACCT", kindSet({2, 3, 5})}, {"_GUIDEDEBTACCT", kindSet({6})},
    {"_GUIDEASSETACCT", kindSet({7})}, {"_GUIDEPRACACCT", kindSet({11})},
};

// Transaction entries by command.
struct TEntryCommand
{
    const char *Name;
    int Kind;
};
constexpr TEntryCommand EntryCommands[] = {
    {"_INCEXP", 1},         {"_CASHXFER", 4},        {"_CURREXCHANGE", 5},     {"_LZCASHDEPOSIT", 8},
    {"_CASHWITHDRAW", 9},   {"_STOCKBUY", 13},       {"_NMARKETBONDBUY", 22},  {"_FUNDBUY", 29},
    {"_DEBTLEND", 33},      {"_DEBTBORROW", 34},     {"_DEBTPAY", 35},         {"_DEBTWITHDRAWAL", 36},
    {"_DEBTSTAGEPAY", 37},  {"_PRACASSETBUY", 39},   {"_PRACASSETSELL", 40},   {"_ASSETINVEST", 42},
    {"_ASSETENCASH", 43},   {"_INSUREPAYFEE", 46},
};

// Pages shown by a named command.
struct TPageCommand
{
    const char *Name;
    const char *Page;
};
constexpr TPageCommand PageCommands[] = {{"_DIAGNOSEFORM", "TDiagnoseFm"}, {"_SERCHDIAGNOSEFORM", "TSerchDiagnoseFm"}};

void newTransaction(int Kind)
{
    const auto &hook = TMainCtrl::Hooks().NewTransaction;
    if (hook)
        hook(Kind, 0, 0, 0);
}

TMainForm *mainForm()
{
    return MainCtrl ? qobject_cast<TMainForm *>(MainCtrl->MainWindowHandle.data()) : nullptr;
}

// The register of the account: its kind chooses the page.
void showAccount(int AcctId)
{
    if (!MainCtrl)
        return;
    TLsQuery q;
    QString kindText;
    q.GetSQLValue(QStringLiteral("select AcctType from TBStdAcct where ID=%1").arg(AcctId), QStringLiteral("AcctType"),
                  kindText);
    bool isNumber = false;
    const int kind = kindText.toInt(&isNumber);
    if (isNumber && kind > 0)
        MainCtrl->ShowForm(pagetable::GetRegisterFormName(kind), AcctId, false, 0);
}

} // namespace

void THTMLNavigate::RegisterCommand(const QString &Name, std::function<void()> Run)
{
    if (Run)
        registered().insert(Name.toUpper(), std::move(Run));
    else
        registered().remove(Name.toUpper());
}

int THTMLNavigate::ExecuteLink(const QString &Url)
{
    const int at = Url.lastIndexOf(QLatin1Char('$'));
    if (at < 0)
        return 0;
    QString command = Url.mid(at + 1);
    command.replace(QLatin1Char(','), QLatin1Char('|'));
    if (command.startsWith(QLatin1Char('_')))
        runNamed(command);
    else
        runPage(command);
    return 1;
}

void THTMLNavigate::runPage(const QString &Command)
{
    if (!MainCtrl)
        return;
    const int bar = Command.indexOf(QLatin1Char('|'));
    const QString cls = bar < 0 ? Command : Command.left(bar);
    bool ok = false;
    int number = bar < 0 ? 0 : Command.mid(bar + 1).toInt(&ok);
    if (!ok)
        number = 0;
    if (number < 0)
        MainCtrl->ShowForm(cls, 0, false, -number);
    else if (cls.compare(QLatin1String("Acct"), Qt::CaseInsensitive) == 0) {
        if (number > 0)
            showAccount(number);
        else
            MainCtrl->ShowForm(QStringLiteral("TWasteBookFm"), 0, false, 0);
    } else if (Command.contains(QLatin1String("TNavigateFm")) && number == 0)
        MainCtrl->ShowForm(cls, 0, false, 1);
    else
        MainCtrl->ShowForm(cls, number, false, 0);
}

bool THTMLNavigate::runNamed(const QString &Command)
{
    const QString name = Command.toUpper();
    const auto is = [&name](const char *Name) { return name == QLatin1String(Name); };

    if (MainCtrl) {
        for (const TGroupCommand &c : GroupCommands)
            if (is(c.Name))
                return MainCtrl->NewAccountOfGroup(c.Group, true), true;
        if (is("_NEWCREDITDEBTACCT"))
            return MainCtrl->NewAccountOfNeeds(kindSet({5, 8}), true), true;
        for (const TNewAcctCommand &c : NewAcctCommands)
            if (is(c.Name))
                return MainCtrl->NewAccount(c.Kind, c.Param, true), true;
        if (is("_NEWACCOUNTGROUP"))
            return MainCtrl->NewAccountGroup(), true;
        for (const TGuideCommand &c : GuideCommands)
            if (is(c.Name))
                return MainCtrl->GuideAccount(c.Kinds), true;
        for (const TPageCommand &c : PageCommands)
            if (is(c.Name))
                return MainCtrl->ShowForm(QString::fromLatin1(c.Page), 0, false, 0), true;
        if (is("_HELP"))
            return MainCtrl->ShowHelp(QString()), true;
    }
    for (const TEntryCommand &c : EntryCommands)
        if (is(c.Name))
            return newTransaction(c.Kind), true;
    if (RunBookLinkCommand(Command))
        return true;
    if (is("_CALCULATOR")) {
        if (TMainForm *form = mainForm())
            form->mmiCalculatorClick();
        return true;
    }
    const auto it = registered().constFind(name);
    if (it != registered().constEnd()) {
        (*it)();
        return true;
    }
    // Last: a transaction kind by its member name; an unknown name or a failing dialog is ignored.
    if (name.startsWith(QLatin1String("_TTT_"))) {
        const auto &member = TMainCtrl::Hooks().TransTypeOfMember;
        const int kind = member ? member(Command.mid(1)) : -1;
        if (kind < 0)
            return false;
        try {
            newTransaction(kind);
        } catch (...) {
        }
        return true;
    }
    return false;
}
