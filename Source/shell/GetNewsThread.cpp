#include "GetNewsThread.h"

#include "LinkRoute.h"

#include "ErrProcess.h"
#include "HttpClient.h"
#include "ReplyDecode.h"
#include "WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QUrlQuery>

TGetNewsThread::TGetNewsThread(QObject *Parent) : QObject(Parent) { Known = &NewsList(); }

TGetNewsThread::~TGetNewsThread()
{
    if (m_request) {
        m_request->disconnect(this);
        m_request->Abort();
    }
}

QUrl TGetNewsThread::RequestUrl() const
{
    QUrl url(Url);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ProductID"), ProductID);
    query.addQueryItem(QStringLiteral("Version"), Version);
    url.setQuery(query);
    return url;
}

THttpRequest *TGetNewsThread::get(const QUrl &Target, qint64 MaxBytes)
{
    THttpControl control;
    control.MaxBytes = MaxBytes;
    control.ReadTimeoutMs = ReadTimeout;
    control.DeadlineMs = Deadline;
    auto *request = new THttpRequest(Target, control, this);
    m_request = request;
    return request;
}

void TGetNewsThread::Start()
{
    if (m_running)
        return;
    m_running = true;
    const QUrl target = RequestUrl();
    if (!TLinkRoutes::IsWebAddress(target)) {
        finish(false);
        return;
    }
    THttpRequest *request = get(target, MaxReplyBytes);
    connect(request, &THttpRequest::Finished, this, [this, request] {
        request->deleteLater();
        newsArrived(*request);
    });
    request->Start();
}

void TGetNewsThread::newsArrived(const THttpRequest &Request)
{
    m_request = nullptr;
    if (!Request.Result().Ok()) {
        finish(false);
        return;
    }
    QString text;
    if (!DecodeReply(Request.Body(), Request.Result().Charset, text)) {
        // Read in another encoding the items would be kept garbled: the reply is refused, and the
        // log says why no news came.
        TErrProcess::WriteLog(QStringLiteral("新闻服务返回的数据编码不正确，本次新闻没有读取：") + RequestUrl().toString());
        finish(false);
        return;
    }
    std::optional<TNewsReply> read = ReadNewsText(text, Known ? *Known : NewsList());
    if (!read) {
        finish(false);
        return;
    }
    m_interval = read->Interval;
    if (read->Picture)
        m_pictureUrl = read->Picture->PictureUrl;
    if (OnReply)
        OnReply(*read);
    // Only a web address of the news service's own host is fetched; anything else leaves the old
    // picture.
    const QUrl picture(m_pictureUrl, QUrl::StrictMode);
    if (m_pictureUrl.isEmpty() || PictureFile.isEmpty() || !TLinkRoutes::IsWebAddress(picture)
        || !IsSameHostRedirect(QUrl(Url), picture)) {
        finish(true);
        return;
    }
    THttpRequest *download = get(picture, MaxPictureBytes);
    connect(download, &THttpRequest::Finished, this, [this, download] {
        download->deleteLater();
        pictureArrived(*download);
    });
    download->Start();
}

void TGetNewsThread::pictureArrived(const THttpRequest &Request)
{
    m_request = nullptr;
    if (Request.Result().Ok() && IsAcceptablePicture(Request.Body()))
        SavePicture(Request.Body(), PictureFile);
    // The interval is delivered whether or not the picture came.
    finish(true);
}

bool TGetNewsThread::IsAcceptablePicture(const QByteArray &Bytes)
{
    if (Bytes.isEmpty() || Bytes.size() > MaxPictureBytes)
        return false;
    return !QImage::fromData(Bytes).isNull();
}

bool TGetNewsThread::SavePicture(const QByteArray &Bytes, const QString &FileName)
{
    if (!QDir().mkpath(QFileInfo(FileName).absolutePath()))
        return false;
    TWholeFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void TGetNewsThread::finish(bool Deliver)
{
    m_running = false;
    if (Deliver && OnDone)
        OnDone(m_interval);
    if (OnFinished)
        OnFinished();
    deleteLater();
}
