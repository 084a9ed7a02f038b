// The tax, deposit and loan calculators through their windows: the Part's own figures, the checks
// in their order, the keys the fields take, "计算得出" after a change, the rate lookup, the
// schedule and its printout, and the menu items and links that open them.
#include "PlanningFixture.h"

#include "CalcFields.h"
#include "LoanCalc.h"
#include "LoanSchedule.h"
#include "MonthSaving.h"
#include "SavingCalc.h"
#include "TaxCalc.h"

#include "HTMLNavigate.h"
#include "MainUnit.h"
#include "PageHost.h"
#include "PrintGR.h"

#include "FinCalc.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace calculator_test {

using namespace plantest;

namespace {

class CalculatorTest : public PlanningTest
{
protected:
    void SetUp() override
    {
        PlanningTest::SetUp();
        if (HasFatalFailure())
            return;
        // The shared public database beside the book, without its shipped rates.
        const QString shared = folder.file(QStringLiteral("lslink.mdb"));
        ASSERT_TRUE(QFile::copy(testenv::dataDir() + QStringLiteral("/lslink.mdb"), shared));
        QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner);
        conn.GetConnection()->attach(shared, QStringLiteral("lslink"));
        native(QStringLiteral("DELETE FROM lslink.HbRate"));
    }
    QString text(QWidget *Dialog, const char *Name) { return child<QLineEdit>(Dialog, Name)->text(); }
    double number(QWidget *Dialog, const char *Name) { return text(Dialog, Name).toDouble(); }
};

// ------------------------------------------------------------------------------------------------
// Income tax

TEST_F(CalculatorTest, TaxOfTheKindsAndAmounts)
{
    struct Case
    {
        int kind;
        const char *income, *allowance;
        const char *tax;
    };
    const Case cases[] = {
        {0, "5000", "1600", "385"},  // 3400 x 15 % - 125
        {0, "1000", "1600", "0"},    // never negative
        {4, "30000", "1600", "5200"}, // 24000 x 30 % - 2000
        {4, "3000", "800", "440"},   // 20 % of 2200
        {1, "6000", "0", "175"},     // 2000 x 10 % - 25, the allowance field not used
        {7, "1234.5", "1600", "246.9"},
    };
    TTaxCalcFm d;
    for (const Case &c : cases) {
        d.RzCbType->setCurrentIndex(c.kind);
        setText(&d, "edIncome", QString::fromLatin1(c.income));
        setText(&d, "edPoint", QString::fromLatin1(c.allowance));
        EXPECT_TRUE(d.btnCalcClick()) << c.income;
        EXPECT_EQ(d.edTax->text(), QString::fromLatin1(c.tax)) << c.kind << " " << c.income;
    }
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u";").toStdString();
    d.show();
    pump();
    shot(&d, QStringLiteral("TaxCalc"));
}

TEST_F(CalculatorTest, TaxChecksTheIncomeFirstAndNamesEachField)
{
    TTaxCalcFm d;
    EXPECT_EQ(d.edTax->text(), QStringLiteral("计算得出"));
    EXPECT_EQ(d.edPoint->text(), QStringLiteral("1600"));
    EXPECT_EQ(d.edIncome->text(), QStringLiteral("0"));
    struct Case
    {
        const char *income, *allowance, *message;
    };
    const Case cases[] = {
        {"", "", "请在税前收入/纯利润输入一个正数。"},
        {"-5", "1600", "请在税前收入/纯利润输入一个正数。"},
        {"1.2.3", "1600", "请在税前收入/纯利润输入一个正数。"},
        {"nan", "1600", "请在税前收入/纯利润输入一个正数。"},
        {"5000", "", "请在起征额输入一个正数。"},
        {"5000", "inf", "请在起征额输入一个正数。"},
        {"99999999999999", "0", "税前收入/纯利润超出了允许的范围（绝对值不能超过 999,999,999,999.99）。"},
    };
    for (const Case &c : cases) {
        boxes.clear();
        d.edIncome->setText(QString::fromUtf8(c.income));
        d.edPoint->setText(QString::fromUtf8(c.allowance));
        d.edTax->setText(QStringLiteral("计算得出"));
        EXPECT_FALSE(d.btnCalcClick()) << c.income;
        ASSERT_EQ(boxes.size(), 1u) << c.income;
        EXPECT_EQ(boxes[0].text, QString::fromUtf8(c.message)) << c.income;
        EXPECT_EQ(d.edTax->text(), QStringLiteral("计算得出"));
    }
}

