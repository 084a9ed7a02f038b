/*
 * Specialises the shared allotment dialog for funds, adding the interest earned on the
 * subscription money. The calculation runs as a chain: the rate gives the interest, the interest
 * gives the cash sum, and edPriceExit works on from there. LoadExtra and StoreExtra carry the rate
 * and interest between the edits and the operation object.
 */
#include "FundMarkBuyDlg.h"

#include "EntryKit.h"
#include "StockDlgCommon.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "tvDatetimePicker.h"

#include "FillDropDown.h"
#include "Subscription.h"

#include <cmath>

TFundMarkBuyDlgFm::TFundMarkBuyDlgFm(QWidget *parent)
    : TMarkBuyDlgFm({QStringLiteral("基金中签确认"), QStringLiteral("基金账户"), QStringLiteral("认购基金"),
                     QStringLiteral("认购金"), QStringLiteral("基金代码"), QStringLiteral("认购费用"),
                     QStringLiteral("认购返款"), QStringLiteral("请选择基金代码"),
                     QStringLiteral("“购买金额”加“认购返款”必须等于“认购金本息合计”"), true},
                    parent),
      m_operat(std::make_unique<TFundMarkBuyOperat>())
{
    setObjectName(QStringLiteral("FundMarkBuyDlgFm"));
    stockdlg::OnExit(edSavingRate, [this] { edSavingRateExit(); });
    stockdlg::OnExit(edInterest, [this] { edInterestExit(); });
}

// Quiets the dialog before its parts are destroyed, so that the leave handlers, which test
// Quieted, do nothing meanwhile.
TFundMarkBuyDlgFm::~TFundMarkBuyDlgFm() { Quiet(); }

TFinanceMarkBuyOperat &TFundMarkBuyDlgFm::Operat() { return *m_operat; }

double TFundMarkBuyDlgFm::CashBase() const { return edCashSum->Value(); }

void TFundMarkBuyDlgFm::FillObjects()
{
    FillAllFundDropDown(SelOrderBuyCode);
    FillAllFundDropDown(selCode);
}

void TFundMarkBuyDlgFm::LoadExtra()
{
    edSavingRate->SetValue(m_operat->InterestRate.toDouble());
    edInterest->SetValue(m_operat->InterestAmount.toDouble());
    // The sum is not loaded but derived, so edAppCash has to be filled before this runs.
    edCashSum->SetValue(edAppCash->Value() + edInterest->Value());
}

void TFundMarkBuyDlgFm::StoreExtra()
{
    m_operat->InterestRate = Stored(edSavingRate->Value());
    m_operat->InterestAmount = Stored(edInterest->Value());
}

void TFundMarkBuyDlgFm::edSavingRateExit()
{
    if (Quieted())
        return;
    // Both dates are rounded to whole days, so a time of day cannot yield a fraction of a day.
    const double days = std::nearbyint(edTransDate->Date()) - std::nearbyint(m_operat->OrderDate);
    const double money = edAppCash->Value();
    const double rate = edSavingRate->Value();
    double interest = 0;
    // Simple interest on a 365-day year: 10000 at 0.72 percent for 10 days is 1.9726, rounded to
    // 1.97. A missing figure or a date not after the subscription gives 0.
    if (days > 0 && money > 0 && rate > 0)
        interest = entrykit::RoundCents(money * rate / 100 * days / 365).toDouble();
    edInterest->SetValue(interest);
    edInterestExit();
}

void TFundMarkBuyDlgFm::edInterestExit()
{
    if (Quieted())
        return;
    edCashSum->SetValue(edAppCash->Value() + edInterest->Value());
    edPriceExit();
}

bool ShowFundMarkBuyDlg(int TransId)
{
    TFundMarkBuyDlgFm dialog;
    if (!dialog.LoadAllotment(TransId))
        return false;
    return dialog.exec() == QDialog::Accepted;
}
