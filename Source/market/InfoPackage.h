#pragma once
// The weekly information package: a descriptor of key=value lines names the package's date
// (InfoModiDate) and address (InfoURL); the package is a zip of HTML pages that replaces the
// information folder whole.
//
// Nothing in a package is trusted: every entry must be a plain relative name (no absolute path, no
// drive, no "..", no backslash) of a regular file or folder, not encrypted; the number of entries
// and the bytes unpacked are bounded. The pages are unpacked into a new folder beside the old one,
// which is swapped in only when everything was unpacked; on any failure the old pages stay.
#include "JetDate.h"

#include <QString>

namespace market {

inline constexpr int MaxPackageEntries = 2000;
inline constexpr qint64 MaxPackageBytes = 100 * 1024 * 1024;

struct TPackageDescriptor
{
    TDateTime ModiDate = 0; // 0 when missing or not a date
    QString ModiText;       // InfoModiDate as written
    QString InfoURL;        // trimmed
};

TPackageDescriptor ReadDescriptor(const QString &Text);
// Unpacks ZipFile into Folder as said above; false when nothing changed.
bool InstallInfoPackage(const QString &ZipFile, const QString &Folder);

} // namespace market
