// The fixed-deposit dialogs opened through the factory: what the withdrawal and the maturity propose
// from the deposit's terms (and when they do not), the maturity amount written back only with a
// stored withdrawal, the term a rolled-over maturity starts, and each dialog's refusals.
#include "EntryFixture.h"

#include "FixedDepositDlg.h"

#include "AcctDetail.h"
#include "BalaAdjust.h"
#include "FakeSecretStore.h"
#include "SecretStore.h"
#include "DepositAcct.h"
#include "StdAcct.h"
#include "TransType.h"

#include <QCheckBox>
#include <QDate>

#include <gtest/gtest.h>

namespace fixed_deposit_dlg_test {

using namespace entrytest;

namespace {

// Both keys are also written as plain numbers in the SQL of SetUp, so a change here must be made
// there too.
constexpr int Fixed = 20;  // a one-year deposit in yuan
constexpr int Second = 21; // another deposit in yuan

TDateTime day(int y, int m, int d) { return jetdate::fromDate(QDate(y, m, d)); }

// Every test starts from two deposits that have already ended: Fixed 35 days ago and Second 40
// days ago. A withdrawal dated today is therefore past the end date, and a test that wants an
// early one has to move the date or the terms.
class FixedDepositDlgTest : public EntryTest
{
protected:
    // The order matters: the accounts and terms go in by plain SQL, then the dictionaries are
    // rebuilt so the drop-downs can offer the new accounts, and last the opening money is saved
    // through the model on top of the initialised balances.
    void SetUp() override
    {
        EntryTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the inserts would run against a book that was not set up.
        if (HasFatalFailure())
            return;
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (20, '一年定期', 5, 1), "
                              "(21, '三月定期', 5, 1)"));
        // The demand-deposit rate (rate type 2) of yuan: 0.72 %.
        native(QStringLiteral("CREATE TABLE IF NOT EXISTS HBRate (CurrType INTEGER, DepoType INTEGER, DepoTime INTEGER, "
                              "ARate INTEGER)"));
        // Rows already in the table would mix with the two below, and the expected demand interest
        // would then depend on what the book came with.
        native(QStringLiteral("DELETE FROM HBRate"));
        native(QStringLiteral("INSERT INTO HBRate (CurrType, DepoType, DepoTime, ARate) VALUES (1, 2, 0, 7200), "
                              "(1, 40, 12, 22500)"));
        // Taken once, so all the dates below count from the same day even if the run crosses
        // midnight.
        const TDateTime today = jetdate::today();
        // Agreed interest is the end amount less the principal: 10225 - 10000 = 225 here, and 5100
        // - 5000 = 100 for the second deposit.
        setTerms(Fixed, 12, 10000, 10225, today - 400, today - 35);
        setTerms(Second, 3, 5000, 5100, today - 130, today - 40);
        RebuildDicTables();
        InitAcctObjBalance();
        storeBalance(Fixed, 10000, today - 400);
        storeBalance(Second, 5000, today - 130);
    }

    // Deletes the account's row before inserting it again, so a test can call this after SetUp to
    // replace the terms without leaving two rows for one deposit. It changes the terms alone; the
    // money held is what storeBalance saved.
    void setTerms(int Acct, int Term, double InitSum, double EndAmount, TDateTime Begin, TDateTime End)
    {
        native(QStringLiteral("DELETE FROM TBDepositAcct WHERE AcctID=%1").arg(Acct));
        native(QStringLiteral("INSERT INTO TBDepositAcct (AcctID, type, term, InitSum, TaxDeduct, EndAmount, BeginDate, "
                              "EndDate, Yrate, InformDate, RemindFlag) VALUES (%1, 0, %2, %3, 1, %4, '%5', '%6', 2250000, 3, 0)")
                   .arg(Acct)
                   .arg(Term)
                   .arg(InitSum)
                   .arg(EndAmount)
                   .arg(jetdate::formatDate(Begin), jetdate::formatDate(End)));
    }
    // Puts whole yuan into the account through a saved cash adjustment, so the balance arises the
    // way the program makes it. The ASSERT leaves this helper, not the calling test.
    void storeBalance(int Acct, qint64 Units, TDateTime Date)
    {
        TCashAdjust adjust;
        adjust.SetAcct(Acct);
        adjust.ObjectID = RMB;
        adjust.SetQuantity(Currency::fromUnits(Units));
        adjust.SetDirection(1);
        adjust.SetTransDate(Date);
        ASSERT_TRUE(adjust.Save());
    }
    // Reads the deposit from the book anew on each call, so the tests compare what was stored and
    // not an object a dialog may have changed. A failed load is reported, and the object is still
    // returned so the caller never gets null.
    std::unique_ptr<TFixedDepositAcct> deposit(int Acct)
    {
        auto acct = std::make_unique<TFixedDepositAcct>();
        EXPECT_TRUE(acct->Load(Acct));
        return acct;
    }

