#pragma once
// The three lists of the companion's windows, each item the row's name with its ID as key: the
// money accounts an entry may book to, the expense categories and the persons (institutions left
// out). Bound SQL on the book's connection; nothing happens for a missing list or a closed book.
class TDBConnect;
class TLsStrings;

// Cash, current, credit-card and cheque accounts that are not written off, hidden or finished. A
// book without any first gets the cash account "我的现金账" in currency 1.
void GetAccounts(TDBConnect *Connection, TLsStrings *List);
// Categories of type 2 (expense), parents and children alike.
void GetExpenseCategories(TDBConnect *Connection, TLsStrings *List);
// Persons other than institutions (type 2).
void GetPersons(TDBConnect *Connection, TLsStrings *List);

// Whether the book still has the usable money account ID, and the expense category ID.
bool IsUsableAccount(TDBConnect *Connection, int ID);
bool IsExpenseCategory(TDBConnect *Connection, int ID);
