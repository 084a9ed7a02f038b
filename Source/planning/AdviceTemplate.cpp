/*
 * Turns a GBK template and a list of values into a finished page and stores it. ReadTemplate loads
 * the template, FillPlaceholders puts the values in and sends plain ones through EscapeHtml, and
 * WriteReport saves the result. The installation's folder is tried first and the user's folder
 * second, and the returned path tells which one took the page.
 */
#include "AdviceTemplate.h"

#include "Gbk.h"
#include "MarketFolders.h"
#include "SettingUT.h"
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace advice {

QString EscapeHtml(const QString &Value)
{
    const QString escaped = Value.toHtmlEscaped();
    QString out;
    out.reserve(escaped.size());
    // Going by code points keeps a surrogate pair together: U+1F600 becomes one reference,
    // &#128512;, not two halves.
    for (const char32_t cp : escaped.toUcs4()) {
        const QString ch = QString::fromUcs4(&cp, 1);
        // The encoder's "?" is read as "cannot be held", so a real question mark has to be let
        // through first.
        if (cp != U'?' && gbk::encode(ch) == "?")
            out += QStringLiteral("&#%1;").arg(quint32(cp));
        else
            out += ch;
    }
    return out;
}

int CountPlaceholders(const QString &Template) { return int(Template.count(QLatin1Char('$'))); }

bool FillPlaceholders(const QString &Template, const TAdviceValues &Values, QString &Result)
{
    Result.clear();
    if (CountPlaceholders(Template) > int(Values.size()))
        return false;
    QString out;
    out.reserve(Template.size() + 64 * int(Values.size()));
    std::size_t next = 0;
    for (const QChar ch : Template) {
        if (ch == QLatin1Char('$')) {
            // The count check above keeps next inside Values; surplus values are ignored. Since
            // the output is not scanned again, a "$" inside a value stays text.
            const TAdviceValue &v = Values[next++];
            out += v.Html ? v.Text : EscapeHtml(v.Text);
        } else if (ch == QLatin1Char('^')) {
            out += QLatin1Char('$');
        } else {
            out += ch;
        }
    }
    Result = out;
    return true;
}

bool ReadTemplate(const QString &File, QString &Text)
{
    Text.clear();
    QFile f(File);
    if (!QFileInfo(File).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    Text = gbk::decode(f.readAll());
    return true;
}

QString InstallFolder(const QString &Kind)
{
    const QString html = Settings ? Settings->GetHtmlPath() : QString();
    return html.isEmpty() ? QString() : html + QStringLiteral("Plan/") + Kind + QLatin1Char('/');
}

QString UserFolder(const QString &Kind)
{
    return TSettings::UserDataFolder() + QStringLiteral("/html/Plan/") + Kind + QLatin1Char('/');
}

namespace {

bool writeInto(const QString &Folder, const QString &FileName, const QByteArray &Bytes)
{
    if (Folder.isEmpty() || !market::CanWriteInto(Folder))
        return false;
    TWholeFile file(Folder + FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write cancels the file, so commit is reached only with all bytes written.
    if (file.write(Bytes) != Bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

QString WriteReport(const QString &Kind, const QString &FileName, const QString &Text)
{
    const QByteArray bytes = gbk::encode(Text);
    for (const QString &folder : {InstallFolder(Kind), UserFolder(Kind)})
        if (writeInto(folder, FileName, bytes))
            return QFileInfo(folder + FileName).absoluteFilePath();
    return QString();
}

} // namespace advice
