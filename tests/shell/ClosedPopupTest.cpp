// Every popup a field or grid opens stays a while once closed and hands on what still reaches its
// window: keys to where the keyboard is, a click to what lies under it in the window it was opened
// from. Keys and clicks given while a popup was open may be
// addressed to its window by the window system and read only after it has closed.
#include "GridPopup.h"
#include "LsBrowseGrid.h"
#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "MonthDay.h"
#include "PopupDriver.h"
#include "tvDatetimePicker.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

namespace closed_popup_test {

using namespace shelltest;

namespace {

// The window a popup is opened from: the opener's field, a field that has the keyboard and a button.
struct TOwner
{
    QWidget window;
    QLineEdit *typed = nullptr;
    QPushButton *button = nullptr;
    QWidget *opener = nullptr;
};

struct TPopupCase
{
    const char *name;
    // Makes the opener in the owner's window.
    std::function<QWidget *(QWidget *Parent)> make;
    // Opens the popup from the opener and returns once it has closed.
    std::function<void(QWidget *Opener)> open;
};

void PrintTo(const TPopupCase &C, std::ostream *Os) { *Os << C.name; }

QRect screenRect(QWidget *W) { return {W->mapToGlobal(QPoint(0, 0)), W->size()}; }

const TPopupCase Popups[] = {
    {"DropDownList",
     [](QWidget *Parent) {
         auto *drop = new shell::TLsDropDownList(Parent);
         drop->AddItem(QStringLiteral("爸爸"), 1);
         drop->AddItem(QStringLiteral("妈妈"), 2);
         return static_cast<QWidget *>(drop);
     },
     [](QWidget *Opener) { static_cast<shell::TLsDropDownList *>(Opener)->DropDown(); }},
    {"DatePicker", [](QWidget *Parent) { return static_cast<QWidget *>(new TLsDatetimePicker(Parent)); },
     [](QWidget *Opener) { static_cast<TLsDatetimePicker *>(Opener)->DropDown(); }},
    {"MonthDayAtAPoint", [](QWidget *Parent) { return new QWidget(Parent); },
     [](QWidget *Opener) {
         TDateTime day = 0;
         const QPoint at = Opener->mapToGlobal(QPoint(0, Opener->height()));
         PickDateAt(at.x(), at.y(), day);
     }},
    {"MonthDayUnderAField", [](QWidget *Parent) { return new QWidget(Parent); },
     [](QWidget *Opener) {
         TDateTime day = 0;
         PickDateForRect(screenRect(Opener), day);
     }},
    {"Calculator", [](QWidget *Parent) { return static_cast<QWidget *>(new TLsCalcuEdit(Parent)); },
     [](QWidget *Opener) { static_cast<TLsCalcuEdit *>(Opener)->DropDown(); }},
    {"ColumnChooser", [](QWidget *Parent) { return static_cast<QWidget *>(new shell::TLsBrowseGrid(Parent)); },
     [](QWidget *Opener) { shell::ShowColumnChooser(static_cast<shell::TLsBrowseGrid *>(Opener), Opener->mapToGlobal(QPoint(10, 10))); }},
};

class ClosedPopup : public ::testing::TestWithParam<TPopupCase>
{
};

TEST_P(ClosedPopup, HandsOnWhatReachesItsWindowOnceClosed)
{
    TOwner owner;
    owner.window.resize(420, 360);
    auto *layout = new QVBoxLayout(&owner.window);
    owner.typed = new QLineEdit(&owner.window);
    owner.typed->setObjectName(QStringLiteral("Typed"));
    owner.button = new QPushButton(QStringLiteral("按钮"), &owner.window);
    owner.opener = GetParam().make(&owner.window);
    layout->addWidget(owner.typed);
    layout->addWidget(owner.button);
    layout->addWidget(owner.opener);
    owner.window.show();
    owner.window.activateWindow();
    QApplication::setActiveWindow(&owner.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner.window));
    owner.typed->setFocus();

    QPointer<TPopupWindow> popup;
    QPointer<QWindow> popupWindow;
    whenPopup<TPopupWindow>([&](TPopupWindow *Popup) {
        ASSERT_NE(Popup, nullptr);
        popup = Popup;
        popupWindow = Popup->windowHandle();
        Popup->CloseWith(TPopupWindow::mrCancel);
    });
    GetParam().open(owner.opener);
    ASSERT_FALSE(popupWindow.isNull()) << "the popup closed and went at once";
    ASSERT_FALSE(popup.isNull());
    EXPECT_FALSE(popup->isVisible());

    // A key and a click the window system sent to the popup's window while it was open.
    owner.typed->setFocus();
    owner.typed->clear();
    QTest::keyClick(popupWindow.data(), 'x');
    EXPECT_EQ(owner.typed->text(), QStringLiteral("x")) << "the key went to where the keyboard is";
    int clicked = 0;
    QObject::connect(owner.button, &QPushButton::clicked, [&clicked] { ++clicked; });
    const QPoint on = owner.button->mapToGlobal(owner.button->rect().center());
    QTest::mouseClick(popupWindow.data(), Qt::LeftButton, Qt::NoModifier, popupWindow->mapFromGlobal(on));
    EXPECT_EQ(clicked, 1) << "the click went to what lay under it";
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && focus->window() == &owner.window) << "the closed popup keeps no keyboard";

    // It goes a while later, with nothing left to hand on.
    EXPECT_TRUE(QTest::qWaitFor([&popup] { return popup.isNull(); }, 4 * TPopupWindow::RetireMs));
}

INSTANTIATE_TEST_SUITE_P(Popups, ClosedPopup, ::testing::ValuesIn(Popups),
                         [](const ::testing::TestParamInfo<TPopupCase> &I) { return std::string(I.param.name); });

} // namespace
} // namespace closed_popup_test
