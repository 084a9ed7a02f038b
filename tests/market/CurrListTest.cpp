// The currencies page, the currency and rate editors, and the drop-downs' add-new entries.
#include "MasterFixture.h"

#include "CurrDlg.h"
#include "CurrList.h"
#include "EditNMarketBond.h"
#include "EditOpenFund.h"
#include "EditSecurity.h"
#include "MasterDialogKit.h"
#include "RefusingDisk.h"

#include "LsBrowseGrid.h"
#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "LsGridModel.h"

#include "Book.h"
#include "BusiSetting.h"
#include "FillDropDown.h"
#include "PriceMemory.h"

#include "TransDlg.h"
#include "TransType.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace curr_list_test {

using namespace mastertest;
using market::TCurrDlg;
using market::TCurrListFm;
using market::TExchangeRateDlg;

namespace {

// Drives the currency list, the currency and rate editors and the add-new entries of drop-downs as
// a user would, then checks the message boxes, the stored rows and the rates held in PriceMemory.
// Editors are either built on the stack and called directly, or opened by the program in a modal
// loop, in which case whenModal must be given its callback before the call that blocks. A rate
// lives both in TBStdPrice and in PriceMemory, so tests that save one often look at both. The
// parameterised tests at the end repeat saves on a disk that refuses a write and expect book,
// memory and page to be unchanged.
class Currencies : public MasterFixture
{
protected:
    // Counts one direction of a pair only: the row for A against B is not the row for B against A.
    // That lets a test tell a replaced inverse (3,2 gives 0 and 2,3 gives 1) from two rows kept
    // side by side.
    int rateRows(int A, int B)
    {
        return count(QStringLiteral("from TBStdPrice where ObjectID=%1 and MessureObjectID=%2").arg(A).arg(B));
    }
};

} // namespace

