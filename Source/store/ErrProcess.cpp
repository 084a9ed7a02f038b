#include "ErrProcess.h"

#include "Gbk.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>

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

QByteArray makeRecord(const QString &message, const QString *className, const QString *details)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = crlf + QString(45, QLatin1Char('-')) + crlf + QStringLiteral("时间：")
                   + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + crlf
                   + QStringLiteral("错误信息：") + message + crlf;
    if (className && details)
        text += QStringLiteral("错误对象：") + *className + crlf + crlf + QStringLiteral("调试信息：") + *details
                + crlf;
    return gbk::encode(text);
}

bool appendTo(const QString &fileName, const QByteArray &record)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const bool written = file.write(record) == record.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

void appendRecord(const QByteArray &record)
{
    if (appendTo(TErrProcess::LogFileName(), record))
        return;
    const QString fallback = TErrProcess::FallbackLogFileName();
    if (!fallback.isEmpty() && QDir().mkpath(QFileInfo(fallback).path()) && appendTo(fallback, record))
        return;
    std::fwrite(record.constData(), 1, static_cast<size_t>(record.size()), stderr);
    std::fflush(stderr);
}

void write(const QString &message, const QString *className, const QString *details)
{
    // The log is the last resort of error handling: it must not add a failure of its own.
    try {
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
