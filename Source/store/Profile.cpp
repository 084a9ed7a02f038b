#include "Profile.h"

TTimeProfiler *TimeProfiler = nullptr;

TTimeProfiler::TTimeProfiler(const QString &FileName) : m_fileName(FileName) {}

void TFunctionTimeProfiler::StartProfile(const QString &Name, int Code, TProfileGuard &Guard)
{
    Q_UNUSED(Name);
    Q_UNUSED(Code);
    Guard.reset();
}
