// The factory from transaction kind to dialog and the entry points' refusals: every code 0..70,
// what the registry accepts, the member names of the links, and the shared helpers.
#include "EntryFixture.h"

#include "EntryDialogs.h"
#include "TransDlgFactory.h"

#include "MainCtrl.h"

#include "TransType.h"

#include <gtest/gtest.h>

namespace factory_test {

using namespace entrytest;

namespace {

class FactoryTest : public EntryTest
{
};

TEST_F(FactoryTest, EveryCodeOpensItsRegisteredDialogOrNothing)
{
    RegisterEntryDialogs();
    // These captions are spelled out, while the codes added below take theirs from TransDlgKind,
    // so for those the check is that the window title agrees with the table. Codes in neither list
    // (4, 6, 62, 63, 66, 67, 68 and 70) are expected to open nothing.
    QMap<int, QString> registered{{0, QStringLiteral("资金开户/余额调整")}, {1, QStringLiteral("普通收支")},
                                        {2, QStringLiteral("普通收支")},         {3, QStringLiteral("分拆收支")},
                                        {7, QStringLiteral("对账")},
                                        {13, QStringLiteral("买入证券")},        {14, QStringLiteral("卖出证券")},
                                        {11, QStringLiteral("划入证券")},        {12, QStringLiteral("划出证券")},
                                        {15, QStringLiteral("送股")},            {16, QStringLiteral("配股")},
                                        {17, QStringLiteral("买新股")},          {18, QStringLiteral("证券利息红利")},
                                        {19, QStringLiteral("证券到期")},        {61, QStringLiteral("股票申购")},
                                        {64, QStringLiteral("行权")},            {65, QStringLiteral("放弃行权")}};
    // The currency, fixed-deposit, treasury-bond, fund, loan, goods, asset, insurance, bad-debt, fee and
    // wealth-product dialogs.
    for (int code : {5, 8, 9, 10, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 60, 69, 33, 34, 35, 36, 37, 38, 39, 40,
                     41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 57, 58, 59, 53, 54, 55, 56})
        registered.insert(code, QString::fromUtf8(TransDlgKind(code)->Caption));
    for (int code = 0; code <= 70; ++code) {
        SCOPED_TRACE(code);
        QString caption;
        QString className;
        if (registered.contains(code)) {
            whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
                ASSERT_NE(dialog, nullptr);
                caption = dialog->windowTitle();
                // The meta-object gives the class of the dialog actually created, although the
                // handler sees it only as a TTransDlgFm. A kind wired to the wrong class is caught
                // here even if its caption is right.
                className = QString::fromLatin1(dialog->metaObject()->className());
                shot(dialog, QStringLiteral("kind%1").arg(code));
                click(dialog, "btnCancel");
            });
            // Each dialog is closed with its cancel button, hence 2; a code without a dialog
            // returns -1 in the other branch.
            EXPECT_EQ(TTransDlgFm::NewTransaction(code, 0, 0, 0), 2);
            EXPECT_EQ(caption, registered.value(code));
            EXPECT_EQ(className, QString::fromLatin1(TransDlgKind(code)->ClassName));
        } else {
            EXPECT_EQ(TTransDlgFm::NewTransaction(code, 0, 0, 0), -1);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        }
        pump();
    }
    // Checked once after the loop: neither opening and cancelling a dialog nor refusing a code may
    // have raised a message box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FactoryTest, KindsWithoutADialogClassCannotBeRegistered)
{
    // Returning null is enough here, because registration has to be refused by the code alone,
    // before a dialog is wanted.
    const auto stub = [] { return static_cast<TTransDlgFm *>(nullptr); };
    // Mixes codes inside the range that have no dialog with codes outside it: 70 is one past the
    // last kind, 69, and -1 and 255 lie further off.
    for (int code : {62, 63, 66, 67, 68, 70, -1, 255}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(RegisterTransDialog(code, stub));
        EXPECT_FALSE(IsTransDialogRegistered(code));
        EXPECT_EQ(TTransDlgFm::CreateDialog(code), nullptr);
    }
    // The caption holds two alternatives in one string, separated by a bar, and the table returns
    // it unsplit.
    EXPECT_EQ(QString::fromUtf8(TransDlgKind(10)->Caption), QStringLiteral("定期到期|续存"));
    EXPECT_EQ(QString::fromLatin1(TransDlgKind(69)->ClassName), QStringLiteral("TFundSplitDlgFM"));
    EXPECT_EQ(TransDlgKind(70), nullptr);
}

TEST_F(FactoryTest, PlannedTablesPrefixTheCaption)
{
    QString caption;
    whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        click(dialog, "btnCancel");
    });
    // The last argument chooses the table: 0 in the other tests is the book itself, 2 puts the
    // plan prefix before the usual caption, and 3 is refused with -1 before any dialog opens.
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_Exp, 0, 0, 2), 2);
    EXPECT_EQ(caption, QStringLiteral("收支计划-普通收支"));
    EXPECT_EQ(TTransDlgFm::NewTransaction(TTT_Exp, 0, 0, 3), -1);
}

