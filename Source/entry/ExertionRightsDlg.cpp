/*
 * Enters two things a holder can do with warrants: exercise them against a target security, or
 * give them up. In both dialogs Execute loads the transaction it is given, or makes a new one and
 * resets the controls, and then shows the form; Validate judges the input and ControlsToTrans
 * copies it into the transaction. Unit costs and the held quantity have no edit of their own. They
 * are kept in fields, refreshed when the user picks a security and taken from the transaction when
 * one is edited. In the exercise dialog the kind of the warrant also decides which securities are
 * offered as target.
 */
#include "ExertionRightsDlg.h"

#include "EntryDialogs.h"
#include "StockDlgCommon.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "tvDatetimePicker.h"

#include "AcctObjBalance.h"
#include "WarrantTrans.h"

#include "DicList.h"
#include "FillDropDown.h"
#include "tvUtils.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <cmath>

using namespace stockdlg;

namespace {

constexpr int Col1Label = 14, Col1Edit = 92, Col2Label = 236, Col2Edit = 314, EditW = 130;
// Statement lines of dealing: the holdings the warrant lists are made of.
constexpr int DealingCategory = 20;

// The argument is what GetSecuKind returns for a warrant. Kinds 11 and 13 give exercise kind 1,
// and 12 and 14 give kind 2; with other values neither test holds and the callers leave
// ExerciseKind as it is.
bool isKind1(int FeeType) { return FeeType == 11 || FeeType == 13; }
bool isKind2(int FeeType) { return FeeType == 12 || FeeType == 14; }

} // namespace

// --- exercise ------------------------------------------------------------------------------------------

TExertionRightsDlgFm::TExertionRightsDlgFm(QWidget *parent) : TStockDlgFm(parent)
{
    setObjectName(QStringLiteral("ExertionRightsDlgFm"));
    QWidget *p = RzPanel1();
    // The panel ends 14 pixels after the second column: 314 + 130 + 14 = 458.
    p->resize(Col2Edit + EditW + 14, 206);
    AddBaseControls(p, 14, 174, Col2Edit + EditW - Col1Edit);
    AddStockLabel(p, "lbInvestAcct", QStringLiteral("证券账户"), Col2Label, 14);
    m_selInvestAcct = AddStockDropDown(p, "selInvestAcct", Col2Edit, 14, EditW);
    AddStockLabel(p, "lbCode", QStringLiteral("权证代码"), Col1Label, 46);
    m_selCode = AddStockDropDown(p, "selCode", Col1Edit, 46, EditW);
    AddStockLabel(p, "lbFundAcct", QStringLiteral("资金帐户"), Col2Label, 46);
    m_selFundAcct = AddStockDropDown(p, "selFundAcct", Col2Edit, 46, EditW);
    AddStockLabel(p, "lbPrice", QStringLiteral("行权价格"), Col1Label, 78);
    m_edPrice = AddCalcEdit(p, "edPrice", Col1Edit, 78, EditW, QStringLiteral("0.00"), 12);
    AddStockLabel(p, "lbQuantity", QStringLiteral("行权数量"), Col2Label, 78);
    m_edQuantity = AddCalcEdit(p, "edQuantity", Col2Edit, 78, EditW, QStringLiteral("0.000"), 12);
    AddStockLabel(p, "lbExObj", QStringLiteral("行权对象"), Col1Label, 110);
    m_selExObj = AddStockDropDown(p, "selExObj", Col1Edit, 110, EditW);
    AddStockLabel(p, "lbQuanPercent", QStringLiteral("行权比例"), Col2Label, 110, 56);
    AddStockLabel(p, "lbRatio", QStringLiteral("1:"), Col2Edit - 18, 110, 16);
    m_edQuanPercent = AddCalcEdit(p, "edQuanPercent", Col2Edit, 110, EditW, QStringLiteral("0.00"), 12);
    AddStockLabel(p, "lbFee", QStringLiteral("行权费用"), Col1Label, 142);
    m_edFee = AddCalcEdit(p, "edFee", Col1Edit, 142, EditW, QStringLiteral("0"), 8);
    AddStockLabel(p, "lbPerson", QStringLiteral("人员"), Col2Label, 142);
    m_selPerson = AddStockDropDown(p, "selPerson", Col2Edit, 142, EditW);
    m_selFundAcct->AllowNone = true;
    m_selPerson->AllowNone = true;
    BindBaseControls();
    // The tab order starts at the date and goes through the rows from left to right, ending at the
    // description. The comma joins linking and stepping on into one loop body.
    QWidget *prev = edTransDate();
    for (QWidget *next : std::initializer_list<QWidget *>{m_selInvestAcct, m_selCode, m_selFundAcct, m_edPrice, m_edQuantity,
                                                          m_selExObj, m_edQuanPercent, m_edFee, m_selPerson, edDescription()})
        setTabOrder(prev, next), prev = next;
    for (TLsCalcuEdit *edit : {m_edPrice, m_edQuantity, m_edQuanPercent, m_edFee})
        OnExit(edit, {});

    // AttachAcctAddNew works with a menu group, while this list needs an account of a given kind,
    // so it has a handler of its own. A new account also becomes the chosen key; with no
    // controller or no new account nothing changes.
    m_selInvestAcct->OnAddNew = [this](QObject *, int &NewId, bool &Show) {
        const int id = MainCtrl ? MainCtrl->AddNewAccountOfKind(m_selInvestAcct, 8, 0, false) : -1;
        Show = id > 0;
        if (Show) {
            NewId = id;
            m_selInvestAcct->SetKey(id);
        }
    };
    AttachAcctAddNew(m_selFundAcct, 1);
    AttachDictAddNew(m_selPerson, QStringLiteral("FAMILY"));
    m_selInvestAcct->OnCloseUp = [this](QObject *) { selInvestAcctCloseUp(); };
    m_selCode->OnCloseUp = [this](QObject *) { selCodeCloseUp(); };
    m_selExObj->OnCloseUp = [this](QObject *) { selExObjCloseUp(); };
}

