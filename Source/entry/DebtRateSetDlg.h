#pragma once
// "借贷款账户利率调整": the entry of one rate change of a loan, its day and its annual rate in per
// cent. The rate travels as per cent x 10000 (5.31 % is 53100).
#include "DialogFormUnt.h"

#include "JetDate.h"

class QPushButton;
class TLsCalcuEdit;
class TLsDatetimePicker;

class TDebtRateSetDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TDebtRateSetDlg(QWidget *parent = nullptr);

    // Shows RateDate and Rate; writes back what the edits hold (also after "取消"); true on "确定".
    static bool Execute(TDateTime &RateDate, qint64 &Rate);

    TLsDatetimePicker *edRateDate = nullptr;
    TLsCalcuEdit *edRate = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
