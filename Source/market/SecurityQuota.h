#pragma once
// The quote windows: "证券行情" (TSecurityQuotaFM) for one security and "基金行情" (TFundQuotaFM) for
// one open fund, each a dialog holding one live quote panel; the window's height follows the panel.
#include "DialogFormUnt.h"

#include <memory>

class TOpenFundObj;
class TSecuritiesObj;

namespace market {

class TBaseQuotaObj;
class TFundQuotaObj;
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

// The quote window of a security (a fund), shown modally; nothing when the current page refuses
// to close.
void ShowSecurityQuote(int ObjID);
void ShowFundQuote(int ObjID);

} // namespace market
