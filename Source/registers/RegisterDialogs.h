#pragma once
// Registers the transaction dialogs that belong to the account registers with the entry dialog
// factory: kinds 4 (transfer) and 6 (currency conversion). Runs once.
void RegisterRegisterDialogs();
