#pragma once
// The set-up the window benchmarks share: an offscreen application, an installation of its own in
// fresh user folders, the generated book (BenchBook.h) as the book last used, and the settings of a
// second start, and no news requests. The benchmark executable defines LARKSPEND_PROGRAM_DIR and LARKSPEND_DATA_DIR.
#include "NewsFeed.h"
#include "SettingUT.h"
#include "ThemeUI.h"

#include "BenchBook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

struct BenchInstallation
{
    QTemporaryDir root;
    QString install;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<BenchBook> book;
    std::unique_ptr<TSettings> settings;

    BenchInstallation(char *ProgramName, int Transactions)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
            const QString folder = root.filePath(QString::fromLatin1(name));
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv(name, QFile::encodeName(folder));
        }
        static int argc = 1;
        static char *argv[] = {ProgramName, nullptr};
        argv[0] = ProgramName;
        app = std::make_unique<QApplication>(argc, argv);
        install = root.filePath(QStringLiteral("install"));
        QDir().mkpath(install + QStringLiteral("/Program"));
        QDir().mkpath(install + QStringLiteral("/Data"));
        copyWritable(QStringLiteral(LARKSPEND_PROGRAM_DIR "/ls.mdw"), install + QStringLiteral("/Program/ls.mdw"));
        copyWritable(QStringLiteral(LARKSPEND_DATA_DIR "/blank4"), install + QStringLiteral("/Data/blank4"));
        copyWritable(QStringLiteral(LARKSPEND_DATA_DIR "/lslink.mdb"), install + QStringLiteral("/Data/lslink.mdb"));
        book = std::make_unique<BenchBook>(QStringLiteral("Bench.ls4"));
        FillGeneratedBook(book->file, Transactions);
        settings = std::make_unique<TSettings>(false, install);
        settings->SetDefaultDB(book->file);
        settings->SetKeepOpenWindows(false);
        settings.reset();
        settings = std::make_unique<TSettings>(false, install); // the second start
        CreateThemeHolder();
        // The windows measured ask no news service.
        TNewsFeed::ServiceAddress().clear();
    }

    static void copyWritable(const QString &From, const QString &To)
    {
        QFile::copy(From, To);
        QFile::setPermissions(To, QFile::ReadOwner | QFile::WriteOwner);
    }
};
