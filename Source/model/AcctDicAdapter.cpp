#include "AcctDicAdapter.h"

#include "AcctObjBalance.h"
#include "DicList.h"
#include "DicTable.h"
#include "StdAcct.h"
#include "WarrantTrans.h"

namespace {

class AcctAdapter : public TAcctDicLink
{
public:
    void AddAcct(const QString &Name, int ID, bool CAcctIsZero, bool Finished, const QString &CurrType,
                 const QString &AcctType, bool Hidden, int GroupID) override
    {
        if (DicTables)
            DicTables->GetAcctTable()->AddAcct(Name, ID, CAcctIsZero, Finished, CurrType, AcctType, Hidden, GroupID);
    }
    void RemoveItem(int ID) override
    {
        if (DicTables)
            DicTables->GetAcctTable()->RemoveItem(ID);
    }
};

class ObjectAdapter : public TTransObjectDicLink
{
public:
    void AddItem(TList List, const QString &Name, int ID, const QString &Code1) override
    {
        if (TDicTable *dic = list(List))
            dic->AddItem(Name, ID, Code1);
    }
    void AddTypedItem(TList List, const QString &Name, int ID, const QString &Code1, const QString &Code2) override
    {
        if (TDicTable *dic = list(List))
            dic->AddTypedItem(Name, ID, Code1, Code2);
    }
    void RemoveItem(TList List, int ID) override
    {
        if (TDicTable *dic = list(List))
            dic->RemoveItem(ID);
    }
    bool FindObjectCurrency(int ObjectID, int &CurrencyID) override
    {
        for (TList l : {Securities, Funds, Bonds}) {
            TDicTable *dic = list(l);
            const int at = dic ? dic->IndexOfID(ObjectID) : -1;
            if (at < 0)
                continue;
            bool ok = false;
            const int currency = dic->GetItem(at).Attr.Code1.toInt(&ok);
            if (!ok)
                continue;
            CurrencyID = currency;
            return true;
        }
        return false;
    }

private:
    static TDicTable *list(TList List)
    {
        if (!DicTables)
            return nullptr;
        TTransObjectDicTable *objects = DicTables->GetTransObjectTable();
        switch (List) {
        case Currencies: return objects->Currencies.get();
        case Securities: return objects->Securities.get();
        case Bonds: return objects->Bonds.get();
        case Funds: return objects->Funds.get();
        case PracObjs: return objects->PracObjs.get();
        case PracTypes: return objects->PracTypes.get();
        }
        return nullptr;
    }
};

AcctAdapter &acctAdapter()
{
    static AcctAdapter adapter;
    return adapter;
}

ObjectAdapter &objectAdapter()
{
    static ObjectAdapter adapter;
    return adapter;
}

bool &cacheLinkInstalled()
{
    static bool installed = false;
    return installed;
}

} // namespace

TAcctDicLink *AcctDicAdapter() { return &acctAdapter(); }

TTransObjectDicLink *TransObjectDicAdapter() { return &objectAdapter(); }

void InstallDicAdapters()
{
    SetAcctDicLink(&acctAdapter());
    SetTransObjectDicLink(&objectAdapter());
    TDicBalanceCacheLink cache;
    cache.FindItem = [](int AcctID, int ObjectID, double &LastSum) {
        const TAcctObjBalanceItem *item = AcctObjBalance ? AcctObjBalance->FindItem(AcctID, ObjectID) : nullptr;
        if (!item)
            return false;
        LastSum = item->LastSum;
        return true;
    };
    cache.SetObjectName = [](int ObjectID, const QString &Name) {
        if (AcctObjBalance)
            AcctObjBalance->SetObjectName(ObjectID, Name);
    };
    SetDicBalanceCacheLink(cache);
    cacheLinkInstalled() = true;

    // What the store's lists need of accounts, securities and holdings; a link set elsewhere (the
    // reminder engine's plan loader) is kept.
    TDicListModelLink lists = GetDicListModelLink();
    if (!lists.CreateAcct)
        lists.CreateAcct = [](int AcctID) -> std::unique_ptr<TtvObject> { return TStdAcct::CreateByID(AcctID); };
    if (!lists.GetSecuKind)
        lists.GetSecuKind = [](int SecuObjID) { return TExertionRight::GetSecuKind(SecuObjID); };
    if (!lists.GetHeldObjectIDs)
        lists.GetHeldObjectIDs = [](const QStringList &AcctIDs) {
            QString ids;
            GetHeldObjectIDs(AcctIDs, ids);
            return ids;
        };
    SetDicListModelLink(std::move(lists));
}

void RemoveDicAdapters()
{
    if (GetAcctDicLink() == &acctAdapter())
        SetAcctDicLink(nullptr);
    if (GetTransObjectDicLink() == &objectAdapter())
        SetTransObjectDicLink(nullptr);
    if (cacheLinkInstalled()) {
        SetDicBalanceCacheLink({});
        cacheLinkInstalled() = false;
        TDicListModelLink lists = GetDicListModelLink();
        lists.CreateAcct = nullptr;
        lists.GetSecuKind = nullptr;
        lists.GetHeldObjectIDs = nullptr;
        SetDicListModelLink(std::move(lists));
    }
}
