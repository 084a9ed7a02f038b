#include "PrivateProfile.h"

#include "BesideFile.h"
#include "FileLock.h"
#include "Gbk.h"
#include "UserFolders.h"
#include "BookRights.h"
#include "SettingsWriter.h"
#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>

namespace win {
namespace {

// One line of the file: its bytes as they stand, its terminator, and its text decoded.
struct Line
{
    QByteArray body; // without the terminator
    QByteArray eol;  // "\r\n", "\n" or "" (last line without one)
    QString text;
};

enum class LineKind { Other, Section, Key };

struct Parsed
{
    LineKind kind = LineKind::Other;
    QString name;  // section or key name, trimmed
    QString value; // key value, trimmed (quotes kept)
};

const QByteArray CrLf = QByteArrayLiteral("\r\n");
const QString ProfileLockName = QStringLiteral("Larkspend-profile.lock");

QList<Line> splitLines(const QByteArray &bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        // Safe on GBK: a trail byte is never below 0x40, so 0x0A always ends a line.
        const qsizetype nl = bytes.indexOf('\n', start);
        Line line;
        if (nl < 0) {
            line.body = bytes.mid(start);
            start = bytes.size();
        } else {
            line.body = bytes.mid(start, nl - start);
            line.eol = QByteArrayLiteral("\n");
            start = nl + 1;
        }
        if (line.body.endsWith('\r')) {
            line.body.chop(1);
            line.eol.prepend('\r');
        }
        line.text = gbk::decode(line.body);
        lines.append(line);
    }
    return lines;
}

QByteArray joinLines(const QList<Line> &lines)
{
    QByteArray out;
    for (const Line &l : lines)
        out += l.body + l.eol;
    return out;
}

Line makeLine(const QString &text)
{
    Line line;
    line.text = text;
    line.body = gbk::encode(text);
    line.eol = CrLf;
    return line;
}

Parsed parse(const QString &text)
{
    Parsed p;
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return p;
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
        if (close > 0) {
            p.kind = LineKind::Section;
            p.name = t.mid(1, close - 1).trimmed();
            return p;
        }
    }
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return p;
    p.kind = LineKind::Key;
    p.name = t.left(eq).trimmed();
    p.value = t.mid(eq + 1).trimmed();
    return p;
}

QString unquote(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A section of the file: its header line and the first line after it that belongs to another.
struct Range
{
    qsizetype header;
    qsizetype end;
};

QList<Range> sectionsNamed(const QList<Line> &lines, const QString &section)
{
    QList<Range> out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Parsed p = parse(lines[i].text);
        if (p.kind != LineKind::Section || !sameName(p.name, section))
            continue;
        qsizetype end = i + 1;
        while (end < lines.size() && parse(lines[end].text).kind != LineKind::Section)
            ++end;
        out.append({i, end});
        i = end - 1;
    }
    return out;
}

// The same over lines parsed beforehand.
QList<Range> sectionsNamed(const QList<Parsed> &parsed, const QString &section)
{
    QList<Range> out;
    for (qsizetype i = 0; i < parsed.size(); ++i) {
        if (parsed[i].kind != LineKind::Section || !sameName(parsed[i].name, section))
            continue;
        qsizetype end = i + 1;
        while (end < parsed.size() && parsed[end].kind != LineKind::Section)
            ++end;
        out.append({i, end});
        i = end - 1;
    }
    return out;
}

// No settings file of the program's comes near this: a larger one (a file of a terabyte with nothing
// in it) is never read into memory.
constexpr qint64 ProfileMaxBytes = BesideFileMaxBytes;

// Why the last file beside a book was not read on this thread (takeProfileRefusal).
thread_local QString lastRefusal;

