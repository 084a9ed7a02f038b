/*
 * Gives the center pages their common frame: a scrolled white area with an accounts panel and a
 * panel of quick buttons, plus menus and the handling of keys and wheel. The constructor builds
 * the widgets; EnsureSetUp runs once after it, from FormCreate or RefreshData, to size the flags,
 * load them from the ini file and make the buttons. No layout manages the panels: ArrangePanels
 * computes their places and has to run again when a size or visibility changes, as after a resize,
 * an expanded row or a closed panel. FormDestroy writes the flags back.
 */
#include "CenterForm.h"

#include <QApplication>

#include "CenterData.h"
#include "CenterDialogs.h"
#include "tvScrollBox.h"

#include "ColorUnit.h"
#include "HTMLNavigate.h"
#include "LsBmpButton.h"
#include "MainCtrl.h"
#include "OpenOutside.h"
#include "PageTable.h"

#include "DBAccess.h"
#include "IniUnt.h"
#include "SettingUT.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

const QString SectionCenterSettings = QStringLiteral("CenterSettings");
const QString SectionFuncCustom = QStringLiteral("CenterFuncCustom");

// Null while there are no settings; the readers then use defaults and the writer does nothing.
TLsIniFile *centerFormIni() { return Settings ? Settings->IniFile() : nullptr; }

// A sum text ("1,234.50", "-3.00") below zero.
bool negativeSum(const QString &Text) { return Text.trimmed().startsWith(QLatin1Char('-')); }

// Red sums, the hot row under the pointer: a root row on a light band in bold, an account row
// between two grey lines; a selected cell keeps the tree's background.
class TAcctTreeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Adjusts a copy of the option and lets the base class draw the text. The root band goes in
    // before that, so the text lies on it; the lines of an account row come after it, so the base
    // class cannot cover them.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const bool root = !index.parent().isValid();
        const bool hot = opt.state & QStyle::State_MouseOver;
        // Hover was read above; clearing these states keeps the style from painting its own
        // highlight and focus frame.
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        if (hot && root) {
            painter->fillRect(opt.rect, QColor(0xEE, 0xEF, 0xD3));
            opt.font.setBold(true);
        }
        // Column 3 holds the sum; only that cell turns red, not the whole row.
        const QString sum = index.sibling(index.row(), 3).data().toString();
        if (index.column() == 3 && negativeSum(sum))
            opt.palette.setColor(QPalette::Text, Qt::red);
        opt.backgroundBrush = Qt::NoBrush;
        QStyledItemDelegate::paint(painter, opt, index);
        if (hot && !root) {
            painter->save();
            painter->setPen(QColor(0xC6, 0xC3, 0xC6));
            painter->drawLine(opt.rect.topLeft(), opt.rect.topRight());
            painter->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
            painter->restore();
        }
    }
};

QWidget *plainPanel(QWidget *Parent, const QString &Name)
{
    auto *w = new QWidget(Parent);
    w->setObjectName(Name);
    return w;
}

// The picture of a quick button without one of its own: the caption on a light button face.
QPixmap captionPicture(const QString &Caption, bool Hot)
{
    QFont f(QStringLiteral("宋体"), 9);
    // A caption 100 pixels wide makes a picture of 116; short ones get at least 60. The height is
    // fixed at 22, which QuickButtonsHeight counts on.
    const int w = QFontMetrics(f).horizontalAdvance(Caption) + 16;
    QPixmap pm(std::max(w, 60), 22);
    pm.fill(Hot ? QColor(0xD3, 0xEF, 0xEE) : QColor(0xF4, 0xF8, 0xF4));
    QPainter p(&pm);
    p.setFont(f);
    p.setPen(QColor(0x2E, 0x7C, 0x3D));
    p.drawText(pm.rect(), Qt::AlignCenter, Caption);
    return pm;
}

} // namespace

QString CenterAcctKindName(int Kind)
{
    static const char *names[] = {"",   "现金", "活期",     "信用卡", "个人支票", "定期存单", "借款与贷款", "重大资产",
                                  "股票", "国债", "基金", "家居物品", "外汇交易", "保险", "黄金交易", "银行理财产品"};
    // The kind is the index into the table, whose entry 0 only fills the place; a kind outside 1
    // to 15 gives an empty name.
    return Kind >= 1 && Kind <= 15 ? QString::fromUtf8(names[Kind]) : QString();
}

const QStringList &QuickFuncCaptions()
{
    // The position is the function's number everywhere: the bit in the ini file, the button's Tag
    // and the case in QuickFuncClick. Reordering the captions would change what saved choices
    // mean.
    static const QStringList captions{
        QStringLiteral("收支项目维护"), QStringLiteral("制订收支预算"),   QStringLiteral("制订财务计划"),
        QStringLiteral("证券代码维护"), QStringLiteral("证券收盘价维护"), QStringLiteral("货币与汇率维护"),
        QStringLiteral("家居物品估价"), QStringLiteral("人员机构维护"),   QStringLiteral("交易费率维护"),
        QStringLiteral("联网更新"),     QStringLiteral("系统设置")};
    return captions;
}

