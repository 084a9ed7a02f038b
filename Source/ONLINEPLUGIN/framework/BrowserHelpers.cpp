#include "BrowserHelpers.h"

#include "HtmlParseUtils.h"
#include "LogUtils.h"
#include "Pacing.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QWidget>

#include <list>
#include <memory>

namespace {

THtmlNode firstSelect(IHtmlDom &Dom, THtmlNode Doc, const QString &Name)
{
    for (THtmlNode e : Dom.ElementsByName(Doc, Name))
        if (Dom.TagName(e) == QLatin1String("select"))
            return e;
    return 0;
}

void wait(int Ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < Ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, qMax<int>(1, Ms - int(timer.elapsed())));
}

struct TPendingCall
{
    QPointer<QObject> Owner;
    bool HasOwner = false;
    std::function<bool()> Check;
    std::function<void()> OnTimeout;
    int Tries = 40;
    // The check is running (it may let events in, and an owner may end its calls meanwhile: the call
    // is then only marked, and ends when the check returns).
    bool Running = false;
    bool Ended = false;
    // The tries' whole time: a check that itself takes long (a page that answers its scripts slowly)
    // does not stretch the wait beyond it.
    QElapsedTimer Started;
    qint64 Limit = 80000;
    std::unique_ptr<QTimer> Timer;
    // Ends the call at its limit while a check runs: a check held by a box the page opened over it
    // (its wait for the page sits below the box) would otherwise keep its owner from ever hearing of
    // the time-out that ends the box.
    std::unique_ptr<QTimer> Deadline;
};

std::list<std::unique_ptr<TPendingCall>> &pendingCalls()
{
    static std::list<std::unique_ptr<TPendingCall>> calls;
    return calls;
}

// A timer of a call that is going: it may be the sender of the running tick, so it goes later.
void dropTimer(std::unique_ptr<QTimer> &Timer)
{
    if (!Timer)
        return;
    Timer->stop();
    Timer.release()->deleteLater();
}

void finish(TPendingCall *Call)
{
    auto &calls = pendingCalls();
    for (auto it = calls.begin(); it != calls.end(); ++it)
        if (it->get() == Call) {
            dropTimer(Call->Timer);
            dropTimer(Call->Deadline);
            calls.erase(it);
            return;
        }
}

void tickCall(TPendingCall *Call)
{
    Call->Timer->stop();
    if (Call->HasOwner && !Call->Owner) {
        finish(Call);
        return;
    }
    bool done = true;
    if (Call->Check) {
        Call->Running = true;
        try {
            done = Call->Check();
        } catch (...) {
            done = true;
        }
        Call->Running = false;
    }
    if (Call->Ended || done) {
        finish(Call);
        return;
    }
    if (--Call->Tries > 0 && Call->Started.elapsed() < Call->Limit) {
        Call->Timer->start();
        return;
    }
    const auto onTimeout = Call->OnTimeout;
    finish(Call);
    if (onTimeout) {
        try {
            onTimeout();
        } catch (...) {
        }
    }
}

void deadlineCall(TPendingCall *Call)
{
    // Between checks the next tick times the call out; a running check is only marked, and its call
    // ends when it returns.
    if (!Call->Running || Call->Ended || (Call->HasOwner && !Call->Owner))
        return;
    Call->Ended = true;
    if (Call->OnTimeout) {
        try {
            Call->OnTimeout();
        } catch (...) {
        }
    }
}

bool g_typing = false;

} // namespace

THtmlNode FindFrameByName(IHtmlDom &Dom, THtmlNode Doc, const QString &Name)
{
    for (const THtmlFrame &frame : Dom.Frames(Doc)) {
        if (frame.Name.compare(Name, Qt::CaseInsensitive) == 0 && frame.Document)
            return frame.Document;
        if (frame.Document)
            if (const THtmlNode inner = FindFrameByName(Dom, frame.Document, Name))
                return inner;
    }
    return 0;
}

bool GetSelectText(IHtmlDom &Dom, THtmlNode Doc, const QString &Name, QString &Text)
{
    const THtmlNode select = firstSelect(Dom, Doc, Name);
    if (!select)
        return false;
    const int index = Dom.SelectedIndex(select);
    const QList<THtmlNode> options = Dom.Options(select);
    if (index < 0 || index >= options.size())
        return false;
    Text = Dom.InnerText(options[index]).trimmed();
    return true;
}

bool GetSelectOptions(IHtmlDom &Dom, THtmlNode Doc, const QString &Name, QStringList &Texts, QStringList &Values)
{
    Texts.clear();
    Values.clear();
    const THtmlNode select = firstSelect(Dom, Doc, Name);
    if (!select)
        return false;
    for (THtmlNode option : Dom.Options(select)) {
        Texts.append(Dom.InnerText(option).trimmed());
        Values.append(Dom.Value(option).trimmed());
    }
    return true;
}

