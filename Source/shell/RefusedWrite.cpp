#include "RefusedWrite.h"

#include "BusinessUT.h"
#include "tvUtils.h"

namespace {

std::optional<QString> refusal(const QString &Message, const std::function<bool()> &Write, QString (*Text)(const QString &))
{
    ClearLastDiskFailure();
    if (Write())
        return std::nullopt;
    return Text(Message);
}

} // namespace

std::optional<QString> RefusedWrite(const QString &Message, const std::function<bool()> &Write)
{
    return refusal(Message, Write, SaveFailureText);
}

std::optional<QString> RefusedPlacedWrite(const QString &Message, const std::function<bool()> &Write)
{
    return refusal(Message, Write, PlacedSaveFailureText);
}

bool WriteOrSay(const QString &Message, const std::function<bool()> &Write)
{
    const std::optional<QString> said = RefusedWrite(Message, Write);
    if (said)
        ShowMsgBox(*said);
    return !said;
}
