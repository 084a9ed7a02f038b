#include "WebDownload.h"

#include "Gbk.h"
#include "LogUtils.h"
#include "Pacing.h"
#include "WebBrowserEx.h"
#include "WebDom.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

namespace {
bool g_allowLoopback = false;
}

void TWebDownloader::SetAllowLoopbackHttp(bool Allow) { g_allowLoopback = Allow; }

TWebDownloader::TWebDownloader(TWebBrowserEx *Browser) : m_browser(Browser) {}

TWebDownloader::~TWebDownloader()
{
    disconnect(m_progress);
    disconnect(m_started_c);
    disconnect(m_finished);
}

quint8 TWebDownloader::Download(const QString &Url)
{
    if (!m_browser)
        return 0;
    disconnect(m_progress);
    disconnect(m_started_c);
    disconnect(m_finished);
    m_started = false;
    TWebBrowserEx *page = m_browser;
    m_progress = connect(page, &TWebBrowserEx::loadProgress, this, [this](int Progress) {
        if (OnProgress && Progress >= 0)
            OnProgress(Progress, 100);
    });
    m_started_c = connect(page, &TWebBrowserEx::loadStarted, this, [this] { m_started = true; });
    m_finished = connect(page, &TWebBrowserEx::loadFinished, this, [this](bool) {
        // The top document only: its frames do not report here.
        if (!m_started || Cancelled || Completed)
            return;
        m_started = false;
        if (OnComplete && m_browser) {
            Completed = true;
            Result = OnComplete(m_browser->url().toString(), GetBodyHtml());
        }
    });
    Cancelled = false;
    Completed = false;
    Result = 0;
    page->load(QUrl(Url), {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}});
    while (!Cancelled && !Completed && m_browser)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return Result;
}

void TWebDownloader::Cancel()
{
    Cancelled = true;
    if (m_browser)
        m_browser->stop();
}

QString TWebDownloader::GetBodyHtml()
{
    if (!m_browser)
        return {};
    TWebDom dom(m_browser);
    return dom.Run(QStringLiteral("return document.body ? document.body.outerHTML : '';")).toString();
}

QString TWebDownloader::GetPageText()
{
    if (!m_browser)
        return {};
    TWebDom dom(m_browser);
    const QString charset = dom.Run(QStringLiteral("return document.characterSet || '';")).toString().toLower();
    // The browser names a page declared "gb2312" by its superset.
    static const QStringList readable = {QStringLiteral("gb2312"), QStringLiteral("gbk"), QStringLiteral("gb18030"),
                                         QStringLiteral("unicode"), QStringLiteral("utf-8"), QStringLiteral("utf-16le")};
    if (readable.contains(charset))
        return dom.Run(QStringLiteral("return document.body ? (document.body.outerText || document.body.innerText || '') : '';"))
            .toString();
    return DownloadToTempText();
}

QString TWebDownloader::DownloadToTempText()
{
    if (!m_browser)
        return {};
    const QUrl url = m_browser->url();
    const bool loopback = g_allowLoopback && url.scheme() == QLatin1String("http") && url.host() == QLatin1String("127.0.0.1");
    if (url.scheme() != QLatin1String("https") && !loopback) {
        pluglog::Log(QStringLiteral("raw download refused for a page that is not https"));
        return {};
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                           + QStringLiteral("/Larkspend/PluginTemp");
    if (!QDir().mkpath(folder))
        return {};
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QTemporaryFile file(folder + QStringLiteral("/WebText-XXXXXX.tmp"));
    if (!file.open())
        return {};

    QNetworkAccessManager net;
    net.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkRequest request(url);
    request.setTransferTimeout(plugpace::Pacing().ScriptTimeout);
    QNetworkReply *reply = net.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError;
    if (ok)
        file.write(reply->readAll());
    reply->deleteLater();
    if (!ok)
        return {};
    file.flush();
    file.seek(0);
    return gbk::decode(file.readAll());
}

QString TWebDownloader::GetXmlText() { return StripXmlViewMarkers(GetPageText()); }

QString StripXmlViewMarkers(const QString &Text)
{
    static const QRegularExpression marker(QStringLiteral("(\\r?\\n)[-+] <"));
    QString out = Text;
    out.replace(marker, QStringLiteral("\\1<"));
    return out.trimmed();
}
