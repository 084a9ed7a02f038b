#pragma once
// TWebDownloader: loads one address in a browser control and waits for it, keeping the interface alive,
// so that a caller can fetch a page and parse it in straight-line code. A page in another character set
// than the browser reads well is fetched once more as raw bytes (same address, https only) through an
// owner-only temporary file.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TWebBrowserEx;

class TWebDownloader : public QObject
{
    Q_OBJECT
public:
    explicit TWebDownloader(TWebBrowserEx *Browser);
    ~TWebDownloader() override;

    // Loads Url and waits until it completes or Cancel is called; the completion callback's result, 0
    // without a browser or when cancelled.
    quint8 Download(const QString &Url);
    void Cancel();
    QString GetBodyHtml();
    QString GetPageText();
    QString DownloadToTempText();
    QString GetXmlText();

    bool Cancelled = false;
    bool Completed = false;
    quint8 Result = 0;

    std::function<void(int Progress, int ProgressMax)> OnProgress;
    std::function<quint8(const QString &Url, const QString &Html)> OnComplete;

    // Tests: http addresses of 127.0.0.1 may be fetched again as raw bytes.
    static void SetAllowLoopbackHttp(bool Allow);

private:
    QPointer<TWebBrowserEx> m_browser;
    bool m_started = false;
    QMetaObject::Connection m_progress, m_started_c, m_finished;
};

// The lines of an XML view with "- <" or "+ <" at their starts reduced to "<", trimmed.
QString StripXmlViewMarkers(const QString &Text);