TEST_F(CalculatorTest, TaxFieldsTakeOnlyTheirKeysAndAnyChangeClearsTheResult)
{
    TTaxCalcFm d;
    d.show();
    d.edIncome->clear();
    QTest::keyClicks(d.edIncome, QStringLiteral("50a0-0e0"));
    EXPECT_EQ(d.edIncome->text(), QStringLiteral("50000"));
    ASSERT_TRUE(d.btnCalcClick());
    EXPECT_NE(d.edTax->text(), QStringLiteral("计算得出"));
    QTest::keyClick(d.edIncome, Qt::Key_X); // refused, but the result is stale all the same
    EXPECT_EQ(d.edIncome->text(), QStringLiteral("50000"));
    EXPECT_EQ(d.edTax->text(), QStringLiteral("计算得出"));
    ASSERT_TRUE(d.btnCalcClick());
    d.RzCbType->setCurrentIndex(3);
    EXPECT_EQ(d.edTax->text(), QStringLiteral("计算得出"));
    ASSERT_TRUE(d.btnCalcClick());
    QTest::keyClicks(d.edPoint, QStringLiteral("1"));
    EXPECT_EQ(d.edTax->text(), QStringLiteral("计算得出"));
    QTest::keyClicks(d.edIncome, QString(20, QLatin1Char('9')));
    EXPECT_EQ(d.edIncome->text().size(), 14);
}

// ------------------------------------------------------------------------------------------------
// Deposits

TEST_F(CalculatorTest, LumpSumAndMonthlyDepositFigures)
{
    TSavingCalcFm lump;
    lump.CBtax->setChecked(false);
    lump.Cterm->setCurrentIndex(2); // 一年
    setText(&lump, "edRate", QStringLiteral("2.25"));
    setText(&lump, "edOpen", QStringLiteral("10000"));
    ASSERT_TRUE(lump.btnCalcClick()) << boxTexts().join(u";").toStdString();
    EXPECT_DOUBLE_EQ(number(&lump, "edEnd"), 10225.00);
    lump.show();
    pump();
    shot(&lump, QStringLiteral("SavingCalc"));

    TMonthSavingFm monthly;
    EXPECT_EQ(monthly.windowTitle(), QStringLiteral("零存整取计算器"));
    monthly.CBtax->setChecked(false);
    monthly.Cterm->setCurrentIndex(0); // 一年
    setText(&monthly, "edRate", QStringLiteral("1.98"));
    setText(&monthly, "edOpen", QStringLiteral("100"));
    ASSERT_TRUE(monthly.btnCalcClick()) << boxTexts().join(u";").toStdString();
    EXPECT_DOUBLE_EQ(number(&monthly, "edEnd"), 1212.87);
    monthly.show();
    pump();
    shot(&monthly, QStringLiteral("MonthSaving"));
}

