// The cash register's overview: the attribute rows each money account kind shows, the refused and
// the stored attribute edits (the bank details, the password kept only in the secret store), the
// status rows, the month pie by top category in the base currency, and the online panel's labels.
#include "CashRegisterFixture.h"

#include "AcctDetail.h"
#include "FakeSecretStore.h"
#include "FillDropDown.h"
#include "MoneyPanel.h"
#include "PieFrame.h"
#include "PluginList.h"
#include "PriceMemory.h"
#include "SecretStore.h"
#include "StdAcct.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace cash_register_overview_test {

using namespace registertest;
using registers::TCashRegisterFm;

namespace {

class CashOverviewTest : public CashRegisterTest
{
protected:
    void SetUp() override
    {
        CashRegisterTest::SetUp();
        SetSecretStore(&secrets);
    }
    void TearDown() override
    {
        CashRegisterTest::TearDown();
        SetSecretStore(nullptr);
        TPluginList::SetFactory({});
    }

    TCashRegisterFm *overview(int Acct)
    {
        openCash(Acct);
        cash->RzTabControl->setCurrentIndex(1);
        pump();
        return cash;
    }
    QStringList visibleCaptions() const
    {
        QStringList out;
        for (int i = 0; i < cash->tvInspAttr->topLevelItemCount(); ++i)
            if (!cash->tvInspAttr->topLevelItem(i)->isHidden())
                out << cash->tvInspAttr->topLevelItem(i)->text(TtvInspector::ColCaption);
        return out;
    }
    QString attr(int Row) const { return cash->AttrRow(Row)->text(TtvInspector::ColValue); }
    // Types into an attribute row through its editor, as the user does, and ends the edit.
    void typeAttr(int Row, const QString &Text)
    {
        QTreeWidgetItem *item = cash->AttrRow(Row);
        cash->tvInspAttr->setCurrentItem(item, TtvInspector::ColValue);
        cash->tvInspAttr->editItem(item, TtvInspector::ColValue);
        pump();
        auto *editor = cash->tvInspAttr->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editorText = editor->text();
        editorEcho = editor->echoMode();
        editor->setText(Text);
        QTest::keyClick(editor, Qt::Key_Return);
        pump();
    }
    QString detail(int Acct, const char *Column)
    {
        return value(QStringLiteral("select * from TBAcctDetail where AcctID=%1").arg(Acct), QLatin1String(Column));
    }
    QString keptPassword(int Acct) { return secrets.secrets.value(AcctPasswordKey(conn.GetDatabase(), Acct, false)); }

