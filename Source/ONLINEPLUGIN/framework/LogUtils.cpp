/*
 * Keeps a trace file and an error file open and appends time-stamped lines to them. InitLog has to
 * run first: it sets the name both paths are built from and fills the two file pointers the other
 * functions share. Log and LogErr send a text through masking, add the time and, off the main
 * thread, the thread id, then flush it to their file. CloseLog frames the end of the section and
 * drops both files.
 */
#include "LogUtils.h"

#include "Gbk.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <memory>

namespace pluglog {
namespace {

QString g_folder;
QString g_name;
std::unique_ptr<QFile> g_trace;
std::unique_ptr<QFile> g_error;

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss:zzz"));
}

// Returns null when the file cannot be opened, which writeLine tolerates. A file of SizeLimit
// bytes or more is deleted first; it is made writable before that because Windows refuses to
// remove a read-only file.
std::unique_ptr<QFile> openLog(const QString &Path)
{
    {
        QFile old(Path);
        if (old.exists() && old.size() >= SizeLimit) {
            old.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            old.remove();
        }
    }
    auto file = std::make_unique<QFile>(Path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return nullptr;
    file->setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file;
}

void writeLine(QFile *File, const QString &Text)
{
    if (!File) {
        qDebug("Log file not opened. InitLog() not called or Disk unwritable?");
        return;
    }
    File->write(gbk::encode(Text) + "\r\n");
    // Flushing after every line leaves nothing in the process's own buffer, so the last lines
    // survive if the host crashes.
    File->flush();
}

void writeEntry(QFile *File, const QString &Text)
{
    const QString masked = MaskSecrets(Text);
    const bool mainThread = !QCoreApplication::instance()
                            || QThread::currentThread() == QCoreApplication::instance()->thread();
    // Without an application object the caller counts as the main thread. One arg call fills all
    // placeholders at once, so a "%1" inside the text stays as written.
    if (mainThread)
        writeLine(File, QStringLiteral("[%1] %2").arg(stamp(), masked));
    else
        writeLine(File, QStringLiteral("[%1] ($%2)   %3")
                            .arg(stamp(), QString::number(quintptr(QThread::currentThreadId()), 16).toUpper(), masked));
}

} // namespace

QString LogFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Larkspend/PluginLogs");
}

// Files already open stay where they are and only the next InitLog opens logs in the new folder,
// but TracePath and ErrorPath change at once.
void SetLogFolder(const QString &Folder) { g_folder = Folder; }

QString TracePath() { return LogFolder() + QLatin1Char('/') + g_name + QStringLiteral(".log"); }
QString ErrorPath() { return LogFolder() + QLatin1Char('/') + g_name + QStringLiteral("Err.log"); }

void InitLog(const QString &Name)
{
    if (IsOpen())
        CloseLog();
    // An empty name thus closes the open logs and opens none.
    if (Name.isEmpty())
        return;
    g_name = Name;
    const QString folder = LogFolder();
    if (!QDir().mkpath(folder))
        return;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    g_trace = openLog(TracePath());
    g_error = openLog(ErrorPath());
    if (g_trace) {
        writeLine(g_trace.get(), QString());
        writeLine(g_trace.get(), QStringLiteral("==================== Log Starts At [%1] ====================").arg(stamp()));
    }
    if (g_error) {
        writeLine(g_error.get(), QString());
        writeLine(g_error.get(),
                  QStringLiteral("==================== ErrorLog Starts At [%1] ====================").arg(stamp()));
    }
}

void CloseLog()
{
    if (g_trace)
        writeLine(g_trace.get(), QStringLiteral("==================== Log Ends At [%1] ====================").arg(stamp()));
    if (g_error)
        writeLine(g_error.get(),
                  QStringLiteral("==================== ErrorLog Ends At [%1] ====================").arg(stamp()));
    g_trace.reset();
    g_error.reset();
}

bool IsOpen() { return g_trace || g_error; }

void Log(const QString &Text) { writeEntry(g_trace.get(), Text); }
void LogErr(const QString &Text) { writeEntry(g_error.get(), Text); }

QString MaskNumber(const QString &Number)
{
    if (Number.size() <= 4)
        return QStringLiteral("****");
    return QStringLiteral("****") + Number.right(4);
}

// Separators and length survive: "1,234.50" becomes "#,###.##".
QString MaskFigures(const QString &Text)
{
    QString out = Text;
    for (QChar &c : out)
        if (c.isDigit())
            c = QLatin1Char('#');
    return out;
}

QString MaskSecrets(const QString &Text)
{
    // A run of seven digits passes unchanged, while "acct 6222021234567890 ok" becomes "acct
    // ****7890 ok".
    static const QRegularExpression longNumber(QStringLiteral("\\d{8,}"));
    QString out;
    qsizetype from = 0;
    for (auto it = longNumber.globalMatch(Text); it.hasNext();) {
        const auto m = it.next();
        out += Text.mid(from, m.capturedStart() - from) + MaskNumber(m.captured());
        from = m.capturedEnd();
    }
    return out + Text.mid(from);
}

} // namespace pluglog
