#pragma once
// The list queries behind the program's lists, grids and pick lists. Each Open operation builds one
// select and opens it on the list's query (closing what was open), so one TDicList holds one result
// at a time; the caller reads its rows, walks them or binds a view to Query->GetADOQuery(). A few
// operations fill a list themselves.
//
// Every Open operation returns whether the query opened; a select the book refuses is logged by the
// query wrapper and leaves the query closed (no rows). ID lists handed in as text (IDList, GroupIDs,
// AcctTypes) must be comma lists of integers: anything else opens nothing and is logged, so that no
// caller's text can change what a statement does.
#include "BusinessUT.h"
#include "DicTable.h"

#include "JetDate.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TLsDropDownList;
class TLsStrings;

// A text with an object that the holder of the list owns (accounts, plans).
struct TOwnedItem
{
    QString Text;
    std::unique_ptr<TtvObject> Object;
};
using TOwnedItemList = std::vector<TOwnedItem>;

// What the lists need of the finance model, which lives above the store. The model installs it
// (tests install their own).
struct TDicListModelLink
{
    // The account object of an ID (TStdAcct::CreateByID); unset or none: no object.
    std::function<std::unique_ptr<TtvObject>(int AcctID)> CreateAcct;
    // The fee type of a security (kinds 11 to 14 are warrants); unset: 0.
    std::function<int(int SecuObjID)> GetSecuKind;
    // The objects that the balance cache holds for the listed accounts, as an in-list of integers
    // ("-2,5,17,-1"); only asked with at least one account. Unset: "-1" (nothing held).
    std::function<QString(const QStringList &AcctIDs)> GetHeldObjectIDs;
    // A plan loaded by its ID, with its next date and its days of advance notice; nullptr when it
    // cannot be loaded. Unset: no plan is due.
    std::function<std::unique_ptr<TtvObject>(int ScheduleID, TDateTime &NextDate, int &AheadDays)> LoadSchedule;
};
void SetDicListModelLink(TDicListModelLink Link);
const TDicListModelLink &GetDicListModelLink();

// Deposit types (TBDepositAcct.Type).
QString GetDepositTypeName(int Type); // 0 "整存整取" ... 5 "教育储蓄"; empty otherwise
// Person types (TBPerson.Type): 0 "家庭成员", 1 "往来人员", 2 "机构"; empty otherwise.
QString GetPersonTypeName(int Type);

class TDicList : public TBaseListQ
{
public:
    // Works on Query (not owned) or on a query of its own.
    explicit TDicList(TLsQuery *Query = nullptr);

    // Accounts with every column of TBStdAcct, TypeName (the kind's name) and ChineseName (the
    // currency's name), by kind, currency and name. Filters: IDList (comma list, empty: all),
    // CurrType (above 0: that currency, own capital accounts only), AcctTypes (empty: all kinds),
    // GroupIDs (comma list of groups, "-" for accounts in no group, empty: all), finished, hidden and
    // written-off accounts. UsedOnly keeps accounts that some statement line names. With Strings,
    // every row's Name is added with its account object (the caller owns them).
    bool OpenAcctList(const QString &IDList, int CurrType, TKindSet AcctTypes, const QString &GroupIDs,
                      bool IncludeFinished, TOwnedItemList *Strings, bool UsedOnly, bool IncludeHidden,
                      bool IncludeWrittenOff);

    // The objects (TransObjID, ObjName) that account AcctID holds under category CategoryID (lines of
    // transactions whose first account it is, summed above 0), or that are KeepObjID (above 0). The
    // target is cleared first and gets the warrants (fee types 11 to 14), or for the stock fill the
    // shares and bonds of fee types 1, 4, 5 and 8. Uses a query of its own.
    void FillWarrantListBox(int AcctID, int CategoryID, TLsStrings *ListBox, int KeepObjID);
    void FillWarrantDropDown(int AcctID, int CategoryID, ::TLsDropDownList *DropDown, int KeepObjID);
    void FillStockDropDown(int AcctID, int CategoryID, ::TLsDropDownList *DropDown, int KeepObjID);

