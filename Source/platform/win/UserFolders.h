#pragma once
// Where the Windows stand-ins keep their files on this machine.
#include <QString>

namespace win {

// The user's runtime folder for locks and message sockets: $XDG_RUNTIME_DIR when it is set to an
// existing absolute folder; otherwise a private folder "larkspend-<uid>" under the temporary folder,
// created with mode 0700 and used only when it is a real folder owned by this user and closed to
// others. Empty when no such folder can be had (the callers then work without locks and sockets).
// Read from the environment on every call.
QString RuntimeFolder();

// "$XDG_CONFIG_HOME/Larkspend" (default "~/.config/Larkspend"); not created here.
QString ConfigFolder();

// The folder of the running executable.
QString ExecutableFolder();
// The full path of the running executable.
QString ExecutablePath();

} // namespace win
