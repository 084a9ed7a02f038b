#pragma once
// The access ACL of what a descriptor holds open, for the units of this folder that read who may read
// and write a file (TrustedPath, BookRights). Links with libacl.
#include <QByteArray>

#include <sys/acl.h>

#include <cerrno>

namespace win::detail {

// The access ACL of what Fd holds open (an O_PATH descriptor too); null with errno set when it cannot
// be read. A file without one gives the ACL its mode bits make.
inline acl_t AccessAcl(int Fd)
{
    acl_t acl = ::acl_get_fd(Fd);
    if (!acl && errno == EBADF && Fd >= 0) {
        // A kernel that reads no attributes through an O_PATH descriptor reads them through its name.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(Fd);
        acl = ::acl_get_file(self.constData(), ACL_TYPE_ACCESS);
    }
    return acl;
}

} // namespace win::detail
