#pragma once
// The quote window "证券行情" (TSecurityQuotaFM) for one security, on the base of the quote windows
// (the fund's is FundQuota.h): a dialog holding one live quote panel whose height it follows.
#include "DialogFormUnt.h"

#include <memory>

class TSecuritiesObj;

namespace market {

class TBaseQuotaObj;
class TSecurityQuotaObj;

class TQuotaWindowBase : public TDialogForm
{
    Q_OBJECT
public:
    static constexpr int WindowWidth = 620;

    explicit TQuotaWindowBase(int Id, QWidget *parent = nullptr);
    ~TQuotaWindowBase() override;

    int ObjectId() const { return m_id; }
    TBaseQuotaObj *Panel() const { return m_panel; }

protected:
    // Loads the object and makes the panel; false when the id is 0 or the object does not load.
    virtual bool BuildPanel() = 0;
    // The panel in the client panel, with the theme's colours and no collapse or close.
    void Embed(TBaseQuotaObj *Panel);
    void showEvent(QShowEvent *event) override;

    TBaseQuotaObj *m_panel = nullptr;

private:
    void fitToPanel();

    int m_id;
    bool m_shown = false;
};

class TSecurityQuotaFM : public TQuotaWindowBase
{
    Q_OBJECT
public:
    explicit TSecurityQuotaFM(int Id, QWidget *parent = nullptr);
    ~TSecurityQuotaFM() override;
    TSecurityQuotaObj *QuotaPanel() const;

protected:
    bool BuildPanel() override;

private:
    std::unique_ptr<TSecuritiesObj> m_object;
};

// The quote window of a security, shown modally; nothing when the current page refuses to close.
void ShowSecurityQuote(int ObjID);

// Whether a quote window may open: the current page, if any, may be closed.
bool QuoteWindowMayOpen();

} // namespace market
