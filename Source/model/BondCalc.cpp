/*
 * Prices deals in listed securities and funds. A security's type and code select a fee type, which
 * indexes a row of rates in an in-memory table, and those rates turn quantity and price into
 * rounded costs. The table holds one schedule at a time: asking for a row under another account
 * reloads it from the database, and invalidating it forces a fresh read. Edits change only the
 * table until they are saved, and a save ends by loading again. Fund deals bypass the table and
 * take their rate from the caller or the fund object.
 */
#include "BondCalc.h"

#include "TransObject.h"

#include "DecimalRound.h"

#include <cmath>

namespace {

// Money to the cent: the whole part of (x * 100 + 0.5), divided by 100.
double RoundToCent(long double Value) { return decimalround::halfUpSteps(double(Value), 2) / 100; }

// Fund arithmetic rounds to the nearest, ties to even.
double RoundEven(double Value, int Decimals)
{
    // The helper yields a whole number of steps, which the power of ten scales back: 1.125 at 2
    // decimals is 112.5 steps, the tie goes to 112, and the result is 1.12.
    return decimalround::halfEvenSteps(Value, Decimals) / std::pow(10.0, Decimals);
}

bool IsBondFeeType(int FeeType) { return FeeType == 4 || FeeType == 8; }

// The Shanghai fee types pay a transfer fee by the units traded.
bool PaysTransferFee(int FeeType) { return (FeeType >= 1 && FeeType <= 4) || FeeType == 9; }

} // namespace

TBondCalc::TBondCalc()
{
    // Runs while m_query is still null, which is why Invalidate tests the pointer before touching
    // the connection.
    Invalidate();
    m_query = new TLsQuery();
}

TBondCalc::~TBondCalc() { delete m_query; }

// The old rows stay in m_fees, but GetFeeRec tests m_loaded before serving one, so they are
// replaced before its next answer.
void TBondCalc::Invalidate()
{
    m_loadedAcct = -1;
    m_loaded = false;
    // A book opened since the calculator was made may be on another connection.
    if (m_query && m_query->GetConnection() != CurrentConnection)
        m_query->SetConnection(CurrentConnection);
}

// Blanks entries 0 to 10, fills them from the account's rows or else the public ones, then derives
// the warrant entries. Unsaved edits made through SetFeeRec to entries 0 to 10 are lost here.
bool TBondCalc::LoadFees(int AcctID)
{
    // A type that the schedule lacks costs nothing, instead of keeping another schedule's rates.
    for (int i = 0; i <= MaxFeeType; ++i) {
        m_fees[size_t(i)] = TTransFeeRec();
        m_fees[size_t(i)].Type = i;
    }
    bool read = false;
    try {
        bool opened = false;
        if (AcctID != 0) {
            opened = m_query->OpenSQL(SqlFormat("select * from TBAcctTransFee where AcctID=%d", AcctID));
            // An account without rows counts as not opened, so the public query below takes over.
            if (opened && m_query->Eof()) {
                m_query->Close();
                opened = false;
            }
        }
        if (!opened)
            opened = m_query->OpenSQL(QStringLiteral("select * from TBTransFee where Type<=10"));
        if (opened) {
            while (!m_query->Eof()) {
                TTransFeeRec rec;
                rec.Type = m_query->FieldByName("Type")->AsInteger();
                rec.YJFL = m_query->FieldByName("YJFL")->AsFloat();
                rec.YHSL = m_query->FieldByName("YHSL")->AsFloat();
                rec.JSFL = m_query->FieldByName("JSFL")->AsFloat();
                rec.JYGF = m_query->FieldByName("JYGF")->AsFloat();
                rec.ZDYJ = m_query->FieldByName("ZDYJ")->AsFloat();
                rec.GHF = m_query->FieldByName("GHF")->AsFloat();
                rec.FJF = m_query->FieldByName("FJF")->AsFloat();
                rec.JSFSX = m_query->FieldByName("JSFSX")->AsFloat();
                SetFeeRec(rec);
                m_query->Next();
            }
            read = true;
        }
    } catch (const std::exception &e) {
        // Rows stored before the failure remain in the table; types not reached keep their zero
        // rates.
        LogEntityError(e, QStringLiteral("TBondCalc.LoadFees"));
        read = false;
    }
    m_query->Close();

    // The warrant types pay by the fund rows of their market; the copies always follow the rows
    // just read, so no rates of an earlier schedule survive a load.
    for (int copy : {11, 12}) {
        // The account query has no limit on Type, so a row stored there as 11 to 14 is overwritten
        // by these copies.
        m_fees[size_t(copy)] = m_fees[2];
        m_fees[size_t(copy)].Type = copy;
    }
    for (int copy : {13, 14}) {
        m_fees[size_t(copy)] = m_fees[6];
        m_fees[size_t(copy)].Type = copy;
    }
    m_loaded = true;
    // Records the account asked for, not the table that supplied the rows; an account on public
    // rates is therefore not read again for every deal.
    m_loadedAcct = AcctID;
    return read;
}

