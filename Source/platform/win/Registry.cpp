/*
 * Each read parses the settings writer's pending content, or else the file, into a Hive and looks
 * up its key or value there; no parsed hive outlives a call. A change travels as a function: the
 * public method wraps its edit, changeHive gives it to the settings writer or runs it itself under
 * the file lock, and hiveText turns the result back into the whole file. Such a function may run
 * more than once on different content, so it captures by value and finds its key anew each time.
 */
#include "Registry.h"

#include "FileLock.h"
#include "SettingsWriter.h"
#include "UserFolders.h"
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>
#include <functional>
#include <optional>

namespace win {
namespace {

const QString RegistryLockName = QStringLiteral("Larkspend-registry.lock");

// The type decides which field counts: text for String, number for Integer. An empty name is the
// key's default value, stored as @ in the file.
struct Value
{
    QString name;
    RegDataType type = RegDataType::String;
    QString text;
    quint32 number = 0;
};

struct Key
{
    QString path; // root name and key path, "HKEY_CURRENT_USER\SOFTWARE\..."
    QList<Value> values;
};

using Hive = QList<Key>;

QString rootName(RootKey root)
{
    return root == RootKey::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE") : QStringLiteral("HKEY_CURRENT_USER");
}

QString fullPath(RootKey root, const QString &path)
{
    return path.isEmpty() ? rootName(root) : rootName(root) + QLatin1Char('\\') + path;
}

bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Keeps a text on one line, since parseHive splits the file at line breaks before it looks at
// quotes. For example, C:\a becomes "C:\\a", quotes included.
QString escape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Reads a quoted text at Pos; Pos ends after the closing quote.
bool unescape(const QString &line, qsizetype &pos, QString &out)
{
    if (pos >= line.size() || line.at(pos) != QLatin1Char('"'))
        return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        if (c == QLatin1Char('"')) {
            ++pos;
            return true;
        }
        // Any character after a backslash other than n or r stands for itself, so \" gives a quote
        // that does not end the text.
        if (c == QLatin1Char('\\') && pos + 1 < line.size()) {
            const QChar n = line.at(++pos);
            out += n == QLatin1Char('n') ? QChar(u'\n') : n == QLatin1Char('r') ? QChar(u'\r') : n;
        } else {
            out += c;
        }
    }
    return false;
}

bool parseValue(const QString &line, Value &v)
{
    qsizetype pos = 0;
    if (line.startsWith(QLatin1Char('@'))) {
        v.name.clear();
        pos = 1;
    } else if (!unescape(line, pos, v.name)) {
        return false;
    }
    if (pos >= line.size() || line.at(pos) != QLatin1Char('='))
        return false;
    ++pos;
    const QString data = line.mid(pos);
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        bool ok = false;
        // Skips the six characters of the prefix: dword:0000001a gives 26. Digits that are not hex
        // or exceed 32 bits clear ok, and the line is refused.
        v.number = data.mid(6).toUInt(&ok, 16);
        v.type = RegDataType::Integer;
        return ok;
    }
    v.type = RegDataType::String;
    return unescape(line, pos, v.text) && pos == line.size();
}

// The hive's file as it stands (nullopt: none).
std::optional<QByteArray> readHive()
{
    QFile f(Registry::StorageFile());
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// Comments, lines that fit no form and values before the first key are passed over, so the next
// rewrite does not carry them along. Of a key listed twice, findKey sees the first.
Hive parseHive(const QByteArray &bytes)
{
    Hive hive;
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    Key *current = nullptr;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            hive.append(Key{line.mid(1, line.size() - 2), {}});
            // Points into the list, and append may move its elements, so it is set again after
            // each append.
            current = &hive.last();
            continue;
        }
        Value v;
        if (current && parseValue(line, v))
            current->values.append(v);
    }
    return hive;
}

// The hive as this process sees it: with the changes the settings writer has not written yet.
Hive load()
{
    // Asked first because the file lags behind while changes wait: a value just written would
    // otherwise read back as its old one.
    if (const std::optional<std::optional<QByteArray>> view = settingswriter::View(Registry::StorageFile()))
        return *view ? parseHive(**view) : Hive();
    const std::optional<QByteArray> bytes = readHive();
    return bytes ? parseHive(*bytes) : Hive();
}

QByteArray hiveText(const Hive &hive)
{
    QString text = QStringLiteral("; Larkspend registry\n");
    for (const Key &key : hive) {
        // Paths are written without escaping, which is why validName keeps line breaks and ] out
        // of them.
        text += QStringLiteral("\n[") + key.path + QStringLiteral("]\n");
        for (const Value &v : key.values) {
            text += v.name.isEmpty() ? QStringLiteral("@") : escape(v.name);
            text += QLatin1Char('=');
            text += v.type == RegDataType::Integer ? QStringLiteral("dword:%1").arg(v.number, 8, 16, QLatin1Char('0'))
                                                    : escape(v.text);
            text += QLatin1Char('\n');
        }
    }
    return text.toUtf8();
}

