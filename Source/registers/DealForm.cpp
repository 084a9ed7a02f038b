/*
 * Runs the register page of one account, with a transactions tab, an overview tab and a holdings
 * tab. The constructor builds the widgets and their hooks, FormCreate adds the queries and the
 * saved settings, and RefreshData loads the tab in front. The grid reads and edits through Rows,
 * whose hooks lead a post through checking, storing, the running balance and the row memory.
 * RefreshGrid stops the grid's painting, AfterOpen attaches the opened set and GoToEnd starts the
 * painting again. Changing the tab, sorting or leaving the page goes through CanLeave, which first
 * settles a row or attribute still being edited.
 */
#include "DealForm.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "DealtPrice.h"
#include "DealExport.h"
#include "WrapRowLayout.h"
#include "FundMarkBuyDlg.h"
#include "OnlineDownload.h"
#include "PluginList.h"
#include "StockMarkBuyDlg.h"

#include "ClipBoardRecord.h"
#include "EntryCheck.h"
#include "DicTable.h"
#include "FillDropDown.h"
#include "FindDlg.h"
#include "IniUnt.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "MoneyPanel.h"
#include "MonthDay.h"
#include "PlainText.h"
#include "UserFolders.h"
#include "PrintGR.h"
#include "SettingUT.h"
#include "TransDlg.h"
#include "TranslList.h"
#include "tvInspector.h"
#include "tvUtils.h"

#include "AcctObjBalance.h"
#include "PriceMemory.h"
#include "StdTransaction.h"
#include "MoneyText.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFileInfo>
#include <QMouseEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace registers {

namespace {

// Asked in beforePost for a stored row, and in CanLeave or escapeInGrid for a new one, so one post
// does not ask twice.
const QString ChangedQuestion = QStringLiteral("此记录已经改变，保存吗？");
const QString BadDateText = QStringLiteral("请输入正确的交易日期!");

// Kinds 60 to 63 and 66 to 68; 64 and 65 do not belong. Deleting one of these rows takes its
// related rows along, so DeleteCurrentRow warns first and reloads the grid after, and the menu
// offers no record copy for them.
bool isSubscriptionKind(int Kind) { return (Kind >= 60 && Kind <= 63) || (Kind >= 66 && Kind <= 68); }

// Sets both text roles, because the totals are line edits, which draw with Text, and labels, which
// draw with WindowText. Without Red the colour comes from the application's palette, so an earlier
// red is undone.
void setRed(QWidget *W, bool Red)
{
    QPalette p = W->palette();
    const QColor text = Red ? QColor(Qt::red) : QApplication::palette().color(QPalette::WindowText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::WindowText, text);
    W->setPalette(p);
}

} // namespace

// --- settings and hooks ---------------------------------------------------------------------------

QString &TDealFm::DealOptionFileOverride()
{
    // One path for the whole process, handed out by reference so that a caller can assign it.
    // While it is empty, DealOptionFile uses the user's own file.
    static QString path;
    return path;
}

QString TDealFm::DealOptionFile()
{
    // An override is returned as it is, before the user's folder is touched.
    if (!DealOptionFileOverride().isEmpty())
        return DealOptionFileOverride();
    // The user's own layouts, never the installation's file.
    win::MakeOwnFolder(TSettings::UserConfigFolder());
    return TSettings::UserIniFile(QStringLiteral("DealOption.ini"), Settings ? Settings->GetProgramPath() : QString());
}

std::function<TDateTime()> &TDealFm::TodaySource()
{
    // Callers write TodaySource()(): the first call gives the replaceable function, the second
    // runs it. The date filter, new rows and the printed date take their day from here.
    static std::function<TDateTime()> source = [] { return jetdate::today(); };
    return source;
}

std::function<int(int, int, int, quint8)> &TDealFm::NewTransactionHook()
{
    // Shared by the pages of the process and returned by reference, so an assignment replaces the
    // dialog for them all at once.
    static std::function<int(int, int, int, quint8)> hook = [](int Type, int Acct, int Object, quint8 Mode) {
        return TTransDlgFm::NewTransaction(Type, Acct, Object, Mode);
    };
    return hook;
}

std::function<int(int, quint8)> &TDealFm::EditTransactionHook()
{
    static std::function<int(int, quint8)> hook = [](int Id, quint8 Mode) { return TTransDlgFm::EditTransaction(Id, Mode); };
    return hook;
}

// --- creation -------------------------------------------------------------------------------------

TDealFm::TDealFm(QWidget *parent) : TChildForm(parent)
{
    RegisterPage = true;
    // The order counts: buildPage gives pmRightbtn to the grid, and buildOverview fills TabSheet2
    // and attaches the panels' menus.
    buildMenus();
    buildPage();
    buildOverview();
}

TDealFm::~TDealFm()
{
    // Rows lets go of the data set while it still exists: m_gridSet is released after this body
    // has run.
    Rows.Attach(nullptr);
    RowMemory.clear();
}

