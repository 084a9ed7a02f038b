// The table readers on static pages and statement files.
#include "BrowserHelpers.h"
#include "Gbk.h"
#include "HtmlParseUtils.h"
#include "StaticDom.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QPoint>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace htmlparse_test {
namespace {

const QString Statement = QStringLiteral(
    "<html><body><table id=layout><tr><td>日期</td><td>金额</td><td>"
    "<table id=inner>"
    "<tr><td colspan=3>交易明细</td></tr>"
    "<tr><td>日期</td><td>金额</td><td>摘要</td></tr>"
    "<tr><td>2006-03-01</td><td> ￥1,234.50 </td><td><b>工资</b></td></tr>"
    "<tr><td colspan=2>小计</td></tr>"
    "<tr><td>2006-03-02</td><td>-20.00</td><td>取款</td></tr>"
    "</table></td></tr></table>"
    "<table id=form><tr><td>户名</td><td>张三</td><td>余额</td></tr></table>"
    "<table id=cross><tr><td></td><td>活期</td><td>定期</td></tr><tr><td>人民币</td><td>10</td><td>20</td></tr>"
    "<tr><td>美元</td><td>1</td></tr></table>"
    "<select name=acct><option value=1>甲</option><option value=2 selected> 乙 </option></select>"
    "<input name=user type=hidden><input name=user><input name=pwd type=password>"
    "</body></html>");

THtmlNode byId(TStaticDom &Dom, const QString &Id)
{
    for (THtmlNode t : Dom.ElementsByTag(Dom.Document(), QStringLiteral("*")))
        if (Dom.Attribute(t, QStringLiteral("id")) == Id)
            return t;
    return 0;
}

TEST(HtmlParseTest, FindsTheInnermostTableAndWalksItsDataRows)
{
    TStaticDom dom(Statement);
    const THtmlNode table = FindTableInDocument(dom, dom.Document(), {QStringLiteral("日期"), QStringLiteral("金额"), QStringLiteral("日期")});
    ASSERT_EQ(table, byId(dom, QStringLiteral("inner")));
    EXPECT_TRUE(TableHasAllTexts(dom, table, {QStringLiteral("摘要")}));
    EXPECT_FALSE(TableHasAllTexts(dom, table, {}));
    EXPECT_EQ(FindTableInDocument(dom, dom.Document(), {QStringLiteral("没有")}), 0);

    TSimpleTableParser p(dom, table);
    p.LocateHeader({QStringLiteral("金额"), QStringLiteral("摘要")});
    EXPECT_EQ(p.Columns, (QStringList{QStringLiteral("日期"), QStringLiteral("金额"), QStringLiteral("摘要")}));
    QStringList dates;
    for (; !p.Eof(); p.Next()) {
        dates << p.GetText(QStringLiteral("日期"));
        EXPECT_EQ(p.GetTextDef(QStringLiteral("余额"), QStringLiteral("-")), QStringLiteral("-"));
    }
    EXPECT_EQ(dates, (QStringList{QStringLiteral("2006-03-01"), QStringLiteral("2006-03-02")}));
    EXPECT_FALSE(p.Next());
    EXPECT_THROW(p.GetText(QStringLiteral("日期")), EHtmlParseException);
    p.SeekFirstDataRow();
    EXPECT_EQ(ParseMoney(p.GetText(QStringLiteral("金额"))).raw, 12345000);
    EXPECT_EQ(p.GetHtmlDef(QStringLiteral("摘要"), QString()), QStringLiteral("<b>工资</b>"));
    EXPECT_NE(p.GetCell(QStringLiteral("摘要")), 0);
    try {
        p.GetText(QStringLiteral("余额"));
        ADD_FAILURE();
    } catch (const EHtmlParseException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("column 余额 not found"));
    }
    // A header that is nowhere: columns empty, position kept.
    const int row = p.CurRow;
    p.LocateHeader({QStringLiteral("没有")});
    EXPECT_TRUE(p.Columns.isEmpty());
    EXPECT_EQ(p.CurRow, row);
}

