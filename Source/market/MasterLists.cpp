#include "MasterLists.h"
#include "RefusedWrite.h"

#include "BusinessUT.h"
#include "EditNMarketBond.h"
#include "EditOpenFund.h"
#include "EditSecurity.h"
#include "FundQuota.h"
#include "OnlineUpdate.h"
#include "SecurityQuota.h"

#include "FindDlg.h"
#include "LsBrowseGrid.h"
#include "LsGridModel.h"
#include "MainCtrl.h"
#include "PrintGR.h"

#include "DicList.h"
#include "IniUnt.h"
#include "SettingUT.h"
#include "TransObject.h"
#include "tvUtils.h"

#include "JetDate.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace market {

namespace {

class TCellDelegate : public QStyledItemDelegate
{
public:
    TCellDelegate(const TMasterListFm *Page, QObject *parent) : QStyledItemDelegate(parent), m_page(Page) {}

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        Option->text = m_page->CellText(Index.column(), Index.data().toString());
    }

private:
    const TMasterListFm *m_page;
};

shell::TLsGridColumn masterListsColumn(const char *Field, const char *Caption, int Width, bool Right = false)
{
    shell::TLsGridColumn c;
    c.FieldName = QLatin1String(Field);
    c.Caption = QString::fromUtf8(Caption);
    c.Width = Width;
    if (Right)
        c.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

// A fraction shown in percent, in its shortest form.
QString percentText(const QString &Raw)
{
    if (Raw.trimmed().isEmpty())
        return QString();
    bool ok = false;
    const double v = Raw.toDouble(&ok);
    return ok ? QString::number(std::round(v * 100 * 1000000) / 1000000, 'g', 12) : Raw;
}

// A coupon day as "3月15日"; 0 or no date shows empty.
QString payDayText(const QString &Raw)
{
    TDateTime d = 0;
    if (Raw.trimmed().isEmpty())
        return QString();
    bool isNumber = false;
    const double n = Raw.toDouble(&isNumber);
    if (isNumber)
        d = n;
    else if (!jetdate::parseDate(Raw.left(10), d))
        return QString();
    if (d <= 0)
        return QString();
    const QDate day = jetdate::toDate(d);
    return day.isValid() ? QStringLiteral("%1月%2日").arg(day.month()).arg(day.day()) : QString();
}

QString dateText(const QString &Raw)
{
    bool isNumber = false;
    const double n = Raw.toDouble(&isNumber);
    if (isNumber)
        return n > 0 ? jetdate::formatDate(n) : QString();
    return Raw.left(10);
}

TLsIniFile *iniFile() { return Settings ? Settings->IniFile() : nullptr; }

} // namespace

std::function<void(int, int, const QString &)> &PriceHistoryHook()
{
    static std::function<void(int, int, const QString &)> hook;
    return hook;
}

// ------------------------------------------------------------------------------------------------
// TMasterListFm

TMasterListFm::TMasterListFm(QWidget *parent) : TChildForm(parent), List(std::make_unique<TDicList>())
{
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    if (QWidget *caption = CaptionBar()) {
        lblName->setParent(caption);
        lblName->move(18, 8);
    }
    actAddSecurity = MakeAction("actAddSecurity", QString());
    actEditSecurity = MakeAction("actEditSecurity", QString());
    actDeleteSecurity = MakeAction("actDeleteSecurity", QString());
    actPriceHistory = MakeAction("actPriceHistory", QStringLiteral("价格历史"));

    LsBGSecurity = new shell::TLsBrowseGrid(ClientArea());
    LsBGSecurity->setObjectName(QStringLiteral("LsBGSecurity"));
    LsBGSecurity->KeyField = QStringLiteral("TransObjID");
    LsBGSecurity->setItemDelegate(new TCellDelegate(this, LsBGSecurity));
    ClientArea()->layout()->addWidget(LsBGSecurity);

    pmSecurity = new QMenu(this);
    pmSecurity->setObjectName(QStringLiteral("pmSecurity"));
    pmSecurity->addActions({actAddSecurity, actEditSecurity, actDeleteSecurity});
    pmSecurity->addSeparator();
    pmSecurity->addAction(actPriceHistory);
    LsBGSecurity->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LsBGSecurity, &QWidget::customContextMenuRequested, this, &TMasterListFm::ContextMenu);
    connect(LsBGSecurity, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &Index) {
        if (Index.isValid() && actEditSecurity->isEnabled())
            actEditSecurity->trigger();
    });
    LsBGSecurity->AfterScroll = [this](jet::DataSet *) { UpdateActions(); };
    ApplyGridColors(LsBGSecurity);
}

