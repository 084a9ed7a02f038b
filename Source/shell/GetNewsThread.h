#pragma once
// One request to the news service: an HTTP GET of the news reply, then the advert picture it names,
// then the completion event with the service's interval. It runs on the user-interface thread through
// the program's HTTP client (it keeps the name of the worker it stands in for): each request has a
// whole deadline, only a 2xx answer of the service's own host counts, and the picture is fetched only
// from the news service's host. The reply is read into a list of its own and merged into the run's
// news list by the owner's event.
#include "NewsList.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class THttpRequest;

class TGetNewsThread : public QObject
{
    Q_OBJECT
public:
    // The largest advert picture taken.
    static constexpr qint64 MaxPictureBytes = 512 * 1024;
    // The largest news reply read; a longer one is dropped as a failed request.
    static constexpr qint64 MaxReplyBytes = 1024 * 1024;

    explicit TGetNewsThread(QObject *Parent = nullptr);
    ~TGetNewsThread() override;

    QString Url;        // the service's address, without the query
    QString ProductID;
    QString Version;
    int ReadTimeout = 3000; // ms without progress before the request is dropped
    int Deadline = 10000;   // ms for each whole request (the reply, the picture)
    // Where the advert picture is kept.
    QString PictureFile;
    // Called with the reply read (against the list it was read for) and then with its interval; not
    // called when the request or the reading failed.
    std::function<void(TNewsReply &Reply)> OnReply;
    std::function<void(int Interval)> OnDone;
    // Called once when the request has ended, however it ended; the object is deleted later.
    std::function<void()> OnFinished;

    // The list the reply is read against (the run's list unless a test names another).
    const TNewsList *Known = nullptr;

    // Starts the request.
    void Start();
    bool Running() const { return m_running; }
    int Interval() const { return m_interval; }
    QString PictureUrl() const { return m_pictureUrl; }

    // The request address with the query keys ProductID and Version.
    QUrl RequestUrl() const;
    // Whether Bytes may be kept as the advert picture: within the size limit and readable as an image.
    static bool IsAcceptablePicture(const QByteArray &Bytes);
    // Writes Bytes to FileName as a whole (the old file stays when anything fails).
    static bool SavePicture(const QByteArray &Bytes, const QString &FileName);

private:
    THttpRequest *get(const QUrl &Target, qint64 MaxBytes);
    void newsArrived(const THttpRequest &Request);
    void pictureArrived(const THttpRequest &Request);
    void finish(bool Deliver);

    QPointer<THttpRequest> m_request;
    bool m_running = false;
    int m_interval = 0;
    QString m_pictureUrl;
};