TExertionRightsDlgFm::~TExertionRightsDlgFm() = default;

// What = 1 asks for the average cost of one unit, another value for the quantity held. Both are
// rounded to four places and passed as raw units of 1/10000: a cost of 1000 for 300 units is
// 3.3333, raw 33333. No balance list or no entry for the pair gives 0.
Currency TExertionRightsDlgFm::GetHolding(int AcctId, int ObjectId, int What)
{
    const TAcctObjBalanceItem *item = AcctObjBalance ? AcctObjBalance->FindItem(AcctId, ObjectId) : nullptr;
    if (!item)
        return Currency();
    if (What == 1) {
        // An entry that holds nothing has no average cost.
        if (item->LastSum == 0)
            return Currency();
        return Currency::fromRaw(qint64(std::nearbyint(item->LastCost / item->LastSum * 10000)));
    }
    return Currency::fromRaw(qint64(std::nearbyint(item->LastSum * 10000)));
}

void TExertionRightsDlgFm::FillWarrants(int AcctId, int KeepWarrantId)
{
    TDicList().FillWarrantDropDown(AcctId, DealingCategory, m_selCode, KeepWarrantId);
}

void TExertionRightsDlgFm::FillHeldStocks(int AcctId, int KeepObjectId)
{
    TDicList().FillStockDropDown(AcctId, DealingCategory, m_selExObj, KeepObjectId);
}

// Offers the securities that suit the chosen account's type and currency, and its money accounts.
// For exercise kind 1 the target list has to be the held stocks instead, so there FillHeldStocks
// must run after this function, or its list would be replaced.
void TExertionRightsDlgFm::FillLists()
{
    const int acct = m_selInvestAcct->Key();
    const TStockAcctInfo info = LoadStockAcct(acct);
    // Without an account type there is nothing to fill from, and the target list keeps the entries
    // it had.
    if (info.SecuAcctType > 0)
        FillSecuritiesDropDown(info.SecuAcctType, m_selExObj, info.CurrType);
    // While a stored transaction is edited, a refill returns to its target and money account; for
    // a new one the target is cleared.
    m_selExObj->SetKey(m_editing ? m_editedTarget : 0);
    FillMoneyAccts(m_selFundAcct, acct, m_editing ? m_editedMoneyAcct : 0);
}

