#pragma once
// A small database, and a hot rollback journal of a database file as SQLite writes one, for tests of
// what a journal put beside a book by someone else may make SQLite do: a header of one 512-byte sector that keeps the
// file at its present number of pages and holds no page, and at its end, when given, the record of a
// super-journal naming another file (560 bytes for a name of 28 bytes). SQLite plays such a journal
// back at the next read, and then opens the named file, reads it as a list of journals and removes it.
#include "JetConnection.h"
#include "TestEnv.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace testenv {

// Makes the database File with the statements Sql (SQLite's own).
inline void makeDatabase(const QString &File, const QString &Sql)
{
    jet::Connection c;
    jet::OpenOptions create;
    create.create = true;
    c.open(File, create);
    c.executeNative(Sql);
}

inline QByteArray bigEndian32(quint32 Value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((Value >> (24 - 8 * i)) & 0xff);
    return bytes;
}

inline QByteArray craftedJournal(const QString &Database, const QString &Named = QString())
{
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    const QByteArray head = readAll(Database).left(100);
    quint32 pageSize = (quint32(uchar(head.at(16))) << 8) | quint32(uchar(head.at(17)));
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = quint32(QFileInfo(Database).size() / pageSize);
    // Magic, no page records, the checksum's start, the size the file is brought back to, the sector
    // size and the page size; the rest of the sector zero.
    QByteArray journal = magic + bigEndian32(0) + bigEndian32(0x5eed1234) + bigEndian32(pages) + bigEndian32(512)
                         + bigEndian32(pageSize);
    journal.append(512 - journal.size(), '\0');
    if (Named.isEmpty())
        return journal;
    const QByteArray name = QFile::encodeName(Named);
    quint32 sum = 0;
    for (const char c : name) // summed as SQLite sums it: the bytes as signed chars
        sum += quint32(qint32(static_cast<signed char>(c)));
    // The page number of the lock-byte page + 1, the name, its length and checksum, the magic.
    return journal + bigEndian32(0x40000000 / pageSize + 1) + name + bigEndian32(quint32(name.size())) + bigEndian32(sum) + magic;
}

} // namespace testenv
