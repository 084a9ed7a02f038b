/*
 * Books warrants that are exercised or left to expire, each deal as one transaction whose
 * statement lines are built from the entry fields. Save works out the costs, adds the lines,
 * copies the fields into the header columns of TStdTransaction and hands the base save to
 * RunWithCostRecalc with the holdings concerned. Load reads the same columns back, so the mapping
 * has to change in both places together. Delete goes through DeleteWithCostRecalc. Once past the
 * check of the required fields, a save ends by reloading the balance cache whether it succeeded or
 * not, and so does a delete.
 */
#include "WarrantTrans.h"

#include "AcctObjBalance.h"
#include "BondCalc.h"
#include "StockTrans.h"
#include "TransLine.h"
#include "TransObject.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr int WarrantTransDealingCategory = 20;
constexpr int WarrantTransGainCategory = 22;
constexpr int WarrantTransLossCategory = 23;
constexpr int ExerciseCategory = 80;
constexpr int ReferenceCurrency = 1;

const QString WarrantMissing = QStringLiteral("账户,证券信息不足");

// The product of money values, rounded to ten-thousandths (ties to even).
Currency Product(std::initializer_list<Currency> Factors)
{
    // The factors are all multiplied before the single rounding, so small intermediate values are
    // not lost: 0.005 x 0.005 x 100 gives 0.0025, while rounding after the first two would already
    // have given 0.
    long double value = 1;
    for (Currency f : Factors)
        value *= (long double)f.raw / (long double)Currency::Scale;
    return Currency::fromRaw(std::llrintl(value * Currency::Scale));
}

