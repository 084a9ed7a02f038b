/*
 * Runs the modal dialog that edits a report set and the global report styles. The pages are built
 * once in the constructor, filled from the set on the first show, and written back only by the OK
 * handler, so Cancel leaves both as they were. Each range tree is read from the database when its
 * page is first opened and tagged once it is complete; OK takes ID lists from tagged trees only.
 * Each colour or boldness edit repaints a mock report, and the m_propagating flag keeps check box
 * changes made by code from cascading again.
 */
#include "ReportOptionDlg.h"

#include "PeriodPresets.h"
#include "ReportForm.h"
#include "UReportDateSelOptionFrame.h"

#include "ColorUnit.h"
#include "tvDatetimePicker.h"

#include "DicList.h"
#include "ErrProcess.h"
#include "tvUtils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

// Both roles are stored in column 0, the check box column, whatever column shows the name.
constexpr int IdRole = Qt::UserRole;
constexpr int GroupRole = Qt::UserRole + 1;
// Value of a tree's "Tag" property once its rows are complete; a tree without the property reads
// as 0, so it counts as not loaded.
constexpr int LoadedTag = 100;

// Kinds run from 1 to 15 and index the table directly, so entry 0 is only a filler: 3 gives "信用卡",
// while 0 or 16 gives an empty string.
QString acctKindName(int Kind)
{
    static const char *names[] = {"",     "现金", "活期", "信用卡",   "支票", "定期存款", "借款与贷款", "重大资产",
                                  "股票", "国债", "基金", "家居物品", "外汇", "保险",     "黄金",       "银行理财产品"};
    return Kind >= 1 && Kind <= 15 ? QString::fromUtf8(names[Kind]) : QString();
}

// Adds a heading row, at the top level when Parent is null. Its Id is a kind or type number, which
// can equal the ID of a real item; GroupRole is what keeps the two apart when ID lists are built.
// The ID is also written as text to the last column, which BuildRangePage hides.
QTreeWidgetItem *groupRow(QTreeWidget *Tree, QTreeWidgetItem *Parent, int NameColumn, const QString &Name, int Id, bool Checked)
{
    auto *item = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(Tree);
    item->setText(NameColumn, Name);
    item->setText(Tree->columnCount() - 1, QString::number(Id));
    item->setData(0, IdRole, Id);
    item->setData(0, GroupRole, true);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Adds a selectable row below a group. It starts unchecked; the loaders set the real state after
// all rows exist, through the stored list or a rule for the whole tree.
QTreeWidgetItem *itemRow(QTreeWidget *Tree, QTreeWidgetItem *Parent, int NameColumn, const QString &Name, int Id)
{
    auto *item = new QTreeWidgetItem(Parent);
    item->setText(NameColumn, Name);
    item->setText(Tree->columnCount() - 1, QString::number(Id));
    item->setData(0, IdRole, Id);
    item->setData(0, GroupRole, false);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

// Every item that counts: rows without children below the groups.
void collectLeaves(QTreeWidgetItem *Item, QList<QTreeWidgetItem *> &Leaves)
{
    // A group that ended up without children also has no child count to tell it from an item, so
    // the role is tested: its kind number must not get into an ID list.
    if (Item->childCount() == 0) {
        if (!Item->data(0, GroupRole).toBool())
            Leaves << Item;
        return;
    }
    for (int i = 0; i < Item->childCount(); ++i)
        collectLeaves(Item->child(i), Leaves);
}

// Leaves come in display order, which is therefore the order of the IDs that TreeIdList writes.
QList<QTreeWidgetItem *> leavesOf(QTreeWidget *Tree)
{
    QList<QTreeWidgetItem *> leaves;
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        collectLeaves(Tree->topLevelItem(i), leaves);
    return leaves;
}

// Looks through nested groups to the rows at the bottom and ignores the boxes of the groups
// between, so the answer holds even before those boxes have been brought up to date.
bool anyChecked(QTreeWidgetItem *Item)
{
    for (int i = 0; i < Item->childCount(); ++i) {
        QTreeWidgetItem *c = Item->child(i);
        if (c->childCount() > 0 ? anyChecked(c) : c->checkState(0) == Qt::Checked)
            return true;
    }
    return false;
}

// Sets the row itself and everything below it. On a tree whose signals are not blocked each change
// reaches TreeItemChanged, so callers either block signals or raise m_propagating first.
void setCheckedDeep(QTreeWidgetItem *Item, Qt::CheckState State)
{
    Item->setCheckState(0, State);
    for (int i = 0; i < Item->childCount(); ++i)
        setCheckedDeep(Item->child(i), State);
}

void setAll(QTreeWidget *Tree, bool Checked)
{
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        setCheckedDeep(Tree->topLevelItem(i), Checked ? Qt::Checked : Qt::Unchecked);
}

// Called as the last step of a successful load. A load that returns early or throws never gets
// here, so the tree stays untagged, OK leaves the stored list alone, and the next visit to the
// page tries again.
void markLoaded(QTreeWidget *Tree)
{
    Tree->setProperty("Tag", LoadedTag);
    Tree->expandAll();
}

// Parses a comma list into whole numbers, so that 1 is not found in "12". Empty parts are skipped
// and blanks trimmed: "1, 2,,3" gives 1, 2 and 3. A part that is no number becomes 0.
QSet<int> idSet(const QString &List)
{
    QSet<int> ids;
    for (const QString &item : List.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.insert(item.trimmed().toInt());
    return ids;
}

// The mock panel of a style row: its colours and boldness.
void paintPanel(QLabel *Panel, TColor Back, TColor Font, bool Bold)
{
    QPalette p = Panel->palette();
    p.setColor(QPalette::Window, ToQColor(Back));
    p.setColor(QPalette::WindowText, ToQColor(Font));
    Panel->setPalette(p);
    QFont f = Panel->font();
    f.setBold(Bold);
    Panel->setFont(f);
}

QLabel *mockPanel(QWidget *Parent, const char *Name, const QString &Text)
{
    auto *l = new QLabel(Text, Parent);
    l->setObjectName(QLatin1String(Name));
    // A label does not paint its own background by default; without this the Window colour set by
    // paintPanel would not show.
    l->setAutoFillBackground(true);
    l->setContentsMargins(6, 2, 6, 2);
    return l;
}

} // namespace

// ------------------------------------------------------------------------------------------------

TColorEdit::TColorEdit(QWidget *parent) : QPushButton(parent)
{
    setFixedSize(60, 20);
    SetColor(color::clWhite);
    connect(this, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(ToQColor(m_color), this);
        // A cancelled colour dialog returns an invalid colour and the old one stays. TColor holds
        // red in the lowest byte, then green, then blue: red 255, green 128, blue 0 becomes 255 +
        // 128 * 256 = 33023.
        if (chosen.isValid())
            SetColor(TColor(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16)));
    });
}

// Emits ColorChanged even when the value is the same as before; code that sets many edits at once
// blocks their signals, as LoadStyleRows does.
void TColorEdit::SetColor(TColor Value)
{
    m_color = Value;
    setStyleSheet(QStringLiteral("background:%1;border:1px solid #808080").arg(ToQColor(Value).name()));
    emit ColorChanged(Value);
}

// ------------------------------------------------------------------------------------------------

