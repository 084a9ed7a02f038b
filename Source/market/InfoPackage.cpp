#include "InfoPackage.h"

#include "UserFolders.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <sys/stat.h>

namespace market {

namespace {

// The entry's relative path ("a/b.htm", a folder ending in '/'); empty when the entry refuses the
// package.
QString checkedEntry(const QuaZipFileInfo64 &Info)
{
    const QString name = Info.name;
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/'))
        || name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return {};
    const bool folder = name.endsWith(QLatin1Char('/'));
    const QStringList parts = (folder ? name.chopped(1) : name).split(QLatin1Char('/'));
    for (const QString &part : parts)
        if (part.isEmpty() || part == QLatin1String("..") || part == QLatin1String("."))
            return {};
    const quint32 type = (Info.externalAttr >> 16) & S_IFMT;
    if (type != 0 && type != S_IFREG && !(folder && type == S_IFDIR))
        return {};
    if (Info.isEncrypted())
        return {};
    return name;
}

bool removeTree(const QString &Folder) { return QDir(Folder).removeRecursively(); }

// Unpacks every entry into Target; false at the first refused entry or failure.
bool unpack(const QString &ZipFile, const QString &Target)
{
    QuaZip zip(ZipFile);
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    const QString root = QDir::cleanPath(Target) + QLatin1Char('/');
    int entries = 0, files = 0;
    qint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (++entries > MaxPackageEntries)
            return false;
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return false;
        const QString name = checkedEntry(info);
        if (name.isEmpty())
            return false;
        const QString path = QDir::cleanPath(root + name);
        if (!(path + QLatin1Char('/')).startsWith(root) || path + QLatin1Char('/') == root)
            return false;
        if (name.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(path))
                return false;
            continue;
        }
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return false;
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly))
            return false;
        // Only a new file: a name that is there already (an entry twice, or anything else, a link
        // that leads nowhere included) is never opened.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
        char buffer[65536];
        for (;;) {
            const qint64 n = entry.read(buffer, sizeof buffer);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            total += n;
            if (total > MaxPackageBytes || out.write(buffer, n) != n)
                return false;
        }
        entry.close();
        if (entry.getZipError() != UNZ_OK || !out.flush())
            return false;
        out.close();
        ++files;
    }
    return zip.getZipError() == UNZ_OK && files > 0;
}

} // namespace

TPackageDescriptor ReadDescriptor(const QString &Text)
{
    TPackageDescriptor d;
    for (const QString &line : Text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key.compare(QLatin1String("InfoModiDate"), Qt::CaseInsensitive) == 0 && !value.isEmpty()) {
            d.ModiText = value;
            TDateTime date = 0;
            d.ModiDate = jetdate::parseDate(value, date) ? date : 0;
        } else if (key.compare(QLatin1String("InfoURL"), Qt::CaseInsensitive) == 0)
            d.InfoURL = value;
    }
    return d;
}

bool InstallInfoPackage(const QString &ZipFile, const QString &Folder)
{
    const QString target = QDir::cleanPath(Folder);
    const QFileInfo info(target);
    const QString parent = info.absolutePath();
    if (!win::MakeOwnFolder(parent) || (info.exists() && (!info.isDir() || info.isSymLink())))
        return false;
    QTemporaryDir fresh(parent + QLatin1Char('/') + info.fileName() + QStringLiteral(".new-XXXXXX"));
    if (!fresh.isValid() || !unpack(ZipFile, fresh.path()))
        return false;
    const QString old = parent + QLatin1Char('/') + info.fileName() + QStringLiteral(".old-")
                        + QUuid::createUuid().toString(QUuid::Id128);
    const bool hadOld = info.exists();
    if (hadOld && !QDir().rename(target, old))
        return false;
    if (!QDir().rename(fresh.path(), target)) {
        if (hadOld)
            QDir().rename(old, target);
        return false;
    }
    fresh.setAutoRemove(false);
    if (hadOld)
        removeTree(old);
    return true;
}

} // namespace market
