/*
 * Runs the side bar of the main window in two styles: a page list, or a strip of picture tabs
 * beside an HTML view. ApplyStyle switches between them, and ShowNavPage then either loads a page
 * file or has the account page generated. That page is built in two steps: buildAccountPage
 * fetches its data, and showAccountPage renders the saved data again with the groups toggled in
 * m_toggled. Clicks in the view go through one handler that takes group presses itself and routes
 * the rest. Menu choices write the settings and emit StyleChosen, leaving it to the receiver to
 * apply them.
 */
#include "SideBarPanel.h"

#include "ChildFormUnt.h"
#include "ColorUnit.h"
#include "GeneratedPages.h"
#include "HTMLNavigate.h"
#include "HtmlViewer.h"
#include "LinkRoute.h"
#include "LsShapeButton.h"
#include "MainCtrl.h"
#include "NavAccountPage.h"
#include "OpenOutside.h"
#include "ThemeUI.h"
#include "ViewBarList.h"

#include "BusinessUT.h"
#include "SettingUT.h"
#include "UserMessages.h"
#include "WindowMessages.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QBoxLayout>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QToolButton>

#include <memory>
#include <utility>

namespace {

const QString SideBarPanelMakerSite = QStringLiteral("https://www.tovrin.com.cn");

struct TabInfo
{
    const char *name;
    const char *caption;
    const char *page; // empty: the generated account page
};
// The order is the tab number used for m_tabs, m_tab and the picture arrays in ApplyTheme, so a
// tab that moves here must move there too. The first entry has no page file because ShowNavPage
// builds tab 0 instead of loading it.
const TabInfo Tabs[TNavSideBar::TabCount] = {
    {"sBtnAcct", "账户", ""},
    {"sBtnPlan", "规划", "Plan.htm"},
    {"sBtnReport", "报表", "Report.htm"},
    {"sBtnInfo", "资讯", "Info.htm"},
    {"sBtnTools", "工具", "Tools.htm"},
};

// True when at least one of the account kinds 8, 9, 10 and 12 is enabled; bit n of the set stands
// for kind n. Without settings the default 0xFFFE has bits 1 to 15 set, so the answer is true.
bool investKindsInUse()
{
    const TAcctTypeSet enabled = Settings ? Settings->UseAcctTypes() : TAcctTypeSet(0xFFFE);
    for (int kind : {8, 9, 10, 12})
        if ((enabled >> kind) & 1u)
            return true;
    return false;
}

// A tab picture standing upright with its caption written down it: the built-in pictures are drawn
// lying, and no picture carries the caption.
QPixmap tabPicture(const QPixmap &Source, const QString &Caption, bool Selected)
{
    QPixmap picture = Source;
    // Without a theme picture a plain 24 by 72 block stands in, so that the tab still has a size
    // and a caption.
    if (picture.isNull()) {
        picture = QPixmap(24, 72);
        picture.fill(Selected ? QColor(0x1D, 0x8F, 0x0A) : QColor(0xE8, 0xEE, 0xE4));
    }
    if (picture.width() > picture.height())
        picture = picture.transformed(QTransform().rotate(-90));
    QPainter p(&picture);
    QFont font = p.font();
    // The text size follows the width but stays within 10 to 13 pixels. For a picture 24 wide, 14
    // is cut to 13 and a line takes 16; a caption of two characters needs 32, so in a height of 72
    // it starts at (72 - 32) / 2 = 20 and the second character at 36.
    font.setPixelSize(std::max(10, std::min(13, picture.width() - 10)));
    p.setFont(font);
    p.setPen(Selected ? Qt::white : QColor(0x33, 0x33, 0x33));
    const int line = font.pixelSize() + 3;
    int top = (picture.height() - line * int(Caption.size())) / 2;
    for (const QChar c : Caption) {
        p.drawText(QRect(0, top, picture.width(), line), Qt::AlignCenter, QString(c));
        top += line;
    }
    return picture;
}

// The look of the program's page style (larkspend.css) where the light view keeps its own: the
// body's padding, the headings' sizes (it gives them fixed larger ones) and the lists' indent (it
// ignores their padding).
void fitPageStyle(QTextDocument *Document)
{
    // One change for the view: each change alone would have it lay the page out again.
    QTextCursor edit(Document);
    edit.beginEditBlock();
    Document->setDocumentMargin(6);
    Document->setIndentWidth(16);
    static const int headingPixels[] = {14, 13};
    QTextCursor cursor(Document);
    for (QTextBlock block = Document->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level < 1)
            continue;
        // The relative size adjustment is set to 0 as well, since otherwise the heading's larger
        // step would compete with the pixel size. Levels 1 and 2 become 14 and 13 pixels, deeper
        // ones 12.
        QTextCharFormat size;
        size.setProperty(QTextFormat::FontSizeAdjustment, 0);
        size.setProperty(QTextFormat::FontPixelSize, level <= 2 ? headingPixels[level - 1] : 12);
        cursor.setPosition(block.position());
        // A block's length counts its closing separator, so a heading of 5 characters has length 6
        // and the selection ends after the fifth.
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(size);
    }
    edit.endEditBlock();
}

