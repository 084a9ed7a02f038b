/*
 * Runs the companion's main window as a small state machine around one shared book. Menu actions,
 * mouse clicks, window messages and reminder timer events all end in a few methods that check
 * whether the main program runs, open and unlock the book, and then show a form. SetState ties the
 * state to the skin, the enabled actions and, for state 4, the closing of the book. Closing the
 * book calls back into CloseForms, so no form outlives the open book it works on. The constructor
 * only prepares; Start must follow it to register the window and switch the timer on.
 */
#include "KobbinMainFm.h"

#include "KobbinBook.h"
#include "KobbinBoxes.h"
#include "KobbinRemindTimer.h"
#include "KobbinSettings.h"
#include "RecordFm.h"
#include "SettingFm.h"
#include "UnLockFm.h"

#include "GlobalVar.h"
#include "OpenOutside.h"
#include "SystemSizing.h"
#include "UserFolders.h"
#include "UserMessages.h"
#include "WindowMessages.h"
#include "tvUtils.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Depth of the state reports of the companion's own windows under way.
int g_stateReports = 0;

// Chooses the words by skin name, not by state number. Any name not listed, the normal skin's
// included, gets the idle hint. Only paintEvent uses it, for a skin that did not load.
QString stateText(const QString &skin)
{
    if (skin == QLatin1String("Recording.bmp"))
        return QStringLiteral("正在记账");
    if (skin == QLatin1String("Setting.bmp"))
        return QStringLiteral("正在设置");
    if (skin == QLatin1String("LsOpenning.bmp"))
        return QStringLiteral("Larkspend正在运行");
    return QStringLiteral("双击记账，右击打开菜单");
}

// The tray's picture: a small green purse with a "K", drawn at Size pixels.
QPixmap trayPixmap(int Size)
{
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The coordinates below are those of a 32 by 32 square. For Size 16 the factor is 0.5, so the
    // 26 by 22 body covers 13 by 11 pixels and the 16 pixel letter becomes 8.
    p.scale(Size / 32.0, Size / 32.0);
    p.setBrush(QColor(0x2E, 0x8B, 0x57));
    p.setPen(QPen(QColor(0x1B, 0x5E, 0x3A), 2));
    p.drawRoundedRect(QRectF(3, 6, 26, 22), 6, 6);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(16);
    p.setFont(font);
    p.drawText(QRectF(3, 6, 26, 22), Qt::AlignCenter, QStringLiteral("K"));
    return pixmap;
}

QIcon trayPicture()
{
    QIcon icon;
    // Each size is drawn on its own, so the desktop can take a fitting one instead of scaling a
    // single picture.
    for (int size : {16, 22, 32, 48, 64})
        icon.addPixmap(trayPixmap(size));
    return icon;
}

// True when a message carries neither parameters nor payload. HandleMessage silently drops the
// commands that fail this test.
bool plainMessage(const win::WindowMessageEvent &m)
{
    return m.wParam() == 0 && m.lParam() == 0 && m.message().payload.isEmpty();
}

} // namespace

QString KobbinAppTitle() { return kobbin::GetAppTitle(); }
QString KobbinHintTitle() { return QStringLiteral("TovrinKobbin提示您："); }

// The counter is above zero only while the send below runs, and HandleMessage takes a state report
// only then. The send must therefore stay synchronous: a posted message would arrive after the
// decrement and be ignored. A counter instead of a flag keeps an outer report valid when another
// one is nested in it.
void ReportKobbinState(QObject *MainForm, int State)
{
    ++g_stateReports;
    win::SendMessageToWindow(MainForm, UM_KOBBINSTATE, State, 0);
    --g_stateReports;
}

// ------------------------------------------------------------------------------------------------
// TKobbinNotice

TKobbinNotice::TKobbinNotice(QWidget *parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_title(new QLabel(this)), m_text(new QLabel(this)), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("KobbinNotice"));
    // The notice must not take the keyboard focus from the program the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    setPalette(pal);
    setFrameShape(QFrame::Box);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    // Plain text shows characters such as < as they are, instead of reading them as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 10);
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    // With the width fixed and the text wrapped, only the height follows the length of the text.
    setFixedWidth(300);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
}

