#pragma once
// The desktop's secret store (the Secret Service over the session bus, through qtkeychain) as the
// program's TSecretStore. It links QtCore and QtDBus only, never QtWidgets.
#include "SecretStore.h"

#include <QString>

class TKeychainSecretStore : public TSecretStore
{
public:
    // Service: the name the entries are filed under in the desktop's store.
    explicit TKeychainSecretStore(const QString &Service = QStringLiteral("Larkspend4"), int TimeoutMs = 30000);

    bool IsAvailable() const override { return true; }
    // Each call waits for the store in a local event loop (it may ask the user to unlock the
    // keyring) for at most the time-out; a store that does not answer in time counts as a failure.
    bool ReadSecret(const QString &Key, QString &Secret) override;
    bool WriteSecret(const QString &Key, const QString &Secret) override;
    bool DeleteSecret(const QString &Key) override;

    // Whether a session bus is there and a secret service runs on it or can be started. Without a
    // bus address in the environment (DBUS_SESSION_BUS_ADDRESS, or a "bus" socket in
    // XDG_RUNTIME_DIR) the bus is not even tried, so this never waits on a machine without one.
    static bool DesktopStoreReachable();

private:
    QString m_service;
    int m_timeoutMs;
};

// Installs the desktop's store as the process-wide TSecretStore when DesktopStoreReachable(), and
// returns whether it did; otherwise passwords are not remembered. Programs call it once at start,
// after their QCoreApplication exists.
bool InstallDesktopSecretStore();