int ShowReportOptions(TReportSet &Set)
{
    TReportOptionDlgFm dialog(Set);
    return dialog.exec();
}

// The list of account kinds is copied into a working member, since loading the account tree may
// clear it; working on the copy keeps that from reaching the set when the user cancels.
TReportOptionDlgFm::TReportOptionDlgFm(TReportSet &Set, QWidget *parent)
    : TDialogForm(parent), m_set(Set), m_acctTypeSetStr(Set.AcctTypeSetStr)
{
    setObjectName(QStringLiteral("TReportOptionDlgFm"));
    setWindowTitle(QStringLiteral("报表定制"));
    BuildControls();
}

TReportOptionDlgFm::~TReportOptionDlgFm() = default;

// Creates the pages and the button row. The range pages are made here and handed to
// BuildRangePage, which fills them and returns the tree; the other pages come ready from their own
// builders.
void TReportOptionDlgFm::BuildControls()
{
    QWidget *panel = ClientPanel();
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 8, 8, 8);
    PageControl1 = new QTabWidget(panel);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    column->addWidget(PageControl1, 1);

    TabDisplay = BuildDisplayPage();
    PageControl1->addTab(TabDisplay, QStringLiteral("综合设置"));
    TabSheet1 = BuildLayoutPage();
    PageControl1->addTab(TabSheet1, QStringLiteral("版面设置"));
    TabAcct = new QWidget;
    TabAcct->setObjectName(QStringLiteral("TabAcct"));
    // The first column has no caption because it holds only the check box, and the last must be
    // the ID, which groupRow and itemRow write to the final column. The button pointers are passed
    // by reference and are set inside the call.
    AcctCHtree = BuildRangePage(TabAcct, "AcctCHtree", {QString(), QStringLiteral("账户类型"), QStringLiteral("账户名称"), QStringLiteral("ID")},
                                BitBtn1, "BitBtn1", BitBtn2, "BitBtn2");
    PageControl1->addTab(TabAcct, QStringLiteral("账户范围"));
    TabCategory = new QWidget;
    TabCategory->setObjectName(QStringLiteral("TabCategory"));
    CategoryCHTree = BuildRangePage(TabCategory, "CategoryCHTree",
                                    {QString(), QStringLiteral("收支项目"), QStringLiteral("类型"), QStringLiteral("ID")}, BitBtn3,
                                    "BitBtn3", BitBtn4, "BitBtn4");
    PageControl1->addTab(TabCategory, QStringLiteral("收支项目范围"));
    TabOther = new QWidget;
    TabOther->setObjectName(QStringLiteral("TabOther"));
    OBJCHTree = BuildRangePage(TabOther, "OBJCHTree", {QString(), QStringLiteral("名称"), QStringLiteral("ID")}, BtnAllObj,
                               "BtnAllObj", BtnNoneObj, "BtnNoneObj");
    PageControl1->addTab(TabOther, QStringLiteral("货币、证券范围"));
    PreTab = new QWidget;
    PreTab->setObjectName(QStringLiteral("PreTab"));
    PersonCHTree = BuildRangePage(PreTab, "PersonCHTree", {QString(), QStringLiteral("人员、机构"), QStringLiteral("ID")},
                                  BTperSetAll, "BTperSetAll", BTPerAstnone, "BTPerAstnone");
    PageControl1->addTab(PreTab, QStringLiteral("人员、机构范围"));
    TabSum = BuildSumPage();
    PageControl1->addTab(TabSum, QStringLiteral("金额范围"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("确定"), panel);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), panel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    RzBthelp = new QPushButton(QStringLiteral("帮助"), panel);
    RzBthelp->setObjectName(QStringLiteral("RzBthelp"));
    for (QPushButton *b : {btnOk, btnCancel, RzBthelp})
        buttons->addWidget(b);
    column->addLayout(buttons);
    panel->setFixedSize(600, 470);

    connect(btnOk, &QPushButton::clicked, this, &TReportOptionDlgFm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(RzBthelp, &QPushButton::clicked, this, &TDialogForm::ShowHelp);
    // Connected after all pages are in place: adding the first page to an empty tab widget already
    // emits currentChanged, and the handler should react only to later changes.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TReportOptionDlgFm::PageControl1Change);
}

