// The investment surveys on a small book of real deals: a share bought, partly sold and paid a
// dividend, a listed bond held from before the period, a fund and a treasury bond, and a
// foreign-exchange account; every figure checked against sums worked out by hand from the deals.
#include "InvestSurvey.h"

#include "StatisticFormat.h"
#include "SurveyBook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace invest_survey_test {

using namespace holdingtest;
using surveytest::Exchange;
using surveytest::Usd;

namespace {

TDateTime date(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }

const BondInvestRecord *find(const std::vector<BondInvestRecord> &list, int acct, int object)
{
    for (const BondInvestRecord &r : list)
        if (r.AcctID == acct && r.TransObjectID == object)
            return &r;
    return nullptr;
}

const CurrencyRecord *find(const std::vector<CurrencyRecord> &list, int acct, int object)
{
    for (const CurrencyRecord &r : list)
        if (r.AcctID == acct && r.TransObjectID == object)
            return &r;
    return nullptr;
}

} // namespace

class InvestSurvey : public surveytest::MarchSurvey
{
protected:
    // 1000 shares of 600000 bought on 2 March for 10,041 (fees 41), 400 sold on 10 March for 5,178
    // (fees 22), a dividend of 150 on 15 March; 1000 of face value of the listed bond 010107 bought
    // for 1,015 in February and untouched since.
    void shareAndListedBond()
    {
        deal(TTT_StockBuy, Stocks, ListedBond, 1000, 1015, date(2024, 2, 10), 5);
        deal(TTT_StockBuy, Stocks, Share, 1000, 10041, date(2024, 3, 2), 41);
        deal(TTT_StockSell, Stocks, Share, 400, 5178, date(2024, 3, 10), 22);
        deal(TTT_StockInterest, Stocks, Share, 0, 150, date(2024, 3, 15));
        sharedPrice(QStringLiteral("600000"), 3, date(2024, 3, 1), 11);
        sharedPrice(QStringLiteral("600000"), 3, date(2024, 3, 20), 12.5);
        sharedPrice(QStringLiteral("600000"), 3, date(2024, 4, 5), 99); // after the end date
        sharedPrice(QStringLiteral("010107"), 3, date(2024, 3, 10), 102);
        set.InvestKind = 3;
        set.SecuTypeStr = QStringLiteral("1");
    }
    // A survey's settings: grouped by account or by kind, hidden accounts or not, the kind of
    // securities account, the objects and the first day.
    struct SetCase
    {
        bool byAcct, hidden;
        QString kind, objects;
        TDateTime begin;
    };
    void apply(const SetCase &c)
    {
        set.GroupByAcct = c.byAcct;
        set.ShowHidden = c.hidden;
        set.SecuTypeStr = c.kind;
        set.ObjSetStr = c.objects;
        set.SetBeginDate(c.begin);
    }
    // The share and the listed bond, dealt in a second stock account too and in a hidden one, rights
    // given up (their cost is realised without money) in the period and before it, and a line whose
    // transaction is gone.
    void shareAndListedBondInThreeAccounts()
    {
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, cacct, CurrType) VALUES (24, '第二股票账户', 8, 7, 1)"));
        native(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, code1, code2, SecuAcctType) VALUES (24, '', '', 1)"));
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, cacct, CurrType, HideFlag) VALUES (25, '隐藏股票账户', 8, 7, 1, 1)"));
        native(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, code1, code2, SecuAcctType) VALUES (25, '', '', 1)"));
        shareAndListedBond();
        deal(TTT_StockBuy, 24, Share, 500, 6000, date(2024, 2, 3), 4);
        deal(TTT_StockSell, 24, Share, 200, 2700, date(2024, 3, 12), 6);
        deal(TTT_StockBuy, 24, ListedBond, 2000, 2040, date(2024, 3, 4), 2);
        deal(TTT_StockBuy, 25, Share, 100, 1100, date(2024, 3, 6), 1);
        // Rights given up (their cost is realised without money), in the period and before it.
        for (const TDateTime when : {date(2024, 3, 8), date(2024, 2, 8)}) {
            exec(QStringLiteral("insert into TBTransaction (TransType, TDate, AcctNo1, AssetID1) values (%1, #%2#, 24, %3)")
                     .arg(TTT_ExertionRightNo)
                     .arg(jetdate::formatDate(when))
                     .arg(Share));
            native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate) "
                                  "VALUES ((SELECT max(ID) FROM TBTransaction), 24, 0, %1, -10, -120, 0, %2)")
                       .arg(Share)
                       .arg(when));
        }
        native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate) "
                              "VALUES (999999, 20, 0, %1, 30, 330, -330, %2)")
                   .arg(Share)
                   .arg(date(2024, 3, 9)));
    }
};

