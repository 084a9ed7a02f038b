#include "HttpClient.h"

#include "ErrProcess.h"
#include "Gbk.h"
#include "WholeFile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

constexpr int MaxRedirects = 5;

bool isLocalHost(const QString &Host)
{
    return Host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(Host).isLoopback();
}

// The system's proxy settings; the local machine is always reached directly.
class SystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        if (isLocalHost(query.peerHostName()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

QUrl checkedUrl(const QString &url)
{
    const QString trimmed = url.trimmed();
    const QUrl result(trimmed, QUrl::TolerantMode);
    if (trimmed.isEmpty() || !result.isValid())
        throw ELsError(QStringLiteral("Internal Error: INet001(12005)"));
    if (result.scheme().isEmpty() || result.host().isEmpty())
        throw ELsError(QStringLiteral("Internal Error: INet002"));
    return result;
}

bool isHttpScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isSuccess(int Status) { return Status >= 200 && Status < 300; }

int statusOf(const QNetworkReply *Reply)
{
    return Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The charset parameter of a Content-Type header, lower case.
QString charsetOf(const QByteArray &contentType)
{
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray item = part.trimmed();
        if (item.toLower().startsWith("charset=")) {
            QByteArray value = item.mid(8).trimmed();
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return QString::fromLatin1(value).trimmed().toLower();
        }
    }
    return {};
}

// Runs one request in a local loop (user input held back unless Control lets it through).
THttpResult runRequest(const QUrl &Url, const THttpControl &Control, const std::function<bool(const QByteArray &)> &Sink,
                       QByteArray *Body)
{
    if (!QCoreApplication::instance())
        return {};
    THttpRequest request(Url, Control);
    request.Sink = Sink;
    QEventLoop loop;
    QObject::connect(&request, &THttpRequest::Finished, &loop, &QEventLoop::quit);
    request.Start();
    if (!request.IsFinished())
        loop.exec(Control.HandleUserInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (Body)
        *Body = request.Body();
    return request.Result();
}

} // namespace

// ---- the abort ----

void THttpAbort::Abort()
{
    m_aborted = true;
    // Under the lock a request cannot go away: it detaches itself under the same lock first. On its
    // own thread the request ends here; on another thread the abort is queued to it.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const QList<QPointer<THttpRequest>> running = m_running;
    for (const QPointer<THttpRequest> &request : running)
        if (THttpRequest *r = request.data())
            QMetaObject::invokeMethod(r, &THttpRequest::Abort);
}

void THttpAbort::attach(THttpRequest *Request)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_running.append(Request);
}

void THttpAbort::detach(THttpRequest *Request)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_running.removeIf([Request](const QPointer<THttpRequest> &r) { return r.isNull() || r.data() == Request; });
}

// ---- one request ----

bool IsSameHostRedirect(const QUrl &Origin, const QUrl &Target)
{
    if (!Target.isValid() || Target.host().isEmpty() || !Target.userInfo().isEmpty())
        return false;
    if (Target.host().compare(Origin.host(), Qt::CaseInsensitive) != 0)
        return false;
    const QString from = Origin.scheme().toLower();
    const QString to = Target.scheme().toLower();
    if (to == QLatin1String("https"))
        return from == QLatin1String("http") || (from == to && Target.port(443) == Origin.port(443));
    return to == QLatin1String("http") && from == to && Target.port(80) == Origin.port(80);
}

THttpRequest::THttpRequest(const QUrl &Url, const THttpControl &Control, QObject *Parent)
    : QObject(Parent), m_url(Url), m_control(Control)
{
}

