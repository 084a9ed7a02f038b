/*
 * Redirects three XDG variables for as long as an object lives and then puts the old values back.
 * The environment belongs to the whole process and is inherited by processes started meanwhile, so
 * a test and its peer process find each other in the same folders. Create the object before
 * anything that looks up one of these folders.
 */
#pragma once
// Points the runtime, cache and configuration folders of the Windows stand-ins at fresh folders for one
// test, so that tests running side by side never meet in the same lock, socket or registry.
#include "TestEnv.h"

#include <QByteArray>
#include <QFile>
#include <QString>

class ScopedUserFolders
{
public:
    ScopedUserFolders()
        : m_oldRuntime(qgetenv("XDG_RUNTIME_DIR")), m_hadRuntime(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")),
          m_oldConfig(qgetenv("XDG_CONFIG_HOME")), m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")),
          m_oldCache(qgetenv("XDG_CACHE_HOME")), m_hadCache(qEnvironmentVariableIsSet("XDG_CACHE_HOME"))
    {
        // The folders are made before the variables point at them, so nobody is sent to a missing
        // folder.
        QDir(m_tmp.path()).mkpath(QStringLiteral("runtime"));
        QDir(m_tmp.path()).mkpath(QStringLiteral("config"));
        QDir(m_tmp.path()).mkpath(QStringLiteral("cache"));
        // The XDG specification asks for mode 0700 here, while mkpath leaves the mode to the
        // umask.
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config()));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache()));
    }
    ~ScopedUserFolders()
    {
        restore("XDG_RUNTIME_DIR", m_oldRuntime, m_hadRuntime);
        restore("XDG_CONFIG_HOME", m_oldConfig, m_hadConfig);
        restore("XDG_CACHE_HOME", m_oldCache, m_hadCache);
    }
    // A copy would restore the variables while the original is still in use.
    ScopedUserFolders(const ScopedUserFolders &) = delete;
    ScopedUserFolders &operator=(const ScopedUserFolders &) = delete;

    QString runtime() const { return m_tmp.file(QStringLiteral("runtime")); }
    QString config() const { return m_tmp.file(QStringLiteral("config")); }
    QString cache() const { return m_tmp.file(QStringLiteral("cache")); }
    QString file(const QString &name) const { return m_tmp.file(name); }

private:
    // A variable that was unset is removed again, not left behind as an empty one.
    static void restore(const char *name, const QByteArray &value, bool wasSet)
    {
        if (wasSet)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    testenv::TempFolder m_tmp;
    QByteArray m_oldRuntime;
    bool m_hadRuntime;
    QByteArray m_oldConfig;
    bool m_hadConfig;
    QByteArray m_oldCache;
    bool m_hadCache;
};
