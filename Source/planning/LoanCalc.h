#pragma once
// "贷款计算器": one of the loan amount, the instalment and the annual rate of an amortised loan from
// the other two, for a term in months and a repayment frequency; "还款表" opens the repayment
// schedule (LoanSchedule.h). Never touches the book.
#include "DialogFormUnt.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TLoanCalcFm : public TDialogForm
{
    Q_OBJECT
public:
    enum TOption { optLoanSum, optPaySum, optRate };

    explicit TLoanCalcFm(QWidget *parent = nullptr);
    static void Execute(QWidget *Owner = nullptr);

    void SetOption(int Option);
    int Option() const;
    // "计算": false (a box said why) when refused.
    bool btnCalcClick();
    // "还款表": opens the schedule; false when nothing was opened.
    bool btnScheduleClick();

    QGroupBox *RdoCalcOption;
    QRadioButton *rbLoanSum, *rbPaySum, *rbRate;
    QLineEdit *edLoanSum, *edRate, *EdTerm, *edPaySum;
    QComboBox *RzCbPayRate;
    QPushButton *btnCalc, *btnSchedule, *btnClose;

private:
    // The checked term in months (1 to 600); false when refused.
    bool ReadTerm(int &Months);
    bool ReadRate(double &Rate);
    bool ReadAmount(QLineEdit *Edit, const QString &Field, const QString &Message, double &Out);
    int Frequency() const;
    void Stale();
};

namespace loancalc {
// The instalment rounded up to whole cents, taken at eight decimals first (so that 1000.0000000001
// gives 1000.00).
double RoundUpCents(double Value);
} // namespace loancalc
