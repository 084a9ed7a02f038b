#pragma once
// A popup (a list, the calendar, the calculator, a menu, a combo box's list) goes with what it was
// opened from: when that widget, or the page or dialog around it, is hidden (a dialog closed by the
// window manager, by Esc or by its own buttons; a page that leaves the screen), when its window is
// asked to close, or when it is destroyed, the popup closes as cancelled. A popup with a parent was
// opened from its parent; one without from the widget that had the keyboard when it showed, of
// which only the page or window around it counts (a cell's editor may close while it is up).
//
// FollowPopupOwners installs the watch once for the application (later calls do nothing); every
// popup window that shows from then on is followed.
namespace ui {

void FollowPopupOwners();

} // namespace ui