// The table of the account list: the one that holds the journal's link.
QTextTable *accountList(QTextDocument *Document)
{
    for (QTextBlock block = Document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorHref() == QLatin1String("$Acct,0"))
                return QTextCursor(block).currentTable();
    return nullptr;
}

// The account list, put where the page had a frame for it, keeps the frame's room: a shorter list
// leaves the rest of that height empty below it, as the frame did. Its rows are as high as its
// cells ask (the light view takes no cell height), with room above and below each line. The list is
// measured in a copy laid out at Width, since the view may not have laid the page out yet.
void fitAccountList(QTextDocument *Document, int FrameHeight, int Width)
{
    QTextTable *list = accountList(Document);
    if (!list)
        return;
    QTextCursor edit(Document);
    edit.beginEditBlock();
    for (int row = 0; row < list->rows(); ++row)
        for (int column = 0; column < list->columns(); ++column) {
            QTextTableCell cell = list->cellAt(row, column);
            QTextTableCellFormat format = cell.format().toTableCellFormat();
            format.setTopPadding(2);
            format.setBottomPadding(2);
            cell.setFormat(format);
        }
    if (FrameHeight > 0) {
        // The copy is made after the padding is set, so the measured height includes it. Laying
        // out the copy leaves the width of the shown document alone.
        const std::unique_ptr<QTextDocument> copy(Document->clone());
        copy->setTextWidth(Width);
        copy->size(); // laid out
        QTextTable *measured = accountList(copy.get());
        const qreal height = measured ? copy->documentLayout()->frameBoundingRect(measured).height() : 0;
        // A list 120 high in a frame of 200 gets 80 more bottom margin. A list that fills or
        // exceeds the frame is left as it is, and so is one that could not be measured.
        if (height > 0 && height < FrameHeight) {
            QTextTableFormat format = list->format();
            format.setBottomMargin(format.bottomMargin() + FrameHeight - height);
            list->setFormat(format);
        }
    }
    edit.endEditBlock();
}

} // namespace