    // Opens a new entry of Kind for Acct, lets Fill set it up, saves and exits (a dialog left open
    // is cancelled): the dialog's result.
    int enter(int Kind, int Acct, const std::function<void(TTransDlgFm *)> &Fill)
    {
        // Has to be registered before NewTransaction, which does not return until the dialog
        // closes; the lambda drives the dialog from inside that call.
        whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            Fill(dialog);
            shot(dialog, QString::fromLatin1(dialog->metaObject()->className()));
            click(dialog, "btnSaveExit");
            // After a successful save the dialog is gone. After a refusal it is still on screen
            // and would keep NewTransaction waiting, so it is cancelled; that is why a refused
            // entry yields 2 and a saved one 1.
            if (dialog->isVisible())
                click(dialog, "btnCancel");
        });
        return TTransDlgFm::NewTransaction(Kind, Acct, 0, 0);
    }
    // Gives an empty string when there is no such edit, so a renamed control shows up as a failed
    // comparison and not as a crash.
    static QString text(QWidget *Dialog, const char *Name)
    {
        auto *edit = child<QLineEdit>(Dialog, Name);
        return edit ? edit->text() : QString();
    }
    // Principal, interest and maturity amount the withdrawal shows.
    static QString proposal(QWidget *Dialog)
    {
        // The withdrawal's interest edit is named with a capital E, the maturity dialog's is
        // edInterest. Object names are matched by case, so the two can't be swapped.
        return text(Dialog, "edAmount") + QLatin1Char('|') + text(Dialog, "EdInterest") + QLatin1Char('|')
               + text(Dialog, "edSum");
    }
};

// The dialogs are created but not run, so the unique_ptr has to destroy them and no modal handler
// is needed.
TEST_F(FixedDepositDlgTest, TheFactoryOpensEachKindWithItsCaption)
{
    const std::pair<int, const char *> kinds[] = {
        {TTT_LZCashDeposit, "存款"}, {TTT_Cashwithdraw, "取款"}, {TTT_FixedDepositMature, "定期到期|续存"}};
    for (const auto &[kind, caption] : kinds) {
        std::unique_ptr<TTransDlgFm> dialog(TTransDlgFm::CreateDialog(kind));
        ASSERT_NE(dialog, nullptr) << kind;
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(caption));
    }
}

