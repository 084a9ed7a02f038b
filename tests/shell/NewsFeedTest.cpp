// The news feed: the run's news list, the reader of the service's reply, and the requests made over a
// web server on 127.0.0.1 (intervals, one request at a time, the advert picture), the news panel's
// rotation and clicks, and the main window's request at creation.
#include "MainFormFixture.h"

#include "GetNewsThread.h"
#include "HtmlViewer.h"
#include "NewsFeed.h"
#include "NewsList.h"

#include "ErrProcess.h"
#include "Gbk.h"
#include "GlobalVar.h"
#include "LocalWebServer.h"
#include "TestEnv.h"
#include "UserMessages.h"
#include "WindowMessages.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace news_feed_test {

namespace {

using testenv::LocalWebServer;

// Runs events until Done holds or the time is up, and asks once more at the end so that a late
// success counts. With a predicate that is always false it serves as a plain delay that keeps
// events going.
template <typename Pred>
bool waitFor(Pred Done, int Ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!Done() && clock.elapsed() < Ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Done();
}

// Builds the service's answer in GBK bytes, which fit the gb2312 it declares. Both values go into
// one arg call, so a "%1" inside Children is not replaced a second time.
QByteArray reply(const QString &Interval, const QString &Children = QString())
{
    return gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<COMMENDLIST INTERVAL=\"%1\">%2</COMMENDLIST>")
                           .arg(Interval, Children));
}

// Text goes in as raw XML, so markup has to be escaped by the caller: the default's &lt;b&gt; is
// read back as <b>.
QString commend(const QString &Id, const QString &PubDate = QStringLiteral("2026-03-05"),
                const QString &Text = QStringLiteral("&lt;b&gt;新闻&lt;/b&gt;"))
{
    return QStringLiteral("<COMMEND ID=\"%1\" URL=\"http://example.org/%1\" NavStyle=\"0\" Title=\"标题%1\" PubDate=\"%2\">%3</COMMEND>")
        .arg(Id, PubDate, Text);
}

// An item for the list without going through a reply; its text shows as "item a" for ID a, which
// the panel tests look for.
std::unique_ptr<TNews> news(const QString &Id)
{
    auto item = std::make_unique<TNews>();
    item->ID = Id;
    item->URL = QStringLiteral("http://example.org/") + Id;
    item->Text = QStringLiteral("<p>item ") + Id + QStringLiteral("</p>");
    return item;
}

QStringList ids(const TNewsList &List)
{
    QStringList out;
    for (int i = 0; i < List.Count(); ++i)
        out << List.Item(i)->ID;
    return out;
}

QByteArray png(int Padding = 0)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Bytes after the picture's end are ignored by the reader, so the padded picture still decodes.
    return bytes + QByteArray(Padding, 'x');
}

// ------------------------------------------------------------------------------------------------
// The list

struct RotationCase
{
    int size;
    int nextCalls;           // Next before the removal
    QStringList nextSeen;    // what those calls returned
    QString afterRemoval;    // what RemoveCurrentAndNext returned ("" none)
    QStringList left;        // the list afterwards
    QStringList read;        // the read list afterwards
};

// Each case is one walk: fill the list, call Next some times, remove the current item once, then
// compare what is left and what is read.
class NewsListRotation : public ::testing::TestWithParam<RotationCase>
{
};

TEST_P(NewsListRotation, NextWrapsAndRemovalMovesOn)
{
    const RotationCase &c = GetParam();
    TNewsList list;
    for (int i = 0; i < c.size; ++i)
        list.Add(news(QString(QChar('a' + i))));
    // Adding does not select anything; there is no current item until Next or a removal gives one.
    EXPECT_EQ(list.Current(), nullptr);
    QStringList seen;
    for (int i = 0; i < c.nextCalls; ++i) {
        const TNews *item = list.Next();
        seen << (item ? item->ID : QString());
    }
    EXPECT_EQ(seen, c.nextSeen);
    const TNews *after = list.RemoveCurrentAndNext();
    // No item and an empty name compare equal here, which is how the table writes "none".
    EXPECT_EQ(after ? after->ID : QString(), c.afterRemoval);
    EXPECT_EQ(ids(list), c.left);
    EXPECT_EQ(list.ReadList(), c.read);
    // The item returned by the removal is also the current one, so a caller can show it without
    // calling Next.
    if (after) {
        EXPECT_EQ(list.Current(), after);
    }
}

