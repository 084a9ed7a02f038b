#pragma once
// The files the program keeps beside a book outside the database (its report settings, the shadow
// copy and its check mark): read only when they can be the book's, and kept to the book's rights.
//
// A book's folder may be a family's, where every member who may write the book may also put a file
// under one of these names: a link to a file of another member's, a second name (hard link) of one,
// a file others may write, a pipe, a file of a terabyte with nothing in it. Such a file is read as
// if it were not there (the reason says what it is), and what the program writes under the name
// replaces it whole, never writing through it. A file that passes is reached through its folder's
// descriptor without following a link, is a regular file of one name no larger than its reader
// takes, its owner is this user or one who may write the book, and nobody but the book's writers
// (and this user) may write it.
//
// Files made for a book take the book's rights when they are written (BookRights.h); a right taken
// from the book later reaches them through FollowBookRights, which the open book runs before each
// commit.
#include "BookRights.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace win {

// Largest file beside a book the program reads: far above any report settings it writes.
inline constexpr qint64 BesideFileMaxBytes = qint64(4) * 1024 * 1024;

// File, kept beside Book, open for reading (a descriptor the caller closes) when it passes the rules
// above and has at most MaxBytes; -1 otherwise: Why empty when there is no such file, else the
// reason in the user's words.
int OpenBesideFile(const QString &File, const QString &Book, qint64 MaxBytes, QString &Why);
// Everything in the file open as Fd (its size checked by the opener); false when the read failed or
// it grew past MaxBytes (Why then says so for File).
bool ReadBesideDescriptor(int Fd, const QString &File, qint64 MaxBytes, QByteArray &Bytes, QString &Why);
// The whole of File as OpenBesideFile lets it be read; false when missing (Why empty) or refused.
bool ReadBesideFile(const QString &File, const QString &Book, qint64 MaxBytes, QByteArray &Bytes, QString &Why);

// Gives Rights to File when it is a regular file of this user's with one name, reached without
// following a link; anything else under the name is left alone. False, with errno set, when the
// system refused.
bool FollowBookRights(const QString &File, const TBookRights &Rights);

} // namespace win
