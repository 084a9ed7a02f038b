#include "TransDlg.h"
#include "RefusedWrite.h"

#include "ui_TTransDlgFm.h"

#include "EntryDialogs.h"
#include "TransDlgFactory.h"

#include "EarlyInput.h"
#include "Glyphs.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "TypedFields.h"
#include "tvDatetimePicker.h"

#include "AcctObjBalance.h"
#include "BussAccountUT.h"
#include "Schedule.h"
#include "StdAcct.h"
#include "StdTransaction.h"
#include "TransObject.h"

#include "ErrProcess.h"
#include "tvUtils.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace {

// Whether Mode names one of the three pairs of tables.
bool validMode(quint8 Mode) { return Mode <= TransTablePlanned; }

// The event sound of a saved transaction.
constexpr int SoundTransactionSaved = 1;

} // namespace

TTransDlgFm::TTransDlgFm(QWidget *parent) : TDialogForm(parent), baseUi(std::make_unique<Ui::TTransDlgFm>())
{
    baseUi->setupUi(ClientPanel());
    connect(baseUi->btnSaveNew, &QPushButton::clicked, this, &TTransDlgFm::btnSaveNewClick);
    connect(baseUi->btnSaveExit, &QPushButton::clicked, this, &TTransDlgFm::btnSaveExitClick);
    connect(baseUi->btnCancel, &QPushButton::clicked, this, &TTransDlgFm::btnCancelClick);
}

TTransDlgFm::~TTransDlgFm()
{
    // Focus handlers of the edits must not run while the widgets are taken down (see ClosingProperty).
    setProperty(ClosingProperty, true);
}

QWidget *TTransDlgFm::RzPanel1() const { return baseUi->RzPanel1; }
QPushButton *TTransDlgFm::btnSaveNew() const { return baseUi->btnSaveNew; }
QPushButton *TTransDlgFm::btnSaveExit() const { return baseUi->btnSaveExit; }
QPushButton *TTransDlgFm::btnCancel() const { return baseUi->btnCancel; }

void TTransDlgFm::BindBaseControls()
{
    m_edTransDate = RzPanel1()->findChild<TLsDatetimePicker *>(QStringLiteral("edTransDate"));
    m_edDescription = RzPanel1()->findChild<QLineEdit *>(QStringLiteral("edDescription"));
    if (!m_edTransDate || !m_edDescription)
        throw ELsError(QStringLiteral("%1: edTransDate, edDescription").arg(ClassName()));
    // The description's limit is that of a transaction, in the GBK bytes the book keeps.
    LimitEditBytes(m_edDescription, TStdTransaction(TransTableRecorded).DescLimit);
    ArrangeLayout();
}

void TTransDlgFm::ArrangeLayout()
{
    // The frame's border pictures are added around the client panel by the dialog base, so the
    // client panel holds RzPanel1 and the buttons with their margins.
    QWidget *panel = RzPanel1();
    QPushButton *saveNew = baseUi->btnSaveNew;
    QPushButton *saveExit = baseUi->btnSaveExit;
    QPushButton *cancel = baseUi->btnCancel;
    ClientPanel()->resize(saveNew->width() + panel->width() + 42, panel->height() + 30);
    panel->move(15, 15);
    const int left = panel->width() + 27;
    saveNew->move(left, 14);
    saveExit->move(left, saveNew->geometry().bottom() + 1 + 15);
    cancel->move(left, saveExit->geometry().bottom() + 1 + 15);
}

void TTransDlgFm::ApplyTheme()
{
    TDialogForm::ApplyTheme();
    QWidget *panel = RzPanel1();
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, ToQColor(CurrentScheme().Dialog.MainPanelColor));
    panel->setPalette(pal);
}

void TTransDlgFm::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    if (m_edTransDate && m_edTransDate->isEnabled() && m_edTransDate->isVisible())
        m_edTransDate->setFocus();
}

void TTransDlgFm::TakeOwnTrans(std::unique_ptr<TStdTransaction> ATrans)
{
    m_ownTrans = std::move(ATrans);
    Trans = m_ownTrans.get();
}

int TTransDlgFm::ShowModal() { return exec() == QDialog::Accepted ? 1 : 2; }

bool TTransDlgFm::Refuse(const QString &Text, QWidget *Focus)
{
    ShowMsgBox(Text);
    if (Focus)
        Focus->setFocus();
    return false;
}

Currency TTransDlgFm::EditMoney(const QString &Text)
{
    Currency value;
    return Currency::parse(Text, value) ? value : Currency();
}

// --- the operations ---------------------------------------------------------------------------------

void TTransDlgFm::ResetForNew()
{
    TransId = 0;
    if (m_edDescription)
        m_edDescription->clear();
}

