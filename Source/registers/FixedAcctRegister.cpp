/*
 * Shows one fixed deposit as a read-only list of movements beside an overview of its terms and
 * state. The constructor builds the toolbar buttons and the overview rows once; each refresh then
 * writes the current account's values into those same rows, showing or hiding them by deposit
 * type. An edited attribute row is judged by CheckAttr, while SaveAttr copies the rows back into
 * the account object, recomputes the maturity amount and saves. The "attached" property of the two
 * inspectors is switched off during filling, so that values set by code are not taken for user
 * edits.
 */
#include "FixedAcctRegister.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"
#include "EntryCheck.h"

#include "MainCtrl.h"
#include "PageTable.h"
#include "MoneyPanel.h"
#include "tvInspector.h"

#include "AcctDetail.h"
#include "AcctObjBalance.h"
#include "DepositAcct.h"
#include "FillDropDown.h"
#include "StdAcct.h"
#include "TransType.h"
#include "TranslList.h"
#include "tvUtils.h"
#include "MoneyText.h"

#include <QBoxLayout>
#include <cmath>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace registers {

namespace {

QString boolText(bool Value) { return Value ? QStringLiteral("True") : QStringLiteral("False"); }
// The counterpart of boolText for check rows. Case and outer blanks do not matter; every other
// text, an empty one included, reads as false.
bool isTrue(const QString &Text) { return Text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }

// A date of 0 means "none" and shows as an empty text, the same convention typedDate follows in
// the other direction.
QString dateText(TDateTime Date) { return Date > 0 ? jetdate::toDate(Date).toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

// A date typed as "yyyy-MM-dd" (or with slashes); 0 when it is none.
TDateTime typedDate(const QString &Text)
{
    QString t = Text.trimmed();
    // Slashes become dashes before parsing, so "2024/3/5" is read as "2024-3-5" and one format
    // serves both spellings.
    t.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    return d.isValid() ? jetdate::fromDate(d) : 0;
}

// A number typed into a row ("1,234.50"); Ok false when it is none.
double fixedAcctRegisterTypedNumber(const QString &Text, bool &Ok)
{
    QString t = Text.trimmed();
    // Commas are dropped wherever they stand, so "1,234.50" is read as 1234.50. The size limit
    // below holds for both signs; a negative number still counts as a number here, and the callers
    // test the sign themselves.
    t.remove(QLatin1Char(','));
    double value = 0;
    Ok = entrycheck::ReadNumber(t, value) && std::fabs(value) <= entrycheck::MaxAmount().toDouble();
    return Ok ? value : 0;
}

// Whether a term of that many months, counted from Begin, still ends within the calendar (its last
// day moved back by the term, the day kept within the month, must not fall before Begin).
bool termFits(qint64 Months, TDateTime Begin)
{
    // The bound comes first because the count is narrowed to int below. A huge 64-bit value would
    // otherwise be cut to some other number and might seem to fit.
    if (Months > 9999 * 12)
        return false;
    // Works back from the last calendar day instead of forward from Begin, which could leave the
    // calendar. With 12 months the latest start is 9998-12-31; with 1 month it is 9999-11-30.
    const QDate last = QDate(9999, 12, 31).addMonths(-int(Months));
    return last.isValid() && last >= jetdate::toDate(Begin);
}

void refuse(const QString &Text) { AppMessageBox(Text, QString(), MB_OK | MB_ICONWARNING); }

} // namespace

TFixedAcctRegisterFm::TFixedAcctRegisterFm(QWidget *parent) : TDealFm(parent)
{
    setObjectName(QStringLiteral("FixedAcctRegisterFm"));
    setWindowTitle(QStringLiteral("定期账户明细"));

    // New rows come only through the deposit dialogs.
    sbAppend->setProperty("tag", 0);
    SbCancel->setProperty("tag", 0);
    sbAppend->hide();
    SbCancel->hide();
    auto *box = qobject_cast<QBoxLayout *>(sbAppend->parentWidget()->layout());
    // The new buttons go directly after sbAppend. The lambda holds this position by reference and
    // advances it with each button, so the order of the calls is the order on screen. Without a
    // box layout the buttons are still made, just not placed in one.
    int at = box ? box->indexOf(sbAppend) + 1 : 0;
    auto tool = [this, box, &at](const char *Name, const QString &Caption) {
        auto *b = new QToolButton(sbAppend->parentWidget());
        b->setObjectName(QLatin1String(Name));
        b->setText(Caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        b->setProperty("tag", 11);
        if (box)
            box->insertWidget(at++, b);
        return b;
    };
    sbSave = tool("sbSave", QStringLiteral("存款"));
    sbGet = tool("sbGet", QStringLiteral("取款"));
    sbContinue = tool("sbContinue", QStringLiteral("到期/续存"));
    connect(sbSave, &QToolButton::clicked, this, [this] { NewTransOfKind(TTT_LZCashDeposit, 0); });
    connect(sbGet, &QToolButton::clicked, this, [this] { NewTransOfKind(TTT_Cashwithdraw, 0); });
    connect(sbContinue, &QToolButton::clicked, this, [this] { NewTransOfKind(TTT_FixedDepositMature, 0); });
    if (miAdd) {
        // Drops whatever the base class connected from this action to the page; otherwise one
        // click would run the inherited handler as well as the deposit entry.
        miAdd->disconnect(this);
        connect(miAdd, &QAction::triggered, this, [this] { NewTransOfKind(TTT_LZCashDeposit, 0); });
    }

    // The inherited footer captions are found by their exact text and reworded as money put in and
    // taken out. A label with a different text stays as it is.
    for (QLabel *l : RzFooter->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (l->text() == QStringLiteral("收入合计"))
            l->setText(QStringLiteral("存入合计"));
        else if (l->text() == QStringLiteral("支出合计"))
            l->setText(QStringLiteral("取出合计"));
    }
    // Must run once per page: it appends to m_attrRows and m_statRows without emptying them, and a
    // second call would leave pointers to rows the inspector has already cleared.
    buildOverviewRows();
}

// Null when no account is open or the open one is of another class, so each caller tests the
// result before using it.
TFixedDepositAcct *TFixedAcctRegisterFm::deposit() const { return dynamic_cast<TFixedDepositAcct *>(Acct()); }

QString TFixedAcctRegisterFm::DepositTypeName(int Type)
{
    // The position in this list is the deposit type used throughout the page: 1 and 5 are paid in
    // monthly, 4 is drawn monthly, 2 has no fixed term. The range test below must grow with the
    // list.
    static const char *const names[] = {"整存整取", "零存整取", "定活两便", "存本取息", "整存零取", "教育储蓄"};
    return Type >= 0 && Type <= 5 ? QString::fromUtf8(names[Type]) : QString();
}

void TFixedAcctRegisterFm::buildOverviewRows()
{
    // The captions stand in the order of TAttrRow, as the loop uses the enum value as index. A new
    // row needs its enum member and its caption at the same position, or the later rows show the
    // wrong names.
    const char *captions[arCount] = {"账户名称", "账户说明", "账户所有人", "初始存入金额", "到期金额", "起存日期",
                                     "到期日期", "是否扣税", "年利率(%)", "通知期限(天)", "银行账号", "卡号",
                                     "客户号", "联系方式", "银行", "联系电话", "定期类型", "账户币种",
                                     "资金账户", "是否到期", "存期(月)", "密码", "备注", "是否到期提醒",
                                     "到期自动续存", "月存提醒起始日"};
    tvInspAttr->setProperty("attached", false);
    tvInspAttr->clear();
    for (int r = 0; r < arCount; ++r) {
        // These rows display values that SaveAttr does not read back: the sums, the end date, the
        // type, the currency and the linked account.
        const bool readOnly = r == arInitSum || r == arEndAmount || r == arEndDate || r == arType || r == arCurr || r == arCAcct;
        QTreeWidgetItem *row = tvInspAttr->AddRow(QString::fromUtf8(captions[r]), QString(), nullptr, readOnly);
        if (r == arOwner || r == arBank)
            TtvInspector::SetRowKind(row, TtvInspector::rkPick);
        else if (r == arTaxDeduct || r == arFinished || r == arRemind || r == arAutoRenew)
            TtvInspector::SetRowKind(row, TtvInspector::rkCheck);
        else if (r == arPassword)
            TtvInspector::SetRowKind(row, TtvInspector::rkMask);
        m_attrRows << row;
    }
    // Hidden rather than left out, so that the enum values still match the positions in
    // m_attrRows.
    for (int r : {arInformDate, arCAcct, arFinished})
        m_attrRows.at(r)->setHidden(true);
    tvInspAttr->setProperty("attached", true);

    // The state rows follow TStatRow in the same way, with the hidden balance row keeping its
    // place between the two visible ones.
    tvInspStat->setProperty("attached", false);
    tvInspStat->clear();
    m_statRows << tvInspStat->AddRow(QStringLiteral("是否到期"))
               << tvInspStat->AddRow(QStringLiteral("当前余额"), QString(), nullptr, true)
               << tvInspStat->AddRow(QStringLiteral("余额"), QString(), nullptr, true);
    TtvInspector::SetRowKind(m_statRows.at(srFinished), TtvInspector::rkCheck);
    m_statRows.at(srBalanceToday)->setHidden(true);
    tvInspStat->setProperty("attached", true);
    // "是否到期" takes a choice, written to the book at once.
    tvInspStat->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                | QAbstractItemView::EditKeyPressed);
    // Filling the rows fires itemChanged too. The test of "attached" lets just the changes made
    // outside a refresh reach statEdited, and the column test passes over changes of the caption.
    connect(tvInspStat, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Row, int Column) {
        if (Column == TtvInspector::ColValue && tvInspStat->property("attached").toBool())
            statEdited(Row);
    });