// In the case of three items and two steps, Next gives a and b; removing b marks it read, makes c
// current and leaves a and c.
INSTANTIATE_TEST_SUITE_P(
    ZeroOneThree, NewsListRotation,
    ::testing::Values(
        RotationCase{0, 2, {QString(), QString()}, QString(), {}, {}},
        // One item: Next gives it every time; removing it empties the list.
        RotationCase{1, 3, {"a", "a", "a"}, QString(), {}, {"a"}},
        // No current item: nothing is removed and the first is current.
        RotationCase{3, 0, {}, "a", {"a", "b", "c"}, {}},
        RotationCase{3, 2, {"a", "b"}, "c", {"a", "c"}, {"b"}},
        // At the last item: Next wraps to the first; removing the last goes back to the first.
        RotationCase{3, 4, {"a", "b", "c", "a"}, "b", {"b", "c"}, {"a"}},
        RotationCase{3, 3, {"a", "b", "c"}, "a", {"a", "b"}, {"c"}}));

// The two lookups differ: the list compares IDs exactly, the read IDs without regard to case, so
// "XY" read covers "xy". Being listed does not make an item read.
TEST(NewsList, FindIsExactAndReadIgnoresCase)
{
    TNewsList list;
    list.Add(news(QStringLiteral("Ab")));
    EXPECT_NE(list.Find(QStringLiteral("Ab")), nullptr);
    EXPECT_EQ(list.Find(QStringLiteral("ab")), nullptr);
    list.MarkRead(QStringLiteral("XY"));
    EXPECT_TRUE(list.IsRead(QStringLiteral("xy")));
    EXPECT_FALSE(list.IsRead(QStringLiteral("Ab")));
}

// A long run keeps the latest items only; the current one keeps its place while it is kept.
TEST(NewsList, KeepsTheLatestItemsAndReadIds)
{
    TNewsList list;
    for (int i = 0; i < 10; ++i)
        list.Add(news(QString::number(i)));
    // Eight steps over the items 0 to 9 make "7" the current one.
    for (int i = 0; i < 8; ++i)
        list.Next();
    ASSERT_EQ(list.Current()->ID, QStringLiteral("7"));
    for (int i = 10; i < TNewsList::MaxItems + 5; ++i)
        list.Add(news(QString::number(i)));
    // MaxItems + 5 items were added, 0 to MaxItems + 4, so the oldest five went. The current item
    // moved down by five places but is still "7".
    EXPECT_EQ(list.Count(), TNewsList::MaxItems);
    EXPECT_EQ(list.Item(0)->ID, QStringLiteral("5"));
    EXPECT_EQ(list.Item(TNewsList::MaxItems - 1)->ID, QString::number(TNewsList::MaxItems + 4));
    EXPECT_EQ(list.Current()->ID, QStringLiteral("7"));
    // The current item pushed out: the rotation starts again from the first.
    for (int i = 0; i < 10; ++i)
        list.Add(news(QStringLiteral("n%1").arg(i)));
    // The ten new items pushed out 5 to 14, the current 7 among them, so nothing is current and
    // Next begins at the new first item, "15".
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_EQ(list.Next()->ID, QStringLiteral("15"));

    for (int i = 0; i < TNewsList::MaxRead + 20; ++i) {
        list.MarkRead(QStringLiteral("r%1").arg(i));
        list.MarkRead(QStringLiteral("r%1").arg(i)); // once only
    }
    // MaxRead + 20 different IDs were marked, each twice. Repeats take no room, so the oldest 20
    // are gone, r0 with them, and the newest is still known.
    EXPECT_EQ(list.ReadList().size(), TNewsList::MaxRead);
    EXPECT_FALSE(list.IsRead(QStringLiteral("r0")));
    EXPECT_TRUE(list.IsRead(QStringLiteral("r%1").arg(TNewsList::MaxRead + 19)));
}

// ------------------------------------------------------------------------------------------------
// The reply

TEST(NewsReply, OfTooManyItemsTheLastAreKept)
{
    QString children;
    for (int i = 0; i < TNewsList::MaxItems + 10; ++i)
        children += commend(QString::number(i));
    const std::optional<TNewsReply> read = ReadNewsReply(reply(QStringLiteral("30"), children), TNewsList());
    ASSERT_TRUE(read);
    // Of MaxItems + 10 items the first ten, 0 to 9, are dropped.
    ASSERT_EQ(read->Items.size(), size_t(TNewsList::MaxItems));
    EXPECT_EQ(read->Items.front()->ID, QStringLiteral("10"));
    EXPECT_EQ(read->Items.back()->ID, QString::number(TNewsList::MaxItems + 9));
}

