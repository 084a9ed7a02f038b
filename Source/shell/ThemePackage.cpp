#include "ThemePackage.h"

#include "ColorUnit.h"

#include "Gbk.h"
#include "IniUnt.h"
#include "SettingUT.h"
#include "tvUtils.h"
#include "WholeFile.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cerrno>

#include <sys/stat.h>

namespace {

struct Entry
{
    QString archiveName; // as stored
    QString fileName;    // the flat name it lands under
};

// Why a package is refused, said under MsgThemeNotInstalled.
const QString WhyNotAPackage = QStringLiteral("文件不是主题包（zip压缩文件）或已损坏");
const QString WhyMissing = QStringLiteral("文件不存在");
const QString WhyTooManyEntries = QStringLiteral("主题包中的文件超过%1个");
const QString WhyOutside = QStringLiteral("主题包中的“%1”会写到主题文件夹以外");
const QString WhyNotAFile = QStringLiteral("主题包中的“%1”不是普通文件");
const QString WhyEncrypted = QStringLiteral("主题包中的“%1”已加密");
const QString WhyTooLarge = QStringLiteral("主题包中的“%1”超过%2 MB");
const QString WhyNotThemeFile = QStringLiteral("主题包中的“%1”不是主题的文件");
const QString WhyTwice = QStringLiteral("主题包中有两个“%1”");
const QString WhyNoIni = QStringLiteral("主题包中没有Theme.ini");
const QString WhyNoName = QStringLiteral("主题包的Theme.ini中没有主题名称（[ThemeInfo] ThemeName）");
const QString WhyBadName = QStringLiteral("主题名称“%1”不能用作文件夹名");
const QString WhyNothing = QStringLiteral("主题包中没有可以安装的文件");
const QString WhyNoTemporary = QStringLiteral("不能创建临时文件");

// The flat name of an archive entry; empty when the entry must refuse the package (Why says why).
// Directory entries give "/" (skipped).
QString checkedName(const QuaZipFileInfo64 &Info, QString &Why)
{
    QString name = Info.name;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.endsWith(QLatin1Char('/'))) {
        if (Info.uncompressedSize == 0)
            return QStringLiteral("/");
        Why = WhyNotAFile.arg(Info.name);
        return QString();
    }
    const QStringList parts = name.split(QLatin1Char('/'));
    const bool escapes = std::any_of(parts.cbegin(), parts.cend(), [](const QString &part) {
        return part.isEmpty() || part == QLatin1String("..") || part == QLatin1String(".");
    });
    if (escapes || name.startsWith(QLatin1Char('/')) || (name.size() > 1 && name.at(1) == QLatin1Char(':'))) {
        Why = WhyOutside.arg(Info.name);
        return QString();
    }
    // Unix file types (high half of the external attributes, made on Unix): regular files only. Many
    // zip writers store only the permission bits there: an entry without a type is a regular file.
    const quint32 type = (Info.externalAttr >> 16) & S_IFMT;
    if (type != 0 && type != S_IFREG) {
        Why = WhyNotAFile.arg(Info.name);
        return QString();
    }
    if (Info.isEncrypted()) {
        Why = WhyEncrypted.arg(Info.name);
        return QString();
    }
    if (Info.uncompressedSize > MaxThemeEntrySize) {
        Why = WhyTooLarge.arg(Info.name).arg(MaxThemeEntrySize / (1024 * 1024));
        return QString();
    }
    for (const QString &allowed : ThemeFileNames())
        if (parts.last().compare(allowed, Qt::CaseInsensitive) == 0)
            return allowed;
    Why = WhyNotThemeFile.arg(Info.name);
    return QString();
}

// The entries to extract, or false when the package is refused (Why says why).
bool listEntries(QuaZip &Zip, QList<Entry> &Entries, QString &Why)
{
    QHash<QString, bool> seen;
    int count = 0;
    for (bool more = Zip.goToFirstFile(); more; more = Zip.goToNextFile()) {
        if (++count > MaxThemeEntries) {
            Why = WhyTooManyEntries.arg(MaxThemeEntries);
            return false;
        }
        QuaZipFileInfo64 info;
        if (!Zip.getCurrentFileInfo(&info)) {
            Why = WhyNotAPackage;
            return false;
        }
        const QString flat = checkedName(info, Why);
        if (flat.isEmpty())
            return false;
        if (flat == QLatin1String("/"))
            continue;
        const QString key = flat.toLower();
        if (seen.contains(key)) {
            Why = WhyTwice.arg(flat); // two entries would land on one file
            return false;
        }
        seen.insert(key, true);
        Entries.append({info.name, flat});
    }
    if (Zip.getZipError() != UNZ_OK) {
        Why = WhyNotAPackage;
        return false;
    }
    return true;
}

QByteArray readEntry(QuaZip &Zip, const QString &ArchiveName, bool &Ok)
{
    Ok = false;
    if (!Zip.setCurrentFile(ArchiveName, QuaZip::csSensitive))
        return {};
    QuaZipFile file(&Zip);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.read(MaxThemeEntrySize + 1);
    file.close();
    Ok = file.getZipError() == UNZ_OK && data.size() <= MaxThemeEntrySize;
    return data;
}

} // namespace

const QString MsgThemeIniNotGbk = QStringLiteral("不能安装主题：主题包中的Theme.ini必须以GBK编码保存！");