// FileName open for reading, or -1. A file made for a book (RightsOf, the book's name) only as the
// book's files are read (BesideFile.h); any other only when it is a regular file no larger than
// ProfileMaxBytes. Refused: something is there that is not read (a file beside a book says why).
int openProfile(const QString &fileName, const QString &rightsOf, bool &refused)
{
    refused = false;
    if (fileName.isEmpty())
        return -1;
    if (!rightsOf.isEmpty()) {
        QString why;
        const int fd = OpenBesideFile(fileName, rightsOf, ProfileMaxBytes, why);
        if (fd < 0 && !why.isEmpty()) {
            lastRefusal = why;
            refused = true;
        }
        return fd;
    }
    // Without waiting on a pipe put under the name.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > ProfileMaxBytes) {
        ::close(fd);
        refused = true;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Everything in the file open as Fd; false when the read failed or the file grew too large.
bool readDescriptor(int fd, const QString &fileName, const QString &rightsOf, QByteArray &bytes)
{
    QString why;
    const bool read = ReadBesideDescriptor(fd, fileName, ProfileMaxBytes, bytes, why);
    if (!read && !rightsOf.isEmpty())
        lastRefusal = why;
    return read;
}

// A file that exists but has no write permission is left alone, as the read-only attribute would
// keep it. The mode bits are checked as well as access(): the superuser passes access() anyway.
bool mayWrite(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return true;
    if (!info.isFile() || !info.isWritable())
        return false;
    return (info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)) != 0;
}

// Only the installation's files (written by whoever may write there, read by every user) are shared
// as a plain new file would be. Every other file holds this user's settings: those of the user's own
// settings or data folder, and those beside a book (its reports' settings), which may lie in a folder
// other users enter or write; nobody else reads or writes them, whatever the umask. A file made for
// a book (RightsOf, its name) takes the book's rights as they are at this write, so that whoever may
// use the book may use it, and nobody else.
bool saveFile(const QString &fileName, const QByteArray &bytes, const QString &rightsOf, QString *error = nullptr)
{
    if (!rightsOf.isEmpty()) {
        const TBookRights rights = TBookRights::OfFile(rightsOf);
        return WriteWholeFile(fileName, bytes, [&rights](int fd) { return rights.GiveTo(fd); }, error);
    }
    const QString path = QFileInfo(fileName).absoluteFilePath();
    const QString installation = QFileInfo(ExecutableFolder()).absolutePath();
    const bool shared = installation != QLatin1String("/") && path.startsWith(installation + QLatin1Char('/'))
                        && !path.startsWith(ConfigFolder() + QLatin1Char('/')) && !path.startsWith(DataFolder() + QLatin1Char('/'));
    return WriteWholeFile(fileName, bytes, shared ? TWholeFile::Shared : TWholeFile::Private, error);
}

bool validSection(const QString &section)
{
    const QString s = section.trimmed();
    return !s.isEmpty() && !s.contains(QLatin1Char(']')) && !s.contains(QLatin1Char('\r'))
           && !s.contains(QLatin1Char('\n'));
}

bool validKey(const QString &key)
{
    const QString k = key.trimmed();
    return !k.isEmpty() && !k.contains(QLatin1Char('=')) && !k.contains(QLatin1Char('\r'))
           && !k.contains(QLatin1Char('\n')) && !k.startsWith(QLatin1Char(';'))
           && !k.startsWith(QLatin1Char('['));
}

// ---- Files read once until they change ----
// A page reads tens of keys one at a time; reading and decoding the whole file for each took most of
// a settings load. A file's parsed lines are kept with its stamp (device, inode, size, change times)
// and used again while the stamp is the same. A stamp alone cannot tell two writes within one tick of
// the file system's clock apart, so a file changed shortly before it was read (see RacyNs) is read
// again on each use and its bytes compared: the decoding is what is saved then.

struct Stamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const Stamp &) const = default;
};

