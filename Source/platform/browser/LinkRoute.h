#pragma once
// What a link in one of the program's pages may do. A "$" command only runs when the page that holds
// the link is one of the program's own files (its page folders, or a page the program generated into
// a folder it names), because a page from anywhere else could otherwise open dialogs, restore books
// or start wizards. Only what parses as an http or https address is handed to the user's browser, so
// that no other kind of address (a local file, a script) is ever "opened" by the system.
#include <QString>
#include <QStringList>
#include <QUrl>

enum class TLinkRoute {
    Follow,      // the browser follows the link
    Command,     // a "$" command of a program page: run it, do not navigate
    OpenOutside, // an http(s) address: open it in the user's browser, do not navigate
    Refuse,      // do nothing and do not navigate
};

class TLinkRoutes
{
public:
    TLinkRoutes() = default;
    explicit TLinkRoutes(const QStringList &ProgramFolders) { SetProgramFolders(ProgramFolders); }

    // The folders whose files are the program's own pages (kept in canonical form).
    void SetProgramFolders(const QStringList &Folders);
    QStringList ProgramFolders() const { return m_folders; }

    // Whether Url is a local file inside one of the program folders and not inside a downloaded one,
    // that nobody but root or this user can have written or put there (win::IsTrustedFile).
    bool IsProgramPage(const QUrl &Url) const;
    // Folders that hold pages downloaded from outside (the weekly information pages): even inside a
    // program folder they are never the program's own, so their links run no "$" command. For every
    // route of the process.
    static void SetDownloadedFolders(const QStringList &Folders);
    // The route of Target (the link as the browser reports it) clicked in the page at PageUrl.
    TLinkRoute Route(const QUrl &PageUrl, const QUrl &Target) const;

    // The text a "$" command is read from: the address with its escapes decoded.
    static QString LinkText(const QUrl &Target);
    // Whether Url is an http or https address with a host.
    static bool IsWebAddress(const QUrl &Url);

private:
    QStringList m_folders;
};
