#include "HtmlViewer.h"

#include "LinkRoute.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QScopedValueRollback>
#include <QStringDecoder>
#include <QTextDocument>
#include <QtMath>

TtvHTMLViewer::TtvHTMLViewer(QWidget *Parent) : QTextBrowser(Parent)
{
    // Links are the owner's business: commands, other pages, outside addresses.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    connect(this, &QTextBrowser::anchorClicked, this, &TtvHTMLViewer::hotSpot);
}

QVariant TtvHTMLViewer::loadResource(int Type, const QUrl &Name)
{
    if (m_loadsFiles && Type == QTextDocument::HtmlResource && HtmlFilter) {
        const QVariant data = QTextBrowser::loadResource(Type, Name);
        if (data.userType() != QMetaType::QByteArray)
            return data;
        const QByteArray bytes = data.toByteArray();
        QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringDecoder::Utf8);
        return HtmlFilter(decoder.decode(bytes));
    }
    if (m_loadsFiles)
        return QTextBrowser::loadResource(Type, Name);
    // A text from outside: every picture or style sheet it names is empty, so that it reads no file
    // (the picture handler would read the file itself when given nothing).
    if (Type == QTextDocument::ImageResource) {
        QImage empty(1, 1, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        return empty;
    }
    return QByteArray("");
}

bool TtvHTMLViewer::LoadFromFile(const QString &FileName)
{
    QFileInfo info(FileName);
    if (!info.isFile() || !info.isReadable()) {
        m_file.clear();
        forgetSource();
        clear();
        return false;
    }
    m_file = info.absoluteFilePath();
    m_base.clear();
    m_loadsFiles = true;
    forgetSource();
    setSource(QUrl::fromLocalFile(m_file));
    return true;
}

void TtvHTMLViewer::forgetSource()
{
    // reload() clears the address before it asks for it again; that request is refused here.
    const QScopedValueRollback<bool> forgetting(m_forgetting, true);
    reload();
}

void TtvHTMLViewer::doSetSource(const QUrl &Url, QTextDocument::ResourceType Type)
{
    if (!m_forgetting)
        QTextBrowser::doSetSource(Url, Type);
}

void TtvHTMLViewer::LoadFromString(const QString &Html, const QString &BaseFolder, const QString &PageFile)
{
    m_file = PageFile.isEmpty() ? QString() : QFileInfo(PageFile).absoluteFilePath();
    m_loadsFiles = !BaseFolder.isEmpty();
    m_base = BaseFolder.isEmpty() ? QUrl() : QUrl::fromLocalFile(BaseFolder + QLatin1Char('/'));
    setSearchPaths(BaseFolder.isEmpty() ? QStringList() : QStringList{BaseFolder});
    forgetSource();
    document()->setBaseUrl(BaseFolder.isEmpty() ? QUrl() : QUrl::fromLocalFile(BaseFolder + QLatin1Char('/')));
    setHtml(Html);
}

int TtvHTMLViewer::DocumentHeight(int Width) const
{
    QTextDocument *doc = document();
    const int width = Width > 0 ? Width : viewport()->width();
    // Every width set lays the whole document out again, even the same one: only a new one is set.
    if (width > 0 && doc->textWidth() != qreal(width))
        doc->setTextWidth(width);
    return qCeil(doc->size().height());
}

void TtvHTMLViewer::hotSpot(const QUrl &Url)
{
    // The link with its escapes decoded, so that "$" commands keep their text.
    const QString target = QUrl::fromPercentEncoding(Url.toEncoded());
    bool handled = false;
    if (OnHotSpotClick)
        OnHotSpotClick(target, handled);
    if (handled)
        return;
    // A text resolves in its folder; a file in its own.
    const QUrl resolved = m_base.isValid() ? m_base.resolved(Url) : !m_file.isEmpty() ? QUrl::fromLocalFile(m_file).resolved(Url) : Url;
    if (resolved.isLocalFile() && QFileInfo(resolved.toLocalFile()).isFile())
        LoadFromFile(resolved.toLocalFile());
}

void TtvHTMLViewer::RouteLinks(const TLinkRoutes &Routes, std::function<void(const QString &Command)> RunCommand,
                               std::function<void(const QUrl &Url)> OpenOutside)
{
    if (!OpenOutside)
        OpenOutside = [](const QUrl &Url) { QDesktopServices::openUrl(Url); };
    OnHotSpotClick = [this, Routes, RunCommand, OpenOutside](const QString &Target, bool &Handled) {
        const QUrl target(Target);
        Handled = true;
        switch (Routes.Route(m_file.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_file), target)) {
        case TLinkRoute::Follow:
            Handled = false;
            return;
        case TLinkRoute::Command:
            if (RunCommand)
                RunCommand(TLinkRoutes::LinkText(target));
            return;
        case TLinkRoute::OpenOutside:
            OpenOutside(target);
            return;
        case TLinkRoute::Refuse:
            return;
        }
    };
}
