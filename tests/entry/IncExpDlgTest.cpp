// The income and expense dialog on a book made from the template: the category decides kind and
// sign, edits show the stored amount, "保存并新添" keeps entering, validation comes in its order.
#include "EntryFixture.h"

#include "IncExpDlg.h"

#include "MainCtrl.h"

#include "DicTable.h"

#include "Dropform.h"
#include "PopupWindow.h"

#include "JetDate.h"
#include "TransType.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace inc_exp_dlg_test {

using namespace entrytest;

namespace {

// Chooses the popup's row whose first column is Text, as Return on that row does.
void pickRow(TDropFM *Popup, const QString &Text)
{
    // The tree is looked up inside the popup by type, so the popup needs no accessor for it. The
    // text must match the whole first column; if several rows match, the first one is taken.
    auto *list = Popup->findChild<QTreeWidget *>();
    ASSERT_NE(list, nullptr);
    const QList<QTreeWidgetItem *> rows = list->findItems(Text, Qt::MatchExactly, TDropFM::colData1);
    ASSERT_FALSE(rows.isEmpty()) << Text.toStdString();
    list->setCurrentItem(rows.first());
    // Setting the current row alone chooses nothing. The Return key goes through the popup's own
    // handling and closes it with that row.
    QTest::keyClick(list, Qt::Key_Return);
}

// Holds the one-entry helper that the tests below share. It fills in all the fields, so tests that
// check defaults, focus or refusals drive the dialog themselves.
class IncExpDlgTest : public EntryTest
{
protected:
    // One entry through a new dialog closed with "保存并退出"; the dialog's result.
    int enter(int Category, const QString &Amount, int Acct = CashAcct)
    {
        // Registered before the dialog exists, because NewTransaction blocks until the dialog is
        // closed. The arguments are captured by value, so the callback has its own copies.
        whenModal<TIncExpDlgFm>([=](TIncExpDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            setKey(dialog, "SelCategory", Category);
            setText(dialog, "edAmount", Amount);
            setKey(dialog, "SelAcct", Acct);
            setText(dialog, "edDescription", QStringLiteral("午饭"));
            shot(dialog, QStringLiteral("IncExpDlg"));
            click(dialog, "btnSaveExit");
        });
        // The dialog is opened as an expense even for an income category. If an income is stored
        // after all, it was the category that decided it.
        return TTransDlgFm::NewTransaction(TTT_Exp, 0, 0, 0);
    }
};

// One category with the parent whose use count rises along with it, the kind expected in the book,
// and the expected line amount in ten-thousandths of a yuan, sign included.
struct SignCase
{
    int category;
    int parent;
    int kind;
    qint64 stored;
};

class IncExpSignTest : public IncExpDlgTest, public ::testing::WithParamInterface<SignCase>
{
};

TEST_P(IncExpSignTest, TheCategoryDecidesKindAndSign)
{
    const SignCase c = GetParam();
    // The counters are read beforehand because the test checks the growth of one, whatever the
    // book made from the template starts with.
    const int before = freq(c.category);
    const int parentBefore = freq(c.parent);
    EXPECT_EQ(enter(c.category, QStringLiteral("12.5")), 1);
    const int id = lastTransId();
    ASSERT_GT(id, 0);
    // The kind is read from the stored row, not from the dialog, which was opened as TTT_Exp in
    // both cases.
    EXPECT_EQ(value(QStringLiteral("select TransType from TBTransaction where ID=%1").arg(id), QStringLiteral("TransType")).toInt(), c.kind);
    EXPECT_EQ(lineAmounts(id, CashAcct), QString::number(c.stored));
    EXPECT_EQ(freq(c.category), before + 1);
    EXPECT_EQ(freq(c.parent), parentBefore + 1);
    // The cached balance is in yuan, so the stored amount is scaled back: -125000 / 10000.0 =
    // -12.5.
    EXPECT_DOUBLE_EQ(cached(CashAcct, RMB), c.stored / 10000.0);
    // One save plays exactly one sound, number 1.
    EXPECT_EQ(sounds, QList<int>{1});
    EXPECT_TRUE(boxes.empty());

    // Reopened, the amount is the positive value typed.
    QString amount;
    int category = 0;
    // The sign is put in by the category when saving and has to be taken off again when loading.
    // If -12.50 were shown here, saving it again would be refused, as the dialog takes no negative
    // amounts.
    whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        amount = dialog->edAmount()->text();
        category = dialog->SelCategory()->Key();
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::EditTransaction(id, 0), 2);
    EXPECT_EQ(amount, QStringLiteral("12.50"));
    EXPECT_EQ(category, c.category);
}

