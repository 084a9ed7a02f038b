/*
 * Keeps a model of what the disk would hold after a power cut, and writes such states out as
 * folders. Syncs enter through the C functions below and pass beforeSync, which reads the file and
 * records a cut, then the system's call, then afterSync, which moves what was read into m_disk.
 * SQLite's writes arrive at observeWrite, which keeps the latest one as the candidate for a torn
 * write. hold and fail delay syncs or make them fail; m_mutex guards the state they share with the
 * syncs. onDisk and restore work on the recorded cuts.
 */
#include "PowerCut.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Every sync of the process passes the power-cut layer (PowerCut.h) on its way to the system: the
// program's own calls and SQLite's (which syncs files and folders through fdatasync).
extern "C" int fsync(int Fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return testenv::PowerCut::sync(Fd, real);
}

extern "C" int fdatasync(int Fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
    return testenv::PowerCut::sync(Fd, real);
}

extern "C" int sync_file_range(int Fd, off64_t Offset, off64_t Bytes, unsigned int Flags)
{
    static const auto real = reinterpret_cast<int (*)(int, off64_t, off64_t, unsigned)>(::dlsym(RTLD_NEXT, "sync_file_range"));
    return testenv::PowerCut::writeBack(Fd, Offset, Bytes, Flags, real);
}

