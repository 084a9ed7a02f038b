// The exports of libHaspel.so: the China Construction Bank plug-in.
#include "PluginFrame.h"
#include "ResultXmlUnt.h"
#include "WebMainFm.h"

namespace {

bool runBankForm(TOnlineCall &Call)
{
    TWebMainFm form(Call.Host, Call.SysInfo, Call.Result, Call.OptType, Call.ClientNo);
    form.BuildDownloadList(Call.AcctNo, Call.AcctName);
    // One named account that the book does not hold for this user: nothing to do.
    if (Call.OptType == OptOneAccount && form.DownloadList().isEmpty())
        return true;
    return form.exec() == QDialog::Accepted;
}

const TPluginDescriptor &descriptor()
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
        p.Run = runBankForm;
        return p;
    }();
    return d;
}

} // namespace

LARKSPEND_PLUGIN_EXPORTS(descriptor)

LARKSPEND_PLUGIN_INSTITUTION_EXPORTS(descriptor)
