#pragma once
// Errors of the database layer. Two kinds matter to callers:
//   EOleException   the database refused a statement or a file (SQLite's own message, or a statement
//                   that could not be translated): the query wrapper logs these and returns false;
//   EDatabaseError  a data set was misused (an unknown field, an edit of a read-only set, a bad
//                   filter): these pass to the caller.
#include <QByteArray>
#include <QString>
#include <exception>

namespace jet {

class Error : public std::exception
{
public:
    explicit Error(QString message) : m_message(std::move(message)) {}
    const QString &message() const { return m_message; }
    // The name the error log records for this kind of error.
    virtual QString className() const { return QStringLiteral("Exception"); }
    const char *what() const noexcept override;

private:
    QString m_message;
    mutable QByteArray m_what;
};

class EOleException : public Error
{
public:
    explicit EOleException(QString message, int sqliteCode = 0, int systemErrno = 0, QString file = QString())
        : Error(std::move(message)), m_code(sqliteCode), m_systemErrno(systemErrno), m_file(std::move(file))
    {
    }
    QString className() const override { return QStringLiteral("EOleException"); }
    // SQLite's extended result code, 0 when the error did not come from SQLite.
    int code() const { return m_code; }
    // The errno of the system call that failed under an I/O error of SQLite's (sqlite3_system_errno),
    // 0 when none is known.
    int systemErrno() const { return m_systemErrno; }
    // The database file the engine refused the call on, where it is known (whoever holds it when
    // it is locked is looked up by it); empty otherwise.
    const QString &file() const { return m_file; }

private:
    int m_code;
    int m_systemErrno;
    QString m_file;
};

// A file call of the layer's own failed (a work file's rename, or its name no longer being the file
// written): the reason travels with the error, as the errno of that call, since other calls run
// before a caller reads errno.
class EFileError : public Error
{
public:
    EFileError(QString message, int systemErrno, QString file = QString())
        : Error(std::move(message)), m_systemErrno(systemErrno), m_file(std::move(file))
    {
    }
    int systemErrno() const { return m_systemErrno; }
    // The file the failed call was on when it is not the one being written (a copy's source that
    // could not be read); empty otherwise.
    const QString &file() const { return m_file; }

private:
    int m_systemErrno;
    QString m_file;
};

class EDatabaseError : public Error
{
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("EDatabaseError"); }
};

} // namespace jet