// Hand figures of the share: the sale takes 400/1000 of 10,041 = 4,016.40 and realises
// 5,178 - 4,016.40 = 1,161.60; with the dividend the realised income is 1,311.60. Left: 600 at
// 6,024.60 (10.041 each), worth 600 x 12.50 = 7,500, a floating gain of 1,475.40.
TEST_F(InvestSurvey, AShareBoughtPartlySoldAndPaidADividend)
{
    shareAndListedBond();
    TBondInvestSurvey survey;
    std::vector<BondInvestRecord> list;
    survey.GetSurveyItems(set, list);
    EXPECT_EQ(survey.KindText, QStringLiteral("3"));
    ASSERT_EQ(list.size(), 2u);

    const BondInvestRecord *share = find(list, Stocks, Share);
    ASSERT_TRUE(share);
    const double saleCost = 10041.0 * 400 / 1000;
    const double holdCost = 10041 - saleCost;
    EXPECT_EQ(share->BondCode, QStringLiteral("600000"));
    EXPECT_EQ(share->BondName, QStringLiteral("600000浦发银行"));
    EXPECT_EQ(share->AcctName, QStringLiteral("股票账户"));
    EXPECT_EQ(share->SecuType, 2);
    EXPECT_EQ(share->SecuTypeName, QStringLiteral("沪A股"));
    EXPECT_EQ(share->AcctCurr, Rmb);
    EXPECT_DOUBLE_EQ(share->InQuant, 1000);
    EXPECT_DOUBLE_EQ(share->OutQuant, -400);
    EXPECT_DOUBLE_EQ(share->HoldQuant, 600);
    EXPECT_NEAR(share->HoldCost, holdCost, 1e-9);
    EXPECT_NEAR(share->AvgCost, holdCost / 600, 1e-9);
    EXPECT_DOUBLE_EQ(share->Price, 12.5);
    EXPECT_DOUBLE_EQ(share->MarketValue, 7500);
    EXPECT_NEAR(share->RealizedIncome, (5178 - saleCost) + 150, 1e-9);
    EXPECT_NEAR(share->FloatGain, 7500 - holdCost, 1e-9);
    EXPECT_NEAR(share->FloatGain, 1475.4, 1e-9);
    EXPECT_DOUBLE_EQ(share->InvestSum, -10041);
    EXPECT_DOUBLE_EQ(share->WithdrawSum, 5178 + 150);
    EXPECT_DOUBLE_EQ(share->TFee, 41 + 22);
    EXPECT_DOUBLE_EQ(share->Interest, 150);
    // The sale's fees have to be recovered on top of the cost.
    EXPECT_GE(share->BreakEvenPrice, share->AvgCost);
    EXPECT_LT(share->BreakEvenPrice, share->AvgCost * 1.05);

    // Held from before the period: listed, with nothing of the period; priced per 100 of face value.
    const BondInvestRecord *bond = find(list, Stocks, ListedBond);
    ASSERT_TRUE(bond);
    EXPECT_EQ(bond->SecuTypeName, QStringLiteral("沪债券"));
    EXPECT_DOUBLE_EQ(bond->InQuant, 0);
    EXPECT_DOUBLE_EQ(bond->OutQuant, 0);
    EXPECT_DOUBLE_EQ(bond->TFee, 0);
    EXPECT_DOUBLE_EQ(bond->Interest, 0);
    EXPECT_DOUBLE_EQ(bond->InvestSum, 0);
    EXPECT_DOUBLE_EQ(bond->HoldQuant, 1000);
    EXPECT_DOUBLE_EQ(bond->AvgCost, 101.5);
    EXPECT_DOUBLE_EQ(bond->Price, 102);
    EXPECT_DOUBLE_EQ(bond->MarketValue, 1020);
    EXPECT_DOUBLE_EQ(bond->FloatGain, 5);
}

