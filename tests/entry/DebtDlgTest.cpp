// The loan and claim dialogs on a book: lending and borrowing with their repayment reminder kept in
// step with the entry (also when the save is refused), repayments split into principal and
// interest with their refusals, and instalments preset from the loan's schedule.
#include "EntryFixture.h"

#include "DebtBorrowDlg.h"
#include "DebtPayDlg.h"

#include "DebtAcct.h"
#include "TransType.h"

#include <QRadioButton>

#include <gtest/gtest.h>

namespace debt_dlg_test {

using namespace entrytest;

namespace {

TDateTime day(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }

class DebtDlgTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        if (HasFatalFailure())
            return;
        // A debt repaid in equal principal parts: 12,000.00 over 12 months at 6 %.
        TDebtAcct loan;
        loan.Name = QStringLiteral("房贷");
        loan.CurrType = RMB;
        ASSERT_TRUE(loan.SetCorpusSum(-12000));
        ASSERT_TRUE(loan.SetRemainSum(-12000));
        ASSERT_TRUE(loan.SetAnnualRate(0.06));
        ASSERT_TRUE(loan.SetPayFreq(1));
        ASSERT_TRUE(loan.SetTimes(12));
        ASSERT_TRUE(loan.SetRemainTimes(12));
        ASSERT_TRUE(loan.SetBeginDate(day(2024, 1, 31)));
        ASSERT_TRUE(loan.SetPayMode(dpmEqualPrincipal));
        ASSERT_TRUE(loan.Save());
        debt = loan.ID;
        TDebtAcct plain;
        plain.Name = QStringLiteral("借给老王");
        plain.CurrType = RMB;
        ASSERT_TRUE(plain.Save());
        claim = plain.ID;
        RebuildDicTables();
    }

    QString scheduleField(int id, const char *column)
    {
        return value(QStringLiteral("select %1 as V from TBSchedule where ID=%2").arg(QLatin1String(column)).arg(id),
                     QStringLiteral("V"));
    }
    int itemId(int trans)
    {
        return value(QStringLiteral("select ItemID as V from TBTransaction where ID=%1").arg(trans), QStringLiteral("V")).toInt();
    }
    int reminders() { return count(QStringLiteral("from TBSchedule where Describe like '应%'")); }

    // Fills a borrowing of 5,000.00 on the debt with the reminder every month from 2024-03-01.
    static void borrowWithReminder(TDebtBorrowDlgFm *dialog, int debtId)
    {
        ASSERT_NE(dialog, nullptr);
        dialog->edTransDate()->SetDate(day(2024, 2, 20));
        setKey(dialog, "SelDebtAcct", debtId);
        setKey(dialog, "SelAcct", BankAcct);
        setText(dialog, "edAmount", QStringLiteral("5000"));
        click(dialog, "btnSchedule");
        EXPECT_TRUE(dialog->ReminderOn);
        child<TLsDatetimePicker>(dialog, "dpkDate")->SetDate(day(2024, 3, 1));
        child<QRadioButton>(dialog, "Rd2")->setChecked(true);
        setText(dialog, "edFreq", QStringLiteral("1"));
    }

    int debt = 0;
    int claim = 0;
};

TEST_F(DebtDlgTest, AllSixKindsOpenTheirDialog)
{
    for (int kind = TTT_DebtLend; kind <= TTT_DebtStageWithdrawal; ++kind) {
        std::unique_ptr<TTransDlgFm> dialog(TTransDlgFm::CreateDialog(kind));
        ASSERT_NE(dialog, nullptr) << kind;
        EXPECT_NE(dialog->findChild<QWidget *>(QStringLiteral("SelDebtAcct")), nullptr) << kind;
    }
}

