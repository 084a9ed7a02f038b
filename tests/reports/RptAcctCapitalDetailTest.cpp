// The cash-flow report on a book made from the template: movements in yuan and in dollars (one of
// them on the yuan account), listed one by one or summed per kind, grouped by account with
// subtotals in the account's currency, and the inflow and outflow totals in the base currency,
// checked against the test's own sums.
#include "IncExpBook.h"
#include "RptAcctCapitalDetail.h"

#include <QCheckBox>
#include <QComboBox>

namespace rptacctcapitaldetail_test {
namespace {

using namespace incexpbook;
using reports::TRptAcctCapitalDetailFm;

constexpr int Salary = 500, Food = 501;

class RptAcctCapitalDetail : public IncExpBookTest
{
protected:
    void SetUp() override
    {
        IncExpBookTest::SetUp();
        if (HasFatalFailure())
            return;
        category(Salary, 0, QStringLiteral("工资"), 1);
        category(Food, 0, QStringLiteral("餐饮"), 2);
        add(Cash, Salary, 1, day(2024, 3, 5), 8000, QStringLiteral("三月工资"));
        add(Cash, Food, 2, day(2024, 3, 6), -50);
        addIn(Cash, Usd, Salary, 1, day(2024, 3, 7), 100); // dollars onto the yuan account
        add(Dollars, Food, 2, day(2024, 3, 8), -20);
        add(Cash, Food, 2, day(2024, 3, 9), -30);
        add(Cash, Food, 2, day(2024, 4, 9), -999); // after the period
    }
    // A transaction whose line on Acct moves Currency.
    void addIn(int Acct, int Currency, int Category, int Kind, TDateTime Day, double Amount)
    {
        exec(QStringLiteral("insert into TBTransaction (TransType, TDate, CategoryID, AcctNo1, PersonID, Description) "
                            "values (%1, #%2#, %3, %4, 0, \"\")")
                 .arg(Kind).arg(dayText(Day)).arg(Category).arg(Acct));
        const int trans = value(QStringLiteral("select max(ID) as M from TBTransaction"), QStringLiteral("M")).toInt();
        exec(QStringLiteral("insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
                            "values (%1, %2, %3, %4, %5, #%6#)")
                 .arg(trans).arg(Acct).arg(Category).arg(Currency).arg(Amount).arg(dayText(Day)));
    }
    TRptAcctCapitalDetailFm *newPage()
    {
        auto *page = reports::NewReportPage<TRptAcctCapitalDetailFm>();
        page->resize(1000, 700);
        m_pages.emplace_back(page);
        TReportSet &s = *page->ReportSet;
        s.DateSectIndex = 11;
        s.SetBeginDate(day(2024, 3, 1));
        s.SetEndDate(day(2024, 3, 31));
        return page;
    }
    // Inflows (Sign 1) or outflows (-1) of March in the base currency, from the test's own select.
    double flow(int Sign)
    {
        return std::abs(value(QStringLiteral("select sum(Amount * iif(TransObjectID=2, 7, 1)) as S from TBStatement where "
                                             "AcctID>0 and TransDate>=#2024-03-01# and TransDate<=#2024-03-31# and Amount%1 0")
                                  .arg(Sign > 0 ? QStringLiteral(">=") : QStringLiteral("<")),
                              QStringLiteral("S"))
                            .toDouble());
    }
    QString kindName(int Kind)
    {
        return value(QStringLiteral("select Name from TBTransType where ID=%1").arg(Kind), QStringLiteral("Name"));
    }

