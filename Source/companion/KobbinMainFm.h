#pragma once
// The companion's main window TKobbinMainFm: a small frameless window that stays on top, known to
// the main program by its window class "TKobbin", with the tray icon and the two menus. It follows
// the main program's start and end (the book is closed while the main program runs), opens the quick
// entry and settings windows, reports what its reminder timer finds and starts or activates the main
// program. Its picture (the skin of its state) gives the window its shape.
//
// States: 0 normal, 1 the entry window is shown, 2 the settings window is shown, 4 the main program
// runs and the book is closed.
//
// The lock (the mark of "离开加锁", set at start) keeps the entry and settings windows shut until the
// book's password is given; a book without a password unlocks without a question and cannot be
// locked. The reminder timer works on the book whether the companion is locked or not.
//
// Without a system tray (as on a headless machine) the program works the same: the window itself is
// shown, its own menu carries the actions (its "退出" then ends the program), and the balloons
// become a small notice window.
//
// Messages from other processes arrive only over this user's local sockets (WindowMessages.h); of
// those, only the plain ones (no parameters, no payload) are taken. The state message is taken only
// when one of the companion's own windows reports its state (ReportKobbinState).
#include "KobbinSkin.h"
#include "UnLockFm.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QUrl;
class TKobbinBook;
class TKobbinRemindTimer;
class TKobbinSettings;
class TRecordFm;

namespace kobbin {
class TSettingFm;
}

namespace win {
class WindowMessageEvent;
}

// "TovrinKobbin": the application title and default caption of the companion's boxes.
QString KobbinAppTitle();
// "TovrinKobbin提示您：": the title of the balloons and the caption of the entry checks.
QString KobbinHintTitle();

// Sends UM_KOBBINSTATE with State to the main form, synchronously, as one of the companion's own
// windows.
void ReportKobbinState(QObject *MainForm, int State);

// The balloon of a machine without a tray: a small frameless notice in the screen's corner that
// hides itself after its time.
class TKobbinNotice : public QFrame
{
    Q_OBJECT
public:
    explicit TKobbinNotice(QWidget *parent = nullptr);
    void ShowText(const QString &Title, const QString &Text, int Seconds);
    QString Title() const;
    QString Text() const;

private:
    QLabel *m_title;
    QLabel *m_text;
    QTimer *m_timer;
};

class TKobbinMainFm : public QWidget
{
    Q_OBJECT
public:
    TKobbinMainFm(TKobbinBook &Book, TKobbinSettings &Settings, QWidget *parent = nullptr);
    ~TKobbinMainFm() override;

    // The creation of the main form: the window class, the state (4 when the main program runs),
    // the lock mark, the tray icon, the book's close notice and the reminder timer, switched on.
    // (The program sets the application's title, KobbinAppTitle, before.)
    void Start();

    int State() const { return m_state; }
    void SetState(int State);
    // In state 4 with no main program left (it ended without its notice: killed or crashed): back
    // to state 0. True when the state is not 4 afterwards.
    bool LeaveStateOfGoneMainProgram();
    // Mode 0 opens the main program, 1 opens it on its recent reminders.
    void RunMainProgram(int Mode);
    // The book closes: the entry window, the settings window and an unlock dialog close first.
    void CloseForms();
    // The reminder timer's events: no entry for Days days (RemindType 0 a notice, 1 the entry window
    // too while the companion is not locked, other kinds nothing); reminders of the book are due.
    void NoEntryRemind(int RemindType, int Days);
    void BookRemindersDue();
    // Every balloon of the program: "TovrinKobbin提示您：", the information icon, 10 seconds.
    void ShowBalloon(const QString &Text);
    void TrayIconMinimizeApp();
    void TrayIconLButtonDblClick();
    void ShowKobbin();
    void HideKobbin();
    void ActOpenRecordExecute();
    void ActOpenSettingExecute();
    void ActVisiteTvNetExecute();

    // True when the book is open and may be used for an entry or the settings: a book that cannot
    // be used is reported (and the main program offered); a locked companion asks for the book's
    // password first, and unlocks when it is given or the book has none. False, with the book
    // closed, when the password is not given.
    bool OpenBookForUse();
    bool IsLocked() const;
    // The menu item "离开加锁": locks (only a book with a password can be locked; the book closes)
    // or unlocks (asking for the password).
    void SetLocked(bool Value);
    // Asks for the book's password; true when the right one was given. False at once while the
    // dialog is showing already (that one comes to the front).
    bool UnlockBook();
    // The unlock dialog while it shows, else nullptr.
    TUnLockFm *UnlockForm() const { return m_unlockFm; }

    // Creates the entry window on first use and shows it in front.
    void ShowRecordForm();
    // The entry window; nullptr until first used.
    TRecordFm *RecordForm() const { return m_recordFm.get(); }
    // Creates the settings window on first use and shows it in front.
    void ShowSettingForm();
    // The settings window; nullptr until first used.
    kobbin::TSettingFm *SettingForm() const { return m_settingFm.get(); }
    // The reminder timer; nullptr before Start.
    TKobbinRemindTimer *RemindTimer() const { return m_timer.get(); }

    QAction *actOpenRecord;
    QAction *actRunLs;
    QAction *actVisiteTvNet;
    QAction *actOpenSetting;
    QAction *actShowKobbin;
    QAction *actHideKobbin;
    QAction *actQuitKobbin;
    QAction *actLocked;
    QAction *actQuitKobbinFm;
    QMenu *PmTray;
    QMenu *pmMain;
    QSystemTrayIcon *TrayIcon = nullptr; // only where the desktop has a tray
    TKobbinNotice *Notice;
    // Moves the window by its body (tests count its moves).
    TBodyDrag BodyDrag;

    // What the program starts (tests put their own in): the program with its arguments, true when it
    // started. The web page opens as the main program opens one (OpenInBrowser, its BrowserOpener).
    std::function<bool(const QString &Program, const QStringList &Args)> StartProgram;
    // Whether the main program runs or is starting (MainProgramRuns; tests put their own in).
    std::function<bool()> MainProgramRunning;
    // Where the main program is: the companion's own folder.
    QString ProgramFolder;
    // Ends the program (the application's quit; tests count it).
    std::function<void()> OnQuit;

    TKobbinBook &Book() const { return m_book; }
    TKobbinSettings &Settings() const { return m_settings; }
    // The picture the window shows for its state, and whether it could be read.
    QString Skin() const { return m_skin.FileName(); }
    bool SkinLoaded() const { return m_skin.IsLoaded(); }

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void HandleMessage(const win::WindowMessageEvent &Message);
    void SetSkin(const QString &FileName);
    void BuildActions();

    TKobbinBook &m_book;
    TKobbinSettings &m_settings;
    int m_state = 0;
    TKobbinSkin m_skin;
    std::unique_ptr<TRecordFm> m_recordFm;
    std::unique_ptr<kobbin::TSettingFm> m_settingFm;
    std::unique_ptr<TKobbinRemindTimer> m_timer;
    QPointer<TUnLockFm> m_unlockFm;
    bool m_closing = false;
};
