/*
 * Stores the steps of a subscription to new securities or funds: the order, the allotment, the
 * refund and, for funds, the interest on the money. Each step is a transaction of its own;
 * TransBID, the ID of a row in TBTransactionB made when an order is first saved, ties them into a
 * chain. TFinanceMarkBuyOperat loads a chain by that ID, spreads it over step objects and saves
 * refund and allotment as one unit, to which TFundMarkBuyOperat adds the interest. The order has
 * to be stored first, since the combined save refuses to run without a chain.
 * TStdOrderyMarkBuy::Delete removes the chain as a whole.
 */
#include "Subscription.h"

#include "AcctObjBalance.h"
#include "BalanceList.h"
#include "StdAcct.h"
#include "StockTrans.h"
#include "TransLine.h"
#include "tvUtils.h"

#include <utility>
#include <vector>

namespace {

constexpr int SubscriptionHoldingIncomeCategory = 24;
constexpr int FundReserveCategory = 76;
constexpr int FundPaymentCategory = 75;
constexpr int FundInterestCategory = 79;

const QString NothingToStore = QStringLiteral("账户、证券信息不足");

// Gives the value with four decimals, as text to be placed in an SQL statement.
QByteArray MoneyText(Currency Value) { return RoundCurrency(Value).toString(4).toUtf8(); }

// The account that pays and receives the money of a step: the cash account, or the holdings
// account when there is none.
int MoneyAcctOf(int CashAcct, int SecuAcct) { return CashAcct != 0 ? CashAcct : SecuAcct; }

// Returns true, after logging the refusal, when both the object and the cash account are 0. One of
// the two is enough to go on, because MoneyAcctOf falls back to the holdings account when there is
// no cash account.
bool MissingAcctOrObject(int ObjectID, int CashAcct)
{
    if (ObjectID != 0 || CashAcct != 0)
        return false;
    TErrProcess::WriteLog(NothingToStore);
    return true;
}

// A part of a unit that saves through the base (a nested unit that moves the cache when it is
// stored): when the whole unit then fails, the object gets its ID back and the cache is reloaded.
class TStepGuard
{
public:
    // Takes ID and Loaded as they are now, so the guard has to be made before a save changes them.
    // It does nothing by itself when it goes out of scope: the caller calls Undo on failure.
    explicit TStepGuard(TStdTransaction &T) : m_t(T), m_id(T.ID), m_loaded(T.Loaded) {}
    void Undo(bool PartStored)
    {
        m_t.ID = m_id;
        m_t.Loaded = m_loaded;
        if (PartStored)
            ReloadAcctObjBalance();
    }

private:
    TStdTransaction &m_t;
    int m_id;
    bool m_loaded;
};

} // namespace

// ------------------------------------------------------------------------------------------------
// The chain

TStdOrderyMarkBuy::TStdOrderyMarkBuy() : TStdOrderyMarkBuy(TransTableRecorded) {}

// The kind is narrowed to an unsigned byte. Derived classes that run their own Clear afterwards
// set their kind there.
TStdOrderyMarkBuy::TStdOrderyMarkBuy(TTransTableKind TableKind, int TransType) : TStdTransaction(TableKind)
{
    Category.TransType = quint8(TransType);
}

