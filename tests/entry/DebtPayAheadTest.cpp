// The early repayment of a loan: the three ways of rewriting the plan as the dialog shows them, the
// saved repayment and new terms of a debt and of a claim, the refusals, and a refused save that
// leaves both the entry and the loan's terms as they were.
#include "LoanFixture.h"

#include "DebtPayAheadDlg.h"

#include "TransType.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace debt_pay_ahead_test {

using namespace entrytest;

namespace {

class PrepaymentTest : public EntryTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        if (HasFatalFailure())
            return;
        loan = makeLoan(claim(), dpmEqualPrincipal, claim() ? QStringLiteral("借给老王") : QStringLiteral("房贷"));
        ASSERT_GT(loan, 0);
    }
    bool claim() const { return GetParam(); }
    QString loanField(const char *Column)
    {
        return value(QStringLiteral("select %1 as V from TBDebtAcct where AcctID=%2").arg(QLatin1String(Column)).arg(loan),
                     QStringLiteral("V"));
    }
    QString loanRow()
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT * FROM TBDebtAcct WHERE AcctID=%1").arg(loan));
    }
    // Opens the dialog on the loan, lets Step fill it and returns PayAhead's answer.
    int payAhead(std::function<void(TDebtPayAheadDlgFm *)> Step)
    {
        whenModal<TDebtPayAheadDlgFm>([Step](TDebtPayAheadDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            Step(dialog);
        });
        return TDebtPayAheadDlgFm::PayAhead(loan);
    }
    static void fill(TDebtPayAheadDlgFm *dialog, const QString &Corpus, int Way)
    {
        dialog->cbAheadType->setCurrentIndex(Way);
        dialog->edtCorpus->setText(Corpus);
    }

    int loan = 0;
};

TEST_P(PrepaymentTest, TheDialogShowsTheLoanAndEachWay)
{
    payAhead([&](TDebtPayAheadDlgFm *dialog) {
        shot(dialog, QStringLiteral("DebtPayAheadDlg"));
        EXPECT_EQ(dialog->lbPayMod->text(), QStringLiteral("等额本金"));
        EXPECT_EQ(dialog->lbPaySum->text(), QStringLiteral("每期本金"));
        EXPECT_EQ(dialog->edtRemainSum->text(), QStringLiteral("12000.00"));
        EXPECT_EQ(dialog->edtRemainTimes->text(), QStringLiteral("12"));
        EXPECT_EQ(dialog->edtPaySum->text(), QStringLiteral("1000.00"));
        EXPECT_EQ(dialog->btnSaveNew()->isVisible(), false);

        fill(dialog, QStringLiteral("6000"), TDebtPayAheadDlgFm::wayKeepTimes);
        EXPECT_EQ(dialog->edtRemainSum->text(), QStringLiteral("6000.00"));
        EXPECT_EQ(dialog->edtRemainTimes->text(), QStringLiteral("12"));
        EXPECT_EQ(dialog->edtPaySum->text(), QStringLiteral("500.00"));

        dialog->cbAheadType->setCurrentIndex(TDebtPayAheadDlgFm::wayKeepPayment);
        EXPECT_EQ(dialog->edtPaySum->text(), QStringLiteral("1000.00"));
        EXPECT_EQ(dialog->edtRemainTimes->text(), QStringLiteral("6"));

        dialog->cbAheadType->setCurrentIndex(TDebtPayAheadDlgFm::wayPayAll);
        EXPECT_EQ(dialog->edtCorpus->text(), QStringLiteral("12000.00"));
        EXPECT_EQ(dialog->edtRemainSum->text(), QStringLiteral("0.00"));
        EXPECT_EQ(dialog->edtRemainTimes->text(), QStringLiteral("0"));
        EXPECT_EQ(dialog->edtPaySum->text(), QStringLiteral("0.00"));
        dialog->reject();
    });
}

TEST_P(PrepaymentTest, KeepingTheCountSavesTheRepaymentAndTheNewTerms)
{
    const int before = count(QStringLiteral("from TBTransaction"));
    const int id = payAhead([&](TDebtPayAheadDlgFm *dialog) {
        fill(dialog, QStringLiteral("6000"), TDebtPayAheadDlgFm::wayKeepTimes);
        setKey(dialog, "SelAcct", BankAcct);
        setText(dialog, "edtInterest", QStringLiteral("30"));
        click(dialog, "btnSaveExit");
    });
    ASSERT_GT(id, 0) << lastBox().toStdString();
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), before + 1);
    EXPECT_EQ(value(QStringLiteral("select TransType as V from TBTransaction where ID=%1").arg(id), QStringLiteral("V")),
              QString::number(claim() ? TTT_Debtwithdrawal : TTT_DebtPay));
    EXPECT_EQ(value(QStringLiteral("select Description as V from TBTransaction where ID=%1").arg(id), QStringLiteral("V")),
              QStringLiteral("按揭账户提前还贷"));
    EXPECT_EQ(lineAmounts(id, loan), claim() ? QStringLiteral("-60000000") : QStringLiteral("60000000"));
    TDebtAcct stored;
    ASSERT_TRUE(stored.Load(loan));
    EXPECT_DOUBLE_EQ(stored.RemainSum, claim() ? 6000 : -6000);
    EXPECT_EQ(stored.PaidTimes, 12);
    EXPECT_EQ(stored.Times, 12);
    EXPECT_DOUBLE_EQ(stored.PaySum, 500);
}

