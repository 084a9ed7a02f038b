// Backs a book up without end, for a parent that kills it in the middle of a backup.
//   ls_backup_child <book> <backup file> <program folder> <log folder>
// It prints "ready" when its first backup is about to start.
#include "Book.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: ls_backup_child <book> <backup file> <program folder> <log folder>\n");
        return 2;
    }
    const QString bookFile = QString::fromLocal8Bit(argv[1]);
    const QString backupFile = QString::fromLocal8Bit(argv[2]);
    SetDBProgramPath(QString::fromLocal8Bit(argv[3]));
    TErrProcess::SetLogFolder(QString::fromLocal8Bit(argv[4]));
    TDBConnect connection;
    TBook book(&connection);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        if (!book.BackupBook(bookFile, backupFile, true))
            return 1;
}
