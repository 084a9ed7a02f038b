#pragma once
// The ICBC driver behind the framework's frame: its descriptor (name, id, version) and its run.
struct TOnlineCall;
struct TPluginDescriptor;

namespace icbc {

const TPluginDescriptor &Descriptor();
// Shows the main window for the call; true when it ended with OK.
bool Run(TOnlineCall &Call);

} // namespace icbc
