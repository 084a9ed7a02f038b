/*
 * Shows the investment accounts by kind, the month's gains and losses with three totals, and a
 * composition chart, as sections stacked on one scrolling page. RefreshContent decides which
 * sections may appear, RefreshData fills the open ones, and ArrangePanels places them from top to
 * bottom by their current heights. A hidden section is skipped by its refresh method, so it must
 * be refilled when it is shown again. PanelFlags keeps the user's choice for the two lower
 * sections apart from their hidden state, because they are also hidden when no investment account
 * exists.
 */
#include "InvestingCenter.h"

#include "CenterData.h"
#include "CenterHooks.h"
#include "FigureDelegate.h"
#include "tvScrollBox.h"

#include "ColorUnit.h"
#include "LsChart.h"
#include "MainCtrl.h"
#include "PageTable.h"

#include "DBAccess.h"
#include "DicList.h"
#include "IniUnt.h"
#include "SettingUT.h"
#include "Statistic.h"

#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTreeWidget>

#include <cmath>

namespace {

TLsIniFile *investingCenterIni() { return Settings ? Settings->IniFile() : nullptr; }

double round4(double Value) { return std::round(Value * 10000.0) / 10000.0; }

// The investment kinds in their row order.
const int InvestKinds[] = {8, 9, 10, 12, 14, 15};

QLabel *investingCenterLabel(QWidget *Parent, const QString &Name, const QString &Text)
{
    auto *l = new QLabel(Text, Parent);
    l->setObjectName(Name);
    return l;
}

} // namespace

// The function object lives in a local static and is returned by reference, so an assignment
// through it applies to each page from then on. While it is empty, RefreshIncomePanel uses
// TStatistic.
std::function<void(QStringList &)> &TInvestingCenterFm::SummarySource()
{
    static std::function<void(QStringList &)> source;
    return source;
}

