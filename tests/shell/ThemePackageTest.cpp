// Theme packages: a package made in the test lands flat in its theme folder and becomes the stored
// theme; a package with a name or an entry that could write elsewhere, a link, an over-size entry or
// a file a theme does not have is refused whole before anything is written.
#include "ThemeFixture.h"

#include "SettingsDialogs.h"
#include "Startup.h"
#include "ThemePackage.h"

#include "Gbk.h"
#include "WriteFailures.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QBuffer>
#include <QDirIterator>
#include <QFile>

#include <functional>

#include <sys/stat.h>

namespace theme_package_test {

namespace {

using shelltest::ThemeFixture;

struct ZipEntry
{
    QString name;
    QByteArray data;
    quint32 unixMode = 0; // 0: a regular file
};

class ThemePackageTest : public ThemeFixture
{
protected:
    QByteArray iniFor(const QString &ThemeName)
    {
        const QString file = scratch.file(QStringLiteral("ini-%1").arg(++m_n));
        TLsIniFile ini;
        ini.FileName = file;
        ini.WriteString(QStringLiteral("ThemeInfo"), QStringLiteral("ThemeName"), ThemeName);
        ini.WriteString(QStringLiteral("Dialog"), QStringLiteral("BGColor"), QStringLiteral("#102030"));
        return testenv::readAll(file);
    }
    QByteArray bmp()
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return data;
    }
    QString zip(const QList<ZipEntry> &Entries)
    {
        const QString file = scratch.file(QStringLiteral("p%1.lf4").arg(++m_n));
        QuaZip z(file);
        EXPECT_TRUE(z.open(QuaZip::mdCreate));
        for (const ZipEntry &e : Entries) {
            QuaZipNewInfo info(e.name);
            if (e.unixMode)
                info.externalAttr = e.unixMode << 16;
            QuaZipFile f(&z);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly, info));
            f.write(e.data);
            f.close();
        }
        z.close();
        return file;
    }
    // Every file below the test's folder, outside the scratch folder.
    QStringList filesOutsideThemes() const
    {
        QStringList files;
        QDirIterator it(folder.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (!f.startsWith(themeRoot))
                files << f;
        }
        files.sort();
        return files;
    }
    QStringList themeFolders() const { return QDir(themeRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }
    // The box of a package that was not installed, and why.
    static std::string refusal(const QString &Package, const QString &Why)
    {
        return (MsgThemeNotInstalled.arg(QDir::toNativeSeparators(Package)) + QLatin1Char('\n') + Why).toStdString();
    }
    // The boxes shown since the last look, one a line.
    std::string shown()
    {
        QStringList texts;
        for (const booktest::ShownBox &b : boxes)
            texts << b.text;
        boxes.clear();
        return texts.join(QLatin1Char('\n')).toStdString();
    }

    int m_n = 0;
};

TEST_F(ThemePackageTest, FilesInASubfolderLandFlatAndTheNameIsStored)
{
    const QString package = zip({{QStringLiteral("春天/"), {}},
                                 {QStringLiteral("春天/Theme.ini"), iniFor(QStringLiteral("春天"))},
                                 {QStringLiteral("春天/DlgBorderLeft.bmp"), bmp()},
                                 {QStringLiteral("春天/pics/Preview.bmp"), bmp()}});
    EXPECT_EQ(InstallThemePackage(package), QStringLiteral("春天"));
    const QString folder = themeRoot + QStringLiteral("春天/");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("DlgBorderLeft.bmp"), QStringLiteral("Preview.bmp"), QStringLiteral("Theme.ini")}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(settings->ThemeName(), QStringLiteral("春天"));
    EXPECT_EQ(readBack()->ThemeName(), QStringLiteral("春天"));
    EXPECT_EQ(testenv::readAll(folder + QStringLiteral("Theme.ini")), iniFor(QStringLiteral("春天")));
    TThemeInfo info;
    TColorScheme::GetThemeInfo(QStringLiteral("春天"), info);
    EXPECT_EQ(info.ThemeName, QStringLiteral("春天"));
}

