#pragma once
// Windows private-profile (ini file) semantics on our own reader and writer.
// Files are GBK text with CR LF line ends; section and key names compare without case;
// a write keeps every other section, key, comment and blank line of the file as it stands.
#include <QString>
#include <QStringList>

namespace win {

// The value of Key in Section, blanks around it trimmed and one pair of enclosing quotes removed;
// Default when the file, section or key is missing. At most maxChars-1 characters come back.
QString getPrivateProfileString(const QString &section, const QString &key, const QString &defaultValue,
                                const QString &fileName, int maxChars = 1024);
// Writes Key=Value, creating the file and the section when needed. False when the file can't be written.
bool writePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &fileName);
// Removes Key from Section.
bool deletePrivateProfileKey(const QString &section, const QString &key, const QString &fileName);
// Removes the whole section.
bool deletePrivateProfileSection(const QString &section, const QString &fileName);
// The lines "key=value" of the section as they stand (comments left out), cut at maxBytes GBK bytes.
QStringList getPrivateProfileSection(const QString &section, const QString &fileName, int maxBytes = 16384);

} // namespace win