// Tag tells ShowToolButtons on which tabs the button is visible; it is kept as a dynamic property
// of the button.
QToolButton *TDealFm::addToolButton(const QString &Name, const QString &Caption, int Tag)
{
    auto *b = new QToolButton(ToolBar());
    b->setObjectName(Name);
    b->setText(Caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setProperty("tag", Tag);
    if (ToolBar()->layout())
        ToolBar()->layout()->addWidget(b);
    return b;
}

void TDealFm::buildMenus()
{
    auto menu = [this](const char *Name) {
        auto *m = new QMenu(this);
        m->setObjectName(QLatin1String(Name));
        return m;
    };
    PmOption = menu("PmOption");
    miAll = PmOption->addAction(QStringLiteral("显示所有记录"));
    miMonth = PmOption->addAction(QStringLiteral("显示本月记录"));
    miWeek = PmOption->addAction(QStringLiteral("显示本周记录"));
    miCustomBegin = PmOption->addAction(QStringLiteral("自定义开始日期"));
    miCustomEnd = PmOption->addAction(QStringLiteral("自定义结束日期"));
    for (QAction *a : {miAll, miMonth, miWeek})
        a->setCheckable(true);
    connect(miAll, &QAction::triggered, this, [this] { ChooseDatePreset(QStringLiteral("ALL")); });
    connect(miMonth, &QAction::triggered, this, [this] { ChooseDatePreset(QStringLiteral("MONTH")); });
    connect(miWeek, &QAction::triggered, this, [this] { ChooseDatePreset(QStringLiteral("WEEK")); });
    connect(miCustomBegin, &QAction::triggered, this, [this] {
        // The picker opens at the custom day chosen before, or at today when none is set. A result
        // other than 1 leaves the range alone.
        TDateTime day = Range.CustomBegin > DealNoBegin() ? Range.CustomBegin : TodaySource()();
        const QPoint at = sbOption->mapToGlobal(QPoint(0, sbOption->height()));
        if (PickDateAt(at.x(), at.y(), day) == 1)
            ChooseCustomBegin(day);
    });
    connect(miCustomEnd, &QAction::triggered, this, [this] {
        TDateTime day = Range.CustomEnd < DealNoEnd() ? Range.CustomEnd : TodaySource()();
        const QPoint at = sbOption->mapToGlobal(QPoint(0, sbOption->height()));
        if (PickDateAt(at.x(), at.y(), day) == 1)
            ChooseCustomEnd(day);
    });
    // The two custom entries carry their days in the caption, so they are written anew before the
    // menu shows.
    connect(PmOption, &QMenu::aboutToShow, this, &TDealFm::UpdateOptionMenu);

    pmRightbtn = menu("pmRightbtn");
    miAdd = pmRightbtn->addAction(QStringLiteral("添加"));
    miModify = pmRightbtn->addAction(QStringLiteral("修改"));
    miDelete = pmRightbtn->addAction(QStringLiteral("删除"));
    miCancel = pmRightbtn->addAction(QStringLiteral("取消"));
    pmRightbtn->addSeparator();
    miCopy = pmRightbtn->addAction(QStringLiteral("复制"));
    miPaste = pmRightbtn->addAction(QStringLiteral("粘贴"));
    miCopyRecord = pmRightbtn->addAction(QStringLiteral("复制记录"));
    miPasteRecord = pmRightbtn->addAction(QStringLiteral("粘贴记录"));
    pmRightbtn->addSeparator();
    miOverview = pmRightbtn->addAction(QStringLiteral("查看账户概况"));
    connect(miAdd, &QAction::triggered, this, &TDealFm::AppendClick);
    connect(miModify, &QAction::triggered, this, &TDealFm::ModifyCurrentRow);
    connect(miDelete, &QAction::triggered, this, &TDealFm::DeleteCurrentRow);
    connect(miCancel, &QAction::triggered, this, &TDealFm::CancelClick);
    // Copies from the line edit that has the focus, normally the open cell editor; with the focus
    // elsewhere nothing happens. rightMenuPopup enables the entry only while a cell editor has
    // text selected.
    connect(miCopy, &QAction::triggered, this, [this] {
        if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            e->copy();
    });
    connect(miPaste, &QAction::triggered, this, [this] {
        if (auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            e->paste();
    });
    connect(miCopyRecord, &QAction::triggered, this, &TDealFm::CopyRecord);
    connect(miPasteRecord, &QAction::triggered, this, &TDealFm::PasteRecord);
    // Goes through the tab strip, so RzTabControlChange still asks CanLeave before the page
    // switches.
    connect(miOverview, &QAction::triggered, this, [this] { RzTabControl->setCurrentIndex(1); });
    connect(pmRightbtn, &QMenu::aboutToShow, this, &TDealFm::rightMenuPopup);

    pmCellAction = menu("pmCellAction");
    // One list serves the whole column: PickRowCAcct fills it and drops it down over the current
    // cell. SelPerson works the same way but is filled by PrepareLookups.
    SelCAcct = new shell::TLsTreeCloumDropDownList(this);
    SelCAcct->setObjectName(QStringLiteral("SelCAcct"));
    SelCAcct->AllowNone = true;
    SelPerson = new shell::TLsTreeCloumDropDownList(this);
    SelPerson->setObjectName(QStringLiteral("SelPerson"));
    SelPerson->AllowNone = true;
    // Connected to the menu and not to single actions, so actions added to it later are handled
    // too.
    connect(pmCellAction, &QMenu::triggered, this, [this](QAction *a) { CellAction(a); });
    PopupHelp = menu("PopupHelp");
    pmAccount = menu("pmAccount");
    pmAccountAttr = menu("pmAccountAttr");
    connect(pmAccountAttr->addAction(QStringLiteral("创建新账户")), &QAction::triggered, this, [] {
        if (MainCtrl)
            MainCtrl->NewAccountOfGroup(0, true);
    });
    pmAccountStat = menu("pmAccountStat");
    connect(pmAccountStat->addAction(QStringLiteral("查看账户列表")), &QAction::triggered, this, [] {
        if (MainCtrl)
            MainCtrl->ShowForm(QStringLiteral("TAccountManagerFm"), 0, false, 0);
    });
}

void TDealFm::buildPage()
{
    QWidget *client = ClientArea();
    auto *top = new QWidget(client);
    top->setObjectName(QStringLiteral("pnlTop"));
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(8, 2, 8, 0);
    lblAccount = new QLabel(top);
    lblAccount->setTextFormat(Qt::PlainText); // the account's name, as typed
    lblAccount->setObjectName(QStringLiteral("lblAccount"));
    QFont big = lblAccount->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    lblAccount->setFont(big);
    imgAccount = new QToolButton(top);
    imgAccount->setObjectName(QStringLiteral("imgAccount"));
    imgAccount->setArrowType(Qt::DownArrow);
    imgAccount->setAutoRaise(true);
    connect(imgAccount, &QToolButton::clicked, this, [this] {
        pmAccount->popup(imgAccount->mapToGlobal(QPoint(0, imgAccount->height())));
    });
    RzTabControl = new QTabBar(top);
    RzTabControl->setObjectName(QStringLiteral("RzTabControl"));
    RzTabControl->addTab(QStringLiteral("记  账"));
    RzTabControl->addTab(QStringLiteral("账户概况"));
    RzTabControl->addTab(QStringLiteral("持 仓"));
    // The tab keeps its index 2 while hidden, so the tab numbers go on matching GetPage and the
    // order of the sheets in PageControl.
    RzTabControl->setTabVisible(2, false);
    RzTabControl->setDrawBase(false);
    RzTabControl->setExpanding(false);
    topRow->addWidget(lblAccount);
    topRow->addWidget(imgAccount);
    topRow->addStretch(1);
    topRow->addWidget(RzTabControl, 0, Qt::AlignBottom);
    client->layout()->addWidget(top);

    PageControl = new QStackedWidget(client);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabSheet1 = new QWidget(PageControl);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget(PageControl);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet3 = new QWidget(PageControl);
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl->addWidget(TabSheet1);
    PageControl->addWidget(TabSheet2);
    PageControl->addWidget(TabSheet3);
    client->layout()->addWidget(PageControl);
    // The sheets take the free height and the title row keeps its own.
    if (auto *box = qobject_cast<QBoxLayout *>(client->layout()))
        box->setStretchFactor(PageControl, 1);
    PageControl->setEnabled(false); // nothing loads until the first refresh

    // The tab strip asks before the tab changes, and loads after.
    connect(RzTabControl, &QTabBar::currentChanged, this, &TDealFm::RzTabControlChange);

    // The last argument is the visibility tag read by ShowToolButtons: 1 for the transactions tab,
    // 101 for transactions and holdings, 111 for all three tabs.
    sbAppend = addToolButton(QStringLiteral("sbAppend"), QStringLiteral("新添"), 1);
    SbCancel = addToolButton(QStringLiteral("SbCancel"), QStringLiteral("取消"), 1);
    sbDelete = addToolButton(QStringLiteral("sbDelete"), QStringLiteral("删除"), 1);
    sbHowTo = addToolButton(QStringLiteral("sbHowTo"), QStringLiteral("如何做"), 111);
    SBModify = addToolButton(QStringLiteral("SBModify"), QStringLiteral("修改"), 1);
    SbSaveToXls = addToolButton(QStringLiteral("SbSaveToXls"), QStringLiteral("导出记录"), 101);
    sbSearch = addToolButton(QStringLiteral("sbSearch"), QStringLiteral("查找"), 101);
    sbOption = addToolButton(QStringLiteral("sbOption"), QStringLiteral("选项"), 1);
    if (auto *box = qobject_cast<QBoxLayout *>(ToolBar()->layout()))
        box->addStretch(1);
    // These need rows to work on; updateEditButtons enables them once a set is open.
    for (QToolButton *b : {SbCancel, sbDelete, SBModify, sbSearch})
        b->setEnabled(false);
    connect(sbAppend, &QToolButton::clicked, this, &TDealFm::AppendClick);
    connect(SbCancel, &QToolButton::clicked, this, &TDealFm::CancelClick);
    connect(sbDelete, &QToolButton::clicked, this, &TDealFm::DeleteCurrentRow);
    connect(sbHowTo, &QToolButton::clicked, this, &TChildForm::ShowHelp);
    connect(SBModify, &QToolButton::clicked, this, &TDealFm::ModifyCurrentRow);
    connect(SbSaveToXls, &QToolButton::clicked, this, [this] { SbSaveToXlsClick(); });
    connect(sbSearch, &QToolButton::clicked, this, [this] {
        // PageSearch gets the first chance to handle the search; the find dialog over the grid's
        // set opens only when it returns false.
        if (PageSearch())
            return;
        if (m_gridSet)
            ShowFindDlg(m_gridSet.get(), DBGrid, 0);
    });
    connect(sbOption, &QToolButton::clicked, this, [this] { PmOption->popup(sbOption->mapToGlobal(QPoint(0, sbOption->height()))); });

    // Transactions sheet: online panel, grid, footer.
    auto *sheet = new QVBoxLayout(TabSheet1);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->setSpacing(0);
    PnNet = new QFrame(TabSheet1);
    PnNet->setObjectName(QStringLiteral("PnNet"));
    auto *net = new QHBoxLayout(PnNet);
    net->setContentsMargins(8, 2, 8, 2);
    net->addWidget(new QLabel(QStringLiteral("联网银行"), PnNet));
    lbBankName = new QLabel(PnNet);
    lbBankName->setObjectName(QStringLiteral("lbBankName"));
    lbBankName->setTextFormat(Qt::PlainText); // a plug-in's own name
    net->addWidget(lbBankName);
    net->addSpacing(16);
    net->addWidget(new QLabel(QStringLiteral("上次下载时间"), PnNet));
    LbDownHis = new QLabel(QStringLiteral("无下载记录"), PnNet);
    LbDownHis->setObjectName(QStringLiteral("LbDownHis"));
    net->addWidget(LbDownHis);
    net->addStretch(1);
    RzOnLine = new QToolButton(PnNet);
    RzOnLine->setObjectName(QStringLiteral("RzOnLine"));
    RzOnLine->setText(QStringLiteral("下载交易信息"));
    connect(RzOnLine, &QToolButton::clicked, this, [this] { RzOnLineClick(); });
    net->addWidget(RzOnLine);
    PnNet->hide();
    sheet->addWidget(PnNet);

    DBGrid = new TDealGrid(&Rows, TabSheet1);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->KeyField = KeyFieldName;
    DBGrid->PopupMenu = pmRightbtn;
    // Calculated cells, text and colour alike, come from CalcCell.
    DBGrid->RowModel()->CalcCell = [this](int Row, const QString &Field, int Role) { return CalcCell(Row, Field, Role); };
    // Typing is limited to the current row, and there to a new row or one that RowChanged()
    // allows. Other rows are read-only in the grid.
    DBGrid->RowModel()->CellEditable = [this](int Row, int) { return Row == Rows.CurrentRow() && rowTakesTyping(); };
    DBGrid->RowModel()->RowTakesTyping = [this](int Row) { return Row == Rows.CurrentRow() && rowTakesTyping(); };
    DBGrid->OnRefused = [this](int Row, const QString &Field) { badCellText(Row, Field); };
    // The column lists are read at the time of the call, so columns registered after this point
    // count as well.
    Rows.IsNumberField = [this](const QString &Name) { return AmountColumns.contains(Name, Qt::CaseInsensitive); };
    Rows.IsCentField = [this](const QString &Name) { return CentColumns.contains(Name, Qt::CaseInsensitive); };
    DBGrid->OnHeaderClick = [this](int Column) { SortColumn(Column); };
    // A double click does what the button would do, and nothing while the button is disabled, as
    // it is during an edit.
    DBGrid->OnDoubleClickRow = [this] {
        if (SBModify->isEnabled())
            ModifyCurrentRow();
    };
    DBGrid->OnKey = [this](QKeyEvent *E) {
        // Digits choose an action of the kind column's menu.
        const QModelIndex at = DBGrid->currentIndex();
        if (!at.isValid() || !DBGrid->IsEditGrid() || DBGrid->RowModel()->Column(at.column()).FieldName.compare(
                                                                  QLatin1String("TransType"), Qt::CaseInsensitive) != 0)
            return false;
        // The digit is the action's position counted from 0: key 0 runs the first action. With
        // three actions, 7 runs nothing but still returns true, while a letter falls outside 0 to
        // 9 and returns false.
        const int digit = E->key() - Qt::Key_0;
        const QList<QAction *> items = pmCellAction->actions();
        if (digit < 0 || digit > 9 || items.isEmpty())
            return false;
        if (items.size() > digit)
            CellAction(items.at(digit));
        return true;
    };
    sheet->addWidget(DBGrid, 1);

    RzFooter = new QFrame(TabSheet1);
    RzFooter->setObjectName(QStringLiteral("RzFooter"));
    RzFooter->setAutoFillBackground(true);
    auto *foot = new TWrapRowLayout(RzFooter); // wraps its pairs on a narrow page
    foot->setContentsMargins(8, 3, 8, 3);
    LbAcctType = new QLabel(RzFooter);
    LbAcctType->setObjectName(QStringLiteral("LbAcctType"));
    foot->addWidget(LbAcctType);
    foot->addStretch(1);
    // Adds a caption and its read-only figure to the footer. The caption label is not kept, so
    // BuildHoldingsFooter finds it again by its text.
    auto footEdit = [this, foot](const QString &Caption, const char *Name) {
        foot->addWidget(new QLabel(Caption, RzFooter));
        auto *e = new QLineEdit(QStringLiteral("0.00"), RzFooter);
        e->setObjectName(QLatin1String(Name));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setFixedWidth(100);
        foot->addWidget(e);
        foot->addSpacing(8);
        return e;
    };
    EditInc = footEdit(QStringLiteral("收入合计"), "EditInc");
    EditEXp = footEdit(QStringLiteral("支出合计"), "EditEXp");
    editsum = footEdit(QStringLiteral("收支差额"), "editsum");
    editBaba = footEdit(QStringLiteral("账户余额"), "editBaba");
    sheet->addWidget(RzFooter);

    // Notes the row's balance key before its date can be changed. The key is made of date and id,
    // so after an edit of the date the old entry could not be found without it. A row without an
    // id leaves the key empty.
    Rows.BeforeEdit = [this] {
        const int id = CurrentRowId();
        EditRowKey = id > 0 ? FormatIterKey(id, Rows.FloatValue(QStringLiteral("TransDate"))) : QString();
    };
    // A new row starts with the date of the row posted last, or with today before the first post.
    Rows.OnNewRecord = [this] {
        if (Rows.HasField(QStringLiteral("TransDate")))
            Rows.SetValue(QStringLiteral("TransDate"), NewRowDate);
    };
    Rows.BeforePost = [this](bool &Abort) { beforePost(Abort); };
    Rows.AfterPost = [this] { afterPost(); };
    Rows.BeforeDelete = [this](bool &Abort) { beforeDelete(Abort); };
    Rows.AfterDelete = [this] { afterDelete(); };
    Rows.AfterScroll = [this] { afterScroll(); };
    Rows.StateChanged = [this] {
        if (Rows.State() != TDealRowState::Edit && Rows.State() != TDealRowState::Insert)
            m_rowRefused = false; // the refused edit ended
        updateEditButtons();
    };
    Rows.AfterCancel = [this] { updateEditButtons(); };
    // Passes on the name as registered in AmountColumns and not as received, because
    // SetColumnChanged looks it up with exact case.
    Rows.OnFieldChange = [this](const QString &Field) {
        for (const QString &c : std::as_const(AmountColumns))
            if (c.compare(Field, Qt::CaseInsensitive) == 0)
                SetColumnChanged(c);
    };
}

void TDealFm::buildOverview()
{
    auto *sheet = new QVBoxLayout(TabSheet2);
    sheet->setContentsMargins(0, 0, 0, 0);
    ScrollBox = new QScrollArea(TabSheet2);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->verticalScrollBar()->setSingleStep(8);
    RzPanel = new QWidget;
    RzPanel->setObjectName(QStringLiteral("RzPanel"));
    RzPanel->setAutoFillBackground(true);
    RzPanel->setPalette(QPalette(Qt::white));
    ScrollBox->setWidget(RzPanel);
    // The panel's size is set by ArrangePanels and ArrangeDetailPanel, so the scroll area must not
    // resize it.
    ScrollBox->setWidgetResizable(false);
    sheet->addWidget(ScrollBox);
    // A resize of the viewport reaches eventFilter, which arranges the panels again.
    ScrollBox->viewport()->installEventFilter(this);

    mpAccountAttr = new TMoneyPanel(RzPanel);
    mpAccountAttr->setObjectName(QStringLiteral("mpAccountAttr"));
    mpAccountAttr->SetTitle(QStringLiteral("账户属性"));
    mpAccountAttr->SetPopUpBtnText(QStringLiteral("操作"));
    mpAccountAttr->SetHeadPopupMenu(pmAccountAttr);
    mpAccountAttr->move(16, 24);
    RzPFillColor = new QWidget(mpAccountAttr);
    RzPFillColor->setObjectName(QStringLiteral("RzPFillColor"));
    RzPFillColor->setAutoFillBackground(true);
    tvInspAttr = new TtvInspector(mpAccountAttr);
    tvInspAttr->setObjectName(QStringLiteral("tvInspAttr"));
    tvInspAttr->SetDividerPos(120);
    // The "attached" property is a switch: askAttrSave turns it off while it ends an editor
    // itself, so that the change is not saved a second time through AttrEdited.
    connect(tvInspAttr, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Row, int Column) {
        if (Column == TtvInspector::ColValue && tvInspAttr->property("attached").toBool())
            AttrEdited(Row);
    });
    tvInspAttr->setProperty("attached", true);
    // Cell editors appear as children of the viewport; eventFilter picks them up there to notice
    // typing.
    tvInspAttr->viewport()->installEventFilter(this);

    mpAccountStat = new TMoneyPanel(RzPanel);
    mpAccountStat->setObjectName(QStringLiteral("mpAccountStat"));
    mpAccountStat->SetTitle(QStringLiteral("账户状态"));
    mpAccountStat->SetPopUpBtnText(QStringLiteral("操作"));
    mpAccountStat->SetHeadPopupMenu(pmAccountStat);
    tvInspStat = new TtvInspector(mpAccountStat);
    tvInspStat->setObjectName(QStringLiteral("tvInspStat"));
    tvInspStat->SetDividerPos(120);
    tvInspStat->setEditTriggers(QAbstractItemView::NoEditTriggers);

    mpAccountDetail = new TMoneyPanel(RzPanel);
    mpAccountDetail->setObjectName(QStringLiteral("mpAccountDetail"));
    mpAccountDetail->SetTitle(QStringLiteral("余额明细"));
    RzPanelHeader = new QFrame(mpAccountDetail);
    RzPanelHeader->setObjectName(QStringLiteral("RzPanelHeader"));
    auto *strip = new QHBoxLayout(RzPanelHeader);
    strip->setContentsMargins(4, 0, 4, 0);
    RzPanelHeaderCaption = new QLabel(QStringLiteral("交易对象"), RzPanelHeader);
    RzLabelBalance = new QLabel(QStringLiteral("余额"), RzPanelHeader);
    RzLabelBalance->setObjectName(QStringLiteral("RzLabelBalance"));
    RzLabelBalance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    RzLabelCost = new QLabel(QStringLiteral("折合"), RzPanelHeader);
    RzLabelCost->setObjectName(QStringLiteral("RzLabelCost"));
    RzLabelCost->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    strip->addWidget(RzPanelHeaderCaption, 2);
    strip->addWidget(RzLabelBalance, 1);
    strip->addWidget(RzLabelCost, 1);
    // Holds the caption and the tree in the same place. The tree covers the caption, and
    // FillBalanceDetail hides it when it has no rows, which brings the caption into view.
    RzPanelB = new QFrame(mpAccountDetail);
    RzPanelB->setObjectName(QStringLiteral("RzPanelB"));
    RzPanelBCaption = new QLabel(QStringLiteral("此账户目前没有交易对象。"), RzPanelB);
    RzPanelBCaption->setObjectName(QStringLiteral("RzPanelBCaption"));
    RzPanelBCaption->setAlignment(Qt::AlignCenter);
    dxTreeList = new QTreeWidget(RzPanelB);
    dxTreeList->setObjectName(QStringLiteral("dxTreeList"));
    dxTreeList->setColumnCount(3);
    dxTreeList->setHeaderHidden(true);
    dxTreeList->setRootIsDecorated(false);
    dxTreeList->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxTreeList->setFrameShape(QFrame::NoFrame);
    RzPanelFooter = new QFrame(mpAccountDetail);
    RzPanelFooter->setObjectName(QStringLiteral("RzPanelFooter"));
    RzPanelFooter->setAutoFillBackground(true);
    auto *footer = new QHBoxLayout(RzPanelFooter);
    footer->setContentsMargins(4, 0, 4, 0);
    RzLabelAll = new QLabel(QStringLiteral("总计："), RzPanelFooter);
    RzLabelAll->setObjectName(QStringLiteral("RzLabelAll"));
    RzLabelAllSum = new QLabel(QStringLiteral("0.00"), RzPanelFooter);
    RzLabelAllSum->setObjectName(QStringLiteral("RzLabelAllSum"));
    RzLabelAllSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footer->addWidget(RzLabelAll);
    footer->addStretch(1);
    footer->addWidget(RzLabelAllSum);

    // An invisible end mark below the last panel. Its position gives the height that the scrolled
    // panel needs.
    _BlankLabel = new QLabel(RzPanel);
    _BlankLabel->setObjectName(QStringLiteral("_BlankLabel"));
    _BlankLabel->resize(1, 1);
}

void TDealFm::FormCreate()
{
    TChildForm::FormCreate();
    PageControl->setEnabled(false);
    // The set comes first: the grid's query works on it, and the translation list works on that
    // query.
    m_gridSet = std::make_unique<jet::DataSet>();
    m_gridQuery = std::make_unique<TLsQuery>(m_gridSet.get());
    m_gridQuery->SetConnection(CurrentConnection);
    m_transl = std::make_unique<TTranslList>(m_gridQuery.get());
    m_transl->NewestFirst = true; // a register opens at its newest row (GoToEnd)
    // The running balance reads through a query of its own, so loading it does not disturb the set
    // the grid is showing.
    m_balaQuery = std::make_unique<TLsQuery>();
    m_balaQuery->SetConnection(CurrentConnection);
    DBGrid->IniFileName = DealOptionFile();
    DBGrid->IniSectionName = iniSection() + QStringLiteral("GridOptions");
    LoadDateFilter();
    if (!RzTabControl->isTabVisible(2))
        RzTabControl->setFixedWidth(130);
    NewRowDate = TodaySource()();
    m_plugins = TPluginList::Create();
    // PluginList is a plain pointer into m_plugins, which keeps the ownership.
    PluginList = m_plugins.get();
    PopupHelp->clear();
    InitColumns();
}

// --- page protocol --------------------------------------------------------------------------------

bool TDealFm::GetCanPrint() { return GetPage() == 0 && Rows.StoredCount() > 0; }

// The tab last accepted, not the one the strip shows. While RzTabControlChange asks CanLeave, the
// strip has already moved on but the page must still count as the old one.
int TDealFm::GetPage() { return m_lastTab; }

void TDealFm::SetPage(int Value)
{
    TChildForm::SetPage(Value);
    // Values outside 0 to 2 leave the tab as it is. A valid one goes through RzTabControlChange,
    // so a pending edit can still hold the page back.
    if (Value >= 0 && Value < 3)
        RzTabControl->setCurrentIndex(Value);
}

QString TDealFm::GetTitle()
{
    // The title may be asked for before the first refresh, so the account is read here when it is
    // missing. Without an account the title is empty.
    if (!m_acct)
        m_acct = TStdAcct::CreateByID(AcctID());
    return m_acct ? m_acct->Name : QString();
}

void TDealFm::ApplyTheme()
{
    TChildForm::ApplyTheme();
    ApplyGridColors(DBGrid);
}

void TDealFm::RefreshData()
{
    // Polishing settles fonts and style first, so that the measuring done during the refresh uses
    // final sizes.
    ensurePolished();
    TChildForm::RefreshData();
    if (FirstRefresh) {
        ScrollBox->verticalScrollBar()->setValue(0);
        FirstRefresh = false;
    }
    // The attribute rows are about to be filled from the book again, so an edit noted before no
    // longer counts.
    AttrPending = false;
    // The account is read anew, because its name or other attributes may have changed since the
    // last refresh; the title, the menu and the balance below use this object.
    m_acct = TStdAcct::CreateByID(AcctID());
    UpdateTitleLabel();
    BuildAcctMenu();
    switch (GetPage()) {
    case 0:
        RefreshGrid();
        DBGrid->ColumnsReady(); // the register makes its columns with its first rows
        PnNet->setVisible(HasOnlinePanel());
        break;
    case 1:
        RefreshOverview();
        // On a viewport of 400 pixels or less the panels keep their places; eventFilter uses the
        // same limit when the viewport is resized.
        if (ScrollBox->viewport()->width() > 400)
            ArrangePanels();
        AttrPending = false;
        break;
    case 2: RefreshHoldings(); break;
    default: break;
    }
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
    // From here on RzTabControlChange loads a tab when it is chosen. Before the first refresh it
    // only switches the sheets.
    m_pageEnabled = true;
    PageControl->setEnabled(true);
}

bool TDealFm::HandleMessage(win::WindowMessageEvent &Message)
{
    switch (Message.msg()) {
    case UM_CANLEAVE:
        CloseFindDlg();
        // The two questions have opposite answers: here 1 lets the user leave and -1 keeps the
        // page, while for UM_CANCLOSE below 0 allows closing and 1 prevents it.
        Message.setResult(CanLeave() ? 1 : -1);
        return true;
    case UM_CANCLOSE:
        Message.setResult(CanLeave() ? 0 : 1);
        return true;
    case WM_HOTKEY:
        // 27 is the Esc key. It is taken here only when escapeInGrid had something to end;
        // otherwise the base class handles it.
        if (Message.lParam() == 27 && escapeInGrid()) {
            Message.setResult(KeyTaken);
            return true;
        }
        return TChildForm::HandleMessage(Message);
    case UM_DATACHANGED: {
        // The base class acts first, so that a row edited in a dialog is looked for in the grid as
        // it stands after that. The flag is cleared in any case, so a later change from elsewhere
        // does not move the current row.
        const bool handled = TChildForm::HandleMessage(Message);
        if (GetPage() == 0 && OpenedByDialog) {
            Rows.Locate(KeyFieldName, DialogRowId);
            DBGrid->ShowCurrentRow();
            updateEditButtons();
        }
        OpenedByDialog = false;
        return handled;
    }
    default: return TChildForm::HandleMessage(Message);
    }
}

// --- title, tabs, toolbar -------------------------------------------------------------------------

void TDealFm::UpdateTitleLabel()
{
    const QString name = m_acct ? m_acct->Name.trimmed() : QString();
    // The name may use the space from its own left edge to the tab strip, less the arrow button
    // and a margin of 15.
    const int room = RzTabControl->mapTo(this, QPoint(0, 0)).x() - lblAccount->mapTo(this, QPoint(0, 0)).x()
                     - imgAccount->width() - 15;
    const int perChar = qMax(1, lblAccount->fontMetrics().horizontalAdvance(QStringLiteral("人")));
    // Counted in widths of a full-width character, with three kept in reserve: 200 pixels of room
    // at 16 per character give 12 - 3 = 9. With no room left the whole name is set; the tooltip
    // carries it in full either way.
    const int chars = room / perChar - 3;
    lblAccount->setText(chars > 0 ? CutToChars(name, chars) : name);
    lblAccount->setToolTip(ui::PlainToolTip(name));
}

void TDealFm::resizeEvent(QResizeEvent *event)
{
    TChildForm::resizeEvent(event);
    UpdateTitleLabel();
}

void TDealFm::ShowToolButtons()
{
    const int tab = GetPage();
    for (QToolButton *b : ToolBar()->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        const QVariant tagValue = b->property("tag");
        // A button without a tag is left as it is.
        if (!tagValue.isValid())
            continue;
        const int tag = tagValue.toInt();
        bool show;
        // The digits of the tag stand for the tabs, from the right: 1 for transactions, 10 for the
        // overview, 100 for holdings. So 101 shows on the first and third tab, and 0 on none.
        switch (tag) {
        case 0: show = false; break;
        case 1: show = tab == 0; break;
        case 10: show = tab == 1; break;
        case 11: show = tab == 0 || tab == 1; break;
        case 100: show = tab == 2; break;
        case 101: show = tab == 0 || tab == 2; break;
        case 111: show = true; break;
        default: continue; // other tags are the register's business
        }
        b->setVisible(show);
    }
    UpdateToolButtons();
}

bool TDealFm::eventFilter(QObject *watched, QEvent *event)
{
    // Both events are watched, because a child may be reported as added while it is still being
    // constructed and not yet recognisable as a QLineEdit; by the polish event it is. The unique
    // connection keeps typing from being reported twice.
    if (watched == tvInspAttr->viewport() && (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)) {
        // The cell editor of an attribute row: typing marks the edit pending.
        if (auto *edit = qobject_cast<QLineEdit *>(static_cast<QChildEvent *>(event)->child())) {
            connect(edit, &QLineEdit::textEdited, this, &TDealFm::AttrTyped, Qt::UniqueConnection);
            // Remembered so that askAttrSave can commit or drop the text of an editor that is
            // still open.
            m_attrEditor = edit;
        }
    }
    if (watched == ScrollBox->viewport() && event->type() == QEvent::Resize && ScrollBox->viewport()->width() > 400)
        ArrangePanels();
    return TChildForm::eventFilter(watched, event);
}

void TDealFm::RzTabControlChange(int Index)
{
    // Setting the strip back to the old tab below raises this signal again; the flag ends that
    // inner call.
    if (m_tabChanging)
        return;
    // The tab changes only when the page may be left (asked while the old tab is still the page's).
    if (Index != m_lastTab && !CanLeave()) {
        m_tabChanging = true;
        RzTabControl->setCurrentIndex(m_lastTab);
        m_tabChanging = false;
        return;
    }
    // Set before the buttons and the loading, since both work by GetPage, which returns this
    // value.
    m_lastTab = Index;
    CloseFindDlg();
    ShowToolButtons();
    switch (Index) {
    case 0:
        // The tab's data is loaded before its sheet comes to the front.
        if (m_pageEnabled)
            RefreshGrid();
        PageControl->setCurrentWidget(TabSheet1);
        break;
    case 1:
        if (m_pageEnabled) {
            RefreshOverview();
            ArrangeDetailPanel();
        }
        PageControl->setCurrentWidget(TabSheet2);
        break;
    case 2:
        if (m_pageEnabled)
            RefreshHoldings();
        PageControl->setCurrentWidget(TabSheet3);
        break;
    default: break;
    }
    m_lastTab = Index;
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
}

// --- date filter ----------------------------------------------------------------------------------

void TDealFm::writeIni(const QString &Key, const QString &Value)
{
    TLsIniFile ini;
    ini.FileName = DealOptionFile();
    ini.WriteString(iniSection(), Key, Value);
}

void TDealFm::LoadDateFilter()
{
    // Today is passed in along with the stored choice. If the loaded DateSect is none of the three
    // presets, no menu entry is checked.
    Range = LoadDealDateRange(DealOptionFile(), iniSection(), TodaySource()());
    miAll->setChecked(Range.DateSect == QLatin1String("ALL"));
    miMonth->setChecked(Range.DateSect == QLatin1String("MONTH"));
    miWeek->setChecked(Range.DateSect == QLatin1String("WEEK"));
}

void TDealFm::ChooseDatePreset(const QString &Sect)
{
    Range = DealPresetRange(Sect, TodaySource()());
    miAll->setChecked(Range.DateSect == QLatin1String("ALL"));
    miMonth->setChecked(Range.DateSect == QLatin1String("MONTH"));
    miWeek->setChecked(Range.DateSect == QLatin1String("WEEK"));
    // Only the name of the preset is written, not its days.
    writeIni(QStringLiteral("DateSect"), Range.DateSect);
    RefreshGrid();
}

void TDealFm::SetBeginDate(TDateTime Date)
{
    // The whole part of a TDateTime is the day, so a time of day is cut off: 45000.75 becomes
    // 45000.
    Range.BeginDate = std::floor(Date);
    writeIni(QStringLiteral("BeginDate"), jetdate::formatDate(Range.BeginDate));
}

void TDealFm::SetEndDate(TDateTime Date)
{
    // A date before DealNoBegin() stands for no end at all and is kept as DealNoEnd().
    Range.EndDate = Date < DealNoBegin() ? DealNoEnd() : std::floor(Date);
    writeIni(QStringLiteral("EndDate"), jetdate::formatDate(Range.EndDate));
}

void TDealFm::ChooseCustomBegin(TDateTime Day) { chooseCustomDay(true, Day); }

void TDealFm::ChooseCustomEnd(TDateTime Day) { chooseCustomDay(false, Day); }

// Changes one end of the custom range but applies and stores both, because BeginDate and EndDate
// may still hold the days of a preset. The end not chosen here comes from the custom range as it
// was.
void TDealFm::chooseCustomDay(bool First, TDateTime Day)
{
    for (QAction *a : {miAll, miMonth, miWeek})
        a->setChecked(false);
    Range.DateSect = QStringLiteral("CUSTOM");
    writeIni(QStringLiteral("DateSect"), Range.DateSect);
    (First ? Range.CustomBegin : Range.CustomEnd) = std::floor(Day);
    SetBeginDate(Range.CustomBegin);
    SetEndDate(Range.CustomEnd);
    RefreshGrid();
}

void TDealFm::UpdateOptionMenu()
{
    // The day is added to the caption only when a bound is set; the open bounds show the plain
    // text.
    miCustomBegin->setText(Range.CustomBegin > DealNoBegin()
                               ? QStringLiteral("自定义开始日期：") + jetdate::formatDate(Range.CustomBegin)
                               : QStringLiteral("自定义开始日期"));
    miCustomEnd->setText(Range.CustomEnd < DealNoEnd() ? QStringLiteral("自定义结束日期：") + jetdate::formatDate(Range.CustomEnd)
                                                       : QStringLiteral("自定义结束日期"));
}

// --- grid -----------------------------------------------------------------------------------------

void TDealFm::InitColumns()
{
    // The three lists belong together: a column's place in AmountColumns is also its index in
    // AmountChanged and in the remembered rows. Changing the order while rows are remembered would
    // mix up their values.
    AmountColumns.clear();
    AmountChanged.clear();
    CentColumns.clear();
}

void TDealFm::SetGridColumns(const QList<shell::TLsGridColumn> &Columns)
{
    // Works on a copy, so the caller's list does not receive the button handlers.
    QList<shell::TLsGridColumn> bound = Columns;
    bindButtonColumns(bound);
    DBGrid->SetColumns(bound);
    // The widths are set after SetColumns, when the columns exist in the grid.
    for (int c = 0; c < Columns.size(); ++c)
        DBGrid->setColumnWidth(c, Columns.at(c).Width);
}

void TDealFm::bindButtonColumns(QList<shell::TLsGridColumn> &Columns)
{
    for (shell::TLsGridColumn &c : Columns) {
        if (c.OnButtonClick)
            continue; // the register's own box
        // The four known fields get their pickers whatever the case of their names. A column that
        // brings its own handler has been skipped above.
        const QString f = c.FieldName.toLower();
        if (f == QLatin1String("transdate"))
            c.OnButtonClick = [this] { PickRowDate(); };
        else if (f == QLatin1String("personid"))
            c.OnButtonClick = [this] { PickRowPerson(); };
        else if (f == QLatin1String("cacct"))
            c.OnButtonClick = [this] { PickRowCAcct(); };
        else if (f == QLatin1String("transtype"))
            c.OnButtonClick = [this] { PopupCellActions(); };
    }
}

void TDealFm::PrepareLookups()
{
    FillPersonTreeDropDown(0, SelPerson);
}

// In coordinates of the grid's viewport. Without a current cell the rectangle is empty.
QRect TDealFm::currentCellRect() const
{
    const QModelIndex at = DBGrid->currentIndex();
    return at.isValid() ? DBGrid->visualRect(at) : QRect();
}

void TDealFm::PickRowDate()
{
    if (!Rows.Active() || Rows.CurrentRow() < 0)
        return;
    DBGrid->CancelEditor(); // the box's choice, not the editor's text, goes into the row
    // A row without a date opens the picker at the date a new row would get.
    TDateTime day = Rows.Value(QStringLiteral("TransDate")).isValid() ? Rows.FloatValue(QStringLiteral("TransDate")) : NewRowDate;
    const QRect cell = currentCellRect();
    // The date picker is given a place on the screen, while the account and person lists take the
    // viewport and a rectangle within it.
    const QRect screen(DBGrid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    if (PickDateForRect(screen, day) != 1)
        return;
    // Written only when the day differs or none was set, so choosing the same day again does not
    // mark the row as changed.
    if (!Rows.Value(QStringLiteral("TransDate")).isValid() || std::floor(day) != std::floor(Rows.FloatValue(QStringLiteral("TransDate"))))
        Rows.SetValue(QStringLiteral("TransDate"), std::floor(day));
}

void TDealFm::PickRowPerson()
{
    if (!Rows.Active() || Rows.CurrentRow() < 0 || !Rows.HasField(QStringLiteral("PersonId")))
        return;
    DBGrid->CancelEditor();
    const int old = Rows.Value(QStringLiteral("PersonId")).toInt();
    int key = old;
    QString text;
    SelPerson->DropDownAt(DBGrid->viewport(), currentCellRect(), text, key);
    // A negative key or an unchanged one leaves the row alone. The key 0, the empty choice, is
    // stored as a null value.
    if (key != old && key >= 0)
        Rows.SetValue(QStringLiteral("PersonId"), key > 0 ? QVariant(key) : QVariant());
}

void TDealFm::PickRowCAcct()
{
    if (!Rows.Active() || Rows.CurrentRow() < 0 || !Rows.HasField(QStringLiteral("CAcct")))
        return;
    DBGrid->CancelEditor();
    const bool inserting = Rows.State() == TDealRowState::Insert;
    // For a stored row the account comes through GetRowValue, which prefers the value remembered
    // from the last post; a new row has nothing remembered and is read directly.
    const int old = inserting ? Rows.Value(QStringLiteral("CAcct")).toInt() : int(GetRowValue(QStringLiteral("CAcct")));
    FillCAcctList(inserting ? QVariant() : QVariant(old));
    int key = old;
    QString text;
    SelCAcct->DropDownAt(DBGrid->viewport(), currentCellRect(), text, key);
    if (key == old || key < 0)
        return;
    const QVariant v = key > 0 ? QVariant(key) : QVariant();
    // XX receives the same value as CAcct and is set first, so a handler started by the change of
    // CAcct already reads the new XX.
    if (Rows.HasField(QStringLiteral("XX")))
        Rows.SetValue(QStringLiteral("XX"), v);
    Rows.SetValue(QStringLiteral("CAcct"), v);
}

// True for a new row, or for a stored row when RowChanged() allows it. The editable cells, the
// kind menu and its digit keys share this test.
bool TDealFm::rowTakesTyping()
{
    return Rows.Active() && Rows.CurrentRow() >= 0 && (Rows.State() == TDealRowState::Insert || RowChanged());
}

void TDealFm::CellAction(QAction *Sender)
{
    // Tested here once more because both the menu and the digit keys end up in this method.
    if (Sender && rowTakesTyping())
        ApplyCellAction(Sender);
}

void TDealFm::PopupCellActions()
{
    // An empty menu is not opened, nor is it opened on a row that takes no typing.
    if (pmCellAction->isEmpty() || !rowTakesTyping())
        return;
    const QRect cell = currentCellRect();
    // The keys typed meanwhile wait until it is up and go to it; once it closes they wait again
    // until its choice is in the row (TEarlyInput).
    pmCellAction->popup(DBGrid->viewport()->mapToGlobal(cell.bottomLeft()));
}

void TDealFm::RefreshGrid()
{
    PrepareLookups();
    // The grid is not painted again until GoToEnd turns updates back on, so a refresh has to end
    // there; otherwise the grid stays frozen.
    DBGrid->setUpdatesEnabled(false);
    DBGrid->horizontalHeader()->setSortIndicatorShown(false);
    applyGridEditMode();
}

void TDealFm::applyGridEditMode()
{
    // A row still in editing is given up before the mode may change. Without Settings, editing in
    // the grid is allowed.
    if (DBGrid->IsEditGrid() && (Rows.State() == TDealRowState::Edit || Rows.State() == TDealRowState::Insert))
        Rows.Cancel();
    DBGrid->SetIsEditGrid(Settings ? Settings->AllowGridEdit() : true);
}

void TDealFm::AfterOpen()
{
    // The newest-first reading needs the row count known in advance, and a list query that still
    // works on this very set. Otherwise the rows are attached in their plain order.
    if (m_transl->Total >= 0 && m_transl->Query->GetADOQuery() == m_gridSet.get())
        Rows.AttachNewestFirst(m_gridSet.get(), m_transl->Total);
    else
        Rows.Attach(m_gridSet.get());
    DBGrid->RowModel()->SetDataSet(m_gridSet.get());
    DBGrid->RowModel()->ResetRows();
    // The remembered amounts belong to the rows shown before.
    RowMemory.clear();
    // Follows the attaching, since it asks Rows whether the newest rows come first, and precedes
    // the totals.
    loadRunningBalance();
    UpdateTotals();
    updateEditButtons();
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
}

void TDealFm::GoToEnd()
{
    // An editable grid ends on a blank new row, ready for entry; a read-only one ends on its last
    // stored row.
    if (DBGrid->IsEditGrid())
        Rows.Append();
    else if (Rows.StoredCount() > 0)
        Rows.MoveTo(Rows.StoredCount() - 1);
    // Undoes the stop set in RefreshGrid, once the current row is in place.
    DBGrid->setUpdatesEnabled(true);
    DBGrid->ShowCurrentRow();
    afterScroll();
    updateEditButtons();
}

int TDealFm::RowTransType(int Row) const
{
    return Rows.HasField(QStringLiteral("TransType")) ? Rows.Value(Row, QStringLiteral("TransType")).toInt() : 0;
}

// A new row has no key yet, and a missing value converts to 0, so callers treat ids below 1 as not
// stored.
int TDealFm::CurrentRowId() const { return Rows.Value(KeyFieldName).toInt(); }

void TDealFm::GetTransTypeText(int Row, QString &Text)
{
    const QString name = Rows.Value(Row, QStringLiteral("TransName")).toString();
    const int xx = Rows.Value(Row, QStringLiteral("XX")).toInt();
    const QString other = xx > 0 && DicTables ? DicTables->GetAcctTable()->GetItemName(xx) : QString();
    // With an account name found for XX the text has two parts, the account first:
    // "Savings|Transfer". Otherwise the name of the transaction stands alone.
    Text = other.isEmpty() ? name : other + QLatin1Char('|') + name;
}

QVariant TDealFm::CalcCell(int Row, const QString &FieldName, int Role)
{
    if (Role == Qt::ForegroundRole) {
        // The red of a negative balance is tested before the blue below, so it wins when both
        // apply. The row test leaves out the blank entry row, which has no balance.
        if (FieldName.compare(QLatin1String("Bala"), Qt::CaseInsensitive) == 0 && BalanceLoaded && Row < Rows.StoredCount()) {
            const QString key = FormatIterKey(Rows.Value(Row, KeyFieldName).toInt(), Rows.Value(Row, QStringLiteral("TransDate")).toDouble());
            if (const TSumIter *item = IterBalance.FindItem(key); item && item->Balance < 0)
                return QColor(Qt::red);
        }
        // A row with a non-empty FIID is drawn in blue, whichever column is asked for.
        if (Rows.HasField(QStringLiteral("FIID")) && !Rows.Value(Row, QStringLiteral("FIID")).toString().isEmpty())
            return QColor(Qt::blue);
        return {};
    }
    // The cell stays empty when no balance is loaded, the row has no id, or the list holds no
    // entry under its date and id.
    if (FieldName.compare(QLatin1String("Bala"), Qt::CaseInsensitive) == 0) {
        if (!BalanceLoaded || Row >= Rows.StoredCount())
            return QString();
        const int id = Rows.Value(Row, KeyFieldName).toInt();
        if (id <= 0)
            return QString();
        const TSumIter *item = IterBalance.FindItem(FormatIterKey(id, Rows.Value(Row, QStringLiteral("TransDate")).toDouble()));
        return item ? moneytext::Grouped(item->Balance) : QString();
    }
    if (FieldName.compare(QLatin1String("TransType"), Qt::CaseInsensitive) == 0) {
        QString text;
        GetTransTypeText(Row, text);
        return text;
    }
    if (FieldName.compare(QLatin1String("PersonId"), Qt::CaseInsensitive) == 0) {
        const int id = Rows.Value(Row, FieldName).toInt();
        return id > 0 && DicTables ? DicTables->GetPersonTable()->GetItemName(id) : QString();
    }
    return {};
}

// --- running balance ------------------------------------------------------------------------------

void TDealFm::NewRowsWithoutKind()
{
    // The earlier hook is kept and runs first, so the new row still gets its date. The kind -1
    // then marks a row whose kind has not been chosen; CurrentRowOfTypedKind accepts it.
    auto newRecord = Rows.OnNewRecord;
    Rows.OnNewRecord = [this, newRecord] {
        if (newRecord)
            newRecord();
        if (Rows.HasField(QStringLiteral("TransType")))
            Rows.SetValue(QStringLiteral("TransType"), -1);
    };
}

void TDealFm::AddFieldChangeHandler(std::function<void(const QString &Field)> Handler)
{
    // Handlers form a chain in the order they were added. The first, set in buildPage, marks the
    // changed amount column, so later ones already get the typed value from GetRowValue. Handler
    // is called without a test and must not be empty.
    auto fieldChange = Rows.OnFieldChange;
    Rows.OnFieldChange = [fieldChange, Handler](const QString &Field) {
        if (fieldChange)
            fieldChange(Field);
        Handler(Field);
    };
}

bool TDealFm::UsesRunningBalance()
{
    const int bala = DBGrid->ColumnOf(QStringLiteral("Bala"));
    // A hidden balance column spares the reading of the whole flow.
    return bala >= 0 && !DBGrid->isColumnHidden(bala);
}

Currency TDealFm::OpeningBalance() { return m_acct ? m_acct->GetCapitalBalance(Range.BeginDate) : Currency(); }

void TDealFm::loadRunningBalance()
{
    // Stays false on each early return below, and CalcCell then leaves the balance column empty.
    BalanceLoaded = false;
    IterBalance.Clear();
    if (!UsesRunningBalance() || !m_acct)
        return;
    // What the account held at the start of the shown period; the rows' amounts are added to it in
    // turn. An opening of 100 followed by +30 and -50 gives 130 and 80.
    const Currency opening = OpeningBalance();
    if (!m_acct->OpenBalanceFlow(m_balaQuery.get(), m_acct->CurrType, Range.BeginDate, Range.EndDate))
        return;
    try {
        IterBalance.SetIDFieldName(QStringLiteral("TransId"));
        IterBalance.DateField = QStringLiteral("Transdate");
        IterBalance.AmountField = QStringLiteral("IterBala");
        IterBalance.Load(m_balaQuery.get(), opening);
    } catch (const std::exception &) {
        return;
    }
    // The footer's totals from one sum in the book: the rows themselves are read as they are shown.
    {
        TLsQuery totals;
        Currency in, out;
        if (m_acct->GetBalanceFlowTotals(&totals, m_acct->CurrType, Range.BeginDate, Range.EndDate, in, out)) {
            IterBalance.SetTotals(in, out);
            // A grid that opens at its newest rows finds their balances counted back from the end.
            if (Rows.NewestFirst()) {
                if (!m_balaTail) {
                    // Created once and kept as a member, unlike the totals query above, because
                    // the list goes on reading from it while rows are shown.
                    m_balaTail = std::make_unique<TLsQuery>();
                    m_balaTail->SetConnection(CurrentConnection);
                }
                if (m_acct->OpenBalanceFlow(m_balaTail.get(), m_acct->CurrType, Range.BeginDate, Range.EndDate, true))
                    IterBalance.LoadNewestFirst(m_balaTail.get());
            }
        }
    }
    IterBalance.EndBalance = Currency::fromDouble(AcctObjBalance ? AcctObjBalance->GetAcctBalance(AcctID(), true) : 0);
    // Set last, so cells never look into a list that is only half filled.
    BalanceLoaded = true;
}

void TDealFm::updateRunningBalance(int Id)
{
    if (BalanceLoaded) {
        const QString key = FormatIterKey(Id, Rows.FloatValue(QStringLiteral("TransDate")));
        try {
            // From position 8 on the key holds the row's id. If the noted key belongs to this id,
            // its entry is changed and moves to the new date; if not, the row is new to the list
            // and gets an entry of its own.
            if (EditRowKey.isEmpty() || EditRowKey.mid(8).trimmed().toInt() != Id)
                IterBalance.PutItem(key, PostAmount);
            else
                IterBalance.ChangeItem(EditRowKey, key, PostAmount);
        } catch (const std::exception &) {
            // A key taken already: the balance stays as it was.
        }
    }
    // The key serves one post. Left standing, it could be taken for the old place of a row posted
    // later.
    EditRowKey.clear();
}

// Keeps the amounts of a row just stored, in the order of AmountColumns, under its id. GetRowValue
// returns them until the user changes the column again.
void TDealFm::rememberRow(int Id)
{
    QVector<double> values;
    for (const QString &c : std::as_const(AmountColumns))
        values << GetRowValue(c);
    RowMemory.insert(QString::number(Id), values);
}

double TDealFm::GetRowValue(const QString &ColumnName)
{
    const int index = AmountColumns.indexOf(ColumnName);
    const auto it = RowMemory.constFind(QString::number(CurrentRowId()));
    // The row's own value is used when the column is not registered, was changed in this edit, or
    // has no remembered value. Otherwise the remembered amount is returned. ColumnName must be
    // spelled exactly as registered.
    if (index < 0 || (index < AmountChanged.size() && AmountChanged.at(index)) || it == RowMemory.constEnd()
        || index >= it->size())
        return Rows.FloatValue(ColumnName);
    return it->at(index);
}

void TDealFm::SetColumnChanged(const QString &ColumnName)
{
    const int index = AmountColumns.indexOf(ColumnName);
    if (index < 0)
        return;
    // The list of marks grows on first use; the new places start as false.
    if (AmountChanged.size() < AmountColumns.size())
        AmountChanged.resize(AmountColumns.size());
    AmountChanged[index] = true;
}

void TDealFm::UpdateTotals()
{
    for (QLineEdit *e : {EditEXp, editsum, editBaba}) {
        e->setText(QStringLiteral("0.00"));
        setRed(e, false);
    }
}

// --- posting road ---------------------------------------------------------------------------------

void TDealFm::beforePost(bool &Abort)
{
    // Asked only for a stored row; for a new one the caller has asked where needed. A "no"
    // restores the row and stops the post without setting Rows.Tag, so CanLeave does not take it
    // for a refusal.
    if (Rows.State() == TDealRowState::Edit && !m_silentPost) {
        if (AppMessageBox(ChangedQuestion, QString(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            Rows.Cancel();
            Abort = true;
            return;
        }
    }
    // A row that fails the check stays in editing with what was typed.
    if (!CheckRow()) {
        keepRefusedRow(Abort);
        return;
    }
    BeforePostRow();
    // Cleared so that the running balance cannot take over the amount of an earlier post.
    PostAmount = 0;
    int id = 0;
    // An id above 0 means the row was stored; a reason comes back only when it was not.
    const auto why = RefusedWrite(QStringLiteral("保存失败"), [&] { return (id = PostRow()) > 0; });
    if (!why) {
        // The row gets its id before its amounts are remembered, because rememberRow reads them
        // through GetRowValue, which goes by the id of the current row.
        Rows.SetValue(KeyFieldName, id);
        updateRunningBalance(id);
        rememberRow(id);
    } else {
        // The book took nothing (another program holds it, the disk is full, ...): the row stays in
        // editing with what was typed, so that the same post stores it once the book takes writes
        // again; Esc gives it up. The user learns why.
        keepRefusedRow(Abort);
        ShowMsgBox(*why);
    }
}

void TDealFm::keepRefusedRow(bool &Abort)
{
    // The cell opens again later and not within the post that is still running.
    if (DBGrid->hasFocus() && DBGrid->currentIndex().isValid())
        DBGrid->EditLater(DBGrid->currentIndex());
    // The tag reports the refusal to CanLeave, which resets it before posting and looks at it
    // after. m_rowRefused serves Esc, which then drops the row without asking again.
    Rows.Tag = 1;
    m_rowRefused = true;
    Abort = true;
}

void TDealFm::badCellText(int Row, const QString &Field)
{
    const jet::FieldType type = Rows.FieldTypeOf(Field);
    const bool number = type == jet::FieldType::Integer || type == jet::FieldType::Float || type == jet::FieldType::Currency
                        || AmountColumns.contains(Field, Qt::CaseInsensitive);
    // Text columns end here: just dates and numbers can be refused for their form.
    if (type != jet::FieldType::DateTime && !number)
        return;
    const int column = DBGrid->ColumnOf(Field);
    // The row stays in editing with the value it had, and the cell opens again for another try.
    if (Row == Rows.CurrentRow() && Rows.State() == TDealRowState::Browse)
        Rows.Edit();
    m_rowRefused = true;
    if (number) {
        QString caption = column >= 0 ? DBGrid->RowModel()->Column(column).Caption : QString();
        caption.remove(QLatin1Char(' '));
        Currency ignored;
        // CheckAmount words the message for the refused text; the general one below is used when
        // it returns none. The caption loses its spaces first, since they serve only the look of
        // the header.
        QString message = entrycheck::CheckAmount(Rows.RefusedText(), caption.isEmpty() ? QStringLiteral("金额") : caption,
                                                  entrycheck::TSign::Any, ignored);
        if (message.isEmpty())
            message = QStringLiteral("%1必须是数字，请重新输入。").arg(caption);
        AppMessageBox(message, QString(), MB_OK | MB_ICONWARNING);
    } else {
        AppMessageBox(BadDateText, QString(), MB_OK | MB_ICONWARNING);
    }
    // The grid opens the cell again once this box is answered.
}

void TDealFm::afterPost()
{
    // The next new row starts with this date, which suits the entry of several rows of one day.
    if (Rows.HasField(QStringLiteral("TransDate")) && Rows.Value(QStringLiteral("TransDate")).isValid())
        NewRowDate = Rows.FloatValue(QStringLiteral("TransDate"));
    UpdateTotals();
    DBGrid->horizontalHeader()->setSortIndicatorShown(false);
    // The values just posted are in the row memory now, so no column counts as changed.
    AmountChanged.fill(false);
}

void TDealFm::beforeDelete(bool &Abort)
{
    Q_UNUSED(Abort);
    const int id = CurrentRowId();
    // A row without an id was never entered in the balance, so there is nothing to take out.
    if (!BalanceLoaded || id <= 0)
        return;
    // The balance holds the row under its stored date, not a date typed since and not posted.
    const bool editing = Rows.State() == TDealRowState::Edit && !EditRowKey.isEmpty()
                         && EditRowKey.mid(8).trimmed().toInt() == id;
    IterBalance.DeleteItem(editing ? EditRowKey : FormatIterKey(id, Rows.FloatValue(QStringLiteral("TransDate"))));
}

void TDealFm::afterDelete()
{
    UpdateTotals();
    updateEditButtons();
}

void TDealFm::afterScroll()
{
    // In an editable grid the cell mode follows the row just reached; a read-only grid has it
    // switched off.
    if (DBGrid->IsEditGrid())
        DBGrid->SetCellMode(RowChanged());
    else
        DBGrid->SetCellMode(false);
}

void TDealFm::updateEditButtons()
{
    const bool open = Rows.Active();
    sbSearch->setEnabled(open);
    switch (Rows.State()) {
    case TDealRowState::Edit:
        SbCancel->setEnabled(true);
        SBModify->setEnabled(false);
        sbDelete->setEnabled(true);
        break;
    case TDealRowState::Insert:
        SbCancel->setEnabled(true);
        SBModify->setEnabled(false);
        sbDelete->setEnabled(false);
        break;
    // Outside editing there is nothing to cancel, and the marks of changed amounts are dropped, so
    // after a cancel GetRowValue goes back to the remembered values.
    default:
        SbCancel->setEnabled(false);
        SBModify->setEnabled(open);
        sbDelete->setEnabled(open);
        AmountChanged.fill(false);
        break;
    }
    // Overrides the choice made by state: without a row, not even the blank one, the four buttons
    // have nothing to act on.
    if (Rows.RowCount() == 0) {
        for (QToolButton *b : {SbCancel, SBModify, sbDelete, sbSearch})
            b->setEnabled(false);
    }
}

void TDealFm::UpdateRowButtons()
{
    // Counts stored rows only, so the blank entry row alone leaves the buttons disabled.
    const bool has = Rows.StoredCount() > 0;
    SBModify->setEnabled(has);
    sbDelete->setEnabled(has);
    sbSearch->setEnabled(has);
}

shell::TLsGridColumn TDealFm::GridColumn(const char *Field, const char *Caption, int Width, bool Right)
{
    shell::TLsGridColumn c;
    c.FieldName = QLatin1String(Field);
    c.Caption = QString::fromUtf8(Caption);
    c.Width = Width;
    if (Right)
        c.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

bool TDealFm::IsNumberText(const QString &Text)
{
    double number = 0;
    return entrycheck::ReadNumber(Text, number);
}

void TDealFm::AppendClick()
{
    // An editable grid gets its new row in place; a read-only one leaves the entry to AddRow.
    if (DBGrid->IsEditGrid()) {
        Rows.Append();
        DBGrid->ShowCurrentRow();
        afterScroll();
    } else {
        AddRow();
    }
}

void TDealFm::CancelClick()
{
    Rows.Cancel();
    // An editable grid without stored rows would be left with no row to type in, so it gets its
    // blank one back.
    if (Rows.StoredCount() == 0 && DBGrid->IsEditGrid())
        Rows.Append();
    DBGrid->ShowCurrentRow();
}

bool TDealFm::escapeInGrid()
{
    // Esc given in the grid (its cell editor included) on the transactions tab ends what is being
    // typed there; only Esc with nothing typed leaves the page.
    const QWidget *focus = QApplication::focusWidget();
    if (GetPage() != 0 || !focus || (focus != DBGrid && !DBGrid->isAncestorOf(focus)))
        return false;
    // Read before the editor is closed, so the decision rests on the state the user pressed Esc
    // in.
    const bool editing = Rows.State() == TDealRowState::Edit || Rows.State() == TDealRowState::Insert;
    if (DBGrid->Editing()) {
        // The editor closes with its text undone; a row whose text or post was refused goes back to
        // what the book holds (a new one is dropped): its box has said why once, and Esc gives up.
        DBGrid->CancelEditor();
        // Otherwise the first Esc closes just the cell editor, and the row stays in editing until
        // Esc is pressed again.
        if (editing && m_rowRefused)
            dropTypedRow();
        return true;
    }
    if (!editing || (Rows.State() == TDealRowState::Insert && !Rows.Modified() && !m_rowRefused))
        return false; // nothing typed: Esc leaves the page
    // A refused row, or one whose values do not differ after all, goes without a question.
    if (m_rowRefused || !Rows.Changed()) {
        dropTypedRow();
        return true;
    }
    // A row that really changed: kept only when the user says so (a stored row's post asks itself).
    if (Rows.State() == TDealRowState::Insert && AppMessageBox(ChangedQuestion, QString(), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        dropTypedRow();
        return true;
    }
    const bool inserting = Rows.State() == TDealRowState::Insert;
    // Post can also return to a row still in editing, when it was refused; the blank row is added
    // only after a new row was really stored.
    if (Rows.Post() && inserting && Rows.State() == TDealRowState::Browse)
        Rows.Append(); // the grid offers its empty row again, as after Enter
    DBGrid->ShowCurrentRow();
    return true;
}

void TDealFm::dropTypedRow()
{
    // A stored row goes back to what the book holds. A new row is dropped and the grid offers its
    // empty row again in the same place, the rows in sight staying where they were: a click then
    // edits what lies under the pointer.
    const bool inserting = Rows.State() == TDealRowState::Insert;
    QScrollBar *bar = DBGrid->verticalScrollBar();
    // Cancelling and appending scroll the grid to the current row, so the position is noted first
    // and restored after.
    const int top = bar->value();
    CancelClick();
    if (inserting && DBGrid->IsEditGrid() && Rows.State() == TDealRowState::Browse)
        Rows.Append();
    bar->setValue(top);
    DBGrid->ShowCurrentRow();
}

// Returns 2 for an attribute edit on the overview tab, 1 for a changed row on the transactions tab
// and 0 for nothing to settle. Further edits belong to their own tab, so the page in front
// decides.
int TDealFm::pendingEditKind()
{
    if (GetPage() == 1 && AttrPending)
        return 2;
    if (GetPage() == 0) {
        // The text of an open editor is not in the row yet; without this step, Modified() would
        // miss what was typed last.
        DBGrid->CommitEditor();
        if ((Rows.State() == TDealRowState::Edit || Rows.State() == TDealRowState::Insert) && Rows.Modified())
            return 1;
    }
    return 0;
}

bool TDealFm::CanLeave()
{
    // Cleared so that the test at the end sees a refusal of this attempt and not of an earlier
    // one.
    Rows.Tag = 0;
    switch (pendingEditKind()) {
    case 1:
        try {
            // A new row is asked about here, because beforePost puts the question only for a
            // stored row. Answering "no" gives the row up and the page may be left.
            if (Rows.State() == TDealRowState::Insert) {
                if (AppMessageBox(ChangedQuestion, QString(), MB_YESNO | MB_ICONQUESTION) == IDYES)
                    Rows.Post();
                else
                    Rows.Cancel();
            } else {
                Rows.Post();
            }
        } catch (const std::exception &) {
            // The posting road showed what it had to.
        }
        DBGrid->ShowCurrentRow();
        // 1 means the post was refused and the row still holds the typed text, so the page stays.
        // A stored row whose changes the user declined leaves the tag at 0 and lets the page go.
        return Rows.Tag != 1;
    case 2: return askAttrSave();
    default: return true;
    }
}

// --- sort -----------------------------------------------------------------------------------------

void TDealFm::SortColumn(int Column)
{
    if (Column < 0 || Column >= DBGrid->RowModel()->columnCount() || !m_gridSet || !m_gridSet->Active())
        return;
    const QString field = DBGrid->RowModel()->Column(Column).FieldName;
    // Calculated columns have no stored field to sort by. CanLeave stands last, so the user is
    // asked about an open edit only when the sort can really take place.
    if (DBGrid->RowModel()->Column(Column).Calculated || !Rows.HasField(field) || !CanLeave())
        return;
    QHeaderView *header = DBGrid->horizontalHeader();
    // A second click on the column sorted upwards turns it round; another column, or a grid
    // without a sort mark, starts ascending.
    const bool ascending = !(header->isSortIndicatorShown() && header->sortIndicatorSection() == Column
                             && header->sortIndicatorOrder() == Qt::AscendingOrder);
    const QString dir = ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    // Noted before the rows are attached anew, so the same transaction can be made current again
    // afterwards.
    const int id = CurrentRowId();
    QString sortStr;
    if (field.compare(QLatin1String("CategoryID"), Qt::CaseInsensitive) == 0) {
        // By the category's name, over the list read again: rows posted since it opened stay.
        DBGrid->ApplySort(m_gridSet.get(), QString());
        m_gridSet->SetSort(QStringLiteral("CategoryName") + dir + QStringLiteral(", TransDate") + dir);
    } else {
        sortStr = field + dir;
        // Further fields settle the order among equal values, in the same direction. A first click
        // on TransType gives "TransType ASC, XX ASC, TransDate ASC"; a first click on TransDate
        // gives just "TransDate ASC".
        if (field.compare(QLatin1String("TransType"), Qt::CaseInsensitive) == 0)
            sortStr += QStringLiteral(", XX") + dir;
        if (field.compare(QLatin1String("TransDate"), Qt::CaseInsensitive) != 0)
            sortStr += QStringLiteral(", TransDate") + dir;
        DBGrid->ApplySort(m_gridSet.get(), sortStr);
    }
    // Attached in the set's own order, since a sorted list no longer has its newest rows at the
    // end. The balance is loaded after this, as its reading depends on how Rows is attached.
    Rows.Attach(m_gridSet.get());
    DBGrid->RowModel()->SetDataSet(m_gridSet.get());
    DBGrid->RowModel()->ResetRows();
    loadRunningBalance();
    UpdateTotals();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(Column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (id > 0)
        Rows.Locate(KeyFieldName, id);
    DBGrid->ShowCurrentRow();
    updateEditButtons();
}

// --- dialogs, delete, clipboard -------------------------------------------------------------------

void TDealFm::NewTransOfKind(int TransType, int ObjectId)
{
    // A new transaction has no row to return to, so the next change message must not look for
    // DialogRowId.
    OpenedByDialog = false;
    int acct = AcctID();
    // Kind 52 is entered for the account linked through CAcct, when there is one, and not for the
    // account of this page.
    if (TransType == 52 && m_acct && m_acct->CAcct > 0)
        acct = m_acct->CAcct;
    NewTransactionHook()(TransType, acct, ObjectId, 0);
}

void TDealFm::ModifyCurrentRow()
{
    // A new row is not in the book yet, so no dialog can load it.
    if (Rows.State() == TDealRowState::Insert)
        return;
    const int id = CurrentRowId();
    DialogRowId = id;
    const int kind = RowTransType(Rows.CurrentRow());
    if (id < 1)
        return;
    // These five kinds have dialogs of their own, which report by their result whether the grid
    // must be reloaded. The other kinds go through EditTransactionHook and come back by way of
    // UM_DATACHANGED.
    if (kind == 62 || kind == 66 || kind == 68) {
        if (ShowFundMarkBuyDlg(id))
            RefreshGrid();
        return;
    }
    if (kind == 63 || kind == 67) {
        if (ShowStockMarkBuyDlg(id))
            RefreshGrid();
        return;
    }
    // Set before the dialog runs, so a change message sent during the call already finds the row
    // to return to.
    OpenedByDialog = true;
    EditTransactionHook()(id, 0);
}

// The leading :: selects the free function; without it the method would call itself.
bool TDealFm::ShowFundMarkBuyDlg(int TransId) { return ::ShowFundMarkBuyDlg(TransId); }

bool TDealFm::ShowStockMarkBuyDlg(int TransId) { return ::ShowStockMarkBuyDlg(TransId); }

void TDealFm::DeleteCurrentRow()
{
    if (Rows.RowCount() == 0)
        return;
    if (Settings && Settings->DelConf() && !AskYesNo(QStringLiteral("您确定删除此记录吗？")))
        return;
    const int recNo = Rows.CurrentRow();
    // A new row counts as kind 0, so the warning about related records is not shown for it.
    const int kind = Rows.State() == TDealRowState::Insert ? 0 : RowTransType(recNo);
    if (isSubscriptionKind(kind)
        && !AskYesNo(QStringLiteral("请注意！\r\n您当前删除的是“新票申购”或“基金认购”的相关交易记录。\r\n"
                                    "删除这些记录中的任意一条，则将删除和这条记录的所有相关记录。\r\n"
                                    "包括：新股申购、申购返款、申购中签、基金认购、认购利息、认购返款和认购中签！\r\n是否继续？")))
        return;
    // 0 for a row that was never stored: the book is left alone and the row goes from the grid
    // only.
    const int id = Rows.State() == TDealRowState::Insert ? 0 : CurrentRowId();
    if (id > 0) {
        std::unique_ptr<TStdTransaction> trans = TStdTransaction::LoadByID(id, TransTableRecorded);
        if (!trans)
            return;
        // A delete the book refused leaves the row where it is (nothing was removed) and says why.
        if (!WriteOrSay(QStringLiteral("删除失败！"), [&] { return trans->Delete(); }))
            return;
    }
    // The related records went with this one, so the grid is read again in full instead of losing
    // a single row.
    if (isSubscriptionKind(kind)) {
        RefreshGrid();
        return;
    }
    // The book's delete may let the grid's events run: the row removed is the one deleted.
    if (recNo >= 0 && Rows.State() != TDealRowState::Insert && Rows.CurrentRow() != recNo)
        Rows.MoveTo(recNo);
    // beforeDelete takes the row out of the running balance on the way; the book itself was
    // changed above.
    Rows.Delete();
    if (Rows.StoredCount() == 0 && DBGrid->IsEditGrid()) {
        if (Rows.State() != TDealRowState::Insert)
            Rows.Append();
    } else if (recNo >= 0 && Rows.State() != TDealRowState::Insert) {
        // The row that moved up becomes current, or the last one when the end was deleted: after
        // deleting row 9 of 0 to 9, nine rows remain and row 8 is chosen.
        Rows.MoveTo(qMin(recNo, Rows.StoredCount() - 1));
    }
    DBGrid->ShowCurrentRow();
    updateEditButtons();
}

void TDealFm::CopyRecord()
{
    if (!m_acct || !BookClipBoard()->Copy(m_acct->AcctType, AcctID(), CurrentRowId(), m_acct->CurrType,
                                          RowTransType(Rows.CurrentRow())))
        ShowErrorBox(QStringLiteral("复制数据出错！"), QStringLiteral("E_00201"));
}

void TDealFm::PasteRecord()
{
    if (!m_acct || !BookClipBoard()->Paste(m_acct->AcctType, AcctID(), m_acct->CurrType)) {
        ShowErrorBox(QStringLiteral("粘贴数据出错！"), QStringLiteral("E_00202"));
        return;
    }
    RefreshData();
    // Shows the pasted record's end of the list. A grid already standing on a new row is left
    // there.
    if (GetPage() == 0 && Rows.State() != TDealRowState::Insert)
        GoToEnd();
}

void TDealFm::rightMenuPopup()
{
    const bool edit = DBGrid->IsEditGrid();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // A focused line edit counts only while the grid is editing a cell; the footer's figures are
    // line edits as well and must not enable the entries.
    const bool editorOpen = DBGrid->Editing() && editor;
    miAdd->setEnabled(!edit || true);
    miModify->setEnabled(SBModify->isEnabled());
    miDelete->setEnabled(sbDelete->isEnabled());
    miCopyRecord->setEnabled(SBModify->isEnabled());
    if (edit) {
        miCancel->setEnabled(SbCancel->isEnabled());
        miCopy->setEnabled(editorOpen && editor->hasSelectedText());
        miPaste->setEnabled(editorOpen && !editor->isReadOnly() && QApplication::clipboard() && !QApplication::clipboard()->text().isEmpty());
    } else {
        miCancel->setEnabled(false);
        miCopy->setEnabled(false);
        miPaste->setEnabled(false);
    }
    miPasteRecord->setEnabled(m_acct && BookClipBoard()->CanPaste(m_acct->AcctType, m_acct->CurrType));
    // Comes after the general rule above and overrides it for the subscription kinds.
    if (Rows.StoredCount() > 0 && isSubscriptionKind(RowTransType(Rows.CurrentRow())))
        miCopyRecord->setEnabled(false);
}

// --- print ----------------------------------------------------------------------------------------

void TDealFm::PrintPage()
{
    if (GetPage() != 0)
        return;
    const QDate today = jetdate::toDate(TodaySource()());
    // Day and month are written without leading zeros, as in 2024年3月5日.
    PrintGrid(DBGrid, GetTitle(),
              {QStringLiteral("%1年%2月%3日").arg(today.year()).arg(today.month()).arg(today.day())});
}

// --- overview -------------------------------------------------------------------------------------

bool TDealFm::HasOnlinePanel()
{
    // An account without Detail has no online panel. The leading :: calls the free function of the
    // same name.
    return m_acct && m_acct->Detail && ::HasOnlinePanel(m_acct->AcctType, m_acct->Detail->GetIsOnline());
}

void TDealFm::RzOnLineClick()
{
    if (!m_acct || !m_acct->Detail)
        return;
    TOnlineDownloadHost host;
    // The online institution is the plug-in the account's bank details name (the online-bank wizard
    // and the importer keep it in BankID).
    host.PluginId = m_acct->Detail->BankID;
    host.ClientNo = m_acct->Detail->ClientNo;
    host.AcctNo = m_acct->Detail->AcctNo;
    host.AcctName = m_acct->Name;
    host.Plugins = PluginList;
    // The page is loaded again only after a completed download; any other result leaves the grid
    // as it is.
    if (DownloadOnlineStatement(host) == TDownloadResult::Done)
        RefreshData();
}

QString TDealFm::ExportToExcel(QTableView *Grid, const QString &FileName)
{
    return ::ExportToExcel(Grid, FileName, m_acct ? m_acct->Name : GetTitle());
}

void TDealFm::SbSaveToXlsClick()
{
    // Puts the text of an open cell editor into the row first, so the exported sheet includes it.
    DBGrid->CommitEditor();
    ExportToExcel(DBGrid, QString());
}

void TDealFm::RefreshOverview()
{
    // Reads the account again, so the panels do not show attributes from before a save that was
    // refused or undone.
    m_acct = TStdAcct::CreateByID(AcctID());
    FillBalanceDetail();
}

void TDealFm::FillBalanceDetail()
{
    dxTreeList->setUpdatesEnabled(false);
    dxTreeList->clear();
    double total = 0;
    const int currType = m_acct ? m_acct->CurrType : 0;
    if (AcctObjBalance) {
        TAcctObjBalanceItemList items;
        AcctObjBalance->CopyItemsTo(items);
        // Created once for the whole loop, so all the rows are valued through the same object.
        TDealtPrices prices; // a holding never priced counts at its latest deal
        for (const auto &[key, item] : items) {
            // The first ten characters of a key hold the account id; items of other accounts are
            // passed over.
            if (key.left(10).trimmed().toInt() != AcctID())
                continue;
            QString name;
            item->GetObjName(name);
            if (name.isEmpty() || item->LastSum == 0)
                continue;
            const double rate = prices.UnitValue(item->TransObjectID, currType);
            // Rounded to four decimals before it is added up, so the total is the sum of the
            // rounded values: 3 at a rate of 1.234567 counts as 3.7037.
            const double converted = std::round(item->LastSum * rate * 10000) / 10000;
            auto *node = new QTreeWidgetItem(dxTreeList);
            node->setText(0, QString(name).replace(QChar(4), QLatin1Char(' '))); // the name's two parts
            // Whole quantities are shown without decimals and others with two: 1200 stays 1200,
            // while 12.5 becomes 12.50.
            node->setText(1, moneytext::Plain(item->LastSum, item->LastSum == std::floor(item->LastSum) ? 0 : 2));
            node->setText(2, moneytext::Grouped(converted));
            node->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
            node->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            if (node->text(2).startsWith(QLatin1Char('-')))
                node->setForeground(2, Qt::red);
            total += converted;
        }
    }
    // With no rows the tree is hidden, and the caption lying beneath it tells the user so.
    dxTreeList->setVisible(dxTreeList->topLevelItemCount() > 0);
    dxTreeList->setUpdatesEnabled(true);
    const QString currName = DicTables && DicTables->GetTransObjectTable()->Currencies
                                 ? DicTables->GetTransObjectTable()->Currencies->GetItemName(currType)
                                 : QString();
    RzLabelCost->setText(QStringLiteral("折合%1").arg(currName));
    RzLabelAllSum->setText(moneytext::Grouped(total));
    setRed(RzLabelAllSum, total < 0);
}

void TDealFm::ArrangePanels()
{
    // The 48 pixels are three gaps of 16: left, between and right. A viewport of 848 gives two
    // panels of 400, the second starting at 16 + 400 + 16 = 432.
    const int w = (ScrollBox->viewport()->width() - 48) / 2;
    if (w <= 0)
        return;
    mpAccountAttr->resize(w, mpAccountAttr->height());
    mpAccountStat->resize(w, mpAccountStat->height());
    mpAccountStat->move(mpAccountAttr->x() + w + 16, mpAccountAttr->y());
    mpAccountDetail->resize(w, mpAccountDetail->height());
    RzPanel->resize(ScrollBox->viewport()->width(), RzPanel->height());
    // Heights and the detail panel's place come last, since they build on the widths and positions
    // set here.
    ArrangeDetailPanel();
}

namespace {
int visibleRows(QTreeWidget *Tree)
{
    int n = 0;
    for (QTreeWidgetItemIterator it(Tree); *it; ++it)
        if (!(*it)->isHidden())
            ++n;
    return n;
}
int rowHeightOf(QTreeWidget *Tree)
{
    // The height of the first row as laid out. With no rows, or before the layout is done, it is
    // estimated from the font plus 6 pixels.
    const int h = Tree->topLevelItemCount() > 0 ? Tree->visualItemRect(Tree->topLevelItem(0)).height() : 0;
    return h > 0 ? h : Tree->fontMetrics().height() + 6;
}
// Places a panel's content in its body.
void fill(TMoneyPanel *Panel, QWidget *Content, int Left = 0)
{
    const QRect body = Panel->ClientRect();
    Content->setGeometry(body.adjusted(Left, 0, 0, 0));
}
int sizedHeight(TMoneyPanel *Panel, QTreeWidget *Tree, QWidget *Room)
{
    const int header = Panel->HeaderHeight();
    const int row = rowHeightOf(Tree);
    // Shows all rows if they fit below the panel's top, otherwise takes the room there is, but no
    // less than the header and four rows. With a header of 24, rows of 20, the panel at 24 and a
    // sheet of 300, the room is 252: ten rows want 228 and get it, twenty want 428 and get 252.
    const int wanted = header + visibleRows(Tree) * row + 4;
    const int room = Room->height() - Panel->y() - header;
    return wanted <= room ? wanted : qMax(room, header + 4 * row);
}
} // namespace

void TDealFm::SizeAttrPanel()
{
    // The height is set first, because the content is placed in the client area that results from
    // it. The tree starts 16 pixels in, beside the coloured strip.
    mpAccountAttr->resize(mpAccountAttr->width(), sizedHeight(mpAccountAttr, tvInspAttr, TabSheet2));
    RzPFillColor->setGeometry(mpAccountAttr->ClientRect().x(), mpAccountAttr->ClientRect().y(), 16,
                              mpAccountAttr->ClientRect().height());
    fill(mpAccountAttr, tvInspAttr, 16);
}

void TDealFm::SizeStatPanel()
{
    // Values that begin with "-" are drawn in red.
    for (QTreeWidgetItemIterator it(tvInspStat); *it; ++it)
        if ((*it)->text(TtvInspector::ColValue).startsWith(QLatin1Char('-')))
            (*it)->setForeground(TtvInspector::ColValue, Qt::red);
    mpAccountStat->resize(mpAccountStat->width(), sizedHeight(mpAccountStat, tvInspStat, TabSheet2));
    fill(mpAccountStat, tvInspStat);
}

void TDealFm::ArrangeDetailPanel()
{
    // Both upper panels get their heights first, because the detail panel is placed below the
    // status panel.
    SizeAttrPanel();
    SizeStatPanel();
    const int row = rowHeightOf(dxTreeList);
    const int count = dxTreeList->topLevelItemCount();
    // An empty list still gets the height of two rows, which leaves room for the caption.
    const int container = (count == 0 ? 2 : count) * row;
    const int strip = RzLabelBalance->sizeHint().height() + 6;
    const int footer = RzLabelAllSum->sizeHint().height() + 6;
    const int header = mpAccountDetail->HeaderHeight();
    mpAccountDetail->resize(mpAccountDetail->width(), header + strip + container + 24 + footer - 24 + 24);
    const QRect body = mpAccountDetail->ClientRect();
    RzPanelHeader->setGeometry(body.x(), body.y(), body.width(), strip);
    RzPanelB->setGeometry(body.x(), body.y() + strip, body.width(), container);
    RzPanelBCaption->setGeometry(0, 0, body.width(), container);
    dxTreeList->setGeometry(0, 0, body.width(), container);
    // Each figure column gets a quarter of the width and the name takes the rest: a body of 400
    // gives 100, 100 and 400 - 200 - 4 = 196.
    const int third = body.width() / 4;
    dxTreeList->setColumnWidth(0, body.width() - 2 * third - 4);
    dxTreeList->setColumnWidth(1, third);
    dxTreeList->setColumnWidth(2, third);
    RzPanelFooter->setGeometry(body.x(), body.y() + strip + container + 4, body.width(), footer);
    mpAccountDetail->move(mpAccountStat->x(), mpAccountStat->y() + mpAccountStat->height() + 8);
    _BlankLabel->move(mpAccountDetail->x(), mpAccountDetail->y() + mpAccountDetail->height() + 8);
    // The two columns end at different heights; the lower end decides how far the page scrolls.
    const int bottom = qMax(_BlankLabel->y() + _BlankLabel->height(), mpAccountAttr->y() + mpAccountAttr->height() + 8);
    // Never smaller than the viewport, so the panel's white background fills the visible area.
    RzPanel->resize(qMax(RzPanel->width(), ScrollBox->viewport()->width()), qMax(bottom, ScrollBox->viewport()->height()));
}

void TDealFm::ArrangeHoldingsDetail(QWidget *Pie, int Divisor)
{
    // The detail panel spans the page here, less 16 pixels on both sides.
    const int w = ScrollBox->viewport()->width() - 32;
    if (w > 0)
        mpAccountDetail->resize(w, mpAccountDetail->height());
    const int rowHeight = dxTreeList->topLevelItemCount() > 0
                              ? qMax(dxTreeList->visualItemRect(dxTreeList->topLevelItem(0)).height(), 1)
                              : dxTreeList->fontMetrics().height() + 6;
    const int headerHeight = dxTreeList->header()->sizeHint().height();
    // One row more than the list holds is allowed for, so five rows of 20 under a header of 24
    // take 24 + 6 * 20 = 144.
    const int tree = headerHeight + (dxTreeList->topLevelItemCount() + 1) * rowHeight;
    // A missing or hidden chart takes no height; a shown one gets 180 pixels below the tree.
    const int pie = !Pie || Pie->isHidden() ? 0 : 180;
    const int header = mpAccountDetail->HeaderHeight();
    // Placed below the taller of the two upper panels, starting at the left edge of the first.
    mpAccountDetail->move(mpAccountAttr->x(),
                          qMax(mpAccountAttr->y() + mpAccountAttr->height(), mpAccountStat->y() + mpAccountStat->height()) + 8);
    mpAccountDetail->resize(mpAccountDetail->width(), header + tree + pie + 4);
    const QRect body = mpAccountDetail->ClientRect();
    RzPanelB->setGeometry(body.x(), body.y(), body.width(), tree + pie);
    dxTreeList->setGeometry(0, 0, body.width(), tree);
    dxTreeList->setVisible(true);
    const int figures = dxTreeList->columnCount() - 1;
    // Divisor says into how many parts the width is split, and values below 1 count as 1. A body
    // of 800 with Divisor 5 and four columns gives three figure columns of 160 and 800 - 480 - 4 =
    // 316 for the first.
    const int wide = body.width() / qMax(Divisor, 1);
    dxTreeList->setColumnWidth(0, body.width() - figures * wide - 4);
    for (int c = 1; c <= figures; ++c)
        dxTreeList->setColumnWidth(c, wide);
    if (Pie)
        Pie->setGeometry(0, tree, body.width(), pie);
    _BlankLabel->move(mpAccountDetail->x(), mpAccountDetail->y() + mpAccountDetail->height() + 8);
    RzPanel->resize(qMax(RzPanel->width(), ScrollBox->viewport()->width()),
                    qMax(_BlankLabel->y() + _BlankLabel->height(), ScrollBox->viewport()->height()));
}

QLineEdit *TDealFm::BuildHoldingsFooter(const QString &FrozenName)
{
    // The labels are recognised by the captions buildPage gave them, so the two places must use
    // the same texts. Meant to run once per page: a second call would find no captions to change
    // but add another field.
    for (QLabel *l : RzFooter->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (l->text() == QStringLiteral("收入合计"))
            l->hide();
        else if (l->text() == QStringLiteral("支出合计"))
            l->setText(QStringLiteral("持仓市值"));
        else if (l->text() == QStringLiteral("收支差额"))
            l->setText(QStringLiteral("账户资金"));
        else if (l->text() == QStringLiteral("账户余额"))
            l->setText(QStringLiteral("总计"));
    }
    // Its caption was hidden above; the field itself stays, so code that writes to it keeps
    // working.
    EditInc->hide();
    auto *frozen = new QLineEdit(QStringLiteral("0.00"), RzFooter);
    frozen->setObjectName(FrozenName);
    frozen->setReadOnly(true);
    frozen->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    frozen->setFixedWidth(100);
    if (auto *foot = qobject_cast<QBoxLayout *>(RzFooter->layout())) {
        foot->addWidget(new QLabel(QStringLiteral("冻结资金"), RzFooter));
        foot->addWidget(frozen);
    }
    return frozen;
}

void TDealFm::BuildAcctMenu()
{
    pmAccount->clear();
    QStringList names;
    QList<int> ids;
    // A negative result leaves the menu empty. Otherwise the shorter of the two lists limits the
    // entries, and the account of this page is checked.
    if (GetAcctList(names, ids) < 0)
        return;
    for (int i = 0; i < names.size() && i < ids.size(); ++i) {
        QAction *a = pmAccount->addAction(names.at(i));
        a->setData(ids.at(i));
        a->setCheckable(true);
        a->setChecked(ids.at(i) == AcctID());
        connect(a, &QAction::triggered, this, [this, a] { AcctMenuClick(a); });
    }
}

void TDealFm::AcctMenuClick(QAction *Item)
{
    // Opens the same class of page for the chosen account; its id was stored with the action.
    if (MainCtrl && Item)
        MainCtrl->ShowForm(PageClassName(), Item->data().toInt(), false, 0);
}

// Connected to textEdited, which reports the user's typing and not text set by the program, so
// opening an editor does not mark anything.
void TDealFm::AttrTyped() { AttrPending = true; }

void TDealFm::AttrEdited(QTreeWidgetItem *Row)
{
    // The editor has handed over its text, so leaving the page need not ask about it any more.
    AttrPending = false;
    if (!CheckAttr(Row))
        return; // the register showed its message; the row stays as typed
    if (const auto why = RefusedWrite(QStringLiteral("保存失败"), [&] { return SaveAttr(Row); })) {
        // Say so, and show the value the book kept rather than the one typed.
        ShowMsgBox(*why);
        // Queued, because this runs inside the tree's own change signal: filling the rows at once
        // could delete the item still being handled.
        QMetaObject::invokeMethod(this, [this] { RefreshOverview(); }, Qt::QueuedConnection);
        return;
    }
    // The name may be what was changed, so it is passed on to the main window together with the
    // account's type.
    if (MainCtrl && m_acct)
        MainCtrl->RenameAccountRegister(AcctID(), m_acct->AcctType, m_acct->Name);
    QMetaObject::invokeMethod(this, &TDealFm::RefreshData, Qt::QueuedConnection);
}

bool TDealFm::askAttrSave()
{
    // Cleared while the question is open; the paths on which the user stays set it again.
    AttrPending = false;
    const int answer = AppMessageBox(lblAccount->text() + QStringLiteral("已经改变，保存吗？"), ProductTitle(),
                                     MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES) {
        // Committing the editor below changes the row, which would otherwise run AttrEdited and
        // save a second time.
        tvInspAttr->setProperty("attached", false);
        if (ToolBar()->isVisible())
            ToolBar()->setFocus();
        // End an open editor so the typed text reaches the row.
        if (m_attrEditor) {
            emit tvInspAttr->itemDelegate()->commitData(m_attrEditor);
            emit tvInspAttr->itemDelegate()->closeEditor(m_attrEditor);
        }
        // The save works on the current row, which by now holds the text committed from the
        // editor.
        QTreeWidgetItem *row = tvInspAttr->currentItem();
        if (!CheckAttr(row)) {
            // A rejected value keeps the page: the edit is pending again, and later changes go
            // through AttrEdited as before.
            AttrPending = true;
            tvInspAttr->setProperty("attached", true);
            return false;
        }
        if (const auto why = RefusedWrite(QStringLiteral("保存失败"), [&] { return SaveAttr(row); })) {
            // Leaving would drop what the user typed: say so and stay.
            ShowMsgBox(*why);
            AttrPending = true;
            tvInspAttr->setProperty("attached", true);
            return false;
        }
        tvInspAttr->setProperty("attached", true);
        if (MainCtrl && m_acct)
            MainCtrl->RenameAccountRegister(AcctID(), m_acct->AcctType, m_acct->Name);
        // Queued, so the refresh runs after the caller has finished leaving or changing the tab.
        QMetaObject::invokeMethod(this, &TDealFm::RefreshData, Qt::QueuedConnection);
        return true;
    }
    if (answer == IDNO) {
        // Detached while the rows are filled again, so that this filling is not saved as if the
        // user had typed it.
        tvInspAttr->setProperty("attached", false);
        if (m_attrEditor) // Escape: the edit is undone
            emit tvInspAttr->itemDelegate()->closeEditor(m_attrEditor, QAbstractItemDelegate::RevertModelCache);
        RefreshOverview(); // the register fills the rows again: the typed text is gone
        tvInspAttr->setProperty("attached", true);
        return true;
    }
    AttrPending = true; // Cancel: stay
    return false;
}

bool TDealFm::CurrentRowOfTypedKind(const std::function<bool(int)> &Typed)
{
    // A new row is accepted whatever its kind. A stored one passes with the kind -1, not yet
    // chosen, or when Typed agrees, and without a current row the answer is false.
    if (Rows.State() == TDealRowState::Insert)
        return true;
    const int row = Rows.CurrentRow();
    if (row < 0)
        return false;
    const int kind = RowTransType(row);
    return kind == -1 || Typed(kind);
}

} // namespace registers