void TExertionRightsDlgFm::selInvestAcctCloseUp() { FillLists(); }

// The chosen warrant sets the exercise kind and with it the target list: held stocks for kind 1,
// the securities of the account's type for kind 2. For a security that is neither, the list and
// the kind stay, and only the unit cost is read anew.
void TExertionRightsDlgFm::selCodeCloseUp()
{
    const int acct = m_selInvestAcct->Key();
    const int type = TExertionRight::GetSecuKind(m_selCode->Key());
    if (isKind1(type)) {
        FillHeldStocks(acct, 0);
        ExerciseKind = 1;
    } else if (isKind2(type)) {
        ExerciseKind = 2;
        FillLists();
    }
    WarrantUnitCost = GetHolding(acct, m_selCode->Key(), 1);
}

// Cost and quantity are read together, so the two figures stored later describe the same holding
// of the same account.
void TExertionRightsDlgFm::selExObjCloseUp()
{
    const int acct = m_selInvestAcct->Key();
    TargetUnitCost = GetHolding(acct, m_selExObj->Key(), 1);
    TargetQuantity = GetHolding(acct, m_selExObj->Key(), 2);
}

void TExertionRightsDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    // Must be false before FillLists, which would otherwise bring back the target and money
    // account of an edited transaction.
    m_editing = false;
    // FillLists reads the account from this control, so the key is set first.
    m_selInvestAcct->SetKey(DefAcctId);
    FillLists();
    FillWarrants(DefAcctId, 0);
    m_selFundAcct->SetKey(LastFundAcctId);
    // ControlsToTrans left the last warrant in DefObjectId, so entering several in a row starts
    // with the same one. The list has to be filled before its key is set.
    m_selCode->SetKey(DefObjectId);
    if (DefObjectId > 0) {
        const int type = TExertionRight::GetSecuKind(m_selCode->Key());
        if (isKind1(type)) {
            ExerciseKind = 1;
            // Comes after FillLists above and replaces its target list with the held stocks. Kind
            // 2 needs no such step, as FillLists has already made the right list.
            FillHeldStocks(DefAcctId, 0);
        } else if (isKind2(type)) {
            ExerciseKind = 2;
        }
        WarrantUnitCost = GetHolding(DefAcctId, DefObjectId, 1);
    }
    for (TLsCalcuEdit *edit : {m_edPrice, m_edQuantity, m_edQuanPercent, m_edFee})
        edit->SetValue(0);
    m_selPerson->SetKey(0);
    m_selExObj->SetKey(0);
}

// Returns -1 without showing anything when the transaction is not an exercise. Otherwise the
// result is that of the modal dialog.
int TExertionRightsDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(0, m_selPerson);
    if (ATrans) {
        auto *t = dynamic_cast<TExertionRight *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        // These three are set before FillLists is called, because it reads them to choose the
        // stored target and money account.
        m_editing = true;
        m_editedTarget = t->TargetID;
        m_editedMoneyAcct = t->CashAcct;
        FillStockAccts(m_selInvestAcct, t->SecuAcct);
        DefAcctId = t->SecuAcct;
        m_selInvestAcct->SetKey(t->SecuAcct);
        FillLists();
        FillWarrants(t->SecuAcct, t->WarrantID);
        m_selCode->SetKey(t->WarrantID);
        const int type = TExertionRight::GetSecuKind(t->WarrantID);
        if (isKind1(type)) {
            FillHeldStocks(t->SecuAcct, t->TargetID);
            ExerciseKind = 1;
        } else if (isKind2(type)) {
            ExerciseKind = 2;
        }
        // Set once more after the lists are final: for kind 1 the target list has been refilled
        // since FillLists chose a key.
        m_selExObj->SetKey(t->TargetID);
        // The snapshot as it was stored, not the holding of today.
        WarrantUnitCost = t->WarrantCost;
        TargetUnitCost = t->TargetCost;
        TargetQuantity = t->TargetHeld;
        m_edPrice->SetValue(t->ExercisePrice.toDouble());
        m_edQuantity->SetValue(t->Quantity.toDouble());
        m_edQuanPercent->SetValue(t->Ratio.toDouble());
        m_edFee->SetValue(t->Fee.toDouble());
        m_selPerson->SetKey(t->PersonID);
        m_selFundAcct->SetKey(t->CashAcct);
    } else {
        FillStockAccts(m_selInvestAcct, -1);
        // The new object is handed over as a unique_ptr, so the dialog owns it, unlike a
        // transaction passed in by the caller. It comes before ResetForNew, which clears Trans
        // when there is one.
        TakeOwnTrans(std::make_unique<TExertionRight>(Mode));
        ResetForNew();
    }
    return ShowModal();
}

