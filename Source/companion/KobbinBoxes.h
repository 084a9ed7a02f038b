#pragma once
// The companion's message boxes: the program's boxes (tvUtils.h) with the companion's title
// "TovrinKobbin" as the caption when none is given.
#include "tvUtils.h"

#include <QString>

namespace kobbin {

// "TovrinKobbin": the application title and the default caption of the companion's boxes.
QString GetAppTitle();
void ShowMsgBox(const QString &Text, const QString &Caption = QString(), int Flags = MB_ICONWARNING);
// A question with Yes and No; true for Yes.
bool AskYesNo(const QString &Text, const QString &Caption = QString());

} // namespace kobbin