    mpAccountDetail->hide();
    if (pmAccountStat) {
        N1 = pmAccountStat->addAction(QStringLiteral("查看定期存单"));
        N1->setObjectName(QStringLiteral("N1"));
        connect(N1, &QAction::triggered, this, [] {
            if (MainCtrl)
                MainCtrl->ShowForm(QStringLiteral("TSavingAccountListFm"), 0, false, 0);
        });
        pmAccountStat->addSeparator();
        NMature = pmAccountStat->addAction(QStringLiteral("到期"));
        NMature->setObjectName(QStringLiteral("NMature"));
        connect(NMature, &QAction::triggered, this, [this] { NewTransOfKind(TTT_FixedDepositMature, 0); });
    }
    // "创建新账户" makes another fixed deposit.
    for (QAction *a : pmAccountAttr->actions())
        if (a->text() == QStringLiteral("创建新账户")) {
            disconnect(a, &QAction::triggered, this, nullptr);
            connect(a, &QAction::triggered, this, [] {
                if (MainCtrl)
                    MainCtrl->NewAccount(5, 1, true);
            });
        }
}

void TFixedAcctRegisterFm::ArrangeDetailPanel()
{
    // The base arrangement may show the detail panel again, hence the second hiding after it.
    TDealFm::ArrangeDetailPanel();
    mpAccountDetail->hide();
}

