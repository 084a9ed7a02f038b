// The cash register: income and expense rows typed into the grid and posted to the book (money in
// always the inflow, money out always the outflow), the refusals, Tab to the amount of the row's
// direction, other kinds shown read-only with their counter account, the footer with the frozen
// subscription money, and the page known to the controller by its class name.
#include "CashRegisterFixture.h"
#include "RegisterDialogs.h"

#include "Dropform.h"
#include "FillDropDown.h"
#include "LsDropDownEdit.h"
#include "PlainTextCheck.h"
#include "PageTable.h"
#include "TransType.h"
#include "Transfer.h"

#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace cash_register_test {

using namespace registertest;
using registers::TCashRegisterFm;
using registers::TDealRowState;

namespace {

struct PostCase
{
    const char *name;
    int category;
    const char *field; // the column typed into; nullptr types nothing
    const char *typed;
    int kind;             // the kind the book stores
    const char *line;     // the account's line, ten-thousandths
    const char *incShown; // what the row shows before the post
    const char *expShown;
};

class CashPostTest : public CashRegisterTest, public ::testing::WithParamInterface<PostCase>
{
};

TEST_P(CashPostTest, ANewRowPostsAsIncomeOrExpenseByItsDirection)
{
    const PostCase &c = GetParam();
    openCash();
    ASSERT_EQ(cash->Rows.State(), TDealRowState::Insert);
    const int row = newRow();
    EXPECT_TRUE(cash->RowChanged());
    cash->ChooseCategory(c.category);
    if (c.field)
        cash->Rows.SetText(QLatin1String(c.field), QString::fromUtf8(c.typed));
    EXPECT_EQ(cell(row, "Inc"), QString::fromUtf8(c.incShown));
    EXPECT_EQ(cell(row, "Exp"), QString::fromUtf8(c.expShown));
    const int before = bookCount();
    const int used = freq(c.category);
    ASSERT_TRUE(cash->Rows.Post()) << lastBox();
    EXPECT_TRUE(boxes.empty()) << lastBox();
    EXPECT_EQ(bookCount(), before + 1);
    const int id = lastTransId();
    EXPECT_EQ(kindOf(id), c.kind);
    EXPECT_EQ(lineAmounts(id, CashAcct), QLatin1String(c.line));
    EXPECT_EQ(freq(c.category), used + 1);
    EXPECT_EQ(cash->Rows.Value(row, QStringLiteral("ID")).toInt(), id);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CashPostTest,
    ::testing::Values(PostCase{"ExpenseOut", Meals, "Exp", "50", 2, "-500000", "", "50.00"},
                      PostCase{"IncomeIn", Windfall, "Inc", "1234.5", 1, "12345000", "1,234.50", ""},
                      // A refund booked on an expense category is money into the account.
                      PostCase{"RefundOnExpense", Meals, "Inc", "20", 2, "200000", "20.00", ""},
                      // Money out on an income category stays money out.
                      PostCase{"OutOnIncome", Windfall, "Exp", "30", 1, "-300000", "", "30.00"},
                      // A negative inflow is an outflow.
                      PostCase{"NegativeInflow", Meals, "Inc", "-50", 2, "-500000", "", "50.00"}),
    [](const ::testing::TestParamInfo<PostCase> &I) { return std::string(I.param.name); });

// A row needs its category and an amount: without either it is refused (no 0.00 is kept) and
// stays open.
// A posted row is one commit, the transaction with its category's use count: the post waits for
// one sync of the book's log, not one for each. (The log's first commit syncs its header too.)
TEST_F(CashRegisterTest, APostedRowIsOneCommit)
{
    const int used = freq(Meals);
    testenv::RefusingDisk disk(conn, book); // the book on the failing file layer, which counts the syncs
    addTrans(CashAcct, -1, day(2026, 12, 1));
    openCash();
    cash->ChooseCategory(Meals);
    cash->Rows.SetText(QStringLiteral("Exp"), QStringLiteral("8"));
    const int before = testenv::FailingVfs::syncsOf(book + QStringLiteral("-wal"));
    ASSERT_TRUE(cash->Rows.Post()) << lastBox();
    EXPECT_EQ(testenv::FailingVfs::syncsOf(book + QStringLiteral("-wal")) - before, 1);
    EXPECT_EQ(freq(Meals), used + 1);
    delete cash.data();
}

TEST_F(CashRegisterTest, ARowWithoutCategoryOrAmountIsRefusedAndStaysOpen)
{
    struct Case
    {
        int category; // 0: none chosen
        const char *field;
        const char *typed;
    };
    const Case cases[] = {{0, "Exp", "12"}, {Meals, nullptr, ""}, {Windfall, nullptr, ""}, {Meals, "Exp", "0"}};
    openCash();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.category);
        boxes.clear();
        if (c.category)
            cash->ChooseCategory(c.category);
        if (c.field)
            cash->Rows.SetText(QLatin1String(c.field), QLatin1String(c.typed));
        const int before = bookCount();
        EXPECT_FALSE(cash->Rows.Post());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.back().text, QStringLiteral("请输入收支项目和正确的收支金额！"));
        EXPECT_EQ(cash->Rows.State(), TDealRowState::Insert);
        EXPECT_EQ(bookCount(), before);
        cash->CancelClick();
        cash->AppendClick();
    }
}

