// The account section of the home page: the asset view, the group view and the HTML list.
#include "FinanceCenter.h"

#include "CenterData.h"
#include "GeneratedPages.h"
#include "HomeList.h"
#include "OpenOutside.h"

#include "HTMLNavigate.h"
#include "PageHost.h"
#include "PrintGR.h"
#include "HtmlViewer.h"
#include "LinkRoute.h"
#include "MainCtrl.h"

#include "DBAccess.h"
#include "DicList.h"
#include "SettingUT.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QTabBar>
#include <QCursor>
#include <QMenu>
#include <QRegularExpression>
#include <QTreeWidget>

#include "Gbk.h"

namespace {

// A caption's position here is its category number, which kindInCategory, AssetCatFlags and the
// switch in TreeRowClicked also use. Moving or inserting a caption means changing all of them
// together.
const char *AssetCaptions[] = {"现金", "银行存款", "投资", "实物资产", "应收账款", "保险"};
// Debt numbering starts again at 0: the first caption collects kind 6 and the second kind 3, and
// their flags sit at AssetCatFlags[6] and [7].
const char *DebtCaptions[] = {"个人债务", "其它欠款"};

// Looks at the kind alone. Kinds 3 and 6 can be assets or debts depending on the sign of the
// balance, so RefreshAssetView tests the sign before it relies on this answer.
bool kindInCategory(int Category, int Kind)
{
    switch (Category) {
    case 0: return Kind == 1;
    case 1: return Kind == 2 || Kind == 3 || Kind == 5;
    case 2: return Kind == 8 || Kind == 9 || Kind == 10 || Kind == 12 || Kind == 14 || Kind == 15;
    case 3: return Kind == 7 || Kind == 11;
    case 4: return Kind == 6;
    case 5: return Kind == 13;
    default: return false;
    }
}

// Bit k stands for account kind k. Without Settings the mask 0xFFFE has bits 1 to 15 set, so those
// kinds all count as enabled.
quint32 enabledKinds() { return Settings ? quint32(Settings->UseAcctTypes()) : 0xFFFEu; }

// One enabled kind is enough: with only bit 3 set (mask 0x0008), the list {2, 3, 5} gives true.
// Kinds must stay below 32, the width of the shifted value.
bool anyEnabled(std::initializer_list<int> Kinds)
{
    const quint32 set = enabledKinds();
    for (int k : Kinds)
        if (set & (1u << k))
            return true;
    return false;
}

// One account copied out of the query, so that RefreshAssetView can go through the accounts again
// for each category row.
struct Acct
{
    int Id, Kind;
    QString Name, Curr;
    bool Hidden;
};

// Reads from the query's current row to its end and leaves it there, so the query must be freshly
// opened and can't be read a second time without repositioning.
QList<Acct> readAccts(TLsQuery *Q)
{
    QList<Acct> list;
    for (; !Q->Eof(); Q->Next())
        list << Acct{Q->FieldByName(u"ID")->AsInteger(), Q->FieldByName(u"AcctType")->AsInteger(), Q->FieldByName(u"Name")->AsString(),
                     Q->FieldByName(u"ChineseName")->AsString(), Q->FieldByName(u"HideFlag")->AsInteger() != 0};
    return list;
}

} // namespace

// The category number travels in the row itself and is read back from column 4. It can't be taken
// from the row's position, because disabled categories get no row: with kind 1 disabled, category
// 1 is the first row.
void TFinanceCenterFm::AddAssetCategories(QTreeWidget *Tree)
{
    // The flags are written by index without resizing, so AssetCatFlags must already be large
    // enough; this method and AddDebtCategories use indexes 0 to 7.
    AssetCatFlags[0] = anyEnabled({1});
    AssetCatFlags[1] = anyEnabled({2, 3, 5});
    AssetCatFlags[2] = anyEnabled({8, 9, 10, 12});
    AssetCatFlags[3] = anyEnabled({7, 11});
    AssetCatFlags[4] = anyEnabled({6});
    AssetCatFlags[5] = anyEnabled({13});
    for (int c = 0; c < 6; ++c)
        if (AssetCatFlags[c])
            AddRow(Tree, nullptr, 0, QLatin1Char(' ') + QString::fromUtf8(AssetCaptions[c]), QString(), QString(), c);
}

