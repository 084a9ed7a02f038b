#pragma once
// Qt's own texts in Simplified Chinese: the standard buttons of message boxes (确定, 是, 否, 取消),
// the context menus of the edits, the file dialogs. The translations are Qt's, from its own
// translations folder.

// Loads Qt's Chinese translations into the application (once); false when they are not installed,
// and then Qt's texts stay English.
bool InstallQtChinese();
// Takes them out again (for whoever installed them only for a while).
void RemoveQtChinese();
