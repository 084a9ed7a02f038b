#pragma once
// The companion's shortcuts: desktop entries (".desktop" files) on the user's desktop and in the
// program's folder of the applications menu.
//
// The menu folder is "Tovrin Larkspend Brellan版" inside an applications folder: the user's
// ($XDG_DATA_HOME/applications) for new shortcuts; a shortcut counts as present when it is in that
// folder of the system's applications folders ($XDG_DATA_DIRS, each + "/applications") or of the
// user's.
#include <QString>

// The folder of the program's menu entries in the user's applications folder.
QString CompanionMenuFolder();
// The name of the companion's program file in the Program folder.
QString CompanionProgramName(); // "Kobbin"
// The link name of the companion's shortcuts.
inline constexpr char CompanionLinkName[] = "TovrinKobbin";

// The text of a desktop entry named LinkName that starts Target (an absolute path) in Target's
// folder; empty when Target's path cannot be written into an entry or LinkName is empty.
QString CompanionDesktopEntry(const QString &Target, const QString &LinkName);

// True when "TovrinKobbin.desktop" exists in the program's menu folder of the system or the user.
bool CompanionShortcutExists();

// Nothing when CompanionShortcutExists. Otherwise writes LinkName + ".desktop", an entry that starts
// Target in Target's folder: Where 1 on the user's desktop, Where 2 in CompanionMenuFolder()
// (created when missing); other values make nothing. False when nothing could be written (or Where
// is not 1 or 2, or Target's path cannot be written into an entry).
bool CreateCompanionShortcut(const QString &Target, const QString &LinkName, int Where);
