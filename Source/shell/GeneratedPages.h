#pragma once
// Pages the program writes from the book (the home page's account list, the side bar's account
// page): they hold every account name and balance, so they go into a folder of the user's own data,
// readable by the user only, never into the installation (which may be read-only or shared). Their
// links count as the program's own (see TLinkRoutes).
#include <QByteArray>
#include <QString>

namespace genpages {

// "<user data folder>/Pages" (or the override), made with owner-only access when missing; empty
// when it cannot be made.
QString Folder();
// A sub-folder of Folder() made the same way, without a trailing '/'; empty when it cannot be made.
QString SubFolder(const QString &Name);
// Another folder for the pages (a test's), or empty for the user's data folder.
QString &FolderOverride();
// Writes Bytes as File, readable and writable by the user only (also when File was there before).
bool Write(const QString &File, const QByteArray &Bytes);

} // namespace genpages
