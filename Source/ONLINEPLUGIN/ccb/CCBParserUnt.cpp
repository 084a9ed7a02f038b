/*
 * Walks the accounts of an online login and decides which of them are asked for balances and
 * transactions. FetchAccounts refreshes each bank entry, RefreshBank reads the account list and
 * then the cards, and UpdateAccount either descends into sub-accounts or asks for a balance; the
 * requests themselves go through the user's ICCBGetData. The loops test Stopped and Pause between
 * requests, so a cancel, an ended session or a noted end halts them at the next step. Errors
 * thrown on the way are caught in UpdateAccount or FetchAccounts, and what was read until then is
 * kept.
 */
#include "CCBParserUnt.h"

#include "CcbGetDataIntf.h"
#include "LogUtils.h"
#include "OffLoop.h"
#include "Pacing.h"
#include "PluginIdentity.h"
#include "StaticDom.h"
#include "SysInfoUnt.h"

#include <QHash>

namespace {

constexpr int BankId = 1;

// For these operations inScope goes by the user's Scope; for the others it returns the caller's
// default.
bool isOperation24(int Op) { return Op == 2 || Op == 4; }

} // namespace

QString AcctTypeShortName(const QString &Code)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("11"), QStringLiteral("信用卡")},         {QStringLiteral("12"), QStringLiteral("活期储蓄卡")},
        {QStringLiteral("13"), QStringLiteral("活期储蓄")},       {QStringLiteral("14"), QStringLiteral("活期储蓄一折通")},
        {QStringLiteral("21"), QStringLiteral("定期储蓄")},       {QStringLiteral("22"), QStringLiteral("定期储蓄一折通")},
        {QStringLiteral("31"), QStringLiteral("零存整取")},       {QStringLiteral("92"), QStringLiteral("整存整取")},
        {QStringLiteral("41"), QStringLiteral("结算")},           {QStringLiteral("51"), QStringLiteral("对公存款")},
        {QStringLiteral("52"), QStringLiteral("对公贷款")},       {QStringLiteral("61"), QStringLiteral("公积金")},
        {QStringLiteral("91"), QStringLiteral("一卡通")},         {QStringLiteral("00"), QStringLiteral("其他")},
    };
    // An unknown code gives an empty name.
    return names.value(Code);
}

int BookKindOfType(const QString &Code)
{
    if (Code == QLatin1String("11"))
        return 3;
    if (Code == QLatin1String("12") || Code == QLatin1String("13") || Code == QLatin1String("14"))
        return 2;
    if (Code == QLatin1String("21") || Code == QLatin1String("22") || Code == QLatin1String("31") || Code == QLatin1String("92"))
        return 5;
    // Codes without a kind of their own, such as "41" or "91", and unknown ones give 0.
    return 0;
}

// Maps the bank's wording to a type code by the first word that matches, so the order of the tests
// decides. "活期一卡通" gives "91" and not "13", because 一卡通 is tested before 活期; the "91" in turn
// makes UpdateAccount ask for sub-accounts.
QString TypeCodeOfSaveType(const QString &SaveType)
{
    if (SaveType.contains(QStringLiteral("信用卡")) || SaveType.contains(QStringLiteral("贷记卡")))
        return QStringLiteral("11");
    if (SaveType.contains(QStringLiteral("定期")))
        return QStringLiteral("21");
    if (SaveType.contains(QStringLiteral("一卡通")))
        return QStringLiteral("91");
    if (SaveType.contains(QStringLiteral("整存整取")))
        return QStringLiteral("92");
    if (SaveType.contains(QStringLiteral("零存整取")))
        return QStringLiteral("31");
    if (SaveType.contains(QStringLiteral("活期")))
        return QStringLiteral("13");
    return QStringLiteral("00");
}

// --- TTransInfo ---------------------------------------------------------------------------------------

