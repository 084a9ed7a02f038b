#pragma once
// The people and organisations of a book (TBPerson): family members (Type 0), contacts (1) and
// institutions such as banks and insurers (2). Institutions carry an icon number that lists show and
// by which the online-banking plug-ins find their bank.
//
// Save and Delete report false when the book refused their statement; only a stored change reaches
// the person dictionary of the open book (DicTables) and the data-change counter.
#include "BusinessUT.h"

#include "JetDate.h"

#include <QString>
#include <QtGlobal>

// Person types (TBPerson.Type).
inline constexpr quint8 ptFamily = 0;      // 家庭成员
inline constexpr quint8 ptContact = 1;     // 往来人员
inline constexpr quint8 ptInstitution = 2; // 机构

class TPersonOrg : public TBaseObject
{
public:
    // Does not clear: a new object has Type 0, IsMale false and everything else empty or 0.
    TPersonOrg();

    // False when there is no such row or it cannot be read; the object then has ID 0.
    bool Load(int AID) override;
    // Trims the name and cuts name, address and contact details to their byte limits (GBK, never half
    // a character). An ID above 0 updates that row; otherwise a row is inserted and its ID learnt.
    // False when the book refused the change (the book is then as it was, the object keeps its ID).
    // On success the person dictionary is reloaded and the data-change counter raised.
    bool Save() override;
    // ID 0, empty texts, Birth 0 and Icon 0; Type and IsMale stay as they are.
    void Clear() override;
    // Refuses (false, nothing changes) a person that IsUsed, one that cannot be checked and one
    // without an ID. Otherwise deletes the row, drops it from the person dictionary and clears the
    // object (so the subclass's type comes back).
    bool Delete() override;

    // Another row (ID other than this object's) has exactly this name.
    bool NameExists(const QString &AName);
    // Some row of the book refers to this person: the institution of an account's bank details, the
    // creditor or guarantor of a loan, the owner, beneficiary, insurer or institution of a policy,
    // the person of a settled, planned or recorded transaction, the owner of an account. A check
    // that cannot be made counts as a reference.
    bool IsUsed();
    // Some row of Table has Column equal to AID; also true when the count cannot be read, so that a
    // failed check never lets a referenced row go. Table and Column are the program's own names.
    bool IsReferenced(const QString &Table, const QString &Column, int AID);

    QString Name;
    quint8 Type = ptFamily;
    QString Connect;
    QString Address;
    TDateTime Birth = 0;
    bool IsMale = false; // Sex 0
    int AddressLimit = 50;
    int ConnectLimit = 100;
    int NameLimit = 40;
    int Icon = 0;
};

// New rows of one type: each clears itself when made, so a new object has its type.
class TFamilies : public TPersonOrg
{
public:
    TFamilies();
    void Clear() override; // Type 0
};

class TOtherPerson : public TPersonOrg
{
public:
    TOtherPerson();
    void Clear() override; // Type 1
};

class TInstitution : public TPersonOrg
{
public:
    TInstitution();
    void Clear() override; // Type 2
};