// Rebuilds the panel's layout around the given controls, which must exist already and have a box
// layout on NavPanel. Tabs, menu and grip are made here, but no page is loaded and no style is
// applied; ApplyStyle does that later.
TNavSideBar::TNavSideBar(const TNavSideBarParts &Parts, TMainCtrl *Ctrl, QObject *Parent)
    : QObject(Parent), m_parts(Parts), m_ctrl(Ctrl), m_links(new THTMLNavigate)
{
    // The tab strip stands beside the body, below the title.
    auto *navLayout = qobject_cast<QBoxLayout *>(m_parts.NavPanel->layout());
    auto *bodyRow = new QWidget(m_parts.NavPanel);
    bodyRow->setObjectName(QStringLiteral("NavBody"));
    auto *row = new QHBoxLayout(bodyRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Taking the widgets out of the old layout does not delete them; the new row adopts them. The
    // stretch of 1 gives the body the width the tab strip leaves.
    navLayout->removeWidget(m_parts.TabStrip);
    navLayout->removeWidget(m_parts.Body);
    row->addWidget(m_parts.TabStrip);
    row->addWidget(m_parts.Body, 1);
    navLayout->insertWidget(navLayout->indexOf(m_parts.Title) + 1, bodyRow, 1);
    m_parts.TabStrip->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_parts.TabStrip, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &At) { m_parts.Menu->popup(m_parts.TabStrip->mapToGlobal(At)); });
    buildTabs();
    buildMenu();

    // The edge the user drags.
    m_parts.NavPanel->setMinimumWidth(0);
    m_parts.NavPanel->setMaximumWidth(FullWidth);
    // A fixed width sets both limits at once, and NavWidth later reads the upper one back.
    m_parts.NavPanel->setFixedWidth(FullWidth);
    m_grip = new QWidget(m_parts.NavPanel);
    m_grip->setObjectName(QStringLiteral("NavGrip"));
    m_grip->setCursor(Qt::SizeHorCursor);
    m_grip->installEventFilter(this);
    // The panel is watched for resizes, because the grip is in no layout and has to be moved by
    // hand.
    m_parts.NavPanel->installEventFilter(this);
    placeGrip();

    // The title opens the maker's home page.
    m_parts.Title->installEventFilter(this);
    m_parts.ImageTitle->installEventFilter(this);
    m_parts.Title->setCursor(Qt::PointingHandCursor);

    connect(m_parts.ShapeL, &QToolButton::clicked, this, [this] { SetNavVisible(true); });
    connect(m_parts.ShapeR, &QToolButton::clicked, this, [this] { SetNavVisible(true); });
    // isHidden tells the panel's own state even while the main window is not shown yet; isVisible
    // would be false then.
    m_visible = !m_parts.NavPanel->isHidden();
    UpdateRestoreButtons();

    // The style's controls without loading anything yet: the book is not open.
    const bool tabs = tabStyle();
    m_parts.List->setVisible(!tabs);
    m_parts.TabStrip->setVisible(tabs);
}

TNavSideBar::~TNavSideBar()
{
    // Not a QObject child of this object, so it is deleted by hand.
    delete m_links;
    // The generated pages do not outlive the window.
    const QString out = navpage::OutputFolder();
    if (!out.isEmpty()) {
        QFile::remove(out + QStringLiteral("/AccountMain.htm"));
        QFile::remove(out + QStringLiteral("/Account1.htm"));
    }
}

QString TNavSideBar::NavFolder()
{
    return Settings ? Settings->GetHtmlPath() + QStringLiteral("NavPanel") : QString();
}

TtvHTMLViewer *TNavSideBar::Web() const { return m_web.data(); }

QString TNavSideBar::CurrentPage() const { return m_web ? m_web->CurrentFile() : QString(); }

// Returns a reference to one shared function, so an assignment to it replaces the target for the
// whole program. The link handler reads it at the time of the click, so a replacement also works
// for a view that exists already; an empty function makes such links do nothing.
std::function<void(const QUrl &)> &TNavSideBar::OpenOutsideHook()
{
    static std::function<void(const QUrl &)> open = [](const QUrl &Url) { OpenInBrowser(Url); };
    return open;
}

// Style 1 is the tab style. Any other value, and missing settings, count as classic.
bool TNavSideBar::tabStyle() const { return Settings && Settings->NavBarStyle() == 1; }

// ------------------------------------------------------------------------------------------------
// Tabs

void TNavSideBar::buildTabs()
{
    for (int i = 0; i < TabCount; ++i) {
        auto *tab = new TLsShapeButton(m_parts.TabStrip);
        tab->setObjectName(QString::fromLatin1(Tabs[i].name));
        tab->Tag = i;
        tab->setToolTip(QString::fromUtf8(Tabs[i].caption));
        // This policy hands a right click on to the parent, so the strip's own handler opens the
        // menu over the tabs too.
        tab->setContextMenuPolicy(Qt::NoContextMenu);
        connect(tab, &QAbstractButton::clicked, this, [this, i] { ShowNavPage(i); });
        m_tabs[i] = tab;
    }
    ApplyTheme();
}

