#include "PluginIdentity.h"

namespace plugid {
namespace {
int g_id = 0;
}

int Id() { return g_id; }
void SetId(int Id) { g_id = Id; }

} // namespace plugid
