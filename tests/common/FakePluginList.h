#pragma once
// A plug-in list for tests: the plug-ins it is given, and a record of every RunPlugin call, which
// answers Result for an installed ID.
#include "PluginList.h"

#include <QList>
#include <QString>

struct TPluginRun
{
    int Id = 0;
    QString ClientNo;
    QString AcctNo;
    QString AcctName;
    int OptType = 0;
};

class TFakePluginList : public TPluginList
{
public:
    explicit TFakePluginList(QList<TPluginInfo> Plugins = {}, bool Result = true) : Result(Result)
    {
        m_plugins = std::move(Plugins);
    }

    void ScanFolder() override { ++Scans; }

    bool RunPlugin(int Id, const QString &ClientNo, const QString &AcctNo, const QString &AcctName,
                   int OptType) override
    {
        Runs << TPluginRun{Id, ClientNo, AcctNo, AcctName, OptType};
        if (Log)
            *Log << Runs.last();
        return IndexOfId(Id) >= 0 && Result;
    }

    bool Result;
    int Scans = 0;
    QList<TPluginRun> Runs;
    // Where the runs are also recorded, for a list owned by a window that may be gone when the test looks.
    QList<TPluginRun> *Log = nullptr;
};
