#pragma once
// The dialog "更新联网插件": asks the plug-in information service which plug-in libraries exist,
// offers those newer than the installed ones (or not installed), and downloads the chosen ones into
// the plug-in folder, one after the other on a worker thread.
//
// The listing and the libraries come from the service host of the program's settings (the host of
// UpgradeURL): over https, plain http only to this machine for the listing. A listed library is
// offered only under one of the known plug-in file names, and is installed only when its bytes hash
// (SHA-256) to the listing's "sha256" and the listing's "sig" is an Ed25519 signature by the
// program's key over its file name, id and that hash. The file is written beside its target under a
// temporary name and renamed over it only when complete and checked; a failed or stopped download
// leaves the installed library as it was.
#include "OkCancelDialgUFM.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTimer;
class TPluginList;

struct RUpdatePlugInfo
{
    QString Name;
    int Id = 0;
    int PluginType = 0;
    double Ver = 4.0;
    QString FileName; // the section name; in an offered item the download target
    QString Url;
    QString Description;
    QDateTime PubDate;
    QByteArray Sha256;    // hex, lower case
    QByteArray Signature; // raw
};

// Downloads one library to its target through a checked temporary file.
class TThreadDownPlug : public QThread
{
    Q_OBJECT
public:
    TThreadDownPlug(const RUpdatePlugInfo &Entry, const QString &TargetPath, const QByteArray &Key);
    // The message the listing's signature covers: file name, id and hash, one a line.
    static QByteArray SignedText(const QString &FileName, int Id, const QByteArray &Sha256Hex);
    void Stop() { m_stop = true; }
    bool Success() const { return m_success; }

    static constexpr qint64 MaxSize = 64LL * 1024 * 1024;

protected:
    void run() override;

private:
    RUpdatePlugInfo m_entry;
    QString m_target;
    QByteArray m_key;
    QString m_service;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_success{false};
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

    // False when the listing could not be had (interactive: after the error box E_01601).
    bool FetchPluginInfo();
    void ReadUpdateIni();
    void BuildOfferList();
    bool IsNewer(const RUpdatePlugInfo &Entry) const;
    QString TargetPath(const RUpdatePlugInfo &Entry) const;
    void QueueChecked();
    void StartNextDownload();
    void DownloadDone(quint64 Generation, bool Ok);
    void CheckListPlugClick();
    void BtnOkClick();
    void BtnCancelClick();

    int PluginIdFilter = 0;
    int PluginTypeFilter = -1;
    bool AutoFetch = false;
    bool Busy = false;
    bool Cancelled = false; // the fetch ended the dialog
    QString UpdateIniPath;
    std::unique_ptr<TPluginList> Plugins;
    QList<RUpdatePlugInfo> Entries, Offered, Queue;

    QListWidget *CheckListPlug = nullptr;
    QPlainTextEdit *memoDesc = nullptr;
    QLabel *lbInfo = nullptr;
    QTimer *FetchTimer = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    quint64 m_generation = 0;
    TThreadDownPlug *m_thread = nullptr;
};

// Runs the dialog: AutoFetch asks the service before anything is shown and stays silent on failure
// or when nothing is offered; PluginId 0 offers every id, PluginType -1 every kind. True when the
// dialog ended with OK (every queued download was attempted).
bool ShowUpdatePluginDlg(bool AutoFetch, int PluginId, int PluginType);
