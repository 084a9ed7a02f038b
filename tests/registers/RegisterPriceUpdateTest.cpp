// "获取价格" of the securities register opens the online update on the closing-price tab alone, and
// the register reads the book again when the update added something.
#include "DealFixture.h"

#include "OnlineUpdate.h"
#include "SecurityRegister.h"
#include "UpdateSecuPrice.h"

#include "AcctDicAdapter.h"
#include "AcctObjBalance.h"
#include "FakeSecretStore.h"
#include "PriceMemory.h"
#include "SecretStore.h"

#include <QApplication>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace register_price_update_test {

using namespace registertest;

namespace {

// Drives the price button of a securities register through the real update dialog, without any
// request being made. SetUp attaches the shared database, inserts account 10 and swaps the global
// price memory and secret store for its own; TearDown puts them back. The test clicks the button
// twice, and a timer callback plays the user inside the dialog: it notes the tabs, sets the
// outcome and closes it.
class RegisterPriceUpdate : public DealTest
{
protected:
    void SetUp() override
    {
        DealTest::SetUp();
        if (HasFatalFailure())
            return;
        // The test attaches a writable copy in its own folder, so the data file it came from stays
        // unchanged.
        const QString shared = folder.file(QStringLiteral("lslink.mdb"));
        ASSERT_TRUE(testenv::copyWritable(testenv::dataDir() + QStringLiteral("/lslink.mdb"), shared));
        conn.GetConnection()->attach(shared, QStringLiteral("lslink"));
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (10, '股票账户', 8, 1)"));
        native(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, SecuAcctType) VALUES (10, 1)"));
        InstallDicAdapters();
        RebuildDicTables();
        FreeAcctObjBalance();
        InitAcctObjBalance();
        m_savedPrices = PriceMemory;
        PriceMemory = new TPriceMemory;
        m_savedStore = GetSecretStore();
        SetSecretStore(&secrets);
    }
    void TearDown() override
    {
        delete secu.data();
        // secrets is a member of this fixture, so the global pointer must leave it before the
        // fixture is destroyed.
        SetSecretStore(m_savedStore);
        delete PriceMemory;
        PriceMemory = m_savedPrices;
        RemoveDicAdapters();
        DealTest::TearDown();
    }

    QPointer<registers::TSecurityRegisterFm> secu;
    testenv::FakeSecretStore secrets;
    TPriceMemory *m_savedPrices = nullptr;
    TSecretStore *m_savedStore = nullptr;
};

TEST_F(RegisterPriceUpdate, GetPriceOpensTheClosingPriceTabAloneAndReloadsAfterAnAddition)
{
    secu = new registers::TSecurityRegisterFm;
    secu->PageId = 10;
    secu->resize(1000, 700);
    secu->show();
    secu->RefreshData();
    for (int added : {0, 1}) {
        SCOPED_TRACE(added);
        QList<int> visible;
        int current = -1;
        const int stamp = secu->DataStamp;
        // Queued before the click because the dialog is modal: click returns only once it has
        // closed, so a callback set up afterwards would never get to close it.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<market::TOnlineUpdateFm *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (int i = 0; i < dialog->RzPageControl->count(); ++i)
                if (dialog->RzPageControl->isTabVisible(i))
                    visible << i;
            current = dialog->RzPageControl->currentIndex();
            // What a run that added securities leaves behind (no request is made here).
            dialog->SecuFrame->Tag = added;
            dialog->NotifyOnClose = false;
            // The count goes up in both rounds, so only the Tag tells them apart. If stamp and
            // count both start at 5, the first round leaves the stamp at 5 with the count at 6,
            // and the second brings both to 7.
            ++DataChangeCount;
            dialog->reject();
        });
        secu->sbUpdatePrice->click();
        EXPECT_EQ(visible, QList<int>{1});
        EXPECT_EQ(current, 1);
        if (added)
            EXPECT_EQ(secu->DataStamp, DataChangeCount);
        else
            EXPECT_EQ(secu->DataStamp, stamp);
    }
}

} // namespace
} // namespace register_price_update_test
