// The transfer and the currency conversion: the currency a transfer moves, the refusals of both
// dialogs, the rate offered from the known exchange rates and the received amount computed from
// the paid one.
#include "EntryFixture.h"

#include "CashXferDlg.h"
#include "CurrChgXferDlg.h"
#include "RegisterDialogs.h"

#include "FillDropDown.h"
#include "PriceMemory.h"
#include "TransType.h"
#include "Transfer.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QTest>
#include <QLabel>

#include <gtest/gtest.h>

namespace xfer_dlg_test {

using namespace entrytest;

namespace {

// The dialogs are modal, so each test first hands whenModal a function that fills in and closes
// the dialog, then calls NewTransaction or EditTransaction, which returns when the dialog has
// closed: 1 after a save, 2 after a cancel. Results are carried out of the function in local
// variables and checked afterwards, together with the message boxes and the lines stored in the
// book. Line amounts are compared in ten-thousandths, so 250.5 reads as 2505000. Refusal tests
// compare the state of the book before and after.
constexpr int SecondExchange = 5; // another foreign-exchange account

// Adds a second foreign-exchange account to the base fixture's book and keeps a known dollar rate
// alive for as long as each test runs.
class XferDlgTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        if (HasFatalFailure())
            return;
        // The id is that of SecondExchange above; the two have to stay the same.
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (5, '外汇二', 12, 1)"));
        // The account was written behind the program's back, so the dictionary tables are built
        // again before a dialog lists accounts from them.
        RebuildDicTables();
        RegisterRegisterDialogs();
        m_rate = std::make_unique<TKnownDollarRate>();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the rate goes while the base fixture is still in
        // place.
        m_rate.reset();
        EntryTest::TearDown();
    }

private:
    std::unique_ptr<TKnownDollarRate> m_rate;
};

