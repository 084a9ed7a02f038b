/*
 * Lets the user type one day and one annual rate, and converts between the caller's whole-number
 * rate and the per cent shown in the edit. Execute fills the two edits, runs the dialog and reads
 * them back. The handler of the OK button, set up in the constructor, stands between them: it ends
 * the dialog with success only once the typed fields and the day have passed.
 */
#include "DebtRateSetDlg.h"

#include "EntryKit.h"

#include "LsCalcuEdit.h"
#include "TypedFields.h"
#include "tvDatetimePicker.h"
#include "tvUtils.h"

#include <QGroupBox>
#include <QPushButton>

#include <cmath>

using namespace entrykit;

TDebtRateSetDlg::TDebtRateSetDlg(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("DebtRateSetDlg"));
    setWindowTitle(QStringLiteral("借贷款账户利率调整"));
    QWidget *panel = ClientPanel();
    auto *box = new QGroupBox(QStringLiteral(" 借贷款账户利率调整 "), panel);
    box->setObjectName(QStringLiteral("gbRateSet"));
    box->setGeometry(10, 8, 260, 92);
    AddLabel(box, "lbRateDate", QStringLiteral("日期"), 14, 24, 60);
    edRateDate = new TLsDatetimePicker(box);
    edRateDate->setObjectName(QStringLiteral("edRateDate"));
    edRateDate->setGeometry(84, 24, 150, 22);
    AddLabel(box, "lbRate", QStringLiteral("利率(%)"), 14, 56, 60);
    edRate = AddAmount(box, "edRate", 84, 56, 150, QStringLiteral("0.0000"));
    edRate->FieldName = QStringLiteral("利率");
    edRate->Required = true;
    RefuseMinus(edRate);
    btnOK = new QPushButton(QStringLiteral("确定"), panel);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(104, 110, 80, 26);
    btnCancel = new QPushButton(QStringLiteral("取消"), panel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(190, 110, 80, 26);
    PreparePanel(panel, 280, 146);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // A day or rate that is no value is refused here: the caller would store it as day 0 or 0 %.
        if (!AcceptTypedFields(this))
            return;
        if (!jetdate::isValidDate(edRateDate->Date())) {
            ShowMsgBox(QStringLiteral("请输入正确的日期格式"));
            edRateDate->setFocus();
            return;
        }
        // Execute takes 1 as the only success; the cancel button ends with 2.
        done(1);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

bool TDebtRateSetDlg::Execute(TDateTime &RateDate, qint64 &Rate)
{
    TDebtRateSetDlg dialog;
    dialog.NotifyOnClose = false;
    // The fraction of the value is the time of day, so 45000.75 goes into the edit as day 45000.
    // The same is done on the way back.
    dialog.edRateDate->SetDate(std::floor(RateDate));
    dialog.edRate->SetValue(double(Rate) / 10000.0);
    const int result = dialog.exec();
    RateDate = std::floor(dialog.edRateDate->Date());
    // Rounded, not cut off: a per cent such as 5.31 has no exact binary form, and its product with
    // 10000 may fall just short of 53100, which a plain cast would turn into 53099.
    Rate = std::llround(dialog.edRate->Value() * 10000.0);
    return result == 1;
}