quint8 TTransInfo::TransKind(const QString &Text, int Direction)
{
    // Opening and closing words win over the direction: a row with 开户 is kind 0 even when money
    // came in.
    for (const char16_t *word : {u"开户", u"销户", u"开卡", u"销卡"})
        if (Text.contains(QString::fromUtf16(word)))
            return 0;
    return Direction != 0 ? 1 : 2;
}

Currency TTransInfo::BalanceBefore() const
{
    // Undoes the transaction: with 500 after it and an amount of 200, the balance before was 300
    // for money in and 700 for money out.
    return Direction == 1 ? BalanceAfter - Amount : BalanceAfter + Amount;
}

// --- TAcctInfo ----------------------------------------------------------------------------------------

TAcctInfo::TAcctInfo(TUserInfo *AOwner) : OpenDate(jetdate::today()), Owner(AOwner) {}

// Cuts at whichever separator comes first. "6227-01_美元" gives "6227-01", and "6227" with Dash; a
// number without separators is returned whole.
QString TAcctInfo::BankNumber(bool Dash) const
{
    qsizetype cut = AcctNo.indexOf(QLatin1Char('_'));
    if (Dash) {
        const qsizetype dash = AcctNo.indexOf(QLatin1Char('-'));
        if (dash >= 0 && (cut < 0 || dash < cut))
            cut = dash;
    }
    return cut < 0 ? AcctNo : AcctNo.left(cut);
}

TTransInfo *TAcctInfo::AddTrans()
{
    Trans.push_back(std::make_unique<TTransInfo>());
    Trans.back()->Owner = this;
    // The vector owns the object through a unique_ptr, so this pointer stays valid when more rows
    // are added.
    return Trans.back().get();
}

// Types "14", "22" and "91" hold sub-accounts, which are queried here and, with Recurse, updated
// in turn. The other types are leaves and return true whether or not a balance could be read. An
// exception from a leaf query passes to the caller, while one raised under a holder is caught
// below.
bool TAcctInfo::UpdateAccount(bool Recurse)
{
    ICCBGetData *bank = Owner ? Owner->Bank : nullptr;
    if (!bank)
        return false;
    if (TypeCode != QLatin1String("14") && TypeCode != QLatin1String("22") && TypeCode != QLatin1String("91")) {
        // A leaf sub-account asks the bank for nothing here.
        if (IsSubAccount)
            return true;
        if (TypeCode == QLatin1String("11")) {
            if (!Owner->Stopped())
                bank->QueryCardBalance(this, Owner);
        } else
            UpdateBalance();
        return true;
    }
    try {
        const bool result = bank->QuerySubAccounts(this, Owner);
        if (Recurse)
            for (const auto &sub : SubAccounts) {
                if (Owner->Stopped() || !Owner->Pause(plugpace::Pacing().RequestPause))
                    break;
                sub->UpdateAccount(Recurse);
            }
        return result;
    } catch (const std::exception &e) {
        pluglog::LogErr(QStringLiteral("sub-accounts: ") + QString::fromStdString(e.what()));
        // A page the bank refused ends the account walk, said with where and why.
        if (const auto *ccb = dynamic_cast<const ECcbError *>(&e); ccb && !Owner->SessionEnded)
            Owner->NoteEnd(Owner->Asking, QString(ccb->Message()).replace(QLatin1Char('\r'), QLatin1Char(' ')).simplified());
        return false;
    }
}

bool TAcctInfo::UpdateBalance()
{
    if (!Owner || Owner->Stopped() || !NeedGetBala() || !Owner->Bank)
        return false;
    return Owner->Bank->QueryBalance(this, Owner);
}

namespace {

// Start is the answer for operations other than 2 and 4. For those two it is dropped: an account
// takes part when the form lists it under this user's number or when it is the login account, and
// without a form none does.
bool inScope(const TAcctInfo &A, bool Start)
{
    bool answer = Start;
    const TUserInfo *user = A.Owner;
    if (user && isOperation24(user->Operation)) {
        answer = false;
        if (user->Scope.HasForm) {
            for (const auto &[client, acct] : user->Scope.Entries)
                if (client == user->UserNo && acct == A.AcctNo)
                    answer = true;
            if (user->Scope.LoginAcctNo == A.AcctNo)
                answer = true;
        }
    }
    return answer;
}

} // namespace

