/*
 * Builds the treasury bond dialog, fills it from a bond record and writes the checked input back
 * to that record. The constructor lays out the fields, then either StartNew or LoadBond prepares
 * the m_bond record that the whole dialog shares. RzButtonOKClick reads the fields into locals,
 * refuses the first bad one, and touches m_bond only once all checks have passed. Rates are shown
 * in percent but held as fractions, and coupon days are held as dates in 2003 of which only month
 * and day matter. EditNMarketBond runs the whole sequence and hands back Result, which stays 0
 * unless a save succeeds.
 */
#include "EditNMarketBond.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "MasterDialogKit.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "TypedFields.h"
#include "tvDatetimePicker.h"

#include "Book.h"
#include "BusiSetting.h"
#include "FillDropDown.h"
#include "TransObject.h"
#include "tvUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace market {

// m_bond is created in the initializer list because the body already needs its NameLimit for the
// name field. The widgets get a parent, so Qt deletes them with the dialog and the member pointers
// own nothing.
TEditNMarketBondFm::TEditNMarketBondFm(QWidget *parent)
    : TDialogForm(parent), m_bond(std::make_unique<TNMarketBondObject>())
{
    setObjectName(QStringLiteral("EditNMarketBondFm"));
    setWindowTitle(QStringLiteral("添加国债"));
    QWidget *panel = ClientPanel();
    RzEditName = new QLineEdit(panel);
    RzEditName->setObjectName(QStringLiteral("RzEditName"));
    LimitEditBytes(RzEditName, m_bond->NameLimit);
    PlaceRow(panel, QStringLiteral("名称"), RzEditName, 16, 16, 250, 60);
    LsDDLCurrType = new shell::TLsDropDownList(panel);
    LsDDLCurrType->setObjectName(QStringLiteral("LsDDLCurrType"));
    LsDDLCurrType->KeyField = QStringLiteral("TransObjID");
    LsDDLCurrType->DispField = QStringLiteral("ObjName");
    LsDDLCurrType->AllowNone = false;
    PlaceRow(panel, QStringLiteral("币种"), LsDDLCurrType, 16, 48, 250, 60);

    auto *group = new QGroupBox(QStringLiteral(" 信息 "), panel);
    group->setGeometry(12, 82, 330, 228);
    RzDateTimeEditReleaseDate = new TLsDatetimePicker(group);
    RzDateTimeEditReleaseDate->setObjectName(QStringLiteral("RzDateTimeEditReleaseDate"));
    PlaceRow(group, QStringLiteral("发行日期"), RzDateTimeEditReleaseDate, 8, 22, 130, 70);
    RzDateTimeEditOverDate = new TLsDatetimePicker(group);
    RzDateTimeEditOverDate->setObjectName(QStringLiteral("RzDateTimeEditOverDate"));
    PlaceRow(group, QStringLiteral("到期日期"), RzDateTimeEditOverDate, 8, 52, 130, 70);
    RzEditRate = new TLsCalcuEdit(group);
    RzEditRate->setObjectName(QStringLiteral("RzEditRate"));
    RzEditRate->DisplayFormat = QStringLiteral("0.00");
    RzEditRate->setMaxLength(8);
    PlaceRow(group, QStringLiteral("年利率(%)"), RzEditRate, 8, 82, 130, 70);
    RzComboBoxInterestType = new QComboBox(group);
    RzComboBoxInterestType->setObjectName(QStringLiteral("RzComboBoxInterestType"));
    RzComboBoxInterestType->addItems({QStringLiteral("付息式"), QStringLiteral("折扣式")});
    PlaceRow(group, QStringLiteral("付息类型"), RzComboBoxInterestType, 8, 112, 130, 70);
    // Month and Day are references to the member pointers, so each call creates one pair of edits
    // and stores them in the dialog. The object names come in as plain char literals, hence
    // QLatin1String.
    auto dayPair = [group](const char *MonthName, const char *DayName, const QString &Caption, int Top,
                           QLineEdit *&Month, QLineEdit *&Day) {
        Month = new QLineEdit(group);
        Month->setObjectName(QLatin1String(MonthName));
        Month->setMaxLength(2);
        PlaceRow(group, Caption, Month, 8, Top, 36, 70);
        auto *m = new QLabel(QStringLiteral("月"), group);
        m->setGeometry(122, Top, 20, 24);
        Day = new QLineEdit(group);
        Day->setObjectName(QLatin1String(DayName));
        Day->setMaxLength(2);
        Day->setGeometry(144, Top, 36, 24);
        auto *d = new QLabel(QStringLiteral("日"), group);
        d->setGeometry(184, Top, 20, 24);
    };
    dayPair("RzEditMonth1", "RzEditDay1", QStringLiteral("付息日期1"), 142, RzEditMonth1, RzEditDay1);
    dayPair("RzEditMonth2", "RzEditDay2", QStringLiteral("付息日期2"), 172, RzEditMonth2, RzEditDay2);
    RzEditCost = new QLineEdit(QStringLiteral("100.00"), group);
    RzEditCost->setObjectName(QStringLiteral("RzEditCost"));
    // The par value can't be typed, yet RzButtonOKClick still reads it from this text, so whatever
    // StartNew or LoadBond puts here is what gets saved.
    RzEditCost->setReadOnly(true);
    RzEditCost->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    RzEditCost->setToolTip(QStringLiteral("目前只提供面值100的债券。"));
    PlaceRow(group, QStringLiteral("面值"), RzEditCost, 8, 198, 80, 70);
    RzCheckBoxNoTax = new QCheckBox(QStringLiteral("免税"), group);
    RzCheckBoxNoTax->setObjectName(QStringLiteral("RzCheckBoxNoTax"));
    RzCheckBoxNoTax->setGeometry(200, 198, 80, 24);

    RzButtonOK = PlaceButton(panel, "RzButtonOK", QStringLiteral("确定"), 80, 322);
    RzButtonCancel = PlaceButton(panel, "RzButtonCancel", QStringLiteral("取消"), 168, 322);
    RzButtonHelp = PlaceButton(panel, "RzButtonHelp", QStringLiteral("帮助"), 256, 322);
    RzButtonOK->setDefault(true);
    panel->setFixedSize(354, 364);
    FillCurrencyDropDown(LsDDLCurrType);
    AttachAddNew(LsDDLCurrType, QStringLiteral("Currency"));
    connect(RzButtonOK, &QPushButton::clicked, this, [this] { RzButtonOKClick(); });
    connect(RzButtonCancel, &QPushButton::clicked, this, [this] {
        Result = 0;
        reject();
    });
    connect(RzButtonHelp, &QPushButton::clicked, this, &TDialogForm::ShowHelp);
}

