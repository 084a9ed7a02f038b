/*
 * Drives the credit card account wizard through its own widgets and compares what it shows with
 * what the account book then holds. A test hands runGuide a lambda that fills fields by object
 * name and moves on with next; runGuide returns the id of the stored account, or 0 when nothing
 * was saved. Page texts and visibility have to be read inside that lambda, while database rows are
 * queried after it. The message boxes gather in a list shared through the fixture, so a loop over
 * cases clears it first.
 */
#include "GuideTestKit.h"

#include "UNewCreditCardAcct.h"

namespace credit_card_guide_test {

using namespace accountstest;

namespace {

class CreditCardGuide : public GuideBookTest
{
};

// One pass through the wizard: name, limit, remind and point are typed in, box and page are what
// must come out.
struct CardCase
{
    const char *what;
    const char *name;
    double limit;
    bool remind;
    double point;
    const char *box; // empty: saved
    // Object name of the page the wizard must have turned to; it is not looked at when box is
    // empty.
    const char *page;
};

} // namespace

TEST_F(CreditCardGuide, ChecksRefuseAndKeepTheWizardOnTheFaultyPage)
{
    makeAcct(QStringLiteral("Taken"));
    // The order matters, because all cases share one book. The refused cases can reuse "Card"
    // since they store nothing, but "point at the limit" does store it, so the last case needs
    // "Card2" or it would fail on the duplicate name.
    const CardCase cases[] = {
        {"empty name", "   ", 0, false, 0, "账户名称不能为空 ", "One"},
        {"name taken", "Taken", 0, false, 0, "已有相同名称账户！", "One"},
        {"negative limit", "Card", -1, false, 0, "信用卡限额不能小于0", "Three"},
        {"point above the limit", "Card", 5000, true, 6000, "信用卡限额提醒点不能小于0或大于信用卡限额", "Three"},
        {"negative point", "Card", 5000, true, -1, "信用卡限额提醒点不能小于0或大于信用卡限额", "Three"},
        {"point at the limit", "Card", 5000, true, 5000, "", ""},
        {"reminder off, negative point", "Card2", 0, false, -1, "", ""},
    };
    for (const CardCase &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        TNewCreditCardAcct guide;
        bool open = false;
        QString page;
        const int result = runGuide(guide, [&] {
            field<QLineEdit>(guide, "edtAcctName")->setText(QString::fromUtf8(c.name));
            next(guide);
            next(guide);
            field<TLsCalcuEdit>(guide, "edtLimitation")->SetValue(c.limit);
            field<QCheckBox>(guide, "ckbLimitRemind")->setChecked(c.remind);
            // The point is set even with the reminder off: -1 is refused when remind is true and
            // ignored when it is false.
            field<TLsCalcuEdit>(guide, "edtLimitRemind")->SetValue(c.point);
            next(guide);
            // Faulty input does not stop the pages from turning. The wizard reaches the last page
            // in all cases, and the checks come with the finishing step below.
            EXPECT_EQ(pageName(guide), QStringLiteral("Last"));
            next(guide); // finish
            open = guide.isVisible();
            page = pageName(guide);
        });
        if (*c.box) {
            EXPECT_EQ(lastBox(), c.box);
            EXPECT_TRUE(open);
            EXPECT_EQ(page, QString::fromUtf8(c.page));
            EXPECT_EQ(result, 0);
        } else {
            EXPECT_TRUE(boxes.empty()) << lastBox();
            EXPECT_FALSE(open);
            EXPECT_GT(result, 0);
        }
    }
}

// Follows each input to its table. The name carries spaces on purpose: the summary shows it as
// typed, the stored account has it trimmed.
TEST_F(CreditCardGuide, SavesLimitReminderAndOpeningAdjustment)
{
    TNewCreditCardAcct guide;
    QString summary;
    const int id = runGuide(guide, [&] {
        field<QLineEdit>(guide, "edtAcctName")->setText(QStringLiteral("  Visa  "));
        field<QLineEdit>(guide, "edtDescription")->setText(QStringLiteral("travel"));
        next(guide);
        // Key 2 must come back twice: as the bank's name in the summary and as InstitutionID in
        // TBAcctDetail.
        choose(field<shell::TLsDropDownList>(guide, "edtBank"), 2);
        field<QLineEdit>(guide, "edtAcctNo")->setText(QStringLiteral("6225"));
        field<TLsDatetimePicker>(guide, "edtOpenDate")->SetDate(jetdate::encodeDate(2024, 3, 5));
        field<TLsCalcuEdit>(guide, "edtOpenBalance")->SetValue(-300);
        next(guide);
        field<TLsCalcuEdit>(guide, "edtLimitation")->SetValue(10000);
        // The reminder point is locked until the box is ticked, so the check before the tick and
        // the one after it belong together.
        EXPECT_FALSE(field<TLsCalcuEdit>(guide, "edtLimitRemind")->isEnabled());
        field<QCheckBox>(guide, "ckbLimitRemind")->setChecked(true);
        EXPECT_TRUE(field<TLsCalcuEdit>(guide, "edtLimitRemind")->isEnabled());
        field<TLsCalcuEdit>(guide, "edtLimitRemind")->SetValue(5000);
        next(guide);
        // The summary exists once the last page is reached and has to be copied before the
        // finishing step.
        summary = field<QPlainTextEdit>(guide, "edtResult")->toPlainText();
        shootPages(guide, QStringLiteral("CreditCard"));
        next(guide);
    });
    ASSERT_GT(id, 0);
    EXPECT_TRUE(summary.contains(QStringLiteral("透支限额提醒：是\n透支限额提醒点：5000.00")));
    EXPECT_TRUE(summary.startsWith(QStringLiteral("信用卡账户信息\n账户名称：  Visa  \n")));
    EXPECT_TRUE(summary.contains(QStringLiteral("开户银行：招商银行")));
    // The rows helper separates columns with a bar and ends each row with a line break, so the
    // text also fixes the number of rows.
    EXPECT_EQ(rows(QStringLiteral("select Name,AcctType,CurrType,cacct from TBStdAcct where ID=%1").arg(id)),
              QStringLiteral("Visa|3|1|0\n"));
    EXPECT_EQ(value(QStringLiteral("select Limited from TBCreditCardAcct where AcctID=%1").arg(id), QStringLiteral("Limited"))
                  .toDouble(),
              10000);
    EXPECT_EQ(rows(QStringLiteral("select InstitutionID,AcctNo from TBAcctDetail where AcctID=%1").arg(id)),
              QStringLiteral("2|6225\n"));
    // The reminder point in currency units, and reminders of kind 2 switched on.
    EXPECT_EQ(value(QStringLiteral("select MaxValue from TBRemindSetting where RemindType=2 and ObjectID=%1").arg(id),
                    QStringLiteral("MaxValue"))
                  .toDouble(),
              5000);
    EXPECT_EQ(value(QStringLiteral("select IsRemind from TBRemindTypeSet where id=2"), QStringLiteral("IsRemind")),
              QStringLiteral("True"));
    // Dates are stored as days since 1899-12-30; adding 2415018.5 gives the Julian day that
    // SQLite's date() expects. 2024-03-05 is day 45356, hence 2460374.5. Without a where clause
    // the check also proves that the save made a single transaction.
    EXPECT_EQ(rows(QStringLiteral("select TransType,Description,date(TDate+2415018.5) from TBTransaction")),
              QStringLiteral("0|新开户[Visa]|2024-03-05\n"));
    EXPECT_EQ(value(QStringLiteral("select Amount from TBStatement where AcctID=%1").arg(id), QStringLiteral("Amount"))
                  .toDouble(),
              -300);
}

// A point is typed while the reminder stays off. The summary must end with the "no" line, so the
// 100 may not show up anywhere.
TEST_F(CreditCardGuide, SummaryNamesTheReminderPointOnlyWithTheReminderOn)
{
    TNewCreditCardAcct guide;
    QString summary;
    runGuide(guide, [&] {
        next(guide);
        next(guide);
        field<TLsCalcuEdit>(guide, "edtLimitRemind")->SetValue(100);
        next(guide);
        summary = field<QPlainTextEdit>(guide, "edtResult")->toPlainText();
    });
    EXPECT_TRUE(summary.endsWith(QStringLiteral("透支限额提醒：否"))) << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("透支限额提醒点")));
}