TEST_F(CalculatorTest, TheRateOfTheTermComesFromTheRatesTable)
{
    native(QStringLiteral("INSERT INTO lslink.HbRate (CurrType, DepoType, DepoTime, ARate) VALUES "
                          "(1, 40, 12, 22500), (1, 40, 36, 33300), (1, 20, 12, 19800), (1, 20, 60, 25000)"));
    TSavingCalcFm lump;
    EXPECT_EQ(lump.edRate->text(), QStringLiteral("0.00")); // three months: no row
    lump.Cterm->setCurrentIndex(2);
    EXPECT_EQ(lump.edRate->text(), QStringLiteral("2.25"));
    lump.Cterm->setCurrentIndex(4);
    EXPECT_EQ(lump.edRate->text(), QStringLiteral("3.33"));
    TMonthSavingFm monthly;
    EXPECT_EQ(monthly.edRate->text(), QStringLiteral("1.98"));
    monthly.Cterm->setCurrentIndex(2);
    EXPECT_EQ(monthly.edRate->text(), QStringLiteral("2.5"));
    monthly.Cterm->setCurrentIndex(1);
    EXPECT_EQ(monthly.edRate->text(), QStringLiteral("0.00"));
}

TEST_F(CalculatorTest, TaxedLumpSumAndReverseComputationsRoundTrip)
{
    const TDateTime begin = day(2008, 4, 1);
    TSavingCalcFm lump;
    lump.etDate->SetDate(begin);
    lump.Cterm->setCurrentIndex(2);
    setText(&lump, "edRate", QStringLiteral("3.87"));
    setText(&lump, "edOpen", QStringLiteral("10000"));
    ASSERT_TRUE(lump.btnCalcClick()) << boxTexts().join(u";").toStdString();
    const double taxed = TSavingCalc::CalcLumpSumEndAmount(true, 3.87, 12, 10000, begin);
    EXPECT_DOUBLE_EQ(number(&lump, "edEnd"), taxed);
    EXPECT_LT(taxed, 10387.0); // the tax took its part

    for (bool tax : {true, false}) {
        for (TDepositCalcFm *d : {static_cast<TDepositCalcFm *>(&lump), static_cast<TDepositCalcFm *>(new TMonthSavingFm)}) {
            d->CBtax->setChecked(tax);
            d->etDate->SetDate(begin);
            d->SetOption(0);
            setText(d, "edRate", QStringLiteral("3.87"));
            setText(d, "edOpen", QStringLiteral("1234.56"));
            ASSERT_TRUE(d->btnCalcClick());
            const QString end = d->edEnd->text();
            d->SetOption(1);
            EXPECT_EQ(d->edOpen->text(), QStringLiteral("计算得出"));
            EXPECT_EQ(d->edEnd->text(), QStringLiteral("0.00"));
            EXPECT_TRUE(d->edOpen->isReadOnly());
            setText(d, "edEnd", end);
            ASSERT_TRUE(d->btnCalcClick());
            EXPECT_NEAR(d->edOpen->text().toDouble(), 1234.56, 0.01) << d->objectName().toStdString() << tax;
            if (d != &lump)
                delete d;
        }
    }
}

TEST_F(CalculatorTest, DepositChecksInTheirOrder)
{
    struct Case
    {
        const char *rate, *open, *date, *message;
    };
    const Case cases[] = {
        {"101", "100", "2024-01-01", "请在年利率输入0-100的数。"},
        {"-1", "100", "2024-01-01", "请在年利率输入0-100的数。"},
        {"", "100", "2024-01-01", "请在年利率输入0-100的数。"},
        {"2", "-100", "2024-01-01", "请在初期存入金额输入一个正数。"},
        {"2", "1-2", "2024-01-01", "请在初期存入金额输入一个正数。"},
        {"2", "100", "2024-02-30", "初始存入日期“2024-02-30”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。"},
    };
    TSavingCalcFm d;
    for (const Case &c : cases) {
        boxes.clear();
        setText(&d, "edRate", QString::fromUtf8(c.rate));
        setText(&d, "edOpen", QString::fromUtf8(c.open));
        d.etDate->setText(QString::fromUtf8(c.date));
        EXPECT_FALSE(d.btnCalcClick()) << c.rate;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(d.edEnd->text(), QStringLiteral("计算得出"));
    }
    // The reverse: the maturity field's own message.
    d.etDate->setText(QStringLiteral("2024-01-01"));
    setText(&d, "edRate", QStringLiteral("2"));
    d.SetOption(1);
    setText(&d, "edEnd", QStringLiteral("abc"));
    boxes.clear();
    EXPECT_FALSE(d.btnCalcClick());
    EXPECT_EQ(lastBox(), QStringLiteral("请在到期本息总额输入一个正数。"));
    TMonthSavingFm m;
    setText(&m, "edOpen", QStringLiteral("-3"));
    setText(&m, "edRate", QStringLiteral("2"));
    boxes.clear();
    EXPECT_FALSE(m.btnCalcClick());
    EXPECT_EQ(lastBox(), QStringLiteral("请在每月零存金额输入一个正数。"));
}

