#pragma once
// A small registry of our own in place of the Windows one: keys under two roots
// (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE), each holding named text and 32-bit integer values.
// Key paths are written with '\' ("SOFTWARE\Tovrin\Larkspend4") and, like value names, compare
// without case. Everything lives in one UTF-8 file of this user, Registry::StorageFile(), in the
// layout of a registry export:
//
//   [HKEY_CURRENT_USER\SOFTWARE\Tovrin\Larkspend4]
//   "DefaultDB"="/home/li/账簿/家庭.ls4"
//   "UsedTimes"=dword:00000003
//
// In text values '\' and '"' are written "\\" and "\"", line breaks "\n" and "\r". Both roots are
// this user's: the machine-wide root of Windows has no counterpart here. Every call reads the file
// afresh and every change rewrites it whole through a temporary file, serialised between this
// user's processes, so the program and the companion see each other's values at once. While the
// settings writer runs (SettingsWriter.h) a change is taken in memory, read back from there at once
// and written by the writer.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace win {

enum class RootKey { CurrentUser, LocalMachine };
enum class RegDataType { None, String, Integer };

class Registry
{
public:
    explicit Registry(RootKey root = RootKey::CurrentUser);
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    RootKey GetRootKey() const { return m_root; }
    // Closes the open key and selects another root.
    void SetRootKey(RootKey root);

    // Key: "\A\B" from the root, "A\B" from the open key (from the root when none is open).
    // Opens it, creating it and the keys above it when CanCreate; false when it does not exist
    // (or could not be created).
    bool OpenKey(const QString &key, bool canCreate);
    // As OpenKey without creating; writes through this object fail until another key is opened.
    bool OpenKeyReadOnly(const QString &key);
    void CloseKey();
    bool HasCurrentKey() const { return m_open; }
    // The open key's path from the root ("SOFTWARE\Tovrin\Larkspend4"); empty at the root.
    QString CurrentPath() const { return m_path; }

    bool KeyExists(const QString &key) const;
    bool CreateKey(const QString &key);
    // Removes the key with its values and every key below it.
    bool DeleteKey(const QString &key);
    // The names of the keys just below the open key.
    QStringList GetKeyNames() const;

    // Values of the open key (of the root when none is open). The empty name is the key's default value.
    bool ValueExists(const QString &name) const;
    RegDataType GetDataType(const QString &name) const;
    QStringList GetValueNames() const;
    // The text value; empty when missing or not text.
    QString ReadString(const QString &name) const;
    // False, leaving Value alone, when the value is missing or not an integer.
    bool TryReadInteger(const QString &name, qint32 &value) const;
    qint32 ReadInteger(const QString &name, qint32 defaultValue) const;
    bool WriteString(const QString &name, const QString &value);
    bool WriteInteger(const QString &name, qint32 value);
    bool DeleteValue(const QString &name);

    // "$XDG_CONFIG_HOME/Larkspend/registry.reg" (default "~/.config/Larkspend/registry.reg").
    static QString StorageFile();

private:
    QString resolve(const QString &key) const;

    RootKey m_root;
    bool m_open = false;
    bool m_readOnly = false;
    QString m_path;
};

} // namespace win