// The same typed 12.5 gives -125000 under the expense category and 125000 under the income
// category.
INSTANTIATE_TEST_SUITE_P(Categories, IncExpSignTest,
                         ::testing::Values(SignCase{Meals, MealsTop, TTT_Exp, -125000},
                                           SignCase{Windfall, WindfallTop, TTT_Inc, 125000}));

TEST_F(IncExpDlgTest, SaveAndNewKeepsEnteringUntilCancelled)
{
    // The page starts out up to date, so a later notice and a matching stamp must come from the
    // entries saved below.
    page->DataStamp = DataChangeCount;
    QString accountAfter, amountAfter, descriptionAfter;
    int categoryAfter = -1;
    TDateTime dateAfter = 0;
    // A day other than today, so that a date kept after saving can be told from one that was
    // reset.
    const TDateTime day = jetdate::today() - 3;
    whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        dialog->edTransDate()->SetDate(day);
        // Category, amount and description are set anew on every round because a save clears them.
        // The account is set again too, although the dialog keeps it.
        for (int i = 1; i <= 3; ++i) {
            setKey(dialog, "SelCategory", Meals);
            setText(dialog, "edAmount", QString::number(i));
            setKey(dialog, "SelAcct", BankAcct);
            setText(dialog, "edDescription", QStringLiteral("第%1笔").arg(i));
            click(dialog, "btnSaveNew");
            // Lets queued events run, so that the dialog is ready for the next entry before it is
            // filled again.
            pump();
        }
        // Read after the third save and before the cancel: account and date stay for the next
        // entry, while category, amount and description are empty again.
        accountAfter = dialog->SelAcct()->text();
        EXPECT_EQ(dialog->SelAcct()->Key(), BankAcct);
        categoryAfter = dialog->SelCategory()->Key();
        amountAfter = dialog->edAmount()->text();
        descriptionAfter = dialog->edDescription()->text();
        dateAfter = dialog->edTransDate()->Date();
        click(dialog, "btnCancel");
    });
    // The result is 2 although three entries were saved, because it tells how the dialog was
    // closed. It is opened as an income here, yet the three rows have TransType 2, as the category
    // is an expense.
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_Inc, 0, 0, 0), 2);
    pump();
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where TransType=2")), 3);
    // Rounding to whole ten-thousandths keeps floating point noise out of the comparison: 1 yuan
    // reads -10000. Sorting by ID shows that the entries were stored in the order typed.
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(),
                                QStringLiteral("SELECT Description, CAST(ROUND(Sum1*10000) AS INTEGER) FROM TBTransaction ORDER BY ID")),
              QStringLiteral("第1笔|-10000\n第2笔|-20000\n第3笔|-30000\n"));
    // At least one notice is asked for, not three, so notices may be combined. The stamp must have
    // caught up with the last change in the end.
    EXPECT_GE(page->notices, 1);
    EXPECT_EQ(page->DataStamp, DataChangeCount);
    EXPECT_EQ(accountAfter, QStringLiteral("工资卡"));
    EXPECT_EQ(categoryAfter, 0);
    EXPECT_EQ(amountAfter, QStringLiteral("0.00"));
    EXPECT_TRUE(descriptionAfter.isEmpty());
    EXPECT_EQ(dateAfter, day);
    EXPECT_EQ(sounds.size(), 3);
}