// Defaulted here rather than in the header, where TNMarketBondObject is only forward declared and
// unique_ptr could not delete it.
TEditNMarketBondFm::~TEditNMarketBondFm() = default;

// Expects a freshly built dialog: the name, coupon days and tax box are not reset here. Zero and
// negative ids both become ID 0, which marks the record as new.
void TEditNMarketBondFm::StartNew(int Id)
{
    setWindowTitle(QStringLiteral("添加国债"));
    m_bond->Clear();
    m_bond->ID = qMax(0, Id);
    // Currency 1 is the fallback when no settings object exists.
    LsDDLCurrType->SetKey(TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 1);
    RzComboBoxInterestType->setCurrentIndex(0);
    RzDateTimeEditReleaseDate->SetDate(jetdate::today());
    RzDateTimeEditOverDate->SetDate(jetdate::today());
    RzEditRate->SetValue(0);
    RzEditCost->setText(QStringLiteral("100.00"));
}

// On a failed load it returns false with the title already changed but the fields as they were.
bool TEditNMarketBondFm::LoadBond(int Id)
{
    setWindowTitle(QStringLiteral("修改国债"));
    if (!m_bond->Load(Id))
        return false;
    RzEditName->setText(m_bond->DebtName);
    LsDDLCurrType->SetKey(m_bond->CurrType);
    RzDateTimeEditReleaseDate->SetDate(m_bond->PubDate);
    RzDateTimeEditOverDate->SetDate(m_bond->EndDate);
    // Turns the fraction into percent and rounds to four decimals, which removes binary noise from
    // the multiplication: 0.0325 becomes 3.25. RzButtonOKClick does the reverse.
    RzEditRate->SetValue(std::round(m_bond->Rate * 100 * 10000) / 10000);
    // The list has just two entries, so a stored value outside 0 and 1 is pulled to the nearer one
    // instead of leaving the box without a selection.
    RzComboBoxInterestType->setCurrentIndex(qBound(0, m_bond->PayType, 1));
    // The year is dropped for display. A stored 0 means no coupon day and leaves both edits empty,
    // which ReadPayDay turns back into 0.
    auto showDay = [](TDateTime Day, QLineEdit *Month, QLineEdit *DayEdit) {
        const QDate d = Day > 0 ? jetdate::toDate(Day) : QDate();
        Month->setText(d.isValid() ? QString::number(d.month()) : QString());
        DayEdit->setText(d.isValid() ? QString::number(d.day()) : QString());
    };
    showDay(m_bond->PayDate1, RzEditMonth1, RzEditDay1);
    showDay(m_bond->PayDate2, RzEditMonth2, RzEditDay2);
    RzEditCost->setText(QString::number(m_bond->ParValue.toDouble(), 'f', 2));
    RzCheckBoxNoTax->setChecked(m_bond->TaxFlag);
    // A bond already in use keeps its currency; the other fields stay editable.
    LsDDLCurrType->setEnabled(!m_bond->IsUsed());
    return true;
}

void TEditNMarketBondFm::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    RzEditName->setFocus();
}

