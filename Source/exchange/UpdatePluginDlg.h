#pragma once
// The dialog "更新联网插件": asks the plug-in information service which plug-in libraries exist,
// offers those newer than the installed ones (or not installed), and downloads the chosen ones into
// the plug-in folder, one after the other on a worker thread.
//
// The listing and the libraries come from the service host of the program's settings (the host of
// UpgradeURL): over https, plain http only to this machine for the listing, through the program's
// HTTP client (a whole-request deadline, at most 1 MiB of listing). The listing is kept in memory:
// nothing is written into the plug-in folder but the libraries themselves. The fetch runs while the
// dialog is shown, and "取消" ends it at once.
//
// A listed library is offered only under one of the known plug-in file names, and is installed only
// when its bytes hash (SHA-256) to the listing's "sha256", the listing's "sig" is an Ed25519
// signature by the program's key over its file name, id, version text and that hash, and the
// library itself, read before it is put in place, has the listed id and a version above the
// installed one. The file is written beside its target under a temporary name and renamed over it
// only when complete and checked; a failed or stopped download leaves the installed library as it
// was. A plug-in folder this user may not write still gets its offer list, with the note that
// nothing can be installed there.
#include "OkCancelDialgUFM.h"

#include "HttpClient.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTemporaryDir;
class QTimer;
class TPluginList;

struct RUpdatePlugInfo
{
    QString Name;
    int Id = 0;
    int PluginType = 0;
    double Ver = 4.0;
    QString VerText; // "ver" as listed (signed)
    QString FileName; // the section name; in an offered item the download target
    QString Url;
    QString Description;
    QDateTime PubDate;
    QByteArray Sha256;    // hex, lower case
    QByteArray Signature; // raw
};

// Downloads one library and checks it; a copy of it is kept in a folder of this user's alone, for the
// library to be read before it is put in place.
class TThreadDownPlug : public QThread
{
    Q_OBJECT
public:
    TThreadDownPlug(const RUpdatePlugInfo &Entry, const QString &TargetPath, const QByteArray &Key);
    // Removes a download that was not installed.
    ~TThreadDownPlug() override;
    // The message the listing's signature covers: file name, id, version text and hash, one a line.
    static QByteArray SignedText(const QString &FileName, int Id, const QString &Ver, const QByteArray &Sha256Hex);
    // Ends the download at once (any thread).
    void Stop() { m_abort.Abort(); }
    // The checked download's copy, once the thread has ended; empty when it failed or was stopped.
    const QString &Downloaded() const { return m_downloaded; }
    // Puts the download in place of the target; false when there is none or it cannot be moved
    // (Why, when given, then says why).
    bool Install(QString *Why = nullptr);
    // Why the download was refused, once the thread has ended; empty when it was not (or stopped).
    const QString &Why() const { return m_why; }
    // The reasons of a refusal.
    static QString NotSignedText();
    static QString NotListedText();
    static QString FolderRefusedText(const QString &Reason);

    static constexpr qint64 MaxSize = 64LL * 1024 * 1024;
    // The whole download's deadline, in ms.
    static constexpr int DeadlineMs = 10 * 60 * 1000;

protected:
    void run() override;

private:
    RUpdatePlugInfo m_entry;
    QString m_target;
    QByteArray m_key;
    QString m_service;
    THttpAbort m_abort;
    QString m_downloaded;
    QString m_why;
    QByteArray m_data;                      // the checked bytes
    std::unique_ptr<QTemporaryDir> m_folder; // holds the copy; removed with it
};

class TUpdatePluginDlgFm : public TOkCancelDialogFm
{
    Q_OBJECT
public:
    TUpdatePluginDlgFm(bool AutoFetch, int PluginId, int PluginType, QWidget *parent = nullptr);
    ~TUpdatePluginDlgFm() override;

    // The key downloads must be signed with (the program's key; tests put their own).
    static QByteArray &TrustedKey();
    // The dialog while ShowUpdatePluginDlg shows it (tests).
    static TUpdatePluginDlgFm *Current();
    // The service's address "<scheme>://<host>[:port]" from the settings; empty when not usable.
    static QString ServiceBase();
    // The listing request's deadline, in ms.
    static int &FetchTimeoutMs();
    static constexpr qint64 MaxListingBytes = 1024 * 1024;

    // Starts asking the service for the listing; FetchEnded follows once the reply is taken.
    void StartFetch();
    bool Fetching() const { return !m_fetch.isNull(); }
    // Asks and waits. False when the listing could not be had (interactive: after the error box
    // E_01601) or the fetch was stopped.
    bool FetchPluginInfo();
    // Reads Listing into Entries.
    void ReadUpdateIni();
    void BuildOfferList();
    bool IsNewer(const RUpdatePlugInfo &Entry) const;
    QString TargetPath(const RUpdatePlugInfo &Entry) const;
    void QueueChecked();
    void StartNextDownload();
    // Ends one download's line with its result. When the queue has ended with a refused download,
    // the dialog stays open with every download's result and the reason of each refusal.
    void DownloadDone(quint64 Generation, bool Ok, const QString &Why = QString());
    // Puts a finished download in place when the library is what the listing says and newer than
    // the installed one; Why (when given) says why not.
    bool InstallDownload(const RUpdatePlugInfo &Item, TThreadDownPlug &Thread, QString *Why = nullptr);
    void CheckListPlugClick();
    void BtnOkClick();
    void BtnCancelClick();

    int PluginIdFilter = 0;
    int PluginTypeFilter = -1;
    bool AutoFetch = false;
    bool Busy = false;
    bool Cancelled = false; // the fetch ended the dialog
    bool CanInstall = true; // the plug-in folder may be written
    int Installed = 0;      // libraries put in place while the dialog was open
    int Refused = 0;        // refused downloads of the last queue
    QStringList Results;    // the last queue's result lines
    // Where the listing was once stored; it is kept in Listing instead and this file is never written.
    QString UpdateIniPath;
    QString Listing;
    std::unique_ptr<TPluginList> Plugins;
    QList<RUpdatePlugInfo> Entries, Offered, Queue;

    QListWidget *CheckListPlug = nullptr;
    QPlainTextEdit *memoDesc = nullptr;
    QLabel *lbInfo = nullptr;
    QTimer *FetchTimer = nullptr;

signals:
    // The fetch has ended; Offered when the dialog has something to show.
    void FetchEnded(bool Offered);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void listingArrived(const THttpRequest &Request);
    bool applyListing(const QString &Reply);
    void stopFetch();

    quint64 m_generation = 0;
    TThreadDownPlug *m_thread = nullptr;
    QPointer<THttpRequest> m_fetch;
    bool m_fetchOk = false;
    bool m_fetchStopped = false;
};

// Runs the dialog: AutoFetch asks the service before anything is shown and stays silent on failure
// or when nothing is offered; PluginId 0 offers every id, PluginType -1 every kind. True when the
// dialog ended with OK (every queued download was installed), or when a library was installed before a
// refused download kept the dialog open.
bool ShowUpdatePluginDlg(bool AutoFetch, int PluginId, int PluginType);
// The check at start-up: asks the service without showing or holding anything, and shows the dialog
// (every id and kind) only when something can be offered. Done is called once the fetch has ended.
void StartPluginUpdateCheck(std::function<void()> Done);
