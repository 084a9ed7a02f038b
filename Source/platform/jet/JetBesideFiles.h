#pragma once
// The files SQLite keeps beside a database file under names of its own ("-journal", "-wal", "-shm")
// are opened, read, applied and written by those names. In a folder another user may write, they can
// be there before the file is opened: a link, a pipe, a second name of another file, or a file of
// that user's open to all, which would then receive the book's pages or hand it pages of theirs.
// So before a database file is opened, whatever stands under those names must be a regular file of
// one name whose owner is this user or one who may write the database file anyway (its owner, or a
// member of its group when the group may write it: a family's shared book); else the open is
// refused with the reason.
#include "JetError.h"

#include <QString>

namespace jet {

// The names SQLite keeps beside a database file, after the file's own name.
inline constexpr const char *BesideSuffixes[] = {"-journal", "-wal", "-shm"};

// A database file refused for a file beside it; the message is the reason, in the user's words.
class EBesideFile : public EOleException
{
public:
    using EOleException::EOleException;
};

// Why a file beside File (under its name as given and under the name SQLite resolves it to) is no
// file of the user's; empty when every one of them is, or is not there.
QString besideFileProblem(const QString &fileName);

// Throws EBesideFile with besideFileProblem's reason, when there is one.
void checkBesideFiles(const QString &fileName);

// Makes SQLite's default file layer refuse to open a rollback journal or a write-ahead log that
// besideFileProblem would refuse, whenever SQLite opens one (done once, before the first database
// of the process is opened).
void InstallBesideFileLayer();

} // namespace jet