TEST_F(CreditCardGuide, OpeningFromACapitalAccountIsATransfer)
{
    const int wallet = makeAcct(QStringLiteral("Wallet"));
    TNewCreditCardAcct guide;
    const int id = runGuide(guide, [&] {
        next(guide);
        choose(field<shell::TLsDropDownList>(guide, "edtCapitalAcct"), wallet);
        // Shows that the list really took the wallet, which tells a list problem apart from a
        // wrong posting further down.
        EXPECT_EQ(field<shell::TLsDropDownList>(guide, "edtCapitalAcct")->Key(), wallet);
        field<TLsCalcuEdit>(guide, "edtOpenBalance")->SetValue(250);
        next(guide);
        next(guide);
        next(guide);
    });
    ASSERT_GT(id, 0);
    // With a capital account chosen, the opening balance becomes one type 4 transaction from the
    // wallet to the card, in place of the type 0 opening entry.
    EXPECT_EQ(rows(QStringLiteral("select TransType,AcctNo1,AcctNo2,Sum2 from TBTransaction")),
              QStringLiteral("4|%1|%2|250\n").arg(wallet).arg(id));
}

TEST_F(CreditCardGuide, ARefusedStatementLeavesTheBookAsItWasAndTheWizardOpen)
{
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBRemindSetting"));
    // Taken after the trigger is set up, so that the setup itself cannot count as a change.
    const QString before = bookState();
    TNewCreditCardAcct guide;
    bool open = false;
    const int id = runGuide(guide, [&] {
        next(guide);
        field<TLsCalcuEdit>(guide, "edtOpenBalance")->SetValue(-300);
        next(guide);
        field<TLsCalcuEdit>(guide, "edtLimitation")->SetValue(100);
        // The reminder has to be on, since its row in TBRemindSetting is what the trigger refuses.
        field<QCheckBox>(guide, "ckbLimitRemind")->setChecked(true);
        next(guide);
        next(guide);
        open = guide.isVisible();
    });
    expectRefused(id, open, before);
}

