/*
 * Holds one shared table of report page classes, each entry joining the class itself, as a
 * template argument, to its name as text. A test includes this header and walks the table, so a
 * page added here reaches the tests that do so without changes to them. The includes serve the
 * template arguments, which need the page classes declared; 21 report headers cover the 25
 * entries, so some of them declare more than one page.
 */
#pragma once
// The report pages that have an option strip above the report, as the tests over every strip open
// them.
#include "ReportFixture.h"

#include "RptAcctCapitalDetail.h"
#include "RptAssetTideFmUnit.h"
#include "RptBignessAsset.h"
#include "RptBondInvest.h"
#include "RptBondInvestDetail.h"
#include "RptBudget.h"
#include "RptCheckPrac.h"
#include "RptCompareIncExp.h"
#include "RptDebtRights.h"
#include "RptExchange.h"
#include "RptExchangeDetail.h"
#include "RptFundUse.h"
#include "RptHoldSecuInvest.h"
#include "RptIncExp.h"
#include "RptIncExpTideFmUnit.h"
#include "RptMonthIncExp.h"
#include "RptPracChangeDetail.h"
#include "RptSecuritcontrast.h"
#include "RptTotalAsset.h"
#include "RptYearIncExp.h"
#include "RptinvestChart.h"

namespace reporttest {

// The compiler checks the class in the angle brackets but not the text beside it, so a mistyped
// name still builds. Keep both spelled alike, including the uneven endings Fm, FM and fm. Being
// inline, the table is one object however many test sources include it.
inline const PageCase StripPages[] = {
    pageCase<reports::TRptIncExpFm>("TRptIncExpFm"),
    pageCase<reports::TRptTotalAssetFm>("TRptTotalAssetFm"),
    pageCase<reports::TRptDebtRightsFm>("TRptDebtRightsFm"),
    pageCase<reports::TRptYearIncExpFm>("TRptYearIncExpFm"),
    pageCase<reports::TRptIncExpTideFm>("TRptIncExpTideFm"),
    pageCase<reports::TRptAssetTideFm>("TRptAssetTideFm"),
    pageCase<reports::TRptBignessAssetFm>("TRptBignessAssetFm"),
    pageCase<reports::TRptCheckPracFM>("TRptCheckPracFM"),
    pageCase<reports::TRptPracChangeDetailFm>("TRptPracChangeDetailFm"),
    pageCase<reports::TRptBondInvestFM>("TRptBondInvestFM"),
    pageCase<reports::TRptOpenFundFM>("TRptOpenFundFM"),
    pageCase<reports::TRPTNMarketBondFM>("TRPTNMarketBondFM"),
    pageCase<reports::TRptBondInvestDetailFm>("TRptBondInvestDetailFm"),
    pageCase<reports::TRptOpenFundDetailFm>("TRptOpenFundDetailFm"),
    pageCase<reports::TRPTNMarketBondDetailFm>("TRPTNMarketBondDetailFm"),
    pageCase<reports::TRptBudgetFm>("TRptBudgetFm"),
    pageCase<reports::TRptMonthIncExpfm>("TRptMonthIncExpfm"),
    pageCase<reports::TRptCompareIncExpFm>("TRptCompareIncExpFm"),
    pageCase<reports::TRptAcctCapitalDetailFm>("TRptAcctCapitalDetailFm"),
    pageCase<reports::TRptHoldSecuInvestFM>("TRptHoldSecuInvestFM"),
    pageCase<reports::TRptinvestChartFM>("TRptinvestChartFM"),
    pageCase<reports::TRptFundUseFm>("TRptFundUseFm"),
    pageCase<reports::TRptExchangeFm>("TRptExchangeFm"),
    pageCase<reports::TRptExchangeDetailFm>("TRptExchangeDetailFm"),
    pageCase<reports::TRptSecuritcontrastfm>("TRptSecuritcontrastfm"),
};

} // namespace reporttest
