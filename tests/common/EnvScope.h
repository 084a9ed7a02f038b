#pragma once
// Sets an environment variable for a scope and puts back what was there (or unsets it).
#include <QByteArray>
#include <QtGlobal>

namespace testenv {

class EnvScope
{
public:
    EnvScope(const char *Name, const QByteArray &Value)
        : m_name(Name), m_old(qgetenv(Name)), m_wasSet(qEnvironmentVariableIsSet(Name))
    {
        qputenv(Name, Value);
    }
    ~EnvScope()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvScope(const EnvScope &) = delete;
    EnvScope &operator=(const EnvScope &) = delete;

private:
    const char *m_name;
    QByteArray m_old;
    bool m_wasSet;
};

} // namespace testenv
