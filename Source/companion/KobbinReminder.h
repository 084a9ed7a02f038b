#pragma once
// The companion's reminder checks on the open book: the kinds of the book's reminder settings that
// are due today. Account balances (kind 1) and credit-card overdrafts (kind 2) are checked here, on
// the sum of all of an account's statement lines; security and fund prices (3, 4), birthdays (10)
// and account end dates (12, 15) are the finance model's checks (TReminder). Kinds 1 to 4 are
// checked only while switched on in the book.
//
// The list is built again on every call. A failing query yields no entry.
#include "Reminder.h"

class TDBConnect;

class TKobbinReminder
{
public:
    // Connection: the book's connection (the companion's).
    explicit TKobbinReminder(TDBConnect *Connection) : m_connection(Connection) {}

    // CollectReminds on the engine's own list.
    TRemindList &GetReminds();
    // List emptied, then the checks in order: balances, credit cards, securities, funds, birthdays,
    // end dates.
    void CollectReminds(TRemindList &List);

    // Due when the balance is below the minimum, or above a maximum that is not 0.
    void CheckBalances(TRemindList &List);
    // A card in debt: one entry when the debt is beyond the reminder point, one more when it is beyond
    // the card's limit.
    void CheckCreditCards(TRemindList &List);

    // The day the checks take as today; 0 the clock's.
    TDateTime FixedToday = 0;
    TRemindList Reminds;

private:
    TDBConnect *m_connection;
};