TInvestingCenterFm::TInvestingCenterFm(QWidget *parent) : TCenterFm(parent)
{
    setObjectName(QStringLiteral("TInvestingCenterFm"));
    QWidget *canvas = ScrollContent;
    TreeAcct->setColumnWidth(2, 66);
    TreeAcct->setColumnWidth(3, 108);
    miSavingAcct->setVisible(false);

    // "投资损益"
    MpSY = new THeaderPanel(canvas);
    MpSY->setObjectName(QStringLiteral("MpSY"));
    MpSY->SetTitle(QStringLiteral("投资损益"));
    MpSY->SetHideCloseBtn(true);
    MpSY->SetHideOperateBtn(true);
    dxTreeListSY = MakeFigureTable(MpSY, QStringLiteral("dxTreeListSY"), 6);
    dxTreeListSY->setColumnWidth(0, 120);
    dxTreeListSY->setColumnWidth(1, 80);
    dxTreeListSY->header()->setStretchLastSection(false);
    dxTreeListSY->setUniformRowHeights(false); // the rows grow when their captions wrap
    // labels[r][c] is the caption of figure L[3 * c + r], so labels[1][2] belongs to L[7]. The
    // last cell has no caption because there are only eight figures.
    const QStringList labels[3] = {
        {QStringLiteral("上市证券买卖盈亏:"), QStringLiteral("基金买卖盈亏:"), QStringLiteral("非上市债券利息收入:")},
        {QStringLiteral("上市证券利息收入:"), QStringLiteral("基金利息收入:"), QStringLiteral("外汇交易账面收益:")},
        {QStringLiteral("上市证券浮动盈亏:"), QStringLiteral("基金浮动盈亏:"), QString()}};
    for (int r = 0; r < 3; ++r) {
        auto *row = new QTreeWidgetItem(dxTreeListSY);
        for (int c = 0; c < 3; ++c) {
            row->setText(2 * c, labels[r][c]);
            row->setTextAlignment(2 * c, Qt::AlignLeft | Qt::AlignVCenter);
            row->setTextAlignment(2 * c + 1, Qt::AlignCenter);
        }
    }
    PnlSYlFooter = new QWidget(MpSY);
    PnlSYlFooter->setObjectName(QStringLiteral("PnlSYlFooter"));
    PnlSYlFooter->setAutoFillBackground(true);
    // The three captions are kept only under their object names, which ArrangeIncomeSection looks
    // up and uses without a null check, so a rename here must be made there too.
    investingCenterLabel(PnlSYlFooter, QStringLiteral("lbActuCaption"), QStringLiteral("合计证券实现盈亏:"));
    investingCenterLabel(PnlSYlFooter, QStringLiteral("lbPALCaption"), QStringLiteral("合计证券浮动盈亏:"));
    investingCenterLabel(PnlSYlFooter, QStringLiteral("lbProfitCaption"), QStringLiteral("合计损益:"));
    LbActu = investingCenterLabel(PnlSYlFooter, QStringLiteral("LbActu"), QStringLiteral("0.00"));
    LbPAL = investingCenterLabel(PnlSYlFooter, QStringLiteral("LbPAL"), QStringLiteral("0.00"));
    LbProfit = investingCenterLabel(PnlSYlFooter, QStringLiteral("LbProfit"), QStringLiteral("0.00"));
    for (QLabel *l : {LbActu, LbPAL, LbProfit})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    MpSY->OnCloseClick = [this](THeaderPanel *s) { closeSection(s); };

    // "投资组合图"
    mpProperty = new THeaderPanel(canvas);
    mpProperty->setObjectName(QStringLiteral("mpProperty"));
    mpProperty->SetTitle(QStringLiteral("投资组合图"));
    mpProperty->SetHideCloseBtn(true);
    ChartProperty = new TLsChart(mpProperty);
    ChartProperty->setObjectName(QStringLiteral("ChartProperty"));
    ChartProperty->PercentFormat = QStringLiteral("##0.##%");
    ChartProperty->SetTitle(QString());
    pmChart = new QMenu(this);
    pmChart->setObjectName(QStringLiteral("pmChart"));
    connect(pmChart->addAction(QStringLiteral("关闭本区域显示")), &QAction::triggered, this, [this] { mpProperty->Close(); });
    connect(pmChart->addAction(QStringLiteral("查看详情")), &QAction::triggered, this, [] {
        if (MainCtrl)
            MainCtrl->ShowForm(QStringLiteral("TRptinvestChartFm"), 0, false, 0);
    });
    // Moving the point left by the menu's own width makes the menu open to the left of p instead
    // of to its right.
    mpProperty->OnOperateClick = [this](THeaderPanel *, QPoint p) { pmChart->popup(p - QPoint(pmChart->sizeHint().width(), 0)); };
    mpProperty->OnCloseClick = [this](THeaderPanel *s) { closeSection(s); };

    _lbl = investingCenterLabel(canvas, QStringLiteral("_lbl"), QString());
    _lbl->resize(1, 1);

    // The right-click menu.
    auto menuItem = [this](const QString &name, const QString &caption, int index) {
        QAction *a = CustomMenu->addAction(caption);
        a->setObjectName(name);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, index] { ToggleSection(index); });
        return a;
    };
    miDesc = menuItem(QStringLiteral("miDesc"), QStringLiteral("开始使用"), 0);
    miAcct = menuItem(QStringLiteral("miAcct"), QStringLiteral("账户"), 2);
    miSY = menuItem(QStringLiteral("miSY"), QStringLiteral("投资损益"), 1);
    miProperty = menuItem(QStringLiteral("miProperty"), QStringLiteral("投资组合图"), 3);
    miDesc->setVisible(false);
    // The ticks are set just before the menu opens, since closeSection and RefreshContent also
    // change what is hidden. isHidden is used instead of isVisible because it reports the
    // section's own state even while the page itself is not on screen.
    connect(CustomMenu, &QMenu::aboutToShow, this, [this] {
        miDesc->setChecked(!mpDesc->isHidden());
        miSY->setChecked(!MpSY->isHidden());
        miAcct->setChecked(!mpAccounts->isHidden());
        miProperty->setChecked(!mpProperty->isHidden());
    });

    const QList<QPair<QString, QString>> help{
        {QStringLiteral("如何定制首页和各中心界面？"), QStringLiteral("web\\z30.htm")},
        {QStringLiteral("证券市场有A股、B股、H股等等，如何建立证券账户呢？"), QStringLiteral("web\\z16.htm")},
        {QStringLiteral("如何设置沪深市证券交易费率？"), QStringLiteral("WEB\\Z17.htm")},
        {QStringLiteral("如何添加股票或基金的名称、代码资料？"), QStringLiteral("web\\z18.htm")},
        {QStringLiteral("如何删除不需要的证券收盘价或基金净值？"), QStringLiteral("web\\z19.htm")},
        {QStringLiteral("如何将外汇账户的资金划转到其他账户中？"), QStringLiteral("web\\z20.htm")},
        {QStringLiteral("账户余额与实际不符时，如何调整？"), QStringLiteral("web\\z21.htm")},
        {QStringLiteral("如何建立国债的买卖记录？"), QStringLiteral("web\\z48.htm")},
        {QStringLiteral("如何建立外币之间的直接汇率,到时候外汇交易以哪个汇率为准？"), QStringLiteral("web\\z49.htm")}};
    for (const auto &h : help)
        PopupHelp->addAction(h.first)->setStatusTip(h.second);
    mpDesc->hide();
}

