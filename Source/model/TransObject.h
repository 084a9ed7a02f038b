#pragma once
// The holdings objects of a book: currencies, household goods, listed securities, open-end funds
// and non-traded treasury bonds (and the preset gold object, which TBusiSetting makes and which has
// no class here). Each object is a row of TBStdTransObject (ID, type, display name) with a detail
// row in the table of its kind; statement lines and prices refer to it by its ID.
//
// Object types (TBStdTransObject.ObjectTypeID): 1 currency, 2 household goods, 3 security, 4 fund,
// 5 treasury bond, 6 the gold object. Security types (TBSecurities.SecuType): 0 index, 1/2 Shenzhen/
// Shanghai shares, 3/4 Shenzhen/Shanghai bonds (priced per 100 of face value), 5/6 funds, 7/8
// Shenzhen/Shanghai B shares, 9 Hong Kong H shares, 10 NASDAQ shares, 11 other shares. Types 7 and 9
// are held in currency 3, 8 and 10 in currency 2, 11 in the security's own CurrType, all others in
// currency 1.
//
// Every save or delete of an object is one all-or-nothing unit: false leaves the book as it was.
// Duplicate names and codes are not refused by Save; the dialogs ask NameExists, AbbrExists or
// CodeExists first.
#include "BusinessUT.h"

#include "Currency.h"
#include "JetDate.h"

#include <QString>

#include <memory>

class TPrice;

// The in-memory object lists that drop-downs read. The dictionaries install themselves here when
// they are made (none installed: changes only go to the book, and the price cache has no
// dictionary to ask).
class TTransObjectDicLink
{
public:
    enum TList { Currencies, Securities, Bonds, Funds, PracObjs, PracTypes };

    virtual ~TTransObjectDicLink();
    // Replaces the entry of ID in List.
    virtual void AddItem(TList List, const QString &Name, int ID, const QString &Code1) = 0;
    virtual void AddTypedItem(TList List, const QString &Name, int ID, const QString &Code1, const QString &Code2) = 0;
    virtual void RemoveItem(TList List, int ID) = 0;
    // The currency that the lists of securities, funds and bonds (asked in this order) record for
    // an object; false when none of them holds it.
    virtual bool FindObjectCurrency(int ObjectID, int &CurrencyID) = 0;
};
void SetTransObjectDicLink(TTransObjectDicLink *Link); // not owned; nullptr: none
TTransObjectDicLink *GetTransObjectDicLink();

// The separator of the two parts of a stored object name (ObjName).
inline constexpr QChar ObjNameSeparator = QChar(4);

// The currency in which a security of SecuType is priced (OwnCurrType for type 11).
int SecuCurrency(int SecuType, int OwnCurrType);
// The class of a security in the object lists: types 1 to 6 give 1, 7 gives 3, 8 gives 2, 9 gives 4,
// 10 gives 5, 11 gives 6, any other (an index) 0, as the lists give it when the book opens.
int SecuClass(int SecuType);

class TStdTransObject : public TBaseObject
{
public:
    TStdTransObject();

    // The object of the class that the row's type asks for, loaded; nullptr when there is no row,
    // the type has no class (the gold object) or the load fails.
    static std::unique_ptr<TStdTransObject> CreateByID(int ObjectID);
    // The ObjName of the row (empty when there is none), read with Query or a temporary query.
    static void GetObjName(int ObjectID, TBaseQuery *Query, QString &Name);
    // The currency of the object and that currency's ChineseName; 0 (CurrName untouched) for any
    // other type or no row.
    static int GetObjCurrency(int ObjectID, QString &CurrName);
    // Moves the references of transactions and statement lines from one object to another, all or
    // nothing. Nothing else is touched: the caller refreshes what it shows.
    static bool ReplaceObjectRefs(int OldID, int NewID);
    // ReplaceObjectRefs for a merge: besides the recorded transactions, the planned and settled
    // ones with their statement lines, the reminders of RemindType and the prices (where NewID has a
    // price in the same measure, OldID's is dropped). All or nothing; may run inside a larger unit.
    static bool ReplaceAllObjectRefs(int OldID, int NewID, int RemindType);

