#pragma once
// A real small file system for the tests of a full disk: a tmpfs of Bytes (and, when given, of Inodes
// files at most) mounted on Folder (made when missing), unmounted with the object. Where the
// environment allows no mount, mounted() is false and why() says so; the tests then skip with that
// message.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testenv {

class SmallDisk
{
public:
    SmallDisk(const QString &Folder, qint64 Bytes, qint64 Inodes = 0) : m_folder(Folder)
    {
        QDir().mkpath(Folder);
        QByteArray options = "size=" + QByteArray::number(Bytes) + ",mode=0700";
        if (Inodes > 0)
            options += ",nr_inodes=" + QByteArray::number(Inodes);
        if (::mount("tmpfs", QFile::encodeName(Folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
            m_mounted = true;
        else
            m_why = QStringLiteral("no tmpfs can be mounted here (%1): the run on a real full disk is skipped")
                        .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~SmallDisk()
    {
        if (m_filler >= 0)
            ::close(m_filler);
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }

    // Fills the file system until Free bytes are left (whole pages).
    bool fillLeaving(qint64 Free)
    {
        if (m_filler < 0)
            m_filler = ::open(QFile::encodeName(m_folder + QStringLiteral("/filler")).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (m_filler < 0)
            return false;
        const QByteArray block(4096, 'f');
        while (::write(m_filler, block.constData(), size_t(block.size())) > 0) {
        }
        if (errno != ENOSPC)
            return false;
        struct stat info {};
        ::fstat(m_filler, &info);
        return Free <= 0 || ::ftruncate(m_filler, qMax<qint64>(0, info.st_size - Free)) == 0;
    }
    // Makes empty files until the file system takes no new file (its inodes are used up), while
    // its space stays free.
    bool fillFiles()
    {
        for (int n = 0;; ++n) {
            const int fd = ::open(QFile::encodeName(m_folder + QStringLiteral("/filler-%1").arg(n)).constData(),
                                  O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
            if (fd < 0)
                return errno == ENOSPC;
            ::close(fd);
        }
    }
    // Gives the space of the filler back.
    void empty()
    {
        if (m_filler >= 0)
            (void)!::ftruncate(m_filler, 0);
    }

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_why;
    int m_filler = -1;
};

} // namespace testenv
