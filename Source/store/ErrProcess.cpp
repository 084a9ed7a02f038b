#include "ErrProcess.h"

#include "Gbk.h"
#include "JetError.h"
#include "UserFolders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char LogName[] = "Ls4Log.txt";

QString &logFolderOverride()
{
    static QString folder;
    return folder;
}

QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// A field is one line of its record. A line break or other control character in it (a refused
// statement may quote any text a user typed) would start a line of its own and could forge a
// record, so each is written as a visible escape: \r, \n, \t, else \xNN (\uNNNN for the Unicode
// line and paragraph separators).
QString oneLine(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        const char16_t u = c.unicode();
        if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            out += QStringLiteral("\\x%1").arg(QString::number(unsigned(u), 16).toUpper(), 2, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QByteArray makeRecord(const QString &message, const QString *className, const QString *details)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = crlf + QString(45, QLatin1Char('-')) + crlf + QStringLiteral("时间：")
                   + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + crlf
                   + QStringLiteral("错误信息：") + oneLine(message) + crlf;
    if (className && details)
        text += QStringLiteral("错误对象：") + oneLine(*className) + crlf + crlf + QStringLiteral("调试信息：")
                + oneLine(*details) + crlf;
    return gbk::encode(text);
}

bool appendTo(const QString &fileName, const QByteArray &record)
{
    // The log quotes statements and paths of the user's books: a new log is the user's alone. And
    // the program's folder may be one others can write: only a regular file of the user's, of one
    // name, is appended to; a link (leading anywhere or nowhere) is never followed, a pipe never
    // waited on, and anything else sends the record to the fallback log.
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool own = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1;
    QFile file;
    const bool written = own && file.open(fd, QIODevice::WriteOnly | QIODevice::Append)
                         && file.write(record) == record.size() && file.flush();
    file.close();
    ::close(fd);
    return written;
}

void appendRecord(const QByteArray &record)
{
    if (appendTo(TErrProcess::LogFileName(), record))
        return;
    const QString fallback = TErrProcess::FallbackLogFileName();
    if (!fallback.isEmpty() && win::MakeOwnFolder(QFileInfo(fallback).path()) && appendTo(fallback, record))
        return;
    std::fwrite(record.constData(), 1, static_cast<size_t>(record.size()), stderr);
    std::fflush(stderr);
}

thread_local QString lastMessage;

void write(const QString &message, const QString *className, const QString *details)
{
    // The log is the last resort of error handling: it must not add a failure of its own.
    try {
        lastMessage = message;
        appendRecord(makeRecord(message, className, details));
    } catch (...) {
    }
}

} // namespace

const char *ELsError::what() const noexcept
{
    try {
        m_what = message.toUtf8();
        return m_what.constData();
    } catch (...) {
        return "ELsError";
    }
}

QString TErrProcess::TakeLastMessage()
{
    return std::exchange(lastMessage, QString());
}

void TErrProcess::WriteLog(const QString &msg)
{
    write(msg, nullptr, nullptr);
}

void TErrProcess::WriteExceptionLog(const QString &message, const QString &className, const QString &details)
{
    write(message, &className, &details);
}

void TErrProcess::WriteExceptionLog(const std::exception &e, const QString &details)
{
    if (const auto *own = dynamic_cast<const ELsError *>(&e)) {
        WriteExceptionLog(own->message, own->className(), details);
        return;
    }
    WriteExceptionLog(QString::fromUtf8(e.what()), QStringLiteral("Exception"), details);
}

void TErrProcess::WriteExceptionLog(const QString &details)
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return;
    try {
        std::rethrow_exception(current);
    } catch (const std::exception &e) {
        WriteExceptionLog(e, details);
    } catch (...) {
        WriteExceptionLog(QStringLiteral("Unknown exception"), QStringLiteral("Exception"), details);
    }
}

QString TErrProcess::LogFileName()
{
    const QString folder = logFolderOverride().isEmpty() ? programFolder() : logFolderOverride();
    return QDir(folder).filePath(QLatin1String(LogName));
}

QString TErrProcess::FallbackLogFileName()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
    return data + QStringLiteral("/Larkspend/") + QLatin1String(LogName);
}

void TErrProcess::SetLogFolder(const QString &folder)
{
    logFolderOverride() = folder;
}

QString ExceptionText(const std::exception &e)
{
    if (const auto *ls = dynamic_cast<const ELsError *>(&e))
        return ls->message;
    if (const auto *jet = dynamic_cast<const jet::Error *>(&e))
        return jet->message();
    return QString::fromLocal8Bit(e.what());
}
