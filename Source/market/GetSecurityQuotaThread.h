#pragma once
// The workers of the live quote panels. A quote worker fetches the quote configuration of its code
// from the web service (once per code and type), then the quote page it names, and hands the quote
// with the chart lists to its panel as a queued signal carrying copies. A download worker fetches
// the chart pictures of one refresh into the panel's temporary folder.
//
// Each worker is a QObject that lives on a thread of its own (TWorkerThread) and asks through the
// program's HTTP client (its deadline, 2xx answers only, redirections on the host asked, size caps);
// it never touches a panel or the book. Its operations run on its own thread: the panel
// reaches them through queued calls. A cycle timer (100 ms) drives the quote worker; tests drive
// Cycle() themselves on their own thread, with a clock of their own. After a failed fetch the
// worker waits before it asks again, longer after each failure in a row (up to the 7 seconds of a
// refresh); a success, a new code and a forced refresh end the wait.
#include "QuoteConfig.h"
#include "QuotePattern.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QThread;
class THttpRequest;
class QTimer;

namespace market {

using TQuoteClock = std::function<QDateTime()>;

// Monday to Friday, 09:25:00-11:40:00 or 12:55:00-15:10:00, both bounds included.
bool InTradingWindow(const QDateTime &Now);
// A security's refresh: at once while nothing was fetched since the code was set; else within a
// trading window and at least 7 seconds after the last fetch.
bool SecurityRefreshDue(bool Fetched, const QDateTime &Now, const QDateTime &LastFetch);

// A security's quote with the lists of its five charts, as handed to the panel.
struct TSecurityQuote
{
    TStockPriceRec Price;
    std::array<TImageList, ChartCount> Pictures;
    std::array<TMaskList, ChartCount> Masks;
};

struct TFundQuoteResult
{
    TFundQuote Quote;
    TImageList Pictures;
    TMaskList Masks;
};

class TBaseGetQuotaThread : public QObject
{
    Q_OBJECT
public:
    static constexpr int CycleMs = 100;
    static constexpr int QuoteReadTimeout = 3000;
    // The whole of one request of a configuration, a page or a picture.
    static constexpr int RequestDeadlineMs = 15000;
    // The wait after the first failure in a row, doubled after each further one up to the longest.
    static constexpr int FirstRetryMs = 500;
    static constexpr int LongestRetryMs = 7000;

    // The clock new workers read: local time unless a test sets another (before making workers).
    static TQuoteClock &DefaultClock();

    explicit TBaseGetQuotaThread(QObject *parent = nullptr);
    ~TBaseGetQuotaThread() override;

    // 0 leaves the default.
    void SetReadTimeout(int Milliseconds);
    // The next cycle fetches at once, whatever the time.
    void ForceRefresh();
    // A paused worker starts no cycle (a request under way may finish).
    void SetRunning(bool Running);
    bool Running() const { return m_running; }
    // Starts the cycle timer on the worker's thread.
    void StartCycles(int IntervalMs = CycleMs);
    // Stops the timer and any request; nothing is signalled afterwards.
    void Stop();
    // One cycle: when running, idle and due, fetches the configuration when it is not loaded, then
    // the quote.
    void Cycle();

    bool Busy() const { return m_busy; }
    bool Fetched() const { return m_fetched; }
    bool ConfigLoaded() const { return m_configLoaded; }
    QDateTime LastFetchTime() const { return m_lastFetch; }
    // No fetch starts before this time (invalid: none is held back).
    QDateTime RetryAt() const { return m_retryAt; }

    TQuoteClock Clock;
    // The configuration's address on the web service (set before the worker starts).
    QString ConfigUrl;

signals:
    // After each fetch that was started (for tests and logs): whether it gave a quote.
    void FetchEnded(bool Ok);
    // A request or its reply failed: the panel says that no quote could be had.
    void QuoteFailed();

protected:
    virtual bool IsFetchDue() = 0;
    virtual QString GetConfigURL() = 0;
    virtual QString GetQuoteURL() = 0;
    virtual bool CanFetchConfig() = 0;
    virtual bool CanFetchQuote() = 0;
    virtual bool ParseConfig(const QByteArray &Reply) = 0;
    virtual bool ParseQuote(const QByteArray &Reply) = 0;
    // Emits the quote just parsed to the panel.
    virtual void PostQuote() = 0;

    // The code or type changed: configuration and quote are fetched again at once, and a reply
    // under way (for the old code) is dropped.
    void CodeChanged();
    // The worker's clock now.
    QDateTime now() const;

    bool m_fetched = false;
    bool m_configLoaded = false;
    QDateTime m_lastFetch;

private:
    void get(const QString &Url, std::function<void(const QByteArray &)> Done);
    void fetchQuote();
    void endFetch(bool Ok);
    // A request or its reply failed: the next one waits.
    void failed();
    void resetRetry();
    void dropReply();

