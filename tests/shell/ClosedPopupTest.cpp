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

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define CLOSED_POPUP_XCB 1
#endif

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

    // A key and a click the window system sent to the popup's window while it was open: they go on
    // once what the popup's choice left to do has run.
    owner.typed->setFocus();
    owner.typed->clear();
    QTest::keyClick(popupWindow.data(), 'x');
    EXPECT_TRUE(QTest::qWaitFor([&owner] { return owner.typed->text() == QLatin1String("x"); }))
        << "the key went to where the keyboard is, not " << owner.typed->text().toStdString();
    int clicked = 0;
    QObject::connect(owner.button, &QPushButton::clicked, [&clicked] { ++clicked; });
    const QPoint on = owner.button->mapToGlobal(owner.button->rect().center());
    QTest::mouseClick(popupWindow.data(), Qt::LeftButton, Qt::NoModifier, popupWindow->mapFromGlobal(on));
    EXPECT_TRUE(QTest::qWaitFor([&clicked] { return clicked == 1; })) << "the click went to what lay under it";
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && focus->window() == &owner.window) << "the closed popup keeps no keyboard";

    // It goes a while later, with nothing left to hand on.
    EXPECT_TRUE(QTest::qWaitFor([&popup] { return popup.isNull(); }, 4 * TPopupWindow::RetireMs));
}

// On X11 the window system may address a key or a click to the popup's own native window while
// the popup is up (it holds the keyboard for a moment when it opens); read once the popup has
// closed, Qt no longer knows that window and would drop it. It goes to the window the popup was
// opened from, at the same spot; while the popup is up it stays the popup's.
TEST_P(ClosedPopup, InputForItsGoneNativeWindowGoesToTheWindowItWasOpenedFrom)
{
#ifndef CLOSED_POPUP_XCB
    GTEST_SKIP() << "no X11 headers";
#else
    QWidget owner;
    owner.resize(420, 360);
    auto *layout = new QVBoxLayout(&owner);
    auto *typed = new QLineEdit(&owner);
    QWidget *opener = GetParam().make(&owner);
    layout->addWidget(typed);
    layout->addWidget(opener);
    owner.show();
    owner.activateWindow();
    QApplication::setActiveWindow(&owner);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    typed->setFocus();
    const WId ownerNative = owner.windowHandle()->winId();
    const QPoint at = typed->mapToGlobal(typed->rect().center());
    // A press at the field's spot addressed to Window, as the X server sends it.
    const auto sent = [at](WId Window, int Kind) {
        xcb_button_press_event_t event{};
        event.response_type = std::uint8_t(Kind);
        event.event = xcb_window_t(Window);
        event.child = xcb_window_t(Window);
        event.root_x = std::int16_t(at.x());
        event.root_y = std::int16_t(at.y());
        qintptr result = 0;
        QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"), &event, &result);
        return event;
    };

    WId popupNative = 0;
    xcb_button_press_event_t whileUp{};
    whenPopup<TPopupWindow>([&](TPopupWindow *Popup) {
        ASSERT_NE(Popup, nullptr);
        popupNative = Popup->windowHandle()->winId();
        whileUp = sent(popupNative, XCB_KEY_PRESS);
        Popup->CloseWith(TPopupWindow::mrCancel);
    });
    GetParam().open(opener);
    ASSERT_NE(popupNative, WId(0));
    EXPECT_EQ(WId(whileUp.event), popupNative) << "input for the open popup stays its own";

    const QPoint local = owner.windowHandle()->mapFromGlobal(at);
    for (const int kind : {XCB_KEY_PRESS, XCB_KEY_RELEASE, XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
        SCOPED_TRACE(kind);
        const xcb_button_press_event_t late = sent(popupNative, kind);
        EXPECT_EQ(WId(late.event), ownerNative);
        EXPECT_EQ(late.child, xcb_window_t(XCB_WINDOW_NONE));
        EXPECT_EQ(QPoint(late.event_x, late.event_y), local);
    }
    // Input for another window is left alone.
    EXPECT_EQ(WId(sent(ownerNative, XCB_KEY_PRESS).event), ownerNative);
#endif
}

INSTANTIATE_TEST_SUITE_P(Popups, ClosedPopup, ::testing::ValuesIn(Popups),
                         [](const ::testing::TestParamInfo<TPopupCase> &I) { return std::string(I.param.name); });

} // namespace
} // namespace closed_popup_test