// Removes the whole chain the transaction belongs to, whichever of its steps this object holds:
// rows, statement lines and the chain row go in one unit. A transaction without a chain is removed
// alone.
bool TStdOrderyMarkBuy::Delete()
{
    if (ID == 0)
        return false;
    struct TRow
    {
        int ID;
        int Kind;
        TDateTime Date;
        int AcctNo1;
        int AssetID1;
    };
    struct TDelta
    {
        int AcctID;
        int ObjectID;
        TDateTime Date;
        double Amount;
        double Cost;
    };
    // Balances and costs follow the lines of TBStatement. For another statement table the rows are
    // deleted, but no balance is moved and no holding recomputed.
    const bool recorded = TextEquals(StatementTable, QStringLiteral("TBStatement"));
    std::vector<TDelta> deltas;
    bool partStored = false;
    try {
        TSaveUnit unit(Query);
        if (!unit.Started())
            return false;
        if (!Query->OpenSQL(SqlFormat("Select * from %s where Id=%d", qUtf8Printable(TransTable), ID)))
            return false;
        // The chain is taken from the stored row and not from the TransBID field, which may have
        // been changed in memory. A row that is gone counts as having no chain.
        const int bid = Query->Eof() ? 0 : Query->FieldByName("TransBID")->AsInteger();
        Query->Close();

        // The rows are copied out and the result set closed before anything is deleted, because
        // the same Query object runs the deletes below.
        std::vector<TRow> rows;
        const QString select =
            bid != 0 ? SqlFormat("Select * from %s where TransBId=%d order by id desc", qUtf8Printable(TransTable), bid)
                     : SqlFormat("Select * from %s where Id=%d", qUtf8Printable(TransTable), ID);
        if (!Query->OpenSQL(select))
            return false;
        for (; !Query->Eof(); Query->Next())
            rows.push_back({Query->FieldByName("ID")->AsInteger(), Query->FieldByName("TransType")->AsInteger(),
                            Query->FieldByName("TDate")->AsDateTime(), Query->FieldByName("AcctNo1")->AsInteger(),
                            Query->FieldByName("AssetID1")->AsInteger()});
        Query->Close();

        for (const TRow &row : rows) {
            TTransStatementList lines;
            if (!LoadStatements(row.ID, lines))
                return false;
            // The lines are read before they are deleted, and their effect is noted with the sign
            // reversed: a line of 100 units at a cost of 1000 becomes a change of -100 and -1000.
            // Nothing is applied to the cache until the deletes have succeeded.
            if (recorded)
                for (int i = 0; i < lines.Count(); ++i)
                    deltas.push_back({lines[i].AcctID, lines[i].TransObjectID, row.Date, -lines[i].Amount.toDouble(),
                                      -lines[i].Cost.toDouble()});
            if (!Query->ExecSQL(SqlFormat("Delete  from %s where TransId=%d", qUtf8Printable(StatementTable), row.ID)))
                return false;
            if (!Query->ExecSQL(SqlFormat("Delete from %s where Id=%d", qUtf8Printable(TransTable), row.ID)))
                return false;
        }
        // The chain row goes last, after the transactions that refer to it.
        if (bid != 0 && !Query->ExecSQL(SqlFormat("Delete from TBTransactionB WHERE ID=%d", bid)))
            return false;
        // Later sales of an allotted holding took their cost from it.
        // The cache follows the removed lines before the recomputation sets the holdings' cost; a
        // unit that then fails reloads it.
        partStored = true;
        if (AcctObjBalance)
            for (const TDelta &d : deltas)
                AcctObjBalance->ChangeLineBalance(d.AcctID, d.ObjectID, d.Date, d.Amount, d.Cost);
        bool recomputed = true;
        // Allotments are the steps that put a line on a holding; orders, refunds and interest book
        // on money accounts, so they need no recomputation. The ID and date of the deleted row
        // still mark the point from which later outflows are costed again.
        if (recorded)
            for (const TRow &row : rows)
                if (recomputed && (row.Kind == TTT_StockMarkBuy || row.Kind == TTT_FundMarkBuy) &&
                    row.AcctNo1 != 0 && row.AssetID1 != 0) {
                    recomputed = TBalanceList::RecalcCost(row.AcctNo1, row.ID, row.Date, row.AssetID1);
                }
        if (!recomputed || !unit.Commit()) {
            if (partStored)
                ReloadAcctObjBalance();
            return false;
        }
    } catch (const std::exception &e) {
        // The exception may have come while a result set was open, so the query is closed before
        // it is used again.
        Query->Close();
        LogEntityError(e, QStringLiteral("TStdOrderyMarkBuy.Delete"));
        if (partStored)
            ReloadAcctObjBalance();
        return false;
    }
    // Reached after a successful commit, so a delete that failed does not mark the book as
    // changed.
    MarkBookChanged();
    return true;
}

// ------------------------------------------------------------------------------------------------
// Order

TFinanceOrderBuy::TFinanceOrderBuy(TTransTableKind TableKind) : TStdOrderyMarkBuy(TableKind)
{
    // Leaves call their own Clear again in their constructors, because a virtual call made here
    // would stop at this class.
    TFinanceOrderBuy::Clear();
}

void TFinanceOrderBuy::Clear()
{
    TStdOrderyMarkBuy::Clear();
    Quantity = Currency();
    SecuAcct = CashAcct = ObjectID = 0;
}

