#pragma once
// What the page controller asks of the main window. The main window implements it; every operation
// does nothing by default, so the controller also runs without a main window (tools, tests).
#include <QString>

class TMainWindowSite
{
public:
    virtual ~TMainWindowSite() = default;

    // Locks the window (its work area hidden, Notice shown when not empty) / unlocks it.
    virtual void LockWindow(const QString &Notice) { (void)Notice; }
    virtual void UnlockWindow() {}
    virtual void SetEnabled(bool Enabled) { (void)Enabled; }
    // The window's title.
    virtual void SetTitle(const QString &Title) { (void)Title; }
    // The print command.
    virtual void SetCanPrint(bool CanPrint) { (void)CanPrint; }
    // The recent-book entries of the menu: all unchecked / FileName recorded as the most recent.
    virtual void UncheckRecentBooks() {}
    virtual void AddRecentBook(const QString &FileName) { (void)FileName; }
    // After an open: the navigation style and the account kinds in use.
    virtual void ApplyNavigation() {}
    // The theme menu's marks: with DefaultScheme only the default entry, else the entry whose caption
    // equals Theme (exact case).
    virtual void MarkThemeMenu(const QString &Theme, bool DefaultScheme) { (void)Theme; (void)DefaultScheme; }
    // The window's own theme.
    virtual void ApplyOwnTheme() {}
    // Hides and shows the work panel when it is visible (a repaint).
    virtual void RepaintWorkPanel() {}
    // Clears the mouse-wheel events that report pages set.
    virtual void ClearMouseWheelEvents() {}
};
