/*
 * Two modal forms that write one currency row or one currency-pair rate, plus four free functions
 * that open them for adding or editing. A form is first put into a state by StartNew or by a load.
 * Each save then runs Validate, and the row is written inside WriteOrSay. The edit ids decide
 * whether an existing row is loaded and changed or a new one is made. Saved and LastId carry the
 * outcome past the closing of the form, since one session can save several rows before it is
 * cancelled.
 */
#include "CurrDlg.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "MasterDialogKit.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "TypedFields.h"

#include "Book.h"
#include "FillDropDown.h"
#include "FinCalc.h"
#include "Price.h"
#include "PriceMemory.h"
#include "TransObject.h"
#include "tvUtils.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>

#include <cmath>

namespace market {

namespace {

// The pointers are passed by reference so that each dialog's own members receive the buttons. The
// dialog connects the clicks itself, which lets both forms share this row at different heights.
void addSaveButtons(QWidget *Panel, int Top, QPushButton *&SaveNew, QPushButton *&SaveExit, QPushButton *&Cancel,
                    QPushButton *&Help)
{
    SaveNew = PlaceButton(Panel, "btnSaveNew", QStringLiteral("保存并新添"), 10, Top, 104);
    SaveExit = PlaceButton(Panel, "btnSaveExit", QStringLiteral("保存并退出"), 120, Top, 104);
    Cancel = PlaceButton(Panel, "btnCancel", QStringLiteral("取消并退出"), 230, Top, 104);
    Help = PlaceButton(Panel, "btnHelp", QStringLiteral("帮助"), 340, Top, 76);
    // The buttons keep their own captions.
    for (QPushButton *b : {SaveNew, SaveExit, Cancel, Help})
        b->setProperty("Tag", 1);
}

// Rounds to the four places the rate field displays: 7.12346 becomes 71234.6, rounds to 71235 and
// gives 7.1235.
double fourDecimals(double Value) { return std::round(Value * 10000) / 10000; }

} // namespace

TCurrDlg::TCurrDlg(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("CurrDlg"));
    setWindowTitle(QStringLiteral("货币信息"));
    QWidget *panel = ClientPanel();
    // A blank currency object, made only to read the byte limits for the two text fields. Validate
    // cuts the texts with the same limits.
    const TCurrencyObj limits;
    edName = new QLineEdit(panel);
    edName->setObjectName(QStringLiteral("edName"));
    LimitEditBytes(edName, limits.NameLimit);
    PlaceRow(panel, QStringLiteral("货币名称"), edName, 16, 16, 200, 90);
    edEnglish = new QLineEdit(panel);
    edEnglish->setObjectName(QStringLiteral("edEnglish"));
    LimitEditBytes(edEnglish, limits.AbbrLimit);
    // Characters 32 to 124 turn to upper case as they are typed.
    connect(edEnglish, &QLineEdit::textEdited, this, [this](const QString &Text) {
        QString upper = Text;
        for (QChar &c : upper)
            if (c.unicode() >= 32 && c.unicode() <= 124)
                c = c.toUpper();
        if (upper != Text) {
            // setText moves the cursor to the end, so its place is kept and put back; otherwise
            // typing in the middle of the text would jump. The replacement works character by
            // character, so the old position still fits. setText does not emit textEdited, so this
            // handler is not entered again.
            const int at = edEnglish->cursorPosition();
            edEnglish->setText(upper);
            edEnglish->setCursorPosition(at);
        }
    });
    PlaceRow(panel, QStringLiteral("英文缩写"), edEnglish, 16, 48, 200, 90);
    edRate = new TLsCalcuEdit(panel);
    edRate->setObjectName(QStringLiteral("edRate"));
    edRate->DisplayFormat = QStringLiteral("0.0000");
    edRate->setMaxLength(12);
    PlaceRow(panel, QStringLiteral("对人民币汇率"), edRate, 16, 80, 200, 90);
    // Radio buttons with the same parent exclude each other. Validate and SaveCurrency can
    // therefore read chkBill alone: checked means 1, otherwise 0.
    auto *group = new QGroupBox(QStringLiteral("钞汇"), panel);
    group->setGeometry(16, 112, 294, 52);
    chkCash = new QRadioButton(QStringLiteral("现钞"), group);
    chkCash->setObjectName(QStringLiteral("chkCash"));
    chkCash->setGeometry(20, 20, 80, 24);
    chkBill = new QRadioButton(QStringLiteral("现汇"), group);
    chkBill->setObjectName(QStringLiteral("chkBill"));
    chkBill->setGeometry(120, 20, 80, 24);
    chkCash->setChecked(true);
    addSaveButtons(panel, 178, btnSaveNew, btnSaveExit, btnCancel, btnHelp);
    panel->setFixedSize(426, 218);
    connect(btnSaveNew, &QPushButton::clicked, this, &TCurrDlg::SaveNewClick);
    connect(btnSaveExit, &QPushButton::clicked, this, &TCurrDlg::SaveExitClick);
    connect(btnCancel, &QPushButton::clicked, this, &TCurrDlg::CancelExitClick);
    connect(btnHelp, &QPushButton::clicked, this, &TDialogForm::ShowHelp);
}

