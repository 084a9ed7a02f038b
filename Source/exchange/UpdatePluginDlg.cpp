/*
 * Fetches the service's plug-in listing, offers what is missing or newer than the installed
 * libraries, and installs the ticked ones. StartFetch sends the request, listingArrived decodes
 * the reply, and BuildOfferList compares it with a fresh scan of the plug-in folder. OK fills a
 * queue; when a worker thread ends, the dialog's thread installs or refuses its result and starts
 * the next. The worker does the transfer and the hash and signature checks, and the dialog reads
 * its results only after it has finished, so they need no lock. Busy and a generation number tell
 * the current download from a stopped one.
 */
#include "UpdatePluginDlg.h"

#include "Gbk.h"
#include "GlobalVar.h"
#include "PluginList.h"
#include "ProgramVersion.h"
#include "ReplyDecode.h"
#include "SettingUT.h"
#include "Upgrade.h"
#include "UserFolders.h"
#include "WholeFile.h"
#include "tvUtils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGroupBox>
#include <QHostAddress>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The single open dialog, shared by both entry points at the end. A QPointer turns null by itself
// when the dialog is destroyed, which the start-up check relies on: its dialog deletes itself and
// nobody resets this.
QPointer<TUpdatePluginDlgFm> &current()
{
    static QPointer<TUpdatePluginDlgFm> instance;
    return instance;
}

bool isLoopback(const QString &Host)
{
    const QHostAddress address(Host);
    return Host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || (!address.isNull() && address.isLoopback());
}

// A download address the updater takes: https on the service's own host.
bool trustedDownload(const QUrl &Url, const QUrl &service)
{
    // With no usable service address the service host is empty, so a URL that has a host cannot
    // match it and is refused.
    return Url.isValid() && Url.scheme() == QLatin1String("https") && !Url.host().isEmpty() &&
           Url.host().compare(service.host(), Qt::CaseInsensitive) == 0 && Url.userInfo().isEmpty();
}

// Whether this user may put files into Folder: the system allows it and the folder's mode grants its
// owner writing (a folder made read-only stays so, also for root).
bool folderWritable(const QString &Folder)
{
    const QByteArray path = QFile::encodeName(Folder);
    struct stat st{};
    return !Folder.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR)
           && ::access(path.constData(), W_OK) == 0;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// The download

TThreadDownPlug::TThreadDownPlug(const RUpdatePlugInfo &Entry, const QString &TargetPath, const QByteArray &Key)
    : m_entry(Entry), m_target(TargetPath), m_key(Key), m_service(TUpdatePluginDlgFm::ServiceBase())
{
}

// Defined here and not in the header, because destroying the unique_ptr needs the complete
// QTemporaryDir, which the header only declares.
TThreadDownPlug::~TThreadDownPlug() = default;

QByteArray TThreadDownPlug::SignedText(const QString &FileName, int Id, const QString &Ver, const QByteArray &Sha256Hex)
{
    // The line breaks keep neighbouring fields apart: id 1 with version 23 and id 12 with version
    // 3 would otherwise both read 123. The hash is lowered so that its case in the listing does
    // not matter. No line break follows the last field, and a change to any byte of this layout
    // makes existing signatures fail.
    return FileName.toUtf8() + '\n' + QByteArray::number(Id) + '\n' + Ver.toUtf8() + '\n' + Sha256Hex.toLower();
}

QString TThreadDownPlug::NotSignedText() { return QStringLiteral("插件的签名不是发布者的签名"); }
QString TThreadDownPlug::NotListedText() { return QStringLiteral("下载的文件不是列表中的插件"); }
QString TThreadDownPlug::FolderRefusedText(const QString &Reason)
{
    return QStringLiteral("插件文件夹拒绝写入：%1").arg(Reason.isEmpty() ? FileErrorReason(EIO) : Reason);
}

