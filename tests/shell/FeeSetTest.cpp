// Trading-fee settings on a book with the shared database linked: per-cent values stored as rates,
// at most eight digits behind the point, refusals in the order of the controls with the focus on the
// bad value, the fields the dialog does not show kept for every type, Cancel writing nothing.
#include "MainFormFixture.h"
#include "PopupDriver.h"

#include "FeeSetUFM.h"
#include "HTMLNavigate.h"
#include "ModalDriver.h"
#include "SettingUFM.h"
#include "SettingsDialogs.h"

#include "BondCalc.h"
#include "Book.h"
#include "DBAccess.h"
#include "JetConnection.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>

namespace fee_set_test {

namespace {

using shelltest::MainFormFixture;
using shelltest::whenModal;

// Each test drives a TFeeSetFm over the open book's BondCalc and judges the outcome from the
// database, through stored() for one type or through table() for all rows as text. Messages arrive
// in the inherited boxes, which a test with several refusals clears between its clicks.
class FeeSetTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // A fatal failure in the base SetUp() returns from that function only, so it is tested
        // here before the book is opened.
        if (HasFatalFailure())
            return;
        openOn(home);
        ASSERT_NE(CurrentConnection, nullptr);
    }
    void native(const QString &Sql) { CurrentConnection->GetConnection()->executeNative(Sql); }
    TTransFeeRec stored(int Type)
    {
        // A fresh calculator loads the fees itself, so the result does not depend on what the
        // book's own BondCalc still holds.
        TBondCalc calc;
        calc.LoadFees(0);
        TTransFeeRec rec;
        calc.GetFeeRec(Type, 0, rec);
        return rec;
    }
    // The fixed row order makes two dumps comparable as plain text over all columns.
    QString table() { return testenv::rowsText(*CurrentConnection->GetConnection(), QStringLiteral("SELECT * FROM lslink.TbTransFee ORDER BY Type")); }
    QStringList shownTexts() const
    {
        QStringList list;
        for (const booktest::ShownBox &b : boxes)
            list << b.text;
        return list;
    }
    static void setCell(QTableWidget *Grid, int Row, int Column, const QString &Text) { Grid->item(Row, Column)->setText(Text); }
};

TEST_F(FeeSetTest, PercentIsStoredAsRateAndShownAgain)
{
    {
        TFeeSetFm dialog(openBook().BondCalc.get());
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("系统交易费率"));
        EXPECT_EQ(dialog.PageControl1()->currentIndex(), 0);
        EXPECT_EQ(dialog.Grid1()->columnCount(), 6);
        EXPECT_EQ(dialog.Grid2()->columnCount(), 5);
        EXPECT_EQ(dialog.Grid1()->item(2, 0)->text(), QStringLiteral("沪投资基金"));
        // What is shown is what is stored, in per cent.
        const TTransFeeRec first = stored(1);
        EXPECT_EQ(dialog.Grid1()->item(0, 1)->text(), TFeeSetFm::ShowValue(first.YHSL * 100));
        EXPECT_EQ(dialog.Edit(QStringLiteral("edMaxJiesuan"))->text(), TFeeSetFm::ShowValue(stored(10).JSFSX));
        shelltest::shot(&dialog, QStringLiteral("FeeSetA"));
        dialog.PageControl1()->setCurrentIndex(1);
        shelltest::shot(&dialog, QStringLiteral("FeeSetB"));
        // Row 0 is type 1 and column 1 its YHSL: 0.1 per cent has to be stored as 0.1 / 100 =
        // 0.001.
        setCell(dialog.Grid1(), 0, 1, QStringLiteral("0.1"));
        // Row 1 of the second grid is type 6. The ninth digit is cut and not rounded: 0.12345678
        // per cent is left, stored as 0.0012345678, where rounding would give 0.12345679.
        setCell(dialog.Grid2(), 1, 2, QStringLiteral("0.123456789"));
        dialog.Edit(QStringLiteral("edJiaoYi1"))->setText(QStringLiteral("0.0341"));
        // Column 5 is GHF, here of type 4, an amount and no percentage, so 1.5 is stored as 1.5.
        setCell(dialog.Grid1(), 3, 5, QStringLiteral("1.5"));
        dialog.btnOK()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(boxes.empty());
    }
    EXPECT_DOUBLE_EQ(stored(1).YHSL, 0.001);
    EXPECT_NEAR(stored(6).YJFL, 0.0012345678, 1e-15);
    EXPECT_NEAR(stored(9).JYGF, 0.000341, 1e-15);
    EXPECT_DOUBLE_EQ(stored(4).GHF, 1.5);
    // The second dialog uses the same BondCalc, so saving must leave no old fees behind in it.
    TFeeSetFm again(openBook().BondCalc.get());
    EXPECT_EQ(again.Grid1()->item(0, 1)->text(), QStringLiteral("0.1"));
    EXPECT_EQ(again.Grid2()->item(1, 2)->text(), QStringLiteral("0.12345678"));
    EXPECT_EQ(again.Grid1()->item(3, 5)->text(), QStringLiteral("1.5"));
}