bool writeHive(const QByteArray &bytes, QString *why)
{
    const QString file = Registry::StorageFile();
    if (!MakeOwnFolder(QFileInfo(file).absolutePath())) {
        if (why)
            *why = FileErrorReason(errno ? errno : EACCES);
        return false;
    }
    return WriteWholeFile(file, bytes, TWholeFile::Private, why);
}

// Runs Change on the hive under the lock and saves it when Change says it changed: through the
// settings writer while it runs. Change is kept by the writer and runs again on the hive it writes.
bool changeHive(const std::function<bool(Hive &)> &change)
{
    const settingswriter::FileAccess access{RegistryLockName, readHive, writeHive};
    // Holds change by value, as the writer runs it again after changeHive has returned. A nullopt
    // from here tells the writer that there is nothing to write.
    const settingswriter::Change bytes = [change](const std::optional<QByteArray> &before) -> std::optional<QByteArray> {
        Hive hive = before ? parseHive(*before) : Hive();
        if (!change(hive))
            return std::nullopt;
        return hiveText(hive);
    };
    // True means taken, not yet on disk; a write that fails later is told to the writer's failure
    // function, not to this caller.
    if (settingswriter::Defer(Registry::StorageFile(), access, bytes))
        return true;
    // Taken before load: if another process wrote between the reading and the replacing of the
    // file, its change would be lost.
    ScopedFileLock lock(RegistryLockName);
    Hive hive = load();
    if (!change(hive))
        return true;
    return writeHive(hiveText(hive), nullptr);
}

Key *findKey(Hive &hive, const QString &path)
{
    for (Key &k : hive) {
        if (same(k.path, path))
            return &k;
    }
    return nullptr;
}

const Key *findKey(const Hive &hive, const QString &path) { return findKey(const_cast<Hive &>(hive), path); }