// Fits the notice to its text before placing it, because the position is worked out from the new
// height. A call while a notice still shows replaces its text.
void TKobbinNotice::ShowText(const QString &Title, const QString &Text, int Seconds)
{
    m_title->setText(Title);
    m_text->setText(Text);
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        int bottom = area.bottom() - 8;
        // Above the companion's own window in the same corner.
        if (const QWidget *owner = parentWidget(); owner && owner->isVisible())
            bottom = std::min(bottom, owner->frameGeometry().top() - 8);
        // On a work area of 1920 by 1040 at the origin, a notice 80 high goes to x 1919 - 300 - 8
        // = 1611 and y 1031 - 80 = 951. With the main window visible at top 844 the lower limit is
        // 836, so y is 756. The max keeps the upper edge on the screen when the text is very tall.
        move(area.right() - width() - 8, std::max(area.top(), bottom - height()));
    }
    show();
    raise();
    // Starting a running timer again restarts it, so a replaced text gets its full time.
    m_timer->start(Seconds * 1000);
}

QString TKobbinNotice::Title() const { return m_title->text(); }
QString TKobbinNotice::Text() const { return m_text->text(); }

// ------------------------------------------------------------------------------------------------
// TKobbinMainFm

TKobbinMainFm::TKobbinMainFm(TKobbinBook &Book, TKobbinSettings &Settings, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Notice(new TKobbinNotice(this)), m_book(Book), m_settings(Settings)
{
    setObjectName(QStringLiteral("TKobbinMainFm"));
    setWindowTitle(KobbinAppTitle());
    setFixedSize(227, 179);
    ProgramFolder = win::ExecutableFolder();
    // The program is started detached, so it lives on when the companion ends, and with its own
    // folder as working directory.
    StartProgram = [](const QString &Program, const QStringList &Args) {
        return QProcess::startDetached(Program, Args, QFileInfo(Program).absolutePath());
    };
    OnQuit = [] { QCoreApplication::quit(); };
    MainProgramRunning = [] { return MainProgramRuns(); };
    BuildActions();
}

TKobbinMainFm::~TKobbinMainFm()
{
    // Must be read before the reset below, which leaves m_timer null whether Start ran or not.
    const bool started = m_timer != nullptr;
    if (m_timer)
        m_timer->SetEnabled(false);
    // The timer goes first: its callbacks hold this window and reach the book and the forms.
    m_timer.reset();
    // Also covers a window destroyed without having passed through closeEvent.
    win::UnregisterWindow(this);
    // The book is only referenced here and may live longer than this window; a callback left in
    // place would call CloseForms on a destroyed object.
    m_book.OnClose = nullptr;
    m_recordFm.reset();
    m_settingFm.reset();
    // Every run that ends normally counts.
    if (started)
        m_settings.SetRunTimes(m_settings.RunTimes() + 1);
}

// Both menus share the same action objects, so enabling an action or setting the lock mark shows
// in both at once.
void TKobbinMainFm::BuildActions()
{
    auto make = [this](const char *name, const QString &caption, bool visible) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setVisible(visible);
        return action;
    };
    actOpenRecord = make("actOpenRecord", QStringLiteral("打开记账入口"), true);
    actRunLs = make("actRunLs", QStringLiteral("打开Larkspend"), true);
    actVisiteTvNet = make("actVisiteTvNet", QStringLiteral("访问Tovrin网"), true);
    actOpenSetting = make("actOpenSetting", QStringLiteral("设置"), true);
    actShowKobbin = make("actShowKobbin", QStringLiteral("打开悬浮Kobbin"), false);
    actHideKobbin = make("actHideKobbin", QStringLiteral("关闭悬浮Kobbin"), false);
    actQuitKobbin = make("actQuitKobbin", QStringLiteral("退出"), true);
    actLocked = make("actLocked", QStringLiteral("离开加锁"), true);
    actLocked->setCheckable(true);
    actQuitKobbinFm = make("actQuitKobbinFm", QStringLiteral("退出"), true);

    connect(actOpenRecord, &QAction::triggered, this, [this] { ActOpenRecordExecute(); });
    connect(actRunLs, &QAction::triggered, this, [this] { RunMainProgram(0); });
    connect(actVisiteTvNet, &QAction::triggered, this, [this] { ActVisiteTvNetExecute(); });
    connect(actOpenSetting, &QAction::triggered, this, [this] { ActOpenSettingExecute(); });
    connect(actShowKobbin, &QAction::triggered, this, [this] { ShowKobbin(); });
    connect(actHideKobbin, &QAction::triggered, this, [this] { HideKobbin(); });
    // Goes through close() so that closeEvent does the shutdown in its order.
    connect(actQuitKobbin, &QAction::triggered, this, [this] { close(); });
    // The mark changes only through SetLocked.
    connect(actLocked, &QAction::triggered, this, [this](bool checked) {
        // Qt has already flipped the mark when triggered arrives. It is put back first, because
        // SetLocked reads the mark as the present lock. Example: a click while unlocked gives
        // checked = true, the mark returns to off, and SetLocked(true) decides whether it may go
        // on. setChecked does not emit triggered, so this does not call itself.
        actLocked->setChecked(!checked);
        SetLocked(checked);
    });
    // It has the same caption as actQuitKobbin, but only hides the window; the program stays in
    // the tray.
    connect(actQuitKobbinFm, &QAction::triggered, this, [this] { HideKobbin(); });

    PmTray = new QMenu(this);
    PmTray->setObjectName(QStringLiteral("PmTray"));
    PmTray->addActions({actOpenRecord, actRunLs, actVisiteTvNet, actLocked, actOpenSetting, actShowKobbin,
                        actHideKobbin, actQuitKobbin});
    pmMain = new QMenu(this);
    pmMain->setObjectName(QStringLiteral("pmMain"));
    pmMain->addActions({actOpenRecord, actRunLs, actVisiteTvNet, actLocked, actOpenSetting, actQuitKobbinFm});
}

