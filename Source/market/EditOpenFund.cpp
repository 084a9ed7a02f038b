/*
 * Edits one open-end fund through a dialog whose fields mirror the m_fund record. StartNew or
 * LoadFund must run after construction to prepare that record, since RzButtonOKClick later saves
 * into it and uses its ID in the duplicate checks. Fees cross between two scales: percentOf
 * multiplies by 100 for display, and the save divides by 100 again. EditOpenFund ties the steps
 * together and returns Result, which is nonzero only after a successful save.
 */
#include "EditOpenFund.h"
#include "RefusedWrite.h"

#include "MasterDialogKit.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "TypedFields.h"

#include "Book.h"
#include "BusiSetting.h"
#include "BusinessUT.h"
#include "FillDropDown.h"
#include "TransObject.h"
#include "tvUtils.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace market {

namespace {

// A fee as a percentage; the shown value is rounded to the edit's two decimals.
double percentOf(double Fraction) { return std::round(Fraction * 100 * 10000) / 10000; }

// A stored text as Save stores it: trimmed and cut to the column's bytes.
QString asStored(const QString &Text, int Bytes) { return SafeCopy(Text.trimmed(), 1, Bytes); }

} // namespace

// The record is created before the body runs, because its ShortNameLimit and CodeLimit set how
// much the two text fields accept.
TEditOpenFundFm::TEditOpenFundFm(QWidget *parent) : TDialogForm(parent), m_fund(std::make_unique<TOpenFundObj>())
{
    setObjectName(QStringLiteral("EditOpenFundFm"));
    setWindowTitle(QStringLiteral("添加基金"));
    QWidget *panel = ClientPanel();
    RzEditSimpleName = new QLineEdit(panel);
    RzEditSimpleName->setObjectName(QStringLiteral("RzEditSimpleName"));
    LimitEditBytes(RzEditSimpleName, m_fund->ShortNameLimit);
    PlaceRow(panel, QStringLiteral("名称"), RzEditSimpleName, 16, 16, 200, 80);
    RzEditCode = new QLineEdit(panel);
    RzEditCode->setObjectName(QStringLiteral("RzEditCode"));
    LimitEditBytes(RzEditCode, m_fund->CodeLimit);
    PlaceRow(panel, QStringLiteral("代码"), RzEditCode, 16, 48, 200, 80);
    LsDDLCurrType = new shell::TLsDropDownList(panel);
    LsDDLCurrType->setObjectName(QStringLiteral("LsDDLCurrType"));
    LsDDLCurrType->KeyField = QStringLiteral("TransObjID");
    LsDDLCurrType->DispField = QStringLiteral("ObjName");
    LsDDLCurrType->AllowNone = false;
    PlaceRow(panel, QStringLiteral("币种"), LsDDLCurrType, 16, 80, 200, 80);
    auto *group = new QGroupBox(QStringLiteral(" 费率 "), panel);
    group->setGeometry(12, 114, 300, 92);
    // Builds one fee edit and returns it for the member pointer. Both fees start at 0, so they are
    // valid even if the user leaves them alone.
    auto fee = [group](const char *Name, const QString &Caption, int Top) {
        auto *edit = new TLsCalcuEdit(group);
        edit->setObjectName(QLatin1String(Name));
        edit->DisplayFormat = QStringLiteral("0.00");
        edit->setMaxLength(8);
        edit->SetValue(0);
        PlaceRow(group, Caption, edit, 8, Top, 120, 90);
        return edit;
    };
    RzEditBuyFee = fee("RzEditBuyFee", QStringLiteral("申购费率(%)"), 24);
    RzEditSellFee = fee("RzEditSellFee", QStringLiteral("赎回费率(%)"), 56);
    RzButtonOK = PlaceButton(panel, "RzButtonOK", QStringLiteral("确定"), 40, 220);
    RzButtonCancel = PlaceButton(panel, "RzButtonCancel", QStringLiteral("取消"), 128, 220);
    RzButtonHelp = PlaceButton(panel, "RzButtonHelp", QStringLiteral("帮助"), 216, 220);
    RzButtonOK->setDefault(true);
    panel->setFixedSize(324, 264);
    FillCurrencyDropDown(LsDDLCurrType);
    AttachAddNew(LsDDLCurrType, QStringLiteral("Currency"));
    connect(RzButtonOK, &QPushButton::clicked, this, [this] { RzButtonOKClick(); });
    connect(RzButtonCancel, &QPushButton::clicked, this, [this] {
        Result = 0;
        reject();
    });
    connect(RzButtonHelp, &QPushButton::clicked, this, &TDialogForm::ShowHelp);
}

// Placed here because the header only forward declares TOpenFundObj, and unique_ptr needs the full
// type to delete it.
TEditOpenFundFm::~TEditOpenFundFm() = default;

