/*
 * Fetches security and fund quotes over HTTP, downloads their pictures and runs such workers on
 * threads of their own. A timer calls Cycle, which first gets a configuration for the current code
 * and then the quote from the address named in it; the derived classes supply addresses, parsers
 * and the signal with the result. m_busy keeps requests from overlapping, and a failure sets a
 * time before which Cycle does nothing. TDownFileThread takes its pictures one after another.
 * TWorkerThread starts a worker, passes calls to it and ends it on its own thread.
 */
#include "GetSecurityQuotaThread.h"

#include "HttpClient.h"
#include "WholeFile.h"

#include <QFile>
#include <QThread>
#include <QTimer>

namespace market {

namespace {

void registerTypes()
{
    // The static local makes the registration run once, even with several threads arriving
    // together. Qt needs these types registered to carry them in signals between threads.
    static const bool once = [] {
        qRegisterMetaType<TSecurityQuote>();
        qRegisterMetaType<TFundQuoteResult>();
        return true;
    }();
    Q_UNUSED(once);
}

// What every request of the workers asks of the HTTP client; ReadTimeout 0 leaves its default.
THttpControl controlOf(qint64 MaxBytes, int ReadTimeout)
{
    THttpControl control;
    control.MaxBytes = MaxBytes;
    if (ReadTimeout > 0)
        control.ReadTimeoutMs = ReadTimeout;
    control.DeadlineMs = TBaseGetQuotaThread::RequestDeadlineMs;
    return control;
}

// Ends a request that is no longer wanted; nothing of it is heard afterwards.
void dropRequest(QPointer<THttpRequest> &Request, QObject *Listener)
{
    if (THttpRequest *request = Request.data()) {
        // Disconnected before Abort, so that a Finished sent from within Abort cannot reach the
        // listener.
        request->disconnect(Listener);
        request->Abort();
        request->deleteLater();
    }
    Request = nullptr;
}

} // namespace

bool InTradingWindow(const QDateTime &Now)
{
    // Qt counts Monday as 1 and Sunday as 7, so this turns away the weekend. Both ends of the two
    // spans below belong to them: 11:40:00 is inside, 11:41 is not.
    if (!Now.isValid() || Now.date().dayOfWeek() > 5)
        return false;
    const QTime t = Now.time();
    return (t >= QTime(9, 25) && t <= QTime(11, 40)) || (t >= QTime(12, 55) && t <= QTime(15, 10));
}

bool SecurityRefreshDue(bool Fetched, const QDateTime &Now, const QDateTime &LastFetch)
{
    if (!Fetched)
        return true;
    // The first quote is fetched at any hour, later ones only inside the window and 7 seconds
    // apart. After a fetch at 10:00:00 the next is due at 10:00:07; after one at 11:39:58 it is
    // due at 12:55.
    return InTradingWindow(Now) && (!LastFetch.isValid() || LastFetch.msecsTo(Now) >= 7000);
}

// --- the quote worker's base ---------------------------------------------------------------------

TQuoteClock &TBaseGetQuotaThread::DefaultClock()
{
    // Handed out by reference, so assigning to the result replaces the clock that workers created
    // later start with.
    static TQuoteClock clock = [] { return QDateTime::currentDateTime(); };
    return clock;
}

TBaseGetQuotaThread::TBaseGetQuotaThread(QObject *parent) : QObject(parent), Clock(DefaultClock())
{
    registerTypes();
}

TBaseGetQuotaThread::~TBaseGetQuotaThread() { dropReply(); }

void TBaseGetQuotaThread::SetReadTimeout(int Milliseconds)
{
    if (Milliseconds > 0)
        m_readTimeout = Milliseconds;
}

// Keeps the loaded configuration, unlike CodeChanged, and lifts any waiting time, so the next
// Cycle can go straight to the quote.
void TBaseGetQuotaThread::ForceRefresh()
{
    m_fetched = false;
    resetRetry();
}

QDateTime TBaseGetQuotaThread::now() const { return Clock ? Clock() : QDateTime::currentDateTime(); }

void TBaseGetQuotaThread::resetRetry()
{
    m_failures = 0;
    // An invalid time means that no wait is pending; Cycle tests for that.
    m_retryAt = QDateTime();
}

void TBaseGetQuotaThread::failed()
{
    // The wait doubles with each failure in a row: FirstRetryMs, then 2 and 4 times that, up to
    // LongestRetryMs. Capping the count at 16 keeps the shift below at 15 or less, so it cannot
    // grow without limit.
    m_failures = qMin(m_failures + 1, 16);
    qint64 wait = qint64(FirstRetryMs) << (m_failures - 1);
    m_retryAt = now().addMSecs(qMin<qint64>(wait, LongestRetryMs));
    emit QuoteFailed();
}

void TBaseGetQuotaThread::SetRunning(bool Running) { m_running = Running; }

void TBaseGetQuotaThread::StartCycles(int IntervalMs)
{
    // Stop is final: neither this method nor Cycle does anything after it. Both this method and
    // Stop must run on the worker's thread, as a QTimer can be started and stopped only there.
    if (m_stopped)
        return;
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &TBaseGetQuotaThread::Cycle);
    }
    m_timer->start(IntervalMs);
}