// FormDestroy runs here, while the object is still a TInvestingCenterFm, so virtual calls it makes
// reach this class's overrides. From the base destructor they would not.
TInvestingCenterFm::~TInvestingCenterFm() { FormDestroy(); }

void TInvestingCenterFm::SetHelpHint()
{
    if (MoreHelpItem)
        MoreHelpItem->setStatusTip(QStringLiteral("web\\k05.htm"));
}

void TInvestingCenterFm::InitPanels()
{
    TCenterFm::InitPanels();
    // Other methods index the flags without a bounds check, so the five entries have to exist
    // before those run.
    PanelFlags.assign(5, true);
}

void TInvestingCenterFm::LoadPanelSettings()
{
    TCenterFm::LoadPanelSettings();
    mpDesc->hide();
    MpSY->setVisible(PanelFlags[1]);
    mpAccounts->setVisible(PanelFlags[2]);
    mpProperty->setVisible(PanelFlags[3]);
}

void TInvestingCenterFm::SavePanelSettings()
{
    // Flags 1 and 3 are not read from the widgets. RefreshContent hides those sections when there
    // are no investment accounts, and saving that state would overwrite the user's choice;
    // ToggleSection and closeSection keep the two flags current instead.
    PanelFlags[0] = !mpDesc->isHidden();
    PanelFlags[2] = !mpAccounts->isHidden();
    TCenterFm::SavePanelSettings();
}

void TInvestingCenterFm::ApplyTheme()
{
    TCenterFm::ApplyTheme();
    QPalette pal = PnlSYlFooter->palette();
    pal.setColor(QPalette::Window, ToQColor(CurrentScheme().ChildForm.PanelColor));
    PnlSYlFooter->setPalette(pal);
}

