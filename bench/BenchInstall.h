#pragma once
// The set-up the window benchmarks share: an offscreen application, an installation of its own in
// fresh user folders, a book as the book last used (the generated book of BenchBook.h, or a copy of
// a book generated before), the settings of a second start, and no news requests. The benchmark
// executable defines LARKSPEND_PROGRAM_DIR and LARKSPEND_DATA_DIR.
#include "NewsFeed.h"
#include "SettingUT.h"
#include "ThemeUI.h"

#include "BenchBook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <stdexcept>

struct BenchInstallation
{
    QTemporaryDir root;
    QString install;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<BenchBook> book;
    std::unique_ptr<TSettings> settings;

    // The generated book of Transactions transactions, made from the template.
    BenchInstallation(char *ProgramName, int Transactions)
    {
        prepare(ProgramName);
        book = std::make_unique<BenchBook>(QStringLiteral("Bench.ls4"));
        FillGeneratedBook(book->file, Transactions);
        start();
    }

    // A copy of Generated; FillShared, when given, writes into the installation's public database
    // before the start (the book's first open copies it into the user's data folder and attaches it).
    BenchInstallation(char *ProgramName, const QString &Generated, const std::function<void(const QString &)> &FillShared)
    {
        prepare(ProgramName);
        if (FillShared)
            FillShared(install + QStringLiteral("/Data/lslink.mdb"));
        book = std::make_unique<BenchBook>(QStringLiteral("Bench.ls4"), BenchBook::MadeByCaller);
        copyWritable(Generated, book->file);
        start();
    }

    static void copyWritable(const QString &From, const QString &To)
    {
        if (!QFile::copy(From, To) || !QFile::setPermissions(To, QFile::ReadOwner | QFile::WriteOwner))
            throw std::runtime_error("cannot copy " + From.toStdString());
    }

private:
    void prepare(char *ProgramName)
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
    }

    void start()
    {
        settings = std::make_unique<TSettings>(false, install);
        settings->SetDefaultDB(book->file);
        settings->SetKeepOpenWindows(false);
        settings.reset();
        settings = std::make_unique<TSettings>(false, install); // the second start
        CreateThemeHolder();
        // The windows measured ask no news service.
        TNewsFeed::ServiceAddress().clear();
    }
};
