#include "NewAcctUnit.h"

#include "AcctObjBalance.h"
#include "BalaAdjust.h"
#include "DecimalRound.h"
#include "ExchangeBusy.h"
#include "GlobalVar.h"
#include "Transfer.h"
#include "tvUtils.h"

#include <optional>

namespace {

void tellNavBar()
{
    if (ExchangeBusy || !RefreshNavBar)
        return;
    win::WindowMessage message;
    message.msg = UM_REFRESHNAVBAR;
    RefreshNavBar->Dispatch(message);
}

} // namespace

bool RunNewAcctUnit(TStdAcct &Acct, const std::function<bool()> &Then, const QString &Where)
{
    const int oldID = Acct.ID;
    const bool oldLoaded = Acct.Loaded;
    std::optional<TAcctDetail> password; // the kept password of an account stored before
    if (oldID > 0) {
        password.emplace();
        password->RecallPassword(oldID);
    }
    bool accountStored = false;
    bool stored = false;
    {
        // The parts' own notices wait for the whole unit.
        TExchangeBusyScope quiet;
        try {
            TSaveUnit unit(Acct.Query);
            accountStored = unit.Started() && Acct.Save();
            stored = accountStored && (!Then || Then());
            stored = stored && unit.Commit();
        } catch (const std::exception &e) {
            LogEntityError(e, Where);
            stored = false;
        }
    }
    if (!stored) {
        if (oldID <= 0 && Acct.ID > 0) {
            // The account's part was stored inside the unit and told the dictionary and the
            // password store; the unit is undone, so they forget it.
            Acct.Detail->ForgetPassword(Acct.ID, false);
            if (TAcctDicLink *link = GetAcctDicLink())
                link->RemoveItem(Acct.ID);
        } else if (password) {
            if (password->Password.isEmpty())
                password->ForgetPassword(oldID);
            else
                password->StorePassword(oldID);
        }
        Acct.ID = oldID;
        Acct.Loaded = oldLoaded;
        if (accountStored)
            ReloadAcctObjBalance(); // the stored parts moved the cache as they went in
        return false;
    }
    tellNavBar();
    return true;
}

Currency OpeningAmount(double Amount) { return Currency::fromRaw(qint64(decimalround::halfEvenSteps(Amount, 4))); }

bool BookOpeningBalance(const TStdAcct &Acct, double Amount, TDateTime Date, int Person, int CapitalAcct)
{
    const Currency amount = OpeningAmount(Amount);
    if (amount == Currency())
        return true;
    const QString description = QStringLiteral("新开户[") + Acct.Name + QStringLiteral("]");
    if (CapitalAcct < 1) {
        TCashAdjust adjust;
        adjust.SetAcct(Acct.ID);
        adjust.SetDirection(1); // the amount keeps the sign typed
        adjust.SetQuantity(amount);
        adjust.SetTransDate(Date);
        adjust.ObjectID = Acct.CurrType;
        adjust.PersonID = Person;
        adjust.Description = description;
        return adjust.Save();
    }
    TCashXfer transfer;
    transfer.SetFromAcct(CapitalAcct);
    transfer.SetToAcct(Acct.ID);
    transfer.SetObject(Acct.CurrType);
    transfer.SetAmount(amount);
    transfer.SetTransDate(Date);
    transfer.PersonID = Person;
    transfer.Description = description;
    return transfer.Save();
}
