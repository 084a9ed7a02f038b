/*
 * Stores a fund split as a single statement line holding the change in units, and works out units
 * after a split in whole-number arithmetic. A save turns the ratio into FiscalFee, writes header
 * and line inside the cost recomputation, then reads the row back, because the recomputation may
 * have replaced the units. Both a load and the read-back derive Ratio from FiscalFee, so the
 * stored column decides it.
 */
#include "FundSplit.h"

#include "StockTrans.h"

#include <limits>

namespace {
constexpr double RatioScale = 1000000.0; // FiscalFee keeps the ratio x 1,000,000
constexpr int DealingCategory = 20;
} // namespace

TFundSplit::TFundSplit() : TFundSplit(TransTableRecorded) {}

TFundSplit::TFundSplit(TTransTableKind TableKind) : TStdTransaction(TableKind) { TFundSplit::Clear(); }

void TFundSplit::Clear()
{
    TStdTransaction::Clear();
    Ratio = 0;
    Category.TransType = TTT_FundSplit;
}

bool TFundSplit::Load(int AID)
{
    if (!TStdTransaction::Load(AID))
        return false;
    Ratio = FiscalFee.toDouble() / RatioScale;
    return true;
}

bool TFundSplit::Save()
{
    // Both raw values share one scale, so it cancels out: 1,000 units becoming 1,500 give 1.5.
    // Requiring units before above zero also keeps the division defined.
    if (Ratio <= 0 && TransFee.raw > 0 && TackFee.raw > 0)
        Ratio = double(TackFee.raw) / double(TransFee.raw);
    Sum1 = TackFee - TransFee; // units after less units before, until the recomputation sets them
    FiscalFee = Currency::fromRaw(StoredRatio(Ratio));
    TStatement line;
    line.AcctID = AcctNo1;
    line.CategoryID = DealingCategory;
    line.TransObjectID = AssetID1;
    line.Amount = Sum1;
    Statements.Clear();
    Statements.Add(line);
    try {
        if (!RunWithCostRecalc(*this, [this] { return TStdTransaction::Save(); }, AcctNo1, AssetID1))
            return false;
        ReadBackUnits();
        return true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TFundSplit.Save"));
        return false;
    }
}

void TFundSplit::ReadBackUnits()
{
    // The recomputation works on the stored row, so without this the object would keep the typed
    // units and a second save would write them back.
    if (!Query->OpenSQL(SqlFormat("select FiscalFee,TransFee,TackFee,Sum1 from %s where ID=%d", qUtf8Printable(TransTable),
                                  ID)))
        return;
    if (!Query->Eof()) {
        FiscalFee = Query->FieldByName("FiscalFee")->AsCurrency();
        TransFee = Query->FieldByName("TransFee")->AsCurrency();
        TackFee = Query->FieldByName("TackFee")->AsCurrency();
        Sum1 = Query->FieldByName("Sum1")->AsCurrency();
        Ratio = FiscalFee.toDouble() / RatioScale;
        TStatement line;
        if (Statements.Count() == 1 && Statements.GetItem(0, line)) {
            line.Amount = Sum1;
            Statements.SetItem(0, line);
        }
    }
    Query->Close();
}

Currency TFundSplit::UnitsBefore(int AcctID, int ObjectID, TDateTime Date, int SplitID)
{
    // For a stored split 40, a deal 39 of the same day counts and a deal 41 does not.
    const QByteArray date = jetdate::formatDateTime(Date).toUtf8();
    // Only numbers and a formatted date go into the statement.
    const QString sql =
        SplitID > 0 ? SqlFormat("select Sum(Amount) as TSum from TBStatement where AcctID=%d and TransObjectID=%d and "
                                "TransID<>%d and (Transdate<#%s# or (Transdate=#%s# and TransID<%d))",
                                AcctID, ObjectID, SplitID, date.constData(), date.constData(), SplitID)
                    : SqlFormat("select Sum(Amount) as TSum from TBStatement where AcctID=%d and TransObjectID=%d and "
                                "Transdate<=#%s#",
                                AcctID, ObjectID, date.constData());
    try {
        TLsQuery query;
        if (!query.OpenSQL(sql) || query.Eof())
            return Currency();
        return query.FieldByName("TSum")->AsCurrency();
    } catch (const std::exception &e) {
        LogEntityError(e, sql);
        return Currency();
    }
}

// Ratio 1.5 becomes 1,500,000 and, at four decimals, raw 15,000,000,000.
qint64 TFundSplit::StoredRatio(double Ratio) { return Currency::fromDouble(Ratio * RatioScale).raw; }

bool TFundSplit::UnitsAfter(Currency Before, qint64 RatioRaw, Currency &After)
{
    if (Before.raw <= 0 || RatioRaw <= 0) {
        After = Before.raw <= 0 ? Before : Currency();
        return true;
    }
    // Units in ten-thousandths times the ratio in 10^-10 steps: cents are the product's 10^12 steps.
    constexpr __int128 CentStep = 1000000000000LL;
    // 128 bits are needed: a million units (raw 10^10) at ratio 1.5 already give 1.5 x 10^20,
    // beyond a 64-bit integer. For 100 units the product is 1.5 x 10^16, which makes 15,000 cents,
    // or 150.00.
    const __int128 product = (__int128)Before.raw * (__int128)RatioRaw;
    __int128 cents = product / CentStep;
    const __int128 rest = product % CentStep;
    // An exact half goes to the even cent: 2.5 cents stay 2, 3.5 become 4.
    if (rest * 2 > CentStep || (rest * 2 == CentStep && cents % 2 != 0))
        ++cents;
    const __int128 raw = cents * (Currency::Scale / 100);
    // Checked before narrowing to 64 bits; on false After is left untouched.
    if (raw > (__int128)std::numeric_limits<qint64>::max())
        return false;
    After = Currency::fromRaw(qint64(raw));
    return true;
}

bool TFundSplit::Delete()
{
    // The holding is read when the lambda runs, not when it is created, so it can follow a load.
    return DeleteWithCostRecalc(*this, [this] { return std::vector<THolding>{{AcctNo1, AssetID1}}; });
}