// The keyboard alone: Enter on 保存并新添 saves and brings the focus back to the date for the next
// entry; Enter on 保存并退出 saves and closes.
TEST_F(IncExpDlgTest, EnterOnTheSaveButtonsSavesAndTheNextEntryStartsAtTheDate)
{
    QString focusAfterNew;
    bool stayedOpen = false;
    whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        // Focus and key events depend on an active window, which a dialog opened by a test does
        // not get by itself on every platform.
        QApplication::setActiveWindow(dialog);
        setKey(dialog, "SelCategory", Meals);
        setText(dialog, "edAmount", QStringLiteral("7"));
        setKey(dialog, "SelAcct", CashAcct);
        auto *saveNew = child<QPushButton>(dialog, "btnSaveNew");
        saveNew->setFocus();
        QTest::keyClick(saveNew, Qt::Key_Return);
        pump();
        // Visibility and focus are noted here, before the second save closes the dialog.
        stayedOpen = dialog->isVisible();
        QWidget *focus = dialog->focusWidget();
        focusAfterNew = focus ? focus->objectName() : QString();
        // The date field may hand the focus to a widget inside it. Such a child counts as the date
        // field, so its name is replaced by that of the field.
        if (focus && focus != dialog->edTransDate() && dialog->edTransDate()->isAncestorOf(focus))
            focusAfterNew = dialog->edTransDate()->objectName();

        // The account is not chosen again: it stays from the first entry, and the second save
        // would be refused without one.
        setKey(dialog, "SelCategory", Meals);
        setText(dialog, "edAmount", QStringLiteral("8"));
        auto *saveExit = child<QPushButton>(dialog, "btnSaveExit");
        saveExit->setFocus();
        QTest::keyClick(saveExit, Qt::Key_Return);
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_Exp, 0, 0, 0), 1) << "Enter on 保存并退出 closes the dialog saved";
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(focusAfterNew, QStringLiteral("edTransDate"));
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(),
                                QStringLiteral("SELECT CAST(ROUND(Sum1*10000) AS INTEGER) FROM TBTransaction ORDER BY ID")),
              QStringLiteral("-70000\n-80000\n"));
    EXPECT_TRUE(boxes.empty()) << lastBox().toStdString();
}

TEST_F(IncExpDlgTest, ANewEntryPresetsTheCallersAccountOrTheFirstOne)
{
    // Both start at 0, which is no account, and the checks at the end would fail on it if a
    // callback did not run.
    int preset = 0, first = 0;
    whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
        preset = dialog->SelAcct()->Key();
        click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_Exp, BankAcct, 0, 0);
    whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
        // Without a caller's account the dialog must take the first row of its list, whichever
        // account that is in this book.
        first = dialog->SelAcct()->Items()->Objects(0);
        EXPECT_EQ(dialog->SelAcct()->Key(), first);
        // Only money accounts of kinds 1 to 4 are offered.
        EXPECT_EQ(dialog->SelAcct()->Items()->IndexOfObject(ExchangeAcct), -1);
        click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_Exp, 0, 0, 0);
    EXPECT_EQ(preset, BankAcct);
    EXPECT_GT(first, 0);
}

// One entry that has to be refused, with the expected message and the object name of the field
// that gets the focus. A category or account of 0 means that none is chosen.
struct Refusal
{
    const char *date; // empty: today
    int category;
    int acct;
    const char *message;
    const char *focus;
};

class IncExpRefusalTest : public IncExpDlgTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(IncExpRefusalTest, EntriesAreCheckedInOrder)
{
    const Refusal r = GetParam();
    QString focused;
    bool open = false;
    whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        // An empty date leaves the day that the dialog itself starts with.
        if (r.date[0]) {
            TDateTime date = 0;
            ASSERT_TRUE(jetdate::parseDate(QString::fromLatin1(r.date), date));
            dialog->edTransDate()->SetDate(date);
        }
        dialog->SelCategory()->SetKey(r.category);
        dialog->SelAcct()->SetKey(r.acct);
        // The amount is valid in every row, so a refusal comes from the date, the category or the
        // account.
        setText(dialog, "edAmount", QStringLiteral("5"));
        click(dialog, "btnSaveExit");
        // State and focus are read before the cancel below, which closes the dialog.
        open = dialog->isVisible();
        focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        click(dialog, "btnCancel");
    });
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_Exp, 0, 0, 0), 2);
    EXPECT_TRUE(open);
    EXPECT_EQ(lastBox(), QString::fromUtf8(r.message));
    EXPECT_EQ(focused, QString::fromLatin1(r.focus));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);
}

