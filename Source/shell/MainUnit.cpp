/*
 * Runs the main window of a bookkeeping program, from construction through start-up, paging,
 * locking, reminders and exit. The constructor builds the parts in dependency order, and the first
 * show arms a timer that opens the book or runs the first setup once the window is painted. Books
 * and pages are held by the controller m_ctrl, so most methods here pass requests on to it and
 * adjust the surrounding bars and menus. Features supplied from outside come in through Hooks(),
 * and the commands the constructor looks up must be there before the window is made. Locking is a
 * state of the widgets, with m_passwordLockedBook added when a password is owed. Window messages,
 * application-wide key presses and idle moments of the event loop drive the rest until CloseQuery
 * lets the window go and the destructor stores the layout.
 */
#include "MainUnit.h"
#include "ScreenFit.h"
#include "ui_TMainForm.h"

#include "BrowserStart.h"
#include "ChildFormUnt.h"
#include "PageWidth.h"
#include "FinanceCenter.h"
#include "GeneratedPages.h"
#include "InvestingCenter.h"
#include "PlanningCenter.h"
#include "ReportsCenter.h"
#include "InstanceReceiver.h"
#include "MainCtrl.h"
#include "NewsFeed.h"
#include "NavigateFm.h"
#include "PageTable.h"
#include "SideBarPanel.h"
#include "SplashUnit.h"
#include "ThemeUI.h"
#include "ThemeMenu.h"
#include "ColorUnit.h"
#include "ToolbarStrip.h"
#include "ViewBarList.h"
#include "DialogFiles.h"

#include "Book.h"
#include "BookPassword.h"
#include "BusiSetting.h"
#include "BusinessUT.h"
#include "ErrProcess.h"
#include "GlobalVar.h"
#include "IniUnt.h"
#include "Reminder.h"
#include "SettingUT.h"
#include "tvUtils.h"
#include "WholeFile.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QToolButton>

// Set at the top of the constructor and cleared in the destructor, so code that runs while the
// window is still being built already finds it here.
TMainForm *MainForm = nullptr;

namespace {

// Sections of the settings file. loadLayout and saveLayout both use these names, so changing one
// loses what users have stored under the old name.
const QString SecMainForm = QStringLiteral("MainForm");
const QString SecViewBar = QStringLiteral("MainFormViewBar");
const QString SecRecent = QStringLiteral("Recent File List");
const QString RecentReminds = QStringLiteral("TRecentRemindsFm");

// Null while there are no settings; loadLayout and saveLayout then leave without doing anything.
TLsIniFile *ini() { return Settings ? Settings->IniFile() : nullptr; }

// The Windows key code of a key press, as the pages' shortcut handling expects it.
int virtualKey(const QKeyEvent *Key)
{
    const int k = Key->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter)
        return 13;
    if (k == Qt::Key_Escape)
        return 27;
    if (k == Qt::Key_Tab)
        return 9;
    if (k == Qt::Key_Backspace)
        return 8;
    if (k == Qt::Key_Delete)
        return 46;
    if (k == Qt::Key_Insert)
        return 45;
    // The function keys are consecutive in both numberings, so the distance from F1 carries over:
    // F5 gives 0x70 + 4 = 0x74.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 0x70 + (k - Qt::Key_F1);
    // The numeric pad's plus and minus (VK_ADD, VK_SUBTRACT): the report pages zoom with them.
    if (Key->modifiers() & Qt::KeypadModifier) {
        // Without the keypad modifier these two keys fall through to 0, so the plus and minus of
        // the main keyboard are not passed to the page.
        if (k == Qt::Key_Plus)
            return 0x6B;
        if (k == Qt::Key_Minus)
            return 0x6D;
    }
    // For digits, capital letters and the space Qt's key value equals the Windows code, for
    // example Key_A is 0x41 in both, so no conversion is needed.
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z) || k == Qt::Key_Space)
        return k;
    // Zero means that the key has no code here; handleKey then leaves the event to the widget that
    // has the focus.
    switch (k) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    default: return 0;
    }
}

} // namespace

// The number is an index into the list: 2 gives the third name. A negative number or one past the
// end gives the first name, so a damaged setting still yields a theme.
QString UserCharacterTheme(int UserCharacter)
{
    static const QStringList names{QStringLiteral("温馨的家"), QStringLiteral("二人世界"), QStringLiteral("潇洒男士"),
                                   QStringLiteral("白领丽人")};
    return UserCharacter >= 0 && UserCharacter < names.size() ? names.at(UserCharacter) : names.first();
}

// The hooks are created on the first call, which may come before any window exists. The
// constructor looks up two commands, mmiThemeManager and RzGlyphStatus1, so those must be entered
// earlier; most other hooks are looked up at the moment of use.
TMainFormHooks &TMainForm::Hooks()
{
    static TMainFormHooks hooks;
    return hooks;
}

// ------------------------------------------------------------------------------------------------
// Life

