#include "HelpUnit.h"

#include "HtmlViewer.h"

#include "Gbk.h"
#include "tvUtils.h"

#include <QDir>
#include <QScreen>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

const QString FirstTopic = QStringLiteral("WEB\\001.htm");
QPointer<TtvHTMLViewer> helpWindow;

} // namespace

THelpCtr::THelpCtr(const QString &OwnerClass, const QString &HelpFolder)
    : m_owner(OwnerClass.isEmpty() ? QStringLiteral("TUnknown") : OwnerClass), m_folder(HelpFolder)
{
    QFile list(QDir(HelpFolder).filePath(QStringLiteral("HelpID.dll")));
    if (list.open(QIODevice::ReadOnly)) {
        const QStringList lines = gbk::decode(list.readAll()).split(QLatin1Char('\n'));
        for (QString line : lines) {
            line = line.trimmed();
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq > 0) {
                const QString name = line.left(eq).toUpper();
                if (!m_topics.contains(name))
                    m_topics.insert(name, line.mid(eq + 1));
            }
        }
    }
    m_default = TopicOf(m_owner);
}

QString THelpCtr::TopicOf(const QString &Name) const
{
    if (Name.compare(QLatin1String("TNMarketBondBuyDlgFm"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("WEB\\d0917.htm");
    const QString topic = m_topics.value(Name.toUpper());
    return topic.isEmpty() ? FirstTopic : topic;
}

namespace {

// The file below Dir whose path parts equal Parts without regard to case; empty when none.
QString findWithoutCase(const QDir &Dir, const QStringList &Parts, int At)
{
    const QString &part = Parts.at(At);
    if (part == QLatin1String(".") || part == QLatin1String(".."))
        return QString();
    const bool last = At == Parts.size() - 1;
    const QStringList entries = Dir.entryList(last ? QDir::Files : QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &e : entries) {
        if (e.compare(part, Qt::CaseInsensitive) != 0)
            continue;
        if (last)
            return Dir.filePath(e);
        QDir sub(Dir);
        if (sub.cd(e)) {
            const QString found = findWithoutCase(sub, Parts, At + 1);
            if (!found.isEmpty())
                return found;
        }
    }
    return QString();
}

// Help opens over the middle of the main window, kept on the main window's screen.
void centreOn(QWidget *Window, const QWidget *Main)
{
    if (!Main)
        return;
    QRect place(QPoint(), Window->size());
    place.moveCenter(Main->frameGeometry().center());
    if (const QScreen *screen = Main->screen()) {
        const QRect room = screen->availableGeometry();
        place.moveLeft(qMax(room.left(), qMin(place.left(), room.right() + 1 - place.width())));
        place.moveTop(qMax(room.top(), qMin(place.top(), room.bottom() + 1 - place.height())));
    }
    Window->move(place.topLeft());
}

} // namespace

QString THelpCtr::TopicFile(const QString &Topic) const
{
    // No part may leave the Help folder.
    const QStringList parts =
        QString(Topic).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QDir dir(m_folder);
    if (parts.isEmpty() || !dir.exists())
        return QString();
    return findWithoutCase(dir, parts, 0);
}

bool THelpCtr::ShowTopic(QWidget *Owner, const QString &Topic)
{
    const QString topic = Topic.contains(QLatin1Char('.')) ? Topic : TopicOf(Topic);
    const QString file = TopicFile(topic);
    if (file.isEmpty()) {
        ShowErrorBox(QStringLiteral("帮助文件已经丢失或者损坏，您可能需要重新安装软件！"), QStringLiteral("E_01501"));
        return false;
    }
    if (!helpWindow) {
        helpWindow = new TtvHTMLViewer(Owner ? Owner->window() : nullptr);
        helpWindow->setWindowFlag(Qt::Window);
        helpWindow->setAttribute(Qt::WA_DeleteOnClose);
        helpWindow->setObjectName(QStringLiteral("HelpWindow"));
        helpWindow->setWindowTitle(QStringLiteral("帮助"));
        helpWindow->resize(720, 540);
        centreOn(helpWindow, Owner ? Owner->window() : QApplication::activeWindow());
    }
    if (!helpWindow->LoadFromFile(file)) {
        ShowErrorBox(QStringLiteral("帮助文件已经丢失或者损坏，您可能需要重新安装软件！"), QStringLiteral("E_01501"));
        return false;
    }
    helpWindow->show();
    helpWindow->raise();
    return true;
}

QWidget *THelpCtr::HelpWindow()
{
    return helpWindow;
}