// Also runs after each "save and add new", so it has to undo whatever the previous currency left
// in the form.
void TCurrDlg::StartNew()
{
    EditId = -1;
    // LoadCurrency may have locked some of these. After a preset currency is edited and saved with
    // "save and add new", the next one needs every field open again.
    for (QWidget *w : std::initializer_list<QWidget *>{edName, edEnglish, edRate, chkCash, chkBill})
        w->setEnabled(true);
    edName->clear();
    edEnglish->clear();
    edRate->SetValue(0);
    chkCash->setChecked(true);
    edName->setFocus();
}

bool TCurrDlg::LoadCurrency(int Id)
{
    EditId = Id;
    TCurrencyObj currency;
    if (!currency.Load(Id))
        return false;
    edName->setText(currency.ChineseName);
    edEnglish->setText(currency.EnglishAbbr);
    edRate->SetValue(currency.RMBPrice.toDouble());
    (currency.CashOrBill == 1 ? chkBill : chkCash)->setChecked(true);
    const bool preset = Id >= 1 && Id <= 3;
    for (QWidget *w : std::initializer_list<QWidget *>{edName, edEnglish, chkCash, chkBill})
        w->setEnabled(!preset);
    // The rate is locked separately from the names: for id 2 the texts and the kind are closed but
    // the rate can be changed, for id 1 the rate is closed too, and from id 4 on everything is
    // open.
    edRate->setEnabled(Id != 1);
    return true;
}

// Stops at the first failure and passes the field concerned to RefuseField. The cheap checks for
// empty texts come before the lookups for duplicates.
bool TCurrDlg::Validate()
{
    if (!AcceptTypedFields(this))
        return false;
    const TCurrencyObj limits;
    const QString name = SafeCopy(edName->text().trimmed(), 1, limits.NameLimit);
    if (name.isEmpty())
        return RefuseField(QStringLiteral("请输入货币名称！"), edName);
    const QString abbr = SafeCopy(edEnglish->text().trimmed(), 1, limits.AbbrLimit);
    if (abbr.isEmpty())
        return RefuseField(QStringLiteral("请输入英文简称！"), edEnglish);
    const int kind = chkBill->isChecked() ? 1 : 0;
    TCurrencyObj other;
    // The lookups get the id being edited, or 0 for a new currency, where EditId is -1. The kind
    // goes with them, so name and abbreviation are checked together with cash or remittance.
    other.ID = qMax(0, EditId);
    if (other.NameExists(name, kind)) {
        edName->selectAll();
        return RefuseField(QStringLiteral("货币名称") + name + QStringLiteral("已经存在"), edName);
    }
    if (other.AbbrExists(abbr, kind)) {
        edEnglish->selectAll();
        return RefuseField(QStringLiteral("英文简称") + abbr + QStringLiteral("已经存在"), edEnglish);
    }
    // Currency 1 is exempt because its rate field is locked and SaveCurrency leaves its rate
    // alone.
    if (EditId != 1 && (!edRate->IsNumber() || edRate->Value() <= 0))
        return RefuseField(QStringLiteral("请输入汇率！"), edRate);
    return true;
}

int TCurrDlg::SaveCurrency()
{
    TCurrencyObj currency;
    // An existing row is loaded before the form's values are put over it, so what the form does
    // not show keeps its stored value. With EditId at -1 the load is skipped and the blank object
    // is saved as a new currency.
    if (EditId > 0 && !currency.Load(EditId))
        return -1;
    currency.ChineseName = edName->text().trimmed();
    currency.EnglishAbbr = edEnglish->text().trimmed();
    // For currency 1 the rate that was loaded goes back unchanged.
    if (EditId != 1)
        currency.RMBPrice = Currency::fromDouble(fourDecimals(edRate->Value()));
    currency.CashOrBill = chkBill->isChecked() ? 1 : 0;
    return currency.Save() ? currency.ID : -1;
}

// The lambda keeps the id and reports success only when it is above 0, so the -1 of a failed save
// counts as a refused write. In that case the form stays as typed and can be saved again. After a
// good save the dialog stays open, so the change is announced here and the form is emptied.
void TCurrDlg::SaveNewClick()
{
    if (!Validate())
        return;
    int id = 0;
    if (!WriteOrSay(QStringLiteral("保存失败！"), [&] { return (id = SaveCurrency()) > 0; }))
        return;
    NotifyDataChanged();
    Saved = true;
    LastId = id;
    StartNew();
}