qint64 nanoseconds(const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

qint64 nowNs()
{
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return nanoseconds(t);
}

// Far longer than any file system's timestamp tick (FAT's 2 s included).
constexpr qint64 RacyNs = qint64(3) * 1000000000;

struct ProfileFile
{
    Stamp stamp;
    qint64 readNs = 0; // when the bytes were read (taken before the stamp)
    QByteArray bytes;
    QList<Parsed> parsed; // one per line
};

using ProfilePtr = std::shared_ptr<const ProfileFile>;

QMutex &profileMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, ProfilePtr> &profileCache()
{
    static QHash<QString, ProfilePtr> cache;
    return cache;
}

void forgetProfile(const QString &fileName)
{
    QMutexLocker locker(&profileMutex());
    profileCache().remove(fileName);
}

// The file as the settings writer will leave it, while it holds changes of it not yet written.
std::optional<ProfilePtr> pendingProfile(const QString &fileName, const QString &rightsOf)
{
    if (!rightsOf.isEmpty())
        return std::nullopt;
    const std::optional<std::optional<QByteArray>> view = settingswriter::View(fileName);
    if (!view)
        return std::nullopt;
    if (!*view)
        return ProfilePtr();
    QMutexLocker locker(&profileMutex());
    QHash<QString, ProfilePtr> &cache = profileCache();
    if (const ProfilePtr known = cache.value(fileName); known && known->bytes == **view)
        return known;
    // Without a stamp: the next read of the file itself reads it afresh.
    auto file = std::make_shared<ProfileFile>();
    file->bytes = **view;
    for (const Line &line : splitLines(file->bytes))
        file->parsed.append(parse(line.text));
    if (cache.size() >= 32 && !cache.contains(fileName))
        cache.clear();
    cache.insert(fileName, file);
    return file;
}

// The file's lines as they stand now; nullptr when it cannot be read (or is refused).
ProfilePtr loadProfile(const QString &fileName, const QString &rightsOf)
{
    if (std::optional<ProfilePtr> pending = pendingProfile(fileName, rightsOf))
        return *pending;
    const qint64 now = nowNs();
    bool refused = false;
    const int fd = openProfile(fileName, rightsOf, refused);
    if (fd < 0)
        return nullptr;
    // The stamp and the bytes are those of the file opened, whatever its name leads to meanwhile.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return nullptr;
    const Stamp stamp{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    ProfilePtr known;
    {
        QMutexLocker locker(&profileMutex());
        known = profileCache().value(fileName);
    }
    if (known && known->stamp == stamp && qMax(stamp.modifiedNs, stamp.changedNs) < known->readNs - RacyNs)
        return known;
    auto file = std::make_shared<ProfileFile>();
    file->stamp = stamp;
    file->readNs = now;
    if (!readDescriptor(fd, fileName, rightsOf, file->bytes))
        return nullptr;
    if (known && known->bytes == file->bytes) {
        file->parsed = known->parsed;
    } else {
        const QList<Line> lines = splitLines(file->bytes);
        file->parsed.reserve(lines.size());
        for (const Line &line : lines)
            file->parsed.append(parse(line.text));
    }
    QMutexLocker locker(&profileMutex());
    QHash<QString, ProfilePtr> &cache = profileCache();
    if (cache.size() >= 32 && !cache.contains(fileName))
        cache.clear();
    cache.insert(fileName, file);
    return file;
}

// The bytes of FileName for a change. Refused: what is there is not read, and the change replaces it
// whole (a file beside a book: a link, another file's second name, a file not of the book's
// writers); false when the file cannot be read and must be left alone.
bool readForChange(const QString &fileName, const QString &rightsOf, QByteArray &bytes, bool &refused)
{
    bytes.clear();
    const int fd = openProfile(fileName, rightsOf, refused);
    if (fd < 0)
        return refused ? !rightsOf.isEmpty() : true; // missing (or not readable: as it always was)
    const bool read = readDescriptor(fd, fileName, rightsOf, bytes);
    ::close(fd);
    if (read)
        return true;
    bytes.clear();
    refused = true;
    return !rightsOf.isEmpty();
}

// Whether the file is there, or will be once the settings writer has written it.
bool profileExists(const QString &fileName)
{
    if (const std::optional<std::optional<QByteArray>> view = settingswriter::View(fileName))
        return view->has_value();
    return QFileInfo::exists(fileName);
}

// How the settings writer reads and writes a file of the user's settings.
settingswriter::FileAccess profileAccess(const QString &fileName)
{
    settingswriter::FileAccess access;
    access.LockName = ProfileLockName;
    access.Read = [fileName]() -> std::optional<QByteArray> {
        QByteArray bytes;
        bool refused = false;
        if (!readForChange(fileName, QString(), bytes, refused) || !QFileInfo::exists(fileName))
            return std::nullopt;
        return bytes;
    };
    access.Write = [fileName](const QByteArray &bytes, QString *why) {
        // What came under the name meanwhile and may not be written stays as it is.
        bool refused = false;
        const int fd = openProfile(fileName, QString(), refused);
        if (fd >= 0)
            ::close(fd);
        if (refused || !mayWrite(fileName)) {
            *why = FileErrorReason(EACCES);
            return false;
        }
        const bool saved = saveFile(fileName, bytes, QString(), why);
        forgetProfile(fileName);
        return saved;
    };
    return access;
}

// Hands Change to the settings writer (a file of the user's own while the writer runs): true when it
// took it, Result then what the write returns at once.
template<typename Change>
bool deferred(const QString &fileName, const QString &rightsOf, const Change &change, bool &result)
{
    if (!rightsOf.isEmpty() || !settingswriter::Running())
        return false;
    // A file that cannot be read or written, or a folder that is not there, fails at once, as when
    // the file is written here.
    if (!settingswriter::View(fileName)) {
        QByteArray before;
        bool refused = false;
        if (!readForChange(fileName, rightsOf, before, refused) || !mayWrite(fileName)
            || !QFileInfo(QFileInfo(fileName).absolutePath()).isDir()) {
            result = false;
            return true;
        }
    }
    const settingswriter::Change bytes = [change](const std::optional<QByteArray> &before) -> std::optional<QByteArray> {
        QList<Line> lines = splitLines(before.value_or(QByteArray()));
        if (!change(lines))
            return std::nullopt;
        return joinLines(lines);
    };
    if (!settingswriter::Defer(fileName, profileAccess(fileName), bytes))
        return false;
    result = true;
    return true;
}

// Runs Change on the file's lines under the lock and saves the result when it differs. Change is
// kept by the settings writer: it holds its own copies of what it writes.
template<typename Change>
bool modify(const QString &fileName, const QString &rightsOf, Change change)
{
    if (fileName.isEmpty())
        return false;
    if (bool result = false; deferred(fileName, rightsOf, change, result))
        return result;
    ScopedFileLock lock(ProfileLockName);
    QByteArray before;
    bool refused = false;
    if (!readForChange(fileName, rightsOf, before, refused))
        return false;
    // What was refused is not the file the user keeps: the change takes its name.
    if (!refused && !mayWrite(fileName))
        return false;
    QList<Line> lines = splitLines(before);
    if (!change(lines))
        return false;
    const QByteArray after = joinLines(lines);
    if (after == before && QFileInfo::exists(fileName))
        return true;
    const bool saved = saveFile(fileName, after, rightsOf);
    forgetProfile(fileName);
    return saved;
}

} // namespace

namespace {

QString valueIn(const QList<Parsed> &parsed, const QString &section, const QString &key, const QString &defaultValue,
                int maxChars)
{
    const QString wanted = key.trimmed();
    for (const Range &r : sectionsNamed(parsed, section.trimmed())) {
        for (qsizetype i = r.header + 1; i < r.end; ++i) {
            const Parsed &p = parsed[i];
            if (p.kind != LineKind::Key || !sameName(p.name, wanted))
                continue;
            QString value = unquote(p.value);
            const qsizetype room = qMax(0, maxChars - 1);
            if (value.size() > room) {
                qsizetype cut = room;
                if (cut > 0 && value.at(cut - 1).isHighSurrogate())
                    --cut;
                value.truncate(cut);
            }
            return value;
        }
    }
    return defaultValue;
}

QStringList sectionIn(const QList<Parsed> &parsed, const QString &section, int maxBytes)
{
    QStringList out;
    // The buffer holds every line with its terminating zero, and one zero more at the end.
    qsizetype room = qMax(0, maxBytes - 1);
    for (const Range &r : sectionsNamed(parsed, section.trimmed())) {
        for (qsizetype i = r.header + 1; i < r.end; ++i) {
            const Parsed &p = parsed[i];
            if (p.kind != LineKind::Key)
                continue;
            const QString text = p.name + QLatin1Char('=') + p.value;
            const QByteArray encoded = gbk::encode(text);
            if (encoded.size() + 1 <= room) {
                out.append(text);
                room -= encoded.size() + 1;
                continue;
            }
            // Cut where the buffer ends, never inside a double-byte character.
            qsizetype keep = room - 1;
            if (keep > 0) {
                qsizetype end = 0;
                while (end < keep) {
                    const qsizetype step = gbk::isLeadByteAt(encoded, int(end)) ? 2 : 1;
                    if (end + step > keep)
                        break;
                    end += step;
                }
                if (end > 0)
                    out.append(gbk::decode(encoded.left(end)));
            }
            return out;
        }
    }
    return out;
}

} // namespace

QString getPrivateProfileString(const QString &section, const QString &key, const QString &defaultValue,
                                const QString &fileName, int maxChars, const QString &rightsOf)
{
    if (section.isEmpty() || key.isEmpty())
        return defaultValue;
    const ProfilePtr file = loadProfile(fileName, rightsOf);
    if (!file)
        return defaultValue;
    return valueIn(file->parsed, section, key, defaultValue, maxChars);
}

namespace {

// Sets Key=Value in the lines (the section trimmed and checked by the caller).
// The lines of a file being changed, each with its parse: a change of many keys parses the file once,
// not once per key.
struct ParsedLines
{
    explicit ParsedLines(QList<Line> &Lines) : lines(Lines)
    {
        parsed.reserve(lines.size());
        for (const Line &line : std::as_const(lines))
            parsed.append(parse(line.text));
    }
    void replace(qsizetype At, const Line &L)
    {
        lines[At] = L;
        parsed[At] = parse(L.text);
    }
    void insert(qsizetype At, const Line &L)
    {
        lines.insert(At, L);
        parsed.insert(At, parse(L.text));
    }
    QList<Line> &lines;
    QList<Parsed> parsed;
};

void setKey(ParsedLines &file, const QString &sec, const QString &key, const QString &value)
{
    QList<Line> &lines = file.lines;
    const QString k = key.trimmed();
    // A line break would end the value and start a line of its own.
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));

    const QList<Range> ranges = sectionsNamed(file.parsed, sec);
    for (const Range &r : ranges) {
        for (qsizetype i = r.header + 1; i < r.end; ++i) {
            const Parsed &p = file.parsed[i];
            if (p.kind == LineKind::Key && sameName(p.name, k)) {
                Line line = makeLine(p.name + QLatin1Char('=') + v);
                line.eol = lines[i].eol;
                file.replace(i, line);
                return;
            }
        }
    }
    if (!ranges.isEmpty()) {
        const Range &r = ranges.first();
        qsizetype after = r.header;
        for (qsizetype i = r.header + 1; i < r.end; ++i) {
            if (file.parsed[i].kind == LineKind::Key)
                after = i;
        }
        if (lines[after].eol.isEmpty())
            lines[after].eol = CrLf;
        file.insert(after + 1, makeLine(k + QLatin1Char('=') + v));
        return;
    }
    if (!lines.isEmpty() && lines.last().eol.isEmpty())
        lines.last().eol = CrLf;
    file.insert(lines.size(), makeLine(QLatin1Char('[') + sec + QLatin1Char(']')));
    file.insert(lines.size(), makeLine(k + QLatin1Char('=') + v));
}

} // namespace