// Without a whole number as interval or without the right root the entire reply is refused, items
// included. An empty interval and "1.5" count as no whole number.
TEST(NewsReply, RefusedWithoutRootOrIntegerInterval)
{
    const TNewsList known;
    for (const QString &interval : {QStringLiteral("abc"), QString(), QStringLiteral("1.5")})
        EXPECT_FALSE(ReadNewsReply(reply(interval, commend("1")), known)) << interval.toStdString();
    EXPECT_FALSE(ReadNewsReply(gbk::encode(QStringLiteral("<OTHER INTERVAL=\"5\">") + commend("1") + "</OTHER>"), known));
    // The tags are left open, so the XML is not well formed.
    EXPECT_FALSE(ReadNewsReply("<COMMENDLIST INTERVAL=\"5\"><COMMEND ID=\"1\">", known)) << "not well formed";
    EXPECT_FALSE(ReadNewsReply(QByteArray(), known));
}

// Reading and merging are two steps: ReadNewsReply only compares the reply with the known list,
// and MergeNewsReply puts the result into the list and the picture.
TEST(NewsReply, ReadsItemsAndPictureSkippingReadAndRepeatedIds)
{
    TNewsList known;
    known.Add(news(QStringLiteral("listed")));
    known.MarkRead(QStringLiteral("OPENED"));
    // The children hold one of each kind: a listed item, one read under another case, a new one
    // twice, an unknown element, a bad date, and a picture address with blanks around it.
    const QString children = commend("listed") + commend("opened") + commend("new") + commend("new")
                             + QStringLiteral("<OTHER>x</OTHER>") + commend("nodate", "x")
                             + QStringLiteral("<PICTURE ID=\"p1\" HREF=\"http://example.org/go\"> http://example.org/ad.gif </PICTURE>");
    // Blanks around the interval are allowed, so " 15 " is read as 15.
    auto read = ReadNewsReply(reply(QStringLiteral(" 15 "), children), known);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Interval, 15);
    // A listed item comes again (to replace the listed one); a read one does not.
    ASSERT_EQ(read->Items.size(), 3u);
    EXPECT_EQ(read->Items.at(0)->ID, QStringLiteral("listed"));
    // The listed item has been checked; without it the merge below shows just the two new ones.
    read->Items.erase(read->Items.begin());
    const TNews &first = *read->Items.at(0);
    EXPECT_EQ(first.ID, QStringLiteral("new"));
    EXPECT_EQ(first.URL, QStringLiteral("http://example.org/new"));
    EXPECT_EQ(first.NavStyle, QStringLiteral("0"));
    EXPECT_EQ(first.Title, QStringLiteral("标题new"));
    // The XML entities are resolved, so the text comes out as HTML ready to show.
    EXPECT_EQ(first.Text, QStringLiteral("<b>新闻</b>"));
    EXPECT_EQ(first.PubDate, jetdate::encodeDate(2026, 3, 5));
    // A date that is not one leaves 0 and keeps the item.
    EXPECT_EQ(read->Items.at(1)->ID, QStringLiteral("nodate"));
    EXPECT_EQ(read->Items.at(1)->PubDate, 0);
    ASSERT_TRUE(read->Picture);
    EXPECT_EQ(read->Picture->ID, QStringLiteral("p1"));
    EXPECT_EQ(read->Picture->Link, QStringLiteral("http://example.org/go"));
    EXPECT_EQ(read->Picture->PictureUrl, QStringLiteral("http://example.org/ad.gif"));
    // The list it was read against is unchanged until the merge.
    EXPECT_EQ(ids(known), QStringList{"listed"});
    TNewsList list;
    TAdPicture picture;
    MergeNewsReply(*read, list, picture);
    EXPECT_EQ(ids(list), (QStringList{"new", "nodate"}));
    EXPECT_EQ(picture.ID, QStringLiteral("p1"));
}

TEST(NewsReply, GbkReplyDeclaredGb2312Parses)
{
    const QByteArray bytes = reply(QStringLiteral("30"), commend("1", "2026-01-02", QStringLiteral("理财新闻：基金")));
    // Makes sure the bytes really are GBK; with UTF-8 bytes the test would prove nothing.
    ASSERT_FALSE(bytes.contains(QStringLiteral("理财").toUtf8()));
    const auto read = ReadNewsReply(bytes, TNewsList());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Items.size(), 1u);
    EXPECT_EQ(read->Items.at(0)->Text, QStringLiteral("理财新闻：基金"));
    EXPECT_EQ(read->Items.at(0)->Title, QStringLiteral("标题1"));
}

