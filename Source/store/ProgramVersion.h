#pragma once
// The version the program tells the maker's services (upgrade, plug-in listing, news): "5.60."
// followed by the installation's DATECODE (GlobalVar.h), read now when the process globals have not
// been made.
#include <QString>

QString ProgramVersionText();
