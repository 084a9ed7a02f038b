#pragma once
// The dealing kinds of holdings made as the dialogs fill them, through the factory, on the accounts
// and objects of HoldingBook: each maker gives a new, unsaved transaction.
#include "HoldingBook.h"

#include "FundSplit.h"
#include "StockInOut.h"
#include "StockTrans.h"
#include "WarrantTrans.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace holdingtest {

// A kind's object made through the factory, as its class.
template <class T>
inline std::unique_ptr<T> create(int kind, TTransTableKind table = TransTableRecorded)
{
    std::unique_ptr<TStdTransaction> made = TStdTransaction::CreateByTransType(kind, table);
    T *typed = dynamic_cast<T *>(made.get());
    if (!typed) {
        ADD_FAILURE() << "kind " << kind << " does not make the expected class";
        return nullptr;
    }
    made.release();
    return std::unique_ptr<T>(typed);
}

using Maker = std::function<std::unique_ptr<TStdTransaction>()>;

// A deal as the dialogs fill it: entered values are positive, the setters sign them. Object 0
// keeps the kind's own (the gold kinds' standard gold object).
struct Deal
{
    int kind;
    int acct;
    int object;
    double quantity;
    double amount;
    int date;
    int cash = 0;
    bool reduceCost = false;
};

inline std::unique_ptr<TStockTrans> makeDeal(const Deal &d, TTransTableKind table = TransTableRecorded)
{
    std::unique_ptr<TStockTrans> t = create<TStockTrans>(d.kind, table);
    if (!t)
        return t;
    t->SetSecuAcct(d.acct);
    if (d.object != 0)
        t->ObjectID = d.object;
    t->CashAcct = d.cash;
    t->SetQuantity(units(d.quantity));
    t->SetAmount(units(d.amount));
    t->SetTransDate(day(d.date));
    if (auto *interest = dynamic_cast<TStockInterest *>(t.get()))
        interest->ReduceCost = d.reduceCost;
    if (auto *reinvest = dynamic_cast<TFundReInvest *>(t.get()))
        reinvest->ReduceCost = d.reduceCost;
    return t;
}
inline Maker deal(Deal d)
{
    return [d] { return makeDeal(d); };
}

// A holding moved in or out at a cost.
inline Maker move(int kind, int acct, int object, double quantity, double cost, int date)
{
    return [=]() -> std::unique_ptr<TStdTransaction> {
        std::unique_ptr<TAcctBalaAdjust> t = create<TAcctBalaAdjust>(kind);
        if (!t)
            return nullptr;
        t->SetAcct(acct);
        if (object != 0)
            t->ObjectID = object;
        t->SetQuantity(units(quantity));
        t->SetCost(units(cost));
        t->SetTransDate(day(date));
        return t;
    };
}

inline Maker exercise(int warrant, double quantity, double price, double ratio, double fee, int mode, double warrantCost,
               double targetCost, double targetHeld, int cash, int date)
{
    return [=]() -> std::unique_ptr<TStdTransaction> {
        std::unique_ptr<TExertionRight> t = create<TExertionRight>(TTT_ExertionRight);
        if (!t)
            return nullptr;
        t->SecuAcct = Stocks;
        t->CashAcct = cash;
        t->WarrantID = warrant;
        t->TargetID = Share;
        t->Quantity = units(quantity);
        t->ExercisePrice = units(price);
        t->Ratio = units(ratio);
        t->Fee = units(fee);
        t->Mode = mode;
        t->WarrantCost = units(warrantCost);
        t->TargetCost = units(targetCost);
        t->TargetHeld = units(targetHeld);
        t->SetTransDate(day(date));
        return t;
    };
}

inline Maker giveUp(int warrant, double quantity, double unitCost, int date)
{
    return [=]() -> std::unique_ptr<TStdTransaction> {
        std::unique_ptr<TQuitExerRight> t = create<TQuitExerRight>(TTT_ExertionRightNo);
        if (!t)
            return nullptr;
        t->SecuAcct = Stocks;
        t->WarrantID = warrant;
        t->Quantity = units(quantity);
        t->UnitCost = units(unitCost);
        t->SetTransDate(day(date));
        return t;
    };
}

inline Maker split(int acct, int fund, double before, double after, double ratio, int date)
{
    return [=]() -> std::unique_ptr<TStdTransaction> {
        std::unique_ptr<TFundSplit> t = create<TFundSplit>(TTT_FundSplit);
        if (!t)
            return nullptr;
        t->AcctNo1 = acct;
        t->AssetID1 = fund;
        t->TransFee = units(before);
        t->TackFee = units(after);
        t->Ratio = ratio;
        t->SetTransDate(day(date));
        return t;
    };
}

} // namespace holdingtest