TMainForm::TMainForm(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TMainForm>())
{
    ui->setupUi(this);
    MainForm = this;
    // The page classes are registered before anything can ask for a page by its name.
    RegisterFinanceCenter();
    RegisterInvestingCenter();
    RegisterReportsCenter();
    RegisterPlanningCenter();
    RegisterNavigateForm();

    // The notice panel floats over the window outside any layout, so placeOpenClose has to centre
    // it by hand. It must exist before the LockWindow call further down, which hides it.
    m_pnlOpenClose = new QLabel(this);
    m_pnlOpenClose->setObjectName(QStringLiteral("pnlOpenClose"));
    m_pnlOpenClose->setAlignment(Qt::AlignCenter);
    m_pnlOpenClose->setFrameShape(QFrame::Box);
    m_pnlOpenClose->setAutoFillBackground(true);
    m_pnlOpenClose->resize(240, 60);
    m_pnlOpenClose->hide();

    m_tvTimer = new QTimer(this);
    m_tvTimer->setObjectName(QStringLiteral("tvTimer"));
    // Fires once the window is painted (looked at every 10 ms, at most 200 ms after it was shown).
    m_tvTimer->setInterval(0);
    // Single shot, because startWhenPainted arms it again itself for as long as the window is not
    // exposed.
    m_tvTimer->setSingleShot(true);
    connect(m_tvTimer, &QTimer::timeout, this, &TMainForm::startWhenPainted);
    m_remindTimer = new QTimer(this);
    m_remindTimer->setObjectName(QStringLiteral("RemindTimer"));
    m_remindTimer->setInterval(500);
    connect(m_remindTimer, &QTimer::timeout, this, &TMainForm::RemindTimerTick);
    m_diaTimer = new QTimer(this);
    m_diaTimer->setObjectName(QStringLiteral("DiaTimer"));
    m_diaTimer->setInterval(500);
    connect(m_diaTimer, &QTimer::timeout, this, &TMainForm::DiaTimerTick);

    // 1. and 2.
    m_viewBar = ui->ViewBarList;
    m_viewBar->setItemHeight(20);
    m_sideBar = std::make_unique<TViewBarSideBar>(m_viewBar);
    m_toolbar = ui->RzToolbar;
    // The menus, the side bar and the notice panel must all exist before LockWindow, which shows,
    // hides or disables each of them. The window begins locked, with no book open.
    buildMenus();
    buildToolbar();
    LockWindow(QString());
    // The side bar's menu with the theme entries.
    m_viewBarMenu = new QMenu(this);
    m_viewBarMenu->setObjectName(QStringLiteral("ViewBarMenu"));
    // The last argument is an empty function when no theme manager command is registered, so the
    // menu can tell that there is nothing to run.
    m_themeMenu = new TThemeMenu(
        m_viewBarMenu, [this](const QString &Name) { SetTheme(Name); },
        Hooks().Commands.contains(QStringLiteral("mmiThemeManager"))
            ? std::function<void()>([this] { runCommand(QStringLiteral("mmiThemeManager")); })
            : std::function<void()>());
    m_viewBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_viewBar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &At) { m_viewBarMenu->popup(m_viewBar->mapToGlobal(At)); });
    // The pages get their least width, also beside a side bar at its full width: the window is
    // never made narrower than that.
    ui->ClientPanel->setMinimumWidth(PageLeastWidth);
    // 4. The controller, with the stored theme.
    m_ctrl = std::make_unique<TMainCtrl>(this, m_sideBar.get(), ui->ClientPanel, this,
                                         m_toolbar->findChild<QWidget *>(QStringLiteral("RzTBBack")),
                                         m_toolbar->findChild<QWidget *>(QStringLiteral("RzTBForward")));
    if (Settings && !Settings->ThemeName().isEmpty())
        m_ctrl->SetTheme(Settings->ThemeName());
    // The messages of a second start and the companion.
    m_receiver = new TInstanceReceiver(this);
    m_receiver->setObjectName(QStringLiteral("InstanceReceiver"));
    // The receiver works with a plain pointer to the controller that this window owns.
    m_receiver->UseController(m_ctrl.get());
    // The callbacks of the receiver run when a message arrives, so they look up their hooks then
    // and not now. A missing hook makes the request do nothing or return an empty text.
    m_receiver->Activate = [this] {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
    };
    m_receiver->ShowOpenBookDialog = [this] {
        // A request to choose another book is dropped while the controller is upgrading one.
        if (Hooks().ShowOpenBookDialog && !m_ctrl->Upgrading)
            Hooks().ShowOpenBookDialog();
    };
    m_receiver->InstallThemePackage = [](const QString &Package) {
        return Hooks().InstallThemePackage ? Hooks().InstallThemePackage(Package) : QString();
    };
    m_receiver->ApplyTheme = [this](const QString &Theme) {
        SetTheme(Theme);
        // The menu is built again after the change so that its entries match the themes present
        // now.
        m_themeMenu->Rebuild();
    };
    // A saved, renamed, hidden or deleted account or group tells the window through the relay; the
    // relay must know this window (the receiver, not the window, holds the window class).
    if (!RefreshNavBar) {
        m_navRelay = std::make_unique<TRefreshNavBar>();
        RefreshNavBar = m_navRelay.get();
    }
    RefreshNavBar->SetMainWindow(this);
    // 6.
    loadLayout();
    // The side bar comes after loadLayout, which has already set NavVisible and the side on which
    // the panel stands.
    m_nav = new TNavSideBar({this, ui->RzNavPanel, ui->RzPanelTitle, ui->ImageTitle, ui->RzPanel3, m_viewBar,
                             ui->PnlNavLeft, ui->RzPanelL, ui->RzPanelR, ui->RzShapeL, ui->RzShapeR,
                             ui->RzPanelLayout, ui->ClientArea, m_viewBarMenu},
                            m_ctrl.get(), this);
    // The side bar can be shown or hidden by its own controls; NavVisible follows it because
    // saveLayout stores that field and not the state of the widget.
    connect(m_nav, &TNavSideBar::VisibleChanged, this, [this](bool Visible) { NavVisible = Visible; });
    connect(m_nav, &TNavSideBar::StyleChosen, this, &TMainForm::ApplyNavBarStyle);
    ApplyThemeColours();
    // 7. The reminder check at idle moments, the minimise and restore of the application.
    IdleChecks = true;
    // aboutToBlock is emitted each time the event loop runs out of work. It is connected this late
    // because the idle work reads m_ctrl without testing it for null.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TMainForm::armIdle);
    // The filter sees the events of the whole application, and handleKey uses m_ctrl unchecked, so
    // it is installed after the controller exists.
    qApp->installEventFilter(this);
    // 8. The stored toolbar arrangement.
    ApplyToolbarArrangement(*m_toolbar, ToolbarSettings(), ToolbarShowLabel());
    RzToolbarResize();
    // 10. The title picture.
    if (Settings) {
        const QString logo = Settings->GetPicturePath() + QStringLiteral("Logo.gif");
        QPixmap picture;
        if (QFileInfo::exists(logo) && picture.load(logo))
            ui->ImageTitle->setPixmap(picture);
    }
    // Without settings, without the file or with a picture that fails to load the pixmap is still
    // null, and the title is written as text instead.
    if (ui->ImageTitle->pixmap().isNull()) {
        ui->ImageTitle->setText(QStringLiteral("Larkspend 理财"));
        QFont font = ui->ImageTitle->font();
        font.setPointSize(12);
        font.setBold(true);
        ui->ImageTitle->setFont(font);
    }
    // 11.
    ui->PnlAd->hide();
    ui->PnlWeb->hide();
    m_news = new TNewsFeed(this, ui->PnlAd);
    m_news->Start();

    connect(ui->RzGlyphStatus1, &QToolButton::clicked, this, [this] { runCommand(QStringLiteral("RzGlyphStatus1")); });
    // Greyed like its tool-bar twin while the diary's command is not there.
    ui->RzGlyphStatus1->setEnabled(Hooks().Commands.contains(QStringLiteral("RzGlyphStatus1")));
    connect(ui->RzGlyphStatus2, &QToolButton::clicked, this, [this] { showPage(RecentReminds); });
    connect(ui->RzGlyphStatus3, &QToolButton::clicked, this, [this] { showPage(QStringLiteral("TFinancialCalendarFm")); });
    setRemindPanel(false, 10);
    placeStatusPanels();
    // Called last, so the hook receives a window whose parts are all in place.
    if (Hooks().Created)
        Hooks().Created(this);
}

