#pragma once
// Subscriptions to new shares (申购) and new funds (认购): a chain of transactions linked by one row
// of TBTransactionB. The order takes money from a money account and holds it in reserve; the
// allotment turns part of the reserve into units; the refund gives the rest back; for funds, the
// interest on the subscription money is income that joins the reserve.
//
// The reserve is made of money lines of the preparation categories 71 (shares) and 76 (funds) on the
// money account. The balance cache counts every line, so an order nets to zero on the money account
// and the money leaves it only with the allotment; queries that leave 71 and 76 out show the money
// as paid from the order on and the refund as money coming back.
//
// Every save and delete here is one unit: either all of it is stored or the book stays as it was.
// System categories: 70 to 73 (shares), 75 to 79 (funds), 20 dealing, 24 income of a holding.
#include "StdTransaction.h"

#include <memory>

// A step of a chain as the factory makes it for an ID: shown and deleted with its whole chain.
class TStdOrderyMarkBuy : public TStdTransaction
{
public:
    TStdOrderyMarkBuy();
    // TransType: the kind the object stands for, so that a save writes the row's kind back.
    explicit TStdOrderyMarkBuy(TTransTableKind TableKind, int TransType = 0);

    // Deletes every transaction of the chain (newest first), their lines and the chain's
    // TBTransactionB row, and recomputes the holdings that allotments had filled; with TransBID 0 only
    // the object's own transaction. One unit; false for ID 0 and when the book refuses.
    bool Delete() override;
};

// The order step: money applied for, held in reserve.
class TFinanceOrderBuy : public TStdOrderyMarkBuy
{
public:
    explicit TFinanceOrderBuy(TTransTableKind TableKind = TransTableRecorded);

    // The reserve and payment lines on the money account, and for a new chain its TBTransactionB
    // row (TransBID). A stored order is updated in place: its chain and later steps stay.
    bool Save() override;
    bool Load(int ID) override;
    void Clear() override;

    Currency GetAmount() const { return Sum1; } // the money of the order
    void SetAmount(Currency Value) { Sum1 = Sum2 = Value; }

    virtual int LineCategory1() const = 0; // the reserve
    virtual int LineCategory2() const = 0; // the payment
    virtual int HeaderCategory() const { return Category.CategoryID; }

    Currency Quantity; // the quantity applied for
    int SecuAcct = 0;
    int CashAcct = 0; // 0: the money is on SecuAcct
    int ObjectID = 0;
};

class TStockOrderBuy : public TFinanceOrderBuy
{
public:
    explicit TStockOrderBuy(TTransTableKind TableKind = TransTableRecorded);
    void Clear() override;
    int LineCategory1() const override { return 71; }
    int LineCategory2() const override { return 70; }
};

class TFundOrderBuy : public TFinanceOrderBuy
{
public:
    explicit TFundOrderBuy(TTransTableKind TableKind = TransTableRecorded);
    void Clear() override;
    int LineCategory1() const override { return 76; }
    int LineCategory2() const override { return 75; }
};

// The allotment step: units in at the cost of the reserve they used. The deal's price is the base's
// Price. Save and Delete recompute the holding's later outflows in the same unit.
class TFinanceMarkBuy : public TStdTransaction
{
public:
    explicit TFinanceMarkBuy(TTransTableKind TableKind = TransTableRecorded);

    bool Save() override;
    bool Load(int ID) override;
    void Clear() override;
    // Removes this step only (not its chain).
    bool Delete() override;

    virtual int LineCategory1() const = 0; // the holding line
    virtual int LineCategory2() const = 0; // the reserve used
    virtual int HeaderCategory() const = 0;

    Currency Quantity; // units allotted
    Currency Amount;   // reserve used, positive
    Currency Fee;
    int SecuAcct = 0;
    int CashAcct = 0;
    int ObjectID = 0;
};

class TStockMarkBuy : public TFinanceMarkBuy
{
public:
    explicit TStockMarkBuy(TTransTableKind TableKind = TransTableRecorded);
    void Clear() override;
    int LineCategory1() const override { return 20; }
    int LineCategory2() const override { return 71; }
    int HeaderCategory() const override { return 72; }
};

class TFundMarkBuy : public TFinanceMarkBuy
{
public:
    explicit TFundMarkBuy(TTransTableKind TableKind = TransTableRecorded);
    void Clear() override;
    int LineCategory1() const override { return 20; }
    int LineCategory2() const override { return 76; }
    int HeaderCategory() const override { return 77; }
};

// The refund step: the part of the reserve not allotted comes back.
class TFinanceOrderReturn : public TStdTransaction
{
public:
    explicit TFinanceOrderReturn(TTransTableKind TableKind = TransTableRecorded);

    bool Save() override;
    bool Load(int ID) override;
    void Clear() override;

