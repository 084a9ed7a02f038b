#pragma once
// Sets a file's or folder's ACL from its text form ("u::rwx,u:nobody:rw-,g::r-x,m::rwx,o::r-x"), for
// tests of who may write what. Links with libacl.
#include <QFile>
#include <QString>

#include <sys/acl.h>
#include <acl/libacl.h> // after sys/acl.h, whose types it uses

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

// The access ACL of Path, numeric and short ("u::rw-,g::r--,o::---").
inline QString aclText(const QString &Path)
{
    const acl_t acl = ::acl_get_file(QFile::encodeName(Path).constData(), ACL_TYPE_ACCESS);
    if (!acl)
        return QStringLiteral("<no ACL>");
    char *text = ::acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS);
    const QString out = QString::fromLatin1(text);
    ::acl_free(text);
    ::acl_free(acl);
    return out;
}

} // namespace testenv