// The reply's bytes are read strictly in the encoding the answer names, else the declaration's:
// bytes that are no text of it give no reply, never text with replacement characters.
TEST(NewsReply, BytesOfAnotherEncodingAreRefused)
{
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<COMMENDLIST INTERVAL=\"30\">%1</COMMENDLIST>")
                             .arg(commend("1", "2026-01-02", QStringLiteral("Tovrin周刊")));
    const QByteArray utf8 = text.toUtf8();
    struct Case
    {
        const char *what;
        QByteArray bytes;
        // The charset the answer names; empty leaves the choice to the XML declaration.
        QString charset;
        bool read;
    };
    // The same text goes through in both encodings as long as the charset that applies fits its
    // bytes. The third case has good GBK bytes under the wrong name, the fourth puts bytes into
    // the text that are no GBK, and the last names an encoding the reader does not take.
    const Case cases[] = {
        {"GBK declared gb2312", gbk::encode(text), QString(), true},
        {"UTF-8 served as UTF-8 and declared gb2312", utf8, QStringLiteral("utf-8"), true},
        {"GBK served as UTF-8", gbk::encode(text), QStringLiteral("utf-8"), false},
        {"bytes that are no GBK", gbk::encode(text).replace("Tovrin", "\x81\x20\xFF"), QString(), false},
        {"an encoding not read", gbk::encode(text), QStringLiteral("koi8-r"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TNewsReply> read = ReadNewsReply(c.bytes, TNewsList(), c.charset);
        // A fatal check, because the lines below open the reply only if it is there.
        ASSERT_EQ(bool(read), c.read);
        if (read) {
            ASSERT_EQ(read->Items.size(), 1u);
            EXPECT_EQ(read->Items.at(0)->Text, QStringLiteral("Tovrin周刊"));
        }
    }
}

// A picture must decode and stay within the byte limit. The last one decodes but is larger than
// the limit by the size of the picture itself, so only its length refuses it.
TEST(NewsPicture, AcceptedOnlyWhenItDecodesWithinTheLimit)
{
    EXPECT_TRUE(TGetNewsThread::IsAcceptablePicture(png()));
    EXPECT_FALSE(TGetNewsThread::IsAcceptablePicture(QByteArray()));
    EXPECT_FALSE(TGetNewsThread::IsAcceptablePicture("<html>not a picture</html>"));
    EXPECT_FALSE(TGetNewsThread::IsAcceptablePicture(png(int(TGetNewsThread::MaxPictureBytes))));
}

// ------------------------------------------------------------------------------------------------
// Requests over the local server

// A window that hands UM_NEWSARRIVED to its feed, as the main window does.
class NewsWindow : public QWidget
{
public:
    NewsWindow()
    {
        auto *layout = new QVBoxLayout(this);
        panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("PnlAd"));
        layout->addWidget(panel);
        feed = new TNewsFeed(this, panel);
    }
    // Takes the feed's message, keeps its number and passes it on. NewsArrived is what sets the
    // timer, so without this hand-over the interval would not change.
    bool event(QEvent *e) override
    {
        if (e->type() == win::WindowMessageEvent::Type()) {
            auto *message = static_cast<win::WindowMessageEvent *>(e);
            if (message->msg() == UM_NEWSARRIVED) {
                arrived << message->lParam();
                feed->NewsArrived(message->lParam());
                return true;
            }
        }
        return QWidget::event(e);
    }
    QFrame *panel;
    TNewsFeed *feed;
    // One entry for each message, in order, so a test can tell "no message" from "interval 0".
    QList<qint64> arrived;
};

// Each test gets its own web server, window and feed. The news list, the picture, the service
// address and the function that opens links are shared by the whole process, so they are set
// before and put back after each test.
class NewsRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NewsList().Clear();
        AdPicture() = TAdPicture();
        m_address = TNewsFeed::ServiceAddress();
        // Set before the window and its feed exist, so that no request can go to the real service.
        TNewsFeed::ServiceAddress() = server.url(QStringLiteral("/getNews.aspx"));
        m_open = TNewsFeed::OpenUrl();
        // Keeps the address instead of opening a browser. It refers to this fixture, so it must be
        // replaced again in TearDown.
        TNewsFeed::OpenUrl() = [this](const QUrl &Url) { opened << Url.toString(); };
        window = std::make_unique<NewsWindow>();
        window->feed->PictureFile = folder.file(QStringLiteral("cache/DownAd.gif"));
    }
    void TearDown() override
    {
        // The window and its feed go first, while the address and the link function are still the
        // test's own.
        window.reset();
        TNewsFeed::ServiceAddress() = m_address;
        TNewsFeed::OpenUrl() = m_open;
        NewsList().Clear();
        AdPicture() = TAdPicture();
    }
    // A second call replaces the page, so a test can change the answer between two requests.
    void serve(const QByteArray &Reply) { server.pages.insert("/getNews.aspx", {200, "OK", Reply, {}}); }
    // One request, to its end and the posted interval.
    void runRequest()
    {
        // The count is taken before the tick and has to grow: Busy alone could be false merely
        // because nothing was started.
        const qsizetype asked = server.requests.size();
        window->feed->GetNewsTimer();
        ASSERT_TRUE(waitFor([&] { return server.requests.size() > asked && !window->feed->Busy(); }));
        // The interval comes as a posted message, which may still be waiting when the feed is no
        // longer busy.
        QCoreApplication::processEvents();
    }
    QTimer &timer() const { return *window->feed->TmrGetNews(); }

    LocalWebServer server;
    testenv::TempFolder folder;
    std::unique_ptr<NewsWindow> window;
    QStringList opened;

