/*
 * Puts three master lists on the tabs of one page and lets a single tool bar serve whichever is in
 * front. ActiveList maps the tab index to its list, and refreshing, printing and finding go
 * through it. A tab change rebinds the add, edit and delete buttons to the new list's actions,
 * hides the buttons that do not apply, and reloads the list if the page is visible. The tab order
 * is fixed: securities, funds, bonds, and the index tests throughout rely on it.
 */
#include "SecurityCode.h"

#include "MasterLists.h"

#include "FindDlg.h"
#include "LsBrowseGrid.h"
#include "LsGridModel.h"
#include "MainCtrl.h"
#include "PageTable.h"

#include "DicList.h"

#include "UserMessages.h"
#include "WindowMessages.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace market {

namespace {

// The button's caption cut to two Chinese characters ("添加股票" reads "添加").
void bindButton(QToolButton *Button, QAction *Action)
{
    // The button would otherwise keep the actions of the tabs shown before.
    for (QAction *old : Button->actions())
        Button->removeAction(old);
    // This copies the action's full text to the button, so the shortening has to come after it.
    Button->setDefaultAction(Action);
    // The action keeps its full text for menus; the button shows the first two characters.
    Button->setText(Action->text().left(2));
    // The tool bar is updated again and again with the same actions; without this the handlers
    // would pile up.
    QObject::disconnect(Action, &QAction::changed, Button, nullptr);
    // A change to the action makes the button take over its full text again, so it is cut anew.
    // The test passes over actions of a list that is no longer bound.
    QObject::connect(Action, &QAction::changed, Button, [Button, Action] {
        if (Button->defaultAction() == Action)
            Button->setText(Action->text().left(2));
    });
}

} // namespace

TSecurityCodeFm::TSecurityCodeFm(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("SecurityCodeFm"));
    setWindowTitle(GetTitle());
    lblName = new QLabel(GetTitle(), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    // The title starts as a child of the page and moves to the caption bar when there is one.
    if (QWidget *caption = CaptionBar()) {
        lblName->setParent(caption);
        lblName->move(18, 8);
    }
    QWidget *bar = ToolBar();
    auto button = [bar](const char *Name, const QString &Text) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QLatin1String(Name));
        b->setText(Text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->layout()->addWidget(b);
        return b;
    };
    sbAdd = button("sbAdd", QStringLiteral("添加"));
    sbEdit = button("sbEdit", QStringLiteral("修改"));
    sbDelete = button("sbDelete", QStringLiteral("删除"));
    sbUpdatePrice = button("sbUpdatePrice", QStringLiteral("获取价格"));
    sbSecurityPrice = button("sbSecurityPrice", QStringLiteral("价格维护"));
    sbFind = button("sbFind", QStringLiteral("查找"));
    sbCustom = button("sbCustom", QStringLiteral("选项"));
    sbConvertCode = button("sbConvertCode", QStringLiteral("代码转换"));
    sbQuota = button("sbQuota", QStringLiteral("查看行情"));
    sbHowTo = button("sbHowTo", QStringLiteral("如何做"));
    // The cast relies on the tool bar having a horizontal box layout.
    static_cast<QHBoxLayout *>(bar->layout())->addStretch(1);

    auto *client = new QWidget(ClientArea());
    client->setObjectName(QStringLiteral("RzPanelClient"));
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(2, 2, 2, 2);
    RzPageControl = new QTabWidget(client);
    RzPageControl->setObjectName(QStringLiteral("RzPageControl"));
    layout->addWidget(RzPageControl);
    ClientArea()->layout()->addWidget(client);

    // Created without a parent; the loop below hands each list to its sheet, which then owns it.
    Securities = new TSecurityListFm;
    Funds = new TOpenFundsListFm;
    Bonds = new TNMarketBondListFm;
    const struct {
        TMasterListFm *list;
        const char *sheet;
        const char *caption;
    } tabs[] = {{Securities, "TabSheet1", "股票"}, {Funds, "TabSheet2", "基金"}, {Bonds, "TabSheet3", "国债"}};
    for (const auto &t : tabs) {
        auto *sheet = new QWidget;
        sheet->setObjectName(QLatin1String(t.sheet));
        auto *fill = new QVBoxLayout(sheet);
        fill->setContentsMargins(0, 0, 0, 0);
        t.list->setParent(sheet);
        t.list->HideFrame(true);
        fill->addWidget(t.list);
        // setParent hides a widget, so the list has to be shown again.
        t.list->show();
        // Any list may report a change, but UpdateFind looks at the one in front.
        t.list->OnDataChange = [this] { UpdateFind(); };
        RzPageControl->addTab(sheet, QString::fromUtf8(t.caption));
    }
    // Bound once, because only the securities list has this action and the button is hidden on the
    // other tabs. The caption is set afterwards since binding replaces it.
    sbConvertCode->setDefaultAction(Securities->actConvertCode);
    sbConvertCode->setText(QStringLiteral("代码转换"));
    // Set before currentChanged is connected, so PageChanged does not run during construction.
    RzPageControl->setCurrentIndex(0);

    connect(sbHowTo, &QToolButton::clicked, this, &TChildForm::ShowHelp);
    connect(sbFind, &QToolButton::clicked, this, &TSecurityCodeFm::sbFindClick);
    connect(sbSecurityPrice, &QToolButton::clicked, this, &TSecurityCodeFm::sbSecurityPriceClick);
    connect(sbUpdatePrice, &QToolButton::clicked, this, &TSecurityCodeFm::sbUpdatePriceClick);
    connect(sbQuota, &QToolButton::clicked, this, &TSecurityCodeFm::sbQuotaClick);
    connect(sbCustom, &QToolButton::clicked, Securities, &TSecurityListFm::sbCustomClick);
    connect(RzPageControl, &QTabWidget::currentChanged, this, &TSecurityCodeFm::PageChanged);
    RefreshData();
}