// Stops at the first thing that is wrong, puts up one message and names the control concerned.
// Quantity, price and ratio must be above 0, while a fee of 0 is accepted and only a negative one
// refused.
bool TExertionRightsDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (!CheckAccounts())
        return false;
    if (m_selCode->Key() <= 0)
        return Refuse(QStringLiteral("请选择权证代码"), m_selCode);
    if (m_selExObj->Key() <= 0)
        return Refuse(QStringLiteral("请选择行权对象"), m_selExObj);
    if (m_edQuantity->Value() <= 0)
        return Refuse(QStringLiteral("请输入数量"), m_edQuantity);
    if (m_edPrice->Value() <= 0)
        return Refuse(QStringLiteral("请输入行权价格"), m_edPrice);
    if (m_edFee->Value() < 0)
        return Refuse(QStringLiteral("行权费用不能为负数"), m_edFee);
    if (m_edQuanPercent->Value() <= 0)
        return Refuse(QStringLiteral("请输入行权比例"), m_edQuanPercent);
    return true;
}

void TExertionRightsDlgFm::ControlsToTrans()
{
    auto *t = dynamic_cast<TExertionRight *>(Trans);
    if (!t)
        return;
    t->Mode = ExerciseKind;
    t->SecuAcct = m_selInvestAcct->Key();
    // A key below 0 is stored as 0, the value for no account; the person further down is treated
    // alike.
    t->CashAcct = qMax(0, m_selFundAcct->Key());
    t->ExercisePrice = EditMoney(m_edPrice->text());
    t->Quantity = EditMoney(m_edQuantity->text());
    t->Ratio = EditMoney(m_edQuanPercent->text());
    t->WarrantID = m_selCode->Key();
    t->TargetID = m_selExObj->Key();
    t->Fee = EditMoney(m_edFee->text());
    t->PersonID = qMax(0, m_selPerson->Key());
    // The three figures are stored as they stood when the securities were picked. Execute reads
    // them back on a later edit, so changes in the holding since then do not alter an old
    // transaction.
    t->WarrantCost = WarrantUnitCost;
    t->TargetHeld = TargetQuantity;
    t->TargetCost = TargetUnitCost;
    // Remembered for the next ResetForNew, which offers the same money account and warrant again.
    LastFundAcctId = qMax(0, m_selFundAcct->Key());
    DefObjectId = m_selCode->Key();
}

// --- abandonment ---------------------------------------------------------------------------------------

TQuitExertionRightFM::TQuitExertionRightFM(QWidget *parent) : TTransDlgFm(parent)
{
    setObjectName(QStringLiteral("QuitExertionRightFM"));
    QWidget *p = RzPanel1();
    p->resize(Col1Edit + 222 + 14, 186);
    AddBaseControls(p, 14, 186, 200);
    AddStockLabel(p, "lbWarrant", QStringLiteral("权证"), Col1Label, 46);
    m_list = new QListWidget(p);
    m_list->setObjectName(QStringLiteral("RzLBWarrantList"));
    m_list->setGeometry(Col1Edit, 46, 222, 96);
    AddStockLabel(p, "lbQuantity", QStringLiteral("数量"), Col1Label, 152);
    m_edQuantity = AddCalcEdit(p, "edQuantity", Col1Edit, 152, EditW, QStringLiteral("0.00"));
    OnExit(m_edQuantity, {});
    BindBaseControls();
    // No description here.
    edDescription()->hide();
    // The result is used without a test, so AddBaseControls has to go on creating a label of
    // exactly this name.
    p->findChild<QLabel *>(QStringLiteral("lbDescription"))->hide();
    // Chosen by mouse or by keyboard, the warrant's cost goes with it.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { RzLBWarrantListClick(); });
}

