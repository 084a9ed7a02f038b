/*
 * Finds the online-banking libraries in one folder, reads the identity of each, and runs one on
 * request, merging its answer into the book. A scan goes from LoadPluginInfo through
 * ReadLibraryIdentity to identityOf, which loads a library only when identities() has no record of
 * that file version. A run goes from RunPlugin to CallDoOnline, which checks and opens the file
 * afresh, passes it the GetSysInfoXml document and hands the returned text to TImport. Texts cross
 * the library boundary in GBK and are QString on this side.
 */
#include "PluginList.h"

#include "ExchangeBusy.h"
#include "ExportUt.h"
#include "Gbk.h"
#include "GlobalVar.h"
#include "ImportUt.h"
#include "PluginAbi.h"
#include "PluginListTrust.h"
#include "ProgressUnit.h"
#include "SettingUT.h"
#include "UserMessages.h"
#include "WindowMessages.h"
#include "tvUtils.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace {

TPluginList::Factory &factory()
{
    static TPluginList::Factory instance;
    return instance;
}

// What was read of each library version this run (failures too): a library is loaded for its
// identity once, however many registers, sheets and wizards list the plug-ins.
struct TReadIdentity
{
    TPluginFileId File;
    bool Ok = false;
    TPluginInfo Info;
};

QList<TReadIdentity> &identities()
{
    static QList<TReadIdentity> read;
    return read;
}

bool readIdentity(const TPluginFile &File, TPluginInfo &Plugin);

// The identity of the opened library: from this run's record of that version, else read now.
bool identityOf(TPluginFile &File, TPluginInfo &Plugin)
{
    for (const TReadIdentity &known : identities())
        if (known.File == File.Id()) {
            // The record holds the path the version was first read from; the caller's own path
            // must survive the copy, because CallDoOnline opens the library by it.
            const QString path = Plugin.Path;
            Plugin = known.Info;
            Plugin.Path = path;
            return known.Ok;
        }
    // A failed Load skips the getters, and Unload then has nothing to do. The outcome is recorded
    // either way, so a file that failed is not tried again until its identity changes.
    const bool ok = File.Load(false) && readIdentity(File, Plugin);
    File.Unload();
    identities().append({File.Id(), ok, Plugin});
    return ok;
}

// The host's main window, the parent of the plug-in's forms.
QWidget *hostWindow()
{
    // qobject_cast gives null both for a null object and for one that is no widget; either falls
    // through to the active window, which may itself be null.
    QObject *main = RefreshNavBar ? RefreshNavBar->MainWindow() : win::FindLocalWindow(MainWindowClass);
    if (auto *w = qobject_cast<QWidget *>(main))
        return w;
    return QApplication::activeWindow();
}

} // namespace

TPluginList::TPluginList() : TPluginList(Settings ? Settings->GetPluginPath() : QString()) {}

// ScanFolder is virtual, but a call from a constructor runs this class's own version: a derived
// list that overrides it must fill itself in its own constructor.
TPluginList::TPluginList(const QString &Folder) : m_folder(Folder) { ScanFolder(); }

TPluginList::~TPluginList() = default;

QStringList TPluginList::KnownFileNames()
{
    return {QStringLiteral("libFerrow.so"), QStringLiteral("libGalvick.so"), QStringLiteral("libHaspel.so")};
}

bool TPluginList::IsTrustedFile(const QString &Path)
{
    return KnownFileNames().contains(QFileInfo(Path).fileName()) && TPluginFile().Open(Path);
}

// Positions in m_plugins are not positions in KnownFileNames: a library that is absent or refused
// is skipped, so with only libGalvick.so missing, libHaspel.so moves up to index 1.
void TPluginList::ScanFolder()
{
    m_plugins.clear();
    if (m_folder.isEmpty())
        return;
    const QDir dir(m_folder);
    for (const QString &name : KnownFileNames()) {
        TPluginInfo plugin;
        if (LoadPluginInfo(dir.filePath(name), plugin))
            m_plugins << plugin;
    }
}

QString TPluginList::FolderRefusal() const { return PluginFolderRefusal(m_folder); }

QString PluginFolderRefusal(const QString &Folder)
{
    const QFileInfo folder(Folder);
    QString why;
    // exists() follows links and is false for a dangling one, so isSymLink() sends that case to
    // the check too instead of treating it as no folder.
    if (Folder.isEmpty() || !(folder.exists() || folder.isSymLink()) || IsTrustedPluginFolder(Folder, &why))
        return QString();
    return QStringLiteral("插件文件夹不是当前用户独有的：%1").arg(why);
}

QString TPluginList::NoPluginText(const QString &Text) const
{
    const QString refusal = FolderRefusal();
    return refusal.isEmpty() ? Text : refusal;
}

bool TPluginList::LoadPluginInfo(const QString &Path, TPluginInfo &Plugin)
{
    return KnownFileNames().contains(QFileInfo(Path).fileName()) && ReadLibraryIdentity(Path, Plugin);
}

bool TPluginList::ReadLibraryIdentity(const QString &Path, TPluginInfo &Plugin)
{
    // Set before identityOf, which carries this path over when it copies a recorded identity.
    Plugin.Path = Path;
    TPluginFile file;
    return file.Open(Path) && identityOf(file, Plugin);
}

