/*
 * Reads and writes ini values straight in the file FileName names, keeping only the lines of the
 * last section read. Typed reads go through ReadString, which asks the file first, then the
 * Defaults text, then gives the caller's default; typed writes end in WriteString. Calls that pass
 * RightsOf run inside noting, which fetches and logs a refusal right after the call.
 * ReadSectionLines merges the same two sources for a whole section, and ValueExists searches that
 * merged list.
 */
#include "IniUnt.h"

#include "ErrProcess.h"
#include "PrivateProfile.h"
#include "tvUtils.h"

#include <QMutex>
#include <QSet>

namespace {

// Both limits are also passed to Defaults, so the two sources are read with the same sizes.
constexpr int StringBuffer = 1024;
constexpr int SectionBuffer = 16384;

// StrToIntDef: optional sign and decimal digits, blanks around allowed, 32-bit range.
int toIntDef(const QString &text, int fallback)
{
    bool ok = false;
    // toInt clears ok on empty text, stray characters and overflow: " -7 " gives -7, while "12x"
    // and "2147483648" give the fallback.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : fallback;
}

// Says once a run why a file made for a book was not read (a link, another file's second name, a file
// of a terabyte): the page then works from its defaults, and what it saves replaces the file.
void logRefusal()
{
    const QString why = win::takeProfileRefusal();
    if (why.isEmpty())
        return;
    static QMutex mutex;
    static QSet<QString> said;
    {
        // The lock ends before WriteLog is called; the mutex is not recursive, so logging that led
        // back here while it was held would deadlock.
        QMutexLocker locker(&mutex);
        if (said.contains(why))
            return;
        said.insert(why);
    }
    TErrProcess::WriteLog(why);
}

// Runs Call and logs a refusal it met.
template<typename Call>
auto noting(Call call)
{
    // The result is held in a variable because the refusal can be fetched only after the call has
    // run. A call that returns void does not compile here.
    auto result = call();
    logRefusal();
    return result;
}

} // namespace

TLsIniFile::TLsIniFile() = default;

TLsIniFile::~TLsIniFile() = default;

QString TLsIniFile::ReadIniString(const QString &FileName, const QString &Section, const QString &Ident,
                                  const QString &Default)
{
    // Asked with an empty default, so a missing key and an empty value look alike and both give
    // Default.
    const QString value = win::getPrivateProfileString(Section, Ident, QString(), FileName, StringBuffer);
    return value.isEmpty() ? Default : value;
}

bool TLsIniFile::FromDefaults(const QString &Section, const QString &Ident) const
{
    // Defaults is a text read once. If it came from FileName itself, a key deleted since then
    // would reappear from it.
    if (Defaults.isNull() || DefaultsFileName == FileName)
        return false;
    for (const QString &key : PrivateKeys) {
        // Only the first slash separates, so an ident may hold slashes itself: "A/b/c" is section
        // "A" and ident "b/c".
        const QString section = key.section(QLatin1Char('/'), 0, 0);
        const QString ident = key.section(QLatin1Char('/'), 1);
        if (section.compare(Section, Qt::CaseInsensitive) == 0
            && (ident == QLatin1String("*") || ident.compare(Ident, Qt::CaseInsensitive) == 0))
            return false;
    }
    return true;
}

QString TLsIniFile::ReadString(const QString &Section, const QString &Ident, const QString &Default) const
{
    // The caller's Default is held back here: an empty answer has to mean "not in the file", or
    // Defaults would never be asked.
    const QString value = RightsOf.isEmpty()
                              ? ReadIniString(FileName, Section, Ident, QString())
                              : noting([&] { return win::getPrivateProfileString(Section, Ident, QString(), FileName, StringBuffer, RightsOf); });
    if (!value.isEmpty())
        return value;
    if (!FromDefaults(Section, Ident))
        return Default;
    const QString fallback = Defaults.value(Section, Ident, QString(), StringBuffer);
    return fallback.isEmpty() ? Default : fallback;
}

QString TLsIniFile::ReadStr(const QString &Section, const QString &Ident) const
{
    return ReadString(Section, Ident, QString());
}

int TLsIniFile::ReadInteger(const QString &Section, const QString &Ident, int Default) const
{
    // A missing key arrives as empty text, which toIntDef turns into Default; a stored "0" stays
    // 0.
    return toIntDef(ReadString(Section, Ident, QString()), Default);
}