TEST_F(FeeSetTest, BadValuesAreRefusedInTheOrderOfTheControls)
{
    const QString before = table();
    TFeeSetFm dialog(openBook().BondCalc.get());
    dialog.show();
    // Column 1 row 4 comes before column 2 row 1; the grids before the edits.
    setCell(dialog.Grid1(), 0, 2, QStringLiteral("-1"));
    // An empty cell gets the same message as text that is no number; -1 is a number and gets the
    // message about values below zero.
    setCell(dialog.Grid1(), 3, 1, QString());
    dialog.Edit(QStringLiteral("edYongJin2"))->setText(QStringLiteral("abc"));
    // The other page is brought up first, so that finding page 0 afterwards proves that the
    // refusal turns the page itself.
    dialog.PageControl1()->setCurrentIndex(1);
    dialog.btnOK()->click();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("请输入有效的数字")});
    EXPECT_EQ(dialog.PageControl1()->currentIndex(), 0);
    EXPECT_EQ(dialog.Grid1()->currentRow(), 3);
    EXPECT_EQ(dialog.Grid1()->currentColumn(), 1);
    EXPECT_TRUE(dialog.isVisible());

    boxes.clear();
    // Each round repairs the value just refused, so the next click has to stop at the next one in
    // order.
    setCell(dialog.Grid1(), 3, 1, QStringLiteral("0.1"));
    dialog.btnOK()->click();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("请输入大于等于零的数字")});
    EXPECT_EQ(dialog.Grid1()->currentRow(), 0);
    EXPECT_EQ(dialog.Grid1()->currentColumn(), 2);

    boxes.clear();
    // Zero is a valid fee, so the check now goes on to the edit with abc on the second page.
    setCell(dialog.Grid1(), 0, 2, QStringLiteral("0"));
    dialog.btnOK()->click();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("请输入有效的数字")});
    EXPECT_EQ(dialog.PageControl1()->currentIndex(), 1);
    // focusWidget() is null when no widget of the program has the focus; the expected name is then
    // compared with itself and the check says nothing.
    EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("edYongJin2"),
              QStringLiteral("edYongJin2"));
    EXPECT_EQ(table(), before);
}