// Needs m_tabs filled, which is why buildTabs calls it last. It works in two passes, because the
// strip's width depends on the widest picture and must be known before the tabs are placed.
void TNavSideBar::ApplyTheme()
{
    const TViewBarPictures vb = ThemeUIFm ? ThemeUIFm->ThemeVB : TThemeUIFm::BuiltInViewBar();
    const QPixmap normal[TabCount] = {vb.AcctNormal, vb.PlanNormal, vb.ReportNormal, vb.InfoNormal, vb.ToolNormal};
    const QPixmap hot[TabCount] = {vb.AcctHot, vb.PlanHot, vb.ReportHot, vb.InfoHot, vb.ToolHot};
    const TMainFormTheme &theme = CurrentScheme().MainForm;
    int stripWidth = 0;
    QPixmap normals[TabCount], hots[TabCount];
    for (int i = 0; i < TabCount; ++i) {
        const QString caption = QString::fromUtf8(Tabs[i].caption);
        normals[i] = tabPicture(normal[i], caption, false);
        hots[i] = tabPicture(hot[i], caption, true);
        stripWidth = std::max(stripWidth, normals[i].width());
    }
    stripWidth += tabStyle() ? theme.ViewBarTabBorderWidth : 0;
    m_parts.TabStrip->setFixedWidth(stripWidth);
    int top = 4;
    for (int i = 0; i < TabCount; ++i) {
        TLsShapeButton *tab = m_tabs[i];
        tab->NormalPicture = normals[i];
        tab->SetHotPicture(hots[i]);
        tab->SetDownPicture(hots[i]);
        tab->SetBitmap(normals[i]);
        tab->SavedPicture = normals[i];
        // Tabs are aligned to the strip's right edge, over the border that applyBorders draws
        // there. With pictures 24 wide and a border of 1, the strip is 25 wide and a tab starts at
        // 1.
        tab->setGeometry(stripWidth - normals[i].width(), top, normals[i].width(), normals[i].height());
        // The next tab starts before this one ends. With a height of 72 and an overlap of 10, the
        // tops are 4, 66 and 128.
        top += normals[i].height() - theme.ViewBarTabOverlap;
        tab->Down = false;
    }
    applyBorders();
    // The tab that was down is selected again.
    for (int i = TabCount - 1; i >= 0; --i)
        m_tabs[i]->raise();
    TLsShapeButton *chosen = m_tabs[m_tab];
    chosen->raise();
    chosen->Down = true;
    chosen->SetBitmap(chosen->DownPicture());
}

// Numbers outside 0 to 4 are ignored. The tab is selected even if buildAccountPage gave up, so a
// later RefreshNavBar sees tab 0 and can build the page then.
void TNavSideBar::ShowNavPage(int Tab)
{
    if (Tab < 0 || Tab >= TabCount)
        return;
    // 1.
    if (Tab == 0)
        buildAccountPage();
    else
        navigate(NavFolder() + QLatin1Char('/') + QString::fromLatin1(Tabs[Tab].page));
    // 2. and 3.
    for (int i = TabCount - 1; i >= 0; --i) {
        TLsShapeButton *tab = m_tabs[i];
        tab->raise();
        if (tab->Down) {
            tab->SetBitmap(tab->NormalPicture);
            tab->Down = false;
        }
    }
    m_tab = Tab;
    TLsShapeButton *chosen = m_tabs[Tab];
    chosen->raise();
    chosen->Down = true;
    chosen->SetBitmap(chosen->DownPicture());
}

void TNavSideBar::RefreshNavBar()
{
    if (tabStyle() && m_tab == 0)
        buildAccountPage();
}

// ------------------------------------------------------------------------------------------------
// The page view

TtvHTMLViewer *TNavSideBar::ensureWeb()
{
    if (m_web)
        return m_web;
    m_web = new TtvHTMLViewer(m_parts.Body);
    m_web->setObjectName(QStringLiteral("Web"));
    // A page longer than the side bar (the account page with a long group open) gets a scroll bar,
    // so that its lower links are in reach; the pages fit the side bar's width.
    m_web->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_web->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_web->HtmlFilter = navpage::TypedStyleLinks;
    m_web->RouteLinks(
        TLinkRoutes({Settings ? Settings->GetHtmlPath() : QString(), genpages::Folder()}),
        [this](const QString &Command) { m_links->ExecuteLink(Command); },
        [](const QUrl &Url) {
            if (OpenOutsideHook())
                OpenOutsideHook()(Url);
        });
    // A press on a group of the account page opens or closes it; every other link is routed.
    auto routed = m_web->OnHotSpotClick;
    m_web->OnHotSpotClick = [this, routed](const QString &Target, bool &Handled) {
        const int group = navpage::ShowGroupOf(Target);
        // A result of 0 or more is a group number; a negative one means the link is no group
        // press.
        if (group >= 0) {
            Handled = true;
            ShowGroup(group);
            return;
        }
        routed(Target, Handled);
    };
    // A page file shown, by a tab or a link.
    connect(m_web, &QTextBrowser::sourceChanged, this, [this] { fitPageStyle(m_web->document()); });
    m_web->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_web, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &At) { m_parts.Menu->popup(m_web->viewport()->mapToGlobal(At)); });
    m_parts.Body->layout()->addWidget(m_web);
    // ShowNavPage can create the view while the classic list is in use; it then stays hidden until
    // ApplyStyle shows it.
    m_web->setVisible(tabStyle());
    return m_web;
}

