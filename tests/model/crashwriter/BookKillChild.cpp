// Runs one operation on a book for a parent that kills it at a chosen step (KillShim.c):
//   ls_book_kill_child <operation> <installation> <book> [<other file>]
//   close    opens the book, saves one expense, closes the book
//   kill     opens the book, saves one expense and kills itself (the expense is in the book's log)
//   backup   opens the book, saves one expense, backs the open book up to <other file>, closes it
//   restore  puts the backup <other file> in place of the closed book
//   compact  compacts the closed book
//   exitcompact  opens the book, saves one expense, closes it and compacts it, as the exit does
//   open     opens the book and waits for its shadow copy, then closes it
//   recover  opens the closed book, which is damaged: the recovery puts its shadow copy in place
//   newbook  makes the new book <other file> from the template
//   export   writes an export of a megabyte as <other file>
//   cleanup  removes what killed runs of this user's left, as a start of the program does
// It prints "saved <transactions>" once the expense is stored, "armed" when the operation begins,
// "step" lines (from the shim) on standard error, and "done" when the operation has ended. Message
// boxes are printed and answered yes. With LS_NO_UNNAMED set it works as on a file system without
// unnamed files.
#include "OneExpense.h"

#include "Book.h"
#include "BookFiles.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include "JetConnection.h"
#include "WholeFile.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

int transactions()
{
    jet::Statement st = CurrentConnection->GetConnection()->prepare(QStringLiteral("SELECT count(*) FROM TBTransaction"));
    return st.step() ? int(st.columnInt(0)) : -1;
}

// From here on the shim counts the steps, and a parent that kills at a random moment starts its clock.
void arm()
{
    ::setenv("LS_KILL_ARMED", "1", 1);
    std::printf("armed\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: ls_book_kill_child <operation> <installation> <book> [<other file>]\n");
        return 2;
    }
    const QString operation = QString::fromLocal8Bit(argv[1]);
    const QString install = QString::fromLocal8Bit(argv[2]);
    const QString bookFile = QString::fromLocal8Bit(argv[3]);
    const QString other = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    SetMessageBoxHook([](const QString &text, const QString &, int flags) {
        std::printf("box: %s\n", qUtf8Printable(text));
        std::fflush(stdout);
        return (flags & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    });
    if (qEnvironmentVariableIsSet("LS_NO_UNNAMED"))
        wholefile_test::NoUnnamedFiles(true);
    TSettings settings(true, install);
    TBook book(settings.DBConnect());

    const bool exitCompact = operation == QLatin1String("exitcompact");
    if (operation == QLatin1String("close") || operation == QLatin1String("backup") || operation == QLatin1String("kill") || exitCompact) {
        QString hash;
        if (book.CanOpenBook(bookFile, hash) != BookCheck::Accepted || book.OpenBook(bookFile, hash) != 0)
            return 1;
        book.FinishShadowCopy();
        if (!killtest::SaveOneExpense(transactions()))
            return 1;
        std::printf("saved %d\n", transactions());
        std::fflush(stdout);
        if (operation == QLatin1String("kill"))
            std::raise(SIGKILL);
        arm();
        if (operation == QLatin1String("backup") && !book.BackupBook(QString(), other, true))
            return 1;
        book.CloseBook();
        if (exitCompact && !book.CompactBook(bookFile, QString()))
            return 1;
    } else if (operation == QLatin1String("restore")) {
        arm();
        if (!book.RestoreBook(other, bookFile))
            return 1;
    } else if (operation == QLatin1String("open")) {
        // An open whose shadow copy is under way when the kill comes.
        QString hash;
        arm();
        if (book.CanOpenBook(bookFile, hash) != BookCheck::Accepted || book.OpenBook(bookFile, hash) != 0)
            return 1;
        book.FinishShadowCopy();
        book.CloseBook();
    } else if (operation == QLatin1String("recover")) {
        arm();
        if (book.OpenBook(bookFile, QString()) != 0)
            return 1;
        book.FinishShadowCopy();
        book.CloseBook();
    } else if (operation == QLatin1String("newbook")) {
        arm();
        if (!book.CreateBook(other))
            return 1;
    } else if (operation == QLatin1String("export")) {
        arm();
        if (!WriteWholeFile(other, QByteArray(1 << 20, 'x')))
            return 1;
    } else if (operation == QLatin1String("cleanup")) {
        RemoveLeftoversOfKilledRuns();
    } else if (operation == QLatin1String("compact")) {
        arm();
        if (!book.CompactBook(bookFile, QString()))
            return 1;
    } else {
        return 2;
    }
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
