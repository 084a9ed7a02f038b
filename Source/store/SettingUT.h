#pragma once
// The program's settings (TSettings, one process-wide instance) and the registry object on the
// product key (TLsRegistry).
//
// Where the settings live:
//   - the product key "SOFTWARE\Tovrin\Larkspend4" under both roots of our registry hive
//     (Registry.h): HKEY_LOCAL_MACHINE "InstallDir" (where the program last ran from, recorded for
//     others to read: the installation is always the running program's own); HKEY_CURRENT_USER "DefaultDB", "BackupPath",
//     "LsProjectVersion", "LsBuildDate";
//   - everything else in "Larkspend.ini" (section "Larkspend" unless said otherwise), shared with the
//     companion program;
//   - per-book values in the book itself (not here).
//
// Where "Larkspend.ini" is (LocateIniFile): in the user's configuration folder
// ($XDG_CONFIG_HOME/Larkspend, default ~/.config/Larkspend), never in the installation, so that one
// installation serves several users, each with settings of their own. The first start of a user moves
// the user's file of an older version there (from the installation, when this user wrote it, or from
// the user's data folder). The installation's file is only read, as the defaults of what the user's
// file does not hold, and never for one user's own history (start count, recent books...); and only
// when nobody but root or this user can have written it (TrustedInstallFile): otherwise the built-in
// defaults stand and the error log says why. The grid layouts ("DealOption.ini") follow the same rule
// (UserIniFile). Backups go to the user's data folder + "/Backup"; the backups this user
// made in the installation's "Backup" folder move there once.
//
// Construction reads every setting; each setter stores the new value and writes it through at once.
// A read-only object (ReadOnly true) writes nothing anywhere: its values change in memory only.
//
// Failures: missing or unreadable values give the defaults. An ini write the file system refuses is
// not reported (while the settings writer runs, a write that fails there goes to the error log). A registry write that fails raises ERegistryException from the setter that made it;
// during construction such failures are written to the error log instead, so the program still
// starts with the values it has.
//
// Books are SQLite files opened without a login: there is no workgroup account here, only the
// installation marker "ls.mdw" in the Program folder (GetWorkgroupFile).
#include "ErrProcess.h"
#include "JetDate.h"
#include "Registry.h"
#include "tvObject.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class TDBConnect;
class TLsIniFile;

// A registry value could not be written.
class ERegistryException : public ELsError
{
public:
    using ELsError::ELsError;
    QString className() const override { return QStringLiteral("ERegistryException"); }
};

// The registry object of the settings: our registry hive with the product key at hand.
class TLsRegistry : public win::Registry
{
public:
    TLsRegistry();
    // Closes the open key first.
    ~TLsRegistry();

    // "SOFTWARE\Tovrin\Larkspend4".
    static QString ProductKey();

    // Closes the open key, selects Root, creates the product key when it does not exist and opens it.
    // With CanCreate false the key is only opened, for reading (writes through it then fail).
    // False when the key could not be opened; values then read as missing.
    bool OpenProductKey(win::RootKey Root, bool CanCreate = true);
};

// The account kinds in use: bit n is account kind n (1 cash ... 15 bank wealth products).
using TAcctTypeSet = quint16;

class TSettings : public TtvObject
{
public:
    // Reads every setting (see the .cpp for the order), counts one more start, records the start in
    // [Kobbin] LastRecTransDate, and, unless ReadOnly, writes HKCU "LsProjectVersion" = "5.60" and
    // "LsBuildDate" = BuildDate. Makes the book connection, points CurrentConnection at it and tells
    // the database layer where the Program folder is (SetDBProgramPath). Becomes the process-wide
    // Settings.
    // DefaultInstallDir: the installation folder; empty means the parent of the executable's folder
    // (the program's case; tests and tools pass their own). HKLM "InstallDir" is made to name it.
    explicit TSettings(bool ReadOnly, const QString &DefaultInstallDir = QString());
    // Frees the registry object and the connection (CurrentConnection and Settings are cleared when
    // they point at this object's), puts an empty line before every section header of the ini file
    // (not when read-only), and frees the ini object.
    ~TSettings() override;
    TSettings(const TSettings &) = delete;
    TSettings &operator=(const TSettings &) = delete;

