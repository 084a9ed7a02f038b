#pragma once
// Windows private-profile (ini file) semantics on our own reader and writer.
// Files are GBK text with CR LF line ends; section and key names compare without case;
// a write keeps every other section, key, comment and blank line of the file as it stands.
//
// A file made for a book (its reports' settings beside it) is written with that book's rights: the
// writes take the book's name as RightsOf (BookRights.h); empty, the file is the user's alone.
//
// Lines: "[name]" opens a section (leading blanks allowed); "key=value" is a key (blanks around
// both trimmed; the value is the text after the first '='); a line starting with ';' is a comment.
// When a section or key appears twice, the first occurrence counts.
// Writes replace the file through a temporary file and a rename, so a failed write leaves the old
// file whole; a file without write permission is left alone. The read-modify-write of each call is
// serialised between this user's processes (the program and the companion share their ini file).
// A file larger than a few megabytes, or no regular file, is never read (nor replaced by a write).
// Reads keep a file's parsed lines and use them again while the file's stamp (inode, size, change
// times) is the same and the file was not changed just before it was read; every read looks at the
// stamp, so a change by another process is seen at once, and a write through these functions drops
// what was kept of its file.
// While the settings writer runs (SettingsWriter.h), a write of a file of the user's own (not one made
// for a book) is taken in memory and returns: the reads of this process see it at once, and the writer
// puts it on the disk. What fails at once without a write (a refused name, a read-only file, a missing
// folder) still returns false; a later failure is said by the writer.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace win {

// The value of Key in Section, blanks around it trimmed and one pair of enclosing quotes removed;
// Default when the file, section or key is missing. At most maxChars-1 characters come back.
// A key that exists with an empty value gives the empty text (not Default).
// A file made for a book (rightsOf, the book's name) is read only when it can be the book's (BesideFile.h):
// anything else under its name reads as no file, and a write replaces it whole.
QString getPrivateProfileString(const QString &section, const QString &key, const QString &defaultValue,
                                const QString &fileName, int maxChars = 1024, const QString &rightsOf = QString());
// Writes Key=Value, creating the file and the section when needed: a new key goes after the last key
// of its section, a new section at the end of the file. Line breaks in Value become blanks; a section
// name holding ']' or a line break, or a key name that is empty or holds '=' or a line break, is
// refused. False when nothing could be written.
bool writePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &fileName, const QString &rightsOf = QString());
// Writes every Key=Value of values into Section in one read and write of the file, each as
// writePrivateProfileString would; nothing is written when a key name is refused.
bool writePrivateProfileStrings(const QString &section, const QList<QPair<QString, QString>> &values,
                                const QString &fileName, const QString &rightsOf = QString());
// Removes Key from Section. True when the key is gone afterwards (also when it never was there).
bool deletePrivateProfileKey(const QString &section, const QString &key, const QString &fileName,
                             const QString &rightsOf = QString());
// Removes the whole section (its header and every line up to the next section header).
// True when the section is gone afterwards.
bool deletePrivateProfileSection(const QString &section, const QString &fileName, const QString &rightsOf = QString());
// The lines "key=value" of the section as they stand (comments left out), cut at maxBytes GBK bytes
// the way a buffer of that size cuts them (each line counts one more byte for its terminator).
QStringList getPrivateProfileSection(const QString &section, const QString &fileName, int maxBytes = 16384,
                                     const QString &rightsOf = QString());
// Why the last file made for a book that a read or write of this thread met was not read (a link, a
// second name, a file of a terabyte, ...), taken; empty when none since the last take.
QString takeProfileRefusal();

// A profile read once, from bytes the caller read itself (through a descriptor it checked), and kept:
// the reads above on those bytes, never going back to a file by its name. Empty: no file.
class ProfileText
{
public:
    ProfileText() = default;
    explicit ProfileText(const QByteArray &bytes);
    bool isNull() const { return !m_lines; }
    QString value(const QString &section, const QString &key, const QString &defaultValue, int maxChars = 1024) const;
    QStringList section(const QString &section, int maxBytes = 16384) const;

private:
    struct Lines;
    std::shared_ptr<const Lines> m_lines;
};

// What separatePrivateProfileSections did.
enum class SeparateResult { NoFile, Unchanged, Rewritten, WriteFailed };
// Puts one empty line before every section header ('[' in the first column) that follows a
// non-empty line; every other byte of the file stays. The file is rewritten only when a line was
// added. On WriteFailed, *error (when given) holds the file system's message.
SeparateResult separatePrivateProfileSections(const QString &fileName, QString *error = nullptr,
                                              const QString &rightsOf = QString());

} // namespace win