// The cases follow the order in which the constructor adds the tabs.
TMasterListFm *TSecurityCodeFm::ActiveList() const
{
    switch (RzPageControl->currentIndex()) {
    case 1: return Funds;
    case 2: return Bonds;
    default: return Securities;
    }
}

// Reloads the list in front only; the others are reloaded when the user turns to them.
void TSecurityCodeFm::RefreshData()
{
    TChildForm::RefreshData();
    ActiveList()->RefreshData();
    UpdateToolbar();
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
}

// Fits the tool bar to the active tab. The bonds tab has no price, quote or price maintenance
// button, and options and code conversion belong to the securities tab alone.
void TSecurityCodeFm::UpdateToolbar()
{
    const int tab = RzPageControl->currentIndex();
    sbUpdatePrice->setText(tab == 1 ? QStringLiteral("获取净值") : QStringLiteral("获取价格"));
    sbUpdatePrice->setVisible(tab != 2);
    sbCustom->setVisible(tab == 0);
    sbConvertCode->setVisible(tab == 0);
    sbQuota->setVisible(tab != 2);
    sbSecurityPrice->setVisible(tab != 2);
    TMasterListFm *list = ActiveList();
    bindButton(sbAdd, list->actAddSecurity);
    bindButton(sbEdit, list->actEditSecurity);
    bindButton(sbDelete, list->actDeleteSecurity);
    UpdateFind();
}

// All three lists are restyled, not just the active one, since no tab change does it later.
void TSecurityCodeFm::ApplyTheme()
{
    TChildForm::ApplyTheme();
    for (TMasterListFm *list : std::initializer_list<TMasterListFm *>{Securities, Funds, Bonds})
        list->ApplyTheme();
}

bool TSecurityCodeFm::GetCanPrint() { return ActiveList()->GetCanPrint(); }

void TSecurityCodeFm::PrintPage() { ActiveList()->Print(); }

int TSecurityCodeFm::GetPage() { return RzPageControl->currentIndex(); }

// Values outside 0 to 2 are ignored. A real change of tab leads to PageChanged through the tab
// widget's signal.
void TSecurityCodeFm::SetPage(int Value)
{
    if (Value >= 0 && Value < 3)
        RzPageControl->setCurrentIndex(Value);
}

// On a hidden page only the tool bar follows; the data is not loaded. The find dialog is closed
// because it was opened on the previous tab's data.
void TSecurityCodeFm::PageChanged()
{
    UpdateToolbar();
    if (isVisible()) {
        RefreshData();
        CloseFindDlg();
    }
}

// Finding needs an open data set with at least one row.
void TSecurityCodeFm::UpdateFind()
{
    jet::DataSet *set = ActiveList()->LsBGSecurity->DataSet();
    sbFind->setEnabled(set && set->Active() && !set->IsEmpty());
}

void TSecurityCodeFm::sbFindClick()
{
    TMasterListFm *list = ActiveList();
    // The grid column handed to the find dialog, by tab: 2 for securities, 3 for funds, 4 for
    // bonds.
    static const int columns[] = {2, 3, 4};
    ShowFindDlg(list->LsBGSecurity->DataSet(), list->LsBGSecurity, columns[RzPageControl->currentIndex()]);
}

// The last argument is 1 from the funds tab and 0 from the others, matching the order of tabs on
// the price page.
void TSecurityCodeFm::sbSecurityPriceClick()
{
    if (MainCtrl)
        MainCtrl->ShowForm(QStringLiteral("TSecurityPriceFm"), 0, false, RzPageControl->currentIndex() == 1 ? 1 : 0);
}

// The bonds tab does nothing here; its button is hidden.
void TSecurityCodeFm::sbUpdatePriceClick()
{
    if (RzPageControl->currentIndex() == 0)
        Securities->sbUpdatePriceClick();
    else if (RzPageControl->currentIndex() == 1)
        Funds->sbUpdatePriceClick();
}

void TSecurityCodeFm::sbQuotaClick()
{
    if (RzPageControl->currentIndex() == 0)
        Securities->sbSecurityQuotaClick();
    else if (RzPageControl->currentIndex() == 1)
        Funds->sbFundQuotaClick();
}

// Leaving the page is always allowed with result 1, and the find dialog is closed with it. This
// message does not reach the base class; the rest do.
bool TSecurityCodeFm::HandleMessage(win::WindowMessageEvent &Message)
{
    if (Message.msg() == UM_CANLEAVE) {
        Message.setResult(1);
        CloseFindDlg();
        return true;
    }
    return TChildForm::HandleMessage(Message);
}

// The name must match the one the price page passes to ShowForm to open this page.
void RegisterSecurityCodePage()
{
    pagetable::RegisterPageClass(QStringLiteral("TSecurityCodeFm"), [] { return new TSecurityCodeFm; });
}

} // namespace market
