#pragma once
// The program's one HTTP client: GET requests with the agent "Netbar", the system's proxy (the local
// machine always directly) and no cache, under one policy for everything fetched from outside:
// - a whole-request deadline (DeadlineMs, from the start to the last byte) beside the longest wait
//   for the next byte (ReadTimeoutMs): a server that drips its answer cannot hold a request longer
//   than the deadline;
// - only a complete answer of a 2xx status counts: the body of any other status, of an answer cut
//   short and of a request that ran over its deadline is never handed out;
// - a redirect is followed only on the host asked (the same host name and port, or from http up to
//   https on the same host; never down to http, never with a user part), at most five times;
// - a caller's size cap (MaxBytes) ends the request as soon as the answer is, or announces itself,
//   longer;
// - an abort (THttpAbort, or THttpRequest::Abort) ends the request at once.
//
// THttpRequest runs a request on its thread's event loop and reports its end; the functions below run
// one in a local loop and return when it has ended.
#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <mutex>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class THttpRequest;

// The abort of HTTP requests: Abort ends the requests that run under it now at once and keeps later
// ones from starting until Reset. Abort may be called from any thread.
class THttpAbort
{
public:
    void Abort();
    void Reset() { m_aborted = false; }
    bool Aborted() const { return m_aborted; }

private:
    friend class THttpRequest;
    void attach(THttpRequest *Request);
    void detach(THttpRequest *Request);

    std::atomic<bool> m_aborted{false};
    std::recursive_mutex m_lock;
    QList<QPointer<THttpRequest>> m_running;
};

// What a caller may ask of one request beside its address.
struct THttpControl
{
    THttpAbort *Abort = nullptr;
    // The body's progress, reported only while 0 <= Done <= Total and Total > 10000.
    std::function<void(qint64 Done, qint64 Total)> Progress;
    // A body longer than this many bytes ends the request as a failure (0: no limit).
    qint64 MaxBytes = 0;
    // Whether the user's input (an abort button) is handled while a request of the functions below
    // waits.
    bool HandleUserInput = false;
    // The whole request, in ms: when it has not ended by then it ends as a failure.
    int DeadlineMs = 60000;
    // The longest wait for the next byte, in ms.
    int ReadTimeoutMs = 5000;
    // The proxy; the default asks the system's settings.
    QNetworkProxy Proxy = QNetworkProxy(QNetworkProxy::DefaultProxy);
};

// What became of one request.
struct THttpResult
{
    int Status = 0;         // the HTTP status; 0 when no answer came
    QString Charset;        // the charset of the answer's Content-Type, lower case; empty when none
    bool Completed = false; // the whole answer arrived without a network error
    bool Aborted = false;
    bool TooLarge = false;
    bool TimedOut = false;        // the deadline passed first
    bool RedirectRefused = false; // the server sent the request elsewhere
    int NetworkError = 0;         // the network's error (QNetworkReply::NetworkError); 0 for none
    bool Ok() const { return Completed && Status >= 200 && Status < 300; }
};

// Why a request that is not Ok() failed, in Chinese ("网络超时", "服务器返回错误 404", ...); empty when
// nothing names a reason.
QString HttpFailureReason(const THttpResult &Result);

// One GET on the calling thread's event loop. Start it once; Finished is emitted once, always after
// Start has returned (also for an address that cannot be asked). Deleting the object ends the request.
class THttpRequest : public QObject
{
    Q_OBJECT
public:
    THttpRequest(const QUrl &Url, const THttpControl &Control = THttpControl(), QObject *Parent = nullptr);
    ~THttpRequest() override;

    // Where the body goes as it arrives; false stops the request as a failure. Empty: the body is
    // kept and handed out by Body().
    std::function<bool(const QByteArray &Data)> Sink;

    void Start();
    // Ends the request at once (Finished follows, from this call or the event loop).
    void Abort();
    bool IsFinished() const { return m_finished; }
    const QUrl &Url() const { return m_url; }
    const THttpResult &Result() const { return m_result; }
    // The body of a request that ended Ok(); empty otherwise.
    const QByteArray &Body() const { return m_body; }

signals:
    void Finished();

private:
    void take();
    void checkHeaders();
    void finish();
    // Sends the GET of one hop; redirects are followed here, one request at a time.
    void send(const QUrl &Url);
    // At the end of a hop answered with a redirect: true when its next hop was sent.
    bool followRedirect();

    QUrl m_url;
    THttpControl m_control;
    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_reply = nullptr;
    QTimer *m_deadline = nullptr;
    QByteArray m_body;
    THttpResult m_result;
    qint64 m_received = 0;
    int m_redirects = 0;
    bool m_started = false;
    bool m_finished = false;
    bool m_sinkFailed = false;
    bool m_statusFailed = false;
};

// True when a redirect from Origin to Target stays on the host asked: the same host name, no user
// part, and the same scheme and port or from http up to https.
bool IsSameHostRedirect(const QUrl &Origin, const QUrl &Target);

// HTTP GET under the policy above (60 s deadline, 5 s for each read); the body of a 2xx answer, read
// as GBK text (a NUL ends what is taken of each 32 KiB block). Empty on any failure, including every
// status outside 2xx (401 and 407 too: no sign-in dialog in the data layer). Throws ELsError
// "Internal Error: INet001(12005)" for text that is no URL and "Internal Error: INet002" for a URL
// without a scheme or host.
QString HttpGetText(const QString &url);
QByteArray HttpGetBytes(const QString &url); // the same, the body's bytes
// Downloads Url (http or https) into FileName; the file is replaced only by a complete download of a
// 2xx answer. Never throws; false on any failure.
bool DownloadToFile(const QString &url, const QString &fileName);
// The same two with the abort, progress, size limit and time-outs of Control, and what became of the
// request in Result (may be null). Neither asks any cache: every request goes to the server.
QByteArray HttpGetBytes(const QString &url, const THttpControl &control, THttpResult *result);
bool DownloadToFile(const QString &url, const QString &fileName, const THttpControl &control,
                    THttpResult *result = nullptr);
