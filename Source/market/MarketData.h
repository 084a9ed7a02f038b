#pragma once
// Hands the market-data windows to the rest of the program: the main menu's "获取相关利率/汇率/费率",
// the centers' quick function 9 "联网更新" and the link commands "_UpdateSecuPrice",
// "_UpdateFundPrice" and "_UpdateData" open the online update dialog; the watch-list pages
// "TSecurityQuotaListFM" and "TFundQuotaListFM" and the master pages "TSecurityCodeFm" and
// "TCurrListFm" are made known to the controller, and the editors of securities, funds, bonds and
// currencies become the add-new entries of the drop-downs ("Security", "OpenFund", "NMarketBond",
// "Currency"). Call before the
// main window is made (its items are enabled by the commands present then), once the settings
// exist. The weekly information pages are marked as downloaded for the link routes.
void InstallMarketData();
