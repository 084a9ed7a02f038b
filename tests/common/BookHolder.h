#pragma once
// Another program that holds a book (a read, a write or the whole file), for the life of the object:
// the child ls_book_holder. ready() is false when it could not take the book (why() says why).
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testenv {

class BookHolder
{
public:
    enum Hold { Read, Write, Whole };
    BookHolder(const QString &Book, Hold How)
    {
        static const char *const hows[] = {"read", "write", "whole"};
        m_child.start(QStringLiteral(LARKSPEND_BOOK_HOLDER), {Book, QString::fromLatin1(hows[How])});
        m_ready = m_child.waitForStarted(10000) && m_child.waitForReadyRead(10000)
                  && m_child.readAllStandardOutput().startsWith("ready");
        if (!m_ready)
            m_why = QString::fromLocal8Bit(m_child.readAllStandardError());
    }
    ~BookHolder()
    {
        m_child.closeWriteChannel();
        if (!m_child.waitForFinished(10000))
            m_child.kill();
        m_child.waitForFinished(10000);
    }
    BookHolder(const BookHolder &) = delete;
    BookHolder &operator=(const BookHolder &) = delete;

    bool ready() const { return m_ready; }
    QString why() const { return m_why; }
    qint64 pid() const { return m_child.processId(); }

private:
    QProcess m_child;
    bool m_ready = false;
    QString m_why;
};

} // namespace testenv
