#include "PlainText.h"

#include <QCoreApplication>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

namespace ui {

QString PlainToolTip(const QString &Text)
{
    return Qt::mightBeRichText(Text) ? Qt::convertFromPlainText(Text, Qt::WhiteSpaceNoWrap) : Text;
}

void BlockTextResources()
{
    // A valid empty value stops the document before it would read the file itself; the pictures
    // built into the program (":/..." and qrc:) load as usual.
    QTextDocument::setDefaultResourceProvider([](const QUrl &Url) {
        const bool builtIn = Url.scheme() == QLatin1String("qrc") || (Url.scheme().isEmpty() && Url.path().startsWith(QLatin1Char(':')));
        return builtIn ? QVariant() : QVariant(QByteArray());
    });
}

} // namespace ui

namespace {
void blockAtStart() { ui::BlockTextResources(); }
} // namespace
Q_COREAPP_STARTUP_FUNCTION(blockAtStart)