// Out is set to 0 first, so the empty case succeeds with 0. If just one text is filled, toInt
// fails on the empty one and the pair is refused. For example, 6 and 15 give 15 June 2003, while 2
// and 29 give 28 February 2003.
bool TEditNMarketBondFm::ReadPayDay(const QString &Month, const QString &Day, TDateTime &Out)
{
    const QString m = Month.trimmed();
    const QString d = Day.trimmed();
    Out = 0;
    if (m.isEmpty() && d.isEmpty())
        return true;
    bool okMonth = false, okDay = false;
    const int month = m.toInt(&okMonth);
    int day = d.toInt(&okDay);
    if (!okMonth || !okDay)
        return false;
    if (month == 2 && day == 29) // 2003 has no 29 February
        day = 28;
    Out = jetdate::encodeDate(2003, month, day);
    // A result of zero or less counts as no real day.
    return Out > 0;
}

bool TEditNMarketBondFm::RzButtonOKClick()
{
    // Trimmed and cut to the limit before the tests, so the duplicate check compares the same text
    // that is stored below.
    const QString name = SafeCopy(RzEditName->text().trimmed(), 1, m_bond->NameLimit);
    if (name.isEmpty())
        return RefuseField(QStringLiteral("请输入债券名称！"), RzEditName);
    if (TextTaken("TBDebtObject", "DebtName", name, m_bond->ID))
        return RefuseField(QStringLiteral("已有相同名称的债券存在，请重新输入债券名称！"), RzEditName);
    if (LsDDLCurrType->Key() <= 0)
        return RefuseField(QStringLiteral("请选择币种！"), LsDDLCurrType);
    // Runs before the dates and the rate are read, so a refusal here stops the save while m_bond
    // is still unchanged.
    if (!AcceptTypedFields(this))
        return false;
    const TDateTime issued = RzDateTimeEditReleaseDate->Date();
    const TDateTime matures = RzDateTimeEditOverDate->Date();
    if (!jetdate::isValidDate(issued))
        return RefuseField(QStringLiteral("请输入发行日期！"), RzDateTimeEditReleaseDate);
    if (!jetdate::isValidDate(matures))
        return RefuseField(QStringLiteral("请输入到期日期！"), RzDateTimeEditOverDate);
    // Only whole days are compared, so a bond may mature on its issue day whatever the time parts
    // are.
    if (std::trunc(matures) < std::trunc(issued))
        return RefuseField(QStringLiteral("到期日期不能早于发行日期！"), RzDateTimeEditOverDate);
    // An empty rate counts as 0 and skips the number test. Otherwise both ends of the range, 0 and
    // 100, are accepted.
    const QString rateText = RzEditRate->text().trimmed();
    const double rate = rateText.isEmpty() ? 0 : RzEditRate->Value();
    if (!rateText.isEmpty() && (!RzEditRate->IsNumber() || rate < 0 || rate > 100))
        return RefuseField(QStringLiteral("请输入0至100之间的年利率！"), RzEditRate);
    TDateTime pay1 = 0, pay2 = 0;
    if (!ReadPayDay(RzEditMonth1->text(), RzEditDay1->text(), pay1))
        return RefuseField(QStringLiteral("请输入正确的付息日期1！"), RzEditMonth1);
    if (!ReadPayDay(RzEditMonth2->text(), RzEditDay2->text(), pay2))
        return RefuseField(QStringLiteral("请输入正确的付息日期2！"), RzEditMonth2);
    bool parOk = false;
    double par = RzEditCost->text().trimmed().toDouble(&parOk);
    if (!parOk)
        par = 100;
    m_bond->DebtName = name;
    m_bond->CurrType = LsDDLCurrType->Key();
    m_bond->PubDate = std::trunc(issued);
    m_bond->EndDate = std::trunc(matures);
    // With 3.25 typed, round(32500) / 1000000 gives 0.0325.
    m_bond->Rate = std::round(rate * 10000) / 1000000; // percent to a fraction, at most six decimals
    // A box without a selection reports -1, which is stored as 0.
    m_bond->PayType = qMax(0, RzComboBoxInterestType->currentIndex());
    m_bond->PayDate1 = pay1;
    m_bond->PayDate2 = pay2;
    m_bond->ParValue = Currency::fromDouble(std::round(par * 10000) / 10000);
    m_bond->TaxFlag = RzCheckBoxNoTax->isChecked();
    // A value in said means the write was refused. Its text is shown at the name field and the
    // dialog stays open for another try.
    if (const auto said = RefusedWrite(QStringLiteral("保存失败！"), [&] { return m_bond->Save(); }))
        return RefuseField(*said, RzEditName);
    // Set before accept() because the caller reads Result once exec() has returned.
    Result = m_bond->ID;
    accept();
    return true;
}

int EditNMarketBond(int Id)
{
    TEditNMarketBondFm dlg;
    if (Id <= 0)
        dlg.StartNew(Id);
    else
        dlg.LoadBond(Id);
    dlg.exec();
    return dlg.Result;
}

} // namespace market