// The two dates lie just outside the accepted range, which runs from 1899-12-31 to 2999-12-31. The
// third row lacks both category and account and expects the message about the category, which
// shows that this one is checked first.
INSTANTIATE_TEST_SUITE_P(
    Order, IncExpRefusalTest,
    ::testing::Values(Refusal{"1899-12-30", Meals, CashAcct, "请输入正确的日期格式", "edTransDate"},
                      Refusal{"3000-01-01", Meals, CashAcct, "请输入正确的日期格式", "edTransDate"},
                      Refusal{"", 0, 0, "请选择收支项目", "SelCategory"},
                      Refusal{"", Meals, 0, "请选择收支账户", "SelAcct"}));

TEST_F(IncExpDlgTest, TheLastValidDaysAreTaken)
{
    // These are the inner neighbours of the two refused dates above. No amount is typed, so the
    // amount the dialog starts with must pass as well, and the account comes from the preset
    // argument.
    for (const char *date : {"1899-12-31", "2999-12-31"}) {
        whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
            TDateTime day = 0;
            ASSERT_TRUE(jetdate::parseDate(QString::fromLatin1(date), day));
            dialog->edTransDate()->SetDate(day);
            dialog->SelCategory()->SetKey(Meals);
            click(dialog, "btnSaveExit");
        });
        EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_Exp, CashAcct, 0, 0), 1) << date;
    }
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 2);
}

TEST_F(IncExpDlgTest, PresetDescriptionsDropDownUnderTheDescription)
{
    // This is the one preset in the list; together with the row "<无>" it makes the two rows
    // expected below.
    native(QStringLiteral("INSERT INTO TBMemoTemp (ID, Name) VALUES (7, '超市购物')"));
    QString afterPick, afterNone, afterEscape;
    QStringList offered;
    whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        QLineEdit *description = dialog->edDescription();
        description->setText(QStringLiteral("原来的"));
        // The Down key opens the list; the preset is taken.
        whenPopup<TDropFM>([&](TDropFM *popup) {
            ASSERT_NE(popup, nullptr);
            offered = popup->Items()->Texts();
            pickRow(popup, QStringLiteral("超市购物"));
        });
        // The popup's callback is registered before the key is sent, because the popup opens and
        // closes while the key is being handled. The text can therefore be read right after it.
        QTest::keyClick(description, Qt::Key_Down);
        afterPick = description->text();
        // "<无>" empties the description.
        whenPopup<TDropFM>([](TDropFM *popup) {
            ASSERT_NE(popup, nullptr);
            pickRow(popup, QStringLiteral("<无>"));
        });
        // The button beside the description opens the same list as the Down key.
        dialog->btn1()->click();
        afterNone = description->text();
        // Closed without a choice: nothing changes.
        description->setText(QStringLiteral("保留"));
        whenPopup<TDropFM>([](TDropFM *popup) {
            ASSERT_NE(popup, nullptr);
            // Closes the popup as a cancel would, without a chosen row.
            popup->CloseWith(TPopupWindow::mrCancel);
        });
        dialog->btn1()->click();
        afterEscape = description->text();
        click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_Exp, 0, 0, 0);
    EXPECT_EQ(offered.size(), 2) << offered.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(afterPick, QStringLiteral("超市购物"));
    EXPECT_TRUE(afterNone.isEmpty());
    EXPECT_EQ(afterEscape, QStringLiteral("保留"));
}