void TKobbinMainFm::Start()
{
    win::RegisterWindow(this, KobbinWindowClass);
    // The book's OnClose is not set yet, so the CloseBook of state 4 closes no forms here.
    SetState(MainProgramRunning && MainProgramRunning() ? 4 : 0);
    // setChecked does not emit triggered, so the companion starts locked without SetLocked opening
    // the book.
    actLocked->setChecked(true);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        TrayIcon = new QSystemTrayIcon(trayPicture(), this);
        TrayIcon->setToolTip(KobbinAppTitle());
        TrayIcon->setContextMenu(PmTray);
        connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                TrayIconLButtonDblClick();
        });
        TrayIcon->show();
    } else {
        // No tray to reach the menu from: the window's own menu ends the program too.
        pmMain->removeAction(actQuitKobbinFm);
        pmMain->addAction(actQuitKobbin);
        // The bottom right of the work area: at the top right it would lie over the title buttons of
        // other (maximised) windows.
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // On a work area of 1920 by 1040 at the origin this gives x 1919 - 227 - 16 = 1676 and
            // y 1039 - 179 - 16 = 844.
            move(area.right() - width() - 16, area.bottom() - height() - 16);
        }
        show();
    }
    m_book.OnClose = [this] { CloseForms(); };
    m_timer = std::make_unique<TKobbinRemindTimer>(m_book, m_settings);
    m_timer->OnNoEntry = [this](int RemindType, int Days) { NoEntryRemind(RemindType, Days); };
    m_timer->OnReminders = [this] { BookRemindersDue(); };
    // The book stays the main program's from its notice until it ends; one that ended without its
    // notice is noticed by the next tick.
    m_timer->KeepAway = [this] { return !LeaveStateOfGoneMainProgram(); };
    // Switched on last, when every callback is in place.
    m_timer->SetEnabled(true);
}

