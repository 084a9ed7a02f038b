/*
 * Entry form for one income or expense, built from a designer layout placed inside the base
 * dialog's panel. Execute fills the lists first and then loads or creates the TIncExp, because
 * both SetKey and ResetForNew depend on filled lists. ControlsToTrans moves the input into the
 * transaction, and SaveSideWrites then reads the category back from it to raise the use counts.
 * SaveUndone takes the counts back under the same condition, so the two must change together. The
 * description has its own drop-down of presets, opened by button or key.
 */
#include "IncExpDlg.h"

#include "ui_TIncExpDlgFm.h"

#include "EntryDialogs.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"

#include "IncExp.h"

#include "DicTable.h"
#include "FillDropDown.h"

#include <QKeyEvent>
#include <QToolButton>

namespace {

// Cash, current, credit-card and cheque accounts.
constexpr TKindSet IncExpAcctKinds = KindSet({1, 2, 3, 4});
// Family members and contacts.
constexpr quint8 IncExpPersons = PersonKindFamily | PersonKindContact;
// The preset list's key before the user chose anything.
constexpr int NothingChosen = -2;

} // namespace

TIncExpDlgFm::TIncExpDlgFm(QWidget *parent)
    : TTransDlgFm(parent), dlgUi(std::make_unique<Ui::TIncExpDlgFm>()), m_selDesp(new shell::TLsTreeCloumDropDownList(this))
{
    setObjectName(QStringLiteral("IncExpDlgFm"));
    setWindowTitle(QStringLiteral("普通收支"));
    // Creates the widgets that dlgUi points to, so it must come before every other use of dlgUi.
    dlgUi->setupUi(RzPanel1());
    BindBaseControls();
    dlgUi->edAmount->setMaxLength(12);
    dlgUi->edAmount->Sign = entrycheck::TSign::NotNegative; // the category gives the sign
    dlgUi->edAmount->Required = true;
    dlgUi->edAmount->DisplayFormat = QStringLiteral("0.00");
    dlgUi->edAmount->Cents = true;
    dlgUi->edAmount->setText(QStringLiteral("0.00"));
    dlgUi->SelPerson->AllowNone = true;
    m_selDesp->setObjectName(QStringLiteral("selDesp"));
    m_selDesp->AllowNone = true;

    AttachDictAddNew(dlgUi->SelCategory, QStringLiteral("CATEGORY"));
    AttachDictAddNew(dlgUi->SelPerson, QStringLiteral("FAMILY"));
    AttachAcctAddNew(dlgUi->SelAcct, 1);
    // The hook is looked up at the moment of use, so one installed after construction still works;
    // with no hook set, Show becomes false.
    m_selDesp->OnAddNew = [this](QObject *, int &NewId, bool &Show) {
        const auto &addNewCaption = TMainCtrl::Hooks().AddNewCaption;
        Show = addNewCaption && addNewCaption(NewId, m_selDesp);
    };
    connect(dlgUi->btn1, &QToolButton::clicked, this, &TIncExpDlgFm::btn1Click);
    // Lets eventFilter see the Down key before the edit does.
    edDescription()->installEventFilter(this);
}

// Defined here, where the generated Ui class is complete; the unique_ptr in the header sees only a
// forward declaration and could not delete it.
TIncExpDlgFm::~TIncExpDlgFm() = default;

shell::TLsDropDownList *TIncExpDlgFm::SelCategory() const { return dlgUi->SelCategory; }
shell::TLsDropDownList *TIncExpDlgFm::SelAcct() const { return dlgUi->SelAcct; }
shell::TLsDropDownList *TIncExpDlgFm::SelPerson() const { return dlgUi->SelPerson; }
TLsCalcuEdit *TIncExpDlgFm::edAmount() const { return dlgUi->edAmount; }
QToolButton *TIncExpDlgFm::btn1() const { return dlgUi->btn1; }

// Null when there is no transaction or it is of another type; callers test for that.
TIncExp *TIncExpDlgFm::incExp() const { return dynamic_cast<TIncExp *>(Trans); }

