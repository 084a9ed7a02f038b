/*
 * Holds two dialogs around a security record: one edits name, code, type and currency, the other
 * gives a subscribed share its listing code. In the editor the type drives the rest: type 11 shows
 * a currency field, and for the other types the currency is derived from the type when saving. The
 * type list can be narrowed by a bit mask, which must happen before StartNew selects an entry. The
 * code dialog renames the record when the new code is free and merges it into the other security
 * when the code is taken. The free functions at the end create a dialog, prepare it, run it and
 * return its Result.
 */
#include "EditSecurity.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "MasterDialogKit.h"

#include "LsDropDownEdit.h"
#include "TypedFields.h"

#include "Book.h"
#include "BusiSetting.h"
#include "DicList.h"
#include "FillDropDown.h"
#include "TransObject.h"
#include "tvUtils.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace market {

// m_security comes first because its NameLimit and CodeLimit bound the text fields.
TEditSecurityFm::TEditSecurityFm(QWidget *parent) : TDialogForm(parent), m_security(std::make_unique<TSecuritiesObj>())
{
    setObjectName(QStringLiteral("EditSecurityFm"));
    setWindowTitle(QStringLiteral("添加股票"));
    QWidget *panel = ClientPanel();
    RzEditName = new QLineEdit(panel);
    RzEditName->setObjectName(QStringLiteral("RzEditName"));
    LimitEditBytes(RzEditName, m_security->NameLimit);
    PlaceRow(panel, QStringLiteral("名称"), RzEditName, 16, 16, 200, 50);
    RzEditCode = new QLineEdit(panel);
    RzEditCode->setObjectName(QStringLiteral("RzEditCode"));
    LimitEditBytes(RzEditCode, m_security->CodeLimit);
    PlaceRow(panel, QStringLiteral("代码"), RzEditCode, 16, 48, 200, 50);
    RzComboBoxType = new QComboBox(panel);
    RzComboBoxType->setObjectName(QStringLiteral("RzComboBoxType"));
    PlaceRow(panel, QStringLiteral("类型"), RzComboBoxType, 16, 80, 200, 50);
    edtCurrType = new shell::TLsDropDownList(panel);
    edtCurrType->setObjectName(QStringLiteral("edtCurrType"));
    edtCurrType->KeyField = QStringLiteral("TransObjID");
    edtCurrType->DispField = QStringLiteral("ObjName");
    lbl1 = PlaceRow(panel, QStringLiteral("币种"), edtCurrType, 16, 112, 200, 50);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    RzButtonOK = PlaceButton(panel, "RzButtonOK", QStringLiteral("确定"), 16, 156);
    RzButtonCancel = PlaceButton(panel, "RzButtonCancel", QStringLiteral("取消"), 104, 156);
    RzButtonHelp = PlaceButton(panel, "RzButtonHelp", QStringLiteral("帮助"), 192, 156);
    panel->setFixedSize(290, 200);
    RzButtonOK->setDefault(true);
    FillCurrencyDropDown(edtCurrType);
    edtCurrType->SetKey(TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 1);
    AttachAddNew(edtCurrType, QStringLiteral("Currency"));
    // Filled before the change signal is connected, so TypeChanged does not run for each step of
    // the filling. The explicit call at the end of the constructor then sets the currency row
    // once.
    FillTypes(0);
    connect(RzComboBoxType, &QComboBox::currentIndexChanged, this, &TEditSecurityFm::TypeChanged);
    connect(RzButtonOK, &QPushButton::clicked, this, [this] {
        RzButtonOKClick();
    });
    connect(RzButtonCancel, &QPushButton::clicked, this, [this] {
        Result = 0;
        reject();
    });
    connect(RzButtonHelp, &QPushButton::clicked, this, &TDialogForm::ShowHelp);
    TypeChanged();
}

TEditSecurityFm::~TEditSecurityFm() = default;

// Bit n of Allowed admits type n, and 0 admits all of 1 to 11. With 0x7E, bits 1 to 6 are set and
// the list gets types 1 to 6. The type number is kept as item data because the position in a
// narrowed list no longer matches it.
void TEditSecurityFm::FillTypes(quint16 Allowed)
{
    RzComboBoxType->clear();
    for (int type = 1; type <= 11; ++type)
        if (Allowed == 0 || (Allowed >> type) & 1u)
            RzComboBoxType->addItem(TDicList::GetStockTypeName(type), type);
    RzComboBoxType->setCurrentIndex(RzComboBoxType->count() > 0 ? 0 : -1);
}

