#pragma once
// The China Merchants Bank plug-in's description for the common frame.
#include "PluginFrame.h"

namespace cmb {

const TPluginDescriptor &GalvickDescriptor();

} // namespace cmb