TEST_F(InvestSurvey, SurveyLinesGroupedByAccountOrByKind)
{
    shareAndListedBond();
    TBondInvestSurvey survey;
    // percent: (12.5 - 10.041) / 10.041 = 24.489...% cut to 24.48; invested net 10,041 - 5,328.
    const QString shareTail = QStringLiteral("0000000100,600000,    600000浦发银行,1000,400,1311.6,600,10.041,7500,1475.4,12.5,"
                                             "6024.6,24.48,4713,5328,10041,1,");
    const QString bondTail = QStringLiteral("0000000101,010107,    010107国债0107,0,0,0,1000,101.5,1020,5,102,1015,0.49,0,0,0,1,");

    set.GroupByAcct = true;
    QStringList lines{QStringLiteral("~kept")};
    survey.GetSurveyLines(set, &lines, 0);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("00020,股票账户,0000002,沪A股,") + shareTail,
                                  QStringLiteral("00020,股票账户,0000004,沪债券,") + bondTail, QStringLiteral("~kept")}));

    set.GroupByAcct = false;
    lines.clear();
    survey.GetSurveyLines(set, &lines, 0);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("0000002,沪A股,00020,股票账户,") + shareTail,
                                  QStringLiteral("0000004,沪债券,00020,股票账户,") + bondTail}));

    survey.GetSurveyLines(set, nullptr, 0); // nothing to fill: no crash
}

// Two accounts holding the same share merge into one line when not grouped by account.
TEST_F(InvestSurvey, LinesMergeAnObjectOverAccounts)
{
    native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, cacct, CurrType) VALUES (24, '第二股票账户', 8, 7, 1)"));
    native(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, code1, code2, SecuAcctType) VALUES (24, '', '', 1)"));
    deal(TTT_StockBuy, Stocks, Share, 1000, 10000, date(2024, 3, 2));
    deal(TTT_StockBuy, 24, Share, 500, 6000, date(2024, 3, 3));
    sharedPrice(QStringLiteral("600000"), 3, date(2024, 3, 20), 12);
    set.InvestKind = 3;
    set.SecuTypeStr = QStringLiteral("1");

    TBondInvestSurvey survey;
    QStringList lines;
    survey.GetSurveyLines(set, &lines);
    ASSERT_EQ(lines.size(), 1);
    // 1500 held at 16,000 (10.6667 each), worth 18,000; the account of the last row is kept.
    const QStringList f = lines[0].split(QLatin1Char(','));
    EXPECT_EQ(f[2], QStringLiteral("00024"));
    EXPECT_EQ(f[7].toDouble(), 1500);                    // InQuant
    EXPECT_EQ(f[10].toDouble(), 1500);                   // HoldQuant
    EXPECT_NEAR(f[11].toDouble(), 16000.0 / 1500, 1e-9); // AvgCost
    EXPECT_EQ(f[12].toDouble(), 18000);                  // MarketValue
    EXPECT_EQ(f[13].toDouble(), 2000);                   // FloatGain
    EXPECT_EQ(f[15].toDouble(), 16000);                  // HoldCost

    std::vector<BondInvestRecord> held;
    survey.GetHoldSecuList(set, held);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_DOUBLE_EQ(held[0].HoldQuant, 1500);
    EXPECT_DOUBLE_EQ(held[0].MarketValue, 18000);
    set.GroupByAcct = true;
    survey.GetHoldSecuList(set, held);
    EXPECT_EQ(held.size(), 2u);
}

