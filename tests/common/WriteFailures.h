#pragma once
// Failing every file call of a writer in turn: the writer runs once for each of its calls, with that
// call failing (a full disk, a broken disk), until a run meets no failure.
#include "WholeFile.h"

#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace testenv {

// Runs Write with call 1, 2, ... failing with Errno (only the calls for paths that start with Only,
// when given); AfterFailure(At) checks what a failed run left. The run that counts fewer calls than
// the one to fail met no failure and must succeed; it ends the walk. Returns the number of calls
// that were failed.
inline int FailEveryCall(int Errno, const std::function<bool()> &Write, const std::function<void(int At)> &AfterFailure,
                         const QString &Only = QString())
{
    for (int at = 1; at < 100000; ++at) {
        wholefile_test::FailCall(at, Errno, Only);
        const bool ok = Write();
        const int calls = wholefile_test::Counted();
        wholefile_test::FailCall(0, 0);
        if (calls < at) {
            EXPECT_TRUE(ok) << "the run without a failed call";
            return at - 1;
        }
        EXPECT_FALSE(ok) << "call " << at << " failed with " << Errno << " but the write said it succeeded";
        AfterFailure(at);
        if (::testing::Test::HasFatalFailure())
            return at;
    }
    ADD_FAILURE() << "the writer never ended";
    return 0;
}

// Everything in Folder, hidden files included.
inline QStringList FolderEntries(const QString &Folder)
{
    return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace testenv
