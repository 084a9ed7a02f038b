#pragma once
// "还款计划": every instalment of a loan, for equal instalments or equal principal, with the totals,
// and its printing.
#include "DialogFormUnt.h"

#include "Currency.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

class TLoanScheduleFm : public TDialogForm
{
    Q_OBJECT
public:
    enum Column { colNo, colPrincipal, colInterest, colPayment, colBalance, colCount };

    explicit TLoanScheduleFm(QWidget *parent = nullptr);

    // Instalments n, frequency f in months, annual rate as a fraction, loan amount.
    void SetLoan(int Periods, int PayFreq, double Rate, Currency Principal);
    // Fills the grid for the chosen method (0 equal instalments, 1 equal principal).
    void FillGrid();
    void btnPrintClick();

    QGroupBox *RdoOption;
    QRadioButton *rbEqualPayment, *rbEqualPrincipal;
    QTableWidget *StringGrid1;
    QLabel *lblPrincipal, *lblInterest, *lblTotal;
    QPushButton *btnPrint, *btnClose;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void SetColumnWidths();
    int m_periods = 0;
    int m_freq = 1;
    double m_rate = 0;
    Currency m_principal;
};

// Shows the schedule modally (equal instalments first).
void ShowLoanSchedule(int Periods, int PayFreq, double Rate, Currency Principal);
