/*
 * Collects the due reminders of the open book into one list. CollectReminds empties the list and
 * lets each check append to it: the two balance checks query the book here, the others run in a
 * TReminder model that is given the same day. The balance checks read their limit rows first, then
 * look up each account and its balance. Each of them catches its own database errors, so a failure
 * in one does not keep the next from running.
 */
#include "KobbinReminder.h"

#include "DBAccess.h"
#include "ErrProcess.h"

#include "JetConnection.h"

namespace {

// Null without a connection or while it is closed; the checks then end without touching the list.
jet::Connection *reminderJetOf(TDBConnect *Connection)
{
    return Connection && Connection->IsConnected() ? Connection->GetConnection() : nullptr;
}

// A NULL column counts as zero. That covers the sum of an account without statement lines and the
// limit of a card without a row in TBCreditCardAcct.
Currency moneyOf(const jet::Statement &St, int Column)
{
    return St.columnIsNull(Column) ? Currency() : Currency::fromDouble(St.columnDouble(Column));
}

struct Limit
{
    int ID = 0;
    int ObjectID = 0;
    Currency Min;
    Currency Max;
};

// The limit rows of one reminder kind.
QList<Limit> limitsOf(jet::Connection *C, int Kind)
{
    QList<Limit> rows;
    jet::Statement st =
        C->prepare(QStringLiteral("SELECT ID, ObjectID, MinValue, MaxValue FROM TBRemindSetting WHERE RemindType=?1 ORDER BY ID"));
    st.bindInt(1, Kind);
    while (st.step())
        rows.append({int(st.columnInt(0)), int(st.columnInt(1)), moneyOf(st, 2), moneyOf(st, 3)});
    return rows;
}

// The account's balance over all its statement lines, whatever their date.
Currency balanceOf(jet::Connection *C, int AcctID)
{
    jet::Statement st = C->prepare(QStringLiteral("SELECT sum(Amount) AS Bala FROM TBStatement WHERE AcctID=?1"));
    st.bindInt(1, AcctID);
    return st.step() ? moneyOf(st, 0) : Currency();
}

} // namespace

TRemindList &TKobbinReminder::GetReminds()
{
    CollectReminds(Reminds);
    return Reminds;
}

void TKobbinReminder::CollectReminds(TRemindList &List)
{
    // Cleared before the connection is tested, so that a closed book leaves an empty list and not
    // the entries of the call before.
    TReminder::ClearReminds(List);
    if (!reminderJetOf(m_connection))
        return;
    CheckBalances(List);
    CheckCreditCards(List);
    TReminder model;
    model.FixedToday = FixedToday;
    model.CheckSecurities(List);
    model.CheckFunds(List);
    model.CheckBirthdays(List);
    model.CheckMaturities(List);
}

void TKobbinReminder::CheckBalances(TRemindList &List)
{
    jet::Connection *c = reminderJetOf(m_connection);
    if (!c || !TReminder().IsKindOn(1))
        return;
    try {
        for (const Limit &limit : limitsOf(c, 1)) {
            jet::Statement acct = c->prepare(QStringLiteral("SELECT Name FROM TBStdAcct WHERE ID=?1"));
            acct.bindInt(1, limit.ObjectID);
            if (!acct.step())
                continue; // the account is gone
            const QString name = acct.columnText(0);
            // Drops the account lookup before the next query runs; the name had to be read out
            // first.
            acct = jet::Statement();
            const Currency balance = balanceOf(c, limit.ObjectID);
            // Both bounds are still allowed values: with a minimum of 100 and a maximum of 500,
            // balances of 100 and 500 are not due, 99.99 and 500.01 are. With both at 0, just a
            // negative balance is due.
            if (!(limit.Min > balance || (!limit.Max.isZero() && balance > limit.Max)))
                continue;
            RRemind r;
            r.ID = limit.ID;
            r.RemindType = 1;
            r.ObjectID = limit.ObjectID;
            r.MinValue = limit.Min;
            r.MaxValue = limit.Max;
            r.CurrentValue = balance;
            r.ObjName = name;
            List.push_back(r);
        }
    } catch (const jet::EOleException &e) {
        // The catch stands outside the loop: an error ends this check, but entries appended before
        // it stay in the list.
        TErrProcess::WriteExceptionLog(e.message(), e.className(), QStringLiteral("CheckBalances"));
    }
}

void TKobbinReminder::CheckCreditCards(TRemindList &List)
{
    jet::Connection *c = reminderJetOf(m_connection);
    if (!c || !TReminder().IsKindOn(2))
        return;
    try {
        for (const Limit &limit : limitsOf(c, 2)) {
            // The left join keeps a card that has no row in TBCreditCardAcct; an account of
            // another type gives no row and is skipped.
            jet::Statement card = c->prepare(QStringLiteral(
                "SELECT a.ID, a.Name, b.Limited FROM TBStdAcct AS a LEFT JOIN TBCreditCardAcct AS b ON a.ID=b.AcctID "
                "WHERE a.ID=?1 AND a.AcctType=3"));
            card.bindInt(1, limit.ObjectID);
            if (!card.step())
                continue;
            const QString name = card.columnText(1);
            const Currency cardLimit = moneyOf(card, 2);
            card = jet::Statement();
            const Currency balance = balanceOf(c, limit.ObjectID);
            if (balance >= Currency())
                continue;
            RRemind r;
            r.ID = limit.ID;
            r.RemindType = 2;
            r.ObjectID = limit.ObjectID;
            r.MinValue = limit.Min;
            r.MaxValue = limit.Max; // the reminder point
            r.CurrentValue = -balance; // the debt
            r.ObjName = name;
            // The same record may go in twice: with a reminder point of 800 and a card limit of
            // 1000, a debt of 900 gives one entry and a debt of 1200 two equal ones.
            if (r.CurrentValue > limit.Max)
                List.push_back(r);
            if (r.CurrentValue > cardLimit)
                List.push_back(r);
        }
    } catch (const jet::EOleException &e) {
        TErrProcess::WriteExceptionLog(e.message(), e.className(), QStringLiteral("CheckCreditCards"));
    }
}
