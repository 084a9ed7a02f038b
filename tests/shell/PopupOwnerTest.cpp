// Every popup a dialog's or a page's field opens (a list, the calendar, the calculator, the column
// chooser, a menu, a combo box's list) goes when what it was opened from goes, however that goes:
// the dialog closed by the window manager, by Esc or by its own button, the dialog or the page
// hidden, or destroyed. The popup is gone at once, and the field that opened it is back from it.
#include "PopupDriver.h"
#include "ShellFixture.h"

#include "DialogFormUnt.h"
#include "GridPopup.h"
#include "LsBrowseGrid.h"
#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "MonthDay.h"
#include "tvDatetimePicker.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

namespace popup_owner_test {

using namespace shelltest;

namespace {

// A dialog as the program builds them, with a page-like panel holding the field and a 取消 button.
class TOwnerDialog : public TDialogForm
{
public:
    TOwnerDialog()
    {
        page = new QWidget(ClientPanel());
        page->setObjectName(QStringLiteral("Page"));
        page->setGeometry(10, 10, 380, 120);
        auto *layout = new QVBoxLayout(page);
        cancel = new QPushButton(QStringLiteral("取消"), ClientPanel());
        cancel->setObjectName(QStringLiteral("btnCancel"));
        cancel->setGeometry(10, 140, 80, 24);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        layout->setContentsMargins(0, 0, 0, 0);
        resize(400, 200);
    }
    QWidget *page;
    QPushButton *cancel;
};

struct TPopupCase
{
    const char *name;
    std::function<QWidget *(QWidget *Parent)> make;
    // Opens the popup from the field: returns once it has closed, or at once for a menu or a list
    // that runs no loop of its own.
    std::function<void(QWidget *Opener)> open;
};

void PrintTo(const TPopupCase &C, std::ostream *Os) { *Os << C.name; }

QRect screenRect(QWidget *W) { return {W->mapToGlobal(QPoint(0, 0)), W->size()}; }

const TPopupCase Popups[] = {
    {"DropDownList",
     [](QWidget *Parent) {
         auto *drop = new shell::TLsDropDownList(Parent);
         drop->AddItem(QStringLiteral("人寿保险"), 1);
         drop->AddItem(QStringLiteral("工资卡"), 2);
         return static_cast<QWidget *>(drop);
     },
     [](QWidget *Opener) { static_cast<shell::TLsDropDownList *>(Opener)->DropDown(); }},
    {"DatePicker", [](QWidget *Parent) { return static_cast<QWidget *>(new TLsDatetimePicker(Parent)); },
     [](QWidget *Opener) { static_cast<TLsDatetimePicker *>(Opener)->DropDown(); }},
    {"CalendarUnderAField", [](QWidget *Parent) { return static_cast<QWidget *>(new QLineEdit(Parent)); },
     [](QWidget *Opener) {
         Opener->setFocus();
         TDateTime day = 0;
         PickDateForRect(screenRect(Opener), day);
     }},
    {"Calculator", [](QWidget *Parent) { return static_cast<QWidget *>(new TLsCalcuEdit(Parent)); },
     [](QWidget *Opener) { static_cast<TLsCalcuEdit *>(Opener)->DropDown(); }},
    {"ColumnChooser", [](QWidget *Parent) { return static_cast<QWidget *>(new shell::TLsBrowseGrid(Parent)); },
     [](QWidget *Opener) { shell::ShowColumnChooser(static_cast<shell::TLsBrowseGrid *>(Opener), Opener->mapToGlobal(QPoint(10, 10))); }},
    {"Menu",
     [](QWidget *Parent) {
         auto *button = new QPushButton(QStringLiteral("其它活动"), Parent);
         auto *menu = new QMenu(button);
         menu->addAction(QStringLiteral("退保"));
         menu->addAction(QStringLiteral("价值增加"));
         button->setProperty("menu", QVariant::fromValue(static_cast<QObject *>(menu)));
         return static_cast<QWidget *>(button);
     },
     [](QWidget *Opener) {
         qobject_cast<QMenu *>(Opener->property("menu").value<QObject *>())->popup(Opener->mapToGlobal(QPoint(0, Opener->height())));
     }},
    {"ComboList",
     [](QWidget *Parent) {
         auto *combo = new QComboBox(Parent);
         combo->addItems({QStringLiteral("年缴"), QStringLiteral("月缴"), QStringLiteral("季度缴")});
         return static_cast<QWidget *>(combo);
     },
     [](QWidget *Opener) { static_cast<QComboBox *>(Opener)->showPopup(); }},
};

struct TGoing
{
    const char *name;
    std::function<void(TOwnerDialog *Dialog)> act;
};

const TGoing Goings[] = {
    // What a window manager's close button sends: a close request from outside, to the window.
    {"ClosedByTheWindowManager",
     [](TOwnerDialog *Dialog) {
         QCloseEvent close;
         QCoreApplication::sendEvent(Dialog->windowHandle(), &close);
     }},
    {"Esc",
     [](TOwnerDialog *Dialog) {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QCoreApplication::sendEvent(Dialog, &esc);
     }},
    {"ItsOwnButton", [](TOwnerDialog *Dialog) { Dialog->cancel->click(); }},
    {"Hidden", [](TOwnerDialog *Dialog) { Dialog->hide(); }},
    {"PageHidden", [](TOwnerDialog *Dialog) { Dialog->page->hide(); }},
    {"Destroyed", [](TOwnerDialog *Dialog) { delete Dialog; }},
};

void PrintTo(const TGoing &G, std::ostream *Os) { *Os << G.name; }

// The popup up now: the program's own, or Qt's (a menu, a combo box's list).
QWidget *openPopup()
{
    if (TPopupWindow *popup = TPopupWindow::Current(); popup && popup->isVisible())
        return popup;
    return QApplication::activePopupWidget();
}

} // namespace

class PopupOwner : public ShellTest, public ::testing::WithParamInterface<std::tuple<TPopupCase, TGoing>>
{
};

TEST_P(PopupOwner, ThePopupGoesWithWhatItWasOpenedFrom)
{
    const TPopupCase &kind = std::get<0>(GetParam());
    const TGoing &going = std::get<1>(GetParam());
    QPointer<TOwnerDialog> dialog = new TOwnerDialog;
    QWidget *opener = kind.make(dialog->page);
    dialog->page->layout()->addWidget(opener);
    dialog->show();
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    opener->setFocus();
    pump();

    QPointer<QWidget> popup;
    bool wentAtOnce = false;
    const auto goNow = [&] {
        popup = openPopup();
        ASSERT_TRUE(popup) << "the popup opened";
        going.act(dialog);
        wentAtOnce = !popup || !popup->isVisible();
        // A popup still open is cancelled a while later, so that a failing case cannot hang.
        QTimer::singleShot(3000, [popup] {
            if (popup && popup->isVisible())
                popup->close();
        });
    };
    QTimer::singleShot(0, goNow);
    kind.open(opener); // the program's popups return from here once closed
    pump();
    EXPECT_TRUE(wentAtOnce) << "the popup stayed after what it was opened from went";
    EXPECT_EQ(TPopupWindow::Current(), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    delete dialog.data();
    pump();
}

INSTANTIATE_TEST_SUITE_P(Popups, PopupOwner, ::testing::Combine(::testing::ValuesIn(Popups), ::testing::ValuesIn(Goings)),
                         [](const ::testing::TestParamInfo<std::tuple<TPopupCase, TGoing>> &I) {
                             return std::string(std::get<0>(I.param).name) + "_" + std::get<1>(I.param).name;
                         });

class PopupOwnerGone : public ShellTest
{
};

// A popup of the program that runs while the window it was opened from is destroyed (a page closed
// by the program, say): the run ends as cancelled and the caller gets back without touching it.
TEST_F(PopupOwnerGone, APopupWhoseOwnerIsDestroyedReturnsCancelled)
{
    auto *owner = new QWidget;
    owner->resize(300, 100);
    auto *field = new QLineEdit(owner);
    owner->show();
    QApplication::setActiveWindow(owner);
    field->setFocus();
    pump();
    int result = -1;
    QTimer::singleShot(0, [owner] { delete owner; });
    auto *popup = new TPopupWindow(field);
    popup->resize(100, 80);
    result = popup->ExecAt(QPoint(10, 10)); // the popup went with its parent
    EXPECT_EQ(result, TPopupWindow::mrCancel);
    EXPECT_EQ(TPopupWindow::Current(), nullptr);
}

} // namespace popup_owner_test