int TFixedAcctRegisterFm::GetAcctList(QStringList &Names, QList<int> &Ids)
{
    TLsStrings list;
    // The kind set is a bit mask: 1 shifted left by 5 gives 32, the set holding kind 5 alone. The
    // names and the ids come from the same list, so equal positions belong together.
    FillAcctStrings(TKindSet(1u << 5), 0, &list, 3, QString(), AcctID());
    Names = list.Texts();
    Ids = list.Keys();
    // An empty list is reported as -1, not 0; otherwise the result is the number of accounts
    // found.
    return Ids.isEmpty() ? -1 : int(Ids.size());
}

void TFixedAcctRegisterFm::AcctMenuClick(QAction *Item)
{
    // The account id travels in the menu item's data. The class name must be the one given to
    // RegisterPageClass at the end of this source.
    if (MainCtrl && Item)
        MainCtrl->ShowForm(QStringLiteral("TFixedAcctRegisterFm"), Item->data().toInt(), false, 0);
}

void TFixedAcctRegisterFm::RefreshGrid()
{
    TDealFm::RefreshGrid();
    // The columns are set up on the first refresh, while the model has none. Later refreshes skip
    // this block, so the three columns hidden here are not hidden anew each time.
    if (DBGrid->RowModel()->columnCount() == 0) {
        SetGridColumns({GridColumn("TransDate", "交易日期", 88), GridColumn("TransType", "活 动", 130),
                        GridColumn("Inc", "存 入", 90, true), GridColumn("Decr", "取 出", 90, true),
                        GridColumn("Interest", "利 息", 80, true), GridColumn("PersonId", "人 员", 70),
                        GridColumn("Bala", "余 额", 90, true), GridColumn("Description", "说 明", 130),
                        GridColumn("FIID", "FIID", 20)});
        for (const char *hidden : {"PersonId", "Description", "FIID"})
            DBGrid->setColumnHidden(DBGrid->ColumnOf(QLatin1String(hidden)), true);
    }
    // The grid never takes typing, whatever the grid-editing setting.
    DBGrid->SetIsEditGrid(false);
    // The second lock on typing: besides the grid's own switch, the model answers no for every
    // cell. Both are set after the base refresh, which could otherwise have the last word.
    DBGrid->RowModel()->CellEditable = [](int, int) { return false; };
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The list is opened for the current account and date range first; the steps after it work on
    // the loaded rows, so the jump to the end and the button states must follow.
    TranslList()->OpenFixedDepositTransList(AcctID(), Range.BeginDate, Range.EndDate);
    AfterOpen();
    GoToEnd();
    UpdateRowButtons();
}