TMainForm::~TMainForm()
{
    // The timer, the filter and the idle connection are cut first: any of them could otherwise
    // call into a window that is already partly taken down.
    m_remindTimer->stop();
    qApp->removeEventFilter(this);
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        disconnect(dispatcher, nullptr, this, nullptr);
    // An exception leaving a destructor ends the program, so failures while removing files or
    // storing the layout are swallowed here.
    try {
        // 3. The generated side-bar pages.
        // (Older versions wrote them into the installation: any left there go too.)
        QStringList folders{genpages::SubFolder(QStringLiteral("NavPanel"))};
        if (Settings)
            folders << Settings->GetHtmlPath() + QStringLiteral("NavPanel");
        for (const QString &folder : std::as_const(folders))
            if (!folder.isEmpty())
                for (const char *name : {"AccountMain.htm", "Account1.htm", "HomeList.htm"})
                    QFile::remove(folder + QLatin1Char('/') + QString::fromLatin1(name));
        // 4.
        saveLayout();
    } catch (const std::exception &) {
        // The releases and the notice to the companion run whatever happened above.
    }
    // The controller is released while the widgets it was given still exist; they belong to this
    // window and go after the body of the destructor.
    m_ctrl.reset();
    // The global pointer is cleared before the relay it points to is freed. A relay owned by
    // someone else stays alive and just forgets this window, and it is left alone if it already
    // serves another one.
    if (m_navRelay && RefreshNavBar == m_navRelay.get())
        RefreshNavBar = nullptr;
    else if (RefreshNavBar && RefreshNavBar->MainWindow() == this)
        RefreshNavBar->SetMainWindow(nullptr);
    m_navRelay.reset();
    // If another window has taken over the pointer in the meantime, it is left in place.
    if (MainForm == this)
        MainForm = nullptr;
    if (Hooks().Destroying)
        Hooks().Destroying(this);
    NotifyKobbin(1);
}

// False also when there is no receiver, so a caller can treat the result as "this window can now
// be found".
bool TMainForm::RegisterWindowClass() { return m_receiver && m_receiver->Register(); }

// ------------------------------------------------------------------------------------------------
// Lock, title, theme

bool TMainForm::Valid() const { return !ui->RzPanel->isHidden(); }

// Shows the disabled menu in place of the real one, hides the work area and takes the book's title
// off the window. Repeated calls do no harm, and ApplicationRestored relies on that. An empty
// notice locks without a message.
void TMainForm::LockWindow(const QString &Notice)
{
    m_mainMenu->hide();
    m_mainMenuDisable->show();
    ui->RzPanel->hide();
    m_viewBar->setEnabled(false);
    setWindowTitle(ProductTitle());
    if (Notice.isEmpty()) {
        m_pnlOpenClose->hide();
    } else {
        m_pnlOpenClose->setText(Notice);
        placeOpenClose();
        m_pnlOpenClose->show();
        m_pnlOpenClose->raise();
        // repaint draws at once and does not wait for the event loop, so the notice is on screen
        // even if the caller goes straight on with long work. The next idle moment hides it again.
        m_pnlOpenClose->repaint();
    }
}

// Reverses LockWindow, except while a password is still owed.
void TMainForm::UnlockWindow()
{
    // As long as the book that failed its password check is the one still open, every unlock is
    // refused. Once it is closed or another book is open, the mark has lost its meaning and is
    // dropped. ApplicationRestored clears the mark itself after a correct password, since this
    // test would otherwise refuse it too.
    if (!m_passwordLockedBook.isEmpty()) {
        const TBook *book = m_ctrl ? m_ctrl->Book() : nullptr;
        if (book && book->IsOpen() && book->FileName == m_passwordLockedBook)
            return;
        m_passwordLockedBook.clear();
    }
    ui->RzPanel->show();
    m_viewBar->setEnabled(true);
    m_mainMenuDisable->hide();
    m_mainMenu->show();
    setWindowTitle(m_title.isEmpty() ? ProductTitle() : m_title);
    m_pnlOpenClose->hide();
}

void TMainForm::placeOpenClose()
{
    // Half of the space left over on each axis: in a window of 1000 by 700 the panel of 240 by 60
    // goes to 380, 320.
    m_pnlOpenClose->move((width() - m_pnlOpenClose->width()) / 2, (height() - m_pnlOpenClose->height()) / 2);
}

void TMainForm::SetTitle(const QString &Title)
{
    // The title is kept even while the window is locked, but it is not shown then; UnlockWindow
    // puts it up later.
    m_title = Title;
    if (Valid())
        setWindowTitle(Title);
}

void TMainForm::SetCanPrint(bool CanPrint)
{
    if (QWidget *print = m_toolbar->findChild<QWidget *>(QStringLiteral("RzTBPrint")))
        print->setEnabled(CanPrint);
}

void TMainForm::SetTheme(const QString &Name)
{
    if (m_ctrl)
        m_ctrl->SetTheme(Name);
}

void TMainForm::MarkThemeMenu(const QString &Theme, bool DefaultScheme)
{
    if (m_themeMenu)
        m_themeMenu->Mark(Theme, DefaultScheme);
}