THttpRequest::~THttpRequest()
{
    if (m_control.Abort)
        m_control.Abort->detach(this);
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void THttpRequest::Start()
{
    if (m_started)
        return;
    m_started = true;
    const auto finishLater = [this] { QMetaObject::invokeMethod(this, &THttpRequest::finish, Qt::QueuedConnection); };
    if (m_control.Abort) {
        m_control.Abort->attach(this);
        if (m_control.Abort->Aborted())
            m_result.Aborted = true;
    }
    if (m_result.Aborted || !isHttpScheme(m_url) || m_url.host().isEmpty()) {
        finishLater();
        return;
    }
    m_manager = new QNetworkAccessManager(this);
    if (m_control.Proxy.type() == QNetworkProxy::DefaultProxy)
        m_manager->setProxyFactory(new SystemProxyFactory);
    else
        m_manager->setProxy(isLocalHost(m_url.host()) ? QNetworkProxy(QNetworkProxy::NoProxy) : m_control.Proxy);
    send(m_url);
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (m_finished)
            return;
        m_result.TimedOut = true;
        if (m_reply)
            m_reply->abort(); // between two hops the next one sees it and ends the request
    });
    m_deadline->start(qMax(1, m_control.DeadlineMs));
}

void THttpRequest::send(const QUrl &Url)
{
    QNetworkRequest request(Url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Netbar"));
    request.setTransferTimeout(qMax(1, m_control.ReadTimeoutMs));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    // Redirects are followed by hand, each looked at before its request is sent: the network
    // library's own following sends a hop again on a server that closes each connection.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply = m_manager->get(request);
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, &THttpRequest::checkHeaders);
    connect(reply, &QNetworkReply::readyRead, this, &THttpRequest::take);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 Done, qint64 Total) {
        if (m_control.MaxBytes > 0 && Total > m_control.MaxBytes) {
            m_result.TooLarge = true;
            reply->abort();
            return;
        }
        if (m_control.Progress && isSuccess(statusOf(reply)) && Done >= 0 && Done <= Total && Total > 10000)
            m_control.Progress(Done, Total);
    });
    connect(reply, &QNetworkReply::finished, this, &THttpRequest::finish);
}

bool THttpRequest::followRedirect()
{
    const int status = statusOf(m_reply);
    if (status < 300 || status >= 400 || m_result.Aborted || m_result.TimedOut || m_result.TooLarge || m_sinkFailed)
        return false;
    // The raw header: the parsed one holds absolute addresses only.
    const QUrl location = QUrl::fromEncoded(m_reply->rawHeader("Location").trimmed(), QUrl::StrictMode);
    const QUrl from = m_reply->url();
    m_reply->disconnect(this);
    m_reply->deleteLater();
    m_reply = nullptr;
    const QUrl target = from.resolved(location);
    // The same host only (never from https back to http), and a bounded chain.
    if (location.isEmpty() || m_redirects >= MaxRedirects || !IsSameHostRedirect(from, target)) {
        m_result.Status = status;
        m_result.RedirectRefused = true;
        return false;
    }
    ++m_redirects;
    // Sent once the finished answer is wholly done with: a request made from inside its end can
    // land on the connection that is closing.
    QMetaObject::invokeMethod(
        this,
        [this, target] {
            if (m_result.Aborted || m_result.TimedOut) {
                finish();
                return;
            }
            send(target);
        },
        Qt::QueuedConnection);
    return true;
}

void THttpRequest::Abort()
{
    if (m_finished)
        return;
    m_result.Aborted = true;
    if (m_reply)
        m_reply->abort();
}

