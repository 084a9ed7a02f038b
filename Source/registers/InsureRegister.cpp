/*
 * Runs the register page of an insurance account: the movement grid with its toolbar and footer,
 * and the overview with attribute and status rows. The constructor builds widgets and rows once,
 * then RefreshGrid and RefreshOverview fill them for the current account. A grid row passes
 * CheckRow before PostRow turns it into a transaction object chosen by its kind; an attribute edit
 * passes CheckAttr before SaveAttr copies the rows into the account object and stores it. The
 * insurance kind steers much of the display: social kinds gain online data and person rows,
 * policies gain dates, years and a premium plan. Programmatic changes are kept from counting as
 * user edits by m_adjusting in the grid and the "attached" property in the attribute rows.
 */
#include "InsureRegister.h"

#include "InsureAcctPlanDlg.h"
#include "MainCtrl.h"
#include "MonthDay.h"
#include "MoneyPanel.h"
#include "OnlineDownload.h"
#include "PageTable.h"
#include "tvInspector.h"

#include "AcctObjBalance.h"
#include "BusinessUT.h"
#include "DicList.h"
#include "DicTable.h"
#include "EntryCheck.h"
#include "FillDropDown.h"
#include "InsureAcct.h"
#include "InsureTrans.h"
#include "LsDropDownEdit.h"
#include "LsDropDownList.h"
#include "PluginList.h"
#include "TranslList.h"
#include "tvUtils.h"
#include "MoneyText.h"

#include <QBoxLayout>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

