/*
 * Edits one person or institution in a modal dialog and hands the saved row's ID back to the
 * caller. The static entry points build the dialog, fill or clear it and run it. Both save buttons
 * validate the fields first, then write through SaveEntry and record the outcome in LastId and
 * Saved. EditId decides what a save means: 0 while a new entry is typed, the row's ID while an
 * existing one is edited. The type box drives which fields are visible and enabled, and later
 * steps test that enabled state instead of the type.
 */
#include "PersonDlg.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"
#include "TypedFields.h"

#include "ui_TPersonDlg.h"

#include "Person.h"
#include "tvUtils.h"

#include "JetDate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
// Pictures the institution list offers (indexes into the program's icon list).
constexpr int InstitutionIconCount = 40;
} // namespace

TPersonDlg::TPersonDlg(QWidget *parent) : TDialogForm(parent), form(std::make_unique<Ui::TPersonDlg>())
{
    form->setupUi(ClientPanel());
    form->lblDate->setBuddy(form->dpkDate); // names the field in a refusal
    setObjectName(QStringLiteral("PersonDlg"));
    setWindowTitle(QStringLiteral("人员与机构"));
    // A default entry serves here as the source of the byte limits for the three text fields.
    TPersonOrg limits;
    LimitEditBytes(form->edName, limits.NameLimit);
    LimitEditBytes(form->edConnect, limits.ConnectLimit);
    LimitEditBytes(form->edAddress, limits.AddressLimit);
    // Text and data of an item are both its index, so the number SaveEntry reads from the data is
    // the position LoadEntry selects.
    for (int i = 0; i < InstitutionIconCount; ++i)
        form->RzICBIcon->addItem(QString::number(i), i);
    form->RzICBIcon->setCurrentIndex(0);
    // The buttons keep their own captions.
    for (QPushButton *b : {form->btnSaveNew, form->btnSaveExit, form->btnCancelExit})
        b->setProperty("Tag", 1);
    connect(form->cbType, &QComboBox::currentIndexChanged, this, &TPersonDlg::TypeChanged);
    connect(form->btnSaveNew, &QPushButton::clicked, this, &TPersonDlg::SaveNewClick);
    connect(form->btnSaveExit, &QPushButton::clicked, this, &TPersonDlg::SaveExitClick);
    connect(form->btnCancelExit, &QPushButton::clicked, this, &TPersonDlg::CancelExitClick);
    connect(form->btnHelp, &QPushButton::clicked, this, &TDialogForm::ShowHelp);
    // The connection above catches later changes of the type, so the fields for the initial type
    // are set by hand.
    TypeChanged();
}

// Defined here because the unique_ptr needs the complete Ui::TPersonDlg, which the header just
// forward-declares.
TPersonDlg::~TPersonDlg() = default;

void TPersonDlg::TypeChanged()
{
    // The box's index is compared with the type constants directly, so its items must stay in the
    // order of those constants.
    const bool family = form->cbType->currentIndex() == ptFamily;
    const bool institution = form->cbType->currentIndex() == ptInstitution;
    for (QWidget *w : {static_cast<QWidget *>(form->lblDate), static_cast<QWidget *>(form->dpkDate),
                       static_cast<QWidget *>(form->lblSex), static_cast<QWidget *>(form->rbMale),
                       static_cast<QWidget *>(form->rbFemale)})
        w->setVisible(family);
    // Hiding a widget leaves isEnabled() true, and ResetFields and Validate test isEnabled(), so
    // the state is set explicitly.
    form->dpkDate->setEnabled(family);
    form->rbMale->setEnabled(family);
    form->rbFemale->setEnabled(family);
    form->lblIcon->setVisible(institution);
    form->RzICBIcon->setVisible(institution);
}

void TPersonDlg::LoadEntry(int ID)
{
    EditId = ID;
    TPersonOrg person;
    if (!person.Load(ID)) {
        ShowMsgBox(QStringLiteral("读取失败！"));
        return;
    }
    form->edName->setText(person.Name);
    form->edAddress->setText(person.Address);
    form->edConnect->setText(person.Connect);
    // A stored type above ptInstitution selects the first item.
    form->cbType->setCurrentIndex(person.Type <= ptInstitution ? person.Type : 0);
    // A picture number outside the list is clamped: with 40 pictures, 45 selects 39 and -1 selects
    // 0.
    form->RzICBIcon->setCurrentIndex(qBound(0, person.Icon, form->RzICBIcon->count() - 1));
    if (person.Type == ptFamily) {
        (person.IsMale ? form->rbMale : form->rbFemale)->setChecked(true);
        form->dpkDate->SetDate(person.Birth);
    }
    // setCurrentIndex emits nothing when the index stays the same, so the field states are
    // refreshed explicitly.
    TypeChanged();
}

