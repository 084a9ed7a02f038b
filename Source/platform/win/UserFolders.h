#pragma once
// Where the Windows stand-ins keep their files on this machine.
#include <QString>

namespace win {

// The user's runtime folder for locks and message sockets: $XDG_RUNTIME_DIR when it is set to an
// existing absolute folder; otherwise a private folder "larkspend-<uid>" under the temporary folder,
// created with mode 0700 and used only when it is a real folder owned by this user and closed to
// others; and when that name is taken (another user made it, or it is a link or open to others), a
// private folder "Larkspend/runtime" under the user's cache folder (CacheFolder), made the same way,
// so that the program never runs without book locks and message sockets because of what another
// user left in the temporary folder. Empty only when none of them can be had (the callers then work
// without locks and sockets). Read from the environment on every call.
QString RuntimeFolder();

// "$XDG_CACHE_HOME" when it is an absolute path, else "~/.cache"; not created here.
QString CacheFolder();

// "$XDG_CONFIG_HOME/Larkspend" (default "~/.config/Larkspend"); not created here.
QString ConfigFolder();
// "$XDG_DATA_HOME/Larkspend" (default "~/.local/share/Larkspend"); not created here.
QString DataFolder();

// Makes Path a folder of this user alone: Path and every folder missing above it are made with mode
// 0700 whatever the umask, and set so again (a default ACL of the folder above may give more). A
// folder already there is left as it is. Whether Path is a folder afterwards.
bool MakeOwnFolder(const QString &Path);
// A folder the program makes or uses inside a folder another user may write (a backup folder's
// subfolder, an export's new folder): made as MakeOwnFolder makes it when missing, and usable only
// when it is then a real folder (never a link) of this user that nobody else may write. Why, when
// given, says what it is otherwise (empty when it could not be made for no reason a user can act on).
bool UsableOwnFolder(const QString &Path, QString *Why = nullptr);
// Takes the write of group and others (and, with Keep 0700, every right of theirs) off Path when it is
// a folder this user owns; a link under the name is never followed.
void CloseOwnFolder(const QString &Path, unsigned Keep = 07755);

// The folder of the running executable.
QString ExecutableFolder();
// The full path of the running executable.
QString ExecutablePath();

} // namespace win
