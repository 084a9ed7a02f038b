#pragma once
// Takes the addresses the program hands to the user's browser, while it lives, for the https and http
// schemes; nothing is opened.
#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace cmbtest {

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    UrlCatcher()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    }
    ~UrlCatcher() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    QStringList Opened;

public slots:
    void open(const QUrl &Url) { Opened << Url.toString(); }
};

} // namespace cmbtest