namespace {

// All four getters must resolve before the first is called. If one throws, Plugin may be half
// filled, so callers must go by the return value and drop it on false.
bool readIdentity(const TPluginFile &File, TPluginInfo &Plugin)
{
    const auto type = reinterpret_cast<TGetPluginTypeFn>(File.Resolve("GetPluginType"));
    const auto id = reinterpret_cast<TGetPluginIDFn>(File.Resolve("GetPluginID"));
    const auto ver = reinterpret_cast<TGetPluginVerFn>(File.Resolve("GetPluginVer"));
    const auto name = reinterpret_cast<TGetPluginNameFn>(File.Resolve("GetPluginName"));
    if (!type || !id || !ver || !name)
        return false;
    try {
        const char *text = name();
        Plugin.Name = gbk::decode(QByteArray(text ? text : ""));
        Plugin.Id = id();
        Plugin.PluginType = type();
        Plugin.Version = ver();
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace

// The pointer leads into m_plugins and is good only until the next ScanFolder, which clears the
// list.
const TPluginInfo *TPluginList::GetPlugin(int Index) const
{
    return Index >= 0 && Index < m_plugins.size() ? &m_plugins.at(Index) : nullptr;
}

// If the first two plug-ins in the list both report ID 5, the search stops at index 0 and
// RunPlugin does not reach the second.
int TPluginList::IndexOfId(int Id) const
{
    for (qsizetype i = 0; i < m_plugins.size(); ++i)
        if (m_plugins.at(i).Id == Id)
            return int(i);
    return -1;
}

QString TPluginList::NameOfId(int Id) const
{
    const int index = IndexOfId(Id);
    return index >= 0 ? m_plugins.at(index).Name : QStringLiteral("未知");
}

bool TPluginList::RunPlugin(int Id, const QString &ClientNo, const QString &AcctNo, const QString &AcctName,
                            int OptType)
{
    const int index = IndexOfId(Id);
    if (index < 0)
        return false;
    // A copy: the run may end with a rescan of this list.
    const TPluginInfo plugin = m_plugins.at(index);
    return CallDoOnline(plugin, ClientNo, AcctNo, AcctName, OptType);
}

std::unique_ptr<TPluginList> TPluginList::Create()
{
    // A factory that returns null falls back to the plain list, so Create itself does not return
    // null.
    if (factory())
        if (auto list = factory()())
            return list;
    return std::make_unique<TPluginList>();
}

void TPluginList::SetFactory(Factory Make) { factory() = std::move(Make); }

bool GetSysInfoXml(QString &Xml)
{
    // Cleared first: if the build throws, the assignment never happens and the caller is left with
    // an empty text, not an old one.
    Xml.clear();
    try {
        TExport exporter;
        Xml = exporter.BuildSysInfo();
        return true;
    } catch (...) {
    }
    ShowErrorBox(QStringLiteral("取得系统信息出错！"), QStringLiteral("E_01110"), QString(), MB_ICONERROR);
    return false;
}

bool CallDoOnline(const TPluginInfo &Plugin, const QString &ClientNo, const QString &AcctNo, const QString &AcctName,
                  int OptType)
{
    if (ExchangeBusy)
        return false;
    const QString path = Plugin.Path;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowErrorBox(QStringLiteral("没有找到插件") + path + QStringLiteral("！"), QStringLiteral("E_01103"), QString(),
                     MB_ICONERROR);
        return false;
    }
    const auto cannotLoad = [&path] {
        // A folder others may have written to since the list was made is named as the cause.
        const QString refusal = PluginFolderRefusal(QFileInfo(path).absolutePath());
        ShowErrorBox(QStringLiteral("插件无法加载：") + path + (refusal.isEmpty() ? QString() : QStringLiteral("\n") + refusal),
                     QStringLiteral("E_01103"), QString(), MB_ICONERROR);
        return false;
    };
    // The file checked is the file mapped: both through one descriptor.
    TPluginFile library;
    // The name is tested again because Plugin comes from the caller, and ReadLibraryIdentity fills
    // one for any file name. Load(true) keeps the code mapped after this call ends.
    if (!TPluginList::KnownFileNames().contains(QFileInfo(path).fileName()) || !library.Open(path) || !library.Load(true))
        return cannotLoad();
    const auto doOnline = reinterpret_cast<TDoOnlineFn>(library.Resolve("DoOnline"));
    if (!doOnline)
        return cannotLoad();

    // Without the book's system information the plug-in cannot map its accounts: it does not run.
    QString sysInfo;
    if (!GetSysInfoXml(sysInfo))
        return false;
    const QByteArray sysInfoBytes = gbk::encode(sysInfo);
    const QByteArray clientNo = gbk::encode(ClientNo);
    const QByteArray acctNo = gbk::encode(AcctNo);
    const QByteArray acctName = gbk::encode(AcctName);
    // The texts live in the byte arrays above for the whole call; an empty one is "" and never null.
    const TLoginInfo login{clientNo.constData(), acctNo.constData(), acctName.constData()};

    QByteArray result;
    try {
        const char *answer = doOnline(static_cast<void *>(hostWindow()), &login, sysInfoBytes.constData(), OptType);
        // The text belongs to the plug-in and lasts only until its next call: copied at once.
        result = QByteArray(answer ? answer : "");
    } catch (...) {
        HideProgress();
        return false;
    }
    HideProgress();
    if (result.trimmed().isEmpty())
        return false;

    bool imported = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An exception must not escape here: override cursors are stacked, and leaving before
    // restoreOverrideCursor would keep the wait cursor on screen. ImportXml reports success as 0.
    try {
        TImport importer;
        importer.SelectAllKinds();
        importer.PluginResult = true;
        imported = importer.ImportXml(result, nullptr) == 0;
    } catch (...) {
        imported = false;
    }
    HideProgress();
    QApplication::restoreOverrideCursor();
    if (imported)
        if (QObject *main = win::FindLocalWindow(MainWindowClass))
            win::PostMessageToWindow(main, UM_REFRESHNAVBAR, 0, 0);
    return imported;
}