TEST(HtmlParseTest, HorizontalAndCrossTables)
{
    TStaticDom dom(Statement);
    THorizTableParser h(dom, byId(dom, QStringLiteral("form")));
    EXPECT_EQ(h.GetValue(QStringLiteral("户名")), QStringLiteral("张三"));
    EXPECT_EQ(h.GetValueDef(QStringLiteral("余额"), QStringLiteral("无")), QStringLiteral("无"));
    EXPECT_THROW(h.GetValue(QStringLiteral("余额")), EHtmlParseException);
    EXPECT_THROW(h.GetValue(QStringLiteral("电话")), EHtmlParseException);
    TCrossTableParser c(dom, byId(dom, QStringLiteral("cross")));
    ASSERT_TRUE(c.LocateHeaders({QStringLiteral("活期"), QStringLiteral("定期")}));
    EXPECT_EQ(c.GetCell(QStringLiteral("定期"), QStringLiteral("人民币"), QString()), QStringLiteral("20"));
    EXPECT_EQ(c.GetCell(QStringLiteral("定期"), QStringLiteral("美元"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(c.GetCell(QStringLiteral("通知"), QStringLiteral("美元"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_FALSE(c.LocateHeaders({QStringLiteral("通知")}));
}

TEST(HtmlParseTest, SelectsInputsAndFramesOnAStaticPage)
{
    TStaticDom dom(Statement);
    QString text = QStringLiteral("unchanged");
    ASSERT_TRUE(GetSelectText(dom, dom.Document(), QStringLiteral("acct"), text));
    EXPECT_EQ(text, QStringLiteral("乙"));
    QString none = QStringLiteral("unchanged");
    EXPECT_FALSE(GetSelectText(dom, dom.Document(), QStringLiteral("user"), none));
    EXPECT_EQ(none, QStringLiteral("unchanged"));
    QStringList texts, values;
    ASSERT_TRUE(GetSelectOptions(dom, dom.Document(), QStringLiteral("acct"), texts, values));
    EXPECT_EQ(values, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    ASSERT_TRUE(SelectOptionByText(dom, dom.Document(), QStringLiteral("acct"), QStringLiteral("甲")));
    GetSelectText(dom, dom.Document(), QStringLiteral("acct"), text);
    EXPECT_EQ(text, QStringLiteral("甲"));
    EXPECT_EQ(dom.Invocations, QStringList{QStringLiteral("onchange:acct")});
    const THtmlNode acct = dom.ElementsByName(dom.Document(), QStringLiteral("acct")).value(0);
    EXPECT_TRUE(InvokeDispatch(dom, acct, QStringLiteral("focus")));
    EXPECT_TRUE(InvokeDispatch(dom, acct, QStringLiteral("scrollTo"), {1, true, QStringLiteral("x")}));
    EXPECT_EQ(dom.Invocations.last(), QStringLiteral("scrollTo(1,true,x):acct"));
    EXPECT_THROW(InvokeDispatch(dom, acct, QStringLiteral("f"), {QVariant(QPoint(1, 1))}), EHtmlParseException);
    EXPECT_FALSE(SelectOptionByText(dom, dom.Document(), QStringLiteral("acct"), QStringLiteral("丙")));
    // The hidden input is passed over.
    ASSERT_TRUE(FillInput(dom, dom.Document(), QStringLiteral("user"), QStringLiteral("u1")));
    const QList<THtmlNode> users = dom.ElementsByName(dom.Document(), QStringLiteral("user"));
    EXPECT_EQ(dom.Value(users[0]), QString());
    EXPECT_EQ(dom.Value(users[1]), QStringLiteral("u1"));
    EXPECT_TRUE(FillInput(dom, dom.Document(), QStringLiteral("pwd"), QStringLiteral("x")));
    EXPECT_FALSE(FillInput(dom, dom.Document(), QStringLiteral("acct"), QStringLiteral("x")));

    TStaticDom framed(QStringLiteral("<frameset><frame name=top src=a><frame name=main src=b></frameset>"), [](const QString &Src) {
        if (Src == QLatin1String("b"))
            return QStringLiteral("<iframe name=inner src=c></iframe>");
        if (Src == QLatin1String("c"))
            return QStringLiteral("<iframe name=Deep src=d></iframe>");
        return QStringLiteral("<p>%1</p>").arg(Src);
    });
    const THtmlNode deep = FindFrameByName(framed, framed.Document(), QStringLiteral("deep"));
    ASSERT_NE(deep, 0);
    EXPECT_EQ(framed.InnerText(framed.Body(deep)).trimmed(), QStringLiteral("d"));
    EXPECT_EQ(FindFrameByName(framed, framed.Document(), QStringLiteral("none")), 0);
}

// The nesting a page is refused for is counted as a parser builds the tree: rows and cells the page
// leaves open, formatting it never closes inside a cell, raw text and comments do not add to it; elements
// opened inside each other do, and so do tags the parser never closes by themselves.
TEST(HtmlParseTest, PagesNestedTooDeepAreRefusedAndOrdinaryOnesAreNot)
{
    const auto repeat = [](const QString &Part, int Times) { return Part.repeated(Times); };
    const struct
    {
        QString html;
        bool refused;
    } pages[] = {
        {QStringLiteral("<table>") + repeat(QStringLiteral("<tr><td><font>x<td><b>y</b>"), 5000) + QStringLiteral("</table>"), false},
        {QStringLiteral("<ul>") + repeat(QStringLiteral("<li><p>a<p>b"), 5000) + QStringLiteral("</ul>"), false},
        {QStringLiteral("<select>") + repeat(QStringLiteral("<option>1"), 5000) + QStringLiteral("</select>"), false},
        {QStringLiteral("<script>") + repeat(QStringLiteral("<div>"), 5000) + QStringLiteral("</script><!--") + repeat(QStringLiteral("<div>"), 5000)
             + QStringLiteral("-->"),
         false},
        {repeat(QStringLiteral("<div>x</div>"), 5000), false},
        {repeat(QStringLiteral("<div>"), 300), true},
        {repeat(QStringLiteral("<b>"), 300), true},
        {repeat(QStringLiteral("<div/>"), 300), true},
        {repeat(QStringLiteral("<p><div>"), 300), true},
        {repeat(QStringLiteral("<table><tr><td>"), 300), true},
        {repeat(QStringLiteral("<span></i>"), 300), true},
        // End tags the parser ignores or rebuilds around close nothing: formatting closed outside its
        // cell, formatting closed around a block, a form closed around a block.
        {repeat(QStringLiteral("<b><table><tr><td></b>"), 6000), true},
        {repeat(QStringLiteral("<b><div></b>"), 20000), true},
        {repeat(QStringLiteral("<form><div></form>"), 300), true},
        // Where the parser does close them, the count does too.
        {repeat(QStringLiteral("<b><div>x</b>y</div>"), 5000), false},
        {repeat(QStringLiteral("<table><tr><td><i>x</table>"), 5000), false},
        {repeat(QStringLiteral("<div><span><b>x</div>"), 5000), false},
        {repeat(QStringLiteral("<table><td>x</td></table>"), 5000), false},
    };
    for (const auto &p : pages) {
        TStaticDom dom(QStringLiteral("<html><body>") + p.html + QStringLiteral("<p id=end>尾</p></body></html>"));
        EXPECT_EQ(dom.Refused(), p.refused) << p.html.left(60).toStdString();
        // A refused page is an empty document; a page that is read is read whole.
        EXPECT_EQ(byId(dom, QStringLiteral("end")) != 0, !p.refused) << p.html.left(60).toStdString();
    }
    TStaticDom large(QStringLiteral("<html><body>") + QString(TStaticDom::MaxBytes, QLatin1Char('x')) + QStringLiteral("</body></html>"));
    EXPECT_TRUE(large.Refused());
    EXPECT_TRUE(large.InnerText(large.Document()).isEmpty());
}

// What a page may cost is bounded by what its parse builds, whatever the text makes of a count before
// the parse: a stray quote in a tag, formatting the parser opens again in every paragraph, more nodes
// than the bound. Such a page is refused; one as large as the bounds allow is read whole.
TEST(HtmlParseTest, APageIsBoundedByWhatItsParseBuilds)
{
    const auto numbered = [](const QString &Pattern, int Times) {
        QString out;
        for (int k = 1; k <= Times; ++k)
            out += Pattern.arg(k);
        return out;
    };
    const QString paragraphs = QStringLiteral("<p>x</p>").repeated(200 * 1024 / 8);
    const struct
    {
        QString html;
        bool refused;
        const char *tag; // counted in a page that is read
        qsizetype count;
    } pages[] = {
        {QStringLiteral("<p x\">") + QStringLiteral("<div>").repeated(300), true, "", 0},
        {QStringLiteral("<p x\">") + QStringLiteral("<b>").repeated(300), true, "", 0},
        {QStringLiteral("<p x\">") + QStringLiteral("<div>x</div>").repeated(5000), false, "div", 5000},
        {numbered(QStringLiteral("<p><b id=%1>x</p>"), 3000), true, "", 0},
        {numbered(QStringLiteral("<p><b id=%1>x</b></p>"), 3000), false, "b", 3000},
        {QStringLiteral("<p>") + numbered(QStringLiteral("<font id=%1>"), 190) + paragraphs, true, "", 0},
        {QStringLiteral("<p>") + numbered(QStringLiteral("<font id=%1></font>"), 190) + paragraphs, false, "p", 200 * 1024 / 8 + 2},
        // Attributes, each compared with those before it and with those of the formatting around it.
        {QStringLiteral("<i%1></i>").arg(numbered(QStringLiteral(" a%1"), TStaticDom::MaxAttributes)), false, "i", 1},
        {QStringLiteral("<i%1></i>").arg(numbered(QStringLiteral(" a%1"), TStaticDom::MaxAttributes + 1)), true, "", 0},
        {numbered(QStringLiteral("<b id=%1 a b c d e f g h i j k l m n o p q r s t u v w x y z>"), 190)
             + numbered(QStringLiteral("<b id=x%1 a b c d e f g h i j k l m n o p q r s t u v w x y z></b>"), 2000),
         true, "", 0},
        {numbered(QStringLiteral("<b id=%1 a b>"), 190) + numbered(QStringLiteral("<b id=x%1 a b></b>"), 2000), false, "b", 2190},
        {QStringLiteral("<br>").repeated(TStaticDom::MaxNodes), true, "", 0},
        {QStringLiteral("<br>").repeated(TStaticDom::MaxNodes - 10), false, "br", TStaticDom::MaxNodes - 10},
    };
    for (const auto &p : pages) {
        TStaticDom dom(QStringLiteral("<html><body>") + p.html + QStringLiteral("<p id=end>尾</p></body></html>"));
        EXPECT_EQ(dom.Refused(), p.refused) << p.html.left(60).toStdString();
        EXPECT_EQ(byId(dom, QStringLiteral("end")) != 0, !p.refused) << p.html.left(60).toStdString();
        if (!p.refused)
            EXPECT_EQ(dom.ElementsByTag(dom.Document(), QLatin1String(p.tag)).size(), p.count) << p.html.left(60).toStdString();
    }
}

// The pages of the banks' stand-in sites are read whole: every table, row and cell they hold.
TEST(HtmlParseTest, TheBanksPagesAreReadWhole)
{
    const QDir root(QStringLiteral(LARKSPEND_SOURCE_DIR "/tests/ONLINEPLUGIN"));
    int pages = 0;
    for (const char *bank : {"icbc", "cmb", "ccb"}) {
        const QDir site(root.filePath(QLatin1String(bank) + QStringLiteral("/site")));
        for (const QString &name : site.entryList({QStringLiteral("*.htm*"), QStringLiteral("*.aspx")}, QDir::Files)) {
            QFile f(site.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            const QString html = QString::fromUtf8(f.readAll());
            TStaticDom dom(html);
            // Tags a script writes are no elements of the page.
            const QString markup = QString(html).remove(QRegularExpression(QStringLiteral("<script.*?</script>"),
                                                                           QRegularExpression::CaseInsensitiveOption
                                                                               | QRegularExpression::DotMatchesEverythingOption));
            EXPECT_FALSE(dom.Refused()) << name.toStdString();
            for (const char *tag : {"table", "tr", "td", "input", "select"}) {
                const qsizetype written = markup.count(QRegularExpression(QStringLiteral("<%1[\\s>/]").arg(QLatin1String(tag)),
                                                                        QRegularExpression::CaseInsensitiveOption));
                EXPECT_EQ(dom.ElementsByTag(dom.Document(), QLatin1String(tag)).size(), written) << name.toStdString() << " " << tag;
            }
            ++pages;
        }
    }
    EXPECT_GE(pages, 40);
}

// A page as deep as the bound allows is walked and read whole, without recursing per level.
TEST(HtmlParseTest, DeepPagesWithinTheBoundAreReadWhole)
{
    const int depth = TStaticDom::MaxDepth - 10;
    TStaticDom dom(QStringLiteral("<html><body>") + QStringLiteral("<div>").repeated(depth) + QStringLiteral("<table id=t><tr><td>底</td></tr></table>")
                   + QStringLiteral("</div>").repeated(depth) + QStringLiteral("</body></html>"));
    ASSERT_FALSE(dom.Refused());
    EXPECT_EQ(dom.ElementsByTag(dom.Document(), QStringLiteral("div")).size(), depth);
    EXPECT_EQ(dom.InnerText(dom.Body(dom.Document())).trimmed(), QStringLiteral("底"));
    EXPECT_NE(byId(dom, QStringLiteral("t")), 0);
}

// The parse's bound takes for a node only what the tree holds as one: blocks of a node's size that are
// no node (the list of an element with sixteen children, a text or an attribute value of that length,
// the foster-parented text and formatting a bank's statement puts inside its table) are never read as
// nodes, and the page is read whole. (Under UndefinedBehaviorSanitizer a read of such a block as a node
// stops the test.)
TEST(HtmlParseTest, BlocksOfANodesSizeThatAreNoNodesAreNotReadAsNodes)
{
    const QString text127 = QString(127, QLatin1Char('a'));
    const QString cells = QStringLiteral("<td>%1</td>").arg(text127).repeated(40);
    const QString fostered = QStringLiteral("<table>") + QStringLiteral("<tr>%1</tr>文字<b>粗</b>").arg(cells).repeated(30)
                             + QStringLiteral("</table>");
    const QString attributes = QStringLiteral("<p title=\"%1\" lang=\"%1\">%1</p>").arg(text127).repeated(50);
    const QString html = QStringLiteral("<html><body>") + QStringLiteral("<ul>") + QStringLiteral("<li>x</li>").repeated(16)
                         + QStringLiteral("</ul>") + fostered + attributes + QStringLiteral("<p id=end>尾</p></body></html>");
    TStaticDom dom(html);
    ASSERT_FALSE(dom.Refused());
    EXPECT_EQ(dom.ElementsByTag(dom.Document(), QStringLiteral("li")).size(), 16);
    EXPECT_EQ(dom.ElementsByTag(dom.Document(), QStringLiteral("td")).size(), 40 * 30);
    EXPECT_EQ(dom.ElementsByTag(dom.Document(), QStringLiteral("b")).size(), 30);
    EXPECT_EQ(dom.ElementsByTag(dom.Document(), QStringLiteral("p")).size(), 51);
    EXPECT_NE(byId(dom, QStringLiteral("end")), 0);
}

// What a page says, as its reader sees it: no markup, scripts or styles, white space as one blank.
TEST(HtmlParseTest, TheTextOfAPageIsWhatItsReaderSees)
{
    EXPECT_EQ(TStaticDom::TextOf(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><html><head><title>标题</title>"
                                                "<style>p{color:red}</style><script>var a = '<b>';</script></head>"
                                                "<body>\n  <p>会话已超时，</p>\n<p>请重新&nbsp;登录</p><script>x()</script></body></html>")),
              QStringLiteral("会话已超时， 请重新 登录"));
    EXPECT_EQ(TStaticDom::TextOf(QStringLiteral("  会话已超时\r\n请重新登录 ")), QStringLiteral("会话已超时 请重新登录"));
    EXPECT_EQ(TStaticDom::TextOf(QStringLiteral("<div>").repeated(1000)), QString());
}

TEST(HtmlParseTest, ParseMoney)
{
    EXPECT_EQ(ParseMoney(QStringLiteral("￥1,234.50")).raw, 12345000);
    EXPECT_EQ(ParseMoney(QStringLiteral("＄-2")).raw, -20000);
    EXPECT_EQ(ParseMoney(QString(), Currency::fromUnits(7)).raw, 70000);
    EXPECT_EQ(ParseMoney(QStringLiteral("abc"), Currency::fromUnits(7)).raw, 70000);
}

class CsvTest : public ::testing::Test
{
protected:
    QString write(const QString &Text)
    {
        const QString path = dir.filePath(QStringLiteral("s.csv"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(gbk::encode(Text));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(CsvTest, HeaderSomewhereInsideAndRowsOfTheSameFieldCount)
{
    const QString path = write(QStringLiteral("明细查询\r\n"
                                              "账号,6222\r\n"
                                              "交易日期,摘要,金额,,\r\n"
                                              "2006-03-01,\"工资,三月\",'100'\r\n"
                                              "2006-03-02,取 款,-20\r\n"
                                              "2006-03-03,消费,\"-5\"\r\n"
                                              "合计,,\r\n"
                                              "备注\r\n"));
    TCSVGridParser p(path);
    EXPECT_TRUE(p.ContainsText(QStringLiteral("明细")));
    ASSERT_TRUE(p.LocateHeader({QStringLiteral("交易日期"), QStringLiteral("金额")}));
    EXPECT_EQ(p.Columns.size(), 3);
    QStringList got;
    for (; !p.Eof(); p.Next())
        got << p.GetField(QStringLiteral("摘要")) + QLatin1Char('=') + p.GetField(QStringLiteral("金额"));
    // The blank inside an unquoted value splits the line: skipped. "合计,," loses its commas and is one field.
    EXPECT_EQ(got, (QStringList{QStringLiteral("工资,三月=100"), QStringLiteral("消费=-5")}));
    EXPECT_THROW(p.GetField(QStringLiteral("金额")), EHtmlParseException);
    EXPECT_EQ(p.GetFieldDef(QStringLiteral("余额"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_FALSE(p.LocateHeader({QStringLiteral("余额")}));
    EXPECT_THROW(TCSVGridParser(dir.filePath(QStringLiteral("none.csv"))), EHtmlParseException);
}

TEST(CsvSplitTest, CommaTextRules)
{
    EXPECT_EQ(TCSVGridParser::SplitCommaText(QStringLiteral("a,,b")), (QStringList{"a", "", "b"}));
    EXPECT_EQ(TCSVGridParser::SplitCommaText(QStringLiteral("a b,\"c \"\"d\"\"\"")), (QStringList{"a", "b", "c \"d\""}));
    EXPECT_EQ(TCSVGridParser::SplitCommaText(QStringLiteral("a,")), (QStringList{"a", ""}));
    EXPECT_EQ(TCSVGridParser::Unquote(QStringLiteral(" ' x ' ")), QStringLiteral("x"));
    EXPECT_EQ(TCSVGridParser::Unquote(QStringLiteral("'x")), QStringLiteral("'x"));
}

} // namespace
} // namespace htmlparse_test