// Runs on the worker thread. Each refusal leaves m_downloaded empty and says why in m_why;
// m_downloaded is set by the very last statement, so a path in it means that every check has
// passed.
void TThreadDownPlug::run()
{
    const QUrl url(m_entry.Url);
    if (!trustedDownload(url, QUrl(m_service))) {
        m_why = QStringLiteral("插件的下载地址不是插件服务的地址");
        return;
    }
    // SHA-256 gives 32 bytes, hence 64 hex digits. An entry that could not pass the later checks
    // is refused before anything is requested.
    if (m_entry.Sha256.size() != 64 || m_entry.Signature.isEmpty()) {
        m_why = NotSignedText();
        return;
    }
    THttpControl control;
    // Stop() raises this same flag from the dialog's thread, which is how a running transfer is
    // ended.
    control.Abort = &m_abort;
    control.MaxBytes = MaxSize;
    control.DeadlineMs = DeadlineMs;
    control.ReadTimeoutMs = 30000;
    THttpResult result;
    QByteArray data;
    // An exception must not leave run(), as that would end the whole program. The result is reset
    // so that a half-filled one is not taken for a reply.
    try {
        data = HttpGetBytes(m_entry.Url, control, &result);
    } catch (...) {
        result = THttpResult();
    }
    if (!result.Ok()) {
        const QString reason = HttpFailureReason(result);
        m_why = reason.isEmpty() ? QStringLiteral("插件下载失败") : QStringLiteral("插件下载失败：%1").arg(reason);
        return;
    }
    // From here on the hash of the received bytes is used, not the listed text. Empty data is
    // refused even if the listing gives the correct hash of nothing.
    const QByteArray hash = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
    if (data.isEmpty() || hash != m_entry.Sha256.toLower()) {
        m_why = NotListedText();
        return;
    }
    // The signature is made over the bare file name, so any folder part is cut off. The version
    // goes in as listed text, since 1.10 and 1.1 would be the same number.
    if (!TUpgrade::VerifySignature(SignedText(QFileInfo(m_entry.FileName).fileName(), m_entry.Id, m_entry.VerText, hash),
                                   m_entry.Signature, m_key)) {
        m_why = NotSignedText();
        return;
    }
    // The library is read (loaded) from a new folder of this user's alone, never from the plug-in
    // folder, where another user may be able to put something else under its name; what is put in
    // place afterwards are the checked bytes themselves.
    const QString own = TSettings::UserDataFolder();
    const auto refused = [this, &own](const QString &Reason) {
        m_why = QStringLiteral("不能保存下载的插件到 %1：%2")
                    .arg(QDir::toNativeSeparators(own), Reason.isEmpty() ? FileErrorReason(EIO) : Reason);
    };
    // Cleared first, so that an error left behind by some earlier call is not reported as the
    // reason of this one.
    errno = 0;
    if (!win::MakeOwnFolder(own)) {
        refused(RefusalReason(errno));
        return;
    }
    errno = 0;
    // QTemporaryDir replaces the XXXXXX with a unique suffix and deletes the folder with its
    // content when destroyed. While it is held in this local, each early return below cleans up by
    // itself.
    auto folder = std::make_unique<QTemporaryDir>(own + QStringLiteral("/plugin-XXXXXX"));
    if (!folder->isValid()) {
        refused(RefusalReason(errno));
        return;
    }
    const QString copy = folder->filePath(QFileInfo(m_target).fileName());
    QString why;
    if (!WriteWholeFile(copy, data, TWholeFile::Private, &why)) {
        refused(why);
        return;
    }
    // A stop that comes after the transfer still counts: the local folder goes away with the copy,
    // and m_downloaded stays empty.
    if (m_abort.Aborted())
        return;
    m_folder = std::move(folder);
    m_data = data;
    m_downloaded = copy;
}

// Called once the thread has ended. It writes the bytes kept in memory, not the copy on disk, so a
// change to the copy cannot reach the plug-in folder. After a success the download is used up and
// a second call returns false; after a failed write it is kept until this object is destroyed.
bool TThreadDownPlug::Install(QString *Why)
{
    // Through the one whole-file writer: a new file of its own in the plug-in folder, renamed over
    // the target only while its name still leads to the file written.
    if (m_downloaded.isEmpty()) {
        if (Why)
            *Why = m_why;
        return false;
    }
    if (QString why; !WriteWholeFile(m_target, m_data, TWholeFile::Shared, &why)) {
        if (Why)
            *Why = FolderRefusedText(why);
        return false;
    }
    // A library only its owner may change, whatever the umask: the plug-in check refuses one that
    // others may write. Not through a link put under the name meanwhile.
    ::fchmodat(AT_FDCWD, QFile::encodeName(m_target).constData(), 0644, AT_SYMLINK_NOFOLLOW);
    m_downloaded.clear();
    m_data.clear();
    m_folder.reset();
    return true;
}

// ------------------------------------------------------------------------------------------------
// The dialog

