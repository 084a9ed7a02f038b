/*
 * Fills two HTML templates with the accounts of the open book and writes them as a pair of local
 * pages; it can also flatten such a pair into one page for a simpler view. BuildPage reads the
 * templates, takes the rows from ReadAccounts and AccountRows and writes through WritePage.
 * LightPage works on text alone: it puts the list in place of the frame, drops hidden elements and
 * turns the ShowGroup handlers into links that ShowGroupOf reads back.
 */
#include "NavAccountPage.h"

#include "DicList.h"
#include "GeneratedPages.h"
#include "Gbk.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

#include <unistd.h>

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
    // toHtmlEscaped leaves the apostrophe alone, so it is replaced as well. That comes second, or
    // the ampersand of its entity would be escaped again.
    return Text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

// Name cut to Keep bytes with "..." when it is longer; escaped.
QString shortName(const QString &Name, int Keep)
{
    // Cutting comes before escaping, so an entity can't be split. Length is in GBK bytes: with
    // Keep 14, seven Chinese characters still fit and an eighth brings the cut.
    if (gbk::byteLength(Name) > Keep)
        return escaped(SafeCopy(Name, 1, Keep) + QStringLiteral("..."));
    return escaped(Name);
}

QString titleOf(const QString &Name)
{
    // The full name as a tooltip, only where shortName cuts at 14 bytes; the two limits have to
    // stay equal.
    return gbk::byteLength(Name) > 14 ? QStringLiteral("title=\"%1\"").arg(escaped(Name)) : QString();
}