// Leaves the name and code edits as they are, so it suits a dialog that has just been built. An Id
// of 0 or below is stored as 0.
void TEditOpenFundFm::StartNew(int Id)
{
    setWindowTitle(QStringLiteral("添加基金"));
    m_fund->Clear();
    m_fund->ID = qMax(0, Id);
    // Without a settings object the currency with key 1 is preselected.
    LsDDLCurrType->SetKey(TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 1);
    RzEditBuyFee->SetValue(0);
    RzEditSellFee->SetValue(0);
}

// The record is read before any field is filled; if that fails, the method returns false and the
// edits keep their initial content.
bool TEditOpenFundFm::LoadFund(int Id)
{
    setWindowTitle(QStringLiteral("修改基金"));
    if (!m_fund->Load(Id))
        return false;
    RzEditSimpleName->setText(m_fund->ShortName);
    RzEditCode->setText(m_fund->Code);
    LsDDLCurrType->SetKey(m_fund->CurrType);
    // A stored 0.015 is shown as 1.5. The rounding to four decimals inside percentOf hides the
    // small errors of binary fractions.
    RzEditBuyFee->SetValue(percentOf(m_fund->SGRate));
    RzEditSellFee->SetValue(percentOf(m_fund->SHRate));
    // The currency is fixed once the fund is in use, while names, code and fees can still change.
    LsDDLCurrType->setEnabled(!m_fund->IsUsed());
    return true;
}

void TEditOpenFundFm::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    // Focus is set after the base class has handled the event, so each time the dialog is shown
    // typing starts in the name field.
    RzEditSimpleName->setFocus();
}

// Checks run from the top field down and stop at the first refusal, so only one message appears
// per click. m_fund is written after the last check, which keeps a refused input out of the
// record.
bool TEditOpenFundFm::RzButtonOKClick()
{
    const QString name = asStored(RzEditSimpleName->text(), m_fund->ShortNameLimit);
    if (name.isEmpty())
        return RefuseField(QStringLiteral("请输入基金名称！"), RzEditSimpleName);
    if (TextTaken("TBOpenFund", "ShortName", name, m_fund->ID))
        return RefuseField(QStringLiteral("已有相同名称的基金存在，请重新输入基金名称！"), RzEditSimpleName);
    const QString code = asStored(RzEditCode->text(), m_fund->CodeLimit);
    if (code.isEmpty())
        return RefuseField(QStringLiteral("请输入基金代码！"), RzEditCode);
    // Name and code must each be unique on their own; a new name with a code already taken is
    // still refused.
    if (TextTaken("TBOpenFund", "Code", code, m_fund->ID))
        return RefuseField(QStringLiteral("已有相同代码的基金存在，请重新输入基金代码！"), RzEditCode);
    if (LsDDLCurrType->Key() <= 0)
        return RefuseField(QStringLiteral("请选择币种！"), LsDDLCurrType);
    // A fee that is no number, or not between 0 and 100 percent, is refused rather than stored as 0.
    for (TLsCalcuEdit *fee : {RzEditBuyFee, RzEditSellFee}) {
        // An empty fee passes this test and is stored as 0 further down. Exactly 0 and exactly 100
        // are accepted.
        const QString text = fee->text().trimmed();
        if (!text.isEmpty() && (!fee->IsNumber() || fee->Value() < 0 || fee->Value() > 100))
            return RefuseField(QStringLiteral("请输入0至100之间的费率！"), fee);
    }
    m_fund->ShortName = name;
    // The dialog has no field for the full name, so saving an existing fund replaces its FullName
    // with the short name.
    m_fund->FullName = name;
    m_fund->Code = code;
    m_fund->CurrType = LsDDLCurrType->Key();
    // Percent back to a fraction: 1.5 is stored as 0.015. The empty text is handled apart so that
    // Value() is not asked for it.
    m_fund->SGRate = RzEditBuyFee->text().trimmed().isEmpty() ? 0 : RzEditBuyFee->Value() / 100;
    m_fund->SHRate = RzEditSellFee->text().trimmed().isEmpty() ? 0 : RzEditSellFee->Value() / 100;
    // When the write is refused, the returned text is shown and the dialog remains open with the
    // input intact.
    if (const auto said = RefusedWrite(QStringLiteral("保存失败！"), [&] { return m_fund->Save(); }))
        return RefuseField(*said, RzEditSimpleName);
    Result = m_fund->ID;
    accept();
    return true;
}

// The dialog lives on the stack and exec() blocks until it closes, so Result can be read directly
// afterwards.
int EditOpenFund(int Id)
{
    TEditOpenFundFm dlg;
    if (Id <= 0)
        dlg.StartNew(Id);
    else
        dlg.LoadFund(Id);
    dlg.exec();
    return dlg.Result;
}

} // namespace market
