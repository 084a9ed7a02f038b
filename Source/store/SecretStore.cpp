#include "SecretStore.h"

#include <QFileInfo>

TSecretStore::~TSecretStore() = default;

bool TNoSecretStore::ReadSecret(const QString &, QString &Secret)
{
    Secret.clear();
    return false;
}

bool TNoSecretStore::WriteSecret(const QString &, const QString &) { return false; }

bool TNoSecretStore::DeleteSecret(const QString &) { return true; }

namespace {

TNoSecretStore &noStore()
{
    static TNoSecretStore store;
    return store;
}

TSecretStore *&installed()
{
    static TSecretStore *store = nullptr;
    return store;
}

} // namespace

TSecretStore *GetSecretStore() { return installed() ? installed() : &noStore(); }

void SetSecretStore(TSecretStore *Store) { installed() = Store; }

QString AcctPasswordKey(const QString &BookFile, int OwnerID, bool IsGroup)
{
    const QFileInfo info(BookFile);
    const QString book = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    return book + (IsGroup ? QStringLiteral("|Group|") : QStringLiteral("|Acct|")) + QString::number(OwnerID);
}