// An amount typed into the grid is a number of the money range or it is refused by name: nothing
// of it reaches the row or the book (no +-922 trillion, no overflowed balance).
TEST_F(CashRegisterTest, AmountsBeyondTheMoneyRangeAreRefusedInTheGrid)
{
    struct Case
    {
        const char *typed;
        const char *message;
    };
    const Case cases[] = {
        {"inf", "收入必须是数字，请重新输入。"},
        {"-inf", "收入必须是数字，请重新输入。"},
        {"NaN", "收入必须是数字，请重新输入。"},
        {"1e309", "收入必须是数字，请重新输入。"},
        {"0x10", "收入必须是数字，请重新输入。"},
        {"abc", "收入必须是数字，请重新输入。"},
        {"12345678901234567890", "收入超出了允许的范围（绝对值不能超过 999,999,999,999.99）。"},
        {"1000000000000", "收入超出了允许的范围（绝对值不能超过 999,999,999,999.99）。"},
    };
    openCash();
    const int row = newRow();
    cash->ChooseCategory(Windfall);
    const int before = bookCount();
    const QModelIndex inc = cash->DBGrid->model()->index(row, cash->DBGrid->ColumnOf(QStringLiteral("Inc")));
    ASSERT_TRUE(cash->DBGrid->model()->setData(inc, QStringLiteral("12")));
    for (const Case &c : cases) {
        boxes.clear();
        EXPECT_FALSE(cash->DBGrid->model()->setData(inc, QString::fromLatin1(c.typed))) << c.typed;
        ASSERT_EQ(boxes.size(), 1u) << c.typed;
        EXPECT_EQ(boxes.back().text, QString::fromUtf8(c.message)) << c.typed;
        EXPECT_EQ(cell(row, "Inc"), QStringLiteral("12.00")) << c.typed;
    }
    boxes.clear();
    ASSERT_TRUE(cash->Rows.Post()) << lastBox();
    EXPECT_EQ(bookCount(), before + 1);
    EXPECT_EQ(lineAmounts(lastTransId(), CashAcct), QStringLiteral("120000"));
    EXPECT_DOUBLE_EQ(cached(CashAcct, RMB), 12);
}

TEST_F(CashRegisterTest, TypingOneDirectionClearsTheOtherAndEditsTheSameTransaction)
{
    const int id = addTrans(CashAcct, 80, day(2026, 12, 1)); // an income on 意外来钱
    openCash();
    ASSERT_TRUE(cash->Rows.MoveTo(0));
    EXPECT_TRUE(cash->RowChanged());
    EXPECT_EQ(cell(0, "CategoryID"), QStringLiteral("意外来钱"));
    EXPECT_EQ(cell(0, "Inc"), QStringLiteral("80.00"));
    cash->Rows.SetText(QStringLiteral("Exp"), QStringLiteral("15"));
    EXPECT_EQ(cell(0, "Inc"), QString());
    EXPECT_EQ(cell(0, "Exp"), QStringLiteral("15.00"));
    answers = {IDYES};
    ASSERT_TRUE(cash->Rows.Post()) << lastBox();
    EXPECT_EQ(lineAmounts(id, CashAcct), QStringLiteral("-150000"));
    EXPECT_EQ(kindOf(id), 1); // the category's type stays the kind
    EXPECT_EQ(cash->editBaba->text(), QStringLiteral("-15.00"));
}

