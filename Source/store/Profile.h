#pragma once
// The function-timing hook. Its recording is switched off: StartProfile hands back no guard, no
// time is taken and the timing file is never written.
#include "tvObject.h"

#include <QString>
#include <memory>

// The process-wide timing file, named like the executable with ".Time.txt" added.
class TTimeProfiler : public TtvObject
{
public:
    explicit TTimeProfiler(const QString &FileName);
    const QString &FileName() const { return m_fileName; }

private:
    QString m_fileName;
};

class TFunctionTimeProfiler;
// While a guard lives, its call would be timed.
using TProfileGuard = std::unique_ptr<TFunctionTimeProfiler>;

class TFunctionTimeProfiler : public TtvObject
{
public:
    // Called at the entry of a timed operation with its object's class name and a number for the
    // calling site. Sets Guard to null.
    static void StartProfile(const QString &Name, int Code, TProfileGuard &Guard);
};

// Created by InitGlobalVars (GlobalVar.h), freed by FinalizeGlobalVars; null outside that time.
extern TTimeProfiler *TimeProfiler;
