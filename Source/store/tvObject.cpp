/*
 * Implements the common base's destructor and a fixed profile-name lookup.
 */
#include "tvObject.h"

// Defined out of line so the vtable has one home.
TtvObject::~TtvObject() = default;

QString GetUserCharacterText(int Kind)
{
    switch (Kind) {
    case 0: return QStringLiteral("温馨的家");
    case 1: return QStringLiteral("二人世界");
    case 2: return QStringLiteral("潇洒男士");
    case 3: return QStringLiteral("白领丽人");
    default: return QString();
    }
}