TEST_F(CashRegisterTest, TabAfterTheCategoryLandsInTheAmountOfItsDirection)
{
    for (const auto &[category, field] : {std::pair{Meals, "Exp"}, std::pair{Windfall, "Inc"}}) {
        openCash();
        const int row = newRow();
        cash->ChooseCategory(category);
        cash->DBGrid->setFocus();
        cash->DBGrid->setCurrentIndex(cash->DBGrid->model()->index(row, cash->DBGrid->ColumnOf(QStringLiteral("CategoryID"))));
        QTest::keyClick(cash->DBGrid, Qt::Key_Tab);
        EXPECT_EQ(cash->DBGrid->currentIndex().column(), cash->DBGrid->ColumnOf(QLatin1String(field))) << field;
        EXPECT_EQ(cash->DBGrid->currentIndex().row(), row);
        cash->Rows.Cancel();
        delete cash.data();
    }
}

TEST_F(CashRegisterTest, ATransferRowShowsItsCounterAccountAndTakesNoTyping)
{
    TCashXfer x;
    x.SetFromAcct(CashAcct);
    x.SetToAcct(BankAcct);
    x.SetObject(RMB);
    x.SetAmount(Currency::fromDouble(40));
    x.SetTransDate(day(2026, 12, 3));
    ASSERT_TRUE(x.Save()) << logText();
    openCash();
    ASSERT_EQ(cash->Rows.StoredCount(), 1);
    const QString kindName = cash->Rows.Value(0, QStringLiteral("TransName")).toString();
    EXPECT_FALSE(kindName.isEmpty());
    EXPECT_EQ(cell(0, "CategoryID"), QStringLiteral("工资卡|") + kindName);
    EXPECT_EQ(cell(0, "Exp"), QStringLiteral("40.00"));
    ASSERT_TRUE(cash->Rows.MoveTo(0));
    EXPECT_FALSE(cash->RowChanged());
    auto *model = cash->DBGrid->RowModel();
    for (int c = 0; c < model->columnCount(); ++c)
        EXPECT_FALSE(model->flags(model->index(0, c)) & Qt::ItemIsEditable) << c;
    cash->ChooseCategory(Meals);
    EXPECT_EQ(cash->Rows.State(), TDealRowState::Browse);
}

// Chinese is typed into the description only: its cell editor takes the input method, the editors
// of the date and the amounts do not.
TEST_F(CashRegisterTest, OnlyTheDescriptionEditorTakesTheInputMethod)
{
    openCash();
    const int row = newRow();
    cash->ChooseCategory(Meals);
    cash->DBGrid->SetCellMode(true);
    for (const auto &[field, ime] : {std::pair{"Description", true}, std::pair{"TransDate", false}, std::pair{"Inc", false},
                                     std::pair{"Exp", false}, std::pair{"CategoryID", false}}) {
        const QModelIndex at = cash->DBGrid->model()->index(row, cash->DBGrid->ColumnOf(QLatin1String(field)));
        cash->DBGrid->setCurrentIndex(at);
        // The grid itself takes the input method only on the description (a key typed there opens
        // its editor).
        EXPECT_EQ(cash->DBGrid->testAttribute(Qt::WA_InputMethodEnabled), ime) << field;
        if (!(at.flags() & Qt::ItemIsEditable))
            continue; // the category is chosen from its list, never typed
        cash->DBGrid->edit(at);
        QWidget *editor = cash->DBGrid->indexWidget(at);
        ASSERT_NE(editor, nullptr) << field;
        EXPECT_EQ(editor->testAttribute(Qt::WA_InputMethodEnabled), ime) << field;
        cash->DBGrid->CancelEditor();
    }
    // What is typed into the description still reaches the row.
    const QModelIndex desc = cash->DBGrid->model()->index(row, cash->DBGrid->ColumnOf(QStringLiteral("Description")));
    cash->DBGrid->setCurrentIndex(desc);
    cash->DBGrid->edit(desc);
    auto *editor = qobject_cast<QLineEdit *>(cash->DBGrid->indexWidget(desc));
    ASSERT_NE(editor, nullptr);
    // Typed through the input method, as Chinese is.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("买菜"));
    QCoreApplication::sendEvent(editor, &commit);
    EXPECT_EQ(editor->text(), QStringLiteral("买菜"));
    cash->DBGrid->CommitEditor();
    EXPECT_EQ(cash->Rows.Value(QStringLiteral("Description")).toString(), QStringLiteral("买菜"));

    // The description of a row that takes no typing (a transfer) leaves the input method off.
    cash->Rows.Cancel();
    delete cash.data();
    TCashXfer x;
    x.SetFromAcct(CashAcct);
    x.SetToAcct(BankAcct);
    x.SetObject(RMB);
    x.SetAmount(Currency::fromDouble(40));
    x.SetTransDate(day(2026, 12, 3));
    ASSERT_TRUE(x.Save()) << logText();
    openCash();
    cash->DBGrid->SetCellMode(true);
    ASSERT_TRUE(cash->Rows.MoveTo(0));
    const QModelIndex transfer = cash->DBGrid->model()->index(0, cash->DBGrid->ColumnOf(QStringLiteral("Description")));
    cash->DBGrid->setCurrentIndex(transfer);
    EXPECT_FALSE(cash->DBGrid->testAttribute(Qt::WA_InputMethodEnabled));
}

