#pragma once
// "股票行情" (TSecurityQuotaListFM): the securities watch list with its quote panels and the index
// panel "上证指数". Its panels refresh only while the page is the one shown.
#include "BaseQuotaList.h"

class TSecuritiesObj;

namespace market {

class TSecurityQuotaObj;

class TSecurityQuotaListFM : public TBaseQuotaListFM
{
    Q_OBJECT
public:
    // The id of the index panel.
    static constexpr int IndexPanelId = -1;

    explicit TSecurityQuotaListFM(QWidget *parent = nullptr);
    ~TSecurityQuotaListFM() override;

    jet::DataSet *OpenWatchList() override;
    void ShowQuote(int Id) override;
    // "上证指数": the index panel (code 000001, type 2) in place of an earlier one.
    void btn000001Click();
    // Resumes (pauses) the refresh of every security panel.
    void SetPanelsRefreshing(bool On);

    QPushButton *btn000001 = nullptr;

protected:
    bool SetFavourite(int Id, bool On) override;
    bool HandleMessage(win::WindowMessageEvent &Message) override;

private:
    TSecurityQuotaObj *newPanel(int Id, const QString &Code, const QString &Name, int Type);

    std::unique_ptr<TSecuritiesObj> m_object;
};

// Makes the two watch-list pages known to the controller by their class names.
void RegisterQuotaListPages();

} // namespace market