// Saves a deposit, checks its two lines, then opens it again to see that both accounts and the
// amount come back from the book. Line amounts are in ten-thousandths: 500 becomes -5000000 on the
// bank account and 5000000 on the deposit.
TEST_F(FixedDepositDlgTest, ADepositMovesMoneyFromTheSourceIntoTheDeposit)
{
    EXPECT_EQ(enter(TTT_LZCashDeposit, Fixed, [](QWidget *d) {
                  setKey(d, "SelCAcct", BankAcct);
                  setText(d, "edAmount", QStringLiteral("500"));
              }),
              1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    const int id = lastTransId();
    EXPECT_EQ(lineAmounts(id, BankAcct), QStringLiteral("-5000000"));
    EXPECT_EQ(lineAmounts(id, Fixed), QStringLiteral("5000000"));
    // Stays empty if the dialog never opens, which makes the last comparison fail.
    QString shown;
    whenModal<TLZCashDepDlgFm>([&](TLZCashDepDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        shown = QStringLiteral("%1|%2|%3").arg(dialog->selAcct->Key()).arg(dialog->SelCAcct->Key()).arg(dialog->edAmount->text());
        click(dialog, "btnCancel");
    });
    // The handler cancels the dialog, hence 2; nothing is stored a second time.
    EXPECT_EQ(TTransDlgFm::EditTransaction(id, 0), 2);
    EXPECT_EQ(shown, QStringLiteral("20|2|500.00"));
}

// A disk that refuses the book's write, for a deposit and a withdrawal: the dialog says why and
// keeps what was typed.
TEST_F(FixedDepositDlgTest, ARefusedDiskSaysWhyForEveryKind)
{
    // The deposit needs its amount typed, while the withdrawal already proposes its amounts and
    // lacks just the account to pay into.
    expectEveryRefusedSaveSaysWhy({
        {"Deposit", TTT_LZCashDeposit, Fixed,
         [](TTransDlgFm *d) {
             setKey(d, "SelCAcct", BankAcct);
             setText(d, "edAmount", QStringLiteral("500"));
         }},
        {"Withdrawal", TTT_Cashwithdraw, Fixed, [](TTransDlgFm *d) { setKey(d, "selCashInAcct", BankAcct); }},
    });
}

// Today is past the end date, so the proposal is principal 10000, interest 225 and maturity amount
// 10225, and the test saves it untouched apart from the bank account. The deposit loses 100000000
// ten-thousandths; the bank account gets principal and interest as two separate lines, 100000000
// and 2250000.
TEST_F(FixedDepositDlgTest, AWithdrawalAfterTheEndDateProposesTheAgreedInterestAndSavesFourLines)
{
    QString offered;
    EXPECT_EQ(enter(TTT_Cashwithdraw, Fixed, [&](QWidget *d) {
                  offered = proposal(d);
                  setKey(d, "selCashInAcct", BankAcct);
              }),
              1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(offered, QStringLiteral("10000.00|225.00|10225.00"));
    const int id = lastTransId();
    EXPECT_EQ(lineAmounts(id, Fixed), QStringLiteral("-100000000"));
    EXPECT_EQ(lineAmounts(id, BankAcct), QStringLiteral("100000000,2250000"));
    // The maturity amount was not typed over, so saving leaves the deposit's own figure as it was.
    EXPECT_DOUBLE_EQ(deposit(Fixed)->EndAmount, 10225);
}

TEST_F(FixedDepositDlgTest, AnEarlyWithdrawalEarnsTheTaxedDemandInterestAndFollowsAccountAndDate)
{
    // Fixed calendar dates replace the ones relative to today, so the day count in the expected
    // interest is the same whenever the test runs.
    setTerms(Fixed, 12, 10000, 10225, day(2025, 1, 10), day(2026, 1, 10));
    QStringList seen;
    whenModal<TCashWithDrawDlgFm>([&](TCashWithDrawDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        // 90 days counted 30/360: 10000 x 0.72 % x 90 / 360 x 0.8.
        dialog->edTransDate()->SetDate(day(2025, 4, 10));
        // 10000 x 0.0072 x 90 / 360 is 18, and 0.8 of that is 14.40. The maturity amount stays at
        // the agreed 10225, although 10000 + 14.40 is less.
        seen << proposal(dialog);
        dialog->selFixedAcct->SetKey(Second);
        // SetKey just changes the selection. The close-up handler is what makes the dialog propose
        // again, so the test calls it as a user's pick would.
        dialog->selFixedAcct->OnCloseUp(dialog->selFixedAcct);
        seen << proposal(dialog);
        dialog->selFixedAcct->SetKey(Fixed);
        dialog->selFixedAcct->OnCloseUp(dialog->selFixedAcct);
        // 1 February 2026 is after the end date of 10 January, so the agreed 225 replaces the
        // demand interest.
        dialog->edTransDate()->SetDate(day(2026, 2, 1));
        seen << proposal(dialog);
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_Cashwithdraw, Fixed, 0, 0), 2);
    // Fatal, because the lines below index the list and would read past its end if the handler had
    // not run.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], QStringLiteral("10000.00|14.40|10225.00"));
    // The other deposit begins after that date: its interest comes out negative and is offered as 0.
    EXPECT_EQ(seen[1], QStringLiteral("5000.00|0.00|5100.00"));
    EXPECT_EQ(seen[2], QStringLiteral("10000.00|225.00|10225.00"));
}

// Amounts that were typed and saved must survive later changes. The date moves to 200 days ago,
// before the deposit's end, and the account changes to Second; for a new entry either would bring
// a new proposal, but here the same three figures must be shown, even 10225.00 where Second's own
// amount is 5100.
TEST_F(FixedDepositDlgTest, AnEditedWithdrawalKeepsItsStoredAmounts)
{
    // Fatal, because lastTransId would otherwise name some other entry and the rest would test the
    // wrong one.
    ASSERT_EQ(enter(TTT_Cashwithdraw, Fixed, [](QWidget *d) {
                  setKey(d, "selCashInAcct", BankAcct);
                  setText(d, "edAmount", QStringLiteral("4000"));
                  setText(d, "EdInterest", QStringLiteral("12.5"));
              }),
              1);
    const int id = lastTransId();
    QStringList seen;
    whenModal<TCashWithDrawDlgFm>([&](TCashWithDrawDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        seen << proposal(dialog);
        dialog->edTransDate()->SetDate(jetdate::today() - 200);
        dialog->selFixedAcct->SetKey(Second);
        dialog->selFixedAcct->OnCloseUp(dialog->selFixedAcct);
        seen << proposal(dialog);
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(id, 0), 2);
    EXPECT_EQ(seen, QStringList({QStringLiteral("4000.00|12.50|10225.00"), QStringLiteral("4000.00|12.50|10225.00")}));
}

// The same entry is made twice, first against the refusing trigger and then without it, so the
// difference in the stored maturity amount comes from the save's success alone. RAISE(ABORT)
// undoes just the failing insert in SQLite; taking back the lines already written is up to the
// save.
TEST_F(FixedDepositDlgTest, TheTypedMaturityAmountIsStoredOnlyWithTheWithdrawal)
{
    // A store that refuses the interest line: the withdrawal and the new maturity amount both stay out.
    native(QStringLiteral("CREATE TEMP TRIGGER refuse_interest BEFORE INSERT ON TBStatement WHEN NEW.CategoryID=3 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    // Taken after the trigger is created and before the dialog opens, so the comparison below
    // covers just what the failed save did.
    const QString before = bookState();
    EXPECT_EQ(enter(TTT_Cashwithdraw, Fixed, [](QWidget *d) {
                  setKey(d, "selCashInAcct", BankAcct);
                  setText(d, "edSum", QStringLiteral("10300"));
              }),
              2);
    EXPECT_EQ(lastBox(), QStringLiteral("保存失败"));
    EXPECT_EQ(bookState(), before);
    // The deposit is read again: 10225 proves that the typed 10300 was not written ahead of the
    // failed lines.
    EXPECT_DOUBLE_EQ(deposit(Fixed)->EndAmount, 10225);

    native(QStringLiteral("DROP TRIGGER temp.refuse_interest"));
    // The boxes collect over the whole test; without clearing, the refusal above would make the
    // next emptiness check fail.
    boxes.clear();
    EXPECT_EQ(enter(TTT_Cashwithdraw, Fixed, [](QWidget *d) {
                  setKey(d, "selCashInAcct", BankAcct);
                  setText(d, "edSum", QStringLiteral("10300"));
              }),
              1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_DOUBLE_EQ(deposit(Fixed)->EndAmount, 10300);
}

// The withdrawal saves the deposit again (its maturity amount): a password kept for it stays.
TEST_F(FixedDepositDlgTest, AWithdrawalKeepsTheDepositsKeptPassword)
{
    testenv::FakeSecretStore secrets;
    // The store is a global pointer and the fake is a local, so the former store must be put back
    // before the test returns. The checks in between are EXPECTs for that reason: an ASSERT would
    // leave early with the pointer still on a destroyed object.
    TSecretStore *saved = GetSecretStore();
    SetSecretStore(&secrets);
    const QString key = AcctPasswordKey(conn.GetDatabase(), Fixed, false);
    // Put straight into the fake under the key the program builds, so the test does not rely on a
    // dialog to keep the password first.
    secrets.secrets.insert(key, QStringLiteral("s3cret"));
    EXPECT_EQ(enter(TTT_Cashwithdraw, Fixed, [](QWidget *d) { setKey(d, "selCashInAcct", BankAcct); }), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(secrets.secrets.value(key), QStringLiteral("s3cret"));
    SetSecretStore(saved);
}

// Another dialog: the account the withdrawal pays into was deleted behind it. The refusal says so,
// not that the currencies differ.
TEST_F(FixedDepositDlgTest, AWithdrawalIntoAnAccountNoLongerInTheBookIsRefused)
{
    native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (30, '已删账户', 2, 1)"));
    RebuildDicTables();
    // Taken while account 30 still exists, yet it must match after the refusal, so the deletion
    // itself must not show in bookState.
    const QString before = bookState();
    // The row is deleted inside the handler, when the dialog has already opened with account 30 on
    // offer. Deleting it earlier would test a different case, an account that was never in the
    // list.
    EXPECT_EQ(enter(TTT_Cashwithdraw, Fixed, [this](QWidget *d) {
                  native(QStringLiteral("DELETE FROM TBStdAcct WHERE ID=30"));
                  setKey(d, "selCashInAcct", 30);
              }),
              2);
    EXPECT_EQ(lastBox(), QStringLiteral("所选账户不在账本中，请重新选择"));
    EXPECT_EQ(bookState(), before);
}

TEST_F(FixedDepositDlgTest, AMaturityAtTheAgreedAmountProposesNoInterest)
{
    setTerms(Second, 3, 5000, 5000, jetdate::today() - 130, jetdate::today() - 40);
    QString offered;
    whenModal<TFixDepMatureDlgFm>([&](TFixDepMatureDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        offered = dialog->edAmount->text() + QLatin1Char('|') + dialog->edInterest->text();
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_FixedDepositMature, Second, 0, 0), 2);
    EXPECT_EQ(offered, QStringLiteral("5000.00|0.00"));
}

TEST_F(FixedDepositDlgTest, AMaturityRolledOverStartsTheNextTermAndOneWithoutFinishesTheDeposit)
{
    // Read before the dialog runs, because the roll-over rewrites the dates; the new term has to
    // begin on this day.
    const TDateTime oldEnd = deposit(Fixed)->EndDate;
    QString offered;
    EXPECT_EQ(enter(TTT_FixedDepositMature, Fixed, [&](QWidget *d) {
                  offered = text(d, "edAmount") + QLatin1Char('|') + text(d, "edInterest");
                  child<QCheckBox>(d, "RzCbContinue")->setChecked(true);
              }),
              1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_EQ(offered, QStringLiteral("10000.00|225.00"));
    std::unique_ptr<TFixedDepositAcct> renewed = deposit(Fixed);
    EXPECT_EQ(jetdate::formatDate(renewed->BeginDate), jetdate::formatDate(oldEnd));
    EXPECT_FALSE(renewed->GetFinished());

    EXPECT_EQ(enter(TTT_FixedDepositMature, Second, [](QWidget *d) { setKey(d, "selCashInAcct", BankAcct); }), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_TRUE(deposit(Second)->GetFinished());
    EXPECT_EQ(lineAmounts(lastTransId(), BankAcct), QStringLiteral("50000000,1000000"));
}

// One row of the table below. The list is set first and the edits follow in their order, so an
// edit overrides whatever choosing the account proposed.
struct RefusalCase
{
    // Becomes the end of the test's name, so it must be unique and consist of letters, digits or
    // underscores.
    const char *name;
    int kind;
    const char *moneyList; // the money account drop-down's name, or ""
    // The key to choose in that list. It need not be a money account: WithdrawNoDeposit puts 0
    // into selFixedAcct to clear the deposit.
    int money;
    std::vector<std::pair<const char *, const char *>> edits;
    const char *message; // "" when the entry is saved
};

class FixedDepositRefusalTest : public FixedDepositDlgTest, public ::testing::WithParamInterface<RefusalCase>
{
};

// Runs one table row against the deposit Fixed. A row with a message must end in 2 with that text
// in a warning box and the book unchanged; a row without one must be saved with no box at all.
TEST_P(FixedDepositRefusalTest, RefusesWithItsMessageOrSaves)
{
    const RefusalCase c = GetParam();
    const QString before = bookState();
    const int result = enter(c.kind, Fixed, [&](QWidget *d) {
        if (*c.moneyList)
            setKey(d, c.moneyList, c.money);
        for (const auto &[name, value] : c.edits)
            setText(d, name, QString::fromUtf8(value));
    });
    if (!*c.message) {
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
        return;
    }
    EXPECT_EQ(result, 2);
    // Fatal, since front() on an empty list is undefined. The first box is the one compared, so a
    // later one can't stand in for the refusal.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().text, QString::fromUtf8(c.message));
    EXPECT_EQ(boxes.front().flags, MB_ICONWARNING);
    EXPECT_EQ(bookState(), before);
}

// Each withdrawal or maturity row spoils a proposal that would otherwise save, so edits not named
// keep 10000, 225 and 10225. That is why WithdrawNothing has to zero both amounts, while
// WithdrawInterestOnly zeroes the principal and is saved with interest 225. The texts are compared
// exactly: the withdrawal's empty-interest message ends in a full stop, the maturity's does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedDepositRefusalTest,
    ::testing::Values(
        RefusalCase{"DepositFromDollars", TTT_LZCashDeposit, "SelCAcct", DollarAcct, {{"edAmount", "10"}}, "账户的币种不一样，不能保存"},
        RefusalCase{"DepositEmpty", TTT_LZCashDeposit, "SelCAcct", BankAcct, {{"edAmount", ""}}, "请输入金额"},
        RefusalCase{"DepositZero", TTT_LZCashDeposit, "SelCAcct", BankAcct, {{"edAmount", "0"}}, "金额不能为零和负数"},
        RefusalCase{"DepositFromForeignExchange", TTT_LZCashDeposit, "SelCAcct", ExchangeAcct, {{"edAmount", "10"}}, ""},
        RefusalCase{"WithdrawNothing", TTT_Cashwithdraw, "selCashInAcct", BankAcct, {{"edAmount", "0"}, {"EdInterest", "0"}}, "本金和利息不能同时为零"},
        RefusalCase{"WithdrawNegative", TTT_Cashwithdraw, "selCashInAcct", BankAcct, {{"edAmount", "-1"}}, "本金不能为负数"},
        RefusalCase{"WithdrawNegativeInterest", TTT_Cashwithdraw, "selCashInAcct", BankAcct, {{"EdInterest", "-1"}}, "利息不能为负数"},
        RefusalCase{"WithdrawNegativeSum", TTT_Cashwithdraw, "selCashInAcct", BankAcct, {{"edSum", "-1"}}, "到期金额不能为负数"},
        RefusalCase{"WithdrawIntoDollars", TTT_Cashwithdraw, "selCashInAcct", DollarAcct, {}, "账户的币种不一样，不能保存"},
        RefusalCase{"WithdrawNoDeposit", TTT_Cashwithdraw, "selFixedAcct", 0, {}, "请选择一个定期账户"},
        RefusalCase{"WithdrawInterestOnly", TTT_Cashwithdraw, "selCashInAcct", BankAcct, {{"edAmount", "0"}}, ""},
        RefusalCase{"WithdrawEmptyPrincipal", TTT_Cashwithdraw, "selCashInAcct", BankAcct, {{"edAmount", ""}}, "请输入本金。"},
        RefusalCase{"WithdrawBlankInterest", TTT_Cashwithdraw, "selCashInAcct", BankAcct, {{"EdInterest", "  "}}, "请输入利息。"},
        RefusalCase{"WithdrawEmptySum", TTT_Cashwithdraw, "selCashInAcct", BankAcct, {{"edSum", ""}}, "请输入到期金额。"},
        RefusalCase{"WithdrawTextPrincipal", TTT_Cashwithdraw, "selCashInAcct", BankAcct, {{"edAmount", "abc"}}, "本金必须是数字，请重新输入。"},
        RefusalCase{"WithdrawInfiniteInterest", TTT_Cashwithdraw, "selCashInAcct", BankAcct, {{"EdInterest", "inf"}}, "利息必须是数字，请重新输入。"},
        RefusalCase{"WithdrawMisgroupedPrincipal", TTT_Cashwithdraw, "selCashInAcct", BankAcct, {{"edAmount", "12,34.5"}},
                    "本金必须是数字，请重新输入。"},
        RefusalCase{"WithdrawHugePrincipal", TTT_Cashwithdraw, "selCashInAcct", BankAcct, {{"edAmount", "12345678901234567890"}},
                    "本金超出了允许的范围（绝对值不能超过 999,999,999,999.99）。"},
        RefusalCase{"WithdrawNoDay", TTT_Cashwithdraw, "selCashInAcct", BankAcct, {{"edTransDate", "2024-02-30"}},
                    "日期“2024-02-30”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。"},
        RefusalCase{"MatureNoPrincipal", TTT_FixedDepositMature, "selCashInAcct", BankAcct, {{"edAmount", ""}}, "请输入到期本金"},
        RefusalCase{"MatureZero", TTT_FixedDepositMature, "selCashInAcct", BankAcct, {{"edAmount", "0"}}, "到期本金不能为零和负数"},
        RefusalCase{"MatureNoInterest", TTT_FixedDepositMature, "selCashInAcct", BankAcct, {{"edInterest", ""}}, "请输入利息"},
        RefusalCase{"MatureNegativeInterest", TTT_FixedDepositMature, "selCashInAcct", BankAcct, {{"edInterest", "-0.01"}}, "利息不能为负数"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace fixed_deposit_dlg_test
