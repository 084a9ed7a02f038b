/*
 * Finds the web library beside the running program, maps it through the descriptor that
 * OpenTrustedFile returned and resolves its two exports. EngineLibrary is the way in: its first
 * call runs load() and keeps the outcome, a maker of views or the reason for having none, in a
 * static that later calls only read. A failure is therefore final for the process and its reason
 * stays available.
 */
#include "WebEngineLibrary.h"

#include "TrustedPath.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

namespace browserengine {

namespace {

struct TLoaded
{
    TMakeWebEngineViewFn Make = nullptr;
    QString Why;
};

TLoaded load()
{
    TLoaded loaded;
    const QString file = EngineLibraryFile();
    QString why;
    const int fd = win::OpenTrustedFile(file, &why);
    if (fd < 0) {
        loaded.Why = why.isEmpty() ? QStringLiteral("%1 无法打开").arg(file) : why;
        return loaded;
    }
    // The descriptor stays open for the life of the process: the library is known by its /proc name,
    // which must never stand for another file.
    const QByteArray name = "/proc/self/fd/" + QByteArray::number(fd);
    void *handle = ::dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char *error = ::dlerror();
        std::fprintf(stderr, "The web library %s cannot be loaded: %s\n", qPrintable(file), error ? error : "");
        ::close(fd);
        loaded.Why = QStringLiteral("%1 无法载入").arg(file);
        return loaded;
    }
    // The version is asked before the maker is handed out: calls through IWebEngineView and
    // IWebEngineHost rely on both sides having the same virtual tables, so a library of another
    // version must never make a view.
    const auto version = reinterpret_cast<TWebEngineInterfaceFn>(::dlsym(handle, WebEngineInterfaceSymbol));
    const auto make = reinterpret_cast<TMakeWebEngineViewFn>(::dlsym(handle, MakeWebEngineViewSymbol));
    if (!version || !make || version() != WebEngineInterfaceVersion) {
        loaded.Why = QStringLiteral("%1 与本程序的版本不符").arg(file);
        return loaded;
    }
    loaded.Make = make;
    return loaded;
}

} // namespace

QString EngineLibraryName() { return QStringLiteral("libWebBrowserEx.so"); }

QString EngineLibraryFile()
{
    // The running program's own file, not a name it was started by.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    // An empty path means /proc/self/exe could not be resolved; Qt's own idea of the folder then
    // stands in.
    const QString folder = program.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(program).absolutePath();
    return folder + QLatin1Char('/') + EngineLibraryName();
}

TMakeWebEngineViewFn EngineLibrary(QString *Why)
{
    static const TLoaded loaded = [] {
        TLoaded first = load();
        if (!first.Make)
            std::fprintf(stderr, "Web pages are off: %s\n", qPrintable(first.Why));
        return first;
    }();
    if (Why)
        *Why = loaded.Why;
    return loaded.Make;
}

} // namespace browserengine