private:
    QString m_address;
    std::function<void(const QUrl &)> m_open;
};

struct IntervalCase
{
    QString interval;
    bool active;
    // The timer's interval in milliseconds; 1200000, twenty minutes, is what it has before the
    // service sets one.
    int timerMs;
    int posted; // the interval posted; -1000 none
};

class NewsIntervals : public NewsRequests, public ::testing::WithParamInterface<IntervalCase>
{
};

TEST_P(NewsIntervals, TheServiceSetsTheNextRequest)
{
    const IntervalCase &c = GetParam();
    serve(reply(c.interval, commend("1")));
    runRequest();
    EXPECT_EQ(timer().isActive(), c.active);
    EXPECT_EQ(timer().interval(), c.timerMs);
    // A refused reply posts nothing and its item is not kept either.
    if (c.posted == -1000) {
        EXPECT_TRUE(window->arrived.isEmpty());
        EXPECT_EQ(NewsList().Count(), 0);
    } else {
        EXPECT_EQ(window->arrived, QList<qint64>{c.posted});
        EXPECT_EQ(ids(NewsList()), QStringList{"1"});
    }
}

// "30" means minutes: 30 * 60000 = 1800000. "0" stops the timer and leaves its interval as it was,
// "-5" leaves the timer alone, and both are still posted. "abc" refuses the reply, and the timer
// runs on unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, NewsIntervals,
    ::testing::Values(IntervalCase{"abc", true, 1200000, -1000}, IntervalCase{"0", false, 1200000, 0},
                      IntervalCase{"-5", true, 1200000, -5}, IntervalCase{"30", true, 1800000, 30}));

// A negative interval keeps the one in force, here the 1800000 from the reply before and not the
// starting 1200000. Zero then stops the timer; runRequest still works because it calls the tick
// itself.
TEST_F(NewsRequests, NegativeKeepsTheServiceIntervalAndZeroStopsRequests)
{
    serve(reply(QStringLiteral("30")));
    runRequest();
    serve(reply(QStringLiteral("-5")));
    runRequest();
    EXPECT_TRUE(timer().isActive());
    EXPECT_EQ(timer().interval(), 1800000);
    serve(reply(QStringLiteral("0")));
    runRequest();
    EXPECT_FALSE(timer().isActive());
}

TEST_F(NewsRequests, RequestCarriesProductAndVersion)
{
    serve(reply(QStringLiteral("30")));
    runRequest();
    ASSERT_EQ(server.requests.size(), 1);
    // Only the request line is compared; the headers after it are left out.
    const QByteArray line = server.requests.first().split('\r').first();
    EXPECT_EQ(line, "GET /getNews.aspx?ProductID=0003&Version=" + QUrl::toPercentEncoding(TNewsFeed::RequestVersion())
                        + " HTTP/1.1");
    // The program's whole version: "5.60." and its ten-digit date code.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^5\\.60\\.[0-9]{10}$")).match(TNewsFeed::RequestVersion()).hasMatch())
        << TNewsFeed::RequestVersion().toStdString();
}

// The service sends its answer bit by bit, so data keeps coming and the request would not look
// stalled. The deadline covers the whole request and ends it all the same.
TEST_F(NewsRequests, ADrippingServiceEndsAtTheDeadline)
{
    const QByteArray answer = reply(QStringLiteral("30"), commend("1"));
    server.pages.insert("/getNews.aspx", {200, "OK", answer, {}, "text/xml", 30});
    const int saved = TNewsFeed::RequestDeadlineMs();
    TNewsFeed::RequestDeadlineMs() = 300;
    runRequest();
    // The deadline is shared by the process, so it is put back before the checks.
    TNewsFeed::RequestDeadlineMs() = saved;
    EXPECT_EQ(NewsList().Count(), 0);
    EXPECT_TRUE(window->arrived.isEmpty());
    // Part of the answer was still unsent, so it was the deadline that ended the request and not
    // the end of the reply.
    EXPECT_LT(server.dripped, answer.size());
    EXPECT_TRUE(timer().isActive());
}