void THttpRequest::checkHeaders()
{
    if (!m_reply)
        return;
    const int status = statusOf(m_reply);
    // A redirect is decided on its own; any other status outside 2xx ends the request at once.
    if (status != 0 && !isSuccess(status) && !(status >= 300 && status < 400)) {
        m_result.Status = status;
        m_statusFailed = true;
        m_reply->abort();
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (isSuccess(status) && m_control.MaxBytes > 0 && length.isValid() && length.toLongLong() > m_control.MaxBytes) {
        m_result.TooLarge = true;
        m_reply->abort();
    }
}

void THttpRequest::take()
{
    if (m_sinkFailed || !m_reply)
        return;
    const QByteArray data = m_reply->readAll();
    // Only a body of a 2xx answer is used.
    if (data.isEmpty() || !isSuccess(statusOf(m_reply)))
        return;
    m_received += data.size();
    if (m_control.MaxBytes > 0 && m_received > m_control.MaxBytes) {
        m_result.TooLarge = true;
        m_sinkFailed = true;
        m_reply->abort();
        return;
    }
    if (!Sink) {
        m_body += data;
    } else if (!Sink(data)) {
        m_sinkFailed = true;
        m_reply->abort();
    }
}

void THttpRequest::finish()
{
    if (m_finished)
        return;
    bool networkOk = false;
    if (m_reply && followRedirect())
        return;
    if (m_reply) {
        take();
        m_finished = true;
        if (const int status = statusOf(m_reply))
            m_result.Status = status;
        m_result.Charset = charsetOf(m_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
        if (m_result.Charset.isEmpty())
            m_result.Charset = charsetOf(m_reply->rawHeader("Content-Type"));
        networkOk = m_reply->error() == QNetworkReply::NoError;
        m_result.NetworkError = int(m_reply->error());
        m_reply->disconnect(this);
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_finished = true;
    if (m_deadline)
        m_deadline->stop();
    m_result.Completed = networkOk && !m_result.Aborted && !m_result.TooLarge && !m_result.TimedOut
                         && !m_result.RedirectRefused && !m_sinkFailed && !m_statusFailed;
    if (!m_result.Ok())
        m_body.clear();
    if (m_control.Abort)
        m_control.Abort->detach(this);
    emit Finished();
}

// ---- the helpers ----

QString HttpFailureReason(const THttpResult &Result)
{
    if (Result.Aborted)
        return QStringLiteral("已停止");
    if (Result.TimedOut)
        return QStringLiteral("网络超时");
    if (Result.TooLarge)
        return QStringLiteral("下载的内容超过了大小限度");
    if (Result.RedirectRefused)
        return QStringLiteral("服务器把请求转到了别处");
    if (Result.Status != 0 && (Result.Status < 200 || Result.Status >= 300))
        return QStringLiteral("服务器返回错误 %1").arg(Result.Status);
    switch (QNetworkReply::NetworkError(Result.NetworkError)) {
    case QNetworkReply::NoError:
        return QString();
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("服务器拒绝连接");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("连接在传送中途被断开");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到服务器");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("网络超时");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("无法建立安全连接");
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return QStringLiteral("网络不可用");
    default:
        return QStringLiteral("网络错误（%1）").arg(Result.NetworkError);
    }
}

QByteArray HttpGetBytes(const QString &url)
{
    const QUrl target = checkedUrl(url);
    if (!isHttpScheme(target))
        return {};
    QByteArray body;
    runRequest(target, THttpControl(), {}, &body);
    return body;
}

QString HttpGetText(const QString &url)
{
    const QByteArray body = HttpGetBytes(url);
    // The answer is text: a NUL ends what is taken of its 32 KiB block.
    constexpr qsizetype Block = 32768;
    QByteArray text;
    for (qsizetype at = 0; at < body.size(); at += Block) {
        const QByteArray block = body.mid(at, Block);
        const auto nul = block.indexOf('\0');
        text += nul < 0 ? block : block.left(nul);
    }
    return gbk::decode(text);
}

QByteArray HttpGetBytes(const QString &url, const THttpControl &control, THttpResult *result)
{
    if (result)
        *result = THttpResult();
    const QUrl target = checkedUrl(url);
    if (!isHttpScheme(target))
        return {};
    QByteArray body;
    const THttpResult outcome = runRequest(target, control, {}, &body);
    if (result)
        *result = outcome;
    return body;
}

bool DownloadToFile(const QString &url, const QString &fileName, const THttpControl &control, THttpResult *result)
{
    if (result)
        *result = THttpResult();
    try {
        const QUrl target = checkedUrl(url);
        if (!isHttpScheme(target) || fileName.isEmpty())
            return false;
        // Written beside the target and renamed into place only when complete.
        TWholeFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        const THttpResult outcome
            = runRequest(target, control, [&file](const QByteArray &data) { return file.write(data) == data.size(); }, nullptr);
        if (result)
            *result = outcome;
        if (!outcome.Ok()) {
            file.cancelWriting();
            return false;
        }
        return file.commit();
    } catch (...) {
        return false;
    }
}

bool DownloadToFile(const QString &url, const QString &fileName) { return DownloadToFile(url, fileName, THttpControl()); }
