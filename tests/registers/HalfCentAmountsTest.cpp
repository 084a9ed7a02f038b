// Amounts that lie exactly on half a cent, written through the income and expense transaction and
// read back where the program prints them: the cash register's grid, footer and overview, and the
// home center's account row and total.
#include "CashRegisterFixture.h"

#include "FinanceCenter.h"
#include "HalfCentCases.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace half_cent_amounts_test {

using namespace registertest;

namespace {

class HalfCentTest : public CashRegisterTest, public ::testing::WithParamInterface<halfcent::Case>
{};

TEST_P(HalfCentTest, PrintsHalfAwayFromZeroEverywhere)
{
    const halfcent::Case &c = GetParam();
    const QString entry = QString::fromLatin1(c.entry), balance = QString::fromLatin1(c.balance);
    addTrans(CashAcct, c.amount, day(2026, 12, 2));

    openCash();
    ASSERT_EQ(cash->Rows.StoredCount(), 1);
    EXPECT_EQ(cell(0, c.amount > 0 ? "Inc" : "Exp"), entry);
    EXPECT_EQ(cell(0, "Bala"), balance);
    EXPECT_EQ(cash->editBaba->text(), balance);
    cash->RzTabControl->setCurrentIndex(1);
    pump();
    EXPECT_EQ(cash->StatRow(registers::TCashRegisterFm::srBalance)->text(TtvInspector::ColValue), balance);

    // The home center's account section as asset and debt trees.
    TFinanceCenterFm home;
    home.resize(900, 900);
    home.EnsureSetUp();
    home.show();
    home.TabAcct->setCurrentIndex(0);
    home.RefreshData();
    pump();
    QString homeRow;
    for (int i = 0; i < home.AssetTree->topLevelItemCount(); ++i)
        for (int k = 0; k < home.AssetTree->topLevelItem(i)->childCount(); ++k)
            if (home.AssetTree->topLevelItem(i)->child(k)->text(1).trimmed() == QStringLiteral("现金"))
                homeRow = home.AssetTree->topLevelItem(i)->child(k)->text(3);
    EXPECT_EQ(homeRow, balance);
    EXPECT_EQ(home.RzLabelAllSum->text(), balance);
}

INSTANTIATE_TEST_SUITE_P(Amounts, HalfCentTest, ::testing::ValuesIn(halfcent::Cases),
                         [](const ::testing::TestParamInfo<halfcent::Case> &Info) { return halfcent::CaseName(Info.param); });

} // namespace

} // namespace half_cent_amounts_test