// Returns 0 when nothing is selected, which is no valid type and is refused on saving.
int TEditSecurityFm::SelectedType() const
{
    return RzComboBoxType->currentIndex() >= 0 ? RzComboBoxType->currentData().toInt() : 0;
}

void TEditSecurityFm::StartNew(int Id, int Type)
{
    setWindowTitle(QStringLiteral("添加股票"));
    m_security->Clear();
    m_security->ID = qMax(0, Id);
    // A Type that is not in the list, such as the 0 passed by AddSecurity, falls back to the first
    // entry, or to no selection if the list is empty.
    const int at = RzComboBoxType->findData(Type);
    RzComboBoxType->setCurrentIndex(at >= 0 ? at : (RzComboBoxType->count() > 0 ? 0 : -1));
    // Called explicitly because setCurrentIndex emits no signal when the index stays the same.
    TypeChanged();
}

bool TEditSecurityFm::LoadSecurity(int Id)
{
    setWindowTitle(QStringLiteral("修改股票"));
    if (!m_security->Load(Id))
        return false;
    RzEditName->setText(m_security->SecuName);
    RzEditCode->setText(m_security->SecuCode);
    // A stored type missing from the list gives -1 and clears the selection, so the user must pick
    // one before saving.
    RzComboBoxType->setCurrentIndex(RzComboBoxType->findData(m_security->SecuType));
    const bool used = m_security->IsUsed();
    RzComboBoxType->setEnabled(!used);
    // Only type 11 has a currency of its own to restore. For the rest the field is hidden and
    // keeps the default set by the constructor.
    if (m_security->SecuType == 11) {
        edtCurrType->SetKey(m_security->CurrType);
        edtCurrType->setEnabled(!used);
    }
    TypeChanged();
    return true;
}

// The label and the field are switched together so that no caption is left without its field.
void TEditSecurityFm::TypeChanged()
{
    const bool other = SelectedType() == 11;
    edtCurrType->setVisible(other);
    lbl1->setVisible(other);
}

void TEditSecurityFm::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    RzEditName->setFocus();
}

// The record is changed only after all checks. Unlike the code, the name is not tested for
// duplicates.
bool TEditSecurityFm::RzButtonOKClick()
{
    // The texts are tested as they will be stored: trimmed and cut to the column.
    const QString name = SafeCopy(RzEditName->text().trimmed(), 1, m_security->NameLimit);
    if (name.isEmpty())
        return RefuseField(QStringLiteral("请输入证券名称！"), RzEditName);
    const QString code = RzEditCode->text().trimmed();
    if (code.isEmpty())
        return RefuseField(QStringLiteral("请输入证券代码！"), RzEditCode);
    if (TextTaken("TBSecurities", "SecuCode", SafeCopy(code, 1, m_security->CodeLimit), m_security->ID))
        return RefuseField(QStringLiteral("已有相同代码的证券存在，请重新输入证券代码！"), RzEditCode);
    const int type = SelectedType();
    if (type <= 0)
        return RefuseField(QStringLiteral("请选择证券类型！"), RzComboBoxType);
    // The currency is required only for type 11; for other types the user can't see the field, so
    // a refusal there could not be answered.
    if (type == 11 && edtCurrType->Key() <= 0)
        return RefuseField(QStringLiteral("请选择币种！"), edtCurrType);
    m_security->SecuName = name;
    m_security->SecuCode = code;
    m_security->SecuType = type;
    // The hidden field's key is ignored for types other than 11, so a choice made before switching
    // the type does not leak into the record.
    m_security->CurrType = type == 11 ? edtCurrType->Key() : SecuCurrency(type, 0);
    // A refused write shows the returned text and keeps the dialog open; Result is set only past
    // this point.
    if (const auto said = RefusedWrite(QStringLiteral("保存失败！"), [&] { return m_security->Save(); }))
        return RefuseField(*said, RzEditName);
    Result = m_security->ID;
    accept();
    return true;
}

// ------------------------------------------------------------------------------------------------

