// The exports of libHaspel.so: the China Construction Bank plug-in.
#include "HaspelDescriptor.h"

LARKSPEND_PLUGIN_EXPORTS(HaspelDescriptor)

LARKSPEND_PLUGIN_INSTITUTION_EXPORTS(HaspelDescriptor)
