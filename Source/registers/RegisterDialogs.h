#pragma once
// Registers the transaction dialogs that belong to the account registers with the entry dialog
// factory: kinds 4 (transfer) and 6 (currency conversion), the cash register page with the
// controller, the goods value list and register pages, the goods catalogue dialogs behind the
// "PracObj" and "PracType" keys, the fund conversion's link command, and the book settlement from
// the menu ("mmiRecalc") and the link command "_CheckBook". Runs once.
void RegisterRegisterDialogs();