void TFixedAcctRegisterFm::AddRow() { NewTransOfKind(TTT_LZCashDeposit, 0); }

void TFixedAcctRegisterFm::UpdateTotals()
{
    // The base fills the footer first and the figures below replace its own. While the balance is
    // not loaded, the base's texts remain.
    TDealFm::UpdateTotals();
    if (BalanceLoaded) {
        const double in = IterBalance.InSum().toDouble(), out = IterBalance.OutSum().toDouble();
        EditInc->setText(moneytext::Grouped(in));
        EditEXp->setText(moneytext::Grouped(out));
        // The difference of the two sums in this view, while editBaba takes EndBalance as
        // IterBalance holds it. With 1,000 in and 200 out this field shows 800, whatever the end
        // balance is.
        editsum->setText(moneytext::Grouped(in - out));
        editBaba->setText(moneytext::Grouped(IterBalance.EndBalance.toDouble()));
    }
    // The caption is composed while the label is still empty, and a text already there is left
    // alone.
    if (LbAcctType->text().isEmpty() && Acct())
        LbAcctType->setText(QStringLiteral("账户类型：(") + GetCurrencyName(Acct()->CurrType) + QStringLiteral(")定期"));
}

// --- overview -------------------------------------------------------------------------------------

void TFixedAcctRegisterFm::RefreshOverview()
{
    TDealFm::RefreshOverview();
    // Both inspectors are detached before any value is set. Were the state list still attached,
    // filling "是否到期" would call statEdited and write the flag to the book on every refresh.
    tvInspAttr->setProperty("attached", false);
    tvInspStat->setProperty("attached", false);
    tvInspAttr->setUpdatesEnabled(false);
    tvInspStat->setUpdatesEnabled(false);
    FillAttributes();
    FillStatus();
    tvInspAttr->setUpdatesEnabled(true);
    tvInspStat->setUpdatesEnabled(true);
    tvInspAttr->setProperty("attached", true);
    tvInspStat->setProperty("attached", true);
    // Sized last, since the fill decides which rows are visible.
    SizeAttrPanel();
    SizeStatPanel();
}