void TInvestingCenterFm::RefreshContent()
{
    TDicList list;
    bool any = false;
    // A list that cannot be opened leaves any false and counts as having no accounts.
    if (list.OpenAcctList(QString(), 0, {}, QString(), true, nullptr, false, true, false))
        any = !list.Query->Eof();
    if (!any) {
        // Only the widgets and their menu items are hidden; the flags stay untouched, so the
        // user's choice is still there once an account exists.
        MpSY->hide();
        mpProperty->hide();
        miSY->setVisible(false);
        miProperty->setVisible(false);
        return;
    }
    TLsIniFile *file = investingCenterIni();
    const int first = file ? file->ReadInteger(QStringLiteral("Larkspend"), QStringLiteral("FirstNewAcct"), 1) : 1;
    // The first pass that finds an account opens both sections regardless of their flags and
    // stores 0, so that later passes follow the flags. Without a settings file the value is 1 on
    // each pass.
    if (first == 1) {
        MpSY->show();
        mpProperty->show();
        if (file)
            file->WriteInteger(QStringLiteral("Larkspend"), QStringLiteral("FirstNewAcct"), 0);
        PanelFlags[1] = true;
        PanelFlags[3] = true;
    } else {
        MpSY->setVisible(PanelFlags[1]);
        mpProperty->setVisible(PanelFlags[3]);
    }
    PnlDescBottom->show();
    miSY->setVisible(true);
    miProperty->setVisible(true);
}

void TInvestingCenterFm::RefreshData()
{
    TCenterFm::RefreshData();
    if (CenterBookOpen()) {
        RefreshAccounts();
        RefreshIncomePanel();
        RefreshPortfolioPanel();
    }
    ExpandAll(TreeAcct);
}

void TInvestingCenterFm::RefreshAccounts()
{
    TCenterFm::RefreshAccounts();
    if (mpAccounts->isHidden())
        return;
    TreeAcct->setUpdatesEnabled(false);
    TreeAcct->clear();
    // Bit k stands for kind k. 0xFFFE sets bits 1 to 15, so without settings every kind in
    // InvestKinds is enabled; the highest, 15, is the last that fits in the quint16 below.
    const quint32 enabled = Settings ? quint32(Settings->UseAcctTypes()) : 0xFFFEu;
    // The kind rows in the fixed order (AddKindNodes would sort them, which is the same order here).
    quint16 kinds = 0;
    for (int k : InvestKinds)
        if (enabled & (1u << k))
            kinds |= quint16(1u << k);
    AddKindNodes(TreeAcct, kinds);
    struct Acct
    {
        int Id, Kind;
        QString Name, Curr;
    };
    // The rows are copied out because the list is walked once for every kind node, whereas the
    // query is read forward a single time.
    QList<Acct> accts;
    TDicList list;
    if (CenterBookOpen() && list.OpenAcctList(QString(), 0, {}, QString(), true, nullptr, false, false, false))
        for (TLsQuery *q = list.Query; !q->Eof(); q->Next())
            accts << Acct{q->FieldByName(u"ID")->AsInteger(), q->FieldByName(u"AcctType")->AsInteger(),
                          q->FieldByName(u"Name")->AsString(), q->FieldByName(u"ChineseName")->AsString()};
    const int base = CenterBaseCurrency();
    GrandTotal = 0;
    for (int i = 0; i < TreeAcct->topLevelItemCount(); ++i) {
        QTreeWidgetItem *root = TreeAcct->topLevelItem(i);
        // Column 4 of a kind node holds the kind number as text. An account whose kind has no node
        // matches none of them and is missing from GrandTotal.
        const int kind = root->text(4).toInt();
        double sum = 0;
        for (const Acct &a : accts) {
            if (a.Kind != kind)
                continue;
            const TAcctAmounts m = CenterAcctAmounts(a.Id, base);
            // The row shows m.B beside the account's own currency, while the sum takes m.V, the
            // amount in the base currency, so that accounts in different currencies can be added.
            AddRow(TreeAcct, root, a.Id, QStringLiteral("  ") + a.Name, a.Curr, FormatMoney2n(m.B), a.Kind);
            sum = AddExact(sum, m.V);
        }
        root->setText(3, FormatMoney2n(sum));
        GrandTotal = AddExact(GrandTotal, sum);
    }
    TreeAcct->setUpdatesEnabled(true);
    RzLabelAll->setText(QStringLiteral("按%1合计：").arg(CenterBaseCurrencyName()));
    ShowSignedAmount(RzLabelAllSum, GrandTotal);
}