TSecurityCodeConvertFm::TSecurityCodeConvertFm(QWidget *parent)
    : TDialogForm(parent), m_security(std::make_unique<TSecuritiesObj>())
{
    setObjectName(QStringLiteral("SecurityCodeConvertFm"));
    setWindowTitle(QStringLiteral("申购股上市代码转换"));
    QWidget *panel = ClientPanel();
    RzEditCode1 = new QLineEdit(panel);
    RzEditCode1->setObjectName(QStringLiteral("RzEditCode1"));
    RzEditCode1->setReadOnly(true);
    PlaceRow(panel, QStringLiteral("申购股代码"), RzEditCode1, 16, 16, 140, 80);
    RzEditCode2 = new QLineEdit(panel);
    RzEditCode2->setObjectName(QStringLiteral("RzEditCode2"));
    LimitEditBytes(RzEditCode2, m_security->CodeLimit);
    PlaceRow(panel, QStringLiteral("上市后代码"), RzEditCode2, 16, 48, 140, 80);
    RzButtonOK = PlaceButton(panel, "RzButtonOK", QStringLiteral("确定"), 56, 92);
    RzButtonCancel = PlaceButton(panel, "RzButtonCancel", QStringLiteral("取消"), 144, 92);
    RzButtonHelp = PlaceButton(panel, "RzButtonHelp", QStringLiteral("帮助"), 232, 92);
    RzButtonHelp->hide();
    RzButtonOK->setDefault(true);
    panel->setFixedSize(260, 136);
    connect(RzButtonOK, &QPushButton::clicked, this, [this] { RzButtonOKClick(); });
    // Cancel leaves Result alone, since it is written only where the code was really changed.
    connect(RzButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TSecurityCodeConvertFm::~TSecurityCodeConvertFm() = default;

// Must succeed before OK can do anything: RzButtonOKClick refuses to go on while the record is not
// loaded.
bool TSecurityCodeConvertFm::LoadSecurity(int Id)
{
    if (!m_security->Load(Id))
        return false;
    RzEditCode1->setText(m_security->SecuCode);
    return true;
}

// The new code has three outcomes. A free code is written to this record, the code of another
// security leads to a merge into that one, and the record's own code changes nothing and just
// closes the dialog without setting Result.
bool TSecurityCodeConvertFm::RzButtonOKClick()
{
    const QString code = RzEditCode2->text().trimmed();
    RzEditCode2->setText(code);
    if (code.isEmpty())
        return RefuseField(QStringLiteral("请输入上市后代码！"), RzEditCode2);
    // Both ends are anchored, so the whole text must be 4 to 8 ASCII letters or digits: "AB12"
    // passes, "AB1" is too short and "AB-12" has a wrong character. Being static, the expression
    // is built once.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9]{4,8}$"));
    if (HasWideChar(code) || !valid.match(code).hasMatch())
        return RefuseField(QStringLiteral("请输入由4至8位字母和数字构成的合法代码！"), RzEditCode2);
    if (!m_security->Loaded)
        return RefuseField(QStringLiteral("读取失败！"), RzEditCode2);
    const int other = m_security->FindByCode(code);
    if (other == 0) {
        m_security->SecuCode = code;
        if (const auto said = RefusedWrite(QStringLiteral("保存失败！"), [&] { return m_security->Save(); }))
            return RefuseField(*said, RzEditCode2);
        Result = 1;
    } else if (other != m_security->ID) {
        // A failed merge leaves the dialog open so that another code can be tried.
        if (!m_security->MergeInto(other))
            return RefuseField(QStringLiteral("代码转换失败，两个证券都没有改变！"), RzEditCode2);
        Result = 1;
    }
    accept();
    return true;
}

// ------------------------------------------------------------------------------------------------

quint16 SecurityTypesOfKind(int Kind)
{
    // Translates a kind into the mask FillTypes expects. Kinds 2 and 3 map crosswise to types 8
    // and 7, so a kind can't be used as a type number. An unknown kind gives 0, which FillTypes
    // takes as no restriction.
    switch (Kind) {
    case 1: return 0x7E; // 1 to 6
    case 2: return 1u << 8;
    case 3: return 1u << 7;
    case 4: return 1u << 9;
    case 5: return 1u << 10;
    case 6: return 1u << 11;
    default: return 0;
    }
}

int EditSecurity(int Id, int Type)
{
    TEditSecurityFm dlg;
    if (Id <= 0)
        dlg.StartNew(Id, Type);
    else
        dlg.LoadSecurity(Id);
    dlg.exec();
    return dlg.Result;
}

// The order matters: StartNew picks the first entry of the list, so the list must already be
// narrowed. Kind 6, for instance, leaves only type 11 and therefore opens with the currency field
// visible.
int AddSecurity(int Kind)
{
    TEditSecurityFm dlg;
    dlg.FillTypes(SecurityTypesOfKind(Kind));
    dlg.StartNew(-1, 0);
    dlg.exec();
    return dlg.Result;
}

// Returns 0 without showing the dialog when the security can't be loaded.
int ConvertSecurityCode(int Id)
{
    TSecurityCodeConvertFm dlg;
    if (!dlg.LoadSecurity(Id))
        return 0;
    dlg.exec();
    return dlg.Result;
}

} // namespace market