// The list's add-new entry runs the preset-description dialog of the controller's hook and takes
// the new description.
TEST_F(IncExpDlgTest, ANewPresetDescriptionIsTakenAtOnce)
{
    // The hooks are shared by the whole program, so the old one is kept and put back below.
    // Otherwise the replacement, which holds this test's fixture, would be called after the
    // fixture is gone.
    const auto saved = TMainCtrl::Hooks().AddNewCaption;
    // Stands in for the dialog that adds a preset: it stores the row, reports its id and returns
    // true for a completed entry.
    TMainCtrl::Hooks().AddNewCaption = [this](int &NewId, TLsTreeCloumDropDownList *DropDown) {
        native(QStringLiteral("INSERT INTO TBMemoTemp (ID, Name) VALUES (12, '加油')"));
        NewId = 12;
        // The list was filled before the new row existed. It is emptied first so that filling it
        // again does not double the older rows, and afterwards it contains id 12.
        DropDown->Items()->Clear();
        FillMemoTemplates(DropDown->Items());
        return true;
    };
    QString after;
    whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        whenPopup<TDropFM>([](TDropFM *popup) {
            ASSERT_NE(popup, nullptr);
            // The tag tells the caller that the add-new entry was chosen and not a row. It has to
            // be set before the popup closes, as it is evaluated after that.
            popup->Tag = 100; // "新增"
            popup->CloseWith(TPopupWindow::mrOk);
        });
        dialog->btn1()->click();
        after = dialog->edDescription()->text();
        click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_Exp, 0, 0, 0);
    TMainCtrl::Hooks().AddNewCaption = saved;
    EXPECT_EQ(after, QStringLiteral("加油"));
}

TEST_F(IncExpDlgTest, AHiddenCategoryIsOfferedOnlyToItsOwnTransaction)
{
    ASSERT_EQ(enter(Meals, QStringLiteral("3")), 1);
    const int id = lastTransId();
    // Two categories are hidden: the one used by the transaction, and 112, which it does not use.
    // The second shows that the dialog makes an exception for its own category, not for hidden
    // ones in general.
    native(QStringLiteral("UPDATE TBCategory SET HideFlag=1 WHERE ID IN (111, 112)"));
    // The flag was changed by SQL, so the tables in memory must be rebuilt before the dialogs can
    // see it.
    RebuildDicTables();
    // Each flag starts with the opposite of what is expected, so a callback that does not run
    // makes the test fail.
    bool ownShown = false, otherShown = true, ownOnNew = true;
    whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
        ownShown = dialog->SelCategory()->Items()->IndexOfObject(Meals) >= 0 && dialog->SelCategory()->Key() == Meals;
        otherShown = dialog->SelCategory()->Items()->IndexOfObject(112) >= 0;
        click(dialog, "btnCancel");
    });
    TTransDlgFm::EditTransaction(id, 0);
    whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
        ownOnNew = dialog->SelCategory()->Items()->IndexOfObject(Meals) >= 0;
        click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_Exp, 0, 0, 0);
    EXPECT_TRUE(ownShown);
    EXPECT_FALSE(otherShown);
    EXPECT_FALSE(ownOnNew);
}

// A bad amount or date is refused by name with the focus on its field; the dialog stays open and
// nothing reaches the book.
TEST_F(IncExpDlgTest, BadAmountsAndDatesAreRefusedBeforeAnythingIsSaved)
{
    struct Case
    {
        const char *field;
        const char *typed;
        const char *message;
    };
    // Some of these texts would pass a plain conversion to a number: NaN and inf are valid doubles
    // in many parsers, and 0x10 is a hexadecimal 16. 1e309 is beyond the range of a double, which
    // ends near 1.8e308, and 12,34.5 has its separator in the wrong place. A negative number is
    // readable and gets a message of its own.
    const Case cases[] = {
        {"edAmount", "", "请输入收支金额。"},
        {"edAmount", "   ", "请输入收支金额。"},
        {"edAmount", "abc", "收支金额必须是数字，请重新输入。"},
        {"edAmount", "1e309", "收支金额必须是数字，请重新输入。"},
        {"edAmount", "NaN", "收支金额必须是数字，请重新输入。"},
        {"edAmount", "inf", "收支金额必须是数字，请重新输入。"},
        {"edAmount", "0x10", "收支金额必须是数字，请重新输入。"},
        {"edAmount", "12,34.5", "收支金额必须是数字，请重新输入。"},
        {"edAmount", "-5", "收支金额不能是负数。"},
        {"edTransDate", "2024-02-30", "日期“2024-02-30”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。"},
        {"edTransDate", "0000-00-00", "日期“0000-00-00”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。"},
        {"edTransDate", "abc", "日期“abc”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。"},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so that the message found below cannot be left over from the one
        // before.
        boxes.clear();
        bool open = false;
        QString focus;
        whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            setKey(dialog, "SelCategory", Meals);
            setKey(dialog, "SelAcct", CashAcct);
            // A good amount goes in first and the case's text is typed after it. The date cases
            // need this amount, while the amount cases overwrite it.
            setText(dialog, "edAmount", QStringLiteral("12.5"));
            setText(dialog, c.field, QString::fromLatin1(c.typed));
            click(dialog, "btnSaveExit");
            open = dialog->isVisible();
            if (QWidget *f = dialog->focusWidget())
                focus = f->objectName();
            click(dialog, "btnCancel");
        });
        TTransDlgFm::NewTransaction(TTT_Exp, 0, 0, 0);
        EXPECT_TRUE(open) << c.typed;
        EXPECT_EQ(lastBox(), QString::fromUtf8(c.message)) << c.typed;
        EXPECT_EQ(focus, QLatin1String(c.field)) << c.typed;
        // Both tables are counted, the transactions and their account lines, so a half-written
        // entry would be noticed too.
        EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0) << c.typed;
        EXPECT_EQ(count(QStringLiteral("from TBStatement")), 0) << c.typed;
    }
    // A good amount with group separators is taken as typed.
    EXPECT_EQ(enter(Meals, QStringLiteral("1,234.50")), 1);
    // The separator is dropped and the value kept: 1234.50 * 10000 = 12345000, negative as an
    // expense.
    EXPECT_EQ(lineAmounts(lastTransId(), CashAcct), QStringLiteral("-12345000"));
}