// The rows carry 0 and 1, not 6 and 7, so a category number means something only together with the
// tree it came from.
void TFinanceCenterFm::AddDebtCategories(QTreeWidget *Tree)
{
    AssetCatFlags[6] = anyEnabled({6});
    for (int c = 0; c < 2; ++c)
        if (AssetCatFlags[6 + c])
            AddRow(Tree, nullptr, 0, QLatin1Char(' ') + QString::fromUtf8(DebtCaptions[c]), QString(), QString(), c);
}

// Refills only the trees of the current view (AcctView 3 is the group view), so a change of
// AcctView must be followed by this call before the other view is shown.
void TFinanceCenterFm::RefreshAccounts()
{
    TCenterFm::RefreshAccounts();
    if (AcctView == 3)
        RefreshGroupView();
    else
        RefreshAssetView();
    // The refill threw the old rows away, and their open or closed state with them, so the last
    // choice is applied again. Both calls also end in ArrangePanels, which fits the page to the
    // new rows.
    if (ExpandOnRefresh)
        HomeExpandAll();
    else
        HomeCollapseAll();
}

// Builds one row for each account group with its members below. An account without a group gets no
// row and no share in the total, so this total can differ from that of the asset view. A group
// without members stays, with a sum of zero.
void TFinanceCenterFm::RefreshGroupView()
{
    // Repainting stays off until the tree is complete. Nothing may return between here and the
    // matching call below, or the tree would stay frozen; a failed query therefore just leaves an
    // empty tree and a zero total.
    TreeAcct->setUpdatesEnabled(false);
    TreeAcct->clear();
    const int base = CenterBaseCurrency();
    double total = 0;
    TDicList groups;
    TDicList members;
    if (groups.OpenAcctGroups(true) && members.OpenActiveAcctsWithGroups()) {
        struct Member
        {
            int Id, Kind, Group;
            QString Name, Curr;
        };
        // The members are read into memory first because the loop below searches all of them again
        // for each group.
        QList<Member> list;
        for (TLsQuery *q = members.Query; !q->Eof(); q->Next())
            list << Member{q->FieldByName(u"ID")->AsInteger(), q->FieldByName(u"AcctType")->AsInteger(),
                           q->FieldByName(u"Groupid")->AsInteger(), q->FieldByName(u"Name")->AsString(),
                           q->FieldByName(u"ChineseName")->AsString()};
        for (TLsQuery *q = groups.Query; !q->Eof(); q->Next()) {
            const int gid = q->FieldByName(u"ID")->AsInteger();
            if (gid <= 0)
                continue;
            // The amount column starts empty; the sum is written once the members have been added
            // up.
            QTreeWidgetItem *row = AddRow(TreeAcct, nullptr, gid, QLatin1Char(' ') + q->FieldByName(u"Name")->AsString(), QString(),
                                          QString(), 0);
            double sum = 0;
            for (const Member &m : list)
                if (m.Group == gid) {
                    // B is shown next to the account's own currency, while V is summed under the
                    // base currency caption. If an account had B 100 and V 700, its row would show
                    // 100 and its group would grow by 700.
                    const TAcctAmounts a = CenterAcctAmounts(m.Id, base);
                    AddRow(TreeAcct, row, m.Id, QStringLiteral("  ") + m.Name, m.Curr, FormatMoney2n(a.B), m.Kind);
                    sum = AddExact(sum, a.V);
                }
            row->setText(3, FormatMoney2n(sum));
            total = AddExact(total, sum);
        }
    }
    TreeAcct->setUpdatesEnabled(true);
    RzLabelAll->setText(QStringLiteral("按%1合计：").arg(CenterBaseCurrencyName()));
    RzLabelAllSum->setText(FormatMoney2n(total));
    RzLabelAllSum->setStyleSheet(total < 0 ? QStringLiteral("color:red") : QString());
}

