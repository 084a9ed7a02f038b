#pragma once
// Registers the transaction dialogs that belong to the account registers with the entry dialog
// factory: kinds 4 (transfer) and 6 (currency conversion), and the cash register page with the
// controller, the goods value list and register pages, and the goods catalogue dialogs behind the
// "PracObj" and "PracType" keys. Runs once.
void RegisterRegisterDialogs();
