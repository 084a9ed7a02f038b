// Entries typed ahead into the transaction dialogs that choose from drop-down lists: each row typed
// field by field (a list opened by the initials of the item it takes, an amount, a description) and
// saved with a click on 保存并新添, eight rows in one burst, the keys and clicks read as they come,
// each after the program's work for the one before, or each ahead of it. The book then holds what
// the same rows typed at a human pace leave in it.
#include "RegisterOfKind.h"

#include "BookRows.h"
#include "StdTransaction.h"
#include "StockTrans.h"
#include "TransType.h"
#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "PinyinInitials.h"
#include "TransDlg.h"
#include "TransDlgFactory.h"
#include "UserScript.h"
#include "tvDatetimePicker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace dialog_burst_test {

using namespace entrytest;
using registertest::TUserScript;
using registertest::UseProgramBoxes;

namespace {

// The keys of an entry, field by field in the order Tab takes from the date on: a list
// without a choice (or with the choice of a list before it: two accounts of a transfer) opened by
// the initials of the item it takes and closed by Enter, an amount, a description; the fields
// already set are passed. The choices are made in the dialog as the keys will make them, so that
// the lists that follow are filled as they will be (a security list follows its account). An amount
// is "#" and a description "~" (see keysOfRow). Fields: what each key is for. The lists named in
// Leave are passed as they are.
QStringList entryKeys(TTransDlgFm *Dialog, QStringList *Fields = nullptr, const QStringList &Leave = {})
{
    QStringList keys;
    QWidget *start = Dialog->findChild<QWidget *>(QStringLiteral("edTransDate"));
    if (!start)
        return keys;
    QList<int> chosen;
    QWidget *w = start;
    for (int guard = 0; guard < 200; ++guard) {
        // The next field Tab stops at.
        do
            w = w->nextInFocusChain();
        while (w != start && !((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(Dialog) && w->isEnabled() && Dialog->isAncestorOf(w)));
        if (w == start || qobject_cast<QAbstractButton *>(w))
            break;
        keys << QStringLiteral("Tab");
        if (auto *list = qobject_cast<shell::TLsDropDownList *>(w)) {
            if (Leave.contains(list->objectName()))
                continue;
            if (list->Key() > 0 && !chosen.contains(list->Key())) {
                chosen << list->Key();
                continue;
            }
            for (int i = 0; i < list->Items()->Count(); ++i) {
                const int key = list->Items()->Keys().at(i);
                QString first, second;
                ::TLsDropDownList::ListColumns(list->Items()->Texts().at(i), first, second);
                // Not the book's dollar account: a transfer needs two accounts of one currency.
                if (key <= 0 || chosen.contains(key) || first.contains(QStringLiteral("美元")))
                    continue;
                const QString initials = pinyin::Initials(first.trimmed(), 0).toLower().remove(QLatin1Char(' '));
                if (initials.isEmpty())
                    continue;
                for (const QChar c : initials)
                    keys << QString(c);
                keys << QStringLiteral("Ret");
                if (Fields)
                    *Fields << list->objectName() + QLatin1Char('=') + first.trimmed();
                // As the keys will choose it: the lists after it fill from it.
                list->SetKey(key);
                if (list->OnCloseUp)
                    list->OnCloseUp(list);
                chosen << key;
                break;
            }
        } else if (auto *amount = qobject_cast<TLsCalcuEdit *>(w)) {
            keys << QStringLiteral("#");
            if (Fields)
                *Fields << amount->objectName();
        } else if (auto *edit = qobject_cast<QLineEdit *>(w); edit && !edit->isReadOnly() && !qobject_cast<TLsDatetimePicker *>(w)
                                                               && !edit->objectName().contains(QLatin1String("Date"), Qt::CaseInsensitive)) {
            keys << QStringLiteral("~");
            if (Fields)
                *Fields << edit->objectName();
        }
    }
    return keys;
}

// The keys of row N of an entry: its amounts N * 10 + 3, its description "m" and N's last digit.
QStringList keysOfRow(const QStringList &Entry, int N)
{
    QStringList keys;
    for (const QString &k : Entry) {
        if (k == QLatin1String("#")) {
            for (const QChar c : QString::number(N * 10 + 3))
                keys << QString(c);
        } else if (k == QLatin1String("~")) {
            keys << QStringLiteral("m") << QString::number(N % 10);
        } else {
            keys << k;
        }
    }
    return keys;
}

struct TDialogCase
{
    std::string name;
    int kind;
};

void PrintTo(const TDialogCase &C, std::ostream *Os) { *Os << C.name; }

// Every dialog of a kind but those whose entry the fields typed here do not make: they need an
// account this book has not (a fixed deposit, a treasury bond, household goods, a wealth product, a
// warrant, accounts in two currencies), another balance (the reconciliation), a net value, or the
// split grid; and the surrender, after which the policy takes no other entry.
std::vector<TDialogCase> dialogCases()
{
    static const int Untyped[] = {TTT_CashAdjust,        TTT_Split,           TTT_Reconcile,          TTT_LZCashDeposit,
                                  TTT_Cashwithdraw,      TTT_FixedDepositMature, TTT_NMarketBondIn,   TTT_NMarketBondOut,
                                  TTT_NMarketBondBuy,    TTT_NMarketBondSell, TTT_NMarketBondMature,  TTT_NMarketBondCashAhead,
                                  TTT_NMarketInterest,   TTT_FundBuy,         TTT_FundSell,           TTT_PracAssetBuy,
                                  TTT_PracAssetSell,     TTT_PracInOut,       TTT_DebtAdjust,         TTT_Moneywithdraw,
                                  TTT_MoneyMature,       TTT_FundOrderBuy,    TTT_StockOrderBuy,      TTT_ExertionRight,
                                  TTT_ExertionRightNo,   TTT_CurrChgXfer,     TTT_InsureOver};
    std::vector<TDialogCase> cases;
    for (int kind = 0; kind < 70; ++kind)
        if (KindHasDialogClass(kind) && std::find(std::begin(Untyped), std::end(Untyped), kind) == std::end(Untyped))
            cases.push_back({TransDlgKind(kind)->Member, kind});
    return cases;
}

class DialogBursts : public EntryTest, public ::testing::WithParamInterface<TDialogCase>
{
protected:
    // Besides the money accounts: a loan, an insurance policy, a securities account holding a share,
    // a fund account holding a fund, a major asset and a gold account, made through the program's
    // own writers.
    void SetUp() override
    {
        EntryTest::SetUp();
        if (HasFatalFailure())
            return;
        const QString shared = folder.file(QStringLiteral("lslink.mdb"));
        ASSERT_TRUE(testenv::copyWritable(testenv::dataDir() + QStringLiteral("/lslink.mdb"), shared));
        conn.GetConnection()->attach(shared, QStringLiteral("lslink"));
        InstallDicAdapters();
        RegisterRegisterDialogs();
        ASSERT_GT(makeLoan(false, dpmEqualPrincipal, QStringLiteral("房贷")), 0);
        ASSERT_GT(registertest::MakePolicy(QStringLiteral("寿险")), 0);
        const int stocks = registertest::MakeSecuritiesAccount(QStringLiteral("股票账户"));
        const int share = registertest::MakeShare();
        const int funds = registertest::MakeNamedAccount<TOpenFundAcct>(QStringLiteral("我的基金"));
        TOpenFundObj fund;
        fund.Code = QStringLiteral("519001");
        fund.ShortName = QStringLiteral("成长基金");
        fund.FullName = QStringLiteral("某某成长混合型基金");
        ASSERT_TRUE(fund.Save()) << logText();
        ASSERT_GT(registertest::MakeNamedAccount<TAssetAcct>(QStringLiteral("住房")), 0);
        ASSERT_GT(registertest::MakeNamedAccount<TGoldAcct>(QStringLiteral("黄金")), 0);
        RebuildDicTables();
        hold(stocks, share);
        hold(funds, fund.ID);
        RebuildDicTables();
        FreeAcctObjBalance();
        InitAcctObjBalance();
        boxes.clear();
    }
    void TearDown() override
    {
        RemoveDicAdapters();
        EntryTest::TearDown();
    }
    // A holding of 10,000 units of Object at 1.00 in Acct, bought from the account itself.
    void hold(int Acct, int Object)
    {
        TStockBuy deal;
        deal.SetSecuAcct(Acct);
        deal.ObjectID = Object;
        deal.Price = 1;
        deal.SetQuantity(Currency::fromUnits(10000));
        deal.SetAmount(Currency::fromUnits(10000));
        deal.SetTransDate(jetdate::today() - 30);
        EXPECT_TRUE(deal.Save()) << logText();
    }

    // Rows typed into a new entry dialog of the case's kind, in one token of the user script (Pace
    // 'k': key by key, each once the program has taken the one before); the book's transactions.
    // Leave: lists passed as they are; Answer: the keys after each save (a box's answer).
    QStringList type(int Rows, char Pace, QStringList *Fields = nullptr, const QStringList &Leave = {},
                     const QStringList &Answer = {})
    {
        const int since = lastTransId();
        bool typed = false;
        whenModal<TTransDlgFm>([&](TTransDlgFm *Dialog) {
            ASSERT_NE(Dialog, nullptr);
            UseProgramBoxes([home = QPointer<QWidget>(Dialog)] { return home.data(); }, [this](const QString &Text) { said << Text; });
            const QStringList entry = entryKeys(Dialog, Fields, Leave);
            QStringList keys;
            for (int n = 1; n <= Rows; ++n)
                keys << keysOfRow(entry, n) << QStringLiteral("b=btnSaveNew") << Answer;
            TUserScript user(Dialog);
            if (Pace == 'k') {
                QStringList steps;
                for (const QString &k : keys)
                    steps << (k.startsWith(QLatin1String("b=")) ? QStringLiteral("n:") + k.mid(2)
                                                                 : k.size() > 1 ? QStringLiteral("k:") + k : QStringLiteral("t:") + k);
                EXPECT_TRUE(user.Script(steps.join(QLatin1Char(' '))));
            } else {
                EXPECT_TRUE(user.Script(QString(QLatin1Char(Pace)) + QLatin1Char(':') + keys.join(QLatin1Char(','))));
            }
            typed = user.Run(60000);
            if (Dialog->isVisible())
                Dialog->reject();
        });
        TTransDlgFm::NewTransaction(GetParam().kind, 0, 0, 0);
        EXPECT_TRUE(typed) << "a box was left open";
        EXPECT_FALSE(testenv::LineOnNoAccount(*conn.GetConnection(), 0)) << "a line on no account in the book";
        // The day is the dialog's own proposal (an instalment's falls on the loan's next pay day).
        return testenv::TransactionsAfter(*conn.GetConnection(), since, false);
    }
    QStringList said;
};

// Five entries typed ahead, each saved by a click on 保存并新添: read as they come ("p"), each after
// the program's work for the one before ("s"), each ahead of it ("w"). The book holds what typing
// them at a human pace leaves in it.
TEST_P(DialogBursts, EveryEntryIsStoredAsTyped)
{
    constexpr int Rows = 5;
    QStringList fields;
    const int start = lastTransId();
    const QStringList typed = type(Rows, 'k', &fields);
    // A split's units follow its ratio of the units held before it, which the rows typed before
    // change: each burst types its splits into the book as it was before the first.
    const auto undoSplits = [this, &start] {
        if (GetParam().kind != TTT_FundSplit)
            return;
        for (int id = lastTransId(); id > start; --id) {
            std::unique_ptr<TStdTransaction> t = TStdTransaction::LoadByID(id, TransTableRecorded);
            if (t)
                EXPECT_TRUE(t->Delete()) << "split " << id;
        }
    };
    undoSplits();
    SCOPED_TRACE(fields.join(QLatin1Char(' ')).toStdString());
    ASSERT_EQ(typed.size(), Rows) << said.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();
    for (const char pace : {'p', 's', 'w'}) {
        SCOPED_TRACE(std::string("pace ") + pace);
        const QStringList burst = type(Rows, pace);
        undoSplits();
        EXPECT_EQ(burst.join(QLatin1Char('\n')), typed.join(QLatin1Char('\n')));
        EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();
        said.clear();
    }
}

// A loan entry typed ahead with 资金账户 passed at <无> (a lending, a borrowing, a repayment, a
// collection, an instalment), key by key and read as the keys come, the refusal's box answered with
// Enter: the dialog refuses it with "请选择一个资金账户" and the book gets nothing, no line on account
// 0 above all.
class LoanBursts : public DialogBursts
{
};

TEST_P(LoanBursts, AnEntryWithoutItsMoneyAccountIsRefused)
{
    for (const char pace : {'k', 'p'}) {
        SCOPED_TRACE(std::string("pace ") + pace);
        said.clear();
        const QStringList stored =
            type(1, pace, nullptr, {QStringLiteral("SelAcct"), QStringLiteral("SelCashAcct")}, {QStringLiteral("Ret")});
        EXPECT_TRUE(stored.isEmpty()) << stored.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(said, QStringList{QStringLiteral("请选择一个资金账户")});
    }
}

INSTANTIATE_TEST_SUITE_P(Loans, LoanBursts,
                         ::testing::Values(TDialogCase{"TTT_DebtLend", TTT_DebtLend}, TDialogCase{"TTT_DebtBorrow", TTT_DebtBorrow},
                                           TDialogCase{"TTT_DebtPay", TTT_DebtPay},
                                           TDialogCase{"TTT_Debtwithdrawal", TTT_Debtwithdrawal},
                                           TDialogCase{"TTT_DebtStagePay", TTT_DebtStagePay},
                                           TDialogCase{"TTT_DebtStageWithdrawal", TTT_DebtStageWithdrawal}),
                         [](const ::testing::TestParamInfo<TDialogCase> &I) { return I.param.name; });

// 保存并新添 clicked through the window system while a list that a key opened is coming up (the
// person's, typed for once the fields the entry needs are filled): the list was not there when the
// user aimed, so it closes as cancelled and the click saves the entry, as the same click given at a
// human pace does.
class ClickWhileAListComesUp : public EntryTest
{
};

TEST_F(ClickWhileAListComesUp, StillSavesTheEntry)
{
    QStringList stored[2];
    for (const bool whileListComesUp : {false, true}) {
        SCOPED_TRACE(whileListComesUp ? "while the list comes up" : "at a human pace");
        const int since = lastTransId();
        bool listUp = false;
        bool ran = false;
        whenModal<TTransDlgFm>([&](TTransDlgFm *Dialog) {
            ASSERT_NE(Dialog, nullptr);
            auto *save = Dialog->findChild<QWidget *>(QStringLiteral("btnSaveNew"));
            ASSERT_NE(save, nullptr);
            const QPoint onSave = save->mapTo(Dialog, save->rect().center());
            TUserScript user(Dialog);
            ASSERT_TRUE(user.Script(QStringLiteral("k:Tab t:fz k:Ret k:Tab t:13.3 k:Tab k:Tab")));
            user.Do([&, Dialog, onSave] {
                QWidget *focus = QApplication::focusWidget();
                EXPECT_EQ(focus ? focus->objectName() : QString(), QStringLiteral("SelPerson"));
                if (!whileListComesUp) {
                    QTest::mouseClick(Dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier, onSave);
                    return;
                }
                // Runs once the list's own loop does, right after it was shown.
                QTimer::singleShot(0, Dialog, [&, Dialog, onSave] {
                    listUp = TPopupWindow::Current() && TPopupWindow::Current()->isVisible();
                    QTest::mouseClick(Dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier, onSave);
                });
                QTest::keyClick(Dialog->windowHandle(), 'x');
            });
            ran = user.Run(20000);
            if (Dialog->isVisible())
                Dialog->reject();
        });
        TTransDlgFm::NewTransaction(TTT_Exp, 0, 0, 0);
        EXPECT_TRUE(ran) << "a box was left open";
        EXPECT_EQ(listUp, whileListComesUp);
        stored[whileListComesUp] = testenv::TransactionsAfter(*conn.GetConnection(), since, false);
        EXPECT_EQ(stored[whileListComesUp].size(), 1);
        EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
        boxes.clear();
    }
    EXPECT_EQ(stored[1].join(QLatin1Char('\n')), stored[0].join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogBursts, ::testing::ValuesIn(dialogCases()),
                         [](const ::testing::TestParamInfo<TDialogCase> &I) { return I.param.name; });

} // namespace
} // namespace dialog_burst_test