void TMainForm::ApplyOwnTheme() { ApplyThemeColours(); }

void TMainForm::RepaintWorkPanel() { ui->ClientPanel->update(); }

// Sets the classic colours first and lets applyThemeLooks paint a loaded theme over them. That
// order is what brings the classic look back when the user leaves a theme, because applyThemeLooks
// changes no bar colours for the default scheme.
void TMainForm::ApplyThemeColours()
{
    // The classic colours of the side bar and the bars around the pages.
    const QString main = QStringLiteral("#EEF3FA");
    for (QWidget *w : {static_cast<QWidget *>(ui->RzPanelToolBar), static_cast<QWidget *>(ui->RzStatusBar),
                       static_cast<QWidget *>(ui->ClientArea), static_cast<QWidget *>(ui->RzNavPanel),
                       static_cast<QWidget *>(ui->PnlNavLeft), static_cast<QWidget *>(ui->PnlWeb)}) {
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, QColor(main));
        w->setPalette(p);
    }
    m_viewBar->SetListColor(QColor(main));
    m_viewBar->SelectedBarColor = QColor(0x3A, 0x6E, 0xA5);
    m_viewBar->SelectedBarBorderColor = QColor(0x2A, 0x55, 0x85);
    m_viewBar->SelBarFontColor = Qt::white;
    m_viewBar->MoveBarColor = QColor(0xD6, 0xE6, 0xF7);
    m_viewBar->MoveBarBorderColor = QColor(0x9C, 0xBD, 0xE2);
    m_viewBar->MoveBarFontColor = Qt::black;
    ui->RzPanelTitle->setStyleSheet(QStringLiteral("#RzPanelTitle { background: #3A6EA5; } #ImageTitle { color: white; }"));
    applyThemeLooks();
    // The constructor hands the stored theme to the controller before it creates the side bar, so
    // a theme change can arrive while this is still null.
    if (m_nav)
        m_nav->ApplyTheme();
}

