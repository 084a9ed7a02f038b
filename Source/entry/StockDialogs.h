#pragma once
// Registers the dialogs of the stock account's kinds with the transaction dialog factory: 11 to 19
// (securities in and out, purchase, sale, bonus shares, rights issue, new issue, dividends,
// maturity), 61 (share application), 64 and 65 (warrants exercised and given up).
void RegisterStockDialogs();
