// The foreign-exchange trade: the rate offered for the chosen currencies, the rate typed in either
// direction, the other amount computed only while it is still 0, and the refusals.
#include "EntryFixture.h"

#include "CurrExchangeDlg.h"

#include "FillDropDown.h"
#include "TransType.h"

#include <QTest>

#include <gtest/gtest.h>

namespace curr_exchange_dlg_test {

using namespace entrytest;

namespace {

class CurrExchangeDlgTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        m_rate = std::make_unique<TKnownDollarRate>();
    }
    void TearDown() override
    {
        m_rate.reset();
        EntryTest::TearDown();
    }
    // Dollars sold for yuan in the exchange account, the currency step run as on a close-up.
    static void chooseDollarsForYuan(TCurrExchangeDlgFm *Dialog)
    {
        setKey(Dialog, "selAcct", ExchangeAcct);
        setKey(Dialog, "selCurrOut", USD);
        setKey(Dialog, "selCurrIn", RMB);
        Dialog->selCurrIn->OnCloseUp(Dialog->selCurrIn);
    }
    static QString per(int Curr) { return QStringLiteral("每1") + GetCurrencyName(Curr).trimmed() + QStringLiteral("兑换"); }

private:
    std::unique_ptr<TKnownDollarRate> m_rate;
};

TEST_F(CurrExchangeDlgTest, TheKnownRateFillsTheBoughtAmount)
{
    QString rate, bought, label;
    whenModal<TCurrExchangeDlgFm>([&](TCurrExchangeDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        chooseDollarsForYuan(dialog);
        rate = dialog->Rate->edRate->text();
        label = dialog->Rate->LbCurr1->text();
        setText(dialog, "edAmountOut", QStringLiteral("100"));
        leave(dialog->edAmountOut);
        bought = dialog->edAmountIn->text();
        shot(dialog, QStringLiteral("CurrExchangeDlg"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_CurrExchange, 0, 0, 0), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(rate, QStringLiteral("7.8000"));
    EXPECT_EQ(label, per(USD));
    EXPECT_EQ(bought, QStringLiteral("780.00"));
    const int id = lastTransId();
    EXPECT_EQ(lineAmounts(id, ExchangeAcct), QStringLiteral("-1000000,7800000"));
    EXPECT_DOUBLE_EQ(cached(ExchangeAcct, USD), -100);
    EXPECT_DOUBLE_EQ(cached(ExchangeAcct, RMB), 780);
}

TEST_F(CurrExchangeDlgTest, AnInvertedRateIsStoredNegativeAndReopensInverted)
{
    QString label, rate;
    whenModal<TCurrExchangeDlgFm>([&](TCurrExchangeDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        chooseDollarsForYuan(dialog);
        dialog->LbCurr1Click();
        label = dialog->Rate->LbCurr1->text();
        rate = dialog->Rate->edRate->text();
        setText(dialog, "edAmountIn", QStringLiteral("780"));
        leave(dialog->edAmountIn);
        EXPECT_EQ(dialog->edAmountOut->text(), QStringLiteral("100.00"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_CurrExchange, 0, 0, 0), 1);
    EXPECT_EQ(label, per(RMB));
    EXPECT_EQ(rate, QStringLiteral("0.1282"));
    const int id = lastTransId();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select Price from TBTransaction where ID=%1").arg(id), QStringLiteral("Price")).toDouble(),
                     -0.1282);

    whenModal<TCurrExchangeDlgFm>([&](TCurrExchangeDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        label = dialog->Rate->LbCurr1->text();
        rate = dialog->Rate->edRate->text();
        // A new currency choice returns to direction 1 with its rate.
        dialog->selCurrIn->OnCloseUp(dialog->selCurrIn);
        EXPECT_EQ(dialog->Rate->LbCurr1->text(), per(USD));
        EXPECT_EQ(dialog->Rate->edRate->text(), QStringLiteral("7.8000"));
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(id, 0), 2);
    EXPECT_EQ(label, per(RMB));
    EXPECT_EQ(rate, QStringLiteral("0.1282"));
}

TEST_F(CurrExchangeDlgTest, TypedAmountsStayAndTheMinusKeyDoesNothing)
{
    whenModal<TCurrExchangeDlgFm>([&](TCurrExchangeDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        chooseDollarsForYuan(dialog);
        QTest::keyClick(dialog->Rate->edRate, Qt::Key_End);
        QTest::keyClick(dialog->Rate->edRate, '-');
        EXPECT_EQ(dialog->Rate->edRate->text(), QStringLiteral("7.8000"));
        setText(dialog, "edAmountIn", QStringLiteral("700"));
        setText(dialog, "edAmountOut", QStringLiteral("100"));
        leave(dialog->edAmountOut);
        EXPECT_EQ(dialog->edAmountIn->text(), QStringLiteral("700"));
        leave(dialog->edAmountIn);
        EXPECT_EQ(dialog->edAmountOut->text(), QStringLiteral("100"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_CurrExchange, 0, 0, 0), 1);
    EXPECT_EQ(lineAmounts(lastTransId(), ExchangeAcct), QStringLiteral("-1000000,7000000"));
}

struct ExchangeCase
{
    const char *name;
    const char *rate;
    const char *out;
    const char *in;
    const char *message;
};

class ExchangeRefusalTest : public CurrExchangeDlgTest, public ::testing::WithParamInterface<ExchangeCase>
{
};

TEST_P(ExchangeRefusalTest, IsRefusedAndChangesNothing)
{
    const ExchangeCase c = GetParam();
    const QString before = bookState();
    whenModal<TCurrExchangeDlgFm>([&](TCurrExchangeDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        chooseDollarsForYuan(dialog);
        setText(dialog, "edRate", QString::fromUtf8(c.rate));
        setText(dialog, "edAmountOut", QString::fromUtf8(c.out));
        setText(dialog, "edAmountIn", QString::fromUtf8(c.in));
        click(dialog, "btnSaveExit");
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_CurrExchange, 0, 0, 0), 2);
    EXPECT_EQ(lastBox(), QString::fromUtf8(c.message));
    EXPECT_EQ(bookState(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExchangeRefusalTest,
                         ::testing::Values(ExchangeCase{"RateZero", "0", "100", "780", "外汇牌价不能为零和负数"},
                                           ExchangeCase{"RateEmpty", "", "100", "780", "请输入外汇牌价"},
                                           ExchangeCase{"SoldZero", "7.8", "0", "780", "卖出金额不能为零和负数"},
                                           ExchangeCase{"BoughtEmpty", "7.8", "100", "", "请输入买入金额"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A disk that refuses the book's write: the exchange says why and keeps what was typed.
TEST_F(CurrExchangeDlgTest, ARefusedDiskSaysWhy)
{
    expectEveryRefusedSaveSaysWhy({{"Exchange", TTT_CurrExchange, 0,
        [](TTransDlgFm *dialog) {
            auto *exchange = static_cast<TCurrExchangeDlgFm *>(dialog);
            chooseDollarsForYuan(exchange);
            setText(dialog, "edAmountOut", QStringLiteral("100"));
            leave(exchange->edAmountOut);
        }}});
}

} // namespace
} // namespace curr_exchange_dlg_test