void TMainForm::applyThemeLooks()
{
    // A loaded theme colours the side bar and the bars around the pages.
    const TColorScheme &scheme = CurrentScheme();
    if (!scheme.IsDefault) {
        const TMainFormTheme &t = scheme.MainForm;
        for (QWidget *w : {static_cast<QWidget *>(ui->RzPanelToolBar), static_cast<QWidget *>(ui->RzStatusBar),
                           static_cast<QWidget *>(ui->ClientArea), static_cast<QWidget *>(ui->RzNavPanel),
                           static_cast<QWidget *>(ui->PnlNavLeft), static_cast<QWidget *>(ui->PnlWeb)}) {
            QPalette p = w->palette();
            p.setColor(QPalette::Window, ToQColor(t.MainColor));
            w->setPalette(p);
        }
        m_viewBar->SetListColor(ToQColor(t.MainColor));
        m_viewBar->SelectedBarColor = ToQColor(t.ViewBarSelectedBarColor);
        m_viewBar->SelectedBarBorderColor = ToQColor(t.ViewBarSelectedBarBorderColor);
        m_viewBar->SelBarFontColor = ToQColor(t.ViewBarSelectedBarFontColor);
        m_viewBar->MoveBarColor = ToQColor(t.ViewBarHoverBarColor);
        m_viewBar->MoveBarBorderColor = ToQColor(t.ViewBarHoverBarBorderColor);
        m_viewBar->MoveBarFontColor = ToQColor(t.ViewBarHoverBarFontColor);
        ui->RzPanelTitle->setStyleSheet(QStringLiteral("#RzPanelTitle { background: %1; } #ImageTitle { color: %2; }")
                                            .arg(ToQColor(t.ViewBarSelectedBarColor).name(),
                                                 ToQColor(t.ViewBarSelectedBarFontColor).name()));
    }
    // The menu looks of the holder: the menu bars and every popup menu of the window.
    if (ThemeUIFm) {
        for (QMenuBar *bar : findChildren<QMenuBar *>()) {
            // A bar keeps its own height (its gradient runs over the bar, not the window).
            bar->setSizePolicy(bar->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
            ui->MenuHostLayout->setAlignment(bar, Qt::AlignTop);
            bar->setStyleSheet(ThemeUIFm->MainMenuStyleSheet);
        }
        for (QMenu *menu : findChildren<QMenu *>())
            menu->setStyleSheet(ThemeUIFm->MenuStyleSheet);
    }
}

// The visibility is set first, because the side bar style and the toolbar width worked out
// afterwards depend on the space that is left.
void TMainForm::ApplyNavigation()
{
    ui->RzNavPanel->setVisible(NavVisible);
    ApplyNavBarStyle();
}

void TMainForm::ApplyNavBarStyle()
{
    // 2. The bookkeeping entries of the kinds in use; the investing center with any investing kind.
    const TAcctTypeSet enabled = Settings ? Settings->UseAcctTypes() : TAcctTypeSet(0xFFFE);
    const auto any = [enabled](std::initializer_list<int> Kinds) {
        // True if at least one of the kinds is in use. With bit 3 alone set, the list {2, 3, 5}
        // gives true and {1} gives false.
        return std::any_of(Kinds.begin(), Kinds.end(), [enabled](int k) { return ((enabled >> k) & 1u) != 0; });
    };
    const QList<QPair<const char *, bool>> entries{
        {"mmiCashtrans", any({1})},     {"mmiBankTrans", any({2, 3, 5})}, {"mmiInvestTrans", any({8, 9, 10, 12})},
        {"mmiAssetTrans", any({7})},    {"mmiPracTrans", any({11})},      {"mmiDebtsTrans", any({6})},
        {"mmiInsureTrans", any({13})}};
    // A name with no matching menu is skipped. The action of the menu is hidden, because that is
    // the entry seen in the parent menu.
    for (const auto &[name, shown] : entries)
        if (auto *menu = findChild<QMenu *>(QString::fromLatin1(name)))
            menu->menuAction()->setVisible(shown);
    // Uses the same kinds as mmiInvestTrans above; the two lists have to be changed together.
    if (auto *invest = findChild<QAction *>(QStringLiteral("mInvestCenter")))
        invest->setVisible(any({8, 9, 10, 12}));
    // 1., 3. to 5. and 7.
    if (m_nav)
        m_nav->ApplyStyle();
    // 6.
    RzToolbarResize();
}

// ------------------------------------------------------------------------------------------------
// Layout and recent books

void TMainForm::loadLayout()
{
    TLsIniFile *file = ini();
    if (!file)
        return;
    // 1.
    const int w = file->ReadInteger(SecMainForm, QStringLiteral("Width"), 0);
    const int h = file->ReadInteger(SecMainForm, QStringLiteral("Height"), 0);
    // saveLayout writes zeros for a maximised window, so zero means "maximised" here as well as
    // "nothing stored yet".
    if (w <= 0 || h <= 0) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        // A size kept on a larger screen is cut to this one's work area, and the window kept on it.
        QRect saved(file->ReadInteger(SecMainForm, QStringLiteral("Left"), 0),
                    file->ReadInteger(SecMainForm, QStringLiteral("Top"), 0), w, h);
        // The screen is chosen by the centre of the stored window. If that point lies on no
        // present screen, for example after a monitor was unplugged, the primary screen is used.
        QScreen *screen = QGuiApplication::screenAt(saved.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            saved = ClampToArea(saved, screen->availableGeometry());
        setGeometry(saved);
    }
    // 2.
    NavVisible = file->ReadBool(SecViewBar, QStringLiteral("Visible"), true);
    DiagnoseBlink = file->ReadBool(QStringLiteral("MainTBDiagnose"), QStringLiteral("BtnDown"), true);
    CaseBlink = file->ReadBool(QStringLiteral("MainTBSerchDia"), QStringLiteral("BtnDown"), true);
    // One timer serves both blinking buttons, so it starts if either of them blinks.
    if (DiagnoseBlink || CaseBlink)
        m_diaTimer->start();
    // 3.
    ui->RzNavPanel->setVisible(NavVisible);
    if (file->ReadBool(SecViewBar, QStringLiteral("AlignRight"), false)) {
        // Taking the panel out and adding it again puts it at the end of the layout, which is the
        // right side. saveLayout recognises this from the order of the two positions.
        ui->RzPanelLayout->removeWidget(ui->RzNavPanel);
        ui->RzPanelLayout->addWidget(ui->RzNavPanel);
    }
    ui->RzPanelL->setVisible(!NavVisible);
    // 4.
    const int n = file->ReadSectionLines(SecRecent);
    // Counts downwards because AddRecentBook puts each book in front, so File1 is added last and
    // ends up first. The start at twice the number of lines allows for gaps: File1, File2 and
    // File4 are three lines, and counting from 6 still finds File4.
    for (int k = 2 * n; k >= 1; --k) {
        const QString value = file->ReadString(SecRecent, QStringLiteral("File%1").arg(k), QString());
        if (!value.isEmpty())
            AddRecentBook(value);
    }
}

void TMainForm::saveLayout()
{
    TLsIniFile *file = ini();
    if (!file)
        return;
    // A maximised window is stored as four zeros, the form loadLayout reads back as maximised.
    const bool maximised = isMaximized();
    const QRect g = geometry();
    file->WriteInteger(SecMainForm, QStringLiteral("Width"), maximised ? 0 : g.width());
    file->WriteInteger(SecMainForm, QStringLiteral("Height"), maximised ? 0 : g.height());
    file->WriteInteger(SecMainForm, QStringLiteral("Left"), maximised ? 0 : g.left());
    file->WriteInteger(SecMainForm, QStringLiteral("Top"), maximised ? 0 : g.top());
    file->WriteBool(SecViewBar, QStringLiteral("Visible"), NavVisible);
    file->WriteInteger(SecViewBar, QStringLiteral("Width"), ui->RzNavPanel->width());
    file->WriteBool(SecViewBar, QStringLiteral("AlignRight"),
                    ui->RzPanelLayout->indexOf(ui->RzNavPanel) > ui->RzPanelLayout->indexOf(ui->ClientArea));
    file->WriteBool(QStringLiteral("MainTBDiagnose"), QStringLiteral("BtnDown"), DiagnoseBlink);
    file->WriteBool(QStringLiteral("MainTBSerchDia"), QStringLiteral("BtnDown"), CaseBlink);
    // The section is emptied first, or a list that has become shorter would leave old entries
    // behind its end.
    file->EraseSection(SecRecent);
    for (int i = 0; i < std::min<qsizetype>(RecentBooks.size(), 5); ++i)
        file->WriteString(SecRecent, QStringLiteral("File%1").arg(i + 1), RecentBooks.at(i));
}

// Moves a book to the front of the list. With A, B, C in the list, adding B gives B, A, C.
// Duplicates are looked for among the first five, which are also the ones that get shown and
// stored; the list itself may grow longer.
void TMainForm::AddRecentBook(const QString &FileName)
{
    // 1.
    const qsizetype limit = std::min<qsizetype>(RecentBooks.size(), 5);
    for (qsizetype i = 0; i < limit; ++i) {
        if (TextEquals(RecentBooks.at(i), FileName)) {
            RecentBooks.removeAt(i);
            break;
        }
    }
    // 2.
    RecentBooks.prepend(FileName);
    // 3.
    updateRecentItems();
}

void TMainForm::updateRecentItems()
{
    const QString data = Settings ? RemoveBackslash(Settings->GetDataPath()) : QString();
    const QString own = RemoveBackslash(TBook::BareNameFolder());
    const QString open = m_ctrl && m_ctrl->Book() && m_ctrl->Book()->IsOpen() ? m_ctrl->Book()->FileName : QString();
    for (int n = 1; n <= 5; ++n) {
        // The items come in two sets of five, so book n is at n - 1 and n + 4: book 1 uses 0 and
        // 5, book 5 uses 4 and 9. value() gives null for a position that does not exist, and such
        // an item is skipped.
        for (QAction *item : {m_recentItems.value(n - 1), m_recentItems.value(n + 4)}) {
            if (!item)
                continue;
            if (RecentBooks.size() < n) {
                item->setVisible(false);
                continue;
            }
            const QString path = RecentBooks.at(n - 1);
            const QFileInfo info(path);
            const QString folder = RemoveBackslash(info.path());
            // Books in the two usual folders are shown by file name alone; others show their path,
            // shortened to 50. The full path goes into the item's data, which enableRecentItems
            // reads, so the shortened text is never used as a file name.
            const QString name = TextEquals(folder, data) || TextEquals(folder, own) ? info.fileName() : ShortenPath(path, 50);
            item->setText(QStringLiteral("&%1 %2").arg(n).arg(name));
            item->setStatusTip(path);
            item->setData(path);
            item->setChecked(!open.isEmpty() && TextEquals(path, open));
            item->setVisible(true);
        }
    }
}

void TMainForm::UncheckRecentBooks()
{
    for (QAction *item : std::as_const(m_recentItems))
        item->setChecked(false);
}

void TMainForm::enableRecentItems()
{
    // Books whose file has gone are greyed but stay in the list, so one on a drive that is absent
    // for now becomes usable again at a later check.
    for (QAction *item : std::as_const(m_recentItems))
        if (item->isVisible())
            item->setEnabled(QFileInfo::exists(item->data().toString()));
}

// ------------------------------------------------------------------------------------------------
// Start

void TMainForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A window gets a show event each time it is shown again, so the flag keeps the start from
    // running twice. The clock is started before the timer because startWhenPainted measures
    // against it.
    if (!m_started) {
        m_started = true;
        if (Hooks().PlayEventSound)
            Hooks().PlayEventSound(0);
        m_shownAt.start();
        m_tvTimer->start(0);
    }
}

