// Esc on a drop-down that a dialog's control opened closes only the drop-down: the dialog stays
// open with what was typed into it. Keys go through the window system as a user's do, so the open
// list has them.
#include "PopupDriver.h"
#include "ShellFixture.h"

#include "DialogFormUnt.h"
#include "Dropform.h"
#include "LsDropDownEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace dialog_popup_esc_test {

using namespace shelltest;

namespace {

// A dialog as the program builds them: its controls exist before it is first shown.
class TListsDialog : public TDialogForm
{
public:
    TListsDialog()
    {
        combo = new QComboBox(ClientPanel());
        combo->setObjectName(QStringLiteral("cbAccount"));
        combo->addItems({QStringLiteral("<所有账户>"), QStringLiteral("现金"), QStringLiteral("工资卡")});
        combo->setGeometry(10, 10, 200, 22);
        combo->view(); // the list exists from the start, as a styled combo box's does
        lookup = new shell::TLsDropDownList(ClientPanel());
        lookup->setObjectName(QStringLiteral("selAccount"));
        lookup->setGeometry(10, 50, 200, 22);
        lookup->AddItem(QStringLiteral("现金"), 1);
        lookup->AddItem(QStringLiteral("工资卡"), 2);
        lookup->SetKey(1);
        resize(400, 200);
    }
    QComboBox *combo;
    shell::TLsDropDownList *lookup;
};

void escTo(QWidget *Popup) { QTest::keyClick(Popup->window()->windowHandle(), Qt::Key_Escape); }

} // namespace

class DialogPopupEsc : public ShellTest
{
};

TEST_F(DialogPopupEsc, EscOnAnOpenComboListClosesOnlyTheList)
{
    TListsDialog dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.combo->setFocus();
    dialog.combo->setCurrentIndex(1);
    pump();
    dialog.combo->showPopup();
    pump();
    QWidget *list = dialog.combo->view();
    ASSERT_TRUE(list->isVisible());
    escTo(list);
    pump();
    EXPECT_FALSE(list->isVisible()) << "Esc closes the list";
    EXPECT_TRUE(dialog.isVisible()) << "and leaves the dialog open";
    EXPECT_EQ(dialog.combo->currentIndex(), 1);

    // Enter in the open list takes the highlighted entry, and the dialog stays too.
    dialog.combo->showPopup();
    pump();
    ASSERT_TRUE(list->isVisible());
    QTest::keyClick(list->window()->windowHandle(), Qt::Key_Down);
    QTest::keyClick(list->window()->windowHandle(), Qt::Key_Return);
    pump();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.combo->currentIndex(), 2);

    // Esc on the dialog itself still cancels it.
    escTo(dialog.combo);
    pump();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(DialogPopupEsc, EscOnAnOpenLookupListClosesOnlyTheList)
{
    TListsDialog dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.lookup->setFocus();
    pump();
    bool seen = false;
    whenPopup<TDropFM>([&seen](TDropFM *Popup) {
        seen = Popup != nullptr;
        if (Popup)
            escTo(Popup);
    });
    dialog.lookup->DropDown();
    pump();
    EXPECT_TRUE(seen);
    EXPECT_EQ(TPopupWindow::Current(), nullptr);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.lookup->Key(), 1) << "the choice stays";
}

} // namespace dialog_popup_esc_test
