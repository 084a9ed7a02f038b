// Esc on a drop-down that is open in an entry dialog closes the drop-down only: the dialog stays
// open with what was typed into it. Keys go through the window system as a user's do.
#include "StockFixture.h"

#include "PracAssetDlg.h"
#include "StockBuyDlg.h"

#include "Dropform.h"
#include "TransType.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace drop_down_esc_test {

using namespace entrytest;

namespace {

void escTo(QWidget *Widget) { QTest::keyClick(Widget->window()->windowHandle(), Qt::Key_Escape); }

class DropDownEscTest : public StockTest
{
};

// The goods purchase: its category box is a combo box with a list.
TEST_F(DropDownEscTest, EscOnTheOpenGoodsCategoryListLeavesTheDialogOpen)
{
    native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (20, '家里的东西', 11, 1)"));
    RebuildDicTables();
    bool listShown = false, listClosed = false, dialogStayed = false;
    whenModal<TTransDlgFm>([&](TTransDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        auto *box = child<QComboBox>(dialog, "SelObjectClass");
        ASSERT_NE(box, nullptr);
        if (box->count() == 0)
            box->addItems({QStringLiteral("家电"), QStringLiteral("家具")});
        box->setFocus();
        box->showPopup();
        pump();
        listShown = box->view()->isVisible();
        escTo(box->view());
        pump();
        listClosed = !box->view()->isVisible();
        dialogStayed = dialog->isVisible();
        click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_PracAssetBuy, 20, 0, 0);
    EXPECT_TRUE(listShown);
    EXPECT_TRUE(listClosed);
    EXPECT_TRUE(dialogStayed);
}

// The stock purchase: its security is chosen in a lookup list (a popup of its own).
TEST_F(DropDownEscTest, EscOnTheOpenSecurityListLeavesTheDialogOpen)
{
    bool seen = false, dialogStayed = false;
    int key = -1;
    whenModal<TStockTradeDlgFm>([&](TStockTradeDlgFm *dialog) {
        ASSERT_NE(dialog, nullptr);
        auto *code = child<shell::TLsDropDownList>(dialog, "selCode");
        ASSERT_NE(code, nullptr);
        code->setFocus();
        whenPopup<TDropFM>([&seen](TDropFM *Popup) {
            seen = Popup != nullptr;
            if (Popup)
                escTo(Popup);
        });
        code->DropDown();
        pump();
        key = code->Key();
        dialogStayed = dialog->isVisible();
        click(dialog, "btnCancel");
    });
    TTransDlgFm::NewTransaction(TTT_StockBuy, StockAcct, Pufa, 0);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(dialogStayed);
    EXPECT_EQ(key, Pufa) << "the choice stays";
}

} // namespace
} // namespace drop_down_esc_test
