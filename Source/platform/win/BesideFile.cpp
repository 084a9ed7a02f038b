#include "BesideFile.h"

#include "TrustedPath.h"
#include "WholeFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace win {

namespace {

const QString MsgLink = QStringLiteral("账簿旁的文件 %1 是一个链接，没有读取它");
const QString MsgNotRegular = QStringLiteral("账簿旁的 %1 不是普通文件，没有读取它");
const QString MsgSecondName = QStringLiteral("账簿旁的文件 %1 还有别的名字（硬链接），可能是别处的文件，没有读取它");
const QString MsgTooLarge = QStringLiteral("账簿旁的文件 %1 有 %2 字节，超过了 %3 字节，没有读取它");
const QString MsgOwner = QStringLiteral("账簿旁的文件 %1 的属主 %2 不是当前用户，也不能写入这个账簿，没有读取它");
const QString MsgOthersWrite = QStringLiteral("账簿旁的文件 %1 %2，没有读取它");
const QString MsgUnknownWriters = QStringLiteral("账簿旁的文件 %1 的访问控制列表无法读取，没有读取它");
const QString MsgUnreadable = QStringLiteral("账簿旁的文件 %1 无法读取：%2");

QString systemText(int Errno) { return QString::fromLocal8Bit(::strerror(Errno)); }

// Why File could not be read: a disk that cannot read it says so with the file, its folder and what
// to do, as every failed read of a book's files does.
QString unreadableReason(const QString &File, int Errno)
{
    return MsgUnreadable.arg(File, Errno == EIO ? PlacedFailureReason(Errno, File) : systemText(Errno));
}

class Descriptor
{
public:
    explicit Descriptor(int Fd = -1) : m_fd(Fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// The writers of Book, with this user among them; Unknown when the book cannot be looked at.
TWriters bookWriters(const QString &Book)
{
    TWriters writers;
    const Descriptor fd(::open(QFile::encodeName(Book).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        writers.Owner = ::geteuid();
    } else {
        writers = ReadWriters(fd.get(), st);
    }
    writers.Users.push_back(::geteuid());
    return writers;
}

// Why the file open as Fd (status St) beside Book is no file of the book's; empty when it is one.
QString problemOf(const QString &File, int Fd, const struct stat &St, const QString &Book, qint64 MaxBytes)
{
    if (!S_ISREG(St.st_mode))
        return MsgNotRegular.arg(File);
    if (St.st_nlink != 1)
        return MsgSecondName.arg(File);
    if (St.st_size > MaxBytes)
        return MsgTooLarge.arg(File).arg(qint64(St.st_size)).arg(MaxBytes);
    const TWriters allowed = bookWriters(Book);
    if (St.st_uid != ::geteuid() && !MayWrite(allowed, St.st_uid))
        return MsgOwner.arg(File, UserName(St.st_uid));
    const TWriters writers = ReadWriters(Fd, St);
    if (writers.Unknown && !writers.Everyone)
        return MsgUnknownWriters.arg(File);
    if (QString why; !allowed.Everyone && OthersThan(writers, allowed, &why, QStringLiteral("账簿")))
        return MsgOthersWrite.arg(File, why);
    return QString();
}

// The file under the name Name in the folder Folder, looked at through a path descriptor (which holds
// no file open: closing it never lets go of a lock the program holds on that file, the book under a
// second name included) and, once St passes Check, open with Flags as that same file. -1 when
// nothing is there or it failed the check (Errno 0 then) or could not be opened (errno).
template<typename Check>
int openChecked(int Folder, const QByteArray &Name, int Flags, struct stat &St, int &Errno, Check check)
{
    Errno = 0;
    const Descriptor path(::openat(Folder, Name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (path.get() < 0) {
        Errno = errno;
        return -1;
    }
    if (::fstat(path.get(), &St) != 0) {
        Errno = errno;
        return -1;
    }
    if (S_ISLNK(St.st_mode)) {
        Errno = ELOOP;
        return -1;
    }
    if (!check(path.get(), St))
        return -1;
    const int fd = ::open(QByteArray("/proc/self/fd/" + QByteArray::number(path.get())).constData(), Flags | O_CLOEXEC);
    if (fd < 0)
        Errno = errno;
    return fd;
}

// The name's folder, open as a path, and the name in it.
int openFolderOf(const QString &File, QByteArray &Name)
{
    Name = QFile::encodeName(NamePart(File));
    return ::open(QFile::encodeName(FolderPart(File)).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

int OpenBesideFile(const QString &File, const QString &Book, qint64 MaxBytes, QString &Why)
{
    Why.clear();
    QByteArray name;
    const Descriptor folder(openFolderOf(File, name));
    if (folder.get() < 0 || name.isEmpty())
        return -1;
    struct stat st {};
    int error = 0;
    Descriptor fd(openChecked(folder.get(), name, O_RDONLY | O_NOCTTY, st, error, [&](int Path, const struct stat &St) {
        Why = problemOf(File, Path, St, Book, MaxBytes);
        return Why.isEmpty();
    }));
    if (fd.get() < 0) {
        if (error == ELOOP)
            Why = MsgLink.arg(File);
        else if (error != 0 && error != ENOENT && error != ENOTDIR)
            Why = unreadableReason(File, error);
        return -1;
    }
    return fd.release();
}

bool ReadBesideDescriptor(int Fd, const QString &File, qint64 MaxBytes, QByteArray &Bytes, QString &Why)
{
    Bytes.clear();
    Why.clear();
    // One byte more than taken tells a file that grew since it was looked at.
    QByteArray buffer(qsizetype(qMin<qint64>(MaxBytes + 1, 65536)), Qt::Uninitialized);
    qint64 at = 0;
    for (;;) {
        if (at == buffer.size()) {
            if (at > MaxBytes) {
                Bytes.clear();
                Why = MsgTooLarge.arg(File).arg(at).arg(MaxBytes);
                return false;
            }
            buffer.resize(qsizetype(qMin<qint64>(MaxBytes + 1, at * 2)));
        }
        const ssize_t got = ::pread(Fd, buffer.data() + at, size_t(buffer.size() - at), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            Why = unreadableReason(File, errno);
            return false;
        }
        if (got == 0)
            break;
        at += got;
    }
    if (at > MaxBytes) {
        Why = MsgTooLarge.arg(File).arg(at).arg(MaxBytes);
        return false;
    }
    buffer.truncate(qsizetype(at));
    Bytes = buffer;
    return true;
}

bool ReadBesideFile(const QString &File, const QString &Book, qint64 MaxBytes, QByteArray &Bytes, QString &Why)
{
    Bytes.clear();
    const Descriptor fd(OpenBesideFile(File, Book, MaxBytes, Why));
    return fd.get() >= 0 && ReadBesideDescriptor(fd.get(), File, MaxBytes, Bytes, Why);
}

bool FollowBookRights(const QString &File, const TBookRights &Rights)
{
    QByteArray name;
    const Descriptor folder(openFolderOf(File, name));
    if (folder.get() < 0 || name.isEmpty())
        return true;
    // Another file's second name would carry the book's rights to that file.
    struct stat st {};
    int error = 0;
    const Descriptor fd(openChecked(folder.get(), name, O_RDONLY | O_NOCTTY, st, error, [](int, const struct stat &St) {
        return S_ISREG(St.st_mode) && St.st_nlink == 1 && St.st_uid == ::geteuid();
    }));
    if (fd.get() < 0) {
        errno = error;
        return error == 0 || error == ENOENT || error == ELOOP; // nothing of this user's to give rights to
    }
    return Rights.GiveTo(fd.get());
}

} // namespace win
