#pragma once
// A real file system that turns read-only under files open for writing, as a disk error makes the
// kernel do: a small ext4 image mounted on Folder (made when missing) with errors=remount-ro, whose
// turnReadOnly() raises a file-system error through the kernel's own trigger. Linux refuses every
// plain remount (and a bind mount's) to read-only while a file is open for writing, so this is the
// way to meet that state with a book open. Unmounted with the object. Where the environment allows
// no loop mount, mounted() is false and why() says so; the tests then skip with that message.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/mount.h>

namespace testenv {

class TurningReadOnlyDisk
{
public:
    TurningReadOnlyDisk(const QString &Folder, const QString &Image) : m_folder(QDir::cleanPath(Folder)), m_image(Image)
    {
        QDir().mkpath(m_folder);
        QFile image(m_image);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(8 << 20)) {
            m_why = QStringLiteral("no image file %1").arg(m_image);
            return;
        }
        image.close();
        QString out;
        if (!run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), m_image}, out)) {
            m_why = QStringLiteral("no ext4 file system can be made here (%1): the run is skipped").arg(out);
            return;
        }
        if (!run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop,errors=remount-ro"), m_image, m_folder}, out)) {
            m_why = QStringLiteral("no loop device can be mounted here (%1): the run is skipped").arg(out);
            return;
        }
        m_mounted = true;
        run(QStringLiteral("losetup"), {QStringLiteral("-j"), m_image, QStringLiteral("-O"), QStringLiteral("NAME"),
                                         QStringLiteral("-n")},
            out);
        m_device = QFileInfo(out.trimmed().section(QLatin1Char('\n'), 0, 0)).fileName();
    }
    ~TurningReadOnlyDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        QFile::remove(m_image);
    }
    TurningReadOnlyDisk(const TurningReadOnlyDisk &) = delete;
    TurningReadOnlyDisk &operator=(const TurningReadOnlyDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString folder() const { return m_folder; }

    // The file system meets an error: from now on it is read-only, files open for writing included.
    bool turnReadOnly()
    {
        QFile trigger(QStringLiteral("/sys/fs/ext4/%1/trigger_fs_error").arg(m_device));
        if (m_device.isEmpty() || !trigger.open(QIODevice::WriteOnly))
            return false;
        trigger.write("test: the disk turns read-only");
        trigger.close();
        QFile probe(m_folder + QStringLiteral("/probe"));
        return !probe.open(QIODevice::WriteOnly);
    }

private:
    static bool run(const QString &Program, const QStringList &Args, QString &Out)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(Program, Args);
        if (!p.waitForStarted(10000)) {
            Out = Program + QStringLiteral(" cannot be started");
            return false;
        }
        p.waitForFinished(60000);
        Out = QString::fromLocal8Bit(p.readAll()).trimmed();
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString m_folder;
    QString m_image;
    QString m_device;
    QString m_why;
    bool m_mounted = false;
};

} // namespace testenv