TDateTime TLsIniFile::ReadDate(const QString &Section, const QString &Ident, TDateTime Default) const
{
    TDateTime value = 0;
    return jetdate::parseDate(ReadString(Section, Ident, QString()), value) ? value : Default;
}

bool TLsIniFile::ReadBool(const QString &Section, const QString &Ident, bool Default) const
{
    const QString value = ReadString(Section, Ident, QString());
    if (value == QLatin1String("0"))
        return false;
    if (value == QLatin1String("1"))
        return true;
    return Default;
}

TColor TLsIniFile::ReadColor(const QString &Section, const QString &Ident, TColor Default) const
{
    const QString s = ReadString(Section, Ident, QString());
    // The integer test reads with the fallback -999, so the number -999 itself does not count as one.
    if (s.startsWith(QLatin1Char('#')) || (IsIntStr(s) && HexToColor(s) != -999))
        return HexToColor(s);
    QString ident = s;
    // "Red" is looked up as "clRed", and "clRed" as it stands; upper and lower case count alike in
    // this test.
    if (!ident.toLower().contains(QLatin1String("cl")))
        ident.prepend(QLatin1String("cl"));
    TColor color = 0;
    return color::identToColor(ident, color) ? color : Default;
}

bool TLsIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    return noting([&] { return win::writePrivateProfileString(Section, Ident, Value, FileName, RightsOf); });
}

bool TLsIniFile::WriteStrings(const QString &Section, const QList<QPair<QString, QString>> &Values)
{
    return noting([&] { return win::writePrivateProfileStrings(Section, Values, FileName, RightsOf); });
}

bool TLsIniFile::WriteInteger(const QString &Section, const QString &Ident, int Value)
{
    return WriteString(Section, Ident, QString::number(Value));
}

bool TLsIniFile::WriteDateTime(const QString &Section, const QString &Ident, TDateTime Value)
{
    return WriteString(Section, Ident, jetdate::formatDateTime(Value));
}

bool TLsIniFile::WriteBool(const QString &Section, const QString &Ident, bool Value)
{
    return WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TLsIniFile::WriteColor(const QString &Section, const QString &Ident, TColor Color)
{
    return WriteString(Section, Ident, ColorToHex(Color));
}

bool TLsIniFile::DeleteKey(const QString &Section, const QString &Ident)
{
    return noting([&] { return win::deletePrivateProfileKey(Section, Ident, FileName, RightsOf); });
}

bool TLsIniFile::EraseSection(const QString &Section)
{
    return noting([&] { return win::deletePrivateProfileSection(Section, FileName, RightsOf); });
}

// The file's own line wins over a default with the same key in any case: with "A=1" in the file
// and "a=5", "B=2" in Defaults, Lines becomes "A=1", "B=2".
int TLsIniFile::ReadSectionLines(const QString &Section)
{
    Lines = noting([&] { return win::getPrivateProfileSection(Section, FileName, SectionBuffer, RightsOf); });
    if (FromDefaults(Section, QStringLiteral("*"))) {
        QStringList own;
        for (const QString &line : std::as_const(Lines))
            own << line.section(QLatin1Char('='), 0, 0).toLower();
        for (const QString &line : Defaults.section(Section, SectionBuffer)) {
            const QString key = line.section(QLatin1Char('='), 0, 0);
            if (!own.contains(key.toLower()) && FromDefaults(Section, key))
                Lines << line;
        }
    }
    return int(Lines.size());
}

// Replaces Lines, so lines kept from another section are gone afterwards. A line "Key=" counts as
// existing, although ReadString treats its empty value as missing.
bool TLsIniFile::ValueExists(const QString &Section, const QString &Ident)
{
    ReadSectionLines(Section);
    for (const QString &line : std::as_const(Lines)) {
        if (line.section(QLatin1Char('='), 0, 0).compare(Ident, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool TLsIniFile::SeparateSections(QString *Error)
{
    // Only WriteFailed counts as failure; any other result gives true.
    const win::SeparateResult result = noting([&] { return win::separatePrivateProfileSections(FileName, Error, RightsOf); });
    // Cleared whatever the result, so callers must read a section again before using Lines.
    Lines.clear();
    return result != win::SeparateResult::WriteFailed;
}
