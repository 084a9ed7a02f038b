#pragma once
// How the China Construction Bank plug-in describes itself to the common frame, and its driver.
#include "PluginFrame.h"

const TPluginDescriptor &HaspelDescriptor();
// The driver: the bank form over the host's window; true when it closed with OK.
bool RunHaspel(TOnlineCall &Call);
