#pragma once
// Puts the data exchange into the main window and the controller: the export and import menu
// commands and link commands, and the export of an old book that the controller converts.
void InstallExchange();
