#include "BaseQuotaList.h"

#include "SecurityQuotaObj.h"

#include "ColorUnit.h"
#include "LsBrowseGrid.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "PrintGR.h"
#include "tvScrollBox.h"

#include "DicList.h"
#include "tvUtils.h"

#include "JetDate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace market {

namespace {

const char *const HelpKeyword = "HelpKeyword";

void fillWindow(QWidget *Widget, const QColor &Colour)
{
    Widget->setAutoFillBackground(true);
    QPalette p = Widget->palette();
    p.setColor(QPalette::Window, Colour);
    Widget->setPalette(p);
}

} // namespace

TBaseQuotaListFM::TBaseQuotaListFM(QWidget *parent) : TChildForm(parent), m_list(std::make_unique<TDicList>()) {}

TBaseQuotaListFM::~TBaseQuotaListFM()
{
    // The panels end their workers before the list and the grid go.
    FreeAllPanels();
    if (dbgOptional)
        dbgOptional->SetDataSet(static_cast<jet::DataSet *>(nullptr));
    if (selCode)
        selCode->Dataset = nullptr;
}

void TBaseQuotaListFM::BuildPage(const TTexts &Texts)
{
    m_chooseFirst = Texts.ChooseFirst;
    m_chooseRow = Texts.ChooseRow;
    lblName = new QLabel(windowTitle(), CaptionBar());
    lblName->setObjectName(QStringLiteral("lblName"));

    QWidget *bar = ToolBar();
    lbl1 = new QLabel(Texts.Look, bar);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    bar->layout()->addWidget(lbl1);
    selCode = new shell::TLsDropDownList(bar);
    selCode->setObjectName(QStringLiteral("selCode"));
    selCode->setFixedWidth(220);
    bar->layout()->addWidget(selCode);
    btnAdd = new QPushButton(Texts.Add, bar);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    bar->layout()->addWidget(btnAdd);
    btnDelete = new QPushButton(Texts.Delete, bar);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    bar->layout()->addWidget(btnDelete);
    btnClose = new QToolButton(bar);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    btnClose->hide();

    auto *body = new QWidget(ClientArea());
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    LeftPanel = new QWidget(body);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    LeftPanel->setFixedWidth(200);
    auto *left = new QVBoxLayout(LeftPanel);
    left->setContentsMargins(4, 4, 4, 4);
    dbgOptional = new shell::TLsBrowseGrid(LeftPanel);
    dbgOptional->setObjectName(QStringLiteral("dbgOptional"));
    dbgOptional->setToolTip(QStringLiteral("双击查看\n证券行情"));
    dbgOptional->KeyField = QStringLiteral("TransObjID");
    shell::TLsGridColumn column;
    column.FieldName = QStringLiteral("ObjName");
    column.Caption = Texts.Column;
    column.Width = 170;
    dbgOptional->AddColumn(column);
    left->addWidget(dbgOptional);
    row->addWidget(LeftPanel);

    RightPanel = new QWidget(body);
    RightPanel->setObjectName(QStringLiteral("RightPanel"));
    auto *right = new QVBoxLayout(RightPanel);
    right->setContentsMargins(4, 4, 4, 4);
    ScrollBox = new TtvScrollBox(RightPanel);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_stackHolder = new QWidget;
    m_stackHolder->setObjectName(QStringLiteral("ScrollContent"));
    m_stack = new QVBoxLayout(m_stackHolder);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    m_stack->addStretch(1);
    ScrollBox->setWidget(m_stackHolder);
    fillWindow(m_stackHolder, Qt::white);
    ScrollBox->viewport()->installEventFilter(this);
    right->addWidget(ScrollBox);
    row->addWidget(RightPanel, 1);
    ClientArea()->layout()->addWidget(body);

    connect(btnAdd, &QPushButton::clicked, this, &TBaseQuotaListFM::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TBaseQuotaListFM::btnDeleteClick);
    selCode->OnCloseUp = [this](QObject *) { ShowQuote(selCode->Key()); };
    connect(dbgOptional, &QAbstractItemView::doubleClicked, this, [this] {
        if (const int id = CurrentFavourite(); id != 0)
            ShowQuote(id);
    });
    ApplyGridColors(dbgOptional);
}

QString TBaseQuotaListFM::GetTitle()
{
    // Only as the page shown: the history menus ask the titles of pages left behind too.
    if (OnShowHook && (!MainCtrl || !MainCtrl->CurrentPage || MainCtrl->CurrentPage == this))
        OnShowHook();
    return windowTitle();
}