// Closes only after a successful write. The caller learns of the new row from the dialog result
// and LastId.
void TCurrDlg::SaveExitClick()
{
    if (!Validate())
        return;
    int id = 0;
    if (!WriteOrSay(QStringLiteral("保存失败！"), [&] { return (id = SaveCurrency()) > 0; }))
        return;
    Saved = true;
    LastId = id;
    accept();
}

// Rows saved earlier in the session are already written, so leaving counts as accepted. Without
// this, EditCurrency would return -1 after a "save and add new" followed by cancel, and the list
// would not reload.
void TCurrDlg::CancelExitClick()
{
    if (Saved)
        accept();
    else
        reject();
}

// ------------------------------------------------------------------------------------------------

TExchangeRateDlg::TExchangeRateDlg(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("ExchangeRateDlg"));
    setWindowTitle(QStringLiteral("外汇汇率"));
    QWidget *panel = ClientPanel();
    // Both lists are built alike and keyed by TransObjID, so their keys can be compared with each
    // other and with the ids of the edited pair.
    auto currency = [panel](const char *Name) {
        auto *d = new shell::TLsDropDownList(panel);
        d->setObjectName(QLatin1String(Name));
        d->KeyField = QStringLiteral("TransObjID");
        d->DispField = QStringLiteral("objName");
        d->AllowNone = false;
        FillCurrencyDropDown(d);
        AttachAddNew(d, QStringLiteral("CURRENCY"));
        return d;
    };
    SelCurr1 = currency("SelCurr1");
    SelCurr2 = currency("SelCurr2");
    PlaceRow(panel, QStringLiteral("货币"), SelCurr1, 16, 16, 120, 40);
    auto *ratio = new QLabel(QStringLiteral(" 比 "), panel);
    ratio->setGeometry(182, 16, 30, 24);
    PlaceRow(panel, QStringLiteral("货币"), SelCurr2, 212, 16, 100, 36);
    auto *quoted = new QLabel(QStringLiteral("报价方式："), panel);
    quoted->setGeometry(16, 50, 80, 24);
    lblRate = new QLabel(panel);
    lblRate->setObjectName(QStringLiteral("lblRate"));
    lblRate->setGeometry(100, 50, 200, 24);
    edRate = new TLsCalcuEdit(panel);
    edRate->setObjectName(QStringLiteral("edRate"));
    edRate->DisplayFormat = QStringLiteral("0.0000");
    edRate->setMaxLength(12);
    PlaceRow(panel, QStringLiteral("汇率"), edRate, 16, 82, 140, 40);
    addSaveButtons(panel, 124, btnSaveNew, btnSaveExit, btnCancel, btnHelp);
    panel->setFixedSize(426, 164);
    // The quotation label follows a choice made by the user in either list; LoadPair, which sets
    // the keys in code, calls UpdatePairName itself.
    SelCurr1->OnCloseUp = [this](QObject *) { UpdatePairName(); };
    SelCurr2->OnCloseUp = [this](QObject *) { UpdatePairName(); };
    connect(btnSaveNew, &QPushButton::clicked, this, &TExchangeRateDlg::SaveNewClick);
    connect(btnSaveExit, &QPushButton::clicked, this, &TExchangeRateDlg::SaveExitClick);
    connect(btnCancel, &QPushButton::clicked, this, &TExchangeRateDlg::CancelExitClick);
    connect(btnHelp, &QPushButton::clicked, this, &TDialogForm::ShowHelp);
}

// With EditCurr1 at -1, SaveRate neither loads an old row nor looks for a changed pair.
void TExchangeRateDlg::StartNew()
{
    EditCurr1 = EditCurr2 = -1;
    SelCurr1->SetKey(-1);
    SelCurr2->SetKey(-1);
    lblRate->clear();
    edRate->SetValue(0);
}

bool TExchangeRateDlg::LoadPair(int Curr1, int Curr2)
{
    // The pair remembered here is what SaveRate loads again and compares with the lists, to see
    // whether the user chose another pair.
    EditCurr1 = Curr1;
    EditCurr2 = Curr2;
    TCurrencyPrice rate;
    if (!rate.LoadRate(Curr1, Curr2)) {
        ShowMsgBox(QStringLiteral("读取失败！"));
        return false;
    }
    SelCurr1->SetKey(rate.ObjectID);
    SelCurr2->SetKey(rate.MessureObjectID);
    edRate->SetValue(rate.MessureQuant.toDouble());
    UpdatePairName();
    return true;
}

// The label stays empty until both lists hold a real currency, as keys of 0 or below mean no
// choice.
void TExchangeRateDlg::UpdatePairName()
{
    lblRate->setText(SelCurr1->Key() > 0 && SelCurr2->Key() > 0
                         ? TCurrExchangeCalc::GetPairName(SelCurr1->Key(), SelCurr2->Key())
                         : QString());
}