void TInvestingCenterFm::ShowSignedAmount(QLabel *Label, double Value)
{
    Label->setText(FormatMoney2n(Value));
    // The colour follows Value before it is formatted. Clearing the style sheet removes the red
    // left by an earlier negative amount.
    Label->setStyleSheet(Value < 0 ? QStringLiteral("color:red") : QString());
}

void TInvestingCenterFm::RefreshIncomePanel()
{
    if (MpSY->isHidden())
        return;
    MpSY->SetTitle(QStringLiteral("本月投资损益(%1)").arg(CenterBaseCurrencyName()));
    QStringList lines;
    if (SummarySource()) {
        SummarySource()(lines);
    } else {
        TLsQuery q;
        TStatistic statistic(&q);
        statistic.GetInvestSummary(lines);
    }
    // With any other number of lines the figures and totals of the last successful refresh stay in
    // place.
    if (lines.size() != 8)
        return;
    for (int i = 0; i < 8; ++i) {
        bool ok = false;
        // A line that is no number, or parses as infinity or NaN, counts as 0, so that one such
        // line cannot spoil the totals. A text of 12.34567 becomes 12.3457.
        const double v = lines.at(i).trimmed().toDouble(&ok);
        L[i] = ok && std::isfinite(v) ? round4(v) : 0.0;
    }
    // Figure i sits in row i % 3 of figure column i / 3.
    for (int i = 0; i < 8; ++i)
        dxTreeListSY->topLevelItem(i % 3)->setText(2 * (i / 3) + 1, FormatMoney2n(L[i]));
    // L[7] belongs to neither subtotal and enters only Total: with Realised 10, Floating 3 and
    // L[7] 5 the footer shows 10, 3 and 18.
    Realised = L[0] + L[1] + L[3] + L[4] + L[6];
    Floating = L[2] + L[5];
    Total = L[7] + Realised + Floating;
    ShowSignedAmount(LbActu, Realised);
    ShowSignedAmount(LbPAL, Floating);
    ShowSignedAmount(LbProfit, Total);
}

bool TInvestingCenterFm::pieHasValues() const { return ChartProperty->PointCount() > 0; }

void TInvestingCenterFm::RefreshPortfolioPanel()
{
    if (mpProperty->isHidden())
        return;
    mpProperty->SetTitle(QStringLiteral("投资组合图 - %1").arg(QDate::currentDate().toString(QStringLiteral("yyyy年M月d日"))));
    ChartProperty->Clear();
    // The hook may be unset; the chart then stays empty after Clear and the no-data branch below
    // shrinks the panel to a strip under its header.
    if (CenterChartHooks().FillInvestPieChart)
        CenterChartHooks().FillInvestPieChart(ChartProperty);
    if (pieHasValues()) {
        mpProperty->resize(mpProperty->width(), 220);
    } else {
        ChartProperty->SetTitle(QString());
        ChartProperty->ShowNoData();
        mpProperty->resize(mpProperty->width(), mpProperty->HeaderHeight() + 32);
    }
}