void TPersonDlg::ResetFields()
{
    // With 0 here the next save makes a new entry instead of overwriting the one just saved or
    // loaded.
    EditId = 0;
    form->edName->clear();
    form->edConnect->clear();
    form->edAddress->clear();
    // Enabled means the type is a family member; the type must therefore be chosen before this
    // method runs. For other types the date and sex keep their values.
    if (form->dpkDate->isEnabled())
        form->dpkDate->SetDate(jetdate::today());
    if (form->rbMale->isEnabled())
        form->rbMale->setChecked(true);
    form->edName->setFocus();
}

bool TPersonDlg::Validate()
{
    auto refuse = [](const QString &text, QWidget *focus) {
        ShowMsgBox(text);
        focus->setFocus();
        return false;
    };
    // Trimmed as in SaveEntry, so a name of blanks counts as empty and the name checked for
    // duplicates is the one stored.
    const QString name = form->edName->text().trimmed();
    if (name.isEmpty())
        return refuse(QStringLiteral("请输入名称！"), form->edName);
    if (!AcceptTypedFields(this))
        return false;
    // Carries the ID of the edited entry, or 0 for a new one, into the name check.
    TPersonOrg other;
    other.ID = EditId;
    if (other.NameExists(name))
        return refuse(QStringLiteral("该名称已经存在，请重新输入!"), form->edName);
    // The date is disabled for contacts and institutions, so a bad value in the hidden field
    // cannot block their save.
    if (form->dpkDate->isEnabled() && !jetdate::isValidDate(form->dpkDate->Date()))
        return refuse(QStringLiteral("请输入正确的日期格式！"), form->dpkDate);
    return true;
}

int TPersonDlg::SaveEntry()
{
    const int type = form->cbType->currentIndex();
    // Family members are saved through TFamilies; contacts and institutions go through the base
    // class with Type telling them apart. Birth is filled for family members and otherwise keeps
    // the object's initial value.
    std::unique_ptr<TPersonOrg> person =
        type == ptFamily ? std::make_unique<TFamilies>() : std::make_unique<TPersonOrg>();
    if (type == ptFamily)
        person->Birth = form->dpkDate->Date();
    person->ID = EditId;
    person->Type = quint8(type);
    person->Name = form->edName->text().trimmed();
    person->Address = form->edAddress->text().trimmed();
    person->Connect = form->edConnect->text().trimmed();
    person->Icon = form->RzICBIcon->currentData().toInt();
    person->IsMale = form->rbMale->isChecked();
    // The ID is read after Save has run, so an ID assigned during the save reaches the caller.
    return person->Save() ? person->ID : -1;
}

void TPersonDlg::SaveExitClick()
{
    if (!Validate())
        return;
    int id = -1;
    // The lambda does two jobs: it keeps the ID for LastId and reports success as ID >= 0. After a
    // failure the dialog stays open with the typed fields untouched.
    if (!WriteOrSay(QStringLiteral("保存失败！"), [&] { return (id = SaveEntry()) >= 0; }))
        return;
    LastId = id;
    Saved = true;
    accept();
}

void TPersonDlg::SaveNewClick()
{
    if (!Validate())
        return;
    int id = -1;
    if (!WriteOrSay(QStringLiteral("保存失败！"), [&] { return (id = SaveEntry()) >= 0; }))
        return;
    // This dialog remains open after the save, and its caller regains control only when it ends,
    // so the notice is sent here.
    NotifyDataChanged();
    LastId = id;
    Saved = true;
    ResetFields();
}

void TPersonDlg::CancelExitClick()
{
    // An earlier "save and new" has already written to the book, so leaving then counts as
    // accepted and EditPerson returns LastId instead of -1.
    if (Saved)
        accept();
    else
        reject();
}

void TPersonDlg::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    form->edName->setFocus();
}

int TPersonDlg::AddPerson(int Kind)
{
    TPersonDlg dlg;
    // The type comes before ResetFields, which fills the date and sex by their enabled state.
    dlg.form->cbType->setCurrentIndex(Kind >= 0 && Kind <= 2 ? Kind : 0);
    dlg.ResetFields();
    dlg.exec();
    return dlg.LastId;
}

int TPersonDlg::EditPerson(int ID)
{
    TPersonDlg dlg;
    dlg.LoadEntry(ID);
    // LastId need not equal ID: after "save and new" EditId is 0, so a further save in the same
    // dialog returns the ID of another entry.
    return dlg.exec() == QDialog::Accepted ? dlg.LastId : -1;
}
