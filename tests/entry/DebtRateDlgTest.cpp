// The rate history of a loan: the list as the loan gives it, changes added and changed through the
// entry dialog and stored as fractions, the last rate kept, and changes the book refuses leaving
// the list as it was.
#include "LoanFixture.h"

#include "DebtRateChangeDlg.h"
#include "DebtRateSetDlg.h"

#include <QGroupBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace debt_rate_dlg_test {

using namespace entrytest;

namespace {

class RatesTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        if (HasFatalFailure())
            return;
        loan = makeLoan(false, dpmEqualPayment, QStringLiteral("房贷"));
        ASSERT_GT(loan, 0);
        m_hook = TRateChangeDlg::RateSetHook();
        TRateChangeDlg::RateSetHook() = [this](TDateTime &Date, qint64 &Rate) {
            asked << qMakePair(Date, Rate);
            Date = answerDate;
            Rate = answerRate;
            return answerOk;
        };
    }
    void TearDown() override
    {
        TRateChangeDlg::RateSetHook() = m_hook;
        EntryTest::TearDown();
    }
    QStringList rows(const TRateChangeDlg &dialog)
    {
        QStringList list;
        for (int i = 0; i < dialog.tlRateChange->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = dialog.tlRateChange->topLevelItem(i);
            list << item->text(0) + QLatin1Char(' ') + item->text(1);
        }
        return list;
    }
    QString bookRates()
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT Rate FROM TBDebtRate WHERE AcctID=%1 ORDER BY TDate").arg(loan))
            .trimmed()
            .replace(QLatin1Char('\n'), QLatin1Char(';'));
    }

    int loan = 0;
    QList<QPair<TDateTime, qint64>> asked;
    TDateTime answerDate = loanDay(2024, 6, 1);
    qint64 answerRate = 53100;
    bool answerOk = true;

private:
    std::function<bool(TDateTime &, qint64 &)> m_hook;
};

TEST_F(RatesTest, TheListShowsTheLoansRatesAndTakesANewOne)
{
    TRateChangeDlg dialog;
    ASSERT_TRUE(dialog.LoadAcct(loan));
    EXPECT_EQ(dialog.gbRateChange->title(), QStringLiteral(" 账户：房贷 "));
    EXPECT_EQ(rows(dialog), QStringList{QStringLiteral("2024-01-31 6.0000")});

    dialog.btnNewClick();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].first, jetdate::today());
    EXPECT_EQ(asked[0].second, 0);
    EXPECT_EQ(rows(dialog), (QStringList{QStringLiteral("2024-01-31 6.0000"), QStringLiteral("2024-06-01 5.3100")}));
    TDebtAcct stored;
    ASSERT_TRUE(stored.Load(loan));
    EXPECT_DOUBLE_EQ(stored.GetRateAt(loanDay(2024, 6, 2)), 0.0531);
    EXPECT_EQ(bookRates(), QStringLiteral("60000;53100"));

    // A change on a listed day updates its row; the row's day and rate are what the entry shows.
    dialog.tlRateChange->setCurrentItem(dialog.tlRateChange->topLevelItem(1));
    answerRate = 55000;
    dialog.btnEditClick();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].first, loanDay(2024, 6, 1));
    EXPECT_EQ(asked[1].second, 53100);
    EXPECT_EQ(rows(dialog), (QStringList{QStringLiteral("2024-01-31 6.0000"), QStringLiteral("2024-06-01 5.5000")}));
    EXPECT_EQ(count(QStringLiteral("from TBDebtRate where AcctID=%1").arg(loan)), 2);

    // Cancelled: nothing changes.
    answerOk = false;
    answerRate = 10000;
    dialog.btnNewClick();
    EXPECT_EQ(rows(dialog).size(), 2);
    EXPECT_EQ(count(QStringLiteral("from TBDebtRate where AcctID=%1").arg(loan)), 2);

    // Deleted: the row and the book's change go.
    dialog.tlRateChange->setCurrentItem(dialog.tlRateChange->topLevelItem(1));
    dialog.btnDelClick();
    EXPECT_EQ(rows(dialog), QStringList{QStringLiteral("2024-01-31 6.0000")});
    EXPECT_EQ(count(QStringLiteral("from TBDebtRate where AcctID=%1").arg(loan)), 1);
}

TEST_F(RatesTest, TheLastRateStays)
{
    TRateChangeDlg dialog;
    ASSERT_TRUE(dialog.LoadAcct(loan));
    dialog.btnDelClick();
    EXPECT_EQ(lastBox(), QStringLiteral("借贷款账户必须设置至少一个利率！"));
    EXPECT_EQ(rows(dialog).size(), 1);
    EXPECT_EQ(count(QStringLiteral("from TBDebtRate where AcctID=%1").arg(loan)), 1);
}

