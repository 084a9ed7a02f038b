/*
 * Asks an upgrade service over HTTP whether a newer version exists, or reads a patch file, and
 * passes the work to a separate tool process. An online check runs from makeRequest through
 * CheckUpgrade, which waits, or StartCheck, which returns at once; both end in takeReply, which
 * parses the reply, writes the task list and asks the user. ApplyPatchFile is the offline path.
 * The two paths meet in StartUpgradeTool, which launches the tool, waits for its window and posts
 * it HandOffText. The public fields are shared state, to be set before a check starts.
 */
#include "Upgrade.h"

#include "HttpClient.h"
#include "SettingUT.h"
#include "WindowMessages.h"
#include "tvUtils.h"
#include "WholeFile.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkProxy>
#include <QPushButton>
#include <QRegularExpression>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr quint32 WM_COPYDATA = 0x004A;
// StartUpgradeTool both waits for a window of this class and posts to it, so the name must match
// the one the tool registers.
const char *const ToolWindowClass = "TTvUpgradeProgram";

// Blanks and control characters off both ends.
QString trimmed(const QString &Text)
{
    qsizetype from = 0, to = Text.size();
    while (from < to && Text.at(from).unicode() <= 32)
        ++from;
    while (to > from && Text.at(to - 1).unicode() <= 32)
        --to;
    return Text.mid(from, to - from);
}

// The Has flags tell a missing element from an empty one, which takeReply treats differently. A
// default-built value, with HasRoot false, stands for a refused reply.
struct TReply
{
    bool HasRoot = false;
    bool HasLatest = false;
    bool HasHint = false;
    bool HasPackages = false;
    bool HasForce = false;
    QString Latest, Hint, Force;
    QList<QPair<QString, QString>> Packages; // VER, address
};