void TBaseGetQuotaThread::Stop()
{
    m_stopped = true;
    if (m_timer)
        m_timer->stop();
    dropReply();
    m_busy = false;
}

void TBaseGetQuotaThread::dropReply() { dropRequest(m_request, this); }

// The configuration was chosen for the old code, so it goes together with the quote. A request
// under way is dropped so that its answer is not taken for the new code. Its handler will then not
// run, which is why m_busy is cleared by hand.
void TBaseGetQuotaThread::CodeChanged()
{
    m_fetched = false;
    m_configLoaded = false;
    resetRetry();
    if (m_busy) {
        dropReply();
        m_busy = false;
    }
}

void TBaseGetQuotaThread::Cycle()
{
    // While m_running is false the timer goes on ticking, but its cycles do nothing.
    if (m_stopped || !m_running || m_busy || (m_retryAt.isValid() && now() < m_retryAt) || !IsFetchDue())
        return;
    if (m_configLoaded) {
        fetchQuote();
        return;
    }
    // Missing input is not counted as a failure, so no waiting time builds up and the next cycle
    // looks again.
    if (!CanFetchConfig()) {
        endFetch(false);
        return;
    }
    get(GetConfigURL(), [this](const QByteArray &Reply) {
        // get hands over empty bytes for a failed request. On failure m_configLoaded stays false,
        // so a later cycle asks for the configuration again; on success the quote follows in the
        // same cycle with m_busy still set.
        m_configLoaded = !Reply.isEmpty() && ParseConfig(Reply);
        if (m_configLoaded)
            fetchQuote();
        else {
            failed();
            endFetch(false);
        }
    });
}

void TBaseGetQuotaThread::fetchQuote()
{
    if (!CanFetchQuote()) {
        failed();
        endFetch(false);
        return;
    }
    get(GetQuoteURL(), [this](const QByteArray &Reply) {
        if (Reply.isEmpty() || !ParseQuote(Reply)) {
            failed();
            endFetch(false);
            return;
        }
        // The state is settled before the signals go out, so a slot called directly can start a
        // new cycle or change the code and find the worker idle. The 7 seconds count from the
        // arrival of the reply.
        m_lastFetch = now();
        m_fetched = true;
        m_busy = false;
        resetRetry();
        PostQuote();
        emit FetchEnded(true);
    });
}

void TBaseGetQuotaThread::endFetch(bool Ok)
{
    m_busy = false;
    emit FetchEnded(Ok);
}

void TBaseGetQuotaThread::get(const QString &Url, std::function<void(const QByteArray &)> Done)
{
    const QUrl url(Url);
    if (Url.isEmpty() || !url.isValid()) {
        // Done runs within this call here, not later, and both callers treat the empty bytes as a
        // failure.
        Done({});
        return;
    }
    m_busy = true;
    auto *request = new THttpRequest(url, controlOf(TQuotePattern::MaxPageBytes, m_readTimeout), this);
    m_request = request;
    connect(request, &THttpRequest::Finished, this, [this, request, Done = std::move(Done)] {
        request->deleteLater();
        // Cleared before Done, because Done may start the next request and store it in m_request.
        // The old request can still be read below, since deleteLater waits for the event loop.
        if (m_request == request)
            m_request = nullptr;
        Done(request->Result().Ok() ? request->Body() : QByteArray());
    });
    // Started after connecting, so that a request that ends at once is heard as well.
    request->Start();
}

// --- securities -----------------------------------------------------------------------------------

TGetSecurityQuotaThread::TGetSecurityQuotaThread(QObject *parent) : TBaseGetQuotaThread(parent) {}

