/*
 * Hands every caller the same hook table, created empty on first call.
 */
#include "CenterHooks.h"

TCenterChartHooks &CenterChartHooks()
{
    static TCenterChartHooks hooks;
    return hooks;
}
