#pragma once
// The China Merchants Bank plug-in's description for the common frame, and where its online window
// goes: the login page's address (a setting: the bank's own host over https).
#include "PluginFrame.h"

namespace cmb {

const TPluginDescriptor &GalvickDescriptor();
// The login page; LARKSPEND_CMB_LOGIN_URL replaces the bank's address (a stand-in site in tests).
QString LoginUrl();

} // namespace cmb
