#pragma once
// "系统交易费率": the public trading-fee schedule of the ten fee types (the shared database's fee
// table), A shares in two grids, B shares in two groups of edits. Rates are shown and typed as per
// cent; a value keeps at most eight digits behind the point. Each type's record starts from what is
// stored, so the fields the dialog does not show keep their values.
#include "DialogFormUnt.h"

#include <memory>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;
class TBondCalc;

namespace Ui {
class TFeeSetFm;
}

class TFeeSetFm : public TDialogForm
{
    Q_OBJECT
public:
    // Works on Calc (not owned), or on a calculator of its own when none is given.
    explicit TFeeSetFm(TBondCalc *Calc = nullptr, QWidget *parent = nullptr);
    ~TFeeSetFm() override;

    // Shows the dialog modally over Owner on the open book's calculator; its result.
    static int Execute(QWidget *Owner);

    // Loads the public fees into the grids and edits.
    void LoadFees();
    void btnOKClick();

    // A typed value as stored: cut after the eighth digit behind the point, 0 when unreadable.
    static double ReadValue(const QString &Text);
    // A value as shown: general form, at most 15 significant digits.
    static QString ShowValue(double Value);

    QTabWidget *PageControl1() const;
    QTableWidget *Grid1() const;
    QTableWidget *Grid2() const;
    QLineEdit *Edit(const QString &Name) const;
    QPushButton *btnOK() const;
    QPushButton *btnCancel() const;

private:
    // False (warned, focused) at the first value that is not a number of zero or more.
    bool validate();

    std::unique_ptr<Ui::TFeeSetFm> fUi;
    std::unique_ptr<TBondCalc> m_ownCalc;
    TBondCalc *m_calc;
};