TMasterListFm::~TMasterListFm() { LsBGSecurity->SetDataSet(static_cast<jet::DataSet *>(nullptr)); }

QAction *TMasterListFm::MakeAction(const char *Name, const QString &Text)
{
    auto *a = new QAction(Text, this);
    a->setObjectName(QLatin1String(Name));
    return a;
}

QToolButton *TMasterListFm::AddToolButton(const char *Name, QAction *Action)
{
    QWidget *bar = ToolBar();
    auto *b = new QToolButton(bar);
    b->setObjectName(QLatin1String(Name));
    b->setDefaultAction(Action);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->layout()->addWidget(b);
    return b;
}

QToolButton *TMasterListFm::AddToolButton(const char *Name, const QString &Text)
{
    QWidget *bar = ToolBar();
    auto *b = new QToolButton(bar);
    b->setObjectName(QLatin1String(Name));
    b->setText(Text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->layout()->addWidget(b);
    return b;
}

bool TMasterListFm::GetCanPrint() { return LsBGSecurity->GridModel()->rowCount() > 0; }

void TMasterListFm::ApplyTheme()
{
    TChildForm::ApplyTheme();
    ApplyGridColors(LsBGSecurity);
}

int TMasterListFm::CurrentId() const
{
    jet::DataSet *set = LsBGSecurity->DataSet();
    if (!set || !set->Active() || set->IsEmpty() || set->Eof())
        return 0;
    return set->FieldByName(u"TransObjID")->AsInteger();
}

bool TMasterListFm::Locate(int Id)
{
    if (!List->Query->GetActive() || !List->Query->Locate(QStringLiteral("TransObjID"), Id))
        return false;
    LsBGSecurity->ShowCurrentRecord();
    UpdateActions();
    return true;
}

QString TMasterListFm::CellText(int Column, const QString &Raw) const
{
    Q_UNUSED(Column);
    return Raw;
}

QString TMasterListFm::ShownText(int Row, int Column) const
{
    return CellText(Column, LsBGSecurity->model()->index(Row, Column).data().toString());
}

void TMasterListFm::UpdateActions()
{
    const bool row = CurrentId() > 0;
    actEditSecurity->setEnabled(row);
    actDeleteSecurity->setEnabled(row);
    actPriceHistory->setEnabled(row);
    if (OnDataChange)
        OnDataChange();
}

void TMasterListFm::ShowRows(const std::function<bool()> &Open)
{
    const int keep = List->Query->GetActive() ? CurrentId() : 0;
    LsBGSecurity->SetDataSet(static_cast<jet::DataSet *>(nullptr));
    Open(); // a failed query leaves the grid empty
    LsBGSecurity->SetDataSet(List->Query);
    LsBGSecurity->Refresh();
    if (keep > 0 && List->Query->GetActive() && List->Query->Locate(QStringLiteral("TransObjID"), keep))
        LsBGSecurity->ShowCurrentRecord();
    UpdateActions();
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
}

void TMasterListFm::PrintPage() { PrintGrid(LsBGSecurity, GetTitle(), {DateToChineseText(jetdate::today())}); }

void TMasterListFm::ContextMenu(const QPoint &At)
{
    const bool overRow = LsBGSecurity->indexAt(At).isValid();
    const bool edit = actEditSecurity->isEnabled(), del = actDeleteSecurity->isEnabled(),
               history = actPriceHistory->isEnabled();
    actEditSecurity->setEnabled(overRow && edit);
    actDeleteSecurity->setEnabled(overRow && del);
    actPriceHistory->setEnabled(overRow && history);
    pmSecurity->exec(LsBGSecurity->viewport()->mapToGlobal(At));
    UpdateActions();
}

// ------------------------------------------------------------------------------------------------
// TSecurityListFm

std::function<int(int, int)> &TSecurityListFm::SecurityEditor()
{
    static std::function<int(int, int)> f = [](int Id, int Type) { return EditSecurity(Id, Type); };
    return f;
}

std::function<int(int)> &TSecurityListFm::CodeConverter()
{
    static std::function<int(int)> f = [](int Id) { return ConvertSecurityCode(Id); };
    return f;
}

TSecurityListFm::TSecurityListFm(QWidget *parent) : TMasterListFm(parent)
{
    setObjectName(QStringLiteral("SecurityListFm"));
    setWindowTitle(QStringLiteral("股票列表"));
    lblName->setText(windowTitle());
    actAddSecurity->setText(QStringLiteral("添加股票"));
    actEditSecurity->setText(QStringLiteral("修改股票"));
    actDeleteSecurity->setText(QStringLiteral("删除股票"));
    actConvertCode = MakeAction("actConvertCode", QStringLiteral("代码转换"));
    LsBGSecurity->SetColumns({masterListsColumn("SecuCode", "代码", 90), masterListsColumn("SecuName", "名称", 160),
                              masterListsColumn("SecuTypeName", "类型", 110)});

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    const struct {
        const char *name;
        int tag;
    } items[] = {{"miAll", 0},      {"miHuGP", 2},   {"miShenGP", 1}, {"miHuJJ", 6},
                 {"miShenJJ", 5},   {"miHuZQ", 4},   {"miShenZQ", 3}, {"miHuBG", 8},
                 {"miShenBG", 7},   {"miHG", 9},     {"miNASDAQ", 10}, {"miOtherStock", 11}};
    for (const auto &item : items) {
        auto *a = PopupMenu->addAction(item.tag == 0 ? QStringLiteral("所有股票") : TDicList::GetStockTypeName(item.tag));
        a->setObjectName(QLatin1String(item.name));
        a->setData(item.tag);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, tag = item.tag] { SelectFilter(tag); });
        m_filterItems << a;
    }

    AddToolButton("sbAdd", actAddSecurity);
    AddToolButton("sbEdit", actEditSecurity);
    AddToolButton("sbDelete", actDeleteSecurity);
    connect(AddToolButton("sbUpdatePrice", QStringLiteral("获取价格")), &QToolButton::clicked, this,
            &TSecurityListFm::sbUpdatePriceClick);
    sbCustom = AddToolButton("sbCustom", QStringLiteral("选项"));
    connect(sbCustom, &QToolButton::clicked, this, &TSecurityListFm::sbCustomClick);
    static_cast<QHBoxLayout *>(ToolBar()->layout())->addStretch(1);

    connect(actAddSecurity, &QAction::triggered, this, &TSecurityListFm::actAddSecurityExecute);
    connect(actEditSecurity, &QAction::triggered, this, &TSecurityListFm::actEditSecurityExecute);
    connect(actDeleteSecurity, &QAction::triggered, this, &TSecurityListFm::actDeleteSecurityExecute);
    connect(actPriceHistory, &QAction::triggered, this, &TSecurityListFm::actPriceHistoryExecute);
    connect(actConvertCode, &QAction::triggered, this, &TSecurityListFm::actConvertCodeExecute);

    // The stored filter; a value no item carries ticks none and lists all.
    int stored = 0;
    if (TLsIniFile *ini = iniFile())
        stored = ini->ReadInteger(QStringLiteral("TSecurityListFm"), QStringLiteral("SecuType"), 0);
    m_filter = -1;
    SelectFilter(stored);
}

