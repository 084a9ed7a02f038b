/*
 * Keeps secrets in the desktop's keyring by running one qtkeychain job per call and waiting for it
 * in a local event loop. Reading, writing and deleting each build a job, hand it to runJob and
 * judge the JobResult that comes back, where a job that did not answer in time counts as failed.
 * InstallDesktopSecretStore probes the session bus first and only then sets the shared store.
 */
#include "KeychainSecretStore.h"

#include "ErrProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QFileInfo>
#include <QDBusReply>
#include <QStringList>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

struct JobResult
{
    // Tells a time-out from an answer. The error below starts as OtherError, so an unanswered job
    // cannot pass for NoError.
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    QString text;
};

// Starts Job (which deletes itself when it finishes) and waits for it at most TimeoutMs. A job that
// outlives the wait finishes on its own later; its result is then dropped.
JobResult runJob(QKeychain::Job *job, int timeoutMs)
{
    auto result = std::make_shared<JobResult>();
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never a plain-text file in place of the keyring
    QEventLoop loop;
    // The loop is the connection's context, so the handler is disconnected when this function
    // returns and a late finish cannot touch the destroyed loop.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&loop, result](QKeychain::Job *done) {
        result->finished = true;
        result->error = done->error();
        result->errorText = done->errorString();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
            result->text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job may finish inside start(). Its quit() then came before exec() and has no effect on it,
    // so entering the loop would wait out the whole time-out. User input is held back during the
    // wait and delivered later.
    if (!result->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return *result;
}

void logFailure(const char *what, const JobResult &r)
{
    // The key and the secret stay out of the log.
    TErrProcess::WriteLog(QStringLiteral("密码库%1失败：%2")
                              .arg(QLatin1String(what), r.finished ? r.errorText : QStringLiteral("timeout")));
}

} // namespace

TKeychainSecretStore::TKeychainSecretStore(const QString &Service, int TimeoutMs)
    : m_service(Service), m_timeoutMs(TimeoutMs)
{
}

bool TKeychainSecretStore::ReadSecret(const QString &Key, QString &Secret)
{
    Secret.clear();
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(Key);
    const JobResult r = runJob(job, m_timeoutMs);
    if (r.finished && r.error == QKeychain::NoError) {
        Secret = r.text;
        return true;
    }
    // A missing entry is an ordinary answer, so it returns false without a log line.
    if (!r.finished || r.error != QKeychain::EntryNotFound)
        logFailure("读取", r);
    return false;
}

bool TKeychainSecretStore::WriteSecret(const QString &Key, const QString &Secret)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(Key);
    job->setTextData(Secret);
    const JobResult r = runJob(job, m_timeoutMs);
    if (r.finished && r.error == QKeychain::NoError)
        return true;
    logFailure("写入", r);
    return false;
}

bool TKeychainSecretStore::DeleteSecret(const QString &Key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(Key);
    const JobResult r = runJob(job, m_timeoutMs);
    // An entry that is already gone is what the caller wanted, so it counts as deleted.
    if (r.finished && (r.error == QKeychain::NoError || r.error == QKeychain::EntryNotFound))
        return true;
    logFailure("删除", r);
    return false;
}

bool TKeychainSecretStore::DesktopStoreReachable()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus")))
            return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface *iface = bus.interface();
    if (!iface)
        return false;
    static const QStringList services = {QStringLiteral("org.freedesktop.secrets"),
                                         QStringLiteral("org.kde.kwalletd5"), QStringLiteral("org.kde.kwalletd6")};
    const QDBusReply<QStringList> activatable = iface->activatableServiceNames();
    for (const QString &name : services) {
        if (iface->isServiceRegistered(name).value())
            return true;
        // A service that is not running yet is enough when the bus can start it on demand. The
        // list is looked at only if the bus answered the query.
        if (activatable.isValid() && activatable.value().contains(name))
            return true;
    }
    return false;
}

bool InstallDesktopSecretStore()
{
    // Static, because SetSecretStore receives a bare pointer that must outlive this call. Repeated
    // calls install the same object.
    static std::unique_ptr<TKeychainSecretStore> store;
    // When the probe fails, a store installed earlier is left in place.
    if (!TKeychainSecretStore::DesktopStoreReachable())
        return false;
    if (!store)
        store = std::make_unique<TKeychainSecretStore>();
    SetSecretStore(store.get());
    return true;
}
