#include "SettingUT.h"

#include "DBAccess.h"
#include "GlobalVar.h"
#include "IniUnt.h"
#include "JetBesideFiles.h"
#include "SettingsWriter.h"
#include "TrustedPath.h"
#include "UserFolders.h"
#include "WholeFile.h"
#include "tvUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

TSettings *Settings = nullptr;

namespace {

const QString MainSection = QStringLiteral("Larkspend");
const QString KobbinSection = QStringLiteral("Kobbin");
const QString AcctTypeSection = QStringLiteral("UseAcctType");
const QString IniName = QStringLiteral("Larkspend.ini");
const QString ProjectVersion = QStringLiteral("5.60");

// The keys of section "UseAcctType", indexed by account kind.
const char *const AcctTypeKeys[] = {nullptr,    "Cash",   "Current",    "CreditCard", "Check",
                                    "FixedDeposit", "Debt", "Asset",    "Security",   "NMarketDebt",
                                    "OpenFund", "Prac",   "Exchange",   "Insure",     "Gold",
                                    "MoneyProduct"};
constexpr int LastAcctType = 15;
constexpr TAcctTypeSet CashBit = 1u << 1;

QString EncodeBlanks(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
}

QString DecodeBlanks(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
}

// A byte setting; a value that is no byte counts as damaged and gives the default.
quint8 ReadByte(const TLsIniFile &ini, const QString &ident, quint8 fallback)
{
    const int value = ini.ReadInteger(MainSection, ident, fallback);
    return value >= 0 && value <= 255 ? static_cast<quint8>(value) : fallback;
}

// The file-name part of a path written with either separator.
QString FileNamePart(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1).trimmed();
}

// Whether File (the installation's Name) was written by a start of the program for its user, who then
// has their history in it: every start counts itself in "Larkspend.ini". Other ini files carry no such
// mark and count as the user's when the user owns them.
bool WrittenByAStart(const QString &File, const QString &Name)
{
    if (Name.compare(IniName, Qt::CaseInsensitive) != 0)
        return true;
    return !TLsIniFile::ReadIniString(File, MainSection, QStringLiteral("UsedTimes"), QString()).isEmpty();
}

QString WriteFailedText(const QString &name) { return QStringLiteral("Failed to set data for '%1'").arg(name); }

// Says in the error log why File of the installation is not used, once per file and run.
void logUntrusted(const QString &File, const QString &Why)
{
    static QMutex mutex;
    static QSet<QString> told;
    const QMutexLocker lock(&mutex);
    if (!told.contains(File)) {
        told.insert(File);
        TErrProcess::WriteLog(QStringLiteral("不使用安装目录中的 %1：%2").arg(File, Why));
    }
}

} // namespace

QString DefaultUpgradeURL()
{
    return QStringLiteral("https://service.larkspend.example/webservice/caculator/TvSoftwareUpgrade.aspx");
}

QString DefaultServiceURL() { return QStringLiteral("https://service.larkspend.example"); }

// ------------------------------------------------------------------------------------------------
// TLsRegistry

TLsRegistry::TLsRegistry() : win::Registry(win::RootKey::CurrentUser) {}

TLsRegistry::~TLsRegistry() { CloseKey(); }

QString TLsRegistry::ProductKey() { return QStringLiteral("SOFTWARE\\Tovrin\\Larkspend4"); }

bool TLsRegistry::OpenProductKey(win::RootKey Root, bool CanCreate)
{
    CloseKey();
    SetRootKey(Root);
    const QString key = QLatin1Char('\\') + ProductKey();
    if (!CanCreate)
        return OpenKeyReadOnly(key);
    if (!KeyExists(key))
        CreateKey(key);
    return OpenKey(key, false);
}

// ------------------------------------------------------------------------------------------------
// TSettings: folders

QString TSettings::ExecutableInstallDir()
{
    return QFileInfo(RemoveBackslash(ExpandLongPath(win::ExecutableFolder()))).absolutePath();
}

QString TSettings::UserDataFolder() { return win::DataFolder(); }