void TBondCalc::GetFeeRec(int FeeType, int AcctID, TTransFeeRec &Rec)
{
    // Loading comes before the range check, so even a call that then throws may have switched the
    // table to another account.
    if (!m_loaded || AcctID != m_loadedAcct)
        LoadFees(AcctID);
    if (FeeType < 0 || FeeType > MaxFeeType)
        throw ELsError(QStringLiteral("TBondCalc.FeeArr 数组越界"));
    Rec = m_fees[size_t(FeeType)];
}

// Changes memory only. A later GetFeeRec for another account reloads the table and drops the edit,
// and the warrant copies do not follow a change to type 2 or 6 until the next load.
void TBondCalc::SetFeeRec(const TTransFeeRec &Rec)
{
    if (Rec.Type < 0 || Rec.Type > MaxFeeType) {
        TErrProcess::WriteLog(QStringLiteral("TBondCalc.SetFeeRec: fee type %1 outside the fee table").arg(Rec.Type));
        return;
    }
    m_fees[size_t(Rec.Type)] = Rec;
}

// Writes whatever m_fees holds without comparing m_loadedAcct with AcctID, so the caller must have
// the intended rates in the table first.
bool TBondCalc::SaveFees(int AcctID)
{
    try {
        TSaveUnit unit(m_query);
        if (!unit.Started())
            return false;
        // The account's old rows go first, because the loop below appends and would otherwise
        // leave two rows per type.
        if (AcctID > 0 && !m_query->ExecSQL(SqlFormat("delete * from TBAcctTransFee where AcctID=%d", AcctID)))
            return false;
        // Types 11 to 14 are not written, since LoadFees derives them from types 2 and 6.
        for (int type = 1; type <= 10; ++type) {
            const TTransFeeRec &rec = m_fees[size_t(type)];
            if (AcctID <= 0) {
                if (!m_query->OpenSQL(SqlFormat("select * from TBTransFee where Type=%d", type)))
                    return false;
                m_query->Edit(); // a missing row is appended
            } else {
                if (!m_query->OpenSQL(
                        SqlFormat("select * from TBAcctTransFee where Type=%d and AcctID=%d", type, AcctID)))
                    return false;
                m_query->Append();
                m_query->FieldByName("AcctID")->SetAsInteger(AcctID);
            }
            m_query->FieldByName("YJFL")->SetAsFloat(rec.YJFL);
            m_query->FieldByName("YHSL")->SetAsFloat(rec.YHSL);
            m_query->FieldByName("JSFL")->SetAsFloat(rec.JSFL);
            m_query->FieldByName("JYGF")->SetAsFloat(rec.JYGF);
            m_query->FieldByName("ZDYJ")->SetAsFloat(rec.ZDYJ);
            m_query->FieldByName("GHF")->SetAsFloat(rec.GHF);
            m_query->FieldByName("FJF")->SetAsFloat(rec.FJF);
            m_query->FieldByName("JSFSX")->SetAsFloat(rec.JSFSX);
            m_query->FieldByName("Type")->SetAsInteger(type);
            m_query->Post();
            m_query->Close();
        }
        if (!unit.Commit())
            return false;
    } catch (const std::exception &e) {
        m_query->Close();
        LogEntityError(e, QStringLiteral("TBondCalc.SaveFees"));
        return false;
    }
    // Runs after the unit has ended and refreshes the warrant copies. Its result is ignored: true
    // means that the save was stored, not that the reload worked.
    LoadFees(AcctID);
    return true;
}

