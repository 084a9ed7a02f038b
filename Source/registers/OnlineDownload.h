#pragma once
// The online panel of a register: whether an account has one, and the "下载交易信息" road, which runs
// the account's online-banking plug-in for that account and merges what it brings into the book.
// Nothing else is started or ended.
#include <QString>

#include <functional>

class TPluginList;

// True for a current account (kind 2) or a credit card (kind 3) marked online, and for an
// insurance account (kind 13) of the social-insurance types 10 to 14 marked online.
bool HasOnlinePanel(int AcctType, bool IsOnline, int InsureType = 0);

// What the download needs from its register.
struct TOnlineDownloadHost
{
    int PluginId = 0; // the online institution of the account's bank details
    QString ClientNo;
    QString AcctNo;
    QString AcctName;
    TPluginList *Plugins = nullptr; // the page's list (not owned)
    // Shows a warning: (text, caption, flags) as AppMessageBox; empty: AppMessageBox itself.
    std::function<int(const QString &Text, const QString &Caption, int Flags)> MessageBox;
};

enum class TDownloadResult
{
    NoInstitution, // "请在账户属性中为该账户选择一个联网机构!"
    NoPlugin,      // "无法找到您选择的联网机构插件，请进行插件更新！"
    NoAcctNo,      // "请在账户属性中输入账号！"
    RunFailed,     // the plug-in ran and reported a failure (it shows its own errors)
    Done           // the plug-in ran: the page refreshes
};

// The checks in their order, each a warning with the product title that stops the road; then the
// plug-in runs for this account (operation 4, the account number trimmed).
TDownloadResult DownloadOnlineStatement(const TOnlineDownloadHost &Host);