TEST_F(CalculatorTest, DepositFieldsTakeOnlyTheirKeysAndChangesClearTheResult)
{
    TSavingCalcFm d;
    d.show();
    d.edOpen->clear();
    QTest::keyClicks(d.edOpen, QStringLiteral("1a0b0.5"));
    EXPECT_EQ(d.edOpen->text(), QStringLiteral("100.5"));
    setText(&d, "edRate", QStringLiteral("2"));
    ASSERT_TRUE(d.btnCalcClick());
    EXPECT_NE(d.edEnd->text(), QStringLiteral("计算得出"));
    d.CBtax->click();
    EXPECT_EQ(d.edEnd->text(), QStringLiteral("计算得出"));
    ASSERT_TRUE(d.btnCalcClick());
    QTest::keyClick(d.edRate, Qt::Key_1);
    EXPECT_EQ(d.edEnd->text(), QStringLiteral("计算得出"));
    ASSERT_TRUE(d.btnCalcClick());
    d.Cterm->setCurrentIndex(3);
    EXPECT_EQ(d.edEnd->text(), QStringLiteral("计算得出"));
    QTest::keyClicks(d.edOpen, QString(20, QLatin1Char('9')));
    EXPECT_EQ(d.edOpen->text().size(), 14);
}

// ------------------------------------------------------------------------------------------------
// Loans

TEST_F(CalculatorTest, LoanFigures)
{
    struct Case
    {
        int option;
        const char *loan, *rate, *term;
        int freq;
        const char *pay;
        const char *field, *expected;
    };
    const Case cases[] = {
        {TLoanCalcFm::optPaySum, "100000", "6", "120", 0, nullptr, "edPaySum", "1110.21"},
        {TLoanCalcFm::optPaySum, "12000", "0", "12", 0, nullptr, "edPaySum", "1000.00"},
        {TLoanCalcFm::optPaySum, "12000", "0", "601", 0, nullptr, "edPaySum", "20.00"},  // 600 months
        {TLoanCalcFm::optPaySum, "3000", "0", "7", 1, nullptr, "edPaySum", "1000.00"},  // 3 instalments
        {TLoanCalcFm::optLoanSum, nullptr, "0", "12", 0, "1000", "edLoanSum", "12000.00"},
        {TLoanCalcFm::optRate, "100000", nullptr, "120", 3, "16274.54", "edRate", "10.0000"},
        {TLoanCalcFm::optRate, "100000", nullptr, "120", 0, "1110.21", "edRate", "6.0001"}, // 6.000099...
    };
    TLoanCalcFm d;
    for (const Case &c : cases) {
        d.SetOption(c.option);
        d.RzCbPayRate->setCurrentIndex(c.freq);
        if (c.loan)
            setText(&d, "edLoanSum", QString::fromLatin1(c.loan));
        if (c.rate)
            setText(&d, "edRate", QString::fromLatin1(c.rate));
        if (c.pay)
            setText(&d, "edPaySum", QString::fromLatin1(c.pay));
        setText(&d, "EdTerm", QString::fromLatin1(c.term));
        EXPECT_TRUE(d.btnCalcClick()) << boxTexts().join(u";").toStdString();
        EXPECT_EQ(text(&d, c.field), QString::fromLatin1(c.expected)) << c.term << " " << c.field;
    }
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u";").toStdString();
    d.show();
    pump();
    shot(&d, QStringLiteral("LoanCalc"));
}