// The account's currency; -1 when the account has no row.
int WarrantTransAcctCurrency(TBaseQuery &Query, int AcctID)
{
    QString text;
    Query.GetSQLValue(SqlFormat("select CurrType from TBStdAcct where ID=%d", AcctID), QStringLiteral("CurrType"),
                      text);
    int currType = -1;
    // When the text is no number the result is -1, whatever TextToInt may have left in currType.
    return TextToInt(text, currType) ? currType : -1;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// TExertionRight

TExertionRight::TExertionRight() : TExertionRight(TransTableRecorded) {}

TExertionRight::TExertionRight(TTransTableKind TableKind) : TStdTransaction(TableKind) { TExertionRight::Clear(); }

void TExertionRight::Clear()
{
    TStdTransaction::Clear();
    Quantity = Currency();
    ExercisePrice = Currency();
    SecuAcct = 0;
    CashAcct = 0;
    WarrantID = 0;
    TargetID = 0;
    Fee = Currency();
    Ratio = Currency();
    Mode = 0;
    Category.TransType = TTT_ExertionRight;
}

int TExertionRight::GetSecuKind(int SecuObjID)
{
    if (SecuObjID <= 0)
        return 0;
    TSecuritiesObj security;
    if (!security.Load(SecuObjID))
        return 0;
    return TBondCalc::GetFeeType(security.SecuType, security.SecuCode);
}

bool TExertionRight::Load(int AID)
{
    try {
        if (!TStdTransaction::Load(AID))
            return false;
        ExercisePrice = Currency::fromDouble(Price);
        Fee = TotalFee;
        Ratio = Commission;
        SecuAcct = AcctNo1;
        TargetID = AssetID1;
        WarrantID = ChargeMode;
        CashAcct = AcctNo2;
        WarrantCost = FiscalFee;
        TargetCost = TransFee;
        TargetHeld = TackFee;
        // Mode has no header column of its own, so it is derived again from the warrant's kind,
        // and the sign of Sum1 follows it: Save stores 100 warrants as -100 in mode 1 and as 100
        // in mode 2, and both come back as 100. WarrantID must be set before this lookup.
        switch (GetSecuKind(WarrantID)) {
        case 11:
        case 13:
            Quantity = -Sum1;
            Mode = 1;
            break;
        case 12:
        case 14:
            Quantity = Sum1;
            Mode = 2;
            break;
        default:
            break;
        }
        return true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TExertionRight.Load"));
        return false;
    }
}

bool TExertionRight::Save()
{
    if (SecuAcct == 0 || WarrantID == 0 || TargetID == 0) {
        TErrProcess::WriteLog(WarrantMissing);
        return false;
    }
    bool saved = false;
    try {
        // Settled before the currency is read, because the cash lines and AssetID2 take the
        // currency of this account.
        if (CashAcct == 0)
            CashAcct = SecuAcct;
        const int cash = WarrantTransAcctCurrency(*Query, CashAcct);
        const Currency W = Quantity, P = ExercisePrice, R = Ratio, F = Fee;
        const Currency warrantsCost = Product({WarrantCost, W});
        // The lines are rebuilt from an empty list, so saving a loaded transaction again does not
        // add a second set.
        Statements.Clear();
        if (Mode == 1 || Mode == 2) {
            if (Mode == 1) {
                // Delivers what is held of the underlying, at most W x R units.
                const Currency delivered = std::min(TargetHeld, Product({W, R}));
                // With W 100, R 0.5 and 40 held, 40 units are delivered, not 50, though all 100
                // warrants leave. P 10, F 5, TargetCost 8 and WarrantCost 0.2 then give targetCost
                // 320, proceeds 395, warrantsCost 20 and a gain of 55.
                const Currency targetCost = Product({TargetCost, delivered});
                const Currency proceeds = Product({delivered, P}) - F;
                // g x (P - TargetCost) - WarrantCost x W - F, taken so that the cash lines add up to
                // the proceeds exactly.
                const Currency gain = proceeds - targetCost - warrantsCost;
                // A result of exactly 0 counts as a gain. The amount keeps its sign, so a loss is
                // a negative cash line and a positive line on account -1.
                const int category = gain.raw >= 0 ? WarrantTransGainCategory : WarrantTransLossCategory;
                // Brings the cost of what is given up to the cash account, 340 in the example; the
                // gain line adds 55, which makes the 395 received.
                Statements.Add(StatementLine(CashAcct, ExerciseCategory, cash, targetCost + warrantsCost));
                Statements.Add(StatementLine(SecuAcct, WarrantTransDealingCategory, WarrantID, -W, -warrantsCost));
                Statements.Add(StatementLine(SecuAcct, WarrantTransDealingCategory, TargetID, -delivered, -targetCost, proceeds));
                Statements.Add(StatementLine(CashAcct, category, cash, gain));
                Statements.Add(StatementLine(-1, category, ReferenceCurrency, -gain));
                Sum1 = -W;
                Sum2 = proceeds;
            } else {
                // 100 warrants at ratio 0.5, price 10 and fee 5 cost 505. If the warrants cost 20,
                // the underlying comes in as 50 units at 525: the fee and the warrants' cost go
                // into its holding and no result is booked.
                const Currency paid = Product({P, W, R}) + F;
                Statements.Add(StatementLine(SecuAcct, WarrantTransDealingCategory, TargetID, Product({W, R}), warrantsCost + paid, -paid));
                Statements.Add(StatementLine(SecuAcct, WarrantTransDealingCategory, WarrantID, -W, -warrantsCost));
                Statements.Add(StatementLine(CashAcct, ExerciseCategory, cash, -paid));
                Sum1 = W;
                Sum2 = -paid;
            }
            AcctNo1 = SecuAcct;
            AcctNo2 = CashAcct;
            AssetID1 = TargetID;
            AssetID2 = cash;
            Price = P.toDouble();
            TotalFee = F;
            Commission = R;
            ChargeMode = WarrantID;
            FiscalFee = WarrantCost;
            TransFee = TargetCost;
            TackFee = TargetHeld;
        }
        // The lambda names the base class's Save, since an unqualified call would reach this
        // override again. Holdings() is evaluated before the save runs, from fields that are
        // already set.
        saved = RunWithCostRecalc(*this, [this] { return TStdTransaction::Save(); }, Holdings());
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TExertionRight.Save"));
        saved = false;
    }
    ReloadAcctObjBalance();
    return saved;
}

std::vector<THolding> TExertionRight::Holdings() const { return {{SecuAcct, WarrantID}, {SecuAcct, TargetID}}; }

bool TExertionRight::Delete()
{
    // The holdings are passed as a function because the account and the two securities may be
    // known only once the transaction has been loaded, which can happen inside the call.
    const bool deleted = DeleteWithCostRecalc(*this, [this] { return Holdings(); });
    ReloadAcctObjBalance();
    return deleted;
}

// ------------------------------------------------------------------------------------------------
// TQuitExerRight

TQuitExerRight::TQuitExerRight() : TQuitExerRight(TransTableRecorded) {}

TQuitExerRight::TQuitExerRight(TTransTableKind TableKind) : TStdTransaction(TableKind) { TQuitExerRight::Clear(); }

void TQuitExerRight::Clear()
{
    TStdTransaction::Clear();
    Quantity = Currency();
    SecuAcct = 0;
    WarrantID = 0;
    UnitCost = Currency();
    Category.TransType = TTT_ExertionRightNo;
}

bool TQuitExerRight::Load(int AID)
{
    try {
        if (!TStdTransaction::Load(AID))
            return false;
        SecuAcct = AcctNo1;
        WarrantID = AssetID1;
        // Undoes the sign that Save gives Sum1: 100 warrants given up are stored as -100.
        Quantity = -Sum1;
        UnitCost = FiscalFee;
        return true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TQuitExerRight.Load"));
        return false;
    }
}

bool TQuitExerRight::Save()
{
    if (SecuAcct == 0 || WarrantID == 0) {
        TErrProcess::WriteLog(WarrantMissing);
        return false;
    }
    bool saved = false;
    try {
        const int cash = WarrantTransAcctCurrency(*Query, SecuAcct);
        // 100 warrants at 0.2 give 20, which the warrants' line takes out of the holding along
        // with the 100 units.
        const Currency cost = Product({UnitCost, Quantity});
        Statements.Clear();
        Statements.Add(StatementLine(SecuAcct, WarrantTransLossCategory, cash, cost));
        Statements.Add(StatementLine(SecuAcct, WarrantTransDealingCategory, WarrantID, -Quantity, -cost));
        Statements.Add(StatementLine(-1, WarrantTransLossCategory, ReferenceCurrency, -cost));
        // No money changes hands, so both account columns name the securities account and Sum2 is
        // 0.
        AcctNo1 = SecuAcct;
        AcctNo2 = SecuAcct;
        AssetID1 = WarrantID;
        AssetID2 = cash;
        FiscalFee = UnitCost;
        Sum1 = -Quantity;
        Sum2 = Currency();
        saved = RunWithCostRecalc(*this, [this] { return TStdTransaction::Save(); }, {{SecuAcct, WarrantID}});
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TQuitExerRight.Save"));
        saved = false;
    }
    ReloadAcctObjBalance();
    return saved;
}

bool TQuitExerRight::Delete()
{
    // The list is built when the function is called, so it uses the account and warrant of the
    // loaded transaction.
    const bool deleted = DeleteWithCostRecalc(*this, [this] { return std::vector<THolding>{{SecuAcct, WarrantID}}; });
    ReloadAcctObjBalance();
    return deleted;
}