TEST_F(DebtDlgTest, ABorrowingKeepsItsReminderAndLosesItWhenThePanelIsClosed)
{
    whenModal<TDebtBorrowDlgFm>([&](TDebtBorrowDlgFm *dialog) {
        borrowWithReminder(dialog, debt);
        shot(dialog, QStringLiteral("DebtBorrowDlg"));
        click(dialog, "btnSaveExit");
    });
    ASSERT_EQ(TTransDlgFm::NewTransaction(TTT_DebtBorrow, 0, 0, 0), 1);
    const int trans = lastTransId();
    const int schedule = itemId(trans);
    ASSERT_GT(schedule, 0);
    EXPECT_EQ(reminders(), 1);
    EXPECT_EQ(scheduleField(schedule, "Cyc"), QStringLiteral("1"));
    EXPECT_EQ(scheduleField(schedule, "Frequency"), QStringLiteral("1"));
    EXPECT_EQ(scheduleField(schedule, "RepeatTimes"), QStringLiteral("9999"));
    EXPECT_EQ(scheduleField(schedule, "AheadDays"), QStringLiteral("3"));
    EXPECT_TRUE(scheduleField(schedule, "BeginDate").startsWith(QStringLiteral("2024-03-01")))
        << scheduleField(schedule, "BeginDate").toStdString();
    EXPECT_TRUE(scheduleField(schedule, "Describe").startsWith(QStringLiteral("应还[房贷]")))
        << scheduleField(schedule, "Describe").toStdString();
    EXPECT_EQ(lineAmounts(trans, debt), QStringLiteral("-50000000"));
    EXPECT_EQ(lineAmounts(trans, BankAcct), QStringLiteral("50000000"));

    // Edited: the panel comes up with the reminder; closed before saving, the reminder goes.
    whenModal<TDebtBorrowDlgFm>([&](TDebtBorrowDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->ReminderOn);
        EXPECT_TRUE(dialog->Rd2->isChecked());
        EXPECT_EQ(dialog->edAmount->text(), QStringLiteral("5000.00"));
        click(dialog, "btnSchedule");
        click(dialog, "btnSaveExit");
    });
    ASSERT_EQ(TTransDlgFm::EditTransaction(trans, 0), 1);
    EXPECT_EQ(itemId(trans), 0);
    EXPECT_EQ(reminders(), 0);
}

TEST_F(DebtDlgTest, ARefusedSaveLeavesNoReminder)
{
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBTransaction"));
    bool stayed = false;
    whenModal<TDebtBorrowDlgFm>([&](TDebtBorrowDlgFm *dialog) {
        borrowWithReminder(dialog, debt);
        click(dialog, "btnSaveExit");
        stayed = dialog->isVisible();
        dialog->reject();
    });
    TTransDlgFm::NewTransaction(TTT_DebtBorrow, 0, 0, 0);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(lastBox(), QStringLiteral("保存失败"));
    EXPECT_EQ(reminders(), 0);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);
}

struct Refusal
{
    const char *name;
    int kind;
    const char *principal;
    const char *interest;
    int money;
    const char *message;
};

