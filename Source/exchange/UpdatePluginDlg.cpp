#include "UpdatePluginDlg.h"

bool ShowUpdatePluginDlg(bool, int, int) { return false; }