    // Reads the object row and then the kind's detail row; false (Loaded false) when either is
    // missing or cannot be read.
    bool Load(int AID) override;
    // Cuts the texts to their limits, then stores the object row (new when ID is 0 or its row is
    // gone), the detail row, the stored name and the kind's price, as one unit. On success the
    // object lists follow and the data-change counter rises.
    bool Save() override;
    void Clear() override;
    // Refuses an object in use (false, nothing deleted); else deletes its prices, its detail row and
    // its object row as one unit. On success the object lists follow.
    bool Delete() override;

    virtual void GetDisplayName(QString &Text) = 0;
    virtual bool IsUsed() = 0;

    int ObjectTypeID = 0;
    int ObjNameLimit = 100;

protected:
    // The kind's own parts, run inside the unit of Save and Delete.
    virtual int TypeCode() const = 0;
    virtual QString DetailTable() const = 0;
    virtual bool LoadDetail() = 0;
    virtual void TrimFields() = 0;
    virtual bool WriteDetail(bool Exists) = 0;
    virtual QString StoredName() const = 0;
    virtual bool SaveKindPrice() { return true; }
    virtual bool DeleteKindPrices();
    // After a stored save: the entry in the object lists.
    virtual void UpdateDictionary() = 0;
    virtual TTransObjectDicLink::TList DicList() const = 0;

    // One number out of a select; false when there is no row or it is not a number.
    bool ReadInt(const QString &SQL, const QString &Field, int &Value);
    // "select sum(usesum) as allusesum from (...)": the object is used unless the sum is "0".
    bool UseSumIsNotZero(const QString &Selects);
};

// A currency. Its code elsewhere (CurrType of accounts and objects) is its object ID.
class TCurrencyObj : public TStdTransObject
{
public:
    TCurrencyObj();

    void Clear() override;
    void GetDisplayName(QString &Text) override; // suffixed ChineseName + EnglishAbbr
    bool IsUsed() override;

    // Another currency has the name (suffixed as Save stores it) with this CashOrBill.
    bool NameExists(const QString &AChineseName, int ACashOrBill);
    // Another currency has the abbreviation with this CashOrBill.
    bool AbbrExists(const QString &AEnglishAbbr, int ACashOrBill);
    // The name as stored: a remittance rate (CashOrBill 1) gets "(汇)" unless the name holds "汇".
    QString SuffixedName(const QString &Name, int ACashOrBill) const;

    int NameLimit = 20;
    int AbbrLimit = 6;
    Currency RMBPrice; // value of one unit in currency object 1
    QString ChineseName;
    QString EnglishAbbr;
    int CashOrBill = 0; // 0 cash rate, 1 remittance rate

protected:
    int TypeCode() const override { return 1; }
    QString DetailTable() const override { return QStringLiteral("TBCurrency"); }
    bool LoadDetail() override;
    void TrimFields() override;
    bool WriteDetail(bool Exists) override;
    QString StoredName() const override;
    bool SaveKindPrice() override;
    void UpdateDictionary() override;
    TTransObjectDicLink::TList DicList() const override { return TTransObjectDicLink::Currencies; }
};

// A household goods item, valued in a currency.
class TPracObject : public TStdTransObject
{
public:
    TPracObject();

    void Clear() override;
    void GetDisplayName(QString &Text) override; // PracName
    bool IsUsed() override;

    bool NameExists(const QString &Name);
    // Takes the type and its name; nothing when it is the current one.
    void SetPracType(int TypeID);
    // Takes the valuation currency with its name and CashOrBill, only when that currency exists.
    void SetMessureObjID(int CurrencyID);

    int Type = 0;
    int MessureObjID = 1;
    QString PracTypeName;
    QString CurrName;
    int CashOrBill = 0;
    int DescriptionLimit = 100;
    int NameLimit = 50;
    QString Description;
    QString PracName;
    Currency Value;
    Currency InitValue;

protected:
    int TypeCode() const override { return 2; }
    QString DetailTable() const override { return QStringLiteral("TBPracObj"); }
    bool LoadDetail() override;
    void TrimFields() override;
    bool WriteDetail(bool Exists) override;
    QString StoredName() const override;
    bool SaveKindPrice() override;
    bool DeleteKindPrices() override { return true; } // the object's prices go with its row
    void UpdateDictionary() override;
    TTransObjectDicLink::TList DicList() const override { return TTransObjectDicLink::PracObjs; }
};

// A listed security (share, exchange bond, exchange fund, index).
class TSecuritiesObj : public TStdTransObject
{
public:
    TSecuritiesObj();