void TMainForm::startWhenPainted()
{
    // A window on screen has had its first paint: the book need not wait any longer for it.
    const QWindow *window = windowHandle();
    // Waiting ends when the window is exposed, when 200 ms have passed or when there is no native
    // window to ask, so the start cannot hang on a window that stays covered.
    if (window && !window->isExposed() && m_shownAt.isValid() && m_shownAt.elapsed() < 200) {
        m_tvTimer->start(10);
        return;
    }
    StartTimerFired();
}

// Opens the last book, or takes a new user through the first setup. Without settings neither can
// happen and the window stays locked.
void TMainForm::StartTimerFired()
{
    // 1.
    m_tvTimer->stop();
    if (!Settings)
        return;
    // The first window is painted before the browsers in it are made.
    browserstart::Hold();
    // The destructor of this local object releases the browsers on every way out, an exception
    // included, so that none stays held.
    struct ReleaseBrowsers
    {
        QWidget *Window;
        ~ReleaseBrowsers() { browserstart::Release(Window); }
    } release{this};
    // 2.
    if (!Settings->IsFirstRun()) {
        if (!m_ctrl->OpenBook(Settings->GetDefaultDB(), false)) {
            // The splash goes before the dialog opens, so that it does not lie over it.
            FreeSplash();
            if (Hooks().ShowOpenBookDialog)
                Hooks().ShowOpenBookDialog();
        }
    }
    // 3.
    FreeSplash();
    // 5. The first run.
    if (Settings->IsFirstRun()) {
        // With no setup hook the result is 0, the same as a setup that returned 0, and the journal
        // is tried first. The theme is set before the book opens, so the first page already
        // appears in it.
        const int result = Hooks().RunFirstSetup ? Hooks().RunFirstSetup(1) : 0;
        SetTheme(UserCharacterTheme(Settings->UserCharacter()));
        // The journal comes first once it exists; until then the home page.
        const QString page = result == 0 && pagetable::FindPageClass(QStringLiteral("TWasteBookFm"))
                                 ? QStringLiteral("TWasteBookFm")
                                 : QStringLiteral("TFinanceCenterFm");
        if (OpenDefaultBook(page, 0))
            StoreStartPage();
    }
}

// Opens the last used book if its file is still there, otherwise a book with a fixed name in the
// standard folder. That one is created just when it is missing, so an existing book is not
// overwritten. The page is shown only if the book opened, and the result is true only if both
// worked.
bool TMainForm::OpenDefaultBook(const QString &PageName, int Id)
{
    const QString last = Settings ? Settings->GetDefaultDB() : QString();
    QString file;
    if (!last.isEmpty() && QFileInfo(last).isFile()) {
        file = last;
    } else {
        file = TBook::BareNameFolder() + QStringLiteral("我的家.ls4");
        if (!QFileInfo::exists(file) && !m_ctrl->Book()->CreateBook(file))
            return false;
    }
    return m_ctrl->OpenBook(file, false) && m_ctrl->ShowForm(PageName, Id, false, 0);
}

// ------------------------------------------------------------------------------------------------
// Exit

void TMainForm::closeEvent(QCloseEvent *e)
{
    if (CloseQuery())
        e->accept();
    else
        e->ignore();
}