// The holding list reads its rows with a select of its own: every field and the order must be those
// of the survey's rows (merged per security unless grouped by account), on a book with two
// accounts, deals before and in the period, a right given up in the period and one before it, a
// line whose transaction is gone, and a hidden account.
TEST_F(InvestSurvey, TheHoldingListIsTheSurveysRows)
{
    shareAndListedBondInThreeAccounts();

    const SetCase cases[] = {
        {false, false, QStringLiteral("1"), QString(), date(2024, 3, 1)},
        {true, false, QStringLiteral("1"), QString(), date(2024, 3, 1)},
        {false, true, QStringLiteral("1"), QString(), date(2024, 3, 1)},
        {true, true, QStringLiteral("1"), QString(), date(2024, 2, 5)},
        {false, false, QStringLiteral("1"), QString::number(Share), date(2024, 3, 9)},
        {true, false, QStringLiteral("2"), QString(), date(2024, 3, 1)},
    };
    for (const SetCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("by account %1, hidden %2, kind %3, objects %4")
                         .arg(c.byAcct)
                         .arg(c.hidden)
                         .arg(c.kind, c.objects)
                         .toStdString());
        apply(c);
        set.InvestKind = 4; // the holding list is of securities whatever the set says
        TBondInvestSurvey survey;
        std::vector<BondInvestRecord> held;
        survey.GetHoldSecuList(set, held);
        set.InvestKind = 3;
        std::vector<BondInvestRecord> rows;
        survey.GetSurveyItems(set, rows);
        if (!c.byAcct) {
            // Merged per security into its last row, in the order of those last rows.
            std::vector<BondInvestRecord> merged;
            for (size_t i = 0; i < rows.size(); ++i) {
                bool later = false;
                for (size_t j = i + 1; j < rows.size(); ++j)
                    later = later || rows[j].TransObjectID == rows[i].TransObjectID;
                if (later)
                    continue;
                BondInvestRecord m = rows[i];
                for (size_t j = 0; j < i; ++j)
                    if (rows[j].TransObjectID == m.TransObjectID) {
                        m.InQuant += rows[j].InQuant;
                        m.OutQuant += rows[j].OutQuant;
                        m.RealizedIncome += rows[j].RealizedIncome;
                        m.HoldQuant += rows[j].HoldQuant;
                        m.MarketValue += rows[j].MarketValue;
                        m.FloatGain += rows[j].FloatGain;
                        m.HoldCost += rows[j].HoldCost;
                        m.InvestSum += rows[j].InvestSum;
                        m.WithdrawSum += rows[j].WithdrawSum;
                    }
                m.AvgCost = m.HoldQuant != 0 ? m.HoldCost / m.HoldQuant * (m.SecuType == 4 ? 100 : 1) : 0;
                merged.push_back(m);
            }
            rows = merged;
        }
        EXPECT_FALSE(c.kind == QLatin1String("1") && rows.empty());
        ASSERT_EQ(held.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const BondInvestRecord &h = held[i], &r = rows[i];
            EXPECT_EQ(h.AcctID, r.AcctID) << i;
            EXPECT_EQ(h.TransObjectID, r.TransObjectID) << i;
            EXPECT_EQ(h.AcctName, r.AcctName) << i;
            EXPECT_EQ(h.BondName, r.BondName.trimmed()) << i;
            EXPECT_EQ(h.BondCode, r.BondCode) << i;
            EXPECT_EQ(h.SecuType, r.SecuType) << i;
            EXPECT_EQ(h.AcctCurr, r.AcctCurr) << i;
            for (const auto &[name, got, want] :
                 {std::tuple{"in", h.InQuant, r.InQuant}, std::tuple{"out", h.OutQuant, r.OutQuant},
                  std::tuple{"invested", h.InvestSum, r.InvestSum}, std::tuple{"withdrawn", h.WithdrawSum, r.WithdrawSum},
                  std::tuple{"realised", h.RealizedIncome, r.RealizedIncome}, std::tuple{"held", h.HoldQuant, r.HoldQuant},
                  std::tuple{"cost", h.HoldCost, r.HoldCost}, std::tuple{"average", h.AvgCost, r.AvgCost},
                  std::tuple{"price", h.Price, r.Price}, std::tuple{"value", h.MarketValue, r.MarketValue},
                  std::tuple{"gain", h.FloatGain, r.FloatGain}})
                EXPECT_NEAR(got, want, 1e-6) << name << ' ' << i;
        }
    }
}

// The securities survey as the lines of every stock account joined to their names and summed per
// account, name, kind, code and security would give it: the reference its statement must match.
const char EveryLineSurveySQL[] =
    " SELECT a.AcctID,c.Name AS AcctName,c.CurrType AS AcctCurr,a.TransObjectID, Sum(iif(a.Transdate>=#%s#,iif([a.Amount]>0,[a.Amount],0),0)) AS InQuant, "
    "Sum(iif(a.Transdate>=#%s#,iif([a.Amount]<0,[a.Amount],0),0)) AS OutQuant, Sum(iif(a.Transdate>=#%s#,IIf(a.ESum<0,[a.ESum],0),0)) AS InvestSum, "
    "Sum(iif(a.Transdate>=#%s#,IIf(a.ESum>0,[a.ESum],0),0)) AS WithdrawSum, Sum(iif(a.Transdate>=#%s#,iif(a.ESum>0 or d.TransType=65,a.ESum+a.cost,0),0)) AS RealizedIncome, "
    "Sum(iif(a.Transdate>=#%s#,d.TotalFee,0)) as TFee, Sum(iif((a.Transdate>=#%s#) and (d.TransType in (18,26,31)),d.Sum2,0)) AS Interest, "
    "Sum([a.Amount]) AS HoldQuant,Sum([a.Cost]) AS HoldCost,b.SecuType, b.SecuCode as BondCode,b.SecuCode+b.SecuName AS BondName FROM "
    "(([select TbSecurityAcct.AcctID,TBStdAcct.* from TbSecurityAcct left join TBStdAcct on TbSecurityAcct.AcctID=TBStdAcct.ID where "
    "TbSecurityAcct.SecuAcctType=%s and TBStdAcct.hideflag%s and TbSecurityAcct.AcctID %s in (%s)]. AS c LEFT JOIN TBStatement AS a ON "
    "a.AcctId=c.ID) LEFT JOIN [select TBSecurities.*,TBStdTransObject.ObjectTypeId from TBSecurities Left join TBStdTransObject on "
    "TBStdTransObject.TransObjID=TBSecurities.TransObjID]. AS b ON b.TransObjID=a.TransObjectID) Left join TBTransaction as d on a.TransID=d.ID "
    "WHERE b.ObjectTypeId=3 and a.Transdate<=#%s# and a.TransObjectID %s In (%s)";