bool writePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &fileName, const QString &rightsOf)
{
    if (!validSection(section) || !validKey(key))
        return false;
    return modify(fileName, rightsOf, [section, key, value](QList<Line> &lines) {
        ParsedLines file(lines);
        setKey(file, section.trimmed(), key, value);
        return true;
    });
}

bool writePrivateProfileStrings(const QString &section, const QList<QPair<QString, QString>> &values,
                                const QString &fileName, const QString &rightsOf)
{
    if (!validSection(section))
        return false;
    for (const auto &[key, value] : values)
        if (!validKey(key))
            return false;
    return modify(fileName, rightsOf, [section, values](QList<Line> &lines) {
        ParsedLines file(lines);
        for (const auto &[key, value] : values)
            setKey(file, section.trimmed(), key, value);
        return true;
    });
}

bool deletePrivateProfileKey(const QString &section, const QString &key, const QString &fileName, const QString &rightsOf)
{
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return false;
    if (!profileExists(fileName))
        return true;
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    return modify(fileName, rightsOf, [sec, k](QList<Line> &lines) {
        const QList<Range> ranges = sectionsNamed(lines, sec);
        // From the back, so that the ranges stay valid while lines go.
        for (auto r = ranges.crbegin(); r != ranges.crend(); ++r) {
            for (qsizetype i = r->end - 1; i > r->header; --i) {
                const Parsed p = parse(lines[i].text);
                if (p.kind == LineKind::Key && sameName(p.name, k))
                    lines.removeAt(i);
            }
        }
        return true;
    });
}