bool TExchangeRateDlg::Validate()
{
    if (SelCurr1->Key() <= 0)
        return RefuseField(QStringLiteral("请输入货币！"), SelCurr1);
    if (SelCurr2->Key() <= 0)
        return RefuseField(QStringLiteral("请输入货币！"), SelCurr2);
    // Both keys are known to be positive here, so equal keys mean the same currency was really
    // chosen twice.
    if (SelCurr1->Key() == SelCurr2->Key())
        return RefuseField(QStringLiteral("请输入两种不同的货币！"), SelCurr2);
    if (edRate->text().trimmed().isEmpty() || !edRate->IsNumber() || edRate->Value() <= 0)
        return RefuseField(QStringLiteral("请输入汇率！"), edRate);
    return true;
}

int TExchangeRateDlg::SaveRate()
{
    TCurrencyPrice rate;
    if (EditCurr1 > 0 && !rate.LoadRate(EditCurr1, EditCurr2)) {
        ShowMsgBox(QStringLiteral("读取失败！"));
        return 0;
    }
    // The order of the two currencies counts: when 2/1 is edited, choosing 3/1 makes this true,
    // and so does swapping to 1/2. For a new rate it is false.
    const bool otherPair = EditCurr1 > 0 && (SelCurr1->Key() != EditCurr1 || SelCurr2->Key() != EditCurr2);
    // The edited pair's row and the chosen pair's row change together or not at all.
    TSaveUnit unit(rate.Query);
    const auto failed = [&unit] {
        unit.Rollback();
        if (PriceMemory) // the cache took what the undone statements wrote
            PriceMemory->Load();
        return 0;
    };
    if (!unit.Started())
        return failed();
    if (otherPair) {
        // Another pair chosen: the edited pair's row gives way to it, unless it is a currency's own
        // rate (the rate its currency row holds, which every conversion falls back on).
        if (!TCurrencyPrice::IsOwnRate(EditCurr1, EditCurr2) && !rate.Delete())
            return failed();
        // The same object still holds the edited pair's row, so it is emptied before it takes the
        // chosen pair.
        rate.Clear();
    }
    rate.ObjectID = SelCurr1->Key();
    rate.MessureObjectID = SelCurr2->Key();
    rate.MessureQuant = Currency::fromDouble(fourDecimals(edRate->Value()));
    // Commit is tried only after a successful save. If either fails, both the deletion above and
    // the new row are undone.
    if (!rate.SaveReplacingInverse() || !unit.Commit())
        return failed();
    // Set only after the commit: a failed save keeps the old pair, so another try loads the same
    // row again.
    EditCurr1 = rate.ObjectID;
    EditCurr2 = rate.MessureObjectID;
    return rate.ID;
}

// SaveRate leaves the saved pair in EditCurr1 and EditCurr2; StartNew clears them, so the next
// save makes a new rate instead of changing this one.
void TExchangeRateDlg::SaveNewClick()
{
    if (!Validate())
        return;
    int id = 0;
    if (!WriteOrSay(QStringLiteral("保存失败！"), [&] { return (id = SaveRate()) > 0; }))
        return;
    NotifyDataChanged();
    Saved = true;
    LastId = id;
    StartNew();
}

void TExchangeRateDlg::SaveExitClick()
{
    if (!Validate())
        return;
    int id = 0;
    if (!WriteOrSay(QStringLiteral("保存失败！"), [&] { return (id = SaveRate()) > 0; }))
        return;
    Saved = true;
    LastId = id;
    accept();
}

void TExchangeRateDlg::CancelExitClick()
{
    if (Saved)
        accept();
    else
        reject();
}

// ------------------------------------------------------------------------------------------------

int AddCurrency()
{
    // The result of exec is ignored: LastId is still -1 if nothing was saved and holds only the
    // last id after several saves.
    TCurrDlg dlg;
    dlg.StartNew();
    dlg.exec();
    return dlg.LastId;
}

int EditCurrency(int Id)
{
    TCurrDlg dlg;
    dlg.LoadCurrency(Id);
    return dlg.exec() == QDialog::Accepted ? dlg.LastId : -1;
}

int AddExchangeRate()
{
    TExchangeRateDlg dlg;
    dlg.StartNew();
    dlg.exec();
    return dlg.LastId;
}

int EditExchangeRate(int Curr1, int Curr2)
{
    // LastId starts at 0 in this dialog, not at -1, so a caller should test for an id above 0.
    TExchangeRateDlg dlg;
    dlg.LoadPair(Curr1, Curr2);
    dlg.exec();
    return dlg.LastId;
}

} // namespace market
