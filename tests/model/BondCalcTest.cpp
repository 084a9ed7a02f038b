#include "ModelBook.h"
#include "PriceBook.h"

#include "BondCalc.h"

#include <gtest/gtest.h>

namespace bond_calc_test {

using namespace pricetest;

namespace {

// A fee schedule row as the test writes it: type and the eight values in column order.
struct FeeRow
{
    int type;
    double yjfl, yhsl, jsfl, jygf, zdyj, ghf, fjf, jsfsx;
};

// The public schedule the fee table below is computed with. Type 5 carries a transfer fee rate to
// show that Shenzhen deals never pay one; type 2 carries one to show that warrants, which pay by
// type 2, do not either.
const FeeRow TestSchedule[] = {
    {1, 0.003, 0.001, 0, 0, 5, 1, 0, 0},           // Shanghai A
    {2, 0.0025, 0, 0, 0, 5, 1, 0, 0},              // Shanghai funds
    {3, 0.0025, 0, 0, 0, 5, 1, 1, 0},              // Shanghai investment funds, with a surcharge
    {4, 0.0002, 0, 0, 0.00001, 1, 1, 0, 0},        // Shanghai bonds
    {5, 0.003, 0.001, 0, 0, 5, 1, 0, 0},           // Shenzhen A
    {6, 0.0025, 0, 0, 0, 5, 0, 0, 0},              // Shenzhen funds
    {7, 0.0025, 0, 0, 0, 5, 0, 0, 0},              // Shenzhen investment funds
    {8, 0.0002, 0, 0, 0, 1, 1, 0, 0},              // Shenzhen bonds
    {9, 0.003, 0.001, 0.0005, 0, 1, 1, 0, 0},      // Shanghai B: settlement fee without a cap
    {10, 0.003, 0.001, 0.0005, 0, 5, 0, 0, 500},   // Shenzhen B: settlement fee capped at 500
};

class BondCalcTest : public PriceBook
{
protected:
    void SetUp() override
    {
        PriceBook::SetUp();
        for (const FeeRow &row : TestSchedule)
            setPublic(row);
        calcPtr = std::make_unique<TBondCalc>();
    }
    void TearDown() override
    {
        calcPtr.reset();
        PriceBook::TearDown();
    }

    void setPublic(const FeeRow &r)
    {
        native(QStringLiteral("UPDATE lslink.TbTransFee SET YJFL=%1,YHSL=%2,JSFL=%3,JYGF=%4,ZDYJ=%5,GHF=%6,FJF=%7,"
                              "JSFSX=%8 WHERE Type=%9")
                   .arg(r.yjfl)
                   .arg(r.yhsl)
                   .arg(r.jsfl)
                   .arg(r.jygf)
                   .arg(r.zdyj)
                   .arg(r.ghf)
                   .arg(r.fjf)
                   .arg(r.jsfsx)
                   .arg(r.type));
    }
    void addAcctRow(int acct, const FeeRow &r)
    {
        native(QStringLiteral("INSERT INTO TBAcctTransFee (AcctID,Type,YJFL,YHSL,JSFL,JYGF,ZDYJ,GHF,FJF,JSFSX) VALUES "
                              "(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10)")
                   .arg(acct)
                   .arg(r.type)
                   .arg(r.yjfl)
                   .arg(r.yhsl)
                   .arg(r.jsfl)
                   .arg(r.jygf)
                   .arg(r.zdyj)
                   .arg(r.ghf)
                   .arg(r.fjf)
                   .arg(r.jsfsx));
    }
    // A row of a schedule table as "type|yjfl|yhsl|jsfl|jygf|zdyj|ghf|fjf|jsfsx".
    QString row(const QString &table, const QString &where)
    {
        if (!q->OpenSQL(QStringLiteral("select * from %1 where %2").arg(table, where)) || q->Eof()) {
            q->Close();
            return QStringLiteral("-");
        }
        QStringList cells{QString::number(q->FieldByName("Type")->AsInteger())};
        for (const char *name : {"YJFL", "YHSL", "JSFL", "JYGF", "ZDYJ", "GHF", "FJF", "JSFSX"})
            cells << QString::number(q->FieldByName(name)->AsFloat());
        q->Close();
        return cells.join(QLatin1Char('|'));
    }
    static QString text(const TTransFeeRec &r)
    {
        QStringList cells{QString::number(r.Type)};
        for (double v : {r.YJFL, r.YHSL, r.JSFL, r.JYGF, r.ZDYJ, r.GHF, r.FJF, r.JSFSX})
            cells << QString::number(v);
        return cells.join(QLatin1Char('|'));
    }