// Reads accounts, memberships and group names into memory, then fills the category rows of both
// trees. Kinds 3 and 6 go to one tree or the other by the sign of their balance, so no account is
// counted on both sides. A failed account query leaves the category rows in place.
void TFinanceCenterFm::RefreshAssetView()
{
    AssetTree->setUpdatesEnabled(false);
    DebtTree->setUpdatesEnabled(false);
    AssetTree->clear();
    DebtTree->clear();
    const int base = CenterBaseCurrency();
    TDicList list;
    QList<Acct> accts;
    if (list.OpenAcctList(QString(), 0, {}, QString(), true, nullptr, false, false, false))
        accts = readAccts(list.Query);
    struct Member
    {
        int Id, Kind, Group;
        QString Name, Curr;
        bool Hidden;
    };
    QList<Member> members;
    // Accounts that belong to a group. In category 1 they appear below their group's row, so the
    // flat list there must leave them out or they would count twice.
    QSet<int> grouped;
    TDicList withGroups;
    if (withGroups.OpenActiveAcctsWithGroups())
        for (TLsQuery *q = withGroups.Query; !q->Eof(); q->Next()) {
            const Member m{q->FieldByName(u"ID")->AsInteger(), q->FieldByName(u"AcctType")->AsInteger(),
                           q->FieldByName(u"Groupid")->AsInteger(), q->FieldByName(u"Name")->AsString(),
                           q->FieldByName(u"ChineseName")->AsString(), q->FieldByName(u"HideFlag")->AsInteger() != 0};
            members << m;
            if (m.Group > 0)
                grouped.insert(m.Id);
        }
    QList<QPair<int, QString>> groupNames;
    TDicList groups;
    if (groups.OpenAcctGroups(true))
        for (TLsQuery *q = groups.Query; !q->Eof(); q->Next())
            if (q->FieldByName(u"ID")->AsInteger() > 0)
                groupNames << qMakePair(q->FieldByName(u"ID")->AsInteger(), q->FieldByName(u"Name")->AsString());

    // The same account is looked at for each category row and again within the groups, so its
    // amounts are worked out once and kept. The cache lives for one refill only, so the next one
    // reads fresh figures.
    QHash<int, TAcctAmounts> amounts;
    auto amountOf = [&](int id) {
        auto it = amounts.find(id);
        if (it == amounts.end())
            it = amounts.insert(id, CenterAcctAmounts(id, base));
        return *it;
    };
    double assetTotal = 0, debtTotal = 0;
    AddAssetCategories(AssetTree);
    AddDebtCategories(DebtTree);
    for (int r = 0; r < AssetTree->topLevelItemCount(); ++r) {
        QTreeWidgetItem *cat = AssetTree->topLevelItem(r);
        const int c = cat->text(4).toInt();
        double sum = 0, groupSum = 0;
        for (const Acct &a : accts) {
            const TAcctAmounts m = amountOf(a.Id);
            // A negative balance of kind 3 or 6 is a debt and is listed in the other tree: -500 is
            // skipped here, while 0 stays an asset. Other kinds stay here even when negative and
            // lower the sum.
            if (m.B < 0 && (a.Kind == 3 || a.Kind == 6))
                continue;
            // Group membership matters only in category 1; a grouped account of another category
            // is still listed directly below its category.
            if (!kindInCategory(c, a.Kind) || (c == 1 && grouped.contains(a.Id)))
                continue;
            AddRow(AssetTree, cat, a.Id, QStringLiteral("  ") + a.Name, a.Curr, FormatMoney2n(m.B), a.Kind);
            sum = AddExact(sum, m.V);
        }
        if (c == 1) {
            // Groups are shown only below category 1. A group may also hold accounts of other
            // kinds, so its members are filtered again before they are added.
            for (const auto &g : groupNames) {
                bool hasMember = false;
                for (const Member &m : members)
                    hasMember = hasMember || m.Group == g.first;
                if (!hasMember)
                    continue;
                QTreeWidgetItem *row = AddRow(AssetTree, cat, g.first, QStringLiteral("  ") + g.second, QString(), QStringLiteral("0"), 0);
                double gs = 0;
                for (const Member &m : members) {
                    if (m.Group != g.first)
                        continue;
                    const TAcctAmounts am = amountOf(m.Id);
                    // The sign rule for kind 3 has to be repeated here, since the group rows are
                    // filled from the membership list and not from the filtered loop above.
                    if ((am.B >= 0 || m.Kind != 3) && (m.Kind == 2 || m.Kind == 3 || m.Kind == 5) && !m.Hidden) {
                        AddRow(AssetTree, row, m.Id, QStringLiteral("      ") + m.Name, m.Curr, FormatMoney2n(am.B), m.Kind);
                        gs = AddExact(gs, am.V);
                    }
                }
                // A group whose members were all filtered out gets no row. Deleting a
                // QTreeWidgetItem also takes it out of its tree.
                if (row->childCount() == 0)
                    delete row;
                else {
                    row->setText(3, FormatMoney2n(gs));
                    groupSum = AddExact(groupSum, gs);
                }
            }
        }
        // The two sums don't overlap: one holds the accounts listed directly, the other those
        // below group rows. With 100 and 50 the category shows 150.
        cat->setText(3, FormatMoney2n(sum + groupSum));
        assetTotal = AddExact(assetTotal, sum + groupSum);
    }
    for (int r = 0; r < DebtTree->topLevelItemCount(); ++r) {
        QTreeWidgetItem *cat = DebtTree->topLevelItem(r);
        // Category 0 takes kind 6 and the other takes kind 3. Together with the test for a
        // negative balance this is the exact counterpart of the skip in the asset loop.
        const int wanted = cat->text(4).toInt() == 0 ? 6 : 3;
        double sum = 0;
        for (const Acct &a : accts) {
            const TAcctAmounts m = amountOf(a.Id);
            if (m.B < 0 && a.Kind == wanted) {
                AddRow(DebtTree, cat, a.Id, QStringLiteral("  ") + a.Name, a.Curr, FormatMoney2n(m.B), a.Kind);
                sum = AddExact(sum, m.V);
            }
        }
        cat->setText(3, FormatMoney2n(sum));
        debtTotal = AddExact(debtTotal, sum);
    }
    AssetTree->setUpdatesEnabled(true);
    DebtTree->setUpdatesEnabled(true);
    const QString caption = QStringLiteral("按%1合计：").arg(CenterBaseCurrencyName());
    LblAsset->setText(caption);
    LblDebt->setText(caption);
    // The group view writes its own result into the same footer labels, so each refill has to set
    // caption, sum and colour again.
    RzLabelAll->setText(caption);
    LblAssetTotal->setText(FormatMoney2n(assetTotal));
    LblDebtTotal->setText(FormatMoney2n(debtTotal));
    LblDebtTotal->setStyleSheet(debtTotal < 0 ? QStringLiteral("color:red") : QString());
    // Debts are kept with their minus sign, so net worth is a plain addition: assets of 1000 and
    // debts of -300 give 700.
    RzLabelAllSum->setText(FormatMoney2n(assetTotal + debtTotal));
    RzLabelAllSum->setStyleSheet(assetTotal + debtTotal < 0 ? QStringLiteral("color:red") : QString());
}

