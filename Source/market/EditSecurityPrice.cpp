/*
 * Runs the modal dialog that adds or changes one price on one day for a security, an open fund or
 * a bond. The constructor builds the fields and creates the one object in m_object that fits the
 * kind, and Prepare must follow it before the dialog is shown. Picking an entry loads it into that
 * same object and fills in the price it returns for the chosen day. OK checks the input, saves
 * through AddPrice and leaves the new id in m_result, which EditSecuPrice returns after an
 * accepted dialog.
 */
#include "EditSecurityPrice.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "tvDatetimePicker.h"

#include "FillDropDown.h"
#include "TransObject.h"
#include "tvUtils.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace market {

namespace {

// A price above this is taken for a typing slip rather than a price.
constexpr double HighestPrice = 100000000.0;

// Parent owns the label through Qt's parent and child tree, so the pointers kept in the dialog are
// not deleted by hand.
QLabel *label(QWidget *Parent, const char *Name, const QString &Text, int X, int Y, int W)
{
    auto *l = new QLabel(Text, Parent);
    l->setObjectName(QString::fromLatin1(Name));
    l->setTextFormat(Qt::PlainText); // a security's name is shown as stored
    l->setGeometry(X, Y, W, 22);
    return l;
}

// The shortest decimal text of a price ("12.5", "0").
QString shortest(Currency Value)
{
    QString text = Value.toString(4);
    // Zeros are cut only behind a decimal point; without this test "100" would shrink to "1".
    // "12.5000" ends as "12.5", while "0.0000" becomes "0." and then loses the point too.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace

TEditSecurityPriceFm::TEditSecurityPriceFm(int ObjKind, const QString &PriceLabel, QWidget *parent)
    : TDialogForm(parent), m_kind(ObjKind), m_label(PriceLabel)
{
    setObjectName(QStringLiteral("TEditSecurityPriceFm"));
    QWidget *panel = ClientPanel();
    constexpr int labelX = 20, fieldX = 84, fieldW = 200;
    RzLabelCode = label(panel, "RzLabelCode", QStringLiteral("代码"), labelX, 20, fieldX - labelX - 4);
    selCode = new shell::TLsDropDownList(panel);
    selCode->setObjectName(QStringLiteral("selCode"));
    selCode->setGeometry(fieldX, 20, fieldW, 22);
    // Lies exactly over selCode and stays hidden until Prepare shows it in place of the drop-down.
    // lblDate and the date picker share a place in the same way.
    lblCode = label(panel, "lblCode", QString(), fieldX, 20, fieldW);
    lblCode->hide();
    RzLabelDate = label(panel, "RzLabelDate", QStringLiteral("日期"), labelX, 54, fieldX - labelX - 4);
    RzDateTimeEditDate = new TLsDatetimePicker(panel);
    RzDateTimeEditDate->setObjectName(QStringLiteral("RzDateTimeEditDate"));
    RzDateTimeEditDate->setGeometry(fieldX, 54, 120, 22);
    lblDate = label(panel, "lblDate", QString(), fieldX, 54, fieldW);
    lblDate->hide();
    RzLabelPrice = label(panel, "RzLabelPrice", PriceLabel, labelX, 88, fieldX - labelX - 4);
    RzEditPrice = new TLsCalcuEdit(panel);
    RzEditPrice->setObjectName(QStringLiteral("RzEditPrice"));
    RzEditPrice->setGeometry(fieldX, 88, 120, 22);
    RzEditPrice->DisplayFormat = QStringLiteral("0.0000");
    RzEditPrice->NoMinus = true;
    RzEditPrice->setText(QStringLiteral("0.0000"));
    RzButtonOk = new QPushButton(QStringLiteral("确定"), panel);
    RzButtonOk->setObjectName(QStringLiteral("RzButtonOk"));
    RzButtonOk->setGeometry(118, 130, 80, 26);
    RzButtonCancel = new QPushButton(QStringLiteral("取消"), panel);
    RzButtonCancel->setObjectName(QStringLiteral("RzButtonCancel"));
    RzButtonCancel->setGeometry(206, 130, 80, 26);
    panel->setFixedSize(306, 172);

    // The kind decides both the class behind m_object and the list offered. Any value other than 1
    // and 2 ends up as a bond, and priceOn and the save rely on that in their last branch.
    switch (m_kind) {
    case 1: m_object = std::make_unique<TSecuritiesObj>(); FillAllSecuritiesDropDown(selCode); break;
    case 2: m_object = std::make_unique<TOpenFundObj>(); FillAllFundDropDown(selCode); break;
    default: m_object = std::make_unique<TNMarketBondObject>(); FillAllDebtObjDropDown(selCode); break;
    }
    selCode->OnCloseUp = [this](QObject *) { selCodeCloseUp(); };
    selCode->OnAddNew = [this](QObject *, int &NewId, bool &Show) {
        const QString dict = m_kind == 1   ? QStringLiteral("Security")
                             : m_kind == 2 ? QStringLiteral("OpenFund")
                                           : QStringLiteral("NMarketBond");
        // Without a MainCtrl the test stops early: Show becomes false and NewId is left untouched.
        Show = MainCtrl && MainCtrl->AddNewDictItem(dict, NewId, selCode);
    };
    connect(RzButtonOk, &QPushButton::clicked, this, &TEditSecurityPriceFm::RzButtonOkClick);
    connect(RzButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here rather than in the header, because the unique_ptr needs the full type of
// TStdTransObject to delete it.
TEditSecurityPriceFm::~TEditSecurityPriceFm() = default;

Currency TEditSecurityPriceFm::priceOn(TDateTime Day)
{
    if (auto *s = dynamic_cast<TSecuritiesObj *>(m_object.get()))
        return s->GetPrice(Day);
    if (auto *f = dynamic_cast<TOpenFundObj *>(m_object.get()))
        return f->GetPrice(Day);
    // The cast is unchecked and holds only because the constructor creates no class besides these
    // three. A further class needs its own branch above.
    return static_cast<TNMarketBondObject *>(m_object.get())->GetPrice(Day);
}

void TEditSecurityPriceFm::Prepare(int ObjId, bool IsEdit, const QString &ObjName, TDateTime Day)
{
    selCode->SetKey(ObjId);
    m_object->ID = ObjId;
    // An id of 1 or more fixes the object, so a label takes the place of the drop-down. The label
    // copies the text of the drop-down, which is why the key is set first. With a smaller id the
    // user picks.
    if (ObjId >= 1) {
        m_object->Load(ObjId);
        if (IsEdit)
            RzEditPrice->setText(shortest(priceOn(Day)));
        selCode->hide();
        lblCode->setText(selCode->text());
        lblCode->show();
    }
    RzLabelPrice->setText(m_label);
    RzLabelCode->setText(m_kind == 1 ? QStringLiteral("证券") : QStringLiteral("基金"));
    // With the label "价格", editing an object named X gives "修改 X 的价格"; adding without a name for
    // kind 1 gives "添加证券价格".
    QString caption = IsEdit ? QStringLiteral("修改") : QStringLiteral("添加");
    if (!ObjName.isEmpty())
        caption += QStringLiteral(" ") + ObjName + QStringLiteral(" 的") + m_label;
    else
        caption += RzLabelCode->text() + m_label;
    setWindowTitle(caption);
    // Needed when editing too: the picker is hidden then, but RzButtonOkClick still reads the day
    // to save from it.
    RzDateTimeEditDate->SetDate(Day);
    if (IsEdit) {
        // The day of a kept price stays as it is: only the price can change.
        RzDateTimeEditDate->hide();
        lblDate->setText(jetdate::formatDate(Day));
        lblDate->show();
    }
}

void TEditSecurityPriceFm::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    QWidget *target = selCode->isVisible() && selCode->isEnabled() ? static_cast<QWidget *>(selCode) : RzEditPrice;
    // The zero timer sets the focus once control is back in the event loop, after the show event
    // is done. Having target as its context drops the call if the widget is gone by then.
    QTimer::singleShot(0, target, [target] { target->setFocus(); });
}

bool TEditSecurityPriceFm::loadPicked()
{
    const int key = selCode->Key();
    if (key <= 0)
        return false;
    // A matching ID alone does not prove a load, since Prepare assigns it before calling Load;
    // hence the second test.
    if (m_object->ID == key && m_object->Loaded)
        return true;
    return m_object->Load(key);
}

void TEditSecurityPriceFm::selCodeCloseUp()
{
    if (!loadPicked())
        return;
    const TDateTime day = RzDateTimeEditDate->Date();
    if (day <= 0)
        return;
    const Currency price = priceOn(day);
    // A result of 0 or less leaves the field alone, so a price already typed is not wiped.
    if (price.raw > 0)
        RzEditPrice->setText(shortest(price));
}

void TEditSecurityPriceFm::RzButtonOkClick()
{
    if (selCode->Key() <= 0) {
        ShowMsgBox(QStringLiteral("请选择代码！"));
        selCode->setFocus();
        return;
    }
    const TDateTime day = RzDateTimeEditDate->Date();
    if (day <= 0 || !jetdate::toDate(day).isValid()) {
        ShowMsgBox(QStringLiteral("请输入有效日期！"));
        RzDateTimeEditDate->setFocus();
        return;
    }
    Currency price;
    // The order matters, as price is compared only after parse has filled it. Both limits are
    // allowed: 0 and 100000000 pass, 100000000.01 is refused.
    if (!Currency::parse(RzEditPrice->text(), price) || price.raw < 0 || price.toDouble() > HighestPrice) {
        ShowMsgBox(QStringLiteral("请输入有效") + m_label + QStringLiteral("！"));
        RzEditPrice->setFocus();
        return;
    }
    // Makes sure that AddPrice works on the entry selected now and not on one loaded earlier.
    if (!loadPicked()) {
        ShowMsgBox(QStringLiteral("请选择代码！"));
        selCode->setFocus();
        return;
    }
    int id = 0;
    // A refusal keeps the dialog open with what was typed, so nothing is lost.
    if (!WriteOrSay(QStringLiteral("保存") + m_label + QStringLiteral("失败，请重试！"), [&] {
            if (auto *s = dynamic_cast<TSecuritiesObj *>(m_object.get()))
                id = s->AddPrice(nullptr, day, price);
            else if (auto *f = dynamic_cast<TOpenFundObj *>(m_object.get()))
                id = f->AddPrice(day, price);
            else
                id = static_cast<TNMarketBondObject *>(m_object.get())->AddPrice(day, price);
            return id > 0;
        }))
        return;
    // Set before accept, because EditSecuPrice reads it as soon as exec returns.
    m_result = id;
    accept();
}

int EditSecuPrice(int ObjId, bool IsEdit, const QString &ObjName, TDateTime Day, const QString &PriceLabel,
                  int ObjKind)
{
    TEditSecurityPriceFm dialog(ObjKind, PriceLabel);
    dialog.Prepare(ObjId, IsEdit, ObjName, Day);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    return dialog.Result();
}

} // namespace market
