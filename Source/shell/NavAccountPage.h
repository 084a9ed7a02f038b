#pragma once
// The side bar's account page: "Account.htm" and "AccountList.htm" of the NavPanel folder filled from
// the book into "AccountMain.htm" and "Account1.htm". Every name goes into the page escaped, and each
// placeholder is replaced in the template only, so a name can neither add markup nor be taken for a
// placeholder.
#include <QList>
#include <QString>

struct TNavAcctRow
{
    int Id = 0;
    QString Name;
    int GroupId = -1; // below 1: no group
    QString GroupName;
};

namespace navpage {

// Usable accounts of the open book: by account group (AcctOrderWay 1) or by kind group (any other),
// sorted by group and name.
QList<TNavAcctRow> ReadAccounts(int AcctOrderWay);
// The rows of the account list: the journal first, then the accounts.
QString AccountRows(const QList<TNavAcctRow> &Accounts, int AcctOrderWay);
// Text with every Placeholder (without case) replaced by With, in one pass over Text.
QString ReplacePlaceholder(const QString &Text, const QString &Placeholder, const QString &With);
// A page file as text: UTF-8 when it is valid UTF-8, else GBK.
QString ReadPage(const QString &File);
// Writes Html as UTF-8 into OutFile (readable by the user only); when that is not in the folder the
// page came from, a base address to SourceFolder makes its pictures and links resolve there.
bool WritePage(const QString &Html, const QString &OutFile, const QString &SourceFolder);
// Where the pages go: "NavPanel" of the generated pages' folder (see GeneratedPages.h), never the
// installation; empty when it cannot be made.
QString OutputFolder();
// Builds both pages from the book into OutputFolder(), readable by the user only; the path of
// "AccountMain.htm", empty when a template is missing or nothing could be written. The main page's
// list frame points at the list written beside it.
QString Build(const QString &NavFolder, bool HideInvest, int AcctOrderWay);

} // namespace navpage
