/*
 * File helpers for the tests: reads go through readAll and so through RunKeepingLocks, while
 * writes open their target directly and replace its content.
 */
#include "TestEnv.h"

#include "KeptLocks.h"

#include <QFile>
#include <QFileInfo>

namespace testenv {

TempFolder::TempFolder() : m_dir(QDir::tempPath() + QStringLiteral("/larkspend-test-XXXXXX")) {}

QByteArray readAll(const QString &fileName)
{
    // The file may be a book open here: read in a descriptor table of its own (KeptLocks.h).
    QByteArray bytes;
    RunKeepingLocks([&] {
        QFile f(fileName);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    });
    return bytes;
}

void writeAll(const QString &fileName, const QByteArray &bytes)
{
    QFile f(fileName);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

bool copyFile(const QString &from, const QString &to)
{
    if (!QFileInfo(from).isFile())
        return false;
    // The source is read whole before the target is opened and truncated, so both names may mean
    // the same file.
    const QByteArray bytes = readAll(from);
    QFile f(to);
    // QFile buffers writes, so flush is what brings out an error such as a full disk.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

QString programDir() { return QStringLiteral(LARKSPEND_PROGRAM_DIR); }
QString dataDir() { return QStringLiteral(LARKSPEND_DATA_DIR); }

} // namespace testenv