TEST_F(CalculatorTest, InstalmentsAreRoundedUpToWholeCentsAfterEightDecimals)
{
    EXPECT_DOUBLE_EQ(loancalc::RoundUpCents(1110.2050), 1110.21);
    EXPECT_DOUBLE_EQ(loancalc::RoundUpCents(1000.0000000001), 1000.00);
    EXPECT_DOUBLE_EQ(loancalc::RoundUpCents(1.1), 1.10);
    EXPECT_DOUBLE_EQ(loancalc::RoundUpCents(0.001), 0.01);
}

TEST_F(CalculatorTest, LoanChecksTheirOrderAndRefusesATermOfNoMonth)
{
    struct Case
    {
        const char *rate, *term, *loan, *message;
    };
    const Case cases[] = {
        {"101", "0", "-1", "请在年利率输入0-100的数。"},
        {"6", "0", "-1", "请在贷款期限输入一个正整数。"},
        {"6", "", "100", "请在贷款期限输入一个正整数。"},
        {"6", "1.5", "100", "请在贷款期限输入一个正整数。"},
        {"6", "12", "-1", "请在贷款总额输入一个正数。"},
        {"6", "12", "1e5", "请在贷款总额输入一个正数。"},
    };
    TLoanCalcFm d;
    for (const Case &c : cases) {
        boxes.clear();
        setText(&d, "edRate", QString::fromLatin1(c.rate));
        setText(&d, "EdTerm", QString::fromLatin1(c.term));
        setText(&d, "edLoanSum", QString::fromLatin1(c.loan));
        EXPECT_FALSE(d.btnCalcClick()) << c.term;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(d.edPaySum->text(), QStringLiteral("计算得出"));
        boxes.clear();
        EXPECT_FALSE(d.btnScheduleClick());
        EXPECT_EQ(lastBox(), QString::fromUtf8(c.message));
    }
    d.SetOption(TLoanCalcFm::optLoanSum);
    setText(&d, "edRate", QStringLiteral("6"));
    setText(&d, "EdTerm", QStringLiteral("12"));
    setText(&d, "edPaySum", QStringLiteral("-3"));
    boxes.clear();
    EXPECT_FALSE(d.btnCalcClick());
    EXPECT_EQ(lastBox(), QStringLiteral("请在每期还款额输入一个正数。"));
    // While the loan amount is the quantity asked for, the schedule has nothing to show.
    boxes.clear();
    EXPECT_FALSE(d.btnScheduleClick());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CalculatorTest, ARateThatCannotBeFoundIsSaidSoAndNoFigureShown)
{
    TLoanCalcFm d;
    d.SetOption(TLoanCalcFm::optRate);
    setText(&d, "edLoanSum", QStringLiteral("100000"));
    setText(&d, "EdTerm", QStringLiteral("12"));
    setText(&d, "edPaySum", QStringLiteral("1000")); // twelve of them never repay the loan
    EXPECT_FALSE(d.btnCalcClick());
    EXPECT_EQ(lastBox(), QStringLiteral("按输入的贷款总额、期限和每期还款额找不到年利率，请检查这几项。"));
    EXPECT_EQ(d.edRate->text(), QStringLiteral("计算得出"));
    // A present value beyond the money range is refused, not shown cut or as "inf".
    d.SetOption(TLoanCalcFm::optLoanSum);
    setText(&d, "edRate", QStringLiteral("0"));
    setText(&d, "EdTerm", QStringLiteral("600"));
    setText(&d, "edPaySum", QStringLiteral("999999999999"));
    boxes.clear();
    EXPECT_FALSE(d.btnCalcClick());
    EXPECT_EQ(lastBox(), QStringLiteral("计算结果超出了允许的范围，请减小输入的金额。"));
    EXPECT_EQ(d.edLoanSum->text(), QStringLiteral("计算得出"));
}

