#pragma once
// "价格整理": deletes old security and fund prices that no transaction uses, before one day or
// within a period.
#include "DialogFormUnt.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class TLsDatetimePicker;

namespace market {

class TCleanPriceFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TCleanPriceFm(QWidget *parent = nullptr);

    void RzBtnOkClick();

    QRadioButton *RzCBDeleteByDate = nullptr;
    QRadioButton *RzCBDeleteByPeriod = nullptr;
    TLsDatetimePicker *RzDTEDate = nullptr;
    TLsDatetimePicker *RzBeginDate = nullptr;
    TLsDatetimePicker *RzEndDate = nullptr;
    QCheckBox *RzCBSecurity = nullptr;
    QCheckBox *RzCBOpenFund = nullptr;
    QPushButton *RzBtnOk = nullptr;
    QPushButton *RzBtnCancel = nullptr;
};

// 1 when prices were cleaned, 0 when the dialog was cancelled.
int ShowCleanPrice();

} // namespace market
