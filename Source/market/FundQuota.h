#pragma once
// The quote window "基金行情" (TFundQuotaFM) for one open fund.
#include "SecurityQuota.h"

#include <memory>

class TOpenFundObj;

namespace market {

class TFundQuotaObj;

class TFundQuotaFM : public TQuotaWindowBase
{
    Q_OBJECT
public:
    explicit TFundQuotaFM(int Id, QWidget *parent = nullptr);
    ~TFundQuotaFM() override;
    TFundQuotaObj *QuotaPanel() const;

protected:
    bool BuildPanel() override;

private:
    std::unique_ptr<TOpenFundObj> m_object;
};

// The quote window of a fund, shown modally; nothing when the current page refuses to close.
void ShowFundQuote(int ObjID);

} // namespace market