namespace registers {

namespace {

// The numeric order matters: RowChanged and ApplyCellAction test for the range KindPay to KindGet
// (46 to 48), the kinds that use an amount column. A kind placed between them would be let through
// both tests.
constexpr int KindPay = 46, KindSurrender = 47, KindGet = 48, KindValueUp = 49, KindValueDown = 50;
// The online-refresh plug-in of the social-insurance areas.
constexpr int SocialPluginId = 9;

// Ignores case because the same column is written both ways here, for example "Inc" in the grid
// and "inc" in AmountColumns.
bool insureRegisterSameField(const QString &A, const char *B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

QString flagText(bool Value) { return Value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
bool isTrueText(const QString &Text) { return Text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }

// A day typed as "yyyy-MM-dd" (also "yyyy-M-d"); 0 when it is none.
TDateTime parseDay(const QString &Text)
{
    // The strict pattern is tried first; "2024-3-5" lacks its leading zeros and is read by the
    // second one. The result 0 serves as "no day" throughout the attribute code, so callers test
    // for > 0.
    QDate d = QDate::fromString(Text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(Text.trimmed(), QStringLiteral("yyyy-M-d"));
    return d.isValid() ? jetdate::encodeDate(d.year(), d.month(), d.day()) : 0;
}

// The inverse of parseDay: a day of 0 becomes an empty text, and an empty text is read back as 0,
// so an unset date survives a fill and a save.
QString dayText(TDateTime Day) { return Day > 0 ? jetdate::toDate(Day).toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

// An amount row's figure ("1,234.50"); CheckAttr has refused every text that is none.
double insureRegisterTypedNumber(const QString &Text)
{
    double value = 0;
    // A text that can't be read, an empty one included, gives 0, so an amount row left blank is
    // stored as 0.
    return entrycheck::ReadNumber(Text, value) ? value : 0;
}

// The position in this array decides the pick id in buildOverviewRows, counted from 1. The account
// itself stores the area's text, not that id.
const char *const SocialAreas[] = {"成都", "广州", "上海", "北京", "辽宁", "河北", "四川", "云南", "重庆",
                                   "贵州", "陕西", "新疆", "甘肃", "宁夏", "青海", "黑龙江", "山东", "河南",
                                   "内蒙古", "吉林", "山西", "浙江", "福建", "安徽", "江西", "广东", "广西",
                                   "湖北", "深圳", "海南", "江苏", "天津", "湖南"};

// The caption label standing before an edit in the footer's row.
QLabel *labelBefore(QWidget *Edit)
{
    // Gives null when the parent has no box layout, when the edit is not in it or stands first
    // (index 0 has nothing before it), or when the item before it is no label. Callers test the
    // result.
    auto *box = qobject_cast<QBoxLayout *>(Edit->parentWidget()->layout());
    const int at = box ? box->indexOf(Edit) : -1;
    QLayoutItem *item = at > 0 ? box->itemAt(at - 1) : nullptr;
    return item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
}

} // namespace

// The build methods run before the handlers are installed. They are called just here, so widgets,
// rows and menu entries exist once per page and later refreshes only fill them.
TInsureRegisterFm::TInsureRegisterFm(QWidget *parent) : TDealFm(parent)
{
    setObjectName(QStringLiteral("InsureRegisterFm"));
    setWindowTitle(QStringLiteral("保险账户"));
    KeyFieldName = QStringLiteral("ID");
    DBGrid->KeyField = KeyFieldName;
    buildToolbar();
    buildFooter();
    buildOverviewRows();

    NewRowsWithoutKind();
    // Marks an amount column as changed when its field is edited. ApplyCellAction sets m_adjusting
    // while it moves a sum between columns and marks the columns itself afterwards.
    AddFieldChangeHandler([this](const QString &Field) {
        if (m_adjusting)
            return;
        for (const char *f : {"XX", "Inc", "Decr", "CAcct"})
            if (insureRegisterSameField(Field, f))
                SetColumnChanged(QLatin1String(f));
    });
    // The kind column is never typed into; the amount columns follow the row's kind.
    auto editable = DBGrid->RowModel()->CellEditable;
    // Wraps the predicate the grid already had: the earlier one is copied and asked first, so this
    // one can only refuse further cells, never open a cell the base keeps closed.
    DBGrid->RowModel()->CellEditable = [this, editable](int Row, int Column) {
        if (editable && !editable(Row, Column))
            return false;
        const QString field = DBGrid->RowModel()->Column(Column).FieldName;
        if (insureRegisterSameField(field, "TransType") || insureRegisterSameField(field, "Bala"))
            return false;
        // While a row is being inserted without a kind yet, -1 stands for "undecided" and opens
        // both Inc and Decr. With a kind set, 46 opens Inc, 47 and 48 open Decr, and 49 and 50
        // open neither.
        const int kind = Rows.State() == TDealRowState::Insert && RowTransType(Row) <= 0 ? -1 : RowTransType(Row);
        if (insureRegisterSameField(field, "Inc"))
            return kind == KindPay || kind == -1;
        if (insureRegisterSameField(field, "Decr"))
            return kind == KindSurrender || kind == KindGet || kind == -1;
        return true;
    };
}

TInsureRegisterFm::~TInsureRegisterFm() = default;

void TInsureRegisterFm::buildToolbar()
{
    auto *box = qobject_cast<QBoxLayout *>(sbAppend->parentWidget()->layout());
    // The new buttons go directly behind sbAppend. With sbAppend at index 2 they land at 3, 4 and
    // 5, as at grows with each insertion; the order of the calls below is therefore the order on
    // the toolbar.
    int at = box ? box->indexOf(sbAppend) + 1 : -1;
    auto button = [&](const char *Name, const char *Caption) {
        auto *b = new QToolButton(sbAppend->parentWidget());
        b->setObjectName(QLatin1String(Name));
        b->setText(QString::fromUtf8(Caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        b->setProperty("tag", 11);
        if (box)
            box->insertWidget(at++, b);
        return b;
    };
    sbPay = button("sbPay", "缴纳保费");
    sbRet = button("sbRet", "保费返还");
    SBTrans = button("SBTrans", "其它活动");
    connect(sbPay, &QToolButton::clicked, this, [this] { NewTransOfKind(KindPay, 0); });
    connect(sbRet, &QToolButton::clicked, this, [this] { NewTransOfKind(KindGet, 0); });

    pmOther = new QMenu(this);
    pmOther->setObjectName(QStringLiteral("pmOther"));
    auto other = [this](const char *Caption, int Kind) {
        QAction *a = pmOther->addAction(QString::fromUtf8(Caption));
        a->setData(Kind);
        connect(a, &QAction::triggered, this, [this, Kind] { NewTransOfKind(Kind, 0); });
        return a;
    };
    miSurrender = other("退保", KindSurrender);
    miValueUp = other("价值增加", KindValueUp);
    miValueDown = other("价值减少", KindValueDown);
    // The base's hidden append button opens the same menu.
    sbAppend->hide();
    // Drops every connection from the append button to this page before the loop below connects
    // the menu. Without it, or with it placed after the loop, a click would also run the base's
    // handler or would open no menu.
    sbAppend->disconnect(this);
    // The point (0, height) of the button, mapped to the screen, makes the menu open right below
    // its left edge.
    for (QToolButton *b : {SBTrans, sbAppend})
        connect(b, &QToolButton::clicked, this, [this, b] { pmOther->popup(b->mapToGlobal(QPoint(0, b->height()))); });

    // The kind travels in the action's data, which is what ApplyCellAction reads; the caption is
    // for display only. The three entries are the kinds that carry an amount in Inc or Decr.
    const struct {
        const char *caption;
        int kind;
    } cells[] = {{"&0 缴纳保费", KindPay}, {"&1 保费返还", KindGet}, {"&2 退保", KindSurrender}};
    for (const auto &c : cells)
        pmCellAction->addAction(QString::fromUtf8(c.caption))->setData(c.kind);
}

void TInsureRegisterFm::buildFooter()
{
    // The base's own income and expense edits are hidden together with their labels; editsum and
    // editBaba are relabelled below and show the paid and received totals instead.
    for (QWidget *w : {static_cast<QWidget *>(EditInc), static_cast<QWidget *>(EditEXp)}) {
        if (QLabel *l = labelBefore(w))
            l->hide();
        w->hide();
    }
    // Kept as a member because UpdateTotals changes its caption between online and other accounts.
    // It stays null when no label is found, and UpdateTotals tests for that.
    Lbsum = labelBefore(editsum);
    if (Lbsum) {
        Lbsum->setObjectName(QStringLiteral("Lbsum"));
        Lbsum->setText(QStringLiteral("本期缴费总额"));
    }
    if (QLabel *l = labelBefore(editBaba))
        l->setText(QStringLiteral("本期领取总额"));
    if (auto *foot = qobject_cast<QBoxLayout *>(RzFooter->layout())) {
        lbOnlineBalance = new QLabel(QStringLiteral("个人账户余额（联网信息）"), RzFooter);
        lbOnlineBalance->setObjectName(QStringLiteral("lbOnlineBalance"));
        edtOnlineBalance = new QLineEdit(RzFooter);
        edtOnlineBalance->setObjectName(QStringLiteral("edtOnlineBalance"));
        edtOnlineBalance->setReadOnly(true);
        edtOnlineBalance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edtOnlineBalance->setFixedWidth(100);
        foot->addWidget(lbOnlineBalance);
        foot->addWidget(edtOnlineBalance);
        // Both start hidden; UpdateTotals shows them only for a social account with an online
        // panel.
        lbOnlineBalance->hide();
        edtOnlineBalance->hide();
    }
}

void TInsureRegisterFm::buildOverviewRows()
{
    // Caption r belongs to attribute row r, and m_attrRows is filled in the same order. A new
    // attribute needs its caption at the matching place, or every later row shows the wrong title.
    const char *attrCaptions[arCount] = {"账户名称", "账户说明", "账户币种", "账户所有人", "保险机构", "保险种类",
                                         "投保人",   "被保险人", "受益人",   "投保金额",   "终生有效", "作为资产进行统计",
                                         "缴费年限", "是否终止", "生效日期", "终止日期",   "联网获取标志",
                                         "社保个人编码", "社保地区"};
    tvInspAttr->setProperty("attached", false);
    tvInspAttr->clear();
    for (int r = 0; r < arCount; ++r) {
        QTreeWidgetItem *row = tvInspAttr->AddRow(QString::fromUtf8(attrCaptions[r]), QString(), nullptr, r == arCurr);
        switch (r) {
        case arOwner: case arInstitution: case arKind: case arHolder: case arInsured: case arBeneficiary: case arCity:
            TtvInspector::SetRowKind(row, TtvInspector::rkPick);
            break;
        case arForLife: case arAsSave: case arFinished: case arOnline:
            TtvInspector::SetRowKind(row, TtvInspector::rkCheck);
            break;
        default: break;
        }
        m_attrRows << row;
    }
    QStringList areas;
    QList<int> areaIds;
    for (const char *a : SocialAreas) {
        areas << QString::fromUtf8(a);
        // The id is the list size before the append plus one, so 成都 gets 1, 广州 gets 2 and so on.
        areaIds << int(areaIds.size()) + 1;
    }
    TtvInspector::SetPickList(AttrRow(arCity), areas, areaIds);
    tvInspAttr->setProperty("attached", true);

    const char *statCaptions[srCount] = {"最后交易日期", "余额", "社保卡卡号", "参工时间", "工作单位名称",
                                         "初次参保时间", "申报工资", "当前缴费工资", "终止时间", "终止原因",
                                         "异地标志", "个人账户余额（联网信息）", "当前余额"};
    tvInspStat->clear();
    for (int r = 0; r < srCount; ++r) {
        QTreeWidgetItem *row = tvInspStat->AddRow(QString::fromUtf8(statCaptions[r]), QString(), nullptr, true);
        if (r == srLocate)
            TtvInspector::SetRowKind(row, TtvInspector::rkCheck);
        m_statRows << row;
    }
    // This row is never shown by the code here, though FillState still gives it a value.
    StatRow(srBalanceToday)->setHidden(true);

    // The date rows pick their day from the calendar when clicked twice.
    connect(tvInspAttr, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *Row, int Column) {
        // Only the value column of the start and end rows opens the calendar; a double click
        // elsewhere is left alone.
        if (Column == TtvInspector::ColValue && (Row == AttrRow(arBegin) || Row == AttrRow(arEnd)))
            PickAttrDate(Row == AttrRow(arBegin) ? arBegin : arEnd);
    });

    N9 = pmAccountAttr->addSeparator();
    N9->setObjectName(QStringLiteral("N9"));
    miInsurePayPlan = pmAccountAttr->addAction(QStringLiteral("保险缴费计划"));
    miInsurePayPlan->setObjectName(QStringLiteral("miInsurePayPlan"));
    connect(miInsurePayPlan, &QAction::triggered, this, &TInsureRegisterFm::EditPremiumPlan);
    // The base's "create account" entry is found by its caption, so the text must match exactly.
    // Its old handler on this page is removed first, otherwise one click would run both.
    for (QAction *a : pmAccountAttr->actions())
        if (a->text() == QStringLiteral("创建新账户")) {
            disconnect(a, &QAction::triggered, this, nullptr);
            connect(a, &QAction::triggered, this, [] {
                // The wizard is an optional hook. Without it, or when it returns no positive id,
                // nothing is opened; otherwise the new account is shown on a page of this class.
                const auto &wizard = TMainCtrl::Hooks().RunAccountWizard;
                const int id = wizard ? wizard(13, 0) : 0;
                if (id > 0 && MainCtrl)
                    MainCtrl->ShowForm(QStringLiteral("TInsureRegisterFm"), id, false, 0);
            });
        }
}

int TInsureRegisterFm::insureType() const
{
    // An account that is missing or of another class gives 0. Since 0 is also the code of a real
    // insurance kind, callers can't use this result to find out whether there is an account.
    auto *a = dynamic_cast<TInsureAcct *>(Acct());
    return a ? a->InsureType : 0;
}

bool TInsureRegisterFm::HasOnlinePanel()
{
    // The leading :: reaches the global function; without it the name would resolve to this
    // method. Account and Detail are both tested before Detail is used.
    return Acct() && Acct()->Detail && ::HasOnlinePanel(13, Acct()->Detail->GetIsOnline(), insureType());
}

void TInsureRegisterFm::ArrangeDetailPanel()
{
    TDealFm::ArrangeDetailPanel();
    // Comes after the base call, so the base's arrangement can't leave the detail panel visible.
    mpAccountDetail->hide();
}

void TInsureRegisterFm::InitColumns()
{
    TDealFm::InitColumns();
    AmountColumns << QStringLiteral("inc") << QStringLiteral("decr") << QStringLiteral("CAcct") << QStringLiteral("xx");
    CentColumns << QStringLiteral("inc") << QStringLiteral("decr");
    // Sized after the columns are appended so that each amount column has its own changed flag.
    // CAcct and xx hold account ids rather than sums, so CentColumns takes just inc and decr.
    AmountChanged.resize(AmountColumns.size());
}

void TInsureRegisterFm::RefreshGrid()
{
    TDealFm::RefreshGrid();
    // The columns are made on the first refresh only; later ones keep the existing set and just
    // change visibility, list contents and menu states.
    if (DBGrid->RowModel()->columnCount() == 0) {
        SetGridColumns({GridColumn("Transdate", "交易日期", 88), GridColumn("TransType", "活 动", 150),
                        GridColumn("Inc", "缴费金额", 85, true), GridColumn("Decr", "领取金额", 85, true),
                        GridColumn("CAcct", "资金账户", 110), GridColumn("Bala", "余额", 90, true),
                        GridColumn("Description", "说 明", 140), GridColumn("PersonID", "人 员", 80),
                        GridColumn("FIID", "FIID", 40)});
        for (const char *f : {"Description", "PersonID", "FIID"})
            DBGrid->setColumnHidden(DBGrid->ColumnOf(QLatin1String(f)), true);
    }
    const bool social = IsSocialKind(insureType());
    const bool online = social && HasOnlinePanel();
    // For kinds that are not social the panel is left as the base set it.
    if (social)
        PnNet->setVisible(online);
    if (online && PluginList)
        lbBankName->setText(PluginList->NameOfId(SocialPluginId));
    // The balance and description columns take turns: an online social account shows the
    // description, all others the balance. Both are set on every refresh because the page may have
    // switched accounts.
    DBGrid->setColumnHidden(DBGrid->ColumnOf(QStringLiteral("Bala")), online);
    DBGrid->setColumnHidden(DBGrid->ColumnOf(QStringLiteral("Description")), !online);
    TranslList()->OpenInsureTransList(AcctID(), Range.BeginDate, Range.EndDate);
    AfterOpen();
    GoToEnd();
    auto *a = dynamic_cast<TInsureAcct *>(Acct());
    // Value changes can be entered only for an account that counts as an asset; without an account
    // both entries are disabled as well.
    const bool asSave = a && a->AsSave;
    miValueUp->setEnabled(asSave);
    miValueDown->setEnabled(asSave);
}

QVariant TInsureRegisterFm::CalcCell(int Row, const QString &FieldName, int Role)
{
    // Only the displayed text is replaced here. Editing and other roles still reach the base, so
    // they don't get the grouped text or the account name.
    if (Role == Qt::DisplayRole) {
        if (insureRegisterSameField(FieldName, "Inc") || insureRegisterSameField(FieldName, "Decr")) {
            // A zero amount shows as an empty cell, so a payment row has its figure under Inc and
            // nothing under Decr.
            const double value = Rows.Value(Row, FieldName).toDouble();
            return value == 0 ? QString() : moneytext::Grouped(value);
        }
        if (insureRegisterSameField(FieldName, "CAcct")) {
            const int id = Rows.Value(Row, FieldName).toInt();
            return id > 0 && DicTables ? DicTables->GetAcctTable()->GetItemName(id) : QString();
        }
    }
    return TDealFm::CalcCell(Row, FieldName, Role);
}

void TInsureRegisterFm::GetTransTypeText(int Row, QString &Text)
{
    const QString name = Rows.Value(Row, QStringLiteral("TransName")).toString();
    const int xx = Rows.Value(Row, QStringLiteral("XX")).toInt();
    const QString other = xx > 0 && DicTables ? DicTables->GetAcctTable()->GetItemName(xx) : QString();
    // The bar appears only between two texts: with account "A" and name "退保" the result is "A|退保",
    // while with either part missing the other stands alone.
    Text = other.isEmpty() || name.isEmpty() ? other + name : other + QLatin1Char('|') + name;
}

void TInsureRegisterFm::FillCAcctList(const QVariant &CurrentCAcct)
{
    TLsStrings list;
    // The kind set has bits 1 to 4 on. A current account that is null, 0 or negative is passed as
    // -1.
    FillAcctStrings(TKindSet((1u << 1) | (1u << 2) | (1u << 3) | (1u << 4)), 0, &list, 3, QString(),
                    CurrentCAcct.toInt() > 0 ? CurrentCAcct.toInt() : -1);
    // The old entries are cleared first, as the list is rebuilt on each call and would otherwise
    // grow. The id goes along with each name as the item's object.
    SelCAcct->ClearItems();
    for (int i = 0; i < list.Count(); ++i)
        SelCAcct->AddItem(list.Strings(i), list.Objects(i));
}

int TInsureRegisterFm::GetAcctList(QStringList &Names, QList<int> &Ids)
{
    TLsStrings list;
    FillAcctStrings(TKindSet(1u << 13), 0, &list, 3, QString(), AcctID());
    Names = list.Texts();
    Ids = list.Keys();
    // An empty list is reported as -1, not 0. Names and Ids run in parallel: the id at position i
    // belongs to the name at position i.
    return Ids.isEmpty() ? -1 : int(Ids.size());
}

bool TInsureRegisterFm::RowChanged()
{
    return CurrentRowOfTypedKind([](int kind) { return kind >= KindPay && kind <= KindGet; });
}

void TInsureRegisterFm::ApplyCellAction(QAction *Sender)
{
    const int kind = Sender ? Sender->data().toInt() : 0;
    // A missing sender gives kind 0 and ends here, as does choosing the kind the row already has,
    // so that choice doesn't put the row into edit state.
    if (kind < KindPay || kind > KindGet || !Rows.Active() || Rows.CurrentRow() < 0
        || kind == RowTransType(Rows.CurrentRow()))
        return;
    // Only a row being browsed has to be switched to editing; one already being edited or inserted
    // keeps its state.
    if (Rows.State() == TDealRowState::Browse)
        Rows.Edit();
    // Silences the field handler while the sum is moved; without this, each half of the swap would
    // count as a typed change.
    m_adjusting = true;
    const double inc = Rows.FloatValue(QStringLiteral("Inc")), decr = Rows.FloatValue(QStringLiteral("Decr"));
    // The sum follows the kind's column. A payment with Inc 500 turned into 退保 gets Decr 500 and
    // Inc 0; turning it back reverses this. Between 退保 and 保费返还 the sum already stands in Decr and
    // nothing moves.
    if (kind == KindPay && decr > 0) {
        Rows.SetValue(QStringLiteral("Inc"), decr);
        Rows.SetValue(QStringLiteral("Decr"), 0);
    } else if (kind != KindPay && inc > 0) {
        Rows.SetValue(QStringLiteral("Decr"), inc);
        Rows.SetValue(QStringLiteral("Inc"), 0);
    }
    m_adjusting = false;
    // Both columns are marked once the swap is complete, even when there was no sum to move.
    SetColumnChanged(QStringLiteral("inc"));
    SetColumnChanged(QStringLiteral("decr"));
    Rows.SetValue(QStringLiteral("TransType"), kind);
    // The name has to change with the kind, because GetTransTypeText builds the activity cell from
    // TransName and not from the number.
    Rows.SetValue(QStringLiteral("TransName"), kind == KindPay        ? QStringLiteral("缴纳保费")
                                               : kind == KindSurrender ? QStringLiteral("退保")
                                                                       : QStringLiteral("保费返还"));
    DBGrid->viewport()->update();
}

bool TInsureRegisterFm::CheckRow()
{
    // The kind is checked before any amount because it decides which column must be positive. One
    // warning at most is shown, and false comes back with it.
    const int kind = Rows.IntValue(QStringLiteral("TransType"));
    QString warning;
    if (kind <= 0)
        warning = QStringLiteral("请选择交易活动！");
    else if (kind == KindPay && GetRowValue(QStringLiteral("inc")) <= 0)
        warning = QStringLiteral("请输入正确的交费金额！");
    else if ((kind == KindSurrender || kind == KindGet) && GetRowValue(QStringLiteral("decr")) <= 0)
        warning = QStringLiteral("请输入正确的领取金额！");
    if (warning.isEmpty())
        return true;
    AppMessageBox(warning, QString(), MB_OK | MB_ICONWARNING);
    return false;
}

int TInsureRegisterFm::PostRow()
{
    const int kind = Rows.IntValue(QStringLiteral("TransType"));
    std::unique_ptr<TInsurePayFee> t;
    // The kind picks the class, and the three are handled through a TInsurePayFee pointer from
    // here on. Any other kind, such as the value changes 49 and 50, is not saved by this method
    // and returns -1.
    switch (kind) {
    case KindPay: t = std::make_unique<TInsurePayFee>(); break;
    case KindSurrender: t = std::make_unique<TInsureOver>(); break;
    case KindGet: t = std::make_unique<TInsureGetFee>(); break;
    default: return -1;
    }
    // Must come before the assignments below, since it would wipe them.
    t->Clear();
    // An inserted row is saved with ID 0, an edited one with its own id; the id held by the object
    // after the save is the method's result.
    const int id = Rows.State() == TDealRowState::Insert ? 0 : CurrentRowId();
    t->ID = id;
    t->SetTransDate(Rows.FloatValue(QStringLiteral("Transdate")));
    t->PersonID = Rows.IntValue(QStringLiteral("PersonID"));
    t->Description = Rows.Value(QStringLiteral("Description")).toString();
    t->InsureAcct = AcctID();
    // The amount is taken as a positive figure from the column of the kind; the direction lies in
    // the transaction's class.
    const double amount = kind == KindPay ? GetRowValue(QStringLiteral("inc")) : GetRowValue(QStringLiteral("decr"));
    t->SetAmount(Currency::fromDouble(amount));
    t->CashAcct = int(GetRowValue(QStringLiteral("CAcct")));
    // Seen from the money account: paying 500 gives -500, receiving 500 gives +500.
    PostAmount = kind == KindPay ? -amount : amount;
    if (!t->Save())
        return -1;
    return t->ID;
}

void TInsureRegisterFm::AddRow() { NewTransOfKind(KindPay, 0); }

void TInsureRegisterFm::UpdateTotals()
{
    // The base runs first because the sums it may put into the footer edits are replaced below.
    TDealFm::UpdateTotals();
    // Read afresh: the rows of the grid keep the movements they had before their last post.
    double paid = 0, taken = 0;
    TLsQuery fresh;
    fresh.SetConnection(CurrentConnection);
    if (AcctID() > 0 && fresh.OpenSQL(InsureTransListSQL(AcctID(), Range.BeginDate, Range.EndDate), jet::FetchMode::ForwardOnly)) {
        for (; !fresh.Eof(); fresh.Next()) {
            // The sign sorts the movements: 500, 300 and -200 give paid 800 and taken -200, and
            // the footer shows 800 and 200 through std::abs. If the query can't be opened, both
            // stay 0.
            const double v = fresh.FieldByName("Iterbala")->AsFloat();
            (v > 0 ? paid : taken) += v;
        }
        fresh.Close();
    }
    LbAcctType->setText(QStringLiteral("账户类型：(") + GetCurrencyName(Acct() ? Acct()->CurrType : 1) + QStringLiteral(")")
                        + QStringLiteral("保险"));
    editsum->setText(moneytext::Grouped(std::abs(paid)));
    editBaba->setText(moneytext::Grouped(std::abs(taken)));
    // Hidden first for every account, so the balance of an online account doesn't remain on screen
    // after a switch to another one.
    lbOnlineBalance->hide();
    edtOnlineBalance->hide();
    if (!IsSocialKind(insureType()) || !Lbsum)
        return;
    auto *a = dynamic_cast<TInsureAcct *>(Acct());
    if (a && HasOnlinePanel()) {
        // A balance of 0 is taken as "no information" and shown as words, here as in FillState.
        const double online = a->GetOnlineBalance().toDouble();
        edtOnlineBalance->setText(online == 0 ? QStringLiteral("联网无此信息") : moneytext::Grouped(online));
        edtOnlineBalance->show();
        lbOnlineBalance->show();
        Lbsum->setText(QStringLiteral("划入个人账户金额"));
    } else {
        Lbsum->setText(QStringLiteral("本期缴费总额"));
    }
}

// --- overview -------------------------------------------------------------------------------------

void TInsureRegisterFm::RefreshOverview()
{
    TDealFm::RefreshOverview();
    // Filling the rows is no edit of them.
    tvInspAttr->setProperty("attached", false);
    TLsStrings institutions, family, persons, kinds;
    FillPersonStrings(PersonKindInstitution, &institutions);
    FillPersonStrings(PersonKindFamily, &family);
    FillPersonStrings(PersonKindFamily | PersonKindContact, &persons);
    TDicList::FillInsureTypes(&kinds, 0);
    // The pick lists must be filled before FillAttr, which selects entries in them by their ids.
    // They are rebuilt on every refresh, so new persons and kinds appear.
    TtvInspector::SetPickList(AttrRow(arInstitution), institutions.Texts(), institutions.Keys());
    TtvInspector::SetPickList(AttrRow(arOwner), family.Texts(), family.Keys());
    for (int r : {arHolder, arInsured, arBeneficiary})
        TtvInspector::SetPickList(AttrRow(r), persons.Texts(), persons.Keys());
    TtvInspector::SetPickList(AttrRow(arKind), kinds.Texts(), kinds.Keys());
    tvInspAttr->setUpdatesEnabled(false);
    tvInspStat->setUpdatesEnabled(false);
    FillAttr();
    FillState();
    tvInspAttr->setUpdatesEnabled(true);
    tvInspStat->setUpdatesEnabled(true);
    // Set only after both fills, so that changes from here on count as edits again.
    tvInspAttr->setProperty("attached", true);
    // Sizing waits until FillAttr and FillState have decided which rows are hidden.
    SizeAttrPanel();
    SizeStatPanel();
    ArrangeDetailPanel();
}

void TInsureRegisterFm::FillAttr()
{
    auto *a = dynamic_cast<TInsureAcct *>(Acct());
    if (!a)
        return;
    auto set = [this](int Row, const QString &Text) { AttrRow(Row)->setText(TtvInspector::ColValue, Text); };
    set(arName, a->Name);
    set(arDesc, a->Description);
    set(arCurr, GetCurrencyName(a->CurrType));
    // Two different fields share the name Owner: the qualified one is the account's owner, while
    // the plain a->Owner further down is the policy holder. Dropping the qualifier would mix the
    // two; SaveAttr makes the same distinction.
    TtvInspector::SelectPickObject(AttrRow(arOwner), a->TStdAcct::Owner);
    TtvInspector::SelectPickObject(AttrRow(arInstitution), a->Institution);
    TtvInspector::SelectPickObject(AttrRow(arKind), a->InsureType);
    TtvInspector::SelectPickObject(AttrRow(arHolder), a->Owner);
    TtvInspector::SelectPickObject(AttrRow(arInsured), a->Insurer);
    TtvInspector::SelectPickObject(AttrRow(arBeneficiary), a->Beneficiary);
    set(arAmount, moneytext::Grouped(a->Amount));
    set(arBegin, dayText(a->BeginDate));
    set(arEnd, dayText(a->EndDate));
    set(arYears, QString::number(a->Years));
    set(arFinished, a->GetFinished() ? QStringLiteral("True") : QStringLiteral("False"));
    set(arForLife, flagText(a->IsForLife));
    set(arAsSave, flagText(a->AsSave));

    const int type = a->InsureType;
    // A policy is a kind that is neither social insurance nor a fund. Only then do the amount,
    // dates, years, finished row and premium plan entry appear.
    const bool policy = !IsSocialOrFundKind(type);
    for (int r : {arBegin, arEnd, arYears, arFinished, arAmount})
        AttrRow(r)->setHidden(!policy);
    // The lifelong row stays visible for every kind, but its editable flag is set for a policy and
    // cleared otherwise, leaving the other flags as they are.
    Qt::ItemFlags flags = AttrRow(arForLife)->flags();
    AttrRow(arForLife)->setFlags(policy ? flags | Qt::ItemIsEditable : flags & ~Qt::ItemIsEditable);
    N9->setVisible(policy);
    miInsurePayPlan->setVisible(policy);

    const bool social = IsSocialKind(type);
    // The online switch needs a social kind and an area that offers online data; elsewhere its row
    // is hidden and its text is FALSE.
    const bool onlineArea = social && IsOnlineInsureArea(a->City);
    AttrRow(arAsSave)->setHidden(false);
    AttrRow(arOnline)->setHidden(!onlineArea);
    AttrRow(arPersonID)->setHidden(!social);
    AttrRow(arCity)->setHidden(!social);
    set(arPersonID, social ? a->PersonID : QString());
    set(arCity, social ? a->City : QString());
    set(arOnline, flagText(onlineArea && a->Detail && a->Detail->GetIsOnline()));
}

void TInsureRegisterFm::FillState()
{
    auto *a = dynamic_cast<TInsureAcct *>(Acct());
    if (!a)
        return;
    auto set = [this](int Row, const QString &Text) { StatRow(Row)->setText(TtvInspector::ColValue, Text); };
    set(srBalanceToday, moneytext::Grouped(AcctObjBalance ? AcctObjBalance->GetAcctBalance(AcctID(), false) : 0));
    set(srBalance, moneytext::Grouped(AcctObjBalance ? AcctObjBalance->GetAcctBalance(AcctID(), true) : a->GetBalance()));
    set(srLastDate, DateToChineseText(a->GetLastTransDate()));
    const bool social = IsSocialKind(a->InsureType);
    // The loop relies on the social rows lying together from srCardNo to srOnlineBalance. The last
    // one stays hidden even for social accounts; the footer shows that balance.
    for (int r = srCardNo; r <= srOnlineBalance; ++r)
        StatRow(r)->setHidden(!social || r == srOnlineBalance);
    const bool online = social && a->Detail && a->Detail->GetIsOnline();
    mpAccountStat->SetTitle(online ? QStringLiteral("联网账户状态") : QStringLiteral("账户状态"));
    if (!social)
        return;
    set(srCardNo, a->InsuranceCardNo);
    set(srJobDate, DateToChineseText(a->JobDate));
    set(srFirstDate, DateToChineseText(a->FirstInsuranceDate));
    set(srOverDate, DateToChineseText(a->OverDate));
    set(srEmployment, a->Employment);
    set(srDeclareSalary, moneytext::Trimmed(a->DeclareSalary));
    set(srPaySalary, moneytext::Trimmed(a->PaySalary));
    set(srOverCause, a->OverCausation);
    set(srLocate, flagText(a->LocateFlag == 0));
    const double balance = a->GetOnlineBalance().toDouble();
    set(srOnlineBalance, balance == 0 ? QStringLiteral("联网无此信息") : moneytext::Grouped(balance));
}

bool TInsureRegisterFm::CheckAttr(QTreeWidgetItem *Row)
{
    // The edited row is not looked at: each check covers the whole set of attributes, because
    // SaveAttr also writes all of them.
    Q_UNUSED(Row);
    const QString name = AttrRow(arName)->text(TtvInspector::ColValue).trimmed();
    QString warning;
    if (name.isEmpty())
        warning = QStringLiteral("账户名称不能为空！");
    else if (Acct() && Acct()->NameExists(name))
        warning = QStringLiteral("账户名称已经存在！");
    else {
        // The order of the days is tested only when both can be read. An empty or unreadable day
        // is 0 here; the loop below refuses the unreadable ones.
        const TDateTime begin = parseDay(AttrRow(arBegin)->text(TtvInspector::ColValue));
        const TDateTime end = parseDay(AttrRow(arEnd)->text(TtvInspector::ColValue));
        if (begin > 0 && end > 0 && end < begin)
            warning = QStringLiteral("生效日期不能大于终止日期！");
    }
    // The sum insured and the two days: a text that is no amount or no day is refused by name
    // instead of being stored as 0.
    const auto typed = [this](int R) { return AttrRow(R)->text(TtvInspector::ColValue).trimmed(); };
    // An empty amount is allowed and later stored as 0. A warning already found is kept, so the
    // first problem is the one reported.
    if (warning.isEmpty() && !typed(arAmount).isEmpty()) {
        Currency amount;
        warning = entrycheck::CheckAmount(typed(arAmount), QStringLiteral("投保金额"), entrycheck::TSign::NotNegative, amount);
    }
    for (const auto &[row, caption] : {std::pair{int(arBegin), "生效日期"}, std::pair{int(arEnd), "终止日期"}}) {
        TDateTime day = 0;
        if (warning.isEmpty() && !typed(row).isEmpty() && parseDay(typed(row)) <= 0) {
            // parseDay decides, because SaveAttr stores with it. CheckDate supplies the wording,
            // and if it accepts a form that parseDay can't read, the general format message is
            // used instead.
            warning = entrycheck::CheckDate(typed(row), QString::fromUtf8(caption), day);
            if (warning.isEmpty())
                warning = QStringLiteral("请输入正确的日期格式");
        }
    }
    if (warning.isEmpty())
        return true;
    AppMessageBox(warning, QString(), MB_OK | MB_ICONWARNING);
    return false;
}

bool TInsureRegisterFm::SaveAttr(QTreeWidgetItem *Row)
{
    auto *a = dynamic_cast<TInsureAcct *>(Acct());
    if (!a)
        return false;
    // Every attribute is copied from the rows to the object, not just the edited one, so the rows
    // must hold a complete fill from FillAttr.
    auto text = [this](int R) { return AttrRow(R)->text(TtvInspector::ColValue); };
    a->Name = text(arName).trimmed();
    a->Description = text(arDesc).trimmed();
    a->TStdAcct::Owner = TtvInspector::PickObject(AttrRow(arOwner));
    a->Institution = TtvInspector::PickObject(AttrRow(arInstitution));
    const int kindRow = TtvInspector::PickObject(AttrRow(arKind));
    // A kind no longer listed keeps the stored one ("终身寿险" is code 0 itself).
    if (!text(arKind).isEmpty())
        a->InsureType = kindRow;
    a->Owner = TtvInspector::PickObject(AttrRow(arHolder));
    a->Insurer = TtvInspector::PickObject(AttrRow(arInsured));
    a->Beneficiary = TtvInspector::PickObject(AttrRow(arBeneficiary));
    a->Amount = insureRegisterTypedNumber(text(arAmount));
    a->Years = text(arYears).trimmed().toInt();
    a->BeginDate = parseDay(text(arBegin));
    a->EndDate = parseDay(text(arEnd));
    a->IsForLife = isTrueText(text(arForLife));
    a->AsSave = isTrueText(text(arAsSave));
    // Tests the kind just assigned, so a change to a social kind takes effect in the same save.
    // For other kinds the blanked person code and area rows don't overwrite the stored values.
    if (IsSocialKind(a->InsureType)) {
        a->PersonID = text(arPersonID).trimmed();
        a->City = text(arCity).trimmed();
        // The row is forced to FALSE before it is read below, so moving to an area without online
        // data also switches the account's online flag off.
        if (!IsOnlineInsureArea(a->City))
            AttrRow(arOnline)->setText(TtvInspector::ColValue, QStringLiteral("FALSE"));
        if (a->Detail)
            a->Detail->SetIsOnline(isTrueText(text(arOnline)));
    }
    // The finished flag is written with the account in one unit: a refused save leaves both.
    bool stored = false;
    {
        // The chain stops at the first step that fails, and then Commit is never reached. The
        // inner block ends the unit before the reload below reads the account again.
        TSaveUnit unit(a->Query);
        stored = unit.Started() && a->SetFinished(isTrueText(text(arFinished))) && a->Save() && unit.Commit();
    }
    if (!stored) {
        a->Load(AcctID()); // the object as the book still has it
        a->GetFinished();
        return false;
    }
    // The plan follows the policy's start and years; without a plan nothing is made.
    if (Row == AttrRow(arYears) || Row == AttrRow(arBegin))
        a->SavePremiumPlan(0, 0, true, 0, 0);
    return true;
}

void TInsureRegisterFm::PickAttrDate(int Row)
{
    QTreeWidgetItem *item = AttrRow(Row);
    // The calendar starts at the row's day, or at today when the row is empty or unreadable.
    TDateTime day = parseDay(item->text(TtvInspector::ColValue));
    if (day <= 0)
        day = TodaySource()();
    // The item's rectangle is relative to the tree's viewport and is mapped to the screen to place
    // the calendar at the row. Any result but 1 leaves the row unchanged.
    const QRect rect = tvInspAttr->visualItemRect(item);
    if (PickDateForRect(QRect(tvInspAttr->viewport()->mapToGlobal(rect.topLeft()), rect.size()), day) != 1)
        return;
    tvInspAttr->setCurrentItem(item);
    item->setText(TtvInspector::ColValue, dayText(day)); // handled as an edit of the row
}

void TInsureRegisterFm::EditPremiumPlan()
{
    // A missing account or one of another class becomes null, which EditPlan answers with false.
    // The result is not used, as nothing on this page is refreshed after it.
    TInsureAcctPlanDlg::EditPlan(dynamic_cast<TInsureAcct *>(Acct()));
}

void TInsureRegisterFm::RzOnLineClick()
{
    auto *a = dynamic_cast<TInsureAcct *>(Acct());
    if (!a)
        return;
    // The conditions are checked in turn (area, plug-in, person code), and the first one missing
    // is reported and ends the call before anything is sent.
    if (a->City.trimmed().isEmpty()) {
        AppMessageBox(QStringLiteral("请在账户属性中为该账户选择一个社保地区!"), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    // The plug-in list itself may be missing; then the plain message is shown, since NoPluginText
    // needs the list.
    if (!PluginList || PluginList->IndexOfId(SocialPluginId) < 0) {
        const QString missing = QStringLiteral("无法找到您选择的联网机构插件，请进行插件更新！");
        AppMessageBox(PluginList ? PluginList->NoPluginText(missing) : missing, QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    if (a->PersonID.trimmed().isEmpty()) {
        AppMessageBox(QStringLiteral("请在账户状态中输入社保编码！"), QString(), MB_OK | MB_ICONWARNING);
        return;
    }
    // Only the person code, the account number and the name go to the plug-in.
    if (PluginList->RunPlugin(SocialPluginId, a->PersonID.trimmed(), a->Detail ? a->Detail->AcctNo : QString(), a->Name,
                              TPluginList::OptUpdateAccount))
        RefreshData();
}

void RegisterInsureRegisterPage()
{
    // The name must equal the one passed to ShowForm after the account wizard. The factory returns
    // a new page without a parent, so whoever calls it takes over its ownership.
    pagetable::RegisterPageClass(QStringLiteral("TInsureRegisterFm"), [] { return new TInsureRegisterFm; });
}

} // namespace registers
