#include "HaspelDescriptor.h"

#include "WebMainFm.h"

bool RunHaspel(TOnlineCall &Call)
{
    TWebMainFm form(Call.Host, Call.SysInfo, Call.Result, Call.OptType, Call.ClientNo);
    form.BuildDownloadList(Call.AcctNo, Call.AcctName);
    // One named account that the book does not hold for this user: nothing to do, no form.
    if (Call.OptType == OptOneAccount && form.DownloadList().isEmpty())
        return true;
    return form.exec() == QDialog::Accepted;
}

const TPluginDescriptor &HaspelDescriptor()
{
    static const TPluginDescriptor d = [] {
        TPluginDescriptor p;
        p.LogName = QStringLiteral("Haspel");
        p.Name = QStringLiteral("中国建设银行");
        p.ID = 1;
        p.Type = PluginTypeOnlineBank;
        p.Version = 4.62;
        p.CheckVersion = true;
        p.MapOperation = false;
        p.ResultOnlyOnOk = true;
        p.Run = RunHaspel;
        return p;
    }();
    return d;
}
