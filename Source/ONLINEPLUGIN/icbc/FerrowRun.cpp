#include "FerrowRun.h"

#include "ICBCGlobals.h"
#include "LogUtils.h"
#include "MainFrm.h"
#include "PluginFrame.h"

namespace icbc {

const TPluginDescriptor &Descriptor()
{
    static const TPluginDescriptor d = [] {
        TPluginDescriptor p;
        p.LogName = QStringLiteral("Ferrow");
        p.Name = QStringLiteral("中国工商银行");
        p.ID = BankId;
        p.Type = PluginTypeOnlineBank;
        p.Version = 4.36;
        p.CheckVersion = true;
        p.MapOperation = true;
        p.Run = Run;
        return p;
    }();
    return d;
}

bool Run(TOnlineCall &Call)
{
    struct Reset
    {
        ~Reset() { ResetGlobals(); }
    } reset;
    SetCallGlobals(Call.ClientNo, Call.AcctNo, Call.AcctName);
    pluglog::Log(QStringLiteral("G_ClientNo=%1").arg(pluglog::MaskNumber(G_ClientNo)));
    pluglog::Log(QStringLiteral("G_AccountNo=%1").arg(pluglog::MaskSecrets(G_AccountNo)));
    pluglog::Log(QStringLiteral("G_AccountCode=%1").arg(G_AccountCode));
    pluglog::Log(QStringLiteral("G_CurrencyType=%1").arg(G_CurrencyType));
    pluglog::Log(QStringLiteral("OptType=%1").arg(Call.OptType));
    TFrmMain form(Call.Host, Call.SysInfo, Call.Result, quint8(Call.Operation));
    return form.exec() == QDialog::Accepted;
}

} // namespace icbc