// States 1 and 2 change only the skin; the actions are switched in states 0 and 4 alone. A number
// without a case, such as 3, is stored but changes nothing else.
void TKobbinMainFm::SetState(int State)
{
    m_state = State;
    switch (State) {
    case 0:
        SetSkin(QStringLiteral("KobbinNomorl.bmp"));
        actOpenRecord->setEnabled(true);
        actOpenSetting->setEnabled(true);
        actLocked->setEnabled(true);
        break;
    case 1:
        SetSkin(QStringLiteral("Recording.bmp"));
        break;
    case 2:
        SetSkin(QStringLiteral("Setting.bmp"));
        break;
    case 4:
        // Closing the book closes the forms through OnClose. m_state is 4 already, so a state
        // report sent by a closing form is ignored and cannot lead out of state 4.
        m_book.CloseBook();
        actOpenRecord->setEnabled(false);
        actOpenSetting->setEnabled(false);
        actLocked->setEnabled(false);
        SetSkin(QStringLiteral("LsOpenning.bmp"));
        break;
    default:
        break;
    }
}

// False only in state 4 with the main program running. An empty MainProgramRunning counts as not
// running. Callers use it as a gate, and the return to state 0 enables the actions again on the
// way.
bool TKobbinMainFm::LeaveStateOfGoneMainProgram()
{
    if (m_state != 4)
        return true;
    if (MainProgramRunning && MainProgramRunning())
        return false;
    SetState(0);
    return true;
}

void TKobbinMainFm::SetSkin(const QString &FileName)
{
    m_skin.Apply(this, FileName);
    update();
}

void TKobbinMainFm::RunMainProgram(int Mode)
{
    // A running main program is only sent messages. The state is left alone here, since
    // UM_KOBBINSHOW is what reports that program's start.
    if (win::FindWindowOfClass(MainWindowClass)) {
        win::PostMessageToClass(MainWindowClass, UM_ACTIVATE);
        // Posted after the activation, so the window is asked to come forward before it is asked
        // for its reminders.
        if (Mode == 1)
            win::PostMessageToClass(MainWindowClass, UM_SHOWREMINDERS);
        return;
    }
    // The main program beside the companion, by its full path: never one found elsewhere.
    const QString program = AddBackslash(ProgramFolder) + QStringLiteral("Larkspend4");
    const QStringList args = Mode == 1 ? QStringList{QStringLiteral("TKobbin"), QStringLiteral("TRecentRemindsFm")}
                                       : QStringList{};
    const QFileInfo info(program);
    QString failure;
    // The checks run from the file to the start itself, and the first one that fails names the
    // reason. StartProgram is called only when the file exists and is executable.
    if (!info.isFile())
        failure = QStringLiteral("Larkspend的Exe文件没有找到。");
    else if (!info.isExecutable())
        failure = QStringLiteral("Larkspend的Exe文件无效。");
    else if (!StartProgram)
        failure = QStringLiteral("出现了没有预料的错误。");
    else if (!StartProgram(info.absoluteFilePath(), args))
        // The program is there and may run, yet no process could be made for it.
        failure = QStringLiteral("系统内存或资源已耗尽。");
    if (!failure.isEmpty()) {
        ShowMsgBox(failure, KobbinAppTitle(), MB_ICONWARNING);
        return;
    }
    // Does not wait for the new program's notice: state 4 closes the book at once, so its lock is
    // free when that program wants it.
    SetState(4);
}

// Only visible forms are closed. The objects stay, and ShowRecordForm and ShowSettingForm use them
// again.
void TKobbinMainFm::CloseForms()
{
    if (m_recordFm && m_recordFm->isVisible())
        m_recordFm->close();
    if (m_settingFm && m_settingFm->isVisible())
        m_settingFm->close();
    // Rejecting ends the exec() in UnlockBook, which then returns false to its caller.
    if (m_unlockFm)
        m_unlockFm->reject();
}