// Handles only top-level rows without children in the asset and debt trees. Those are category
// rows, so column 4 holds a category number; in account rows the same column holds the account's
// kind. Group tree rows, account rows and filled categories go to the base class.
void TFinanceCenterFm::TreeRowClicked(QTreeWidget *Tree, QTreeWidgetItem *Row)
{
    if (Tree == TreeAcct || !Row || Row->parent() || Row->childCount() > 0) {
        TCenterFm::TreeRowClicked(Tree, Row);
        return;
    }
    // An empty category row starts the wizard of its kinds.
    if (!MainCtrl)
        return;
    const int c = Row->text(4).toInt();
    if (Tree == AssetTree) {
        // Categories that cover one kind (0, 4 and 5) name that kind directly; those that cover
        // several (1, 2 and 3) open the wizard for a group of kinds.
        switch (c) {
        case 0: MainCtrl->NewAccount(1, 1, true); break;
        case 1: MainCtrl->NewAccountOfGroup(2, true); break;
        case 2: MainCtrl->NewAccountOfGroup(3, true); break;
        case 3: MainCtrl->NewAccountOfGroup(4, true); break;
        case 4: MainCtrl->NewAccount(6, 1, true); break;
        case 5: MainCtrl->NewAccount(13, 1, true); break;
        default: break;
        }
    } else {
        // The same pairing as in RefreshAssetView: debt category 0 is kind 6, category 1 is kind
        // 3.
        MainCtrl->NewAccount(c == 0 ? 6 : 3, 1, true);
    }
}