    void Clear() override;
    void GetDisplayName(QString &Text) override; // SecuCode|SecuName
    bool IsUsed() override;

    bool CodeExists(const QString &Code);
    int FindByCode(const QString &Code); // 0 when no security has the code
    // Moves every reference of this (loaded) security to TargetID and deletes it, as one unit;
    // false leaves both securities and every reference as they were.
    bool MergeInto(int TargetID);
    // Saves the price of Date: into Price (cleared first) when given, else into a price of the class
    // the security type asks for. The price's ID, or 0 when nothing was saved.
    int AddPrice(TPrice *Price, TDateTime Date, Currency Value);
    Currency GetPrice(TDateTime Date); // the price of exactly that date, else 0
    bool DeletePrice(TDateTime Date);  // false when there is no price of that date

    int CodeLimit = 8;
    int NameLimit = 20;
    int SecuType = 0;
    QString SecuName;
    QString SecuCode;
    int CurrType = 0;
    bool IsOptional = false; // on the watch list

protected:
    int TypeCode() const override { return 3; }
    QString DetailTable() const override { return QStringLiteral("TBSecurities"); }
    bool LoadDetail() override;
    void TrimFields() override;
    bool WriteDetail(bool Exists) override;
    QString StoredName() const override;
    void UpdateDictionary() override;
    TTransObjectDicLink::TList DicList() const override { return TTransObjectDicLink::Securities; }
};

// An open-end fund.
class TOpenFundObj : public TStdTransObject
{
public:
    TOpenFundObj();

    void Clear() override;
    void GetDisplayName(QString &Text) override; // Code|ShortName
    bool IsUsed() override;

    bool CodeExists(const QString &ACode);
    int AddPrice(TDateTime Date, Currency Value); // the price's ID, or 0
    Currency GetPrice(TDateTime Date);
    bool DeletePrice(TDateTime Date);

    int FullNameLimit = 50;
    int ShortNameLimit = 20;
    int CodeLimit = 10;
    QString FullName;
    QString ShortName;
    double SGRate = 0; // subscription fee rate
    double SHRate = 0; // redemption fee rate
    QString Code;
    int CurrType = 1;
    bool IsOptional = false;

protected:
    int TypeCode() const override { return 4; }
    QString DetailTable() const override { return QStringLiteral("TBOpenFund"); }
    bool LoadDetail() override;
    void TrimFields() override;
    bool WriteDetail(bool Exists) override;
    QString StoredName() const override;
    void UpdateDictionary() override;
    TTransObjectDicLink::TList DicList() const override { return TTransObjectDicLink::Funds; }
};

// A treasury bond that is not traded on an exchange; priced per 100 of face value.
class TNMarketBondObject : public TStdTransObject
{
public:
    TNMarketBondObject();

    void Clear() override;
    void GetDisplayName(QString &Text) override; // DebtName
    bool IsUsed() override;

    bool NameExists(const QString &Name);
    int AddPrice(TDateTime Date, Currency Value); // the price's ID, or 0
    Currency GetPrice(TDateTime Date);
    // Deletes the bond's price of that date from the book; false when there is none.
    bool DeletePrice(TDateTime Date);

    int NameLimit = 50;
    TDateTime PubDate = 0;
    TDateTime EndDate = 0;
    double Rate = 0;
    TDateTime PayDate1 = 0;
    Currency PayCost1;
    TDateTime PayDate2 = 0;
    Currency PayCost2;
    int PayType = 0;
    Currency ParValue;
    bool TaxFlag = false;
    QString DebtName;
    int CurrType = 1;

protected:
    int TypeCode() const override { return 5; }
    QString DetailTable() const override { return QStringLiteral("TBDebtObject"); }
    bool LoadDetail() override;
    void TrimFields() override;
    bool WriteDetail(bool Exists) override;
    QString StoredName() const override;
    bool SaveKindPrice() override;
    void UpdateDictionary() override;
    TTransObjectDicLink::TList DicList() const override { return TTransObjectDicLink::Bonds; }
};

// A category of household goods (also the asset type of major-asset accounts).
class TPracType : public TBaseObject
{
public:
    TPracType();

    bool Load(int AID) override;
    bool Save() override;
    void Clear() override;
    bool Delete() override; // refused while used

    bool NameExists(const QString &Name);
    bool IsUsed();

    int NameLimit = 20;
    QString TypeName;
};
