#pragma once
// The installed online-banking plug-ins: each has an ID (the online institution an account names in
// its bank details) and a name, and runs for one account.
//
// No plug-in host exists yet, so the list finds nothing: nothing is loaded and no folder is read
// (IndexOfId -1, NameOfId "未知", RunPlugin false). A host must never load whatever lies in a folder:
// only files of a root-owned install folder, checked against a shipped hash list, with names from a
// manifest, run only when the user asks for a download and handed only the fields it needs.
//
// Callers get their list from TPluginList::Create(), which tests point at a list of their own.
#include <QList>
#include <QString>

#include <functional>
#include <memory>

struct TPluginInfo
{
    int Id = 0;
    QString Name;
};

class TPluginList
{
public:
    // Operation codes of RunPlugin.
    static constexpr int OptCreateAccounts = 1;
    static constexpr int OptOneAccount = 2;
    static constexpr int OptUpdateAccount = 4;

    TPluginList();
    virtual ~TPluginList();
    TPluginList(const TPluginList &) = delete;
    TPluginList &operator=(const TPluginList &) = delete;

    // Looks for the installed plug-ins again.
    virtual void ScanFolder();

    int Count() const { return int(m_plugins.size()); }
    // The plug-in at Index; nullptr out of range.
    const TPluginInfo *GetPlugin(int Index) const;
    // The position of the plug-in with that ID; -1 when none is installed.
    int IndexOfId(int Id) const;
    // The plug-in's name; "未知" when none has that ID.
    QString NameOfId(int Id) const;
    void NameOfId(int Id, QString &Name) const { Name = NameOfId(Id); }

    // Runs the plug-in with that ID for one account (OptType OptUpdateAccount: update it) and merges
    // its result into the book. False when no plug-in has that ID or the run fails.
    virtual bool RunPlugin(int Id, const QString &ClientNo, const QString &AcctNo, const QString &AcctName,
                           int OptType);

    // A new list from the installed factory, or a TPluginList when none is installed.
    using Factory = std::function<std::unique_ptr<TPluginList>()>;
    static std::unique_ptr<TPluginList> Create();
    // Tests: every later Create() uses Make; an empty factory restores the plain list.
    static void SetFactory(Factory Make);

protected:
    QList<TPluginInfo> m_plugins;
};
