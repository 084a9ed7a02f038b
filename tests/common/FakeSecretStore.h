#pragma once
// A secret store in memory for the tests of what keeps passwords; it can be told to refuse writes.
#include "SecretStore.h"

#include <QHash>
#include <QString>

namespace testenv {

class FakeSecretStore : public TSecretStore
{
public:
    bool IsAvailable() const override { return true; }
    bool ReadSecret(const QString &Key, QString &Secret) override
    {
        Secret = secrets.value(Key);
        return secrets.contains(Key);
    }
    bool WriteSecret(const QString &Key, const QString &Secret) override
    {
        if (refuse)
            return false;
        secrets.insert(Key, Secret);
        return true;
    }
    bool DeleteSecret(const QString &Key) override
    {
        secrets.remove(Key);
        return true;
    }

    QHash<QString, QString> secrets;
    bool refuse = false;
};

} // namespace testenv