QList<QPixmap> &TCenterFm::ImgButtons()
{
    // One list shared by all pages, with two pictures per function: the normal one at 2 * i, the
    // hot one at 2 * i + 1.
    static QList<QPixmap> pictures;
    return pictures;
}

TCenterFm::TCenterFm(QWidget *parent) : TChildForm(parent)
{
    FixedPage = true;
    // The title in the top border, white and bold.
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    // Without a caption bar the label stays a child of the page itself.
    if (QWidget *caption = CaptionBar()) {
        lblName->setParent(caption);
        lblName->move(18, 8);
    }
    QFont tf = lblName->font();
    tf.setBold(true);
    lblName->setFont(tf);
    lblName->setStyleSheet(QStringLiteral("color:white;background:transparent"));

    if (QWidget *close = findChild<QWidget *>(QStringLiteral("sbCloseChild")))
        close->hide();
    PopupHelp = new QMenu(this);
    PopupHelp->setObjectName(QStringLiteral("PopupHelp"));
    sbHowTo = new QToolButton(ToolBar() ? ToolBar() : this);
    sbHowTo->setObjectName(QStringLiteral("sbHowTo"));
    sbHowTo->setText(QStringLiteral("如何做"));
    sbHowTo->setAutoRaise(true);
    if (ToolBar()) {
        // A widget can have only one layout, so an existing one is used and a new one made only if
        // there is none.
        if (!ToolBar()->layout())
            new QHBoxLayout(ToolBar());
        if (auto *box = qobject_cast<QBoxLayout *>(ToolBar()->layout())) {
            box->addWidget(sbHowTo);
            box->addStretch();
        }
    }
    connect(sbHowTo, &QToolButton::clicked, this, [this] {
        // Drops direct connections of the items to this page, so that a pick is handled once, by
        // the menu's triggered signal below.
        for (QAction *a : PopupHelp->actions())
            a->disconnect(this);
        PopupHelp->popup(sbHowTo->mapToGlobal(QPoint(sbHowTo->width(), sbHowTo->height())));
    });
    connect(PopupHelp, &QMenu::triggered, this, [this](QAction *a) { HelpItemClick(a); });

    ScrollBox = new TtvScrollBox(ClientArea());
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    // ArrangePanels sizes the content itself; a resizable scroll area would override that.
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollContent = new QWidget;
    ScrollContent->setObjectName(QStringLiteral("ScrollContent"));
    ScrollContent->setAutoFillBackground(true);
    QPalette pal = ScrollContent->palette();
    pal.setColor(QPalette::Window, Qt::white);
    ScrollContent->setPalette(pal);
    ScrollBox->setWidget(ScrollContent);
    if (QLayout *area = ClientArea()->layout())
        area->addWidget(ScrollBox);
    else
        (new QVBoxLayout(ClientArea()))->addWidget(ScrollBox);
    // The viewport's resize starts the new arrangement in eventFilter.
    ScrollBox->viewport()->installEventFilter(this);
    ScrollBox->installEventFilter(this); // the page's keys
    // The page takes the wheel over every control on it (the browser and the embedded pages would
    // keep it to themselves).
    qApp->installEventFilter(this);
    ScrollBox->setContextMenuPolicy(Qt::CustomContextMenu);
    ScrollContent->setContextMenuPolicy(Qt::CustomContextMenu);
    CustomMenu = new QMenu(this);
    CustomMenu->setObjectName(QStringLiteral("CustomMenu"));
    auto popCustom = [this](QWidget *from, const QPoint &pos) { CustomMenu->popup(from->mapToGlobal(pos)); };
    connect(ScrollContent, &QWidget::customContextMenuRequested, this, [this, popCustom](const QPoint &p) { popCustom(ScrollContent, p); });

    // "账户"
    mpAccounts = new THeaderPanel(ScrollContent);
    mpAccounts->setObjectName(QStringLiteral("mpAccounts"));
    mpAccounts->SetTitle(QStringLiteral("账户"));
    mpAccounts->SetHideCloseBtn(true);
    TreeAcct = MakeAccountTree(mpAccounts, QStringLiteral("TreeAcct"));
    RzPanelFooter = plainPanel(mpAccounts, QStringLiteral("RzPanelFooter"));
    RzPanelFooter->setAutoFillBackground(true);
    RzLabelAll = new QLabel(QStringLiteral("按%s总计："), RzPanelFooter);
    RzLabelAll->setObjectName(QStringLiteral("RzLabelAll"));
    RzLabelAllSum = new QLabel(QStringLiteral("0.00"), RzPanelFooter);
    RzLabelAllSum->setObjectName(QStringLiteral("RzLabelAllSum"));
    RzLabelAllSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    auto item = [this](const QString &name, const QString &caption) {
        QAction *a = PopupMenu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    miCloseAcct = item(QStringLiteral("miCloseAcct"), QStringLiteral("关闭本区域显示"));
    PopupMenu->addSeparator()->setObjectName(QStringLiteral("N1"));
    miExpand = item(QStringLiteral("miExpand"), QStringLiteral("全部展开"));
    miCollapse = item(QStringLiteral("miCollapse"), QStringLiteral("全部收拢"));
    PopupMenu->addSeparator()->setObjectName(QStringLiteral("N2"));
    miNewAcct = item(QStringLiteral("miNewAcct"), QStringLiteral("创建新账户"));
    miShowHideAcct = item(QStringLiteral("miShowHideAcct"), QStringLiteral("显示隐藏账户"));
    miShowHideAcct->setVisible(false);
    miSavingAcct = item(QStringLiteral("miSavingAcct"), QStringLiteral("查看定期存单列表"));
    miAcctList = item(QStringLiteral("miAcctList"), QStringLiteral("查看账户列表"));
    PopupMenu->addSeparator()->setObjectName(QStringLiteral("N3"));
    connect(miCloseAcct, &QAction::triggered, this, [this] { mpAccounts->Close(); });
    connect(miExpand, &QAction::triggered, this, [this] { ExpandAll(TreeAcct); });
    connect(miCollapse, &QAction::triggered, this, [this] { CollapseAll(TreeAcct); });
    connect(miNewAcct, &QAction::triggered, this, [] {
        if (MainCtrl)
            MainCtrl->NewAccountOfGroup(0, true);
    });
    connect(miSavingAcct, &QAction::triggered, this, [] {
        if (MainCtrl)
            MainCtrl->ShowForm(QStringLiteral("TSavingAccountListFm"), 0, false, 0);
    });
    connect(miAcctList, &QAction::triggered, this, [] {
        if (MainCtrl)
            MainCtrl->ShowForm(QStringLiteral("TAccountManagerFm"), 0, false, 0);
    });
    // Shifted left by the menu's width, so the menu's right edge meets the point.
    mpAccounts->OnOperateClick = [this](THeaderPanel *, QPoint p) { PopupMenu->popup(p - QPoint(PopupMenu->sizeHint().width(), 0)); };
    mpAccounts->OnCloseClick = [this](THeaderPanel *) {
        // The panel must be hidden before arranging, since the other panel's width depends on it.
        mpAccounts->hide();
        ArrangePanels();
    };

    // "开始使用"
    mpDesc = new THeaderPanel(ScrollContent);
    mpDesc->setObjectName(QStringLiteral("mpDesc"));
    mpDesc->SetTitle(QStringLiteral("开始使用"));
    mpDesc->SetHideCloseBtn(true);
    PnlNewAcct = plainPanel(mpDesc, QStringLiteral("PnlNewAcct"));
    // Only the height matters: ArrangePanels keeps it and sets the width, as it does for
    // PnlDescBottom.
    PnlNewAcct->resize(200, 50);
    btnNewAcct = new TLsBmpButton(PnlNewAcct);
    btnNewAcct->setObjectName(QStringLiteral("btnNewAcct"));
    btnNewAcct->SetPicture(captionPicture(QStringLiteral("创建新账户"), false));
    btnNewAcct->SetHotPicture(captionPicture(QStringLiteral("创建新账户"), true));
    btnNewAcct->move(20, 12);
    // Triggers the menu item, so button and menu share one handler.
    connect(btnNewAcct, &TLsBmpButton::clicked, miNewAcct, &QAction::trigger);
    PnlDesc = plainPanel(mpDesc, QStringLiteral("PnlDesc"));
    PnlDescBottom = plainPanel(mpDesc, QStringLiteral("PnlDescBottom"));
    PnlDescBottom->resize(200, 24);
    RzURLLabel1 = new QLabel(QStringLiteral("<a href=\"#\">定制快捷功能...</a>"), PnlDescBottom);
    RzURLLabel1->setObjectName(QStringLiteral("RzURLLabel1"));
    RzURLLabel1->move(26, 3);
    connect(RzURLLabel1, &QLabel::linkActivated, this, [this] { CustomizeQuickFuncs(); });
    PmDesc = new QMenu(this);
    PmDesc->setObjectName(QStringLiteral("PmDesc"));
    connect(PmDesc->addAction(QStringLiteral("关闭本区域显示")), &QAction::triggered, this, [this] { mpDesc->Close(); });
    connect(PmDesc->addAction(QStringLiteral("定制快捷功能")), &QAction::triggered, this, [this] { CustomizeQuickFuncs(); });
    mpDesc->OnOperateClick = [this](THeaderPanel *, QPoint p) { PmDesc->popup(p - QPoint(PmDesc->sizeHint().width(), 0)); };
    mpDesc->OnCloseClick = [this](THeaderPanel *) {
        mpDesc->hide();
        ArrangePanels();
    };
}

TCenterFm::~TCenterFm() { FormDestroy(); }

void TCenterFm::FormDestroy()
{
    // A page never set up has loaded no flags and must not save any. m_destroyed stops the
    // destructor's call from writing again after an earlier FormDestroy.
    if (m_destroyed || !m_setUp)
        return;
    m_destroyed = true;
    SavePanelSettings();
}

QTreeWidget *TCenterFm::MakeAccountTree(QWidget *Parent, const QString &Name)
{
    auto *tree = new QTreeWidget(Parent);
    tree->setObjectName(Name);
    tree->setColumnCount(5);
    tree->setHeaderHidden(true);
    // The columns are ID, name, currency, sum and kind. The first and the last are hidden but
    // still needed, as TreeRowClicked reads the row's ID and kind from them.
    tree->setColumnHidden(0, true);
    tree->setColumnHidden(4, true);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    tree->setColumnWidth(2, 50);
    tree->setColumnWidth(3, 80);
    tree->setFrameShape(QFrame::NoFrame);
    // The tree gets the full height of its rows in ArrangePanels, and the page scrolls instead.
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree->setIndentation(12);
    // The expand marks go with the names (the first column, the ID, is hidden).
    tree->setTreePosition(1);
    // TreeHeight relies on this when it multiplies the height of one row.
    tree->setUniformRowHeights(true);
    SetupAccountTree(tree);
    return tree;
}

void TCenterFm::SetupAccountTree(QTreeWidget *Tree)
{
    // Hover painting needs mouse tracking and the hover attribute set below; without them the
    // delegate would not be told which row is under the pointer.
    Tree->setItemDelegate(new TAcctTreeDelegate(Tree));
    Tree->setMouseTracking(true);
    Tree->viewport()->setMouseTracking(true);
    Tree->setAttribute(Qt::WA_Hover);
    Tree->viewport()->setAttribute(Qt::WA_Hover);
    // eventFilter handles the double click itself.
    Tree->setExpandsOnDoubleClick(false);
    Tree->setFocusPolicy(Qt::NoFocus);
    Tree->installEventFilter(this);
    Tree->viewport()->installEventFilter(this);
    connect(Tree, &QTreeWidget::itemClicked, this, [this, Tree](QTreeWidgetItem *row) {
        // The release that ends a double click can report a click again. The row noted by
        // eventFilter swallows it once, or the row just opened would toggle shut.
        if (row && row == m_doubleClicked) {
            m_doubleClicked = nullptr;
            return;
        }
        TreeRowClicked(Tree, row);
    });
    // An opened or closed row changes the tree's height, and with it the panel and the scrolled
    // area.
    connect(Tree, &QTreeWidget::itemExpanded, this, [this] { ArrangePanels(); });
    connect(Tree, &QTreeWidget::itemCollapsed, this, [this] { ArrangePanels(); });
}

// A row with children opens or closes. A childless row under a parent is an account and opens its
// register. A childless root stands for a kind without accounts and starts a new one: kind 2 calls
// NewAccount with 2, kind 0 goes to NewAccountOfGroup.
void TCenterFm::TreeRowClicked(QTreeWidget *, QTreeWidgetItem *Row)
{
    if (!Row)
        return;
    const int id = Row->text(0).toInt();
    const int kind = Row->text(4).toInt();
    if (Row->childCount() > 0) {
        Row->setExpanded(!Row->isExpanded());
        return;
    }
    if (Row->parent()) {
        if (id > 0 && kind > 0 && MainCtrl)
            MainCtrl->ShowForm(pagetable::GetRegisterFormName(kind), id, false, 0);
        return;
    }
    if (!MainCtrl)
        return;
    if (kind > 0)
        MainCtrl->NewAccount(kind, 1, true);
    else
        MainCtrl->NewAccountOfGroup(0, true);
}

bool TCenterFm::eventFilter(QObject *watched, QEvent *event)
{
    // The filter on the application sees the events of every window, so the object must be a
    // widget before the cast, and must lie inside this page's content while the page is visible.
    if (event->type() == QEvent::Wheel && ScrollBox && watched->isWidgetType() && isVisible()
        && ScrollContent->isAncestorOf(static_cast<QWidget *>(watched))) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        return true;
    }
    if (qobject_cast<QTreeWidget *>(watched)) {
        if (event->type() == QEvent::KeyPress)
            return true; // every key in the trees is discarded
    } else if (watched && watched->parent() && qobject_cast<QTreeWidget *>(watched->parent())) {
        // Mouse events reach the tree's viewport, a child of the tree, and not the tree itself.
        auto *tree = static_cast<QTreeWidget *>(watched->parent());
        if (event->type() == QEvent::MouseMove) {
            const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
            QTreeWidgetItem *row = tree->itemAt(p);
            tree->viewport()->setCursor(row ? Qt::PointingHandCursor : Qt::ArrowCursor);
            HotNode = row;
        } else if (event->type() == QEvent::Leave) {
            HotNode = nullptr;
            tree->viewport()->update();
        } else if (event->type() == QEvent::MouseButtonPress) {
            // A new press starts a new pair, so a mark left by an earlier double click must not
            // swallow its click.
            m_doubleClicked = nullptr;
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // The first click of the pair toggled the row; the pair leaves a row with children open.
            QTreeWidgetItem *row = tree->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            if (row && row->childCount() > 0) {
                row->setExpanded(true);
                m_doubleClicked = row;
            }
            // Qt's own double-click handling is skipped.
            return true;
        }
    } else if (ScrollBox && watched == ScrollBox && event->type() == QEvent::KeyPress) {
        // Keys that do not scroll go on to the base class.
        if (scrollByKey(static_cast<QKeyEvent *>(event)->key()))
            return true;
    } else if (ScrollBox && watched == ScrollBox->viewport() && event->type() == QEvent::Resize) {
        // Not consumed: the event still goes on after the panels are placed.
        ScrollBoxResize();
    } else if (ScrollBox && watched == ScrollBox->viewport() && event->type() == QEvent::Wheel) {
        // The scroll box would take the wheel with its own step: the page's step applies (a wheel the
        // sections inside did not use comes here too).
        wheelEvent(static_cast<QWheelEvent *>(event));
        return true;
    }
    return TChildForm::eventFilter(watched, event);
}

