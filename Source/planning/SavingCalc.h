#pragma once
// The two deposit calculators, one layout: "整存整取计算器" (a lump sum deposited once) and
// "零存整取计算器" (a sum deposited every month, MonthSaving.h). Either the amount at maturity from
// the deposit or the deposit that reaches a maturity amount, at the bank's rate for the chosen term
// (from the shared rates table) or a rate typed in. They never touch the book.
#include "DialogFormUnt.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TLsDatetimePicker;

class TDepositCalcFm : public TDialogForm
{
    Q_OBJECT
public:
    // "计算": checks rate, deposit and maturity in order and shows the result; false (a box said
    // why) when refused.
    bool btnCalcClick();
    // The option: 0 the maturity amount, 1 the deposit.
    void SetOption(int Option);
    int Option() const;
    // Looks the rate of the chosen term up and shows "计算得出" again.
    void TermChanged();

    QGroupBox *RdoCalcOption;
    QRadioButton *rbEnd, *rbOpen;
    TLsDatetimePicker *etDate;
    QComboBox *Cterm;
    QLineEdit *edRate, *edOpen, *edEnd;
    QCheckBox *CBtax;
    QPushButton *btnCalc, *btnClose;

protected:
    struct TLayout
    {
        QString Caption;
        QString OpenCaption;     // the deposit field's label
        QString OpenOption;      // the second option
        QString OpenMessage;     // the deposit field's message
        QList<std::pair<QString, int>> Terms; // caption, months
        int DepoType = 0;
        int RateLimit = 13, OpenLimit = 14, EndLimit = 14;
        bool Monthly = false;
    };
    TDepositCalcFm(const TLayout &Layout, QWidget *parent);

private:
    void Stale();
    TLayout m_layout;
};

class TSavingCalcFm : public TDepositCalcFm
{
    Q_OBJECT
public:
    explicit TSavingCalcFm(QWidget *parent = nullptr);
    static void Execute(QWidget *Owner = nullptr);
};