// Turns the stored header into the form kept in memory. An order for 1000 units and 5000 of money
// is stored with Sum1 1000 and Sum2 -5000; after loading, Quantity is 1000 and both sums are 5000.
// Quantity has to be taken before Sum1 is overwritten.
bool TFinanceOrderBuy::Load(int AID)
{
    if (!TStdOrderyMarkBuy::Load(AID))
        return false;
    SecuAcct = AcctNo1;
    ObjectID = AssetID1;
    Quantity = Sum1;
    // Sum1 and Sum2 both hold the money paid in memory, as SetAmount leaves them.
    Sum1 = Sum2 = -Sum2;
    CashAcct = AcctNo2;
    return true;
}

// Books the order and, on its first save, starts the chain. In memory Sum1 and Sum2 hold money,
// while the stored header wants the quantity and the negative payment, so the two fields are
// exchanged for the save and put back afterwards, whatever the result.
bool TFinanceOrderBuy::Save()
{
    if (MissingAcctOrObject(ObjectID, CashAcct))
        return false;
    const Currency reserve = Sum1;
    const Currency payment = Sum2;
    // Kept apart because the guard covers ID and Loaded but not TransBID.
    const int oldBID = TransBID;
    TStepGuard guard(*this);
    bool partStored = false;
    bool stored = false;
    try {
        const int money = MoneyAcctOf(CashAcct, SecuAcct);
        const int curr = TStdAcct::GetAcctCurrType(money);
        Statements.Clear();
        // Both lines are on the money account. With 5000 in both sums they are 5000 and -5000, so
        // the balance stays and the money moves between the two categories.
        Statements.Add(StatementLine(money, LineCategory1(), curr, reserve));
        Statements.Add(StatementLine(money, LineCategory2(), curr, -payment));
        AcctNo1 = SecuAcct;
        AssetID1 = ObjectID;
        Sum1 = Quantity;
        AcctNo2 = money;
        AssetID2 = curr;
        Sum2 = -payment;

        TSaveUnit unit(Query);
        if (unit.Started()) {
            bool ok = true;
            // An order without a chain gets a new row in TBTransactionB; an edited order keeps the
            // one it has. The insert is in the same unit as the order, so a failed save leaves no
            // chain row without a transaction.
            if (TransBID == 0) {
                QString maxID;
                ok = Query->ExecSQL(QStringLiteral("INSERT INTO TBTransactionB(SavingRate) VALUES(0)"));
                if (ok)
                    Query->GetSQLValue(QStringLiteral("SELECT MAX(ID) as maxid FROM TBTransactionB"),
                                       QStringLiteral("maxid"), maxID);
                // The new ID is read back as the highest in the table, so this has to follow the
                // insert inside the same unit. Text that is no number, or an ID that is not
                // positive, fails the save.
                ok = ok && TextToInt(maxID, TransBID) && TransBID > 0;
            }
            Category.CategoryID = HeaderCategory();
            if (ok) {
                ok = TStdTransaction::Save();
                // Set once the base save has succeeded: from then on a failure, such as that of
                // the commit, also needs a reload of the balance cache.
                partStored = ok;
            }
            stored = ok && unit.Commit();
        }
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TFinanceOrderBuy.Save"));
        stored = false;
    }
    // Runs after success, failure and exception alike, so the caller finds the money sums again
    // and can repeat the save.
    Sum1 = reserve;
    Sum2 = payment;
    if (!stored) {
        // Without this the object would keep the ID of a chain row that was undone, and the next
        // save would skip the insert and store an order pointing to no chain.
        TransBID = oldBID;
        guard.Undo(partStored);
    }
    return stored;
}

TStockOrderBuy::TStockOrderBuy(TTransTableKind TableKind) : TFinanceOrderBuy(TableKind) { TStockOrderBuy::Clear(); }

void TStockOrderBuy::Clear()
{
    // The kind and category are set after the base has cleared the fields. The combined class
    // relies on this kind to recognise an order's row in a chain.
    TFinanceOrderBuy::Clear();
    Category.TransType = TTT_StockOrderBuy;
    Category.CategoryID = 70;
}

TFundOrderBuy::TFundOrderBuy(TTransTableKind TableKind) : TFinanceOrderBuy(TableKind) { TFundOrderBuy::Clear(); }

void TFundOrderBuy::Clear()
{
    TFinanceOrderBuy::Clear();
    Category.TransType = TTT_FundOrderBuy;
    Category.CategoryID = 75;
}

// ------------------------------------------------------------------------------------------------
// Allotment

TFinanceMarkBuy::TFinanceMarkBuy(TTransTableKind TableKind) : TStdTransaction(TableKind) { TFinanceMarkBuy::Clear(); }

