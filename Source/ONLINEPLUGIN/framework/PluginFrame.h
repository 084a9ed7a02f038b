#pragma once
// The common frame of a plug-in's DoOnline and its getters: each bank library describes itself once
// (TPluginDescriptor) and expands LARKSPEND_PLUGIN_EXPORTS in one source. The frame maps the request
// code, checks the main program's version, reads the system information, runs the driver with the
// host's window as the parent of its forms and returns the result document's GBK text. No exception
// leaves the library: a failure returns the empty text.
#include "BankBranches.h"
#include "PluginAbi.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;
class TResultXml;
class TSysInfoParse;

// One DoOnline call as a driver sees it.
struct TOnlineCall
{
    QWidget *Host = nullptr; // parent of the driver's modal forms (the host's window), may be null
    QString ClientNo;
    QString AcctNo;
    QString AcctName;
    int OptType = 0;   // the request code as passed
    int Operation = 0; // MapOptType's operation code, or OptType when the library does not map it
    TSysInfoParse *SysInfo = nullptr;
    TResultXml *Result = nullptr;
};

struct TPluginDescriptor
{
    QString LogName; // the plug-in's file name without extension: its logs are named after it
    QString Name;
    int ID = 0;
    int Type = PluginTypeOnlineBank;
    double Version = 0;
    bool CheckVersion = false;   // refuse to run on a main program older than RequiredDateCode
    bool MapOperation = false;   // hand the driver MapOptType's code instead of OptType
    bool ResultOnlyOnOk = false; // return the result only when the driver reports OK
    // The driver: runs the bank form modally; true when it ended with OK.
    std::function<bool(TOnlineCall &Call)> Run;
};

// The main-program check of the libraries that ask for it.
inline const QString RequiredDateCode = QStringLiteral("20060324");
inline const QString RequiredMainVersion = QStringLiteral("5.0");

// 1 -> 1, 2 -> 5, 4 -> 5 with an account name (trimmed) or 2 without, any other -> 0.
quint8 MapOptType(const TLoginInfo *LoginInfo, int OptType);
// "Upgrade"/"DATECODE" of "Version.ini" in Folder (default: the folder of the running executable);
// empty when the file or the key is missing.
QString ReadMainDateCode(const QString &Folder = QString());
// True when no DateCode is asked for or the installed one is not lower; otherwise tells the user to
// upgrade (caption "升级提示") and returns false.
bool CheckMainVersion(const QString &DateCode, const QString &MainVersion, const QString &OtherVersion,
                      QWidget *Parent = nullptr, const QString &Folder = QString());
// The upgrade message of a failed check.
QString UpgradeMessage(const QString &MainVersion, const QString &OtherVersion);

namespace plugframe {

// Tests: where CheckMainVersion looks for "Version.ini" (empty: the executable's folder).
void SetHostFolder(const QString &Folder);

const char *Name(const TPluginDescriptor &D);
void FillInfo(const TPluginDescriptor &D, TPlugInfoRec *Info);
const char *DoOnline(const TPluginDescriptor &D, void *AppHandle, const TLoginInfo *LoginInfo, const char *SysInfoXml,
                     std::int32_t OptType);
// The text DoOnline returns for a failure or an empty result.
const char *EmptyText();

} // namespace plugframe

// The three further exports of a library that names its institution and the bank's branches.
#define LARKSPEND_PLUGIN_INSTITUTION_EXPORTS(DescriptorFn)                                                     \
    LARKSPEND_PLUGIN_EXPORT std::int32_t GetInstitutionID() { return DescriptorFn().ID; }                     \
    LARKSPEND_PLUGIN_EXPORT const char *GetInstitutionName() { return plugframe::Name(DescriptorFn()); }       \
    LARKSPEND_PLUGIN_EXPORT const char *GetBranchListStr() { return BranchListText(); }

// Defines the six exports of a plug-in from a function returning its descriptor.
#define LARKSPEND_PLUGIN_EXPORTS(DescriptorFn)                                                                 \
    LARKSPEND_PLUGIN_EXPORT std::int32_t GetPluginType() { return DescriptorFn().Type; }                      \
    LARKSPEND_PLUGIN_EXPORT const char *GetPluginName() { return plugframe::Name(DescriptorFn()); }            \
    LARKSPEND_PLUGIN_EXPORT std::int32_t GetPluginID() { return DescriptorFn().ID; }                          \
    LARKSPEND_PLUGIN_EXPORT double GetPluginVer() { return DescriptorFn().Version; }                          \
    LARKSPEND_PLUGIN_EXPORT void GetPlugInfo(TPlugInfoRec *Info) { plugframe::FillInfo(DescriptorFn(), Info); } \
    LARKSPEND_PLUGIN_EXPORT const char *DoOnline(void *AppHandle, const TLoginInfo *LoginInfo,                 \
                                                 const char *SysInfoXml, std::int32_t OptType)                 \
    {                                                                                                          \
        return plugframe::DoOnline(DescriptorFn(), AppHandle, LoginInfo, SysInfoXml, OptType);                 \
    }