// Besides opening the rows it sets ExpandOnRefresh, so later refills open them again.
// ArrangePanels runs even when the trees are empty.
void TFinanceCenterFm::HomeExpandAll()
{
    if (AcctView == 3) {
        ExpandAll(TreeAcct);
    } else if (AssetTree->topLevelItemCount() > 0 || DebtTree->topLevelItemCount() > 0) {
        // The trees' signals stay blocked to the end of this block, so listeners aren't called for
        // single rows; one LayoutAssetPanel call then measures the final state.
        const QSignalBlocker a(AssetTree), d(DebtTree);
        AssetTree->expandAll();
        DebtTree->expandAll();
        LayoutAssetPanel(0);
    }
    ExpandOnRefresh = true;
    ArrangePanels();
}

// The counterpart of HomeExpandAll: the trees are measured after closing, so the section shrinks,
// and later refills start collapsed.
void TFinanceCenterFm::HomeCollapseAll()
{
    if (AcctView == 3) {
        CollapseAll(TreeAcct);
    } else if (AssetTree->topLevelItemCount() > 0 || DebtTree->topLevelItemCount() > 0) {
        const QSignalBlocker a(AssetTree), d(DebtTree);
        AssetTree->collapseAll();
        DebtTree->collapseAll();
        LayoutAssetPanel(0);
    }
    ExpandOnRefresh = false;
    ArrangePanels();
}

// Toggles between 2, the asset view, and 3, the group view; any other value leads to 2. AcctView
// has to change first, because the refill and the layout both choose by it.
void TFinanceCenterFm::SwitchViewMode()
{
    AcctView = AcctView == 2 ? 3 : 2;
    RefreshAccounts();
    ArrangePanels();
    ShowTreeOrAssets(AcctView == 3);
}

// The group tree and the asset panel are given the same rectangle by LayoutAssetPanel, so only one
// of them may be visible at a time.
void TFinanceCenterFm::ShowTreeOrAssets(bool TreeMode)
{
    PnlAcctByAsset->setVisible(!TreeMode);
    LblAssetDebt->setVisible(!TreeMode);
    TreeAcct->setVisible(TreeMode);
    LayoutAssetPanel(0);
}

// Works from the inside out: the heights of the trees give the section's height, and the section's
// client area then gives the place of each part. It must run again whenever rows are added,
// removed, opened or closed.
void TFinanceCenterFm::LayoutAssetPanel(int Which)
{
    Q_UNUSED(Which);
    const bool groupView = AcctView == 3;
    const int footer = groupView ? 25 : 52;
    const int assetH = TreeHeight(AssetTree) + PnlAssetTop->height();
    const int debtH = TreeHeight(DebtTree) + PnlDebtTop->height();
    // Has to come before ClientRect is read, because everything below is placed within the new
    // size. With an asset part of 200, a debt part of 100 and the footer of 52, it asks for 352.
    mpAccounts->SetClientHeight(groupView ? TreeHeight(TreeAcct) + footer : assetH + debtH + footer);
    const QRect ac = mpAccounts->ClientRect();
    const int bodyH = ac.height() - footer;
    TreeAcct->setGeometry(ac.left(), ac.top(), ac.width(), bodyH);
    PnlAcctByAsset->setGeometry(ac.left(), ac.top(), ac.width(), bodyH);
    // Positions within a part are relative to that part. Both labels are resized to their text
    // first, since the total is aligned to the right edge by its width and the caption is set
    // directly to the left of it.
    auto placePart = [&](QWidget *part, QWidget *top, QLabel *lbl, QLabel *total, QTreeWidget *tree, int y, int h) {
        part->setGeometry(0, y, ac.width(), h);
        top->setGeometry(0, 0, ac.width(), top->height());
        total->adjustSize();
        lbl->adjustSize();
        total->move(top->width() - total->width() - 2, (top->height() - total->height()) / 2);
        lbl->move(total->x() - lbl->width(), (top->height() - lbl->height()) / 2);
        // The tree starts 108 pixels in and leaves 150 free on the right only if more than 200
        // remain: a width of 600 gives 342, while 400 would leave 142, so the tree takes 292
        // instead.
        tree->setGeometry(108, top->height(), ac.width() - 108 - 150 > 200 ? ac.width() - 108 - 150 : ac.width() - 108, h - top->height());
    };
    placePart(PnlAsset, PnlAssetTop, LblAsset, LblAssetTotal, AssetTree, 0, assetH);
    placePart(PnlDebt, PnlDebtTop, LblDebt, LblDebtTotal, DebtTree, assetH, debtH);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. With top 0, height 352
    // and a footer of 52 it gives 351 - 52 + 1 = 300, directly below the body.
    RzPanelFooter->setGeometry(ac.left(), ac.bottom() - footer + 1, ac.width(), footer);
    LblAssetDebt->adjustSize();
    LblAssetDebt->move(8, (footer - LblAssetDebt->height()) / 2);
    PlaceFooterLabels(footer);
    // A row expanded or collapsed changes the section's height: the sections below follow it.
    if (!m_arranging)
        ArrangePanels();
}

