#pragma once
// "招行联网数据更新": the statement month of a credit card to download, or the period not yet billed.
#include <QDialog>

class QComboBox;
class QPushButton;

class TSelMonthForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSelMonthForm(QWidget *Parent = nullptr);
    QComboBox *cbMonth;
    QPushButton *btnOk;
    QPushButton *RzBitBtn2;
};
