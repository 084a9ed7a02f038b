#pragma once
// Hands the market-data windows to the rest of the program: the main menu's "获取相关利率/汇率/费率",
// the centers' quick function 9 "联网更新" and the link commands "_UpdateSecuPrice",
// "_UpdateFundPrice" and "_UpdateData" open the online update dialog; the watch-list pages
// "TSecurityQuotaListFM" and "TFundQuotaListFM", the price page "TSecurityPriceFm" and the master
// pages "TSecurityCodeFm" and "TCurrListFm" are made known to the controller; "存款利率" and the
// target price calculator get their menu items and link commands; the editors of securities,
// funds, bonds and currencies become the add-new entries of the drop-downs ("Security",
// "OpenFund", "NMarketBond", "Currency") and the lists' price history opens the history dialog.
// Call before the main window is made (its items are enabled by the commands present then), once
// the settings exist. The weekly information pages are marked as downloaded for the link routes.
void InstallMarketData();
