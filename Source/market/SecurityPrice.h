#pragma once
// "证券价格表" (TSecurityPriceFm): the closing prices of securities and the net values of funds in
// the shared price table, of one day or as the history of one code, with price entry, the online
// update, the live quote windows and the price clean-up.
#include "ChildFormUnt.h"

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDicList;
class TLsDatetimePicker;
namespace shell {
class TLsBrowseGrid;
class TLsDropDownList;
}

namespace market {

class TSecurityPriceFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TSecurityPriceFm(QWidget *parent = nullptr);
    ~TSecurityPriceFm() override;

    QString GetTitle() override { return QStringLiteral("证券价格表"); }
    bool GetCanPrint() override;
    int GetPage() override;
    void SetPage(int Value) override;
    void RefreshData() override;
    void ApplyTheme() override;

    // Reloads the grid of the active tab (without Force only while the page is shown).
    void ReloadGrid(bool Force);

    void RzPageControlChange();
    void sbUpdatePriceClick();
    void actAddSecurityPriceExecute();
    void actEditSecurityPriceExecute();
    void actDeleteSecurityPriceExecute();
    void actPriceHistoryExecute();
    void sbCleanPriceClick();
    void sbSecurityListClick();
    void selCodeCloseUp();
    void selFundCodeCloseUp();
    void RzDTEDateChange();
    void RzDTEFundDateChange();
    void RzCBOnlyHaveClick();
    void RzCBFundOnlyHaveClick();
    void sbSecurityQuotaClick();
    void sbFundQuotaClick();
    void DataSourceDataChange();

    // The online update the page starts (tests put their own in); its answer as ShowOnlineUpdate's.
    static std::function<int(int Page, bool OnlyThisPage)> &UpdateEntry();

    QLabel *lblName = nullptr;
    QToolButton *sbAdd = nullptr;
    QToolButton *sbEdit = nullptr;
    QToolButton *sbDelete = nullptr;
    QToolButton *sbCleanPrice = nullptr;
    QToolButton *sbUpdatePrice = nullptr;
    QToolButton *sbSecurityList = nullptr;
    QTabWidget *RzPageControl = nullptr;
    QWidget *TabSheetSecurity = nullptr;
    QWidget *TabSheetOpenFund = nullptr;
    TLsDatetimePicker *RzDTEDate = nullptr;
    QCheckBox *RzCBOnlyHave = nullptr;
    shell::TLsDropDownList *selCode = nullptr;
    QPushButton *sbSecurityQuota = nullptr;
    shell::TLsBrowseGrid *LsBGSecurity = nullptr;
    TLsDatetimePicker *RzDTEFundDate = nullptr;
    QCheckBox *RzCBFundOnlyHave = nullptr;
    shell::TLsDropDownList *selFundCode = nullptr;
    QPushButton *sbFundQuota = nullptr;
    shell::TLsBrowseGrid *LsBGOpenFund = nullptr;
    QAction *actAddSecurityPrice = nullptr;
    QAction *actEditSecurityPrice = nullptr;
    QAction *actDeleteSecurityPrice = nullptr;
    QAction *actPriceHistory = nullptr;
    QMenu *pmSecurityPrice = nullptr;

protected:
    void PrintPage() override;

private:
    bool fundTab() const;
    shell::TLsBrowseGrid *activeGrid() const;
    TDicList *activeList() const;
    int currentObject() const;
    void buildTab(QWidget *Tab, bool Fund);
    void popupMenu(shell::TLsBrowseGrid *Grid, const QPoint &At);

    std::unique_ptr<TDicList> m_secuList;
    std::unique_ptr<TDicList> m_fundList;
    bool m_secuHistory = false;
    bool m_fundHistory = false;
    bool m_rowHit = false;
};

void RegisterSecurityPricePage();

} // namespace market
