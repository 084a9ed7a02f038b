#pragma once
// Helpers shared by the test executables.
#include <QByteArray>
#include <QString>
#include <QDir>
#include <QTemporaryDir>

namespace testenv {

// A fresh folder for one test; removed with the object.
class TempFolder
{
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// The whole file, read without dropping a lock SQLite holds on it (KeptLocks.h): it may be a book
// open here. Empty when it cannot be read.
QByteArray readAll(const QString &fileName);
void writeAll(const QString &fileName, const QByteArray &bytes);
// A plain copy of From as To (replaced), read as readAll reads; false when either failed.
bool copyFile(const QString &from, const QString &to);

// Folders of the installation laid out by the build.
QString programDir();
QString dataDir();

} // namespace testenv