void TSecurityListFm::SelectFilter(int Type)
{
    QAction *ticked = nullptr;
    for (QAction *a : m_filterItems) {
        a->setChecked(a->data().toInt() == Type);
        if (a->isChecked())
            ticked = a;
    }
    const int tag = ticked ? Type : 0;
    lblName->setText(tag > 0 ? QStringLiteral("%1(%2)").arg(windowTitle(), ticked->text()) : windowTitle());
    if (tag == m_filter)
        return;
    m_filter = tag;
    RefreshData();
    CloseFindDlg();
}

void TSecurityListFm::WriteFilter()
{
    if (TLsIniFile *ini = iniFile())
        ini->WriteInteger(QStringLiteral("TSecurityListFm"), QStringLiteral("SecuType"), m_filter);
}

void TSecurityListFm::RefreshData()
{
    TChildForm::RefreshData();
    ShowRows([this] { return List->OpenObjectMaster(3, m_filter); });
    WriteFilter();
}

QString TSecurityListFm::CellText(int Column, const QString &Raw) const
{
    if (Column == 2 && !Raw.isEmpty())
        return TDicList::GetStockTypeName(Raw.toInt());
    return Raw;
}

void TSecurityListFm::UpdateActions()
{
    TMasterListFm::UpdateActions();
    const int id = CurrentId();
    bool editable = id > 0;
    // Index rows (type 0) cannot be edited while every security is listed.
    if (editable && m_filter == 0)
        editable = LsBGSecurity->DataSet()->FieldByName(u"SecuType")->AsInteger() > 0;
    actEditSecurity->setEnabled(editable);
    actConvertCode->setEnabled(id > 0);
    if (OnDataChange)
        OnDataChange();
}

