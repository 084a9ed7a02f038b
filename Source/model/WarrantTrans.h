#pragma once
// Warrants exercised (64) and left to expire (65). Their lines cannot be followed line by line in
// the balance cache (a given-up warrant's loss line counts 0 there), so both kinds reload the whole
// cache after every save and delete.
//
// The warrants (and the underlying an exercise delivers) leave their holdings at the moving average
// cost, and an exercise that pays for the underlying brings the warrants' cost into its holding:
// every save and delete recomputes the holdings the deal is on from its point, in the same unit as
// the save or delete, and the recomputation rewrites the deal's own cost basis, result or loss
// (TBalanceList). The unit costs the caller gives (WarrantCost, TargetCost, UnitCost) stay in the
// header as given; the lines carry the costs the holdings had at the deal's date.
//
// System categories: 20 dealing, 22 realised gain, 23 realised loss, 80 warrant exercise (行权).
#include "StdTransaction.h"
#include "StockTrans.h"

class TExertionRight : public TStdTransaction
{
public:
    TExertionRight();
    explicit TExertionRight(TTransTableKind TableKind);

    // The base load, then the fields from the header's columns; Quantity and Mode by the warrant's
    // fee type (11, 13: mode 1; 12, 14: mode 2; others leave both). False on any failure.
    bool Load(int ID) override;
    // Refuses ("账户,证券信息不足" in the error log, false, nothing written) without SecuAcct,
    // WarrantID or TargetID. CashAcct 0 becomes SecuAcct. Mode 1 delivers the smaller of TargetHeld
    // and Quantity x Ratio units of the underlying for cash at ExercisePrice; mode 2 pays cash for
    // Quantity x Ratio units; any other mode writes no lines. The base save and the cost
    // recomputation of the warrants' and the underlying's holdings as one unit; the balance cache is
    // reloaded afterwards.
    bool Save() override;
    // Loads when not loaded, then the base delete and the recomputation of both holdings as one
    // unit; the cache reloaded.
    bool Delete() override;
    void Clear() override; // all fields but the three costs 0; kind 64

    // The warrant's fee type (TBondCalc::GetFeeType of its security type and code; 11 to 14 are
    // warrants); 0 when SecuObjID is not positive or no security.
    static int GetSecuKind(int SecuObjID);

    Currency Quantity;      // warrants exercised
    Currency ExercisePrice; // kept in Price
    int SecuAcct = 0;
    int CashAcct = 0;
    int WarrantID = 0; // kept in ChargeMode
    int TargetID = 0;  // the underlying
    Currency Fee;      // kept in TotalFee
    Currency Ratio;    // underlying units per warrant, kept in Commission
    int Mode = 0;      // 1 delivers the underlying for cash, 2 pays cash for the underlying
    Currency WarrantCost; // cost per warrant held, kept in FiscalFee
    Currency TargetCost;  // cost per unit of the underlying held, kept in TransFee
    Currency TargetHeld;  // quantity of the underlying held, kept in TackFee

private:
    std::vector<THolding> Holdings() const; // the warrants' and the underlying's
};

class TQuitExerRight : public TStdTransaction
{
public:
    TQuitExerRight();
    explicit TQuitExerRight(TTransTableKind TableKind);

    bool Load(int ID) override; // false on any failure
    // Refuses ("账户,证券信息不足" in the error log, false, nothing written) without SecuAcct or
    // WarrantID. The warrants leave at their holding's cost, booked as a loss (23) that the balance
    // cache counts 0; the base save and the recomputation of the warrants' holding as one unit, then
    // the cache reloaded.
    bool Save() override;
    // Loads when not loaded, then the base delete and the recomputation as one unit; the cache
    // reloaded.
    bool Delete() override;
    void Clear() override;  // all fields 0; kind 65

    Currency Quantity; // warrants given up
    int SecuAcct = 0;
    int WarrantID = 0;
    Currency UnitCost; // cost per warrant, kept in FiscalFee
};