// %-arguments filled in one pass, so that no inserted text is read as a further marker.
QString fill(const QString &Format, const QStringList &Args)
{
    QString out;
    for (int i = 0; i < Format.size(); ++i) {
        // A marker is a percent sign and one digit, so nine arguments are the limit. A number
        // without an argument, such as %5 with four given, vanishes; a percent sign before
        // anything else is copied.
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
    // AccountRows starts a heading when the group number changes, so the rows of a group have to
    // stand together. Numbers below 1 sort first, which puts accounts without a group above the
    // groups.
    std::stable_sort(rows.begin(), rows.end(), [](const TNavAcctRow &a, const TNavAcctRow &b) {
        if (a.GroupId != b.GroupId)
            return a.GroupId < b.GroupId;
        return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

QString AccountRows(const QList<TNavAcctRow> &Accounts, int AcctOrderWay, const QSet<int> &Toggled)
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
        // The second inequality is an exclusive or: membership in Toggled flips the default. With
        // AcctOrderWay 1 and group 3 in Toggled, false != true gives open; with AcctOrderWay 2 the
        // same set gives folded.
        const bool open = (AcctOrderWay != 1) != Toggled.contains(a.GroupId);
        if (a.GroupId != previous) {
            const QString picture = open ? QStringLiteral("menu_corner_minus.gif") : QStringLiteral("menu_corner_plus.gif");
            rows += fill(GroupRow, {top, QStringLiteral("GroupImg%1").arg(a.GroupId), QString::number(a.GroupId),
                                    picture, shortName(a.GroupName, 16)});
        }
        previous = a.GroupId;
        // Folded rows are written all the same, only hidden. LightPage relies on this style to
        // leave them out.
        const QString attrs = top + (open ? QString() : QStringLiteral(" style=\"display:none\"")) +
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

namespace {

QString decodePage(const QByteArray &Bytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call. The conversion runs when text is assigned, so hasError has to be asked after
    // that.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(Bytes);
    return utf8.hasError() ? gbk::decode(Bytes) : text;
}

// A template of the installation, read through the descriptor that passed the check that nobody but
// root or this user can have written it: the page made from it runs its "$" links as the user's own.
bool readTemplate(const QString &File, QString *Text)
{
    const int fd = TSettings::OpenTrustedInstallFile(File);
    QFile f;
    // An opened QFile owns the descriptor and closes it. When open fails the descriptor is still
    // ours and is closed by hand.
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    *Text = decodePage(f.readAll());
    return true;
}

} // namespace

QString ReadPage(const QString &File)
{
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return decodePage(f.readAll());
}

bool WritePage(const QString &Html, const QString &OutFile, const QString &SourceFolder)
{
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*(gb2312|gbk|gb18030)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString html = Html;
    // The text is saved as UTF-8, so a declaration like charset=gb2312 has to change with it.
    // Doing this before the base address goes in keeps the pattern away from folder names.
    html.replace(charset, QStringLiteral("charset=utf-8"));
    if (QFileInfo(OutFile).absolutePath() != QFileInfo(SourceFolder).absoluteFilePath()) {
        // The closing slash matters: without it the last folder would be taken for a file name and
        // dropped when relative addresses are resolved.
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

TNavAccountPage BuildPage(const QString &NavFolder, bool HideInvest, int AcctOrderWay)
{
    // Returned as it stands at the step that fails. MainFile is assigned last, so a non-empty one
    // means both pages were written, while the other fields can be filled without it.
    TNavAccountPage built;
    const QString account = NavFolder + QStringLiteral("/Account.htm");
    const QString list = NavFolder + QStringLiteral("/AccountList.htm");
    QString accountText, listText;
    if (!QFileInfo::exists(account) || !QFileInfo::exists(list) || !readTemplate(account, &accountText)
        || !readTemplate(list, &listText))
        return built;
    const QString out = OutputFolder();
    if (out.isEmpty())
        return built;
    const QString main = out + QStringLiteral("/AccountMain.htm");
    built.Main = ReplacePlaceholder(accountText, QStringLiteral("$InvestVisible"),
                                    HideInvest ? QStringLiteral("style=\"display:none\"") : QString());
    // The page's pictures and links resolve in the template's folder; its list frame is the list
    // written beside it.
    static const QRegularExpression frame(QStringLiteral("(\\bsrc\\s*=\\s*)([\"']?)Account1\\.htm\\2"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Only this copy gets the absolute frame address. It has to be absolute because WritePage adds
    // a base to NavFolder, where a relative Account1.htm would be looked up.
    QString page = built.Main;
    page.replace(frame, QStringLiteral("\\1\"%1\"").arg(escaped(QUrl::fromLocalFile(out + QStringLiteral("/Account1.htm"))
                                                               .toString(QUrl::FullyEncoded))));
    if (!WritePage(page, main, NavFolder))
        return built;
    built.List = listText;
    built.Accounts = ReadAccounts(AcctOrderWay);
    const QString rows = AccountRows(built.Accounts, AcctOrderWay);
    if (!WritePage(ReplacePlaceholder(built.List, QStringLiteral("$FinanceAcctList"), rows),
                   out + QStringLiteral("/Account1.htm"), NavFolder))
        return built;
    built.MainFile = main;
    return built;
}

QString Build(const QString &NavFolder, bool HideInvest, int AcctOrderWay)
{
    return BuildPage(NavFolder, HideInvest, AcctOrderWay).MainFile;
}

namespace {

// Html without its elements styled "display:none" (a start tag of one without an end tag goes alone).
QString dropHidden(const QString &Html)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)\\b([^>]*)>"));
    static const QRegularExpression hidden(QStringLiteral("\\bstyle\\s*=\\s*([\"']?)[^\"'>]*\\bdisplay\\s*:\\s*none"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QStringList empty{QStringLiteral("img"), QStringLiteral("br"), QStringLiteral("hr"),
                                   QStringLiteral("input"), QStringLiteral("meta"), QStringLiteral("link"),
                                   QStringLiteral("col"), QStringLiteral("area"), QStringLiteral("base"), QStringLiteral("wbr")};
    QString out;
    qsizetype last = 0;
    QString skipping; // the hidden element's tag, while its content is passed over
    int depth = 0;
    qsizetype resume = 0;
    for (auto it = tag.globalMatch(Html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(2).toLower();
        const bool closing = !m.captured(1).isEmpty();
        if (!skipping.isEmpty()) {
            // Only tags of the hidden element's own name count. For a hidden div holding another
            // div, depth runs 1, 2, 1, 0, and the outer end tag ends the skipping. The comma
            // expression counts an opening tag and yields false, so that can't end it.
            if (name == skipping && (closing ? --depth == 0 : (++depth, false))) {
                skipping.clear();
                last = m.capturedEnd();
            }
            continue;
        }
        if (closing || !hidden.match(m.captured(3)).hasMatch())
            continue;
        out += QStringView(Html).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        if (!empty.contains(name) && !m.captured(3).endsWith(QLatin1Char('/'))) {
            skipping = name;
            depth = 1;
            resume = last;
        }
    }
    // The end tag never came, so only the start tag is dropped. What follows it is filtered again,
    // on a shorter text each time, so the recursion ends.
    if (!skipping.isEmpty())
        return out + dropHidden(Html.mid(resume));
    return out + Html.mid(last);
}

// The elements that open or close a group when pressed, as links the view reports.
QString groupLinks(const QString &Html)
{
    static const QRegularExpression anchor(
        QStringLiteral("<a\\b([^>]*?)\\s*\\bonmousedown\\s*=\\s*([\"']?)ShowGroup\\((\\d+)\\)\\2([^>]*)>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression href(QStringLiteral("\\s*\\bhref\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression picture(
        QStringLiteral("(<img\\b[^>]*\\bonmousedown\\s*=\\s*([\"']?)ShowGroup\\((\\d+)\\)\\2[^>]*>)"),
        QRegularExpression::CaseInsensitiveOption);
    QString html = Html;
    // Pictures come first and are wrapped in a link. The new anchor has no onmousedown of its own,
    // so the loop below doesn't match it.
    html.replace(picture, QStringLiteral("<a href=\"#ShowGroup(\\3)\">\\1</a>"));
    QString out;
    qsizetype last = 0;
    for (auto it = anchor.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(html).mid(last, m.capturedStart() - last);
        // An anchor with href "#", a style and onmousedown "ShowGroup(7)" comes out with href
        // "#ShowGroup(7)" and the style. One arg call inserts all three texts, so percent signs in
        // the attributes aren't read as markers.
        out += QStringLiteral("<a href=\"#ShowGroup(%1)\"%2%3>")
                   .arg(m.captured(3), QString(m.captured(1)).remove(href), QString(m.captured(4)).remove(href));
        last = m.capturedEnd();
    }
    return out + html.mid(last);
}

// The main page's frame that shows the list.
const QRegularExpression &listFrame()
{
    static const QRegularExpression frame(
        QStringLiteral("<iframe\\b[^>]*\\bsrc\\s*=\\s*([\"']?)(?:[^\"'>]*/)?Account1\\.htm\\1[^>]*>(?:.*?</iframe\\s*>)?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return frame;
}

} // namespace

int ListFrameHeight(const QString &Main)
{
    // Both 200 and 200px give 200; a percentage such as 50% doesn't match and gives 0, as does a
    // page without the frame.
    static const QRegularExpression height(QStringLiteral("^<iframe\\b[^>]*\\bheight\\s*=\\s*([\"']?)(\\d+)(?:px)?\\1[\\s>/]"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = height.match(listFrame().match(Main).captured(0));
    return m.hasMatch() ? m.captured(2).toInt() : 0;
}

QString LightPage(const QString &Main, const QString &List)
{
    static const QRegularExpression body(QStringLiteral("<body\\b[^>]*>(.*)</body\\s*>"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression head(QStringLiteral("^.*</head\\s*>"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression script(QStringLiteral("<script\\b.*?</script\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch inBody = body.match(List);
    // List has to carry its rows already, as its placeholder isn't replaced here. Without a closed
    // body, everything behind the head is used.
    QString rows = inBody.hasMatch() ? inBody.captured(1) : QString(List).remove(head);
    rows.remove(script);
    QString page = Main;
    const QRegularExpressionMatch at = listFrame().match(page);
    // Replacing by position inserts the rows literally; a pattern replacement would read
    // backslashes in names as back references. Without a frame the rows are left out.
    if (at.hasMatch())
        page.replace(at.capturedStart(), at.capturedLength(), rows);
    page.remove(script);
    // Hidden elements go first: a hidden picture wrapped in a link and then dropped would leave an
    // empty link behind.
    return TypedStyleLinks(groupLinks(dropHidden(page)));
}

QString TypedStyleLinks(const QString &Html)
{
    // The lookaheads consume nothing, so the other attributes stay. A second run changes nothing,
    // as the type is then there.
    static const QRegularExpression link(QStringLiteral("<link\\b(?![^>]*\\btype\\s*=)(?=[^>]*\\brel\\s*=\\s*[\"']?stylesheet)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return QString(Html).replace(link, QStringLiteral("<link type=\"text/css\""));
}

int ShowGroupOf(const QString &Link)
{
    // The pattern covers the whole link: "#ShowGroup(12)" gives 12. Digits too large for an int
    // give 0, not -1.
    static const QRegularExpression group(QStringLiteral("^#ShowGroup\\((\\d+)\\)$"));
    const QRegularExpressionMatch m = group.match(Link);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace navpage