namespace testenv {

std::atomic<PowerCut *> PowerCut::s_active{nullptr};
// Counts the calls that may be using the active object. Each adds itself before it reads s_active,
// so stop, which clears s_active first and then waits for 0, misses none.
std::atomic<int> PowerCut::s_inFlight{0};

namespace {

constexpr int MaxDepth = 32;

// The whole content of the file open on Fd (written only, too: read through a description of its own).
QByteArray contentOf(int Fd)
{
    // A readable descriptor is used itself, with pread so that its position stays. Opening and
    // closing another one would drop the process's POSIX locks on the file, so that is left to
    // descriptors open for writing only.
    int reader = Fd;
    int own = -1;
    if ((::fcntl(Fd, F_GETFL) & O_ACCMODE) == O_WRONLY) {
        own = ::open(QByteArray("/proc/thread-self/fd/" + QByteArray::number(Fd)).constData(), O_RDONLY | O_CLOEXEC);
        reader = own;
    }
    QByteArray content;
    if (reader >= 0) {
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(reader, chunk.data(), size_t(chunk.size()), at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            content.append(chunk.constData(), qsizetype(n));
            at += n;
        }
    }
    if (own >= 0)
        ::close(own);
    return content;
}

QString pathOf(int Fd)
{
    char buffer[4096];
    const ssize_t n = ::readlink(QByteArray("/proc/thread-self/fd/" + QByteArray::number(Fd)).constData(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return QString();
    QString path = QFile::decodeName(QByteArray(buffer, qsizetype(n)));
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    return path;
}

// The name of the file open on Fd: a file made unnamed (O_TMPFILE) and linked later keeps its first
// name ("#" and its inode) in the descriptor; its folder tells the name it has now.
QString nameOf(int Fd)
{
    const QString path = pathOf(Fd);
    const QFileInfo info(path);
    struct stat held {};
    if (!info.fileName().startsWith(QLatin1Char('#')) || ::fstat(Fd, &held) != 0)
        return path;
    const QDir folder = info.dir();
    // Compared by device and inode, without following links. A file not linked anywhere yet is not
    // found and keeps its "#" name, which still lies under its folder.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat st {};
        if (::lstat(QFile::encodeName(folder.filePath(name)).constData(), &st) == 0 && st.st_dev == held.st_dev && st.st_ino == held.st_ino)
            return folder.filePath(name);
    }
    return path;
}

} // namespace

// Gives the key of a file and its kind: 1 for a regular file, 2 for a folder, 0 for anything else,
// and nothing when it cannot be looked at. With an empty Path and AT_EMPTY_PATH it looks at DirFd
// itself.
std::optional<std::pair<PowerCut::Key, int>> PowerCut::look(int DirFd, const char *Path, int Flags)
{
    struct statx st {};
    if (::statx(DirFd, Path, Flags | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &st) != 0)
        return std::nullopt;
    Key key{(quint64(st.stx_dev_major) << 32) | st.stx_dev_minor, st.stx_ino, 0};
    // An inode number can be used again after a file is removed; the time of birth keeps the new
    // file from passing for the old one. Where the file system has none, it stays 0.
    if (st.stx_mask & STATX_BTIME)
        key.born = qint64(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec;
    return std::pair{key, S_ISREG(st.stx_mode) ? 1 : S_ISDIR(st.stx_mode) ? 2 : 0};
}

PowerCut::PowerCut(const QString &Root, const QStringList &Unsynced)
{
    // Without links, as the system gives the paths of descriptors that way and they are compared
    // with this one by prefix.
    m_root = QFileInfo(Root).canonicalFilePath();
    if (const auto root = look(AT_FDCWD, QFile::encodeName(m_root).constData(), 0))
        m_rootKey = root->first;
    // What is there now is on the disk.
    const std::function<void(const QString &, const Key &, int)> scan = [&](const QString &Folder, const Key &FolderKey, int Depth) {
        m_disk.folders.insert(FolderKey);
        QMap<QByteArray, Key> &entries = m_disk.entries[FolderKey];
        const QStringList names =
            QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            const QString path = Folder + QLatin1Char('/') + name;
            const auto entry = look(AT_FDCWD, QFile::encodeName(path).constData(), 0);
            // A folder below MaxDepth is left out, name and all, as are links, pipes and other
            // special files.
            if (entry && entry->second == 2 && Depth < MaxDepth) {
                entries.insert(QFile::encodeName(name), entry->first);
                scan(path, entry->first, Depth + 1);
            } else if (entry && entry->second == 1) {
                entries.insert(QFile::encodeName(name), entry->first);
                m_disk.contents.insert(entry->first, readAll(path));
            }
        }
    };
    scan(m_root, m_rootKey, 0);
    // But for what a plain copy left.
    for (const QString &file : Unsynced) {
        const QFileInfo info(file);
        const auto entry = look(AT_FDCWD, QFile::encodeName(info.absoluteFilePath()).constData(), 0);
        const auto folder = look(AT_FDCWD, QFile::encodeName(QFileInfo(info.absolutePath()).canonicalFilePath()).constData(), 0);
        if (!entry || !folder)
            continue;
        // Both halves go: the content by the file's key and the name from its folder. Another name
        // of the same file would stay and lead to an empty file.
        m_disk.contents.remove(entry->first);
        m_disk.entries[folder->first].remove(QFile::encodeName(info.fileName()));
    }
    m_vfs.emplace(QStringLiteral("/no file of the tests/"));
    FailingVfs::OnWrite(&PowerCut::observeWrite);
    // Set last: from here on syncs on other threads use the object.
    s_active = this;
}

PowerCut::~PowerCut() { stop(); }

// The order matters. Held syncs are let go first, as they count as in flight and the wait below
// would not end. Then s_active is cleared so that no new call takes up the object, and the calls
// under way finish before m_vfs goes. The cuts stay and can still be restored.
void PowerCut::stop()
{
    release();
    PowerCut *self = this;
    s_active.compare_exchange_strong(self, nullptr);
    FailingVfs::OnWrite(nullptr);
    while (s_inFlight.load() > 0)
        ::usleep(1000);
    m_vfs.reset();
}

void PowerCut::cutNow(const QString &Label)
{
    std::lock_guard lock(m_mutex);
    take(Label);
}

// Resolves the folder but not the last name, so that the result has the form nameOf gives and a
// file that does not exist yet can be named too.
QString PowerCut::named(const QString &File)
{
    const QString folder = QFileInfo(QFileInfo(File).absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QFileInfo(File).absoluteFilePath() : folder + QLatin1Char('/') + QFileInfo(File).fileName();
}

void PowerCut::hold(const QString &File, Journal J)
{
    std::lock_guard lock(m_mutex);
    m_held = named(File);
    m_journal = J;
    // The syncs of a file held before go on.
    m_released.notify_all();
}

bool PowerCut::waitForHeld(int Ms)
{
    std::unique_lock lock(m_mutex);
    return m_released.wait_for(lock, std::chrono::milliseconds(Ms), [this] { return m_heldWaiting > 0; });
}

// Called with Lock held; the wait gives it up meanwhile. m_heldWaiting wakes waitForHeld, and
// m_journalHeld stops the syncs of other files in beforeSync, hence the second notice on the way
// out. A hold moved to another file ends the wait as well.
void PowerCut::waitWhileHeld(std::unique_lock<std::mutex> &Lock, const QString &Path, bool HoldsJournal)
{
    ++m_heldWaiting;
    m_journalHeld += HoldsJournal ? 1 : 0;
    m_released.notify_all();
    m_released.wait(Lock, [&] { return !isHeld(Path); });
    --m_heldWaiting;
    m_journalHeld -= HoldsJournal ? 1 : 0;
    m_released.notify_all();
}

// An Errno of 0 ends the failing. A sync made to fail never reaches the system and leaves m_disk
// as it was, but its cut is still taken.
void PowerCut::fail(const QString &File, int Errno)
{
    std::lock_guard lock(m_mutex);
    m_failing = Errno ? named(File) : QString();
    m_failErrno = Errno;
}

void PowerCut::release()
{
    std::lock_guard lock(m_mutex);
    m_held.clear();
    m_journal = Journal::Own;
    m_released.notify_all();
}

// The caller holds m_mutex, so that the state and the last write belong together.
void PowerCut::take(const QString &Label) { m_cuts.push_back(Cut{Label, m_confirmed.load(), m_disk, m_lastWrite}); }

QString PowerCut::relative(const QString &Path) const
{
    return Path == m_root ? QStringLiteral(".") : Path.mid(m_root.size() + 1);
}

int PowerCut::sync(int Fd, int (*Real)(int))
{
    ++s_inFlight;
    PowerCut *layer = s_active.load();
    std::optional<Pending> pending;
    if (layer)
        pending = layer->beforeSync(Fd);
    if (pending && pending->fails)
        errno = pending->fails;
    const int rc = pending && pending->fails ? -1 : Real(Fd);
    // Kept aside because the bookkeeping after the call may change errno, which the caller reads.
    const int why = errno;
    if (layer && pending && rc == 0)
        layer->afterSync(*pending);
    --s_inFlight;
    errno = why;
    return rc;
}

int PowerCut::writeBack(int Fd, off64_t Offset, off64_t Bytes, unsigned Flags, int (*Real)(int, off64_t, off64_t, unsigned))
{
    ++s_inFlight;
    PowerCut *layer = s_active.load();
    const auto file = layer ? look(Fd, "", AT_EMPTY_PATH) : std::nullopt;
    const QString path = file && file->second == 1 ? nameOf(Fd) : QString();
    const bool watched = layer && !path.isEmpty() && path.startsWith(layer->m_root + QLatin1Char('/'));
    int fails = 0;
    if (watched) {
        std::unique_lock lock(layer->m_mutex);
        if (layer->isHeld(path))
            layer->waitWhileHeld(lock, path, false);
        fails = path == layer->m_failing ? layer->m_failErrno : 0;
    }
    if (fails)
        errno = fails;
    const int rc = fails ? -1 : Real(Fd, Offset, Bytes, Flags);
    const int why = errno;
    if (watched && rc == 0 && (Flags & SYNC_FILE_RANGE_WAIT_AFTER)) {
        const QByteArray content = contentOf(Fd);
        const qsizetype from = qsizetype(std::min<off64_t>(Offset, content.size()));
        // Bytes of 0 means up to the end of the file. For 10000 bytes and an Offset of 4096, both
        // 0 and 8192 give the range 4096 to 10000.
        const qsizetype to = Bytes == 0 ? content.size() : qsizetype(std::min<off64_t>(Offset + Bytes, content.size()));
        std::lock_guard lock(layer->m_mutex);
        // Not part of m_disk, so no cut shows it: written back is not synced. It tells beforeSync
        // whether a held sync still has data to write.
        QByteArray &back = layer->m_writtenBack[file->first];
        back.resize(content.size(), '\0');
        back.replace(from, to - from, content.constData() + from, to - from);
    }
    --s_inFlight;
    errno = why;
    return rc;
}

void PowerCut::observeWrite(const char *Name, const void *Data, int Amount, sqlite3_int64 Offset)
{
    ++s_inFlight;
    PowerCut *layer = s_active.load();
    const auto file = layer && Name ? look(AT_FDCWD, Name, 0) : std::nullopt;
    if (file) {
        const QString name = QFile::decodeName(Name);
        if (name.startsWith(layer->m_root + QLatin1Char('/'))) {
            std::lock_guard lock(layer->m_mutex);
            layer->m_lastWrite = Write{file->first, Offset, QByteArray(static_cast<const char *>(Data), Amount), ++layer->m_seen};
            // One cut for the first write after a completed sync. m_lastWrite is that write
            // already, so the cut can be restored with it torn.
            if (layer->m_syncedSinceWrite) {
                layer->m_syncedSinceWrite = false;
                layer->take(QStringLiteral("at the first write after sync #%1, of %2").arg(layer->m_syncs).arg(layer->relative(name)));
            }
        }
    }
    --s_inFlight;
}

std::optional<PowerCut::Pending> PowerCut::beforeSync(int Fd)
{
    const auto file = look(Fd, "", AT_EMPTY_PATH);
    if (!file || file->second == 0)
        return std::nullopt;
    const QString path = nameOf(Fd);
    // The slash keeps a neighbour such as /tmp/r2 out when the root is /tmp/r.
    if (path != m_root && !path.startsWith(m_root + QLatin1Char('/')))
        return std::nullopt;
    {
        // The data a held sync must still write keeps the journal (Journal::Shared).
        std::unique_lock lock(m_mutex);
        const bool shared = m_journal == Journal::Shared && file->second == 1 && isHeld(path);
        lock.unlock();
        // Read without the lock, so that a large file does not stop the other threads; the hold
        // may change meanwhile and is asked for again below.
        const QByteArray now = shared ? contentOf(Fd) : QByteArray();
        lock.lock();
        if (isHeld(path))
            waitWhileHeld(lock, path, shared && now != m_disk.contents.value(file->first) && now != m_writtenBack.value(file->first));
        else
            m_released.wait(lock, [&] { return m_journalHeld == 0; });
    }
    Pending pending;
    pending.key = file->first;
    pending.folder = file->second == 2;
    // What the sync leaves is read in one step with its place in the order of the other syncs' reads
    // and SQLite's writes: syncs of one folder on several threads return in any order, and the one
    // that returns last must not take back the names an earlier read of it did not see yet.
    std::lock_guard lock(m_mutex);
    if (pending.folder)
        readFolder(Fd, pending);
    else
        pending.content = contentOf(Fd);
    pending.seen = ++m_seen;
    // m_syncs grows when a sync has succeeded, so two syncs under way at once can bear the same
    // number, as can one that failed and the next.
    take(QStringLiteral("before sync #%1, of %2").arg(m_syncs + 1).arg(relative(path)));
    if (path == m_failing)
        pending.fails = m_failErrno;
    return pending;
}

// Called after a sync that succeeded. If two syncs of one folder read it as 7 and 9 and the second
// returns first, m_synced holds 9 and the first changes nothing in m_disk.
void PowerCut::afterSync(const Pending &P)
{
    std::lock_guard lock(m_mutex);
    // A sync that read its file before another sync of it, and returns after that one, leaves what
    // the other left: the disk has it already.
    if (m_synced.value(P.key) < P.seen) {
        m_synced.insert(P.key, P.seen);
        if (P.folder) {
            // Names and contents reach the disk apart. A synced folder brings the names in it but
            // not what the files hold, and a synced file brings its content but no name, so a new
            // file needs both to survive a cut.
            m_disk.entries.insert(P.key, P.entries);
            m_disk.folders.insert(P.key);
            m_disk.folders.unite(P.subfolders);
        } else {
            m_disk.contents.insert(P.key, P.content);
        }
    }
    // Only a write made before the sync read the file is covered by it.
    if (!P.folder && m_lastWrite && m_lastWrite->file == P.key && m_lastWrite->seen < P.seen)
        m_lastWrite.reset();
    ++m_syncs;
    m_syncedSinceWrite = true;
}

void PowerCut::readFolder(int Fd, Pending &P) const
{
    // A description of its own, so that reading does not move the position of Fd and closedir does
    // not close Fd. fdopendir takes it over when it succeeds; otherwise it is closed here.
    const int own = ::openat(Fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = own >= 0 ? ::fdopendir(own) : nullptr;
    if (!dir) {
        if (own >= 0)
            ::close(own);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const auto file = look(::dirfd(dir), entry->d_name, 0);
        if (!file || file->second == 0)
            continue;
        if (file->second == 2)
            P.subfolders.insert(file->first);
        P.entries.insert(name, file->first);
    }
    ::closedir(dir);
}

bool PowerCut::onDisk(int Cut, const QString &File) const
{
    const PowerCut::Cut &c = m_cuts[size_t(Cut)];
    const QString full = named(File);
    if (!full.startsWith(m_root + QLatin1Char('/')))
        return false;
    Key at = m_rootKey;
    const QStringList parts = relative(full).split(QLatin1Char('/'));
    for (const QString &part : parts) {
        const auto entries = c.disk.entries.value(at);
        const auto it = entries.constFind(QFile::encodeName(part));
        if (it == entries.cend())
            return false;
        at = *it;
    }
    // Contents are kept for regular files, so a folder gives false. So does a name whose file was
    // never synced, although restore makes an empty file of it.
    return c.disk.contents.contains(at);
}

bool PowerCut::restore(int Cut, Mode M, const QString &Folder) const
{
    return write(m_cuts[size_t(Cut)], M, m_rootKey, Folder, 0);
}

bool PowerCut::write(const Cut &C, Mode M, const Key &Folder, const QString &Out, int Depth) const
{
    if (!QDir().mkpath(Out))
        return false;
    bool ok = true;
    const QMap<QByteArray, Key> entries = C.disk.entries.value(Folder);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QString path = Out + QLatin1Char('/') + QFile::decodeName(it.key());
        if (C.disk.folders.contains(*it)) {
            // The call stands before ok, so that one failure does not keep the rest from being
            // written.
            ok = (Depth < MaxDepth && write(C, M, *it, path, Depth + 1)) && ok;
            continue;
        }
        // A name whose file no sync covered leads to a file of nothing.
        QByteArray content = C.disk.contents.value(*it);
        // The first half of the write goes over the synced content. For 4096 bytes at offset 8192
        // in a file of 8192, half is 2048 and end is 10240: 2048 zeros are added, then replaced. A
        // later offset would leave zeros in the gap.
        if (M == Mode::Tear && C.tear && C.tear->file == *it) {
            const QByteArray half = C.tear->data.left(C.tear->data.size() / 2);
            const qsizetype end = qsizetype(C.tear->offset) + half.size();
            if (content.size() < end)
                content.append(QByteArray(end - content.size(), '\0'));
            content.replace(qsizetype(C.tear->offset), half.size(), half);
        }
        QFile file(path);
        ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size() && ok;
    }
    return ok;
}

} // namespace testenv
