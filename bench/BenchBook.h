#pragma once
// What the benchmarks on a book share: a book of their own in a temporary folder, made from the
// template book (or by the benchmark itself), filled through a bare connection and then opened the
// way the program opens a book; the size of a run from the environment; medians of timings.
#include "DBAccess.h"

#include <QString>
#include <QTemporaryDir>

#include <vector>

class BenchBook
{
public:
    enum Origin { FromTemplate, MadeByCaller };

    // A fresh folder with the book Name in it: a writable copy of the template book, or no file
    // yet for a benchmark that writes its own schema. Throws std::runtime_error when the folder or
    // the copy cannot be made.
    explicit BenchBook(const QString &Name, Origin From = FromTemplate);
    ~BenchBook();
    BenchBook(const BenchBook &) = delete;
    BenchBook &operator=(const BenchBook &) = delete;

    // Copies another file of the build's Data folder (e.g. "lslink.mdb") beside the book, writable;
    // its path.
    QString copyData(const QString &Name);
    // The installation marker that the connection asks for, the error log and the program path in
    // the folder; then opens the book and designates it CurrentConnection.
    void open();

    QString file;
    TDBConnect connection;

private:
    QTemporaryDir m_dir;
};

// The generated book of the benchmarks, written into the closed book File (a copy of the template):
// accounts 1..30 (every fifth in dollars, 26..30 stock accounts) and 40 securities (objects 100..139),
// incomes and expenses on the money accounts and share deals on the stock accounts, three statement
// lines each, dated over ten years up to a few weeks ahead. Returns the number of statement lines.
inline constexpr int GeneratedAccounts = 30;
inline constexpr int GeneratedSecurities = 40;
inline constexpr int GeneratedFirstSecurity = 100;
qint64 FillGeneratedBook(const QString &File, int Transactions);

// The integer in the environment variable Name, at least 1; Default when it is not set.
int benchSize(const char *Name, int Default);

double median(std::vector<double> Values);
