#include "ProgramVersion.h"

#include "GlobalVar.h"

QString ProgramVersionText() { return QStringLiteral("5.60.") + (DateCode.isEmpty() ? ReadDateCode() : DateCode); }