void TKobbinMainFm::NoEntryRemind(int RemindType, int Days)
{
    // This path does not go through OpenBookForUse and asks no password, so it must itself insist
    // on an unlocked companion and an open book. If either is missing, kind 1 still gives its
    // balloon.
    if (RemindType == 1 && !IsLocked() && m_state != 4 && m_book.IsOpen()) {
        ShowRecordForm();
        SetState(1);
    }
    if (RemindType == 0 || RemindType == 1)
        ShowBalloon(QStringLiteral("您有%1天没有记账了。").arg(Days));
}

// The balloon comes first, since the question holds this method until it is answered. Yes opens
// the main program in mode 1.
void TKobbinMainFm::BookRemindersDue()
{
    ShowBalloon(QStringLiteral("Larkspend有您设置的提醒。"));
    if (kobbin::AskYesNo(QStringLiteral("是否打开Larkspend软件查看提醒？"), KobbinHintTitle()))
        RunMainProgram(1);
}

void TKobbinMainFm::ShowBalloon(const QString &Text)
{
    // showMessage counts in milliseconds and ShowText in seconds; both come to 10 seconds.
    if (TrayIcon && TrayIcon->isVisible())
        TrayIcon->showMessage(KobbinHintTitle(), Text, QSystemTrayIcon::Information, 10000);
    else
        Notice->ShowText(KobbinHintTitle(), Text, 10);
}

void TKobbinMainFm::TrayIconMinimizeApp()
{
    ShowBalloon(QStringLiteral("TovrinKobbin已最小化，您可以右击此图标，选择菜单功能。"));
}

void TKobbinMainFm::TrayIconLButtonDblClick() { ActOpenRecordExecute(); }

void TKobbinMainFm::ShowKobbin()
{
    showNormal();
    raise();
    activateWindow();
}

void TKobbinMainFm::HideKobbin()
{
    if (!TrayIcon)
        return; // nothing would bring the window back
    hide();
    TrayIconMinimizeApp();
}

// Shared by the menu, both double clicks and UM_ACTIVATE. The first check handles a state 4
// already recorded, the second a main program that runs while the state says otherwise. Only after
// both may the book be opened.
void TKobbinMainFm::ActOpenRecordExecute()
{
    if (!LeaveStateOfGoneMainProgram())
        return;
    // The main program's window without its notice (a notice lost on the way): the book is its.
    if (MainProgramRunning && MainProgramRunning()) {
        SetState(4);
        return;
    }
    if (OpenBookForUse())
        ShowRecordForm();
}

// Passes the same two checks as the entry window before it touches the book.
void TKobbinMainFm::ActOpenSettingExecute()
{
    if (!LeaveStateOfGoneMainProgram())
        return;
    if (MainProgramRunning && MainProgramRunning()) {
        SetState(4);
        return;
    }
    if (OpenBookForUse())
        ShowSettingForm();
}

