// A bare plug-in library for the host's tests, without the framework: it writes what DoOnline
// received to the file LARKSPEND_PROBE_LOG and answers with the bytes of the file
// LARKSPEND_PROBE_RESULT (nothing when unset). LARKSPEND_PROBE_ID sets its ID (default 7),
// LARKSPEND_PROBE_THROW makes DoOnline throw. Built without GetPluginVer when PROBE_THREE_GETTERS.
// Built with PROBE_MARK_ON_LOAD, loading it appends a line to the file LARKSPEND_PROBE_MARK: the
// trace of a library that was mapped (its constructor ran).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
struct ProbeLogin
{
    const char *ClientNo;
    const char *AcctNo;
    const char *AcctName;
};
}

namespace {

const char *field(const char *Text) { return Text ? Text : "<null>"; }

#ifdef PROBE_MARK_ON_LOAD
__attribute__((constructor)) void markLoad()
{
    if (const char *mark = std::getenv("LARKSPEND_PROBE_MARK")) {
        std::ofstream out(mark, std::ios::binary | std::ios::app);
        out << "loaded\n";
    }
}
#endif

} // namespace

PROBE_EXPORT std::int32_t GetPluginType() { return 1; }
// "探针银行" in GBK.
PROBE_EXPORT const char *GetPluginName() { return "\xCC\xBD\xD5\xEB\xD2\xF8\xD0\xD0"; }
PROBE_EXPORT std::int32_t GetPluginID()
{
    const char *id = std::getenv("LARKSPEND_PROBE_ID");
    return id ? std::int32_t(std::atoi(id)) : 7;
}
#ifndef PROBE_THREE_GETTERS
PROBE_EXPORT double GetPluginVer() { return 4.5; }
#endif

PROBE_EXPORT const char *DoOnline(void *AppHandle, const ProbeLogin *Login, const char *SysInfo, std::int32_t OptType)
{
    (void)AppHandle;
    if (const char *log = std::getenv("LARKSPEND_PROBE_LOG")) {
        std::ofstream out(log, std::ios::binary | std::ios::app);
        out << "login=" << (Login ? "set" : "<null>") << '\n';
        if (Login)
            out << "client=" << field(Login->ClientNo) << "\nacctno=" << field(Login->AcctNo)
                << "\nacctname=" << field(Login->AcctName) << '\n';
        out << "opt=" << OptType << "\nsysinfo=" << field(SysInfo) << "\nend\n";
    }
    if (std::getenv("LARKSPEND_PROBE_THROW"))
        throw std::runtime_error("probe failed");
    static std::string answer;
    answer.clear();
    if (const char *file = std::getenv("LARKSPEND_PROBE_RESULT")) {
        std::ifstream in(file, std::ios::binary);
        answer.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return answer.c_str();
}
