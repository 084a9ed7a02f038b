#include "PlainText.h"

#include <QCoreApplication>
#include <QImage>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace ui {

QString PlainToolTip(const QString &Text)
{
    return Qt::mightBeRichText(Text) ? Qt::convertFromPlainText(Text, Qt::WhiteSpaceNoWrap) : Text;
}

QVariant EmptyTextResource()
{
    // A picture, because the picture handler reads the file itself when it is given none.
    QImage empty(1, 1, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    return empty;
}

void BlockTextResources()
{
    // The pictures built into the program (":/..." and qrc:) load as usual.
    QTextDocument::setDefaultResourceProvider([](const QUrl &Url) {
        const bool builtIn = Url.scheme() == QLatin1String("qrc") || (Url.scheme().isEmpty() && Url.path().startsWith(QLatin1Char(':')));
        return builtIn ? QVariant() : EmptyTextResource();
    });
}

} // namespace ui

namespace {
void blockAtStart() { ui::BlockTextResources(); }
} // namespace
Q_COREAPP_STARTUP_FUNCTION(blockAtStart)
