/*
 * Converts an error's message to UTF-8 when what() first needs it.
 */
#include "JetError.h"

namespace jet {

const char *Error::what() const noexcept
{
    if (m_what.isEmpty())
        m_what = m_message.toUtf8();
    // Points into the member, so it lasts no longer than this error.
    return m_what.constData();
}

} // namespace jet