void TFinanceMarkBuy::Clear()
{
    TStdTransaction::Clear();
    Quantity = Amount = Fee = Currency();
    SecuAcct = CashAcct = ObjectID = 0;
}

// Amount and CashAcct are the positive money and its account; the header stores the payment as a
// negative Sum2, so the sign is turned back here.
bool TFinanceMarkBuy::Load(int AID)
{
    if (!TStdTransaction::Load(AID))
        return false;
    Quantity = Sum1;
    Amount = -Sum2;
    Fee = TotalFee;
    SecuAcct = AcctNo1;
    ObjectID = AssetID1;
    CashAcct = AcctNo2;
    return true;
}

// Example: 100 units allotted for 1200 give a holding line of 100 units with cost 1200 and ESum
// -1200, and a money line of -1200. Fee is recorded in the header alone; it is not added to
// Amount, so the caller passes the amount that is to become the cost.
bool TFinanceMarkBuy::Save()
{
    if (MissingAcctOrObject(ObjectID, CashAcct))
        return false;
    try {
        const int money = MoneyAcctOf(CashAcct, SecuAcct);
        const int curr = TStdAcct::GetAcctCurrType(money);
        Statements.Clear();
        Statements.Add(StatementLine(SecuAcct, LineCategory1(), ObjectID, Quantity, Amount, -Amount));
        Statements.Add(StatementLine(money, LineCategory2(), curr, -Amount));
        Sum1 = Quantity;
        Sum2 = -Amount;
        TotalFee = Fee;
        AcctNo1 = SecuAcct;
        AssetID1 = ObjectID;
        AcctNo2 = money;
        AssetID2 = curr;
        Category.CategoryID = HeaderCategory();
        // An allotment changes the average cost of the holding, so sales dated after it have to be
        // costed again in the same unit as the save.
        return RunWithCostRecalc(*this, [this] { return TStdTransaction::Save(); }, SecuAcct, ObjectID);
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TFinanceMarkBuy.Save"));
        return false;
    }
}

bool TFinanceMarkBuy::Delete()
{
    if (ID == 0)
        return false;
    try {
        // The holding the stored row names, whatever the fields were set to since.
        const int stepID = ID;
        // Loads again even when the object was loaded before, unlike TStockTrans::Delete. Load
        // overwrites ID, which is why the ID asked for is kept in stepID.
        if (!Load(stepID))
            return false;
        if (ID == 0) { // no such row: nothing to remove
            ID = stepID;
            return TStdTransaction::Delete();
        }
        return RunWithCostRecalc(*this, [this] { return TStdTransaction::Delete(); }, SecuAcct, ObjectID);
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TFinanceMarkBuy.Delete"));
        return false;
    }
}

TStockMarkBuy::TStockMarkBuy(TTransTableKind TableKind) : TFinanceMarkBuy(TableKind) { TStockMarkBuy::Clear(); }

void TStockMarkBuy::Clear()
{
    TFinanceMarkBuy::Clear();
    Category.TransType = TTT_StockMarkBuy;
    Category.CategoryID = 72;
}

TFundMarkBuy::TFundMarkBuy(TTransTableKind TableKind) : TFinanceMarkBuy(TableKind) { TFundMarkBuy::Clear(); }

void TFundMarkBuy::Clear()
{
    TFinanceMarkBuy::Clear();
    Category.TransType = TTT_FundMarkBuy;
    Category.CategoryID = 77;
}

// ------------------------------------------------------------------------------------------------
// Refund

TFinanceOrderReturn::TFinanceOrderReturn(TTransTableKind TableKind) : TStdTransaction(TableKind)
{
    TFinanceOrderReturn::Clear();
}

void TFinanceOrderReturn::Clear()
{
    TStdTransaction::Clear();
    Amount = Currency();
    ObjectID = SecuAcct = CashAcct = 0;
}

// A refund is stored with the same amount twice, negative in Sum1 and positive in Sum2; the
// positive one becomes Amount.
bool TFinanceOrderReturn::Load(int AID)
{
    if (!TStdTransaction::Load(AID))
        return false;
    Amount = Sum2;
    SecuAcct = AcctNo1;
    ObjectID = AssetID1;
    CashAcct = AcctNo2;
    return true;
}

