#pragma once
// The fill routines of the drop-downs and lists of accounts, categories, persons, currencies,
// securities, bonds, funds, household goods and transaction kinds, and the small lookups their
// callers use beside them.
//
// Most routines set the filter of one dictionary of the open book (DicTable.h) and copy the entries
// that pass into the target. A "remembering" drop-down fill also stores a copy of that filter in the
// drop-down (DicFilter, with Tag as its on/off state), so that the drop-down refilled later through
// FillDropDownFromDic (after the user added an item, say) shows the same selection. Drop-downs get
// the raw entry texts (colour tag and second column included); string lists get the display form
// ("name | second column") with the ID as each item's key.
//
// Without an open book (DicTables nullptr) the dictionary fills leave their target as it was and the
// dictionary lookups give empty texts. User interface thread only.
#include "DicTable.h"
#include "LsDropDownList.h"

#include "JetDate.h"

#include <QString>
#include <QtGlobal>

// PersonKinds: bit flags of the person kinds to list.
inline constexpr quint8 PersonKindFamily = 1;      // family members (type 0)
inline constexpr quint8 PersonKindContact = 2;     // contacts (type 1)
inline constexpr quint8 PersonKindInstitution = 4; // institutions (type 2)

// Security classes (the kinds of the security drop-downs): 1 the Shanghai and Shenzhen markets,
// 2 Shanghai B shares, 3 Shenzhen B shares, 4 Hong Kong H shares, 5 NASDAQ shares, 6 other shares
// (chosen by currency).

// Accounts that are not finished, hidden or written off. With kinds (AcctTypes not empty):
// CAcctFilter 1 only accounts without a capital account, 0 only those with one, 3 any; CurrTypes an
// include list of currency IDs (",1,2,") or empty for any. Without kinds every kind and currency,
// whatever CAcctFilter and CurrTypes say. IncludeID above 0 adds that account under its bare name
// even when the filter drops it (the account of a transaction being edited); -1 for none. Reserved
// is not used. The drop-down remembers the filter.
void FillAcctDropDown(TKindSet AcctTypes, int Reserved, TLsDropDownList *DropDown, int CAcctFilter,
                      const QString &CurrTypes, int IncludeID);
void FillAcctStrings(TKindSet AcctTypes, int Reserved, TLsStrings *Strings, int CAcctFilter, const QString &CurrTypes,
                     int IncludeID);

// Income and expense categories in the dictionary's order (expense first, each top category
// followed by its children), hidden ones only with IncludeHidden. Not remembered.
void FillCategoryDropDown(TLsDropDownList *DropDown, bool IncludeHidden);
void FillCategoryTreeDropDown(TLsTreeCloumDropDownList *TreeDropDown, bool IncludeHidden);
// The visible categories that are not the system's own (IDs from 100).
void FillUserCategoryDropDown(TLsDropDownList *DropDown);

// Persons of the kinds in PersonKinds; 0 lists every person (and the drop-down keeps the filter it
// remembered). The drop-down remembers a filter of kinds.
void FillPersonDropDown(quint8 PersonKinds, TLsDropDownList *DropDown);
void FillPersonTreeDropDown(quint8 PersonKinds, TLsTreeCloumDropDownList *TreeDropDown);
void FillPersonStrings(quint8 PersonKinds, TLsStrings *Strings);

// Currencies: all of them, remembered.
void FillCurrencyDropDown(TLsDropDownList *DropDown);
void FillCurrencyStrings(TLsStrings *Strings);

// Securities of a class (class 6: those of currency CurrType). The drop-down with a class below 1
// is emptied and forgets its filter; the list then gives the securities of class 0.
void FillSecuritiesDropDown(int SecuClass, TLsDropDownList *DropDown, int CurrType);
void FillSecuritiesStrings(int SecuClass, TLsStrings *Strings, int CurrType);
void FillAllSecuritiesDropDown(TLsDropDownList *DropDown);
// Open funds and treasury bonds of a currency; the "All" drop-downs list every one (remembered).
void FillFundDropDown(int CurrType, TLsDropDownList *DropDown);
void FillFundStrings(int CurrType, TLsStrings *Strings);
void FillAllFundDropDown(TLsDropDownList *DropDown);
void FillDebtObjDropDown(int CurrType, TLsDropDownList *DropDown);
void FillDebtObjStrings(int CurrType, TLsStrings *Strings);
void FillAllDebtObjDropDown(TLsDropDownList *DropDown);

// The same, keeping only the objects that account AcctID holds (and KeepID, the one already chosen).
void FillHeldSecuritiesDropDown(int SecuClass, int KeepID, int AcctID, TLsDropDownList *DropDown, int CurrType);
void FillHeldSecuritiesStrings(int SecuClass, TLsStrings *Strings, int KeepID, int AcctID, int CurrType);
void FillHeldFundDropDown(int CurrType, int KeepID, TLsDropDownList *DropDown, int AcctID);
void FillHeldFundStrings(int CurrType, int KeepID, TLsStrings *Strings, int AcctID);
void FillHeldDebtObjDropDown(int CurrType, int KeepID, TLsDropDownList *DropDown, int AcctID);
void FillHeldDebtObjStrings(int CurrType, int KeepID, TLsStrings *Strings, int AcctID);

// Household goods of a goods type; a type below 2 lists all goods. Not remembered.
void FillPracObjDropDown(TLsDropDownList *DropDown, int PracType);
void FillPracObjStrings(TLsStrings *Strings, int PracType);
// Goods types, with "<所有物品>" (ID 0) first when the book has any type.
void FillPracTypeDropDown(TLsDropDownList *DropDown);
void FillPracTypeStrings(TLsStrings *Strings);

// Transaction kinds from the book. FillTransTypeStrings clears List and leaves out the kinds that
// only move holdings (11, 12, 15, 20, 21, 27, 28, 41, 44, 45, 49, 50, 51); FillNonIncExpTransTypes
// appends every kind but income and expense.
void FillTransTypeStrings(TLsStrings *List);
void FillNonIncExpTransTypes(TLsStrings *List);

// Drops, from the last item to the first, every item that account AcctID holds none of (no cached
// quantity, or 0), except KeepID.
void RemoveUnheldObjects(TLsStrings *Strings, int KeepID, int AcctID);
// After a fill that included hidden categories: drops the hidden ones except CurrentID and, when
// CurrentID is a child, its parent.
void RemoveHiddenCategories(TLsDropDownList *DropDown, int CurrentID);
void RemoveHiddenCategoriesTree(TLsTreeCloumDropDownList *TreeDropDown, int CurrentID);
// Empties the items and forgets the remembered filter (Tag 0).
void ClearDropDownList(TLsDropDownList *DropDown);

// The currency's name before its abbreviation; empty when unknown.
QString GetCurrencyName(int CurrID);
// The account's currency ID as text (hidden accounts too); empty when unknown.
QString GetAcctCurrType(int AcctID);
// The first transaction's date, 1900-01-01 when there is none; the last one's, today when none.
TDateTime GetFirstTransDate();
TDateTime GetLastTransDate();
// The money (in currency units) that the account has paid into subscriptions and orders whose
// completing transaction has not come yet; 0 on any failure.
double GetPendingOrderBuySum(int AcctID);
// No area supports fetching social-insurance data online: always false.
bool IsOnlineInsureArea(const QString &Area);
