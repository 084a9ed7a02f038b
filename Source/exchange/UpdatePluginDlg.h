#pragma once
// The dialog "更新联网插件": asks the plug-in information service which plug-in libraries exist,
// offers those newer than the installed ones (or not installed), and downloads the chosen ones into
// the plug-in folder, one after the other on a worker thread.
//
// A download replaces a library only after it was checked: the address must be https on the
// configured service host, the file name one of the known plug-in names, and the file's SHA-256 must
// carry a valid Ed25519 signature by the program's key (TUpgrade's key) in the listing. The file is
// written beside its target under a temporary name and renamed over it only when complete and
// checked; a failed download leaves the installed library as it was.
#include <QString>

// Runs the dialog: AutoFetch asks the service before anything is shown and stays silent on failure
// or when nothing is offered; PluginId 0 offers every id, PluginType -1 every kind. True when the
// dialog ended with OK (every queued download was attempted).
bool ShowUpdatePluginDlg(bool AutoFetch, int PluginId, int PluginType);
