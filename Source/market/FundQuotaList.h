#pragma once
// "基金行情" (TFundQuotaListFM): the funds watch list with its quote panels.
#include "BaseQuotaList.h"

class TOpenFundObj;

namespace market {

class TFundQuotaListFM : public TBaseQuotaListFM
{
    Q_OBJECT
public:
    explicit TFundQuotaListFM(QWidget *parent = nullptr);
    ~TFundQuotaListFM() override;

    jet::DataSet *OpenWatchList() override;
    void ShowQuote(int Id) override;

protected:
    bool SetFavourite(int Id, bool On) override;

private:
    std::unique_ptr<TOpenFundObj> m_object;
};

} // namespace market