// Books a refund as two opposite lines on the money account: 3800 gives 3800 in one category and
// -3800 in the other, and the balance stays. There is no line on a holding, so the base save is
// enough and no cost is recomputed.
bool TFinanceOrderReturn::Save()
{
    if (MissingAcctOrObject(ObjectID, CashAcct))
        return false;
    try {
        const int money = MoneyAcctOf(CashAcct, SecuAcct);
        const int curr = TStdAcct::GetAcctCurrType(money);
        Statements.Clear();
        Statements.Add(StatementLine(money, LineCategory1(), curr, Amount));
        Statements.Add(StatementLine(money, LineCategory2(), curr, -Amount));
        Sum1 = -Amount;
        Sum2 = Amount;
        AcctNo1 = SecuAcct;
        AssetID1 = ObjectID;
        AcctNo2 = money;
        AssetID2 = curr;
        Category.CategoryID = HeaderCategory();
        return TStdTransaction::Save();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TFinanceOrderReturn.Save"));
        return false;
    }
}

TStockOrderReturn::TStockOrderReturn(TTransTableKind TableKind) : TFinanceOrderReturn(TableKind)
{
    TStockOrderReturn::Clear();
}

void TStockOrderReturn::Clear()
{
    TFinanceOrderReturn::Clear();
    Category.TransType = TTT_StockOrderReturn;
    Category.CategoryID = 73;
}

TFundOrderReturn::TFundOrderReturn(TTransTableKind TableKind) : TFinanceOrderReturn(TableKind)
{
    TFundOrderReturn::Clear();
}

void TFundOrderReturn::Clear()
{
    TFinanceOrderReturn::Clear();
    Category.TransType = TTT_FundOrderReturn;
    Category.CategoryID = 78;
}

// ------------------------------------------------------------------------------------------------
// Interest on fund subscription money

TFundOrderInterest::TFundOrderInterest(TTransTableKind TableKind) : TStdTransaction(TableKind)
{
    TFundOrderInterest::Clear();
}

void TFundOrderInterest::Clear()
{
    TStdTransaction::Clear();
    SavingRate = Interest = Currency();
    CashAcct = SecuAcct = ObjectID = 0;
    Category.TransType = TTT_FundOrderInterest;
    Category.CategoryID = FundInterestCategory;
}

// Reads the interest from the header, where Sum1 holds it with a negative sign, and the rate from
// the chain row, because the rate is a column of TBTransactionB and not of the transaction.
bool TFundOrderInterest::Load(int AID)
{
    if (!TStdTransaction::Load(AID))
        return false;
    Interest = -Sum1;
    CashAcct = AcctNo2;
    SecuAcct = AcctNo1;
    ObjectID = AssetID1;
    SavingRate = Currency();
    if (TransBID != 0) {
        QString rate;
        Query->GetSQLValue(SqlFormat("select * from TBTransactionB where ID=%d", TransBID),
                           QStringLiteral("SavingRate"), rate);
        // Text that is no number converts to 0, so a chain row that cannot be found gives a rate
        // of 0.
        SavingRate = Currency::fromDouble(rate.toDouble());
    }
    return true;
}

// Stores the interest and writes its rate to the chain row as one unit, so the two cannot come
// apart.
bool TFundOrderInterest::Save()
{
    if (MissingAcctOrObject(ObjectID, CashAcct))
        return false;
    TStepGuard guard(*this);
    bool partStored = false;
    bool stored = false;
    try {
        const int money = MoneyAcctOf(CashAcct, SecuAcct);
        const int curr = TStdAcct::GetAcctCurrType(money);
        Statements.Clear();
        // Example: interest of 12 puts 12 of income on the money account and -12 on account -1.
        // The next two lines, 12 and -12 in the reserve and payment categories, cancel out in the
        // balance, so the money account grows by 12 in total.
        Statements.Add(StatementLine(money, SubscriptionHoldingIncomeCategory, curr, Interest));
        Statements.Add(StatementLine(-1, SubscriptionHoldingIncomeCategory, 0, -Interest));
        Statements.Add(StatementLine(money, FundReserveCategory, curr, Interest));
        Statements.Add(StatementLine(money, FundPaymentCategory, curr, -Interest));
        Sum1 = -Interest;
        Sum2 = Interest;
        AcctNo1 = SecuAcct;
        AssetID1 = ObjectID;
        AcctNo2 = money;
        AssetID2 = curr;
        Category.CategoryID = FundInterestCategory;

        TSaveUnit unit(Query);
        if (unit.Started()) {
            // Remembers whether the base save went through: if the rate or the commit then fails,
            // the cache has already been moved and Undo has to reload it.
            partStored = TStdTransaction::Save();
            // The temporary that MoneyText returns lives until the end of this whole expression,
            // so the pointer stays valid while SqlFormat reads it.
            stored = partStored &&
                     Query->ExecSQL(SqlFormat("update TBTransactionB set SavingRate=%s where ID=%d",
                                              MoneyText(SavingRate).constData(), TransBID)) &&
                     unit.Commit();
        }
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TFundOrderInterest.Save"));
        stored = false;
    }
    // The unit is declared inside the try block and is gone by now, so a reload reads the book
    // after the undo.
    if (!stored)
        guard.Undo(partStored);
    return stored;
}