    virtual int LineCategory1() const = 0; // money back
    virtual int LineCategory2() const = 0; // reserve released
    virtual int HeaderCategory() const = 0;

    Currency Amount; // refunded, positive
    int ObjectID = 0;
    int SecuAcct = 0;
    int CashAcct = 0;
};

class TStockOrderReturn : public TFinanceOrderReturn
{
public:
    explicit TStockOrderReturn(TTransTableKind TableKind = TransTableRecorded);
    void Clear() override;
    int LineCategory1() const override { return 73; }
    int LineCategory2() const override { return 71; }
    int HeaderCategory() const override { return 73; }
};

class TFundOrderReturn : public TFinanceOrderReturn
{
public:
    explicit TFundOrderReturn(TTransTableKind TableKind = TransTableRecorded);
    void Clear() override;
    int LineCategory1() const override { return 78; }
    int LineCategory2() const override { return 76; }
    int HeaderCategory() const override { return 78; }
};

// Interest on fund subscription money: income (24, with its counter-line outside the book on object
// 0) that is added to the reserve; the rate goes to the chain's TBTransactionB row.
class TFundOrderInterest : public TStdTransaction
{
public:
    explicit TFundOrderInterest(TTransTableKind TableKind = TransTableRecorded);

    bool Save() override;
    bool Load(int ID) override;
    void Clear() override;

    Currency SavingRate;
    Currency Interest; // positive
    int CashAcct = 0;
    int SecuAcct = 0;
    int ObjectID = 0;
};

// Allotment and refund of one chain entered together. The order step is read, never written.
class TFinanceMarkBuyOperat : public TStdOrderyMarkBuy
{
public:
    explicit TFinanceMarkBuyOperat(TTransTableKind TableKind = TransTableRecorded);
    ~TFinanceMarkBuyOperat() override;

    // The row ID and the steps of its chain.
    bool Load(int ID) override;
    // Writes the refund (RefundAmount above 0) and the allotment (AllotAmount above 0), removing a
    // stored step whose amount is now 0, and reloads the balance cache. One unit; false when the
    // chain is unknown (TransBID 0), nothing is left to store, or the book refuses.
    bool Save() override;
    void Clear() override;

    virtual std::unique_ptr<TFinanceOrderBuy> CreateOrderStep() const = 0;
    virtual std::unique_ptr<TFinanceMarkBuy> CreateAllotStep() const = 0;
    virtual std::unique_ptr<TFinanceOrderReturn> CreateRefundStep() const = 0;

    int CashAcct = 0;
    int SecuAcct = 0;
    int AllotObjectID = 0;
    int ObjectID = 0;
    Currency OrderAmount;
    Currency RefundAmount;
    Currency AllotPrice;
    Currency AllotQuantity;
    Currency AllotFee;
    Currency AllotAmount;
    std::unique_ptr<TFinanceOrderBuy> OrderStep;
    std::unique_ptr<TFinanceMarkBuy> AllotStep;
    std::unique_ptr<TFinanceOrderReturn> RefundStep;

protected:
    // The chain's other steps, inside Save's unit before the refund and allotment; false undoes all.
    virtual bool SaveExtraSteps() { return true; }
    // Each header row of the chain: its ID and kind.
    bool ChainRows(std::vector<std::pair<int, int>> &Rows);
    void MakeSteps();
    // Stores Step when Wanted, else removes it when stored; true when nothing failed. Stored is set
    // when the step was written.
    static bool PutStep(TStdTransaction &Step, bool Wanted, bool &Stored);
};

class TStockMarkBuyOperat : public TFinanceMarkBuyOperat
{
public:
    explicit TStockMarkBuyOperat(TTransTableKind TableKind = TransTableRecorded);
    void Clear() override;
    std::unique_ptr<TFinanceOrderBuy> CreateOrderStep() const override;
    std::unique_ptr<TFinanceMarkBuy> CreateAllotStep() const override;
    std::unique_ptr<TFinanceOrderReturn> CreateRefundStep() const override;
};

class TFundMarkBuyOperat : public TFinanceMarkBuyOperat
{
public:
    explicit TFundMarkBuyOperat(TTransTableKind TableKind = TransTableRecorded);
    ~TFundMarkBuyOperat() override;
    bool Load(int ID) override;
    void Clear() override;
    std::unique_ptr<TFinanceOrderBuy> CreateOrderStep() const override;
    std::unique_ptr<TFinanceMarkBuy> CreateAllotStep() const override;
    std::unique_ptr<TFinanceOrderReturn> CreateRefundStep() const override;

    std::unique_ptr<TFundOrderInterest> InterestStep;
    TDateTime OrderDate = 0;
    Currency InterestRate;
    Currency InterestAmount;

protected:
    bool SaveExtraSteps() override;
};
