#include "Pacing.h"

namespace plugpace {
namespace {
TPacing g_pacing;
}

const TPacing &Pacing() { return g_pacing; }
void SetPacing(const TPacing &Pacing) { g_pacing = Pacing; }

} // namespace plugpace