// ------------------------------------------------------------------------------------------------
// Allotment and refund together

TFinanceMarkBuyOperat::TFinanceMarkBuyOperat(TTransTableKind TableKind) : TStdOrderyMarkBuy(TableKind)
{
    // The steps come from the leaf classes, whose constructors run Clear.
}

TFinanceMarkBuyOperat::~TFinanceMarkBuyOperat() = default;

// Creates the steps that are missing, so objects made earlier are kept through repeated calls. It
// relies on the virtual Create methods of the leaves and therefore must not be called from this
// class's constructor.
void TFinanceMarkBuyOperat::MakeSteps()
{
    if (!OrderStep)
        OrderStep = CreateOrderStep();
    if (!AllotStep)
        AllotStep = CreateAllotStep();
    if (!RefundStep)
        RefundStep = CreateRefundStep();
}

void TFinanceMarkBuyOperat::Clear()
{
    TStdOrderyMarkBuy::Clear();
    // The steps have to exist before they are cleared below; on the first call, from a leaf's
    // constructor, there are none yet.
    MakeSteps();
    CashAcct = SecuAcct = AllotObjectID = ObjectID = 0;
    OrderAmount = RefundAmount = AllotPrice = AllotQuantity = AllotFee = AllotAmount = Currency();
    OrderStep->Clear();
    AllotStep->Clear();
    RefundStep->Clear();
}

// Fills Rows with the ID and kind of each transaction in the chain. A TransBID of 0 gives an empty
// list and true. Exceptions are left to the callers, which close the query.
bool TFinanceMarkBuyOperat::ChainRows(std::vector<std::pair<int, int>> &Rows)
{
    Rows.clear();
    if (TransBID == 0)
        return true;
    if (!Query->OpenSQL(SqlFormat("select * from %s where TransBID=%d", qUtf8Printable(TransTable), TransBID)))
        return false;
    for (; !Query->Eof(); Query->Next())
        Rows.emplace_back(Query->FieldByName("ID")->AsInteger(), Query->FieldByName("TransType")->AsInteger());
    Query->Close();
    return true;
}

// Accepts the ID of any step: the base load supplies TransBID, and ChainRows then finds the other
// steps through it.
bool TFinanceMarkBuyOperat::Load(int AID)
{
    if (!TStdOrderyMarkBuy::Load(AID))
        return false;
    MakeSteps();
    std::vector<std::pair<int, int>> rows;
    try {
        if (!ChainRows(rows))
            return false;
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TFinanceMarkBuyOperat.Load"));
        return false;
    }
    for (TStdTransaction *step : {static_cast<TStdTransaction *>(OrderStep.get()),
                                  static_cast<TStdTransaction *>(AllotStep.get()),
                                  static_cast<TStdTransaction *>(RefundStep.get())}) {
        // Clear comes first because it sets the kind compared below and leaves a step without a
        // row empty. If a chain held two rows of one kind, the one read last would stay.
        step->Clear();
        step->TransTable = TransTable;
        step->StatementTable = StatementTable;
        for (const auto &[rowID, kind] : rows)
            if (kind == step->Category.TransType)
                step->Load(rowID);
    }
    CashAcct = OrderStep->CashAcct;
    SecuAcct = OrderStep->SecuAcct;
    ObjectID = OrderStep->ObjectID;
    if (OrderStep->ID > 0)
        TransBID = OrderStep->TransBID;
    OrderAmount = OrderStep->GetAmount();
    // The allotment's date, description and person are shown when there is an allotment, else
    // those of the refund. With neither, the values of the transaction that was asked for stay.
    const TStdTransaction *dated = AllotStep->ID > 0    ? static_cast<TStdTransaction *>(AllotStep.get())
                                   : RefundStep->ID > 0 ? static_cast<TStdTransaction *>(RefundStep.get())
                                                        : nullptr;
    if (AllotStep->ID > 0)
        AllotObjectID = AllotStep->ObjectID;
    if (dated) {
        TDate = dated->TDate;
        Description = dated->Description;
        PersonID = dated->PersonID;
    }
    // Steps that have no row were cleared above, so their amounts arrive here as 0, and Save takes
    // 0 to mean that the step is not wanted.
    RefundAmount = RefundStep->Amount;
    AllotPrice = Currency::fromDouble(AllotStep->Price);
    AllotQuantity = AllotStep->Quantity;
    AllotFee = AllotStep->Fee;
    AllotAmount = AllotStep->Amount;
    return true;
}

