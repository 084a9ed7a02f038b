#include "SavingCalc.h"

#include "CalcFields.h"
#include "PlanningKit.h"

#include "tvDatetimePicker.h"

#include "DepositRate.h"
#include "EntryCheck.h"
#include "FinCalc.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <limits>

namespace {

QLineEdit *savingCalcAmountEdit(QWidget *Parent, const char *Name, int X, int Y)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setGeometry(X, Y, 160, 24);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

} // namespace

TDepositCalcFm::TDepositCalcFm(const TLayout &Layout, QWidget *parent) : TDialogForm(parent), m_layout(Layout)
{
    setWindowTitle(Layout.Caption);
    NotifyOnClose = false;
    QWidget *panel = ClientPanel();
    RdoCalcOption = new QGroupBox(QStringLiteral(" 计算选项 "), panel);
    RdoCalcOption->setObjectName(QStringLiteral("RdoCalcOption"));
    RdoCalcOption->setGeometry(16, 10, 364, 56);
    rbEnd = new QRadioButton(QStringLiteral("计算到期本息总额"), RdoCalcOption);
    rbEnd->setObjectName(QStringLiteral("rbEnd"));
    rbEnd->setGeometry(12, 24, 160, 22);
    rbOpen = new QRadioButton(Layout.OpenOption, RdoCalcOption);
    rbOpen->setObjectName(QStringLiteral("rbOpen"));
    rbOpen->setGeometry(186, 24, 170, 22);

    planning::AddLabel(panel, QStringLiteral("初始存入日期："), 16, 80);
    etDate = new TLsDatetimePicker(panel);
    etDate->setObjectName(QStringLiteral("etDate"));
    etDate->setGeometry(140, 80, 160, 24);
    planning::AddLabel(panel, QStringLiteral("期限："), 16, 112);
    Cterm = new QComboBox(panel);
    Cterm->setObjectName(QStringLiteral("Cterm"));
    Cterm->setGeometry(140, 112, 160, 24);
    for (const auto &[caption, months] : Layout.Terms)
        Cterm->addItem(caption, months);
    planning::AddLabel(panel, QStringLiteral("年利率(%)："), 16, 144);
    edRate = savingCalcAmountEdit(panel, "edRate", 140, 144);
    planning::AddLabel(panel, Layout.OpenCaption, 16, 176);
    edOpen = savingCalcAmountEdit(panel, "edOpen", 140, 176);
    planning::AddLabel(panel, QStringLiteral("元"), 306, 176);
    planning::AddLabel(panel, QStringLiteral("到期本息总额："), 16, 208);
    edEnd = savingCalcAmountEdit(panel, "edEnd", 140, 208);
    planning::AddLabel(panel, QStringLiteral("元"), 306, 208);
    CBtax = new QCheckBox(QStringLiteral("到期本息总额为扣除利息税后值"), panel);
    CBtax->setObjectName(QStringLiteral("CBtax"));
    CBtax->setGeometry(16, 242, 300, 22);
    btnCalc = planning::AddButton(panel, "btnCalc", QStringLiteral("计算"), 200, 276);
    btnCalc->setProperty("Tag", 1); // keeps its caption
    btnClose = planning::AddButton(panel, "btnClose", QStringLiteral("关闭"), 290, 276);
    btnClose->setProperty("Tag", 1);
    panel->setFixedSize(396, 316);

    edRate->setMaxLength(Layout.RateLimit);
    const QString keys = QStringLiteral("0123456789-.");
    calcfields::FilterKeys(edRate, keys, [this] { Stale(); });
    calcfields::FilterKeys(edOpen, keys, [this] { Stale(); });
    calcfields::FilterKeys(edEnd, keys, [this] { Stale(); });
    for (QLineEdit *edit : {edRate, edOpen, edEnd})
        connect(edit, &QLineEdit::textEdited, this, [this] { Stale(); });
    connect(etDate, &QLineEdit::textEdited, this, [this] { Stale(); });
    connect(CBtax, &QCheckBox::clicked, this, [this] { Stale(); });
    connect(rbEnd, &QRadioButton::clicked, this, [this] { SetOption(0); });
    connect(rbOpen, &QRadioButton::clicked, this, [this] { SetOption(1); });
    connect(Cterm, &QComboBox::currentIndexChanged, this, [this] { TermChanged(); });
    connect(btnCalc, &QPushButton::clicked, this, &TDepositCalcFm::btnCalcClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    CBtax->setChecked(true);
    SetOption(0);
    etDate->SetDate(std::floor(planning::Today()));
    Cterm->setCurrentIndex(0);
    TermChanged();
}

int TDepositCalcFm::Option() const { return rbOpen->isChecked() ? 1 : 0; }

void TDepositCalcFm::SetOption(int Option)
{
    (Option == 1 ? rbOpen : rbEnd)->setChecked(true);
    if (Option == 1) {
        calcfields::MakeResult(edOpen);
        calcfields::MakeInput(edEnd, QStringLiteral("0.00"), m_layout.EndLimit);
    } else {
        calcfields::MakeInput(edOpen, QStringLiteral("0.00"), m_layout.OpenLimit);
        calcfields::MakeResult(edEnd);
    }
}

void TDepositCalcFm::Stale() { calcfields::MakeResult(Option() == 1 ? edOpen : edEnd); }

void TDepositCalcFm::TermChanged()
{
    const int months = Cterm->currentData().toInt();
    const int rate = planning::BookOpen() ? GetSavingRate(1, m_layout.DepoType, months) : -1;
    // Millionths of the fraction: ten-thousandths give the per cent, in its shortest form.
    edRate->setText(rate > 0 ? calcfields::GeneralText(rate / 10000.0, 4) : QStringLiteral("0.00"));
    Stale();
}

bool TDepositCalcFm::btnCalcClick()
{
    const double max = calcfields::MaxFigure();
    double rate = 0;
    if (!calcfields::ReadNumber(edRate->text(), 0, 100, rate))
        return planning::Refuse(QStringLiteral("请在年利率输入0-100的数。"), edRate);
    const auto readAmount = [max](QLineEdit *Edit, const QString &Field, const QString &Message, double &Out) {
        if (Edit->text() == calcfields::Computed())
            return true;
        double value = 0;
        if (calcfields::ReadNumber(Edit->text(), 0, std::numeric_limits<double>::max(), value) && value > max)
            return planning::Refuse(QStringLiteral("%1超出了允许的范围（绝对值不能超过 999,999,999,999.99）。").arg(Field), Edit);
        if (!calcfields::ReadNumber(Edit->text(), 0, max, Out))
            return planning::Refuse(Message, Edit);
        return true;
    };
    double open = 0, end = 0;
    const QString openField = m_layout.Monthly ? QStringLiteral("每月零存金额") : QStringLiteral("初期存入金额");
    if (!readAmount(edOpen, openField, m_layout.OpenMessage, open)
        || !readAmount(edEnd, QStringLiteral("到期本息总额"), QStringLiteral("请在到期本息总额输入一个正数。"), end))
        return false;
    TDateTime begin = 0;
    const QString dateMessage = entrycheck::CheckDate(etDate->text().trimmed(), QStringLiteral("初始存入日期"), begin);
    if (!dateMessage.isEmpty())
        return planning::Refuse(dateMessage, etDate);
    begin = std::floor(begin);
    const bool tax = CBtax->isChecked();
    const double months = Cterm->currentData().toInt();
    double result = 0;
    if (Option() == 0)
        result = m_layout.Monthly ? TSavingCalc::CalcMonthlyEndAmount(tax, rate, months, open, begin)
                                  : TSavingCalc::CalcLumpSumEndAmount(tax, rate, months, open, begin);
    else
        result = m_layout.Monthly ? TSavingCalc::CalcMonthlyDeposit(tax, rate, months, end, begin)
                                  : TSavingCalc::CalcLumpSumPrincipal(tax, rate, months, end, begin);
    QLineEdit *target = Option() == 0 ? edEnd : edOpen;
    if (!std::isfinite(result) || std::abs(result) > max)
        return planning::Refuse(QStringLiteral("计算结果超出了允许的范围，请减小输入的金额。"), Option() == 0 ? edOpen : edEnd);
    calcfields::ShowResult(target, calcfields::GeneralText(TSavingCalc::RoundTo2(result), 2));
    return true;
}

TSavingCalcFm::TSavingCalcFm(QWidget *parent)
    : TDepositCalcFm(TLayout{QStringLiteral("整存整取计算器"),
                             QStringLiteral("初期存入金额："),
                             QStringLiteral("计算初期存入金额"),
                             QStringLiteral("请在初期存入金额输入一个正数。"),
                             {{QStringLiteral("三个月"), 3},
                              {QStringLiteral("半年"), 6},
                              {QStringLiteral("一年"), 12},
                              {QStringLiteral("两年"), 24},
                              {QStringLiteral("三年"), 36},
                              {QStringLiteral("五年"), 60},
                              {QStringLiteral("一个月"), 1}},
                             40,
                             13,
                             14,
                             14,
                             false},
                     parent)
{
    setObjectName(QStringLiteral("TSavingCalcFm"));
}

void TSavingCalcFm::Execute(QWidget *Owner)
{
    TSavingCalcFm dialog(Owner ? Owner : QApplication::activeWindow());
    dialog.exec();
}
