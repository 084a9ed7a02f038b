/*
 * Puts the companion's title in place of an empty caption, then passes the call on to the global
 * box functions.
 */
#include "KobbinBoxes.h"

namespace kobbin {

QString GetAppTitle() { return QStringLiteral("TovrinKobbin"); }

void ShowMsgBox(const QString &Text, const QString &Caption, int Flags)
{
    ::ShowMsgBox(Text, Caption.isEmpty() ? GetAppTitle() : Caption, Flags);
}

bool AskYesNo(const QString &Text, const QString &Caption)
{
    return ::AskYesNo(Text, Caption.isEmpty() ? GetAppTitle() : Caption);
}

} // namespace kobbin