bool TAcctInfo::NeedGetBala() const
{
    // Outside operations 2 and 4 balances are wanted for all accounts, whereas NeedGetTrans starts
    // from false and wants no transactions.
    const bool answer = inScope(*this, true);
    pluglog::Log(QStringLiteral("NeedGetBala(%1) return : %2").arg(pluglog::MaskNumber(AcctNo)).arg(answer ? 1 : 0));
    return answer;
}

bool TAcctInfo::NeedGetTrans() const
{
    const bool answer = inScope(*this, false);
    pluglog::Log(QStringLiteral("NeedGetTrans(%1) return : %2").arg(pluglog::MaskNumber(AcctNo)).arg(answer ? 1 : 0));
    return answer;
}

const TSysAccountInfo *TAcctInfo::FindSysAccount(const TSysInfoParse *Parse, int InstID) const
{
    return Parse ? Parse->FindAccount(AcctNo, InstID, false) : nullptr;
}

bool TAcctInfo::FillResultAcct(TResultAcctInfo &) const
{
    throw std::runtime_error("not implemented!!");
}

// --- TBankInfo ----------------------------------------------------------------------------------------

TAcctInfo *TBankInfo::AddAccount()
{
    Accounts.push_back(std::make_unique<TAcctInfo>(Owner));
    return Accounts.back().get();
}

// Rereads the entry from the start. The old accounts are destroyed, so pointers to them must not
// be kept across this call. Owner->Bank is used unchecked; FetchAccounts tests it before coming
// here.
bool TBankInfo::RefreshBank(bool Recurse)
{
    Accounts.clear();
    bool result = Owner->Bank->QueryAcctList(this, Owner);
    if (Recurse) {
        // The loop runs over a copy of the pointers: an account added to Accounts during a query
        // would invalidate iterators into the vector, but not the accounts themselves.
        std::vector<TAcctInfo *> present;
        for (const auto &a : Accounts)
            present.push_back(a.get());
        for (TAcctInfo *a : present) {
            // A stop leaves without asking for the cards and returns the result of the account
            // list.
            if (Owner->Stopped() || !Owner->Pause(plugpace::Pacing().AccountPause))
                return result;
            a->UpdateAccount(Recurse);
        }
    }
    return FetchCards(true);
}

// Asks for the card list and then, with Recurse, for the balance of each account of type "11" in
// this entry. A failed list skips the balances.
bool TBankInfo::FetchCards(bool Recurse)
{
    const bool result = Owner->Bank->QueryCardList(this, Owner);
    if (!result || !Recurse)
        return result;
    std::vector<TAcctInfo *> present;
    for (const auto &a : Accounts)
        present.push_back(a.get());
    for (TAcctInfo *a : present) {
        if (Owner->Stopped() || !Owner->Pause(plugpace::Pacing().AccountPause))
            break;
        if (a->TypeCode == QLatin1String("11"))
            a->UpdateAccount(Recurse);
    }
    return result;
}

// --- TBankList ----------------------------------------------------------------------------------------

namespace {

void collect(const std::vector<std::unique_ptr<TAcctInfo>> &List, std::vector<TAcctInfo *> &Out)
{
    for (const auto &a : List) {
        // A "91" account is left out itself, but its sub-accounts are still collected: one with
        // two leaves adds two entries.
        if (a->TypeCode != QLatin1String("91"))
            Out.push_back(a.get());
        collect(a->SubAccounts, Out);
    }
}

} // namespace

std::vector<TAcctInfo *> TBankList::Flat() const
{
    std::vector<TAcctInfo *> out;
    for (const auto &b : Items)
        collect(b->Accounts, out);
    return out;
}

