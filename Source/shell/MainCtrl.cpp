/*
 * Makes, caches, docks and closes the pages of the main window, and opens and closes the book they
 * show. Nearly every path ends in ShowForm: the side bar, the home page, a new account's register
 * and the pages shown after a close or an open. It keeps CurrentPage, PageCache, the side bar and,
 * unless silent, History in step. OpenBook goes through CloseBook first, which has to save and
 * close the pages while the old book is still open. The new-item methods run dialogs supplied from
 * outside through Hooks and RegisterDictDialog, then refill the caller's list.
 */
#include "MainCtrl.h"

#include "PageProtocol.h"

#include "ColorUnit.h"
#include "PageHost.h"
#include "ThemeUI.h"

#include "Book.h"
#include "BusiSetting.h"
#include "BusinessUT.h"
#include "DBAccess.h"
#include "DicTable.h"
#include "ErrProcess.h"
#include "FillDropDown.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include "JetConnection.h"
#include "JetError.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStackedLayout>

#include <bit>
#include <cstdlib>

TMainCtrl *MainCtrl = nullptr;
bool FirstOpenQuiet = true;

namespace {

// The page to fall back on: shown when the cache is empty after a close, when no home page is set
// or its account is gone, and when the investing pages are hidden.
const QString FinanceCenter = QStringLiteral("TFinanceCenterFm");

// The hourglass for the life of the scope.
class WaitCursor
{
public:
    WaitCursor()
    {
        // Without a QApplication there is no cursor to set; m_set then stays false and the
        // destructor restores nothing, so the calls stay paired.
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_set = true;
        }
    }
    ~WaitCursor()
    {
        if (m_set)
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_set = false;
};

// The dialogs by lower-cased key. The table is built on first use, so a registration made during
// static initialisation finds it ready.
QHash<QString, std::function<bool(int &)>> &dictDialogs()
{
    static QHash<QString, std::function<bool(int &)>> d;
    return d;
}

// A query on the open book's connection; empty text when there is no row.
QString bookValue(const QString &Sql, const QString &Field)
{
    TLsQuery q;
    QString v;
    q.GetSQLValue(Sql, Field, v);
    return v;
}

// Whether File holds the table TBBeta of the old book format; read without writing.
bool isOldFormatBook(const QString &File)
{
    // Whatever goes wrong while opening or reading, such as a missing file or one that is no
    // database, counts as "not the old format".
    try {
        jet::Connection c;
        jet::OpenOptions options;
        options.readOnly = true;
        c.open(File, options);
        jet::Statement st = c.prepare(
            QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='TBBeta' COLLATE NOCASE"));
        return st.step();
    } catch (...) {
        return false;
    }
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Life

TMainCtrl::TMainCtrl(QObject *MainWindowHandle, TSideBar *SideBar, QWidget *ClientPanel, TMainWindowSite *Site,
                     QWidget *BackButton, QWidget *ForwardButton)
    : MainWindowHandle(MainWindowHandle), ClientPanel(ClientPanel), SideBar(SideBar),
      Site(Site ? Site : &m_nullSite)
{
    // The side bar may be null for the controller's whole life, so its uses are guarded; Site
    // needs no such test, as m_nullSite stands in for a null one.
    if (SideBar) {
        SideBar->OnChange = [this](const QString &ClassName, int Id, bool &Refused) {
            SideBarChange(ClassName, Id, Refused);
        };
    }
    PageCache = std::make_unique<THistory>(this);
    History = std::make_unique<THistoryObject>(this);
    History->SetButtons(BackButton, ForwardButton);
    m_book = std::make_unique<TBook>(Settings ? Settings->DBConnect() : nullptr);
    MainCtrl = this;
    // The page and dialog bases reach the current page and the help through these.
    SetCurrentPageSource([this]() -> TChildForm * { return CurrentPage.data(); });
    SetShowHelpHandler([this](const QString &Topic) { ShowHelp(Topic); });
}

TMainCtrl::~TMainCtrl()
{
    if (SideBar) {
        SideBar->Clear();
        SideBar->OnChange = nullptr;
    }
    // Both handlers capture this controller, so they are taken away before its members go.
    SetCurrentPageSource(nullptr);
    SetShowHelpHandler(nullptr);
    // The current page can refuse CloseAll; resetting the cache then frees the pages that are
    // left. The book goes last, so it outlives the pages that read from it.
    PageCache->CloseAll();
    PageCache.reset();
    History.reset();
    m_book.reset();
    // Another controller may have taken over the global since; only a pointer to this one is
    // cleared.
    if (MainCtrl == this)
        MainCtrl = nullptr;
}

TMainCtrlHooks &TMainCtrl::Hooks()
{
    static TMainCtrlHooks hooks;
    return hooks;
}

void TMainCtrl::freePage(TChildForm *Page) { delete Page; }

void TMainCtrl::SetResidentPage(const QString &Name, TChildForm *Page)
{
    // A name has either a page or a maker, and the later registration wins. Keys are upper-cased,
    // so lookups ignore case.
    m_residentMakers.remove(Name.toUpper());
    m_resident.insert(Name.toUpper(), Page);
}

void TMainCtrl::SetResidentPage(const QString &Name, std::function<TChildForm *()> Make)
{
    m_resident.remove(Name.toUpper());
    m_residentMakers.insert(Name.toUpper(), std::move(Make));
}

TChildForm *TMainCtrl::residentPage(const QString &Name)
{
    const QString key = Name.toUpper();
    const auto resident = m_resident.constFind(key);
    if (resident != m_resident.constEnd())
        return resident->data();
    const auto maker = m_residentMakers.constFind(key);
    if (maker == m_residentMakers.constEnd() || !*maker)
        return nullptr;
    // A copy, because the maker may register resident pages itself, which changes the hash and
    // would leave the iterator dangling.
    const std::function<TChildForm *()> make = *maker;
    TChildForm *page = make();
    // A maker that returns null stays registered, so the next request tries it again.
    if (page) {
        m_residentMakers.remove(key);
        m_resident.insert(key, page);
    }
    return page;
}

// ------------------------------------------------------------------------------------------------
// Pages

TChildForm *TMainCtrl::CreatePage(const QString &Name, int Id, int &Index, int &Group, bool LookupOnly)
{
    // Index and Group are filled even when null is returned, which is how LookupOnly delivers its
    // answer. A negative Index means that the page table does not know the name.
    pagetable::LookupPage(Name, Index, Group);
    if (Index < 0)
        return nullptr;
    // The navigation page moves to group 5 for the numbers 1 to 4: Id 3 gives group 5, while Id 0
    // or 5 keeps the group of the table.
    if (Index == NavigateIndex && Id >= 1 && Id <= 4)
        Group = 5;
    if (LookupOnly)
        return nullptr;
    if (m_resident.contains(Name.toUpper()) || m_residentMakers.contains(Name.toUpper()))
        return residentPage(Name);
    const TPageFactory factory = pagetable::FindPageClass(Name);
    if (!factory)
        return nullptr;
    try {
        return factory();
    } catch (...) {
        // A factory that throws is treated like a name without a factory; the caller sees only
        // null.
        return nullptr;
    }
}

TChildForm *TMainCtrl::makePage(const QString &Name, int Id, int &Index, int &Group)
{
    TChildForm *page = CreatePage(Name, Id, Index, Group, false);
    if (!page)
        return nullptr;
    page->ApplyTheme();
    // Index, number and owner are in place before the title is asked for. An empty title refuses
    // the page: it is freed, unless it is resident and stays registered for later requests.
    page->PageIndex = Index;
    page->PageId = Id;
    page->OwnerWnd = MainWindowHandle;
    if (page->GetTitle().isEmpty()) {
        if (!page->ResidentPage)
            freePage(page);
        return nullptr;
    }
    return page;
}

// Answers from the tables alone, without making anything. True is no promise: makePage can still
// fail when the factory throws or the title is empty.
bool TMainCtrl::canMakePage(const QString &Name) const
{
    int index = -1;
    int group = -1;
    pagetable::LookupPage(Name, index, group);
    return index >= 0
           && (m_resident.contains(Name.toUpper()) || m_residentMakers.contains(Name.toUpper()) || pagetable::FindPageClass(Name));
}

bool TMainCtrl::checkPageLimit(const QString &Name, bool IsNew)
{
    // Center pages are exempt from the limit. The match must lie after the first character:
    // "TFinanceCenterFm" matches at 8.
    if (Name.toUpper().indexOf(QLatin1String("CENTERFM")) > 0)
        return true;
    const int open = PageCache->CountUnfixed();
    // Room is made so that 15 unfixed pages stay the maximum. With 15 open, a new page costs the
    // oldest one while a return to a cached page costs nothing; with 16 open, a return closes one
    // too.
    if (open > 15 || (open == 15 && IsNew))
        return PageCache->EvictOldest();
    return true;
}

// Brings up the page Name with number Id, made or taken from the cache, and returns false when it
// is refused. Silent skips the question to the current page, the refresh, the caption, the history
// entry and the bringing to front, but still caches, selects and docks the page. Moves through the
// history rely on this: they must not add new items.
bool TMainCtrl::ShowForm(const QString &Name, int Id, bool Silent, int Page)
{
    // 1.
    if (Busy || Name.isEmpty() || Id < 0)
        return false;
    // 2.
    if (CurrentPage && !Silent && SendPageMessage(CurrentPage, UM_CANLEAVE) < 0)
        return false;
    // 3. and 4.
    int hit = PageCache->IndexOf(Name, Id, false);
    // A page that cannot be made is refused before the limit closes another page for it.
    if (hit < 0 && !canMakePage(Name))
        return false;
    if (!checkPageLimit(Name, hit < 0))
        return false;
    // IndexOf has already moved the page to the most recently used end, so another one is evicted
    // and the index shifts: 15 becomes 14 when one of 16 entries goes. The old number would be out
    // of range.
    if (hit >= 0)
        hit = PageCache->IndexOf(Name, Id, false); // the limit may have closed an older entry
    // 5.
    TChildForm *page = nullptr;
    int index = -1;
    int group = -1;
    if (hit < 0) {
        page = makePage(Name, Id, index, group);
        if (!page)
            return false;
        PageCache->Add(Name, Id, page);
        if (SideBar) {
            // A page with a group gets an entry of its own below it; one without is only selected.
            if (group > 0)
                SideBar->AddEntry(group, index, page->GetTitle(), Id, Name);
            else
                SideBar->SelectEntry(Name, Id);
        }
    } else {
        page = PageCache->GetPage(hit);
        // The entry's pointer turns null when its page is destroyed elsewhere. The page is then
        // made again and put into the same entry, so the cache gains no second one.
        if (!page) {
            page = makePage(Name, Id, index, group);
            if (!page)
                return false;
            PageCache->SetPage(hit, page);
        }
        if (SideBar)
            SideBar->SelectEntry(Name, Id);
        // Whatever number the page has held since it was made, it shows the one asked for now.
        if (Name.compare(QLatin1String("TNavigateFm"), Qt::CaseInsensitive) == 0)
            page->PageId = Id;
    }
    // 6.
    CurrentPage = page;
    m_currentName = Name;
    // These two registers open on tab 2 whatever Page says. Unlike the cache lookup, the
    // comparison minds case.
    const bool threeTabs = Name == QLatin1String("TSecurityRegisterFm") || Name == QLatin1String("TOpenFundsRegisterFm");
    page->SetPage(threeTabs ? 2 : Page);
    // 7.
    if (!Silent) {
        // Refreshing can lead back into ShowForm; Busy makes such a call return false. It has to
        // be reset on an exception as well, or no page could be shown any more.
        Busy = true;
        WaitCursor wait;
        try {
            // A resident page is refreshed each time, another one only when data changed after its
            // stamp: with DataChangeCount at 9, a page stamped 7 is refreshed and one stamped 9 is
            // not. A report that already has a stamp gets a posted message and rebuilds later; one
            // with stamp 0 is filled right here.
            if (page->ResidentPage || page->DataStamp < DataChangeCount) {
                if (page->ReportPage && page->DataStamp != 0)
                    PostPageMessage(page, UM_REBUILDREPORT);
                else
                    page->RefreshData();
            }
            UpdateCanPrint();
            UpdateCaption(QString());
            History->Add(Name, std::abs(Id));
        } catch (...) {
            Busy = false;
            throw;
        }
        Busy = false;
    }
    if (!page)
        return false;
    // 8.
    if (ClientPanel && page->parentWidget() != ClientPanel)
        dock(page);
    // 9.
    if (!Silent)
        ShowCurrentPage();
    // 10.
    if (page->inherits("TCenterFm")) {
        // A center page at the start of the history has nothing before it to return to, so its
        // close button is hidden. The button is found by object name and may be absent.
        if (auto *close = page->findChild<QWidget *>(QStringLiteral("sbClose")))
            close->setVisible(History->Position != 0);
    }
    // 11.
    if (page->ResidentPage)
        page->PlaceCaptionButtons();
    // 12.
    if (!page->ReportPage)
        Site->ClearMouseWheelEvents();
    return true;
}

void TMainCtrl::dock(TChildForm *Page)
{
    // Three cases: a stacked layout is used as it is, a panel without a layout gets one, and any
    // other layout simply receives the page as one more widget.
    auto *stack = qobject_cast<QStackedLayout *>(ClientPanel->layout());
    if (!stack && !ClientPanel->layout()) {
        stack = new QStackedLayout(ClientPanel);
        stack->setContentsMargins(0, 0, 0, 0);
    }
    // Clears the flags that would make the page a window of its own. Qt hides a widget when its
    // flags change, so the page stays hidden until it is shown again.
    Page->setWindowFlags(Qt::Widget);
    if (stack) {
        stack->addWidget(Page);
    } else {
        Page->setParent(ClientPanel);
        ClientPanel->layout()->addWidget(Page);
    }
}

void TMainCtrl::ShowCurrentPage()
{
    TChildForm *page = CurrentPage;
    if (!page)
        return;
    if (ClientPanel) {
        if (auto *stack = qobject_cast<QStackedLayout *>(ClientPanel->layout()))
            stack->setCurrentWidget(page);
    }
    page->show();
    page->raise();
    // Inside a panel that is itself hidden, show() does not make the page visible, and focus is
    // left alone.
    if (page->isVisible())
        page->setFocus();
}

// Index is the side-bar index, not a place in the cache. The side-bar entries go even when the
// cache holds no such page, in which case the result is false. With ShowNext the result is that of
// showing the next page.
bool TMainCtrl::ClosePage(int Index, int Id, bool ShowNext)
{
    // 1.
    if (SideBar)
        SideBar->RemoveEntries(Index, Id);
    // 2.
    QString className;
    // ShowNext also tells the cache where to put Position: with pages A, B and C, closing B leaves
    // it on C, which is shown below.
    PageCache->Remove(Index, Id, ShowNext, false, className);
    if (className.isEmpty())
        return false;
    // 3.
    History->RemoveAll(className, Id, false);
    // 4.
    if (!ShowNext)
        return true;
    // No page is left at all.
    if (PageCache->Position < 0)
        return ShowForm(FinanceCenter, 0, false, 0);
    QString name;
    int id = 0;
    PageCache->GetEntry(PageCache->Position, name, id);
    return ShowForm(name, id, false, -1);
}

void TMainCtrl::RefreshCurrentPage()
{
    // Resident pages are left out; ShowForm refreshes them on every show that is not silent.
    if (CurrentPage && !CurrentPage->ResidentPage) {
        CurrentPage->RefreshData();
        UpdateCanPrint();
    }
}

void TMainCtrl::UpdateCanPrint() { Site->SetCanPrint(CurrentPage ? CurrentPage->GetCanPrint() : false); }

void TMainCtrl::UpdateCaption(const QString &Title)
{
    QString title = Title;
    if (title.isEmpty() && CurrentPage)
        title = CurrentPage->GetTitle();
    if (m_book && m_book->IsOpen()) {
        const QFileInfo info(m_book->FileName);
        QString book = m_book->FileName;
        const QString folder = QDir::cleanPath(info.absolutePath());
        // A book directly in one of the two usual folders is named by its base name, any other by
        // its full path. If the data path is D:/Books, then D:/Books/Home.ls4 appears as "Home"
        // and E:/Home.ls4 in full. Both sides are cleaned first, so a trailing slash does not
        // matter.
        for (const QString &books : {TBook::BareNameFolder(), (Settings ? Settings->GetDataPath() : QString())})
            if (!books.isEmpty() && folder.compare(QDir::cleanPath(books), Qt::CaseInsensitive) == 0)
                book = info.completeBaseName();
        // All three values go in with one call, so a "%1" inside a file name or title is not taken
        // for a placeholder.
        Caption = QStringLiteral("%1 - %2 - [%3]").arg(ProductTitle(), book, title);
    } else {
        Caption = ProductTitle();
    }
    Site->SetTitle(Caption);
}

void TMainCtrl::ShowHomePage()
{
    QString className;
    int param = 0;
    bool isAcct = false;
    if (TheBusiSetting)
        TheBusiSetting->GetHomePage(className, param, isAcct);
    className = className.trimmed();
    if (className.isEmpty()) {
        ShowForm(FinanceCenter, 0, false, 0);
        return;
    }
    // The home page can be an account's register, and that account may no longer be in this book.
    // Without its row in TBStdAcct the finance center is shown instead.
    if (isAcct
        && bookValue(QStringLiteral("select ID from TBStdAcct where ID=%1").arg(param), QStringLiteral("ID")).isEmpty()) {
        ShowForm(FinanceCenter, 0, false, -1);
        return;
    }
    ShowForm(className, param, false, -1);
}

void TMainCtrl::ResetSideBar()
{
    if (!SideBar)
        return;
    // Clearing drops the pages' entries along with the headers, so this has to run before pages
    // are restored or shown. The number given with each header is the index by which HasIndex and
    // RemoveIndex address it later.
    SideBar->Clear();
    SideBar->AddHeader(FinanceCenter, QStringLiteral("财务首页"), 1);
    SideBar->AddHeader(QStringLiteral("TDiagnoseFm"), QStringLiteral("财务诊断"), 9);
    SideBar->AddHeader(QStringLiteral("TInvestingCenterFm"), QStringLiteral("投资中心"), 3);
    SideBar->AddHeader(QStringLiteral("TPlanningCenterFm"), QStringLiteral("理财筹划"), 5);
    SideBar->AddHeader(QStringLiteral("TReportsCenterFm"), QStringLiteral("统计分析"), 6);
    SideBar->AddHeader(QStringLiteral("TOnLineCenterFm"), QStringLiteral("联网数据"), 7);
}

bool TMainCtrl::HideInvestingCenter()
{
    // The investing center itself has index 3 and the pages below it have group 3, so either one
    // counts.
    const auto investing = [](const QString &Name) {
        int index = -1;
        int group = -1;
        pagetable::LookupPage(Name, index, group);
        return index == 3 || group == 3;
    };
    // The page of the group on screen may hold an edit not yet posted: it is asked first, and the
    // group stays when it keeps the screen.
    if (CurrentPage && investing(m_currentName)) {
        if (!CurrentPage->FixedPage && !CurrentPage->GetCanClose())
            return false;
        ShowForm(FinanceCenter, 0, false, 0);
        // ShowForm may have been refused, by Busy or by the page's own answer to being left.
        // m_currentName then still names an investing page, and closing the group would take it
        // off the screen.
        if (CurrentPage && investing(m_currentName))
            return false;
    }
    PageCache->CloseGroup(3);
    if (SideBar)
        SideBar->RemoveIndex(3);
    UpdateCaption(QString());
    return true;
}

void TMainCtrl::ShowInvestingItem()
{
    if (!SideBar)
        return;
    // Tested first, so that a repeated call does not add the header twice.
    if (!SideBar->HasIndex(3))
        SideBar->AddHeader(QStringLiteral("TInvestingCenterFm"), QStringLiteral("投资中心"), 3, 1);
    if (CurrentPage)
        SideBar->SelectEntry(m_currentName, CurrentPage->PageId);
}

void TMainCtrl::ShowDiagnoseItem()
{
    if (!SideBar)
        return;
    if (!SideBar->HasIndex(9))
        SideBar->AddHeader(QStringLiteral("TDiagnoseFm"), QStringLiteral("理财诊断"), 9, 1);
    if (CurrentPage)
        SideBar->SelectEntry(m_currentName, CurrentPage->PageId);
}

void TMainCtrl::CloseAccountRegister(int AcctId, int AcctKind)
{
    const QString name = pagetable::GetRegisterFormName(AcctKind);
    // A kind without a register has an empty name and is not looked up. IndexOf also moves the
    // entry it finds to the most recently used end; hit is the index after that move.
    const int hit = name.isEmpty() ? -1 : PageCache->IndexOf(name, AcctId, false);
    if (hit < 0)
        return;
    // Fetched before ClosePage removes the entry that leads to the page. The guarded pointer
    // becomes null if the page is destroyed on the way, so it is not deleted twice.
    QPointer<TChildForm> page = PageCache->GetPage(hit);
    ClosePage(PageCache->GetIndex(hit), AcctId, false);
    if (page && !page->ResidentPage)
        freePage(page);
}

void TMainCtrl::RenameAccountRegister(int AcctId, int AcctKind, const QString &NewName)
{
    const QString name = pagetable::GetRegisterFormName(AcctKind);
    const int hit = name.isEmpty() ? -1 : PageCache->IndexOf(name, AcctId, false);
    if (hit < 0)
        return;
    if (SideBar)
        SideBar->SetEntryCaption(PageCache->GetIndex(hit), AcctId, QStringLiteral("  ") + NewName);
    // Only the register on screen has its name in the window title.
    if (PageCache->GetPage(hit) && PageCache->GetPage(hit) == CurrentPage)
        UpdateCaption(NewName);
}

void TMainCtrl::SideBarChange(const QString &ClassName, int Id, bool &Refused)
{
    // Any false from ShowForm, including the one given while Busy, reaches the side bar as a
    // refusal.
    Refused = !ShowForm(ClassName, Id, false, -1);
}

// ------------------------------------------------------------------------------------------------
// History

bool TMainCtrl::GoBack()
{
    const bool done = History->Back();
    // The history shows its pages silently, and ShowForm leaves the print state alone then, so it
    // is brought up to date here.
    UpdateCanPrint();
    return done;
}

bool TMainCtrl::GoForward()
{
    const bool done = History->Forward();
    UpdateCanPrint();
    return done;
}

void TMainCtrl::GoToHistory(int Position)
{
    History->GoTo(Position);
    UpdateCanPrint();
}

void TMainCtrl::GetBackList(QStringList &Titles, QList<int> &Positions)
{
    Titles.clear();
    Positions.clear();
    // Nearest page first, ten at most. Items for which the cache has no page are skipped, so the
    // positions can have gaps: from Position 5 with the page of item 3 gone they are 4, 2, 1, 0.
    // Titles and Positions stay parallel, and a position is what GoToHistory takes.
    for (int pos = History->Position - 1; pos >= 0 && Titles.size() < 10; --pos) {
        TChildForm *page = PageCache->GetPage(PageCache->IndexOf(History->GetName(pos), History->GetId(pos), false));
        if (!page)
            continue;
        Titles << page->GetTitle();
        Positions << pos;
    }
    UpdateCanPrint();
}

void TMainCtrl::GetForwardList(QStringList &Titles, QList<int> &Positions)
{
    Titles.clear();
    Positions.clear();
    // The same walk as in GetBackList, towards the end of the list.
    for (int pos = History->Position + 1; pos < History->Count() && Titles.size() < 10; ++pos) {
        TChildForm *page = PageCache->GetPage(PageCache->IndexOf(History->GetName(pos), History->GetId(pos), false));
        if (!page)
            continue;
        Titles << page->GetTitle();
        Positions << pos;
    }
    UpdateCanPrint();
}

// ------------------------------------------------------------------------------------------------
// Book

bool TMainCtrl::IsBookOpenElsewhere(const QString &FileName) const { return TBook::IsBookOpenElsewhere(FileName); }

// Checks come first, then the open book is closed, and only then is the new one opened. A refusal
// before CloseBook therefore leaves the old book and its pages alone, while a failure after it
// leaves the old book closed. Asking for the book that is already open is a success.
bool TMainCtrl::OpenBook(const QString &FileName, bool NoCheck)
{
    // 1.
    if (FileName.isEmpty() || Upgrading)
        return false;
    const QString file = ExpandLongPath(FileName);
    // 2.
    if (m_book->IsOpen() && m_book->FileName.compare(file, Qt::CaseInsensitive) == 0)
        return true;
    // 3.
    if (CurrentPage && !CurrentPage->GetCanClose())
        return false;
    // 4.
    Site->LockWindow(QString());
    bool result = false;
    bool stopped = false; // the conversion of an old book stopped: the next open is still the first
    {
        WaitCursor wait;
        // 5.
        int status = 0;
        QString digest;
        // Asked even with NoCheck. During the first open the message is left out, but status is -1
        // all the same and the book is not opened.
        if (IsBookOpenElsewhere(file)) {
            if (!FirstOpenQuiet)
                ShowErrorBox(QStringLiteral("账簿 %1 已经被其它的已运行的%2所打开！").arg(QFileInfo(file).fileName(), ProductTitle()),
                             QStringLiteral("E_00003"));
            status = -1;
        } else if (!NoCheck) {
            // With NoCheck this is skipped and status keeps 0, one of the values that let the
            // opening go on.
            status = m_book->CanOpenBook(file, digest);
        }
        // 6.
        const bool convertible = Hooks().ExportForUpgrade && Hooks().ImportForUpgrade;
        // The file is opened for this test only if status would let it through and a conversion
        // hook is absent.
        if ((status == 0 || status == 1 || status == -3 || status == -6 || status == -7) && !convertible
            && isOldFormatBook(file)) {
            // A book of the old format cannot be converted in this build: it is left as it is, and so
            // is the book that is open.
            ShowErrorBox(QStringLiteral("账簿升级失败！"), QStringLiteral("E_00002"));
            stopped = true;
            status = BookCheck::OldFormat;
        }
        if (status == 0 || status == 1 || status == -3 || status == -6 || status == -7) {
            // False means that the current page would not close; the old book is then still open
            // and the result stays false.
            if (CloseBook()) {
                Site->LockWindow(QStringLiteral("正在打开账簿..."));
                try {
                    if (m_book->OpenBook(file, digest) == 0) {
                        // Settled before the side bar and the pages are built upon the book.
                        if (!upgradeOldBook()) {
                            stopped = true;
                        } else {
                            // The headers come before the restored pages, since resetting the side
                            // bar would wipe the entries those pages add. The start or home page
                            // comes after them and so ends up on screen.
                            ResetSideBar();
                            if (Settings && Settings->KeepOpenWindows())
                                PageCache->RestoreFromBook(*m_book);
                            Site->AddRecentBook(file);
                            if (!StartPage.isEmpty()) {
                                const QString start = StartPage.trimmed();
                                // Cleared before the page is shown, so it serves one opening only,
                                // even if showing it throws.
                                StartPage.clear();
                                ShowForm(start, 0, false, 0);
                            } else {
                                ShowHomePage();
                            }
                            Site->ApplyNavigation();
                            Site->UnlockWindow();
                            if (SideBar && SideBar->IsVisible())
                                SideBar->Repaint();
                            result = true;
                        }
                    }
                } catch (const std::exception &e) {
                    // The reason in the user's words in place of the engine's text, when there is one.
                    const QString reason = PlacedDatabaseFailureReason(e, m_book->FileName);
                    ShowErrorBox(QStringLiteral("不能打开账簿：%1").arg(reason.isEmpty() ? ExceptionText(e) : reason),
                                 QStringLiteral("E_00001"));
                    result = false;
                }
            }
        } else {
            // Nothing was closed on this path. All marks in the recent list are cleared and the
            // book still open, if there is one, is entered again.
            Site->UncheckRecentBooks();
            if (m_book->IsOpen()) {
                Site->UnlockWindow();
                Site->AddRecentBook(m_book->FileName);
            }
        }
    }
    // 7.
    if (SideBar)
        SideBar->SetLocked(false);
    // Attempts turned away in steps 1 to 3 never get here and leave the first open quiet.
    if (!stopped)
        FirstOpenQuiet = false;
    return result;
}

bool TMainCtrl::CloseBook()
{
    // OpenBook already shows an hourglass; override cursors stack, so the end of this one brings
    // back the other.
    WaitCursor wait;
    Site->LockWindow(QStringLiteral("正在关闭账簿..."));
    // On success the side bar stays locked and the window message stays up. OpenBook unlocks the
    // side bar in its last step; any other caller has to release both itself.
    if (SideBar)
        SideBar->SetLocked(true);
    Site->UncheckRecentBooks();
    if (m_book->IsOpen()) {
        // Writes the list of open pages into the book, so it must come before the book is closed.
        if (!PageCache->SaveToBook(*m_book)) {
            // The current page would not close: the book stays open with its pages.
            if (SideBar)
                SideBar->SetLocked(false);
            Site->UnlockWindow();
            Site->AddRecentBook(m_book->FileName);
            return false;
        }
        m_book->CloseBook();
    }
    // With the book closed, the title falls back to the product name alone.
    UpdateCaption(QString());
    if (SideBar)
        SideBar->Clear();
    return true;
}

// ------------------------------------------------------------------------------------------------
// New items

int TMainCtrl::NewAccount(int Kind, int Param, bool OpenRegister)
{
    const TMainCtrlHooks &hooks = Hooks();
    if (Kind < 1 || Kind > 19 || !hooks.RunAccountWizard)
        return 0;
    const int result = hooks.RunAccountWizard(Kind, Param);
    if (OpenRegister && result > 0) {
        // The wizard knows the kinds 16 to 19, which have no register of their own here: 16 and 17
        // use that of kind 2, 18 that of 5 and 19 that of 3. The tab follows from the mapped kind,
        // so 18 becomes 5 and opens on tab 1.
        int kind = Kind;
        if (Kind == 16 || Kind == 17)
            kind = 2;
        else if (Kind == 18)
            kind = 5;
        else if (Kind == 19)
            kind = 3;
        int tab = 0;
        if (kind == 5 || kind == 6 || kind == 7 || kind == 11 || kind == 12 || kind == 13)
            tab = 1;
        else if (kind == 8 || kind == 10)
            tab = 2;
        // The account exists by now. A register that fails to open must not keep the caller from
        // getting its number.
        try {
            ShowForm(pagetable::GetRegisterFormName(kind), result, false, tab);
        } catch (...) {
        }
    }
    return result;
}

int TMainCtrl::NewAccountOfKinds(quint16 Kinds, bool OpenRegister)
{
    // Bit n stands for kind n; without settings the kinds 1 to 15 count as in use.
    const TAcctTypeSet inUse = Settings ? Settings->UseAcctTypes() : TAcctTypeSet(0xFFFE);
    quint16 offered = Kinds & inUse;
    // None of the kinds asked for is in use, for example 2 and 3 (0x000C) when only kind 1
    // (0x0002) is. After a yes they are added to the settings at once, and stay there even if no
    // account is made afterwards.
    if (offered == 0) {
        if (!AskYesNo(QStringLiteral("新建的账户类型不在您的理财需求中，需要扩充你的理财需求吗？"), QStringLiteral("新建账户")))
            return 0;
        if (Settings)
            Settings->SetUseAcctTypes(inUse | Kinds);
        offered = Kinds;
    }
    // With a single kind there is nothing to choose, and the position of its bit is the kind:
    // 0x0040 gives 6.
    if (std::popcount(offered) == 1)
        return NewAccount(std::countr_zero(offered), 0, OpenRegister);
    const int kind = Hooks().ChooseAccountKind ? Hooks().ChooseAccountKind(offered) : 0;
    if (kind == 0)
        return 0;
    return NewAccount(kind, 0, OpenRegister);
}

quint16 TMainCtrl::NeedsToKinds(quint16 Needs)
{
    if (Needs == 0)
        Needs = 0x7FE; // needs 1 to 10
    quint16 kinds = 0;
    auto add = [&kinds](std::initializer_list<int> members) {
        for (int k : members)
            kinds |= quint16(1u << k);
    };
    // Needs may overlap, as bits are only ever added. Needs 1 and 2 (0x0006) give the kinds 1, 2,
    // 3 and 5 (0x002E). Need 7 adds nothing, and all needs together give the kinds 1 to 15 except
    // 4.
    auto has = [Needs](int need) { return (Needs >> need) & 1; };
    if (has(1))
        add({1});
    if (has(2))
        add({2, 3, 5});
    if (has(3))
        add({8, 9, 10, 12, 14, 15});
    if (has(4))
        add({7, 11});
    if (has(5))
        add({6});
    if (has(6))
        add({13});
    if (has(8))
        add({2, 3});
    if (has(9))
        add({14});
    if (has(10))
        add({15});
    return kinds;
}

int TMainCtrl::NewAccountOfNeeds(quint16 Needs, bool OpenRegister)
{
    return NewAccountOfKinds(NeedsToKinds(Needs), OpenRegister);
}

int TMainCtrl::NewAccountOfGroup(int Group, bool OpenRegister)
{
    quint16 needs = 0;
    // Group 1 covers the needs 1 and 2, the groups 2 to 6 the need of the same number: group 4
    // gives 0x0010. Any other group leaves 0, which NeedsToKinds reads as all needs.
    switch (Group) {
    case 1:
        needs = (1u << 1) | (1u << 2);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        needs = quint16(1u << Group);
        break;
    default:
        break;
    }
    return NewAccountOfNeeds(needs, OpenRegister);
}

int TMainCtrl::NewAccountGroup() { return Hooks().NewAccountGroup ? Hooks().NewAccountGroup() : 0; }

void TMainCtrl::FillAccountList(TLsStrings *List, quint16 Kinds)
{
    if (!List)
        return;
    List->Clear();
    FillAcctStrings(Kinds, 3, List, 3, QString(), -1);
}

void TMainCtrl::GuideAccount(quint16 Kinds)
{
    TLsStrings accounts;
    FillAccountList(&accounts, Kinds);
    // Without a matching account the user is led to create one; otherwise the register of the
    // first one in the list opens.
    if (accounts.Count() == 0) {
        NewAccountOfKinds(Kinds, true);
        return;
    }
    const int id = accounts.Objects(0);
    // The list holds only numbers and names, and the register depends on the kind, so that is read
    // from the book. A missing row gives 0 and nothing is shown.
    const int kind = bookValue(QStringLiteral("select AcctType from TBStdAcct where ID=%1").arg(id), QStringLiteral("AcctType")).toInt();
    if (kind > 0)
        ShowForm(pagetable::GetRegisterFormName(kind), id, false, 0);
}

void TMainCtrl::RegisterDictDialog(const QString &Key, std::function<bool(int &NewId)> Dialog)
{
    // An empty function takes the dialog of that key away again.
    if (Dialog)
        dictDialogs().insert(Key.toLower(), std::move(Dialog));
    else
        dictDialogs().remove(Key.toLower());
}

bool TMainCtrl::NewDictItem(const QString &DictName, int &NewId)
{
    static const QStringList keys = {QStringLiteral("Currency"), QStringLiteral("PracObj"), QStringLiteral("PracType"),
                                     QStringLiteral("Family"),   QStringLiteral("Person"),  QStringLiteral("Institution"),
                                     QStringLiteral("Category"), QStringLiteral("OpenFund"), QStringLiteral("NMarketBond"),
                                     QStringLiteral("Security")};
    if (DictName.isEmpty() || !keys.contains(DictName, Qt::CaseInsensitive))
        return false;
    const auto dialog = dictDialogs().value(DictName.toLower());
    if (!dialog)
        return false;
    // The dialog's own result is not used: NewId alone decides. It has to come in as 0 or less, so
    // that a dialog which leaves it untouched reads as false.
    dialog(NewId);
    return NewId > 0;
}

bool TMainCtrl::AddNewDictItem(const QString &DictName, int &NewId, TLsDropDownList *DropDown)
{
    if (!NewDictItem(DictName, NewId))
        return false;
    // False does not mean that nothing was created: from here on the item exists, but the list
    // does not offer it.
    if (!DropDown || !DicTables)
        return false;
    const QString key = DictName.toLower();
    TDicTable *dic = nullptr;
    if (key == QLatin1String("category")) {
        dic = DicTables->GetCategoryTable();
        // The filter is set on the table that DicTables hands out and is still on after the
        // return.
        dic->Filter.Flag1 = 3;
        dic->Filter.Code2 = QStringLiteral(",0,");
        dic->FilterOn = true;
    } else if (key == QLatin1String("family") || key == QLatin1String("person") || key == QLatin1String("institution")) {
        dic = DicTables->GetPersonTable();
    } else {
        TTransObjectDicTable *objects = DicTables->GetTransObjectTable();
        if (key == QLatin1String("currency"))
            dic = objects->Currencies.get();
        else if (key == QLatin1String("pracobj"))
            dic = objects->PracObjs.get();
        else if (key == QLatin1String("practype"))
            dic = objects->PracTypes.get();
        else if (key == QLatin1String("openfund"))
            dic = objects->Funds.get();
        else if (key == QLatin1String("nmarketbond"))
            dic = objects->Bonds.get();
        else if (key == QLatin1String("security"))
            dic = objects->Securities.get();
    }
    if (!dic)
        return false;
    FillDropDownFromDic(dic, DropDown);
    // The new item may be missing from the refilled list, for instance when the filter leaves it
    // out; the caller can select NewId only on true.
    return DropDown->Items()->IndexOfObject(NewId) >= 0;
}

bool TMainCtrl::AddNewCategory(const QString &DictName, int &NewId, TLsTreeCloumDropDownList *TreeDropDown)
{
    (void)DictName;
    // The category editor is opened without telling the current page when it closes.
    const auto dialog = dictDialogs().value(QStringLiteral("category"));
    if (!dialog || !TreeDropDown || !DicTables)
        return false;
    dialog(NewId);
    if (NewId <= 0)
        return false;
    TDicTable *dic = DicTables->GetCategoryTable();
    dic->Filter.Flag1 = 3;
    dic->Filter.Code2 = QStringLiteral(",0,");
    dic->FilterOn = true;
    FillTreeDropDownFromDic(dic, TreeDropDown);
    // As in AddNewDictItem, true means that the new category can be selected in the list.
    return TreeDropDown->Items()->IndexOfObject(NewId) >= 0;
}

int TMainCtrl::AddNewAccountOfGroup(TLsDropDownList *DropDown, int Group, bool OpenRegister)
{
    const int id = NewAccountOfGroup(Group, OpenRegister);
    if (!DropDown || !DicTables)
        return -1;
    FillDropDownFromDic(DicTables->GetAcctTable(), DropDown);
    // The number comes back only if the list offers it. An account made without a list to fill
    // gives -1 although it exists.
    return DropDown->Items()->IndexOfObject(id) >= 0 ? id : -1;
}

int TMainCtrl::AddNewAccountOfNeeds(TLsDropDownList *DropDown, quint16 Needs, bool OpenRegister)
{
    const int id = NewAccountOfNeeds(Needs, OpenRegister);
    if (!DropDown || !DicTables)
        return -1;
    FillDropDownFromDic(DicTables->GetAcctTable(), DropDown);
    return DropDown->Items()->IndexOfObject(id) >= 0 ? id : -1;
}

int TMainCtrl::AddNewAccountOfKind(TLsDropDownList *DropDown, int Kind, int Param, bool OpenRegister)
{
    const int id = NewAccount(Kind, Param, OpenRegister);
    if (DropDown && DicTables)
        FillDropDownFromDic(DicTables->GetAcctTable(), DropDown);
    // Unlike the two methods above, this returns the number whether or not the list contains it.
    return id;
}

// ------------------------------------------------------------------------------------------------
// Other

void TMainCtrl::ShowHelp(const QString &Topic)
{
    if (Hooks().ShowHelp)
        Hooks().ShowHelp(Topic);
}

namespace {

// The colour scheme loads the theme; without a scheme only the built-in theme loads.
bool loadBuiltInTheme(const QString &ThemeName)
{
    if (ColorScheme)
        return ColorScheme->LoadTheme(ThemeName);
    return ThemeName.trimmed().isEmpty();
}

void applyHolderPictures()
{
    if (ThemeUIFm)
        ThemeUIFm->ApplyTheme();
}

bool schemeIsDefault() { return CurrentScheme().IsDefault; }

} // namespace

void TMainCtrl::SetTheme(const QString &ThemeName)
{
    // A copy, so the defaults filled in below serve this call only and are not registered for
    // others.
    TMainCtrlHooks hooks = Hooks();
    if (!hooks.LoadTheme)
        hooks.LoadTheme = loadBuiltInTheme;
    if (!hooks.ApplyThemeBitmaps)
        hooks.ApplyThemeBitmaps = applyHolderPictures;
    if (!hooks.IsDefaultScheme)
        hooks.IsDefaultScheme = schemeIsDefault;
    // Changes to empty when the pictures fail, so the menu and the settings get the theme really
    // in use. A theme that does not load ends the method before anything is marked or saved.
    QString name = ThemeName;
    // 1.
    if (!hooks.LoadTheme(name))
        return;
    // 2.
    try {
        hooks.ApplyThemeBitmaps();
    } catch (const std::exception &e) {
        ShowMsgBox(ExceptionText(e) + QStringLiteral("\r将使用Larkspend默认主题！"));
        name.clear();
        // Back to the built-in theme. A second failure of the pictures is swallowed, so the steps
        // below still run and the window and pages match the loaded colours.
        hooks.LoadTheme(name);
        try {
            hooks.ApplyThemeBitmaps();
        } catch (const std::exception &) {
        }
    }
    // 3. and 4.
    const bool isDefault = hooks.IsDefaultScheme();
    Site->MarkThemeMenu(name, isDefault);
    Site->ApplyOwnTheme();
    // 5.
    for (int i = 0; i < PageCache->Count(); ++i) {
        // Reaches the cached pages only; those made later get the theme in makePage.
        if (TChildForm *page = PageCache->GetPage(i))
            page->ApplyTheme();
    }
    // 6.
    Site->RepaintWorkPanel();
    // 7.
    if (Settings)
        Settings->SetThemeName(name);
}

// ------------------------------------------------------------------------------------------------
// The conversion of a book of the old format

bool TMainCtrl::upgradeOldBook()
{
    QStringList names;
    // A book without this table needs no conversion and counts as done.
    if (!TableExists(m_book->Connection, QStringLiteral("TBBeta"), &names))
        return true;
    const TMainCtrlHooks &hooks = Hooks();
    const QString file = m_book->FileName;
    const QString failed = QStringLiteral("账簿升级失败！");
    // OpenBook turns most such books away before closing anything. One gets this far when its
    // earlier read-only test failed and so answered no.
    if (!hooks.ExportForUpgrade || !hooks.ImportForUpgrade) {
        // No conversion in this build: the book is not opened, nothing changes.
        m_book->CloseBook();
        ShowErrorBox(failed, QStringLiteral("E_00002"));
        return false;
    }
    return upgradeWithConversion(file);
}
