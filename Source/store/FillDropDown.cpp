#include "FillDropDown.h"

#include "BusinessUT.h"

#include <algorithm>
#include <initializer_list>

namespace {

QString includeList(int Member) { return QStringLiteral(",%1,").arg(Member); }

TTransObjectDicTable *objects() { return DicTables ? DicTables->GetTransObjectTable() : nullptr; }

// Stores a copy of the dictionary's filter in the drop-down, then fills it.
void rememberingFill(TDicTable *Dic, TLsDropDownList *DropDown)
{
    if (!Dic || !DropDown)
        return;
    if (DropDown->DicFilter)
        *DropDown->DicFilter = Dic->Filter;
    else
        DropDown->DicFilter = std::make_unique<TIndex>(Dic->Filter);
    DropDown->Tag = Dic->FilterOn ? 1 : 0;
    FillDropDownFromDic(Dic, DropDown);
}

// The filter of a security class: by currency for class 6, else by class.
void setSecuritiesFilter(TDicTable *Dic, int SecuClass, int CurrType)
{
    if (SecuClass == 6) {
        Dic->Filter.Code1 = includeList(CurrType);
        Dic->Filter.Code2.clear();
    } else {
        Dic->Filter.Code2 = includeList(SecuClass);
        Dic->Filter.Code1.clear();
    }
    Dic->FilterOn = true;
}

void setCurrencyFilter(TDicTable *Dic, int CurrType)
{
    Dic->Filter.Code1 = includeList(CurrType);
    Dic->FilterOn = true;
}

// One of the object lists of the open book.
using TObjectList = std::unique_ptr<TDicTable> TTransObjectDicTable::*;
TDicTable *objectList(TObjectList List)
{
    TTransObjectDicTable *obj = objects();
    return obj ? (obj->*List).get() : nullptr;
}

// The objects of one currency, remembered.
void currencyDropDown(TObjectList List, int CurrType, TLsDropDownList *DropDown)
{
    TDicTable *dic = DropDown ? objectList(List) : nullptr;
    if (!dic)
        return;
    setCurrencyFilter(dic, CurrType);
    rememberingFill(dic, DropDown);
}

void currencyStrings(TObjectList List, int CurrType, TLsStrings *Strings)
{
    TDicTable *dic = Strings ? objectList(List) : nullptr;
    if (!dic)
        return;
    setCurrencyFilter(dic, CurrType);
    FillStringsFromDic(dic, Strings);
}

// Every object of the list, remembered (with the filter off).
void allDropDown(TObjectList List, TLsDropDownList *DropDown)
{
    TDicTable *dic = DropDown ? objectList(List) : nullptr;
    if (!dic)
        return;
    dic->FilterOn = false;
    rememberingFill(dic, DropDown);
}

void setPracObjFilter(TDicTable *Dic, int PracType)
{
    if (PracType < 2) {
        Dic->FilterOn = false;
    } else {
        Dic->Filter.Code1 = includeList(PracType);
        Dic->FilterOn = true;
    }
}

TAcctDicTable *setAcctFilter(TKindSet AcctTypes, int CAcctFilter, const QString &CurrTypes)
{
    if (!DicTables)
        return nullptr;
    TAcctDicTable *dic = DicTables->GetAcctTable();
    if (AcctTypes != 0) {
        dic->Filter.Kinds = AcctTypes;
        dic->Filter.Flag1 = CAcctFilter;
        dic->Filter.Code1 = CurrTypes;
    } else {
        dic->Filter.Kinds = 0;
        dic->Filter.Flag1 = 3;
        dic->Filter.Code1.clear();
    }
    dic->Filter.Flag2 = 0; // not finished
    dic->FilterOn = true;
    return dic;
}

// The person dictionary with the filter of PersonKinds (0: every person).
TPersonDicTable *setPersonFilter(quint8 PersonKinds)
{
    if (!DicTables)
        return nullptr;
    TPersonDicTable *dic = DicTables->GetPersonTable();
    if (PersonKinds != 0) {
        QString kinds = QStringLiteral(",");
        if (PersonKinds & PersonKindFamily)
            kinds += QStringLiteral("0,");
        if (PersonKinds & PersonKindContact)
            kinds += QStringLiteral("1,");
        if (PersonKinds & PersonKindInstitution)
            kinds += QStringLiteral("2,");
        dic->Filter.Code2 = kinds;
        dic->FilterOn = true;
    } else {
        dic->FilterOn = false;
    }
    return dic;
}

TCategoryDicTable *setCategoryFilter(bool IncludeHidden)
{
    if (!DicTables)
        return nullptr;
    TCategoryDicTable *dic = DicTables->GetCategoryTable();
    dic->Filter.Flag1 = 3;
    if (IncludeHidden)
        dic->Filter.Code1.clear();
    else
        dic->Filter.Code1 = QStringLiteral(",0,");
    dic->FilterOn = true;
    return dic;
}

void removeHiddenCategories(TLsStrings *Items, int CurrentID)
{
    if (!Items || !DicTables)
        return;
    TCategoryDicTable *dic = DicTables->GetCategoryTable();
    // Children follow their parent, so walking backwards meets CurrentID before its parent.
    int parent = 0;
    TLsStringsUpdate update(Items);
    for (int i = Items->Count() - 1; i >= 0; --i) {
        const int key = Items->Objects(i);
        if (key == CurrentID) {
            const int at = dic->IndexOfID(CurrentID);
            if (at >= 0 && dic->GetItem(at).Extra)
                parent = dic->GetItem(at).Extra->FatherID;
            continue;
        }
        const int at = dic->IndexOfID(key);
        if (at < 0)
            continue;
        const ADicRec &rec = dic->GetItem(at);
        if (rec.Attr.Code1 != QLatin1String("0") && rec.ID != parent)
            Items->Delete(i);
    }
}

// The rows of TBTransType, in the book's order, except the kinds in Skip.
void addTransTypes(TLsStrings *List, std::initializer_list<int> Skip)
{
    QStringList names;
    QList<int> ids;
    TLsQuery query;
    try {
        if (!query.OpenSQL(QStringLiteral("select * from TBTransType")))
            return;
        for (; !query.Eof(); query.Next()) {
            const int id = query.FieldByName(QLatin1String("id"))->AsInteger();
            if (std::find(Skip.begin(), Skip.end(), id) != Skip.end())
                continue;
            names << query.FieldByName(QLatin1String("name"))->AsString();
            ids << id;
        }
        query.Close();
    } catch (const std::exception &e) {
        query.Close();
        LogEntityError(e, QStringLiteral("FillTransTypeStrings"));
        return;
    }
    TLsStringsUpdate update(List);
    for (int i = 0; i < names.size(); ++i)
        List->Add(names.at(i), ids.at(i));
}

// The date of the book's transactions that Aggregate ("Min" or "Max") picks; 0 when there is none
// or the query fails.
TDateTime transDate(const char *Aggregate)
{
    TLsQuery query;
    try {
        if (!query.OpenSQL(
                QStringLiteral("select %1(TDate) as MDate From TBTransAction").arg(QLatin1String(Aggregate))))
            return 0;
        const TDateTime date = query.Eof() ? 0 : query.FieldByName(QLatin1String("MDate"))->AsDateTime();
        query.Close();
        return date;
    } catch (const std::exception &e) {
        query.Close();
        LogEntityError(e, QStringLiteral("GetTransDate"));
        return 0;
    }
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Accounts

void FillAcctDropDown(TKindSet AcctTypes, int /*Reserved*/, TLsDropDownList *DropDown, int CAcctFilter,
                      const QString &CurrTypes, int IncludeID)
{
    if (!DropDown)
        return;
    TAcctDicTable *dic = setAcctFilter(AcctTypes, CAcctFilter, CurrTypes);
    if (!dic)
        return;
    rememberingFill(dic, DropDown);
    DropDown->ListsAccounts = true;
    if (IncludeID > 0)
        DropDown->AddItem(dic->GetItemName(IncludeID, false), IncludeID);
}

void FillAcctStrings(TKindSet AcctTypes, int /*Reserved*/, TLsStrings *Strings, int CAcctFilter,
                     const QString &CurrTypes, int IncludeID)
{
    if (!Strings)
        return;
    TAcctDicTable *dic = setAcctFilter(AcctTypes, CAcctFilter, CurrTypes);
    if (!dic)
        return;
    FillStringsFromDic(dic, Strings);
    if (IncludeID > 0 && Strings->IndexOfObject(IncludeID) < 0)
        Strings->Add(dic->GetItemName(IncludeID, false), IncludeID);
}

// ------------------------------------------------------------------------------------------------
// Categories

void FillCategoryDropDown(TLsDropDownList *DropDown, bool IncludeHidden)
{
    if (DropDown)
        FillDropDownFromDic(setCategoryFilter(IncludeHidden), DropDown);
}

void FillCategoryTreeDropDown(TLsTreeCloumDropDownList *TreeDropDown, bool IncludeHidden)
{
    if (TreeDropDown)
        FillTreeDropDownFromDic(setCategoryFilter(IncludeHidden), TreeDropDown);
}

void FillUserCategoryDropDown(TLsDropDownList *DropDown)
{
    if (!DropDown)
        return;
    TCategoryDicTable *dic = setCategoryFilter(false);
    if (!dic)
        return;
    TLsStrings *items = DropDown->Items();
    TLsStringsUpdate update(items);
    DropDown->Clear();
    // IDs below 100 are the system's own categories.
    for (int i = 0; i < dic->GetCount(); ++i)
        if (dic->Accept(i) && dic->GetItem(i).ID >= 100)
            DropDown->AddItem(dic->GetItem(i).Name, dic->GetItem(i).ID);
}

// ------------------------------------------------------------------------------------------------
// Persons

void FillPersonDropDown(quint8 PersonKinds, TLsDropDownList *DropDown)
{
    if (!DropDown)
        return;
    TPersonDicTable *dic = setPersonFilter(PersonKinds);
    if (PersonKinds != 0)
        rememberingFill(dic, DropDown);
    else
        FillDropDownFromDic(dic, DropDown);
}

void FillPersonTreeDropDown(quint8 PersonKinds, TLsTreeCloumDropDownList *TreeDropDown)
{
    if (TreeDropDown)
        FillTreeDropDownFromDic(setPersonFilter(PersonKinds), TreeDropDown);
}

void FillPersonStrings(quint8 PersonKinds, TLsStrings *Strings)
{
    if (Strings)
        FillStringsFromDic(setPersonFilter(PersonKinds), Strings);
}

// ------------------------------------------------------------------------------------------------
// Currencies

void FillCurrencyDropDown(TLsDropDownList *DropDown)
{
    TTransObjectDicTable *obj = DropDown ? objects() : nullptr;
    if (!obj)
        return;
    obj->Currencies->FilterOn = false;
    rememberingFill(obj->Currencies.get(), DropDown);
}

void FillCurrencyStrings(TLsStrings *Strings)
{
    TTransObjectDicTable *obj = Strings ? objects() : nullptr;
    if (!obj)
        return;
    obj->Currencies->FilterOn = false;
    FillStringsFromDic(obj->Currencies.get(), Strings);
}

// ------------------------------------------------------------------------------------------------
// Securities

void FillSecuritiesDropDown(int SecuClass, TLsDropDownList *DropDown, int CurrType)
{
    if (!DropDown)
        return;
    if (SecuClass < 1) {
        ClearDropDownList(DropDown);
        return;
    }
    TTransObjectDicTable *obj = objects();
    if (!obj)
        return;
    setSecuritiesFilter(obj->Securities.get(), SecuClass, CurrType);
    rememberingFill(obj->Securities.get(), DropDown);
}

void FillSecuritiesStrings(int SecuClass, TLsStrings *Strings, int CurrType)
{
    TTransObjectDicTable *obj = Strings ? objects() : nullptr;
    if (!obj)
        return;
    setSecuritiesFilter(obj->Securities.get(), SecuClass, CurrType);
    FillStringsFromDic(obj->Securities.get(), Strings);
}

void FillAllSecuritiesDropDown(TLsDropDownList *DropDown)
{
    TTransObjectDicTable *obj = DropDown ? objects() : nullptr;
    if (!obj)
        return;
    obj->Securities->FilterOn = false;
    DropDown->Tag = 0;
    FillDropDownFromDic(obj->Securities.get(), DropDown);
}

void FillHeldSecuritiesDropDown(int SecuClass, int KeepID, int AcctID, TLsDropDownList *DropDown, int CurrType)
{
    if (!DropDown || !DicTables)
        return;
    FillSecuritiesDropDown(SecuClass, DropDown, CurrType);
    RemoveUnheldObjects(DropDown->Items(), KeepID, AcctID);
}

void FillHeldSecuritiesStrings(int SecuClass, TLsStrings *Strings, int KeepID, int AcctID, int CurrType)
{
    if (!Strings || !DicTables)
        return;
    FillSecuritiesStrings(SecuClass, Strings, CurrType);
    RemoveUnheldObjects(Strings, KeepID, AcctID);
}

// ------------------------------------------------------------------------------------------------
// Funds and treasury bonds: the same fills on two lists

void FillFundDropDown(int CurrType, TLsDropDownList *DropDown)
{
    currencyDropDown(&TTransObjectDicTable::Funds, CurrType, DropDown);
}

void FillFundStrings(int CurrType, TLsStrings *Strings)
{
    currencyStrings(&TTransObjectDicTable::Funds, CurrType, Strings);
}

void FillAllFundDropDown(TLsDropDownList *DropDown) { allDropDown(&TTransObjectDicTable::Funds, DropDown); }

void FillHeldFundDropDown(int CurrType, int KeepID, TLsDropDownList *DropDown, int AcctID)
{
    if (!DropDown || !DicTables)
        return;
    FillFundDropDown(CurrType, DropDown);
    RemoveUnheldObjects(DropDown->Items(), KeepID, AcctID);
}

void FillHeldFundStrings(int CurrType, int KeepID, TLsStrings *Strings, int AcctID)
{
    if (!Strings || !DicTables)
        return;
    FillFundStrings(CurrType, Strings);
    RemoveUnheldObjects(Strings, KeepID, AcctID);
}

void FillDebtObjDropDown(int CurrType, TLsDropDownList *DropDown)
{
    currencyDropDown(&TTransObjectDicTable::Bonds, CurrType, DropDown);
}

void FillDebtObjStrings(int CurrType, TLsStrings *Strings)
{
    currencyStrings(&TTransObjectDicTable::Bonds, CurrType, Strings);
}

void FillAllDebtObjDropDown(TLsDropDownList *DropDown) { allDropDown(&TTransObjectDicTable::Bonds, DropDown); }

void FillHeldDebtObjDropDown(int CurrType, int KeepID, TLsDropDownList *DropDown, int AcctID)
{
    if (!DropDown || !DicTables)
        return;
    FillDebtObjDropDown(CurrType, DropDown);
    RemoveUnheldObjects(DropDown->Items(), KeepID, AcctID);
}

void FillHeldDebtObjStrings(int CurrType, int KeepID, TLsStrings *Strings, int AcctID)
{
    if (!Strings || !DicTables)
        return;
    FillDebtObjStrings(CurrType, Strings);
    RemoveUnheldObjects(Strings, KeepID, AcctID);
}

// ------------------------------------------------------------------------------------------------
// Household goods

void FillPracObjDropDown(TLsDropDownList *DropDown, int PracType)
{
    TTransObjectDicTable *obj = DropDown ? objects() : nullptr;
    if (!obj)
        return;
    setPracObjFilter(obj->PracObjs.get(), PracType);
    DropDown->Tag = obj->PracObjs->FilterOn ? 1 : 0;
    FillDropDownFromDic(obj->PracObjs.get(), DropDown);
}

void FillPracObjStrings(TLsStrings *Strings, int PracType)
{
    TTransObjectDicTable *obj = Strings ? objects() : nullptr;
    if (!obj)
        return;
    setPracObjFilter(obj->PracObjs.get(), PracType);
    FillStringsFromDic(obj->PracObjs.get(), Strings);
}

void FillPracTypeDropDown(TLsDropDownList *DropDown)
{
    TTransObjectDicTable *obj = DropDown ? objects() : nullptr;
    if (!obj)
        return;
    obj->PracTypes->FilterOn = false;
    FillDropDownFromDic(obj->PracTypes.get(), DropDown);
}

void FillPracTypeStrings(TLsStrings *Strings)
{
    TTransObjectDicTable *obj = Strings ? objects() : nullptr;
    if (!obj)
        return;
    obj->PracTypes->FilterOn = false;
    FillStringsFromDic(obj->PracTypes.get(), Strings);
}

// ------------------------------------------------------------------------------------------------
// Transaction kinds

void FillTransTypeStrings(TLsStrings *List)
{
    if (!List)
        return;
    List->Clear();
    addTransTypes(List, {11, 12, 15, 20, 21, 27, 28, 41, 44, 45, 49, 50, 51});
}

void FillNonIncExpTransTypes(TLsStrings *List)
{
    if (List)
        addTransTypes(List, {1, 2});
}

// ------------------------------------------------------------------------------------------------
// Pruning

void RemoveUnheldObjects(TLsStrings *Strings, int KeepID, int AcctID)
{
    if (!Strings)
        return;
    const TDicBalanceCacheLink &cache = GetDicBalanceCacheLink();
    TLsStringsUpdate update(Strings);
    for (int i = Strings->Count() - 1; i >= 0; --i) {
        const int id = Strings->Objects(i);
        if (id == KeepID)
            continue;
        double held = 0;
        if (!cache.FindItem || !cache.FindItem(AcctID, id, held) || held == 0)
            Strings->Delete(i);
    }
}

void RemoveHiddenCategories(TLsDropDownList *DropDown, int CurrentID)
{
    if (DropDown)
        removeHiddenCategories(DropDown->Items(), CurrentID);
}

void RemoveHiddenCategoriesTree(TLsTreeCloumDropDownList *TreeDropDown, int CurrentID)
{
    if (TreeDropDown)
        removeHiddenCategories(TreeDropDown->Items(), CurrentID);
}

void ClearDropDownList(TLsDropDownList *DropDown)
{
    if (!DropDown)
        return;
    DropDown->Items()->Clear();
    DropDown->DicFilter.reset();
    DropDown->Tag = 0;
}

// ------------------------------------------------------------------------------------------------
// Lookups

QString GetCurrencyName(int CurrID)
{
    TTransObjectDicTable *obj = objects();
    return obj ? obj->Currencies->GetItemName(CurrID, false) : QString();
}

QString GetAcctCurrType(int AcctID)
{
    if (!DicTables)
        return QString();
    TAcctDicTable *dic = DicTables->GetAcctTable();
    const int at = dic->IndexOfID(AcctID);
    return at < 0 ? QString() : dic->GetItem(at).Attr.Code1;
}

TDateTime GetFirstTransDate()
{
    const TDateTime date = transDate("Min");
    return date == 0 ? jetdate::encodeDate(1900, 1, 1) : date;
}

TDateTime GetLastTransDate()
{
    const TDateTime date = transDate("Max");
    return date == 0 ? jetdate::today() : date;
}

double GetPendingOrderBuySum(int AcctID)
{
    try {
        TLsQuery query;
        // An order whose TransBID occurs once still waits for its completing transaction. Orders are
        // few: they are found by their kinds, not among every row of the account ("+AcctNo2").
        if (!query.OpenSQL(
                SqlFormat("SELECT SUM(a.fsum) as fsum FROM (SELECT SUM(ABS(Sum2)) as fsum FROM TBTransaction "
                          "WHERE TransType in (60,61,62,63,66,67,68) and +AcctNo2=%d GROUP BY TransBID "
                          "HAVING COUNT(TransBID)=1) as a",
                          AcctID)))
            return 0;
        const double sum = query.Eof() ? 0 : query.FieldByName(QLatin1String("fsum"))->AsFloat();
        query.Close();
        return sum;
    } catch (...) {
        return 0;
    }
}

bool IsOnlineInsureArea(const QString & /*Area*/) { return false; }