    std::unique_ptr<TBondCalc> calcPtr;
    TBondCalc &calc() { return *calcPtr; }
};

TEST(BondCalcFeeType, SecurityTypeAndCodeGiveTheFeeType)
{
    struct Case
    {
        int secuType;
        const char *code;
        int feeType;
    } cases[] = {
        {1, "000001", 5},  {1, "030002", 14}, {1, "031001", 14}, {1, "038001", 13}, {1, "300750", 5},
        {2, "600000", 1},  {2, "580026", 12}, {2, "580001", 12}, {2, "580901", 11}, {2, "580999", 11},
        {2, "5809", 11},   {2, "580", 1},     {3, "101213", 8},  {4, "010107", 4},  {5, "399001", 0},
        {5, "184688", 7},  {5, "174001", 6},  {5, "160105", 6},  {5, "159915", 6},  {5, "000001", 5},
        {5, "200002", 10}, {5, "399006", 0},  {5, "", 0},        {6, "1A0001", 0},  {6, "600000", 1},
        {6, "900901", 9},  {6, "500001", 3},  {6, "550501", 2},  {6, "510050", 2},  {6, "160105", 2},
        {6, "150001", 2},  {6, "550001", 0},  {6, "1A0002", 0},  {7, "200002", 10}, {8, "900901", 9},
        {0, "000001", 0},  {9, "00700", 0},   {10, "MSFT", 0},   {11, "X", 0},      {12, "600000", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TBondCalc::GetFeeType(c.secuType, QString::fromLatin1(c.code)), c.feeType)
            << "type " << c.secuType << " code " << c.code;
}

// The fees of a table of deals on the test schedule, the security given by type and code.
TEST_F(BondCalcTest, FeesOfATableOfDeals)
{
    struct Case
    {
        const char *what;
        int secuType;
        const char *code;
        double quantity, price;
        double total, commission;
        int unit;
    } cases[] = {
        // stamp 10.00 + commission 30.00 + transfer 1.00
        {"Shanghai share", 2, "600000", 1000, 10, 41.00, 30.00, 1},
        // commission raised to the minimum 5, transfer fee 0.10 raised to 1
        {"Shanghai share, minimum fees", 2, "600000", 100, 10, 7.00, 5.00, 1},
        // same rates, no transfer fee in Shenzhen
        {"Shenzhen share", 1, "000001", 1000, 10, 40.00, 30.00, 1},
        // commission 0.203 raised to 1, transfer 1, levy 0.01015 on 1015.00
        {"Shanghai bond per 100", 4, "010107", 1000, 101.5, 2.01, 1.00, 100},
        {"Shenzhen bond per 100", 3, "101213", 1000, 101.5, 1.00, 1.00, 100},
        // commission 62.50, transfer 10.00
        {"Shanghai fund", 6, "510050", 10000, 2.5, 72.50, 62.50, 1},
        // commission 3.00 raised to 5
        {"Shenzhen fund", 5, "159915", 1000, 1.2, 5.00, 5.00, 1},
        // commission 5 (minimum), transfer 1, surcharge 1
        {"Shanghai investment fund", 6, "500001", 1000, 1, 7.00, 5.00, 1},
        {"Shenzhen investment fund", 5, "184688", 10000, 1, 25.00, 25.00, 1},
        // Shenzhen fund codes of the share row
        {"Shenzhen fund on the share row", 5, "000001", 1000, 10, 40.00, 30.00, 1},
        // settlement 5000 capped at 500, stamp 10000, commission 30000
        {"Shenzhen B, settlement capped", 7, "200002", 100000, 100, 40500.00, 30000.00, 1},
        {"Shenzhen B, below the cap", 7, "200002", 1000, 10, 45.00, 30.00, 1},
        // no cap: settlement 5000, transfer 100
        {"Shanghai B, no cap", 8, "900901", 100000, 100, 45100.00, 30000.00, 1},
        // warrants pay by the fund rows, without transfer fee
        {"Shanghai warrant", 2, "580026", 10000, 1, 25.00, 25.00, 1},
        {"Shenzhen warrant", 1, "031001", 10000, 1, 25.00, 25.00, 1},
        {"Shanghai composite index", 6, "1A0001", 1000, 10, 0, 0, 1},
        {"Shenzhen component index", 5, "399001", 1000, 10, 0, 0, 1},
        {"Hong Kong share", 9, "00700", 1000, 10, 0, 0, 1},
        {"nothing traded", 2, "600000", 0, 10, 0, 0, 1},
        {"no price", 2, "600000", 1000, 0, 0, 0, 1},
    };
    ASSERT_EQ(row(QStringLiteral("TbTransFee"), QStringLiteral("Type=1")), QStringLiteral("1|0.003|0.001|0|0|5|1|0|0"));
    for (const Case &c : cases) {
        double total = -1, commission = -1;
        const int unit = calc().CalcTradeFee(0, c.quantity, c.price, total, commission, 0,
                                           QString::fromLatin1(c.code), c.secuType);
        EXPECT_NEAR(total, c.total, 1e-9) << c.what;
        EXPECT_NEAR(commission, c.commission, 1e-9) << c.what;
        EXPECT_EQ(unit, c.unit) << c.what;
    }
}

// A fee that is an exact half cent in decimals is rounded up, also when the binary product of
// quantity, price and rate falls a hair below the half (0.0003 and 3.05 are not exact in binary).
TEST_F(BondCalcTest, HalfCentsRoundUpWhateverTheBinaryProduct)
{
    struct Case
    {
        const char *what;
        FeeRow rates; // as the Shanghai A row
        double quantity, price;
        double total, commission;
    } cases[] = {
        // commission 35,050 x 0.03 % = 10.515
        {"commission", {1, 0.0003, 0, 0, 0, 0, 0, 0, 0}, 35050, 1, 10.52, 10.52},
        // commission 3,050 x 0.15 % = 4.575
        {"commission on a decimal price", {1, 0.0015, 0, 0, 0, 0, 0, 0, 0}, 1000, 3.05, 4.58, 4.58},
        // stamp duty 35,050 x 0.03 % = 10.515, no commission
        {"stamp duty in the total", {1, 0, 0.0003, 0, 0, 0, 0, 0, 0}, 35050, 1, 10.52, 0},
        // 35,049 x 0.03 % = 10.5147 stays below the half
        {"below the half", {1, 0.0003, 0, 0, 0, 0, 0, 0, 0}, 35049, 1, 10.51, 10.51},
    };
    for (const Case &c : cases) {
        setPublic(c.rates);
        calc().Invalidate();
        double total = -1, commission = -1;
        calc().CalcTradeFee(0, c.quantity, c.price, total, commission, 0, QStringLiteral("600000"), 2);
        EXPECT_NEAR(total, c.total, 1e-9) << c.what;
        EXPECT_NEAR(commission, c.commission, 1e-9) << c.what;
    }
}

// The fee of a deal does not depend on its side: the schedule's stamp duty is part of every deal
// of a fee type that has one, and of none of a type without.
TEST_F(BondCalcTest, StampDutyComesFromTheRowOfTheFeeType)
{
    double withDuty = 0, withoutDuty = 0, commission = 0;
    calc().CalcTradeFee(0, 1000, 10, withDuty, commission, 0, QStringLiteral("600000"), 2);
    setPublic({1, 0.003, 0, 0, 0, 5, 1, 0, 0});
    calc().Invalidate();
    calc().CalcTradeFee(0, 1000, 10, withoutDuty, commission, 0, QStringLiteral("600000"), 2);
    EXPECT_NEAR(withDuty - withoutDuty, 10.00, 1e-9);
}

// The schedule as the shared database ships it.
class ShippedFees : public PriceBook
{
};

TEST_F(ShippedFees, GiveTheFeesOfAShanghaiShare)
{
    TBondCalc calc;
    double total = 0, commission = 0;
    // commission 3.00 raised to 5; stamp 5.00, levy 0.541, settlement 0.10
    calc.CalcTradeFee(0, 1000, 10, total, commission, 0, QStringLiteral("600000"), 2);
    EXPECT_NEAR(commission, 5.00, 1e-9);
    EXPECT_NEAR(total, 10.64, 1e-9);
    // Shenzhen shares ship with the same rates and no transfer fee on either market
    calc.CalcTradeFee(0, 1000, 10, total, commission, 0, QStringLiteral("000001"), 1);
    EXPECT_NEAR(total, 10.64, 1e-9);
}

TEST_F(BondCalcTest, TheSecurityIsReadFromItsObjectWhenTypeOrCodeIsMissing)
{
    const int share = addSecurity(QStringLiteral("600000"), 2);
    const int bond = addSecurity(QStringLiteral("010107"), 4);
    const int fund = addFund(QStringLiteral("110011"));
    double total = 0, commission = 0;

    EXPECT_EQ(calc().CalcTradeFee(share, 1000, 10, total, commission, 0), 1);
    EXPECT_NEAR(total, 41.00, 1e-9);
    // A type without a code, or a code without a type, is not enough: both come from the object.
    calc().CalcTradeFee(share, 1000, 10, total, commission, 0, QString(), 1);
    EXPECT_NEAR(total, 41.00, 1e-9);
    calc().CalcTradeFee(share, 1000, 10, total, commission, 0, QStringLiteral("000001"), 0);
    EXPECT_NEAR(total, 41.00, 1e-9);
    // Given both, they win over the object.
    calc().CalcTradeFee(share, 1000, 10, total, commission, 0, QStringLiteral("000001"), 1);
    EXPECT_NEAR(total, 40.00, 1e-9);

    EXPECT_EQ(calc().CalcTradeFee(bond, 1000, 101.5, total, commission, 0), 100);
    EXPECT_NEAR(total, 2.01, 1e-9);

    // An open-end fund object is no listed security, and a missing object is nothing.
    for (int object : {fund, 9999}) {
        EXPECT_EQ(calc().CalcTradeFee(object, 1000, 10, total, commission, 0), 1);
        EXPECT_EQ(total, 0);
        EXPECT_EQ(commission, 0);
    }
}

TEST_F(BondCalcTest, AnAccountPaysByItsOwnScheduleUntilItIsDeleted)
{
    addAcctRow(7, {1, 0.001, 0.001, 0, 0, 1, 0, 0, 0});
    EXPECT_TRUE(calc().HasAcctFees(7));
    EXPECT_FALSE(calc().HasAcctFees(8));
    EXPECT_FALSE(calc().HasAcctFees(0));

    double total = 0, commission = 0;
    calc().CalcTradeFee(0, 1000, 10, total, commission, 7, QStringLiteral("600000"), 2);
    EXPECT_NEAR(total, 20.00, 1e-9); // commission 10, stamp 10, no transfer fee in this row
    EXPECT_EQ(calc().LoadedAcct(), 7);

    // A type the account's rows lack costs nothing, not the rates of the schedule loaded before.
    TTransFeeRec rec;
    calc().GetFeeRec(5, 7, rec);
    EXPECT_EQ(text(rec), QStringLiteral("5|0|0|0|0|0|0|0|0"));

    // An account without rows pays by the public schedule.
    calc().CalcTradeFee(0, 1000, 10, total, commission, 8, QStringLiteral("600000"), 2);
    EXPECT_NEAR(total, 41.00, 1e-9);

    calc().CalcTradeFee(0, 1000, 10, total, commission, 7, QStringLiteral("600000"), 2);
    EXPECT_TRUE(calc().DeleteAcctFees(7));
    EXPECT_FALSE(calc().HasAcctFees(7));
    calc().CalcTradeFee(0, 1000, 10, total, commission, 7, QStringLiteral("600000"), 2);
    EXPECT_NEAR(total, 41.00, 1e-9);
}

TEST_F(BondCalcTest, TheWarrantTypesCopyTheFundRowsOfTheScheduleJustLoaded)
{
    addAcctRow(7, {2, 0.001, 0, 0, 0, 2, 0, 0, 0});
    addAcctRow(7, {6, 0.002, 0, 0, 0, 3, 0, 0, 0});
    TTransFeeRec rec;
    calc().GetFeeRec(11, 0, rec);
    EXPECT_EQ(text(rec), QStringLiteral("11|0.0025|0|0|0|5|1|0|0"));
    calc().GetFeeRec(14, 0, rec);
    EXPECT_EQ(text(rec), QStringLiteral("14|0.0025|0|0|0|5|0|0|0"));

    // A direct load of another schedule brings its copies along.
    ASSERT_TRUE(calc().LoadFees(7));
    calc().GetFeeRec(12, 7, rec);
    EXPECT_EQ(text(rec), QStringLiteral("12|0.001|0|0|0|2|0|0|0"));
    calc().GetFeeRec(13, 7, rec);
    EXPECT_EQ(text(rec), QStringLiteral("13|0.002|0|0|0|3|0|0|0"));

    try {
        calc().GetFeeRec(15, 7, rec);
        FAIL() << "no exception";
    } catch (const ELsError &e) {
        EXPECT_EQ(e.message, QStringLiteral("TBondCalc.FeeArr 数组越界"));
    }
    EXPECT_THROW(calc().GetFeeRec(-1, 7, rec), ELsError);

    // A record of a type outside the table is stored nowhere.
    TTransFeeRec outside;
    outside.Type = 15;
    outside.YJFL = 0.5;
    calc().SetFeeRec(outside);
    EXPECT_TRUE(logText().contains(QStringLiteral("TBondCalc.SetFeeRec")));
    for (int type = 0; type <= TBondCalc::MaxFeeType; ++type) {
        calc().GetFeeRec(type, 7, rec);
        EXPECT_NE(rec.YJFL, 0.5) << type;
    }
}

TEST_F(BondCalcTest, TheScheduleIsReadOncePerAccountUntilInvalidated)
{
    TTransFeeRec rec;
    calc().GetFeeRec(1, 0, rec);
    EXPECT_EQ(rec.YJFL, 0.003);
    setPublic({1, 0.0001, 0, 0, 0, 0, 0, 0, 0});
    calc().GetFeeRec(1, 0, rec);
    EXPECT_EQ(rec.YJFL, 0.003);
    calc().Invalidate();
    EXPECT_FALSE(calc().IsLoaded());
    calc().GetFeeRec(1, 0, rec);
    EXPECT_EQ(rec.YJFL, 0.0001);
}

TEST_F(BondCalcTest, SavingAnAccountsScheduleReplacesItsRows)
{
    addAcctRow(7, {1, 0.009, 0, 0, 0, 9, 0, 0, 0});
    addAcctRow(7, {11, 0.009, 0, 0, 0, 9, 0, 0, 0}); // a damaged row: replaced like the others
    addAcctRow(8, {1, 0.008, 0, 0, 0, 8, 0, 0, 0});

    TTransFeeRec rec;
    calc().GetFeeRec(1, 0, rec); // the public schedule into the table
    rec.YJFL = 0.0015;
    calc().SetFeeRec(rec);
    ASSERT_TRUE(calc().SaveFees(7));

    EXPECT_EQ(count(QStringLiteral("from TBAcctTransFee where AcctID=7")), 10);
    EXPECT_EQ(row(QStringLiteral("TBAcctTransFee"), QStringLiteral("AcctID=7 and Type=1")),
              QStringLiteral("1|0.0015|0.001|0|0|5|1|0|0"));
    EXPECT_EQ(row(QStringLiteral("TBAcctTransFee"), QStringLiteral("AcctID=7 and Type=10")),
              QStringLiteral("10|0.003|0.001|0.0005|0|5|0|0|500"));
    EXPECT_EQ(count(QStringLiteral("from TBAcctTransFee where AcctID=8")), 1);
    // The public schedule is untouched, and the calculator holds the account's schedule.
    EXPECT_EQ(row(QStringLiteral("TbTransFee"), QStringLiteral("Type=1")), QStringLiteral("1|0.003|0.001|0|0|5|1|0|0"));
    EXPECT_EQ(calc().LoadedAcct(), 7);
    calc().GetFeeRec(1, 7, rec);
    EXPECT_EQ(rec.YJFL, 0.0015);
}

TEST_F(BondCalcTest, SavingThePublicScheduleRewritesItsRowsAndAddsAMissingOne)
{
    native(QStringLiteral("DELETE FROM lslink.TbTransFee WHERE Type=7"));
    TTransFeeRec rec;
    calc().GetFeeRec(6, 0, rec);
    rec.YJFL = 0.0012;
    calc().SetFeeRec(rec);
    rec.Type = 7;
    rec.ZDYJ = 2;
    calc().SetFeeRec(rec);
    ASSERT_TRUE(calc().SaveFees(0));

    EXPECT_EQ(count(QStringLiteral("from TbTransFee")), 10);
    EXPECT_EQ(row(QStringLiteral("TbTransFee"), QStringLiteral("Type=6")), QStringLiteral("6|0.0012|0|0|0|5|0|0|0"));
    EXPECT_EQ(row(QStringLiteral("TbTransFee"), QStringLiteral("Type=7")), QStringLiteral("7|0.0012|0|0|0|2|0|0|0"));
    EXPECT_EQ(row(QStringLiteral("TbTransFee"), QStringLiteral("Type=1")), QStringLiteral("1|0.003|0.001|0|0|5|1|0|0"));
    EXPECT_EQ(count(QStringLiteral("from TBAcctTransFee")), 0);
}

TEST_F(BondCalcTest, AFailedSaveLeavesTheSchedulesAsTheyWere)
{
    addAcctRow(7, {1, 0.009, 0, 0, 0, 9, 0, 0, 0});
    const QString before = modeltest::dumpTable(conn, QStringLiteral("TBAcctTransFee"));
    TTransFeeRec rec;
    calc().GetFeeRec(1, 0, rec);
    rec.YJFL = 0.5;
    calc().SetFeeRec(rec);
    // The delete and the rows of types 1 to 4 go through; the row of type 5 is refused.
    native(QStringLiteral("CREATE TEMP TRIGGER refuse_acct5 BEFORE INSERT ON TBAcctTransFee WHEN NEW.Type=5 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    EXPECT_FALSE(calc().SaveFees(7));
    EXPECT_EQ(modeltest::dumpTable(conn, QStringLiteral("TBAcctTransFee")), before);

    native(QStringLiteral("CREATE TEMP TRIGGER refuse_public5 BEFORE UPDATE ON TbTransFee WHEN NEW.Type=5 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    EXPECT_FALSE(calc().SaveFees(0));
    EXPECT_EQ(row(QStringLiteral("TbTransFee"), QStringLiteral("Type=1")), QStringLiteral("1|0.003|0.001|0|0|5|1|0|0"));
    EXPECT_TRUE(logText().contains(QStringLiteral("refused")));
}

TEST_F(BondCalcTest, BreakEvenPriceRecoversTheCostAndTheFeesOfTheSale)
{
    const int share = addSecurity(QStringLiteral("600000"), 2);
    setPublic({1, 0.003, 0.001, 0, 0.0005, 5, 1, 2, 3});
    // (10 x 1000 + cap 3 + 1 + surcharge 2) / (1000 x (1 - 0.0045))
    EXPECT_NEAR(calc().CalcBreakEvenPrice(share, 0, 1000, 10), 10006.0 / 995.5, 1e-12);
    EXPECT_EQ(calc().CalcBreakEvenPrice(share, 0, 0, 10), 10);
    EXPECT_EQ(calc().CalcBreakEvenPrice(share, 0, 1000, 0), 0);
    const int index = addSecurity(QStringLiteral("1A0001"), 6);
    EXPECT_EQ(calc().CalcBreakEvenPrice(index, 0, 1000, 10), 10);
    EXPECT_EQ(calc().CalcBreakEvenPrice(addFund(QStringLiteral("110011")), 0, 1000, 10), 10);
}

TEST_F(BondCalcTest, FundSubscriptionRedemptionAndReinvestment)
{
    TOpenFundObj fund;
    fund.Code = QStringLiteral("110011");
    fund.ShortName = QStringLiteral("成长基金");
    fund.SGRate = 0.015;
    fund.SHRate = 0.005;
    ASSERT_TRUE(fund.Save());

    struct Case
    {
        const char *what;
        int transType;
        double ratePercent, shares, amount, netValue;
        double fee, rateOut, sharesOut, amountOut;
    } cases[] = {
        // net 9852.2167..., fee 147.78 to the whole unit, shares net / 1.2 to the cent
        {"subscription at 1.5 %", 29, 1.5, 0, 10000, 1.2, 148, 1.5, 8210.18, 10000},
        {"subscription at the fund's rate", 29, 0, 0, 10000, 1.2, 148, 1.5, 8210.18, 10000},
        // ties go to the even neighbour: fee 0.5 and 1.5, shares 0.125 / 0.25
        {"subscription, fee tie down", 29, 100, 0, 1, 4, 0, 100, 0.12, 1},
        {"subscription, fee tie up", 29, 100, 0, 3, 1, 2, 100, 1.5, 3},
        {"redemption at 0.5 %", 30, 0.5, 1000, 0, 1.5, 7.5, 0.5, 1000, 1492.5},
        {"redemption at the fund's rate", 30, 0, 1000, 0, 1.5, 7.5, 0, 1000, 1492.5},
        {"redemption, fee tie", 30, 50, 0.25, 0, 1, 0.12, 50, 0.25, 0.13},
        // decimal ties that binary products put a hair below the half: 5.115 and 0.575 go up to the
        // even cent, 11.725 stays on it
        {"redemption, decimal tie up", 30, 0.5, 1000, 0, 1.023, 5.12, 0.5, 1000, 1017.88},
        {"redemption, small decimal tie up", 30, 0.5, 100, 0, 1.15, 0.58, 0.5, 100, 114.42},
        {"redemption, decimal tie down", 30, 0.5, 1000, 0, 2.345, 11.72, 0.5, 1000, 2333.28},
        {"dividend reinvested", 32, 3, 0, 150, 1.2, -1, 0, 125, 150},
        {"no net value", 29, 1.5, 7, 10000, 0, -1, 1.5, 7, 10000},
        {"another kind", 13, 1.5, 7, 10000, 1.2, -1, 1.5, 7, 10000},
    };
    for (const Case &c : cases) {
        double fee = -1, rate = c.ratePercent, shares = c.shares, amount = c.amount;
        calc().CalcFundTrade(fund.ID, c.transType, fee, rate, shares, amount, c.netValue);
        EXPECT_NEAR(fee, c.fee, 1e-9) << c.what;
        EXPECT_NEAR(rate, c.rateOut, 1e-9) << c.what;
        EXPECT_NEAR(shares, c.sharesOut, 1e-9) << c.what;
        EXPECT_NEAR(amount, c.amountOut, 1e-9) << c.what;
    }
}

} // namespace
} // namespace bond_calc_test
