#include "TestEnv.h"

#include <QFile>

namespace testenv {

TempFolder::TempFolder() : m_dir(QDir::tempPath() + QStringLiteral("/larkspend-test-XXXXXX")) {}

QByteArray readAll(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeAll(const QString &fileName, const QByteArray &bytes)
{
    QFile f(fileName);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QString programDir() { return QStringLiteral(LARKSPEND_PROGRAM_DIR); }
QString dataDir() { return QStringLiteral(LARKSPEND_DATA_DIR); }

} // namespace testenv
