/*
 * Edits a bank-detail record through one modal sheet: LoadFrom copies the record into the
 * controls, and StoreInto copies them back after OK. ShowDetail drives that order and keeps the
 * open dialog in a shared pointer, which limits the sheet to one at a time and is what Instance
 * returns. The online flag decides which of two bank choices is shown and stored, a plug-in ID or
 * an institution key.
 */
#include "UAcctDetailDlg.h"

#include "ui_TAcctDetailDlg.h"

#include "GuideFields.h"
#include "TypedFields.h"

#include "FillDropDown.h"
#include "MainCtrl.h"
#include "PluginList.h"
#include "StdAcct.h"

namespace {
// A QPointer turns null by itself when its dialog is destroyed, so leaving ShowDetail early, by an
// exception for example, leaves no dangling pointer behind.
QPointer<TAcctDetailDlg> &instance()
{
    static QPointer<TAcctDetailDlg> dialog;
    return dialog;
}
} // namespace

TAcctDetailDlg::TAcctDetailDlg(QWidget *parent) : TDialogForm(parent), form(std::make_unique<Ui::TAcctDetailDlg>())
{
    form->setupUi(ClientPanel());
    setObjectName(QStringLiteral("AcctDetailDlg"));
    setWindowTitle(QStringLiteral("账户详细资料"));
    form->edtPassword->setEchoMode(QLineEdit::Password);
    form->edtRate->DisplayFormat = QStringLiteral("0.00");
    form->edtRate->FieldName = QStringLiteral("利率");
    form->edtBank->AllowNone = true;
    FillPersonDropDown(PersonKindInstitution, form->edtBank);
    HookAddNew(form->edtBank, QStringLiteral("Institution"), false);
    // The installed online-banking plug-ins, in scan order, whatever their kind.
    {
        // The plug-in list lives only within this block; the drop-down keeps the names as text and
        // the IDs as item data, which LoadFrom searches and StoreInto reads.
        QList<QPair<QString, int>> banks;
        const std::unique_ptr<TPluginList> plugins = TPluginList::Create();
        for (int i = 0; i < plugins->Count(); ++i)
            banks.append({plugins->GetPlugin(i)->Name, plugins->GetPlugin(i)->Id});
        SetOnlineBanks(banks);
    }
    // clicked fires for the user's clicks but not for setChecked, which is why LoadFrom calls
    // ShowOnline itself.
    connect(form->ckbIsOnline, &QCheckBox::clicked, this, [this](bool Checked) { ShowOnline(Checked); });
    // A rate that is no number is refused by name instead of being kept as 0.
    connect(form->btnOK, &QPushButton::clicked, this, [this] {
        // A refused field skips accept(), so the sheet stays open and the record is untouched.
        if (AcceptTypedFields(this))
            accept();
    });
    connect(form->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Defaulted here because unique_ptr needs the complete Ui type to delete the form; the header only
// declares it.
TAcctDetailDlg::~TAcctDetailDlg() = default;

TAcctDetailDlg *TAcctDetailDlg::Instance() { return instance(); }

void TAcctDetailDlg::SetOnlineBanks(const QList<QPair<QString, int>> &Banks)
{
    form->edtOnlineBank->clear();
    for (const auto &bank : Banks)
        form->edtOnlineBank->addItem(bank.first, bank.second);
    // A combo box selects its first item when filled from empty; without this reset the first bank
    // would look chosen by the user.
    form->edtOnlineBank->setCurrentIndex(-1);
}

void TAcctDetailDlg::ShowOnline(bool Online)
{
    form->Label10->setVisible(Online);
    form->edtOnlineBank->setVisible(Online);
    form->Label1->setVisible(!Online);
    form->edtBank->setVisible(!Online);
}

void TAcctDetailDlg::LoadFrom(const TAcctDetail &Detail)
{
    LimitEditBytes(form->edtClientNo, Detail.ClientNoLimit);
    LimitEditBytes(form->edtAcctNo, Detail.AcctNoLimit);
    LimitEditBytes(form->edtCardNo, Detail.CardNoLimit);
    LimitEditBytes(form->edtTele, Detail.TeleLimit);
    LimitEditBytes(form->edtContact, Detail.ContactLimit);
    LimitEditBytes(form->edtPassword, Detail.PasswordLimit);
    LimitEditBytes(form->edtNote, Detail.NoteLimit);
    form->ckbIsOnline->setChecked(Detail.IsOnline);
    // findData gives -1 for an ID that is not in the list, which leaves no bank selected.
    if (Detail.IsOnline)
        form->edtOnlineBank->setCurrentIndex(form->edtOnlineBank->findData(Detail.BankID));
    else
        form->edtBank->SetKey(Detail.InstitutionID);
    ShowOnline(Detail.IsOnline);
    form->edtClientNo->setText(Detail.ClientNo);
    form->edtAcctNo->setText(Detail.AcctNo);
    form->edtCardNo->setText(Detail.CardNo);
    form->edtRate->SetValue(Detail.Rate);
    form->edtContact->setText(Detail.Contact);
    form->edtTele->setText(Detail.Tele);
    form->edtPassword->setText(Detail.Password);
    form->edtNote->setText(Detail.Note);
    // The hidden box still carries the record's flag: the user cannot switch the kind of bank, yet
    // StoreInto reads the flag from here.
    form->ckbIsOnline->hide();
}

void TAcctDetailDlg::StoreInto(TAcctDetail &Detail) const
{
    // The flag goes in first because the branch below reads it back from Detail to decide which
    // bank field to write; the other bank field keeps its old value.
    Detail.SetIsOnline(form->ckbIsOnline->isChecked());
    Detail.SetAcctNo(form->edtAcctNo->text());
    Detail.SetCardNo(form->edtCardNo->text());
    Detail.SetClientNo(form->edtClientNo->text());
    Detail.SetContact(form->edtContact->text());
    Detail.SetTele(form->edtTele->text());
    Detail.Rate = form->edtRate->Value();
    if (Detail.IsOnline) {
        const int i = form->edtOnlineBank->currentIndex();
        Detail.BankID = i < 0 ? 0 : form->edtOnlineBank->itemData(i).toInt();
    } else {
        // No bank is stored as 0, so a key of -1 becomes 0 while a key of 12 stays 12.
        Detail.InstitutionID = std::max(form->edtBank->Key(), 0);
    }
    Detail.SetPassword(form->edtPassword->text());
    Detail.SetNote(form->edtNote->text());
}

bool TAcctDetailDlg::ShowDetail(const QString &Name, TAcctDetail &Detail, const QString &Prefix)
{
    // This false looks the same to the caller as a cancel, and Detail is unchanged in both cases.
    if (instance())
        return false; // one sheet at a time
    TAcctDetailDlg dialog;
    instance() = &dialog;
    dialog.setWindowTitle(Prefix + QStringLiteral("详细资料"));
    dialog.form->lbAcctName->setText(Prefix + QStringLiteral("名称：")
                                     + (Name.isEmpty() ? QStringLiteral("未命名") : Name));
    dialog.LoadFrom(Detail);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok)
        dialog.StoreInto(Detail);
    // The dialog is a local object, so the pointer is cleared before it goes out of scope and the
    // next call can open a sheet.
    instance() = nullptr;
    return ok;
}
