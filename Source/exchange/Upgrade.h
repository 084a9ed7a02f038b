#pragma once
// The program upgrade: asks the upgrade service whether a newer version exists and, once the user
// agreed, hands the work to the upgrade tool beside the executable; or applies an upgrade patch file
// the user picked (offline upgrade).
//
// What comes from outside is checked before anything runs: the service is asked over https (plain
// http only to this machine) through the program's HTTP client (ConnectTimeout is the whole
// request's deadline, the reply is read up to 1 MiB and only from the service's host); a reply with
// a document type declaration is refused; a download page of the reply is opened, and a package
// address goes on the task list, only when it is an https address of the service's own host and
// port without a user part; a package version must have the program's version shape (d.dd. and ten
// digits); and a patch file is handed to the tool only when its detached Ed25519 signature (the
// file's name + ".sig") verifies against the program's key. The tool itself downloads and checks the
// packages of the task list. The request carries the version keys only.
//
// The book is closed (OnUpgradePrepare) only once the tool has started: a hand-off that could not
// start leaves the program as it was. The hand-off text has its fields percent-escaped ('%', '|'
// and control characters), so no field can shift another, and carries no command line.
//
// The interactive check waits in a small window whose "中止" ends the request at once; StartCheck
// runs the silent check without holding the window at all.
//
// User interface thread only; one object per check.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class THttpRequest;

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

    // The largest reply read.
    static constexpr qint64 MaxReplyBytes = 1024 * 1024;

    // True when the hand-off was started or the program ends for a compulsory upgrade. Waits for the
    // reply (interactive: in a window with "中止").
    bool CheckUpgrade();
    // The same without waiting: Done is called with that result once the check has ended. The object
    // must live until then.
    void StartCheck(std::function<void(bool HandedOver)> Done);
    // 1 when the hand-off was started, else 0.
    int ApplyPatchFile(const QString &FileName);
    // True when the tool was started (the book is then closed through OnUpgradePrepare).
    bool StartUpgradeTool(const QString &PatchFile);
    // The text handed to the tool: five fields, seven with a proxy, each escaped.
    QString HandOffText(const QString &PatchFile) const;
    // A field of the hand-off text: '%', '|' and control characters as "%" and two hex digits.
    static QString HandOffField(const QString &Text);

    // The trailer inside the last 256 bytes of a patch; Id -1 and empty texts when missing or invalid.
    static TPatchTrailer ReadPatchTrailer(const QString &FileName);
    // True when Signature is a valid Ed25519 signature of Data under the raw public Key.
    static bool VerifySignature(const QByteArray &Data, const QByteArray &Signature, const QByteArray &Key);
    // The key of the program's release builds.
    static QByteArray ProgramKey();

    // An https address of the service's own host and port, without a user part.
    bool IsServiceAddress(const QUrl &Url) const;

private:
    THttpRequest *makeRequest();
    bool takeReply(const THttpRequest *Request, bool UserStopped);
    bool confirm(bool Force);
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