void TNavSideBar::navigate(const QString &File)
{
    // The view tells of every file it shows, the same one again too: its style is fitted then.
    ensureWeb()->LoadFromFile(File);
}

// Fetches the account data and keeps it for showAccountPage. On each early return the page built
// before stays in place, both in m_accountPage and in the view.
void TNavSideBar::buildAccountPage()
{
    // 1. Nothing while a template is missing or the side bar is hidden.
    const QString folder = NavFolder();
    // An empty folder also means there are no settings, so this test is what lets AcctOrderWay be
    // called below without another check.
    if (folder.isEmpty() || !QFileInfo::exists(folder + QStringLiteral("/AccountList.htm"))
        || !QFileInfo::exists(folder + QStringLiteral("/Account.htm")))
        return;
    if (!m_visible || m_parts.NavPanel->isHidden())
        return;
    // 2. to 7.
    const int order = Settings->AcctOrderWay();
    navpage::TNavAccountPage page = navpage::BuildPage(folder, tabStyle() && !investKindsInUse(), order);
    if (page.MainFile.isEmpty())
        return;
    // The groups the user opened or closed stay so while the order is the same.
    if (order != m_accountOrder)
        m_toggled.clear();
    m_accountOrder = order;
    m_accountPage = std::move(page);
    // 8.
    showAccountPage();
}

// Renders m_accountPage without building it again, so that opening a group costs no new BuildPage.
// The rows go into the list template first, and the finished list then goes into the main page.
void TNavSideBar::showAccountPage()
{
    const QString list = navpage::ReplacePlaceholder(
        m_accountPage.List, QStringLiteral("$FinanceAcctList"),
        navpage::AccountRows(m_accountPage.Accounts, m_accountOrder, m_toggled));
    TtvHTMLViewer *web = ensureWeb();
    // The same page again keeps its place.
    const bool same = web->CurrentFile() == QFileInfo(m_accountPage.MainFile).absoluteFilePath();
    const int scrolled = web->verticalScrollBar()->value();
    web->LoadFromString(navpage::LightPage(m_accountPage.Main, list), NavFolder(), m_accountPage.MainFile);
    fitPageStyle(web->document());
    // The viewport may have no width before its first layout; the full side bar width of 195 is
    // used for measuring then.
    fitAccountList(web->document(), navpage::ListFrameHeight(m_accountPage.Main),
                   web->viewport()->width() > 0 ? web->viewport()->width() : FullWidth);
    // Set after the style and list height are fitted, because the scroll bar cuts the value to the
    // range of the page as it is at that moment. Coming from another page, the old position has no
    // meaning and is dropped.
    if (same)
        web->verticalScrollBar()->setValue(scrolled);
}

// Does nothing unless the account page is the one shown. The set records differences from the
// starting state, so a second press removes the entry and the group is back as it began.
void TNavSideBar::ShowGroup(int Group)
{
    if (m_accountPage.MainFile.isEmpty() || CurrentPage() != QFileInfo(m_accountPage.MainFile).absoluteFilePath())
        return;
    if (m_toggled.contains(Group))
        m_toggled.remove(Group);
    else
        m_toggled.insert(Group);
    showAccountPage();
}

// ------------------------------------------------------------------------------------------------
// Style