void TKobbinMainFm::ActVisiteTvNetExecute()
{
    // Strict mode makes a malformed address invalid instead of repairing it. An address with a
    // scheme other than https, or without a host, is dropped without a message.
    const QUrl url(m_settings.HomePage(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        return;
    // Where no browser can be opened the user is told so, with the address to open by hand.
    OpenInBrowser(url);
}

bool TKobbinMainFm::OpenBookForUse()
{
    // One password question at a time.
    if (m_unlockFm) {
        // The dialog's exec() keeps handling events, so the tray or a menu can get here again
        // while the question is open.
        m_unlockFm->raise();
        m_unlockFm->activateWindow();
        return false;
    }
    if (!m_book.IsOpen() && !m_book.OpenDefaultBook()) {
        m_book.CloseBook();
        kobbin::ShowMsgBox(QStringLiteral("账簿连接不上，TovrinKobbin无法记账！请运行Larkspend软件。"), QStringLiteral("报告"),
                           MB_ICONWARNING);
        RunMainProgram(0);
        return false;
    }
    // The password is asked only when the book has one and the companion is locked. Giving up
    // closes the book again, so a locked companion does not keep it from here.
    if (m_book.HasPassword() && IsLocked() && !UnlockBook()) {
        m_book.CloseBook();
        return false;
    }
    // The book may have closed while the password was asked (the main program started).
    if (!m_book.IsOpen())
        return false;
    // Reached after the right password, and also for a book without one, whose mark set at start
    // is cleared here without a question.
    if (IsLocked())
        actLocked->setChecked(false);
    return true;
}

bool TKobbinMainFm::IsLocked() const { return actLocked->isChecked(); }

// The menu passes the opposite of the present mark. Unlocked with Value true: the mark is set, the
// book closes and a balloon confirms it. Locked with Value false: the password is asked, then the
// mark is cleared and the book stays open. On an early return the mark keeps its old value.
void TKobbinMainFm::SetLocked(bool Value)
{
    if (!LeaveStateOfGoneMainProgram())
        return;
    if (m_unlockFm) {
        m_unlockFm->raise();
        m_unlockFm->activateWindow();
        return;
    }
    if (!m_book.IsOpen() && !m_book.OpenDefaultBook()) {
        m_book.CloseBook();
        kobbin::ShowMsgBox(QStringLiteral("账簿连接不上，TovrinKobbin无法记账！请运行Larkspend软件。"), QStringLiteral("报告"),
                           MB_ICONWARNING);
        return;
    }
    if (m_book.HasPassword()) {
        if (IsLocked() && !UnlockBook()) {
            m_book.CloseBook();
            return;
        }
        actLocked->setChecked(Value);
        // Reads the mark just set, not the one tested above.
        if (IsLocked()) {
            m_book.CloseBook();
            ShowBalloon(QStringLiteral("账簿已加锁。"));
        }
        return;
    }
    // Without a password the mark set at start can be cleared, but an unlocked companion only gets
    // the hint.
    if (IsLocked())
        actLocked->setChecked(Value);
    else
        ShowBalloon(QStringLiteral("账簿需要设置密码才能加锁。"));
}

// Runs the dialog in a nested event loop, so timer ticks and window messages are still handled
// while it waits. One of them may close the book, and then even an accepted password gives false.
bool TKobbinMainFm::UnlockBook()
{
    if (m_unlockFm && m_unlockFm->isVisible()) {
        m_unlockFm->raise();
        m_unlockFm->activateWindow();
        return false;
    }
    TUnLockFm dialog(m_book);
    // Lets CloseForms and UnlockForm reach the dialog on the stack; it is cleared as soon as
    // exec() returns.
    m_unlockFm = &dialog;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    m_unlockFm = nullptr;
    return accepted && m_book.IsOpen();
}

void TKobbinMainFm::ShowRecordForm()
{
    if (!m_recordFm)
        m_recordFm = std::make_unique<TRecordFm>(m_book, m_settings, this);
    m_recordFm->showNormal();
    m_recordFm->raise();
    m_recordFm->activateWindow();
}

void TKobbinMainFm::ShowSettingForm()
{
    if (!m_settingFm) {
        m_settingFm = std::make_unique<kobbin::TSettingFm>(m_book, m_settings, this);
        // A function instead of a pointer, because the entry window may be created after the
        // settings window. It gives nullptr until then.
        m_settingFm->EntryWindow = [this]() -> QObject * { return m_recordFm.get(); };
    }
    m_settingFm->showNormal();
    m_settingFm->raise();
    m_settingFm->activateWindow();
}

// Window messages arrive as a Qt event type of their own. They count as handled even when
// HandleMessage ignores them.
bool TKobbinMainFm::event(QEvent *e)
{
    if (e->type() == win::WindowMessageEvent::Type()) {
        HandleMessage(*static_cast<win::WindowMessageEvent *>(e));
        return true;
    }
    return QWidget::event(e);
}

void TKobbinMainFm::HandleMessage(const win::WindowMessageEvent &Message)
{
    switch (Message.msg()) {
    case UM_ACTIVATE:
        if (plainMessage(Message)) {
            // A window hidden in the tray stays hidden; the entry window is asked for either way.
            if (isVisible())
                ShowKobbin();
            ActOpenRecordExecute();
        }
        break;
    case UM_KOBBINNORMAL:
        if (plainMessage(Message))
            SetState(0);
        break;
    case UM_KOBBINSHOW:
        if (plainMessage(Message))
            SetState(4);
        break;
    case UM_KOBBINSTATE:
        // Only the companion's own windows report their state, and only the states they can have.
        if (g_stateReports > 0 && Message.lParam() == 0 && Message.wParam() >= 0 && Message.wParam() <= 2
            && m_state != 4)
            SetState(int(Message.wParam()));
        break;
    case win::WM_CLOSE:
        if (plainMessage(Message))
            close();
        break;
    default:
        break;
    }
}

void TKobbinMainFm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Leaves one pixel on each side, half of the 2 pixel pen, so the frame is not cut off. A
    // window of 227 by 179 gives 225 by 177.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_skin.IsLoaded()) {
        m_skin.Paint(p);
    } else {
        // The plain window of a skin that could not be read.
        QLinearGradient fill(r.topLeft(), r.bottomLeft());
        const bool busy = m_state == 4;
        fill.setColorAt(0, busy ? QColor(0xE0, 0xE0, 0xE0) : QColor(0xE8, 0xF5, 0xE9));
        fill.setColorAt(1, busy ? QColor(0xB0, 0xB0, 0xB0) : QColor(0x81, 0xC7, 0x84));
        p.setBrush(fill);
        p.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 2));
        p.drawRect(r);
        // The centre is 113.5, cut to 113, so the 48 pixel picture starts at x 89. It ends at y
        // 72, above the title that begins at 80.
        p.drawPixmap(int(r.center().x()) - 24, 24, trayPixmap(48));
    }
    // The skins carry their own picture and words; the stand-in's texts belong to the plain window.
    if (m_skin.IsLoaded())
        return;
    QFont font = p.font();
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x1B, 0x3A, 0x20));
    p.drawText(QRectF(r.left(), 80, r.width(), 28), Qt::AlignCenter, KobbinAppTitle());
    font.setPixelSize(13);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(0x26, 0x26, 0x26));
    p.drawText(QRectF(r.left() + 12, 112, r.width() - 24, 44), Qt::AlignCenter | Qt::TextWordWrap, stateText(Skin()));
}

