/*
 * Sends requests to the bank's server and hands back raw bytes, blocking the caller while nested
 * event loops keep the program responsive. Get and Post both end in run, which checks the address,
 * waits out the interval since the last request, sends, and watches for cancel, deadline and size.
 * On success run keeps the bytes and their character set, and LastText decodes them through
 * DecodePage, so it has to be called before the next request clears them.
 */
#include "BankSession.h"

#include "Gbk.h"
#include "Pacing.h"

#include <QElapsedTimer>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

const QString TBankSession::TimedOutText = QStringLiteral("银行网站长时间没有响应");

TBankSession::TBankSession(const QString &Base) : m_base(QUrl(Base)), m_net(std::make_unique<QNetworkAccessManager>())
{
    // The jar belongs to this manager, so the login's cookies live exactly as long as the session
    // object and a new session starts without them.
    m_net->setCookieJar(new QNetworkCookieJar(m_net.get()));
    // run checks just the address it is given; this policy makes a redirect to another origin fail
    // too.
    m_net->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

// Defined here because the header only forward-declares QNetworkAccessManager, and unique_ptr
// needs the complete type to delete it.
TBankSession::~TBankSession() = default;

QUrl TBankSession::Address(const QString &PathAndQuery) const
{
    // Strict parsing makes a malformed path yield an invalid URL, which SameOrigin then refuses.
    return QUrl(m_base.toString() + PathAndQuery, QUrl::StrictMode);
}

bool TBankSession::SameOrigin(const QUrl &Url) const
{
    return Url.isValid() && Url.scheme() == QLatin1String("https") && Url.scheme() == m_base.scheme()
           && Url.host().compare(m_base.host(), Qt::CaseInsensitive) == 0 && Url.port(443) == m_base.port(443);
}

bool TBankSession::Get(const QUrl &Url, QByteArray &Reply, QString *Error)
{
    return run(QNetworkRequest(Url), nullptr, Reply, Error);
}

bool TBankSession::Post(const QUrl &Url, const QByteArray &Form, QByteArray &Reply, QString *Error)
{
    QNetworkRequest request(Url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    return run(request, &Form, Reply, Error);
}

bool TBankSession::run(const QNetworkRequest &Request, const QByteArray *Form, QByteArray &Reply, QString *Error)
{
    // State of the previous request goes first: after a failure LastText is empty and LastCharset
    // too.
    Reply.clear();
    m_last.clear();
    m_charset.clear();
    m_late = false;
    auto fail = [Error](const QString &Why) {
        if (Error)
            *Error = Why;
        return false;
    };
    if (!SameOrigin(Request.url()))
        return fail(QStringLiteral("地址不属于银行网站"));
    if (Cancelled())
        return fail(QStringLiteral("已取消"));
    // The clock is invalid until a first request has ended, so that one goes out without a wait.
    // With an interval of 1000 ms and 300 ms elapsed, the wait is 700 ms.
    if (m_sinceLast.isValid()) {
        const qint64 wait = RequestInterval() - m_sinceLast.elapsed();
        if (wait > 0 && !Pause(int(wait)))
            return fail(QStringLiteral("已取消"));
    }
    // Whatever becomes of this request, the next one keeps its distance from its end.
    struct TMarkEnd
    {
        QElapsedTimer &Clock;
        // Runs on each return below this point, failures included; the refusals above leave the
        // clock as it was.
        ~TMarkEnd() { Clock.start(); }
    } markEnd{m_sinceLast};
    // The network's own time-out of a silent transfer is the request deadline too, so that whichever
    // ends the request first, it ends as not answered in time.
    QNetworkRequest request(Request);
    // Qt takes 0 as no time-out at all, hence the minimum of 1 ms.
    request.setTransferTimeout(qMax(1, plugpace::Pacing().RequestDeadline));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = Form ? m_net->post(request, *Form) : m_net->get(request);
    QEventLoop loop;
    bool tooLarge = false;
    // abort also emits finished, so the loop ends the same way for an answer, a cancel, a deadline
    // or an oversized reply.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 Received, qint64) {
        if (Received > MaxReply) {
            tooLarge = true;
            reply->abort();
        }
    });
    // The whole request has its deadline, from its start: a server that drips its answer byte by byte
    // resets no per-read timer here. The pacing is read at each look.
    QElapsedTimer clock;
    clock.start();
    bool late = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (Cancelled())
            reply->abort();
        else if (clock.elapsed() >= plugpace::Pacing().RequestDeadline) {
            late = true;
            reply->abort();
        }
    });
    watch.start(50);
    // A reply that is already finished will not signal again, and the loop would wait for nothing.
    if (!reply->isFinished())
        loop.exec();
    watch.stop();
    // Not ended by the user nor by its size, a request the network gave up (its transfer time-out) or
    // that ran past the deadline was not answered in time.
    const QNetworkReply::NetworkError error = reply->error();
    // A cancel or an oversized reply ends in the same aborted state as a time-out, so both are
    // ruled out before the error code is read as lateness.
    if (!tooLarge && !Cancelled()
        && (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError
            || (error != QNetworkReply::NoError && clock.elapsed() >= plugpace::Pacing().RequestDeadline)))
        late = true;
    const bool ok = reply->error() == QNetworkReply::NoError && !tooLarge;
    // One byte more than allowed is read, so that the size check below can tell a reply of exactly
    // MaxReply from a longer one.
    if (ok)
        Reply = reply->read(MaxReply + 1);
    // Not the reply's own text: it names the address with its query (session key, user number).
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString why = QStringLiteral("网络错误 %1 (HTTP %2)").arg(int(reply->error())).arg(status);
    const QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray().toLower();
    reply->deleteLater();
    // Cancel is tested first because the user's own abort must not be reported as a network error.
    if (Cancelled())
        return fail(QStringLiteral("已取消"));
    if (late) {
        m_late = true;
        return fail(TimedOutText);
    }
    if (tooLarge || Reply.size() > MaxReply) {
        Reply.clear();
        return fail(QStringLiteral("银行返回的数据过大"));
    }
    if (!ok)
        return fail(why);
    const qsizetype cs = type.indexOf("charset=");
    // The HTTP header wins over the page: "text/html; charset=utf-8" gives "utf-8". Without it the
    // head of the page is searched.
    m_charset = cs >= 0 ? type.mid(cs + 8).split(';').value(0).trimmed() : DeclaredCharset(Reply);
    if (m_charset.isEmpty())
        m_charset = "gbk";
    m_last = Reply;
    return true;
}

