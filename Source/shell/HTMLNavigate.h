#pragma once
// THTMLNavigate: turns a link of the program's own HTML pages into an action. The command is the text
// after the last "$" of the link ("," read as "|"): a page class with a number or a tab, "Acct" with
// an account, or a named command ("_NewAccount", "_TTT_Inc", ...). Hosts call ExecuteLink only for
// links of the program's own pages (see TLinkRoutes) and cancel the navigation when it returns 1.
#include "tvObject.h"

#include <QString>

#include <functional>

class THTMLNavigate : public TtvObject
{
public:
    // 0 when Url holds no "$" (the host navigates); otherwise runs the command and returns 1, whatever
    // the command did.
    int ExecuteLink(const QString &Url);

    // The entry points of dialogs that other subsystems provide, by named command ("_Goal", ...;
    // compared without case). A command with no entry point does nothing. An empty Run removes it.
    static void RegisterCommand(const QString &Name, std::function<void()> Run);

private:
    void runPage(const QString &Command);
    bool runNamed(const QString &Command);
};