void TKobbinMainFm::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        ActOpenRecordExecute();
}

void TKobbinMainFm::mousePressEvent(QMouseEvent *e) { BodyDrag.Press(e); }

void TKobbinMainFm::mouseMoveEvent(QMouseEvent *e) { BodyDrag.Move(this, e); }

void TKobbinMainFm::mouseReleaseEvent(QMouseEvent *e)
{
    BodyDrag.Release();
    QWidget::mouseReleaseEvent(e);
}

// popup() returns at once; the chosen action arrives later through its own signal.
void TKobbinMainFm::contextMenuEvent(QContextMenuEvent *e) { pmMain->popup(e->globalPos()); }

// Shuts down once. A second close, such as one raised while OnQuit runs, is accepted without
// repeating the steps.
void TKobbinMainFm::closeEvent(QCloseEvent *e)
{
    if (m_closing) {
        e->accept();
        return;
    }
    m_closing = true;
    // Off before the book closes, so that no tick opens it again during the shutdown.
    if (m_timer)
        m_timer->SetEnabled(false);
    // Also closes the entry, settings and unlock windows, through OnClose.
    m_book.CloseBook();
    win::UnregisterWindow(this);
    if (TrayIcon)
        TrayIcon->hide();
    Notice->hide();
    e->accept();
    // Closing a Qt::Tool window does not by itself end a Qt application, so the quit is asked for
    // here.
    if (OnQuit)
        OnQuit();
}
