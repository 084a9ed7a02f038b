// Another program that holds a book, for the tests of what the program says of who holds it:
//   ls_book_holder <book> <read|write|whole>
// read: a read of the book stays open; write: a write stays open (the book's write lock, as a program
// in the middle of its save holds it); whole: the book is held whole, so that nobody else may even
// read it. It prints "ready" once it holds the book, and lets it go when its standard input ends.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ls_book_holder <book> <read|write|whole>\n");
        return 2;
    }
    const char *how = argv[2];
    const char *sql = std::strcmp(how, "read") == 0    ? "BEGIN; SELECT count(*) FROM TBSystem"
                      : std::strcmp(how, "write") == 0 ? "BEGIN IMMEDIATE"
                      : std::strcmp(how, "whole") == 0
                          ? "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM TBSystem; COMMIT"
                          : nullptr;
    sqlite3 *db = nullptr;
    if (!sql || sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error ? error : "refused");
        sqlite3_free(error);
        sqlite3_close(db);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    sqlite3_close(db);
    return 0;
}