// Builds the general page: title, period, grouping, sorting and other options. All period controls
// are created here whatever the report needs; FormShow then decides which of the pickers, the year
// spin and the month frame stay visible.
QWidget *TReportOptionDlgFm::BuildDisplayPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabDisplay"));
    auto *grid = new QGridLayout(page);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("报表标题"), page));
    EdTitle = new QLineEdit(page);
    EdTitle->setObjectName(QStringLiteral("EdTitle"));
    titleRow->addWidget(EdTitle, 1);
    grid->addLayout(titleRow, 0, 0, 1, 2);

    auto *period = new QGroupBox(QStringLiteral(" 统计日期 "), page);
    period->setObjectName(QStringLiteral("GroupPeriod"));
    auto *pg = new QGridLayout(period);
    CbDateSect = new QComboBox(period);
    CbDateSect->setObjectName(QStringLiteral("CbDateSect"));
    pg->addWidget(CbDateSect, 0, 0, 1, 2);
    lblBegin = new QLabel(QStringLiteral("开始日期"), period);
    lblEnd = new QLabel(QStringLiteral("结束日期"), period);
    edBeginDate = new TLsDatetimePicker(period);
    edBeginDate->setObjectName(QStringLiteral("edBeginDate"));
    edEndDate = new TLsDatetimePicker(period);
    edEndDate->setObjectName(QStringLiteral("edEndDate"));
    pg->addWidget(lblBegin, 1, 0);
    pg->addWidget(edBeginDate, 1, 1);
    pg->addWidget(lblEnd, 2, 0);
    pg->addWidget(edEndDate, 2, 1);
    // The year row has its own container, so that FormShow can show or hide the label and the spin
    // box together.
    Datep = new QWidget(period);
    Datep->setObjectName(QStringLiteral("Datep"));
    auto *yearRow = new QHBoxLayout(Datep);
    yearRow->setContentsMargins(0, 0, 0, 0);
    yearRow->addWidget(new QLabel(QStringLiteral("统计年度"), Datep));
    SpinEdit1 = new QSpinBox(Datep);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // A provisional range; FormShow lowers the maximum to the current year when the report works
    // by year.
    SpinEdit1->setRange(1900, 2100);
    yearRow->addWidget(SpinEdit1, 1);
    pg->addWidget(Datep, 3, 0, 1, 2);
    MonthSel = new TReportDateSelOptionFrame(period);
    MonthSel->setObjectName(QStringLiteral("MonthSel"));
    MonthSel->SetStacked(true);
    pg->addWidget(MonthSel, 4, 0, 1, 2);
    grid->addWidget(period, 1, 0, 2, 1);

    GroupBox = new QGroupBox(QStringLiteral(" 分组 "), page);
    GroupBox->setObjectName(QStringLiteral("GroupBox"));
    auto *gg = new QGridLayout(GroupBox);
    CkAcct = new QCheckBox(QStringLiteral("账户"), GroupBox);
    CkAcct->setObjectName(QStringLiteral("CkAcct"));
    CkCategory = new QCheckBox(QStringLiteral("收支项目"), GroupBox);
    CkCategory->setObjectName(QStringLiteral("CkCategory"));
    CkPerson = new QCheckBox(QStringLiteral("往来人员机构"), GroupBox);
    CkPerson->setObjectName(QStringLiteral("CkPerson"));
    CkTransObj = new QCheckBox(QStringLiteral("货币、证券"), GroupBox);
    CkTransObj->setObjectName(QStringLiteral("CkTransObj"));
    gg->addWidget(CkAcct, 0, 0);
    gg->addWidget(CkCategory, 0, 1);
    gg->addWidget(CkPerson, 1, 0);
    gg->addWidget(CkTransObj, 1, 1);
    RadBoxDateGroupKind = new QGroupBox(QStringLiteral(" 按时间分组 "), GroupBox);
    RadBoxDateGroupKind->setObjectName(QStringLiteral("RadBoxDateGroupKind"));
    auto *rg = new QHBoxLayout(RadBoxDateGroupKind);
    const QStringList kinds{QStringLiteral("按月分组"), QStringLiteral("按季分组"), QStringLiteral("按年分组")};
    // The position of a button is the value stored in GroupDateSect: 0 for month, 1 for quarter, 2
    // for year.
    for (int i = 0; i < 3; ++i) {
        DateGroupItems[size_t(i)] = new QRadioButton(kinds.at(i), RadBoxDateGroupKind);
        rg->addWidget(DateGroupItems[size_t(i)]);
    }
    gg->addWidget(RadBoxDateGroupKind, 2, 0, 1, 2);
    grid->addWidget(GroupBox, 1, 1);

    auto *order = new QGroupBox(QStringLiteral(" 排序 "), page);
    auto *og = new QGridLayout(order);
    CKOrderByDate = new QCheckBox(QStringLiteral("按日期排序"), order);
    CKOrderByDate->setObjectName(QStringLiteral("CKOrderByDate"));
    RBDateA = new QRadioButton(QStringLiteral("升序"), order);
    RBDateA->setObjectName(QStringLiteral("RBDateA"));
    RBDateD = new QRadioButton(QStringLiteral("降序"), order);
    RBDateD->setObjectName(QStringLiteral("RBDateD"));
    CKOrderBySum = new QCheckBox(QStringLiteral("按金额排序"), order);
    CKOrderBySum->setObjectName(QStringLiteral("CKOrderBySum"));
    RBSumA = new QRadioButton(QStringLiteral("升序"), order);
    RBSumA->setObjectName(QStringLiteral("RBSumA"));
    RBSumD = new QRadioButton(QStringLiteral("降序"), order);
    RBSumD->setObjectName(QStringLiteral("RBSumD"));
    // Radio buttons with one parent exclude each other by default. The two pairs share the group
    // box, so without separate button groups choosing an order for the amount would clear the
    // choice for the date.
    auto *dateGroup = new QButtonGroup(order);
    dateGroup->addButton(RBDateA);
    dateGroup->addButton(RBDateD);
    auto *sumGroup = new QButtonGroup(order);
    sumGroup->addButton(RBSumA);
    sumGroup->addButton(RBSumD);
    og->addWidget(CKOrderByDate, 0, 0);
    og->addWidget(RBDateA, 0, 1);
    og->addWidget(RBDateD, 0, 2);
    og->addWidget(CKOrderBySum, 1, 0);
    og->addWidget(RBSumA, 1, 1);
    og->addWidget(RBSumD, 1, 2);
    grid->addWidget(order, 2, 1);

    auto *other = new QGroupBox(QStringLiteral(" 其它 "), page);
    auto *ot = new QHBoxLayout(other);
    CheListChild = new QCheckBox(QStringLiteral("列出二级收支项目"), other);
    CheListChild->setObjectName(QStringLiteral("CheListChild"));
    chkListDetail = new QCheckBox(QStringLiteral("列出交易明细"), other);
    chkListDetail->setObjectName(QStringLiteral("chkListDetail"));
    ot->addWidget(CheListChild);
    ot->addWidget(chkListDetail);
    ot->addStretch(1);
    grid->addWidget(other, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);

    // activated fires only for a choice by the user. When edBeginDateChange moves the combo to
    // PeriodCustom, the signal stays silent, so the dates just entered are not replaced by those
    // of a preset.
    connect(CbDateSect, &QComboBox::activated, this, &TReportOptionDlgFm::CbDateSectSelect);
    edBeginDate->OnChange = [this](QObject *) { edBeginDateChange(); };
    // Both pickers share one handler, since a change to either end means the period no longer
    // follows a preset.
    edEndDate->OnChange = [this](QObject *) { edBeginDateChange(); };
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TReportOptionDlgFm::SpinEdit1Change);
    // The direction buttons follow the check box, but only while the box itself is enabled; a
    // report that does not offer the sorting keeps them disabled too. FormShow triggers this once
    // by hand for the initial state.
    connect(CKOrderByDate, &QCheckBox::toggled, this, [this](bool On) {
        RBDateA->setEnabled(On && CKOrderByDate->isEnabled());
        RBDateD->setEnabled(On && CKOrderByDate->isEnabled());
    });
    connect(CKOrderBySum, &QCheckBox::toggled, this, [this](bool On) {
        RBSumA->setEnabled(On && CKOrderBySum->isEnabled());
        RBSumD->setEnabled(On && CKOrderBySum->isEnabled());
    });
    return page;
}