void TFixedAcctRegisterFm::FillAttributes()
{
    TFixedDepositAcct *a = deposit();
    if (!a)
        return;
    auto set = [this](int Row, const QString &Text) { AttrRow(Row)->setText(TtvInspector::ColValue, Text); };
    auto show = [this](int Row, bool Visible) { AttrRow(Row)->setHidden(!Visible); };
    set(arName, a->Name);
    set(arDesc, a->Description);
    TLsStrings family, banks;
    FillPersonStrings(1, &family);
    // The pick list starts with "无" under id 0, so that "no owner" can be chosen and is saved as
    // 0. The banks below get no such entry.
    QStringList owners{QStringLiteral("无")};
    QList<int> ownerIds{0};
    owners << family.Texts();
    ownerIds << family.Keys();
    TtvInspector::SetPickList(AttrRow(arOwner), owners, ownerIds);
    TtvInspector::SelectPickObject(AttrRow(arOwner), a->Owner);
    // When the pick yields id 0, the cell shows "无" instead of a blank.
    if (TtvInspector::PickObject(AttrRow(arOwner)) == 0)
        set(arOwner, QStringLiteral("无"));
    FillPersonStrings(4, &banks);
    TtvInspector::SetPickList(AttrRow(arBank), banks.Texts(), banks.Keys());
    if (TAcctDetail *d = a->Detail.get()) {
        TtvInspector::SelectPickObject(AttrRow(arBank), d->InstitutionID);
        set(arAcctNo, d->AcctNo);
        set(arCardNo, d->CardNo);
        set(arClientNo, d->ClientNo);
        set(arContact, d->Contact);
        set(arTele, d->Tele);
        set(arNote, d->Note);
        // An account without a details row has its password in the secret store all the same.
        if (d->Password.isEmpty())
            d->RecallPassword(AcctID());
        // The password itself never shows: the row tells only whether one is kept.
        TtvInspector::SetMaskKept(AttrRow(arPassword), !d->Password.isEmpty());
    }
    set(arType, DepositTypeName(a->type));
    set(arCAcct, TStdAcct::GetAcctName(a->CAcct));
    set(arCurr, GetCurrencyName(a->CurrType));
    set(arBeginDate, dateText(a->BeginDate));

    // Every row that depends on the type is hidden first and shown again where the type has it.
    // Types 0 and 3 therefore get the term rows but no monthly start date, and type 2 gets none of
    // the five.
    for (int r : {arEndDate, arEndAmount, arRate, arTerm, arPlanDate})
        show(r, false);
    const int type = a->type;
    // The row outlives the refresh and may still carry the monthly caption set below, so the plain
    // caption is restored each time before the type is looked at.
    AttrRow(arInitSum)->setText(TtvInspector::ColCaption, QStringLiteral("存款金额"));
    set(arInitSum, moneytext::Plain(a->InitSum));
    set(arTaxDeduct, boolText(a->TaxDeduct));
    show(arTaxDeduct, true);
    if (type == 2) {
        // Fixed or demand: no term, rate or maturity; no reminder.
        set(arRemind, boolText(false));
        set(arAutoRenew, boolText(false));
        show(arRemind, false);
        show(arAutoRenew, false);
    } else {
        set(arEndDate, dateText(a->EndDate));
        set(arEndAmount, moneytext::Plain(a->EndAmount));
        set(arInformDate, QString::number(a->InformDate));
        set(arRate, QString::number(a->GetRate()));
        set(arTerm, QString::number(a->Term));
        set(arRemind, boolText(a->GetRemindFlag()));
        set(arAutoRenew, boolText(a->GetAutoRenew()));
        for (int r : {arEndDate, arEndAmount, arRate, arTerm, arRemind, arAutoRenew})
            show(r, true);
        // The types with monthly payments: for them InitSum is the sum of one month. Type 4 takes
        // money out monthly, so its captions speak of drawing; 1 and 5 speak of depositing.
        if (type == 1 || type == 4 || type == 5) {
            const bool out = type == 4;
            AttrRow(arInitSum)->setText(TtvInspector::ColCaption, out ? QStringLiteral("月取金额") : QStringLiteral("月存金额"));
            AttrRow(arPlanDate)->setText(TtvInspector::ColCaption,
                                         out ? QStringLiteral("月取提醒起始日") : QStringLiteral("月存提醒起始日"));
            set(arPlanDate, dateText(a->PlanDate));
            show(arPlanDate, true);
            // Type 5 has no tax choice. SaveAttr matches this by leaving TaxDeduct untouched for
            // that type.
            show(arTaxDeduct, type != 5);
        }
    }
}