TGetSecurityQuotaThread::~TGetSecurityQuotaThread() = default;

void TGetSecurityQuotaThread::SetSecuCode(const QString &Code)
{
    // Setting the same code again keeps the configuration, the last quote and the waiting time.
    if (Code == m_code)
        return;
    m_code = Code;
    CodeChanged();
}

void TGetSecurityQuotaThread::SetSecuType(int Type)
{
    if (Type == m_type)
        return;
    m_type = Type;
    CodeChanged();
}

bool TGetSecurityQuotaThread::IsFetchDue() { return SecurityRefreshDue(m_fetched, now(), m_lastFetch); }

QString TGetSecurityQuotaThread::GetConfigURL() { return ConfigUrl; }

QString TGetSecurityQuotaThread::GetQuoteURL() { return m_config.QuoteUrl; }

// ParseConfig looks up the entry by code and type, so both must be known; type 0 counts as not
// set.
bool TGetSecurityQuotaThread::CanFetchConfig() { return !m_code.isEmpty() && m_type != 0; }

bool TGetSecurityQuotaThread::CanFetchQuote() { return !m_config.QuoteUrl.isEmpty() && !m_config.Pattern.isEmpty(); }

bool TGetSecurityQuotaThread::ParseConfig(const QByteArray &Reply)
{
    std::optional<TSecurityQuoteConfig> config = ParseSecurityQuoteConfig(Reply, m_code, m_type);
    if (!config)
        return false;
    m_config = std::move(*config);
    // Built once for each configuration and reused for its quotes. It must follow the assignment
    // above, so that pattern and address come from the same configuration.
    m_pattern = std::make_unique<TQuotePattern>(m_config.Pattern);
    return true;
}

bool TGetSecurityQuotaThread::ParseQuote(const QByteArray &Reply)
{
    return m_pattern && ParseStockQuote(*m_pattern, Reply, m_quote);
}

void TGetSecurityQuotaThread::PostQuote()
{
    TSecurityQuote quote;
    quote.Price = m_quote;
    quote.Pictures = m_config.Pictures;
    quote.Masks = m_config.Masks;
    // The price is from the latest reply, while pictures and masks repeat those of the
    // configuration.
    emit QuoteReady(quote);
}

// --- funds ------------------------------------------------------------------------------------------

TGetFundQuotaThread::TGetFundQuotaThread(QObject *parent) : TBaseGetQuotaThread(parent) {}

TGetFundQuotaThread::~TGetFundQuotaThread() = default;

void TGetFundQuotaThread::SetFundCode(const QString &Code)
{
    if (Code == m_code)
        return;
    m_code = Code;
    CodeChanged();
}

// One successful fetch is enough for a fund; only ForceRefresh or a new code makes it due again. A
// failed fetch leaves m_fetched false and is tried again after the wait.
bool TGetFundQuotaThread::IsFetchDue() { return !m_fetched; }

QString TGetFundQuotaThread::GetConfigURL() { return ConfigUrl; }

QString TGetFundQuotaThread::GetQuoteURL() { return m_config.QuoteUrl; }

bool TGetFundQuotaThread::CanFetchConfig() { return !m_code.isEmpty(); }

bool TGetFundQuotaThread::CanFetchQuote() { return !m_config.QuoteUrl.isEmpty() && !m_config.Pattern.isEmpty(); }

bool TGetFundQuotaThread::ParseConfig(const QByteArray &Reply)
{
    std::optional<TFundQuoteConfig> config = ParseFundQuoteConfig(Reply, m_code);
    if (!config)
        return false;
    m_config = std::move(*config);
    m_pattern = std::make_unique<TQuotePattern>(m_config.Pattern);
    return true;
}

bool TGetFundQuotaThread::ParseQuote(const QByteArray &Reply)
{
    return m_pattern && ParseFundQuote(*m_pattern, Reply, m_quote);
}

void TGetFundQuotaThread::PostQuote()
{
    TFundQuoteResult quote;
    quote.Quote = m_quote;
    quote.Pictures = m_config.Pictures;
    quote.Masks = m_config.Masks;
    emit QuoteReady(quote);
}

// --- pictures ---------------------------------------------------------------------------------------

TDownFileThread::TDownFileThread(QObject *parent) : QObject(parent) {}

TDownFileThread::~TDownFileThread() { dropRequest(m_request, this); }

void TDownFileThread::Start()
{
    // next raises m_at to 0 or more, so a second call is turned away.
    if (m_at >= 0 || m_stopped)
        return;
    m_at = -1;
    next();
}