// Decides whether the window may close, and does the work of leaving on the way. False at any
// point keeps the window open, so a book closed for a backup is opened again before such a return.
bool TMainForm::CloseQuery()
{
    // 1. While the controller is showing a page the close waits for another try.
    if (m_ctrl->Busy)
        return false;
    // 2.
    if (m_ctrl->CurrentPage && !m_ctrl->CurrentPage->CanClose())
        return false;
    // 3.
    bool compact = false;
    TBook *book = m_ctrl->Book();
    if (book->IsOpen()) {
        // 0 closes the book and backs it up, 2 asks the user, and other values compact it after
        // closing. Without settings it asks, and without a dialog hook the answer counts as 1,
        // which compacts.
        int kind = Settings ? Settings->ExitKind() : 2;
        if (kind == 2) {
            const QString file = book->FileName;
            const int answer = Hooks().ShowExitDialog ? Hooks().ShowExitDialog() : 1;
            // 2 is the answer that cancels the exit.
            if (answer == 2)
                return false;
            // 3: the dialog closed the book but its backup failed; never leave as if backed up.
            if (answer == 3 && !AskYesNo(WithReason(QStringLiteral("账簿备份失败，是否不备份直接退出？"), book->LastFileFailure()))) {
                // The dialog may already have closed the book. Since the user chose to stay, it is
                // opened again under the name kept before the dialog ran.
                if (!book->IsOpen())
                    m_ctrl->OpenBook(file, false);
                return false;
            }
            kind = answer == 1 ? 1 : -1; // 0 and 3: the dialog has closed (and backed up) the book
        }
        if (kind == 0) {
            // The name is copied before the close, because the backup and a possible reopening
            // both need it afterwards.
            const QString file = book->FileName;
            if (!m_ctrl->CloseBook())
                return false;
            const int reserve = Settings ? Settings->ReserveBakFileNum() : 10;
            bool backedUp = false;
            QString reason;
            try {
                // The limit passed is one more than the setting, so 10 becomes 11; a negative
                // setting is passed on as -1.
                backedUp = book->BackupBook(file, QString(), true, reserve < 0 ? -1 : reserve + 1);
                reason = book->LastFileFailure();
            } catch (const std::exception &e) {
                backedUp = false;
                reason = book->FailureReason(e);
            }
            if (!backedUp && !AskYesNo(WithReason(QStringLiteral("账簿备份失败，是否不备份直接退出？"), reason))) {
                m_ctrl->OpenBook(file, false);
                return false;
            }
        } else if (kind != -1) {
            compact = true;
        }
    }
    // 4.
    if (Hooks().PlayEventSound)
        Hooks().PlayEventSound(4);
    // The name is empty if the dialog or the backup has closed the book already, and it must be
    // read before the CloseBook call below. A page can still refuse that close, which keeps the
    // window open.
    const QString file = book->IsOpen() ? book->FileName : QString();
    if (!m_ctrl->CloseBook())
        return false;
    if (compact && !file.isEmpty()) {
        try {
            // Compaction runs on the closed file. A failure is reported but does not stop the
            // exit.
            book->CompactBook(file, QString());
        } catch (const std::exception &e) {
            // The book is closed and whole; only its compaction did not happen, and the user hears why.
            ShowErrorBox(FailureBoxText(QStringLiteral("账薄整理失败"), e, book->FailureReason(e)), QStringLiteral("E_00503"));
        }
    }
    return true;
}

// ------------------------------------------------------------------------------------------------
// Password protection while minimised

void TMainForm::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange)
        return;
    // Only entering or leaving the minimised state matters. A change from normal to maximised has
    // no minimised bit on either side and does nothing.
    const auto *change = static_cast<QWindowStateChangeEvent *>(e);
    if (isMinimized())
        ApplicationMinimized();
    else if (change->oldState() & Qt::WindowMinimized)
        ApplicationRestored();
}

namespace {
// A password is asked for just when the setting is on, a book is open and that book has a
// password. Both the minimise and the restore test this, so they agree on when the lock applies.
bool protectedBook(TMainCtrl *ctrl)
{
    return Settings && Settings->PasswordProtect() && ctrl && ctrl->Book()->IsOpen()
           && !ctrl->Book()->GetPassword().isEmpty();
}
} // namespace

// Locks already on minimising, so the contents are covered before the window can come back on
// screen.
void TMainForm::ApplicationMinimized()
{
    if (protectedBook(m_ctrl.get()))
        LockWindow(QString());
}

void TMainForm::ApplicationRestored()
{
    if (!protectedBook(m_ctrl.get()))
        return;
    // Locks again in case the window was unlocked while it was minimised; the password dialog then
    // stands over a locked window.
    LockWindow(QString());
    TBook *book = m_ctrl->Book();
    const QString path = book->FileName;
    // Set before the first question, so that an UnlockWindow call from elsewhere is refused while
    // the dialog is open.
    m_passwordLockedBook = path;
    bool unlocked = false;
    int failures = 0;
    // Up to three tries. Cancelling the dialog ends the loop early with fewer than three failures,
    // and the message about a wrong password is then left out.
    for (int attempt = 0; attempt < 3 && !unlocked; ++attempt) {
        QString password;
        if (InputBookPassword(password, 0, QFileInfo(path).fileName()) != 1)
            break;
        // The stored digest is salted: the book compares the typed text itself, in constant time.
        unlocked = book->CheckPassword(password);
        if (!unlocked)
            ++failures;
    }
    if (!unlocked && failures == 3)
        ShowMsgBox(QStringLiteral("对不起，您的密码不正确，不能打开账簿 ") + path + QStringLiteral("！"));
    if (unlocked) {
        // The mark has to go first, since UnlockWindow returns early for a book that is still
        // marked.
        m_passwordLockedBook.clear();
        UnlockWindow();
    } else if (!m_ctrl->CloseBook()) {
        // A page would not let the book close: the book stays open behind the lock until its
        // password is given on the next restore.
        LockWindow(QString());
    }
}

// ------------------------------------------------------------------------------------------------
// Idle moments and reminders

void TMainForm::armIdle()
{
    // The event loop is about to wait: once after each wake-up that was not our own idle run, run the
    // idle work from a zero-time timer.
    if (m_justIdled) {
        m_justIdled = false;
        return;
    }
    // A run is already waiting; a second one would add nothing.
    if (m_idleArmed)
        return;
    m_idleArmed = true;
    QTimer::singleShot(0, this, &TMainForm::idle);
}

void TMainForm::idle()
{
    m_idleArmed = false;
    m_justIdled = true;
    // The notice of LockWindow lasts until the first idle moment after it.
    m_pnlOpenClose->hide();
    if (!IdleChecks)
        return;
    try {
        CheckReminders();
    } catch (const std::exception &e) {
        // Switched off after the first failure, or the same message would come back at every idle
        // moment.
        IdleChecks = false;
        ShowMsgBox(QString::fromLocal8Bit(e.what()));
    }
}

// Image 10 is drawn red on an alert and in the normal text colour otherwise; any other image is
// grey. The image is remembered so that RemindTimerTick can alternate.
void TMainForm::setRemindPanel(bool Alert, int Image)
{
    m_remindImage = Image;
    // Only the panel's own drawing changes: a blink never lays the status bar out again.
    ui->RzGlyphStatus2->SetLook(Image, Image == 10 ? (Alert ? QColor(Qt::red) : palette().color(QPalette::WindowText))
                                                   : QColor(0x80, 0x80, 0x80));
}

bool TMainForm::RemindBlinking() const { return m_remindTimer->isActive(); }