    // The installation folder when the registry names none: the parent of the executable's folder,
    // the executable's folder first taken in its on-disk form.
    static QString ExecutableInstallDir();
    // "$XDG_DATA_HOME/Larkspend" (default "~/.local/share/Larkspend"), without a trailing '/'; not
    // created here. The user's books, backups and exports go there.
    static QString UserDataFolder();
    // The user's "Larkspend.ini" for the installation's Program folder ProgramPath (UserIniFile; see
    // the top of this file). Without CanCopy (a reader that must not write) nothing is moved or made.
    // The companion and the start-up check use this too, so they all meet in the same file.
    static QString LocateIniFile(const QString &ProgramPath, bool CanCopy = true);
    // "$XDG_CONFIG_HOME/Larkspend" (default "~/.config/Larkspend"), without a trailing '/'.
    static QString UserConfigFolder();
    // The user's own ini file Name in UserConfigFolder, begun once from the file of an older version
    // (see the top of this file) when the user has none. Without CanMove nothing is written: a
    // missing file of the user's then gives the file it would begin from, for reading.
    static QString UserIniFile(const QString &Name, const QString &ProgramPath, bool CanMove = true);
    // Points Ini at the user's own file Name (UserIniFile) with the installation's file of that name
    // as its defaults; what tells one user's own history (start count, first-start set-up, recent
    // books, the companion's runs) is never taken from the defaults.
    static void OpenUserIni(TLsIniFile &Ini, const QString &Name, const QString &ProgramPath, bool CanMove = true);
    // The user's own folder of books and exports: UserDataFolder + "/Data/".
    QString GetUserDataPath() const;
    // The user's own shared public database, GetUserDataPath + "lslink.mdb", that the books link and
    // the market updates, fee edits and imports write. The installation's Data/"lslink.mdb" is only
    // its seed, copied only when nobody else can have written it (OpenTrustedInstallFile): the first
    // call that finds no copy makes one from it (readable and writable by this user alone). What lies
    // under the copy's name counts only as a regular file of this user that neither group nor others
    // may write; anything else (a link, another user's file) is moved aside under "lslink.mdb.aside-"
    // and the time, and a fresh copy made. The name is returned in any case; a copy that could not be
    // made is then missing. The user's folder is closed to others who may write it; empty when it is
    // not this user's own (the error log says why). Only when the user's folder cannot be made is it
    // the installation's, if this user may write it. When the disk refused the folder or the copy
    // (full, read-only, broken), *Why (when given) gets its reason in FileErrorReason's words.
    QString GetLinkDBFile(QString *Why = nullptr) const;
    // Whether File of the installation may steer this user's program (its settings defaults, its
    // pages, its template book): a regular file of root or this user that nobody else may write, in
    // folders that pass the same rule (win::IsTrustedFile). When not, the error log says why (once per
    // file and run), and so does *Why when given.
    static bool TrustedInstallFile(const QString &File, QString *Why = nullptr);
    // File of the installation, checked as TrustedInstallFile does, open for reading as a descriptor
    // that the caller closes; -1 when it fails the check or is missing (the error log says why).
    static int OpenTrustedInstallFile(const QString &File);

