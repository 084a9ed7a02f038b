/*
 * Decides which accounts show the online panel and turns one download request into a single result
 * code. Nothing is kept between calls: the host struct carries all the input, and its plug-in list
 * is used only after the null check.
 */
#include "OnlineDownload.h"

#include "PluginList.h"
#include "tvUtils.h"

bool HasOnlinePanel(int AcctType, bool IsOnline, int InsureType)
{
    if (!IsOnline)
        return false;
    // InsureType plays no part for these two kinds, so its default of 0 is enough here.
    if (AcctType == 2 || AcctType == 3)
        return true;
    // 养老, 工伤, 失业, 医疗, 生育
    return AcctType == 13 && InsureType >= 10 && InsureType <= 14;
}

TDownloadResult DownloadOnlineStatement(const TOnlineDownloadHost &Host)
{
    const auto warn = [&Host](const QString &text) {
        if (Host.MessageBox)
            Host.MessageBox(text, ProductTitle(), MB_ICONWARNING);
        else
            ShowMsgBox(text);
    };
    if (Host.PluginId <= 0) {
        warn(QStringLiteral("请在账户属性中为该账户选择一个联网机构!"));
        return TDownloadResult::NoInstitution;
    }
    // A null list and an unknown id give the same result, but only an existing list can reword the
    // message.
    if (!Host.Plugins || Host.Plugins->IndexOfId(Host.PluginId) < 0) {
        const QString missing = QStringLiteral("无法找到您选择的联网机构插件，请进行插件更新！");
        warn(Host.Plugins ? Host.Plugins->NoPluginText(missing) : missing);
        return TDownloadResult::NoPlugin;
    }
    const QString acctNo = Host.AcctNo.trimmed();
    if (acctNo.isEmpty()) {
        warn(QStringLiteral("请在账户属性中输入账号！"));
        return TDownloadResult::NoAcctNo;
    }
    return Host.Plugins->RunPlugin(Host.PluginId, Host.ClientNo, acctNo, Host.AcctName,
                                   TPluginList::OptUpdateAccount)
               ? TDownloadResult::Done
               : TDownloadResult::RunFailed;
}