void TInvestingCenterFm::ArrangePanels()
{
    TCenterFm::ArrangePanels();
    const int C = ScrollBox->viewport()->width();
    // MpSY is sized first because mpProperty copies its width. A viewport of 1000 gives a client
    // width of 984; one of 150 gives the minimum, 200.
    MpSY->SetClientWidth(std::max(C - 16, 200));
    mpProperty->resize(MpSY->width(), mpProperty->height());
    const int accBottom = mpAccounts->y() + VisibleHeight(mpAccounts);
    const int descBottom = mpDesc->y() + VisibleHeight(mpDesc);
    MpSY->move(8, std::max(accBottom, descBottom) + 8);
    // This call sets the height of MpSY, which the next line needs to place mpProperty below it.
    ArrangeIncomeSection();
    mpProperty->move(8, MpSY->y() + VisibleHeight(MpSY) + 8);
    if (!pieHasValues())
        mpProperty->resize(mpProperty->width(), mpProperty->HeaderHeight() + 32);
    const QRect pc = mpProperty->ClientRect();
    ChartProperty->setGeometry(pc.left(), pc.top(), pc.width(), std::max(pc.height(), 0));
    // Hidden sections keep their old geometry, so they are left out of the page height.
    int bottom = 0;
    for (QWidget *w : {static_cast<QWidget *>(mpDesc), static_cast<QWidget *>(mpAccounts), static_cast<QWidget *>(MpSY),
                       static_cast<QWidget *>(mpProperty)})
        if (!w->isHidden())
            bottom = std::max(bottom, w->y() + w->height());
    ScrollContent->resize(C, bottom + 8);
    _lbl->move(0, ScrollBox->verticalScrollBar()->isVisible() ? mpProperty->y() + VisibleHeight(mpProperty) + 8 : 0);
}

void TInvestingCenterFm::ArrangeIncomeSection()
{
    // The income grid: three rows of three caption and figure pairs, and the footer with the three
    // totals. Each column is as wide as its widest text; the figures share what is left. Where the
    // page is too narrow for the captions on one line, the captions wrap onto a second line of a
    // taller row and the footer puts each total under its caption.
    const QFontMetrics fm(dxTreeListSY->font());
    const int pad = 8;
    int captionNeed[3] = {0, 0, 0};
    int figureNeed = 80;
    for (int r = 0; r < dxTreeListSY->topLevelItemCount(); ++r)
        for (int c = 0; c < 3; ++c) {
            const QTreeWidgetItem *row = dxTreeListSY->topLevelItem(r);
            captionNeed[c] = std::max(captionNeed[c], fm.horizontalAdvance(row->text(2 * c)) + pad);
            figureNeed = std::max(figureNeed, fm.horizontalAdvance(row->text(2 * c + 1)) + pad);
        }
    const int width = MpSY->ClientRect().width();
    const int captionsNeed = captionNeed[0] + captionNeed[1] + captionNeed[2];
    const bool wrap = captionsNeed + 3 * figureNeed > width;
    int captionW[3];
    int figureW = 0;
    if (!wrap) {
        for (int c = 0; c < 3; ++c)
            captionW[c] = captionNeed[c];
        figureW = (width - captionsNeed) / 3;
    } else {
        // Each caption column keeps at least half its caption (two lines); the figures keep theirs
        // whole where they can.
        const int room = std::max(width - 3 * figureNeed, 0);
        // Captions of 120, 100 and 110 with figures of 80 need 570, so a width of 500 wraps. room
        // is 500 - 240 = 260, shared in proportion: 120 * 260 / 330 gives 94, the others 78 and
        // 86, all above their minimums of 68, 58 and 63. The figures get (500 - 258) / 3 = 80. At
        // a width of 300 room is 60, the minimums win, and the figures shrink to 37.
        for (int c = 0; c < 3; ++c)
            captionW[c] = std::max(captionNeed[c] * room / std::max(captionsNeed, 1), (captionNeed[c] + 1) / 2 + pad);
        figureW = std::max((width - captionW[0] - captionW[1] - captionW[2]) / 3, 0);
    }
    const int lineH = fm.height();
    // A row of wrapped captions is two lines high (a hint of no size gives the row back its own).
    const QSize rowHint = wrap ? QSize(1, 2 * lineH + 6) : QSize();
    for (int r = 0; r < dxTreeListSY->topLevelItemCount(); ++r)
        dxTreeListSY->topLevelItem(r)->setSizeHint(0, rowHint);
    // The height is asked for after the hints are set, because it depends on them. Row 0 stands
    // for all three rows.
    const int rowH = dxTreeListSY->sizeHintForRow(0);
    const int footer = wrap ? 2 * lineH + 8 : 26;
    // The client height is set before ClientRect is read, as the grid and the footer are placed
    // from that rectangle. Unwrapped rows of 20 give 3 * 20 + 26 = 86.
    MpSY->SetClientHeight(3 * rowH + footer);
    const QRect sc = MpSY->ClientRect();
    dxTreeListSY->setGeometry(sc.left(), sc.top(), sc.width(), 3 * rowH);
    for (int c = 0; c < 3; ++c) {
        dxTreeListSY->setColumnWidth(2 * c, captionW[c]);
        dxTreeListSY->setColumnWidth(2 * c + 1, figureW);
    }
    PnlSYlFooter->setGeometry(sc.left(), sc.top() + 3 * rowH, sc.width(), footer);
    // Three caption and figure pairs, each taking a third of the footer, figures right-aligned: side
    // by side where they fit, else the figure under its caption.
    const int third = sc.width() / 3;
    QLabel *captions[] = {PnlSYlFooter->findChild<QLabel *>(QStringLiteral("lbActuCaption")),
                          PnlSYlFooter->findChild<QLabel *>(QStringLiteral("lbPALCaption")),
                          PnlSYlFooter->findChild<QLabel *>(QStringLiteral("lbProfitCaption"))};
    QLabel *figures[] = {LbActu, LbPAL, LbProfit};
    bool sideBySide = true;
    for (int i = 0; i < 3; ++i) {
        // adjustSize undoes the width an earlier stacked layout gave the caption, so that the fit
        // is measured on its text again. One pair that does not fit stacks all three.
        captions[i]->adjustSize();
        sideBySide = sideBySide
                     && captions[i]->width() + figures[i]->fontMetrics().horizontalAdvance(figures[i]->text()) + 24 <= third;
    }
    for (int i = 0; i < 3; ++i) {
        if (sideBySide) {
            captions[i]->move(i * third + 4, (footer - captions[i]->height()) / 2);
            // The figure ends 8 pixels before the end of its third: 4 + caption + 4 + (third -
            // caption - 16) is third - 8. The 24 in the test above leaves its text at least 8
            // pixels to spare.
            figures[i]->setGeometry(captions[i]->x() + captions[i]->width() + 4, 0, third - captions[i]->width() - 16, footer);
        } else {
            // In a wrapped layout with lineH 16 the footer is 40 high: the caption spans 2 to 20
            // and the figure 20 to 38.
            captions[i]->setGeometry(i * third + 4, 2, third - 8, lineH + 2);
            figures[i]->setGeometry(i * third + 4, lineH + 4, third - 12, footer - lineH - 6);
        }
    }
}