bool TBondCalc::HasAcctFees(int AcctID)
{
    if (AcctID <= 0)
        return false;
    return m_query->HasRecords(SqlFormat("select * from TBAcctTransFee where AcctID=%d", AcctID));
}

bool TBondCalc::DeleteAcctFees(int AcctID)
{
    // Public rows belong to no account, so an ID of 0 or below is refused before any SQL runs.
    if (AcctID <= 0)
        return false;
    const bool deleted = m_query->ExecSQL(SqlFormat("delete * from TBAcctTransFee where AcctID=%d", AcctID));
    // The account pays by the public schedule from now on, in this calculator too.
    if (deleted && m_loadedAcct == AcctID)
        Invalidate();
    return deleted;
}

// Matches by code prefix within each market. Shares fall back to the ordinary share type of their
// market, while bonds and B shares ignore the code. For example, SecuType 2 with a code starting
// 5809 gives 11, and with one starting 600 gives 1.
int TBondCalc::GetFeeType(int SecuType, const QString &Code)
{
    auto starts = [&Code](const char *Prefix) { return Code.startsWith(QLatin1String(Prefix)); };
    switch (SecuType) {
    case 1: // Shenzhen A shares
        if (starts("030") || starts("031"))
            return 14;
        if (starts("038"))
            return 13;
        return 5;
    case 2: // Shanghai A shares
        if (starts("5800"))
            return 12;
        if (starts("5809"))
            return 11;
        return 1;
    case 3: // Shenzhen bonds
        return 8;
    case 4: // Shanghai bonds
        return 4;
    // Unlike shares, a fund code that matches no prefix gets type 0 and so costs nothing. Codes
    // starting with 0 or 2 take the A or B share type instead.
    case 5: // Shenzhen funds
        if (Code == QLatin1String("399001")) // the Shenzhen component index
            return 0;
        if (starts("184"))
            return 7;
        if (starts("174") || starts("16") || starts("15"))
            return 6;
        if (starts("0"))
            return 5;
        if (starts("2"))
            return 10;
        return 0;
    case 6: // Shanghai funds
        if (Code == QLatin1String("1A0001")) // the Shanghai composite index
            return 0;
        if (starts("6"))
            return 1;
        if (starts("9"))
            return 9;
        if (starts("500"))
            return 3;
        if (starts("5505") || starts("51") || starts("16") || starts("15"))
            return 2;
        return 0;
    case 7: // Shenzhen B shares
        return 10;
    case 8: // Shanghai B shares
        return 9;
    default:
        return 0;
    }
}

bool TBondCalc::ReadSecurity(int ObjectID, int &SecuType, QString &Code)
{
    // Cleared first, so a failed lookup leaves type 0; CalcTradeFee ignores the return value and
    // relies on that.
    SecuType = 0;
    Code.clear();
    if (ObjectID <= 0)
        return false;
    TSecuritiesObj security;
    if (!security.Load(ObjectID))
        return false;
    SecuType = security.SecuType;
    Code = security.SecuCode;
    return true;
}

int TBondCalc::CalcTradeFee(int ObjectID, double Quantity, double Price, double &Total, double &Commission,
                            int AcctID, const QString &Code, int SecuType)
{
    // Set before the early returns, so a deal that cannot be priced reports zero costs rather than
    // the caller's old values.
    Total = 0;
    Commission = 0;
    int result = 1;
    if (Quantity == 0 || Price == 0)
        return result;

    int secuType = SecuType;
    QString code = Code;
    // If either the type or the code is missing, both are replaced by those of the stored
    // security.
    if (code.isEmpty() || secuType <= 0)
        ReadSecurity(ObjectID, secuType, code);
    if (secuType <= 0)
        return result;
    const int feeType = GetFeeType(secuType, code);
    if (feeType == 0)
        return result;

    TTransFeeRec rec;
    GetFeeRec(feeType, AcctID, rec);

    long double amount = (long double)Quantity * Price;
    if (IsBondFeeType(feeType)) {
        // Bond prices count per 100 of face value: 1000 units at 101.5 make 101500 / 100 = 1015,
        // and every rate below applies to that amount.
        amount /= 100;
        result = 100;
    }

    // Rounded before the minimum is applied: 10000 at a rate of 0.0003 gives 3.00, which a minimum
    // of 5 raises to 5.
    double commission = RoundToCent(amount * rec.YJFL);
    if (commission < rec.ZDYJ)
        commission = rec.ZDYJ;

    long double transferFee = 0;
    if (PaysTransferFee(feeType))
        transferFee = (long double)rec.GHF * Quantity / 1000;
    // A charge below one is raised to one: 300 units at 1 per 1000 give 0.3, charged as 1. Testing
    // for above zero keeps a zero rate free.
    if (transferFee > 0 && transferFee < 1)
        transferFee = 1;
    const double transfer = RoundToCent(transferFee);

    long double settlement = amount * rec.JSFL;
    if (rec.JSFSX > 0 && settlement > rec.JSFSX)
        settlement = rec.JSFSX;

    Commission = commission;
    // Stamp duty, exchange and settlement fees stay unrounded until this sum. With an amount of
    // 10000, stamp duty 0.001, commission 5, transfer fee 1 and the rest zero, Total is 10 + 5 + 1
    // = 16.
    Total = RoundToCent(((long double)rec.YHSL + rec.JYGF) * amount + commission + transfer + settlement + rec.FJF);
    return result;
}