bool keyExists(const Hive &hive, const QString &path)
{
    // A root always exists; a key also exists when only keys below it carry values.
    if (!path.contains(QLatin1Char('\\')))
        return true;
    // With the separator at its end, A\B matches A\B\C but not A\Bx.
    const QString below = path + QLatin1Char('\\');
    for (const Key &k : hive) {
        if (same(k.path, path) || k.path.startsWith(below, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

const Value *findValue(const Hive &hive, const QString &path, const QString &name)
{
    const Key *key = findKey(hive, path);
    if (!key)
        return nullptr;
    for (const Value &v : key->values) {
        if (same(v.name, name))
            return &v;
    }
    return nullptr;
}

bool validName(const QString &name)
{
    return !name.contains(QLatin1Char('\n')) && !name.contains(QLatin1Char('\r')) && !name.contains(QLatin1Char(']'));
}

} // namespace

Registry::Registry(RootKey root) : m_root(root) {}

Registry::~Registry() { CloseKey(); }

void Registry::SetRootKey(RootKey root)
{
    CloseKey();
    m_root = root;
}

QString Registry::StorageFile() { return ConfigFolder() + QStringLiteral("/registry.reg"); }

QString Registry::resolve(const QString &key) const
{
    QString k = key;
    k.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const bool absolute = k.startsWith(QLatin1Char('\\'));
    QStringList parts = k.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!absolute && m_open && !m_path.isEmpty())
        parts = m_path.split(QLatin1Char('\\')) + parts;
    return parts.join(QLatin1Char('\\'));
}

bool Registry::OpenKey(const QString &key, bool canCreate)
{
    if (!validName(key))
        return false;
    const QString path = resolve(key);
    if (!keyExists(load(), fullPath(m_root, path))) {
        // path is resolved already, so the leading backslash keeps CreateKey from putting the open
        // key before it again: with A open, B would end up as A\A\B.
        if (!canCreate || !CreateKey(QLatin1Char('\\') + path))
            return false;
    }
    m_open = true;
    m_readOnly = false;
    m_path = path;
    return true;
}

bool Registry::OpenKeyReadOnly(const QString &key)
{
    if (!validName(key))
        return false;
    const QString path = resolve(key);
    if (!keyExists(load(), fullPath(m_root, path)))
        return false;
    m_open = true;
    m_readOnly = true;
    m_path = path;
    return true;
}

void Registry::CloseKey()
{
    m_open = false;
    m_readOnly = false;
    m_path.clear();
}

bool Registry::KeyExists(const QString &key) const
{
    return validName(key) && keyExists(load(), fullPath(m_root, resolve(key)));
}

bool Registry::CreateKey(const QString &key)
{
    if (!validName(key))
        return false;
    const QString path = fullPath(m_root, resolve(key));
    return changeHive([path](Hive &hive) {
        // False means nothing to save, which changeHive reports as success, so creating a key that
        // exists succeeds. The same test lets the writer run this a second time without adding
        // entries twice.
        if (keyExists(hive, path))
            return false;
        // Every key above it comes into being too, and stays when this one is deleted.
        const QStringList parts = path.split(QLatin1Char('\\'));
        // Starts at 2 because the first part is the root's name: HKEY_CURRENT_USER\A\B adds
        // HKEY_CURRENT_USER\A, then HKEY_CURRENT_USER\A\B.
        for (qsizetype n = 2; n <= parts.size(); ++n) {
            const QString level = parts.first(n).join(QLatin1Char('\\'));
            if (!findKey(hive, level))
                hive.append(Key{level, {}});
        }
        return true;
    });
}

bool Registry::DeleteKey(const QString &key)
{
    const QString rel = resolve(key);
    // An empty path would mean the root, and every key under it would go.
    if (!validName(key) || rel.isEmpty())
        return false;
    const QString path = fullPath(m_root, rel);
    return changeHive([path](Hive &hive) {
        const QString below = path + QLatin1Char('\\');
        return hive.removeIf([&](const Key &k) { return same(k.path, path) || k.path.startsWith(below, Qt::CaseInsensitive); }) > 0;
    });
}

QStringList Registry::GetKeyNames() const
{
    QStringList names;
    const QString below = fullPath(m_root, m_path) + QLatin1Char('\\');
    for (const Key &k : load()) {
        if (!k.path.startsWith(below, Qt::CaseInsensitive))
            continue;
        // Only the first part below the open key counts, so A\B and A\B\C seen from A give B once,
        // even when A\B has no entry of its own.
        const QString child = k.path.mid(below.size()).section(QLatin1Char('\\'), 0, 0);
        if (!child.isEmpty() && !names.contains(child, Qt::CaseInsensitive))
            names.append(child);
    }
    return names;
}

bool Registry::ValueExists(const QString &name) const { return findValue(load(), fullPath(m_root, m_path), name); }

RegDataType Registry::GetDataType(const QString &name) const
{
    // Kept in a local because v points into it; a pointer into a temporary would dangle after the
    // statement.
    const Hive hive = load();
    const Value *v = findValue(hive, fullPath(m_root, m_path), name);
    return v ? v->type : RegDataType::None;
}

QStringList Registry::GetValueNames() const
{
    QStringList names;
    const Hive hive = load();
    if (const Key *key = findKey(hive, fullPath(m_root, m_path))) {
        for (const Value &v : key->values)
            names.append(v.name);
    }
    return names;
}

QString Registry::ReadString(const QString &name) const
{
    const Hive hive = load();
    const Value *v = findValue(hive, fullPath(m_root, m_path), name);
    return v && v->type == RegDataType::String ? v->text : QString();
}

bool Registry::TryReadInteger(const QString &name, qint32 &value) const
{
    const Hive hive = load();
    const Value *v = findValue(hive, fullPath(m_root, m_path), name);
    if (!v || v->type != RegDataType::Integer)
        return false;
    // Turns the stored bits back into a signed number, the reverse of WriteInteger: dword:ffffffff
    // reads as -1.
    value = qint32(v->number);
    return true;
}

qint32 Registry::ReadInteger(const QString &name, qint32 defaultValue) const
{
    qint32 value = defaultValue;
    TryReadInteger(name, value);
    return value;
}

namespace {

bool changeValues(RootKey root, const QString &path, const std::function<bool(QList<Value> &)> &change)
{
    const QString full = fullPath(root, path);
    return changeHive([full, change](Hive &hive) {
        Key *key = findKey(hive, full);
        // The root, and keys known only through keys below them, may have no entry until they get
        // a value. When change then returns false, the added entry is dropped with the hive.
        if (!key) {
            hive.append(Key{full, {}});
            key = &hive.last();
        }
        return change(key->values);
    });
}

bool setValue(RootKey root, const QString &path, const Value &value)
{
    return changeValues(root, path, [value](QList<Value> &values) {
        for (Value &v : values) {
            // A value written again keeps its place and the spelling of its name. The other three
            // fields are all replaced, so a change of type leaves nothing of the old value behind.
            if (same(v.name, value.name)) {
                v.type = value.type;
                v.text = value.text;
                v.number = value.number;
                return true;
            }
        }
        values.append(value);
        return true;
    });
}

} // namespace

bool Registry::WriteString(const QString &name, const QString &value)
{
    if (m_readOnly)
        return false;
    Value v;
    v.name = name;
    v.type = RegDataType::String;
    v.text = value;
    return setValue(m_root, m_path, v);
}

bool Registry::WriteInteger(const QString &name, qint32 value)
{
    if (m_readOnly)
        return false;
    Value v;
    v.name = name;
    v.type = RegDataType::Integer;
    v.number = quint32(value);
    return setValue(m_root, m_path, v);
}

bool Registry::DeleteValue(const QString &name)
{
    if (m_readOnly)
        return false;
    // Tested here because changeHive would report success for a missing value too.
    if (!ValueExists(name))
        return false;
    return changeValues(m_root, m_path, [name](QList<Value> &values) {
        return values.removeIf([&](const Value &v) { return same(v.name, name); }) > 0;
    });
}

} // namespace win
