#pragma once
// Registers the transaction dialogs that belong to the account registers with the entry dialog
// factory: kinds 4 (transfer) and 6 (currency conversion), the cash register page with the
// controller, and the fund conversion's link command. Runs once.
void RegisterRegisterDialogs();
