/*
 * Shows the quote of one open fund in a modal window; BuildPanel loads the fund, embeds a quote
 * panel and gives it the code and name.
 */
#include "FundQuota.h"

#include "SecurityQuotaObj.h"

#include "TransObject.h"

namespace market {

TFundQuotaFM::TFundQuotaFM(int Id, QWidget *parent)
    : TQuotaWindowBase(Id, parent), m_object(std::make_unique<TOpenFundObj>())
{
    setObjectName(QStringLiteral("FundQuotaFM"));
    setWindowTitle(QStringLiteral("基金行情"));
}

// Runs before m_object and the base class are destroyed.
TFundQuotaFM::~TFundQuotaFM() { delete m_panel; }

TFundQuotaObj *TFundQuotaFM::QuotaPanel() const { return static_cast<TFundQuotaObj *>(m_panel); }

bool TFundQuotaFM::BuildPanel()
{
    // Failing here leaves no half-built panel behind.
    if (!m_object->Load(ObjectId()))
        return false;
    auto *panel = new TFundQuotaObj(ClientPanel());
    Embed(panel);
    panel->SetFundCode(m_object->Code);
    panel->SetFundName(m_object->FullName);
    return true;
}

void ShowFundQuote(int ObjID)
{
    if (!QuoteWindowMayOpen())
        return;
    TFundQuotaFM window(ObjID);
    window.exec();
}

} // namespace market
