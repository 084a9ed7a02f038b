#pragma once
// The major-asset dialogs: money put into an asset ("资产投资", kind 42, TAssetInvestDlgFM) or
// taken out of it ("资产变现", kind 43, TAssetEncashDlgFM), each with the money account and the
// asset value it moves; and the asset revalued up ("资产增值", kind 44, TAssetIncrementDlgFM) or
// down ("资产贬值", kind 45, TAssetDevaluateDlgFM).
#include "TransDlg.h"

class TLsCalcuEdit;

namespace shell {
class TLsDropDownList;
}

class TAssetInvestDlgFM : public TTransDlgFm
{
    Q_OBJECT
public:
    // Encash: the sale's captions and messages.
    explicit TAssetInvestDlgFM(bool Encash = false, QWidget *parent = nullptr);

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    shell::TLsDropDownList *SelAcct = nullptr;
    shell::TLsDropDownList *SelCAcct = nullptr;
    shell::TLsDropDownList *selPerson = nullptr;
    TLsCalcuEdit *edAmount = nullptr;
    TLsCalcuEdit *edValue = nullptr;

private:
    bool m_encash;
};

class TAssetEncashDlgFM : public TAssetInvestDlgFM
{
    Q_OBJECT
public:
    explicit TAssetEncashDlgFM(QWidget *parent = nullptr) : TAssetInvestDlgFM(true, parent) {}
};

class TAssetIncrementDlgFM : public TTransDlgFm
{
    Q_OBJECT
public:
    // Decrease: the wear dialog's captions and messages.
    explicit TAssetIncrementDlgFM(bool Decrease = false, QWidget *parent = nullptr);

    int Execute(TStdTransaction *ATrans) override;
    void ControlsToTrans() override;
    bool Validate() override;
    void ResetForNew() override;

    shell::TLsDropDownList *SelAcct = nullptr;
    shell::TLsDropDownList *selPerson = nullptr;
    TLsCalcuEdit *edAmount = nullptr;

private:
    bool m_decrease;
};

class TAssetDevaluateDlgFM : public TAssetIncrementDlgFM
{
    Q_OBJECT
public:
    explicit TAssetDevaluateDlgFM(QWidget *parent = nullptr) : TAssetIncrementDlgFM(true, parent) {}
};
