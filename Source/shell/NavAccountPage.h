#pragma once
// The side bar's account page: "Account.htm" and "AccountList.htm" of the NavPanel folder filled from
// the book into "AccountMain.htm" and "Account1.htm". Every name goes into the page escaped, and each
// placeholder is replaced in the template only, so a name can neither add markup nor be taken for a
// placeholder.
#include <QList>
#include <QSet>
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
// The rows of the account list: the journal first, then the accounts. Account groups start folded
// with AcctOrderWay 1 and open with the order by kind; a group in Toggled starts the other way.
QString AccountRows(const QList<TNavAcctRow> &Accounts, int AcctOrderWay, const QSet<int> &Toggled = {});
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
// The account page as built from the book.
struct TNavAccountPage
{
    QString MainFile;             // "AccountMain.htm" as written; empty when nothing was written
    QString Main;                 // the main template, "$InvestVisible" replaced (its frame as in the template)
    QString List;                 // the list template as read, "$FinanceAcctList" in place
    QList<TNavAcctRow> Accounts;  // what the rows are made of
};
// Builds both pages from the book into OutputFolder(), readable by the user only. The templates are
// read only when nobody but root or this user can have written them (TSettings::OpenTrustedInstallFile;
// the page's "$" links run commands). MainFile is empty when a template is missing or refused, or
// nothing could be written. The main page's list frame points at the
// list written beside it.
TNavAccountPage BuildPage(const QString &NavFolder, bool HideInvest, int AcctOrderWay);
// The path of "AccountMain.htm" that BuildPage wrote.
QString Build(const QString &NavFolder, bool HideInvest, int AcctOrderWay);

// The account page for the light HTML view, which has no frames, scripts or styles that hide: Main
// with the body of List where its frame of "Account1.htm" stands, every element styled
// "display:none" left out, and what runs ShowGroup(n) when pressed made a link "#ShowGroup(n)".
QString LightPage(const QString &Main, const QString &List);
// The height in pixels that Main gives the frame of its list; 0 when it gives none.
int ListFrameHeight(const QString &Main);
// Html whose style sheet links name their type, as the light view needs to load them.
QString TypedStyleLinks(const QString &Html);
// The group a link "#ShowGroup(n)" opens or closes; -1 for any other link.
int ShowGroupOf(const QString &Link);

} // namespace navpage
