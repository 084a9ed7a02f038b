/*
 * Drives the wizards that create card-group accounts (kinds 16 to 19) and checks page order,
 * default texts, refusals and the rows left in the book. A test builds a guide and hands runGuide
 * a lambda that fills widgets and steps on with next, while message boxes are read back through
 * lastBox. Widgets are found by object name, so renaming one breaks the tests that use it. What
 * must be seen while the guide is up, such as the summary or its visibility, is copied to locals
 * inside the lambda, and the tables are queried after runGuide has returned. A successful run
 * gives back the id of the first account saved, from which later ids are counted.
 */
#include "GuideTestKit.h"

#include "DepositAcct.h"
#include "UNewCurrentOneCardAcct.h"
#include "UNewDepositOneCardAcct.h"
#include "UNewOneCardAcct.h"
#include "UNewTwoCurrCreditAcct.h"

#include <QTabWidget>

#include <cmath>
#include <memory>

namespace card_group_guides_test {

using namespace accountstest;

namespace {

class CardGroupGuides : public GuideBookTest
{
};

// A gtest ASSERT cannot be used in a function that returns a value, so a wrong name is recorded as
// a failure with the name in the message and null is still returned.
shell::TLsDropDownList *dd(QWidget &Guide, const QString &Name)
{
    auto *w = Guide.findChild<shell::TLsDropDownList *>(Name);
    EXPECT_NE(w, nullptr) << Name.toStdString();
    return w;
}
QLineEdit *edit(QWidget &Guide, const QString &Name)
{
    auto *w = Guide.findChild<QLineEdit *>(Name);
    EXPECT_NE(w, nullptr) << Name.toStdString();
    return w;
}
// Matches on type as well as name: a widget called Name that is not a TLsCalcuEdit counts as not
// found.
TLsCalcuEdit *amount(QWidget &Guide, const QString &Name)
{
    auto *w = Guide.findChild<TLsCalcuEdit *>(Name);
    EXPECT_NE(w, nullptr) << Name.toStdString();
    return w;
}

// Object names in stack order. Without a NoteBook the loop does not run and the list is empty, so
// the comparison in the caller fails instead of crashing here.
QStringList pages(TAcctGuideMain &Guide)
{
    QStringList names;
    QStackedWidget *nb = Guide.findChild<QStackedWidget *>(QStringLiteral("NoteBook"));
    for (int i = 0; nb && i < nb->count(); ++i)
        names << nb->widget(i)->objectName();
    return names;
}

} // namespace

// The default name is "(" + bank + suffix and is rewritten on a bank change while the user has not
// typed a name. A typed name survives the next choice; an emptied one does not count as typed.
TEST_F(CardGroupGuides, TheCardNameFollowsTheBankUntilTheUserTypesOne)
{
    for (int kind : {19, 16}) {
        SCOPED_TRACE(kind);
        // The suffix starts with the closing bracket because the expected text is built around the
        // bank: "(招商银行" + ")一卡通" for kind 16.
        const QString suffix = kind == 19 ? QStringLiteral(")双币信用卡") : QStringLiteral(")一卡通");
        std::unique_ptr<TAcctGuideMain> guide(TAcctGuideMain::CreateGuide(kind));
        ASSERT_NE(guide, nullptr);
        runGuide(*guide, [&] {
            auto *bank = dd(*guide, QStringLiteral("edtBank"));
            auto *name = edit(*guide, QStringLiteral("edtName"));
            EXPECT_TRUE(name->text().isEmpty());
            choose(bank, 2);
            EXPECT_EQ(name->text(), QStringLiteral("(招商银行") + suffix);
            choose(bank, 4);
            EXPECT_EQ(name->text(), QStringLiteral("(中国银行") + suffix);
            name->setText(QStringLiteral("My card"));
            choose(bank, 2);
            EXPECT_EQ(name->text(), QStringLiteral("My card"));
            // Clearing the field hands the name back to the bank choice. Key 0, no bank, is then
            // written as its list text, giving "(<无>)...".
            name->clear();
            choose(bank, 0);
            EXPECT_EQ(name->text(), QStringLiteral("(<无>") + suffix);
        });
    }
}

// The card is named after the bank as the book keeps it, not as the list shows a comma (" | ").
TEST_F(CardGroupGuides, TheCardNameKeepsTheBanksStoredName)
{
    // The bank is added by SQL behind the program's back, so the dictionary tables are rebuilt
    // before a guide is created and key 900 is chosen.
    native(QStringLiteral("insert into TBPerson (ID, Name, Type) values (900, 'A,B', 2)"));
    RebuildDicTables();
    for (int kind : {19, 16}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<TAcctGuideMain> guide(TAcctGuideMain::CreateGuide(kind));
        ASSERT_NE(guide, nullptr);
        runGuide(*guide, [&] {
            auto *bank = dd(*guide, QStringLiteral("edtBank"));
            auto *name = edit(*guide, QStringLiteral("edtName"));
            choose(bank, 900);
            // Only the start is compared, since the rest of the name differs between the two
            // kinds.
            EXPECT_TRUE(name->text().startsWith(QStringLiteral("(A,B)"))) << name->text().toStdString();
        });
    }
}

// The whole list is compared, so a missing, extra or reordered page fails.
TEST_F(CardGroupGuides, EachWizardHasItsPages)
{
    struct Case
    {
        int kind;
        const char *caption;
        QStringList pages;
    };
    // The kinds differ in which blocks they keep: 17 drops the deposit pages, 18 has deposit pages
    // but no base or current ones, and 19 has a single current page for its second currency.
    const Case cases[] = {
        {16, "新建一卡通账户",
         {"OneCardInfo", "BaseAcctInfo", "CurrAcct1", "CurrAcct2", "DepositAcct1", "DepositAcct2", "End"}},
        {17, "新建活期一本通账户", {"OneCardInfo", "BaseAcctInfo", "CurrAcct1", "CurrAcct2", "End"}},
        {18, "新建定期一本通账户", {"OneCardInfo", "DepositAcct1", "DepositAcct2", "End"}},
        {19, "新建双币信用卡账户", {"OneCardInfo", "BaseAcctInfo", "CurrAcct1", "End"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<TAcctGuideMain> guide(TAcctGuideMain::CreateGuide(c.kind));
        ASSERT_NE(guide, nullptr);
        EXPECT_EQ(guide->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(pages(*guide), c.pages);
    }
}

// A refused next shows a box and stays on the page, so the same guide can be corrected and moved
// on step by step.
TEST_F(CardGroupGuides, DualCardPagesCheckNamesAndCurrencies)
{
    // An account already in the book, for the base sub-account's name to clash with further down.
    makeAcct(QStringLiteral("Taken"));
    TNewTwoCurrCreditAcct guide;
    runGuide(guide, [&] {
        next(guide);
        EXPECT_EQ(lastBox(), "请输入双币信用卡名称！");
        edit(guide, QStringLiteral("edtName"))->setText(QStringLiteral("Duo"));
        next(guide);
        EXPECT_EQ(pageName(guide), QStringLiteral("BaseAcctInfo"));
        // Both sub-account names are derived from the card name given on the first page: "Duo"
        // plus a fixed ending.
        EXPECT_EQ(edit(guide, QStringLiteral("edtBaseChildName"))->text(), QStringLiteral("Duo-基本子账户"));
        EXPECT_EQ(edit(guide, QStringLiteral("edtCurrChild1Name"))->text(), QStringLiteral("Duo-卡内子账户1"));
        EXPECT_FALSE(dd(guide, QStringLiteral("edtBaseChildCurrType"))->isEnabled());
        edit(guide, QStringLiteral("edtBaseChildName"))->setText(QStringLiteral("Taken"));
        next(guide);
        EXPECT_EQ(lastBox(), "卡内基本子账户的名称已存在，清重新输入！");
        EXPECT_EQ(pageName(guide), QStringLiteral("BaseAcctInfo"));
        edit(guide, QStringLiteral("edtBaseChildName"))->setText(QStringLiteral("Duo Base"));
        next(guide);
        // Clashes with "Duo Base" from the page before, differing in letter case and not yet
        // saved, so the check must ignore case and look at the names held in the wizard too. The
        // currency is still equal to the base one here, which shows that the name is checked
        // before the currency.
        edit(guide, QStringLiteral("edtCurrChild1Name"))->setText(QStringLiteral("duo BASE"));
        next(guide);
        EXPECT_EQ(lastBox(), "卡内子账户1的名称已存在，清重新输入！");
        edit(guide, QStringLiteral("edtCurrChild1Name"))->setText(QStringLiteral("Duo USD"));
        next(guide);
        EXPECT_EQ(lastBox(), "卡内子账户1的币种和卡内基本子账户的币种相同，请重新选择！");
        EXPECT_EQ(pageName(guide), QStringLiteral("CurrAcct1"));
        // A currency other than the base sub-account's is the last thing this page asks for.
        choose(dd(guide, QStringLiteral("edtCurrChild1CurrType")), 2);
        next(guide);
        EXPECT_EQ(pageName(guide), QStringLiteral("End"));
        // Finish checks again, with its own texts.
        edit(guide, QStringLiteral("edtCurrChild1Name"))->setText(QStringLiteral("DUO base"));
        // On the End page next means finish. The name was changed behind that page, so finishing
        // refuses it and turns back to the page that holds the field.
        next(guide);
        EXPECT_EQ(lastBox(), "信用卡子账户1的名称已存在，清重新输入！");
        EXPECT_EQ(pageName(guide), QStringLiteral("CurrAcct1"));
    });
    // None of the refusals above may have written a group.
    EXPECT_EQ(count(QStringLiteral("from TBAcctGroup")), 0);
}

// No card name is typed, so the name made from bank 1 runs through the summary, the group and the
// sub-accounts.
TEST_F(CardGroupGuides, DualCardSavesTheGroupAndBothCards)
{
    const int wallet = makeAcct(QStringLiteral("Wallet"), 2);
    TNewTwoCurrCreditAcct guide;
    QString summary;
    const int id = runGuide(guide, [&] {
        choose(dd(guide, QStringLiteral("edtBank")), 1);
        next(guide);
        amount(guide, QStringLiteral("edtBaseChildLimitation"))->SetValue(20000);
        amount(guide, QStringLiteral("edtBaseChildOpenBala"))->SetValue(-10);
        next(guide);
        choose(dd(guide, QStringLiteral("edtCurrChild1CurrType")), 2);
        choose(dd(guide, QStringLiteral("edtCurrChild1Capital")), wallet);
        amount(guide, QStringLiteral("edtCurrChild1OpenBala"))->SetValue(5);
        amount(guide, QStringLiteral("edtCurrChild1Limitation"))->SetValue(3000);
        next(guide);
        // Read on the End page, before the last next saves and closes the guide.
        summary = field<QPlainTextEdit>(guide, "edtResult")->toPlainText();
        shootPages(guide, QStringLiteral("Dual"));
        next(guide);
    });
    ASSERT_GT(id, 0);
    EXPECT_TRUE(summary.startsWith(QStringLiteral("双币信用卡信息\n名称    ：(中国工商银行)双币信用卡\n开户银行：中国工商银行\n")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("\n\n信用卡子账户1信息\n账户名称：(中国工商银行)双币信用卡-卡内子账户1\n")));
    EXPECT_TRUE(summary.endsWith(QStringLiteral("资金来源：Wallet\n透支限额：3000.00")));
    // rows ends a row with a line break, which has to go before the id is put into the expected
    // text below.
    const QString group = rows(QStringLiteral("select ID from TBAcctGroup")).trimmed();
    EXPECT_EQ(rows(QStringLiteral("select Name from TBAcctGroup")), QStringLiteral("(中国工商银行)双币信用卡\n"));
    // Two cards in one group under bank 1: the base card with currency 1 and limit 20000, and the
    // second, saved right after it as id + 1, with currency 2 and limit 3000. The wallet is no
    // part of the card and is left out.
    EXPECT_EQ(rows(QStringLiteral("select a.ID,a.AcctType,a.CurrType,a.cacct,c.Limited,r.GroupID,d.InstitutionID from "
                                  "TBStdAcct a join TBCreditCardAcct c on c.AcctID=a.ID join TBAcctRelation r on "
                                  "r.AcctID=a.ID join TBAcctDetail d on d.AcctID=a.ID where a.ID<>%1 order by a.ID")
                       .arg(wallet)),
              QStringLiteral("%1|3|1|0|20000|%2|1\n%3|3|2|0|3000|%2|1\n").arg(id).arg(group).arg(id + 1));
    // The base card named no source of funds, so its opening is a type 0 row with no second
    // account. The second card named the wallet, so its opening is a type 4 row from the wallet to
    // id + 1.
    EXPECT_EQ(rows(QStringLiteral("select TransType,AcctNo1,AcctNo2 from TBTransaction order by ID")),
              QStringLiteral("0|%1|0\n4|%2|%3\n").arg(id).arg(wallet).arg(id + 1));
}

TEST_F(CardGroupGuides, ARefusedSecondCardLeavesNothingOfTheCard)
{
    // The pattern matches the default name of the second card but not "Duo-基本子账户". The base card's
    // insert therefore passes and has to be undone when the second one fails.
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBStdAcct"), QStringLiteral("NEW.Name like '%卡内子账户1'"));
    const QString before = bookState();
    TNewTwoCurrCreditAcct guide;
    bool open = false;
    const int id = runGuide(guide, [&] {
        edit(guide, QStringLiteral("edtName"))->setText(QStringLiteral("Duo"));
        next(guide);
        amount(guide, QStringLiteral("edtBaseChildOpenBala"))->SetValue(7);
        next(guide);
        choose(dd(guide, QStringLiteral("edtCurrChild1CurrType")), 3);
        next(guide);
        next(guide);
        // Sampled right after the finishing step, while the guide is still being run.
        // expectRefused then compares it together with the id and the book's state from before.
        open = guide.isVisible();
    });
    expectRefused(id, open, before);
}

// Choosing a deposit kind decides which of the two extra tabs shows, how it is captioned and what
// happens to the tax box. Tab 1 serves kinds 0 and 3, tab 2 kinds 1, 4 and 5, and kind 2 shows
// neither.
TEST_F(CardGroupGuides, DepositPagesFollowTheKindTable)
{
    struct Case
    {
        int kind;
        bool lumpTab, instalTab;
        const char *caption, *amountLabel, *endLabel;
        int tax; // -1 unchanged, 0 unchecked, 1 checked
        bool taxShown;
    };
    const Case cases[] = {
        {0, true, false, "整存整取存单", "", "", -1, true},  {1, false, true, "零存整取存单", "月存金额：", "到期本息合计：", 1, true},
        {2, false, false, "", "", "", -1, true},             {3, true, false, "存本取息存单", "", "", -1, true},
        {4, false, true, "整存零取存单", "月取金额：", "到期利息合计：", 1, true},
        {5, false, true, "教育储蓄存单", "月存金额：", "到期本息合计：", 0, false},
    };
    TNewOneCardAcct guide;
    runGuide(guide, [&] {
        auto *tabs = guide.findChild<QTabWidget *>(QStringLiteral("edtDepositChild1Tabs"));
        ASSERT_NE(tabs, nullptr);
        auto *kind = dd(guide, QStringLiteral("edtDepositChild1Kind"));
        auto *tax = guide.findChild<QCheckBox *>(QStringLiteral("edtDepositChild1TaxDeduct"));
        EXPECT_EQ(kind->text(), QStringLiteral("整存整取"));
        for (const Case &c : cases) {
            SCOPED_TRACE(c.kind);
            // Unchecked before the choice, so a checked box afterwards, as for kinds 1 and 4, must
            // come from choosing the kind.
            tax->setChecked(false);
            choose(kind, c.kind);
            EXPECT_EQ(tabs->isTabVisible(1), c.lumpTab);
            EXPECT_EQ(tabs->isTabVisible(2), c.instalTab);
            if (c.lumpTab) {
                EXPECT_EQ(tabs->tabText(1), QString::fromUtf8(c.caption));
            }
            if (c.instalTab) {
                EXPECT_EQ(tabs->tabText(2), QString::fromUtf8(c.caption));
                // The label is looked up by position, at x 12 in the row of the monthly amount, so
                // moving either widget can break this lookup. The cast gives null when something
                // other than a label lies there.
                auto *label = qobject_cast<QLabel *>(
                    tabs->widget(2)->childAt(12, amount(guide, QStringLiteral("edtDepositChild1MonthSum"))->y() + 5));
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->text(), QString::fromUtf8(c.amountLabel));
            }
            if (c.tax >= 0) {
                EXPECT_EQ(tax->isChecked(), c.tax == 1);
            }
            // isVisibleTo ignores whether the tab page itself is in front; it tells whether the
            // box was hidden within the page.
            EXPECT_EQ(tax->isVisibleTo(tabs->widget(0)), c.taxShown);
        }
        // Kind 5 came last and hid the tax box; going back to kind 0 must bring it out again.
        choose(kind, 0);
        EXPECT_TRUE(tax->isVisibleTo(tabs->widget(0)));
    });
}

// Works on 200 a month for 12 months at rate 3, on top of an opening balance of 1000.
TEST_F(CardGroupGuides, AnInstalmentMaturityAddsTheOpeningBalanceOnce)
{
    TNewOneCardAcct guide;
    runGuide(guide, [&] {
        choose(dd(guide, QStringLiteral("edtDepositChild1Kind")), 1);
        amount(guide, QStringLiteral("edtDepositChild1OpenBala"))->SetValue(1000);
        amount(guide, QStringLiteral("edtDepositChild1MonthSum"))->SetValue(200);
        amount(guide, QStringLiteral("edtDepositChild1Rate2"))->SetValue(3);
        field<QSpinBox>(guide, "edtDepositChild1Term2")->setValue(1);
        field<QComboBox>(guide, "edtDepositChild1TermType2")->setCurrentIndex(0); // 12 months
        amount(guide, QStringLiteral("edtDepositChild1Rate2"))->SetValue(3);
        // Emitted by hand to act as the user finishing the edit, once all the inputs are in place.
        emit amount(guide, QStringLiteral("edtDepositChild1Rate2"))->editingFinished();
        auto *tax = guide.findChild<QCheckBox *>(QStringLiteral("edtDepositChild1TaxDeduct"));
        // CalcEndAmount is given the monthly sums but not the opening balance, so 1000 is added
        // once here. The tax flag and the date are read from the guide, so the expected value
        // follows its defaults.
        const double want = TFixedDepositAcct::CalcEndAmount(1, tax->isChecked(), 3, 12, 200,
                                                              field<TLsDatetimePicker>(guide, "edtDepositChild1OpenDate")->Date())
                            + 1000;
        // The field holds whole cents, so the expected value is rounded the same way and compared
        // within half a cent.
        EXPECT_NEAR(amount(guide, QStringLiteral("edtDepositChild1EndAmount2"))->Value(), std::round(want * 100) / 100, 0.005);
        // The payments alone come to 1000 + 12 * 200 = 3400. A larger result shows that interest
        // was counted.
        EXPECT_GT(want, 1000 + 2400);
    });
}

TEST_F(CardGroupGuides, CombinedCardSavesEveryNamedSubAccountWithItsOpening)
{
    const int wallet = makeAcct(QStringLiteral("Wallet"));
    TNewOneCardAcct guide;
    QString summary;
    const int id = runGuide(guide, [&] {
        // The double quote in the name must come through the defaults and the SQL of the save
        // unchanged.
        edit(guide, QStringLiteral("edtName"))->setText(QStringLiteral("(a\"b)一卡通"));
        next(guide);
        EXPECT_EQ(edit(guide, QStringLiteral("edtBaseChildName"))->text(), QStringLiteral("(a\"b)一卡通-基本子账户"));
        choose(dd(guide, QStringLiteral("edtBaseChildCapital")), wallet);
        amount(guide, QStringLiteral("edtBaseChildOpenBala"))->SetValue(100);
        next(guide);
        edit(guide, QStringLiteral("edtCurrChild1Name"))->setText(QStringLiteral("Spare"));
        amount(guide, QStringLiteral("edtCurrChild1OpenBala"))->SetValue(-50);
        next(guide);
        next(guide); // 活期子账户2 left empty
        // Differs from the current sub-account "Spare" in case alone, so deposit names are checked
        // against those of earlier pages.
        edit(guide, QStringLiteral("edtDepositChild1Name"))->setText(QStringLiteral("SPARE"));
        next(guide);
        EXPECT_EQ(lastBox(), "定期子账户1的名称已存在，清重新输入！");
        edit(guide, QStringLiteral("edtDepositChild1Name"))->setText(QStringLiteral("Fixed"));
        // Two units of the first term type, years. The summary shows 2年, while the table keeps
        // months: 2 * 12 = 24.
        field<QSpinBox>(guide, "edtDepositChild1Term")->setValue(2);
        field<QComboBox>(guide, "edtDepositChild1TermType")->setCurrentIndex(0);
        amount(guide, QStringLiteral("edtDepositChild1Rate"))->SetValue(3.5);
        next(guide);
        next(guide);
        summary = field<QPlainTextEdit>(guide, "edtResult")->toPlainText();
        shootPages(guide, QStringLiteral("OneCard"));
        next(guide);
    });
    ASSERT_GT(id, 0);
    EXPECT_FALSE(summary.contains(QStringLiteral("活期子账户2信息")));
    EXPECT_TRUE(summary.contains(QStringLiteral("定期子账户1信息\n账户名称：Fixed\n")));
    EXPECT_TRUE(summary.contains(QStringLiteral("年利率  ：3.5%\n存期    ：2年\n")));
    // No bank was chosen, so the summary leaves the bank line out.
    EXPECT_FALSE(summary.contains(QStringLiteral("开户银行：")));
    EXPECT_EQ(rows(QStringLiteral("select Name from TBAcctGroup")), QStringLiteral("(a\"b)一卡通\n"));
    // Three accounts for five sub-account pages: the ones whose name stayed empty are skipped.
    // Current accounts have type 2, the deposit type 5.
    EXPECT_EQ(rows(QStringLiteral("select a.Name,a.AcctType,a.cacct from TBStdAcct a join TBAcctRelation r on r.AcctID=a.ID "
                                  "order by a.ID")),
              QStringLiteral("(a\"b)一卡通-基本子账户|2|0\nSpare|2|0\nFixed|5|0\n"));
    EXPECT_EQ(rows(QStringLiteral("select a.ID from TBStdAcct a where a.Name='(a\"b)一卡通-基本子账户'")),
              QStringLiteral("%1\n").arg(id));
    // The rate is stored multiplied by a million: 3.5 becomes 3500000.
    EXPECT_EQ(rows(QStringLiteral("select type,Term,cast(Yrate as integer) from TBDepositAcct")),
              QStringLiteral("0|24|3500000\n"));
    // The base account's 100 comes out of the wallet, so the row carries -100 and 100. "Spare" has
    // no source and gets a plain opening of -50. "Fixed" was given no opening balance and has no
    // row.
    EXPECT_EQ(rows(QStringLiteral("select TransType,AcctNo1,AcctNo2,Sum1,Sum2 from TBTransaction order by ID")),
              QStringLiteral("4|%1|%2|-100|100\n0|%3|0|-50|0\n").arg(wallet).arg(id).arg(id + 1));
}

TEST_F(CardGroupGuides, ARefusedDepositSubAccountLeavesNothingOfTheCard)
{
    // Matches "Second" exactly, so the base account and "First" are accepted and must not remain
    // once the last deposit is refused.
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBStdAcct"), QStringLiteral("NEW.Name = 'Second'"));
    const QString before = bookState();
    TNewOneCardAcct guide;
    bool open = false;
    const int id = runGuide(guide, [&] {
        edit(guide, QStringLiteral("edtName"))->setText(QStringLiteral("Card"));
        next(guide);
        amount(guide, QStringLiteral("edtBaseChildOpenBala"))->SetValue(10);
        next(guide);
        // Both current-account pages are passed with empty names, which is allowed.
        next(guide);
        next(guide);
        edit(guide, QStringLiteral("edtDepositChild1Name"))->setText(QStringLiteral("First"));
        next(guide);
        edit(guide, QStringLiteral("edtDepositChild2Name"))->setText(QStringLiteral("Second"));
        next(guide);
        next(guide);
        open = guide.isVisible();
    });
    expectRefused(id, open, before);
}

// This kind has no BaseAcctInfo page, so the first deposit page holds the base sub-account, named
// after the book and with its currency locked.
TEST_F(CardGroupGuides, TheDepositPassbookSavesItsBaseDeposit)
{
    TNewDepositOneCardAcct guide;
    const int id = runGuide(guide, [&] {
        edit(guide, QStringLiteral("edtName"))->setText(QStringLiteral("Book"));
        next(guide);
        EXPECT_EQ(pageName(guide), QStringLiteral("DepositAcct1"));
        EXPECT_FALSE(dd(guide, QStringLiteral("edtDepositChild1CurrType"))->isEnabled());
        choose(dd(guide, QStringLiteral("edtDepositChild1Kind")), 2);
        amount(guide, QStringLiteral("edtDepositChild1OpenBala"))->SetValue(300);
        next(guide);
        edit(guide, QStringLiteral("edtDepositChild2Name"))->setText(QStringLiteral("book-基本子账户"));
        next(guide);
        // The second deposit page is numbered 1 in the message, because the first one is the base.
        EXPECT_EQ(lastBox(), "定期子账户1的名称已存在，清重新输入！");
        // The extra deposit is optional: with its name emptied the page lets the user through and
        // nothing is saved for it.
        edit(guide, QStringLiteral("edtDepositChild2Name"))->clear();
        next(guide);
        EXPECT_EQ(pageName(guide), QStringLiteral("End"));
        next(guide);
    });
    ASSERT_GT(id, 0);
    EXPECT_EQ(rows(QStringLiteral("select a.Name,a.AcctType,d.type,d.RemindFlag from TBStdAcct a join TBDepositAcct d on "
                                  "d.AcctID=a.ID")),
              QStringLiteral("Book-基本子账户|5|2|0\n"));
    EXPECT_EQ(rows(QStringLiteral("select TransType,Sum1 from TBTransaction")), QStringLiteral("0|300\n"));
}
} // namespace card_group_guides_test