bool TTransDlgFm::Validate()
{
    // Every amount and date typed on the dialog, before the dialog's own rules read them.
    if (const TFieldFault fault = CheckTypedFields(RzPanel1()); !fault.Message.isEmpty())
        return Refuse(fault.Message, fault.Field);
    if (!m_edTransDate || !IsValidDate(m_edTransDate->Date()))
        return Refuse(QStringLiteral("请输入正确的日期格式"), m_edTransDate);
    // A chosen account must still be in the book (another window may have deleted it since the
    // lists were filled); otherwise its lines would name no account.
    for (shell::TLsDropDownList *list : findChildren<shell::TLsDropDownList *>())
        if (list->ListsAccounts && list->isVisibleTo(this) && list->Key() > 0 && !AcctExists(list->Key()))
            return Refuse(QStringLiteral("所选账户不在账本中，请重新选择"), list);
    return true;
}

bool TTransDlgFm::SaveSideWrites() { return true; }

bool TTransDlgFm::AfterSave() { return true; }

bool TTransDlgFm::BeforeSave() { return true; }

int TTransDlgFm::SaveTrans(TStdTransaction *ATrans)
{
    if (!ATrans)
        return -1;
    ATrans->SetTableKind(Mode);
    ATrans->SetTransDate(m_edTransDate->Date());
    ATrans->Description = m_edDescription->text();
    ATrans->ID = TransId;
    try {
        ControlsToTrans();
    } catch (const std::exception &e) {
        // What could be copied stays; the save decides whether it is enough.
        LogEntityError(e, ClassName() + QStringLiteral(".ControlsToTrans"));
    }
    bool stored = false;
    const int changeCount = DataChangeCount;
    const int planExecuted = PlanTrans ? PlanTrans->ExcutedTimes : 0;
    const TDateTime planLastDate = PlanTrans ? PlanTrans->LastDate : 0;
    const auto said = RefusedWrite(QStringLiteral("保存失败"), [&] {
        try {
            // The transaction, its side writes, whatever follows the save and the plan's count of
            // entered occurrences stand or fall together.
            TSaveUnit unit(ATrans->Query);
            if (!unit.Started())
                return false;
            stored = BeforeSave() && ATrans->Save();
            const bool saved = stored && SaveSideWrites() && AfterSave() && markPlanExecuted(ATrans) && unit.Commit();
            if (!saved)
                unit.Rollback();
            return saved;
        } catch (const std::exception &e) {
            LogEntityError(e, ClassName() + QStringLiteral(".SaveTrans"));
            return false;
        }
    });
    if (said) {
        if (PlanTrans) {
            PlanTrans->ExcutedTimes = planExecuted;
            PlanTrans->LastDate = planLastDate;
        }
        if (stored) {
            // The transaction's part had moved the balance cache and the change counter before
            // the unit was undone; nothing of it happened.
            ReloadAcctObjBalance();
            ATrans->ID = TransId;
            DataChangeCount = changeCount;
        }
        SaveUndone();
        ShowMsgBox(*said);
        return -1;
    }
    if (TMainForm::Hooks().PlayEventSound)
        TMainForm::Hooks().PlayEventSound(SoundTransactionSaved);
    return 0;
}

bool TTransDlgFm::markPlanExecuted(const TStdTransaction *ATrans)
{
    if (!PlanTrans)
        return true;
    // A loan instalment moves its schedule through the loan account itself.
    const int kind = ATrans->Category.TransType;
    if (kind == TTT_DebtStagePay || kind == TTT_DebtStageWithdrawal)
        return true;
    return PlanTrans->MarkExecuted();
}

void TTransDlgFm::btnSaveExitClick()
{
    // The keys typed meanwhile wait for the save and what it leaves to do (the page told, the next
    // entry made ready).
    TEarlyInput::HoldForQueuedWork(this);
    if (Validate() && SaveTrans(Trans) == 0)
        done(QDialog::Accepted);
}

void TTransDlgFm::btnSaveNewClick()
{
    TEarlyInput::HoldForQueuedWork(this);
    if (!Validate() || SaveTrans(Trans) != 0)
        return;
    NotifyDataChanged();
    if (PlanTrans) {
        done(QDialog::Accepted);
        return;
    }
    ResetForNew();
    // The next entry starts at its first field, as a fresh dialog does.
    if (m_edTransDate && m_edTransDate->isEnabled() && m_edTransDate->isVisible())
        m_edTransDate->setFocus();
}

void TTransDlgFm::btnCancelClick() { reject(); }

// --- entry points -----------------------------------------------------------------------------------

TTransDlgFm *TTransDlgFm::CreateDialog(int TransType)
{
    RegisterEntryDialogs();
    return CreateRegisteredTransDialog(TransType);
}

int TTransDlgFm::NewTransaction(int TransType, int AcctId, int ObjectId, quint8 Mode)
{
    if (!validMode(Mode))
        return -1;
    std::unique_ptr<TTransDlgFm> dialog(CreateDialog(TransType));
    if (!dialog)
        return -1;
    dialog->TransId = 0;
    dialog->Mode = Mode;
    dialog->edTransDate()->SetDate(jetdate::today());
    dialog->DefAcctId = AcctId;
    dialog->DefObjectId = ObjectId;
    if (Mode == TransTablePlanned)
        dialog->setWindowTitle(QStringLiteral("收支计划-") + dialog->windowTitle());
    dialog->OwnsTrans = true;
    dialog->PlanTrans = nullptr;
    return dialog->Execute(nullptr);
}

