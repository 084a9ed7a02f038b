#include "GetNewsThread.h"

#include "LinkRoute.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QUrlQuery>

TGetNewsThread::TGetNewsThread(QNetworkAccessManager *Network, QObject *Parent)
    : QObject(Parent), m_network(Network)
{
    Known = &NewsList();
}

TGetNewsThread::~TGetNewsThread()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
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

QNetworkReply *TGetNewsThread::get(const QUrl &Target)
{
    QNetworkRequest request(Target);
    request.setTransferTimeout(ReadTimeout);
    // A redirection may not leave http(s) nor go from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    return reply;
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
    QNetworkReply *reply = get(target);
    // Stops as soon as the reply is known to be over the limit.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 Received, qint64 Total) {
        if (Received > MaxReplyBytes || Total > MaxReplyBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { newsArrived(reply); });
}

void TGetNewsThread::newsArrived(QNetworkReply *Reply)
{
    Reply->deleteLater();
    m_reply = nullptr;
    const int status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (Reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        finish(false);
        return;
    }
    const QByteArray bytes = Reply->read(MaxReplyBytes + 1);
    if (bytes.size() > MaxReplyBytes) {
        finish(false);
        return;
    }
    std::optional<TNewsReply> read = ReadNewsReply(bytes, Known ? *Known : NewsList());
    if (!read) {
        finish(false);
        return;
    }
    m_interval = read->Interval;
    if (read->Picture)
        m_pictureUrl = read->Picture->PictureUrl;
    if (OnReply)
        OnReply(*read);
    // Only an http or https address is fetched; anything else leaves the old picture.
    const QUrl picture(m_pictureUrl, QUrl::StrictMode);
    if (m_pictureUrl.isEmpty() || PictureFile.isEmpty() || !TLinkRoutes::IsWebAddress(picture)) {
        finish(true);
        return;
    }
    QNetworkReply *download = get(picture);
    // Stops as soon as the picture is known to be over the limit.
    connect(download, &QNetworkReply::downloadProgress, this, [download](qint64 Received, qint64 Total) {
        if (Received > MaxPictureBytes || Total > MaxPictureBytes)
            download->abort();
    });
    connect(download, &QNetworkReply::finished, this, [this, download] { pictureArrived(download); });
}

void TGetNewsThread::pictureArrived(QNetworkReply *Reply)
{
    Reply->deleteLater();
    m_reply = nullptr;
    const int status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (Reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        const QByteArray bytes = Reply->read(MaxPictureBytes + 1);
        if (IsAcceptablePicture(bytes))
            SavePicture(bytes, PictureFile);
    }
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
    QSaveFile file(FileName);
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
