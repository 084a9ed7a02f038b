#pragma once
// The installed online-banking plug-ins: each has an ID (the online institution an account names in
// its bank details) and a name, and runs for one login or account.
//
// The list reads the plug-in folder of the installation (TSettings::GetPluginPath()). Only the three
// libraries the program ships are looked at, by their file names, and only when the file, its folder
// and every folder above pass the checks of PluginListTrust.h; the library is mapped from the very
// descriptor that was checked. A library is known by its four getters; one that lacks one is left
// out. Each version of a library file is loaded for its identity once per run and unloaded again;
// later scans take what was read. A library that ran stays mapped for the rest of the process (its
// code may have started the web engine or left objects that outlive the call); replacing its file on
// disk is safe while it is mapped, and the new file is used from the next start of the program.
//
// Callers get their list from TPluginList::Create(), which tests point at a list of their own.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct TPluginInfo
{
    int Id = 0;
    QString Name;
    double Version = 0;
    int PluginType = 0;
    QString Path; // the library file; empty for a list that made its entries up
};

using TPlugin = TPluginInfo;

// The institution the insurance screens ask for; no plug-in of the program carries it.
inline constexpr int SocialInsurePluginId = 9;

class TPluginList
{
public:
    // Operation codes of RunPlugin.
    static constexpr int OptCreateAccounts = 1;
    static constexpr int OptOneAccount = 2;
    static constexpr int OptUpdateAccount = 4;

    // Reads the plug-in folder of the program's settings (none without settings).
    TPluginList();
    // Reads Folder instead.
    explicit TPluginList(const QString &Folder);
    virtual ~TPluginList();
    TPluginList(const TPluginList &) = delete;
    TPluginList &operator=(const TPluginList &) = delete;

    // The file names a plug-in may have, in the order they are read (the first of one ID wins).
    static QStringList KnownFileNames();
    // True when Path may be loaded: a known file name, and the file, its folder and every folder
    // above pass the checks of PluginListTrust.h.
    static bool IsTrustedFile(const QString &Path);

    // Looks for the installed plug-ins again.
    virtual void ScanFolder();
    const QString &Folder() const { return m_folder; }
    // Why no plug-in of the folder is loaded: the folder (or one above it) is not this user's alone,
    // so others could put a library there. Empty when it is, or when there is no such folder.
    QString FolderRefusal() const;
    // Text (that no plug-in was found), or the folder's refusal in its place when that is the cause.
    QString NoPluginText(const QString &Text) const;

    int Count() const { return int(m_plugins.size()); }
    // The plug-in at Index; nullptr out of range.
    const TPluginInfo *GetPlugin(int Index) const;
    // The position of the first plug-in with that ID; -1 when none is installed.
    int IndexOfId(int Id) const;
    // The plug-in's name; "未知" when none has that ID.
    QString NameOfId(int Id) const;
    void NameOfId(int Id, QString &Name) const { Name = NameOfId(Id); }
    // Reads the identity of the library at Path (a known file name) into Plugin; false when it is
    // not a plug-in.
    static bool LoadPluginInfo(const QString &Path, TPluginInfo &Plugin);
    // The same for a library under any file name (a download before it is put in place).
    static bool ReadLibraryIdentity(const QString &Path, TPluginInfo &Plugin);

    // Runs the first plug-in with that ID (OptType OptCreateAccounts or OptUpdateAccount) and merges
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
    QString m_folder;
};

// Why no plug-in of Folder is loaded when Folder (or one above it) is not this user's alone; empty
// when it is, or when there is no such folder.
QString PluginFolderRefusal(const QString &Folder);

// Runs Plugin's DoOnline with the login and the system information of the open book, and imports the
// document it returns as a plug-in result. True only when that import succeeded; then the main
// window hears UM_REFRESHNAVBAR once. Nothing runs while an export or import is in progress.
bool CallDoOnline(const TPluginInfo &Plugin, const QString &ClientNo, const QString &AcctNo, const QString &AcctName,
                  int OptType);

// The system-information document of the open book; false (after the error box E_01110) when it
// could not be built.
bool GetSysInfoXml(QString &Xml);