// Builds the style page: on the left a table with one row for each style, on the right a mock
// report that shows the result at once.
QWidget *TReportOptionDlgFm::BuildLayoutPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *row = new QHBoxLayout(page);
    auto *styles = new QGridLayout;
    styles->addWidget(new QLabel(QStringLiteral("背景颜色"), page), 0, 1);
    styles->addWidget(new QLabel(QStringLiteral("字体颜色"), page), 0, 2);
    styles->addWidget(new QLabel(QStringLiteral("字体加粗"), page), 0, 3);
    const QStringList captions{QStringLiteral("报表标题"), QStringLiteral("页眉"),      QStringLiteral("标题栏"),
                               QStringLiteral("明细"),     QStringLiteral("小计/合计"), QStringLiteral("总计")};
    // The captions, these name tables and the edit arrays share one index, from 0 for the title to
    // 5 for the grand total. LoadStyleRows, PaintMock and btnOkClick rely on the same order, so a
    // new or moved row must be changed in all of them.
    const char *backNames[] = {"RcTileBK", "RcPageHeadBk", "RcHeadBk", "RcDataBk", "RcSubBk", "RcSumBk"};
    const char *fontNames[] = {"RctileFt", "RcPageHeadFt", "RcHeadFt", "RcDataFt", "RcSubFt", "RcsumFt"};
    const char *boldNames[] = {"Rcbtile", "RcbPagehead", "RcBHead", "RcBdatas", "RCBSub", "RcbSum"};
    for (int i = 0; i < 6; ++i) {
        styles->addWidget(new QLabel(captions.at(i), page), i + 1, 0);
        auto *back = new TColorEdit(page);
        back->setObjectName(QLatin1String(backNames[i]));
        auto *font = new TColorEdit(page);
        font->setObjectName(QLatin1String(fontNames[i]));
        auto *bold = new QCheckBox(page);
        bold->setObjectName(QLatin1String(boldNames[i]));
        BackEdits[size_t(i)] = back;
        FontEdits[size_t(i)] = font;
        BoldBoxes[size_t(i)] = bold;
        // Row 0 of the grid holds the column headings, so style i sits in row i + 1; the six
        // styles fill rows 1 to 6 and the reset button follows in row 7.
        styles->addWidget(back, i + 1, 1);
        styles->addWidget(font, i + 1, 2);
        styles->addWidget(bold, i + 1, 3, Qt::AlignCenter);
        connect(back, &TColorEdit::ColorChanged, this, [this] { PaintMock(); });
        connect(font, &TColorEdit::ColorChanged, this, [this] { PaintMock(); });
        connect(bold, &QCheckBox::toggled, this, [this] { PaintMock(); });
    }
    RzBitBtn1 = new QPushButton(QStringLiteral("恢复默认设置"), page);
    RzBitBtn1->setObjectName(QStringLiteral("RzBitBtn1"));
    styles->addWidget(RzBitBtn1, 7, 0, 1, 4);
    styles->setRowStretch(8, 1);
    row->addLayout(styles);

    auto *mock = new QFrame(page);
    mock->setObjectName(QStringLiteral("MockReport"));
    mock->setFrameShape(QFrame::Box);
    // The frame paints its background itself, so the space below the last panel is filled as well.
    mock->setAutoFillBackground(true);
    auto *m = new QVBoxLayout(mock);
    m->setSpacing(0);
    // Left empty here; PageControl1Change copies the title in each time the page is opened.
    RpTitle = mockPanel(mock, "RpTitle", QString());
    RpTitle->setAlignment(Qt::AlignCenter);
    Rppagehead = mockPanel(mock, "Rppagehead", QStringLiteral("制表日期                    页码"));
    RpHead = mockPanel(mock, "RpHead", QStringLiteral(" 日期      栏目1     栏目2     栏目3 "));
    RpGroupHead = mockPanel(mock, "RpGroupHead", QStringLiteral("分组1"));
    Rpdatas = mockPanel(mock, "Rpdatas", QStringLiteral(" 2024-01-05   100.00   200.00   300.00\n 2024-01-06   110.00   210.00   310.00\n"
                                                        " 2024-01-07   120.00   220.00   320.00\n                 …………"));
    RpSubtotal = mockPanel(mock, "RpSubtotal", QStringLiteral("小计/合计"));
    RpSum = mockPanel(mock, "RpSum", QStringLiteral("总计"));
    for (QLabel *l : {RpTitle, Rppagehead, RpHead, RpGroupHead, Rpdatas, RpSubtotal, RpSum})
        m->addWidget(l);
    m->addStretch(1);
    row->addWidget(mock, 1);
    connect(RzBitBtn1, &QPushButton::clicked, this, &TReportOptionDlgFm::RzBitBtn1Click);
    return page;
}

// Fills a range page with a tree and its two buttons and returns the tree, still without rows. All
// and None are references to the caller's member pointers, which receive the new buttons. The tree
// is bound into the button handlers, so one method serves each range page.
QTreeWidget *TReportOptionDlgFm::BuildRangePage(QWidget *Page, const char *TreeName, const QStringList &Columns,
                                                QPushButton *&All, const char *AllName, QPushButton *&None,
                                                const char *NoneName)
{
    auto *column = new QVBoxLayout(Page);
    auto *tree = new QTreeWidget(Page);
    tree->setObjectName(QLatin1String(TreeName));
    tree->setColumnCount(int(Columns.size()));
    tree->setHeaderLabels(Columns);
    // With four captions the ID lies in column 3, with three in column 2; the row helpers find it
    // the same way, as the last column.
    tree->setColumnHidden(int(Columns.size()) - 1, true); // the ID column
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->setRootIsDecorated(true);
    column->addWidget(tree, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    All = new QPushButton(QStringLiteral("全选"), Page);
    All->setObjectName(QLatin1String(AllName));
    None = new QPushButton(QStringLiteral("全部清除"), Page);
    None->setObjectName(QLatin1String(NoneName));
    buttons->addWidget(All);
    buttons->addWidget(None);
    column->addLayout(buttons);
    connect(All, &QPushButton::clicked, this, [this, tree] {
        // setAll already visits each row. With the flag up TreeItemChanged returns at once;
        // otherwise each group would pass its state to its children a second time.
        m_propagating = true;
        setAll(tree, true);
        m_propagating = false;
    });
    connect(None, &QPushButton::clicked, this, [this, tree] {
        m_propagating = true;
        setAll(tree, false);
        m_propagating = false;
    });
    connect(tree, &QTreeWidget::itemChanged, this, &TReportOptionDlgFm::TreeItemChanged);
    connect(tree, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem *Item, int Column) {
        // On a group row this raises itemChanged as well, so a click on its name switches
        // everything below it through TreeItemChanged.
        if (Column > 0) // the check box toggles itself; a click elsewhere on the row toggles it too
            Item->setCheckState(0, Item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    return tree;
}

// Builds the page with the amount limits. Each check box switches its own pair of edits; the texts
// stay texts here and are only checked for form when OK is pressed.
QWidget *TReportOptionDlgFm::BuildSumPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSum"));
    auto *grid = new QGridLayout(page);
    auto amountEdit = [page](const char *Name) {
        auto *e = new QLineEdit(QStringLiteral("0"), page);
        e->setObjectName(QLatin1String(Name));
        // Allows an optional minus and up to 12 digits, which fits a 64-bit integer with room to
        // spare. An empty field and a lone "-" also match, and setText bypasses the validator, so
        // CheckAmount still has to look at the text.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,12}")), e));
        return e;
    };
    RzCheckBox1 = new QCheckBox(QStringLiteral("进入收支统计的金额范围"), page);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    edTransmin = amountEdit("edTransmin");
    edTransmax = amountEdit("edTransmax");
    RzCheckBox2 = new QCheckBox(QStringLiteral("进入资产统计的账户余额范围"), page);
    RzCheckBox2->setObjectName(QStringLiteral("RzCheckBox2"));
    edAcctMin = amountEdit("edAcctMin");
    edAcctmax = amountEdit("edAcctmax");
    grid->addWidget(RzCheckBox1, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("每笔金额大于"), page), 1, 0);
    grid->addWidget(edTransmin, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("每笔金额小于"), page), 2, 0);
    grid->addWidget(edTransmax, 2, 1);
    grid->addWidget(RzCheckBox2, 3, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("账户余额大于"), page), 4, 0);
    grid->addWidget(edAcctMin, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("账户余额小于"), page), 5, 0);
    grid->addWidget(edAcctmax, 5, 1);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(2, 1);
    connect(RzCheckBox1, &QCheckBox::toggled, this, &TReportOptionDlgFm::RzCheckBox1Click);
    connect(RzCheckBox2, &QCheckBox::toggled, this, &TReportOptionDlgFm::RzCheckBox2Click);
    return page;
}

