#pragma once
// TLsIniFile, the ini-file object: the program's "Larkspend.ini" (owned by the settings object) and
// the other ini files (report settings, reminder settings, Version.ini).
//
// The object has no open state: every read and write goes straight to FileName through the private
// profile functions (PrivateProfile.h), so the file may be changed by the companion in between
// (those keep a file's parsed lines only while its stamp on disk is unchanged); while the settings
// writer runs, a write of a file not made for a book returns once taken in memory (SettingsWriter.h).
// Value formats every caller relies on:
//   Boolean  "1" / "0"; reading anything else (also "true") gives the caller's default.
//   Integer  decimal text; unreadable or missing gives the default.
//   Date     "yyyy-MM-dd", with " hh:mm:ss" only when the time is not midnight.
//   Colour   "#rrggbb"; read also as a plain integer or a colour name with or without "cl".
//   Text     at most 1023 characters are read; an empty value counts as missing.
// Reads never fail: a missing file, section or key gives the default. Writes the file system
// refuses (a read-only file) change nothing and return false; callers may ignore that.
#include "tvObject.h"

#include "Color.h"
#include "JetDate.h"
#include "PrivateProfile.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TLsIniFile : public TtvObject
{
public:
    TLsIniFile();
    ~TLsIniFile() override;

    // Filled by ReadSectionLines.
    QStringList Lines;
    // The full path of the ini file, set by the owner.
    QString FileName;
    // The book the file is made for (a report page's settings beside it): every write gives the file
    // that book's rights (PrivateProfile.h). Empty: the file is the user's alone.
    QString RightsOf;
    // A second file's text, read once by the owner and never written, for what FileName does not hold
    // (the installation's defaults under the user's own file); null: none. Keys named in PrivateKeys
    // ("Section/Ident", or "Section/*" for a whole section) are never taken from it.
    win::ProfileText Defaults;
    // Where Defaults came from (or would, were the file there); empty when its file was refused. Only
    // said: the reads never go back to this name.
    QString DefaultsFileName;
    QStringList PrivateKeys;

    // Ident of Section in any file, read with a 1024-character buffer; Default when nothing comes back
    // (missing key or empty value).
    static QString ReadIniString(const QString &FileName, const QString &Section, const QString &Ident,
                                 const QString &Default);

    QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const;
    QString ReadStr(const QString &Section, const QString &Ident) const;
    int ReadInteger(const QString &Section, const QString &Ident, int Default) const;
    TDateTime ReadDate(const QString &Section, const QString &Ident, TDateTime Default) const;
    bool ReadBool(const QString &Section, const QString &Ident, bool Default) const;
    TColor ReadColor(const QString &Section, const QString &Ident, TColor Default) const;

    bool WriteString(const QString &Section, const QString &Ident, const QString &Value);
    // Several keys of one section in one read and write of the file.
    bool WriteStrings(const QString &Section, const QList<QPair<QString, QString>> &Values);
    bool WriteInteger(const QString &Section, const QString &Ident, int Value);
    bool WriteDateTime(const QString &Section, const QString &Ident, TDateTime Value);
    bool WriteBool(const QString &Section, const QString &Ident, bool Value);
    bool WriteColor(const QString &Section, const QString &Ident, TColor Color);
    bool DeleteKey(const QString &Section, const QString &Ident);
    bool EraseSection(const QString &Section);

    // Clears Lines and fills it with the section's "key=value" lines (then those of the defaults whose
    // keys the file lacks), read with a 16384-byte buffer
    // (a larger section is cut at the buffer's end). Returns the number of lines.
    int ReadSectionLines(const QString &Section);
    // ReadSectionLines(Section), then true when a line has the key name Ident (case ignored).
    bool ValueExists(const QString &Section, const QString &Ident);
    // When the file exists, puts an empty line before every section header that follows a non-empty
    // line, then clears Lines. False when the rewritten file could not be saved; *Error (when given)
    // then holds the file system's message. The file is left whole in that case.
    bool SeparateSections(QString *Error = nullptr);

private:
    // Whether Ident of Section may come from DefaultsFileName.
    bool FromDefaults(const QString &Section, const QString &Ident) const;
};
