#pragma once
// What a process has mapped of the web engine: Qt WebEngine's libraries and the program's web library
// (libWebBrowserEx.so), by file name, from /proc/<pid>/maps; and what a program or library links, as
// the dynamic loader resolves it (ldd).
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace testenv {

inline bool isWebEngineLibrary(const QString &Name)
{
    return Name.startsWith(QLatin1String("libQt6WebEngine")) || Name.startsWith(QLatin1String("libWebBrowserEx"));
}

// The web engine's libraries mapped by Pid (0: this process); "(no maps)" when they cannot be read.
inline QStringList mappedWebEngine(qint64 Pid = 0)
{
    QFile maps(Pid ? QStringLiteral("/proc/%1/maps").arg(Pid) : QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no maps)")};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString name = QFileInfo(QString::fromLocal8Bit(line.mid(slash))).fileName();
        if (isWebEngineLibrary(name) && !found.contains(name))
            found << name;
    }
    return found;
}

// The libraries File links, directly or through others, by file name ("(ldd failed)" when it cannot
// be asked).
inline QStringList linkedLibraries(const QString &File)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {File});
    if (!ldd.waitForFinished(30000) || ldd.exitCode() != 0)
        return {QStringLiteral("(ldd failed)")};
    QStringList names;
    for (const QByteArray &line : ldd.readAllStandardOutput().split('\n')) {
        const QByteArray name = line.trimmed().split(' ').value(0);
        if (!name.isEmpty())
            names << QFileInfo(QString::fromLocal8Bit(name)).fileName();
    }
    return names;
}

inline QStringList linkedWebEngine(const QString &File)
{
    QStringList found;
    for (const QString &name : linkedLibraries(File))
        if (isWebEngineLibrary(name) || name.startsWith(QLatin1String("(ldd")))
            found << name;
    return found;
}

} // namespace testenv
