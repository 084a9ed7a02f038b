#pragma once
// A book's bytes without the header fields that every opening for writing and every close rewrite
// (journal mode, change counter and the version it is valid for): what is left changes only when
// the book itself does.
#include "TestEnv.h"

#include <QCryptographicHash>
#include <QString>

namespace booktest {

inline QByteArray withoutOpenMarks(QByteArray bytes)
{
    if (bytes.size() >= 100)
        for (int i : {18, 19, 24, 25, 26, 27, 92, 93, 94, 95})
            bytes[i] = 0;
    return bytes;
}

inline QByteArray bookHash(const QString &path)
{
    return QCryptographicHash::hash(withoutOpenMarks(testenv::readAll(path)), QCryptographicHash::Sha256);
}

} // namespace booktest
