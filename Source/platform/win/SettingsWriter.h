#pragma once
// Settings files written off the window's thread: while the writer runs (Start), a change of an ini
// file or of the registry hive is taken in memory at once and written by one thread of its own, file
// by file in the order they were changed, each whole through the whole-file writer (synced, renamed
// into place: a cut of the power leaves the old file or the new one). The sync of a settings file may
// wait for the disk for seconds; no window waits with it.
//
// A file keeps the changes not yet written, and its content with them (View): the reads of this
// process see that content at once. The writer applies the changes again to what the file holds when
// it writes it, under the lock the file's changes share between this user's processes, so that what
// another program wrote meanwhile stays; a change must therefore give the same content applied twice.
// The writer holds nothing of a file once it is written: the reads go back to the file.
//
// A write that fails leaves the file as it was, drops the changes it held, and is said through the
// failure sign (the program's error log). Stop (the end of the program, QCoreApplication::aboutToQuit,
// the writer's own end) waits for every change taken and its sync. Within a WriteNow scope (a dialog
// that tells the user whether the settings were saved) a change is written by its caller, as while
// the writer does not run, once every change taken before it is written.
#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace win::settingswriter {

// The bytes of a file from the bytes it had (nullopt: no file); nullopt when nothing changes.
using Change = std::function<std::optional<QByteArray>(const std::optional<QByteArray> &Before)>;

// How a file is read and written, given with its first change.
struct FileAccess
{
    QString LockName;                                                          // the lock its changes share (FileLock.h)
    std::function<std::optional<QByteArray>()> Read;                           // what it holds now (nullopt: no file)
    std::function<bool(const QByteArray &Bytes, QString *Why)> Write;          // the whole file, synced
};

// Runs the writer from now on; Failed (called on the writer's thread) says a write that failed.
void Start(std::function<void(const QString &File, const QString &Reason)> Failed = {});
// Waits for every change taken and its sync, then ends the writer: changes are written by their
// callers from now on.
void Stop();
bool Running();
// Waits until every change taken before it is on the disk (or failed).
void Flush();

// Takes Change of File to be written by the writer: false when the writer does not run or a WriteNow
// scope is open on this thread (then every change taken before is written first, and the caller
// writes this one itself). Changed (when given) tells whether the content changed.
bool Defer(const QString &File, const FileAccess &Access, const Change &Change, bool *Changed = nullptr);
// The content of File with the changes not yet written (nullopt inside: no file); nullopt when the
// writer holds no change of it.
std::optional<std::optional<QByteArray>> View(const QString &File);

// While one lives on a thread, that thread's changes are written before they return.
class WriteNow
{
public:
    WriteNow();
    ~WriteNow();
    WriteNow(const WriteNow &) = delete;
    WriteNow &operator=(const WriteNow &) = delete;
};

} // namespace win::settingswriter