TEST_F(RatesTest, ChangesTheBookRefusesLeaveTheListAsItWas)
{
    TRateChangeDlg dialog;
    ASSERT_TRUE(dialog.LoadAcct(loan));
    dialog.btnNewClick();
    ASSERT_EQ(rows(dialog).size(), 2);
    const QString before = bookRates();

    const QString noDelete = refuse(QStringLiteral("DELETE"), QStringLiteral("TBDebtRate"));
    dialog.tlRateChange->setCurrentItem(dialog.tlRateChange->topLevelItem(1));
    boxes.clear();
    dialog.btnDelClick();
    EXPECT_EQ(lastBox(), QStringLiteral("保存失败"));
    EXPECT_EQ(rows(dialog).size(), 2);
    EXPECT_EQ(bookRates(), before);
    native(QStringLiteral("DROP TRIGGER %1").arg(noDelete));

    refuse(QStringLiteral("INSERT"), QStringLiteral("TBDebtRate"));
    answerDate = loanDay(2024, 9, 1);
    boxes.clear();
    dialog.btnNewClick();
    EXPECT_EQ(lastBox(), QStringLiteral("保存失败"));
    EXPECT_EQ(rows(dialog).size(), 2);
    EXPECT_EQ(bookRates(), before);
}

TEST_F(RatesTest, OnlyALoanOpens)
{
    TRateChangeDlg dialog;
    EXPECT_FALSE(dialog.LoadAcct(CashAcct));
    EXPECT_EQ(lastBox(), QStringLiteral("该账户不是借贷款账户！"));
    EXPECT_FALSE(dialog.LoadAcct(9999));
    EXPECT_EQ(lastBox(), QStringLiteral("该账户不存在或已被删除！"));
}

TEST_F(RatesTest, TheEntryDialogHandsTheRateOverAsPerCentTimesTenThousand)
{
    TDateTime date = loanDay(2024, 3, 1);
    qint64 rate = 60000;
    whenModal<TDebtRateSetDlg>([](TDebtRateSetDlg *dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->edRate->text(), QStringLiteral("6.0000"));
        EXPECT_EQ(dialog->edRateDate->Date(), loanDay(2024, 3, 1));
        shot(dialog, QStringLiteral("DebtRateSetDlg"));
        dialog->edRate->setText(QStringLiteral("5.31"));
        dialog->edRateDate->SetDate(loanDay(2024, 4, 1));
        dialog->btnOK->click();
    });
    EXPECT_TRUE(TDebtRateSetDlg::Execute(date, rate));
    EXPECT_EQ(rate, 53100);
    EXPECT_EQ(date, loanDay(2024, 4, 1));

    whenModal<TDebtRateSetDlg>([](TDebtRateSetDlg *dialog) {
        ASSERT_NE(dialog, nullptr);
        dialog->edRate->setText(QStringLiteral("4"));
        dialog->btnCancel->click();
    });
    EXPECT_FALSE(TDebtRateSetDlg::Execute(date, rate));
    EXPECT_EQ(rate, 40000);
}

// A day or rate that is no value is refused on "确定" and the dialog stays open: the history would
// otherwise store a rate on day 0 or a rate of 0 %.
TEST_F(RatesTest, TheEntryDialogRefusesADayOrRateThatIsNoValue)
{
    const QString notADay = QStringLiteral("日期“%1”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。");
    struct Case
    {
        const char *field;
        const char *typed;
        QString message;
    } cases[] = {
        {"edRate", "", QStringLiteral("请输入利率。")},
        {"edRate", "abc", QStringLiteral("利率必须是数字，请重新输入。")},
        {"edRate", "inf", QStringLiteral("利率必须是数字，请重新输入。")},
        {"edRate", "NaN", QStringLiteral("利率必须是数字，请重新输入。")},
        {"edRate", "1e309", QStringLiteral("利率必须是数字，请重新输入。")},
        {"edRate", "12345678901234567890", QStringLiteral("利率超出了允许的范围（绝对值不能超过 999,999,999,999.99）。")},
        {"edRateDate", "2024-02-30", notADay.arg(QStringLiteral("2024-02-30"))},
        {"edRateDate", "0000-00-00", notADay.arg(QStringLiteral("0000-00-00"))},
        {"edRateDate", "", QStringLiteral("请输入正确的日期格式")},
    };
    for (const Case &c : cases) {
        boxes.clear();
        bool open = false;
        QString focus;
        whenModal<TDebtRateSetDlg>([&](TDebtRateSetDlg *dialog) {
            ASSERT_NE(dialog, nullptr);
            setText(dialog, c.field, QString::fromLatin1(c.typed));
            dialog->btnOK->click();
            open = dialog->isVisible();
            if (QWidget *w = dialog->focusWidget())
                focus = w->objectName();
            dialog->btnCancel->click();
        });
        TDateTime date = loanDay(2024, 3, 1);
        qint64 rate = 60000;
        EXPECT_FALSE(TDebtRateSetDlg::Execute(date, rate)) << c.typed;
        EXPECT_TRUE(open) << c.field << " " << c.typed;
        EXPECT_EQ(lastBox(), c.message) << c.field << " " << c.typed;
        EXPECT_EQ(focus, QLatin1String(c.field)) << c.typed;
    }
}

TEST_F(RatesTest, TheHistoryDialogLooksRight)
{
    TRateChangeDlg dialog;
    ASSERT_TRUE(dialog.LoadAcct(loan));
    dialog.btnNewClick();
    dialog.show();
    pump();
    shot(&dialog, QStringLiteral("RateChangeDlg"));
    EXPECT_GT(dialog.tlRateChange->width(), 200);
}

} // namespace
} // namespace debt_rate_dlg_test