// Picks the row of Key in a running drop-down as a click would, and closes it with OK.
void pickRow(TDropFM *Popup, int Key)
{
    auto *list = Popup->findChild<QTreeWidget *>();
    ASSERT_NE(list, nullptr);
    for (QTreeWidgetItemIterator it(list); *it; ++it)
        if ((*it)->data(TDropFM::colKeyID, Qt::DisplayRole).toInt() == Key) {
            list->setCurrentItem(*it);
            break;
        }
    EXPECT_EQ(Popup->ChosenKey(), Key);
    Popup->CloseWith(TPopupWindow::mrOk);
}

TEST_F(CashRegisterTest, TheCategoryAndDescriptionPickersFillTheRow)
{
    native(QStringLiteral("INSERT INTO TBMemoTemp (Name) VALUES ('午餐')"));
    const int memo = value(QStringLiteral("select ID from TBMemoTemp where Name='午餐'"), QStringLiteral("ID")).toInt();
    openCash();
    const int row = newRow();
    cash->DBGrid->setCurrentIndex(cash->DBGrid->model()->index(row, cash->DBGrid->ColumnOf(QStringLiteral("CategoryID"))));
    bool offered = false, noneOffered = true;
    whenPopup<TDropFM>([&](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        offered = popup->Items()->IndexOfObject(Meals) >= 0 && popup->Items()->IndexOfObject(Windfall) >= 0;
        noneOffered = popup->Items()->IndexOfObject(0) >= 0;
        pickRow(popup, Meals);
    });
    cash->PickRowCategory();
    EXPECT_TRUE(offered);
    EXPECT_FALSE(noneOffered); // a row always has a category
    EXPECT_EQ(cash->Rows.Value(QStringLiteral("CategoryID")).toInt(), Meals);
    EXPECT_EQ(cash->Rows.Value(QStringLiteral("TransType")).toInt(), 2);
    EXPECT_EQ(cell(row, "CategoryID"), QStringLiteral("早午晚餐"));

    for (const auto &[key, text] : {std::pair{memo, "午餐"}, std::pair{0, ""}}) {
        whenPopup<TDropFM>([key = key](TDropFM *popup) {
            ASSERT_NE(popup, nullptr);
            pickRow(popup, key);
        });
        cash->PickRowDescription();
        EXPECT_EQ(cash->Rows.Value(QStringLiteral("Description")).toString(), QString::fromUtf8(text)) << key;
    }
    // A cancelled pick leaves the description as it is.
    cash->Rows.SetValue(QStringLiteral("Description"), QStringLiteral("自己写的"));
    whenPopup<TDropFM>([](TDropFM *popup) {
        ASSERT_NE(popup, nullptr);
        popup->SetChosenKey(0);
        popup->CloseWith(TPopupWindow::mrCancel);
    });
    cash->PickRowDescription();
    EXPECT_EQ(cash->Rows.Value(QStringLiteral("Description")).toString(), QStringLiteral("自己写的"));
    cash->Rows.SetText(QStringLiteral("Exp"), QStringLiteral("8"));
    ASSERT_TRUE(cash->Rows.Post()) << lastBox();
    EXPECT_EQ(value(QStringLiteral("select Description from TBTransaction where ID=%1").arg(lastTransId()),
                    QStringLiteral("Description")),
              QStringLiteral("自己写的"));
}