TEST_F(CalculatorTest, OptionsAndKeysOfTheLoanCalculator)
{
    TLoanCalcFm d;
    d.show();
    EXPECT_TRUE(d.rbPaySum->isChecked());
    EXPECT_EQ(d.EdTerm->text(), QStringLiteral("120"));
    EXPECT_EQ(d.edLoanSum->text(), QStringLiteral("0.00"));
    EXPECT_EQ(d.edRate->text(), QStringLiteral("8.00"));
    EXPECT_EQ(d.edPaySum->text(), QStringLiteral("计算得出"));
    EXPECT_TRUE(d.edPaySum->isReadOnly());
    d.rbRate->click();
    EXPECT_EQ(d.edRate->text(), QStringLiteral("计算得出"));
    EXPECT_EQ(d.edPaySum->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(d.edPaySum->isReadOnly());
    d.rbPaySum->click();
    EXPECT_EQ(d.edRate->text(), QStringLiteral("8.00"));
    d.EdTerm->clear();
    QTest::keyClicks(d.EdTerm, QStringLiteral("1.2-a0"));
    EXPECT_EQ(d.EdTerm->text(), QStringLiteral("120"));
    d.edRate->clear();
    QTest::keyClicks(d.edRate, QStringLiteral("-5.5"));
    EXPECT_EQ(d.edRate->text(), QStringLiteral("5.5"));
    setText(&d, "edLoanSum", QStringLiteral("1000"));
    ASSERT_TRUE(d.btnCalcClick());
    QTest::keyClick(d.EdTerm, Qt::Key_A); // refused key, the result is stale all the same
    EXPECT_EQ(d.edPaySum->text(), QStringLiteral("计算得出"));
    ASSERT_TRUE(d.btnCalcClick());
    d.RzCbPayRate->setCurrentIndex(2);
    EXPECT_EQ(d.edPaySum->text(), QStringLiteral("计算得出"));
}

// The rows of the schedule and the balance ending at 0.00, both methods.
TEST_F(CalculatorTest, TheScheduleSettlesTheLoanToTheCent)
{
    struct Case
    {
        int periods, freq;
        double rate;
        double loan;
    };
    const Case cases[] = {{120, 1, 0.06, 100000}, {3, 3, 0.05, 1000}, {12, 1, 0, 12000}, {7, 12, 0.1234, 33333.33}};
    for (const Case &c : cases) {
        for (bool equalPrincipal : {false, true}) {
            TLoanScheduleFm d;
            d.SetLoan(c.periods, c.freq, c.rate, Currency::fromDouble(c.loan));
            (equalPrincipal ? d.rbEqualPrincipal : d.rbEqualPayment)->setChecked(true);
            d.FillGrid();
            QTableWidget *g = d.StringGrid1;
            ASSERT_EQ(g->rowCount(), c.periods + 1);
            EXPECT_EQ(g->item(0, TLoanScheduleFm::colInterest)->text(), QString::asprintf("年利率%0.2f%%", c.rate * 100));
            double balance = g->item(0, TLoanScheduleFm::colBalance)->text().toDouble();
            EXPECT_DOUBLE_EQ(balance, c.loan);
            qint64 principalCents = 0;
            for (int k = 1; k <= c.periods; ++k) {
                const double principal = g->item(k, TLoanScheduleFm::colPrincipal)->text().toDouble();
                const double interest = g->item(k, TLoanScheduleFm::colInterest)->text().toDouble();
                EXPECT_NEAR(g->item(k, TLoanScheduleFm::colPayment)->text().toDouble(), principal + interest, 1e-9);
                EXPECT_NEAR(g->item(k, TLoanScheduleFm::colBalance)->text().toDouble(), balance - principal, 0.001) << k;
                if (k == c.periods)
                    EXPECT_NEAR(principal, balance, 0.001);
                balance = g->item(k, TLoanScheduleFm::colBalance)->text().toDouble();
                principalCents += std::llround(principal * 100);
            }
            EXPECT_EQ(g->item(c.periods, TLoanScheduleFm::colBalance)->text(), QStringLiteral("0.00"));
            EXPECT_EQ(principalCents, std::llround(c.loan * 100));
            EXPECT_TRUE(d.lblPrincipal->text().startsWith(QStringLiteral("本金 ")));
            EXPECT_NEAR(d.lblPrincipal->text().mid(3).toDouble(), c.loan, 0.01);
        }
    }
}

TEST_F(CalculatorTest, TheScheduleOpensFromTheCalculatorAndPrints)
{
    TLoanCalcFm calc;
    setText(&calc, "edLoanSum", QStringLiteral("100000"));
    setText(&calc, "edRate", QStringLiteral("6"));
    setText(&calc, "EdTerm", QStringLiteral("24"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("schedule.pdf"));
    SetPrinterListSource([] { return QStringList{QStringLiteral("Office")}; });
    SetPrintDialogHook([](QPrinter *) { return true; });
    Printer()->setOutputFormat(QPrinter::PdfFormat);
    Printer()->setOutputFileName(pdf);
    int rows = 0;
    QString total;
    whenModal<TLoanScheduleFm>([&](TLoanScheduleFm *d) {
        ASSERT_NE(d, nullptr);
        rows = d->StringGrid1->rowCount();
        total = d->lblTotal->text();
        shot(d, QStringLiteral("LoanSchedule"));
        d->btnPrint->click();
        d->reject();
    });
    EXPECT_TRUE(calc.btnScheduleClick());
    Printer()->setOutputFileName(QString());
    SetPrintDialogHook({});
    SetPrinterListSource({});
    EXPECT_EQ(rows, 25);
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(20000));
    const QString printed = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("还款计划"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("每期还款额")));
    EXPECT_TRUE(printed.contains(QStringLiteral("年利率6.00%")));
    EXPECT_TRUE(printed.contains(total)) << total.toStdString();
}

