#pragma once
// The wizard "新建网银联网账户": the user picks the bank whose online accounts are to be created; on
// OK the bank's plug-in runs with the create code and the host imports the accounts it fetched.
// Its Back button "更新插件" runs the plug-in updater and lists the plug-ins again.
#include "UAcctGuideMain.h"

#include <memory>

class QComboBox;
class QLabel;
class TPluginList;

class TNewOnlineBankAcct : public TAcctGuideMain
{
    Q_OBJECT
public:
    explicit TNewOnlineBankAcct(QWidget *parent = nullptr);
    ~TNewOnlineBankAcct() override;

    // Shows the wizard with the plug-in of Param (0: the first) chosen; true when the chosen plug-in
    // ran and its result was imported. Owner: the wizard's parent window.
    static bool Execute(int Param, QWidget *Owner = nullptr);
    // The wizard while Execute shows it (tests).
    static TNewOnlineBankAcct *Current();

    // The plug-ins again (every kind, scan order, none named "社保").
    void FillBankList();
    void WizardCtrlFinishClick(TWizardCtrl *Sender) override;
    void UpdatePlugins();

    QComboBox *cbBankList = nullptr;
    QLabel *lbInfo = nullptr;
    std::unique_ptr<TPluginList> Plugins;
};