TEST_F(CashRegisterTest, TheFooterCoversTheMonthAndLeavesOutTheFrozenSubscription)
{
    addTrans(CashAcct, -100, day(2026, 11, 20)); // last month
    addTrans(CashAcct, 1000, day(2026, 12, 2));
    addTrans(CashAcct, -60, day(2026, 12, 10));
    // A share application paid from the account whose allotment has not come yet.
    native(QStringLiteral("INSERT INTO TBTransaction (TransType, TDate, AcctNo2, Sum2, TransBID) "
                          "VALUES (62, %1, %2, -300, 77)")
               .arg(day(2026, 12, 5))
               .arg(CashAcct));
    openCash();
    cash->miMonth->trigger();
    pump();
    EXPECT_EQ(cash->EditInc->text(), QStringLiteral("1,000.00"));
    EXPECT_EQ(cash->EditEXp->text(), QStringLiteral("60.00"));
    EXPECT_EQ(cash->editsum->text(), QStringLiteral("940.00"));
    EXPECT_EQ(cash->EditFrozenCapital->text(), QStringLiteral("300.00"));
    shot(cash, QStringLiteral("cash-register-month"));
    EXPECT_EQ(GetPendingOrderBuySum(CashAcct), 300);
    EXPECT_EQ(cash->editBaba->text(), QStringLiteral("540.00")); // 840 less the 300 frozen
    QStringList captions;
    for (QLabel *l : cash->RzFooter->findChildren<QLabel *>())
        captions << l->text();
    for (const char *caption : {"流入合计", "流出合计", "收支差额", "账户余额", "冻结资金"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;
}

TEST_F(CashRegisterTest, TheKindLabelNamesCurrencyAndKind)
{
    openCash(CashAcct);
    const QString rmb = GetCurrencyName(RMB);
    EXPECT_EQ(cash->LbAcctType->text(), QStringLiteral("账户类型：(") + rmb + QStringLiteral(")现金"));
    pump();
    EXPECT_GE(cash->LbAcctType->width(), cash->LbAcctType->sizeHint().width()) << "the label is cut by the totals";
    delete cash.data();
    openCash(BankAcct);
    EXPECT_EQ(cash->LbAcctType->text(), QStringLiteral("账户类型：(") + rmb + QStringLiteral(")活期"));
}

TEST_F(CashRegisterTest, TheKindMenuGroupsTheKindsAndReentersTheRowAsAnother)
{
    const int id = addTrans(CashAcct, -25, day(2026, 12, 1));
    openCash();
    ASSERT_NE(cash->miChangeKind, nullptr);
    QStringList groups;
    for (QAction *g : cash->miChangeKind->actions()) {
        QString text = g->text() + QLatin1Char(':');
        for (QAction *a : g->menu()->actions())
            text += a->isSeparator() ? QStringLiteral("| ") : a->data().toString() + QLatin1Char(' ');
        groups << text.trimmed();
    }
    EXPECT_EQ(groups, (QStringList{QStringLiteral("资金:0 1 2 3 4 6 7 | 8 9 10"),
                                   QStringLiteral("证券:13 14 16 17 18 19 | 22 23 24 25 26 | 29 30 31 32 | 52"),
                                   QStringLiteral("其它:33 34 35 36 37 38 | 39 40 | 42 43 | 46 47 48")}));

    // The empty new row has nothing to re-enter.
    ASSERT_EQ(cash->Rows.State(), TDealRowState::Insert);
    emit cash->pmRightbtn->aboutToShow();
    EXPECT_FALSE(cash->miChangeKind->isEnabled());

    QList<QList<int>> calls;
    auto saved = TCashRegisterFm::ChangeKindHook();
    TCashRegisterFm::ChangeKindHook() = [&calls](int Id, int Kind, int Acct, quint8 Mode) {
        calls << QList<int>{Id, Kind, Acct, Mode};
        return 2;
    };
    cash->Rows.Cancel();
    ASSERT_TRUE(cash->Rows.MoveTo(0));
    emit cash->pmRightbtn->aboutToShow();
    EXPECT_TRUE(cash->miChangeKind->isEnabled());
    for (QAction *a : cash->miChangeKind->actions().first()->menu()->actions())
        if (a->data().toInt() == 4 && !a->isSeparator())
            a->trigger();
    TCashRegisterFm::ChangeKindHook() = saved;
    EXPECT_EQ(calls, (QList<QList<int>>{{id, 4, CashAcct, 0}}));
}

TEST_F(CashRegisterTest, TheControllerFindsThePageForTheMoneyKinds)
{
    RegisterRegisterDialogs();
    for (int kind = 1; kind <= 4; ++kind)
        EXPECT_EQ(pagetable::GetRegisterFormName(kind, QString()), QStringLiteral("TCashRegisterFm"));
    const auto make = pagetable::FindPageClass(QStringLiteral("TCashRegisterFm"));
    ASSERT_TRUE(make);
    std::unique_ptr<TChildForm> page(make());
    EXPECT_NE(qobject_cast<TCashRegisterFm *>(page.get()), nullptr);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("资金账目"));
    auto *more = page->findChild<QToolButton *>(QStringLiteral("SBTrans"));
    ASSERT_NE(more, nullptr);
    QStringList kinds;
    for (QAction *a : page->findChild<QMenu *>(QStringLiteral("pmNewTrans"))->actions())
        kinds << a->text() + QLatin1Char('=') + a->data().toString();
    EXPECT_EQ(kinds.join(QLatin1Char(',')), QStringLiteral("转账=4,对账=7,分拆收支=3,货币兑换=6"));
}

// The grid's columns are made with the first rows, after the page is shown: the kept layout is
// laid over them then, whether the page is shown before or after it is loaded, and the layout the
// user left is what the next page finds.
TEST_F(CashRegisterTest, TheGridTakesItsKeptLayoutWhenFirstShown)
{
    addTrans(CashAcct, -12, day(2026, 12, 1));
    openCash();
    QHeaderView *h = cash->DBGrid->horizontalHeader();
    const int category = cash->DBGrid->ColumnOf(QStringLiteral("CategoryID"));
    const int description = cash->DBGrid->ColumnOf(QStringLiteral("Description"));
    const int person = cash->DBGrid->ColumnOf(QStringLiteral("PersonID"));
    ASSERT_GE(category, 0);
    ASSERT_TRUE(cash->DBGrid->isColumnHidden(person));
    h->resizeSection(category, 211);
    h->moveSection(h->visualIndex(description), 1);
    cash->DBGrid->setColumnHidden(person, false);
    delete cash.data();

    for (const bool shownFirst : {true, false}) {
        cash = new TCashRegisterFm;
        cash->PageId = CashAcct;
        cash->resize(900, 600);
        if (shownFirst) {
            cash->show();
            cash->RefreshData();
        } else {
            cash->RefreshData();
            cash->show();
        }
        pump();
        h = cash->DBGrid->horizontalHeader();
        EXPECT_EQ(h->sectionSize(category), 211) << shownFirst;
        EXPECT_EQ(h->visualIndex(description), 1) << shownFirst;
        EXPECT_FALSE(cash->DBGrid->isColumnHidden(person)) << shownFirst;
        EXPECT_EQ(cash->Rows.StoredCount(), 1) << shownFirst;
        delete cash.data();
    }
}

// The register's title is the account's name as typed, in the label and in its tip.
TEST_F(CashRegisterTest, TheTitleShowsTheAccountsNameAsTyped)
{
    plaintext::HostileNames hostile;
    for (const QString &name : hostile.names()) {
        native(QStringLiteral("UPDATE TBStdAcct SET Name='%1' WHERE ID=%2").arg(name).arg(CashAcct));
        openCash();
        cash->resize(1600, 600); // room for the whole name
        pump();
        EXPECT_TRUE(plaintext::ShowsAsTyped(cash->lblAccount, name));
        const QString tip = cash->lblAccount->toolTip();
        EXPECT_TRUE(tip == name || (tip.contains(name.toHtmlEscaped()) && !tip.contains(name))) << tip;
        delete cash.data();
    }
}

} // namespace