TQuitExertionRightFM::~TQuitExertionRightFM() = default;

// Rebuilds the list from text and ID pairs. The ID travels with its row as user data, since a row
// number says nothing about the warrant and changes with each refill.
void TQuitExertionRightFM::FillWarrants(int AcctId, int KeepWarrantId)
{
    TLsStrings lines;
    TDicList().FillWarrantListBox(AcctId, DealingCategory, &lines, KeepWarrantId);
    m_list->clear();
    for (int i = 0; i < lines.Count(); ++i) {
        auto *item = new QListWidgetItem(lines.Strings(i), m_list);
        item->setData(Qt::UserRole, lines.Objects(i));
    }
}

// Selects the first row with this ID. When there is none the selection stays as it was and the
// result is false. A changed selection also runs RzLBWarrantListClick, which writes
// WarrantUnitCost.
bool TQuitExertionRightFM::SelectWarrant(int WarrantId)
{
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->data(Qt::UserRole).toInt() == WarrantId) {
            m_list->setCurrentRow(i);
            return true;
        }
    return false;
}

int TQuitExertionRightFM::SelectedWarrant() const
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    // With nothing selected the answer is 0, which Validate refuses as no warrant.
    return selected.isEmpty() ? 0 : selected.last()->data(Qt::UserRole).toInt();
}

void TQuitExertionRightFM::RzLBWarrantListClick() { WarrantUnitCost = GetUnitCost(DefAcctId, SelectedWarrant()); }

void TQuitExertionRightFM::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    FillWarrants(DefAcctId, DefObjectId);
    if (DefObjectId != 0) {
        // Needs the list filled just before, and DefAcctId already set, because the selection
        // handler looks up the cost for that account.
        SelectWarrant(DefObjectId);
        WarrantUnitCost = GetUnitCost(DefAcctId, DefObjectId);
    }
}

int TQuitExertionRightFM::Execute(TStdTransaction *ATrans)
{
    if (ATrans) {
        auto *t = dynamic_cast<TQuitExerRight *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        // Set ahead of the selection below, whose handler reads the cost under this account.
        DefAcctId = t->SecuAcct;
        FillWarrants(t->SecuAcct, t->WarrantID);
        SelectWarrant(t->WarrantID);
        m_edQuantity->SetValue(t->Quantity.toDouble());
        // Has to follow SelectWarrant: the selection handler puts today's unit cost into this
        // field, and the stored one must win. Moved further up, editing an old transaction would
        // quietly replace its cost.
        WarrantUnitCost = t->UnitCost;
    } else {
        TakeOwnTrans(std::make_unique<TQuitExerRight>(Mode));
        ResetForNew();
    }
    return ShowModal();
}

// The common checks of the base class come first. After them a warrant must be selected and the
// quantity be above 0, so 0 itself is refused.
bool TQuitExertionRightFM::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    // These two are told in the plain box.
    if (SelectedWarrant() <= 0) {
        AppMessageBox(QStringLiteral("请选择权证"), QString(), MB_OK);
        m_list->setFocus();
        return false;
    }
    if (m_edQuantity->Value() <= 0) {
        AppMessageBox(QStringLiteral("请输入数量"), QString(), MB_OK);
        m_edQuantity->setFocus();
        return false;
    }
    return true;
}

void TQuitExertionRightFM::ControlsToTrans()
{
    auto *t = dynamic_cast<TQuitExerRight *>(Trans);
    if (!t)
        return;
    // The form has no control for the account. It is the one in DefAcctId, which Execute takes
    // from the transaction when an existing one is edited.
    t->SecuAcct = DefAcctId;
    t->Quantity = Currency::fromDouble(m_edQuantity->Value());
    // The cost that went with the selection, or the stored one if the user left the selection of
    // an edited transaction alone.
    t->UnitCost = WarrantUnitCost;
    t->WarrantID = SelectedWarrant();
}
