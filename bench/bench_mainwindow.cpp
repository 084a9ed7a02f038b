// The start of the main window on the generated book (BenchBook.h): from the start timer to the
// window showing its home page, offscreen, on an installation of its own in fresh user folders. The
// book is the one last used, so the timer opens it (checks, balance cache, prices) and the controller
// shows the home page.
//
// LARKSPEND_BENCH_TRANSACTIONS sets the size of the book (default 100000 transactions).
#include "ChildFormUnt.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "ThemeUI.h"

#include "SettingUT.h"

#include "BenchBook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

int Transactions() { return benchSize("LARKSPEND_BENCH_TRANSACTIONS", 100000); }

void copyWritable(const QString &From, const QString &To)
{
    QFile::copy(From, To);
    QFile::setPermissions(To, QFile::ReadOwner | QFile::WriteOwner);
}

// The application, an installation with the generated book as the book last used, and settings of
// a second start.
struct Setup
{
    QTemporaryDir root;
    QString install;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<BenchBook> book;
    std::unique_ptr<TSettings> settings;

    Setup()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = root.filePath(QString::fromLatin1(name));
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv(name, QFile::encodeName(folder));
        }
        static int argc = 1;
        static char name[] = "bench_mainwindow";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        install = root.filePath(QStringLiteral("install"));
        QDir().mkpath(install + QStringLiteral("/Program"));
        QDir().mkpath(install + QStringLiteral("/Data"));
        copyWritable(QStringLiteral(LARKSPEND_PROGRAM_DIR "/ls.mdw"), install + QStringLiteral("/Program/ls.mdw"));
        copyWritable(QStringLiteral(LARKSPEND_DATA_DIR "/blank4"), install + QStringLiteral("/Data/blank4"));
        copyWritable(QStringLiteral(LARKSPEND_DATA_DIR "/lslink.mdb"), install + QStringLiteral("/Data/lslink.mdb"));
        book = std::make_unique<BenchBook>(QStringLiteral("Bench.ls4"));
        FillGeneratedBook(book->file, Transactions());
        settings = std::make_unique<TSettings>(false, install);
        settings->SetDefaultDB(book->file);
        settings->SetKeepOpenWindows(false);
        settings.reset();
        settings = std::make_unique<TSettings>(false, install); // the second start
        CreateThemeHolder();
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

void BM_MainWindowStartToHomePage(benchmark::State &state)
{
    setup();
    for (auto _ : state) {
        auto form = std::make_unique<TMainForm>();
        form->show();
        QApplication::processEvents();
        const auto from = std::chrono::steady_clock::now();
        form->StartTimerFired();
        QApplication::processEvents();
        const auto to = std::chrono::steady_clock::now();
        TChildForm *page = form->Ctrl()->CurrentPage;
        if (!page || !page->isVisible() || page->GetTitle() != QStringLiteral("财务首页")) {
            state.SkipWithError("the home page did not show");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(to - from).count());
        form.reset();
        QApplication::processEvents();
    }
    state.counters["transactions"] = Transactions();
}
BENCHMARK(BM_MainWindowStartToHomePage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