// Runs at idle moments, so it must be cheap when nothing has changed: the stamp of the last check
// is compared with the counter of data changes before the reminders are looked at.
void TMainForm::CheckReminders()
{
    if (!m_ctrl->Book()->IsOpen() || !m_ctrl->CurrentPage)
        return;
    // 1.
    if (m_ctrl->CurrentName().compare(RecentReminds, Qt::CaseInsensitive) == 0) {
        if (BookReminder)
            BookReminder->SetSeen(true);
        setRemindPanel(false, 10);
        m_remindTimer->stop();
        return;
    }
    // 2.
    TReminder *reminder = BookReminder;
    if (!reminder || reminder->RefreshStamp == DataChangeCount)
        return;
    // 3.
    if (reminder->HasReminds()) {
        const bool silenced = reminder->IsNoRemindToday();
        // The first check sounds and blinks unless reminders are silenced for today. FirstShow is
        // used up even when silenced, so later checks follow the branch below.
        if (reminder->FirstShow) {
            if (!silenced) {
                if (Hooks().PlayEventSound)
                    Hooks().PlayEventSound(2);
                reminder->SetSeen(false);
                m_remindTimer->start();
            }
            reminder->FirstShow = false;
        } else if (!silenced) {
            // The sound comes again only if the earlier reminders had been seen; while the panel
            // is still blinking for unseen ones, further data changes stay quiet.
            if (reminder->Seen && Hooks().PlayEventSound)
                Hooks().PlayEventSound(2);
            reminder->SetSeen(false);
            m_remindTimer->start();
        }
    } else {
        setRemindPanel(false, 10);
        m_remindTimer->stop();
    }
    // 4.
    reminder->RefreshStamp = DataChangeCount;
}

// Each tick of 500 ms swaps the red image 10 and the grey image 11, so a full blink takes one
// second.
void TMainForm::RemindTimerTick()
{
    if (m_remindImage == 11)
        setRemindPanel(true, 10);
    else
        setRemindPanel(true, 11);
}

// ------------------------------------------------------------------------------------------------
// Messages and keys

bool TMainForm::event(QEvent *e)
{
    if (e->type() == win::WindowMessageEvent::Type()) {
        auto *message = static_cast<win::WindowMessageEvent *>(e);
        switch (message->msg()) {
        case UM_PAGECLOSED:
            m_ctrl->ClosePage(int(message->wParam()), int(message->lParam()), true);
            return true;
        case UM_BOOKPATH:
            // The answer travels back in the event: 1 with a book open, 0 without.
            message->setResult(m_ctrl->Book()->IsOpen() ? 1 : 0);
            return true;
        case UM_REFRESHNAVBAR:
            if (m_nav)
                m_nav->RefreshNavBar();
            // The home center lists the accounts too.
            if (TChildForm *page = m_ctrl->CurrentPage; page && page->ClassName() == QLatin1String("TFinanceCenterFm")
                                                           && page->DataStamp < DataChangeCount)
                page->RefreshData();
            return true;
        case UM_NEWSARRIVED:
            NewsArrived(message->lParam());
            return true;
        case UM_ACTIVATE:
        case UM_OPENBOOK:
        case UM_INSTALLTHEME:
        case UM_SHOWREMINDERS:
            m_receiver->HandleMessage(message->message());
            return true;
        default:
            break;
        }
    }
    return QWidget::event(e);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *e)
{
    // Notes the direction at the press, before the button itself acts on it. Other events and
    // other widgets leave the last direction as it was.
    if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress) && m_toolbar
        && watched->parent() == m_toolbar) {
        if (watched->objectName() == QLatin1String("RzTBForward"))
            m_historyForward = true;
        else if (watched->objectName() == QLatin1String("RzTBBack"))
            m_historyForward = false;
    }
    // Limited to visible widgets of this window, so keys typed in a separate dialog do not reach
    // the page behind it.
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this && static_cast<QWidget *>(watched)->isVisible())
        return handleKey(static_cast<QKeyEvent *>(e));
    return QWidget::eventFilter(watched, e);
}

// Offers a key to the current page before the focused widget gets it. True swallows the key; false
// lets it travel on, even though the page has already been told of it.
bool TMainForm::handleKey(QKeyEvent *Key)
{
    TChildForm *page = m_ctrl->CurrentPage;
    if (!page || !m_ctrl->Book()->IsOpen())
        return false;
    const int code = virtualKey(Key);
    if (code == 0)
        return false;
    const qint64 answer = win::SendMessageToWindow(page, WM_HOTKEY, 0, code);
    // Enter goes no further on ordinary pages. On a register page it also reaches the focused
    // widget.
    if (code == 13 && !page->RegisterPage)
        return true;
    if (code == 27 && answer == TChildForm::KeyTaken)
        return true; // the page ended an edit with it
    if (code == 27) {
        // An Escape the page did not take leaves the page: a fixed page goes back in the history,
        // while others are closed.
        if (page->FixedPage)
            m_ctrl->GoBack();
        else
            page->close();
        return true;
    }
    return false;
}

void TMainForm::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The notice panel is in no layout, so it is centred again at every change of size, also while
    // hidden.
    placeOpenClose();
}

void TMainForm::placeStatusPanels()
{
    // Each panel takes a quarter of the bar, whatever its caption needs.
    auto *layout = static_cast<QBoxLayout *>(ui->RzStatusBar->layout());
    // Equal stretch alone is not enough, since a long caption would still widen its panel. The
    // Ignored policy below takes the captions out of the calculation.
    for (int i = 0; i < layout->count(); ++i)
        layout->setStretch(i, 1);
    for (QToolButton *panel : {ui->RzGlyphStatus1, static_cast<QToolButton *>(ui->RzGlyphStatus2), ui->RzGlyphStatus3})
        panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TMainForm::showPage(const QString &Name, int Id, int Page)
{
    if (m_ctrl)
        m_ctrl->ShowForm(Name, Id, false, Page);
}

// Menu items, buttons and the theme menu reach outside features by name here. An unknown name or
// an empty function does nothing, so a command may be absent.
void TMainForm::runCommand(const QString &Name)
{
    const auto it = Hooks().Commands.constFind(Name);
    if (it != Hooks().Commands.constEnd() && *it)
        (*it)();
}