void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class DebtRefusalTest : public DebtDlgTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(DebtRefusalTest, TheEntryIsRefusedWithItsMessage)
{
    const Refusal r = GetParam();
    whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "SelDebtAcct", debt);
        if (r.money)
            setKey(dialog, r.kind >= 37 ? "SelCashAcct" : "SelAcct", r.money);
        setText(dialog, r.kind >= 37 ? "edCorpus" : "edAmount", QString::fromUtf8(r.principal));
        if (r.kind >= 35)
            setText(dialog, "edInterest", QString::fromUtf8(r.interest));
        click(dialog, "btnSaveExit");
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    });
    TTransDlgFm::NewTransaction(r.kind, 0, 0, 0);
    EXPECT_EQ(lastBox(), QString::fromUtf8(r.message));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DebtRefusalTest,
    ::testing::Values(Refusal{"LendZero", TTT_DebtLend, "0", "", 0, "借出金额不能为零和负数"},
                      Refusal{"BorrowEmpty", TTT_DebtBorrow, "", "", 0, "请输入借入金额"},
                      Refusal{"PayNegativeInterest", TTT_DebtPay, "0", "-1", 0, "归还利息不能为负数"},
                      Refusal{"PayNegativePrincipal", TTT_DebtPay, "-1", "0", 0, "归还本金不能为负数"},
                      Refusal{"CollectEmptyInterest", TTT_Debtwithdrawal, "5", " ", 0, "请输入利息"},
                      Refusal{"DollarMoney", TTT_DebtPay, "5", "0", DollarAcct, "账户的币种不一样，不能保存"},
                      Refusal{"InstalmentNegative", TTT_DebtStagePay, "-5", "0", 0, "本金不能为负数"}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

// A disk that refuses the book's write: a borrowing (with its reminder) and a repayment say why and
// keep what was typed; no reminder is left.
TEST_F(DebtDlgTest, ARefusedDiskSaysWhyForEveryKind)
{
    const int loan = debt;
    const int remindersBefore = reminders();
    expectEveryRefusedSaveSaysWhy({
        {"Borrow", TTT_DebtBorrow, 0,
         [loan](TTransDlgFm *d) { borrowWithReminder(static_cast<TDebtBorrowDlgFm *>(d), loan); }},
        {"Pay", TTT_DebtPay, 0,
         [loan](TTransDlgFm *d) {
             setKey(d, "SelDebtAcct", loan);
             setKey(d, "SelAcct", BankAcct);
             setText(d, "edAmount", QStringLiteral("0"));
             setText(d, "edInterest", QStringLiteral("120"));
         }},
    },
        [&] { EXPECT_EQ(reminders(), remindersBefore); });
}

TEST_F(DebtDlgTest, AnInterestOnlyRepaymentIsAccepted)
{
    whenModal<TDebtPayDlgFm>([&](TDebtPayDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "SelDebtAcct", debt);
        setKey(dialog, "SelAcct", BankAcct);
        setText(dialog, "edAmount", QStringLiteral("0"));
        setText(dialog, "edInterest", QStringLiteral("120"));
        click(dialog, "btnSaveExit");
    });
    ASSERT_EQ(TTransDlgFm::NewTransaction(TTT_DebtPay, 0, 0, 0), 1);
    EXPECT_EQ(lineAmounts(lastTransId(), BankAcct), QStringLiteral("0,-1200000"));
}

TEST_F(DebtDlgTest, AnInstalmentIsPresetAndSaveAndNewPresetsTheNext)
{
    QString firstDate, firstCorpus, firstInterest, nextDate, nextCorpus, nextInterest;
    whenModal<TDebtPayDlgFm>([&](TDebtPayDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        firstDate = jetdate::formatDate(dialog->edTransDate()->Date());
        firstCorpus = child<QLineEdit>(dialog, "edCorpus")->text();
        firstInterest = dialog->edInterest->text();
        setKey(dialog, "SelCashAcct", BankAcct);
        click(dialog, "btnSaveNew");
        nextDate = jetdate::formatDate(dialog->edTransDate()->Date());
        nextCorpus = child<QLineEdit>(dialog, "edCorpus")->text();
        nextInterest = dialog->edInterest->text();
        dialog->reject();
    });
    TTransDlgFm::NewTransaction(TTT_DebtStagePay, debt, 0, 0);
    EXPECT_EQ(firstDate, QStringLiteral("2024-02-29"));
    EXPECT_EQ(firstCorpus, QStringLiteral("1000.00"));
    EXPECT_EQ(firstInterest, QStringLiteral("60.00"));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TransType=37")), 1);
    EXPECT_EQ(lineAmounts(lastTransId(), debt), QStringLiteral("10000000"));
    EXPECT_EQ(nextDate, QStringLiteral("2024-03-31"));
    EXPECT_EQ(nextCorpus, QStringLiteral("1000.00"));
    // The next interest follows the outstanding principal the save left on the loan.
    TDebtAcct loan;
    ASSERT_TRUE(loan.Load(debt));
    double principal = 0, interest = 0;
    loan.GetCurrentPayment(principal, interest);
    EXPECT_EQ(nextInterest, QString::number(interest, 'f', 2));
    EXPECT_EQ(value(QStringLiteral("select PaidTimes as V from TBDebtAcct where AcctID=%1").arg(debt), QStringLiteral("V")),
              QStringLiteral("11"));
}

} // namespace
} // namespace debt_dlg_test