void TNavSideBar::applyBorders()
{
    if (!tabStyle()) {
        m_parts.Body->setStyleSheet(QStringLiteral("#RzPanel3 { border: 1px solid #808080; }"));
        m_parts.TabStrip->setStyleSheet(QString());
        return;
    }
    // The body's border leaves its left side to the tab strip's.
    const TMainFormTheme &theme = CurrentScheme().MainForm;
    const QString colour = ToQColor(theme.ViewBarTabBorderColor).name();
    const int w = theme.ViewBarTabBorderWidth;
    // One arg(w) fills all three places marked %2. A width of 1 gives 1px at the top, right and
    // bottom and 0px on the left.
    m_parts.Body->setStyleSheet(
        QStringLiteral("#RzPanel3 { border-style: solid; border-color: %1; border-width: %2px %2px %2px 0px; }")
            .arg(colour)
            .arg(w));
    m_parts.TabStrip->setStyleSheet(
        QStringLiteral("#PnlNavLeft { border-style: solid; border-color: %1; border-width: 0px %2px 0px 0px; }")
            .arg(colour)
            .arg(w));
}

// Switches the whole side bar to the style in the settings and may be called again at any time
// after construction. Entering the tab style returns to the accounts tab, whichever tab was chosen
// before; leaving it hides the view but keeps it for the next switch.
void TNavSideBar::ApplyStyle()
{
    const bool tabs = tabStyle();
    // 1.
    miCloseWindow->setVisible(!tabs);
    miCloseAll->setVisible(!tabs);
    if (tabs) {
        // 3.
        applyBorders();
        // 5.
        m_parts.List->setVisible(false);
        m_parts.TabStrip->setVisible(true);
        // Comes before ShowNavPage, which needs the tabs' normal and down pictures in place.
        ApplyTheme();
        ShowNavPage(0);
        if (m_web)
            m_web->setVisible(true);
    } else {
        // 4.
        if (m_ctrl) {
            if (investKindsInUse())
                m_ctrl->ShowInvestingItem();
            else
                m_ctrl->HideInvestingCenter();
        }
        applyBorders();
        if (m_web)
            m_web->setVisible(false);
        // 5.
        m_parts.TabStrip->setVisible(false);
        m_parts.List->setVisible(true);
    }
    // 7.
    MarkBookChanged();
}

// ------------------------------------------------------------------------------------------------
// Visibility, edge and width

void TNavSideBar::SetNavVisible(bool Visible)
{
    m_visible = Visible;
    m_parts.NavPanel->setVisible(Visible);
    if (Visible)
        win::PostMessageToWindow(m_parts.Window, UM_REFRESHNAVBAR);
    UpdateRestoreButtons();
    emit VisibleChanged(Visible);
}

// The order in the row is the one record of the side, so there is no flag that could disagree with
// it.
bool TNavSideBar::AlignRight() const
{
    return m_parts.Row->indexOf(m_parts.NavPanel) > m_parts.Row->indexOf(m_parts.ClientArea);
}

void TNavSideBar::SetAlignRight(bool Right)
{
    if (Right != AlignRight()) {
        m_parts.Row->removeWidget(m_parts.NavPanel);
        // The count is taken after the removal: a row of two then holds one, and inserting at 1
        // puts the panel at the end.
        m_parts.Row->insertWidget(Right ? m_parts.Row->count() : 0, m_parts.NavPanel);
    }
    placeGrip();
    UpdateRestoreButtons();
}

void TNavSideBar::UpdateRestoreButtons()
{
    const bool right = AlignRight();
    m_parts.RestoreRight->setVisible(right && !m_visible);
    m_parts.RestoreLeft->setVisible(!right && !m_visible);
}

// The limit is read instead of the actual width, because a hidden panel is not resized by its
// layout.
int TNavSideBar::NavWidth() const { return m_parts.NavPanel->maximumWidth(); }

// A width of 15 hides the panel and resets it to 195, 16 stays 16, and 300 becomes 195. The width
// is reset before hiding, so the panel comes back at full size.
void TNavSideBar::DragTo(int Width)
{
    if (Width < LeastWidth) {
        m_parts.NavPanel->setFixedWidth(FullWidth);
        SetNavVisible(false);
    } else {
        m_parts.NavPanel->setFixedWidth(std::min(Width, int(FullWidth)));
    }
    UpdateRestoreButtons();
}