void TDownFileThread::next()
{
    // Entries with an empty or invalid address or no file name are skipped, and the shorter list
    // sets the end. With three entries and the second address empty, 0 and 2 are downloaded, and
    // PicturesReady follows at 3.
    while (!m_stopped) {
        ++m_at;
        if (m_at >= Addresses.size() || m_at >= Files.size()) {
            // Set before the signal, so that a slot calling Stop does not delete the files it was
            // just given.
            m_handedOver = true;
            emit PicturesReady(Files);
            return;
        }
        const QUrl url(Addresses.at(m_at));
        if (Addresses.at(m_at).isEmpty() || !url.isValid() || Files.at(m_at).isEmpty())
            continue;
        auto *request = new THttpRequest(url, controlOf(MaxPictureBytes, ReadTimeout), this);
        m_request = request;
        connect(request, &THttpRequest::Finished, this, [this, request] {
            request->deleteLater();
            m_request = nullptr;
            const QByteArray &bytes = request->Body();
            // A picture that fails does not end the series: its bytes are not committed and next
            // goes on. PicturesReady still lists its file name, so the receiver must expect a file
            // without a picture.
            if (request->Result().Ok() && !bytes.isEmpty()) {
                TWholeFile file(Files.at(m_at));
                if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
                    file.commit();
                else
                    file.cancelWriting();
            }
            next();
        });
        request->Start();
        return;
    }
}

void TDownFileThread::Stop()
{
    m_stopped = true;
    dropRequest(m_request, this);
    // Until the hand-over the files belong to this worker and are removed; afterwards they are the
    // receiver's.
    if (!m_handedOver)
        for (const QString &file : std::as_const(Files))
            if (!file.isEmpty())
                QFile::remove(file);
}

// --- threads ----------------------------------------------------------------------------------------

void TWorkerThread::Start(QObject *Worker, std::function<void()> Begin, std::function<void()> Finish, bool RunHere)
{
    // Ends an earlier worker first, so that one object looks after one worker at a time.
    End();
    m_worker = Worker;
    m_finish = std::move(Finish);
    if (RunHere) {
        if (Begin)
            Begin();
        return;
    }
    m_thread = new QThread;
    // Qt moves only objects without a parent, so Worker must come without one. Begin is queued
    // below and so runs on the new thread, where the worker's timers have to be started.
    Worker->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, Worker, &QObject::deleteLater);
    m_thread->start();
    if (Begin)
        QMetaObject::invokeMethod(Worker, std::move(Begin), Qt::QueuedConnection);
}

void TWorkerThread::Post(std::function<void()> Call) const
{
    // After End there is no worker and the call is dropped. Otherwise it runs at once when made on
    // the worker's thread and is queued when made from another.
    if (m_worker)
        QMetaObject::invokeMethod(m_worker.data(), std::move(Call), Qt::AutoConnection);
}

void TWorkerThread::End(bool Wait)
{
    if (!m_worker && !m_thread)
        return;
    // The worker was started with RunHere, so it can be finished and deleted directly.
    if (!m_thread) {
        if (m_finish)
            m_finish();
        delete m_worker.data();
        m_worker = nullptr;
        m_finish = nullptr;
        return;
    }
    // The worker is stopped on its own thread, which then ends and deletes it (Start) and itself.
    // A pattern search under way there reads the request to end and stops at once.
    QThread *thread = m_thread;
    thread->requestInterruption();
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // A copy, because m_finish is cleared below while stop may still be waiting in the queue. For
    // the same reason stop captures no pointer to this object.
    const std::function<void()> finish = m_finish;
    const auto stop = [finish, thread] {
        if (finish)
            finish();
        thread->quit();
    };
    // The worker is already gone, so only its thread is left to end. In the other case a waiting
    // End must not be called from the worker's own thread, where the blocking call would lock up.
    if (!m_worker)
        thread->quit();
    else if (Wait)
        QMetaObject::invokeMethod(m_worker.data(), stop, Qt::BlockingQueuedConnection);
    else
        QMetaObject::invokeMethod(m_worker.data(), stop, Qt::QueuedConnection);
    if (Wait)
        thread->wait();
    // The thread deletes itself once finished, so the pointers are let go here and must not be
    // used again.
    m_thread = nullptr;
    m_worker = nullptr;
    m_finish = nullptr;
}

} // namespace market
