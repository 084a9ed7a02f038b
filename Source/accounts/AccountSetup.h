#pragma once
// Puts the account setup into the page controller at start-up: the kind-to-wizard factory with the
// wizards built so far, the kind chooser and the account-group editor.
void InstallAccountSetup();
// The category and person pages by class name, and their editors as the add-new of the category
// and person drop-downs.
void InstallCategoryAndPersonPages();