// ------------------------------------------------------------------------------------------------
// Wiring

TEST_F(CalculatorTest, MenuItemsAndLinksOpenTheCalculators)
{
    const TMainFormHooks savedForm = TMainForm::Hooks();
    InstallPlanning();
    const std::tuple<const char *, const char *, const char *> items[] = {
        {"mmiTaxCalc", "$_TaxCalc", "TTaxCalcFm"},
        {"mmiSavingCalc", "$_SavingCalc", "TSavingCalcFm"},
        {"mmiMonthSaving", "$_MonthSavingCalc", "TMonthSavingFm"},
        {"mmiLoanCalc", "$_LoanCalc", "TLoanCalcFm"},
    };
    {
        TMainForm form;
        for (const auto &[item, link, dialog] : items) {
            QAction *action = form.findChild<QAction *>(QString::fromLatin1(item));
            ASSERT_NE(action, nullptr) << item;
            EXPECT_TRUE(action->isEnabled()) << item;
            QString opened;
            whenModal<QDialog>([&](QDialog *d) {
                opened = d ? d->objectName() : QString();
                if (d)
                    d->reject();
            });
            action->trigger();
            EXPECT_EQ(opened, QString::fromLatin1(dialog)) << item;
            opened.clear();
            whenModal<QDialog>([&](QDialog *d) {
                opened = d ? d->objectName() : QString();
                if (d)
                    d->reject();
            });
            THTMLNavigate navigate;
            navigate.ExecuteLink(QStringLiteral("file:///x/Tools.htm") + QString::fromLatin1(link));
            EXPECT_EQ(opened, QString::fromLatin1(dialog)) << link;
        }
    }
    for (const auto &[item, link, dialog] : items)
        THTMLNavigate::RegisterCommand(QString::fromLatin1(link).mid(1), {});
    TMainForm::Hooks() = savedForm;
}

} // namespace
} // namespace calculator_test
