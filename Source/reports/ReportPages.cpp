/*
 * Ties report class names, as strings, to functions that create the matching pages.
 * InstallReportPages passes these pairs to the page table, so a page object comes into being when
 * its function runs and not at registration. The template covers the pages that are made through
 * reports::NewReportPage, while the last entry supplies its own function. Code that opens a report
 * by name depends on InstallReportPages having run first.
 */
#include "ReportPages.h"

#include "ReportForm.h"
#include "RptIncExp.h"
#include "RptAcctCapitalDetail.h"
#include "RptBudget.h"
#include "RptCompareIncExp.h"
#include "RptMonthIncExp.h"
#include "RptDebtRights.h"
#include "RptTotalAsset.h"
#include "RptYearIncExp.h"
#include "RptIncExpTideFmUnit.h"
#include "RptAssetTideFmUnit.h"
#include "RptBignessAsset.h"
#include "RptCheckPrac.h"
#include "RptPracChangeDetail.h"
#include "RptBondInvest.h"
#include "RptBondInvestDetail.h"
#include "RptHoldSecuInvest.h"
#include "RptinvestChart.h"
#include "RptFundUse.h"
#include "RptExchange.h"
#include "RptExchangeDetail.h"
#include "RptSecuritcontrast.h"
#include "RptStockTrend.h"

#include "PageTable.h"

namespace {

// Registers page class T under Name; the page is made with its creation steps run.
template <class T>
void registerReport(const QString &Name)
{
    // The lambda captures nothing: T is fixed at compile time, so the function stays valid after
    // registerReport returns and Name is gone.
    pagetable::RegisterPageClass(Name, [] { return reports::NewReportPage<T>(); });
}

} // namespace

void InstallReportPages()
{
    // Each report page adds its line here, e.g. registerReport<TRptIncExpFm>("TRptIncExpFm").
    registerReport<reports::TRptIncExpFm>(QStringLiteral("TRptIncExpFm"));
    // The string and the template argument are written separately and the compiler does not
    // compare them. The spelling has to be kept exactly, including endings that differ in case
    // such as Fm, FM and fm, because a mistyped name still compiles but registers the page under
    // another key.
    registerReport<reports::TRptTotalAssetFm>(QStringLiteral("TRptTotalAssetFm"));
    registerReport<reports::TRptDebtRightsFm>(QStringLiteral("TRptDebtRightsFm"));
    registerReport<reports::TRptYearIncExpFm>(QStringLiteral("TRptYearIncExpFm"));
    registerReport<reports::TRptIncExpTideFm>(QStringLiteral("TRptIncExpTideFm"));
    registerReport<reports::TRptAssetTideFm>(QStringLiteral("TRptAssetTideFm"));
    registerReport<reports::TRptBignessAssetFm>(QStringLiteral("TRptBignessAssetFm"));
    registerReport<reports::TRptCheckPracFM>(QStringLiteral("TRptCheckPracFM"));
    registerReport<reports::TRptPracChangeDetailFm>(QStringLiteral("TRptPracChangeDetailFm"));
    registerReport<reports::TRptBondInvestFM>(QStringLiteral("TRptBondInvestFM"));
    registerReport<reports::TRptOpenFundFM>(QStringLiteral("TRptOpenFundFM"));
    registerReport<reports::TRPTNMarketBondFM>(QStringLiteral("TRPTNMarketBondFM"));
    registerReport<reports::TRptBondInvestDetailFm>(QStringLiteral("TRptBondInvestDetailFm"));
    registerReport<reports::TRptOpenFundDetailFm>(QStringLiteral("TRptOpenFundDetailFm"));
    registerReport<reports::TRPTNMarketBondDetailFm>(QStringLiteral("TRPTNMarketBondDetailFm"));
    registerReport<reports::TRptBudgetFm>(QStringLiteral("TRptBudgetFm"));
    registerReport<reports::TRptMonthIncExpfm>(QStringLiteral("TRptMonthIncExpfm"));
    registerReport<reports::TRptCompareIncExpFm>(QStringLiteral("TRptCompareIncExpFm"));
    registerReport<reports::TRptAcctCapitalDetailFm>(QStringLiteral("TRptAcctCapitalDetailFm"));
    registerReport<reports::TRptHoldSecuInvestFM>(QStringLiteral("TRptHoldSecuInvestFM"));
    registerReport<reports::TRptinvestChartFM>(QStringLiteral("TRptinvestChartFM"));
    registerReport<reports::TRptFundUseFm>(QStringLiteral("TRptFundUseFm"));
    registerReport<reports::TRptExchangeFm>(QStringLiteral("TRptExchangeFm"));
    registerReport<reports::TRptExchangeDetailFm>(QStringLiteral("TRptExchangeDetailFm"));
    registerReport<reports::TRptSecuritcontrastfm>(QStringLiteral("TRptSecuritcontrastfm"));
    // This page is built with a plain new and so does not pass through NewReportPage. Moving it
    // into registerReport would change how it is created.
    pagetable::RegisterPageClass(QStringLiteral("TRptStockTrendFM"), [] { return new reports::TRptStockTrendFM; });
}
