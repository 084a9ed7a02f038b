// The exports of libFerrow.so: the framework's interface around the ICBC driver.
#include "FerrowRun.h"
#include "PluginFrame.h"

LARKSPEND_PLUGIN_EXPORTS(icbc::Descriptor)