int TBankSession::RequestInterval()
{
    const plugpace::TPacing &p = plugpace::Pacing();
    // The smallest of the pauses is a floor: callers that already paused for longer wait no
    // further in run.
    return qMin(p.RequestPause, qMin(p.AccountPause, p.StatementPause));
}

QString TBankSession::LastText() const { return DecodePage(m_last, m_charset); }

bool TBankSession::Pause(int Ms)
{
    if (Cancelled())
        return false;
    if (Ms <= 0)
        return true;
    QEventLoop loop;
    QTimer done, watch;
    done.setSingleShot(true);
    QObject::connect(&done, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (Cancelled())
            loop.quit();
    });
    done.start(Ms);
    watch.start(50);
    loop.exec();
    // Asked once more, so a cancel that arrives together with the end of the wait still counts.
    return !Cancelled();
}

QString DecodePage(const QByteArray &Bytes, const QByteArray &Charset)
{
    const QByteArray cs = Charset.toLower();
    if (cs == "utf-8" || cs == "utf8")
        return QString::fromUtf8(Bytes);
    return gbk::decode(Bytes);
}

QByteArray DeclaredCharset(const QByteArray &Bytes)
{
    // An XML declaration is accepted just at the start of the page, and it takes precedence over a
    // charset= found further on.
    static const QRegularExpression xml(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9_-]+)"));
    static const QRegularExpression meta(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_-]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the ASCII declaration can be searched before the
    // real character set is known. A declaration past the first 2048 bytes is not seen.
    const QString head = QString::fromLatin1(Bytes.left(2048));
    QRegularExpressionMatch m = xml.match(head);
    if (!m.hasMatch())
        m = meta.match(head);
    return m.hasMatch() ? m.captured(1).toLatin1().toLower() : QByteArray();
}
