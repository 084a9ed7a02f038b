#pragma once
// TBankSession: the conversation with the bank's server over https. It keeps the login by the cookies
// the server sets, reads every reply as raw bytes (at most MaxReply), and waits with the event loop
// running, so that the form stays alive and a cancel ends a wait at once. Only addresses of the bank's
// own origin are fetched. The bank refuses requests that follow each other too closely: each request
// starts no sooner than RequestInterval after the one before it ended.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkRequest;

class TBankSession
{
public:
    // Base: "https://host[:port]" of the bank's server.
    explicit TBankSession(const QString &Base);
    ~TBankSession();
    TBankSession(const TBankSession &) = delete;
    TBankSession &operator=(const TBankSession &) = delete;

    static constexpr qint64 MaxReply = 4 * 1024 * 1024;
    // What a request the server did not answer whole within the pacing's request deadline fails with.
    static const QString TimedOutText;

    // Asked while a request or a pause waits; true ends it.
    std::function<bool()> IsCancelled;

    QString Base() const { return m_base.toString(); }
    // The bank's address for a path with its query.
    QUrl Address(const QString &PathAndQuery) const;
    bool SameOrigin(const QUrl &Url) const;

    // GET of the address; false (Error says why, without the address's query) on failure or cancel.
    bool Get(const QUrl &Url, QByteArray &Reply, QString *Error = nullptr);
    // POST of a form body (already encoded) to the address.
    bool Post(const QUrl &Url, const QByteArray &Form, QByteArray &Reply, QString *Error = nullptr);
    // The reply's character set as the server or the page declares it; "gbk" when none is declared.
    QByteArray LastCharset() const { return m_charset; }
    // The last reply as text in its character set.
    QString LastText() const;
    // The last request failed because the server did not answer it whole within the deadline.
    bool LastTimedOut() const { return m_late; }

    // The least time between the end of a request and the start of the next: the shortest of the
    // pacing's pauses between requests (the request pause, with the pacing as shipped).
    static int RequestInterval();

    // Waits Ms with the event loop running; false when cancelled first.
    bool Pause(int Ms);
    bool Cancelled() const { return IsCancelled && IsCancelled(); }

private:
    bool run(const QNetworkRequest &Request, const QByteArray *Form, QByteArray &Reply, QString *Error);

    QUrl m_base;
    std::unique_ptr<QNetworkAccessManager> m_net;
    QByteArray m_charset;
    QByteArray m_last;
    bool m_late = false;
    // Since the last request ended: the next one keeps the pacing's interval from it.
    QElapsedTimer m_sinceLast;
};

// Text of page bytes in Charset (GBK family, UTF-8; anything else read as GBK).
QString DecodePage(const QByteArray &Bytes, const QByteArray &Charset);
// The character set a page declares in its head; empty when none.
QByteArray DeclaredCharset(const QByteArray &Bytes);