    // The rows of the category dictionary: income and expense categories with a name, their display
    // text CCName, use counts and hidden flag, in the dictionary's order.
    bool OpenCategoryDic();
    // Plans (ID, Type) of types above 1; unless IncludeEnded only those still to run, unless
    // IncludeAcctPlans only those tied to no account.
    bool OpenSchedules(bool IncludeEnded, bool IncludeAcctPlans);
    // The master list of securities (ObjType 3; SecuType 0: every type), funds (4) or treasury bonds
    // (5). Any other ObjType opens nothing and returns false; the query keeps what it had.
    bool OpenObjectMaster(int ObjType, int SecuType);
    // The objects of a type with their ObjName (code, character 4, name): 1 currencies, 2 household
    // goods, 3 securities (SecuType 1 to 8: that type only), 4 funds, 5 treasury bonds, any other
    // every object. UsedOnly keeps objects that some statement line names.
    bool OpenTransObjects(int ObjType, int SecuType, bool UsedOnly);
    // Named categories of the types in CTypes (empty: 1 to 4; Kind 1: income and expense only), with
    // pFreq, CNameStr (children indented), TypeName and HideFlag, ordered as the category tree.
    bool OpenCategoryList(TKindSet CTypes, int Kind);
    // Account groups (ID, Name, Icon of the bank details' institution); WithAllAndNone adds -1
    // "<所有账户>" and 0 "<无账户组>" (icon -1).
    bool OpenAcctGroups(bool WithAllAndNone);
    // The account kinds (ID, Name) and -1 "<所有账户>".
    bool OpenAcctTypes();
    // Fixed deposits: every column of TBDepositAcct, the account's HideFlag, writeoff, Name,
    // AcctType, finished and CurrType, ChineseName, TypeName and TermStr (months + "月"). GroupIDs as
    // for OpenAcctList. DepositTypes (empty: all) keeps the deposits of those types.
    bool OpenDepositAccts(TKindSet DepositTypes, const QString &GroupIDs, bool IncludeFinished, bool IncludeHidden,
                          bool IncludeWrittenOff);
    // Adds the insurance types (text, code) of one group: Kind 1 life and health, 2 property,
    // 3 investment-linked, 4 social insurance, 0 all four; any other Kind adds nothing. Not cleared.
    static void FillInsureTypes(TLsStrings *Strings, unsigned Kind);
    // Securities of one class (Bondtype, TransObjID, BondId, ObjName, currtype): 1 the exchange
    // shares, bonds and funds (types 1 to 6), 2 type 8, 3 type 7, 4 type 9, 5 type 10, 6 type 11,
    // anything else type 0 (indexes).
    bool OpenBondList(int BondKind);
    // Diary entries (ID, content, Begindate).
    bool OpenDiary();
    // Clears List and adds the plans still to run whose next date is not after today plus their
    // advance days, each with the text "2"; the caller owns them.
    void LoadDueSchedules(TOwnedItemList &List);
    // Every named category of the types 1 to 4 with the twelve monthly sums of budget BudgetID (BID
    // the line's ID), or zeros (BID 0) when the budget has no line for it.
    bool OpenBudgetItems(int BudgetID);
    bool OpenBudgets();
    // Persons of the kinds in PersonKinds (empty: all) with sexname, typename and TheIcon (the icon
    // for institutions, -1 for the others), by type.
    bool OpenPersons(TKindSet PersonKinds);
    // Goods types (ID, name) and 0 "<所有物品>" when there is any.
    bool OpenPracTypes();
    // 0 "证券指数" ... 11 "其它股票"; any other value "未知股票".
    static QString GetStockTypeName(int Type);
    // The closing prices of a security, the net values of a fund (shared public database), by date.
    bool OpenSecuPriceHistory(int TransObjID);
    bool OpenFundPriceHistory(int TransObjID);
    // User categories (ID 100 and above, typed) under FatherID, without ExceptID.
    bool OpenSubCategories(int FatherID, int ExceptID);
    // The securities that the balance cache holds for the securities accounts that are not written
    // off.
    bool OpenHeldSecurities();
    // The stored exchange rates between two currencies, with both names and the pair "USD/RMB".
    bool OpenExchangeRates();
    // Funds (securities) with their net value (price) of Date; unless AllFunds (AllSecurities) only
    // those held by the fund (securities) accounts that are not written off.
    bool OpenFundPrices(bool AllFunds, TDateTime Date);
    bool OpenSecuPrices(bool AllSecurities, TDateTime Date);
    // Accounts kept online, not written off: all kinds but insurance, and insurance with its
    // social-insurance details.
    bool OpenOnlineAccts();
    bool OpenOnlineInsureAccts();
    // Plans (id, Acctid, type, describe, begindate) and, with IncludeDiary, diary entries (type 1,
    // Acctid 0) by date; SearchText (when given) must occur in the plan's description or the entry.
    bool OpenSchedulesAndDiary(bool IncludeDiary, bool IncludeEnded, bool IncludeAcctPlans, const QString &SearchText);
    // The account rows of goal GoalID (-1: of every goal).
    bool OpenGoalAccts(int GoalID);
    // Usable accounts (not written off, hidden or finished) with Groupid (-1: no group) and
    // groupname, one row per membership, by group and name.
    bool OpenActiveAcctsWithGroups();
    // Usable accounts with acctname, groupid and groupname of their kind group (1 "现金" ...
    // 7 "保险"), TypeName and ChineseName.
    bool OpenAcctsByKindGroup();
    // Memberships (groupid, acctid, groupname, acctname) of the visible accounts of the kinds in
    // AcctTypes (a comma list), by group and account.
    bool OpenGroupedAcctsOfTypes(const QString &AcctTypes);
    bool OpenHiddenAccts(); // ID, Name
    // Bank wealth products, as OpenDepositAccts without TypeName.
    bool OpenMoneyProductAccts(const QString &Groups, bool ShowFinished, bool ShowHidden, bool ShowWriteOff);
    // The watch lists: securities (with SecuTypeName and ObjName "code name") and funds.
    bool OpenOptionalSecurities();
    bool OpenOptionalFunds();

private:
    bool Open(const QString &SQL);
    // Refuses (logs, closes the query) an ID list that is not a comma list of integers.
    bool Refuse(const char *Operation, const QString &List);
    void FillHeldObjects(int AcctID, int CategoryID, int KeepObjID, bool Stocks, bool Spaced,
                         const std::function<void(const QString &, int)> &Add);
    // The in-list of the objects held by the accounts of one kind (not written off).
    QString HeldObjectsOfKind(int AcctType);
};