// Brings one step to the state asked for: a wanted step is saved, an unwanted one that is stored
// is deleted, and an unwanted one that was not stored is left alone and counts as success. Stored
// reports a save, not a delete.
bool TFinanceMarkBuyOperat::PutStep(TStdTransaction &Step, bool Wanted, bool &Stored)
{
    Stored = false;
    if (Wanted) {
        Stored = Step.Save();
        return Stored;
    }
    if (Step.ID > 0) {
        const bool deleted = Step.Delete();
        // With ID back at 0, a later call sees the step as not stored and does not delete it
        // twice.
        if (deleted)
            Step.ID = 0;
        return deleted;
    }
    return true;
}

// Stores refund and allotment for an order that already exists. Example: of 5000 ordered, 1200 is
// allotted and 3800 refunded, and both steps are saved. If the allotment is later set to 0 with a
// refund of 5000, its stored transaction is deleted in the same unit.
bool TFinanceMarkBuyOperat::Save()
{
    MakeSteps();
    if (TransBID <= 0) {
        TErrProcess::WriteLog(QStringLiteral("TFinanceMarkBuyOperat.Save: 未找到申购委托"));
        return false;
    }
    // An amount of 0 or less means the step is not wanted. At least one of the two has to be
    // positive, so this method cannot be used to empty a chain; Delete does that.
    const bool wantRefund = RefundAmount.raw > 0;
    const bool wantAllot = AllotAmount.raw > 0;
    if (!wantRefund && !wantAllot) {
        TErrProcess::WriteLog(QStringLiteral("TFinanceMarkBuyOperat.Save: 配售和返款金额均为0"));
        return false;
    }
    // Copies what the steps share. TransBID is what makes a new step part of the chain, and the
    // table names keep it in the same tables as this object.
    auto fill = [this](TStdTransaction &step) {
        step.TransTable = TransTable;
        step.StatementTable = StatementTable;
        step.TDate = TDate;
        step.Description = Description;
        step.PersonID = PersonID;
        step.TransBID = TransBID;
    };
    fill(*RefundStep);
    RefundStep->CashAcct = CashAcct;
    RefundStep->SecuAcct = SecuAcct;
    // The refund names the object that was ordered; the allotment below names AllotObjectID, which
    // may be another one.
    RefundStep->ObjectID = ObjectID;
    RefundStep->Amount = RefundAmount;
    fill(*AllotStep);
    AllotStep->CashAcct = CashAcct;
    AllotStep->SecuAcct = SecuAcct;
    AllotStep->ObjectID = AllotObjectID;
    AllotStep->Price = AllotPrice.toDouble();
    AllotStep->Quantity = AllotQuantity;
    AllotStep->Fee = AllotFee;
    AllotStep->Amount = AllotAmount;

    // The guards are made before the unit starts, so they also hold the ID of a step that PutStep
    // deletes and sets to 0.
    TStepGuard refundGuard(*RefundStep);
    TStepGuard allotGuard(*AllotStep);
    bool stored = false;
    try {
        TSaveUnit unit(Query);
        bool refundStored = false, allotStored = false;
        // The order is extra steps, refund, allotment, commit. The chain of conditions stops at
        // the first failure, so nothing later is stored and the commit is not reached.
        stored = unit.Started() && SaveExtraSteps() && PutStep(*RefundStep, wantRefund, refundStored) &&
                 PutStep(*AllotStep, wantAllot, allotStored) && unit.Commit();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TFinanceMarkBuyOperat.Save"));
        stored = false;
    }
    if (!stored) {
        // Undo gets false because the reload below runs in either case; passing true would load
        // the cache several times.
        refundGuard.Undo(false);
        allotGuard.Undo(false);
    }
    // Comes after the try block, when the unit is closed, so the cache is read from the book as it
    // finally stands, whether the save succeeded or was undone.
    ReloadAcctObjBalance();
    return stored;
}