// Returns true when the key scrolled the page. The scroll bar clamps the value, so steps past
// either end need no check.
bool TCenterFm::scrollByKey(int Key)
{
    QScrollBar *bar = ScrollBox->verticalScrollBar();
    const int line = 3 * 8; // three wheel steps
    switch (Key) {
    case Qt::Key_Up: bar->setValue(bar->value() - line); return true;
    case Qt::Key_Down: bar->setValue(bar->value() + line); return true;
    case Qt::Key_PageUp: bar->setValue(bar->value() - ScrollBox->viewport()->height()); return true;
    case Qt::Key_PageDown: bar->setValue(bar->value() + ScrollBox->viewport()->height()); return true;
    case Qt::Key_Home: bar->setValue(bar->minimum()); return true;
    case Qt::Key_End: bar->setValue(bar->maximum()); return true;
    default: return false;
    }
}

void TCenterFm::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = ScrollBox->verticalScrollBar();
    // A fixed 8 pixels per event, by the direction of the turn and not its size: angles of -15 and
    // -120 both move down by 8.
    bar->setValue(bar->value() + (event->angleDelta().y() < 0 ? 8 : -8));
    event->accept();
}

void TCenterFm::ScrollBoxResize() { ArrangePanels(); }

void TCenterFm::FormCreate()
{
    TChildForm::FormCreate();
    EnsureSetUp();
}