bool SelectOptionByText(IHtmlDom &Dom, THtmlNode Doc, const QString &Name, const QString &Text)
{
    const THtmlNode select = firstSelect(Dom, Doc, Name);
    if (!select)
        return false;
    const QList<THtmlNode> options = Dom.Options(select);
    for (int i = 0; i < options.size(); ++i)
        if (Dom.InnerText(options[i]).trimmed().compare(Text, Qt::CaseInsensitive) == 0) {
            Dom.SetSelectedIndex(select, i);
            Dom.Invoke(select, QStringLiteral("onchange"));
            return true;
        }
    return false;
}

bool FillInput(IHtmlDom &Dom, THtmlNode Doc, const QString &Name, const QString &Text)
{
    for (THtmlNode e : Dom.ElementsByName(Doc, Name)) {
        if (Dom.TagName(e) != QLatin1String("input"))
            continue;
        QString type = Dom.Attribute(e, QStringLiteral("type")).toLower();
        if (type.isEmpty())
            type = QStringLiteral("text");
        if (type == QLatin1String("text") || type == QLatin1String("password"))
            return Dom.SetValue(e, Text);
    }
    return false;
}

bool CaptureImage(IHtmlDom &Dom, THtmlNode Image, QImage &Picture)
{
    const QImage shown = Dom.Render(Image);
    pluglog::Log(QStringLiteral("width=%1 height=%2").arg(shown.width()).arg(shown.height()));
    if (shown.isNull() || shown.width() == 0 || shown.height() == 0)
        return false;
    Picture = shown;
    return true;
}

bool InvokeDispatch(IHtmlDom &Dom, THtmlNode Element, const QString &Name, const QVariantList &Args)
{
    for (const QVariant &a : Args) {
        switch (a.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::Bool:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::QString:
        case QMetaType::QChar:
            break;
        default:
            throw EHtmlParseException(QStringLiteral("type not supported!"));
        }
    }
    if (Args.isEmpty() && Name.startsWith(QLatin1String("on")))
        return Dom.Invoke(Element, Name);
    return Dom.Call(Element, Name, Args);
}

void TypeIntoElement(QWidget *Target, IHtmlDom &Dom, THtmlNode Element, const QString &Text)
{
    while (g_typing)
        wait(plugpace::Pacing().LockPoll);
    g_typing = true;
    struct Release
    {
        ~Release() { g_typing = false; }
    } release;
    pluglog::Log(QStringLiteral("ForceFocus text:%1").arg(QString(Text.size(), QLatin1Char('*'))));
    if (!Target)
        return;
    Dom.Invoke(Element, QStringLiteral("focus"));
    for (const QChar c : Text) {
        const QString key(c);
        const int code = c.isLetterOrNumber() && c.unicode() < 128 ? c.toUpper().unicode() : 0;
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, key);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, key);
        QCoreApplication::sendEvent(Target, &press);
        QCoreApplication::sendEvent(Target, &release);
        wait(plugpace::Pacing().KeyPause);
    }
    pluglog::Log(QStringLiteral("simulate done"));
}

void CallUntilDone(QObject *Owner, std::function<bool()> Check, std::function<void()> OnTimeout)
{
    auto call = std::make_unique<TPendingCall>();
    call->Owner = Owner;
    call->HasOwner = Owner != nullptr;
    call->Check = std::move(Check);
    call->OnTimeout = std::move(OnTimeout);
    call->Tries = plugpace::Pacing().CheckTries;
    // The tries' own time, and once more as long as one check may wait for the page's scripts.
    call->Limit = qint64(plugpace::Pacing().CheckTries) * plugpace::Pacing().CheckInterval + plugpace::Pacing().ScriptTimeout;
    call->Started.start();
    call->Timer = std::make_unique<QTimer>();
    call->Timer->setSingleShot(true);
    call->Timer->setInterval(plugpace::Pacing().CheckInterval);
    TPendingCall *raw = call.get();
    QObject::connect(call->Timer.get(), &QTimer::timeout, [raw] { tickCall(raw); });
    call->Timer->start();
    call->Deadline = std::make_unique<QTimer>();
    call->Deadline->setSingleShot(true);
    QObject::connect(call->Deadline.get(), &QTimer::timeout, [raw] { deadlineCall(raw); });
    call->Deadline->start(int(call->Limit));
    pendingCalls().push_back(std::move(call));
}

void FreePendingCalls(QObject *Owner)
{
    auto &calls = pendingCalls();
    for (auto it = calls.begin(); it != calls.end();) {
        if ((*it)->Running && ((*it)->Owner == Owner || ((*it)->HasOwner && !(*it)->Owner))) {
            // Its check is running now: the call ends when the check returns.
            (*it)->Ended = true;
            ++it;
        } else if ((*it)->Owner == Owner || ((*it)->HasOwner && !(*it)->Owner)) {
            // A stopped timer: its call is gone before the timer is.
            dropTimer((*it)->Timer);
            dropTimer((*it)->Deadline);
            it = calls.erase(it);
        } else
            ++it;
    }
}

int PendingCallCount() { return int(pendingCalls().size()); }

TMultiPageParseHelper::TMultiPageParseHelper(QObject *Parent) : QObject(Parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TMultiPageParseHelper::tick);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &TMultiPageParseHelper::deadline);
}