    // --- values -----------------------------------------------------------------------------------
    bool ReadOnly() const { return m_readOnly; }
    // DefaultDB without surrounding blanks: the book opened last.
    QString GetDefaultDB() const { return m_defaultDB.trimmed(); }
    QString BackupPath() const { return m_backupPath; }
    // Without a trailing '/'.
    QString InstallDir() const { return m_installDir; }
    quint8 ExitKind() const { return m_exitKind; } // 0 back up silently, 1 compact without backup, 2 ask
    qint32 ExchangeCurrency() const { return m_exchangeCurrency; }
    bool DelConf() const { return m_delConf; }
    // Whether the book engine, compaction and the export of grids to a workbook can be used: always
    // here (the engine is built in and the export writes its workbook itself).
    bool AdoAvailable() const { return m_adoAvailable; }
    bool JroAvailable() const { return m_jroAvailable; }
    bool ExcelAvailable() const { return m_excelAvailable; }
    bool KeepOpenWindows() const { return m_keepOpenWindows; }
    QString IMEName() const { return m_imeName; }
    qint32 UsedTimes() const { return m_usedTimes; }
    qint32 ReserveBakFileNum() const { return m_reserveBakFileNum; }
    TDateTime LastGetAdDate() const { return m_lastGetAdDate; }
    // The file the colour scheme is read from: a scheme file named by "SchemeFile" when it holds a
    // [ColorScheme] SchemeName, else the ini file itself.
    QString ColorSchemeFile() const { return m_colorSchemeFile; }
    bool PasswordProtect() const { return m_passwordProtect; }
    bool AllowGridEdit() const { return m_allowGridEdit; }
    qint32 CateSortMode() const { return m_cateSortMode; }
    bool AutoUpgrade() const { return m_autoUpgrade; }
    quint8 NavBarStyle() const { return m_navBarStyle; }
    QString UpgradeURL() const { return m_upgradeURL; }
    // The base address of the maker's web service (scheme and host, no trailing '/'), "ServiceURL";
    // the public-data requests are this followed by their fixed paths.
    QString ServiceURL() const { return m_serviceURL; }
    bool OnlyOneInstance() const { return m_onlyOneInstance; }
    QString ThemeName() const { return m_themeName; }
    TAcctTypeSet UseAcctTypes() const { return m_useAcctTypes; }
    quint8 UserCharacter() const { return m_userCharacter; }
    qint32 AcctOrderWay() const { return m_acctOrderWay; }
    bool AutoCheckPluginUpdateInfo() const { return m_autoCheckPluginUpdateInfo; }
    TDateTime LastRecTransDate() const { return m_lastRecTransDate; }

    // The owned objects: the ini file (pages keep their own sections in it), the registry object (left
    // open on the HKCU product key) and the book connection.
    TLsIniFile *IniFile() const { return m_iniFile.get(); }
    TLsRegistry *Registry() const { return m_registry.get(); }
    TDBConnect *DBConnect() const { return m_dbConnect.get(); }

    // --- setters: each does nothing when the value is unchanged --------------------------------------
    // Written to HKCU "DefaultDB" only for a book name (holding ".ls4" or ".qt1", case ignored); any
    // other name is kept for this run only.
    void SetDefaultDB(const QString &FileName);
    // The book this run opens first (one named on the command line): GetDefaultDB gives it from now
    // on, but it is stored as DefaultDB only once it has opened (the open calls SetDefaultDB). A book
    // the open refuses is so never the book of the next start.
    void SetBookToOpen(const QString &FileName);
    void SetBackupPath(const QString &Path);
    // Written to HKLM "InstallDir"; the Program folder of the book connection follows.
    void SetInstallDir(const QString &Dir);
    void SetExitKind(quint8 Value);
    void SetNavBarStyle(quint8 Value);
    void SetUserCharacter(quint8 Value);
    void SetUsedTimes(qint32 Value);
    void SetReserveBakFileNum(qint32 Value);
    void SetCateSortMode(qint32 Value);
    void SetAcctOrderWay(qint32 Value);
    void SetDelConf(bool Value);
    void SetKeepOpenWindows(bool Value);
    void SetPasswordProtect(bool Value);
    void SetAllowGridEdit(bool Value);
    void SetAutoUpgrade(bool Value);
    void SetOnlyOneInstance(bool Value);
    void SetAutoCheckPluginUpdateInfo(bool Value);
    // Compared ignoring case.
    void SetThemeName(const QString &Name);
    // Blanks are written as "&nbsp;" and read back as blanks.
    void SetIMEName(const QString &Name);
    void SetLastGetAdDate(TDateTime Date);
    // [Kobbin] LastRecTransDate.
    void SetLastRecTransDate(TDateTime Date);
    // The fifteen keys of section "UseAcctType", one per bit 1 to 15. Cash (bit 1) is always in use.
    void SetUseAcctTypes(TAcctTypeSet Flags);