// The securities survey's statement gives row for row, in order, what summing every line with its
// names gives, grouped by account or by kind, with hidden accounts or not, for one kind of account
// or an object filter.
TEST_F(InvestSurvey, TheSecuritiesSurveyIsEveryLineSummedWithItsNames)
{
    shareAndListedBondInThreeAccounts();
    const SetCase cases[] = {
        {false, false, QStringLiteral("1"), QString(), date(2024, 3, 1)},
        {true, false, QStringLiteral("1"), QString(), date(2024, 3, 1)},
        {true, true, QStringLiteral("1"), QString(), date(2024, 2, 5)},
        {false, true, QStringLiteral("1"), QString::number(Share), date(2024, 3, 9)},
        {true, false, QStringLiteral("2"), QString(), date(2024, 3, 1)},
    };
    // Every row as its columns' texts, in order.
    auto rowsOf = [this](const QString &sql) {
        QStringList rows;
        EXPECT_TRUE(q->OpenSQL(sql)) << sql.toStdString();
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList cells;
            for (const char *name : {"AcctID", "AcctName", "AcctCurr", "TransObjectID", "InQuant", "OutQuant", "InvestSum",
                                     "WithdrawSum", "RealizedIncome", "TFee", "Interest", "HoldQuant", "HoldCost", "SecuType",
                                     "BondCode", "BondName"})
                cells << q->FieldByName(QLatin1String(name))->AsString();
            rows << cells.join(QLatin1Char('|'));
        }
        q->Close();
        return rows;
    };
    for (const SetCase &c : cases) {
        apply(c);
        set.InvestKind = 3;
        TBondInvestSurvey survey;
        QString sql;
        survey.BuildSurveySQL(set, sql);
        QStringList args;
        for (int i = 0; i < 7; ++i)
            args << statisticfmt::sqlDate(c.begin);
        args << c.kind << (c.hidden ? QStringLiteral(">=0") : QStringLiteral("=0")) << QStringLiteral("not")
             << QStringLiteral("0") << statisticfmt::sqlDate(set.GetEndDate())
             << (c.objects.isEmpty() ? QStringLiteral("not") : QString())
             << (c.objects.isEmpty() ? QStringLiteral("-1") : c.objects);
        const QString every =
            statisticfmt::fillArgs(EveryLineSurveySQL, args)
            + (c.byAcct
                   ? QStringLiteral(" GROUP BY a.AcctID,c.NAme,c.CurrType,b.SecuType,b.SecuCode,a.TransObjectID,b.SecuCode+b.SecuName")
                   : QStringLiteral(" GROUP BY c.CurrType,b.SecuType,b.SecuCode,a.TransObjectID,b.SecuCode+b.SecuName,a.AcctID,c.NAme"));
        const QStringList want = rowsOf(every);
        const std::string what = QStringLiteral("by account %1, hidden %2, kind %3, objects %4")
                                     .arg(c.byAcct)
                                     .arg(c.hidden)
                                     .arg(c.kind, c.objects)
                                     .toStdString();
        EXPECT_EQ(c.kind == QLatin1String("1"), !want.isEmpty()) << what;
        EXPECT_EQ(rowsOf(sql).join(QLatin1Char('\n')).toStdString(), want.join(QLatin1Char('\n')).toStdString()) << what;
    }
}

TEST_F(InvestSurvey, AccountsOutsideTheSetAreLeftOut)
{
    shareAndListedBond();
    TBondInvestSurvey survey;
    std::vector<BondInvestRecord> list;

    set.SecuTypeStr = QStringLiteral("2"); // another kind of securities account
    survey.GetSurveyItems(set, list);
    EXPECT_TRUE(list.empty());

    set.SecuTypeStr = QStringLiteral("1) or (1=1"); // not a number: matches nothing
    survey.GetSurveyItems(set, list);
    EXPECT_TRUE(list.empty());

    set.SecuTypeStr = QStringLiteral("1");
    native(QStringLiteral("UPDATE TBStdAcct SET HideFlag=1 WHERE ID=20"));
    survey.GetSurveyItems(set, list);
    EXPECT_TRUE(list.empty());
    set.ShowHidden = true;
    survey.GetSurveyItems(set, list);
    EXPECT_EQ(list.size(), 2u);

    set.ObjSetStr = QString::number(ListedBond);
    survey.GetSurveyItems(set, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].TransObjectID, ListedBond);

    set.InvestKind = 7; // no such survey
    survey.GetSurveyItems(set, list);
    EXPECT_TRUE(list.empty());
}

