#pragma once
// A power cut at any moment of a run, as SQLite's own crash tests model one: of each file the disk
// keeps only what a later sync of that file covered, and of each folder only the names (and the
// files they lead to) that a sync of the folder saw; everything else is gone after the cut. In the
// second mode the last write that no sync covered is torn: the first half of it reached the disk.
//
// While a PowerCut lives it watches every file and folder under its root, and sees
// - every sync of a file or a folder the process asks of the system (fsync and fdatasync, whoever
//   calls them: SQLite, the whole-file writer and its renames, work files, the sync of a book at its
//   open), through the definitions of those two calls in PowerCut.cpp, which an executable that
//   uses the layer links (LARKSPEND_POWER_CUT in tests/CMakeLists.txt);
// - every write SQLite makes, through the failing file layer (FailingVfs, made here and failing
//   nothing), for the torn write;
// - every writeback of a range of a file (sync_file_range), which keeps nothing over a cut but leaves
//   the file's sync less to write (for a slow disk's journal, Journal::Shared).
// A sync leaves what its file or folder held when it was asked: of two syncs of one on several threads
// at once, the one asked later counts, whichever returns last.
// What is under the root when it is made is on the disk, but for the files named Unsynced: made or
// written outside the program just before (a plain copy), neither their names nor their contents
// are.
//
// A cut is taken before every sync of a file or folder under the root, at the first write SQLite
// makes after each sync, and wherever the test asks (cutNow: the end of an action); each keeps the
// number of saves the test had confirmed by then (confirm). Once stopped, restore() writes into a
// folder what the root would hold after any of them.
#include "FailingVfs.h"

#include <QByteArray>
#include <QHash>
#include <QHashFunctions>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace testenv {

class PowerCut
{
public:
    enum class Mode { Drop, Tear };

    explicit PowerCut(const QString &Root, const QStringList &Unsynced = {});
    // Stops first.
    ~PowerCut();
    PowerCut(const PowerCut &) = delete;
    PowerCut &operator=(const PowerCut &) = delete;

    // One more save confirmed to the user (a dialog closed, a row posted, an operation said done).
    void confirm() { ++m_confirmed; }
    int confirmed() const { return m_confirmed.load(); }
    // A cut now, named Label.
    void cutNow(const QString &Label);
    // How a held sync meets the syncs of the other files.
    enum class Journal {
        Own,    // they go on
        Shared, // the file system's journal, as ext4's with ordered data: while a sync of the held file
                // waits with data of that file that neither a sync nor a writeback (sync_file_range)
                // has put on the disk, every other sync under the root waits for it
    };
    // Syncs of File wait from now on until release() (a slow disk, for a test of who waits), and so do
    // its writebacks, which hold no other sync up. File ending in "*": every file whose full name
    // begins with the rest. A file held before is held no more.
    void hold(const QString &File, Journal J = Journal::Own);
    void release();
    // Waits at most Ms milliseconds until a sync or writeback of the held file waits; whether one does.
    bool waitForHeld(int Ms);
    // Syncs of File fail from now on with Errno (0: none fails), as a broken disk fails them.
    void fail(const QString &File, int Errno);
    // Nothing is watched any more; the cuts taken stay. Waits for the syncs under way.
    void stop();

    // The cuts taken, in order (read once stopped).
    int cuts() const { return int(m_cuts.size()); }
    QString label(int Cut) const { return m_cuts[size_t(Cut)].label; }
    int confirmedAt(int Cut) const { return m_cuts[size_t(Cut)].confirmed; }
    // Whether a write is there to be torn at the cut.
    bool tears(int Cut) const { return m_cuts[size_t(Cut)].tear.has_value(); }
    // Whether File (under the root) was on the disk at the cut: its name in its folder, and content
    // a sync of it left.
    bool onDisk(int Cut, const QString &File) const;
    // Writes what the root would hold after the cut into Folder (made when missing), as its content.
    // False when a file could not be written.
    bool restore(int Cut, Mode Mode, const QString &Folder) const;

