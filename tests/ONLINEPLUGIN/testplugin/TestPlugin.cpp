// A plug-in for the host's tests: the common frame around a driver that shows nothing and answers with
// a fixed result document. The environment steers it:
//   LARKSPEND_TEST_PLUGIN_RESULT  a file whose document is returned instead of the built-in one
//   LARKSPEND_TEST_PLUGIN_THROW   when set, the driver fails with an exception
//   LARKSPEND_TEST_PLUGIN_VERSION when set, the main program's version is checked
#include "PluginFrame.h"
#include "ResultXmlUnt.h"

#include <QFile>

#include <stdexcept>

namespace {

bool runFixture(TOnlineCall &Call)
{
    if (qEnvironmentVariableIsSet("LARKSPEND_TEST_PLUGIN_THROW"))
        throw std::runtime_error("driver failed");
    const QString file = qEnvironmentVariable("LARKSPEND_TEST_PLUGIN_RESULT");
    if (!file.isEmpty()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly) || !Call.Result->Doc()->FromBytes(f.readAll()))
            Call.Result->Deactivate();
        return true;
    }
    TResultAcctInfo acct;
    acct.Name = Call.AcctName.isEmpty() ? QStringLiteral("测试账户") : Call.AcctName;
    acct.AcctNo = Call.AcctNo.isEmpty() ? QStringLiteral("6222020000001234") : Call.AcctNo;
    acct.CardNo = acct.AcctNo;
    acct.ClientNo = Call.ClientNo;
    acct.CurrName = QStringLiteral("人民币");
    acct.CurrType = QStringLiteral("0");
    acct.OnlineBala = Currency::fromUnits(1000);
    acct.Description = QStringLiteral("操作%1").arg(Call.Operation);
    acct.WriteTo(Call.Result);
    TResultTransInfo trans;
    trans.TransDate = jetdate::encodeDate(2006, 3, 24);
    trans.TransType = 2;
    trans.AcctName = acct.Name;
    trans.Category = QStringLiteral("其他支出");
    trans.Amount = Currency::fromUnits(-25);
    trans.Description = QStringLiteral("测试支出");
    trans.WriteTo(Call.Result);
    return true;
}

const TPluginDescriptor &descriptor()
{
    static const TPluginDescriptor d = [] {
        TPluginDescriptor p;
        p.LogName = QStringLiteral("TestPlugin");
        p.Name = QStringLiteral("测试网银插件");
        p.ID = 4;
        p.Version = 4.62;
        p.CheckVersion = qEnvironmentVariableIsSet("LARKSPEND_TEST_PLUGIN_VERSION");
        p.MapOperation = true;
        p.Run = runFixture;
        return p;
    }();
    return d;
}

} // namespace

LARKSPEND_PLUGIN_EXPORTS(descriptor)

LARKSPEND_PLUGIN_INSTITUTION_EXPORTS(descriptor)