QByteArray &TUpdatePluginDlgFm::TrustedKey()
{
    // Read from the program once, at the first call. The caller gets a reference and may replace
    // the key; each worker takes its own copy when it is created, so a replacement affects later
    // downloads only.
    static QByteArray key = TUpgrade::ProgramKey();
    return key;
}

TUpdatePluginDlgFm *TUpdatePluginDlgFm::Current() { return current(); }

QString TUpdatePluginDlgFm::ServiceBase()
{
    const QUrl url(Settings ? Settings->UpgradeURL() : DefaultUpgradeURL());
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    if (url.scheme() != QLatin1String("https") && !(url.scheme() == QLatin1String("http") && isLoopback(url.host())))
        return QString();
    QUrl base;
    base.setScheme(url.scheme());
    base.setHost(url.host());
    base.setPort(url.port());
    return base.toString();
}

TUpdatePluginDlgFm::TUpdatePluginDlgFm(bool AutoFetch, int PluginId, int PluginType, QWidget *parent)
    : TOkCancelDialogFm(parent), PluginIdFilter(PluginId), PluginTypeFilter(PluginType), AutoFetch(AutoFetch),
      Plugins(TPluginList::Create())
{
    setObjectName(QStringLiteral("UpdatePluginDlgFm"));
    setWindowTitle(QStringLiteral("更新联网插件"));
    UpdateIniPath = QDir(Plugins->Folder()).filePath(QStringLiteral("update.ini"));
    QWidget *client = ClientPanel();
    client->resize(420, 400);
    Panel1()->hide();
    BtnHelp()->hide();
    auto *title = new QLabel(QStringLiteral("插件列表"), client);
    title->setObjectName(QStringLiteral("lbList"));
    title->setGeometry(12, 8, 200, 18);
    CheckListPlug = new QListWidget(client);
    CheckListPlug->setObjectName(QStringLiteral("CheckListPlug"));
    CheckListPlug->setGeometry(12, 28, 396, 150);
    auto *group = new QGroupBox(QStringLiteral("插件描述"), client);
    group->setObjectName(QStringLiteral("gbDesc"));
    group->setGeometry(12, 186, 396, 140);
    memoDesc = new QPlainTextEdit(group);
    memoDesc->setObjectName(QStringLiteral("memoDesc"));
    memoDesc->setReadOnly(true);
    memoDesc->setGeometry(8, 20, 380, 112);
    lbInfo = new QLabel(client);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    // Two lines: a refused plug-in folder is named with its path.
    lbInfo->setGeometry(12, 328, 396, 34);
    lbInfo->setWordWrap(true);
    // The client is 420 wide and the buttons sit 83 apart, so OK starts at 420 - 166 - 4 = 250 and
    // Cancel at 420 - 83 - 4 = 333.
    BtnOk()->move(client->width() - 2 * 83 - 4, 364);
    BtnCancel()->move(client->width() - 83 - 4, 364);
    resize(client->size());

    // Drops whatever already ties this button to the dialog, because a click must be able to stop
    // a fetch or a download without closing. It has to come before the connect below, which it
    // would otherwise undo.
    disconnect(BtnCancel(), &QPushButton::clicked, this, nullptr);
    connect(BtnCancel(), &QPushButton::clicked, this, &TUpdatePluginDlgFm::BtnCancelClick);
    connect(BtnOk(), &QPushButton::clicked, this, &TUpdatePluginDlgFm::BtnOkClick);
    connect(CheckListPlug, &QListWidget::currentRowChanged, this, &TUpdatePluginDlgFm::CheckListPlugClick);

    // Only prepared here. The interactive path starts it just before exec(), so the window is up
    // for half a second before the request goes out.
    FetchTimer = new QTimer(this);
    FetchTimer->setSingleShot(true);
    FetchTimer->setInterval(500);
    connect(FetchTimer, &QTimer::timeout, this, &TUpdatePluginDlgFm::StartFetch);
}

TUpdatePluginDlgFm::~TUpdatePluginDlgFm()
{
    // A download still running finishes on its own; its end reaches nobody.
    if (m_thread)
        m_thread->Stop();
}

int &TUpdatePluginDlgFm::FetchTimeoutMs()
{
    static int timeout = 30000;
    return timeout;
}