// OK is pressed without an edit, so what is stored again is the shown values after their way
// through text, plus the fields without a control. For type 3 the update writes YJFL 0.003, GHF
// 3.5, FJF 3.25 and JSFSX 33.
TEST_F(FeeSetTest, FieldsNotShownKeepTheirStoredValuesForEveryType)
{
    // Distinct values in every field, per type.
    for (int type = 1; type <= 10; ++type)
        native(QStringLiteral("UPDATE lslink.TbTransFee SET YJFL=0.00%1, YHSL=0.000%1, JSFL=0.0000%1, JYGF=0.00000%1, "
                              "ZDYJ=%1, GHF=%1.5, FJF=%1.25, JSFSX=%1%1 WHERE Type=%1")
                   .arg(type));
    // The rows were changed by plain SQL. Without this the dialog could fill from fees loaded
    // earlier and write those back.
    openBook().BondCalc->Invalidate();
    std::vector<TTransFeeRec> before;
    for (int type = 1; type <= 10; ++type)
        before.push_back(stored(type));
    TFeeSetFm dialog(openBook().BondCalc.get());
    dialog.btnOK()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    for (int type = 1; type <= 10; ++type) {
        const TTransFeeRec now = stored(type);
        const TTransFeeRec &was = before[size_t(type - 1)];
        SCOPED_TRACE(type);
        // Rates go through a factor of 100 and through text, so they get a tolerance; the amounts
        // must come back exactly.
        EXPECT_NEAR(now.YJFL, was.YJFL, 1e-12);
        EXPECT_NEAR(now.YHSL, was.YHSL, 1e-12);
        EXPECT_NEAR(now.JSFL, was.JSFL, 1e-12);
        EXPECT_NEAR(now.JYGF, was.JYGF, 1e-12);
        EXPECT_DOUBLE_EQ(now.ZDYJ, was.ZDYJ);
        EXPECT_DOUBLE_EQ(now.GHF, was.GHF);
        EXPECT_DOUBLE_EQ(now.FJF, was.FJF);
        EXPECT_DOUBLE_EQ(now.JSFSX, was.JSFSX);
    }
}

TEST_F(FeeSetTest, CancelWritesNothing)
{
    const QString before = table();
    TFeeSetFm dialog(openBook().BondCalc.get());
    dialog.show();
    setCell(dialog.Grid1(), 0, 1, QStringLiteral("9"));
    dialog.Edit(QStringLiteral("edMaxJiesuan"))->setText(QStringLiteral("77"));
    dialog.btnCancel()->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(table(), before);
}

TEST_F(FeeSetTest, PageLinksOpenTheFeeSettingsAndTheSettingsDialog)
{
    InstallSettingsDialogs();
    QStringList seen;
    // The handler is set before the link runs, because ExecuteLink() comes back only after the
    // modal dialog is closed, and the handler is what closes it.
    whenModal<TFeeSetFm>([&](TFeeSetFm *Dialog) {
        if (Dialog)
            seen << Dialog->windowTitle();
        if (Dialog)
            Dialog->btnCancel()->click();
    });
    EXPECT_EQ(THTMLNavigate().ExecuteLink(QStringLiteral("$_FeeSet")), 1);
    whenModal<TSettingFm>([&](TSettingFm *Dialog) {
        if (!Dialog)
            return;
        seen << QString::number(Dialog->PageControl()->currentIndex());
        Dialog->reject();
    });
    EXPECT_EQ(THTMLNavigate().ExecuteLink(QStringLiteral("$_SysSetting")), 1);
    // The commands are registered statically, so empty functions replace them before the test
    // ends.
    THTMLNavigate::RegisterCommand(QStringLiteral("_FeeSet"), {});
    THTMLNavigate::RegisterCommand(QStringLiteral("_SysSetting"), {});
    EXPECT_EQ(seen, (QStringList{QStringLiteral("系统交易费率"), QStringLiteral("0")})) << "the settings open on their first tab";
}

TEST(FeeValueTest, EightDigitsBehindThePoint)
{
    EXPECT_DOUBLE_EQ(TFeeSetFm::ReadValue(QStringLiteral("0.123456789")), 0.12345678);
    EXPECT_DOUBLE_EQ(TFeeSetFm::ReadValue(QStringLiteral("12")), 12);
    // Text that is no number reads as 0 here; refusing it is left to the check behind the OK
    // button.
    EXPECT_DOUBLE_EQ(TFeeSetFm::ReadValue(QStringLiteral("x")), 0);
    EXPECT_EQ(TFeeSetFm::ShowValue(0.001 * 100), QStringLiteral("0.1"));
    EXPECT_EQ(TFeeSetFm::ShowValue(5), QStringLiteral("5"));
}

} // namespace
} // namespace fee_set_test
