#pragma once
// TNavSideBar: the main window's side bar around the page list. Two styles (the setting NavBarStyle):
// the classic one shows the list of pages (TViewBarList); the tab style shows a strip of five picture
// tabs beside a browser (`Web`) with the program's side-bar pages: the account page generated from the
// book, planning, reports, information and tools. It also owns the side bar's menu items (close pages,
// minimise, move, style and account order), its width rules and its restore buttons.
//
// The browser is made the first time a page is shown in it, so that a window that never shows the
// tab style never starts the web engine.
#include "NavAccountPage.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QBoxLayout;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;
class QUrl;
class QWidget;
class TLsShapeButton;
class TMainCtrl;
class TViewBarList;
class TtvHTMLViewer;
class THTMLNavigate;

// The controls of the main window the side bar works with.
struct TNavSideBarParts
{
    QWidget *Window = nullptr;     // receives UM_REFRESHNAVBAR
    QFrame *NavPanel = nullptr;    // RzNavPanel
    QFrame *Title = nullptr;       // RzPanelTitle
    QLabel *ImageTitle = nullptr;  // the title picture
    QFrame *Body = nullptr;        // RzPanel3: the list or the browser
    TViewBarList *List = nullptr;  // ViewBarList
    QFrame *TabStrip = nullptr;    // PnlNavLeft
    QWidget *RestoreLeft = nullptr;  // RzPanelL, holds RzShapeL
    QWidget *RestoreRight = nullptr; // RzPanelR, holds RzShapeR
    QToolButton *ShapeL = nullptr;
    QToolButton *ShapeR = nullptr;
    QBoxLayout *Row = nullptr;     // the row holding the side bar and ClientArea
    QWidget *ClientArea = nullptr;
    QMenu *Menu = nullptr;         // ViewBarMenu
};

class TNavSideBar : public QObject
{
    Q_OBJECT
public:
    static constexpr int FullWidth = 195;
    static constexpr int LeastWidth = 16;
    static constexpr int TabCount = 5;

    TNavSideBar(const TNavSideBarParts &Parts, TMainCtrl *Ctrl, QObject *Parent = nullptr);
    ~TNavSideBar() override;

    // The style and the settings it depends on (tabs, borders, investing center, list or browser).
    void ApplyStyle();
    // Shows the page of tab 0 to 4 and selects the tab.
    void ShowNavPage(int Tab);
    // UM_REFRESHNAVBAR: the account page again while the tab style shows the accounts tab.
    void RefreshNavBar();
    // Lays the tabs out from the theme's pictures and selects the tab that was down again.
    void ApplyTheme();

    // Visibility (NavVisible of the window): minimise or restore, and the restore buttons.
    bool NavVisible() const { return m_visible; }
    void SetNavVisible(bool Visible);
    void ToggleVisible() { SetNavVisible(!m_visible); }
    bool AlignRight() const;
    void SetAlignRight(bool Right);
    // The end of a drag of the side bar's edge: above 195 becomes 195, below 16 minimises it and
    // keeps 195 for the next restore.
    void DragTo(int Width);
    // The width the side bar has (or gets back when restored).
    int NavWidth() const;
    // Shows RzShapeL or RzShapeR (the one on the side bar's side) while the side bar is hidden.
    void UpdateRestoreButtons();

    // Brings the menu's items into line (captions, checks, the page under the mouse).
    void PrepareMenu();

    int CurrentTab() const { return m_tab; }
    TLsShapeButton *Tab(int Index) const { return m_tabs.at(Index); }
    // The page view of the tab style; null until a page was shown in it.
    TtvHTMLViewer *Web() const;
    // The page shown: the page file of a tab, or "AccountMain.htm" for the account page.
    QString CurrentPage() const;
    // Opens or closes an account group of the account page, as a press on its name does.
    void ShowGroup(int Group);
    // Where the side bar's http(s) links go; the user's browser by default (tests replace it).
    static std::function<void(const QUrl &)> &OpenOutsideHook();
    // The NavPanel folder of the installed pages.
    static QString NavFolder();
    // The side-bar's menu items.
    QAction *miCloseWindow = nullptr;
    QAction *miCloseAll = nullptr;
    QAction *miMinimize = nullptr;
    QAction *miAlign = nullptr;
    QAction *miClassic = nullptr;
    QMenu *miFashion = nullptr;
    QAction *N20 = nullptr;
    QAction *N21 = nullptr;

signals:
    // The visibility changed (the window keeps it in its layout).
    void VisibleChanged(bool Visible);
    // The user chose another style or account order; the window applies it (ApplyNavBarStyle).
    void StyleChosen();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void buildMenu();
    void buildTabs();
    void buildAccountPage();
    void showAccountPage();
    TtvHTMLViewer *ensureWeb();
    void navigate(const QString &File);
    void closeMenuPage();
    void closeAll();
    void chooseClassic();
    void chooseFashion(int OrderWay);
    void placeGrip();
    void applyBorders();
    bool tabStyle() const;

    TNavSideBarParts m_parts;
    TMainCtrl *m_ctrl;
    std::array<TLsShapeButton *, TabCount> m_tabs{};
    QPointer<TtvHTMLViewer> m_web;
    THTMLNavigate *m_links = nullptr;
    navpage::TNavAccountPage m_accountPage; // the account page last built
    int m_accountOrder = 1;                  // its AcctOrderWay
    QSet<int> m_toggled;                     // groups the user opened or closed, against how they start
    QWidget *m_grip = nullptr;
    int m_tab = 0;
    int m_menuIndex = -1; // the list entry the menu was opened over
    bool m_visible = true;
    int m_dragFrom = -1;
};