// The description holds what the book keeps: 100 GBK bytes, so 50 Chinese characters; a longer
// text (typed or pasted) is cut at a whole character, never half of one.
TEST_F(IncExpDlgTest, TheDescriptionIsLimitedInGbkBytes)
{
    struct Case
    {
        QString typed;
        QString kept;
    };
    // Each of these characters takes two bytes in GBK, so sixty of them need 120 bytes and the
    // last ten are cut.
    const QString sixty = QString(60, QChar(0x996D)); // 饭
    const Case cases[] = {
        {sixty, sixty.left(50)},
        {QStringLiteral("a") + sixty, QStringLiteral("a") + sixty.left(49)}, // 99 bytes: no half character
        {QString(120, QLatin1Char('x')), QString(100, QLatin1Char('x'))},
    };
    for (const Case &c : cases) {
        QString shown;
        whenModal<TIncExpDlgFm>([&](TIncExpDlgFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            setKey(dialog, "SelCategory", Meals);
            setKey(dialog, "SelAcct", CashAcct);
            setText(dialog, "edAmount", QStringLiteral("3"));
            // The text is set in one go, as a paste would do, and the limit must already have been
            // applied when it is read back.
            dialog->edDescription()->setText(c.typed);
            shown = dialog->edDescription()->text();
            click(dialog, "btnSaveExit");
        });
        EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_Exp, 0, 0, 0), 1);
        EXPECT_EQ(shown, c.kept);
        // The stored text must equal the shown one, so nothing more is cut on the way into the
        // book.
        EXPECT_EQ(value(QStringLiteral("select Description from TBTransaction where ID=%1").arg(lastTransId()),
                        QStringLiteral("Description")),
                  c.kept);
    }
}

TEST_F(IncExpDlgTest, PlannedEntriesGoToThePlannedTables)
{
    whenModal<TIncExpDlgFm>([](TIncExpDlgFm *dialog) {
        // For the third text of the test above, 120 single-byte letters, this limit and the byte
        // limit are the same: 100 are kept.
        EXPECT_EQ(dialog->edDescription()->maxLength(), 100);
        dialog->SelCategory()->SetKey(Meals);
        setText(dialog, "edAmount", QStringLiteral("7"));
        click(dialog, "btnSaveExit");
    });
    // The last argument, 2 here and 0 in the other tests, sends the entry to the planned tables.
    // The account is preset by the call, so the callback chooses only the category.
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_Exp, CashAcct, 0, 2), 1);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);
    EXPECT_EQ(count(QStringLiteral("from TBPlanTransaction where TransType=2")), 1);
    // A plan moves no money yet, so the cached balance of the account stays at 0.
    EXPECT_DOUBLE_EQ(cached(CashAcct, RMB), 0);
}

} // namespace
} // namespace inc_exp_dlg_test