TReply parseReply(const QByteArray &Bytes)
{
    TReply reply;
    QXmlStreamReader xml(Bytes);
    // Like every reader of outside documents: no document type declaration (entities).
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement)
        if (xml.tokenType() == QXmlStreamReader::DTD)
            return reply;
    // The loop above also ends at the end of the data or on an error, so the token is tested again
    // before the name.
    if (xml.tokenType() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("ROOT"))
        return reply;
    reply.HasRoot = true;
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == QLatin1String("LATESTVERSION")) {
            reply.HasLatest = true;
            reply.Latest = trimmed(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (name == QLatin1String("HINT")) {
            reply.HasHint = true;
            reply.Hint = trimmed(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (name == QLatin1String("FORCEUPGRADE")) {
            reply.HasForce = true;
            reply.Force = trimmed(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (name == QLatin1String("PACKAGEURL")) {
            reply.HasPackages = true;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("PACKAGEURLDETAIL")) {
                    // The attribute has to be read first: readElementText moves the reader on to
                    // the end tag, where the attributes are gone.
                    const QString ver = trimmed(xml.attributes().value(QLatin1String("VER")).toString());
                    reply.Packages.append({ver, trimmed(xml.readElementText(QXmlStreamReader::IncludeChildElements))});
                } else {
                    // Steps over an unknown element with its whole subtree, so that the loop goes
                    // on with its next sibling.
                    xml.skipCurrentElement();
                }
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // An error anywhere drops what was already read, so a reply cut off halfway is never acted on
    // in part.
    if (xml.hasError())
        return TReply();
    return reply;
}

// Comma-text: items split at commas outside double quotes; a doubled quote inside quotes is one.
QStringList splitCommaText(const QString &Text)
{
    // For example, 1,"a,b",,x gives the four items 1 / a,b / (empty) / x. A quote that is never
    // closed runs to the end of the text.
    QStringList items;
    QString item;
    bool quoted = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('"')) {
                    item += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                item += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item has no comma after it. Empty items are kept, even for an empty text, because
    // ReadPatchTrailer goes by position.
    items << item;
    return items;
}

// The version up to (not including) its second dot.
QString shortVersion(const QString &Version)
{
    const qsizetype first = Version.indexOf(QLatin1Char('.'));
    // A version with fewer than two dots comes back whole; "5.70.0000000012" becomes "5.70".
    const qsizetype second = first < 0 ? -1 : Version.indexOf(QLatin1Char('.'), first + 1);
    return second < 0 ? Version : Version.left(second);
}

// -1 marks text that is no number; ApplyPatchFile refuses any trailer with a negative id.
int toIdOrMinusOne(const QString &Text)
{
    bool ok = false;
    const int id = Text.trimmed().toInt(&ok);
    return ok ? id : -1;
}

bool upgradeIsLoopback(const QString &Host)
{
    if (Host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(Host);
    return !address.isNull() && address.isLoopback();
}

// A package version of the task list: the program's version shape, "5.70." and a ten-digit code.
bool isPackageVersion(const QString &Ver)
{
    // Explicit digit ranges admit ASCII digits only, so the toLatin1 in takeReply loses nothing.
    // "5.70.0000000012" matches, "5.7.12" does not.
    static const QRegularExpression shape(QStringLiteral("^[0-9]\\.[0-9]{2}\\.[0-9]{10}$"));
    return shape.match(Ver).hasMatch();
}

// Waits for Request in a small modal window whose "中止" (or closing it) ends the request; true
// when the user stopped it.
bool waitInWindow(THttpRequest &Request, const QString &Caption)
{
    QDialog box(QApplication::activeWindow());
    box.setObjectName(QStringLiteral("UpgradeWaitFm"));
    box.setWindowTitle(Caption);
    box.setMinimumWidth(280);
    auto *layout = new QVBoxLayout(&box);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->setSpacing(12);
    auto *text = new QLabel(QStringLiteral("正在取得升级信息，请稍候..."), &box);
    text->setObjectName(QStringLiteral("lbWait"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto *stop = new QPushButton(QStringLiteral("中止"), &box);
    stop->setObjectName(QStringLiteral("BtnAbort"));
    layout->addWidget(stop, 0, Qt::AlignHCenter);
    bool stopped = false;
    QObject::connect(stop, &QPushButton::clicked, &box, &QDialog::reject);
    QObject::connect(&box, &QDialog::rejected, &box, [&] {
        // Taken before Abort, while the request's state still tells whether the user cut it short
        // or it had already ended.
        stopped = !Request.IsFinished();
        Request.Abort();
    });
    // Connected before Start so that an early finish is not missed; accept closes the box without
    // running the rejected handler.
    QObject::connect(&Request, &THttpRequest::Finished, &box, &QDialog::accept);
    Request.Start();
    // A request that finished inside Start has already sent its signal, and exec would then wait
    // for a close that no longer comes by itself.
    if (!Request.IsFinished())
        box.exec();
    return stopped;
}

} // namespace

TUpgrade::TUpgrade(QObject *Owner)
    : QObject(Owner)
{
    // These are defaults that the owner may replace before a check; UpgradeCheck.cpp does so with
    // the address.
    PostUrl = DefaultUpgradeURL();
#ifdef Q_OS_WIN
    UpgradeProgram = QStringLiteral("upgrade.exe");
#else
    UpgradeProgram = QStringLiteral("upgrade");
#endif
    ProgramDir = QCoreApplication::applicationDirPath();
    // Worked out once, here: changing ProgramDir later moves the place where the tool is looked
    // for, but not this list.
    PackageListFile = QDir(ProgramDir).filePath(QStringLiteral("upgradetask.lst"));
    TrustedKey = ProgramKey();
    GetBrowserProxy(ProxyIP, ProxyPort);
}

QByteArray TUpgrade::ProgramKey()
{
    static const unsigned char key[32] = {0xaf, 0xb7, 0xde, 0x44, 0xc3, 0x2d, 0x43, 0xbf, 0xda, 0x78, 0xec,
                                          0x66, 0xde, 0x9f, 0x96, 0x94, 0x79, 0x9f, 0x15, 0xf2, 0xe3, 0x95,
                                          0x34, 0x74, 0xc9, 0x8e, 0x14, 0x1b, 0x9c, 0xb9, 0x5f, 0xf7};
    // The size is passed because the array has no terminating zero.
    return QByteArray(reinterpret_cast<const char *>(key), sizeof key);
}

// Any failure gives false: a wrong length, a key OpenSSL does not accept, a context that cannot be
// made or a signature that does not match.
bool TUpgrade::VerifySignature(const QByteArray &Data, const QByteArray &Signature, const QByteArray &Key)
{
    // Fixed sizes first, since the calls below are given 32 and 64 as lengths and would read past
    // a shorter array.
    if (Key.size() != 32 || Signature.size() != 64)
        return false;
    EVP_PKEY *pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                 reinterpret_cast<const unsigned char *>(Key.constData()), 32);
    if (!pkey)
        return false;
    bool ok = false;
    if (EVP_MD_CTX *ctx = EVP_MD_CTX_new()) {
        // The digest argument stays null because Ed25519 does its own hashing, and for the same
        // reason the data goes in as one piece rather than in updates. Only a result of 1 means
        // verified; OpenSSL reports errors with other values, so a plain truth test would not do.
        ok = EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1
             && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(Signature.constData()), 64,
                                 reinterpret_cast<const unsigned char *>(Data.constData()),
                                 static_cast<size_t>(Data.size()))
                    == 1;
        EVP_MD_CTX_free(ctx);
    }
    EVP_PKEY_free(pkey);
    return ok;
}

// Builds the request without starting it. The caller owns the result; null means that PostUrl was
// refused, which takeReply handles like a failed request.
THttpRequest *TUpgrade::makeRequest()
{
    QUrl url(PostUrl);
    // Plain http is allowed to this machine only: the reply decides what gets installed.
    if (!url.isValid() || url.host().isEmpty()
        || !(url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && upgradeIsLoopback(url.host()))))
        return nullptr;
    // Starts from the query PostUrl already has, so its own parameters are kept and the version
    // keys are added after them.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("ProductID"), ProductID);
    query.addQueryItem(QStringLiteral("OldVersion"), CurrentVersion);
    query.addQueryItem(QStringLiteral("InnerVersion"), InnerVersion);
    url.setQuery(query);
    THttpControl control;
    // One value serves both as the limit for the whole request and as the limit for a single read.
    control.DeadlineMs = ConnectTimeout;
    control.ReadTimeoutMs = ConnectTimeout;
    control.MaxBytes = MaxReplyBytes;
    if (!ProxyIP.trimmed().isEmpty())
        control.Proxy = QNetworkProxy(QNetworkProxy::HttpProxy, ProxyIP.trimmed(), quint16(ProxyPort));
    return new THttpRequest(url, control);
}

bool TUpgrade::IsServiceAddress(const QUrl &Url) const
{
    const QUrl service(PostUrl);
    // The port an https address of the service has: its own when it is asked over https.
    const int servicePort = service.scheme() == QLatin1String("https") ? service.port(443) : 443;
    return Url.isValid() && Url.scheme() == QLatin1String("https") && !Url.host().isEmpty() && Url.userInfo().isEmpty()
           && Url.host().compare(service.host(), Qt::CaseInsensitive) == 0 && Url.port(443) == servicePort;
}

bool TUpgrade::confirm(bool Force)
{
    // Always asked, also without a hint and in the silent check: nothing is installed unasked.
    const QString text = Hint.isEmpty() ? QStringLiteral("发现新版本%1，是否现在升级？").arg(LatestVersion) : Hint;
    // The callback gets the same text the box would show, so it need not deal with an empty hint.
    // Force is only passed on; the box looks the same for a compulsory upgrade.
    if (OnUpgradeConfirm)
        return OnUpgradeConfirm(CurrentVersion, LatestVersion, text, Force);
    return AppMessageBox(text, ProductName, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void TUpgrade::terminate()
{
    // The default quit is queued, so that takeReply and its callers return before the event loop
    // ends.
    if (Terminate)
        Terminate();
    else
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool TUpgrade::CheckUpgrade()
{
    // A hint left by an earlier check would otherwise be shown as the text of this one, since
    // takeReply sets Hint only when the reply has one.
    Hint.clear();
    const std::unique_ptr<THttpRequest> request(makeRequest());
    bool stopped = false;
    if (request) {
        // The window needs a widgets application; without one, or in a silent check, a bare event
        // loop does the waiting.
        if (ShowHint && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            stopped = waitInWindow(*request, ProductName);
        } else {
            QEventLoop loop;
            // Same order as in waitInWindow: connect, start, then enter the loop only if the
            // request is still running.
            connect(request.get(), &THttpRequest::Finished, &loop, &QEventLoop::quit);
            request->Start();
            if (!request->IsFinished())
                loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
    }
    // A null request is passed on as well, so that a refused address gives the same message as a
    // failed request.
    return takeReply(request.get(), stopped);
}

void TUpgrade::StartCheck(std::function<void(bool HandedOver)> Done)
{
    Hint.clear();
    THttpRequest *request = makeRequest();
    if (!request) {
        // Put off to the event loop, so that Done does not run before StartCheck has returned.
        // With this object as context the call is dropped if the object is deleted first.
        QTimer::singleShot(0, this, [this, Done] {
            const bool handedOver = takeReply(nullptr, false);
            if (Done)
                Done(handedOver);
        });
        return;
    }
    // As a child the request goes down with this object if that is deleted before the reply comes.
    request->setParent(this);
    connect(request, &THttpRequest::Finished, this, [this, request, Done] {
        // Not deleted directly, because this runs inside the request's own signal. takeReply can
        // still read the body: the deletion waits for the event loop.
        request->deleteLater();
        const bool handedOver = takeReply(request, false);
        if (Done)
            Done(handedOver);
    });
    request->Start();
}

// Decides what a reply leads to. LatestVersion "0" or "-2" means no upgrade, with at most a
// message; "-1" means a page to open in the browser; any other value means packages for the tool.
// True is returned only when the tool was started or the program is ending, and callers then treat
// the upgrade as handed over.
bool TUpgrade::takeReply(const THttpRequest *Request, bool UserStopped)
{
    if (!Request || !Request->Result().Ok()) {
        // The user who stopped the request knows why nothing came.
        if (ShowHint && !UserStopped)
            AppMessageBox(QStringLiteral("升级失败：无法取得升级信息！"), ProductName, MB_ICONINFORMATION);
        return false;
    }
    const TReply reply = parseReply(Request->Body());
    if (!reply.HasRoot || !reply.HasLatest)
        return false;
    LatestVersion = reply.Latest;
    if (reply.HasHint) {
        Hint = reply.Hint;
        // The service writes line breaks as a backslash and a letter; these two-character
        // sequences become real control characters.
        Hint.replace(QLatin1String("\\r"), QStringLiteral("\r"), Qt::CaseInsensitive);
        Hint.replace(QLatin1String("\\n"), QStringLiteral("\n"), Qt::CaseInsensitive);
    }
    if (LatestVersion == QLatin1String("0") || LatestVersion == QLatin1String("-2")) {
        if (!Hint.isEmpty() && ShowHint)
            AppMessageBox(Hint, ProductName, MB_ICONINFORMATION);
        return false;
    }
    // Without a hint there is nothing to tell the user about a page, so this case ends before the
    // packages are looked at.
    if (LatestVersion == QLatin1String("-1") && Hint.isEmpty())
        return false;
    if (!reply.HasPackages)
        return false;

    QString downloadPage;
    if (LatestVersion == QLatin1String("-1")) {
        // There is one page to open, so the last entry with both a version and an address wins.
        for (const auto &[ver, address] : reply.Packages)
            if (!ver.isEmpty() && !address.isEmpty())
                downloadPage = address;
        if (downloadPage.isEmpty())
            return false;
    } else {
        // Only what was checked reaches the tool: a version of the program's shape and an https
        // address of the service, written in its encoded form (no line breaks can pass).
        QByteArray list;
        for (const auto &[ver, address] : reply.Packages) {
            const QUrl package(address, QUrl::StrictMode);
            if (isPackageVersion(ver) && IsServiceAddress(package))
                list += ver.toLatin1() + '=' + package.toEncoded() + "\r\n";
        }
        if (list.isEmpty())
            return false;
        // Written before the question is asked, so a list that cannot be written ends the check
        // without troubling the user. The size comparison catches a short write.
        TWholeFile file(PackageListFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(list) != list.size() || !file.commit())
            return false;
    }
    const bool force = reply.HasForce && reply.Force.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    const bool confirmed = confirm(force);

    // A compulsory upgrade that was declined ends the program. The prepare step comes first so
    // that the book is closed before the quit, and the task list is left on disk.
    if (force && !confirmed) {
        if (OnUpgradePrepare)
            OnUpgradePrepare();
        terminate();
        return true;
    }
    if (!downloadPage.isEmpty()) {
        const QUrl page(downloadPage);
        // Only the service's own https pages: the reply must not steer the browser elsewhere.
        if (confirmed && IsServiceAddress(page)) {
            if (OpenUrl)
                OpenUrl(page);
            else
                QDesktopServices::openUrl(page);
        }
        // Reached with consent, as a refusal returned above: the program ends even when the page
        // was not opened. Without force the result is false, since nothing was handed to the tool.
        if (force) {
            if (OnUpgradePrepare)
                OnUpgradePrepare();
            terminate();
            return true;
        }
        return false;
    }
    // On success the list must stay, because HandOffText has given the tool its path.
    if ((force || confirmed) && StartUpgradeTool(QString()))
        return true;
    // Declined or not started: the list goes, so that no task is left behind for an upgrade nobody
    // is running.
    QFile::remove(PackageListFile);
    return false;
}

TPatchTrailer TUpgrade::ReadPatchTrailer(const QString &FileName)
{
    TPatchTrailer none;
    QFile file(FileName);
    // The size is checked before the seek, which would otherwise get a negative position for a
    // short file.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 256 || !file.seek(file.size() - 256))
        return none;
    const QByteArray tail = file.read(256);
    if (tail.size() != 256)
        return none;
    qsizetype start = tail.size();
    // Walks back from the end of the file to the nearest zero byte, taking at most 255 bytes. The
    // trailer is thus the text after the last zero, and a file that ends in a zero has none.
    while (start > 0 && tail.size() - start < 255 && tail.at(start - 1) != '\0')
        --start;
    const QString text = QString::fromLocal8Bit(tail.mid(start));
    if (!text.contains(QLatin1String("<PATCHINFO>")) || !text.contains(QLatin1String("</PATCHINFO>")))
        return none;
    // Takes what lies between the first '>' and the next '<'. For
    // <PATCHINFO>Name,1,0003,,5.70.0000000012</PATCHINFO> that is five items, the fourth of them
    // empty.
    QString inner = text.mid(text.indexOf(QLatin1Char('>')) + 1);
    inner = inner.left(inner.indexOf(QLatin1Char('<')));
    const QStringList items = splitCommaText(inner);
    if (items.size() < 5)
        return none;
    TPatchTrailer trailer;
    trailer.Name = items.at(0).trimmed();
    trailer.Id = toIdOrMinusOne(items.at(1));
    // The version texts are not trimmed, unlike the name and the id, so a blank after a comma is
    // part of the value when ApplyPatchFile compares it.
    trailer.InnerVersion = items.at(2);
    trailer.MinVersion = items.at(3);
    trailer.TargetVersion = items.at(4);
    return trailer;
}

// The checks run from the file itself to its fit for this product: form and signature, product,
// lowest version, then target version. Each refusal shows its own message and returns 0; the
// question comes last.
int TUpgrade::ApplyPatchFile(const QString &FileName)
{
    if (!QFileInfo(FileName).isFile()) {
        AppMessageBox(QStringLiteral("升级失败：指定的升级文件%1不存在！").arg(FileName), QStringLiteral("错误"),
                      MB_ICONINFORMATION);
        return 0;
    }
    const TPatchTrailer trailer = ReadPatchTrailer(FileName);
    const qsizetype minLength = trailer.MinVersion.size();
    // The minimum version may be empty, meaning no lower limit, or at least 11 characters long; 1
    // to 10 characters count as malformed.
    bool wellFormed = trailer.Id >= 0 && !trailer.InnerVersion.isEmpty() && !(minLength >= 1 && minLength <= 10)
                      && trailer.TargetVersion.size() >= 11;
    if (wellFormed) {
        // The trailer alone proves nothing: the file must carry the program's signature.
        QFile patch(FileName), signature(FileName + QStringLiteral(".sig"));
        // Reading 65 bytes lets VerifySignature see a signature file that is too long: 64 bytes
        // pass its size check, 65 do not. The patch is read whole into memory, since it is
        // verified in one piece.
        wellFormed = patch.open(QIODevice::ReadOnly) && signature.open(QIODevice::ReadOnly)
                     && VerifySignature(patch.readAll(), signature.read(65), TrustedKey);
    }
    if (!wellFormed) {
        AppMessageBox(QStringLiteral("升级失败：指定的升级文件格式不正确！"), ProductName, MB_ICONINFORMATION);
        return 0;
    }
    // The inner version is compared as text, so "3" does not match "0003".
    if (trailer.Id != toIdOrMinusOne(ProductID) || trailer.InnerVersion != InnerVersion) {
        AppMessageBox(QStringLiteral("升级失败：指定的升级文件不能应用到当前产品！"), ProductName, MB_ICONINFORMATION);
        return 0;
    }
    // Versions are compared as text, character by character. This gives the right order only while
    // the parts have a fixed width, as in 5.70.0000000012; "5.9" would sort after "5.70". An empty
    // minimum is never greater, so it passes.
    if (trailer.MinVersion > CurrentVersion) {
        AppMessageBox(QStringLiteral("升级失败：当前产品的版本过低，不能继续升级！"), ProductName, MB_ICONINFORMATION);
        return 0;
    }
    // An equal version is refused too, so the same patch is not applied twice.
    if (!(CurrentVersion < trailer.TargetVersion)) {
        AppMessageBox(QStringLiteral("当前产品无需升级！"), ProductName, MB_ICONINFORMATION);
        return 0;
    }
    const QString question = QStringLiteral("你是否现在要升级为") + trailer.Name + QLatin1Char(' ')
                             + shortVersion(trailer.TargetVersion) + QStringLiteral("？");
    if (AppMessageBox(question, ProductName, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    return StartUpgradeTool(FileName) ? 1 : 0;
}

QString TUpgrade::HandOffField(const QString &Text)
{
    // '|' becomes %7C and a line feed %0A. '%' itself becomes %25, so that a path that really
    // contains "%7C" arrives as "%257C" and is not mistaken for a bar.
    QString field;
    for (const QChar c : Text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('|') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            field += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            field += c;
    }
    return field;
}

QString TUpgrade::HandOffText(const QString &PatchFile) const
{
    // The fourth field, the program's command line, stays empty: the tool restarts the program by its
    // path (field 3) and needs nothing of what it was started with.
    QStringList fields{ProductID, InstallDir, QCoreApplication::applicationFilePath(), QString(),
                       PatchFile.isEmpty() ? PackageListFile : QStringLiteral("@") + PatchFile};
    if (!ProxyIP.trimmed().isEmpty())
        fields << ProxyIP << QString::number(ProxyPort);
    // Escaped before the join, so the only bars in the result are separators. An empty field still
    // keeps its place as two bars in a row.
    for (QString &field : fields)
        field = HandOffField(field);
    return fields.join(QLatin1Char('|'));
}

bool TUpgrade::StartUpgradeTool(const QString &PatchFile)
{
    const QString tool = QDir(ProgramDir).absoluteFilePath(UpgradeProgram);
    if (!QFileInfo(tool).isFile()) {
        AppMessageBox(QStringLiteral("升级失败：升级工具Upgrade.exe不存在！"), ProductName, MB_ICONINFORMATION);
        return false;
    }
    // Started before the launch, so the time the process takes to start counts against the wait.
    QDeadlineTimer deadline(ToolWindowTimeout);
    if (!QProcess::startDetached(tool, {QStringLiteral("-UPGRADE")}, ProgramDir)) {
        AppMessageBox(QStringLiteral("升级失败：无法执行升级工具Upgrade.exe！"), ProductName, MB_ICONINFORMATION);
        return false;
    }
    // The tool runs: from here on it takes over, and the book is closed for it.
    if (OnUpgradePrepare)
        OnUpgradePrepare();
    const QString windowClass = QString::fromLatin1(ToolWindowClass);
    while (!win::FindWindowOfClass(windowClass)) {
        // The tool is running and the book is already closed, so this still counts as started,
        // though no text is posted.
        if (deadline.hasExpired())
            return true;
        // Keeps timers and repainting going but holds back user input, so that the user cannot
        // start anything new during the hand-off. The sleep after it stops the loop from spinning
        // when no events are waiting.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
        QThread::msleep(50);
    }
    const QString text = HandOffText(PatchFile);
    win::PostMessageToClass(windowClass, WM_COPYDATA, 0, text.size() + 1, text);
    return true;
}

QString ExtractHttpProxy(const QString &ProxyServer)
{
    QString proxy = ProxyServer.toLower();
    // "https=" does not contain "http=", so in "https=a:1;http=b:2" the right entry is found and
    // the result is "b:2". A setting without such an entry is used as a whole.
    const qsizetype http = proxy.indexOf(QLatin1String("http="));
    if (http >= 0) {
        proxy = proxy.mid(http + 5);
        proxy = proxy.left(proxy.indexOf(QLatin1Char(';')) < 0 ? proxy.size() : proxy.indexOf(QLatin1Char(';')));
    }
    while (proxy.contains(QLatin1String("://"))) {
        proxy = proxy.mid(proxy.indexOf(QLatin1String("://")) + 3);
        const qsizetype semicolon = proxy.indexOf(QLatin1Char(';'));
        if (semicolon >= 0)
            proxy = proxy.left(semicolon);
    }
    return proxy;
}

void SplitProxy(const QString &Proxy, QString &Host, int &Port)
{
    QString text = Proxy;
    // A trailing path ("host:port/") is no part of the address.
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    // Must come before the colon is looked for, or "host:3128/" would give "3128/" as the port,
    // which is no number and would fall back to 80.
    if (slash >= 0)
        text = text.left(slash);
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        Host = text.trimmed();
        Port = 80;
        return;
    }
    Host = text.left(colon).trimmed();
    bool ok = false;
    const int port = text.mid(colon + 1, 10).trimmed().toInt(&ok);
    Port = ok ? port : 80;
}

void GetBrowserProxy(QString &ProxyIP, int &ProxyPort)
{
    ProxyIP.clear();
    ProxyPort = 0;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString setting = env.value(QStringLiteral("http_proxy"));
    // A variable that holds only blanks counts as not set, so the upper-case name gets its turn.
    if (setting.trimmed().isEmpty())
        setting = env.value(QStringLiteral("HTTP_PROXY"));
    if (setting.trimmed().isEmpty())
        return;
    QString proxy = ExtractHttpProxy(setting.trimmed());
    // Credentials in the setting stay out of everything this program passes on.
    const qsizetype at = proxy.lastIndexOf(QLatin1Char('@'));
    // The last '@' is used because a password may contain one itself: "user:p@ss@host:3128" leaves
    // "host:3128".
    if (at >= 0)
        proxy = proxy.mid(at + 1);
    SplitProxy(proxy, ProxyIP, ProxyPort);
    // SplitProxy gives port 80 even for an empty host; it is reset so that no proxy reads as empty
    // and 0.
    if (ProxyIP.isEmpty())
        ProxyPort = 0;
}

QString GetCommandLineText() { return QCoreApplication::arguments().join(QLatin1Char(' ')).trimmed(); }
