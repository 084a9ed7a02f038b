#pragma once
// The program upgrade: asks the upgrade service whether a newer version exists and, once the user
// agreed, hands the work to the upgrade tool beside the executable; or applies an upgrade patch file
// the user picked (offline upgrade).
//
// What comes from outside is checked before anything runs: the service is asked over https (plain
// http only to this machine), a download page of the reply is opened only when it is an https
// address on the service's own host, and a patch file is handed to the tool only when its detached
// Ed25519 signature (the file's name + ".sig") verifies against the program's key. The tool itself
// downloads and checks the packages of the task list. The request carries the version keys only.
//
// User interface thread only; one object per check.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

struct TPatchTrailer
{
    QString Name;
    int Id = -1;
    QString InnerVersion;
    QString MinVersion;
    QString TargetVersion;
};

class TUpgrade : public QObject
{
    Q_OBJECT
public:
    explicit TUpgrade(QObject *Owner = nullptr);

    QString ProductID = QStringLiteral("-1");
    QString ProductName;
    QString CurrentVersion = QStringLiteral("1.0");
    QString InnerVersion;
    QString LatestVersion = QStringLiteral("1.0");
    QString PostUrl;
    QString UpgradeProgram;
    QString ProxyIP;
    int ProxyPort = 0;
    QString InstallDir;
    QString Hint;
    bool ShowHint = true;
    int ConnectTimeout = 5000;
    QString PackageListFile;
    // The folder of the upgrade tool (the executable's folder).
    QString ProgramDir;
    // The raw 32-byte Ed25519 public key that patch files must be signed with.
    QByteArray TrustedKey;
    // How long the tool's window is waited for, in ms.
    int ToolWindowTimeout = 20000;

    // Asked before every upgrade; true to go ahead. Empty: a Yes/No box.
    std::function<bool(const QString &Current, const QString &Latest, const QString &Text, bool Force)>
        OnUpgradeConfirm;
    // Runs before the tool takes over (the main window closes its book).
    std::function<void()> OnUpgradePrepare;
    // Opens a download page in the system's browser. Empty: QDesktopServices.
    std::function<void(const QUrl &Url)> OpenUrl;
    // Ends the program for a compulsory upgrade. Empty: the application quits.
    std::function<void()> Terminate;

    // True when the hand-off was started or the program ends for a compulsory upgrade.
    bool CheckUpgrade();
    // 1 when the hand-off was started, else 0.
    int ApplyPatchFile(const QString &FileName);
    void StartUpgradeTool(const QString &PatchFile);
    // The text handed to the tool: five fields, seven with a proxy.
    QString HandOffText(const QString &PatchFile) const;

    // The trailer inside the last 256 bytes of a patch; Id -1 and empty texts when missing or invalid.
    static TPatchTrailer ReadPatchTrailer(const QString &FileName);
    // True when Signature is a valid Ed25519 signature of Data under the raw public Key.
    static bool VerifySignature(const QByteArray &Data, const QByteArray &Signature, const QByteArray &Key);
    // The key of the program's release builds.
    static QByteArray ProgramKey();

private:
    bool fetchReply(QByteArray &Reply);
    bool confirm(bool Force);
    bool isTrustedPage(const QUrl &Url) const;
    void terminate();
};

// The proxy of a proxy setting: the http entry of per-protocol entries, without scheme; the port after
// the colon (80 when missing or not a number).
QString ExtractHttpProxy(const QString &ProxyServer);
void SplitProxy(const QString &Proxy, QString &Host, int &Port);
// The current user's http proxy from the environment (http_proxy, HTTP_PROXY); empty and 0 when none.
void GetBrowserProxy(QString &ProxyIP, int &ProxyPort);
// The program's arguments from its path on, joined by blanks.
QString GetCommandLineText();