// Qt can send further show events, for example when the window is restored; the flag lets FormShow
// run only on the first, or it would overwrite what the user has already entered.
void TReportOptionDlgFm::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Copies the set into the controls and fits the dialog to the report: options it does not offer
// are disabled or hidden. Nothing is written to the set here, and the range trees wait until their
// pages are opened.
void TReportOptionDlgFm::FormShow()
{
    TReportSet &s = m_set;
    chkListDetail->setEnabled(s.EnabledListDetail);
    CheListChild->setEnabled(s.EnabledListChild);

    edBeginDate->SetDate(s.GetBeginDate());
    edEndDate->SetDate(s.GetEndDate());
    CbDateSect->clear();
    for (const QString &name : DateSectNames)
        CbDateSect->addItem(name);
    // An index outside 0 to PeriodKinds - 1, as a damaged or foreign settings value could hold,
    // shows as the custom period instead of leaving the combo without a selection.
    CbDateSect->setCurrentIndex(s.DateSectIndex >= 0 && s.DateSectIndex < PeriodKinds ? s.DateSectIndex : PeriodCustom);
    SetPeriodPickers(s.DateSectIndex, edBeginDate, edEndDate);

    MonthSel->setVisible(s.MonthSelect);
    // With a fixed period the controls stay visible where the mode allows it, but cannot be
    // changed; OK still reads the dates from them.
    if (s.FixedDateSect)
        for (QWidget *w : std::initializer_list<QWidget *>{CbDateSect, edBeginDate, edEndDate, MonthSel, SpinEdit1})
            w->setEnabled(false);
    // Shared by the month and year modes. The pickers are only hidden: in year mode they go on
    // holding the dates that OK stores.
    const auto hidePeriodControls = [this] {
        for (QWidget *w : std::initializer_list<QWidget *>{CbDateSect, edBeginDate, edEndDate, lblBegin, lblEnd})
            w->hide();
    };
    if (s.MonthSelect) {
        MonthSel->SetFrameController(this);
        MonthSel->SetMode(TReportDateSelOptionFrame::MonthMode);
        MonthSel->SelectPreset(s.DateSectIndex);
        // The range follows the preset, so the stored dates have the last word over any the preset
        // may put in.
        MonthSel->SetRangeBegin(s.GetBeginDate());
        MonthSel->SetRangeEnd(s.GetEndDate());
        hidePeriodControls();
    }
    Datep->setVisible(s.YearSelect);
    if (s.YearSelect) {
        const int year = jetdate::toDate(ReportToday()).year();
        // The maximum is set before the value, so that years after the current one cannot be
        // chosen. SpinEdit1Change turns the year into the two dates.
        SpinEdit1->setMaximum(year);
        SpinEdit1->setValue(year);
        SpinEdit1Change(year); // also when the spin showed that year already
        hidePeriodControls();
        Datep->raise();
    }

    EdTitle->setText(s.GetReportTitle());
    CkAcct->setEnabled(s.EnabledGroupByAcct);
    CkTransObj->setEnabled(s.EnabledGroupByObj);
    CkPerson->setEnabled(s.EnabledGroupByPerson);
    CkCategory->setEnabled(s.EnabledGroupByCategory);
    RadBoxDateGroupKind->setVisible(s.ShowGroupDateSect);
    // A stored value of 3 or more has no button; then none is checked, and OK leaves the stored
    // value unchanged.
    if (s.ShowGroupDateSect && s.GroupDateSect < 3)
        DateGroupItems[s.GroupDateSect]->setChecked(true);

    CKOrderByDate->setEnabled(s.OrderByDate);
    CKOrderBySum->setEnabled(s.OrderBySum);
    // Hidden pages keep their place in the tab widget, so indexOf still finds them. A range page
    // that is never shown is never loaded, and its stored list survives OK untouched.
    PageControl1->setTabVisible(PageControl1->indexOf(TabCategory), s.ShowCategoryRange);
    PageControl1->setTabVisible(PageControl1->indexOf(TabOther), s.ShowObjRange);
    PageControl1->setTabVisible(PageControl1->indexOf(PreTab), s.ShowPersonRange);
    PageControl1->setTabVisible(PageControl1->indexOf(TabSum), s.ShowSumRange);
    PageControl1->setCurrentIndex(0);

    CkTransObj->setChecked(s.GroupByObj);
    CkAcct->setChecked(s.GroupByAcct);
    CkCategory->setChecked(s.GroupByCategory);
    CkPerson->setChecked(s.GroupByPerson);
    // The direction buttons are set right after the boxes. Dates fall back to ascending when the
    // report does not sort by them; amounts follow the stored direction alone.
    CKOrderByDate->setChecked(s.OrderByDate);
    CKOrderBySum->setChecked(s.OrderBySum);
    (s.DateOrderAscending || !s.OrderByDate ? RBDateA : RBDateD)->setChecked(true);
    (s.SumOrderAscending ? RBSumA : RBSumD)->setChecked(true);
    CheListChild->setChecked(s.ListChild);
    chkListDetail->setChecked(s.ListDetail);
    RzCheckBox2->setChecked(s.EnabledAcctSum);
    // Called directly because setChecked emits toggled only on a change: a box that was unchecked
    // and stays so would otherwise leave its edits enabled.
    RzCheckBox2Click();
    // With the range off the edits keep their initial "0" and the stored limits are not shown; OK
    // does not overwrite them in that case either.
    if (s.EnabledAcctSum) {
        edAcctMin->setText(s.AcctMinSum);
        edAcctmax->setText(s.AcctMaxSum);
    }
    RzCheckBox1->setChecked(s.EnabledTransSum);
    RzCheckBox1Click();
    if (s.EnabledTransSum) {
        edTransmin->setText(s.TransMinSum);
        edTransmax->setText(s.TransMaxSum);
    }
    LoadStyleRows(GlobalReportTypeSet()); // as the page's last build read them

    // The same need as with the amount boxes: emitting toggled by hand brings the direction
    // buttons in line even where the state of the box did not change.
    for (QCheckBox *box : {CKOrderByDate, CKOrderBySum})
        emit box->toggled(box->isChecked());
}

// Puts a style set into the edits without storing it, used both for the current styles and for the
// defaults; the global set changes only on OK.
void TReportOptionDlgFm::LoadStyleRows(const TReportTypeSet &Styles)
{
    const TReportFontEX *rows[] = {&Styles.TitleStyle, &Styles.PageheadStyle, &Styles.HeadStyle,
                                   &Styles.DetailStyle, &Styles.SubtotalStyle, &Styles.AlltoldStyle};
    for (size_t i = 0; i < 6; ++i) {
        // SetColor emits on each call, so without the blockers the mock would be repainted for
        // each edit while the rows are still half old and half new. One PaintMock after the loop
        // replaces all of that.
        const QSignalBlocker b1(BackEdits[i]), b2(FontEdits[i]), b3(BoldBoxes[i]);
        BackEdits[i]->SetColor(rows[i]->BackColor);
        FontEdits[i]->SetColor(rows[i]->FontColor);
        BoldBoxes[i]->setChecked(rows[i]->Bolded);
    }
    PaintMock();
}