void TCenterFm::EnsureSetUp()
{
    if (m_setUp)
        return;
    // Set before the work, so a call coming back in from one of the steps returns at once.
    m_setUp = true;
    FirstShow = true;
    if (PopupHelp->actions().isEmpty())
        sbHowTo->setIcon(QIcon());
    // The order matters: InitPanels sizes the flag lists, LoadPanelSettings fills only as many
    // flags as there are, and the buttons are built from the loaded flags.
    InitPanels();
    LoadPanelSettings();
    // Wraps each caption in the menu's wording. Run a second time it would wrap them twice, which
    // the guard above prevents.
    for (QAction *a : CustomMenu->actions())
        if (!a->isSeparator())
            a->setText(QStringLiteral("显示\"%1\"").arg(a->text()));
    BuildQuickButtons();
    LayoutQuickButtons();
    BuildHelpMenu();
}

QString TCenterFm::FormatText(const QString &Text, const QStringList &) { return Text; }

void TCenterFm::InitPanels()
{
    // No section flags here, so loading and saving skip them. The 11 quick flags match the entries
    // of QuickFuncCaptions.
    PanelFlags.clear();
    QuickFuncs.assign(11, false);
}

void TCenterFm::LoadPanelSettings()
{
    TLsIniFile *file = centerFormIni();
    // The class name is the key, so each page class keeps its own flags in both sections.
    const QString key = ClassName();
    const int n = int(PanelFlags.size());
    if (n > 0) {
        // By default all sections show: 3 flags give 7, binary 111. From 31 flags on, -1 has all
        // bits set and avoids an overflowing shift of a signed int.
        const int all = n >= 31 ? -1 : (1 << n) - 1;
        const int v = file ? file->ReadInteger(SectionCenterSettings, key, all) : all;
        // Flag i is bit i: a stored 5 with three flags gives on, off, on.
        for (int i = 0; i < n; ++i)
            PanelFlags[i] = (quint32(v) >> i) & 1u;
    }
    if (!QuickFuncs.empty()) {
        const int def = GetDefaultQuickFuncs();
        const int w = file ? file->ReadInteger(SectionFuncCustom, key, def) : def;
        // At 0 or below the flags stay as InitPanels left them, all off.
        if (w > 0)
            for (int i = 0; i < int(QuickFuncs.size()); ++i)
                QuickFuncs[i] = (quint32(w) >> i) & 1u;
    }
}