TStockMarkBuyOperat::TStockMarkBuyOperat(TTransTableKind TableKind) : TFinanceMarkBuyOperat(TableKind)
{
    TStockMarkBuyOperat::Clear();
}

void TStockMarkBuyOperat::Clear()
{
    TFinanceMarkBuyOperat::Clear();
    Category.TransType = TTT_StockMarkBuy;
}

// The step starts on its default tables; Load and Save give it the tables of this object before it
// is used.
std::unique_ptr<TFinanceOrderBuy> TStockMarkBuyOperat::CreateOrderStep() const
{
    return std::make_unique<TStockOrderBuy>();
}
std::unique_ptr<TFinanceMarkBuy> TStockMarkBuyOperat::CreateAllotStep() const
{
    return std::make_unique<TStockMarkBuy>();
}
std::unique_ptr<TFinanceOrderReturn> TStockMarkBuyOperat::CreateRefundStep() const
{
    return std::make_unique<TStockOrderReturn>();
}

TFundMarkBuyOperat::TFundMarkBuyOperat(TTransTableKind TableKind) : TFinanceMarkBuyOperat(TableKind)
{
    TFundMarkBuyOperat::Clear();
}

TFundMarkBuyOperat::~TFundMarkBuyOperat() = default;

void TFundMarkBuyOperat::Clear()
{
    TFinanceMarkBuyOperat::Clear();
    Category.TransType = TTT_FundMarkBuy;
    // The interest step is made here and not in MakeSteps, because it belongs to funds alone. The
    // constructor calls Clear, so the step exists before Load or SaveExtraSteps touches it.
    if (!InterestStep)
        InterestStep = std::make_unique<TFundOrderInterest>();
    InterestStep->Clear();
    OrderDate = 0;
    InterestRate = InterestAmount = Currency();
}

// Reads the chain a second time for the interest row, which the base load passes over because none
// of its three steps has that kind. The base load has to come first, as it sets TransBID and fills
// the order step.
bool TFundMarkBuyOperat::Load(int AID)
{
    if (!TFinanceMarkBuyOperat::Load(AID))
        return false;
    std::vector<std::pair<int, int>> rows;
    try {
        if (!ChainRows(rows))
            return false;
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TFundMarkBuyOperat.Load"));
        return false;
    }
    // Cleared even when no interest row follows, so rate and amount come out as 0 and not as those
    // of a chain loaded before.
    InterestStep->Clear();
    InterestStep->TransTable = TransTable;
    InterestStep->StatementTable = StatementTable;
    for (const auto &[rowID, kind] : rows)
        if (kind == TTT_FundOrderInterest)
            InterestStep->Load(rowID);
    InterestRate = InterestStep->SavingRate;
    InterestAmount = InterestStep->Interest;
    OrderDate = OrderStep->TDate;
    return true;
}

// Called by the base Save inside its open unit and before the refund, so a failure here undoes
// everything. The rate travels in SavingRate and is written to the chain row by the step's own
// save.
bool TFundMarkBuyOperat::SaveExtraSteps()
{
    InterestStep->TransTable = TransTable;
    InterestStep->StatementTable = StatementTable;
    InterestStep->TDate = TDate;
    InterestStep->Description = Description;
    InterestStep->PersonID = PersonID;
    InterestStep->CashAcct = CashAcct;
    InterestStep->SecuAcct = SecuAcct;
    InterestStep->ObjectID = ObjectID;
    InterestStep->TransBID = TransBID;
    InterestStep->SavingRate = InterestRate;
    InterestStep->Interest = InterestAmount;
    bool stored = false;
    // Interest is wanted when it is not 0, so a negative amount is stored too, unlike refund and
    // allotment, which need a positive one. An amount of 0 deletes interest stored earlier.
    return PutStep(*InterestStep, InterestAmount.raw != 0, stored);
}

std::unique_ptr<TFinanceOrderBuy> TFundMarkBuyOperat::CreateOrderStep() const
{
    return std::make_unique<TFundOrderBuy>();
}
std::unique_ptr<TFinanceMarkBuy> TFundMarkBuyOperat::CreateAllotStep() const
{
    return std::make_unique<TFundMarkBuy>();
}
std::unique_ptr<TFinanceOrderReturn> TFundMarkBuyOperat::CreateRefundStep() const
{
    return std::make_unique<TFundOrderReturn>();
}
