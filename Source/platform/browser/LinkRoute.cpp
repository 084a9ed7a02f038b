#include "LinkRoute.h"

#include "TrustedPath.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The canonical form of a path that may not exist yet: its deepest existing folder made canonical,
// the rest appended, so that ".." and links cannot walk out of a folder.
QString canonicalPath(const QString &Path)
{
    QFileInfo info(QDir::cleanPath(Path));
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath())
        return parent;
    return canonicalPath(parent) + QLatin1Char('/') + info.fileName();
}

// Whether nobody but root or this user can have written Page or put it there: the page, when it is a
// file, and the folders it lies in (the deepest existing one for a page shown from memory).
bool trustedPage(const QString &Page)
{
    const QFileInfo info(Page);
    if (info.exists() || info.isSymLink())
        return win::IsTrustedFile(Page);
    QString folder = info.absolutePath();
    while (!QFileInfo(folder).exists() && folder != QLatin1String("/"))
        folder = QFileInfo(folder).absolutePath();
    return win::IsTrustedFolder(folder);
}

QStringList &downloadedFolders()
{
    static QStringList folders;
    return folders;
}

} // namespace

void TLinkRoutes::SetDownloadedFolders(const QStringList &Folders)
{
    downloadedFolders().clear();
    for (const QString &folder : Folders)
        if (!folder.isEmpty()) {
            QString path = canonicalPath(folder);
            if (!path.endsWith(QLatin1Char('/')))
                path += QLatin1Char('/');
            downloadedFolders() << path;
        }
}

void TLinkRoutes::SetProgramFolders(const QStringList &Folders)
{
    m_folders.clear();
    for (const QString &folder : Folders) {
        if (folder.isEmpty())
            continue;
        QString path = canonicalPath(folder);
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        m_folders << path;
    }
}

bool TLinkRoutes::IsProgramPage(const QUrl &Url) const
{
    if (!Url.isLocalFile() || !Url.host().isEmpty())
        return false;
    const QString path = canonicalPath(Url.toLocalFile());
    for (const QString &folder : downloadedFolders())
        if (path.startsWith(folder))
            return false;
    // A page that others could have written or put there is no page of the program's.
    for (const QString &folder : m_folders)
        if (path.startsWith(folder))
            return trustedPage(Url.toLocalFile());
    return false;
}

QString TLinkRoutes::LinkText(const QUrl &Target)
{
    return QUrl::fromPercentEncoding(Target.toEncoded());
}

bool TLinkRoutes::IsWebAddress(const QUrl &Url)
{
    const QString scheme = Url.scheme().toLower();
    return Url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !Url.host().isEmpty();
}

TLinkRoute TLinkRoutes::Route(const QUrl &PageUrl, const QUrl &Target) const
{
    const QString text = LinkText(Target);
    if (text.contains(QLatin1Char('$'))) {
        // A relative command link of a program page resolves inside that page's folder; a link of a
        // frame from elsewhere does not, even when the frame sits in a program page.
        const bool local = Target.isRelative() || IsProgramPage(Target);
        return IsProgramPage(PageUrl) && local ? TLinkRoute::Command : TLinkRoute::Refuse;
    }
    if (text.contains(QLatin1String("http://"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("https://"), Qt::CaseInsensitive))
        return IsWebAddress(Target) ? TLinkRoute::OpenOutside : TLinkRoute::Refuse;
    return TLinkRoute::Follow;
}