int TIncExpDlgFm::Execute(TStdTransaction *ATrans)
{
    FillPersonDropDown(IncExpPersons, dlgUi->SelPerson);
    if (ATrans) {
        auto *t = dynamic_cast<TIncExp *>(ATrans);
        if (!t)
            return -1;
        Trans = t;
        FillCategoryDropDown(dlgUi->SelCategory, true);
        FillAcctDropDown(IncExpAcctKinds, 0, dlgUi->SelAcct, 3, QString(), t->AcctID);
        // Has to follow the fill, whose items it prunes, and precede SetKey. The entry's own
        // category is passed along so that an old entry can keep it.
        RemoveHiddenCategories(dlgUi->SelCategory, t->GetCategoryID());
        dlgUi->SelAcct->SetKey(t->AcctID);
        dlgUi->SelCategory->SetKey(t->GetCategoryID());
        dlgUi->SelPerson->SetKey(t->PersonID);
        dlgUi->edAmount->setText(t->GetSum().toString(2));
        edDescription()->setText(t->Description);
        DefAcctId = t->AcctID;
    } else {
        FillCategoryDropDown(dlgUi->SelCategory, false);
        FillAcctDropDown(IncExpAcctKinds, 0, dlgUi->SelAcct, 3, QString(), -1);
        TakeOwnTrans(std::make_unique<TIncExp>(Mode));
        ResetForNew();
    }
    return ShowModal();
}

void TIncExpDlgFm::ResetForNew()
{
    TTransDlgFm::ResetForNew();
    if (Trans)
        Trans->Clear();
    dlgUi->SelCategory->SetKey(0);
    dlgUi->edAmount->setText(QStringLiteral("0.00"));
    dlgUi->SelPerson->SetKey(0);
    // Without a default account the first one listed is taken: with accounts 7 and 9 listed, a
    // default of 0 becomes 7, while a default of 9 stays. If the list is empty the key stays at 0
    // or below and Validate refuses it.
    if (DefAcctId <= 0 && dlgUi->SelAcct->Items()->Count() > 0)
        DefAcctId = dlgUi->SelAcct->Items()->Objects(0);
    dlgUi->SelAcct->SetKey(DefAcctId);
}

// Only category and account are tested here; the amount's rules were set on the control in the
// constructor.
bool TIncExpDlgFm::Validate()
{
    if (!TTransDlgFm::Validate())
        return false;
    if (dlgUi->SelCategory->Key() <= 0)
        return Refuse(QStringLiteral("请选择收支项目"), dlgUi->SelCategory);
    if (dlgUi->SelAcct->Key() <= 0)
        return Refuse(QStringLiteral("请选择收支账户"), dlgUi->SelAcct);
    return true;
}

void TIncExpDlgFm::ControlsToTrans()
{
    // "保存并新添" keeps the account as the next entry's.
    DefAcctId = dlgUi->SelAcct->Key();
    TIncExp *t = incExp();
    if (!t)
        return;
    // The category decides the sign, so it comes before the amount.
    t->SetAcctID(dlgUi->SelAcct->Key());
    t->SetCategory(dlgUi->SelCategory->Key());
    // The person is optional, so a key below 0 is stored as 0.
    t->PersonID = qMax(0, dlgUi->SelPerson->Key());
    t->SetSum(EditMoney(dlgUi->edAmount->text()));
}

// Returning true with nothing written means there was nothing to do: no use is counted in sort
// mode 1. A failure of IncFreq is handed to the caller.
bool TIncExpDlgFm::SaveSideWrites()
{
    const TIncExp *t = incExp();
    if (!t || CategorySortMode() == 1)
        return true;
    return m_category.IncFreq(t->GetCategoryID(), true);
}

void TIncExpDlgFm::SaveUndone()
{
    if (const TIncExp *t = incExp(); t && CategorySortMode() != 1)
        m_category.RecallFreq(t->GetCategoryID());
}

void TIncExpDlgFm::btn1Click()
{
    m_selDesp->ClearItems();
    FillMemoTemplates(m_selDesp->Items());
    QString text;
    // A key no choice produces, which tells closing the list without choosing (-2) from choosing
    // the empty entry (0), which clears the description.
    int key = NothingChosen;
    m_selDesp->DropDownAt(RzPanel1(), edDescription()->geometry(), text, key);
    if (key == NothingChosen)
        return;
    if (key == 0)
        text.clear();
    // Picking the text already there leaves the field and the focus alone; the comparison ignores
    // blanks around the typed text.
    if (text != edDescription()->text().trimmed()) {
        edDescription()->setText(text);
        edDescription()->setFocus();
    }
}

bool TIncExpDlgFm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the key, so the edit does not handle it as well. Everything else
    // goes on to the base filter.
    if (watched == edDescription() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        btn1Click();
        return true;
    }
    return TTransDlgFm::eventFilter(watched, event);
}