// A failed save must leave neither rows nor wizard state that would disturb a second attempt from
// the same page.
TEST_F(CreditCardGuide, AfterARefusedSaveTheSameWizardCanSaveAgain)
{
    const QString trigger = refuse(QStringLiteral("INSERT"), QStringLiteral("TBStatement"));
    TNewCreditCardAcct guide;
    const int id = runGuide(guide, [&] {
        next(guide);
        // A balance other than zero gives the save a TBStatement row to insert, and so something
        // to be refused.
        field<TLsCalcuEdit>(guide, "edtOpenBalance")->SetValue(-300);
        next(guide);
        next(guide);
        next(guide);
        EXPECT_TRUE(guide.isVisible());
        EXPECT_EQ(lastBox(), "保存失败！");
        native(QStringLiteral("DROP TRIGGER ") + trigger);
        next(guide);
    });
    ASSERT_GT(id, 0);
    // None of these queries filters by id: a row left over from the first attempt would appear as
    // a second line. The name is the one the page offers, as the test types none.
    EXPECT_EQ(rows(QStringLiteral("select ID,Name from TBStdAcct")), QStringLiteral("%1|我的信用卡\n").arg(id));
    EXPECT_EQ(rows(QStringLiteral("select AcctID,Amount from TBStatement")), QStringLiteral("%1|-300\n").arg(id));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from TBAcctDetail")), QStringLiteral("1\n"));
    // The account table held in memory must know the new id too, not just the database.
    EXPECT_NE(DicTables->GetAcctTable()->IndexOfID(id), -1);
}
} // namespace credit_card_guide_test