namespace {

// Opens Loaded (edit) in the dialog of its kind; the transaction outlives the dialog.
int editLoaded(std::unique_ptr<TStdTransaction> Loaded, int Kind, int TransId, quint8 Mode)
{
    if (!Loaded)
        return -1;
    std::unique_ptr<TTransDlgFm> dialog(TTransDlgFm::CreateDialog(Kind));
    if (!dialog)
        return -1;
    dialog->TransId = TransId;
    dialog->Mode = Mode;
    dialog->edTransDate()->SetDate(Loaded->TDate);
    dialog->edDescription()->setText(Loaded->Description);
    if (Mode == TransTablePlanned)
        dialog->setWindowTitle(QStringLiteral("收支计划-") + dialog->windowTitle());
    dialog->PlanTrans = nullptr;
    dialog->OwnsTrans = false;
    const int result = dialog->Execute(Loaded.get());
    dialog.reset();
    return result;
}

} // namespace

int TTransDlgFm::EditTransaction(int TransId, quint8 Mode)
{
    if (!validMode(Mode))
        return -1;
    std::unique_ptr<TStdTransaction> loaded = TStdTransaction::LoadByID(TransId, Mode);
    const int kind = loaded ? loaded->Category.TransType : -1;
    return editLoaded(std::move(loaded), kind, TransId, Mode);
}

int TTransDlgFm::EditAcctTransaction(int TransId, int TransType, int AcctId, quint8 Mode)
{
    if (!validMode(Mode) || !IsTransType(TransType))
        return -1;
    // The dialog is the one of the kind asked for, whatever kind the row was stored as.
    return editLoaded(TStdTransaction::LoadByType(TransId, Mode, TransType, AcctId), TransType, TransId, Mode);
}

int TTransDlgFm::ExecutePlan(int PlanId)
{
    TPlanTrans plan;
    if (!plan.Load(PlanId)) {
        TErrProcess::WriteLog(QStringLiteral("读取失败"));
        return -1;
    }
    TStdTransaction *trans = plan.Transaction();
    if (!trans)
        trans = plan.PrepareTransaction();
    if (!trans)
        return -1;
    const int kind = trans->Category.TransType;
    std::unique_ptr<TTransDlgFm> dialog(CreateDialog(kind));
    if (!dialog)
        return -1;
    TDateTime due = 0;
    try {
        due = plan.GetNextDate();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TTransDlgFm.ExecutePlan"));
        return -1;
    }
    dialog->TransId = 0;
    dialog->Mode = TransTableRecorded;
    dialog->edTransDate()->SetDate(due);
    dialog->edDescription()->setText(trans->Description);
    dialog->PlanTrans = &plan;
    dialog->OwnsTrans = false;
    dialog->setWindowTitle(QStringLiteral("执行收支计划-") + dialog->windowTitle());
    dialog->btnSaveNew()->setText(QStringLiteral("立即入账"));
    TDialogForm::LoadButtonGlyph(IMG_SAVENEW, dialog->btnSaveNew());
    dialog->btnSaveExit()->hide();
    // The occurrence is counted in the unit that enters it (SaveTrans).
    return dialog->Execute(trans);
}

void TTransDlgFm::InstallIntoController()
{
    RegisterEntryDialogs();
    TMainCtrl::Hooks().TransTypeOfMember = [](const QString &Member) { return TransTypeOfMember(Member); };
    TMainCtrl::Hooks().NewTransaction = [](int TransType, int AcctId, int ObjectId, int Mode) {
        return Mode < 0 || Mode > 255 ? -1 : NewTransaction(TransType, AcctId, ObjectId, quint8(Mode));
    };
}

// --- helpers ----------------------------------------------------------------------------------------

int TTransDlgFm::GetAcctCurrency(int AcctId, bool AllowExchangeAcct)
{
    std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(AcctId);
    if (!acct)
        return -1;
    if (acct->AcctType == atExchange && !AllowExchangeAcct)
        return 0;
    return acct->CurrType;
}

bool TTransDlgFm::SameCurrency(shell::TLsDropDownList *FirstList, shell::TLsDropDownList *SecondList)
{
    if (!SecondList || SecondList->Key() <= 0)
        return true;
    const int first = GetAcctCurrency(FirstList ? FirstList->Key() : 0, false);
    const int second = GetAcctCurrency(SecondList->Key(), false);
    if (first == 0 || second == 0)
        return true;
    return first == second;
}

double TTransDlgFm::GetFundFeeRate(int FundId, bool Subscribe)
{
    TOpenFundObj fund;
    if (!fund.Load(FundId)) {
        ShowMsgBox(QStringLiteral("费率读取失败"));
        return 0;
    }
    return Subscribe ? fund.SGRate : fund.SHRate;
}

int TTransDlgFm::GetSecuAcctKind(int AcctId)
{
    std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(AcctId);
    auto *stock = dynamic_cast<TSecurityAcct *>(acct.get());
    if (!stock)
        return 0;
    return stock->SecuAcctType == 6 ? 11 : stock->SecuAcctType;
}
