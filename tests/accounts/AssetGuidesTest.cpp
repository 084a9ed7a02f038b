/*
 * Runs the wizards for assets, goods, gold and wealth products against a test book and checks the
 * rows they leave behind. Each test hands runGuide a script that fills fields and turns pages
 * while the wizard is open; runGuide then returns the new account's ID, or 0 when nothing was
 * saved. Texts and flags needed later are copied out of the script into locals. The loan tests
 * replace the factory's entry for kind 6, which is shared state and has to be reset. The last test
 * makes one insert fail per wizard and expects an unchanged book.
 */
#include "GuideTestKit.h"

#include "DebtAcct.h"
#include "StdGroup.h"
#include "UNewAssetAcct.h"
#include "UNewGoldAcctDlgFm.h"
#include "UNewMoneyAcctDlgFm.h"
#include "UNewPracAcct.h"

namespace asset_guides_test {

using namespace accountstest;

namespace {

class AssetGuides : public GuideBookTest
{
protected:
    // Stores a loan account directly, without a wizard. EXPECT is used since the ASSERT macros
    // return without a value and so need a void function.
    int makeLoan(const QString &Name)
    {
        TDebtAcct loan;
        loan.Name = Name;
        loan.CurrType = 1;
        EXPECT_TRUE(loan.Save());
        return loan.ID;
    }
};

// A loan wizard stand-in for the factory: it records the asset it was tied to and makes a loan.
class TLoanStandIn : public TAcctGuideMain
{
public:
    // Static because the factory creates the object and the wizard under test uses it; the test
    // has no pointer to it. Set result before the run and read linked after it.
    static inline int linked = -1;
    static inline int result = 0;
    void SetLinkedAcct(int AcctID) override { linked = AcctID; }
    // Returns at once without showing a window, as if the user had finished the loan wizard.
    int Execute(int) override { return result; }
};

} // namespace

TEST_F(AssetGuides, TheAssetValueIsBookedAsAnIncrementOnlyWhenNotZero)
{
    // The two passes share one book, which is why they use different account names; a name already
    // taken is refused.
    for (double worth : {1000000.0, 0.0}) {
        SCOPED_TRACE(worth);
        TNewAssetAcct guide;
        const int id = runGuide(guide, [&] {
            field<QLineEdit>(guide, "edtAcctName0")->setText(worth > 0 ? QStringLiteral("House") : QStringLiteral("Shop"));
            next(guide);
            // The blanks around the name must be gone in the stored row.
            field<QLineEdit>(guide, "edtAssetName0")->setText(QStringLiteral(" Flat 3 "));
            field<TLsCalcuEdit>(guide, "edtAssetValue0")->SetValue(worth);
            next(guide);
            EXPECT_EQ(pageName(guide), QStringLiteral("DebtInfo"));
            // Next reads 完成 on the last page, so the click below saves.
            EXPECT_EQ(guide.WizardCtrl()->NextButton()->text(), QStringLiteral("完成"));
            if (worth > 0)
                shootPages(guide, QStringLiteral("Asset"));
            next(guide);
        });
        ASSERT_GT(id, 0);
        // The value is cast to an integer for the text: arg would print the double 1000000.0 as
        // 1e+06, which does not match the row.
        EXPECT_EQ(rows(QStringLiteral("select AssetName,AssetValue,DebtAcctID from TBAssetAcct where AcctID=%1").arg(id)),
                  QStringLiteral("Flat 3|%1|0\n").arg(qint64(worth)));
        // A value other than zero is booked as one statement line under an opening transaction.
        // For zero there must be no line, not one with amount 0.
        if (worth > 0)
            EXPECT_EQ(rows(QStringLiteral("select t.TransType,t.Description,s.Amount,s.TransObjectID from TBTransaction t "
                                          "join TBStatement s on s.TransID=t.ID where s.AcctID=%1")
                               .arg(id)),
                      QStringLiteral("44|资产账户开户|1000000|1\n"));
        else
            EXPECT_EQ(count(QStringLiteral("from TBStatement where AcctID=%1").arg(id)), 0);
    }
}

TEST_F(AssetGuides, TheAssetChecksTurnToTheirPages)
{
    makeAcct(QStringLiteral("Taken"));
    struct Case
    {
        const char *name, *assetName;
        bool thirdRadio;
        const char *box, *page;
    };
    // Each row breaks one rule and is correct up to that point. Names made of blanks count as
    // empty. The last row picks the radio for an existing loan but chooses none.
    const Case cases[] = {{" ", "a", false, "账户名称不能为空！", "One"},
                          {"Taken", "a", false, "已有相同名称账户！", "One"},
                          {"New", "  ", false, "资产名称不能为空！", "Two"},
                          {"New", "a", true, "请选择对应按揭贷款账户！", "DebtInfo"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        TNewAssetAcct guide;
        QString page;
        const int id = runGuide(guide, [&] {
            field<QLineEdit>(guide, "edtAcctName0")->setText(QString::fromUtf8(c.name));
            next(guide);
            field<QLineEdit>(guide, "edtAssetName0")->setText(QString::fromUtf8(c.assetName));
            next(guide);
            field<QRadioButton>(guide, "rbHasDebt")->setChecked(c.thirdRadio);
            next(guide);
            // Read while the wizard is still open: the page in front after the refused finish has
            // to be the one with the faulty field.
            page = pageName(guide);
        });
        EXPECT_EQ(id, 0);
        EXPECT_EQ(lastBox(), c.box);
        EXPECT_EQ(page, QString::fromUtf8(c.page));
    }
}

TEST_F(AssetGuides, ALinkedLoanWinsOverTheRadios)
{
    const int loan = makeLoan(QStringLiteral("Mortgage"));
    const int other = makeLoan(QStringLiteral("Other loan"));
    TNewAssetAcct guide;
    // Must be set before the run, since the last page is expected to open with this loan already
    // chosen.
    guide.SetLinkedAcct(loan);
    const int id = runGuide(guide, [&] {
        next(guide);
        field<QLineEdit>(guide, "edtAssetName0")->setText(QStringLiteral("Flat"));
        next(guide);
        EXPECT_EQ(acctguide::KeyOf(field<shell::TLsDropDownList>(guide, "edtDebtAcct")), loan);
        // Choosing a loan in the list also switches the radio to rbHasDebt. Then rbNoDebt is set,
        // so both the list and the radios now contradict the linked loan.
        choose(field<shell::TLsDropDownList>(guide, "edtDebtAcct"), other);
        EXPECT_TRUE(field<QRadioButton>(guide, "rbHasDebt")->isChecked());
        field<QRadioButton>(guide, "rbNoDebt")->setChecked(true);
        next(guide);
    });
    ASSERT_GT(id, 0);
    // The loan set through SetLinkedAcct is stored, neither the other loan nor 0.
    EXPECT_EQ(rows(QStringLiteral("select DebtAcctID from TBAssetAcct where AcctID=%1").arg(id)),
              QStringLiteral("%1\n").arg(loan));
}

TEST_F(AssetGuides, ANewLoanIsMadeAfterTheAssetAndTiedToIt)
{
    // Without a loan wizard nothing more happens.
    TAcctGuideMain::RegisterGuide(6, {});
    {
        // With an empty maker registered for kind 6, asking for a new loan still saves the asset
        // and leaves its loan at 0. No account name is typed, so this run takes the default one.
        TNewAssetAcct guide;
        const int id = runGuide(guide, [&] {
            next(guide);
            field<QLineEdit>(guide, "edtAssetName0")->setText(QStringLiteral("Flat"));
            next(guide);
            field<QRadioButton>(guide, "rbNewDebt")->setChecked(true);
            next(guide);
        });
        ASSERT_GT(id, 0);
        EXPECT_EQ(rows(QStringLiteral("select DebtAcctID from TBAssetAcct where AcctID=%1").arg(id)), QStringLiteral("0\n"));
    }
    const int loan = makeLoan(QStringLiteral("Mortgage"));
    // The maker returns a new object and gives it away; the test does not delete it.
    TAcctGuideMain::RegisterGuide(6, [] { return new TLoanStandIn; });
    TLoanStandIn::result = loan;
    TNewAssetAcct guide;
    const int id = runGuide(guide, [&] {
        // Typed because the default name now belongs to the first asset.
        field<QLineEdit>(guide, "edtAcctName0")->setText(QStringLiteral("Second"));
        next(guide);
        field<QLineEdit>(guide, "edtAssetName0")->setText(QStringLiteral("Shop"));
        next(guide);
        field<QRadioButton>(guide, "rbNewDebt")->setChecked(true);
        next(guide);
    });
    TAcctGuideMain::RegisterGuide(6, {});
    ASSERT_GT(id, 0);
    // The loan wizard was given the asset's ID, which exists only once the asset has been saved.
    // The loan it returns is then written back into the asset's row.
    EXPECT_EQ(TLoanStandIn::linked, id);
    EXPECT_EQ(guide.LinkedDebtAcctID, loan);
    EXPECT_EQ(rows(QStringLiteral("select DebtAcctID from TBAssetAcct where AcctID=%1").arg(id)),
              QStringLiteral("%1\n").arg(loan));
}

TEST_F(AssetGuides, GoodsBookNothingAndStoreNoDate)
{
    TNewPracAcct guide;
    bool finishFirst = false;
    const int id = runGuide(guide, [&] {
        // This wizard has one page, so its button already reads 完成 at the start and a single click
        // saves.
        finishFirst = guide.WizardCtrl()->NextButton()->text() == QStringLiteral("完成");
        choose(field<shell::TLsDropDownList>(guide, "edtCurrType"), 2);
        shootPages(guide, QStringLiteral("Goods"));
        next(guide);
    });
    ASSERT_GT(id, 0);
    EXPECT_TRUE(finishFirst);
    EXPECT_EQ(rows(QStringLiteral("select Name,AcctType,CurrType from TBStdAcct where ID=%1").arg(id)),
              QStringLiteral("我的物品|11|2\n"));
    // Counts the whole table, so a transaction booked under any other account would be noticed
    // too.
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);
}

TEST_F(AssetGuides, GoldStoresItsPriceHoldingAndCash)
{
    struct Case
    {
        double grams, cost, balance;
        bool otherRadio;
        const char *price; // empty: none
        int transfers;
    };
    // The price is cost divided by weight: 2800 / 10 = 280, and 1000 / 3 is kept to four decimals
    // as 333.3333. With 0 grams there is nothing to divide by and no price is stored. The 500 is
    // booked as a transfer in the first case alone, because the third keeps its cash in another
    // account.
    const Case cases[] = {{10, 2800, 500, false, "280", 1}, {0, 0, 0, false, "", 0}, {3, 1000, 500, true, "333.3333", 0}};
    int n = 0;
    const int wallet = makeAcct(QStringLiteral("Wallet"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.grams);
        // The price query below has no filter, so rows from the case before must go first.
        native(QStringLiteral("delete from TBStdPrice"));
        TNewGoldAcctDlgFm guide;
        const int id = runGuide(guide, [&] {
            choose(field<shell::TLsDropDownList>(guide, "edtBank"), 1);
            // n is raised here, before its uses below, which gives the names Gold 1 to Gold 3. The
            // blanks around the name are to be trimmed.
            field<QLineEdit>(guide, "edtAcctName")->setText(QStringLiteral(" Gold %1 ").arg(++n));
            field<TLsCalcuEdit>(guide, "edtQuality")->SetValue(c.grams);
            field<TLsCalcuEdit>(guide, "edtCost")->SetValue(c.cost);
            next(guide);
            field<TLsCalcuEdit>(guide, "edtBala")->SetValue(c.balance);
            if (c.otherRadio) {
                field<QRadioButton>(guide, "rbOther")->setChecked(true);
                // The 500 entered above stays in the disabled field. The third case expects 0
                // transfers, so it must not be booked.
                EXPECT_FALSE(field<TLsCalcuEdit>(guide, "edtBala")->isEnabled());
                choose(field<shell::TLsDropDownList>(guide, "edtOpenCapitalAcct"), wallet);
            }
            if (n == 1)
                shootPages(guide, QStringLiteral("Gold"));
            next(guide);
        });
        ASSERT_GT(id, 0);
        // cacct holds the other cash account, or 0 when the gold account keeps its own cash.
        EXPECT_EQ(rows(QStringLiteral("select Name,cacct from TBStdAcct where ID=%1").arg(id)),
                  QStringLiteral("Gold %1|%2\n").arg(n).arg(c.otherRadio ? wallet : 0));
        // This line is written even for 0 grams at cost 0, so the holding has a row in each of the
        // cases.
        EXPECT_EQ(rows(QStringLiteral("select s.Amount,s.Cost from TBTransaction t join TBStatement s on s.TransID=t.ID "
                                      "where t.TransType=53 and s.AcctID=%1")
                           .arg(id)),
                  QStringLiteral("%1|%2\n").arg(c.grams).arg(c.cost));
        const QString price = rows(QStringLiteral("select MessureQuant from TBStdPrice"));
        EXPECT_EQ(price, *c.price ? QString::fromUtf8(c.price) + QLatin1Char('\n') : QString());
        EXPECT_EQ(count(QStringLiteral("from TBTransaction where TransType=4 and AcctNo1=0 and AcctNo2=%1").arg(id)),
                  c.transfers);
    }
}

TEST_F(AssetGuides, GoldChecksUsePlainBoxes)
{
    TNewGoldAcctDlgFm guide;
    runGuide(guide, [&] {
        next(guide);
        next(guide);
        // No bank was chosen, and that check leaves the first page in front.
        EXPECT_EQ(lastBox(), "请选择开户银行！");
        // In Win32 the warning icon is 0x30, made of the bits for the error icon, 0x10, and the
        // question icon, 0x20. A result of 0 rules out those three, though not the information
        // icon, 0x40.
        EXPECT_EQ(boxes.back().flags & MB_ICONWARNING, 0);
        EXPECT_EQ(pageName(guide), QStringLiteral("Default"));
        choose(field<shell::TLsDropDownList>(guide, "edtBank"), 1);
        next(guide);
        // Picking the other account without choosing one is refused on the second page, once the
        // bank has been given.
        field<QRadioButton>(guide, "rbOther")->setChecked(true);
        next(guide);
        EXPECT_EQ(lastBox(), "对应资金账户不能为空！");
        EXPECT_EQ(pageName(guide), QStringLiteral("Capital"));
    });
}

TEST_F(AssetGuides, WealthEndDatesFollowTheTerm)
{
    TNewMoneyAcctDlgFm guide;
    runGuide(guide, [&] {
        auto *begin = field<TLsDatetimePicker>(guide, "edtBeginDate");
        auto *end = field<TLsDatetimePicker>(guide, "edtEndDate");
        // The end date is worked out from begin date and term, so it can't be typed.
        EXPECT_FALSE(end->isEnabled());
        begin->SetDate(jetdate::encodeDate(2008, 1, 31));
        // One month after 31 January 2008 would be 31 February; the date is cut to the last day of
        // that month, the 29th in a leap year.
        EXPECT_EQ(end->text(), QStringLiteral("2008-02-29"));
        field<QSpinBox>(guide, "edtTerm")->setValue(2);
        // Index 0 counts the term in years: 2008-01-31 plus 2 gives 2010-01-31.
        field<QComboBox>(guide, "cbTermType")->setCurrentIndex(0);
        EXPECT_EQ(end->text(), QStringLiteral("2010-01-31"));
        // Checked before the next step so that the message after it can be put down to the 1900
        // date.
        EXPECT_TRUE(boxes.empty());
        begin->SetDate(jetdate::encodeDate(1900, 1, 1));
        EXPECT_EQ(lastBox(), "请重新输入起存日期！");
        // A refused begin date leaves the end date as last worked out.
        EXPECT_EQ(end->text(), QStringLiteral("2010-01-31"));
        EXPECT_FALSE(field<QSpinBox>(guide, "edtInformDate")->isEnabled());
        field<QCheckBox>(guide, "ckbIsRemind")->setChecked(true);
        EXPECT_TRUE(field<QSpinBox>(guide, "edtInformDate")->isEnabled());
    });
}

TEST_F(AssetGuides, WealthProductStoresItsTermsAndTheTransfer)
{
    const int wallet = makeAcct(QStringLiteral("Wallet"), 2);
    TStdGroup group;
    group.Name = QStringLiteral("Bank A");
    ASSERT_TRUE(group.Save());
    for (bool withCapital : {false, true}) {
        SCOPED_TRACE(withCapital);
        TNewMoneyAcctDlgFm guide;
        const int id = runGuide(guide, [&] {
            field<QLineEdit>(guide, "edtAcctName")->setText(withCapital ? QStringLiteral(" P2 ") : QStringLiteral("P1"));
            choose(field<shell::TLsDropDownList>(guide, "edtCurrType"), 2);
            choose(field<shell::TLsDropDownList>(guide, "edtBank"), 4);
            field<TLsDatetimePicker>(guide, "edtBeginDate")->SetDate(jetdate::encodeDate(2008, 1, 31));
            field<TLsCalcuEdit>(guide, "edtInitSum")->SetValue(10000);
            field<TLsCalcuEdit>(guide, "edtRate")->SetValue(3.5);
            field<QSpinBox>(guide, "edtTerm")->setValue(6);
            // A QComboBox signals a change only when its index really changes. Going through 0
            // first makes the step to 1 a change whatever the starting index was.
            field<QComboBox>(guide, "cbTermType")->setCurrentIndex(0);
            field<QComboBox>(guide, "cbTermType")->setCurrentIndex(1);
            if (withCapital)
                choose(field<shell::TLsDropDownList>(guide, "edtOpenCapitalAcct"), wallet);
            field<QCheckBox>(guide, "ckbIsRemind")->setChecked(withCapital);
            // Set in both passes, but stored as 0 when no reminder is wanted.
            field<QSpinBox>(guide, "edtInformDate")->setValue(5);
            next(guide);
            field<QLineEdit>(guide, "edtDesc")->setText(QStringLiteral("  note  "));
            choose(field<shell::TLsDropDownList>(guide, "edtAcctGroup"), group.ID);
            if (withCapital)
                shootPages(guide, QStringLiteral("Wealth"));
            next(guide);
        });
        ASSERT_GT(id, 0);
        EXPECT_EQ(rows(QStringLiteral("select Name,AcctType,CurrType,Description from TBStdAcct where ID=%1").arg(id)),
                  QStringLiteral("%1|15|2|note\n").arg(withCapital ? QStringLiteral("P2") : QStringLiteral("P1")));
        // The book counts days from 1899-12-30, and adding 2415018.5 gives the Julian day that
        // SQLite's date() expects: 2008-01-31 is day 39478, so 2454496.5. The rate 3.5 reads as
        // 35000, that is times 10000. Index 1 counts months, so a term of 6 ends on 2008-07-31.
        EXPECT_EQ(rows(QStringLiteral("select cast(Yrate as integer),Term,InitSum,RemindFlag,InformDate,date(BeginDate+2415018.5),"
                                      "date(EndDate+2415018.5) from TBDepositAcct where AcctID=%1")
                           .arg(id)),
                  QStringLiteral("35000|6|10000|%1|%2|2008-01-31|2008-07-31\n").arg(withCapital ? 1 : 0).arg(withCapital ? 5 : 0));
        EXPECT_EQ(rows(QStringLiteral("select GroupID from TBAcctRelation where AcctID=%1").arg(id)),
                  QStringLiteral("%1\n").arg(group.ID));
        // The transfer into the product is booked in both passes, dated with the begin date.
        // Without a cash account its source is 0.
        EXPECT_EQ(rows(QStringLiteral("select TransType,AcctNo1,Sum2,AssetID2,date(TDate+2415018.5) from TBTransaction "
                                      "where AcctNo2=%1")
                           .arg(id)),
                  QStringLiteral("4|%1|10000|2|2008-01-31\n").arg(withCapital ? wallet : 0));
    }
}

// Every wizard of the factory, filled just enough to pass its checks, against a book that refuses
// one of its statements: the account row itself, or a line of what is booked with it.
TEST_F(AssetGuides, EveryWizardLeavesTheBookAsItWasWhenAStatementIsRefused)
{
    using Fill = std::function<void(TAcctGuideMain &)>;
    // Builds a fill step that sets one amount field. Name is kept as a bare pointer, which is
    // sound for the string literals passed in below.
    const auto amountOf = [](const char *Name, double Value) {
        return [Name, Value](TAcctGuideMain &g) { field<TLsCalcuEdit>(g, Name)->SetValue(Value); };
    };
    struct Case
    {
        int kind;
        const char *table; // the refused insert
        Fill fill;         // on the first page
        Fill later;        // on the next page(s), before finishing
    };
    const auto cardName = [](TAcctGuideMain &g) { field<QLineEdit>(g, "edtName")->setText(QStringLiteral("Card")); };
    // Each table is one that its wizard inserts into with the little filled in here. Kind 7 needs
    // a value other than zero to book a statement line, while kind 14 writes one even for no gold
    // at all.
    const Case cases[] = {
        {3, "TBStdAcct", {}, {}},
        {7, "TBStatement", {},
         [](TAcctGuideMain &g) {
             field<QLineEdit>(g, "edtAssetName0")->setText(QStringLiteral("Flat"));
             field<TLsCalcuEdit>(g, "edtAssetValue0")->SetValue(5);
         }},
        {8, "TBSecurityAcct", {}, {}},
        {9, "TBStatement", {}, amountOf("edtOpenBala", 3)},
        {10, "TBAcctDetail", {}, {}},
        {11, "TBStdAcct", {}, {}},
        {14, "TBStatement", [](TAcctGuideMain &g) { choose(field<shell::TLsDropDownList>(g, "edtBank"), 1); }, {}},
        {15, "TBTransaction",
         [](TAcctGuideMain &g) {
             choose(field<shell::TLsDropDownList>(g, "edtCurrType"), 1);
             choose(field<shell::TLsDropDownList>(g, "edtBank"), 1);
             field<TLsCalcuEdit>(g, "edtInitSum")->SetValue(100);
         },
         {}},
        {16, "TBAcctRelation", cardName, {}},
        {17, "TBStatement", cardName, amountOf("edtBaseChildOpenBala", 4)},
        {18, "TBDepositAcct", cardName, {}},
        {19, "TBCreditCardAcct", cardName,
         [](TAcctGuideMain &g) {
             // later runs after each page turn, so this step has to wait for the page it belongs
             // to.
             if (pageName(g) == QStringLiteral("CurrAcct1"))
                 choose(field<shell::TLsDropDownList>(g, "edtCurrChild1CurrType"), 2);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        boxes.clear();
        // Returns the name of the trigger, needed to remove it at the end of the pass.
        const QString trigger = refuse(QStringLiteral("INSERT"), QString::fromLatin1(c.table));
        // Taken with the trigger already in place, so it is part of both states and does not count
        // as a difference.
        const QString before = bookState();
        std::unique_ptr<TAcctGuideMain> guide(TAcctGuideMain::CreateGuide(c.kind));
        ASSERT_NE(guide, nullptr);
        bool open = false;
        const int id = runGuide(*guide, [&] {
            if (c.fill)
                c.fill(*guide);
            // Forward to the last page, then finish.
            for (int turns = 0; turns < 8 && guide->WizardCtrl()->NextButton()->text() != QStringLiteral("完成"); ++turns) {
                // The turns stop at 8, so a wizard that is stuck on a page ends in a failed check
                // and not in an endless loop.
                next(*guide);
                if (c.later)
                    c.later(*guide);
            }
            // No box may have come up so far. Otherwise the failure below could stem from a
            // missing field instead of the refused insert.
            EXPECT_TRUE(boxes.empty()) << lastBox();
            next(*guide);
            // Read here because the wizard is still under runGuide's control; a refused save must
            // leave it open.
            open = guide->isVisible();
        });
        expectRefused(id, open, before);
        // Without this the refusals would pile up, and a later wizard could fail on the table of
        // an earlier case.
        native(QStringLiteral("DROP TRIGGER ") + trigger);
    }
}
} // namespace asset_guides_test
