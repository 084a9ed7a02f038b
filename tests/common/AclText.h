#pragma once
// Sets a file's or folder's ACL from its text form ("u::rwx,u:nobody:rw-,g::r-x,m::rwx,o::r-x"), for
// tests of who may write what. Links with libacl.
#include <QFile>
#include <QString>

#include <sys/acl.h>

namespace testenv {

// Type: ACL_TYPE_ACCESS, or ACL_TYPE_DEFAULT for what a folder gives what is made in it.
inline bool setAcl(const QString &Path, const QString &Text, acl_type_t Type = ACL_TYPE_ACCESS)
{
    const acl_t acl = ::acl_from_text(Text.toLatin1().constData());
    if (!acl)
        return false;
    const bool set = ::acl_set_file(QFile::encodeName(Path).constData(), Type, acl) == 0;
    ::acl_free(acl);
    return set;
}

} // namespace testenv