namespace {

// The list's links keep their text on one line ("white-space:nowrap" of the page): the view breaks
// lines only at the level of paragraphs, so the characters (and character references) of each
// link's text are glued with word joiners, which take no room and forbid a break between them. Done
// on the text before it is laid out: an edit of the laid-out document would lay it out again.
QString keepLinksWhole(const QString &Html)
{
    // The link's text may not contain another tag, so a link with nested markup doesn't match and
    // passes through unchanged.
    static const QRegularExpression link(QStringLiteral("(<a\\b[^>]*>)([^<]*)</a>"),
                                         QRegularExpression::CaseInsensitiveOption);
    // A character reference or one character (a surrogate pair is one).
    static const QRegularExpression unit(QStringLiteral("&#?[A-Za-z0-9]+;|."), QRegularExpression::DotMatchesEverythingOption);
    QString out;
    qsizetype last = 0;
    for (auto it = link.globalMatch(Html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies everything from the end of the previous link's text up to this one's, including
        // the opening tag. As last stops before the closing tag, that tag comes along with the
        // next piece.
        out += QStringView(Html).mid(last, m.capturedStart(2) - last);
        QString glued;
        for (auto u = unit.globalMatch(m.captured(2)); u.hasNext();) {
            if (!glued.isEmpty())
                glued += QStringLiteral("&#8288;");
            // References are matched before single characters, so they stay in one piece: the text
            // A&amp;B becomes A&#8288;&amp;&#8288;B.
            glued += u.next().captured(0);
        }
        out += glued;
        last = m.capturedEnd(2);
    }
    return out + Html.mid(last);
}

} // namespace

// Creates the view on the first call and returns the same one afterwards. ScrollContent is its
// parent and so deletes it.
TtvHTMLViewer *TFinanceCenterFm::HomeWeb()
{
    if (Web)
        return Web;
    Web = new TtvHTMLViewer(ScrollContent);
    Web->setObjectName(QStringLiteral("Web"));
    // No scroll bars: the page scrolls as a whole.
    Web->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Web->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines break between words only: a link's name is never cut (see keepLinksWhole).
    Web->setWordWrapMode(QTextOption::WordWrap);
    // Link handler and filter are set before the view is returned, so they are in place when
    // ShowHomeListPage loads the first page.
    Web->OnHotSpotClick = [this](const QString &Target, bool &Handled) { Handled = HomeListLinkClicked(Target); };
    Web->HtmlFilter = keepLinksWhole;
    Web->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Web, &QWidget::customContextMenuRequested, this, [this] { CustomMenu->popup(QCursor::pos()); });
    Web->show();
    return Web;
}

