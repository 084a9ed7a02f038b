#pragma once
// The main window (TMainForm): menu bars, toolbar, status bar, side bar and the client panel in
// which the page controller docks the pages. It makes the controller, opens the book once it is on
// screen (start timer), keeps the window layout and the recent books in the ini file, locks itself
// while a book is opened or closed and while it is minimised under password protection, owns the
// exit sequence, blinks the reminder panel, and answers the program's window messages (those from
// other processes arrive through its TInstanceReceiver, registered as "TLarkspend4").
//
// User interface thread only. One process-wide instance (MainForm).
#include "MainWindowSite.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QTimer;
class QToolButton;
class TChildForm;
class TInstanceReceiver;
class TMainCtrl;
class TNewsFeed;
class TToolbarStrip;
class TViewBarList;
class TViewBarSideBar;
class TNavSideBar;
class TThemeMenu;

namespace Ui {
class TMainForm;
}

class TMainForm;

// The work of parts built later that the window calls; an empty member is the stand-in noted.
struct TMainFormHooks
{
    // The exit dialog: 0 backed up and exit, 1 exit, 2 cancel, 3 the book was closed for a backup that
    // failed (the user is asked whether to leave anyway). Empty: acts as 1 (exit, compacted).
    std::function<int()> ShowExitDialog;
    // The first-run dialog in Mode; its result. Empty: 0, nothing shown.
    std::function<int(int Mode)> RunFirstSetup;
    // The event sounds (0 start, 2 reminder, 4 shut-down). Empty: silent.
    std::function<void(int Event)> PlayEventSound;
    // The open-book dialog. Empty: nothing (the window stays locked with the reduced menu).
    std::function<void()> ShowOpenBookDialog;
    // Installs a theme package (only through the checked installer); the installed theme's name.
    // Empty: nothing is installed.
    std::function<QString(const QString &PackageFile)> InstallThemePackage;
    // The commands of menu items and buttons that open dialogs of later parts, by the item's name.
    // An item whose command is missing is disabled.
    QHash<QString, std::function<void()>> Commands;
    // Run at the end of the window's construction, and in its destruction before the companion is
    // told that the program closes. Empty: nothing.
    std::function<void(TMainForm *Window)> Created;
    std::function<void(TMainForm *Window)> Destroying;
};

class TRefreshNavBar;

class TMainForm : public QWidget, public TMainWindowSite
{
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    static TMainFormHooks &Hooks();

    // Registers the window's receiver as the window class "TLarkspend4" (the program does; tests
    // that need no other process skip it).
    bool RegisterWindowClass();

    // --- TMainWindowSite ---------------------------------------------------------------------------
    void LockWindow(const QString &Notice) override;
    void UnlockWindow() override;
    void SetTitle(const QString &Title) override;
    void SetCanPrint(bool CanPrint) override;
    void UncheckRecentBooks() override;
    void AddRecentBook(const QString &FileName) override;
    void ApplyNavigation() override;
    void MarkThemeMenu(const QString &Theme, bool DefaultScheme) override;
    void ApplyOwnTheme() override;
    void RepaintWorkPanel() override;

    // --- properties ----------------------------------------------------------------------------------
    QString Title() const { return m_title; }
    // The window is not locked.
    bool Valid() const;
    TMainCtrl *Ctrl() const { return m_ctrl.get(); }
    void SetTheme(const QString &Name);
    void ApplyThemeColours();
    // The theme's side-bar colours (a loaded theme only) and menu looks.
    void applyThemeLooks();
    // The side bar's menu and its theme entries.
    QMenu *ViewBarMenu() const { return m_viewBarMenu; }
    TThemeMenu *ThemeMenu() const { return m_themeMenu; }
    // The side bar (both styles, its tabs, browser, width rules and menu items).
    TNavSideBar *NavSideBar() const { return m_nav; }
    // The side-bar style and what depends on it: the bookkeeping menu entries of the account kinds in
    // use, the list or the tabs, the toolbar arrangement. After a book was opened and after a change
    // of the settings.
    void ApplyNavBarStyle();

    // --- start and exit --------------------------------------------------------------------------------
    // The start timer's work (once, after the window was shown).
    void StartTimerFired();
    // Opens the book last used, else "我的家.ls4" of the bare-name folder (made from the template when
    // missing), and shows the page; true when the page shows.
    bool OpenDefaultBook(const QString &PageName, int Id);
    // Whether the window may close; runs the exit steps when it may.
    bool CloseQuery();
    // The window was minimised / restored: the lock and the password under PasswordProtect.
    void ApplicationMinimized();
    void ApplicationRestored();

    // --- reminders -----------------------------------------------------------------------------------
    void CheckReminders();
    void RemindTimerTick();
    // The "近期提醒" panel blinks (its picture number 10 or 11).
    bool RemindBlinking() const;
    int RemindImage() const { return m_remindImage; }