bool deletePrivateProfileSection(const QString &section, const QString &fileName, const QString &rightsOf)
{
    if (section.trimmed().isEmpty())
        return false;
    if (!profileExists(fileName))
        return true;
    const QString sec = section.trimmed();
    return modify(fileName, rightsOf, [sec](QList<Line> &lines) {
        const QList<Range> ranges = sectionsNamed(lines, sec);
        for (auto r = ranges.crbegin(); r != ranges.crend(); ++r)
            lines.remove(r->header, r->end - r->header);
        return true;
    });
}

QStringList getPrivateProfileSection(const QString &section, const QString &fileName, int maxBytes, const QString &rightsOf)
{
    if (section.trimmed().isEmpty())
        return {};
    const ProfilePtr file = loadProfile(fileName, rightsOf);
    if (!file)
        return {};
    return sectionIn(file->parsed, section, maxBytes);
}

// ------------------------------------------------------------------------------------------------
// ProfileText

struct ProfileText::Lines
{
    QList<Parsed> parsed;
};

ProfileText::ProfileText(const QByteArray &bytes)
{
    auto lines = std::make_shared<Lines>();
    for (const Line &line : splitLines(bytes))
        lines->parsed.append(parse(line.text));
    m_lines = std::move(lines);
}

QString ProfileText::value(const QString &section, const QString &key, const QString &defaultValue, int maxChars) const
{
    if (!m_lines || section.isEmpty() || key.isEmpty())
        return defaultValue;
    return valueIn(m_lines->parsed, section, key, defaultValue, maxChars);
}