void TBaseQuotaListFM::RefreshData()
{
    TChildForm::RefreshData();
    dbgOptional->setUpdatesEnabled(false);
    dbgOptional->SetDataSet(static_cast<jet::DataSet *>(nullptr));
    jet::DataSet *rows = OpenWatchList();
    dbgOptional->SetDataSet(rows);
    dbgOptional->Refresh();
    dbgOptional->setUpdatesEnabled(true);
}

void TBaseQuotaListFM::ApplyTheme()
{
    TChildForm::ApplyTheme();
    if (!dbgOptional)
        return;
    InitGrid(dbgOptional);
    for (TBaseQuotaObj *panel : Panels())
        colourPanel(panel);
    const QColor border = ToolBar()->palette().color(QPalette::Window);
    fillWindow(LeftPanel, border);
    fillWindow(RightPanel, border);
}

void TBaseQuotaListFM::colourPanel(TBaseQuotaObj *Panel) const
{
    const TChildFormTheme &theme = CurrentScheme().ChildForm;
    Panel->SetHeadColor(ToQColor(theme.PanelHeaderColor));
    Panel->SetHeadFontColor(ToQColor(theme.PanelHeaderFontColor));
    Panel->SetFootColor(ToQColor(theme.PanelColor));
}

int TBaseQuotaListFM::CurrentFavourite() const
{
    jet::DataSet *set = dbgOptional->DataSet();
    if (!set || !set->Active() || set->IsEmpty() || set->Eof())
        return 0;
    return set->FieldByName(u"TransObjID")->AsInteger();
}

void TBaseQuotaListFM::btnAddClick()
{
    const int id = selCode->Key();
    if (id <= 0) {
        AppMessageBox(m_chooseFirst, QString(), MB_OK);
        return;
    }
    SetFavourite(id, true);
    RefreshData();
}

void TBaseQuotaListFM::btnDeleteClick()
{
    const int id = CurrentFavourite();
    if (id <= 0) {
        AppMessageBox(m_chooseRow, QString(), MB_OK);
        return;
    }
    SetFavourite(id, false);
    RefreshData();
}

QList<TBaseQuotaObj *> TBaseQuotaListFM::Panels() const
{
    QList<TBaseQuotaObj *> panels;
    if (!m_stack)
        return panels;
    for (int i = 0; i < m_stack->count(); ++i)
        if (auto *panel = qobject_cast<TBaseQuotaObj *>(m_stack->itemAt(i)->widget()))
            panels << panel;
    return panels;
}

int TBaseQuotaListFM::PanelId(const TBaseQuotaObj *Panel) { return Panel->property(HelpKeyword).toString().toInt(); }

QList<TBaseQuotaObj *> TBaseQuotaListFM::PanelsOf(int Id) const
{
    QList<TBaseQuotaObj *> found;
    for (TBaseQuotaObj *panel : Panels())
        if (PanelId(panel) == Id)
            found << panel;
    return found;
}

void TBaseQuotaListFM::FreePanels(int Id)
{
    for (TBaseQuotaObj *panel : PanelsOf(Id)) {
        m_stack->removeWidget(panel);
        delete panel;
    }
}

void TBaseQuotaListFM::FreeAllPanels()
{
    for (TBaseQuotaObj *panel : Panels()) {
        m_stack->removeWidget(panel);
        delete panel;
    }
}

void TBaseQuotaListFM::AddPanel(TBaseQuotaObj *Panel, int Id)
{
    FreePanels(Id);
    Panel->setProperty(HelpKeyword, QString::number(Id));
    Panel->SetBorderColor(ScrollBox->palette().color(QPalette::Window));
    colourPanel(Panel);
    Panel->SetButtonClosePicture(btnClose->icon().pixmap(16, 16));
    m_stack->insertWidget(0, Panel);
    Panel->show();
}

void TBaseQuotaListFM::PrintPage()
{
    PrintGrid(dbgOptional, GetTitle(), {DateToChineseText(jetdate::today())});
}

bool TBaseQuotaListFM::eventFilter(QObject *Watched, QEvent *Event)
{
    // The wheel moves the stack of panels 8 pixels a step.
    if (ScrollBox && Watched == ScrollBox->viewport() && Event->type() == QEvent::Wheel) {
        const int steps = static_cast<QWheelEvent *>(Event)->angleDelta().y() / 120;
        QScrollBar *bar = ScrollBox->verticalScrollBar();
        bar->setValue(bar->value() - steps * 8);
        return true;
    }
    return TChildForm::eventFilter(Watched, Event);
}

} // namespace market
