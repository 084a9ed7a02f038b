#pragma once
// The securities master page "证券代码表": the lists of securities, funds and treasury bonds on
// three tabs, driven by one tool bar whose buttons follow the active tab.
#include "ChildFormUnt.h"

class QLabel;
class QTabWidget;
class QToolButton;

namespace market {

class TMasterListFm;
class TNMarketBondListFm;
class TOpenFundsListFm;
class TSecurityListFm;

class TSecurityCodeFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TSecurityCodeFm(QWidget *parent = nullptr);

    QString GetTitle() override { return QStringLiteral("证券代码表"); }
    void RefreshData() override;
    void ApplyTheme() override;
    bool GetCanPrint() override;
    int GetPage() override;
    void SetPage(int Value) override;

    TMasterListFm *ActiveList() const;

    QLabel *lblName = nullptr;
    QToolButton *sbAdd = nullptr, *sbEdit = nullptr, *sbDelete = nullptr, *sbUpdatePrice = nullptr,
                *sbSecurityPrice = nullptr, *sbFind = nullptr, *sbCustom = nullptr, *sbConvertCode = nullptr,
                *sbQuota = nullptr, *sbHowTo = nullptr;
    QTabWidget *RzPageControl = nullptr;
    TSecurityListFm *Securities = nullptr;
    TOpenFundsListFm *Funds = nullptr;
    TNMarketBondListFm *Bonds = nullptr;

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override;
    void PrintPage() override;

private:
    void PageChanged();
    // The buttons of the active tab, bound to its list's actions.
    void UpdateToolbar();
    void UpdateFind();
    void sbFindClick();
    void sbSecurityPriceClick();
    void sbUpdatePriceClick();
    void sbQuotaClick();
};

void RegisterSecurityCodePage();

} // namespace market