void TNavSideBar::placeGrip()
{
    const int w = 4;
    const QWidget *panel = m_parts.NavPanel;
    // The grip lies on the edge facing the client area: at x = 0 for a panel on the right, at 195
    // - 4 = 191 for a full-width one on the left.
    m_grip->setGeometry(AlignRight() ? 0 : panel->width() - w, 0, w, panel->height());
    m_grip->raise();
}

bool TNavSideBar::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == m_parts.NavPanel && Event->type() == QEvent::Resize)
        placeGrip();
    if (Watched == m_grip) {
        // The cast is made before the type is known, so the pointer may be used only in the mouse
        // cases below.
        const auto *mouse = static_cast<QMouseEvent *>(Event);
        // Works in global coordinates, because the grip itself moves during a drag. On the left, a
        // panel starting at 100 with the mouse at 150 gives 50. On the right, right() is the last
        // pixel inside, so one is added: a panel ending at pixel 999 with the mouse at 900 gives
        // 100.
        const auto widthAt = [this](const QPointF &Global) {
            const QRect r(m_parts.NavPanel->mapToGlobal(QPoint(0, 0)), m_parts.NavPanel->size());
            return AlignRight() ? r.right() + 1 - int(Global.x()) : int(Global.x()) - r.left();
        };
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton)
                m_dragFrom = m_parts.NavPanel->width();
            return true;
        case QEvent::MouseMove:
            if (m_dragFrom >= 0)
                m_parts.NavPanel->setFixedWidth(std::clamp(widthAt(mouse->globalPosition()), 1, int(FullWidth)));
            return true;
        case QEvent::MouseButtonRelease:
            if (m_dragFrom >= 0) {
                // The drag is ended before DragTo, which may hide the panel and emit
                // VisibleChanged.
                m_dragFrom = -1;
                DragTo(widthAt(mouse->globalPosition()));
            }
            return true;
        default:
            break;
        }
    }
    if ((Watched == m_parts.Title || Watched == m_parts.ImageTitle) && Event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(Event)->button() == Qt::LeftButton) {
        OpenInBrowser(QUrl(SideBarPanelMakerSite));
        return true;
    }
    return QObject::eventFilter(Watched, Event);
}

// ------------------------------------------------------------------------------------------------
// Menu

void TNavSideBar::buildMenu()
{
    QMenu *menu = m_parts.Menu;
    // The new items go above those the menu already has, in the order of the calls below. With an
    // empty menu the position is null, and Qt then appends them.
    QAction *before = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    const auto item = [&](const char *Name, const QString &Caption) {
        auto *a = new QAction(Caption, menu);
        a->setObjectName(QString::fromLatin1(Name));
        menu->insertAction(before, a);
        return a;
    };
    const auto separator = [&] { menu->insertSeparator(before); };
    miCloseWindow = item("miCloseWindow", QStringLiteral("关闭＂子窗口＂"));
    miCloseAll = item("miCloseAll", QStringLiteral("关闭所有子窗口"));
    separator();
    miMinimize = item("miMinimize", QStringLiteral("区域最小化"));
    miAlign = item("miAlign", QStringLiteral("区域靠右显示"));
    separator();
    miClassic = item("miClassic", QStringLiteral("经典风格"));
    miClassic->setCheckable(true);
    miFashion = new QMenu(QStringLiteral("时尚风格"), menu);
    miFashion->setObjectName(QStringLiteral("miFashion"));
    menu->insertMenu(before, miFashion);
    // A submenu shows its check mark through its menu action, so checks are set on that action and
    // not on the menu.
    miFashion->menuAction()->setCheckable(true);
    N20 = miFashion->addAction(QStringLiteral("按账户名称排序"));
    N20->setObjectName(QStringLiteral("N20"));
    N20->setCheckable(true);
    N21 = miFashion->addAction(QStringLiteral("按账户类型排序"));
    N21->setObjectName(QStringLiteral("N21"));
    N21->setCheckable(true);
    separator();

    connect(menu, &QMenu::aboutToShow, this, &TNavSideBar::PrepareMenu);
    connect(miCloseWindow, &QAction::triggered, this, &TNavSideBar::closeMenuPage);
    connect(miCloseAll, &QAction::triggered, this, &TNavSideBar::closeAll);
    connect(miMinimize, &QAction::triggered, this, &TNavSideBar::ToggleVisible);
    connect(miAlign, &QAction::triggered, this, [this] { SetAlignRight(!AlignRight()); });
    connect(miClassic, &QAction::triggered, this, &TNavSideBar::chooseClassic);
    connect(N20, &QAction::triggered, this, [this] { chooseFashion(1); });
    connect(N21, &QAction::triggered, this, [this] { chooseFashion(2); });
}