void TFixedAcctRegisterFm::FillStatus()
{
    TFixedDepositAcct *a = deposit();
    if (!a)
        return;
    // Both balances come from the balance cache and show as 0 when there is no cache. The hidden
    // balance row is filled as well.
    auto set = [this](int Row, const QString &Text) { StatRow(Row)->setText(TtvInspector::ColValue, Text); };
    set(srFinished, boolText(a->GetFinished()));
    set(srBalance, moneytext::Grouped(AcctObjBalance ? AcctObjBalance->GetAcctBalance(AcctID(), true) : 0));
    set(srBalanceToday, moneytext::Grouped(AcctObjBalance ? AcctObjBalance->GetAcctBalance(AcctID(), false) : 0));
}

void TFixedAcctRegisterFm::statEdited(QTreeWidgetItem *Row)
{
    if (Row != StatRow(srFinished) || !Acct())
        return;
    // The write runs inside RefusedWrite, and a message appears just when it hands a text back.
    if (const auto said = RefusedWrite(QStringLiteral("保存失败"), [&] {
            return Acct()->SetFinished(isTrue(Row->text(TtvInspector::ColValue)));
        }))
        ShowMsgBox(*said);
}

bool TFixedAcctRegisterFm::CheckAttr(QTreeWidgetItem *Row)
{
    TFixedDepositAcct *a = deposit();
    // The name is tested whichever row was edited, because SaveAttr writes it every time. With a
    // null Row this is the whole check.
    const QString name = AttrRow(arName)->text(TtvInspector::ColValue).trimmed();
    if (name.isEmpty()) {
        refuse(QStringLiteral("账户名不能为空"));
        return false;
    }
    if (a && a->NameExists(name)) {
        refuse(QStringLiteral("账户名不能重复！"));
        return false;
    }
    if (!a || !Row)
        return true;
    const QString text = Row->text(TtvInspector::ColValue).trimmed();
    if (Row == AttrRow(arRate)) {
        // A rate must be a number and not below 0.
        bool ok = false;
        const double rate = fixedAcctRegisterTypedNumber(text, ok);
        if (!ok || rate < 0) {
            refuse(QStringLiteral("请检查输入的年利率"));
            return false;
        }
    } else if (Row == AttrRow(arTerm)) {
        bool ok = false;
        // Read as 64 bits so that an overlong term gets the fitting message: 3000000000 does not
        // fit an int, but here it parses and is then refused for leaving the calendar. "2.5" is
        // refused as not an integer.
        const qint64 months = text.toLongLong(&ok);
        if (!ok) {
            refuse(QStringLiteral("请在存期中输入整数"));
            return false;
        }
        // Must precede termFits, which bounds the count from above and expects a positive one.
        if (months <= 0) {
            refuse(QStringLiteral("存期应大于0月"));
            return false;
        }
        if (!termFits(months, a->BeginDate)) {
            refuse(QStringLiteral("到期日期已超出允许范围，请重新输入存期！"));
            return false;
        }
    } else if (Row == AttrRow(arBeginDate)) {
        // The new start is tested with the term the account already has. A text that is no date
        // gives 0 and passes; SaveAttr then keeps the old start date.
        const TDateTime begin = typedDate(text);
        if (begin > 0 && !termFits(a->Term, begin)) {
            refuse(QStringLiteral("到期日期已超出允许范围，请重新输入起存日期！"));
            return false;
        }
    }
    return true;
}

