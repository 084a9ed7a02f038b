// Edits of stored transactions, in the register's grid and through the dialogs a register opens
// (amount, direction, category, the other kind): every edit leaves one line that pays and one that
// receives, never two lines of one sign, and the balance cache follows the book. An amount the book
// could not hold (a saturated figure) is not stored at all.
#include "CashRegisterFixture.h"
#include "RegisterDialogs.h"

#include "CashXferDlg.h"
#include "CurrChgXferDlg.h"
#include "IncExpDlg.h"

#include "IncExp.h"
#include "TransType.h"
#include "Transfer.h"

#include <gtest/gtest.h>

#include <limits>

namespace edited_lines_test {

using namespace registertest;
using registers::TCashRegisterFm;

namespace {

class EditedLinesTest : public CashRegisterTest
{
protected:
    void SetUp() override
    {
        CashRegisterTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterRegisterDialogs();
    }

    // The lines of a transaction as "account:amount" (ten-thousandths), in line order.
    QString lines(int TransId)
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT AcctID || ':' || CAST(ROUND(Amount*10000) AS INTEGER) FROM TBStatement "
                                                "WHERE TransId=%1 ORDER BY ID")
                                     .arg(TransId))
            .trimmed()
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    // One line pays and one receives: the first two lines are of opposite signs.
    bool opposite(int TransId)
    {
        const QStringList parts = lines(TransId).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() < 2)
            return false;
        const qint64 a = parts[0].section(QLatin1Char(':'), 1).toLongLong();
        const qint64 b = parts[1].section(QLatin1Char(':'), 1).toLongLong();
        return (a < 0 && b > 0) || (a > 0 && b < 0);
    }
    // Posts the current row of the grid as an edit (the question answered yes).
    void post()
    {
        answers = {IDYES};
        ASSERT_TRUE(cash->Rows.Post()) << lastBox().toStdString();
    }
};

// One stored expense edited again and again in the grid: the amount, a negative amount, the other
// direction, an income category, a tiny amount. Each post keeps the two lines opposite and equal.
TEST_F(EditedLinesTest, GridEditsKeepTheTwoLinesOpposite)
{
    const int id = addTrans(CashAcct, -50, day(2026, 12, 1));
    openCash();
    ASSERT_TRUE(cash->Rows.MoveTo(0));
    struct Step
    {
        const char *what;
        const char *field; // nullptr: the category changes
        const char *typed;
        const char *lines;
    } steps[] = {
        {"amount", "Exp", "80", "1:-800000 -1:800000"},
        {"negative outflow", "Exp", "-30", "1:300000 -1:-300000"},
        {"negative inflow", "Inc", "-1234.5", "1:-12345000 -1:12345000"},
        {"income category", nullptr, "", "1:-12345000 -1:12345000"},
        {"inflow", "Inc", "0.01", "1:100 -1:-100"},
    };
    for (const Step &s : steps) {
        ASSERT_TRUE(cash->Rows.MoveTo(0)) << s.what;
        if (s.field)
            cash->Rows.SetText(QLatin1String(s.field), QString::fromUtf8(s.typed));
        else
            cash->ChooseCategory(Windfall);
        post();
        EXPECT_EQ(lines(id), QLatin1String(s.lines)) << s.what;
        EXPECT_TRUE(opposite(id)) << s.what;
    }
    EXPECT_DOUBLE_EQ(cached(CashAcct, RMB), 0.01);
}

// A transfer edited from either side through the dialog the register opens: the paying account keeps
// the negative line and the receiving one the positive line, whatever side opened it.
TEST_F(EditedLinesTest, ATransferEditedFromEitherSideKeepsItsDirection)
{
    TCashXfer x;
    x.SetFromAcct(BankAcct);
    x.SetToAcct(CashAcct);
    x.SetObject(RMB);
    x.SetAmount(Currency::fromUnits(100));
    x.SetTransDate(day(2026, 12, 1));
    ASSERT_TRUE(x.Save());
    for (const auto &[side, amount, expected] : {std::tuple{CashAcct, "250", "2:-2500000 1:2500000"},
                                                 std::tuple{BankAcct, "75.5", "2:-755000 1:755000"}}) {
        QString shown;
        whenModal<TCashXferDlgFm>([&](TCashXferDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            shown = QString::number(dialog->selAcctOut->Key()) + QLatin1Char('>') + QString::number(dialog->selAcctIn->Key());
            setText(dialog, "edAmount", QString::fromLatin1(amount));
            click(dialog, "btnSaveExit");
        });
        EXPECT_EQ(TTransDlgFm::EditAcctTransaction(x.ID, TTT_CashXfer, side, 0), 1) << lastBox().toStdString();
        EXPECT_EQ(shown, QStringLiteral("2>1")) << side;
        EXPECT_EQ(lines(x.ID), QLatin1String(expected)) << side;
        EXPECT_TRUE(opposite(x.ID)) << side;
    }
    EXPECT_DOUBLE_EQ(cached(CashAcct, RMB), 75.5);
    EXPECT_DOUBLE_EQ(cached(BankAcct, RMB), -75.5);
}