void TUpdatePluginDlgFm::StartFetch()
{
    // One request at a time: a second call while one is running changes nothing, and its caller
    // gets the same FetchEnded.
    if (m_fetch)
        return;
    lbInfo->setText(QStringLiteral("正在获取插件更新信息..."));
    // Nothing to confirm until the listing is there.
    BtnOk()->setEnabled(false);
    m_fetchOk = false;
    m_fetchStopped = false;
    // Stays empty when the settings give no usable service. The request is still made, so the
    // outcome is handled in listingArrived like any other.
    QUrl url;
    if (const QString base = ServiceBase(); !base.isEmpty()) {
        url = QUrl(base + QStringLiteral("/GetPluginInfo.aspx"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("ProductID"), QStringLiteral("0003"));
        query.addQueryItem(QStringLiteral("Version"), ProgramVersionText());
        query.addQueryItem(QStringLiteral("ReqTime"), QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
        url.setQuery(query);
    }
    THttpControl control;
    control.MaxBytes = MaxListingBytes;
    control.DeadlineMs = FetchTimeoutMs();
    auto *request = new THttpRequest(url, control, this);
    m_fetch = request;
    // The request is emitting this signal, so it may not be deleted directly. deleteLater leaves
    // it valid for listingArrived. The connection is made before Start(), so that an early end is
    // not missed.
    connect(request, &THttpRequest::Finished, this, [this, request] {
        request->deleteLater();
        listingArrived(*request);
    });
    request->Start();
}

bool TUpdatePluginDlgFm::FetchPluginInfo()
{
    StartFetch();
    // If the request has already ended inside StartFetch, FetchEnded is past and waiting for it
    // would never return; hence the test.
    if (m_fetch) {
        QEventLoop loop;
        connect(this, &TUpdatePluginDlgFm::FetchEnded, &loop, &QEventLoop::quit);
        // User input is held back while waiting, so nothing else in the program can be clicked in
        // the meantime.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return m_fetchOk;
}

void TUpdatePluginDlgFm::stopFetch()
{
    if (!m_fetch)
        return;
    // Set before Abort(), which may report the end at once; listingArrived then needs to know that
    // the user asked for it.
    m_fetchStopped = true;
    m_fetch->Abort();
}

void TUpdatePluginDlgFm::listingArrived(const THttpRequest &Request)
{
    // Cleared first, so that Fetching() is already false for everything that follows, including
    // the receivers of FetchEnded.
    m_fetch = nullptr;
    if (m_fetchStopped) {
        // The user stopped it: the dialog ends without a word.
        Cancelled = true;
        done(QDialog::Rejected);
    } else {
        // Read by the rule of every reply of the service: text that is not of its encoding is no
        // listing, rather than names shown garbled.
        QString listing;
        // A failed request and an undecodable body both end as empty text, which applyListing
        // refuses as no listing.
        if (Request.Result().Ok() && !DecodeReply(Request.Body(), Request.Result().Charset, listing))
            listing.clear();
        m_fetchOk = applyListing(listing);
    }
    // Comes last, as a receiver may show the dialog or schedule its deletion. A good listing with
    // nothing to offer leaves m_fetchOk true but has set Cancelled during an automatic check, so
    // both are needed.
    emit FetchEnded(m_fetchOk && !Cancelled);
}

bool TUpdatePluginDlgFm::applyListing(const QString &Reply)
{
    const QString lower = Reply.toLower();
    // A rough test that the reply is a listing at all, so that an error page sent with a success
    // status is not read as an empty offer. Lower case, because ReadUpdateIni ignores the case of
    // keys too.
    if (!lower.contains(QLatin1String("id=")) || !lower.contains(QLatin1String("url="))) {
        if (!AutoFetch) {
            hide();
            ShowErrorBox(QStringLiteral("获取插件更新信息失败！\r\r请检查您的网络连接或者稍后再试！"), QStringLiteral("E_01601"),
                         QString(), MB_ICONERROR);
        }
        Cancelled = true;
        done(QDialog::Rejected);
        return false;
    }
    // Kept in memory only: nothing of the listing is written into the plug-in folder.
    Listing = Reply;
    BuildOfferList();
    return true;
}

// Parses sections of key=value lines. Lines before the first section, lines without a key and
// unknown keys are skipped, and a repeated key overwrites the earlier value. Trimming also removes
// the carriage return of CRLF line ends.
void TUpdatePluginDlgFm::ReadUpdateIni()
{
    Entries.clear();
    const QStringList lines = Listing.split(QLatin1Char('\n'));
    RUpdatePlugInfo *entry = nullptr;
    QList<RUpdatePlugInfo> read;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            RUpdatePlugInfo e;
            e.FileName = line.mid(1, line.size() - 2).trimmed();
            // Today's date stands in until a readable pubdate is found.
            e.PubDate = QDateTime(QDate::currentDate(), QTime());
            read.append(e);
            // Appending may move the list's storage, so the pointer is taken anew after each
            // append and is not used across one.
            entry = &read.last();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!entry || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("name"))
            entry->Name = value;
        else if (key == QLatin1String("id"))
            entry->Id = value.toInt();
        else if (key == QLatin1String("type"))
            entry->PluginType = value.toInt();
        else if (key == QLatin1String("ver")) {
            entry->VerText = value;
            // A version that is not a plain number counts as 4.0: 2.5 stays 2.5, while 1.2.3
            // becomes 4.0. VerText keeps the exact text for the signature.
            bool isNumber = false;
            const double v = value.toDouble(&isNumber);
            entry->Ver = isNumber ? v : 4.0;
        } else if (key == QLatin1String("url"))
            entry->Url = value;
        else if (key == QLatin1String("description"))
            entry->Description = value;
        else if (key == QLatin1String("pubdate")) {
            QDate d = QDate::fromString(value, QStringLiteral("yyyy-M-d"));
            if (!d.isValid())
                d = QDate::fromString(value, QStringLiteral("yyyy/M/d"));
            if (d.isValid())
                entry->PubDate = QDateTime(d, QTime());
        } else if (key == QLatin1String("sha256"))
            entry->Sha256 = value.toLatin1().toLower();
        else if (key == QLatin1String("sig"))
            entry->Signature = QByteArray::fromBase64(value.toLatin1());
    }
    // Only a known plug-in file name may be written into the plug-in folder.
    for (const RUpdatePlugInfo &e : read)
        if (TPluginList::KnownFileNames().contains(e.FileName))
            Entries.append(e);
}

// Judges by the listing's number alone, to decide what is offered; InstallDownload later compares
// the version in the library itself. An id not installed counts as newer, an equal version does
// not: with 2.5 installed, 2.5 is left out and 2.6 offered.
bool TUpdatePluginDlgFm::IsNewer(const RUpdatePlugInfo &Entry) const
{
    if (Plugins->Count() == 0)
        return true;
    for (int i = 0; i < Plugins->Count(); ++i)
        if (Plugins->GetPlugin(i)->Id == Entry.Id)
            return Plugins->GetPlugin(i)->Version < Entry.Ver;
    return true;
}

// An installed plug-in is replaced where it lies, even if its file has another name than the
// listed one; otherwise a second library with the same id would appear beside it.
QString TUpdatePluginDlgFm::TargetPath(const RUpdatePlugInfo &Entry) const
{
    const int at = Plugins->IndexOfId(Entry.Id);
    if (at >= 0 && !Plugins->GetPlugin(at)->Path.isEmpty())
        return Plugins->GetPlugin(at)->Path;
    return QDir(Plugins->Folder()).filePath(Entry.FileName);
}

// Rebuilds the offer from the stored listing. The scan has to come before IsNewer and TargetPath,
// which read its result. Row i of the list widget is Offered[i]; CheckListPlugClick and
// QueueChecked depend on that, so both must be filled together and in the same order.
void TUpdatePluginDlgFm::BuildOfferList()
{
    CheckListPlug->clear();
    Offered.clear();
    Plugins->ScanFolder();
    ReadUpdateIni();
    for (const RUpdatePlugInfo &e : Entries) {
        if (PluginIdFilter != 0 && PluginIdFilter != e.Id)
            continue;
        if (!IsNewer(e))
            continue;
        if (PluginTypeFilter != -1 && PluginTypeFilter != e.PluginType)
            continue;
        RUpdatePlugInfo offer = e;
        // From here on the offered copy carries the full target path, while Entries keeps the
        // listed name that the signature covers.
        offer.FileName = TargetPath(e);
        Offered.append(offer);
        auto *item = new QListWidgetItem(e.Name, CheckListPlug);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // A library put into a folder others may write is never loaded: nothing is installed there.
    const QString refusal = Plugins->FolderRefusal();
    CanInstall = refusal.isEmpty() && folderWritable(Plugins->Folder());
    BtnOk()->setEnabled(CanInstall);
    if (!Offered.isEmpty() && !CanInstall) {
        // The offer is shown, but nothing can be put where this user may not write.
        if (AutoFetch) {
            // An automatic check has no one to tell, so the dialog ends unseen, and Cancelled
            // keeps it from being shown afterwards.
            Cancelled = true;
            done(QDialog::Rejected);
        } else {
            lbInfo->setText(refusal.isEmpty() ? QStringLiteral("插件文件夹不可写入，无法安装插件更新！") : refusal);
        }
    } else if (!Offered.isEmpty()) {
        lbInfo->setText(QStringLiteral("请选择某项插件查看具体信息"));
    } else if (AutoFetch) {
        Cancelled = true;
        done(QDialog::Rejected);
    } else {
        lbInfo->setText(QStringLiteral("当前没有可更新的插件"));
    }
}

void TUpdatePluginDlgFm::CheckListPlugClick()
{
    const int row = CheckListPlug->currentRow();
    // The row is -1 when no item is current.
    if (row < 0 || row >= Offered.size())
        return;
    const RUpdatePlugInfo &e = Offered.at(row);
    memoDesc->setPlainText(e.Description + QStringLiteral("\n发布日期：") + e.PubDate.date().toString(QStringLiteral("yyyy年M月d日")));
}

void TUpdatePluginDlgFm::QueueChecked()
{
    Queue.clear();
    for (int i = 0; i < CheckListPlug->count() && i < Offered.size(); ++i)
        if (CheckListPlug->item(i)->checkState() == Qt::Checked)
            Queue.append(Offered.at(i));
}

// Starts a new queue. Results and Refused describe this queue only, while Installed goes on
// counting over all queues of the dialog.
void TUpdatePluginDlgFm::BtnOkClick()
{
    CheckListPlug->setEnabled(false);
    BtnOk()->setEnabled(false);
    Busy = true;
    Results.clear();
    Refused = 0;
    QueueChecked();
    StartNextDownload();
}

// Takes the next item or ends the queue; DownloadDone calls it again after each download, so one
// runs at a time. With nothing ticked the queue is empty at once and the dialog ends as accepted.
void TUpdatePluginDlgFm::StartNextDownload()
{
    if (Queue.isEmpty()) {
        Busy = false;
        // The list and OK stay disabled here. Busy is already false, so Cancel or closing the
        // window ends the dialog.
        if (Refused > 0) {
            // A refused download is said, and stays said until the user closes the dialog: the
            // results of the whole queue, each refusal with its reason, where the description was.
            memoDesc->setPlainText(Results.join(QLatin1Char('\n')));
            return;
        }
        CheckListPlug->setEnabled(true);
        BtnOk()->setEnabled(true);
        done(QDialog::Accepted);
        return;
    }
    const RUpdatePlugInfo item = Queue.takeFirst();
    lbInfo->setText(QStringLiteral("正在下载插件[") + item.Name + QStringLiteral("]..."));
    RUpdatePlugInfo entry = item;
    // The signature covers the listed file name, whatever target the file goes to.
    for (const RUpdatePlugInfo &e : Entries)
        if (e.Id == item.Id && e.Url == item.Url)
            entry.FileName = e.FileName;
    auto *thread = new TThreadDownPlug(entry, item.FileName, TrustedKey());
    // Example: download 1 is stopped and OK pressed again, which starts download 2. When the end
    // of 1 arrives, Busy is true again, but 1 is not 2, so that result is neither installed nor
    // counted.
    const quint64 generation = ++m_generation;
    m_thread = thread;
    // The end notice goes through this dialog's event loop and dies with the dialog.
    connect(thread, &QThread::finished, this, [this, thread, generation, item] {
        if (m_thread == thread)
            m_thread = nullptr;
        const bool current = Busy && generation == m_generation;
        QString why;
        // The order matters: a stopped download that completed all the same must not reach
        // InstallDownload.
        const bool installed = current && InstallDownload(item, *thread, &why);
        DownloadDone(generation, installed, why);
    });
    // The thread has no parent, so this is what frees it, also when the dialog is gone before the
    // download ends.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

bool TUpdatePluginDlgFm::InstallDownload(const RUpdatePlugInfo &Item, TThreadDownPlug &Thread, QString *Why)
{
    const auto refuse = [Why](const QString &Reason) {
        if (Why)
            *Why = Reason;
        return false;
    };
    if (Thread.Downloaded().isEmpty())
        return refuse(Thread.Why());
    // The library itself must be the listed plug-in and newer than the installed one: a signed
    // older library is never put over a newer one.
    TPluginInfo library;
    // Reads the checked copy in the user's own folder, so an unsuitable library is found out
    // before the installed one is touched.
    if (!TPluginList::ReadLibraryIdentity(Thread.Downloaded(), library) || library.Id != Item.Id)
        return refuse(TThreadDownPlug::NotListedText());
    const int at = Plugins->IndexOfId(Item.Id);
    // An equal version is refused as well: 3.0 does not replace 3.0. A plug-in not yet installed
    // has no version to beat.
    if (at >= 0 && !(library.Version > Plugins->GetPlugin(at)->Version))
        return refuse(TThreadDownPlug::NotListedText());
    return Thread.Install(Why);
}

void TUpdatePluginDlgFm::DownloadDone(quint64 Generation, bool Ok, const QString &Why)
{
    if (!Busy || Generation != m_generation)
        return;
    const QString line = lbInfo->text() + (Ok ? QStringLiteral("....成功！") : QStringLiteral("....失败！"));
    lbInfo->setText(line);
    // Every download's end stays readable, with the reason of a refusal, when the queue goes on.
    Results << (Ok || Why.isEmpty() ? line : line + QLatin1Char('\n') + Why);
    if (Ok)
        ++Installed;
    else
        ++Refused;
    StartNextDownload();
}

// What Cancel does depends on the state: during a fetch it aborts, and listingArrived then closes
// the dialog; during downloads it stops them and leaves the dialog open for another try; otherwise
// it closes.
void TUpdatePluginDlgFm::BtnCancelClick()
{
    if (Fetching()) {
        stopFetch();
        return;
    }
    if (Busy) {
        // Cleared before the stop, so that the late end of the thread is ignored and the rest of
        // the queue is not started.
        Busy = false;
        if (m_thread)
            m_thread->Stop();
        CheckListPlug->setEnabled(true);
        BtnOk()->setEnabled(true);
        return;
    }
    done(QDialog::Rejected);
}

// Also reached by the Escape key. While downloads run it does nothing; they are stopped with the
// Cancel button only.
void TUpdatePluginDlgFm::reject()
{
    if (Fetching())
        stopFetch();
    else if (!Busy)
        TOkCancelDialogFm::reject();
}

void TUpdatePluginDlgFm::closeEvent(QCloseEvent *event)
{
    if (Busy)
        event->ignore();
    else
        TOkCancelDialogFm::closeEvent(event);
}

bool ShowUpdatePluginDlg(bool AutoFetch, int PluginId, int PluginType)
{
    if (current())
        return false;
    TUpdatePluginDlgFm dialog(AutoFetch, PluginId, PluginType, QApplication::activeWindow());
    current() = &dialog;
    bool result = false;
    if (AutoFetch) {
        // FetchPluginInfo also returns true for a good listing with nothing to offer. The dialog
        // was then ended before it was shown, which exec() would not notice, so Cancelled is
        // tested as well.
        if (dialog.FetchPluginInfo() && !dialog.Cancelled)
            result = dialog.exec() == QDialog::Accepted;
    } else {
        dialog.FetchTimer->start();
        result = dialog.exec() == QDialog::Accepted && !dialog.Cancelled;
    }
    current() = nullptr;
    // A dialog closed after a refused download tells its caller of what was installed all the same.
    return result || dialog.Installed > 0;
}

void StartPluginUpdateCheck(std::function<void()> Done)
{
    // A dialog is already open, so no second check is made. Done is called all the same, as the
    // caller may be waiting for it.
    if (current()) {
        if (Done)
            Done();
        return;
    }
    auto *dialog = new TUpdatePluginDlgFm(true, 0, -1, QApplication::activeWindow());
    dialog->setWindowModality(Qt::ApplicationModal);
    current() = dialog;
    QObject::connect(dialog, &TUpdatePluginDlgFm::FetchEnded, dialog, [dialog, Done](bool Offered) {
        if (Offered) {
            // Set only for a dialog that is shown, which then deletes itself on closing; one with
            // nothing to offer is freed by the other branch.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
        } else {
            // Deferred, because the dialog is still emitting the signal that led here.
            dialog->deleteLater();
        }
        if (Done)
            Done();
    });
    dialog->StartFetch();
}
