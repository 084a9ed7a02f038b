#pragma once
// "个人所得税计算器": the personal income tax of one income of a chosen kind. Works on its own
// inputs; never touches the book.
#include "DialogFormUnt.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TTaxCalcFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TTaxCalcFm(QWidget *parent = nullptr);

    // Shows the calculator modally over Owner (nullptr: the active window).
    static void Execute(QWidget *Owner = nullptr);

    // "计算": checks the two amounts in order and shows the tax; false (a box said why) when refused.
    bool btnCalcClick();

    QComboBox *RzCbType;
    QLineEdit *edIncome, *edPoint, *edTax;
    QPushButton *btnCalc, *btnClose;
};