double TBondCalc::CalcBreakEvenPrice(int ObjectID, int AcctID, double Quantity, double CostPrice)
{
    if (Quantity == 0 || CostPrice == 0)
        return CostPrice;
    int secuType = 0;
    QString code;
    if (!ReadSecurity(ObjectID, secuType, code) || secuType <= 0)
        return CostPrice;
    const int feeType = GetFeeType(secuType, code);
    if (feeType == 0)
        return CostPrice;
    TTransFeeRec rec;
    GetFeeRec(feeType, AcctID, rec);
    // The proportional rates apply to the selling price being sought, so they reduce the divisor,
    // while fixed sums are added to the cost. For 1000 units at 10, rates totalling 0.002 and
    // JSFSX and FJF at 0, the price is 10001 / 998, about 10.021.
    const long double divisor = (long double)Quantity * (1 - ((long double)rec.YHSL + rec.JYGF + rec.YJFL));
    // Rates that take the whole price leave no price that recovers the cost.
    if (divisor == 0)
        return CostPrice;
    return double(((long double)CostPrice * Quantity + rec.JSFSX + 1 + rec.FJF) / divisor);
}

void TBondCalc::CalcFundTrade(int FundObjectID, int TransType, double &Fee, double &RatePercent, double &Shares,
                              double &Amount, double NetValue)
{
    // A negative rate counts as 0 and so also leads to the fund's own rate.
    double d = RatePercent > 0 ? RatePercent / 100 : 0;
    if (NetValue == 0)
        return;
    // The fund is loaded only when no rate was given; if it cannot be loaded, the rate stays 0 and
    // the deal carries no fee.
    auto fundRate = [FundObjectID](bool Subscription) {
        TOpenFundObj fund;
        if (FundObjectID <= 0 || !fund.Load(FundObjectID))
            return 0.0;
        return Subscription ? fund.SGRate : fund.SHRate;
    };
    switch (TransType) {
    case 29: { // subscription: the fee is taken out of the amount paid
        if (d == 0)
            d = fundRate(true);
        // Amount includes the fee, hence the division: 10150 at 1.5 per cent gives net 10000 and
        // fee 150, and at a net value of 1.25 that buys 8000 shares. Shares use the unrounded net.
        const double net = Amount / (1 + d);
        Fee = RoundEven(Amount - net, 0);
        Shares = RoundEven(net / NetValue, 2);
        RatePercent = d * 100;
        break;
    }
    case 30: // redemption
        if (d == 0)
            d = fundRate(false);
        // Holds the gross value until the fee is known: 1000 shares at 1.2 make 1200, a rate of
        // 0.5 per cent takes 6, and 1194 remains. RatePercent is not updated here.
        Amount = Shares * NetValue;
        Fee = RoundEven(Amount * d, 2);
        Amount = Amount - Fee;
        break;
    case 32: // dividend reinvested
        // Shares are not rounded here, and Fee keeps the value the caller passed in.
        Shares = Amount / NetValue;
        RatePercent = 0;
        break;
    // Other transaction types leave all the caller's values unchanged.
    default:
        break;
    }
}
