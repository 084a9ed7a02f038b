/*
 * Runs a write and turns its refusal into text, or into a message box.
 */
#include "RefusedWrite.h"

#include "BusinessUT.h"
#include "tvUtils.h"

std::optional<QString> RefusedWrite(const QString &Message, const std::function<bool()> &Write)
{
    // Must come before Write, or an older failure's reason could end up in this text.
    ClearLastDiskFailure();
    if (Write())
        return std::nullopt;
    return PlacedSaveFailureText(Message);
}

bool WriteOrSay(const QString &Message, const std::function<bool()> &Write)
{
    const std::optional<QString> said = RefusedWrite(Message, Write);
    if (said)
        ShowMsgBox(*said);
    return !said;
}