// Reads the edits, not a style set, so the mock shows what OK would store. The first argument is
// the style index shared by the whole page.
void TReportOptionDlgFm::PaintMock()
{
    auto row = [this](size_t I, QLabel *Panel) {
        paintPanel(Panel, BackEdits[I]->Color(), FontEdits[I]->Color(), BoldBoxes[I]->isChecked());
    };
    row(0, RpTitle);
    row(1, Rppagehead);
    row(2, RpHead);
    row(3, Rpdatas);
    row(4, RpGroupHead); // "小计/合计" styles the group head and the subtotal alike
    row(4, RpSubtotal);
    row(5, RpSum);
}

// Applies the chosen preset to the pickers. In the other direction, editing a date sets the combo
// back to custom.
void TReportOptionDlgFm::CbDateSectSelect(int Index) { SetPeriodPickers(Index, edBeginDate, edEndDate); }

void TReportOptionDlgFm::edBeginDateChange() { CbDateSect->setCurrentIndex(PeriodCustom); }

// Also called directly from FormShow. In year mode the hidden pickers are the only place where the
// period is kept, so both must be set: 2024 gives 2024-01-01 and 2024-12-31.
void TReportOptionDlgFm::SpinEdit1Change(int Year)
{
    // Date values, not texts: the first and last day of the year.
    edBeginDate->SetDate(jetdate::encodeDate(Year, 1, 1));
    edEndDate->SetDate(jetdate::encodeDate(Year, 12, 31));
}

// Prepares a page when it is opened. A tree is loaded at the first visit and then left alone, so
// the user's checks survive switching between pages; one whose load failed is still untagged and
// is tried again.
void TReportOptionDlgFm::PageControl1Change(int Index)
{
    QWidget *page = PageControl1->widget(Index);
    if (page == TabSheet1) {
        RpTitle->setText(SafeCopy(EdTitle->text(), 1, 28));
    } else if (page == TabAcct && !TreeLoaded(AcctCHtree)) {
        LoadAcctTree();
    } else if (page == TabCategory && !TreeLoaded(CategoryCHTree)) {
        LoadCategoryTree();
    } else if (page == TabOther && !TreeLoaded(OBJCHTree)) {
        LoadObjTree();
    } else if (page == PreTab && !TreeLoaded(PersonCHTree)) {
        LoadPersonTree();
    }
}

// Only refills the edits with defaults; the user can still cancel, because a local set is used and
// the global one is not touched.
void TReportOptionDlgFm::RzBitBtn1Click()
{
    TReportTypeSet defaults;
    defaults.SetDefaults();
    LoadStyleRows(defaults);
}

void TReportOptionDlgFm::RzCheckBox1Click()
{
    edTransmin->setEnabled(RzCheckBox1->isChecked());
    edTransmax->setEnabled(RzCheckBox1->isChecked());
}

void TReportOptionDlgFm::RzCheckBox2Click()
{
    edAcctMin->setEnabled(RzCheckBox2->isChecked());
    edAcctmax->setEnabled(RzCheckBox2->isChecked());
}

bool TReportOptionDlgFm::TreeLoaded(QTreeWidget *Tree) { return Tree->property("Tag").toInt() == LoadedTag; }

// Turns the checks into the stored form: with items 3, 4 and 9, checking 3 and 9 gives "3,9", all
// of them give an empty string, none gives "0". Empty means no restriction, as CheckTreeByIdList
// reads it back, so items added later are included too.
QString TReportOptionDlgFm::TreeIdList(QTreeWidget *Tree)
{
    const QList<QTreeWidgetItem *> leaves = leavesOf(Tree);
    QStringList ids;
    for (QTreeWidgetItem *leaf : leaves)
        if (leaf->checkState(0) == Qt::Checked)
            ids << QString::number(leaf->data(0, IdRole).toInt());
    // Tested before the empty case on purpose: a tree without any items has 0 checked of 0 and
    // yields "no restriction", not "0".
    if (ids.size() == leaves.size())
        return QString();
    return ids.isEmpty() ? QStringLiteral("0") : ids.join(QLatin1Char(','));
}

