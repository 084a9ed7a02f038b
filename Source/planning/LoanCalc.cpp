/*
 * Solves an amortised loan for the one figure the user picks, from the other figures, the term and
 * the repayment frequency. SetOption makes the picked field the result and the other two inputs;
 * any edit goes through Stale, which resets the result field so that it does not keep a figure for
 * old inputs. btnCalcClick checks the fields through the Read methods, converts the term to
 * instalments and hands the work to TLoanCalc. btnScheduleClick uses the same checks but needs
 * only the loan, rate and term. Rates are percentages in the fields and fractions in the calls.
 */
#include "LoanCalc.h"

#include "CalcFields.h"
#include "LoanSchedule.h"
#include "PlanningKit.h"

#include "FinCalc.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <limits>

namespace {

constexpr int LoanSumLimit = 14;
constexpr int RateLimit = 13;
constexpr int TermLimit = 10;
constexpr int PaySumLimit = 13;
// Longest term in months that is calculated; ReadTerm cuts longer ones down to it.
constexpr int MaxTerm = 600;
// Months between two instalments, in the order of the items of RzCbPayRate.
constexpr int Frequencies[] = {1, 3, 6, 12};

QLineEdit *amountEdit(QWidget *Parent, const char *Name, int X, int Y)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setGeometry(X, Y, 160, 24);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

QString twoDecimals(double Value) { return QString::asprintf("%0.2f", Value); }

} // namespace

namespace loancalc {

// Six decimals of a cent survive the first rounding, which removes floating-point noise before the
// ceiling. For 12.341 the steps give 1234.1 cents, then 1235, then 12.35.
double RoundUpCents(double Value)
{
    const double cents = std::round(Value * 1e8) / 1e6;
    return std::ceil(cents) / 100;
}

} // namespace loancalc