void TCenterFm::SavePanelSettings()
{
    TLsIniFile *file = centerFormIni();
    if (!file)
        return;
    // The reverse of the loading: on, off, on becomes 1 + 4 = 5. Flags from index 32 on have no
    // bit and are not stored.
    auto bits = [](const std::vector<bool> &flags) {
        quint32 v = 0;
        for (int i = 0; i < int(flags.size()) && i < 32; ++i)
            if (flags[i])
                v |= 1u << i;
        return int(v);
    };
    if (!PanelFlags.empty())
        file->WriteInteger(SectionCenterSettings, ClassName(), bits(PanelFlags));
    if (!QuickFuncs.empty())
        file->WriteInteger(SectionFuncCustom, ClassName(), bits(QuickFuncs));
}

// The -8 of a hidden control cancels the gap that callers add beside it. In ArrangePanels a hidden
// mpDesc gives -8 + 16 = 8, so mpAccounts moves to the left margin.
int TCenterFm::VisibleHeight(const QWidget *Control) { return Control && !Control->isHidden() ? Control->height() : -8; }

int TCenterFm::VisibleWidth(const QWidget *Panel) { return Panel && !Panel->isHidden() ? Panel->width() : -8; }

// Counts the roots and the children of expanded roots, two levels in all. Two roots, one open with
// 3 accounts, make 5 rows; at 20 pixels each that is 100.
int TCenterFm::TreeHeight(QTreeWidget *Tree)
{
    int rows = 0;
    for (int i = 0; i < Tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *root = Tree->topLevelItem(i);
        ++rows;
        if (root->isExpanded())
            rows += root->childCount();
    }
    int rowHeight = Tree->topLevelItemCount() > 0 ? Tree->visualItemRect(Tree->topLevelItem(0)).height() : 0;
    // A row not laid out yet has no height, so the font gives an estimate.
    if (rowHeight <= 0)
        rowHeight = QFontMetrics(Tree->font()).height() + 6;
    // An empty tree still gets the height of one row.
    return rowHeight * std::max(rows, 1);
}