void TSecurityListFm::actAddSecurityExecute()
{
    const int id = SecurityEditor()(0, m_filter);
    if (id > 0) {
        RefreshData();
        Locate(id);
    }
}

void TSecurityListFm::actEditSecurityExecute()
{
    const int id = CurrentId();
    if (id > 0 && SecurityEditor()(id, 0) > 0) {
        RefreshData();
        Locate(id);
    }
}

void TSecurityListFm::actDeleteSecurityExecute()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    TSecuritiesObj security;
    if (!WriteOrSay(QStringLiteral("删除失败！"), [&] { return security.Load(id); }))
        return;
    if (security.IsUsed()) {
        ShowMsgBox(QStringLiteral("您不能删除已经使用的证券！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("您是否真的要删除此证券？")))
        return;
    if (!WriteOrSay(QStringLiteral("删除失败！"), [&] { return security.Delete(); }))
        return;
    RefreshData();
}

void TSecurityListFm::actPriceHistoryExecute()
{
    const int id = CurrentId();
    if (id > 0 && PriceHistoryHook())
        PriceHistoryHook()(id, 1, QStringLiteral("价格"));
}

void TSecurityListFm::actConvertCodeExecute()
{
    const int id = CurrentId();
    if (id > 0 && CodeConverter()(id) > 0)
        RefreshData();
}

void TSecurityListFm::sbUpdatePriceClick()
{
    if (ShowOnlineUpdate(1, true) > 0)
        RefreshData();
}

void TSecurityListFm::sbSecurityQuotaClick()
{
    const int id = CurrentId();
    if (id > 0)
        ShowSecurityQuote(id);
}

void TSecurityListFm::sbCustomClick()
{
    QWidget *anchor = sender() ? qobject_cast<QWidget *>(sender()) : sbCustom;
    if (!anchor || !anchor->isVisible())
        anchor = this;
    PopupMenu->exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

// ------------------------------------------------------------------------------------------------
// TOpenFundsListFm

std::function<int(int)> &TOpenFundsListFm::FundEditor()
{
    static std::function<int(int)> f = [](int Id) { return EditOpenFund(Id); };
    return f;
}

TOpenFundsListFm::TOpenFundsListFm(QWidget *parent) : TMasterListFm(parent)
{
    setObjectName(QStringLiteral("OpenFundsListFm"));
    setWindowTitle(QStringLiteral("基金列表"));
    lblName->setText(windowTitle());
    actAddSecurity->setText(QStringLiteral("添加基金"));
    actEditSecurity->setText(QStringLiteral("修改基金"));
    actDeleteSecurity->setText(QStringLiteral("删除基金"));
    pmSecurity->actions().last()->setText(QStringLiteral("净值历史"));
    pmSecurity->actions().last()->setObjectName(QStringLiteral("miPriceHistory"));
    LsBGSecurity->SetColumns({masterListsColumn("Code", "代码", 80), masterListsColumn("ShortName", "名称", 160),
                              masterListsColumn("ChineseName", "币种", 70), masterListsColumn("SGRate", "申购费率(%)", 90, true),
                              masterListsColumn("SHRate", "赎回费率(%)", 90, true)});
    AddToolButton("sbAdd", QStringLiteral("添加"))->setDefaultAction(actAddSecurity);
    AddToolButton("sbEdit", actEditSecurity);
    AddToolButton("sbDelete", actDeleteSecurity);
    connect(AddToolButton("sbUpdatePrice", QStringLiteral("获取净值")), &QToolButton::clicked, this,
            &TOpenFundsListFm::sbUpdatePriceClick);
    connect(AddToolButton("sbFundQuota", QStringLiteral("查看行情")), &QToolButton::clicked, this,
            &TOpenFundsListFm::sbFundQuotaClick);
    static_cast<QHBoxLayout *>(ToolBar()->layout())->addStretch(1);
    connect(actAddSecurity, &QAction::triggered, this, &TOpenFundsListFm::actAddSecurityExecute);
    connect(actEditSecurity, &QAction::triggered, this, &TOpenFundsListFm::actEditSecurityExecute);
    connect(actDeleteSecurity, &QAction::triggered, this, &TOpenFundsListFm::actDeleteSecurityExecute);
    connect(actPriceHistory, &QAction::triggered, this, &TOpenFundsListFm::actPriceHistoryExecute);
}

void TOpenFundsListFm::RefreshData()
{
    TChildForm::RefreshData();
    ShowRows([this] { return List->OpenObjectMaster(4, 0); });
}

QString TOpenFundsListFm::CellText(int Column, const QString &Raw) const
{
    return Column == 3 || Column == 4 ? percentText(Raw) : Raw;
}

void TOpenFundsListFm::actAddSecurityExecute()
{
    const int id = FundEditor()(-1);
    if (id > 0) {
        RefreshData();
        Locate(id);
    }
}

void TOpenFundsListFm::actEditSecurityExecute()
{
    const int id = CurrentId();
    if (id > 0 && FundEditor()(id) > 0) {
        RefreshData();
        Locate(id);
    }
}

void TOpenFundsListFm::actDeleteSecurityExecute()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    TOpenFundObj fund;
    if (!WriteOrSay(QStringLiteral("删除失败！"), [&] { return fund.Load(id); }))
        return;
    if (fund.IsUsed()) {
        ShowMsgBox(QStringLiteral("您不能删除已经使用的基金！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("您是否真的要删除此基金？")))
        return;
    if (!WriteOrSay(QStringLiteral("删除失败！"), [&] { return fund.Delete(); }))
        return;
    RefreshData();
}

void TOpenFundsListFm::actPriceHistoryExecute()
{
    const int id = CurrentId();
    if (id > 0 && PriceHistoryHook())
        PriceHistoryHook()(id, 2, QStringLiteral("净值"));
}

void TOpenFundsListFm::sbUpdatePriceClick()
{
    if (ShowOnlineUpdate(2, true) > 0)
        RefreshData();
}

void TOpenFundsListFm::sbFundQuotaClick()
{
    const int id = CurrentId();
    if (id > 0)
        ShowFundQuote(id);
}

// ------------------------------------------------------------------------------------------------
// TNMarketBondListFm

std::function<int(int)> &TNMarketBondListFm::BondEditor()
{
    static std::function<int(int)> f = [](int Id) { return EditNMarketBond(Id); };
    return f;
}

TNMarketBondListFm::TNMarketBondListFm(QWidget *parent) : TMasterListFm(parent)
{
    setObjectName(QStringLiteral("NMarketBondListFm"));
    setWindowTitle(QStringLiteral("国债列表"));
    lblName->setText(windowTitle());
    actAddSecurity->setText(QStringLiteral("添加国债"));
    actEditSecurity->setText(QStringLiteral("修改国债"));
    actDeleteSecurity->setText(QStringLiteral("删除国债"));
    // Bonds have no price history.
    actPriceHistory->setVisible(false);
    LsBGSecurity->SetColumns({masterListsColumn("DebtName", "名称", 160), masterListsColumn("ChineseName", "币种", 60),
                              masterListsColumn("PubDate", "发行日", 90), masterListsColumn("EndDate", "到期日", 90),
                              masterListsColumn("PayDate1", "付息日1", 70), masterListsColumn("PayDate2", "付息日2", 70),
                              masterListsColumn("Rate", "年利率(%)", 80, true), masterListsColumn("ParValue", "面值", 70, true)});
    AddToolButton("sbAdd", actAddSecurity);
    AddToolButton("sbEdit", actEditSecurity);
    AddToolButton("sbDelete", actDeleteSecurity);
    static_cast<QHBoxLayout *>(ToolBar()->layout())->addStretch(1);
    connect(actAddSecurity, &QAction::triggered, this, &TNMarketBondListFm::actAddSecurityExecute);
    connect(actEditSecurity, &QAction::triggered, this, &TNMarketBondListFm::actEditSecurityExecute);
    connect(actDeleteSecurity, &QAction::triggered, this, &TNMarketBondListFm::actDeleteSecurityExecute);
}

void TNMarketBondListFm::RefreshData()
{
    TChildForm::RefreshData();
    ShowRows([this] { return List->OpenObjectMaster(5, 0); });
}

QString TNMarketBondListFm::CellText(int Column, const QString &Raw) const
{
    switch (Column) {
    case 2:
    case 3: return dateText(Raw);
    case 4:
    case 5: return payDayText(Raw);
    case 6: return percentText(Raw);
    case 7: return Raw.isEmpty() ? Raw : QString::number(Raw.toDouble(), 'f', 2);
    default: return Raw;
    }
}

void TNMarketBondListFm::actAddSecurityExecute()
{
    const int id = BondEditor()(-1);
    if (id > 0) {
        RefreshData();
        Locate(id);
    }
}

void TNMarketBondListFm::actEditSecurityExecute()
{
    const int id = CurrentId();
    if (id > 0 && BondEditor()(id) > 0) {
        RefreshData();
        Locate(id);
    }
}

void TNMarketBondListFm::actDeleteSecurityExecute()
{
    const int id = CurrentId();
    if (id <= 0)
        return;
    TNMarketBondObject bond;
    if (!WriteOrSay(QStringLiteral("删除失败！"), [&] { return bond.Load(id); }))
        return;
    if (bond.IsUsed()) {
        ShowMsgBox(QStringLiteral("您不能删除已经使用的国债！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("您是否真的要删除此国债？")))
        return;
    if (!WriteOrSay(QStringLiteral("删除失败！"), [&] { return bond.Delete(); }))
        return;
    RefreshData();
}

} // namespace market