// A fund bought for 2,030 (2000 units, fees 30) and priced at 1.10: worth 2,200, gain 170.
TEST_F(InvestSurvey, AFundRow)
{
    deal(TTT_FundBuy, Funds, Fund, 2000, 2030, date(2024, 3, 3), 30);
    sharedPrice(QStringLiteral("519001"), 4, date(2024, 3, 25), 1.1);
    sharedPrice(QStringLiteral("519001"), 3, date(2024, 3, 26), 9); // a price of another object type
    set.InvestKind = 4;
    set.SecuTypeStr = QStringLiteral("1");

    TBondInvestSurvey survey;
    std::vector<BondInvestRecord> list;
    survey.GetSurveyItems(set, list);
    ASSERT_EQ(list.size(), 1u);
    const BondInvestRecord &f = list[0];
    EXPECT_EQ(f.TransObjectID, Fund);
    EXPECT_EQ(f.BondCode, QStringLiteral("519001"));
    EXPECT_EQ(f.BondName, QStringLiteral("519001成长基金"));
    EXPECT_EQ(f.SecuType, 0);
    EXPECT_DOUBLE_EQ(f.InQuant, 2000);
    EXPECT_DOUBLE_EQ(f.HoldQuant, 2000);
    EXPECT_DOUBLE_EQ(f.HoldCost, 2030);
    EXPECT_DOUBLE_EQ(f.AvgCost, 1.015);
    EXPECT_DOUBLE_EQ(f.Price, 1.1);
    EXPECT_NEAR(f.MarketValue, 2200, 1e-9);
    EXPECT_NEAR(f.FloatGain, 170, 1e-9);
    EXPECT_DOUBLE_EQ(f.InvestSum, -2030);
    EXPECT_DOUBLE_EQ(f.TFee, 30);

    set.SecuTypeStr = QString::number(Usd); // funds of dollar accounts only
    survey.GetSurveyItems(set, list);
    EXPECT_TRUE(list.empty());
}

// A treasury bond: 1000 bought at par on 4 March, interest of 35 on 20 March, valued at 1.02 per
// unit; pays on 1 September and 1 March (entered in that order), matures at the end of 2030.
TEST_F(InvestSurvey, ATreasuryBondRow)
{
    native(QStringLiteral("UPDATE TBDebtObject SET EndDate=%1, PayDate1=%2, PayDate2=%3 WHERE TransObjID=103")
               .arg(date(2030, 12, 1))
               .arg(date(2020, 9, 1))
               .arg(date(2020, 3, 1)));
    deal(TTT_NMarketBondBuy, Bonds, TreasuryBond, 1000, 1000, date(2024, 3, 4));
    deal(TTT_NMarketInterest, Bonds, TreasuryBond, 0, 35, date(2024, 3, 20));
    cache->PutPrice(TreasuryBond, Rmb, date(2024, 3, 20), units(1), units(1.02), false);
    set.InvestKind = 5;
    set.SecuTypeStr = QStringLiteral("1");

    TBondInvestSurvey survey;
    survey.Today = date(2024, 6, 15);
    std::vector<BondInvestRecord> list;
    survey.GetSurveyItems(set, list);
    ASSERT_EQ(list.size(), 1u);
    const BondInvestRecord &b = list[0];
    EXPECT_EQ(b.BondName, QStringLiteral("凭证式国债"));
    EXPECT_EQ(b.BondCode, QString());
    EXPECT_DOUBLE_EQ(b.HoldQuant, 1000);
    EXPECT_DOUBLE_EQ(b.AvgCost, 100);
    EXPECT_DOUBLE_EQ(b.Price, 102);
    EXPECT_DOUBLE_EQ(b.MarketValue, 1020);
    EXPECT_DOUBLE_EQ(b.FloatGain, 20);
    EXPECT_DOUBLE_EQ(b.Interest, 35);
    EXPECT_DOUBLE_EQ(b.RealizedIncome, 35);
    EXPECT_DOUBLE_EQ(b.MatureDay, date(2030, 12, 1));
    EXPECT_DOUBLE_EQ(b.NextPayDay, date(2024, 9, 1));

    QStringList lines;
    survey.GetSurveyLines(set, &lines);
    EXPECT_EQ(lines, QStringList{QStringLiteral("0000000,,00022,国债账户,0000000103,,    凭证式国债,1000,0,35,1000,0,1020,20,"
                                                "2024-09-01,35,2030-12-01,965,35,1000,1,")});
}

