#pragma once
// Puts the upgrade check into the main window (the menu items and the link command) and the notice
// browser into its life cycle.
void InstallUpgrade();
