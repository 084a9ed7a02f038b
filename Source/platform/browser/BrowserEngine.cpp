#include "BrowserEngine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QOpenGLContext>
#include <QScreen>
#include <QtGlobal>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

// Qt's own setter of the context every context shares with (exported, declared in no public header).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace browserengine {

namespace {

const char *const FlagsVariable = "QTWEBENGINE_CHROMIUM_FLAGS";

bool &availableFlag()
{
    static bool available = true;
    return available;
}

std::optional<TEngineStart> &decided()
{
    static std::optional<TEngineStart> start;
    return start;
}

bool flagsSwitchSandboxOff()
{
    const QByteArray flags = qgetenv(FlagsVariable);
    if (flags.split(' ').contains(QByteArrayLiteral("--no-sandbox")))
        return true;
    const QByteArray disable = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    return !disable.isEmpty() && disable != "0";
}

bool helperFound()
{
    QString helper = qEnvironmentVariable("QTWEBENGINE_PROCESS_PATH");
    if (helper.isEmpty())
        helper = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
    const QFileInfo info(helper);
    return info.isFile() && info.isExecutable();
}

// Writes Text into the file at Path; only calls that may run in a child between fork and _exit.
bool writeFile(const char *path, const char *text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t size = ssize_t(std::strlen(text));
    const bool ok = ::write(fd, text, size_t(size)) == size;
    ::close(fd);
    return ok;
}

// The plain user's sandbox of the engine lives in user namespaces: a child tries to make one, map
// itself into it and make one more inside, as the engine's own check does.
bool userNamespacesUsable()
{
    char uidMap[64];
    char gidMap[64];
    std::snprintf(uidMap, sizeof uidMap, "%u %u 1\n", unsigned(::geteuid()), unsigned(::geteuid()));
    std::snprintf(gidMap, sizeof gidMap, "%u %u 1\n", unsigned(::getegid()), unsigned(::getegid()));
    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (::unshare(CLONE_NEWUSER) != 0)
            ::_exit(1);
        writeFile("/proc/self/setgroups", "deny");
        if (!writeFile("/proc/self/uid_map", uidMap) || !writeFile("/proc/self/gid_map", gidMap))
            ::_exit(1);
        ::_exit(::unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEngineStart Decide(const TEngineFacts &Facts)
{
    if (!Facts.HelperFound)
        return TEngineStart::Unavailable;
    if (Facts.Root || Facts.SandboxSwitchedOff)
        return TEngineStart::WithoutSandbox;
    return Facts.SandboxUsable ? TEngineStart::Sandboxed : TEngineStart::Unavailable;
}

TEngineStart Prepare()
{
    if (decided())
        return *decided();
    TEngineFacts facts;
    facts.Root = ::geteuid() == 0;
    facts.SandboxSwitchedOff = flagsSwitchSandboxOff();
    facts.HelperFound = helperFound();
    facts.SandboxUsable = facts.Root || facts.SandboxSwitchedOff || userNamespacesUsable();
    const TEngineStart start = Decide(facts);

    if (start == TEngineStart::WithoutSandbox && facts.Root && !facts.SandboxSwitchedOff) {
        QByteArray flags = qgetenv(FlagsVariable).trimmed();
        flags += flags.isEmpty() ? "--no-sandbox" : " --no-sandbox";
        qputenv(FlagsVariable, flags);
        std::fprintf(stderr, "Running as root: the web engine's sandbox is switched off for this process.\n");
    } else if (start == TEngineStart::Unavailable) {
        std::fprintf(stderr, "%s\n",
                     facts.HelperFound ? "The web engine's sandbox cannot work here (no user namespaces): web pages are off."
                                       : "The web engine's helper program is missing: web pages are off.");
    }
    availableFlag() = start != TEngineStart::Unavailable;
    decided() = start;
    return start;
}

QOpenGLContext *&deferredContext()
{
    static QOpenGLContext *context = nullptr;
    return context;
}

void DeferSharedContext()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (deferredContext() || QCoreApplication::instance() || QOpenGLContext::globalShareContext())
        return;
    // Held for the life of the process, as the one the application would make: the engine's pages
    // share it until the end.
    deferredContext() = new QOpenGLContext;
    qt_gl_set_global_share_context(deferredContext());
}

void MakeSharedContext()
{
    // The context the process shares, whoever deferred it: a plug-in's browser finds the program's.
    QOpenGLContext *context = QOpenGLContext::globalShareContext();
    static QOpenGLContext *tried = nullptr;
    if (!context || context == tried || context->isValid() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    tried = context;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->setScreen(QGuiApplication::primaryScreen());
    // Where no context can be made (no display with OpenGL) the engine draws without one, as it did
    // when the application failed to make it.
    context->create();
}

bool Available() { return availableFlag(); }

void SetAvailable(bool Value) { availableFlag() = Value; }

QString UnavailableText(const QString &Why)
{
    if (!Why.isEmpty())
        return QStringLiteral("网页功能不可用：网页浏览组件无法载入（%1），此处的网页内容无法显示。").arg(Why);
    return QStringLiteral("网页功能不可用：本机无法启动网页浏览组件，此处的网页内容无法显示。");
}

} // namespace browserengine