void TInvestingCenterFm::closeSection(THeaderPanel *Section)
{
    Section->hide();
    // A section other than MpSY is taken to be mpProperty, so only these two may be passed in.
    PanelFlags[Section == MpSY ? 1 : 3] = false;
    ArrangePanels();
}

void TInvestingCenterFm::ToggleSection(int Index)
{
    // Cases 1 to 3 change the visibility before they refresh, because the refresh methods return
    // at once for a hidden section; in the reverse order it would open with stale content. Flag 2
    // is not set here, as SavePanelSettings reads it from the widget.
    switch (Index) {
    case 0:
        mpDesc->setVisible(mpDesc->isHidden());
        break;
    case 1:
        MpSY->setVisible(MpSY->isHidden());
        PanelFlags[1] = !MpSY->isHidden();
        RefreshIncomePanel();
        break;
    case 2:
        mpAccounts->setVisible(mpAccounts->isHidden());
        RefreshAccounts();
        break;
    case 3:
        mpProperty->setVisible(mpProperty->isHidden());
        PanelFlags[3] = !mpProperty->isHidden();
        RefreshPortfolioPanel();
        break;
    default:
        break;
    }
    ArrangePanels();
}

void RegisterInvestingCenter()
{
    pagetable::RegisterPageClass(QStringLiteral("TInvestingCenterFm"), [] { return new TInvestingCenterFm(); });
}
