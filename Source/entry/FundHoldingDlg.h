#pragma once
// What happens to fund units other than buying and selling them: units moved into a fund account
// at a cost ("基金划入", kind 27) or out of it ("基金划出", 28), a cash distribution ("基金现金分红",
// 31), a distribution reinvested as new units ("分红再投资", 32) and a unit split ("基金拆分", 69).
// One form serves the five.
#include "FundDlgFm.h"

class QRadioButton;

class TFundHoldingDlgFm : public TFundDlgFm
{
    Q_OBJECT
public:
    enum class TKind { In, Out, Interest, ReInvest, Split };
    explicit TFundHoldingDlgFm(TKind Kind, QWidget *parent = nullptr);
    ~TFundHoldingDlgFm() override;

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    // --- handlers -----------------------------------------------------------------------------------
    void selAcctCloseUp();
    // Split: the units the account held of the chosen fund up to the dialog's date (a stored split
    // counts only the transactions before it). The units before and after are the program's to
    // show, never typed: they are the figures the save stores.
    void SelBondCodeCloseUp();
    // Reinvestment: the units the amount buys at the net value, when either changed.
    void CalcQuantity();
    // Split: units after := proportion x units before, rounded to the cent as the book stores them,
    // when the proportion or the units before changed since they were last shown.
    void edProportionExit();

    bool Dirty = false;

    QRadioButton *RdProfit() const { return m_RdProfit; }
    QRadioButton *RdCost() const { return m_RdCost; }

private:
    void FillFunds(int KeepFundId);
    // The account and fund of the loaded transaction, whatever its class.
    void EditedIds(TStdTransaction *ATrans);

    TKind m_kind;
    TLsCalcuEdit *m_edQuantity = nullptr;
    TLsCalcuEdit *m_edAmount = nullptr;
    TLsCalcuEdit *m_edPrice = nullptr;
    TLsCalcuEdit *m_edProportion = nullptr;
    TLsCalcuEdit *m_edBeforeSplitAmount = nullptr;
    TLsCalcuEdit *m_edAfterSplitAmount = nullptr;
    // Split: the units held before, as the book has them (the field shows them to the cent), and
    // the ratio (as stored) and units before that the units after shown were worked out from.
    Currency m_unitsBefore;
    qint64 m_afterFromRatio = -1;
    Currency m_afterFromUnits;
    // A stored split's ratio and the text it was shown as: kept whole while the text stands (the
    // field shows nine places, the book keeps ten).
    QString m_loadedRatioText;
    double m_loadedRatio = 0;
    double ShownRatio() const;
    QRadioButton *m_RdProfit = nullptr;
    QRadioButton *m_RdCost = nullptr;
};

class TFundInDlgFm : public TFundHoldingDlgFm
{
    Q_OBJECT
public:
    explicit TFundInDlgFm(QWidget *parent = nullptr) : TFundHoldingDlgFm(TKind::In, parent) {}
};

class TFundOutDlgFm : public TFundHoldingDlgFm
{
    Q_OBJECT
public:
    explicit TFundOutDlgFm(QWidget *parent = nullptr) : TFundHoldingDlgFm(TKind::Out, parent) {}
};

class TFundInterestDlgFm : public TFundHoldingDlgFm
{
    Q_OBJECT
public:
    explicit TFundInterestDlgFm(QWidget *parent = nullptr) : TFundHoldingDlgFm(TKind::Interest, parent) {}
};

class TFundReinvestDLGFm : public TFundHoldingDlgFm
{
    Q_OBJECT
public:
    explicit TFundReinvestDLGFm(QWidget *parent = nullptr) : TFundHoldingDlgFm(TKind::ReInvest, parent) {}
};

class TFundSplitDlgFM : public TFundHoldingDlgFm
{
    Q_OBJECT
public:
    explicit TFundSplitDlgFM(QWidget *parent = nullptr) : TFundHoldingDlgFm(TKind::Split, parent) {}
};
