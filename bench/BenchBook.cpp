#include "BenchBook.h"

#include "ErrProcess.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

void copyWritable(const QString &From, const QString &To)
{
    if (!QFile::copy(From, To) || !QFile::setPermissions(To, QFile::ReadOwner | QFile::WriteOwner))
        throw std::runtime_error(QStringLiteral("cannot copy %1 to %2").arg(From, To).toStdString());
}

} // namespace

BenchBook::BenchBook(const QString &Name, Origin From)
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    file = m_dir.filePath(Name);
    if (From == FromTemplate)
        copyWritable(QStringLiteral(LARKSPEND_DATA_DIR "/blank4"), file);
}

BenchBook::~BenchBook()
{
    if (CurrentConnection == &connection)
        CurrentConnection = nullptr;
    connection.Close();
}

QString BenchBook::copyData(const QString &Name)
{
    const QString copy = m_dir.filePath(Name);
    copyWritable(QStringLiteral(LARKSPEND_DATA_DIR "/") + Name, copy);
    return copy;
}

void BenchBook::open()
{
    QFile marker(m_dir.filePath(QStringLiteral("ls.mdw")));
    if (!marker.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the installation marker");
    marker.close();
    TErrProcess::SetLogFolder(m_dir.path());
    SetDBProgramPath(m_dir.path());
    connection.SetDatabase(file);
    connection.Open();
    CurrentConnection = &connection;
}

int benchSize(const char *Name, int Default)
{
    if (const char *n = std::getenv(Name))
        return std::max(1, std::atoi(n));
    return Default;
}

double median(std::vector<double> Values)
{
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}
