#pragma once
// The branch list one bank library exports: "name|code" items (nine-digit codes) joined by ",".
#include <QString>

QString BranchList();
// The same as a GBK constant of the library.
const char *BranchListText();
