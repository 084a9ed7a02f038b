#pragma once
// The parts every web page of the planning library is built from: the title label and browser
// buttons in the page's tool bar, and the browser filling the rest.
#include <QString>

class QLabel;
class QToolButton;
class QWidget;
class TChildForm;
class TWebBrowserEx;

namespace webpagekit {

// The bold title label at the left of the page's tool bar ("lblName").
QLabel *AddTitle(TChildForm *Page);
// A flat button with Caption (and the same hint) at the end of the page's tool bar.
QToolButton *AddButton(TChildForm *Page, const char *Name, const QString &Caption);
// The browser named Name filling the page's client area.
TWebBrowserEx *AddBrowser(TChildForm *Page, const char *Name);

} // namespace webpagekit