namespace {

// Two controls of a row that share pixels, or a caption cut short; empty when all is clear.
QString footerFault(QWidget *Footer)
{
    QList<QWidget *> shown;
    for (QWidget *w : Footer->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            shown << w;
    for (int i = 0; i < shown.size(); ++i) {
        if (auto *label = qobject_cast<QLabel *>(shown[i]);
            label && label->width() < label->fontMetrics().horizontalAdvance(label->text()))
            return QStringLiteral("cut: ") + label->text();
        if (!Footer->rect().contains(shown[i]->geometry()))
            return QStringLiteral("outside: ") + shown[i]->objectName();
        for (int j = i + 1; j < shown.size(); ++j)
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
                return QStringLiteral("overlap: %1 / %2").arg(shown[i]->objectName(), shown[j]->objectName());
    }
    return {};
}

} // namespace

// The footer's captions and figures never overlap or get cut, down to a small window.
TEST_F(CashRegisterTest, TheFooterFitsASmallWindow)
{
    addTrans(CashAcct, 123456789.5, day(2026, 12, 2));
    for (const QSize size : {QSize(900, 600), QSize(800, 560), QSize(640, 480)}) {
        openCash();
        cash->resize(size);
        pump();
        EXPECT_EQ(footerFault(cash->RzFooter), QString()) << size.width();
        shot(cash, QStringLiteral("CashFooter%1").arg(size.width()));
        delete cash.data();
    }
}
} // namespace cash_register_test