QString TSettings::UserConfigFolder() { return win::ConfigFolder(); }

QString TSettings::LocateIniFile(const QString &ProgramPath, bool CanCopy)
{
    return UserIniFile(IniName, ProgramPath, CanCopy);
}

QString TSettings::UserIniFile(const QString &Name, const QString &ProgramPath, bool CanMove)
{
    const QString folder = UserConfigFolder();
    const QString user = folder + QLatin1Char('/') + Name;
    if (QFileInfo::exists(user))
        return user;

    // This user's file of an older version: in the user's data folder (a read-only installation;
    // moved), or in the installation when this user wrote it (copied whole; the installation's file
    // stays, as the defaults of every user).
    const QString installed = AddBackslash(ProgramPath) + Name;
    const QString olderCopy = UserDataFolder() + QLatin1Char('/') + Name;
    const QFileInfo installedInfo(installed);
    QString source;
    if (QFileInfo(olderCopy).isFile())
        source = olderCopy;
    else if (installedInfo.isFile() && installedInfo.ownerId() == ::geteuid() && WrittenByAStart(installed, Name)
             && TrustedInstallFile(installed))
        source = installed;
    if (!CanMove)
        return source.isEmpty() ? user : source;
    // The folder is made in any case: the settings write their first values into the new file.
    if (!win::MakeOwnFolder(folder) || source.isEmpty() || !QFile::copy(source, user))
        return user;
    QFile::setPermissions(user, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (source == olderCopy)
        QFile::remove(olderCopy);
    return user;
}

void TSettings::OpenUserIni(TLsIniFile &Ini, const QString &Name, const QString &ProgramPath, bool CanMove)
{
    Ini.FileName = UserIniFile(Name, ProgramPath, CanMove);
    // Pages keep their own sections through the ini object whatever the settings are: the user's
    // folder is there for them.
    if (Ini.FileName.startsWith(UserConfigFolder()))
        win::MakeOwnFolder(UserConfigFolder());
    // The installation's file steers this user only when nobody else can have written it. It is read
    // once, through the descriptor that was checked: a file put under its name afterwards is never
    // read. A missing file gives no defaults; the log says so when others could put one there.
    const QString defaults = AddBackslash(ProgramPath) + Name;
    Ini.Defaults = {};
    Ini.DefaultsFileName.clear();
    QString why;
    const int fd = win::OpenTrustedFile(defaults, &why);
    QFile file;
    if (fd >= 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        Ini.Defaults = win::ProfileText(file.readAll());
        Ini.DefaultsFileName = defaults;
    } else if (fd >= 0) {
        ::close(fd);
    } else if (const QFileInfo info(defaults); !info.exists() && !info.isSymLink()) {
        // No folder, no file: nobody has put one there, and the file is never read again later.
        if (!QFileInfo::exists(ProgramPath) || win::IsTrustedFolder(ProgramPath, &why))
            Ini.DefaultsFileName = defaults;
        else
            logUntrusted(defaults, why);
    } else {
        logUntrusted(defaults, why);
    }
    Ini.PrivateKeys = {QStringLiteral("Larkspend/UsedTimes"), QStringLiteral("Larkspend/QuickBuilded"),
                       QStringLiteral("Larkspend/LastGetAdDate"), QStringLiteral("Recent File List/*"),
                       QStringLiteral("Kobbin/RunTimes"), QStringLiteral("Kobbin/LastRecTransDate")};
}

QString TSettings::InstallSubFolder(const QString &Name) const
{
    return AddBackslash(m_installDir) + Name + QLatin1Char('/');
}

QString TSettings::GetDataPath() const { return InstallSubFolder(QStringLiteral("Data")); }
QString TSettings::GetProgramPath() const { return InstallSubFolder(QStringLiteral("Program")); }
QString TSettings::GetPicturePath() const { return InstallSubFolder(QStringLiteral("Picture")); }
QString TSettings::GetPluginPath() const { return InstallSubFolder(QStringLiteral("Plugin")); }
QString TSettings::GetCenterPath() const { return InstallSubFolder(QStringLiteral("Center")); }
QString TSettings::GetHelpPath() const { return InstallSubFolder(QStringLiteral("Help")); }
QString TSettings::GetSoundPath() const { return InstallSubFolder(QStringLiteral("Sound")); }
QString TSettings::GetHtmlPath() const { return InstallSubFolder(QStringLiteral("Html")); }
QString TSettings::GetThemePath() const { return InstallSubFolder(QStringLiteral("Theme")); }
QString TSettings::GetWorkgroupFile() const { return GetProgramPath() + QStringLiteral("ls.mdw"); }

QString TSettings::DefaultBackupPath() const { return UserDataFolder() + QStringLiteral("/Backup"); }

QString TSettings::GetUserDataPath() const { return UserDataFolder() + QStringLiteral("/Data/"); }

QString TSettings::GetLinkDBFile(QString *Why) const
{
    const QString name = QStringLiteral("lslink.mdb");
    const QString own = GetUserDataPath() + name;
    // The disk's refusal of the last call, read at once (a later call may set errno of its own),
    // with the user's folder it refused.
    const auto refused = [Why, &own](int Errno) {
        if (Why)
            *Why = RefusalReason(Errno).isEmpty() ? QString() : PlacedFailureReason(Errno, own);
    };
    const QString seed = GetDataPath() + name;
    // Without a folder of the user's, a Data folder this user may write keeps it, as it keeps the
    // books then (TBook::BareNameFolder).
    errno = 0;
    if (!win::MakeOwnFolder(GetUserDataPath())) {
        refused(errno);
        return QFileInfo(GetDataPath()).isDir() && QFileInfo(GetDataPath()).isWritable() ? seed : own;
    }
    // What the books link is this user's own: in a folder of the user's that nobody else may write
    // (one made under a umask that lets a shared group in is closed to it), so that what is checked
    // here is what the book attaches.
    const int folder = ::open(QFile::encodeName(GetUserDataPath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st{};
    QString why;
    if (folder < 0 || ::fstat(folder, &st) != 0 || st.st_uid != ::geteuid()) {
        why = QStringLiteral("文件夹不属于当前用户");
    } else if (win::OthersMayWrite(folder, st, &why)
               && ::fchmod(folder, st.st_mode & 07755 & ~mode_t(S_IWGRP | S_IWOTH)) == 0) {
        why.clear();
    }
    if (!why.isEmpty()) {
        if (folder >= 0)
            ::close(folder);
        TErrProcess::WriteLog(QStringLiteral("不使用公共数据库 %1：%2").arg(own, why));
        return QString();
    }
    const auto closeFolder = qScopeGuard([folder] { ::close(folder); });
    const QByteArray ownName = QFile::encodeName(name);
    if (::fstatat(folder, ownName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
            return own;
        // A link, another user's file or one others may write: kept aside, and a fresh copy made.
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
        QString aside;
        for (int n = 0; aside.isEmpty() || ::renameat2(folder, ownName.constData(), folder,
                                                      QFile::encodeName(aside).constData(), RENAME_NOREPLACE) != 0; ++n) {
            if (!aside.isEmpty() && errno != EEXIST) {
                TErrProcess::WriteLog(QStringLiteral("不能移开公共数据库 %1").arg(own));
                return QString();
            }
            aside = name + QStringLiteral(".aside-") + stamp + (n ? QStringLiteral("-%1").arg(n) : QString());
        }
        TErrProcess::WriteLog(QStringLiteral("公共数据库 %1 不是当前用户独有的文件，已移到 %2").arg(own, aside));
    }
    // Only a seed nobody else can have written is copied.
    const int from = OpenTrustedInstallFile(seed);
    if (from < 0)
        return own;
    QFile source;
    if (!source.open(from, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(from);
        return own;
    }
    // Copied whole under a private name, then linked into place: another program of this user that
    // begins the copy at the same moment keeps its own, and nobody ever attaches half a file.
    // What a lost copy left beside it belongs to no copy now: a new one must not take it as its own.
    for (const char *side : jet::BesideSuffixes)
        QFile::remove(own + QLatin1String(side));
    QTemporaryFile part(GetUserDataPath() + QStringLiteral(".lslink-XXXXXX"));
    errno = 0;
    if (!part.open()) {
        refused(errno);
        return own;
    }
    // Written through the descriptor, so that the disk's refusal keeps its errno.
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        if (chunk.isEmpty())
            return own;
        if (!WriteDescriptor(part.handle(), part.fileName(), chunk.constData(), chunk.size())) {
            refused(errno);
            return own;
        }
    }
    if (!SyncDescriptor(part.handle(), part.fileName())) {
        refused(errno);
        return own;
    }
    if (::link(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(own).constData()) != 0
        && errno != EEXIST) {
        refused(errno);
        TErrProcess::WriteLog(QStringLiteral("不能复制公共数据库到 %1").arg(own));
    }
    return own;
}

int TSettings::OpenTrustedInstallFile(const QString &File)
{
    QString why;
    const int fd = win::OpenTrustedFile(File, &why);
    if (fd < 0)
        logUntrusted(File, why);
    return fd;
}

bool TSettings::TrustedInstallFile(const QString &File, QString *Why)
{
    QString why;
    if (win::IsTrustedFile(File, &why))
        return true;
    if (Why)
        *Why = why;
    logUntrusted(File, why);
    return false;
}

void TSettings::MoveOwnBackups(const QString &From, const QString &To)
{
    const QDir from(From);
    if (!from.exists() || !win::MakeOwnFolder(To))
        return;
    for (const QFileInfo &file : from.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (file.ownerId() != ::geteuid())
            continue;
        const QString target = To + QLatin1Char('/') + file.fileName();
        if (!QFileInfo::exists(target))
            QFile::rename(file.absoluteFilePath(), target);
    }
}

// ------------------------------------------------------------------------------------------------
// TSettings: life

TSettings::TSettings(bool ReadOnly, const QString &DefaultInstallDir)
    : m_readOnly(ReadOnly), m_iniFile(std::make_unique<TLsIniFile>()), m_registry(std::make_unique<TLsRegistry>()),
      m_dbConnect(std::make_unique<TDBConnect>())
{
    // What the program keeps for itself is the user's alone, whatever an earlier start or umask left.
    if (!m_readOnly)
        for (const QString &own : {UserDataFolder(), GetUserDataPath(), DefaultBackupPath(), UserConfigFolder()})
            win::CloseOwnFolder(own);
    Load(DefaultInstallDir);

    if (!m_readOnly) {
        try {
            WriteRegString(QStringLiteral("LsProjectVersion"), ProjectVersion);
            WriteRegString(QStringLiteral("LsBuildDate"), BuildDate);
        } catch (const ELsError &e) {
            TErrProcess::WriteExceptionLog(e, TLsRegistry::ProductKey());
        }
    }

    // The book engine is built in, compaction always works, and the grid export writes its workbook
    // itself: nothing to probe for.
    m_adoAvailable = true;
    m_jroAvailable = true;
    m_excelAvailable = true;

    // Set last, so that a failed construction leaves no pointer behind.
    CurrentConnection = m_dbConnect.get();
    Settings = this;
}

TSettings::~TSettings()
{
    m_registry.reset();
    if (CurrentConnection == m_dbConnect.get())
        CurrentConnection = nullptr;
    m_dbConnect.reset();
    if (!m_readOnly) {
        QString error;
        if (!m_iniFile->SeparateSections(&error))
            TErrProcess::WriteLog(m_iniFile->FileName + QStringLiteral(": ") + error);
    }
    m_iniFile.reset();
    if (Settings == this)
        Settings = nullptr;
}

void TSettings::Load(const QString &DefaultInstallDir)
{
    const bool canCreate = !m_readOnly;
    TLsIniFile &ini = *m_iniFile;

    // The installation is where the running program lies: a checkout that moved or a second build
    // reads its own files. The folder recorded in the registry only tells others where the program
    // last ran from; a missing record is the first start of an installation nobody installed.
    const QString own = RemoveBackslash(DefaultInstallDir.isEmpty() ? ExecutableInstallDir() : DefaultInstallDir);
    const bool recorded = m_registry->OpenProductKey(win::RootKey::LocalMachine, canCreate)
        && m_registry->ValueExists(QStringLiteral("InstallDir"));
    if (recorded && RemoveBackslash(m_registry->ReadString(QStringLiteral("InstallDir"))) == own) {
        m_installDir = own;
    } else {
        try {
            SetInstallDir(own);
            if (!recorded)
                ShowErrorBox(QStringLiteral("您没有正确安装本软件，程序某些功能可能无法正常使用！"), QStringLiteral("E_01202"),
                             QString(), MB_ICONERROR);
        } catch (...) {
            // The folder is known for this run even when it could not be recorded; no box then.
            m_installDir = own;
            SetDBProgramPath(GetProgramPath());
        }
    }
    SetDBProgramPath(GetProgramPath());
    OpenUserIni(ini, IniName, GetProgramPath(), canCreate);

    m_registry->OpenProductKey(win::RootKey::CurrentUser, canCreate);
    m_defaultDB = m_registry->ReadString(QStringLiteral("DefaultDB"));
    m_storedDefaultDB = m_defaultDB;

    // The backup folder: a recorded folder that has gone is replaced for this run only.
    const QString defaultBackup = DefaultBackupPath();
    if (m_registry->ValueExists(QStringLiteral("BackupPath"))) {
        m_backupPath = m_registry->ReadString(QStringLiteral("BackupPath"));
        // The folder of the installation, where older versions kept every user's backups: this user's
        // backups move to the user's own folder, once.
        const QString installBackup = AddBackslash(m_installDir) + QStringLiteral("Backup");
        if (!m_readOnly && QDir::cleanPath(m_backupPath) == QDir::cleanPath(installBackup)) {
            MoveOwnBackups(installBackup, defaultBackup);
            try {
                SetBackupPath(defaultBackup);
            } catch (const ELsError &e) {
                // The backups moved: this run keeps them there even if the registry still names the old folder.
                TErrProcess::WriteExceptionLog(e, TLsRegistry::ProductKey());
                m_backupPath = defaultBackup;
            }
        }
        if (!QFileInfo(m_backupPath).isDir())
            m_backupPath = defaultBackup;
    } else {
        try {
            SetBackupPath(defaultBackup);
        } catch (const ELsError &e) {
            TErrProcess::WriteExceptionLog(e, TLsRegistry::ProductKey());
            m_backupPath = defaultBackup;
        }
    }
    if (!m_readOnly && !QFileInfo(m_backupPath).isDir())
        win::MakeOwnFolder(m_backupPath);

    // An ini file of an older version (no ThemeName yet) starts with the new look. A file this version
    // begins gets an empty ThemeName (read as the default), so that the next start does not take it
    // for an older one and reset what the user chose.
    if (!m_readOnly) {
        if (!QFileInfo(ini.FileName).isFile()) {
            ini.WriteString(MainSection, QStringLiteral("ThemeName"), QString());
        } else if (!ini.ValueExists(MainSection, QStringLiteral("ThemeName"))) {
            ini.WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 0);
            ini.WriteInteger(MainSection, QStringLiteral("NavBarStyle"), 0);
            ini.WriteString(MainSection, QStringLiteral("ThemeName"), QStringLiteral("Larkspend4"));
        }
    }

    m_navBarStyle = ReadByte(ini, QStringLiteral("NavBarStyle"), 1);
    m_exitKind = ReadByte(ini, QStringLiteral("ExitKind"), 2);
    m_delConf = ini.ReadBool(MainSection, QStringLiteral("DelConf"), true);
    m_exchangeCurrency = ini.ReadInteger(MainSection, QStringLiteral("ExchangeCurrency"), 2);
    m_keepOpenWindows = ini.ReadBool(MainSection, QStringLiteral("KeepOpenWindows"), false);
    // No preferred input method unless the user chose one.
    m_imeName = DecodeBlanks(ini.ReadString(MainSection, QStringLiteral("IMEName"), QString()));
    m_usedTimes = std::max(0, ini.ReadInteger(MainSection, QStringLiteral("UsedTimes"), 0));
    m_reserveBakFileNum = ini.ReadInteger(MainSection, QStringLiteral("ReserveBakFileNum"), 10);
    m_lastGetAdDate = ini.ReadDate(MainSection, QStringLiteral("LastGetAdDate"), jetdate::today() - 365);
    m_acctOrderWay = ini.ReadInteger(MainSection, QStringLiteral("AcctOrderWay"), 1);
    m_themeName = ini.ReadString(MainSection, QStringLiteral("ThemeName"), QString());

    // The colour scheme: a scheme file beside the ini file (or in the Program folder) that names a
    // scheme, else the ini file itself.
    m_colorSchemeFile = ini.FileName;
    const QString schemeFile = FileNamePart(ini.ReadStr(MainSection, QStringLiteral("SchemeFile")));
    if (!schemeFile.isEmpty()) {
        QStringList folders{AddBackslash(QFileInfo(ini.FileName).absolutePath())};
        if (!folders.contains(GetProgramPath()))
            folders.append(GetProgramPath());
        for (const QString &folder : folders) {
            const QString candidate = folder + schemeFile;
            if (QFileInfo(candidate).isFile()
                && !TLsIniFile::ReadIniString(candidate, QStringLiteral("ColorScheme"), QStringLiteral("SchemeName"),
                                              QString())
                        .trimmed()
                        .isEmpty()) {
                m_colorSchemeFile = candidate;
                break;
            }
        }
    }

    m_passwordProtect = ini.ReadBool(MainSection, QStringLiteral("PasswordProtect"), false);
    m_allowGridEdit = ini.ReadBool(MainSection, QStringLiteral("AllowGridEdit"), false);
    m_cateSortMode = ini.ReadInteger(MainSection, QStringLiteral("CateSortMode"), 0);
    m_autoUpgrade = ini.ReadBool(MainSection, QStringLiteral("AutoUpgrade"), false);
    m_upgradeURL = ini.ReadString(MainSection, QStringLiteral("UpgradeURL"), DefaultUpgradeURL());
    m_serviceURL = ini.ReadString(MainSection, QStringLiteral("ServiceURL"), DefaultServiceURL()).trimmed();
    while (m_serviceURL.endsWith(QLatin1Char('/')))
        m_serviceURL.chop(1);
    m_onlyOneInstance = ini.ReadBool(MainSection, QStringLiteral("OnlyOneInstance"), true);

    // Every construction counts one start.
    if (m_usedTimes < std::numeric_limits<qint32>::max())
        SetUsedTimes(m_usedTimes + 1);

    m_autoCheckPluginUpdateInfo = ini.ReadBool(MainSection, QStringLiteral("AutoCheckPluginUpdateInfo"), false);
    m_userCharacter = ReadByte(ini, QStringLiteral("UserCharacter"), 0);

    // Tells the companion that the program was used today.
    SetLastRecTransDate(jetdate::today());

    // Cash accounts are always in use, so the key "Cash" is written but never read.
    m_useAcctTypes = CashBit;
    for (int kind = 2; kind <= LastAcctType; ++kind)
        if (ini.ReadBool(AcctTypeSection, QLatin1String(AcctTypeKeys[kind]), true))
            m_useAcctTypes |= static_cast<TAcctTypeSet>(1u << kind);
}

// ------------------------------------------------------------------------------------------------
// TSettings: writing through

void TSettings::WriteRegString(const QString &Name, const QString &Value)
{
    // The registry object is shared (the settings dialog reads its own values through it); make sure
    // it is on the user's product key before writing.
    const bool onProductKey = m_registry->GetRootKey() == win::RootKey::CurrentUser && m_registry->HasCurrentKey()
        && TextEquals(m_registry->CurrentPath(), TLsRegistry::ProductKey());
    if (!onProductKey && !m_registry->OpenProductKey(win::RootKey::CurrentUser))
        throw ERegistryException(WriteFailedText(Name));
    if (!m_registry->WriteString(Name, Value))
        throw ERegistryException(WriteFailedText(Name));
}

void TSettings::WriteIniInteger(const QString &Ident, int Value)
{
    if (!m_readOnly)
        m_iniFile->WriteInteger(MainSection, Ident, Value);
}

void TSettings::WriteIniBool(const QString &Ident, bool Value)
{
    if (!m_readOnly)
        m_iniFile->WriteBool(MainSection, Ident, Value);
}

void TSettings::WriteIniString(const QString &Ident, const QString &Value)
{
    if (!m_readOnly)
        m_iniFile->WriteString(MainSection, Ident, Value);
}

void TSettings::SetDefaultDB(const QString &FileName)
{
    if (FileName == m_defaultDB && FileName == m_storedDefaultDB)
        return;
    m_defaultDB = FileName;
    if (m_readOnly)
        return;
    const QString lower = FileName.toLower();
    if (lower.contains(QLatin1String(".ls4")) || lower.contains(QLatin1String(".qt1"))) {
        WriteRegString(QStringLiteral("DefaultDB"), FileName);
        m_storedDefaultDB = FileName;
    }
}

void TSettings::SetBookToOpen(const QString &FileName) { m_defaultDB = FileName; }

void TSettings::SetBackupPath(const QString &Path)
{
    if (Path == m_backupPath)
        return;
    // A folder the registry refused is not taken up: the run goes on backing up where the next
    // start will, and the next try stores it again.
    if (!m_readOnly)
        WriteRegString(QStringLiteral("BackupPath"), Path);
    m_backupPath = Path;
}

void TSettings::SetInstallDir(const QString &Dir)
{
    const QString dir = RemoveBackslash(Dir);
    if (dir == m_installDir)
        return;
    // A folder the registry refused is not taken up, as the backup folder: the next try writes it again.
    if (!m_readOnly) {
        const bool written = m_registry->OpenProductKey(win::RootKey::LocalMachine)
            && m_registry->WriteString(QStringLiteral("InstallDir"), dir);
        m_registry->OpenProductKey(win::RootKey::CurrentUser);
        if (!written)
            throw ERegistryException(WriteFailedText(QStringLiteral("InstallDir")));
    }
    m_installDir = dir;
    SetDBProgramPath(GetProgramPath());
}

void TSettings::SetExitKind(quint8 Value)
{
    if (Value == m_exitKind)
        return;
    m_exitKind = Value;
    WriteIniInteger(QStringLiteral("ExitKind"), Value);
}

void TSettings::SetNavBarStyle(quint8 Value)
{
    if (Value == m_navBarStyle)
        return;
    m_navBarStyle = Value;
    WriteIniInteger(QStringLiteral("NavBarStyle"), Value);
}

void TSettings::SetUserCharacter(quint8 Value)
{
    if (Value == m_userCharacter)
        return;
    m_userCharacter = Value;
    WriteIniInteger(QStringLiteral("UserCharacter"), Value);
}

void TSettings::SetUsedTimes(qint32 Value)
{
    if (Value == m_usedTimes)
        return;
    m_usedTimes = Value;
    WriteIniInteger(QStringLiteral("UsedTimes"), Value);
}

void TSettings::SetReserveBakFileNum(qint32 Value)
{
    if (Value == m_reserveBakFileNum)
        return;
    m_reserveBakFileNum = Value;
    WriteIniInteger(QStringLiteral("ReserveBakFileNum"), Value);
}

void TSettings::SetCateSortMode(qint32 Value)
{
    if (Value == m_cateSortMode)
        return;
    m_cateSortMode = Value;
    WriteIniInteger(QStringLiteral("CateSortMode"), Value);
}

void TSettings::SetAcctOrderWay(qint32 Value)
{
    if (Value == m_acctOrderWay)
        return;
    m_acctOrderWay = Value;
    WriteIniInteger(QStringLiteral("AcctOrderWay"), Value);
}

void TSettings::SetDelConf(bool Value)
{
    if (Value == m_delConf)
        return;
    m_delConf = Value;
    WriteIniBool(QStringLiteral("DelConf"), Value);
}

void TSettings::SetKeepOpenWindows(bool Value)
{
    if (Value == m_keepOpenWindows)
        return;
    m_keepOpenWindows = Value;
    WriteIniBool(QStringLiteral("KeepOpenWindows"), Value);
}

void TSettings::SetPasswordProtect(bool Value)
{
    if (Value == m_passwordProtect)
        return;
    m_passwordProtect = Value;
    WriteIniBool(QStringLiteral("PasswordProtect"), Value);
}

void TSettings::SetAllowGridEdit(bool Value)
{
    if (Value == m_allowGridEdit)
        return;
    m_allowGridEdit = Value;
    WriteIniBool(QStringLiteral("AllowGridEdit"), Value);
}

void TSettings::SetAutoUpgrade(bool Value)
{
    if (Value == m_autoUpgrade)
        return;
    m_autoUpgrade = Value;
    WriteIniBool(QStringLiteral("AutoUpgrade"), Value);
}

void TSettings::SetOnlyOneInstance(bool Value)
{
    if (Value == m_onlyOneInstance)
        return;
    m_onlyOneInstance = Value;
    WriteIniBool(QStringLiteral("OnlyOneInstance"), Value);
}

void TSettings::SetAutoCheckPluginUpdateInfo(bool Value)
{
    if (Value == m_autoCheckPluginUpdateInfo)
        return;
    m_autoCheckPluginUpdateInfo = Value;
    WriteIniBool(QStringLiteral("AutoCheckPluginUpdateInfo"), Value);
}

void TSettings::SetThemeName(const QString &Name)
{
    if (TextEquals(Name, m_themeName))
        return;
    m_themeName = Name;
    WriteIniString(QStringLiteral("ThemeName"), Name);
}

void TSettings::SetIMEName(const QString &Name)
{
    if (Name == m_imeName)
        return;
    m_imeName = Name;
    WriteIniString(QStringLiteral("IMEName"), EncodeBlanks(Name));
}

void TSettings::SetLastGetAdDate(TDateTime Date)
{
    if (Date == m_lastGetAdDate)
        return;
    m_lastGetAdDate = Date;
    if (!m_readOnly)
        m_iniFile->WriteDateTime(MainSection, QStringLiteral("LastGetAdDate"), Date);
}

void TSettings::SetLastRecTransDate(TDateTime Date)
{
    if (Date == m_lastRecTransDate)
        return;
    m_lastRecTransDate = Date;
    if (!m_readOnly)
        m_iniFile->WriteDateTime(KobbinSection, QStringLiteral("LastRecTransDate"), Date);
}

void TSettings::SetUseAcctTypes(TAcctTypeSet Flags)
{
    Flags |= CashBit;
    if (Flags == m_useAcctTypes)
        return;
    m_useAcctTypes = Flags;
    if (m_readOnly)
        return;
    for (int kind = 1; kind <= LastAcctType; ++kind)
        m_iniFile->WriteBool(AcctTypeSection, QLatin1String(AcctTypeKeys[kind]), (Flags & (1u << kind)) != 0);
}

bool TSettings::GetQuickBuilded() const
{
    return m_iniFile->ReadBool(MainSection, QStringLiteral("QuickBuilded"), false);
}

void TSettings::SetQuickBuilded(bool Value)
{
    if (!m_readOnly)
        m_iniFile->WriteBool(MainSection, QStringLiteral("QuickBuilded"), Value);
}

void StartSettingsWriter()
{
    win::settingswriter::Start([](const QString &File, const QString &Reason) {
        TErrProcess::WriteLog(WithReason(QStringLiteral("设置没有保存：") + QDir::toNativeSeparators(File), Reason));
    });
}