qint64 TMultiPageParseHelper::waitLimit() const { return WaitLimit > 0 ? WaitLimit : plugpace::Pacing().PageWaitLimit; }

void TMultiPageParseHelper::Start(IHtmlDom *Dom)
{
    m_dom = Dom;
    PageNo = 0;
    LastPageText.clear();
    m_abandoned = false;
    m_waitingSince = QDateTime::currentMSecsSinceEpoch();
    m_timer.start(plugpace::Pacing().PageInterval);
    m_deadline.start(int(waitLimit()));
}

// Between steps the next tick times the reading out; a step that is still running (its wait for the
// page lies below a box the page opened) is left: the reading ends now, and the step returns to nothing.
void TMultiPageParseHelper::deadline()
{
    if (!m_inTick || m_abandoned)
        return;
    m_abandoned = true;
    m_timer.stop();
    pluglog::LogErr(QStringLiteral("multi-page reading: no page within %1 ms, a step still waiting").arg(waitLimit()));
    if (OnTimeout)
        OnTimeout();
    else if (OnError)
        OnError(QStringLiteral("timeout"));
}

bool TMultiPageParseHelper::GetPageOK()
{
    if (!OnGetPageOK)
        throw EHtmlParseException(QStringLiteral("not assigned OnGetPageOK!"));
    return OnGetPageOK();
}

void TMultiPageParseHelper::ParsePage()
{
    if (OnParsePage)
        OnParsePage(PageNo);
}

bool TMultiPageParseHelper::GetIsLastPage()
{
    if (!OnGetIsLastPage)
        throw EHtmlParseException(QStringLiteral("not assigned OnGetIsLastPage!"));
    return OnGetIsLastPage();
}

void TMultiPageParseHelper::NextPage()
{
    if (!OnNextPage)
        throw EHtmlParseException(QStringLiteral("not assigned OnNextPage!"));
    OnNextPage();
}

void TMultiPageParseHelper::Done()
{
    if (OnDone)
        OnDone();
}

void TMultiPageParseHelper::tick()
{
    m_timer.stop();
    QPointer<TMultiPageParseHelper> self(this);
    m_inTick = true;
    struct Leave
    {
        QPointer<TMultiPageParseHelper> Self;
        ~Leave()
        {
            if (Self)
                Self->m_inTick = false;
        }
    } leave{self};
    // The deadline ended the reading while a step ran: what the step found counts no more.
    const auto over = [&] { return !self || m_abandoned; };
    const auto fail = [&](const QString &Message) {
        m_deadline.stop();
        pluglog::LogErr(QStringLiteral("multi-page reading failed: ") + Message);
        if (OnError)
            OnError(Message);
    };
    // Waiting for a page that does not come (or a step that keeps failing) ends the reading.
    const auto wait = [&] {
        const qint64 limit = waitLimit();
        if (QDateTime::currentMSecsSinceEpoch() - m_waitingSince >= limit) {
            m_deadline.stop();
            pluglog::LogErr(QStringLiteral("multi-page reading: no page within %1 ms").arg(limit));
            if (OnTimeout)
                OnTimeout();
            else if (OnError)
                OnError(QStringLiteral("timeout"));
            return;
        }
        m_timer.start(plugpace::Pacing().PageInterval);
    };
    try {
        const bool ready = GetPageOK();
        if (over())
            return;
        if (!ready) {
            wait();
            return;
        }
        const QString html = m_dom ? m_dom->InnerHtml(m_dom->Body(m_dom->Document())) : QString();
        if (over())
            return;
        if (SkipSamePage && !html.isEmpty() && html == LastPageText) {
            wait();
            return;
        }
        ParsePage();
        if (over())
            return;
        LastPageText = html;
        m_waitingSince = QDateTime::currentMSecsSinceEpoch();
        m_deadline.start(int(waitLimit()));
        const bool last = GetIsLastPage();
        if (over())
            return;
        if (last) {
            m_deadline.stop();
            Done();
            return;
        }
        ++PageNo;
        for (int tries = 0;; ++tries) {
            try {
                NextPage();
                if (over())
                    return;
                break;
            } catch (const EHtmlParseException &) {
                throw;
            } catch (...) {
                if (over())
                    return;
                if (tries + 1 >= plugpace::Pacing().NextPageTries)
                    throw EHtmlParseException(QStringLiteral("next page failed"));
                QCoreApplication::processEvents();
                if (over())
                    return;
            }
        }
        m_timer.start(plugpace::Pacing().PageInterval);
    } catch (const EHtmlParseException &e) {
        if (over())
            return;
        fail(e.Message());
    } catch (const std::exception &e) {
        if (over())
            return;
        // A step of the driver that failed this time (a frame or table not there yet): reported, and
        // tried again on the next tick until the reading's time-out.
        const QString message = QString::fromLocal8Bit(e.what());
        if (!OnException) {
            fail(message);
            return;
        }
        OnException(message);
        if (self)
            wait();
    }
}