TLoanCalcFm::TLoanCalcFm(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TLoanCalcFm"));
    setWindowTitle(QStringLiteral("贷款计算器"));
    NotifyOnClose = false;
    QWidget *panel = ClientPanel();
    planning::AddLabel(panel, QStringLiteral("贷款总额："), 16, 16);
    edLoanSum = amountEdit(panel, "edLoanSum", 110, 16);
    planning::AddLabel(panel, QStringLiteral("元"), 276, 16);
    planning::AddLabel(panel, QStringLiteral("年利率："), 16, 48);
    edRate = amountEdit(panel, "edRate", 110, 48);
    planning::AddLabel(panel, QStringLiteral("%"), 276, 48);
    planning::AddLabel(panel, QStringLiteral("贷款期限："), 16, 80);
    EdTerm = amountEdit(panel, "EdTerm", 110, 80);
    planning::AddLabel(panel, QStringLiteral("月"), 276, 80);
    planning::AddLabel(panel, QStringLiteral("偿还频率："), 16, 112);
    RzCbPayRate = new QComboBox(panel);
    RzCbPayRate->setObjectName(QStringLiteral("RzCbPayRate"));
    RzCbPayRate->setGeometry(110, 112, 160, 24);
    RzCbPayRate->addItems({QStringLiteral("每月"), QStringLiteral("每季度"), QStringLiteral("每半年"), QStringLiteral("每年")});
    planning::AddLabel(panel, QStringLiteral("每期还款额："), 16, 144);
    edPaySum = amountEdit(panel, "edPaySum", 110, 144);
    planning::AddLabel(panel, QStringLiteral("元"), 276, 144);

    RdoCalcOption = new QGroupBox(QStringLiteral(" 计算选项 "), panel);
    RdoCalcOption->setObjectName(QStringLiteral("RdoCalcOption"));
    RdoCalcOption->setGeometry(300, 10, 130, 110);
    rbLoanSum = new QRadioButton(QStringLiteral("求贷款总额"), RdoCalcOption);
    rbLoanSum->setObjectName(QStringLiteral("rbLoanSum"));
    rbLoanSum->setGeometry(12, 24, 110, 22);
    rbPaySum = new QRadioButton(QStringLiteral("求每期还款额"), RdoCalcOption);
    rbPaySum->setObjectName(QStringLiteral("rbPaySum"));
    rbPaySum->setGeometry(12, 50, 110, 22);
    rbRate = new QRadioButton(QStringLiteral("求年利率"), RdoCalcOption);
    rbRate->setObjectName(QStringLiteral("rbRate"));
    rbRate->setGeometry(12, 76, 110, 22);

    btnCalc = planning::AddButton(panel, "btnCalc", QStringLiteral("计算"), 310, 130, 110);
    btnCalc->setProperty("Tag", 1); // keeps its caption
    btnSchedule = planning::AddButton(panel, "btnSchedule", QStringLiteral("还款表"), 310, 162, 110);
    btnSchedule->setProperty("Tag", 1);
    btnClose = planning::AddButton(panel, "btnClose", QStringLiteral("关闭"), 310, 194, 110);
    btnClose->setProperty("Tag", 1);
    panel->setFixedSize(446, 234);

    EdTerm->setMaxLength(TermLimit);
    const QString amountKeys = QStringLiteral("0123456789-.");
    calcfields::FilterKeys(edLoanSum, amountKeys, [this] { Stale(); });
    calcfields::FilterKeys(edPaySum, amountKeys, [this] { Stale(); });
    calcfields::FilterKeys(EdTerm, QStringLiteral("0123456789"), [this] { Stale(); });
    calcfields::FilterKeys(edRate, QStringLiteral("0123456789."));
    // textEdited reports only the user's typing, not setText, so writing a result does not mark it
    // stale.
    for (QLineEdit *edit : {edLoanSum, edPaySum, EdTerm, edRate})
        connect(edit, &QLineEdit::textEdited, this, [this] { Stale(); });
    connect(rbLoanSum, &QRadioButton::clicked, this, [this] { SetOption(optLoanSum); });
    connect(rbPaySum, &QRadioButton::clicked, this, [this] { SetOption(optPaySum); });
    connect(rbRate, &QRadioButton::clicked, this, [this] { SetOption(optRate); });
    // The instalment count depends on the frequency, so choosing the current option again resets
    // the result field.
    connect(RzCbPayRate, &QComboBox::currentIndexChanged, this, [this] { SetOption(Option()); });
    connect(btnCalc, &QPushButton::clicked, this, &TLoanCalcFm::btnCalcClick);
    connect(btnSchedule, &QPushButton::clicked, this, &TLoanCalcFm::btnScheduleClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    RzCbPayRate->setCurrentIndex(0);
    EdTerm->setText(QStringLiteral("120"));
    // All three start as inputs with their limits. SetOption, called last, touches only the result
    // field and fields that were results, so it would not set up the loan and rate fields by
    // itself.
    calcfields::MakeInput(edLoanSum, QStringLiteral("0.00"), LoanSumLimit);
    calcfields::MakeInput(edRate, QStringLiteral("8.00"), RateLimit);
    calcfields::MakeInput(edPaySum, QStringLiteral("0.00"), PaySumLimit);
    SetOption(optPaySum);
}

// With no button checked the instalment is the figure sought.
int TLoanCalcFm::Option() const { return rbLoanSum->isChecked() ? optLoanSum : rbRate->isChecked() ? optRate : optPaySum; }

int TLoanCalcFm::Frequency() const
{
    const int index = RzCbPayRate->currentIndex();
    // An index outside the table, such as -1 for no selection, counts as monthly.
    return index >= 0 && index < 4 ? Frequencies[index] : 1;
}

// Option indexes the three arrays below, which must keep the order of TOption; it has to be 0 to
// 2. setChecked does not emit clicked, so the button handlers do not call back into this method.
void TLoanCalcFm::SetOption(int Option)
{
    QRadioButton *buttons[] = {rbLoanSum, rbPaySum, rbRate};
    QLineEdit *fields[] = {edLoanSum, edPaySum, edRate};
    const QString defaults[] = {QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("8.00")};
    const int limits[] = {LoanSumLimit, PaySumLimit, RateLimit};
    buttons[Option]->setChecked(true);
    for (int i = 0; i < 3; ++i) {
        // A field that was the result becomes an input again. It keeps a calculated number, so
        // that the number can feed the next calculation, and takes its default only when it still
        // holds the Computed text. Fields that were inputs already are left alone.
        if (i == Option)
            calcfields::MakeResult(fields[i]);
        else if (fields[i]->text() == calcfields::Computed() || fields[i]->isReadOnly())
            calcfields::MakeInput(fields[i], fields[i]->text() == calcfields::Computed() ? defaults[i] : fields[i]->text(), limits[i]);
    }
}

void TLoanCalcFm::Stale()
{
    QLineEdit *fields[] = {edLoanSum, edPaySum, edRate};
    calcfields::MakeResult(fields[Option()]);
}

// The Computed text counts as valid and leaves Rate untouched, so the caller must give it a
// starting value.
bool TLoanCalcFm::ReadRate(double &Rate)
{
    if (edRate->text() == calcfields::Computed())
        return true;
    if (!calcfields::ReadNumber(edRate->text(), 0, 100, Rate))
        return planning::Refuse(QStringLiteral("请在年利率输入0-100的数。"), edRate);
    return true;
}

bool TLoanCalcFm::ReadTerm(int &Months)
{
    double value = 0;
    // A term of no month has no instalment to divide the loan into: refused like any non-count.
    if (!calcfields::ReadNumber(EdTerm->text(), 1, std::numeric_limits<double>::max(), value) || value != std::floor(value))
        return planning::Refuse(QStringLiteral("请在贷款期限输入一个正整数。"), EdTerm);
    // The comparison comes before the conversion because a ten-digit entry such as 9999999999 does
    // not fit an int. A term of 601 becomes 600 without a message, and the field keeps what was
    // typed.
    Months = value > MaxTerm ? MaxTerm : int(value);
    return true;
}

// Like ReadRate, accepts the Computed text and then leaves Out as the caller set it.
bool TLoanCalcFm::ReadAmount(QLineEdit *Edit, const QString &Field, const QString &Message, double &Out)
{
    if (Edit->text() == calcfields::Computed())
        return true;
    const double max = calcfields::MaxFigure();
    double value = 0;
    // The first reading has no practical upper bound and serves only to tell a number that is too
    // large from text that is no valid amount, so that each gets its own message.
    if (calcfields::ReadNumber(Edit->text(), 0, std::numeric_limits<double>::max(), value) && value > max)
        return planning::Refuse(QStringLiteral("%1超出了允许的范围（绝对值不能超过 999,999,999,999.99）。").arg(Field), Edit);
    if (!calcfields::ReadNumber(Edit->text(), 0, max, Out))
        return planning::Refuse(Message, Edit);
    return true;
}

// Reads all the fields before calculating, and stops at the first refusal so that only one box
// appears.
bool TLoanCalcFm::btnCalcClick()
{
    // These zeros stand in for the field that is being sought; its value is not used in the
    // matching case below.
    double rate = 0, loan = 0, payment = 0;
    int term = 0;
    if (!ReadRate(rate) || !ReadTerm(term)
        || !ReadAmount(edLoanSum, QStringLiteral("贷款总额"), QStringLiteral("请在贷款总额输入一个正数。"), loan)
        || !ReadAmount(edPaySum, QStringLiteral("每期还款额"), QStringLiteral("请在每期还款额输入一个正数。"), payment))
        return false;
    const int f = Frequency();
    // A part period counts as a full instalment: 13 months paid quarterly give (13 + 2) / 3 = 5
    // instalments, and 12 months give 4.
    const int n = (term + f - 1) / f;
    const double max = calcfields::MaxFigure();
    // Points at the amount the user typed, since the other one is the result and cannot be
    // corrected.
    const auto tooLarge = [this] {
        return planning::Refuse(QStringLiteral("计算结果超出了允许的范围，请减小输入的金额。"),
                                Option() == optLoanSum ? edPaySum : edLoanSum);
    };
    switch (Option()) {
    case optPaySum: {
        TPayItem item;
        TLoanCalc::CalcFirstPayment(n, f, item, rate / 100, loan);
        // The instalment is rounded up, not to the nearest cent, so that the payments do not fall
        // short of the loan.
        const double value = loancalc::RoundUpCents(item.Principal + item.Interest);
        if (!std::isfinite(value) || value > max)
            return tooLarge();
        calcfields::ShowResult(edPaySum, twoDecimals(value));
        break;
    }
    case optLoanSum: {
        double value = 0;
        TLoanCalc::CalcPresentValue(n, f, value, rate / 100, payment);
        // Infinity and NaN are turned away here as well, before they can be printed into the
        // field.
        if (!std::isfinite(value) || value > max)
            return tooLarge();
        calcfields::ShowResult(edLoanSum, twoDecimals(value));
        break;
    }
    default: {
        // Up to 100 % per instalment period: a loan paid yearly can well cost more than 1/12 a year.
        bool converged = false;
        const double x = TLoanCalc::CalcRate(n, loan, payment, &converged, 1.0);
        if (!converged || !std::isfinite(x))
            return planning::Refuse(QStringLiteral("按输入的贷款总额、期限和每期还款额找不到年利率，请检查这几项。"), edPaySum);
        // x is the rate of one instalment period, and 12 / f periods make a year: 0.02 a quarter
        // gives 0.02 * 100 * 12 / 3 = 8.0000.
        calcfields::ShowResult(edRate, QString::asprintf("%0.4f", x * 100 * 12 / f));
        break;
    }
    }
    return true;
}

bool TLoanCalcFm::btnScheduleClick()
{
    double rate = 0, loan = 0;
    int term = 0;
    if (!ReadRate(rate) || !ReadTerm(term)
        || !ReadAmount(edLoanSum, QStringLiteral("贷款总额"), QStringLiteral("请在贷款总额输入一个正数。"), loan))
        return false;
    // The checks above let the Computed text through, but a schedule needs both figures. A result
    // counts once it has been calculated; until then nothing opens and no box appears.
    if (edRate->text() == calcfields::Computed() || edLoanSum->text() == calcfields::Computed())
        return false;
    const int f = Frequency();
    const int n = (term + f - 1) / f;
    // The instalment is not passed on, because the schedule works out its own from these figures.
    // A rate of 8.00 goes out as 0.08.
    ShowLoanSchedule(n, f, rate / 100, Currency::fromDouble(loan));
    return true;
}

void TLoanCalcFm::Execute(QWidget *Owner)
{
    // Without an owner the dialog attaches to the active window; exec blocks until it is closed.
    TLoanCalcFm dialog(Owner ? Owner : QApplication::activeWindow());
    dialog.exec();
}