    // True only on the very first start (construction has already counted this one).
    bool IsFirstRun() const { return m_usedTimes < 2; }
    // "QuickBuilded" read from the ini file on every call (default false).
    bool GetQuickBuilded() const;
    void SetQuickBuilded(bool Value);

    // --- folders of the installation, each with a trailing '/' ------------------------------------------
    QString GetDataPath() const;    // "Data/": the template book and "lslink.mdb"
    QString GetProgramPath() const; // "Program/": "Larkspend.ini", "ls.mdw", "Version.ini"
    QString GetPicturePath() const;
    QString GetPluginPath() const;
    QString GetCenterPath() const;
    QString GetHelpPath() const;
    QString GetSoundPath() const;
    QString GetHtmlPath() const;
    QString GetThemePath() const;
    // The installation marker: Program folder + "ls.mdw".
    QString GetWorkgroupFile() const;

private:
    void Load(const QString &DefaultInstallDir);
    QString InstallSubFolder(const QString &Name) const;
    QString DefaultBackupPath() const;
    // Moves this user's files (not another's, not links) from From into To, leaving any name To has.
    static void MoveOwnBackups(const QString &From, const QString &To);
    // Registry writes to the open HKCU product key; raise ERegistryException when refused.
    void WriteRegString(const QString &Name, const QString &Value);
    // Ini writes to section "Larkspend"; nothing when read-only.
    void WriteIniInteger(const QString &Ident, int Value);
    void WriteIniBool(const QString &Ident, bool Value);
    void WriteIniString(const QString &Ident, const QString &Value);

    bool m_readOnly;
    QString m_defaultDB;
    QString m_storedDefaultDB; // the value in the registry (as read or last written)
    QString m_backupPath;
    QString m_installDir;
    quint8 m_exitKind = 2;
    qint32 m_exchangeCurrency = 2;
    bool m_delConf = true;
    bool m_adoAvailable = false;
    bool m_jroAvailable = false;
    bool m_excelAvailable = false;
    bool m_keepOpenWindows = false;
    QString m_imeName;
    qint32 m_usedTimes = 0;
    qint32 m_reserveBakFileNum = 10;
    TDateTime m_lastGetAdDate = 0;
    QString m_colorSchemeFile;
    bool m_passwordProtect = false;
    bool m_allowGridEdit = false;
    qint32 m_cateSortMode = 0;
    bool m_autoUpgrade = false;
    quint8 m_navBarStyle = 1;
    QString m_upgradeURL;
    QString m_serviceURL;
    bool m_onlyOneInstance = true;
    QString m_themeName;
    TAcctTypeSet m_useAcctTypes = 0xFFFE;
    quint8 m_userCharacter = 0;
    qint32 m_acctOrderWay = 1;
    bool m_autoCheckPluginUpdateInfo = false;
    TDateTime m_lastRecTransDate = 0;

    std::unique_ptr<TLsIniFile> m_iniFile;
    std::unique_ptr<TLsRegistry> m_registry;
    std::unique_ptr<TDBConnect> m_dbConnect;
};

// From now on the settings files (the ini files of the user's own, the registry hive) are written off
// the window's thread (SettingsWriter.h); a write that fails there is said in the error log, as a
// setting the start could not store is. Each program starts it once and ends it at its exit
// (win::settingswriter::Stop), which waits for every write taken and its sync.
void StartSettingsWriter();

// The default of UpgradeURL: the upgrade page of the maker's web service.
QString DefaultUpgradeURL();
// The default of ServiceURL: the maker's web service over https.
QString DefaultServiceURL();

// The settings of the process: the newest TSettings made, cleared when it is destroyed.
extern TSettings *Settings;
