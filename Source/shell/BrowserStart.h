#pragma once
// The program's start paints its first window before any browser in it is made: the web engine
// starts in this thread and takes long, and the pages and panels of that window paint without it.
// While the start holds the browsers, a page or panel that would make one hands the call to
// AfterFirstPaint; the calls run once the main window has been painted after the start's book open.
#include <functional>

class QObject;
class QWidget;

namespace browserstart {

// The main window's start: browsers are held from Hold until the first paint in Window after
// Release(Window) (at once when Window is not on screen).
void Hold();
void Release(QWidget *Window);
bool Held();
// Runs Call now, or, while the browsers are held, once they are released; never when Context is
// gone by then.
void AfterFirstPaint(QObject *Context, std::function<void()> Call);

} // namespace browserstart