TEST_F(NewsRequests, FailuresAreSilentAndRequestsGoOn)
{
    // An HTTP error and a reply that is not the document: no item, no interval, the timer still runs.
    server.pages.insert("/getNews.aspx", {500, "Server Error", reply(QStringLiteral("30"), commend("1")), {}});
    // The body of the error is a good reply, so the status alone makes it fail.
    runRequest();
    serve("<html>maintenance</html>");
    runRequest();
    EXPECT_TRUE(window->arrived.isEmpty());
    EXPECT_EQ(NewsList().Count(), 0);
    EXPECT_TRUE(timer().isActive());
    EXPECT_EQ(timer().interval(), 1200000);
}

TEST_F(NewsRequests, ItemsListedOrReadAreNotAddedAgain)
{
    serve(reply(QStringLiteral("30"), commend("1") + commend("2")));
    runRequest();
    // Makes "1" current, since a removal without a current item would remove nothing.
    NewsList().Next();
    NewsList().RemoveCurrentAndNext(); // "1" opened: read
    serve(reply(QStringLiteral("30"), commend("1") + commend("2") + commend("3")));
    runRequest();
    // "1" is read and stays away, "2" is listed and does not appear twice, and "3" is added.
    EXPECT_EQ(ids(NewsList()), (QStringList{"2", "3"}));
}

// A reply whose bytes are not of the encoding it names is refused and the log says so; an item that
// was kept garbled (a reply in UTF-8 that said gb2312 and no charset) is replaced when the service
// answers right again with the same ID.
TEST_F(NewsRequests, AReplyOfAnotherEncodingIsRefusedAndARightOneReplacesItsItems)
{
    // Sends the log into the test's folder, where the refusal is looked up below.
    TErrProcess::SetLogFolder(folder.path());
    const QString item = QStringLiteral("Tovrin周刊");
    const QString body = QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<COMMENDLIST INTERVAL=\"30\">%1</COMMENDLIST>")
                             .arg(commend("1", "2026-01-02", item));
    // GBK bytes served as UTF-8: refused, logged, nothing kept.
    LocalWebServer::Page wrong{200, "OK", gbk::encode(body), {}};
    // The charset of the answer's header goes before the gb2312 in the declaration, and GBK bytes
    // are no valid UTF-8.
    wrong.contentType = "text/xml; charset=utf-8";
    server.pages.insert("/getNews.aspx", wrong);
    runRequest();
    EXPECT_EQ(NewsList().Count(), 0);
    EXPECT_TRUE(window->arrived.isEmpty());
    QFile log(TErrProcess::LogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(gbk::decode(log.readAll()).contains(QStringLiteral("新闻服务返回的数据编码不正确")));
    log.close();

    // UTF-8 bytes without a charset that say gb2312 read as GBK: garbled, yet GBK text (the service
    // sent "Tovrin鍛ㄥ垔").
    serve(QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<COMMENDLIST INTERVAL=\"30\"><COMMEND ID=\"1\" "
                         "URL=\"http://example.org/1\" NavStyle=\"0\" Title=\"t\" PubDate=\"2026-01-02\">%1</COMMEND></COMMENDLIST>")
              .arg(item)
              .toUtf8());
    runRequest();
    ASSERT_EQ(NewsList().Count(), 1);
    // The wrong characters are still valid GBK, so the strict check cannot notice them and the
    // item is listed.
    ASSERT_EQ(NewsList().Item(0)->Text, QStringLiteral("Tovrin鍛ㄥ垔"));
    // The right reply replaces the garbled item.
    serve(reply(QStringLiteral("30"), commend("1", "2026-01-02", item)));
    runRequest();
    // Still one item: the same ID replaces the listed one, title and text together.
    ASSERT_EQ(NewsList().Count(), 1);
    EXPECT_EQ(NewsList().Item(0)->Text, item);
    EXPECT_EQ(NewsList().Item(0)->Title, QStringLiteral("标题1"));
    TErrProcess::SetLogFolder(QString());
}

// A reply over the limit is dropped like a failed request, however it is padded; one within it is
// read.
TEST_F(NewsRequests, RepliesOverTheLimitAreDropped)
{
    struct Case
    {
        const char *name;
        qint64 size; // the whole reply
        bool read;
    };
    // The limit itself is still allowed: a reply of exactly that many bytes is read, one byte more
    // is dropped.
    const qint64 limit = TGetNewsThread::MaxReplyBytes;
    for (const Case &c : {Case{"within", limit - 10, true}, Case{"atLimit", limit, true}, Case{"justOver", limit + 1, false},
                          Case{"farOver", 8 * limit, false}}) {
        SCOPED_TRACE(c.name);
        // The cases share one window and one list, so what the case before left is cleared.
        NewsList().Clear();
        window->arrived.clear();
        const QByteArray bare = reply(QStringLiteral("30"), commend("1") + QStringLiteral("<!---->"));
        QByteArray padded = bare;
        // The filling goes inside the XML comment, four characters after its start. The reply
        // therefore stays well formed, and its length is the only reason to drop it.
        padded.insert(bare.indexOf("<!--") + 4, QByteArray(c.size - bare.size(), 'x'));
        ASSERT_EQ(padded.size(), c.size);
        serve(padded);
        runRequest();
        EXPECT_EQ(NewsList().Count(), c.read ? 1 : 0);
        EXPECT_EQ(window->arrived, c.read ? QList<qint64>{30} : QList<qint64>{});
        EXPECT_TRUE(timer().isActive());
    }
}