bool TFixedAcctRegisterFm::SaveAttr(QTreeWidgetItem *Row)
{
    TFixedDepositAcct *a = deposit();
    if (!a)
        return false;
    // The values are taken from the rows, not just from the edited one, so one call stores the
    // whole overview. The result is that of Save, or false when no deposit is open.
    auto text = [this](int R) { return AttrRow(R)->text(TtvInspector::ColValue); };
    a->Name = text(arName).trimmed();
    a->Description = text(arDesc).trimmed();
    a->Owner = TtvInspector::PickObject(AttrRow(arOwner));
    if (TAcctDetail *d = a->Detail.get()) {
        d->InstitutionID = TtvInspector::PickObject(AttrRow(arBank));
        d->SetAcctNo(text(arAcctNo).trimmed());
        d->SetCardNo(text(arCardNo).trimmed());
        d->SetClientNo(text(arClientNo).trimmed());
        d->SetContact(text(arContact).trimmed());
        d->SetTele(text(arTele).trimmed());
        d->SetNote(text(arNote).trimmed());
        // Only an edit of the password row replaces the kept password; an emptied row forgets it.
        QString typed;
        if (TtvInspector::MaskEdited(AttrRow(arPassword), &typed))
            d->SetPassword(typed); // as typed: blanks are part of a password
        else if (d->Password.isEmpty())
            d->RecallPassword(a->ID); // saving the details keeps what they hold
    }
    const int type = a->type;
    if (type < 5)
        a->TaxDeduct = isTrue(text(arTaxDeduct));
    if (type != 2) {
        bool ok = false;
        // Parsed again here because CheckAttr looks at the edited row alone. A rate or term that
        // does not pass leaves the account's present value in place.
        const double rate = fixedAcctRegisterTypedNumber(text(arRate), ok);
        if (ok && rate >= 0)
            a->SetRate(rate);
        const int term = text(arTerm).trimmed().toInt(&ok);
        if (ok && term > 0)
            a->Term = term;
        // A date is taken over just when its own row was edited. The row shows no more than the
        // day, so reading it back after another edit would drop any time of day the stored value
        // has.
        if (Row == AttrRow(arBeginDate))
            if (const TDateTime begin = typedDate(text(arBeginDate)); begin > 0)
                a->BeginDate = begin;
        if (Row == AttrRow(arPlanDate))
            if (const TDateTime plan = typedDate(text(arPlanDate)); plan > 0)
                a->PlanDate = plan;
        // Comes after the tax flag, rate, term and start date are assigned, since the result is
        // computed from them. Moved further up, it would save an amount based on the old terms.
        a->EndAmount = TFixedDepositAcct::CalcEndAmount(a->type, a->TaxDeduct, a->GetRate(), a->Term, a->InitSum,
                                                        a->BeginDate);
    }
    // Renewal depends on the reminder: with the reminder off, a renewal row still showing "True"
    // is saved as false. Type 2 saves both as false.
    const bool remind = type != 2 && isTrue(text(arRemind));
    a->SetRemindFlag(remind);
    a->SetAutoRenew(remind && isTrue(text(arAutoRenew)));
    return a->Save();
}

void RegisterFixedAcctRegisterPage()
{
    // The factory is registered under the same name that AcctMenuClick passes to ShowForm;
    // changing one without the other breaks the switch between accounts.
    pagetable::RegisterPageClass(QStringLiteral("TFixedAcctRegisterFm"), [] { return new TFixedAcctRegisterFm; });
}

} // namespace registers
