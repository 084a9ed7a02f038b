#pragma once
// The error log "Ls4Log.txt" beside the program, and the base of the program's own exceptions.
#include <QByteArray>
#include <QString>
#include <exception>

// Base of the program's exceptions. Layers derive their own kinds and name them through className(),
// which the error log records.
class ELsError : public std::exception
{
public:
    explicit ELsError(QString msg) : message(std::move(msg)) {}
    virtual QString className() const { return QStringLiteral("ELsError"); }
    const char *what() const noexcept override;

    QString message;

private:
    mutable QByteArray m_what;
};

// The text of an exception for a message box: the program's own message, the database's, or what()
// in the local encoding.
QString ExceptionText(const std::exception &e);

// Appends records to the error log. A record is an empty line, 45 '-', "时间：" with the local time
// (yyyy-mm-dd hh:nn:ss), "错误信息：" with the message and, for an exception, "错误对象：" with its
// class name, an empty line and "调试信息：" with the details: GBK, CR LF, no byte-order mark.
// Each field stays on its one line: control characters in it are written as escapes (\r, \n, \t,
// \xNN), so no text can start a record of its own. A new log file is readable by its owner only.
//
// Writing the log never fails the caller and never throws: when the log beside the program cannot be
// opened for appending (a read-only installation), the record goes to the user's data folder
// ($XDG_DATA_HOME/Larkspend/Ls4Log.txt), and failing that to standard error.
class TErrProcess
{
public:
    TErrProcess() = delete;

    static void WriteLog(const QString &msg);
    static void WriteExceptionLog(const QString &message, const QString &className, const QString &details);
    // Class name from ELsError::className(), "Exception" for any other exception.
    static void WriteExceptionLog(const std::exception &e, const QString &details);
    // The exception being handled (inside a catch block); nothing is written when there is none.
    static void WriteExceptionLog(const QString &details);

    // The message of the last record this thread wrote since the last call (empty when none), so
    // that a caller can say why a save it made was refused.
    static QString TakeLastMessage();

    // The log beside the program (or in the folder set by SetLogFolder).
    static QString LogFileName();
    // The log used when LogFileName() cannot be written.
    static QString FallbackLogFileName();
    // Tests only: the folder of the log; an empty folder goes back to the program's folder.
    static void SetLogFolder(const QString &folder);
};