TEST_F(NewsRequests, TickDuringARequestStartsNone)
{
    serve(reply(QStringLiteral("30"), commend("1")));
    // The server keeps its answer back, so the first request is surely still running when the next
    // ticks come.
    server.Hold = true;
    window->feed->GetNewsTimer();
    ASSERT_TRUE(waitFor([&] { return server.requests.size() == 1; }));
    EXPECT_TRUE(window->feed->Busy());
    window->feed->GetNewsTimer();
    window->feed->GetNewsTimer();
    // Gives a wrongly started request time to reach the server.
    waitFor([] { return false; }, 200);
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(timer().isActive());
    // Switched off before the release, so that the later request is answered at once.
    server.Hold = false;
    server.Release();
    ASSERT_TRUE(waitFor([&] { return !window->feed->Busy(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(ids(NewsList()), QStringList{"1"});
    // Once it has ended, the next tick asks again.
    runRequest();
    EXPECT_EQ(server.requests.size(), 2);
}

struct PictureCase
{
    const char *name;
    QString address; // "%1" is the server's root
    // Served at /ad, and the exact bytes the file must hold when the picture is saved.
    QByteArray body;
    bool saved;
};

class NewsPictures : public NewsRequests, public ::testing::WithParamInterface<PictureCase>
{
};

TEST_P(NewsPictures, SavedOnlyWhenAWebImageWithinTheLimit)
{
    const PictureCase &c = GetParam();
    // Only /ad is served, so the case that asks for /none gets no picture.
    server.pages.insert("/ad", {200, "OK", c.body, {}});
    const QString root = server.url(QString());
    // "%L" is the same server under another host name.
    const QString otherName = QString(root).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    serve(reply(QStringLiteral("30"), QStringLiteral("<PICTURE ID=\"p\" HREF=\"http://example.org/\">%1</PICTURE>")
                                          .arg(QString(c.address).replace(QStringLiteral("%1"), root).replace(QStringLiteral("%L"), otherName))));
    const QString file = window->feed->PictureFile;
    QDir().mkpath(QFileInfo(file).absolutePath());
    // An older picture is there first: a refused one must leave it as it was, not empty or delete
    // it.
    testenv::writeAll(file, "old picture");
    runRequest();
    EXPECT_EQ(testenv::readAll(file), c.saved ? c.body : QByteArray("old picture"));
    // The interval arrives whatever became of the picture.
    EXPECT_EQ(window->arrived, QList<qint64>{30});
    EXPECT_EQ(timer().interval(), 1800000);
    // The picture's data is taken from the reply even if its file is not saved.
    EXPECT_EQ(AdPicture().ID, QStringLiteral("p"));
}

// The refused host, ftp and file cases would all serve a good picture, so the address alone
// refuses them. The names become part of the test names and must be unique letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, NewsPictures,
    ::testing::Values(PictureCase{"image", "%1/ad", png(), true},
                      PictureCase{"notImage", "%1/ad", "<html>not a picture</html>", false},
                      PictureCase{"overLimit", "%1/ad", png(int(TGetNewsThread::MaxPictureBytes)), false},
                      PictureCase{"missing", "%1/none", png(), false},
                      PictureCase{"anotherHost", "%L/ad", png(), false},
                      PictureCase{"ftp", "ftp://127.0.0.1/ad", png(), false},
                      PictureCase{"file", "file:///etc/hostname", png(), false}),
    [](const auto &Info) { return std::string(Info.param.name); });

TEST_F(NewsRequests, NoServiceAddressAsksNothing)
{
    TNewsFeed::ServiceAddress().clear();
    // The tick starts nothing, but the timer keeps running.
    window->feed->GetNewsTimer();
    EXPECT_FALSE(window->feed->Busy());
    EXPECT_TRUE(timer().isActive());
    waitFor([] { return false; }, 100);
    EXPECT_TRUE(server.requests.isEmpty());
}

// ------------------------------------------------------------------------------------------------
// The news panel

TEST_F(NewsRequests, RotationShowsEachItemOnceAndClicksOpenOnlyWebAddresses)
{
    EXPECT_FALSE(window->feed->TmrNews()->isActive());
    EXPECT_EQ(window->feed->TmrNews()->interval(), 10000);
    window->show();
    EXPECT_TRUE(window->panel->isHidden());
    NewsList().Add(news(QStringLiteral("a")));
    // Called directly instead of waiting ten seconds for the rotation timer.
    window->feed->ShowNextNews();
    EXPECT_FALSE(window->panel->isHidden());
    TtvHTMLViewer *view = window->feed->WebAd();
    EXPECT_EQ(view->toPlainText(), QStringLiteral("item a"));
    // With one item a later step changes nothing.
    view->setPlainText(QStringLiteral("kept"));
    window->feed->ShowNextNews();
    EXPECT_EQ(view->toPlainText(), QStringLiteral("kept"));

    NewsList().Add(news(QStringLiteral("b")));
    NewsList().Add(news(QStringLiteral("c")));
    // "#" opens the item's own address; the item is then read, removed, and the next one shown.
    window->feed->NewsLinkClicked(QStringLiteral("http://other.example/#"));
    EXPECT_EQ(opened, QStringList{"http://example.org/a"});
    // A click counts as reading: a is removed and b, the next item, takes its place in the panel.
    EXPECT_EQ(view->toPlainText(), QStringLiteral("item b"));
    EXPECT_TRUE(NewsList().IsRead(QStringLiteral("a")));
    // An address that is no web address is not opened; the item goes all the same.
    window->feed->NewsLinkClicked(QStringLiteral("file:///etc/passwd"));
    window->feed->NewsLinkClicked(QStringLiteral("javascript:alert(1)"));
    EXPECT_EQ(opened, QStringList{"http://example.org/a"});
    // The first refused click removed b and the second removed c; with nothing left the panel
    // hides itself.
    EXPECT_TRUE(window->panel->isHidden());
    EXPECT_EQ(NewsList().Count(), 0);
    // about:blank is let through with nothing done.
    NewsList().Add(news(QStringLiteral("d")));
    window->feed->ShowNextNews();
    window->feed->NewsLinkClicked(QStringLiteral("ABOUT:BLANK"));
    // The item is still listed, so about:blank, in any case, does not count as a click on the
    // news.
    EXPECT_EQ(NewsList().Count(), 1);
    window->feed->NewsLinkClicked(QStringLiteral("https://example.org/x"));
    // An address that does not end in "#" is opened as it stands, not replaced by the item's own.
    EXPECT_EQ(opened.last(), QStringLiteral("https://example.org/x"));
}

// ------------------------------------------------------------------------------------------------
// The main window

class MainWindowNews : public shelltest::MainFormFixture
{
protected:
    // The form and its feed go before the list is cleared, so that nothing can add to it
    // afterwards.
    void TearDown() override
    {
        form.reset();
        NewsList().Clear();
        MainFormFixture::TearDown();
    }
    LocalWebServer server;
};

TEST_F(MainWindowNews, AsksAtCreationAndTakesTheIntervalThroughItsMessage)
{
    NewsList().Clear();
    server.pages.insert("/getNews.aspx", {200, "OK", reply(QStringLiteral("45"), commend("w")), {}});
    // Set before makeForm, because the first request is sent while the form is made.
    TNewsFeed::ServiceAddress() = server.url(QStringLiteral("/getNews.aspx"));
    makeForm();
    TNewsFeed *feed = form->NewsFeed();
    ASSERT_NE(feed, nullptr);
    EXPECT_EQ(feed->TmrGetNews(), form->findChild<QTimer *>(QStringLiteral("TmrGetNews")));
    EXPECT_TRUE(feed->TmrGetNews()->isActive());
    // The rotation timer stays idle at creation; only the timer for requests runs.
    EXPECT_FALSE(form->findChild<QTimer *>(QStringLiteral("TmrNews"))->isActive());
    ASSERT_TRUE(waitFor([&] { return server.requests.size() == 1 && !feed->Busy(); }));
    QCoreApplication::processEvents();
    // The interval reaches the timer only if the main window passes the posted message to its
    // feed: 45 minutes are 2700000 milliseconds.
    EXPECT_EQ(feed->TmrGetNews()->interval(), 45 * 60000);
    EXPECT_EQ(ids(NewsList()), QStringList{"w"});
    form->show();
    // The item is listed, but the panel stays hidden until the rotation has shown one.
    EXPECT_TRUE(form->findChild<QFrame *>(QStringLiteral("PnlAd"))->isHidden());
    EXPECT_NE(form->findChild<TtvHTMLViewer *>(QStringLiteral("WebAd")), nullptr);
}

} // namespace
} // namespace news_feed_test