TEST_F(XferDlgTest, ATransferBetweenYuanAccountsMovesYuan)
{
    // Starts with the value the test doesn't want, so the check fails if the dialog's function
    // never ran.
    bool enabled = true;
    int currency = 0;
    whenModal<TCashXferDlgFm>([&](TCashXferDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "selAcctOut", BankAcct);
        setKey(dialog, "selAcctIn", CashAcct);
        // Setting a key in code is followed by the close-up handler called by hand, as it would be
        // when a user closes the list; the currency is read only after it.
        dialog->selAcctIn->OnCloseUp(dialog->selAcctIn);
        enabled = dialog->SelCurrType->isEnabled();
        currency = dialog->SelCurrType->Key();
        setText(dialog, "edAmount", QStringLiteral("250.5"));
        shot(dialog, QStringLiteral("CashXferDlg"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_CashXfer, 0, 0, 0), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    EXPECT_FALSE(enabled);
    EXPECT_EQ(currency, RMB);
    const int id = lastTransId();
    // The paying side is stored negative and the receiving side positive: 250.5 × 10000.
    EXPECT_EQ(lineAmounts(id, BankAcct), QStringLiteral("-2505000"));
    EXPECT_EQ(lineAmounts(id, CashAcct), QStringLiteral("2505000"));
    EXPECT_DOUBLE_EQ(cached(CashAcct, RMB), 250.5);

    QString amount;
    // Opens the stored transfer again to see that accounts and amount come back from the book, the
    // amount now with two decimals, and leaves by cancel.
    whenModal<TCashXferDlgFm>([&](TCashXferDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->selAcctOut->Key(), BankAcct);
        EXPECT_EQ(dialog->selAcctIn->Key(), CashAcct);
        amount = dialog->edAmount->text();
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(id, 0), 2);
    EXPECT_EQ(amount, QStringLiteral("250.50"));
}

struct XferCase
{
    const char *name;
    int out;
    int in;
    int currency; // 0: leave as it is, -1: empty
    // An empty message means that the transfer is expected to be saved.
    const char *message;
};

class XferRefusalTest : public XferDlgTest, public ::testing::WithParamInterface<XferCase>
{
};

TEST_P(XferRefusalTest, RefusesOrSaves)
{
    const XferCase c = GetParam();
    const QString before = bookState();
    whenModal<TCashXferDlgFm>([&](TCashXferDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "selAcctOut", c.out);
        setKey(dialog, "selAcctIn", c.in);
        dialog->selAcctOutCloseUp();
        // A 0 skips the choice and leaves what the dialog set itself; -1 becomes key 0 through
        // qMax, which empties the box.
        if (c.currency)
            setKey(dialog, "SelCurrType", qMax(0, c.currency));
        setText(dialog, "edAmount", QStringLiteral("10"));
        click(dialog, "btnSaveExit");
        // A refused save leaves the dialog open, and NewTransaction would not return until it is
        // closed. After a successful save it is gone and must not be clicked again.
        if (dialog->isVisible())
            click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_CashXfer, 0, 0, 0);
    if (*c.message) {
        EXPECT_EQ(lastBox(), QString::fromUtf8(c.message));
        EXPECT_EQ(bookState(), before);
    } else {
        EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
        EXPECT_EQ(lineAmounts(lastTransId(), c.in), QStringLiteral("100000"));
    }
}

// Between two exchange accounts the currency has to be chosen, while yuan to dollars is refused
// whatever is chosen. Having no account at all is refused, but a receiving account alone is enough
// to save.
INSTANTIATE_TEST_SUITE_P(
    Cases, XferRefusalTest,
    ::testing::Values(XferCase{"ExchangeUnchosen", ExchangeAcct, SecondExchange, -1, "请选择转账货币"},
                      XferCase{"ExchangeChosen", ExchangeAcct, SecondExchange, USD, ""},
                      XferCase{"YuanToDollar", CashAcct, DollarAcct, 0, "转出转入账户货币不相同，不能转账"},
                      XferCase{"NoAccount", 0, 0, RMB, "请选择转入转出账户"},
                      XferCase{"OnlyReceiving", 0, CashAcct, 0, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(XferDlgTest, FromARegisterBothSidesStartOnThatAccount)
{
    bool enabled = true;
    whenModal<TCashXferDlgFm>([&](TCashXferDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        // The register's account is offered on both sides, so saving without changing one of them
        // has to be refused.
        EXPECT_EQ(dialog->selAcctOut->Key(), ExchangeAcct);
        EXPECT_EQ(dialog->selAcctIn->Key(), ExchangeAcct);
        enabled = dialog->SelCurrType->isEnabled();
        setKey(dialog, "SelCurrType", USD);
        setText(dialog, "edAmount", QStringLiteral("10"));
        click(dialog, "btnSaveExit");
        // The refusal leaves the dialog open; this click ends it and gives the return value 2
        // checked below.
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_CashXfer, ExchangeAcct, 0, 0), 2);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(lastBox(), QStringLiteral("转出转入账户不能相同"));
}

TEST_F(XferDlgTest, AConversionOffersTheRateAndComputesTheReceivedAmount)
{
    QString rate, received, outCaption, inCaption;
    whenModal<TCurrChgXferDlgFm>([&](TCurrChgXferDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "selAcctOut", CashAcct);
        setKey(dialog, "selAcctIn", DollarAcct);
        dialog->selAcctIn->OnCloseUp(dialog->selAcctIn);
        rate = dialog->Rate->edRate->text();
        outCaption = dialog->LbOutCurr->text();
        inCaption = dialog->LbInCurr->text();
        setText(dialog, "edAmountOut", QStringLiteral("1000"));
        // The received amount is worked out when the paid field loses the focus, so typing alone
        // would not fill it.
        leave(dialog->edAmountOut);
        received = dialog->edAmountIn->text();
        shot(dialog, QStringLiteral("CurrChgXferDlg"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_CurrChgXfer, 0, 0, 0), 1);
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
    // One yuan in dollars, to four places.
    EXPECT_EQ(rate, QStringLiteral("0.1282"));
    // Worked out from the rate as shown: 1000 × 0.1282 = 128.20. The unrounded 1 / 7.8 would give
    // 128.205 and so 128.21.
    EXPECT_EQ(received, QStringLiteral("128.20"));
    EXPECT_EQ(outCaption, QStringLiteral("转出") + GetCurrencyName(RMB).trimmed());
    EXPECT_EQ(inCaption, QStringLiteral("转入") + GetCurrencyName(USD).trimmed());
    const int id = lastTransId();
    EXPECT_EQ(lineAmounts(id, CashAcct), QStringLiteral("-10000000"));
    EXPECT_EQ(lineAmounts(id, DollarAcct), QStringLiteral("1282000"));
}

// A disk that refuses the book's write: a transfer and a conversion say why and keep what was typed.
TEST_F(XferDlgTest, ARefusedDiskSaysWhyForEveryKind)
{
    // Each entry names a kind of transaction and fills its dialog with values that would otherwise
    // be saved, so the refused write is the only thing that can stop it.
    expectEveryRefusedSaveSaysWhy({
        {"Transfer", TTT_CashXfer, 0,
         [](TTransDlgFm *d) {
             // The helper passes the common base type; the cast holds because the kind in the same
             // entry decides which dialog is opened.
             auto *dialog = static_cast<TCashXferDlgFm *>(d);
             setKey(dialog, "selAcctOut", BankAcct);
             setKey(dialog, "selAcctIn", CashAcct);
             dialog->selAcctIn->OnCloseUp(dialog->selAcctIn);
             setText(dialog, "edAmount", QStringLiteral("250.5"));
         }},
        {"Conversion", TTT_CurrChgXfer, 0,
         [](TTransDlgFm *d) {
             auto *dialog = static_cast<TCurrChgXferDlgFm *>(d);
             setKey(dialog, "selAcctOut", CashAcct);
             setKey(dialog, "selAcctIn", DollarAcct);
             dialog->selAcctIn->OnCloseUp(dialog->selAcctIn);
             setText(dialog, "edAmountOut", QStringLiteral("1000"));
             // Lets the dialog compute the received amount, without which the save would be
             // refused for an empty field before it reached the disk.
             leave(dialog->edAmountOut);
         }},
    });
}

TEST_F(XferDlgTest, AConversionWithAnInvertedRateReopensInverted)
{
    whenModal<TCurrChgXferDlgFm>([&](TCurrChgXferDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "selAcctOut", CashAcct);
        setKey(dialog, "selAcctIn", DollarAcct);
        dialog->CurrencyLabels();
        // A click on the currency label turns the rate round, from dollars per yuan to yuan per
        // dollar: 0.1282 becomes 7.8000.
        dialog->LbCurr1Click();
        EXPECT_EQ(dialog->Rate->edRate->text(), QStringLiteral("7.8000"));
        setText(dialog, "edAmountOut", QStringLiteral("780"));
        leave(dialog->edAmountOut);
        // With the rate inverted the paid amount is divided: 780 / 7.8 = 100.
        EXPECT_EQ(dialog->edAmountIn->text(), QStringLiteral("100.00"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_CurrChgXfer, 0, 0, 0), 1);
    const int id = lastTransId();
    // The minus sign is how the book remembers that the rate was entered inverted; the edit below
    // depends on it to show 7.8000 per dollar again.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select Price from TBTransaction where ID=%1").arg(id), QStringLiteral("Price")).toDouble(), -7.8);
    QString label, rate;
    whenModal<TCurrChgXferDlgFm>([&](TCurrChgXferDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        label = dialog->Rate->LbCurr1->text();
        rate = dialog->Rate->edRate->text();
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(id, 0), 2);
    EXPECT_EQ(label, QStringLiteral("每1") + GetCurrencyName(USD).trimmed() + QStringLiteral("兑换"));
    EXPECT_EQ(rate, QStringLiteral("7.8000"));
}

TEST_F(XferDlgTest, AConversionBetweenOneCurrencyIsRefused)
{
    const QString before = bookState();
    whenModal<TCurrChgXferDlgFm>([&](TCurrChgXferDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "selAcctOut", CashAcct);
        setKey(dialog, "selAcctIn", BankAcct);
        dialog->CurrencyLabels();
        // Both amounts are typed in, so that the equal currencies are the only thing left to
        // object to.
        setText(dialog, "edAmountOut", QStringLiteral("10"));
        setText(dialog, "edAmountIn", QStringLiteral("10"));
        click(dialog, "btnSaveExit");
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_CurrChgXfer, 0, 0, 0), 2);
    EXPECT_EQ(lastBox(), QStringLiteral("转入转出货币不能相同，请使用转账功能"));
    EXPECT_EQ(bookState(), before);
}

// An account deleted from the book behind the dialog (still in its lists) is refused at save with a
// message that says so; nothing is stored and the balance cache gets no line of it.
TEST_F(XferDlgTest, ATransferToAnAccountNoLongerInTheBookIsRefused)
{
    native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (6, '已删账户', 2, 1)"));
    // Done while the account still exists, so that the dialog's lists will contain it.
    RebuildDicTables();
    const int before = count(QStringLiteral("from TBTransaction"));
    QString refusal;
    bool listed = false, open = false;
    whenModal<TCashXferDlgFm>([&](TCashXferDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        listed = dialog->selAcctIn->Items()->IndexOfObject(6) >= 0;
        // The account is deleted once the dialog is open and the tables are not built again, so
        // the list still offers an account the book no longer has.
        native(QStringLiteral("DELETE FROM TBStdAcct WHERE ID=6"));
        setKey(dialog, "selAcctOut", BankAcct);
        setKey(dialog, "selAcctIn", 6);
        dialog->selAcctIn->OnCloseUp(dialog->selAcctIn);
        setText(dialog, "edAmount", QStringLiteral("100"));
        click(dialog, "btnSaveExit");
        // Message and visibility are read before the cancel, which would close the dialog and make
        // it look as if the save had closed it.
        refusal = lastBox();
        open = dialog->isVisible();
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_CashXfer, 0, 0, 0), 2);
    EXPECT_TRUE(listed);
    EXPECT_EQ(refusal, QStringLiteral("所选账户不在账本中，请重新选择"));
    EXPECT_TRUE(open);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), before);
    EXPECT_DOUBLE_EQ(cached(6, RMB), 0);
}

} // namespace

namespace {

// A value typed into one field of a dialog, and the refusal it gets.
struct BadEntry
{
    // The object name of the field. It serves twice: to find the edit to type into, and to check
    // which widget has the focus after the refusal.
    const char *field;
    const char *typed;
    QString message;
};

// In this message %1 is the text as typed; in the three after it %1 is the name of the field.
const QString NotADay = QStringLiteral("日期“%1”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。");
const QString NoNumber = QStringLiteral("%1必须是数字，请重新输入。");
const QString OutOfRange = QStringLiteral("%1超出了允许的范围（绝对值不能超过 999,999,999,999.99）。");
const QString BelowTheCent = QStringLiteral("%1只能精确到分（最多两位小数），请重新输入。");

// Money below the cent in a field named Name (an amount, never a rate).
QList<BadEntry> belowTheCent(const char *Field, const QString &Name)
{
    // One value would round to zero and the other lies between two cents; both are refused, not
    // rounded.
    return {{Field, "0.001", BelowTheCent.arg(Name)}, {Field, "20.005", BelowTheCent.arg(Name)}};
}

// The values a user may type that are no amount or no day, with the messages of a field named Name.
QList<BadEntry> badAmounts(const char *Field, const QString &Name, const QString &Empty, const QString &NotPositive)
{
    // Blanks count as empty. 1e309 is beyond what a double can hold and gets the same message as
    // letters, as do NaN and inf. Twenty digits are a proper number, so they get the range message
    // instead. Name goes into the number and range messages, while the other two are passed in
    // complete.
    return {{Field, "", Empty},
            {Field, "   ", Empty},
            {Field, "abc", NoNumber.arg(Name)},
            {Field, "1e309", NoNumber.arg(Name)},
            {Field, "NaN", NoNumber.arg(Name)},
            {Field, "inf", NoNumber.arg(Name)},
            {Field, "-5", NotPositive},
            {Field, "12345678901234567890", OutOfRange.arg(Name)}};
}

QList<BadEntry> badDays()
{
    // 2024 is a leap year, so 30 February is just one day past the last valid one. Each message
    // quotes the text that was typed.
    return {{"edTransDate", "2024-02-30", NotADay.arg(QStringLiteral("2024-02-30"))},
            {"edTransDate", "0000-00-00", NotADay.arg(QStringLiteral("0000-00-00"))},
            {"edTransDate", "abc", NotADay.arg(QStringLiteral("abc"))}};
}

} // namespace

// A transfer, new or edited: every bad amount and day is refused with the field's name, the focus on
// it, the dialog open, and the book as it was.
TEST_F(XferDlgTest, BadAmountsAndDaysOfATransferAreRefusedByName)
{
    // Stores a sound transfer of 10 first: it is the one the editing round opens, and its lines
    // are checked at the end to be unchanged.
    whenModal<TCashXferDlgFm>([&](TCashXferDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "selAcctOut", BankAcct);
        setKey(dialog, "selAcctIn", CashAcct);
        dialog->selAcctOutCloseUp();
        setText(dialog, "edAmount", QStringLiteral("10"));
        click(dialog, "btnSaveExit");
    });
    ASSERT_EQ(TTransDlgFm::NewTransaction(TTT_CashXfer, 0, 0, 0), 1);
    const int stored = lastTransId();

    const QList<BadEntry> cases = badAmounts("edAmount", QStringLiteral("转账金额"), QStringLiteral("请输入转账金额"),
                                             QStringLiteral("转账金额不能为零和负数"))
                                  + belowTheCent("edAmount", QStringLiteral("转账金额")) + badDays();
    // Taken after the sound transfer is stored, so every refused attempt is measured against a
    // book that contains it.
    const QString before = bookState();
    for (const bool editing : {false, true})
        for (const BadEntry &c : cases) {
            // Without this the message of the round before could pass for one that never appeared.
            boxes.clear();
            bool open = false;
            QString focus;
            whenModal<TCashXferDlgFm>([&](TCashXferDlgFm *dialog) {
                ASSERT_NE(dialog, nullptr);
                setKey(dialog, "selAcctOut", BankAcct);
                setKey(dialog, "selAcctIn", CashAcct);
                dialog->selAcctOutCloseUp();
                // A good amount goes in first and the bad value after it, so exactly one field is
                // wrong in each round. The 20 also differs from the stored 10, so an edit saved by
                // mistake would show.
                setText(dialog, "edAmount", QStringLiteral("20"));
                setText(dialog, c.field, QString::fromLatin1(c.typed));
                click(dialog, "btnSaveExit");
                open = dialog->isVisible();
                // Asked before the cancel, while the dialog is still open and keeps the focus the
                // refusal gave it.
                if (QWidget *f = dialog->focusWidget())
                    focus = f->objectName();
                click(dialog, "btnCancel");
            });
            if (editing)
                TTransDlgFm::EditTransaction(stored, 0);
            else
                TTransDlgFm::NewTransaction(TTT_CashXfer, 0, 0, 0);
            // Names the round in every failure message, since all of them run inside one test.
            const std::string at = std::string(editing ? "edit " : "new ") + c.field + " '" + c.typed + "'";
            EXPECT_TRUE(open) << at;
            EXPECT_EQ(lastBox(), c.message) << at;
            EXPECT_EQ(focus, QLatin1String(c.field)) << at;
            EXPECT_EQ(bookState(), before) << at;
        }
    EXPECT_EQ(lineAmounts(stored, BankAcct), QStringLiteral("-100000"));
    EXPECT_EQ(lineAmounts(stored, CashAcct), QStringLiteral("100000"));
}

// The conversion's rate and both amounts, new or edited, read the same way.
TEST_F(XferDlgTest, BadRatesAmountsAndDaysOfAConversionAreRefusedByName)
{
    // The sound conversion for the editing rounds, 780 yuan to 100 dollars, with both amounts
    // typed and none computed.
    whenModal<TCurrChgXferDlgFm>([&](TCurrChgXferDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "selAcctOut", CashAcct);
        setKey(dialog, "selAcctIn", DollarAcct);
        dialog->CurrencyLabels();
        setText(dialog, "edAmountOut", QStringLiteral("780"));
        setText(dialog, "edAmountIn", QStringLiteral("100"));
        click(dialog, "btnSaveExit");
    });
    ASSERT_EQ(TTransDlgFm::NewTransaction(TTT_CurrChgXfer, 0, 0, 0), 1);
    const int stored = lastTransId();

    // The amount fields are called by their captions, which contain the currency's name, so the
    // expected names are put together the same way as the captions.
    const QString paid = QStringLiteral("转出") + GetCurrencyName(RMB).trimmed();
    const QString received = QStringLiteral("转入") + GetCurrencyName(USD).trimmed();
    // The rate gets no below-the-cent cases, because it is shown with four decimals.
    const QList<BadEntry> cases =
        badAmounts("edRate", QStringLiteral("兑换牌价"), QStringLiteral("请输入兑换牌价"), QStringLiteral("兑换牌价不能为零和负数"))
        + badAmounts("edAmountOut", paid, QStringLiteral("请输入卖出金额"), QStringLiteral("卖出金额不能为零和负数"))
        + badAmounts("edAmountIn", received, QStringLiteral("请输入买入金额"), QStringLiteral("买入金额不能为零和负数"))
        + belowTheCent("edAmountOut", paid) + belowTheCent("edAmountIn", received) + badDays();
    const QString before = bookState();
    for (const bool editing : {false, true})
        for (const BadEntry &c : cases) {
            boxes.clear();
            bool open = false;
            QString focus;
            whenModal<TCurrChgXferDlgFm>([&](TCurrChgXferDlgFm *dialog) {
                ASSERT_NE(dialog, nullptr);
                setKey(dialog, "selAcctOut", CashAcct);
                setKey(dialog, "selAcctIn", DollarAcct);
                dialog->CurrencyLabels();
                // All fields are made good before one is spoilt. The bad value goes in last, so it
                // replaces the good one in its own field.
                setText(dialog, "edAmountOut", QStringLiteral("1000"));
                setText(dialog, "edAmountIn", QStringLiteral("128"));
                setText(dialog, c.field, QString::fromLatin1(c.typed));
                click(dialog, "btnSaveExit");
                open = dialog->isVisible();
                if (QWidget *f = dialog->focusWidget())
                    focus = f->objectName();
                click(dialog, "btnCancel");
            });
            if (editing)
                TTransDlgFm::EditTransaction(stored, 0);
            else
                TTransDlgFm::NewTransaction(TTT_CurrChgXfer, 0, 0, 0);
            const std::string at = std::string(editing ? "edit " : "new ") + c.field + " '" + c.typed + "'";
            EXPECT_TRUE(open) << at;
            EXPECT_EQ(lastBox(), c.message) << at;
            EXPECT_EQ(focus, QLatin1String(c.field)) << at;
            EXPECT_EQ(bookState(), before) << at;
        }
    // The first conversion still stands as stored: 780 out and 100 in.
    EXPECT_EQ(lineAmounts(stored, CashAcct), QStringLiteral("-7800000"));
    EXPECT_EQ(lineAmounts(stored, DollarAcct), QStringLiteral("1000000"));
}

// Twenty digits pasted over a transfer's amount: the paste is refused whole, the amount keeps what
// was there, and what is saved is that amount, never the paste cut to the edit's twelve places.
TEST_F(XferDlgTest, AnOverLongAmountPastedIsRefusedNotCut)
{
    QString shown;
    whenModal<TCashXferDlgFm>([&](TCashXferDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "selAcctOut", BankAcct);
        setKey(dialog, "selAcctIn", CashAcct);
        dialog->selAcctOutCloseUp();
        setText(dialog, "edAmount", QStringLiteral("35.5"));
        // With everything selected a paste that was accepted would replace the 35.5 completely, so
        // finding it still there shows that nothing was taken in.
        dialog->edAmount->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("12345678901234567890"));
        QTest::keyClick(dialog->edAmount, Qt::Key_V, Qt::ControlModifier);
        // Read before the save, to see the field as the paste left it; the check on the stored
        // line then shows that the same amount was saved.
        shown = dialog->edAmount->text();
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_CashXfer, 0, 0, 0), 1);
    EXPECT_EQ(shown, QStringLiteral("35.5"));
    EXPECT_EQ(lineAmounts(lastTransId(), CashAcct), QStringLiteral("355000"));
}
} // namespace xfer_dlg_test