    std::vector<std::unique_ptr<TRptAcctCapitalDetailFm>> m_pages;
};

TEST_F(RptAcctCapitalDetail, EachMovementWithItsCurrencyAndTotalsInTheBaseCurrency)
{
    ASSERT_DOUBLE_EQ(flow(1), 8700);
    ASSERT_DOUBLE_EQ(flow(-1), 220);
    TRptAcctCapitalDetailFm *page = newPage();
    EXPECT_EQ(page->GetTitle(), QStringLiteral("资金流量表"));
    page->BuildReport();
    ASSERT_TRUE(page->HasData());
    const QString in = kindName(1), out = kindName(2);
    ASSERT_FALSE(in.isEmpty());
    const QStringList l = lines(page);
    const QStringList want{
        QStringLiteral("资金流量表"),
        QStringLiteral("从2024-03-01到2024-03-31"),
        QStringLiteral("交易类型|收支项目|交易日期|说明|流入金额|流出金额|币种"),
        in + QStringLiteral("|工资|2024-03-05|三月工资|8,000.00|人民币"),
        in + QStringLiteral("|工资|2024-03-07|100.00|美元"),
        out + QStringLiteral("|餐饮|2024-03-06|50.00|人民币"),
        out + QStringLiteral("|餐饮|2024-03-09|30.00|人民币"),
        out + QStringLiteral("|餐饮|2024-03-08|20.00|美元"),
        QStringLiteral("合计（按人民币）|") + money(flow(1)) + QLatin1Char('|') + money(flow(-1)),
    };
    EXPECT_EQ(l.mid(1).join(QLatin1Char('\n')), want.join(QLatin1Char('\n')));
    EXPECT_EQ(page->InAll().toDouble(), flow(1));
    EXPECT_EQ(page->OutAll().toDouble(), flow(-1));
}

TEST_F(RptAcctCapitalDetail, AccountGroupsHaveSubtotalsInTheAccountsCurrency)
{
    TRptAcctCapitalDetailFm *page = newPage();
    page->ReportSet->GroupByAcct = true;
    page->ReportSet->Showdescribe = false;
    page->BuildReport();
    const QStringList l = lines(page);
    const QString in = kindName(1), out = kindName(2);
    const QStringList want{
        QStringLiteral("账户名称|交易类型|收支项目|交易日期|流入金额|流出金额|币种"),
        QStringLiteral("现金"),
        in + QStringLiteral("|工资|2024-03-05|8,000.00|人民币"),
        out + QStringLiteral("|餐饮|2024-03-06|50.00|人民币"),
        in + QStringLiteral("|工资|2024-03-07|100.00|美元"),
        out + QStringLiteral("|餐饮|2024-03-09|30.00|人民币"),
        QStringLiteral("小计（按人民币）|8,700.00|80.00"), // the dollars at 7
        QStringLiteral("美元户"),
        out + QStringLiteral("|餐饮|2024-03-08|20.00|美元"),
        QStringLiteral("小计（按美元）|0.00|20.00"),
        QStringLiteral("合计（按人民币）|8,700.00|220.00"),
    };
    EXPECT_EQ(l.mid(3).join(QLatin1Char('\n')), want.join(QLatin1Char('\n')));
}

TEST_F(RptAcctCapitalDetail, WithoutDetailsOneRowPerKindCurrencyAndDirection)
{
    TRptAcctCapitalDetailFm *page = newPage();
    page->ReportSet->ListDetail = false;
    page->ReportSet->Showdescribe = true; // no description column without details
    page->BuildReport();
    const QStringList l = lines(page);
    const QString in = kindName(1), out = kindName(2);
    const QStringList want{
        QStringLiteral("交易类型|流入金额|流出金额|币种"),
        in + QStringLiteral("|8,000.00|人民币"),
        in + QStringLiteral("|100.00|美元"),
        out + QStringLiteral("|80.00|人民币"),
        out + QStringLiteral("|20.00|美元"),
        QStringLiteral("合计（按人民币）|8,700.00|220.00"),
    };
    // Rows summed over every account; the salary's description makes a row of its own only with
    // its own text, so the two yuan inflows stay apart from the dollars.
    EXPECT_EQ(l.mid(3).join(QLatin1Char('\n')), want.join(QLatin1Char('\n')));
    EXPECT_EQ(page->Rows().size(), 4u);
}

TEST_F(RptAcctCapitalDetail, TheStripWritesTheSetAndAnEmptyPeriodFindsNothing)
{
    TRptAcctCapitalDetailFm *page = newPage();
    page->show();
    pump();
    EXPECT_EQ(page->CbDateSect->currentIndex(), 11);
    EXPECT_TRUE(page->RzCBListChild->isChecked());
    page->AcctGroupCk->click();
    EXPECT_TRUE(page->ReportSet->GroupByAcct);
    page->ckbShowDescription->click();
    EXPECT_FALSE(page->ReportSet->Showdescribe);
    page->Sprefurbish->click();
    EXPECT_TRUE(page->HasData());
    saveShot(page, QStringLiteral("cashflow-report"));
    page->ReportSet->SetBeginDate(day(2023, 1, 1));
    page->ReportSet->SetEndDate(day(2023, 1, 31));
    boxes.clear();
    page->Sprefurbish->click();
    EXPECT_FALSE(page->HasData());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("本次查询没有记录！"));
}

} // namespace
} // namespace rptacctcapitaldetail_test