    // --- commands -------------------------------------------------------------------------------------
    void OpenAccountRegister(int AcctId);
    // Rebuilds the bookkeeping submenu named Name ("mmiCashtrans" ... "mmiInsureTrans").
    void RebuildAcctMenu(const QString &Name);
    // The "新建账户(&N) *" items.
    void NewAccountClick();
    // Fills pmHistory with the back (or forward) list.
    void FillHistoryMenu(bool Forward);
    // "设为默认页".
    void SetDefaultPageClick();
    // Stores the page shown as the book's start page; false, said with the reason, when refused.
    bool StoreStartPage();
    void DiaTimerTick();
    void mmiCalculatorClick();
    void mmiDiagnoseClick();
    void mmserchClick();
    void HelpClick();
    // The feedback page's address.
    static QString FeedbackUrl();
    // The calculator program found on PATH; empty when none.
    static QString CalculatorProgram();

    // --- toolbar arrangement ------------------------------------------------------------------------------
    bool ToolbarShowLabel() const;
    void SetToolbarShowLabel(bool Value);
    QString ToolbarSettings() const;
    void SetToolbarSettings(const QString &Value);
    void RzToolbarResize();
    void RzTBCustomizeClick();
    // Builds pmMore; true when it has items.
    bool BuildMoreMenu();
    TToolbarStrip *Toolbar() const { return m_toolbar; }
    TViewBarList *ViewBar() const { return m_viewBar; }
    QMenu *HistoryMenu() const { return m_pmHistory; }
    QMenu *MoreMenu() const { return m_pmMore; }

    // --- news feed (MainNews.cpp) ---------------------------------------------------------------------
    TNewsFeed *NewsFeed() const { return m_news; }
    // UM_NEWSARRIVED: the title picture reloaded from "Logo.gif", then the next request's interval.
    void NewsArrived(qint64 Interval);

    QStringList RecentBooks;
    bool NavVisible = true;
    bool DiagnoseBlink = true;
    bool CaseBlink = true;
    int NewAccountKind = 0;
    bool IdleChecks = true;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void startWhenPainted(); // the start timer's handler
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildMenus();
    void buildToolbar();
    void loadLayout();
    void saveLayout();
    void updateRecentItems();
    void enableRecentItems();
    void placeStatusPanels();
    void placeOpenClose();
    void showPage(const QString &Name, int Id = 0, int Page = 0);
    void runCommand(const QString &Name);
    void setRemindPanel(bool Alert, int Image);
    bool handleKey(QKeyEvent *Key);
    void armIdle();
    void idle();
    QAction *addPageItem(QMenu *Menu, const QString &Name, const QString &Caption, const QString &Page,
                         int Id = 0, int PageNo = 0);
    QAction *addCommandItem(QMenu *Menu, const QString &Name, const QString &Caption);

    std::unique_ptr<Ui::TMainForm> ui;
    std::unique_ptr<TMainCtrl> m_ctrl;
    TInstanceReceiver *m_receiver = nullptr;
    // The relay of the accounts' navigation notices, when the process had none.
    std::unique_ptr<TRefreshNavBar> m_navRelay;
    TViewBarList *m_viewBar = nullptr;
    std::unique_ptr<TViewBarSideBar> m_sideBar;
    TNavSideBar *m_nav = nullptr;
    // The side bar's menu (ViewBarMenu) with its theme entries.
    QMenu *m_viewBarMenu = nullptr;
    TThemeMenu *m_themeMenu = nullptr;
    TToolbarStrip *m_toolbar = nullptr;
    QMenuBar *m_mainMenu = nullptr;
    QMenuBar *m_mainMenuDisable = nullptr;
    QMenu *m_pmHistory = nullptr;
    QMenu *m_pmMore = nullptr;
    QLabel *m_pnlOpenClose = nullptr;
    QTimer *m_tvTimer = nullptr;
    QTimer *m_remindTimer = nullptr;
    QTimer *m_diaTimer = nullptr;
    QString m_title;
    // The book whose password is asked after a restore: the window stays locked while it is open,
    // whatever else asks to unlock (a refused close of the book, say).
    QString m_passwordLockedBook;
    bool m_started = false;
    QElapsedTimer m_shownAt; // since the first show
    bool m_historyForward = false; // the history list was last opened from "前进"
    bool m_idleArmed = false;
    bool m_justIdled = false;
    int m_remindImage = 10;
    int m_diaPhase = 0;
    QList<QAction *> m_recentItems; // mmiBookMRU1..5, then mmiDisableBookMRU1..5
    TNewsFeed *m_news = nullptr;
};

// The main window of the process; null while none exists.
extern TMainForm *MainForm;

// The household profile names of the setting UserCharacter (0 to 3), the first-run theme.
QString UserCharacterTheme(int UserCharacter);
