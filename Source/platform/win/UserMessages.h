#pragma once
// The numbers of the program's own window messages. Each number has one meaning throughout; the
// messages between the program's windows are counted from WM_USER + 4096 (0x1400). They travel as
// win::WindowMessageEvent (WindowMessages.h): posted where the sender does not wait, sent where it
// reads an answer.
#include "WindowMessages.h"

// Main window, from a second instance or the companion: come to the front.
inline constexpr quint32 UM_ACTIVATE = 0x1400;
// Main window, from a second instance: open the book whose path is the payload (wParam and lParam
// both 0: show the open-book dialog).
inline constexpr quint32 UM_OPENBOOK = 0x1401;
// A closing page to its owner: wParam the page's index in the page table, lParam its number.
inline constexpr quint32 UM_PAGECLOSED = 0x1402;
// The quick-entry window of the companion: start a fresh entry.
inline constexpr quint32 UM_RESETENTRY = 0x1403;
// A long operation to a progress window: one more part done.
inline constexpr quint32 UM_PROGRESSSTEP = 0x1404;
// A long operation to a progress window: wParam (above 0) is the total number of parts.
inline constexpr quint32 UM_PROGRESSMAX = 0x1405;
// The controller to the current page (sent): may the page be left? A negative answer refuses.
inline constexpr quint32 UM_CANLEAVE = 0x1406;
// The controller to a stale report page (posted): rebuild now that you are shown.
inline constexpr quint32 UM_REBUILDREPORT = 0x1409;
// A page to itself (sent): may the page close? 1 refuses.
inline constexpr quint32 UM_CANCLOSE = 0x1410;
// A dialog or an update to the current page (posted): the book's data changed, reload.
inline constexpr quint32 UM_DATACHANGED = 0x1411;
// One instance to another's main window (sent): the answer is that window's open book (payload).
inline constexpr quint32 UM_BOOKPATH = 0x1412;
// The account and group saves to the main window: rebuild the navigation panel's account page.
inline constexpr quint32 UM_REFRESHNAVBAR = 0x1413;
// A second instance to the main window: install the theme package whose path is the payload.
inline constexpr quint32 UM_INSTALLTHEME = 0x1414;
// The news worker to the main window: news arrived; lParam the next interval in minutes (0 stops).
inline constexpr quint32 UM_NEWSARRIVED = 0x1415;
// The companion to the main window: show the page of recent reminders.
inline constexpr quint32 UM_SHOWREMINDERS = 0x1416;
inline constexpr quint32 UM_SHOWREMINDS = UM_SHOWREMINDERS; // the companion's name for it
// To the companion: the main program has closed / has started / the state of its window.
inline constexpr quint32 UM_KOBBINNORMAL = 0x1417;
inline constexpr quint32 UM_KOBBINSHOW = 0x1418;
inline constexpr quint32 UM_KOBBINSTATE = 0x1419;
// The home center page to itself: print its account section.
inline constexpr quint32 UM_PRINTHOME = 0x1480;

// A grid to itself (posted): open the in-place editor on the focused cell.
inline constexpr quint32 UM_GRIDEDITCELL = win::WM_USER + 1;
// The main window to the current page: a shortcut key, its key code in lParam (wParam 0).
inline constexpr quint32 WM_HOTKEY = 0x0312;