TEST_F(ThemePackageTest, ReadOnlyFilesAreNotReplaced)
{
    const QString folder = themeRoot + QStringLiteral("春天/");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile kept(folder + QStringLiteral("Preview.bmp"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("mine");
    kept.close();
    ASSERT_TRUE(QFile::setPermissions(kept.fileName(), QFile::ReadOwner));
    const QString package = zip({{QStringLiteral("Theme.ini"), iniFor(QStringLiteral("春天"))},
                                 {QStringLiteral("Preview.bmp"), bmp()}});
    EXPECT_EQ(InstallThemePackage(package), QStringLiteral("春天"));
    EXPECT_EQ(testenv::readAll(kept.fileName()), QByteArray("mine"));
}

class ThemePackageDiskTest : public ThemePackageTest, public ::testing::WithParamInterface<int>
{
protected:
    QByteArray bmpOf(Qt::GlobalColor Color)
    {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Color);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return data;
    }
};

// Every failed write of an installation over an installed theme: the installation says it failed,
// and each file of the theme is whole, the old one or the new.
TEST_P(ThemePackageDiskTest, EveryFailedWriteFailsTheInstallationAndCutsNoFile)
{
    const QStringList names{QStringLiteral("DlgBorderLeft.bmp"), QStringLiteral("Preview.bmp")};
    const auto package = [&](Qt::GlobalColor Color) {
        QList<ZipEntry> entries{{QStringLiteral("Theme.ini"), iniFor(QStringLiteral("春天"))}};
        for (const QString &name : names)
            entries.append({name, bmpOf(Color)});
        return zip(entries);
    };
    ASSERT_EQ(InstallThemePackage(package(Qt::green)), QStringLiteral("春天"));
    const QString newer = package(Qt::red);
    const QString folder = themeRoot + QStringLiteral("春天/");
    const int failed = testenv::FailEveryCall(GetParam(), [&] { return !InstallThemePackage(newer).isEmpty(); }, [&](int At) {
        // The user hears that the package was not installed, and why.
        ASSERT_FALSE(boxes.empty()) << "call " << At;
        EXPECT_EQ(boxes.back().text, MsgThemeNotInstalled.arg(QDir::toNativeSeparators(newer)) + QLatin1Char('\n') + FileErrorReason(GetParam()))
            << "call " << At;
        boxes.clear();
        for (const QString &name : names) {
            const QByteArray now = testenv::readAll(folder + name);
            EXPECT_TRUE(now == bmpOf(Qt::green) || now == bmpOf(Qt::red)) << name.toStdString() << " call " << At;
        }
        EXPECT_EQ(testenv::FolderEntries(folder), (QStringList{names[0], names[1], QStringLiteral("Theme.ini")})) << At;
    });
    EXPECT_GE(failed, 6);
    for (const QString &name : names)
        EXPECT_EQ(testenv::readAll(folder + name), bmpOf(Qt::red));
}

// Every failed write of a new theme's installation: the user hears why, and no theme folder is
// left behind (no half theme, nor an empty one, in the theme list).
TEST_P(ThemePackageDiskTest, AFailedNewThemeLeavesNoFolder)
{
    const QString package = zip({{QStringLiteral("Theme.ini"), iniFor(QStringLiteral("春天"))},
                                 {QStringLiteral("Preview.bmp"), bmpOf(Qt::red)}});
    const QStringList before = testenv::FolderEntries(themeRoot);
    const int failed = testenv::FailEveryCall(GetParam(), [&] { return !InstallThemePackage(package).isEmpty(); }, [&](int At) {
        ASSERT_FALSE(boxes.empty()) << "call " << At;
        EXPECT_EQ(boxes.back().text, MsgThemeNotInstalled.arg(QDir::toNativeSeparators(package)) + QLatin1Char('\n') + FileErrorReason(GetParam()))
            << "call " << At;
        boxes.clear();
        EXPECT_EQ(testenv::FolderEntries(themeRoot), before) << "call " << At;
    }, QDir(themeRoot).absolutePath() + QLatin1Char('/'));
    EXPECT_GE(failed, 2);
    EXPECT_EQ(testenv::readAll(themeRoot + QStringLiteral("春天/Preview.bmp")), bmpOf(Qt::red));
}

INSTANTIATE_TEST_SUITE_P(Errors, ThemePackageDiskTest, ::testing::Values(ENOSPC, EROFS, EIO));

class ThemePackageNameTest : public ThemePackageTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(ThemePackageNameTest, UnsafeThemeNameIsRefused)
{
    const QString before = settings->ThemeName();
    const QStringList files = filesOutsideThemes();
    const QString package = zip({{QStringLiteral("Theme.ini"), iniFor(QString::fromUtf8(GetParam()))},
                                 {QStringLiteral("DlgBorderLeft.bmp"), bmp()}});
    boxes.clear();
    EXPECT_TRUE(InstallThemePackage(package).isEmpty());
    EXPECT_EQ(shown(), refusal(package, QStringLiteral("主题名称“%1”不能用作文件夹名").arg(QString::fromUtf8(GetParam()))));
    EXPECT_EQ(settings->ThemeName(), before);
    EXPECT_EQ(themeFolders(), QStringList());
    EXPECT_EQ(filesOutsideThemes(), files);
}

INSTANTIATE_TEST_SUITE_P(Names, ThemePackageNameTest, ::testing::Values("..\\x", "/abs", "a/b", ".x", "..", "x/../../y"));

struct EntryCase
{
    const char *label;
    ZipEntry entry;
    const char *why; // the reason the box gives
};

void PrintTo(const EntryCase &c, std::ostream *os) { *os << c.label; }

class ThemePackageEntryTest : public ThemePackageTest, public ::testing::WithParamInterface<EntryCase>
{
};

TEST_P(ThemePackageEntryTest, BadEntryRefusesThePackageBeforeAnythingIsWritten)
{
    const QString before = settings->ThemeName();
    const QStringList files = filesOutsideThemes();
    const QString package = zip({{QStringLiteral("Theme.ini"), iniFor(QStringLiteral("春天"))},
                                 {QStringLiteral("DlgBorderLeft.bmp"), bmp()},
                                 GetParam().entry});
    boxes.clear();
    EXPECT_TRUE(InstallThemePackage(package).isEmpty());
    EXPECT_EQ(shown(), refusal(package, QString::fromUtf8(GetParam().why)));
    EXPECT_EQ(settings->ThemeName(), before);
    EXPECT_EQ(themeFolders(), QStringList());
    EXPECT_EQ(filesOutsideThemes(), files);
    EXPECT_FALSE(QFileInfo::exists(install + QStringLiteral("/p.bmp")));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ThemePackageEntryTest,
    ::testing::Values(EntryCase{"parent", {QStringLiteral("../p.bmp"), QByteArray("x")}, "主题包中的“../p.bmp”会写到主题文件夹以外"},
                      EntryCase{"deeper_parent", {QStringLiteral("a/../../p.bmp"), QByteArray("x")},
                                "主题包中的“a/../../p.bmp”会写到主题文件夹以外"},
                      EntryCase{"absolute", {QStringLiteral("/tmp/p.bmp"), QByteArray("x")}, "主题包中的“/tmp/p.bmp”会写到主题文件夹以外"},
                      EntryCase{"backslash_parent", {QStringLiteral("..\\p.bmp"), QByteArray("x")},
                                "主题包中的“..\\p.bmp”会写到主题文件夹以外"},
                      EntryCase{"link", {QStringLiteral("Splash.bmp"), QByteArray("/etc/passwd"), quint32(S_IFLNK | 0777)},
                                "主题包中的“Splash.bmp”不是普通文件"},
                      EntryCase{"fifo", {QStringLiteral("Splash.bmp"), QByteArray(), quint32(S_IFIFO | 0644)}, "主题包中的“Splash.bmp”不是普通文件"},
                      EntryCase{"device", {QStringLiteral("Splash.bmp"), QByteArray(), quint32(S_IFCHR | 0644)}, "主题包中的“Splash.bmp”不是普通文件"},
                      EntryCase{"socket", {QStringLiteral("Splash.bmp"), QByteArray(), quint32(S_IFSOCK | 0644)}, "主题包中的“Splash.bmp”不是普通文件"},
                      EntryCase{"oversize", {QStringLiteral("Splash.bmp"), QByteArray(int(MaxThemeEntrySize + 1), 'a')},
                                "主题包中的“Splash.bmp”超过8 MB"},
                      EntryCase{"not_a_theme_file", {QStringLiteral("run.sh"), QByteArray("#!/bin/sh")}, "主题包中的“run.sh”不是主题的文件"},
                      EntryCase{"other_bitmap", {QStringLiteral("Other.bmp"), QByteArray("x")}, "主题包中的“Other.bmp”不是主题的文件"},
                      EntryCase{"twice", {QStringLiteral("b/dlgborderleft.BMP"), QByteArray("x")}, "主题包中有两个“DlgBorderLeft.bmp”"}),
    [](const ::testing::TestParamInfo<EntryCase> &Info) { return std::string(Info.param.label); });

// Many zip writers store only permission bits, or nothing, in an entry's attributes: such entries are
// regular files, as are those marked so.
TEST_F(ThemePackageTest, EntriesWithoutAFileTypeAreRegularFiles)
{
    for (const quint32 mode : {quint32(0644), quint32(0600), quint32(0), quint32(S_IFREG | 0644)}) {
        SCOPED_TRACE(mode);
        QDir(themeRoot + QStringLiteral("夏天")).removeRecursively();
        const QString package = zip({{QStringLiteral("Theme.ini"), iniFor(QStringLiteral("夏天")), mode},
                                     {QStringLiteral("DlgBorderLeft.bmp"), bmp(), mode}});
        EXPECT_EQ(InstallThemePackage(package), QStringLiteral("夏天"));
        EXPECT_EQ(testenv::readAll(themeRoot + QStringLiteral("夏天/DlgBorderLeft.bmp")), bmp());
    }
}

// A "Theme.ini" saved as UTF-8 (as today's editors do), with and without its byte-order mark,
// installs under the name it holds, and the installed file reads as every GBK file of a theme.
TEST_F(ThemePackageTest, AUtf8ThemeIniInstallsUnderItsRealName)
{
    const QByteArray gbkIni = iniFor(QStringLiteral("秋天"));
    const QByteArray utf8Ini = gbk::decode(gbkIni).toUtf8();
    ASSERT_NE(utf8Ini, gbkIni);
    for (const QByteArray &ini : {utf8Ini, QByteArray("\xEF\xBB\xBF") + utf8Ini}) {
        SCOPED_TRACE(ini.startsWith('\xEF') ? "with mark" : "without mark");
        QDir(themeRoot + QStringLiteral("秋天")).removeRecursively();
        const QString package = zip({{QStringLiteral("Theme.ini"), ini}, {QStringLiteral("DlgBorderLeft.bmp"), bmp()}});
        EXPECT_EQ(InstallThemePackage(package), QStringLiteral("秋天"));
        EXPECT_EQ(themeFolders(), QStringList{QStringLiteral("秋天")});
        EXPECT_EQ(settings->ThemeName(), QStringLiteral("秋天"));
        EXPECT_EQ(testenv::readAll(themeRoot + QStringLiteral("秋天/Theme.ini")), gbkIni);
        TThemeInfo info;
        TColorScheme::GetThemeInfo(QStringLiteral("秋天"), info);
        EXPECT_EQ(info.ThemeName, QStringLiteral("秋天"));
    }
    EXPECT_TRUE(boxes.empty());
}

// A name with a character that GBK lacks cannot be kept: the package is refused with the reason.
TEST_F(ThemePackageTest, AUtf8ThemeIniBeyondGbkIsRefusedSayingItMustBeGbk)
{
    const QString before = settings->ThemeName();
    const QByteArray ini = QStringLiteral("[ThemeInfo]\r\nThemeName=秋天\U0001F342\r\n").toUtf8();
    const QString package = zip({{QStringLiteral("Theme.ini"), ini}, {QStringLiteral("DlgBorderLeft.bmp"), bmp()}});
    EXPECT_TRUE(InstallThemePackage(package).isEmpty());
    EXPECT_EQ(themeFolders(), QStringList());
    EXPECT_EQ(settings->ThemeName(), before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("不能安装主题：主题包中的Theme.ini必须以GBK编码保存！"));
}

// A package given on the command line goes through the start's own installer: one that installs
// nothing is refused in a box that names it and says why, and nothing is installed or stored.
class ThemePackageCommandLineTest;

struct CommandLineCase
{
    const char *label;
    std::function<QString(ThemePackageCommandLineTest &)> make; // the package
    const char *why;
};

void PrintTo(const CommandLineCase &c, std::ostream *os) { *os << c.label; }

class ThemePackageCommandLineTest : public ThemePackageTest, public ::testing::WithParamInterface<CommandLineCase>
{
public:
    using ThemePackageTest::bmp;
    using ThemePackageTest::iniFor;
    using ThemePackageTest::zip;
};

TEST_P(ThemePackageCommandLineTest, AnInvalidPackageIsRefusedSayingWhy)
{
    const QString package = GetParam().make(*this);
    const QString before = readBack()->ThemeName();
    TStartOptions options;
    options.Args = {package};
    options.Locale = QLocale(QLocale::Chinese, QLocale::China);
    options.DefaultInstallDir = install;
    InstallStartThemeHooks(options.Hooks);
    options.Hooks.CreateThemeAndSplash = [] {}; // the test's own scheme and holder
    boxes.clear();
    {
        const TStartState state = RunStartup(options);
        EXPECT_EQ(state.Result, TStartResult::Run);
        EXPECT_EQ(state.InstalledTheme, QString());
    }
    Settings = settings.get();
    EXPECT_EQ(shown(), refusal(package, QString::fromUtf8(GetParam().why)));
    EXPECT_EQ(readBack()->ThemeName(), before);
    EXPECT_EQ(themeFolders(), QStringList());
}

const CommandLineCase CommandLineCases[] = {
    {"NotAnArchive",
     [](ThemePackageCommandLineTest &t) {
         const QString file = t.scratch.file(QStringLiteral("plain.lf4"));
         testenv::writeAll(file, "this is not an archive");
         return file;
     },
     "文件不是主题包（zip压缩文件）或已损坏"},
    {"Missing", [](ThemePackageCommandLineTest &t) { return t.scratch.file(QStringLiteral("missing.lf4")); }, "文件不存在"},
    {"NoThemeIni", [](ThemePackageCommandLineTest &t) { return t.zip({{QStringLiteral("DlgBorderLeft.bmp"), t.bmp()}}); },
     "主题包中没有Theme.ini"},
    {"NoThemeName",
     [](ThemePackageCommandLineTest &t) {
         return t.zip({{QStringLiteral("Theme.ini"), t.iniFor(QString())}, {QStringLiteral("DlgBorderLeft.bmp"), t.bmp()}});
     },
     "主题包的Theme.ini中没有主题名称（[ThemeInfo] ThemeName）"},
    {"NameOutsideTheThemes",
     [](ThemePackageCommandLineTest &t) {
         return t.zip({{QStringLiteral("Theme.ini"), t.iniFor(QStringLiteral("../春天"))}, {QStringLiteral("DlgBorderLeft.bmp"), t.bmp()}});
     },
     "主题名称“../春天”不能用作文件夹名"},
    {"ALink",
     [](ThemePackageCommandLineTest &t) {
         return t.zip({{QStringLiteral("Theme.ini"), t.iniFor(QStringLiteral("春天"))},
                       {QStringLiteral("Splash.bmp"), QByteArray("/etc/passwd"), quint32(S_IFLNK | 0777)}});
     },
     "主题包中的“Splash.bmp”不是普通文件"},
};

INSTANTIATE_TEST_SUITE_P(Packages, ThemePackageCommandLineTest, ::testing::ValuesIn(CommandLineCases),
                         [](const ::testing::TestParamInfo<CommandLineCase> &Info) { return std::string(Info.param.label); });

} // namespace
} // namespace theme_package_test