// An unreadable file changes nothing: the page shown and the path its links are judged by both
// stay. The sections are arranged again only while the list's tab is current and no ArrangePanels
// is running, which would otherwise be entered a second time.
void TFinanceCenterFm::ShowHomeListPage(const QString &FileName)
{
    if (!QFileInfo(FileName).isReadable())
        return;
    // Set before loading, so that the links of the new page are never judged by the old path; it
    // is made absolute because it is turned into a file URL.
    m_homeListFile = QFileInfo(FileName).absoluteFilePath();
    // The file names its own character set, so the view reads it as written.
    HomeWeb()->LoadFromFile(m_homeListFile);
    // Its height follows the text.
    if (!m_arranging && TabAcct->currentIndex() == 1)
        ArrangePanels();
}

// Returns a reference to one function shared by all home pages, so an assignment through it holds
// until the next one. An empty function makes outside links do nothing.
std::function<void(const QUrl &)> &TFinanceCenterFm::HomeListOpenHook()
{
    static std::function<void(const QUrl &)> open = [](const QUrl &Url) { OpenInBrowser(Url); };
    return open;
}

bool TFinanceCenterFm::HomeListLinkClicked(const QString &Target)
{
    return HomeListLinkClicked(m_homeListFile.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_homeListFile), QUrl(Target));
}

// The result means "dealt with", not "opened": a refused link also returns true, so that the view
// doesn't go on to show it. Only Follow returns false.
bool TFinanceCenterFm::HomeListLinkClicked(const QUrl &PageUrl, const QUrl &Target)
{
    // The generated list lives in the generated pages' folder, so it is one of the program's own
    // pages; a local page it links to is judged by where that page lies, not by the list.
    const TLinkRoutes routes(QStringList{Settings ? Settings->GetHtmlPath() : QString(), genpages::Folder()});
    switch (routes.Route(PageUrl, Target)) {
    case TLinkRoute::Command:
        if (HomeListLinkHook())
            HomeListLinkHook()(TLinkRoutes::LinkText(Target));
        else
            THTMLNavigate().ExecuteLink(TLinkRoutes::LinkText(Target));
        return true;
    case TLinkRoute::OpenOutside:
        if (HomeListOpenHook())
            HomeListOpenHook()(Target);
        return true;
    case TLinkRoute::Refuse:
        return true;
    case TLinkRoute::Follow:
        break;
    }
    return false;
}

// Asks for the accounts with the same arguments as RefreshAssetView, so both views start from the
// same list. If the query fails, the result is empty.
QList<THomeListAcct> TFinanceCenterFm::HomeListAccts()
{
    const int base = CenterBaseCurrency();
    QList<THomeListAcct> accts;
    TDicList list;
    if (list.OpenAcctList(QString(), 0, {}, QString(), true, nullptr, false, false, false))
        for (const Acct &a : readAccts(list.Query)) {
            const TAcctAmounts m = CenterAcctAmounts(a.Id, base);
            accts << THomeListAcct{a.Id, a.Name, a.Kind, m.B, m.V, a.Hidden, a.Curr};
        }
    return accts;
}

// Fills the template with the accounts, writes the page to a file and shows that file. Each early
// return leaves the page shown before untouched.
void TFinanceCenterFm::BuildHomeList()
{
    if (!Settings || !CenterBookOpen())
        return;
    QFile tpl(Settings->GetHtmlPath() + QStringLiteral("NavPanel/HomeList.dat"));
    // The list's links run commands: a template others could have written makes no list.
    if (!TSettings::TrustedInstallFile(tpl.fileName()) || !tpl.open(QIODevice::ReadOnly))
        return;
    // Template and finished page are both GBK on disk; in between the text is handled as a
    // QString, so decoding here and encoding on writing belong together.
    const QString text = gbk::decode(tpl.readAll());
    const QString page = BuildHomeListText(text, HomeListAccts(), CenterBaseCurrencyName());
    // Every name and balance of the book: written for the user only, outside the installation.
    const QString folder = genpages::SubFolder(QStringLiteral("NavPanel"));
    // Without a folder this path would point to the root directory; the test below checks the
    // folder first, so nothing is written there.
    const QString out = folder + QStringLiteral("/HomeList.htm");
    if (folder.isEmpty() || !genpages::Write(out, gbk::encode(page)))
        return;
    ShowHomeListPage(out);
}