// Link commands name a kind by its exact member name only.
TEST_F(FactoryTest, MemberNamesAreMatchedExactly)
{
    EXPECT_EQ(TransTypeOfMember(QStringLiteral("TTT_Inc")), 1);
    EXPECT_EQ(TransTypeOfMember(QStringLiteral("TTT_FundSplit")), 69);
    // A valid member can have the value 0, so "no match" has to be -1. Callers must not treat 0 as
    // a failure.
    EXPECT_EQ(TransTypeOfMember(QStringLiteral("TTT_CashAdjust")), 0);
    // Near misses: wrong case, a trailing space, the bare prefix, an unknown name, an empty text,
    // the number in place of the name, and two names joined together.
    for (const char *name : {"ttt_inc", "TTT_Inc ", "TTT_", "TTT_Foo", "", "1", "TTT_Inc;TTT_Exp"})
        EXPECT_EQ(TransTypeOfMember(QString::fromLatin1(name)), -1) << name;
}

TEST_F(FactoryTest, TheControllerReachesTheEntryPoints)
{
    // Hooks() gives access to state shared with the rest of the program, and InstallIntoController
    // replaces this entry, so the old hook is kept and put back at the end.
    const auto saved = TMainCtrl::Hooks().NewTransaction;
    TTransDlgFm::InstallIntoController();
    ASSERT_TRUE(bool(TMainCtrl::Hooks().NewTransaction));
    // Both outcomes are taken through the hook: -1 for a kind without a dialog, then 2 for a
    // cancelled one, showing that the result is passed back unchanged.
    EXPECT_EQ(TMainCtrl::Hooks().NewTransaction(62, 0, 0, 0), -1);
    whenModal<TTransDlgFm>([](TTransDlgFm *dialog) { click(dialog, "btnCancel"); });
    EXPECT_EQ(TMainCtrl::Hooks().NewTransaction(TTT_Split, 0, 0, 0), 2);
    TMainCtrl::Hooks().NewTransaction = saved;
}

TEST_F(FactoryTest, EditingWhatDoesNotLoadOpensNothing)
{
    // No transaction 999 exists in the book. Both edit entry points must then return -1 without
    // leaving a modal window behind.
    EXPECT_EQ(TTransDlgFm::EditTransaction(999, 0), -1);
    EXPECT_EQ(TTransDlgFm::EditAcctTransaction(999, 70, CashAcct, 0), -1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FactoryTest, AccountCurrencies)
{
    EXPECT_EQ(TTransDlgFm::GetAcctCurrency(CashAcct, false), RMB);
    EXPECT_EQ(TTransDlgFm::GetAcctCurrency(DollarAcct, false), USD);
    // An exchange account has no single currency: with false the answer is 0, with true it is RMB.
    // An account that does not exist gives -1, so 0 and -1 mean different things.
    EXPECT_EQ(TTransDlgFm::GetAcctCurrency(ExchangeAcct, false), 0);
    EXPECT_EQ(TTransDlgFm::GetAcctCurrency(ExchangeAcct, true), RMB);
    EXPECT_EQ(TTransDlgFm::GetAcctCurrency(99, true), -1);

    shell::TLsDropDownList first, second;
    for (int id : {CashAcct, DollarAcct, ExchangeAcct, BankAcct})
        for (auto *list : {&first, &second})
            list->AddItem(QStringLiteral("a%1").arg(id), id);
    first.SetKey(CashAcct);
    // Key 0 is none of the listed accounts and stands for no choice yet, which counts as the same
    // currency, so a half-filled dialog is not refused.
    second.SetKey(0);
    EXPECT_TRUE(TTransDlgFm::SameCurrency(&first, &second));
    second.SetKey(DollarAcct);
    EXPECT_FALSE(TTransDlgFm::SameCurrency(&first, &second));
    second.SetKey(BankAcct);
    EXPECT_TRUE(TTransDlgFm::SameCurrency(&first, &second));
    // The exchange account matches the RMB cash account, whereas the dollar account above did not.
    second.SetKey(ExchangeAcct);
    EXPECT_TRUE(TTransDlgFm::SameCurrency(&first, &second));
}

TEST_F(FactoryTest, FundRatesAndStockAccountKinds)
{
    // An unknown fund gives a rate of 0 together with a message box, so the 0 alone does not tell
    // a failed read from a fund without a fee.
    EXPECT_EQ(TTransDlgFm::GetFundFeeRate(12345, true), 0);
    EXPECT_EQ(lastBox(), QStringLiteral("费率读取失败"));
    // An account that is not a securities account and one that does not exist both give 0.
    EXPECT_EQ(TTransDlgFm::GetSecuAcctKind(CashAcct), 0);
    EXPECT_EQ(TTransDlgFm::GetSecuAcctKind(99), 0);
    native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (20, '股票A', 8, 1), (21, '股票其它', 8, 1)"));
    native(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, SecuAcctType) VALUES (20, 2), (21, 6)"));
    EXPECT_EQ(TTransDlgFm::GetSecuAcctKind(20), 2);
    // The stored kind is not always returned as it is: 2 stays 2 for account 20, but 6 comes back
    // as 11 for account 21.
    EXPECT_EQ(TTransDlgFm::GetSecuAcctKind(21), 11);
}

} // namespace
} // namespace factory_test