    testenv::FakeSecretStore secrets;
    QString editorText;
    QLineEdit::EchoMode editorEcho = QLineEdit::Normal;
};

TEST_F(CashOverviewTest, EachMoneyKindShowsItsOwnAttributeRows)
{
    overview(CashAcct);
    EXPECT_EQ(visibleCaptions(), (QStringList{QStringLiteral("账户名称"), QStringLiteral("账户说明"),
                                              QStringLiteral("账户所有人"), QStringLiteral("账户币种")}));
    EXPECT_EQ(attr(TCashRegisterFm::arName), QStringLiteral("现金"));
    EXPECT_EQ(attr(TCashRegisterFm::arCurr), GetCurrencyName(RMB));
    EXPECT_FALSE(cash->mpAccountDetail->isVisible());
    delete cash.data();

    overview(BankAcct); // a current account, not online
    const QStringList bank = visibleCaptions();
    for (const char *c : {"银行机构", "账号", "卡号", "客户号", "利率", "联系方式", "联系电话", "是否联网账户", "备注", "密码"})
        EXPECT_TRUE(bank.contains(QString::fromUtf8(c))) << c;
    for (const char *c : {"透支限额", "联网机构"})
        EXPECT_FALSE(bank.contains(QString::fromUtf8(c))) << c;
    EXPECT_EQ(attr(TCashRegisterFm::arOnline), QStringLiteral("False"));
}

// The tab is filled before its rows count as edited: no refusal of a half-filled account shows,
// neither when the tab first opens nor when it opens again.
TEST_F(CashOverviewTest, TheTabOpensWithoutABox)
{
    addCreditCard();
    for (const int acct : {CashAcct, BankAcct, CardAcct}) {
        SCOPED_TRACE(acct);
        boxes.clear();
        overview(acct);
        cash->RzTabControl->setCurrentIndex(0);
        pump();
        cash->RzTabControl->setCurrentIndex(1);
        pump();
        QStringList shown;
        for (const auto &b : boxes)
            shown << b.text;
        EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(attr(TCashRegisterFm::arName).isEmpty());
        delete cash.data();
    }
}

TEST_F(CashOverviewTest, AnOnlineCardNamesItsPluginAndRenamesTheNumberRows)
{
    TPluginList::SetFactory([] {
        struct List : TPluginList
        {
            List() { m_plugins = {{7, QStringLiteral("招商网银")}, {9, QStringLiteral("工行网银")}}; }
        };
        return std::make_unique<List>();
    });
    native(QStringLiteral("UPDATE TBStdAcct SET AcctType=3 WHERE ID=%1").arg(BankAcct));
    native(QStringLiteral("INSERT INTO TBCreditCardAcct (AcctID, Limited) VALUES (%1, 5000)").arg(BankAcct));
    {
        auto a = TStdAcct::CreateByID(BankAcct);
        ASSERT_TRUE(a);
        a->Detail->SetIsOnline(true);
        a->Detail->BankID = 9; // the online institution, as the wizard and the importer keep it
        ASSERT_TRUE(a->Save()) << logText();
    }
    openCash(BankAcct);
    EXPECT_TRUE(cash->PnNet->isVisible());
    EXPECT_EQ(cash->lbBankName->text(), QStringLiteral("工行网银"));
    EXPECT_EQ(cash->LbDownHis->text(), QStringLiteral("无下载记录"));
    cash->RzTabControl->setCurrentIndex(1);
    pump();
    const QStringList captions = visibleCaptions();
    for (const char *c : {"联网机构", "联网账号", "联网所属卡号", "联网登录号", "透支限额"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
    EXPECT_FALSE(captions.contains(QStringLiteral("银行机构")));
    EXPECT_EQ(attr(TCashRegisterFm::arInstitution), QStringLiteral("工行网银"));
    EXPECT_EQ(attr(TCashRegisterFm::arOverdraft), QStringLiteral("5,000.00"));
    EXPECT_EQ(attr(TCashRegisterFm::arOnline), QStringLiteral("True"));
    shot(cash, QStringLiteral("cash-register-overview-online"));
    EXPECT_FALSE(cash->StatRow(TCashRegisterFm::srLastDownload)->isHidden());
    // An edit of the attributes keeps the online institution where the download reads it.
    typeAttr(TCashRegisterFm::arNote, QStringLiteral("联网卡"));
    EXPECT_EQ(detail(BankAcct, "Note"), QStringLiteral("联网卡"));
    EXPECT_EQ(detail(BankAcct, "BankID"), QStringLiteral("9"));
}

struct RefusedName
{
    const char *typed;
    const char *message;
};

class CashRefusedNameTest : public CashOverviewTest, public ::testing::WithParamInterface<RefusedName>
{
};

TEST_P(CashRefusedNameTest, TheNameIsRefusedAndNothingIsStored)
{
    overview(CashAcct);
    boxes.clear();
    typeAttr(TCashRegisterFm::arName, QString::fromUtf8(GetParam().typed));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, QString::fromUtf8(GetParam().message));
    EXPECT_EQ(value(QStringLiteral("select Name from TBStdAcct where ID=1"), QStringLiteral("Name")), QStringLiteral("现金"));
}

INSTANTIATE_TEST_SUITE_P(Names, CashRefusedNameTest,
                         ::testing::Values(RefusedName{"  ", "账户名不能为空！"},
                                           RefusedName{"工资卡", "账户名称重名！"}));

TEST_F(CashOverviewTest, EditedBankDetailsAreStoredAndThePasswordOnlyInTheSecretStore)
{
    overview(BankAcct);
    typeAttr(TCashRegisterFm::arAcctNo, QStringLiteral("6222\"02%s"));
    EXPECT_EQ(detail(BankAcct, "AcctNo"), QStringLiteral("6222\"02%s"));
    pump();
    typeAttr(TCashRegisterFm::arRate, QStringLiteral("1.75"));
    EXPECT_EQ(detail(BankAcct, "Rate").toDouble(), 1.75);
    pump();

    // A new password: typed blind, kept in the secret store, never in the book or the row.
    EXPECT_EQ(attr(TCashRegisterFm::arPassword), QString());
    typeAttr(TCashRegisterFm::arPassword, QStringLiteral("s3cret"));
    EXPECT_EQ(editorEcho, QLineEdit::Password);
    EXPECT_EQ(keptPassword(BankAcct), QStringLiteral("s3cret"));
    EXPECT_EQ(detail(BankAcct, "Password"), QString());
    pump();
    EXPECT_EQ(attr(TCashRegisterFm::arPassword), QStringLiteral("******"));
    EXPECT_EQ(detail(BankAcct, "AcctNo"), QStringLiteral("6222\"02%s")); // earlier edits stay

    // Another row's edit keeps the password; the editor of the row never holds it.
    typeAttr(TCashRegisterFm::arNote, QStringLiteral("备注一"));
    EXPECT_EQ(keptPassword(BankAcct), QStringLiteral("s3cret"));
    pump();
    typeAttr(TCashRegisterFm::arPassword, QStringLiteral("******"));
    EXPECT_EQ(editorText, QStringLiteral("******"));
    EXPECT_EQ(keptPassword(BankAcct), QStringLiteral("s3cret"));
    pump();

    // An emptied row forgets it.
    typeAttr(TCashRegisterFm::arPassword, QString());
    EXPECT_FALSE(secrets.secrets.contains(AcctPasswordKey(conn.GetDatabase(), BankAcct, false)));
    pump();
    EXPECT_EQ(attr(TCashRegisterFm::arPassword), QString());
}

// A password is kept exactly as typed: blanks at either end are part of it.
TEST_F(CashOverviewTest, APasswordIsKeptAsTyped)
{
    overview(BankAcct);
    for (const QString &typed : {QStringLiteral(" pin 1 "), QStringLiteral("  "), QStringLiteral("\tab")}) {
        typeAttr(TCashRegisterFm::arPassword, typed);
        EXPECT_EQ(keptPassword(BankAcct), typed) << typed.toStdString();
        pump();
    }
}

// A password kept for an account without a details row (kept by another caller, or a row gone from
// the book) shows as kept after the page opens, and an edit of another row does not forget it.
TEST_F(CashOverviewTest, AKeptPasswordOfAnAccountWithoutDetailsRowShowsAndSurvivesOtherEdits)
{
    ASSERT_EQ(count(QStringLiteral("from TBAcctDetail where AcctID=%1").arg(BankAcct)), 0);
    TAcctDetail kept;
    kept.SetPassword(QStringLiteral("pin-1"));
    ASSERT_TRUE(kept.StorePassword(BankAcct));
    overview(BankAcct);
    EXPECT_EQ(attr(TCashRegisterFm::arPassword), QStringLiteral("******"));
    typeAttr(TCashRegisterFm::arNote, QStringLiteral("备注"));
    EXPECT_EQ(detail(BankAcct, "Note"), QStringLiteral("备注"));
    EXPECT_EQ(keptPassword(BankAcct), QStringLiteral("pin-1"));
    delete cash.data();

    // Typed on the page, the details row then lost: the reopened page still shows it kept.
    overview(BankAcct);
    typeAttr(TCashRegisterFm::arPassword, QStringLiteral("pin-2"));
    EXPECT_EQ(keptPassword(BankAcct), QStringLiteral("pin-2"));
    delete cash.data();
    native(QStringLiteral("DELETE FROM TBAcctDetail WHERE AcctID=%1").arg(BankAcct));
    overview(BankAcct);
    EXPECT_EQ(attr(TCashRegisterFm::arPassword), QStringLiteral("******"));
    typeAttr(TCashRegisterFm::arTele, QStringLiteral("95555"));
    EXPECT_EQ(keptPassword(BankAcct), QStringLiteral("pin-2"));
}

TEST_F(CashOverviewTest, StatusRowsShowTheBalanceLessTheFrozenSubscriptionAndTheLastDay)
{
    addTrans(CashAcct, 1000, day(2026, 12, 2));
    addTrans(CashAcct, -60, day(2026, 12, 10));
    native(QStringLiteral("INSERT INTO TBTransaction (TransType, TDate, AcctNo2, Sum2, TransBID) "
                          "VALUES (62, %1, %2, -300, 77)")
               .arg(day(2026, 12, 5))
               .arg(CashAcct));
    overview(CashAcct);
    EXPECT_EQ(cash->StatRow(TCashRegisterFm::srBalance)->text(TtvInspector::ColValue), QStringLiteral("640.00"));
    EXPECT_TRUE(cash->StatRow(TCashRegisterFm::srBalanceToday)->isHidden());
    EXPECT_TRUE(cash->StatRow(TCashRegisterFm::srLastDownload)->isHidden());
    EXPECT_EQ(cash->StatRow(TCashRegisterFm::srLastDate)->text(TtvInspector::ColValue), QStringLiteral("2026年12月10日"));
}

TEST_F(CashOverviewTest, TheMonthPieGroupsByTopCategoryInTheBaseCurrency)
{
    TPriceMemory *saved = PriceMemory;
    PriceMemory = new TPriceMemory;
    PriceMemory->AddRecord({jetdate::today(), RMB, Currency::fromRaw(75000), USD, Currency::fromUnits(1)});
    addTrans(DollarAcct, -100, day(2026, 12, 2)); // 早午晚餐, 100 dollars
    addTrans(DollarAcct, -20, day(2026, 11, 30)); // last month
    TIncExp clothes;
    clothes.SetCategory(Clothes);
    clothes.SetAcctID(DollarAcct);
    clothes.SetSum(Currency::fromDouble(10));
    clothes.SetTransDate(day(2026, 12, 3));
    ASSERT_TRUE(clothes.Save());

    overview(DollarAcct);
    // No income this month: the title says so.
    EXPECT_EQ(cash->PieMode, 1);
    EXPECT_TRUE(cash->PieFrame->Slices().isEmpty());
    EXPECT_TRUE(cash->PieFrame->TitleLines().join(QString()).contains(TPieFrame::NoDataLine().trimmed()))
        << cash->PieFrame->TitleLines().join(QLatin1Char('/'));
    EXPECT_EQ(cash->pnlPie->Title(), QStringLiteral("本月收入构成图"));

    cash->SetPieMode(2);
    pump();
    // With slices the title is the panel's alone: the chart holds no title and no "无数据".
    EXPECT_EQ(cash->PieFrame->TitleLines(), QStringList());
    shot(cash, QStringLiteral("cash-register-overview-pie"));
    QStringList slices;
    for (const TChartPoint &p : cash->PieFrame->Slices())
        slices << QStringLiteral("%1=%2").arg(p.Label).arg(p.Value, 0, 'f', 2);
    EXPECT_EQ(slices, (QStringList{QStringLiteral("食品酒水=750.00"), QStringLiteral("衣服饰品=75.00")}));
    EXPECT_EQ(cash->pnlPie->Title(), QStringLiteral("本月支出构成图"));
    delete PriceMemory;
    PriceMemory = saved;
}

} // namespace
} // namespace cash_register_overview_test