TEST_P(PrepaymentTest, RepayingEverythingLeavesNothing)
{
    const int id = payAhead([&](TDebtPayAheadDlgFm *dialog) {
        dialog->cbAheadType->setCurrentIndex(TDebtPayAheadDlgFm::wayPayAll);
        setKey(dialog, "SelAcct", BankAcct);
        click(dialog, "btnSaveExit");
    });
    ASSERT_GT(id, 0) << lastBox().toStdString();
    EXPECT_EQ(loanField("RemainSum").toDouble(), 0.0);
    EXPECT_EQ(loanField("PaidTimes"), QStringLiteral("0"));
    EXPECT_EQ(lineAmounts(id, loan), claim() ? QStringLiteral("-120000000") : QStringLiteral("120000000"));
}

TEST_P(PrepaymentTest, KeepingTheInstalmentShortensThePlan)
{
    const int id = payAhead([&](TDebtPayAheadDlgFm *dialog) {
        fill(dialog, QStringLiteral("6000"), TDebtPayAheadDlgFm::wayKeepPayment);
        setKey(dialog, "SelAcct", BankAcct);
        click(dialog, "btnSaveExit");
    });
    ASSERT_GT(id, 0) << lastBox().toStdString();
    EXPECT_EQ(loanField("PaidTimes"), QStringLiteral("6"));
    EXPECT_EQ(loanField("Times"), QStringLiteral("6"));
    EXPECT_DOUBLE_EQ(loanField("PaySum").toDouble(), 1000);
}

struct Refusal
{
    const char *name;
    std::function<void(TDebtPayAheadDlgFm *)> fill;
    const char *message;
};

TEST_P(PrepaymentTest, RefusedEntriesKeepTheDialogOpenAndTheBookAsItWas)
{
    const Refusal cases[] = {
        {"date", [](TDebtPayAheadDlgFm *d) { d->edTransDate()->SetDate(0); setText(d, "edtCorpus", QStringLiteral("100")); },
         "请输入正确的日期格式"},
        {"zero", [](TDebtPayAheadDlgFm *) {}, "归还本金不能为零和负数"},
        {"negative", [](TDebtPayAheadDlgFm *d) { setText(d, "edtCorpus", QStringLiteral("-5")); }, "归还本金不能为零和负数"},
        {"too much", [](TDebtPayAheadDlgFm *d) { setText(d, "edtCorpus", QStringLiteral("12000.01")); },
         "归还本金不能大于剩余本金"},
        {"interest",
         [](TDebtPayAheadDlgFm *d) {
             setText(d, "edtCorpus", QStringLiteral("100"));
             setText(d, "edtInterest", QStringLiteral("-1"));
         },
         "归还利息不能为负数"},
        {"dollar",
         [](TDebtPayAheadDlgFm *d) {
             setText(d, "edtCorpus", QStringLiteral("100"));
             setKey(d, "SelAcct", DollarAcct);
         },
         "账户的币种不一样，不能保存"},
        {"no money account", [](TDebtPayAheadDlgFm *d) { setText(d, "edtCorpus", QStringLiteral("100")); },
         "请选择一个资金账户"},
        {"principal below the cent",
         [](TDebtPayAheadDlgFm *d) {
             setText(d, "edtCorpus", QStringLiteral("100.005"));
             setKey(d, "SelAcct", BankAcct);
         },
         "归还本金只能精确到分（最多两位小数），请重新输入。"},
    };
    const QString row = loanRow();
    const int before = count(QStringLiteral("from TBTransaction"));
    for (const Refusal &c : cases) {
        boxes.clear();
        bool open = false;
        const int id = payAhead([&](TDebtPayAheadDlgFm *dialog) {
            c.fill(dialog);
            click(dialog, "btnSaveExit");
            open = dialog->isVisible();
            dialog->reject();
        });
        EXPECT_EQ(id, 0) << c.name;
        EXPECT_TRUE(open) << c.name;
        EXPECT_EQ(lastBox(), QString::fromUtf8(c.message)) << c.name;
    }
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), before);
    EXPECT_EQ(loanRow(), row);
}

TEST_P(PrepaymentTest, ARefusedSaveLeavesTheLoanAndTheEntryAsTheyWere)
{
    const QString row = loanRow();
    const int before = count(QStringLiteral("from TBTransaction"));
    // Once the repayment itself is refused, once the new terms after it.
    const std::pair<const char *, const char *> refusals[] = {{"INSERT", "TBTransaction"},
                                                              {"UPDATE OF Times", "TBDebtAcct"}};
    for (int i = 0; i < 2; ++i) {
        const QString trigger = refuse(QLatin1String(refusals[i].first), QLatin1String(refusals[i].second));
        boxes.clear();
        bool open = false;
        const int id = payAhead([&](TDebtPayAheadDlgFm *dialog) {
            fill(dialog, QStringLiteral("6000"), TDebtPayAheadDlgFm::wayKeepTimes);
            setKey(dialog, "SelAcct", BankAcct);
            click(dialog, "btnSaveExit");
            open = dialog->isVisible();
            dialog->reject();
        });
        EXPECT_EQ(id, 0) << i;
        EXPECT_TRUE(open) << i;
        EXPECT_EQ(lastBox(), QStringLiteral("保存失败")) << i;
        EXPECT_EQ(count(QStringLiteral("from TBTransaction")), before) << i;
        EXPECT_EQ(loanRow(), row) << i;
        native(QStringLiteral("DROP TRIGGER %1").arg(trigger));
    }
}

INSTANTIATE_TEST_SUITE_P(Prepayment, PrepaymentTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Claim" : "Debt"; });

} // namespace
} // namespace debt_pay_ahead_test
