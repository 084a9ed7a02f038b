/*
 * Requests news by timer and shows the items one at a time in a small panel. Start goes through
 * GetNewsTimer to FetchNews; the reply is merged into the run's shared list, and its interval is
 * posted to the window, for NewsArrived to reset or stop the request timer. ShowNextNews and
 * NewsLinkClicked step through that same list by its current index and load the item they land on.
 */
#include "NewsFeed.h"

#include "GetNewsThread.h"
#include "HtmlViewer.h"
#include "LinkRoute.h"
#include "NewsList.h"
#include "OpenOutside.h"

#include "GlobalVar.h"
#include "ProgramVersion.h"
#include "UserFolders.h"
#include "UserMessages.h"
#include "WindowMessages.h"

#include <QFrame>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The news host answers over TLS, so the reply and the picture address come from the host named here.
const QString NewsService = QStringLiteral("https://news.larkspend.cn/getNews.aspx");
}

// Both timers belong to the window, but the feed is the receiver of their connections, so Qt drops
// these when the feed is destroyed. Neither timer is started here.
TNewsFeed::TNewsFeed(QWidget *Window, QFrame *Panel) : QObject(Window), m_window(Window), m_panel(Panel)
{
    PictureFile = DefaultPictureFile();
    m_tmrGetNews = new QTimer(Window);
    m_tmrGetNews->setObjectName(QStringLiteral("TmrGetNews"));
    m_tmrGetNews->setInterval(FirstInterval);
    connect(m_tmrGetNews, &QTimer::timeout, this, &TNewsFeed::GetNewsTimer);
    m_tmrNews = new QTimer(Window);
    m_tmrNews->setObjectName(QStringLiteral("TmrNews"));
    m_tmrNews->setInterval(10000);
    connect(m_tmrNews, &QTimer::timeout, this, &TNewsFeed::ShowNextNews);

    // The panel's view shows the item's HTML as text: it runs no script and fetches nothing remote.
    m_webAd = new TtvHTMLViewer(Panel);
    m_webAd->setObjectName(QStringLiteral("WebAd"));
    m_webAd->setFrameShape(QFrame::NoFrame);
    m_webAd->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_webAd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_webAd->setContextMenuPolicy(Qt::NoContextMenu);
    m_webAd->OnHotSpotClick = [this](const QString &Target, bool &Handled) {
        Handled = true;
        NewsLinkClicked(Target);
    };
    auto *layout = new QVBoxLayout(Panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webAd);
    Panel->setFixedHeight(60);
    Panel->hide();
}

TNewsFeed::~TNewsFeed() = default;

QString &TNewsFeed::ServiceAddress()
{
    static QString address = NewsService;
    return address;
}

QString TNewsFeed::DefaultPictureFile()
{
    return win::CacheFolder() + QStringLiteral("/Larkspend/DownAd.gif");
}

QString TNewsFeed::RequestVersion() { return ProgramVersionText(); }

int &TNewsFeed::RequestDeadlineMs()
{
    static int deadline = 10000;
    return deadline;
}

std::function<void(const QUrl &Url)> &TNewsFeed::OpenUrl()
{
    static std::function<void(const QUrl &)> open = [](const QUrl &Url) { OpenInBrowser(Url); };
    return open;
}

void TNewsFeed::Start()
{
    m_tmrGetNews->setInterval(FirstInterval);
    GetNewsTimer();
}

void TNewsFeed::GetNewsTimer()
{
    m_tmrGetNews->stop();
    FetchNews();
    // Requests repeat at the current interval even when this one fails.
    if (!m_tmrGetNews->isActive())
        m_tmrGetNews->start();
}

void TNewsFeed::FetchNews()
{
    // One request at a time: a tick while one runs starts none, so two replies never merge at once.
    if (Busy() || ServiceAddress().isEmpty())
        return;
    auto *request = new TGetNewsThread(this);
    request->setObjectName(QStringLiteral("TGetNewsThread"));
    request->Url = ServiceAddress();
    request->ProductID = QStringLiteral("0003");
    request->Version = RequestVersion();
    request->ReadTimeout = 3000;
    request->Deadline = RequestDeadlineMs();
    request->PictureFile = PictureFile;
    request->OnReply = [](TNewsReply &Reply) { MergeNewsReply(Reply, NewsList(), AdPicture()); };
    // A guarded pointer is captured instead of the feed: when the window is gone by the time the
    // request ends, nothing is posted.
    QPointer<QWidget> window = m_window;
    request->OnDone = [window](int Interval) {
        if (window)
            win::PostMessageToWindow(window, UM_NEWSARRIVED, 0, Interval);
    };
    // Set before the start, so that Busy already holds while the request runs. The QPointer turns
    // null when the request object is destroyed, and that is what ends Busy.
    m_request = request;
    request->Start();
}

void TNewsFeed::NewsArrived(qint64 Interval)
{
    if (Interval > 0) {
        // Minutes become milliseconds: 30 gives 1800000. The cap is 2147483647 / 60000 = 35791
        // minutes, or 2147460000 ms, which still fits an int; one minute more would not.
        m_tmrGetNews->setInterval(int(qMin<qint64>(Interval, std::numeric_limits<int>::max() / 60000) * 60000));
        if (!m_tmrGetNews->isActive())
            m_tmrGetNews->start();
    } else if (Interval == 0) {
        // GetNewsTimer restarted the timer right after sending the request, so it has to be
        // stopped here.
        m_tmrGetNews->stop();
    }
}

void TNewsFeed::ShowNextNews()
{
    // Remembered because the step stops the timer: a direct call must not switch on a rotation
    // that was off.
    const bool wasRunning = m_tmrNews->isActive();
    m_tmrNews->stop();
    TNewsList &list = NewsList();
    const TNews *before = list.Current();
    const QString noted = before ? before->ID : QString();
    const TNews *next = list.Next();
    if (next && !(before && next->ID == noted)) {
        m_webAd->LoadFromString(next->Text);
        m_panel->show();
    }
    if (wasRunning)
        m_tmrNews->start();
}

void TNewsFeed::NewsLinkClicked(const QString &Target)
{
    if (Target.contains(QLatin1String("about:blank"), Qt::CaseInsensitive))
        return;
    TNewsList &list = NewsList();
    const TNews *current = list.Current();
    // A link ending in # stands for the item's own URL. The address is copied, since
    // RemoveCurrentAndNext below destroys the item it may come from.
    const QString address = Target.endsWith(QLatin1Char('#')) && current ? current->URL : Target;
    // Only a web address is handed to the browser; a file, script or program address is never opened.
    const QUrl url(address, QUrl::StrictMode);
    if (TLinkRoutes::IsWebAddress(url) && OpenUrl())
        OpenUrl()(url);
    // The item counts as read even when its address was not opened above.
    if (const TNews *next = list.RemoveCurrentAndNext()) {
        m_webAd->LoadFromString(next->Text);
    } else {
        m_webAd->clear();
        m_panel->hide();
    }
}
