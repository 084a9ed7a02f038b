#include "NavAccountPage.h"

#include "DicList.h"
#include "GeneratedPages.h"
#include "Gbk.h"
#include "tvUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

namespace navpage {

namespace {

const QString LinkRow = QStringLiteral(
    "<tr %1><td width=\"17\" align=\"center\"><img vspace=2 src=\"Images/jiant.gif\" width=\"6\" height=\"7\"></td> "
    "<td width=\"133\" height=20> <a href=\"%2\" %3>%4</a></td></tr>");
const QString GroupRow = QStringLiteral(
    "<tr %1><td width=\"17\" align=\"center\"><img id=\"%2\" onmousedown=\"ShowGroup(%3)\" src=\"Images/%4\"></td> "
    "<td width=\"133\"><strong><a href=\"#\" style=\"TEXT-DECORATION:none\" onmousedown=\"ShowGroup(%3)\">%5</a>"
    "</strong></td></tr>");

QString escaped(const QString &Text)
{
    return Text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

// Name cut to Keep bytes with "..." when it is longer; escaped.
QString shortName(const QString &Name, int Keep)
{
    if (gbk::byteLength(Name) > Keep)
        return escaped(SafeCopy(Name, 1, Keep) + QStringLiteral("..."));
    return escaped(Name);
}

QString titleOf(const QString &Name)
{
    return gbk::byteLength(Name) > 14 ? QStringLiteral("title=\"%1\"").arg(escaped(Name)) : QString();
}

// %-arguments filled in one pass, so that no inserted text is read as a further marker.
QString fill(const QString &Format, const QStringList &Args)
{
    QString out;
    for (int i = 0; i < Format.size(); ++i) {
        if (Format.at(i) == QLatin1Char('%') && i + 1 < Format.size() && Format.at(i + 1).isDigit()) {
            const int n = Format.at(i + 1).digitValue();
            out += n >= 1 && n <= Args.size() ? Args.at(n - 1) : QString();
            ++i;
        } else
            out += Format.at(i);
    }
    return out;
}

} // namespace

QList<TNavAcctRow> ReadAccounts(int AcctOrderWay)
{
    QList<TNavAcctRow> rows;
    TDicList list;
    const bool open = AcctOrderWay == 1 ? list.OpenActiveAcctsWithGroups() : list.OpenAcctsByKindGroup();
    if (!open)
        return rows;
    for (list.Query->First(); !list.Query->Eof(); list.Query->Next()) {
        TNavAcctRow r;
        r.Id = list.Query->FieldByName("ID")->AsInteger();
        r.Name = list.Query->FieldByName("Name")->AsString();
        r.GroupId = list.Query->FieldByName("Groupid")->AsInteger();
        r.GroupName = list.Query->FieldByName("groupname")->AsString();
        rows << r;
    }
    list.Query->Close();
    std::stable_sort(rows.begin(), rows.end(), [](const TNavAcctRow &a, const TNavAcctRow &b) {
        if (a.GroupId != b.GroupId)
            return a.GroupId < b.GroupId;
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

QString AccountRows(const QList<TNavAcctRow> &Accounts, int AcctOrderWay)
{
    const QString top = QStringLiteral("valign=\"top\"");
    QString rows = fill(LinkRow, {top, QStringLiteral("$Acct,0"), QString(),
                                  QStringLiteral("<font color=\"#996600\">收支流水账</font>")});
    int previous = -1;
    for (const TNavAcctRow &a : Accounts) {
        const QString link = QStringLiteral("$Acct,%1").arg(a.Id);
        if (a.GroupId < 1) {
            rows += fill(LinkRow, {top, link, titleOf(a.Name), shortName(a.Name, 14)});
            continue;
        }
        if (a.GroupId != previous) {
            const QString picture =
                AcctOrderWay == 1 ? QStringLiteral("menu_corner_plus.gif") : QStringLiteral("menu_corner_minus.gif");
            rows += fill(GroupRow, {top, QStringLiteral("GroupImg%1").arg(a.GroupId), QString::number(a.GroupId),
                                    picture, shortName(a.GroupName, 16)});
        }
        previous = a.GroupId;
        const QString attrs = top + (AcctOrderWay == 1 ? QStringLiteral(" style=\"display:none\"") : QString()) +
                              QStringLiteral("  id=\"Group%1\" ").arg(a.GroupId);
        rows += fill(LinkRow, {attrs, link, titleOf(a.Name), QStringLiteral("&nbsp;&nbsp;") + shortName(a.Name, 14)});
    }
    return rows;
}

QString ReplacePlaceholder(const QString &Text, const QString &Placeholder, const QString &With)
{
    QString out;
    int from = 0;
    for (;;) {
        const int at = Text.indexOf(Placeholder, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += Text.mid(from, at - from) + With;
        from = at + Placeholder.size();
    }
    return out + Text.mid(from);
}

QString ReadPage(const QString &File)
{
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? gbk::decode(bytes) : text;
}

bool WritePage(const QString &Html, const QString &OutFile, const QString &SourceFolder)
{
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*(gb2312|gbk|gb18030)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString html = Html;
    html.replace(charset, QStringLiteral("charset=utf-8"));
    if (QFileInfo(OutFile).absolutePath() != QFileInfo(SourceFolder).absoluteFilePath()) {
        const QString base = QStringLiteral("<base href=\"%1\">")
                                 .arg(escaped(QUrl::fromLocalFile(QDir(SourceFolder).absolutePath() + QLatin1Char('/'))
                                                  .toString(QUrl::FullyEncoded)));
        static const QRegularExpression head(QStringLiteral("<head[^>]*>"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = head.match(html);
        if (m.hasMatch())
            html.insert(m.capturedEnd(), base);
        else
            html.prepend(base);
    }
    return genpages::Write(OutFile, html.toUtf8());
}

QString OutputFolder() { return genpages::SubFolder(QStringLiteral("NavPanel")); }

QString Build(const QString &NavFolder, bool HideInvest, int AcctOrderWay)
{
    const QString account = NavFolder + QStringLiteral("/Account.htm");
    const QString list = NavFolder + QStringLiteral("/AccountList.htm");
    if (!QFileInfo::exists(account) || !QFileInfo::exists(list))
        return QString();
    const QString out = OutputFolder();
    if (out.isEmpty())
        return QString();
    const QString main = out + QStringLiteral("/AccountMain.htm");
    QString page = ReplacePlaceholder(ReadPage(account), QStringLiteral("$InvestVisible"),
                                      HideInvest ? QStringLiteral("style=\"display:none\"") : QString());
    // The page's pictures and links resolve in the template's folder; its list frame is the list
    // written beside it.
    static const QRegularExpression frame(QStringLiteral("(\\bsrc\\s*=\\s*)([\"']?)Account1\\.htm\\2"),
                                          QRegularExpression::CaseInsensitiveOption);
    page.replace(frame, QStringLiteral("\\1\"%1\"").arg(escaped(QUrl::fromLocalFile(out + QStringLiteral("/Account1.htm"))
                                                               .toString(QUrl::FullyEncoded))));
    if (!WritePage(page, main, NavFolder))
        return QString();
    const QString rows = AccountRows(ReadAccounts(AcctOrderWay), AcctOrderWay);
    if (!WritePage(ReplacePlaceholder(ReadPage(list), QStringLiteral("$FinanceAcctList"), rows),
                   out + QStringLiteral("/Account1.htm"), NavFolder))
        return QString();
    return main;
}

} // namespace navpage
