#pragma once
// What crosses the boundary between the main program and an online-banking plug-in: plain C records and
// functions exported by name. Every text is a NUL-terminated GBK byte string. The host owns the login
// record and the system-information text for the call; the text DoOnline returns belongs to the
// plug-in and stays valid until the plug-in's next DoOnline call or its unloading. AppHandle is the
// host's main window (a QWidget pointer in this process), or null: the plug-in's forms are its children.
#include <cstddef>
#include <cstdint>

extern "C" {

// The login a request is about; any field may be null or empty.
struct TLoginInfo
{
    const char *ClientNo;
    const char *AcctNo;
    const char *AcctName;
};

// Filled by GetPlugInfo.
struct TPlugInfoRec
{
    const char *Name;
    std::int32_t ID;
    std::int32_t PlugType;
    double Version;
};

using TGetPluginTypeFn = std::int32_t (*)();
using TGetPluginNameFn = const char *(*)();
using TGetPluginIDFn = std::int32_t (*)();
using TGetPluginVerFn = double (*)();
using TGetPlugInfoFn = void (*)(TPlugInfoRec *);
using TDoOnlineFn = const char *(*)(void *AppHandle, const TLoginInfo *LoginInfo, const char *SysInfoXml,
                                    std::int32_t OptType);
using TGetInstitutionIDFn = std::int32_t (*)();
using TGetInstitutionNameFn = const char *(*)();
using TGetBranchListStrFn = const char *(*)();

} // extern "C"

static_assert(sizeof(TLoginInfo) == 3 * sizeof(void *));
static_assert(offsetof(TLoginInfo, ClientNo) == 0);
static_assert(offsetof(TLoginInfo, AcctNo) == sizeof(void *));
static_assert(offsetof(TLoginInfo, AcctName) == 2 * sizeof(void *));
static_assert(offsetof(TPlugInfoRec, Name) == 0);
static_assert(offsetof(TPlugInfoRec, ID) == sizeof(void *));
static_assert(offsetof(TPlugInfoRec, PlugType) == sizeof(void *) + 4);
static_assert(offsetof(TPlugInfoRec, Version) % 8 == 0 && sizeof(double) == 8);

// Request codes of DoOnline.
constexpr std::int32_t OptCreateAccounts = 1;
constexpr std::int32_t OptOneAccount = 2;
constexpr std::int32_t OptUpdate = 4;

// Plug-in type of an online-banking plug-in.
constexpr std::int32_t PluginTypeOnlineBank = 1;

#define LARKSPEND_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