// A conversion edited from the receiving account: the paid side stays negative, the received side
// positive.
TEST_F(EditedLinesTest, AConversionEditedFromTheReceivingSideKeepsItsDirection)
{
    TCurrChgXfer x;
    x.SetFromAcct(CashAcct);
    x.SetToAcct(DollarAcct);
    x.SetOutAmount(Currency::fromUnits(780));
    x.InAmount = Currency::fromUnits(100);
    x.Price = 7.8;
    x.SetTransDate(day(2026, 12, 1));
    ASSERT_TRUE(x.Save());
    whenModal<TCurrChgXferDlgFm>([&](TCurrChgXferDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->selAcctOut->Key(), CashAcct);
        EXPECT_EQ(dialog->selAcctIn->Key(), DollarAcct);
        setText(dialog, "edAmountIn", QStringLiteral("120"));
        click(dialog, "btnSaveExit");
    });
    EXPECT_EQ(TTransDlgFm::EditAcctTransaction(x.ID, TTT_CurrChgXfer, DollarAcct, 0), 1) << lastBox().toStdString();
    EXPECT_EQ(lines(x.ID), QStringLiteral("1:-7800000 3:1200000"));
}

// The register's "活动类型改为": an expense re-entered as a transfer, then back as an expense. The
// lines follow the kind each time; none of the old lines stays behind.
TEST_F(EditedLinesTest, AKindChangeReentersTheLinesOfTheNewKind)
{
    const int id = addTrans(CashAcct, -40, day(2026, 12, 1));
    openCash();
    cash->Rows.Cancel();
    ASSERT_TRUE(cash->Rows.MoveTo(0));
    whenModal<TCashXferDlgFm>([&](TCashXferDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->edAmount->text(), QStringLiteral("40.00"));
        setKey(dialog, "selAcctIn", BankAcct);
        dialog->selAcctOutCloseUp();
        click(dialog, "btnSaveExit");
    });
    cash->ChangeRowKind(TTT_CashXfer);
    EXPECT_EQ(kindOf(id), TTT_CashXfer) << lastBox().toStdString();
    EXPECT_EQ(lines(id), QStringLiteral("1:-400000 2:400000"));

    whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        setKey(dialog, "SelCategory", Meals);
        setText(dialog, "edAmount", QStringLiteral("40"));
        click(dialog, "btnSaveExit");
    });
    ASSERT_TRUE(cash->Rows.MoveTo(0));
    cash->ChangeRowKind(TTT_Exp);
    EXPECT_EQ(kindOf(id), TTT_Exp) << lastBox().toStdString();
    EXPECT_EQ(lines(id), QStringLiteral("1:-400000 -1:400000"));
    EXPECT_TRUE(opposite(id));
    EXPECT_DOUBLE_EQ(cached(CashAcct, RMB), -40);
    EXPECT_DOUBLE_EQ(cached(BankAcct, RMB), 0);
}

// A figure no entry lets through (one that saturated the money type) reaching a save: nothing is
// stored, the stored edit stays as it was, and the cache is unchanged. Negating the lowest figure
// gives itself, so such an expense would have had two negative lines.
TEST_F(EditedLinesTest, ASaturatedAmountIsNotStored)
{
    const int id = addTrans(CashAcct, -50, day(2026, 12, 1));
    const QString before = lines(id);
    for (const double figure : {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(), 1e300}) {
        TIncExp t;
        ASSERT_TRUE(t.Load(id));
        t.SetCategory(Meals);
        t.SetSum(Currency::fromDouble(figure));
        EXPECT_FALSE(t.Save()) << figure;
        EXPECT_EQ(lines(id), before) << figure;

        TIncExp fresh;
        fresh.SetCategory(Meals);
        fresh.SetAcctID(CashAcct);
        fresh.SetSum(Currency::fromDouble(figure));
        const int stored = bookCount();
        EXPECT_FALSE(fresh.Save()) << figure;
        EXPECT_EQ(bookCount(), stored) << figure;
    }
    EXPECT_DOUBLE_EQ(cached(CashAcct, RMB), -50);
}

} // namespace
} // namespace edited_lines_test