TEST_F(Currencies, ThePresetCurrenciesKeepTheirNamesAndTheRenminbiItsRate)
{
    // Three levels of protection are expected: currency 1 is locked entirely, 2 and 3 let only the
    // rate change, and 4 is open for both. The names flag also covers the cash and remittance
    // boxes, since those are part of the currency's identity.
    const struct {
        int id;
        bool names, rate;
    } cases[] = {{1, false, false}, {2, false, true}, {3, false, true}, {4, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        TCurrDlg dialog;
        ASSERT_TRUE(dialog.LoadCurrency(c.id));
        for (QWidget *w : std::initializer_list<QWidget *>{dialog.edName, dialog.edEnglish, dialog.chkCash, dialog.chkBill})
            EXPECT_EQ(w->isEnabled(), c.names) << w->objectName().toStdString();
        EXPECT_EQ(dialog.edRate->isEnabled(), c.rate);
    }
    // The rate of a preset currency changes; its name stays.
    TCurrDlg dialog;
    ASSERT_TRUE(dialog.LoadCurrency(2));
    dialog.edRate->setText(QStringLiteral("7.25"));
    dialog.SaveExitClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Loads a fresh object from the book, so the check reads what was stored and not what the
    // dialog still holds.
    TCurrencyObj dollar;
    ASSERT_TRUE(dollar.Load(2));
    EXPECT_EQ(dollar.RMBPrice, Currency::fromDouble(7.25));
    EXPECT_EQ(dollar.ChineseName, QStringLiteral("美元"));
}

TEST_F(Currencies, ARemittanceCurrencySharesItsPlainNameWithTheCashOne)
{
    // The rows run in order against one book and depend on each other. The fifth has an empty
    // message, which means it is accepted and saved, and only because of that row does the sixth
    // find a remittance dollar to collide with.
    const struct {
        const char *name, *abbr, *rate;
        bool bill;
        const char *message;
    } cases[] = {
        {" ", "USD", "7", true, "请输入货币名称！"},
        {"美元", " ", "7", true, "请输入英文简称！"},
        {"美元", "USD", "7", false, "货币名称美元已经存在"}, // the cash dollar is preset
        {"美元", "USD", "0", true, "请输入汇率！"},
        {"美元", "usd", "7.12345", true, ""},
        {"美元", "USX", "7", true, "货币名称美元已经存在"}, // now the remittance one exists too
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // Boxes of an earlier row must go first, otherwise lastBox() could return an old message
        // and hide a missing one.
        boxes.clear();
        TCurrDlg dialog;
        dialog.StartNew();
        dialog.edName->setText(QString::fromUtf8(c.name));
        dialog.edEnglish->setText(QString::fromUtf8(c.abbr));
        dialog.edRate->setText(QString::fromUtf8(c.rate));
        dialog.chkBill->setChecked(c.bill);
        // Validation must pass exactly when the row's message is empty, so one comparison covers
        // both the refused and the accepted rows.
        EXPECT_EQ(dialog.Validate(), *c.message == 0);
        if (*c.message) {
            EXPECT_EQ(lastBox(), QString::fromUtf8(c.message));
            continue;
        }
        const int id = dialog.SaveCurrency();
        ASSERT_GT(id, 0);
        TCurrencyObj saved;
        ASSERT_TRUE(saved.Load(id));
        // The user types the plain name and the save adds the suffix, which is how the cash and
        // the remittance dollar can both exist. The typed 7.12345 comes back as 7.1235, because
        // the price keeps four decimals.
        EXPECT_EQ(saved.ChineseName, QStringLiteral("美元(汇)"));
        EXPECT_EQ(saved.CashOrBill, 1);
        EXPECT_EQ(saved.RMBPrice, Currency::fromDouble(7.1235));
    }
    // Two rows in all: the preset cash dollar and the one saved by the fifth case. A higher count
    // would mean that a refused case had been written after all.
    EXPECT_EQ(count(QStringLiteral("from TBCurrency where ChineseName like '美元%'")), 2);
}

TEST_F(Currencies, SaveAndNewThenCancelReturnsOk)
{
    // AddCurrency blocks until its dialog closes, so the callback that fills and closes the dialog
    // has to be registered first.
    whenModal<TCurrDlg>([this](TCurrDlg *d) {
        ASSERT_NE(d, nullptr);
        d->edName->setText(QStringLiteral("新加坡元"));
        d->edEnglish->setText(QStringLiteral("SGD"));
        d->edRate->setText(QStringLiteral("8.1"));
        d->btnSaveNew->click();
        // An emptied name field shows that the save went through and the dialog is ready for the
        // next currency. If it was refused instead, the last box's text is added to the failure
        // output.
        EXPECT_TRUE(d->edName->text().isEmpty()) << (boxes.empty() ? std::string() : boxes.back().text.toStdString());
        EXPECT_TRUE(d->isVisible());
        d->btnCancel->click();
    });
    // Cancel comes after a successful save here, so the call still has to return the id of the
    // saved currency. Cancelling the edit further down, with nothing saved, gives -1.
    const int id = market::AddCurrency();
    EXPECT_GT(id, 0);
    EXPECT_EQ(value(QStringLiteral("select ChineseName from TBCurrency where TransObjID=%1").arg(id), QStringLiteral("ChineseName")),
              QStringLiteral("新加坡元"));
    whenModal<TCurrDlg>([](TCurrDlg *d) {
        ASSERT_NE(d, nullptr);
        d->btnCancel->click();
    });
    EXPECT_EQ(market::EditCurrency(id), -1);
}

TEST_F(Currencies, TheBaseAndPresetCurrenciesAreNotDeleted)
{
    TCurrListFm page;
    page.resize(800, 400);
    page.show();
    pump();
    // Moves the data set to the currency, lets the grid follow and refreshes the actions, because
    // their enabled state depends on the current row. An unknown id runs to the end of the set, so
    // the final comparison reports whether the page really stands on the wanted currency.
    auto select = [&page](int Id) {
        jet::DataSet *set = page.DBGRID->DataSet();
        for (set->First(); !set->Eof(); set->Next())
            if (set->FieldByName(u"TransObjID")->AsInteger() == Id)
                break;
        page.DBGRID->ShowCurrentRecord();
        page.UpdateActions();
        return page.CurrentCurrency() == Id;
    };
    // Covers the base currency 1 together with the presets 2 and 3; currency 4 below is the
    // counterexample that may be deleted as long as it is not the base.
    for (int id : {1, 2, 3}) {
        ASSERT_TRUE(select(id));
        EXPECT_FALSE(page.actDel->isEnabled()) << id;
    }
    ASSERT_TRUE(select(4));
    EXPECT_TRUE(page.actDel->isEnabled());
    EXPECT_TRUE(page.actLocalCurr->isEnabled());
    page.actLocalCurrExecute();
    EXPECT_EQ(TheBusiSetting->GetBaseCurrency(), 4);
    // Selects currency 4 again before looking at its actions, so the check does not rely on the
    // selection surviving the change of base currency.
    ASSERT_TRUE(select(4));
    EXPECT_FALSE(page.actLocalCurr->isEnabled());
    // Column 0 carries the mark of the base currency. It has to move from the first row, currency
    // 1, to the fourth row, currency 4, with no second mark left behind.
    EXPECT_EQ(page.CurrencyCellText(3, 0), QStringLiteral("√"));
    EXPECT_EQ(page.CurrencyCellText(0, 0), QString());
    boxes.clear();
    // The handler is called directly, not through the action, so its own refusal is tested
    // whatever the enabled state of the action is.
    page.actDelExecute();
    EXPECT_EQ(lastBox(), QStringLiteral("你不能删除本币！"));
    EXPECT_EQ(count(QStringLiteral("from TBCurrency where TransObjID=4")), 1);
    // Puts the renminbi back as base currency before the filter checks, which are not about the
    // changed base.
    TheBusiSetting->SetBaseCurrency(1);
    // The remittance filter lists only remittance currencies.
    const int bill = [] {
        // Saves the remittance dollar through the object and not the dialog. It is the only
        // remittance currency in this test's book, so the filter must show exactly one row and
        // make it the current one.
        TCurrencyObj c;
        c.ChineseName = QStringLiteral("美元");
        c.EnglishAbbr = QStringLiteral("USD");
        c.CashOrBill = 1;
        c.RMBPrice = Currency::fromUnits(7);
        return c.Save() ? c.ID : 0;
    }();
    page.actOptionBill->trigger();
    EXPECT_EQ(page.DBGRID->GridModel()->rowCount(), 1);
    EXPECT_EQ(page.CurrentCurrency(), bill);
    page.actOptionAll->trigger();
    EXPECT_GT(page.DBGRID->GridModel()->rowCount(), 6);
}

TEST_F(Currencies, ARateNeedsTwoCurrenciesAndReplacesItsInverse)
{
    // One dialog serves all refused rows and then the two real saves, so each step sets both
    // currencies and the rate again and takes nothing over from the step before.
    TExchangeRateDlg dialog;
    dialog.StartNew();
    // Key 0 stands for no currency chosen. Each row breaks one rule: a side missing, both sides
    // the same, no rate, and a negative rate.
    const struct {
        int a, b;
        const char *rate, *message;
    } cases[] = {{0, 3, "1", "请输入货币！"}, {2, 0, "1", "请输入货币！"}, {2, 2, "1", "请输入两种不同的货币！"},
                 {2, 3, "", "请输入汇率！"},   {2, 3, "-2", "请输入汇率！"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        boxes.clear();
        dialog.SelCurr1->SetKey(c.a);
        dialog.SelCurr2->SetKey(c.b);
        dialog.edRate->setText(QString::fromUtf8(c.rate));
        EXPECT_FALSE(dialog.Validate());
        EXPECT_EQ(lastBox(), QString::fromUtf8(c.message));
    }
    // HKD/USD stored first; USD/HKD then replaces it: one row for the pair.
    dialog.SelCurr1->SetKey(3);
    dialog.SelCurr2->SetKey(2);
    dialog.edRate->setText(QStringLiteral("0.1282"));
    // Save-and-new leaves the dialog in use, so the inverse pair can be entered in the same dialog
    // right after it.
    dialog.SaveNewClick();
    EXPECT_EQ(rateRows(3, 2), 1);
    dialog.SelCurr1->SetKey(2);
    dialog.SelCurr2->SetKey(3);
    // The label is refreshed explicitly before it is read; it must follow the order of the two
    // keys, so 2 and 3 read USD/HKD.
    dialog.UpdatePairName();
    EXPECT_EQ(dialog.lblRate->text(), QStringLiteral("USD/HKD"));
    dialog.edRate->setText(QStringLiteral("7.8"));
    dialog.SaveExitClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The 3/2 row with 0.1282 must be gone once 2/3 is stored with 7.8. If both stayed, the pair
    // would have two rates that could drift apart, as 1 / 7.8 is only roughly 0.1282.
    EXPECT_EQ(rateRows(3, 2), 0);
    EXPECT_EQ(rateRows(2, 3), 1);
    EXPECT_DOUBLE_EQ(PriceMemory->GetRate(2, 3), 7.8);

    // A second dialog loads the pair by its key, which shows that the stored rate and the label
    // come back in the direction in which they were saved.
    TExchangeRateDlg edit;
    ASSERT_TRUE(edit.LoadPair(2, 3));
    EXPECT_EQ(edit.edRate->Value(), 7.8);
    EXPECT_EQ(edit.lblRate->text(), QStringLiteral("USD/HKD"));
}

// Editing a rate into another pair moves the row, never a currency's own rate, and all of it is one
// unit: a refused save leaves the rows and the rates in memory as they were.
TEST_F(Currencies, EditingARateIntoAnotherPairLosesNoRate)
{
    TCurrDlg dollar;
    ASSERT_TRUE(dollar.LoadCurrency(2));
    dollar.edRate->setText(QStringLiteral("7.25"));
    dollar.SaveExitClick();
    // The dollar's own rate is its price in renminbi, saved by the currency editor and read here
    // as the pair 2/1. The checks that follow rest on it, so the test stops if it is not 7.25.
    ASSERT_DOUBLE_EQ(PriceMemory->GetRate(2, 1), 7.25);
    // Opens the editor on the From pair, points it at the To pair with a new rate and saves. It
    // returns whether the dialog was accepted, and clears the boxes first so that lastBox()
    // afterwards belongs to this edit.
    const auto editPair = [this](int FromA, int FromB, int ToA, int ToB, const char *Rate) {
        boxes.clear();
        TExchangeRateDlg edit;
        EXPECT_TRUE(edit.LoadPair(FromA, FromB));
        edit.SelCurr1->SetKey(ToA);
        edit.SelCurr2->SetKey(ToB);
        edit.edRate->setText(QString::fromLatin1(Rate));
        edit.SaveExitClick();
        return edit.result() == QDialog::Accepted;
    };

    // The dollar's own rate to the renminbi stays when its row is edited into the Hong Kong dollar's.
    ASSERT_TRUE(editPair(2, 1, 3, 1, "0.93"));
    // An own rate is copied, not moved: 2/1 keeps its row and its 7.25 while 3/1 gets 0.93.
    EXPECT_EQ(rateRows(2, 1), 1);
    EXPECT_DOUBLE_EQ(PriceMemory->GetRate(2, 1), 7.25);
    EXPECT_DOUBLE_EQ(PriceMemory->GetRate(3, 1), 0.93);

    // A rate between two other currencies moves to the chosen pair.
    TExchangeRateDlg add;
    add.StartNew();
    add.SelCurr1->SetKey(2);
    add.SelCurr2->SetKey(3);
    add.edRate->setText(QStringLiteral("7.8"));
    add.SaveExitClick();
    ASSERT_EQ(rateRows(2, 3), 1);
    // Neither side is the renminbi here, so this is a true move: the 2/3 row disappears and 4/3
    // takes over with 5.5.
    ASSERT_TRUE(editPair(2, 3, 4, 3, "5.5"));
    EXPECT_EQ(rateRows(2, 3), 0);
    EXPECT_EQ(rateRows(4, 3), 1);

    // A save the book refuses deletes nothing.
    const double before = PriceMemory->GetRate(4, 3);
    // The trigger aborts each insert into the price table while deletes still work. A save that
    // removed the old row and did not roll back would therefore lose 4/3, which is what the row
    // counts below would reveal.
    CurrentConnection->GetConnection()->executeNative(
        QStringLiteral("CREATE TRIGGER refuse_rate BEFORE INSERT ON TBStdPrice BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    EXPECT_FALSE(editPair(4, 3, 2, 3, "7.7"));
    EXPECT_EQ(lastBox(), QStringLiteral("保存失败！"));
    // Dropped right after the refused edit, so that the table takes inserts again.
    CurrentConnection->GetConnection()->executeNative(QStringLiteral("DROP TRIGGER refuse_rate"));
    EXPECT_EQ(rateRows(4, 3), 1);
    EXPECT_EQ(rateRows(2, 3), 0);
    // Memory has to agree with the book after the refusal: 4/3 still has the rate read before the
    // edit, and the new pair's 7.7 has not displaced it.
    EXPECT_DOUBLE_EQ(PriceMemory->GetRate(4, 3), before);
    EXPECT_DOUBLE_EQ(PriceMemory->GetRate(2, 1), 7.25);
}

// An edit whose new pair is the inverse of a currency's own rate keeps that rate: the currency page
// and every conversion go on reading the dollar's 7.25.
TEST_F(Currencies, AnEditIntoTheInverseOfAnOwnRateKeepsTheOwnRate)
{
    TCurrDlg dollar;
    ASSERT_TRUE(dollar.LoadCurrency(2));
    dollar.edRate->setText(QStringLiteral("7.25"));
    dollar.SaveExitClick();
    ASSERT_DOUBLE_EQ(PriceMemory->GetRate(2, 1), 7.25);
    // Stores 3/2 as an ordinary rate between two currencies, which the second case below edits
    // into 1/2.
    TExchangeRateDlg add;
    add.StartNew();
    add.SelCurr1->SetKey(3);
    add.SelCurr2->SetKey(2);
    add.edRate->setText(QStringLiteral("0.1282"));
    add.SaveExitClick();
    ASSERT_EQ(rateRows(3, 2), 1);
    const struct
    {
        const char *what;
        int fromA, fromB;
        const char *rate;
    } cases[] = {{"the own rate swapped", 2, 1, "0.2"}, {"another pair edited into it", 3, 2, "0.138"}};
    // Both cases end in the pair 1/2. Saving a pair normally removes its inverse, but here the
    // inverse 2/1 is the dollar's own rate and must survive with 7.25.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TExchangeRateDlg edit;
        ASSERT_TRUE(edit.LoadPair(c.fromA, c.fromB));
        edit.SelCurr1->SetKey(1);
        edit.SelCurr2->SetKey(2);
        edit.edRate->setText(QString::fromLatin1(c.rate));
        edit.SaveExitClick();
        EXPECT_EQ(edit.result(), QDialog::Accepted);
        EXPECT_EQ(rateRows(2, 1), 1);
        // Still one row after the second case, although the first had already stored 1/2: the
        // later save replaces that rate and adds no duplicate.
        EXPECT_EQ(rateRows(1, 2), 1);
        EXPECT_DOUBLE_EQ(PriceMemory->GetRate(2, 1), 7.25);
    }
    // Checked after the loop, because 3/2 is an ordinary rate and leaves its old place only when
    // the second case moves it.
    EXPECT_EQ(rateRows(3, 2), 0);
}

TEST_F(Currencies, TheAddNewEntriesOpenTheEditorsAndSelectTheNewRow)
{
    // Each row names a dictionary key, the value passed in as NewId, the steps that fill the
    // editor, and the table that should grow. NewId works both ways: on entry it can narrow the
    // choice, as 2 leaves only 沪市B股 for securities, and on return it holds the new row's id.
    const struct {
        const char *key;
        int kind; // NewId on entry
        std::function<void(QDialog *)> fill; // nullptr: cancel
        const char *table;
    } cases[] = {
        {"OpenFund", 0,
         [](QDialog *d) {
             auto *f = qobject_cast<market::TEditOpenFundFm *>(d);
             ASSERT_NE(f, nullptr);
             f->RzEditSimpleName->setText(QStringLiteral("华夏成长"));
             f->RzEditCode->setText(QStringLiteral("000001"));
             f->RzButtonOK->click();
         },
         "TBOpenFund"},
        {"NMarketBond", 0,
         [](QDialog *d) {
             auto *f = qobject_cast<market::TEditNMarketBondFm *>(d);
             ASSERT_NE(f, nullptr);
             f->RzEditName->setText(QStringLiteral("储蓄国债"));
             f->RzButtonOK->click();
         },
         "TBDebtObject"},
        {"Security", 2,
         [](QDialog *d) {
             auto *f = qobject_cast<market::TEditSecurityFm *>(d);
             ASSERT_NE(f, nullptr);
             ASSERT_EQ(f->RzComboBoxType->count(), 1);
             EXPECT_EQ(f->RzComboBoxType->currentText(), QStringLiteral("沪市B股"));
             f->RzEditName->setText(QStringLiteral("云赛B股"));
             f->RzEditCode->setText(QStringLiteral("900901"));
             f->RzButtonOK->click();
         },
         "TBSecurities"},
        {"Currency", 0,
         [](QDialog *d) {
             auto *f = qobject_cast<TCurrDlg *>(d);
             ASSERT_NE(f, nullptr);
             f->edName->setText(QStringLiteral("新加坡元"));
             f->edEnglish->setText(QStringLiteral("SGD"));
             f->edRate->setText(QStringLiteral("8.1"));
             f->btnSaveExit->click();
         },
         "TBCurrency"},
        {"Currency", 0, nullptr, "TBCurrency"},
        {"OpenFund", 0, nullptr, "TBOpenFund"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        shell::TLsDropDownList dropDown;
        dropDown.KeyField = QStringLiteral("TransObjID");
        dropDown.DispField = QStringLiteral("ObjName");
        // The list starts out with currencies whatever the key is. For a fund, bond or security
        // the new id must therefore have been put into the list by the call itself.
        FillCurrencyDropDown(&dropDown);
        dropDown.SetKey(1);
        const int itemsBefore = dropDown.Items()->Count();
        const int rowsBefore = count(QStringLiteral("from %1").arg(QLatin1String(c.table)));
        // The callback gets its own copy of the function. An empty one stands for the user
        // cancelling, so the dialog is rejected.
        const auto fill = c.fill;
        whenModal<QDialog>([fill](QDialog *d) {
            ASSERT_NE(d, nullptr);
            if (fill)
                fill(d);
            else
                d->reject();
        });
        int id = c.kind;
        const bool added = form->Ctrl()->AddNewDictItem(QString::fromLatin1(c.key), id, &dropDown);
        pump();
        EXPECT_EQ(added, fill != nullptr);
        // Exactly one new row when the editor was confirmed and none when it was cancelled, so a
        // half-finished entry cannot go unnoticed.
        EXPECT_EQ(count(QStringLiteral("from %1").arg(QLatin1String(c.table))), rowsBefore + (added ? 1 : 0));
        if (added) {
            EXPECT_GE(dropDown.Items()->IndexOfObject(id), 0);
        } else {
            // After a cancel the list must be as long as before and still stand on key 1: the
            // user's former choice is not lost.
            EXPECT_EQ(dropDown.Items()->Count(), itemsBefore);
            EXPECT_EQ(dropDown.Key(), 1);
        }
    }
}

TEST_F(Currencies, TheCashAdjustmentsCurrencyEntryAddsACurrencyAndSelectsIt)
{
    int selected = 0;
    bool shown = false;
    whenModal<QDialog>([&](QDialog *d) {
        ASSERT_NE(d, nullptr);
        auto *currency = d->findChild<shell::TLsDropDownList *>(QStringLiteral("selCurr"));
        ASSERT_NE(currency, nullptr);
        ASSERT_TRUE(bool(currency->OnAddNew));
        // Registered from inside the outer dialog's callback, because OnAddNew opens a second
        // modal dialog and does not return until that one is closed.
        whenModal<TCurrDlg>([](TCurrDlg *c) {
            ASSERT_NE(c, nullptr);
            c->edName->setText(QStringLiteral("新加坡元"));
            c->edEnglish->setText(QStringLiteral("SGD"));
            c->edRate->setText(QStringLiteral("5.3"));
            c->btnSaveExit->click();
        });
        // What the drop-down's add-new entry does.
        int id = 0;
        currency->OnAddNew(currency, id, shown);
        // The handler only reports the new id; choosing it is left to the caller. Key() is read
        // afterwards, so the value checked is what the drop-down really accepted.
        if (shown && id > 0)
            currency->SetKey(id);
        selected = currency->Key();
        // The transaction itself is not wanted. Rejecting it ends the modal loop and lets
        // NewTransaction return to the checks.
        d->reject();
    });
    TTransDlgFm::NewTransaction(TTT_CashAdjust, 0, 0, 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(value(QStringLiteral("select EnglishAbbr from TBCurrency where TransObjID=%1").arg(selected),
                    QStringLiteral("EnglishAbbr")),
              QStringLiteral("SGD"));
}

TEST_F(Currencies, TheFundPurchasesFundEntryAddsAFundAndSelectsIt)
{
    // The purchase is opened for account 900, so that account has to be in the book before the
    // dialog is asked for.
    exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType) values (900, '我的基金', 10, 1)"));
    int selected = 0;
    bool shown = false;
    whenModal<QDialog>([&](QDialog *d) {
        ASSERT_NE(d, nullptr);
        auto *fund = d->findChild<shell::TLsDropDownList *>(QStringLiteral("SelBondCode"));
        ASSERT_NE(fund, nullptr);
        ASSERT_TRUE(bool(fund->OnAddNew));
        whenModal<market::TEditOpenFundFm>([](market::TEditOpenFundFm *e) {
            ASSERT_NE(e, nullptr);
            e->RzEditSimpleName->setText(QStringLiteral("新兴成长"));
            e->RzEditCode->setText(QStringLiteral("519100"));
            e->RzButtonOK->click();
        });
        // What the drop-down's add-new entry does.
        int id = 0;
        fund->OnAddNew(fund, id, shown);
        if (shown && id > 0)
            fund->SetKey(id);
        selected = fund->Key();
        // The fund must be in the list as well as selected, which shows that the list was brought
        // up to date after the editor closed.
        EXPECT_GE(fund->Items()->IndexOfObject(selected), 0);
        d->reject();
    });
    TTransDlgFm::NewTransaction(TTT_FundBuy, 900, 0, 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(value(QStringLiteral("select Code from TBOpenFund where TransObjID=%1").arg(selected), QStringLiteral("Code")),
              QStringLiteral("519100"));
}

TEST_F(Currencies, AStockPurchaseInABShareAccountAddsOnlyThatMarketsSecurities)
{
    // Account 901 needs both rows: the account itself and its securities account type, which is
    // what limits the securities offered below.
    exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType) values (901, 'B股账户', 8, 2)"));
    exec(QStringLiteral("insert into TBSecurityAcct (AcctID, SecuAcctType) values (901, 2)"));
    int selected = 0;
    bool shown = false;
    QStringList types;
    whenModal<QDialog>([&](QDialog *d) {
        ASSERT_NE(d, nullptr);
        auto *code = d->findChild<shell::TLsDropDownList *>(QStringLiteral("selCode"));
        ASSERT_NE(code, nullptr);
        ASSERT_TRUE(bool(code->OnAddNew));
        whenModal<market::TEditSecurityFm>([&types](market::TEditSecurityFm *e) {
            ASSERT_NE(e, nullptr);
            // Collects all types the editor offers. The id goes in as 0 here, so the limit to 沪市B股
            // has to come from the account and not from the caller.
            for (int i = 0; i < e->RzComboBoxType->count(); ++i)
                types << e->RzComboBoxType->itemText(i);
            e->RzEditName->setText(QStringLiteral("云赛B股"));
            e->RzEditCode->setText(QStringLiteral("900901"));
            e->RzButtonOK->click();
        });
        // What the drop-down's add-new entry does.
        int id = 0;
        code->OnAddNew(code, id, shown);
        if (shown && id > 0)
            code->SetKey(id);
        selected = code->Key();
        d->reject();
    });
    TTransDlgFm::NewTransaction(TTT_StockBuy, 901, 0, 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(types, QStringList{QStringLiteral("沪市B股")});
    EXPECT_EQ(value(QStringLiteral("select SecuCode from TBSecurities where TransObjID=%1").arg(selected),
                    QStringLiteral("SecuCode")),
              QStringLiteral("900901"));
}

// The currency and rate editors on a disk that refuses the write (full, turned read-only, broken),
// each as the user fills it: the editor says "保存失败！" and, on the next line, why; it stays with
// what was typed, and the currencies, the rates and the rates in memory are as they were.
struct RateEditor
{
    const char *name;
    std::function<std::unique_ptr<TDialogForm>()> open; // shown, filled
    // Gives the test the rate field whatever the editor's class is. The cast relies on open and
    // the accessors of one row agreeing on the dialog type, so a new row must keep them matched.
    std::function<TLsCalcuEdit *(TDialogForm &)> rate;
    std::function<void(TDialogForm &)> save;
};

// The rows cover changing a preset currency, adding one and adding a pair rate. The second uses
// save-and-new, the button that clears the fields on success, so it would show an editor that
// clears them after a failure too. The open functions return a value, hence EXPECT and not ASSERT
// inside them.
const RateEditor RateEditors[] = {
    {"Currency",
     [] {
         auto d = std::make_unique<TCurrDlg>();
         EXPECT_TRUE(d->LoadCurrency(2));
         d->edRate->setText(QStringLiteral("7.25"));
         return std::unique_ptr<TDialogForm>(std::move(d));
     },
     [](TDialogForm &d) { return static_cast<TCurrDlg &>(d).edRate; }, [](TDialogForm &d) { static_cast<TCurrDlg &>(d).SaveExitClick(); }},
    {"NewCurrency",
     [] {
         auto d = std::make_unique<TCurrDlg>();
         d->StartNew();
         d->edName->setText(QStringLiteral("泰铢"));
         d->edEnglish->setText(QStringLiteral("THB"));
         d->edRate->setText(QStringLiteral("0.2"));
         return std::unique_ptr<TDialogForm>(std::move(d));
     },
     [](TDialogForm &d) { return static_cast<TCurrDlg &>(d).edRate; }, [](TDialogForm &d) { static_cast<TCurrDlg &>(d).SaveNewClick(); }},
    {"Rate",
     [] {
         auto d = std::make_unique<TExchangeRateDlg>();
         d->StartNew();
         d->SelCurr1->SetKey(2);
         d->SelCurr2->SetKey(3);
         d->edRate->setText(QStringLiteral("7.8"));
         return std::unique_ptr<TDialogForm>(std::move(d));
     },
     [](TDialogForm &d) { return static_cast<TExchangeRateDlg &>(d).edRate; },
     [](TDialogForm &d) { static_cast<TExchangeRateDlg &>(d).SaveExitClick(); }},
};

class RatesOnRefusingDisk : public Currencies, public ::testing::WithParamInterface<testenv::DiskRefusal>
{
};

TEST_P(RatesOnRefusingDisk, EveryEditorSaysWhyAndKeepsTheRate)
{
    // Reads both tables whole and in a fixed order, so that any changed, added or lost row makes
    // the text differ, not just the rate being edited.
    const auto rates = [this] {
        return testenv::rowsText(*settings->DBConnect()->GetConnection(), QStringLiteral("SELECT * FROM TBCurrency ORDER BY ID"))
            + testenv::rowsText(*settings->DBConnect()->GetConnection(), QStringLiteral("SELECT * FROM TBStdPrice ORDER BY ID"));
    };
    // The shadow copy's work file lies in the same folder: it must not take the refusal meant for the save.
    openBook().FinishShadowCopy();
    for (const RateEditor &row : RateEditors) {
        SCOPED_TRACE(row.name);
        const QString before = rates();
        // Whatever the rates are at this point is the reference; the 2/3 pair is compared with
        // itself before and after, not with a fixed number.
        const double dollar = PriceMemory->GetRate(2, 1), pair = PriceMemory->GetRate(2, 3);
        {
            // Every file of the test's folder refuses: the book and the shared price table alike.
            testenv::RefusingDisk disk(*settings->DBConnect(), folder.path() + QLatin1Char('/'));
            std::unique_ptr<TDialogForm> dialog = row.open();
            // The open functions only build and fill the dialog. It has to be shown here, or the
            // later check that it stayed open would mean nothing.
            dialog->show();
            const QString typed = row.rate(*dialog)->text();
            boxes.clear();
            // Armed only after the dialog is loaded, filled and shown, so the refused write is one
            // the save makes. It is disarmed straight after, before anything is checked.
            disk.failNextWrite(GetParam().Errno);
            row.save(*dialog);
            disk.failNothing();
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_NE(dialog->result(), QDialog::Accepted);
            EXPECT_EQ(row.rate(*dialog)->text(), typed);
            EXPECT_EQ(lastBox(), QStringLiteral("保存失败！\n") + PlacedFailureReason(GetParam().Errno, testenv::RefusingDisk::WrittenFile(settings->DBConnect()->GetDatabase())));
            EXPECT_FALSE(lastBox().contains(QStringLiteral("成功")));
        }
        EXPECT_EQ(rates(), before);
        EXPECT_DOUBLE_EQ(PriceMemory->GetRate(2, 1), dollar);
        EXPECT_DOUBLE_EQ(PriceMemory->GetRate(2, 3), pair);
    }
}

// "设置为本币" refused: the box says why, and the old base currency stays in the book, in memory
// and on the page.
TEST_P(RatesOnRefusingDisk, ARefusedBaseCurrencySaysWhyAndKeepsTheOldOne)
{
    // The setting is compared as the whole TBSystem table, and the name is noted separately
    // because memory keeps its own copy that a failed save could leave changed.
    const QString setting = QStringLiteral("SELECT * FROM TBSystem ORDER BY ID");
    const QString before = testenv::rowsText(*settings->DBConnect()->GetConnection(), setting);
    const QString baseName = TheBusiSetting->BaseCurrencyName;
    openBook().FinishShadowCopy();
    {
        testenv::RefusingDisk disk(*settings->DBConnect(), folder.path() + QLatin1Char('/'));
        TCurrListFm page;
        page.resize(800, 400);
        page.show();
        pump();
        jet::DataSet *set = page.DBGRID->DataSet();
        for (set->First(); !set->Eof(); set->Next())
            if (set->FieldByName(u"TransObjID")->AsInteger() == 4)
                break;
        page.DBGRID->ShowCurrentRecord();
        page.UpdateActions();
        ASSERT_EQ(page.CurrentCurrency(), 4);
        ASSERT_TRUE(page.actLocalCurr->isEnabled());
        boxes.clear();
        disk.failNextWrite(GetParam().Errno);
        // Goes through the action, as a click would, and not through its handler. QAction ignores
        // a trigger while disabled, which is why the enabled state is asserted first.
        page.actLocalCurr->trigger();
        disk.failNothing();
        EXPECT_EQ(lastBox(), QStringLiteral("保存失败！\n") + PlacedFailureReason(GetParam().Errno, testenv::RefusingDisk::WrittenFile(settings->DBConnect()->GetDatabase())));
        EXPECT_EQ(TheBusiSetting->GetBaseCurrency(), 1);
        EXPECT_EQ(TheBusiSetting->BaseCurrencyName, baseName);
        // The mark stays on the renminbi in the first row and does not appear on currency 4. The
        // action stays enabled, so the user can try again.
        EXPECT_EQ(page.CurrencyCellText(0, 0), QStringLiteral("√"));
        EXPECT_EQ(page.CurrencyCellText(3, 0), QString());
        EXPECT_TRUE(page.actLocalCurr->isEnabled());
    }
    EXPECT_EQ(testenv::rowsText(*settings->DBConnect()->GetConnection(), setting), before);
}

// Runs both disk tests once for each kind of refusal. The name becomes part of the test's name, so
// it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Disks, RatesOnRefusingDisk, ::testing::ValuesIn(testenv::DiskRefusals),
                         [](const ::testing::TestParamInfo<testenv::DiskRefusal> &info) { return std::string(info.param.name); });

} // namespace curr_list_test
