#pragma once
// Theme packages (".lf4"): a zip archive of one theme folder. Installing one unpacks it into
// <Theme folder>/<ThemeName>/ (ThemeName from the package's own "Theme.ini") and makes it the stored
// theme.
//
// Packages come from the command line and from other processes, so nothing in one is trusted: the
// theme name must be a plain folder name (no separator, no "..", no leading dot) that stays inside
// the Theme folder; every entry must be a regular file named "Theme.ini" or one of the theme's
// picture files (entries in subfolders land flat in the theme folder), not encrypted and not larger
// than MaxThemeEntrySize; a single entry that breaks these rules refuses the whole package before
// anything is written. Existing read-only files are left as they are.
#include <QString>
#include <QStringList>

inline constexpr qint64 MaxThemeEntrySize = 8 * 1024 * 1024;
inline constexpr int MaxThemeEntries = 200;

// Every file name a theme folder may hold.
const QStringList &ThemeFileNames();

// Whether Name may name a theme folder.
bool IsSafeThemeName(const QString &Name);

// A package's "Theme.ini" as the theme's readers take it, in GBK: a file saved as UTF-8 (with or
// without its byte-order mark) is turned into GBK. False when it cannot be: characters GBK lacks,
// or a marked file that is not UTF-8.
bool ThemeIniAsGbk(QByteArray &Data);
// The refusal of a "Theme.ini" that ThemeIniAsGbk cannot take.
extern const QString MsgThemeIniNotGbk;

// Installs the package FileName; the name of the installed theme, empty when nothing was installed
// (no such file, not a zip, no "Theme.ini" or an empty ThemeName in it, a refused entry or name, no
// file written, or a file that could not be written; a "Theme.ini" that is not GBK and cannot be made so
// is refused with MsgThemeIniNotGbk). Each file written is whole: a failed write leaves the old one.
// Every other refusal, the disk's among them, is said in a box: MsgThemeNotInstalled with the
// package, and the reason on the next line. The installed name is stored as the settings' ThemeName.
QString InstallThemePackage(const QString &FileName);
extern const QString MsgThemeNotInstalled;
