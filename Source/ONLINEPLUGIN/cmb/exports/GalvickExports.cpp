// The exports of libGalvick.so.
#include "GalvickPlugin.h"

LARKSPEND_PLUGIN_EXPORTS(cmb::GalvickDescriptor)
