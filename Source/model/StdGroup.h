#pragma once
// An account group: several accounts of the book under one name and one set of bank details. The
// combined bank products (a card or passbook over several deposit accounts, a two-currency credit
// card) are groups. Membership is stored by the member accounts (their TBAcctRelation rows); the
// group's Delete removes the group's memberships.
//
// Save and Delete are all-or-nothing units. Only once stored do the data-change counter and the main
// window's navigation (UM_REFRESHNAVBAR, not while ExchangeBusy) hear of it. The online-banking
// password goes to the secret store, never to the book (TAcctDetail).
#include "BusinessUT.h"

#include <QString>

#include <memory>
#include <vector>

class TStdAcct;

// The bank details of a group: its detail row is read and written by the group, keyed by GroupID.
class TAcctGroupDetail : public TAcctDetail
{
public:
    bool Load(int) override { return true; }
    bool Save() override { return true; }
};

class TStdGroup : public TBaseObject
{
public:
    TStdGroup(); // empty: NameMaxLen 50, Detail and State made, cleared
    ~TStdGroup() override;

    // Name, bank details and online state. False for ID <= 0 and when the book cannot be read; an ID
    // without a row loads an empty group (true).
    bool Load(int AID) override;
    // The group row (Name trimmed and cut to NameMaxLen GBK bytes) and its detail row, as one unit.
    // A detail marked online takes its institution from its BankID. A new group learns its ID. False
    // when anything failed: the book, the password store and ID are then as before.
    bool Save() override;
    // ID := 0 and the details emptied; Name stays.
    void Clear() override;
    // The group, its detail and state rows and its memberships, as one unit (member accounts stay).
    // True with nothing run for a group never saved; afterwards ID is -1.
    bool Delete() override;

    // Saves the group and its member accounts as one unit: every member joins the group (its
    // GroupIDs gain the group's ID) and is saved. False when any part fails: the book is then as it
    // was, and the group and members keep the IDs and group lists they had. One navigation notice
    // after the unit is stored.
    bool SaveWithMembers(const std::vector<TStdAcct *> &Members);

    // True when another group (ID other than this one's) is named Name.
    bool NameExists(const QString &Name);
    // Loads the group named Name; false when there is none.
    bool LoadByName(const QString &Name);
    // The TBPerson ID of the institution of an online bank (BankID 1 to 6); 0 when none.
    int GetBankInstitution(int BankID);

    int NameMaxLen = 50;
    QString Name;
    std::unique_ptr<TAcctGroupDetail> Detail;
    std::unique_ptr<TAcctState> State;

private:
    bool SaveRows(int &NewID);
    void TellNavBar();
};
