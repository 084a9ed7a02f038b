#include "PluginFrame.h"

#include "ExchangeXml.h"
#include "Gbk.h"
#include "LogUtils.h"
#include "PluginIdentity.h"
#include "PluginMsg.h"
#include "ResultXmlUnt.h"
#include "SysInfoUnt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QWidget>

#include <exception>

namespace {

QString g_hostFolder;
QByteArray g_result;
const char g_empty[] = "";

QString fromGbk(const char *Text)
{
    return Text ? gbk::decode(QByteArray(Text)) : QString();
}

// A value of an ini file: sections and keys ignoring case, GBK text.
QString iniValue(const QString &Path, const QString &Section, const QString &Key)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = gbk::decode(file.read(64 * 1024)).split(QLatin1Char('\n'));
    bool inSection = false;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(Section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(Key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace

quint8 MapOptType(const TLoginInfo *LoginInfo, int OptType)
{
    switch (OptType) {
    case OptCreateAccounts:
        return 1;
    case OptOneAccount:
        return 5;
    case OptUpdate:
        return LoginInfo && !fromGbk(LoginInfo->AcctName).trimmed().isEmpty() ? 5 : 2;
    default:
        return 0;
    }
}

QString ReadMainDateCode(const QString &Folder)
{
    QString folder = Folder;
    if (folder.isEmpty())
        folder = g_hostFolder;
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    return iniValue(folder + QStringLiteral("/Version.ini"), QStringLiteral("Upgrade"), QStringLiteral("DATECODE"));
}

QString UpgradeMessage(const QString &MainVersion, const QString &OtherVersion)
{
    QString phrase;
    if (!MainVersion.isEmpty() && !OtherVersion.isEmpty())
        phrase = QStringLiteral("Larkspend") + MainVersion + QStringLiteral("或Quillet") + OtherVersion + QStringLiteral("以上");
    else if (!MainVersion.isEmpty())
        phrase = QStringLiteral("Larkspend") + MainVersion + QStringLiteral("以上");
    else if (!OtherVersion.isEmpty())
        phrase = QStringLiteral("Quillet") + OtherVersion + QStringLiteral("以上");
    else
        phrase = QStringLiteral("最新");
    return QStringLiteral("使用此网银插件需升级主程序至") + phrase + QStringLiteral("版本！");
}

bool CheckMainVersion(const QString &DateCode, const QString &MainVersion, const QString &OtherVersion,
                      QWidget *Parent, const QString &Folder)
{
    if (DateCode.isEmpty())
        return true;
    // Byte-wise comparison of the two codes (both plain digits).
    if (gbk::encode(ReadMainDateCode(Folder)) >= gbk::encode(DateCode))
        return true;
    plugmsg::Show(Parent, UpgradeMessage(MainVersion, OtherVersion), QStringLiteral("升级提示"), QMessageBox::Critical);
    return false;
}

namespace plugframe {

void SetHostFolder(const QString &Folder) { g_hostFolder = Folder; }

const char *EmptyText() { return g_empty; }

const char *Name(const TPluginDescriptor &D)
{
    static QHash<QString, QByteArray> names;
    auto it = names.find(D.Name);
    if (it == names.end())
        it = names.insert(D.Name, gbk::encode(D.Name));
    return it->constData();
}

void FillInfo(const TPluginDescriptor &D, TPlugInfoRec *Info)
{
    if (!Info)
        return;
    Info->Name = Name(D);
    Info->ID = D.ID;
    Info->PlugType = D.Type;
    Info->Version = D.Version;
}

const char *DoOnline(const TPluginDescriptor &D, void *AppHandle, const TLoginInfo *LoginInfo, const char *SysInfoXml,
                     std::int32_t OptType)
{
    // One call at a time: a second one from inside the first (a message loop) is refused.
    static bool busy = false;
    if (busy)
        return g_empty;
    busy = true;
    struct Release
    {
        ~Release() { busy = false; }
    } release;
    // The former result stays valid until this call.
    g_result.clear();
    pluglog::TLogSession logs(D.LogName);
    try {
        // The forms need the host's widget application; a plug-in never makes one of its own.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
            pluglog::LogErr(QStringLiteral("no widget application in the host"));
            return g_empty;
        }
        plugid::SetId(D.ID);
        QWidget *host = static_cast<QWidget *>(AppHandle);
        TOnlineCall call;
        call.Host = host;
        if (LoginInfo) {
            call.ClientNo = fromGbk(LoginInfo->ClientNo);
            call.AcctNo = fromGbk(LoginInfo->AcctNo);
            call.AcctName = fromGbk(LoginInfo->AcctName);
        }
        call.OptType = OptType;
        call.Operation = D.MapOperation ? MapOptType(LoginInfo, OptType) : OptType;
        pluglog::Log(QStringLiteral("DoOnline: OptType=%1 Operation=%2 ClientNo=%3 AcctNo=%4 AcctName given=%5")
                         .arg(OptType)
                         .arg(call.Operation)
                         .arg(pluglog::MaskNumber(call.ClientNo), pluglog::MaskNumber(call.AcctNo),
                              call.AcctName.isEmpty() ? QStringLiteral("no") : QStringLiteral("yes")));

        if (D.CheckVersion && !CheckMainVersion(RequiredDateCode, RequiredMainVersion, QString(), host)) {
            pluglog::Log(QStringLiteral("main program too old"));
            return g_empty;
        }

        const QByteArray input = TSysInfoParse::FilterXmlText(SysInfoXml ? QByteArray(SysInfoXml) : QByteArray());
        TXmlDocument inputDoc;
        QString error;
        if (!input.isEmpty() && !inputDoc.FromBytes(input, &error))
            pluglog::LogErr(QStringLiteral("system information unreadable: ") + error);
        TSysInfoParse parse(&inputDoc);
        parse.ParseAll();
        pluglog::Log(QStringLiteral("system information: %1 bytes, %2 accounts, %3 groups, %4 currencies, %5 categories")
                         .arg(input.size())
                         .arg(parse.AcctCount())
                         .arg(parse.GroupCount())
                         .arg(parse.CurrCount())
                         .arg(parse.CategoryCount()));

        TXmlDocument outputDoc;
        TResultXml result(&outputDoc);
        call.SysInfo = &parse;
        call.Result = &result;
        const bool ok = D.Run ? D.Run(call) : false;
        pluglog::Log(QStringLiteral("driver ended: %1").arg(ok ? QStringLiteral("OK") : QStringLiteral("cancelled")));
        if (D.ResultOnlyOnOk && !ok)
            return g_empty;
        if (!outputDoc.Root())
            return g_empty;
        g_result = TSysInfoParse::FilterXmlText(outputDoc.ToBytes());
        pluglog::Log(QStringLiteral("result: %1 bytes").arg(g_result.size()));
        return g_result.isEmpty() ? g_empty : g_result.constData();
    } catch (const std::exception &e) {
        pluglog::LogErr(QStringLiteral("DoOnline failed: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        pluglog::LogErr(QStringLiteral("DoOnline failed"));
    }
    g_result.clear();
    return g_empty;
}

} // namespace plugframe