// Runs each time the menu is about to open, so captions and checks need no update elsewhere. The
// move item names the side the bar would go to, not the one it is on.
void TNavSideBar::PrepareMenu()
{
    // 1.
    miAlign->setText(QStringLiteral("区域靠%1显示").arg(AlignRight() ? QStringLiteral("左") : QStringLiteral("右")));
    miMinimize->setText(m_visible ? QStringLiteral("区域最小化") : QStringLiteral("区域恢复"));
    if (tabStyle()) {
        // 2.
        miFashion->menuAction()->setChecked(true);
        miClassic->setChecked(false);
        const int order = Settings ? Settings->AcctOrderWay() : 1;
        N20->setChecked(order == 1);
        N21->setChecked(order == 2);
        return;
    }
    // 3.
    miCloseAll->setEnabled(!(m_ctrl && m_ctrl->Busy));
    miClassic->setChecked(true);
    miFashion->menuAction()->setChecked(false);
    N20->setChecked(false);
    N21->setChecked(false);
    // Remembered now, since the mouse moves off the list and onto the menu before an item is
    // chosen.
    m_menuIndex = m_parts.List->HotIndex();
    // Entries with a negative group are no pages, so the close item is hidden for them, as it is
    // when the mouse is over no entry.
    const bool page = m_menuIndex >= 0 && m_menuIndex < m_parts.List->count()
                      && m_parts.List->GetNode(m_menuIndex).Group >= 0;
    miCloseWindow->setVisible(page);
    if (page)
        miCloseWindow->setText(QStringLiteral("关闭“%1”").arg(m_parts.List->item(m_menuIndex)->text().trimmed()));
}

void TNavSideBar::closeMenuPage()
{
    // The range is checked again, because the list may have become shorter since the menu opened.
    if (!m_ctrl || m_menuIndex < 0 || m_menuIndex >= m_parts.List->count())
        return;
    const TBarNode node = m_parts.List->GetNode(m_menuIndex);
    TChildForm *current = m_ctrl->CurrentPage;
    if (!current)
        return;
    if (current->PageIndex == node.Key && current->PageId == node.InnerNum) {
        // A fixed page is left by going back and is not closed.
        if (current->FixedPage)
            m_ctrl->GoBack();
        else
            current->close();
        return;
    }
    // The page is looked up before ClosePage, so that the pointer is at hand afterwards. Resident
    // pages are closed but not deleted.
    const int hit = m_ctrl->PageCache->IndexOf(node.ClassType, node.InnerNum, false);
    TChildForm *page = hit >= 0 ? m_ctrl->PageCache->GetPage(hit) : nullptr;
    m_ctrl->ClosePage(node.Key, node.InnerNum, false);
    if (page && !page->ResidentPage)
        delete page;
}

void TNavSideBar::closeAll()
{
    if (!m_ctrl)
        return;
    m_parts.List->SetLock(true);
    m_ctrl->PageCache->CloseUnfixed(true);
    m_parts.List->SetLock(false);
    // The list is repainted once, after the lock is lifted.
    m_parts.List->viewport()->update();
}

// Choosing the style already in use does nothing, so StyleChosen stands for a real change.
void TNavSideBar::chooseClassic()
{
    if (!Settings || Settings->NavBarStyle() == 0)
        return;
    Settings->SetNavBarStyle(0);
    emit StyleChosen();
}

// Picks the tab style and the account order together: 1 sorts by name, 2 by type. Both settings
// are written before the signal, so its receiver sees them as a pair; a new order also makes
// buildAccountPage drop the toggled groups.
void TNavSideBar::chooseFashion(int OrderWay)
{
    if (!Settings || (Settings->NavBarStyle() == 1 && Settings->AcctOrderWay() == OrderWay))
        return;
    Settings->SetNavBarStyle(1);
    Settings->SetAcctOrderWay(OrderWay);
    emit StyleChosen();
}