    // The system's syncs, as PowerCut.cpp hands them over: Real is the system's own call.
    static int sync(int Fd, int (*Real)(int));
    // The system's writebacks of a range of a file (sync_file_range), as PowerCut.cpp hands them over.
    // None puts anything on the disk that a power cut keeps (the file's size and place are synced
    // only by a sync); each only leaves less to the file's sync.
    static int writeBack(int Fd, off64_t Offset, off64_t Bytes, unsigned Flags, int (*Real)(int, off64_t, off64_t, unsigned));

private:
    // A file, told apart from a later file that takes its inode number (by its birth time).
    struct Key
    {
        quint64 dev = 0;
        quint64 ino = 0;
        qint64 born = 0;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &K, size_t Seed) { return qHashMulti(Seed, K.dev, K.ino, K.born); }
    struct Disk
    {
        QHash<Key, QByteArray> contents;           // what the last sync of each file left
        QHash<Key, QMap<QByteArray, Key>> entries; // the names the last sync of each folder saw
        QSet<Key> folders;
    };
    struct Write
    {
        Key file;
        qint64 offset = 0;
        QByteArray data;
        quint64 seen = 0; // m_seen when it was made
    };
    struct Cut
    {
        QString label;
        int confirmed = 0;
        Disk disk;
        std::optional<Write> tear;
    };
    // What a sync will leave on the disk, read when it is asked.
    struct Pending
    {
        Key key;
        bool folder = false;
        QByteArray content;
        QMap<QByteArray, Key> entries;
        QSet<Key> subfolders;
        int fails = 0; // the errno the sync fails with, 0: it goes to the system
        quint64 seen = 0; // m_seen when it was read: of two syncs of a file, the later read leaves more
    };
    static QString named(const QString &File); // File's full name, its folder's links resolved

    static void observeWrite(const char *Name, const void *Data, int Amount, sqlite3_int64 Offset);
    std::optional<Pending> beforeSync(int Fd);
    void afterSync(const Pending &P);
    bool isHeld(const QString &Path) const { return m_held.endsWith(QLatin1Char('*')) ? Path.startsWith(m_held.chopped(1)) : Path == m_held; }
    // With m_mutex held: waits while Path is held; Journal: its data holds every other sync meanwhile.
    void waitWhileHeld(std::unique_lock<std::mutex> &Lock, const QString &Path, bool HoldsJournal);
    void take(const QString &Label); // with m_mutex held
    QString relative(const QString &Path) const;
    void readFolder(int Fd, Pending &P) const;
    bool write(const Cut &C, Mode M, const Key &Folder, const QString &Out, int Depth) const;
    // The file Path names (relative to DirFd; "" with AT_EMPTY_PATH: DirFd's own), and whether it is
    // a regular file (1), a folder (2) or neither (0); nullopt when it cannot be looked at.
    static std::optional<std::pair<Key, int>> look(int DirFd, const char *Path, int Flags);

    QString m_root;
    Key m_rootKey;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    QString m_held; // syncs of this file wait
    Journal m_journal = Journal::Own;
    int m_heldWaiting = 0;             // syncs and writebacks waiting for release()
    int m_journalHeld = 0;             // of them, syncs with data no writeback covered (Journal::Shared)
    QHash<Key, QByteArray> m_writtenBack; // each file as its writebacks left it on the disk
    // Counts what a sync reads and what SQLite writes, in the order they happen (under m_mutex).
    quint64 m_seen = 0;
    QHash<Key, quint64> m_synced; // of each file and folder, the m_seen of the read its last sync left
    QString m_failing; // syncs of this file fail with m_failErrno
    int m_failErrno = 0;
    Disk m_disk;
    std::optional<Write> m_lastWrite; // the last write of SQLite's that no sync covered yet
    bool m_syncedSinceWrite = true;
    int m_syncs = 0;
    std::vector<Cut> m_cuts;
    std::atomic<int> m_confirmed{0};
    std::optional<FailingVfs> m_vfs;

    static std::atomic<PowerCut *> s_active;
    static std::atomic<int> s_inFlight;
};

} // namespace testenv
