#pragma once
// Trading fees of listed securities: the fee schedule (the public one in the shared database's
// TbTransFee, or an account's own rows in TBAcctTransFee), the fee type of a security by its type
// and code, the fees of one deal, the break-even price of a holding and the arithmetic of fund
// subscriptions and redemptions.
//
// Fee types 1 to 10 have rows of their own: 1 Shanghai A shares, 2 Shanghai funds, 3 Shanghai
// investment funds, 4 Shanghai bonds, 5 Shenzhen A shares, 6 Shenzhen funds, 7 Shenzhen investment
// funds, 8 Shenzhen bonds, 9 Shanghai B shares, 10 Shenzhen B shares. Types 11 and 12 (Shanghai
// warrants) use the rates of type 2, 13 and 14 (Shenzhen warrants) those of type 6. Type 0: the
// security pays no fees (indexes, unknown codes).
//
// Rates are fractions of the traded amount; ZDYJ, GHF, FJF and JSFSX are money.
#include "BusinessUT.h"

#include <QString>

#include <array>

// One row of a fee schedule.
struct TTransFeeRec
{
    int Type = 0;     // fee type, the row's index in the fee table
    double YJFL = 0;  // commission rate
    double YHSL = 0;  // stamp duty rate
    double JSFL = 0;  // settlement fee rate
    double JYGF = 0;  // exchange fee rate
    double ZDYJ = 0;  // minimum commission
    double GHF = 0;   // transfer fee per 1000 units traded
    double FJF = 0;   // fixed surcharge per deal
    double JSFSX = 0; // cap of the settlement fee (0: no cap)
};

class TBondCalc : public TtvObject
{
public:
    static constexpr int MaxFeeType = 14;

    TBondCalc(); // unloaded; the query binds to CurrentConnection
    ~TBondCalc() override;
    TBondCalc(const TBondCalc &) = delete;
    TBondCalc &operator=(const TBondCalc &) = delete;

    // Forgets the loaded schedule: the next GetFeeRec reads the book again, on the connection that
    // CurrentConnection designates now. Opening a book calls it.
    void Invalidate();
    // Reads the schedule of AcctID (its own rows when it has any, else the public one; 0: the
    // public one) into entries 1 to 10; entries 0 to 10 start empty, entries 11 to 14 are left as
    // they are. The schedule counts as loaded afterwards even when the book could not be read
    // (false then, the cause in the error log).
    bool LoadFees(int AcctID);
    // The row of FeeType in the schedule of AcctID, loading it (and refreshing the copies 11 to 14)
    // when another account's schedule or none is loaded. A FeeType outside 0 to 14 raises ELsError
    // "TBondCalc.FeeArr 数组越界".
    void GetFeeRec(int FeeType, int AcctID, TTransFeeRec &Rec);
    // Stores Rec at the index of its Type; a Type outside 0 to 14 is written to the error log and
    // stored nowhere.
    void SetFeeRec(const TTransFeeRec &Rec);
    // Writes entries 1 to 10: AcctID > 0 replaces the account's own rows, AcctID <= 0 rewrites the
    // public schedule that every book shares (a missing public row is added). One unit: false leaves
    // both schedules as they were. Reloads the schedule of AcctID after a stored save.
    bool SaveFees(int AcctID);
    // Whether AcctID (> 0) has a schedule of its own.
    bool HasAcctFees(int AcctID);
    // Removes the account's own schedule, so it pays by the public one again (also in this
    // calculator when that account's schedule is loaded). False when the book refuses.
    bool DeleteAcctFees(int AcctID);

    // The fee type of a security by its SecuType and code; 0 when it has none.
    static int GetFeeType(int SecuType, const QString &Code);

    // The fees of one deal of Quantity units at Price (both positive): Total and Commission, in
    // money rounded to the cent. The security is given by SecuType and Code, or, when Code is empty
    // or SecuType is not above 0, read from the security object ObjectID. Returns the price unit:
    // 100 for bonds, whose quantity and price count per 100 of face value, else 1. A deal of a
    // security without a fee type costs nothing. Buying and selling cost the same: the schedule's
    // stamp duty applies to either.
    int CalcTradeFee(int ObjectID, double Quantity, double Price, double &Total, double &Commission, int AcctID,
                     const QString &Code = QString(), int SecuType = 0);
    // The selling price at which Quantity units bought at CostPrice recover their cost and the
    // fees of the sale; CostPrice itself when the security has no fee type.
    double CalcBreakEvenPrice(int ObjectID, int AcctID, double Quantity, double CostPrice);
    // Fund deals at NetValue per unit (nothing when NetValue is 0). RatePercent is the fee rate in
    // per cent; 0 takes the fund's own rate. TransType 29 (subscription): Amount in, Fee (whole
    // money units), Shares (two decimals) and RatePercent out. 30 (redemption): Shares in, Fee (two
    // decimals) and the net Amount out. 32 (dividend reinvested): Shares := Amount / NetValue,
    // RatePercent := 0. Rounding to the nearest, ties to even.
    void CalcFundTrade(int FundObjectID, int TransType, double &Fee, double &RatePercent, double &Shares,
                       double &Amount, double NetValue);

    bool IsLoaded() const { return m_loaded; }
    int LoadedAcct() const { return m_loadedAcct; } // 0 the public schedule, -1 none

private:
    // The security type and code of a security object; false when it is no stored security.
    bool ReadSecurity(int ObjectID, int &SecuType, QString &Code);

    bool m_loaded = false;
    int m_loadedAcct = -1;
    TLsQuery *m_query = nullptr;
    std::array<TTransFeeRec, MaxFeeType + 1> m_fees;
};
