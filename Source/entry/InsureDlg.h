#pragma once
// The insurance dialogs: a premium paid ("保险缴费", kind 46), a policy surrendered ("退保", 47) and
// a benefit received ("领取保费", 48), each between the policy and an optional money account; and
// the policy's cash value raised ("保险价值增加", 49) or lowered ("保险价值减少", 50). The benefit
// dialog says its refusals in the plain box.
#include "TransDlg.h"

class QCheckBox;
class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

class TInsurePayFeeDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    // Kind: 46, 47 or 48.
    explicit TInsurePayFeeDlgFm(int Kind = 46, QWidget *parent = nullptr);

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    shell::TLsDropDownList *SelAcct = nullptr;
    shell::TLsDropDownList *SelFundAcct = nullptr;
    TLsCalcuEdit *edAmount = nullptr;
    QCheckBox *chkAffectBala = nullptr; // none in the surrender

private:
    bool say(const QString &Text, QWidget *Focus);
    int m_kind;
};

class TInsureOverDlgFM : public TInsurePayFeeDlgFm
{
    Q_OBJECT
public:
    explicit TInsureOverDlgFM(QWidget *parent = nullptr) : TInsurePayFeeDlgFm(47, parent) {}
};

class TInsureGetFeeDlgFm : public TInsurePayFeeDlgFm
{
    Q_OBJECT
public:
    explicit TInsureGetFeeDlgFm(QWidget *parent = nullptr) : TInsurePayFeeDlgFm(48, parent) {}
};

class TInsureBalaInDlgFm : public TTransDlgFm
{
    Q_OBJECT
public:
    // Decrease: kind 50.
    explicit TInsureBalaInDlgFm(bool Decrease = false, QWidget *parent = nullptr);

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    shell::TLsDropDownList *selAcct = nullptr;
    TLsCalcuEdit *edAmount = nullptr;

private:
    bool m_decrease;
};

class TInsureBalaOutDlgFm : public TInsureBalaInDlgFm
{
    Q_OBJECT
public:
    explicit TInsureBalaOutDlgFm(QWidget *parent = nullptr) : TInsureBalaInDlgFm(true, parent) {}
};