bool ThemeIniAsGbk(QByteArray &Data)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    const bool marked = Data.startsWith(bom);
    const QByteArray body = marked ? Data.mid(bom.size()) : Data;
    const bool ascii = std::all_of(body.cbegin(), body.cend(), [](char c) { return uchar(c) < 0x80; });
    if (ascii) {
        Data = body;
        return true;
    }
    // Chinese in GBK is almost never well-formed UTF-8: a file that is must have been saved as UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (utf8.hasError())
        return !marked; // GBK as it should be; a marked file that is no UTF-8 is damaged
    const QByteArray gbkText = gbk::encode(text);
    if (gbk::decode(gbkText) != text)
        return false; // characters that GBK does not have
    Data = gbkText;
    return true;
}

const QStringList &ThemeFileNames()
{
    static const QStringList names = [] {
        QStringList list{QStringLiteral("Theme.ini"), QStringLiteral("Preview.bmp"), QStringLiteral("Splash.bmp"),
                         QStringLiteral("MenuBackground.bmp"), QStringLiteral("ChildFormToolBtnNormal.bmp"),
                         QStringLiteral("ChildFormToolBtnHot.bmp"), QStringLiteral("ChildFormToolBtnDown.bmp")};
        list << TFramePaths::Of(QString(), false).InLoadOrder() << TFramePaths::Of(QString(), true).InLoadOrder()
             << TViewBarTabPaths::Of(QString()).InLoadOrder();
        return list;
    }();
    return names;
}

bool IsSafeThemeName(const QString &Name)
{
    return IsValidFileName(Name) && !Name.startsWith(QLatin1Char('.'))
           && !Name.contains(QStringLiteral("..")) && !Name.contains(QLatin1Char('/'))
           && !Name.contains(QLatin1Char('\\'));
}

const QString MsgThemeNotInstalled = QStringLiteral("主题包没有安装：%1");

QString InstallThemePackage(const QString &FileName)
{
    if (!Settings)
        return QString();
    // Every refusal is said, with the package and the reason; a theme folder this installation made
    // goes again (nothing of a theme that is not there is left behind).
    QString folder;
    bool madeFolder = false;
    const auto dropMadeFolder = [&] {
        if (madeFolder)
            QDir(folder).removeRecursively();
    };
    const auto refused = [&](const QString &Reason) {
        dropMadeFolder();
        ShowMsgBox(WithReason(MsgThemeNotInstalled.arg(QDir::toNativeSeparators(FileName)), Reason));
        return QString();
    };
    // 1.
    if (!QFileInfo(FileName).isFile())
        return refused(WhyMissing);
    // 2. Every entry is checked before anything is written.
    QuaZip zip(FileName);
    if (!zip.open(QuaZip::mdUnzip))
        return refused(WhyNotAPackage);
    QList<Entry> entries;
    QString why;
    if (!listEntries(zip, entries, why))
        return refused(why);
    // 3. and 4. The package's "Theme.ini" is read from a temporary copy.
    const auto ini = std::find_if(entries.cbegin(), entries.cend(),
                                  [](const Entry &e) { return e.fileName == QLatin1String("Theme.ini"); });
    if (ini == entries.cend())
        return refused(WhyNoIni);
    QTemporaryDir temp;
    if (!temp.isValid())
        return refused(WhyNoTemporary);
    bool ok = false;
    QByteArray iniData = readEntry(zip, ini->archiveName, ok);
    if (!ok)
        return refused(WhyNotAPackage);
    if (!ThemeIniAsGbk(iniData)) {
        ShowMsgBox(MsgThemeIniNotGbk);
        return QString();
    }
    const QString tempIni = temp.filePath(QStringLiteral("Theme.ini"));
    {
        QFile f(tempIni);
        if (!f.open(QIODevice::WriteOnly) || f.write(iniData) != iniData.size())
            return refused(WhyNoTemporary);
    }
    const QString name = TLsIniFile::ReadIniString(tempIni, QStringLiteral("ThemeInfo"), QStringLiteral("ThemeName"), QString());
    if (name.isEmpty())
        return refused(WhyNoName);
    const QString root = QDir::cleanPath(QFileInfo(Settings->GetThemePath()).absoluteFilePath());
    folder = QDir::cleanPath(root + QLatin1Char('/') + name);
    if (!IsSafeThemeName(name) || !folder.startsWith(root + QLatin1Char('/')) || folder.mid(root.size() + 1).contains(QLatin1Char('/')))
        return refused(WhyBadName.arg(name));
    // 5. Every entry lands flat in the theme folder. What the disk refuses is said, with its reason.
    madeFolder = !QFileInfo(folder).exists();
    if (!QDir().mkpath(folder))
        return refused(RefusalReason(errno));
    int written = 0;
    int failed = 0; // errno of the first file that could not be written
    for (const Entry &e : std::as_const(entries)) {
        const QString target = folder + QLatin1Char('/') + e.fileName;
        const QFileInfo existing(target);
        // Read-only files (by their mode, whoever runs us) and anything not a plain file stay as they are.
        if (existing.isSymLink()
            || (existing.exists() && (!existing.isFile() || !(existing.permissions() & QFileDevice::WriteOwner))))
            continue;
        QByteArray data = readEntry(zip, e.archiveName, ok);
        if (!ok)
            continue;
        if (e.fileName == QLatin1String("Theme.ini"))
            data = iniData; // as every reader of the theme reads it: GBK
        TWholeFile out(target);
        if (out.open(QIODevice::WriteOnly) && out.write(data) == data.size() && out.commit())
            ++written;
        else if (failed == 0)
            failed = out.error() ? out.error() : EIO;
    }
    // 6. A file that could not be written (a full disk) fails the installation: each file is whole,
    // the old one or the new, but the theme is not the package's.
    if (failed != 0)
        return refused(FileErrorReason(failed));
    if (written == 0)
        return refused(WhyNothing);
    Settings->SetThemeName(name);
    return name;
}