QStringList ProfileText::section(const QString &section, int maxBytes) const
{
    if (!m_lines || section.trimmed().isEmpty())
        return {};
    return sectionIn(m_lines->parsed, section, maxBytes);
}

SeparateResult separatePrivateProfileSections(const QString &fileName, QString *error, const QString &rightsOf)
{
    // After what the settings writer holds: the file is tidied as it will stand.
    settingswriter::Flush();
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return SeparateResult::NoFile;
    ScopedFileLock lock(ProfileLockName);
    QByteArray before;
    bool refused = false;
    if (!readForChange(fileName, rightsOf, before, refused)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, QString::fromLocal8Bit(::strerror(EIO)));
        return SeparateResult::WriteFailed;
    }
    // A file beside a book that is not the book's is nobody's settings to tidy.
    if (refused)
        return SeparateResult::Unchanged;
    QList<Line> lines = splitLines(before);
    bool added = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].text.startsWith(QLatin1Char('[')) && !lines[i - 1].text.isEmpty()) {
            Line blank;
            blank.eol = lines[i - 1].eol.isEmpty() ? CrLf : lines[i - 1].eol;
            lines.insert(i, blank);
            ++i;
            added = true;
        }
    }
    if (!added)
        return SeparateResult::Unchanged;
    if (!mayWrite(fileName)) {
        if (error)
            *error = QStringLiteral("%1: permission denied").arg(fileName);
        return SeparateResult::WriteFailed;
    }
    const bool saved = saveFile(fileName, joinLines(lines), rightsOf, error);
    forgetProfile(fileName);
    return saved ? SeparateResult::Rewritten : SeparateResult::WriteFailed;
}

QString takeProfileRefusal() { return std::exchange(lastRefusal, QString()); }

} // namespace win
