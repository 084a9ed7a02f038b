#include "PluginList.h"

#include "ExchangeBusy.h"
#include "ExportUt.h"
#include "Gbk.h"
#include "GlobalVar.h"
#include "ImportUt.h"
#include "PluginAbi.h"
#include "ProgressUnit.h"
#include "SettingUT.h"
#include "UserMessages.h"
#include "WindowMessages.h"
#include "tvUtils.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TPluginList::Factory &factory()
{
    static TPluginList::Factory instance;
    return instance;
}

// A file or folder that only root or this user can have written.
bool trustedEntry(const QString &Path, bool Folder)
{
    struct stat st{};
    if (::lstat(QFile::encodeName(Path).constData(), &st) != 0)
        return false;
    if (Folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return false;
    if (st.st_uid != 0 && st.st_uid != ::getuid())
        return false;
    return (st.st_mode & (Folder ? S_IWOTH : (S_IWOTH | S_IWGRP))) == 0;
}

// Loads a checked library. One that runs stays mapped (see the header); one that only answered its
// getters is unloaded again by the caller.
bool loadLibrary(QLibrary &Library, const QString &Path, bool Keep)
{
    if (!TPluginList::IsTrustedFile(Path))
        return false;
    Library.setFileName(Path);
    if (Keep)
        Library.setLoadHints(QLibrary::PreventUnloadHint);
    return Library.load();
}

// The host's main window, the parent of the plug-in's forms.
QWidget *hostWindow()
{
    QObject *main = RefreshNavBar ? RefreshNavBar->MainWindow() : win::FindLocalWindow(MainWindowClass);
    if (auto *w = qobject_cast<QWidget *>(main))
        return w;
    return QApplication::activeWindow();
}

bool readIdentity(QLibrary &library, TPluginInfo &Plugin);

} // namespace

TPluginList::TPluginList() : TPluginList(Settings ? Settings->GetPluginPath() : QString()) {}

TPluginList::TPluginList(const QString &Folder) : m_folder(Folder) { ScanFolder(); }

TPluginList::~TPluginList() = default;

QStringList TPluginList::KnownFileNames()
{
    return {QStringLiteral("libFerrow.so"), QStringLiteral("libGalvick.so"), QStringLiteral("libHaspel.so")};
}

bool TPluginList::IsTrustedFile(const QString &Path)
{
    const QFileInfo info(Path);
    if (Path.isEmpty() || !KnownFileNames().contains(info.fileName()))
        return false;
    QString folder = info.absolutePath();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return trustedEntry(folder, true) && trustedEntry(info.absoluteFilePath(), false);
}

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

bool TPluginList::LoadPluginInfo(const QString &Path, TPluginInfo &Plugin)
{
    Plugin.Path = Path;
    QLibrary library;
    if (!loadLibrary(library, Path, false))
        return false;
    const auto ok = readIdentity(library, Plugin);
    library.unload();
    return ok;
}

namespace {

bool readIdentity(QLibrary &library, TPluginInfo &Plugin)
{
    const auto type = reinterpret_cast<TGetPluginTypeFn>(library.resolve("GetPluginType"));
    const auto id = reinterpret_cast<TGetPluginIDFn>(library.resolve("GetPluginID"));
    const auto ver = reinterpret_cast<TGetPluginVerFn>(library.resolve("GetPluginVer"));
    const auto name = reinterpret_cast<TGetPluginNameFn>(library.resolve("GetPluginName"));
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

const TPluginInfo *TPluginList::GetPlugin(int Index) const
{
    return Index >= 0 && Index < m_plugins.size() ? &m_plugins.at(Index) : nullptr;
}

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
    if (factory())
        if (auto list = factory()())
            return list;
    return std::make_unique<TPluginList>();
}

void TPluginList::SetFactory(Factory Make) { factory() = std::move(Make); }

bool GetSysInfoXml(QString &Xml)
{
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
        ShowErrorBox(QStringLiteral("插件无法加载：") + path, QStringLiteral("E_01103"), QString(), MB_ICONERROR);
        return false;
    };
    QLibrary library;
    if (!loadLibrary(library, path, true))
        return cannotLoad();
    const auto doOnline = reinterpret_cast<TDoOnlineFn>(library.resolve("DoOnline"));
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
