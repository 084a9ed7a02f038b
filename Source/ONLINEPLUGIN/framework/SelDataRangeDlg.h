#pragma once
// The first and last day of the transactions to download. The date checks run in order and keep the
// dialog open on the first that fails; a bank may ask for the first three only.
#include "JetDate.h"

#include <QDialog>

class QDateEdit;

class TDlgSelDataRange : public QDialog
{
    Q_OBJECT
public:
    // Checks: 5 (both dates set, in order, none after today) or 3 (without the two checks against today).
    TDlgSelDataRange(QWidget *Parent, const QString &Caption, int Checks = 5);

    void SetDates(TDateTime Begin, TDateTime End);
    TDateTime BeginDate() const;
    TDateTime EndDate() const;
    // The OK button.
    void CheckAndAccept();

    QDateEdit *edtBeginDate, *edtEndDate;

private:
    int m_checks;
};

// Shows the dialog with both dates preset; on OK the dates come back. 1 for OK, 2 for cancel.
int SelectDateRange(QWidget *Parent, const QString &Caption, TDateTime &BeginDate, TDateTime &EndDate, int Checks = 5);
