#pragma once
// Where the program keeps secrets that must never reach a book, a backup, a shadow copy or the
// error log: the online-banking passwords of accounts and account groups.
//
// The store in use is process-wide. Until the program installs one (InstallDesktopSecretStore in
// KeychainSecretStore.h, or a test's fake) it is a store that remembers nothing: a password is then
// simply not kept, and the user types it when it is needed.
#include <QString>

class TSecretStore
{
public:
    virtual ~TSecretStore();

    // Whether secrets are kept at all.
    virtual bool IsAvailable() const = 0;
    // The secret of Key; false (and Secret empty) when there is none or it cannot be read.
    virtual bool ReadSecret(const QString &Key, QString &Secret) = 0;
    // Keeps Secret under Key, replacing what was there; false when the store refused.
    virtual bool WriteSecret(const QString &Key, const QString &Secret) = 0;
    // Forgets Key; true also when there was nothing to forget.
    virtual bool DeleteSecret(const QString &Key) = 0;
};

// The store that remembers nothing.
class TNoSecretStore : public TSecretStore
{
public:
    bool IsAvailable() const override { return false; }
    bool ReadSecret(const QString &Key, QString &Secret) override;
    bool WriteSecret(const QString &Key, const QString &Secret) override;
    bool DeleteSecret(const QString &Key) override;
};

// The store in use; never null.
TSecretStore *GetSecretStore();
// Installs Store (not owned; it must outlive its use). nullptr goes back to the store that
// remembers nothing.
void SetSecretStore(TSecretStore *Store);

// The key of the online-banking password of an account (IsGroup false) or of an account group in
// the book file BookFile. The book is named by its absolute path, so a copy or a restore in another
// place asks for the password again.
QString AcctPasswordKey(const QString &BookFile, int OwnerID, bool IsGroup);