// The reverse of TreeIdList. Items are set from the list first and groups derived from them
// afterwards. With "3,7" and a group holding 3 and 4, item 3 and the group get checked and 4 does
// not; 7 is ignored if no row has it.
void TReportOptionDlgFm::CheckTreeByIdList(QTreeWidget *Tree, const QString &List)
{
    // Without this, checking a group would reach TreeItemChanged, which would then check all its
    // items, 4 in the example included. The loaders block signals as well; a nested blocker
    // restores the earlier state, so theirs stays in force.
    const QSignalBlocker blocker(Tree);
    if (List.trimmed().isEmpty()) {
        setAll(Tree, true);
        return;
    }
    const QSet<int> ids = idSet(List);
    for (QTreeWidgetItem *leaf : leavesOf(Tree))
        leaf->setCheckState(0, ids.contains(leaf->data(0, IdRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    std::function<void(QTreeWidgetItem *)> groups = [&](QTreeWidgetItem *Item) {
        if (Item->childCount() == 0)
            return;
        // Children come first, so inner groups are settled before the outer one. A single checked
        // item below is enough to check a group.
        for (int i = 0; i < Item->childCount(); ++i)
            groups(Item->child(i));
        Item->setCheckState(0, anyChecked(Item) ? Qt::Checked : Qt::Unchecked);
    };
    for (int i = 0; i < Tree->topLevelItemCount(); ++i)
        groups(Tree->topLevelItem(i));
}

// Passes a group's new state down to everything below it. It works downwards only: changing an
// item does not touch the box of its group.
void TReportOptionDlgFm::TreeItemChanged(QTreeWidgetItem *Item, int Column)
{
    if (Column != 0 || m_propagating || Item->childCount() == 0)
        return;
    // setCheckedDeep changes rows that raise this signal again. With the flag up those calls
    // return immediately, since an inner group has already been covered by the recursion.
    m_propagating = true;
    for (int i = 0; i < Item->childCount(); ++i)
        setCheckedDeep(Item->child(i), Item->checkState(0));
    m_propagating = false;
}

// Loads the accounts grouped by kind and then restores the checks. Rows are collected per kind
// first, so the order of the kinds does not depend on the order of the query, while accounts keep
// the query's order within their kind.
void TReportOptionDlgFm::LoadAcctTree()
{
    try {
        // Building rows and setting checks would raise itemChanged many times. Only the tree's own
        // signals are blocked, not those of its model, so the view still shows the new rows.
        const QSignalBlocker blocker(AcctCHtree);
        AcctCHtree->clear();
        TDicList list;
        if (!list.OpenAcctList(QString(), 0, m_set.AcctTypeSet, QString(), true, nullptr, true, false, true))
            return;
        QMap<int, QList<QPair<int, QString>>> byKind;
        for (; !list.Query->Eof(); list.Query->Next())
            byKind[list.Query->FieldByName(u"AcctType")->AsInteger()].append(
                {list.Query->FieldByName(u"ID")->AsInteger(), list.Query->FieldByName(u"Name")->AsString()});
        for (int kind = 1; kind <= 15; ++kind) {
            // AcctTypeSet is a bit mask with bit n for kind n, and 0 stands for all kinds. For
            // kinds 2 and 3 it is 4 + 8 = 12: 12 & (1 << 2) is not 0, so kind 2 is offered, while
            // kind 5 (32) is not. Offered kinds without accounts get no group.
            const bool offered = m_set.AcctTypeSet == 0 || (m_set.AcctTypeSet & (1u << kind));
            if (!offered || !byKind.contains(kind))
                continue;
            QTreeWidgetItem *group = groupRow(AcctCHtree, nullptr, 1, acctKindName(kind), kind, true);
            for (const auto &acct : byKind.value(kind))
                itemRow(AcctCHtree, group, 2, QStringLiteral("    ") + acct.second, acct.first);
        }
        // Three sources in order of weight: a stored list of accounts, else a list of kinds that
        // checks whole groups, else everything. The kinds list is consulted only while no single
        // accounts have been stored.
        if (!m_set.AcctSetString.isEmpty()) {
            m_acctTypeSetStr.clear(); // the accounts decide; the kinds list no longer does
            CheckTreeByIdList(AcctCHtree, m_set.AcctSetString);
        } else if (!m_acctTypeSetStr.isEmpty()) {
            const QSet<int> kinds = idSet(m_acctTypeSetStr);
            for (int i = 0; i < AcctCHtree->topLevelItemCount(); ++i) {
                QTreeWidgetItem *group = AcctCHtree->topLevelItem(i);
                setCheckedDeep(group, kinds.contains(group->data(0, IdRole).toInt()) ? Qt::Checked : Qt::Unchecked);
            }
        } else {
            setAll(AcctCHtree, true);
        }
        markLoaded(AcctCHtree);
    } catch (const std::exception &e) {
        AcctCHtree->clear(); // left unloaded: OK keeps the stored list
        TErrProcess::WriteExceptionLog(e, QStringLiteral("账户范围"));
    }
}

void TReportOptionDlgFm::LoadCategoryTree()
{
    try {
        const QSignalBlocker blocker(CategoryCHTree);
        CategoryCHTree->clear();
        TDicList list;
        if (!list.OpenCategoryList(0, 0))
            return;
        static const char *groups[] = {"", "收入类", "支出类", "证券类", "其他资产与债务类"};
        // Each entry holds the name, the type name and the ID in that order; c[0], c[1] and c[2]
        // below rely on it.
        QMap<int, QList<std::array<QString, 3>>> byType;
        for (; !list.Query->Eof(); list.Query->Next())
            byType[list.Query->FieldByName(u"CType")->AsInteger()].append(
                {list.Query->FieldByName(u"CNameStr")->AsString(), list.Query->FieldByName(u"TypeName")->AsString(),
                 list.Query->FieldByName(u"ID")->AsString()});
        for (int type = 1; type <= 4; ++type) {
            if (!byType.contains(type))
                continue;
            // The group's own check here is provisional: CheckTreeByIdList sets all boxes again
            // after the rows are in.
            QTreeWidgetItem *group = groupRow(CategoryCHTree, nullptr, 1, QString::fromUtf8(groups[type]), type, true);
            for (const auto &c : byType.value(type)) {
                QTreeWidgetItem *item = itemRow(CategoryCHTree, group, 1, QStringLiteral("    ") + c[0], c[2].toInt());
                item->setText(2, c[1]);
            }
        }
        CheckTreeByIdList(CategoryCHTree, m_set.CategorySetStr);
        markLoaded(CategoryCHTree);
    } catch (const std::exception &e) {
        CategoryCHTree->clear();
        TErrProcess::WriteExceptionLog(e, QStringLiteral("收支项目范围"));
    }
}

// Loads currencies, household goods, stocks, funds and bonds, one query per kind. Stocks alone get
// a second level by security type, so this tree can be three levels deep; the helpers that walk
// trees are recursive for that reason.
void TReportOptionDlgFm::LoadObjTree()
{
    try {
        const QSignalBlocker blocker(OBJCHTree);
        OBJCHTree->clear();
        static const char *kinds[] = {"", "货币", "家居物品", "股票", "基金", "国债"};
        QMap<int, int> secuTypes; // security → its type
        TLsQuery types;
        if (types.OpenSQL(QStringLiteral("select TransObjID, SecuType from TBSecurities")))
            for (; !types.Eof(); types.Next())
                secuTypes.insert(types.FieldByName(u"TransObjID")->AsInteger(), types.FieldByName(u"SecuType")->AsInteger());
        // InvestKind limits the tree to one kind; 0 lets all five through.
        const int only = m_set.InvestKind;
        for (int kind = 1; kind <= 5; ++kind) {
            if (only != 0 && only != kind)
                continue;
            // A new list object for each kind, so no state of the previous query is carried over.
            // A kind that cannot be opened or has no objects is left out without ending the load.
            TDicList list;
            if (!list.OpenTransObjects(kind, 0, true))
                continue;
            QList<QPair<int, QString>> objects;
            for (; !list.Query->Eof(); list.Query->Next())
                objects.append({list.Query->FieldByName(u"TransObjID")->AsInteger(),
                                list.Query->FieldByName(u"ObjName")->AsString().replace(QChar(4), QLatin1Char(' '))});
            if (objects.isEmpty())
                continue;
            QTreeWidgetItem *group = groupRow(OBJCHTree, nullptr, 1, QString::fromUtf8(kinds[kind]), kind, true);
            // Kinds other than stocks put their objects directly below the group.
            if (kind != 3) {
                for (const auto &o : objects)
                    itemRow(OBJCHTree, group, 1, QStringLiteral("   ") + o.second, o.first);
                continue;
            }
            for (int type = 1; type <= 11; ++type) {
                QTreeWidgetItem *middle = nullptr;
                for (const auto &o : objects) {
                    // value returns 0 for an object missing from the map, which matches none of
                    // the types 1 to 11.
                    if (secuTypes.value(o.first) != type)
                        continue;
                    // The type row is made at the first match, so types without a security do not
                    // appear as empty groups.
                    if (!middle)
                        middle = groupRow(OBJCHTree, group, 1, QStringLiteral("   ") + TDicList::GetStockTypeName(type), type, true);
                    itemRow(OBJCHTree, middle, 1, QStringLiteral("      ") + o.second, o.first);
                }
            }
        }
        CheckTreeByIdList(OBJCHTree, m_set.ObjSetStr);
        markLoaded(OBJCHTree);
    } catch (const std::exception &e) {
        OBJCHTree->clear();
        TErrProcess::WriteExceptionLog(e, QStringLiteral("货币、证券范围"));
    }
}

// Loads persons and institutions in three groups. Here the types start at 0, so the table of names
// needs no filler entry as the other loaders' tables do.
void TReportOptionDlgFm::LoadPersonTree()
{
    try {
        const QSignalBlocker blocker(PersonCHTree);
        PersonCHTree->clear();
        TDicList list;
        if (!list.OpenPersons(0))
            return;
        static const char *groups[] = {"家庭成员", "往来人员", "机构"};
        QMap<int, QList<QPair<int, QString>>> byType;
        for (; !list.Query->Eof(); list.Query->Next())
            byType[list.Query->FieldByName(u"Type")->AsInteger()].append(
                {list.Query->FieldByName(u"ID")->AsInteger(), list.Query->FieldByName(u"Name")->AsString()});
        for (int type = 0; type <= 2; ++type) {
            if (!byType.contains(type))
                continue;
            QTreeWidgetItem *group = groupRow(PersonCHTree, nullptr, 1, QString::fromUtf8(groups[type]), type, false);
            for (const auto &p : byType.value(type))
                itemRow(PersonCHTree, group, 1, QStringLiteral("   ") + p.second, p.first);
        }
        CheckTreeByIdList(PersonCHTree, m_set.PersonSetStr);
        markLoaded(PersonCHTree);
    } catch (const std::exception &e) {
        PersonCHTree->clear();
        TErrProcess::WriteExceptionLog(e, QStringLiteral("人员、机构范围"));
    }
}

// Checks one limit and returns true when it may be stored. A range that is switched off is not
// checked, and a blank field passes, since ReadAmountLimit treats it as no limit. Anything else
// must be a whole number: "-500" passes, a lone "-" or a stored "12.5" does not.
bool TReportOptionDlgFm::CheckAmount(QCheckBox *Box, QLineEdit *Edit, const QString &Caption)
{
    if (!Box->isChecked())
        return true;
    const QString text = Edit->text().trimmed();
    bool ok = text.isEmpty();
    if (!ok)
        text.toLongLong(&ok);
    if (ok)
        return true;
    // The amount page is brought to the front first, so the field that gets the focus is visible
    // to the user after the message.
    PageControl1->setCurrentWidget(TabSum);
    ShowMsgBox(Caption + QStringLiteral("必须是整数金额，请重新输入！"));
    Edit->setFocus();
    Edit->selectAll();
    return false;
}

// Checks everything before the first assignment, then copies the controls into the set, saves and
// closes. A failed check returns early with the set unchanged. The amount checks stop at the first
// failure, so the user sees one message at a time.
void TReportOptionDlgFm::btnOkClick()
{
    if (!CheckAmount(RzCheckBox1, edTransmin, QStringLiteral("每笔金额大于")) ||
        !CheckAmount(RzCheckBox1, edTransmax, QStringLiteral("每笔金额小于")) ||
        !CheckAmount(RzCheckBox2, edAcctMin, QStringLiteral("账户余额大于")) ||
        !CheckAmount(RzCheckBox2, edAcctmax, QStringLiteral("账户余额小于")))
        return;
    TReportSet &s = m_set;
    // A period that ends before it begins is refused; nothing is stored and the dialog stays.
    if (s.MonthSelect ? MonthSel->RangeReversed() : RangeReversed(edBeginDate->Date(), edEndDate->Date())) {
        PageControl1->setCurrentWidget(TabDisplay);
        if (s.MonthSelect) {
            MonthSel->AcceptRange();
        } else {
            ShowMsgBox(ReversedRangeText(false));
            edBeginDate->setFocus();
        }
        return;
    }
    // Month mode reads the frame. In all other cases, year mode included, the pickers supply the
    // dates even if they are hidden.
    if (s.MonthSelect) {
        s.DateSectIndex = MonthSel->GetPresetIndex();
        s.SetBeginDate(MonthSel->GetRangeBegin());
        s.SetEndDate(MonthSel->GetRangeEnd());
    } else {
        s.DateSectIndex = CbDateSect->currentIndex();
        s.SetBeginDate(edBeginDate->Date());
        s.SetEndDate(edEndDate->Date());
    }
    s.SetReportTitle(EdTitle->text());
    s.GroupByObj = CkTransObj->isChecked();
    s.GroupByAcct = CkAcct->isChecked();
    s.GroupByCategory = CkCategory->isChecked();
    s.GroupByPerson = CkPerson->isChecked();
    // If no button is checked, as when the time grouping was not shown, the loop assigns nothing
    // and the stored value remains.
    for (quint8 i = 0; i < 3; ++i)
        if (DateGroupItems[i]->isChecked())
            s.GroupDateSect = i;
    s.DateOrderAscending = RBDateA->isChecked();
    s.SumOrderAscending = RBSumA->isChecked();
    // The working copy is still the original list unless the account tree was loaded from a list
    // of accounts, which empties it.
    s.AcctTypeSetStr = m_acctTypeSetStr;
    // A tree that was never loaded has no rows and would give an empty list, meaning everything;
    // the test keeps a stored restriction on a page the user did not open. The other trees are
    // treated alike.
    if (TreeLoaded(AcctCHtree)) {
        s.AcctSetString = TreeIdList(AcctCHtree);
        // Only when the kinds list is in use are newly checked groups added to it: "2,4" with
        // group 12 checked becomes "2,4,12". Because the list is not empty here, the leading comma
        // always follows an element. An empty list stays empty and the accounts alone decide.
        if (!s.AcctTypeSetStr.isEmpty()) {
            // A kind joins the list as a whole element ("12" is not in "1,2").
            QSet<int> kinds = idSet(s.AcctTypeSetStr);
            for (int i = 0; i < AcctCHtree->topLevelItemCount(); ++i) {
                QTreeWidgetItem *group = AcctCHtree->topLevelItem(i);
                const int kind = group->data(0, IdRole).toInt();
                if (group->checkState(0) == Qt::Checked && !kinds.contains(kind)) {
                    s.AcctTypeSetStr += QLatin1Char(',') + QString::number(kind);
                    kinds.insert(kind);
                }
            }
        }
    }
    if (TreeLoaded(CategoryCHTree))
        s.CategorySetStr = TreeIdList(CategoryCHTree);
    s.ListChild = CheListChild->isChecked();
    s.ListDetail = chkListDetail->isChecked();
    if (TreeLoaded(OBJCHTree))
        s.ObjSetStr = TreeIdList(OBJCHTree);
    if (TreeLoaded(PersonCHTree))
        s.PersonSetStr = TreeIdList(PersonCHTree);
    s.EnabledAcctSum = RzCheckBox2->isChecked();
    s.EnabledTransSum = RzCheckBox1->isChecked();
    // Limits are stored only while their range is on; otherwise the "0" in the unused edits would
    // replace the limits kept from earlier.
    if (s.EnabledAcctSum) {
        s.AcctMinSum = edAcctMin->text().trimmed();
        s.AcctMaxSum = edAcctmax->text().trimmed();
    }
    if (s.EnabledTransSum) {
        s.TransMinSum = edTransmin->text().trimmed();
        s.TransMaxSum = edTransmax->text().trimmed();
    }
    // The global styles are changed in place, in the row order LoadStyleRows uses.
    TReportTypeSet &styles = GlobalReportTypeSet();
    TReportFontEX *rows[] = {&styles.TitleStyle, &styles.PageheadStyle, &styles.HeadStyle,
                             &styles.DetailStyle, &styles.SubtotalStyle, &styles.AlltoldStyle};
    for (size_t i = 0; i < 6; ++i) {
        rows[i]->SetBackColor(BackEdits[i]->Color());
        rows[i]->SetFontColor(FontEdits[i]->Color());
        rows[i]->SetBolded(BoldBoxes[i]->isChecked());
    }
    try {
        // A set without a settings file is kept in memory only. A failure to save is logged and
        // does not stop the dialog from closing, since the new values are already in the set.
        if (!s.GetIniFile()->FileName.isEmpty())
            s.SaveToIni();
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, QStringLiteral("保存报表设置"));
    }
    // A separate try, so the styles are still saved when saving the set has failed.
    try {
        styles.SaveToIni();
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, QStringLiteral("保存报表样式"));
    }
    accept();
}

} // namespace reports