QTreeWidgetItem *TCenterFm::AddRow(QTreeWidget *Tree, QTreeWidgetItem *Parent, int Id, const QString &Name, const QString &Curr,
                                   const QString &Sum, int Kind)
{
    // The order of the texts is the order of the columns set up in MakeAccountTree.
    const QStringList values{QString::number(Id), Name, Curr, Sum, QString::number(Kind)};
    auto *row = Parent ? new QTreeWidgetItem(Parent, values) : new QTreeWidgetItem(Tree, values);
    row->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

// Adds a childless root for each set bit: Kinds of 6 has bits 1 and 2 and adds kinds 1 and 2. The
// ID is 0, as no account stands behind the row.
void TCenterFm::AddKindNodes(QTreeWidget *Tree, quint16 Kinds)
{
    for (int kind = 0; kind < 16; ++kind)
        if (Kinds & (1u << kind))
            AddRow(Tree, nullptr, 0, QLatin1Char(' ') + CenterAcctKindName(kind), QString(), QString(), kind);
}

void TCenterFm::ExpandAll(QTreeWidget *Tree)
{
    // With the tree's signals blocked, opening many rows cannot run ArrangePanels for each of
    // them; the one call at the end is enough.
    const QSignalBlocker block(Tree);
    Tree->expandAll();
    ArrangePanels();
}

void TCenterFm::CollapseAll(QTreeWidget *Tree)
{
    const QSignalBlocker block(Tree);
    Tree->collapseAll();
    ArrangePanels();
}

void TCenterFm::RefreshData()
{
    // A refresh may come before FormCreate; the flags and buttons have to exist by then.
    EnsureSetUp();
    TChildForm::RefreshData();
    // Only the first refresh goes to the top; later ones keep the user's scroll position.
    if (FirstShow) {
        ScrollBox->verticalScrollBar()->setValue(0);
        FirstShow = false;
    }
    lblName->setText(GetTitle());
    // No layout holds the label, so it has to be resized to the new title by hand.
    lblName->adjustSize();
    // The title is set even without a book, the content only with one.
    if (CenterBookOpen())
        RefreshContent();
    // The keys scroll the page (the scroll box takes them) unless a control of the page has the focus.
    QWidget *focus = QApplication::focusWidget();
    if (isVisible() && !(focus && isAncestorOf(focus)))
        ScrollBox->setFocus();
}

void TCenterFm::ApplyTheme()
{
    TChildForm::ApplyTheme();
    const TChildFormTheme &theme = CurrentScheme().ChildForm;
    QPalette pal = RzPanelFooter->palette();
    pal.setColor(QPalette::Window, ToQColor(theme.PanelColor));
    RzPanelFooter->setPalette(pal);
    // Takes each header panel directly on the content, so panels added after the constructor also
    // get the colours. The closing notice is connected here too, so a panel has it only after a
    // theme was applied.
    for (QObject *child : ScrollContent->children())
        if (auto *panel = qobject_cast<THeaderPanel *>(child)) {
            panel->SetHeaderColor(ToQColor(theme.PanelHeaderColor));
            panel->SetHeaderFontColor(ToQColor(theme.PanelHeaderFontColor));
            panel->SetOuterBorderColor(Qt::gray);
            panel->SetHeaderLineColor(Qt::gray);
            panel->OnBeforeClose = [this](THeaderPanel *Sender, bool &Closed) { PanelBeforeClose(Sender, Closed); };
        }
}

void TCenterFm::PanelBeforeClose(THeaderPanel *, bool &Closed)
{
    // The notice only informs: closing goes ahead whatever the user does in it. Without an ini
    // file or a stored value it is shown.
    Closed = true;
    TLsIniFile *file = centerFormIni();
    const bool ask = file ? file->ReadBool(QStringLiteral("Larkspend"), QStringLiteral("PnlCloseQuery"), true) : true;
    if (ask)
        TPnlCloseQueryDlgFm::Execute();
}

// Forgets the hovered row, since the pointer would dangle once the rows are rebuilt.
void TCenterFm::RefreshAccounts() { HotNode = nullptr; }

void TCenterFm::RefreshContent() {}

void TCenterFm::PlaceFooterLabels(int FooterHeight)
{
    // Both labels need their final size first: the sum is placed from the right edge, and its
    // caption ends 8 pixels left of it. In a footer of 25 a label 15 high sits at y 5.
    RzLabelAllSum->adjustSize();
    RzLabelAll->adjustSize();
    RzLabelAllSum->move(RzPanelFooter->width() - RzLabelAllSum->width() - 2, (FooterHeight - RzLabelAllSum->height()) / 2);
    RzLabelAll->move(RzLabelAllSum->x() - RzLabelAll->width() - 8, (FooterHeight - RzLabelAll->height()) / 2);
}

void TCenterFm::ArrangePanels()
{
    const int clientW = ScrollBox->viewport()->width();
    // 200 wide beside the accounts; alone it takes the whole width less 8 pixels on each side. It
    // is sized first because the accounts' width and position follow from it.
    mpDesc->SetClientWidth(mpAccounts->isHidden() ? std::max(clientW - 16, 200) : 200);
    const int h = QuickButtonsHeight();
    // What a panel 200 high leaves for the buttons. With a header of 24 that is 200 - 24 - 50 - 24
    // = 102: three buttons need 96 and fit, four need 128 and raise the height to 128 + 24 + 24 +
    // 50 + 20 = 246.
    const int room = 200 - mpDesc->HeaderHeight() - PnlNewAcct->height() - PnlDescBottom->height();
    mpDesc->SetClientHeight(room < h ? h + PnlDescBottom->height() + mpDesc->HeaderHeight() + PnlNewAcct->height() + 20 : 200);
    const QRect dc = mpDesc->ClientRect();
    PnlNewAcct->setGeometry(dc.left(), dc.top(), dc.width(), PnlNewAcct->height());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 here and the - 1 in the
    // height below.
    PnlDescBottom->setGeometry(dc.left(), dc.bottom() - PnlDescBottom->height() + 1, dc.width(), PnlDescBottom->height());
    PnlDesc->setGeometry(dc.left(), PnlNewAcct->geometry().bottom() + 1, dc.width(),
                         PnlDescBottom->y() - PnlNewAcct->geometry().bottom() - 1);
    mpDesc->move(8, 6);
    // The rest of the width, at least 270. With 800 available and mpDesc at 200 this gives 576,
    // starting at x 216 and ending 8 short of the edge.
    mpAccounts->SetClientWidth(std::max(clientW - VisibleWidth(mpDesc) - 24, 270));
    mpAccounts->move(VisibleWidth(mpDesc) + 16, 6);
    const int footer = 25;
    mpAccounts->SetClientHeight(TreeHeight(TreeAcct) + footer);
    const QRect ac = mpAccounts->ClientRect();
    TreeAcct->setGeometry(ac.left(), ac.top(), ac.width(), ac.height() - footer);
    RzPanelFooter->setGeometry(ac.left(), ac.bottom() - footer + 1, ac.width(), footer);
    PlaceFooterLabels(footer);
    // The taller panel decides; 14 is the 6 above the panels and 8 below.
    ScrollContent->resize(clientW, std::max(VisibleHeight(mpDesc), VisibleHeight(mpAccounts)) + 14);
}

void TCenterFm::BuildQuickButtons()
{
    const QList<QPixmap> &pictures = ImgButtons();
    for (int i = 0; i < int(QuickFuncs.size()); ++i) {
        if (!QuickFuncs[i])
            continue;
        auto *b = new TLsBmpButton(PnlDesc);
        b->setObjectName(QStringLiteral("QuickFunc%1").arg(i));
        b->setProperty("Tag", i);
        b->setCursor(Qt::PointingHandCursor);
        // Both pictures of the pair must exist: function 3 uses 6 and 7 and so needs a list of at
        // least 8.
        if (pictures.size() > 2 * i + 1) {
            b->SetPicture(pictures.at(2 * i));
            b->SetHotPicture(pictures.at(2 * i + 1));
        } else if (i < QuickFuncCaptions().size()) {
            // No picture of its own: the caption drawn as one.
            b->SetPicture(captionPicture(QuickFuncCaptions().at(i), false));
            b->SetHotPicture(captionPicture(QuickFuncCaptions().at(i), true));
        }
        // A child added to a parent that is already visible stays hidden until it is shown.
        b->show();
        connect(b, &TLsBmpButton::clicked, this, [this, i] { QuickFuncClick(i); });
    }
}

void TCenterFm::ClearQuickButtons()
{
    for (QObject *child : PnlDesc->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            delete w;
}

void TCenterFm::LayoutQuickButtons()
{
    // Children come in creation order, so the buttons stand in the order of their numbers. Buttons
    // 22 high start at 10, 42 and 74.
    int top = 10;
    for (QObject *child : PnlDesc->children())
        if (auto *w = qobject_cast<QWidget *>(child)) {
            w->move(20, top);
            top += w->height() + 10;
        }
}

int TCenterFm::QuickButtonsHeight() const
{
    int n = 0;
    for (QObject *child : PnlDesc->children())
        n += qobject_cast<QWidget *>(child) ? 1 : 0;
    // 32 is the height 22 of a drawn caption plus the gap of 10 from LayoutQuickButtons; the real
    // button heights are not asked.
    return 32 * n;
}

// Functions 0 to 7 open the page at the same place in the table, 8 and 10 run as page links, and
// what is left, such as 9, goes to QuickFuncHook. With no hook set nothing happens.
void TCenterFm::QuickFuncClick(int Index)
{
    static const char *pages[] = {"TCategoryListFm", "TBudGetFm",   "TPlanListFm", "TSecurityCodeFm",
                                  "TSecurityPriceFm", "TCurrListFm", "TPracListFm", "TPersonListFm"};
    if (Index >= 0 && Index < 8) {
        if (MainCtrl)
            MainCtrl->ShowForm(QString::fromLatin1(pages[Index]), 0, false, 0);
        return;
    }
    // The fee settings and the settings dialog run as the pages' links of the same name do.
    if (Index == 8 || Index == 10) {
        THTMLNavigate().ExecuteLink(Index == 8 ? QStringLiteral("$_FeeSet") : QStringLiteral("$_SysSetting"));
        return;
    }
    if (QuickFuncHook())
        QuickFuncHook()(Index, this);
}

std::function<void(int, QWidget *)> &QuickFuncHook()
{
    // One hook for all pages, returned by reference so that it can be assigned from outside.
    static std::function<void(int, QWidget *)> hook;
    return hook;
}

void TCenterFm::CustomizeQuickFuncs()
{
    if (TCustomFuncDlg::Execute(QuickFuncs, QuickFuncCaptions()) != 1)
        return;
    // The old buttons go first, since building only adds and the layout counts every widget on the
    // panel. The new flags reach the ini file later, in SavePanelSettings.
    ClearQuickButtons();
    BuildQuickButtons();
    LayoutQuickButtons();
    ArrangePanels();
}

void TCenterFm::SetHelpHint()
{
    if (MoreHelpItem)
        MoreHelpItem->setStatusTip(QString());
}

void TCenterFm::BuildHelpMenu()
{
    MoreHelpItem = PopupHelp->addAction(QStringLiteral("更多..."));
    MoreHelpItem->setObjectName(QStringLiteral("MoreHelpItem"));
    SetHelpHint();
    // The status tip doubles as the topic that HelpItemClick passes to ShowHelp, so an item with
    // an empty tip has nothing to open and is hidden.
    MoreHelpItem->setVisible(!MoreHelpItem->statusTip().isEmpty());
}

void TCenterFm::HelpItemClick(QAction *Item)
{
    if (!Item)
        return;
    // An item whose data is 100 opens the feedback page in the browser; any other one shows the
    // help topic in its status tip.
    if (Item->data().toInt() == 100) {
        QUrl url(QStringLiteral("https://www.tovrin.com/infoweb/activity/FeedBack.aspx"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("PROID"), QStringLiteral("1"));
        query.addQueryItem(QStringLiteral("VER"), QStringLiteral("5.60"));
        url.setQuery(query);
        OpenInBrowser(url);
        return;
    }
    if (MainCtrl)
        MainCtrl->ShowHelp(Item->statusTip());
}
