// Stored names drawn as typed in the registers' dialogs: an account or holding named like markup (a
// bold tag, a picture of a file) shows its characters and makes no dialog load the file.
#include "SecuDlgFixture.h"

#include "AccountFeeSet.h"
#include "HistoryProfit.h"
#include "InsureAcct.h"
#include "InsureAcctPlanDlg.h"

#include "PlainTextCheck.h"

#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace stored_names_test {

using namespace entrytest;
using namespace secudlgtest;
// The securities fixture's accounts, where the fund fixture has accounts of the same names.
using secudlgtest::FundAcct;
using secudlgtest::StockAcct;

namespace {

class StoredNamesTest : public SecuDlgTest
{
protected:
    void rename(int Acct, const QString &Name)
    {
        native(QStringLiteral("UPDATE TBStdAcct SET Name='%1' WHERE ID=%2").arg(Name).arg(Acct));
        RebuildDicTables();
    }
    plaintext::HostileNames hostile;
};

TEST_F(StoredNamesTest, TheFeeScheduleNamesTheAccountAsTyped)
{
    for (const QString &name : hostile.names()) {
        rename(StockAcct, name);
        whenModal<TAccountFeeSetFm>([&](TAccountFeeSetFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            for (const char *label : {"lblAccountName1", "lblAccountName2"})
                EXPECT_TRUE(plaintext::ShowsAsTyped(child<QLabel>(dialog, label), name)) << label;
            dialog->reject();
        });
        ShowAccountFeeSet(StockAcct);
    }
}

TEST_F(StoredNamesTest, TheProfitHistoryNamesAccountAndHoldingAsTyped)
{
    for (const QString &name : hostile.names()) {
        rename(StockAcct, name);
        native(QStringLiteral("UPDATE TBStdTransObject SET ObjName='%1' WHERE TransObjID=%2").arg(name).arg(Share));
        whenModal<THistoryProfitFm>([&](THistoryProfitFm *dialog) {
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(plaintext::ShowsAsTyped(dialog->lblBand, name + QStringLiteral(" - ") + name));
            dialog->reject();
        });
        ShowHistoryProfit(StockAcct, Share);
    }
}

TEST_F(StoredNamesTest, TheInsurancePlanNamesThePolicyAsTyped)
{
    for (const QString &name : hostile.names()) {
        TInsureAcct policy;
        policy.Name = name;
        registers::TInsureAcctPlanDlg dlg;
        dlg.LoadPlan(&policy);
        EXPECT_TRUE(plaintext::ShowsAsTyped(dlg.lbAcctName, QStringLiteral("账户名称：") + name));
    }
}

} // namespace
} // namespace stored_names_test