// A bond held from before the period that only pays interest in it shows that interest (and no
// quantities of the period).
TEST_F(InvestSurvey, InterestOnAHoldingUntouchedInThePeriod)
{
    deal(TTT_NMarketBondBuy, Bonds, TreasuryBond, 1000, 1000, date(2024, 2, 4));
    deal(TTT_NMarketInterest, Bonds, TreasuryBond, 0, 35, date(2024, 3, 20));
    set.InvestKind = 5;
    set.SecuTypeStr = QStringLiteral("1");

    TBondInvestSurvey survey;
    std::vector<BondInvestRecord> list;
    survey.GetSurveyItems(set, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_DOUBLE_EQ(list[0].InQuant, 0);
    EXPECT_DOUBLE_EQ(list[0].OutQuant, 0);
    EXPECT_DOUBLE_EQ(list[0].HoldQuant, 1000);
    EXPECT_DOUBLE_EQ(list[0].Interest, 35);
    EXPECT_DOUBLE_EQ(list[0].InvestSum, 0);
    EXPECT_DOUBLE_EQ(list[0].WithdrawSum, 35);
}

struct PayDayCase
{
    const char *name;
    TDateTime mature, pay1, pay2, today, expected;
};

// The case's name in failure messages instead of its bytes.
void PrintTo(const PayDayCase &Case, std::ostream *Out) { *Out << Case.name; }

class NextPayDay : public ::testing::TestWithParam<PayDayCase>
{
};

TEST_P(NextPayDay, FollowsToday)
{
    const PayDayCase &c = GetParam();
    EXPECT_DOUBLE_EQ(BondNextPayDay(c.mature, c.pay1, c.pay2, c.today), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextPayDay,
    ::testing::Values(
        PayDayCase{"MidYear", date(2030, 1, 1), date(2019, 3, 1), date(2019, 9, 1), date(2024, 6, 15), date(2024, 9, 1)},
        PayDayCase{"LateInTheYear", date(2030, 1, 1), date(2019, 3, 1), date(2019, 9, 1), date(2024, 10, 15), date(2025, 3, 1)},
        PayDayCase{"EnteredReversed", date(2030, 1, 1), date(2019, 9, 1), date(2019, 3, 1), date(2024, 6, 15), date(2024, 9, 1)},
        PayDayCase{"EarlyInTheYear", date(2030, 1, 1), date(2019, 9, 1), date(2019, 3, 1), date(2024, 1, 15), date(2024, 3, 1)},
        PayDayCase{"OnThePayDay", date(2030, 1, 1), date(2019, 3, 1), date(2019, 9, 1), date(2024, 3, 1), date(2024, 9, 1)},
        PayDayCase{"Matured", date(2024, 5, 1), date(2019, 3, 1), date(2019, 9, 1), date(2024, 6, 15), 0},
        PayDayCase{"NoMaturity", 0, date(2019, 3, 1), date(2019, 9, 1), date(2024, 6, 15), 0},
        PayDayCase{"NoPayDay", date(2030, 1, 1), 0, 0, date(2024, 6, 15), 0},
        PayDayCase{"OnlyTheFirst", date(2030, 1, 1), date(2019, 9, 1), 0, date(2024, 10, 15), date(2025, 9, 1)},
        PayDayCase{"OnlyTheSecond", date(2030, 1, 1), 0, date(2019, 9, 1), date(2024, 6, 15), date(2024, 9, 1)},
        PayDayCase{"LeapDayInACommonYear", date(2030, 1, 1), date(2020, 2, 29), 0, date(2023, 1, 10), date(2023, 2, 28)}),
    [](const ::testing::TestParamInfo<PayDayCase> &info) { return std::string(info.param.name); });

// The cash of the capital account: 20,000 transferred in and 500 out in the period; the deals move
// the balance but are neither deposits nor withdrawals.
TEST_F(InvestSurvey, CashFlowOfAnAccount)
{
    line(TTT_CashXfer, Capital, Rmb, 20000, date(2024, 3, 1));
    shareAndListedBond();
    line(TTT_CashXfer, Capital, Rmb, -500, date(2024, 3, 20));
    line(TTT_CashXfer, Capital, Rmb, 7, date(2024, 4, 2)); // after the period

    TBondInvestSurvey survey;
    Currency deposited, withdrawn, balance;
    survey.GetAcctCashFlow(set, Capital, deposited, withdrawn, balance);
    EXPECT_EQ(deposited, units(20000));
    EXPECT_EQ(withdrawn, units(-500));
    EXPECT_EQ(balance, units(20000 - 1015 - 10041 + 5178 + 150 - 500)); // 13,772

    survey.GetAcctCashFlow(set, 999, deposited, withdrawn, balance); // no such account
    EXPECT_EQ(deposited, Currency());
    EXPECT_EQ(withdrawn, Currency());
    EXPECT_EQ(balance, Currency());
}

// The exchange account before the period: 10,000 RMB in, 710 RMB changed into 100 USD. In March:
// 1,420 RMB into 200 USD, 50 USD into 360 RMB, 1,000 RMB out, 20 USD in. Values in USD at 7.1.
TEST_F(InvestSurvey, CurrencySurvey)
{
    line(TTT_CashXfer, Exchange, Rmb, 10000, date(2024, 2, 1));
    line(TTT_CurrExchange, Exchange, Rmb, -710, date(2024, 2, 2));
    line(TTT_CurrExchange, Exchange, Usd, 100, date(2024, 2, 2));
    line(TTT_CurrExchange, Exchange, Rmb, -1420, date(2024, 3, 5));
    line(TTT_CurrExchange, Exchange, Usd, 200, date(2024, 3, 5));
    line(TTT_CurrExchange, Exchange, Usd, -50, date(2024, 3, 10));
    line(TTT_CurrExchange, Exchange, Rmb, 360, date(2024, 3, 10));
    line(TTT_CashXfer, Exchange, Rmb, -1000, date(2024, 3, 12));
    line(TTT_Inc, Exchange, Usd, 20, date(2024, 3, 15));
    line(TTT_Inc, Exchange, Usd, 999, date(2024, 4, 1)); // after the period

    TCurrencyInvest invest;
    std::vector<CurrencyRecord> list;
    invest.GetInvestItems(set, list);
    ASSERT_EQ(list.size(), 2u);

    const CurrencyRecord *rmb = find(list, Exchange, Rmb);
    ASSERT_TRUE(rmb);
    EXPECT_EQ(rmb->AcctName, QStringLiteral("外汇账户"));
    EXPECT_EQ(rmb->ObjName, QStringLiteral("人民币\x04RMB"));
    EXPECT_DOUBLE_EQ(rmb->BeginSum, 9290);
    EXPECT_DOUBLE_EQ(rmb->BuySum, 360);
    EXPECT_DOUBLE_EQ(rmb->SellSum, -1420);
    EXPECT_DOUBLE_EQ(rmb->InSum, 0);
    EXPECT_DOUBLE_EQ(rmb->OutSum, -1000);
    EXPECT_DOUBLE_EQ(rmb->HoldSum, 9290 + 360 - 1420 - 1000);
    EXPECT_NEAR(rmb->BeginValue, 9290 / 7.1, 1e-9);
    EXPECT_NEAR(rmb->OutValue, -1000 / 7.1, 1e-9);
    EXPECT_NEAR(rmb->HoldValue, 7230 / 7.1, 1e-9);
    const double rmbResult = (7230 - 9290 + 1000) / 7.1; // what the exchanges left, in USD
    EXPECT_NEAR(rmb->Result, rmbResult, 1e-9);

    const CurrencyRecord *usd = find(list, Exchange, Usd);
    ASSERT_TRUE(usd);
    EXPECT_DOUBLE_EQ(usd->BeginSum, 100);
    EXPECT_DOUBLE_EQ(usd->BuySum, 200);
    EXPECT_DOUBLE_EQ(usd->SellSum, -50);
    EXPECT_DOUBLE_EQ(usd->InSum, 20);
    EXPECT_DOUBLE_EQ(usd->HoldSum, 270);
    EXPECT_DOUBLE_EQ(usd->HoldValue, 270);
    EXPECT_DOUBLE_EQ(usd->Result, 150);

    EXPECT_EQ(invest.GetInvestTotal(set, list), units(150) + units(rmbResult));

    QStringList lines{QStringLiteral("dropped")};
    invest.GetInvestLines(set, lines);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("00030,外汇账户,0000000001,人民币\x04RMB,9290,360,0,1420,1000,7230,")));
    EXPECT_EQ(lines[1], QStringLiteral("00030,外汇账户,0000000002,美元\x04USD,100,200,20,50,0,270,100,20,0,270,150,"));

    // An account outside the set is left out.
    set.AcctSetString = QStringLiteral("9");
    invest.GetInvestItems(set, list);
    EXPECT_TRUE(list.empty());
}
} // namespace invest_survey_test