int TBankList::Count() const { return int(Flat().size()); }

INetBankAccount *TBankList::Item(int I) const
{
    // The list is built anew on each call, so an index holds just as long as no account is added
    // or removed. A loop over many accounts is cheaper on one result of Flat.
    const auto all = Flat();
    return I >= 0 && I < int(all.size()) ? all[size_t(I)] : nullptr;
}

// --- TUserInfo ----------------------------------------------------------------------------------------

bool TUserInfo::Logon(const QString &AUserNo, const QString &APassword, const QString &VerifyCode)
{
    return Bank && Bank->Logon(AUserNo, APassword, VerifyCode, this);
}

TBankInfo *TUserInfo::AddBank()
{
    Banks.Items.push_back(std::make_unique<TBankInfo>(this));
    return Banks.Items.back().get();
}

void TUserInfo::Progress(const QString &Text) const
{
    if (OnProgress)
        OnProgress(Text);
}

bool TUserInfo::Pause(int Ms) const
{
    if (Stopped())
        return false;
    // Stopped is asked again after the wait, since the session or the run may have ended while it
    // ran. Without a Wait function the call returns true at once.
    return Wait ? Wait(Ms) && !Stopped() : true;
}

// Returns true for each message that reports the end, but keeps the text of the first.
bool TUserInfo::NoteSessionEnd(const QString &Message)
{
    if (!ccbcheck::SaysSessionEnded(Message))
        return false;
    if (!SessionEnded) {
        SessionEnded = true;
        // The bank may say it with a whole page: the box quotes what the page says, not its markup.
        QString text;
        // The lambda writes to a local by reference, and text is read on the next line, so the
        // call has to be finished when it returns.
        plugread::OffLoop([&text, &Message] { text = TStaticDom::TextOf(Message); });
        SessionMessage = text.left(MaxSessionMessage);
        pluglog::Log(QStringLiteral("the bank ended the session"));
    }
    return true;
}

void TUserInfo::NoteEnd(const QString &Where, const QString &Why)
{
    // The first reason stands; later ones mostly follow from it.
    if (Ended())
        return;
    // Ended tests EndedAt for being empty, so an unknown place needs a text too, or the loops
    // would go on.
    EndedAt = Where.isEmpty() ? QStringLiteral("网银请求") : Where;
    EndedWhy = Why;
    pluglog::LogErr(QStringLiteral("the run's requests end: ") + pluglog::MaskFigures(EndedAt + QLatin1Char(' ') + Why));
}

// Entries must have been added with AddBank beforehand. A walk cut short by a stop still returns
// true, so callers tell it from a complete one by Stopped; false means no bank or an exception.
bool TUserInfo::FetchAccounts()
{
    if (!Bank)
        return false;
    try {
        Progress(QStringLiteral("取得账户列表"));
        for (const auto &b : Banks.Items) {
            if (Stopped() || !Pause(plugpace::Pacing().RequestPause))
                break;
            b->RefreshBank(true);
        }
        return true;
    } catch (const std::exception &e) {
        // What was collected stays; the walk ends here, and the user hears where and why.
        const auto *ccb = dynamic_cast<const ECcbError *>(&e);
        // The bank's own error carries its message as a QString; other exceptions have just
        // what().
        const QString why = ccb ? ccb->Message() : QString::fromStdString(e.what());
        pluglog::LogErr(QStringLiteral("account walk: ") + why);
        if (!SessionEnded)
            NoteEnd(Asking, QString(why).replace(QLatin1Char('\r'), QLatin1Char(' ')).simplified());
        return false;
    }
}

QString TUserInfo::LinkedAcctName(const QString &AcctNo) const
{
    // Without the book's data, or without a matching node in it, the name is empty and ShownName
    // falls back to the account number.
    if (!Parse)
        return {};
    const TXmlNode *node = Parse->FindAcctNode(AcctNo, UserNo, BankId, false);
    return node ? node->AttrText(QStringLiteral("Name")) : QString();
}
