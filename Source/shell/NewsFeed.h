#pragma once
// The main window's news feed: the request timer TmrGetNews (a request at start, then at the interval
// the service sets), at most one request in flight, the reply merged into the run's news list, the
// interval posted to the window as UM_NEWSARRIVED, and the news panel PnlAd with its view WebAd and
// rotation timer TmrNews (created off; nothing switches it on, so items are kept but not shown).
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QFrame;
class QTimer;
class QWidget;
class TGetNewsThread;
class TtvHTMLViewer;

class TNewsFeed : public QObject
{
    Q_OBJECT
public:
    // The request timer's interval until the service sets one: 20 minutes.
    static constexpr int FirstInterval = 1200000;

    // Window receives UM_NEWSARRIVED; Panel is the news panel (hidden here).
    TNewsFeed(QWidget *Window, QFrame *Panel);
    ~TNewsFeed() override;

    // The service's address ("/getNews.aspx" of the news host); empty: no request is made.
    static QString &ServiceAddress();
    // "DownAd.gif" in the user's cache folder.
    static QString DefaultPictureFile();
    // The version sent: "5.60." and the program's date code.
    static QString RequestVersion();
    // The deadline of each whole request, in ms (tests shorten it).
    static int &RequestDeadlineMs();
    // Opens an address in the user's browser (tests replace it).
    static std::function<void(const QUrl &Url)> &OpenUrl();

    QString PictureFile;

    // The first request, as the window is made.
    void Start();
    // TmrGetNews fired.
    void GetNewsTimer();
    // Starts a request unless one is in flight.
    void FetchNews();
    // UM_NEWSARRIVED: above 0 the next request after Interval minutes, 0 no further request, below 0
    // as before.
    void NewsArrived(qint64 Interval);
    // The rotation step (TmrNews).
    void ShowNextNews();
    // A link of the shown item was clicked.
    void NewsLinkClicked(const QString &Target);

    bool Busy() const { return !m_request.isNull(); }
    QTimer *TmrGetNews() const { return m_tmrGetNews; }
    QTimer *TmrNews() const { return m_tmrNews; }
    TtvHTMLViewer *WebAd() const { return m_webAd; }

private:
    QWidget *m_window;
    QFrame *m_panel;
    TtvHTMLViewer *m_webAd = nullptr;
    QTimer *m_tmrGetNews = nullptr;
    QTimer *m_tmrNews = nullptr;
    QPointer<TGetNewsThread> m_request;
};