    QPointer<THttpRequest> m_request;
    QTimer *m_timer = nullptr;
    int m_readTimeout = 0;
    int m_failures = 0;
    QDateTime m_retryAt;
    bool m_running = true;
    bool m_stopped = false;
    bool m_busy = false;
};

class TGetSecurityQuotaThread : public TBaseGetQuotaThread
{
    Q_OBJECT
public:
    explicit TGetSecurityQuotaThread(QObject *parent = nullptr);
    ~TGetSecurityQuotaThread() override;

    void SetSecuCode(const QString &Code);
    void SetSecuType(int Type);
    QString SecuCode() const { return m_code; }
    int SecuType() const { return m_type; }
    const TSecurityQuoteConfig &Config() const { return m_config; }
    const TStockPriceRec &Quote() const { return m_quote; }

signals:
    void QuoteReady(const market::TSecurityQuote &Quote);

protected:
    bool IsFetchDue() override;
    QString GetConfigURL() override;
    QString GetQuoteURL() override;
    bool CanFetchConfig() override;
    bool CanFetchQuote() override;
    bool ParseConfig(const QByteArray &Reply) override;
    bool ParseQuote(const QByteArray &Reply) override;
    void PostQuote() override;

private:
    QString m_code;
    int m_type = 0;
    TSecurityQuoteConfig m_config;
    std::unique_ptr<TQuotePattern> m_pattern; // compiled once per configuration
    TStockPriceRec m_quote;
};

class TGetFundQuotaThread : public TBaseGetQuotaThread
{
    Q_OBJECT
public:
    explicit TGetFundQuotaThread(QObject *parent = nullptr);
    ~TGetFundQuotaThread() override;

    void SetFundCode(const QString &Code);
    QString FundCode() const { return m_code; }
    const TFundQuoteConfig &Config() const { return m_config; }
    const TFundQuote &Quote() const { return m_quote; }

signals:
    void QuoteReady(const market::TFundQuoteResult &Quote);

protected:
    bool IsFetchDue() override;
    QString GetConfigURL() override;
    QString GetQuoteURL() override;
    bool CanFetchConfig() override;
    bool CanFetchQuote() override;
    bool ParseConfig(const QByteArray &Reply) override;
    bool ParseQuote(const QByteArray &Reply) override;
    void PostQuote() override;

private:
    QString m_code;
    TFundQuoteConfig m_config;
    std::unique_ptr<TQuotePattern> m_pattern;
    TFundQuote m_quote;
};

// Downloads Addresses[i] into Files[i], one after another; a failure leaves that file missing.
// Then signals the files once. A file is written only whole, and the worker deletes its files
// when it is stopped before it handed them over.
class TDownFileThread : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 MaxPictureBytes = 4 * 1024 * 1024;

    explicit TDownFileThread(QObject *parent = nullptr);
    ~TDownFileThread() override;

    QStringList Addresses;
    QStringList Files;
    int ReadTimeout = TBaseGetQuotaThread::QuoteReadTimeout;

    void Start();
    void Stop();

signals:
    void PicturesReady(const QStringList &Files);

private:
    void next();

    QPointer<THttpRequest> m_request;
    int m_at = -1;
    bool m_handedOver = false;
    bool m_stopped = false;
};

// A worker on a thread of its own. Start runs Begin on the worker's thread; End has Finish run
// there, after which the thread ends and deletes the worker and itself. End does not wait for that
// unless asked (a worker in the middle of a long step ends when the step does, while the window goes
// on); it asks the thread to end (QThread::requestInterruption), which a quote pattern's search
// reads, so a match under way stops within a few milliseconds. Without a thread (RunHere) the worker stays on the caller's thread: tests drive it directly.
class TWorkerThread
{
public:
    TWorkerThread() = default;
    ~TWorkerThread() { End(); }
    TWorkerThread(const TWorkerThread &) = delete;
    TWorkerThread &operator=(const TWorkerThread &) = delete;

    void Start(QObject *Worker, std::function<void()> Begin, std::function<void()> Finish, bool RunHere = false);
    // Wait: until Finish has run and the thread has ended (only for workers whose steps are short).
    void End(bool Wait = false);
    // Runs Call on the worker's thread (at once when that is this thread).
    void Post(std::function<void()> Call) const;
    QObject *Worker() const { return m_worker; }
    bool Active() const { return m_worker != nullptr; }

private:
    QPointer<QObject> m_worker;
    QThread *m_thread = nullptr;
    std::function<void()> m_finish;
};

} // namespace market

Q_DECLARE_METATYPE(market::TSecurityQuote)
Q_DECLARE_METATYPE(market::TFundQuoteResult)
