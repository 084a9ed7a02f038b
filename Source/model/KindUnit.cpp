/*
 * Runs a transaction's steps between the start and the commit of a save unit, and puts the
 * object's ID and Loaded back when they do not end in a commit. It also looks up an account's
 * currency.
 */
#include "KindUnit.h"

#include "AcctObjBalance.h"
#include "StdAcct.h"
#include "tvUtils.h"

bool RunKindUnit(TStdTransaction &T, const std::function<bool()> &Steps, const QString &Where)
{
    const int oldID = T.ID;
    const bool oldLoaded = T.Loaded;
    // Kept outside the try, so that the failure path can tell whether Steps may have run.
    bool started = false;
    bool ok = false;
    try {
        TSaveUnit unit(T.Query);
        started = unit.Started();
        if (started) {
            ok = Steps();
            ok = ok && unit.Commit();
        }
    } catch (const std::exception &e) {
        LogEntityError(e, Where);
        ok = false;
    }
    if (!ok) {
        T.ID = oldID;
        T.Loaded = oldLoaded;
        // The transaction's stored part moves the cache as soon as it is stored inside the unit.
        if (started && TextEquals(T.StatementTable, QStringLiteral("TBStatement")))
            ReloadAcctObjBalance();
    }
    return ok;
}

int KindAcctCurr(int AcctID) { return AcctID == 0 ? 0 : TStdAcct::GetAcctCurrType(AcctID); }
