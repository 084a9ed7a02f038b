#pragma once
// The page "货币与汇率": the book's currencies (with the base currency marked) and the exchange
// rates between pairs of currencies, on two tabs that share one tool bar.
#include "ChildFormUnt.h"

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QMenu;
class QTabWidget;
class QToolButton;
class TDicList;

namespace shell {
class TLsBrowseGrid;
}

namespace market {

class TCurrListFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TCurrListFm(QWidget *parent = nullptr);
    ~TCurrListFm() override;

    QString GetTitle() override { return QStringLiteral("货币与汇率"); }
    void RefreshData() override;
    void ApplyTheme() override;
    bool GetCanPrint() override;
    int GetPage() override;
    void SetPage(int Value) override;

    void LoadCurrencies();
    void LoadRates();
    void UpdateButtons();
    void UpdateActions();
    int CurrentCurrency() const;
    int CurrentRateId() const;
    // The text of a currency grid cell as shown.
    QString CurrencyCellText(int Row, int Column) const;

    void actAddExecute();
    void actEditExecute();
    void actDelExecute();
    void actLocalCurrExecute();
    void actRateAddExecute();
    void actRateEditExecute();
    void actRateDelExecute();

    QToolButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDel = nullptr, *btnLocalCurr = nullptr,
                *btnOption = nullptr, *btnHowTo = nullptr, *btnPrice = nullptr;
    QTabWidget *PageControl1 = nullptr;
    shell::TLsBrowseGrid *DBGRID = nullptr, *RateGrid = nullptr;
    QAction *actAdd = nullptr, *actEdit = nullptr, *actDel = nullptr, *actLocalCurr = nullptr, *ActPrice = nullptr,
            *actOption = nullptr, *actOptionAll = nullptr, *actOptionCash = nullptr, *actOptionBill = nullptr,
            *actRateAdd = nullptr, *actRateEdit = nullptr, *actRateDel = nullptr, *actHowTo = nullptr;
    QMenu *PmOption = nullptr, *pmMain = nullptr;

    // The dialogs the page opens (tests replace them).
    static std::function<int()> &CurrencyAdder();
    static std::function<int(int Id)> &CurrencyEditor();
    static std::function<int()> &RateAdder();
    static std::function<int(int Curr1, int Curr2)> &RateEditor();

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override;
    void PrintPage() override;

private:
    std::unique_ptr<TDicList> m_currencies, m_rates;
};

void RegisterCurrListPage();

} // namespace market
