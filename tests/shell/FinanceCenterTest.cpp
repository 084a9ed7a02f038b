// The home page on a book made from the template, with accounts in two currencies: the sections it
// shows, its four figures and this month's income and expense against sums computed here by SQL,
// the asset and group views, the ini keys it keeps and its printout.
#include "EventWait.h"
#include "ModalDriver.h"
#include "PopupDriver.h"
#include "ShellBook.h"

#include "CenterHooks.h"
#include "WebBrowserEx.h"
#include "FinanceCenter.h"
#include "MoneyText.h"
#include "HomeCharts.h"
#include "LsChart.h"
#include "tvScrollBox.h"

#include "AcctObjBalance.h"
#include "BrowserStart.h"
#include "CenterDialogs.h"
#include "HeaderPanel.h"
#include "HTMLNavigate.h"
#include "LsBmpButton.h"
#include "PageTable.h"
#include "BussAccountUT.h"
#include "DBAccess.h"
#include "IncExp.h"
#include "tvUtils.h"
#include "FileChooser.h"
#include "Gbk.h"
#include "IniUnt.h"
#include "JetDate.h"
#include "PageHost.h"
#include "PrintGR.h"
#include "SettingUT.h"
#include "LocalAccounts.h"
#include "TestEnv.h"
#include "HtmlViewer.h"
#include "AcctKinds.h"

#include <QDate>
#include <QHeaderView>
#include <QDir>
#include <QFile>
#include <QDebug>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace finance_center_test {

using namespace shelltest;

#include <tuple>

namespace {

// processEvents() does not run deferred deletions, so those are sent by hand; the second round
// then handles whatever the deletions have posted. Tests call this after a refresh or a resize,
// before they look at positions or pictures.
void pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Reads the first column of the first row as a number. A query without rows and a NULL, which
// sum() gives when no row matches, both count as 0.
double sqlNumber(const QString &Sql)
{
    jet::Statement st = CurrentConnection->GetConnection()->prepare(Sql);
    return st.step() && !st.columnIsNull(0) ? st.columnText(0).toDouble() : 0.0;
}

// Writes to the book past the account classes. Tests that add accounts or lines this way call
// ReloadAcctObjBalance() before they make the page, so that the balances in memory match the
// tables.
void exec(const QString &Sql) { CurrentConnection->GetConnection()->executeNative(Sql); }

// The rate of the account's currency into the base currency (1), as the template stores it.
const QString Rate = QStringLiteral(
    "(case a.CurrType when 1 then 1.0 else (select p.MessureQuant / p.ObjectQuant from TBStdPrice p where p.ObjectID=a.CurrType "
    "and p.MessureObjectID=1 order by p.PriceDate desc limit 1) end)");

// SetUp() opens the book, a test writes accounts and lines into it, and makeCenter() builds the
// page to examine. The page lives in center, one at a time; a test about what is kept from one
// page to the next resets center and makes the page again.
class FinanceCenterTest : public ShellBookTest
{
protected:
    void SetUp() override
    {
        ShellBookTest::SetUp();
        // ASSERT in the base SetUp() leaves that function only, so without this test the lines
        // below would run on a half-made fixture.
        if (HasFatalFailure())
            return;
        // A simple test page carries the home page's name while the book is opened; the real
        // TFinanceCenterFm comes later from makeCenter().
        pages.add(QStringLiteral("TFinanceCenterFm"), [](TestPage &p) { p.FixedPage = true; });
        ASSERT_TRUE(ctrl->OpenBook(home, false));
        InstallCenterChartHooks();
        // The time of day is cut off. monthSum() ends its month at midnight of the last day, so on
        // that day a line with a time of day would lie behind the limit and be missed.
        today = std::floor(jetdate::today());
        const QDate d = QDate::currentDate();
        // Three days before the first of this month lie in the month before, whatever its length:
        // on 15 May this is 28 April.
        lastMonth = jetdate::fromDate(QDate(d.year(), d.month(), 1).addDays(-3));
    }
    void TearDown() override
    {
        // The page goes first, while the chart hooks and the open book it works with are still
        // there.
        center.reset();
        CenterChartHooks() = TCenterChartHooks();
        ShellBookTest::TearDown();
    }

    void account(int id, const QString &name, int kind, int currency, int hidden = 0)
    {
        // HideFlag and WriteOff matter to the sums: figure() takes in only accounts where both are
        // 0. The name goes into the SQL text as it is, so it must not hold a quote.
        exec(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, cacct, CurrType, Owner, HideFlag, WriteOff) "
                            "VALUES (%1, '%2', %3, 0, %4, 0, %5, 0)")
                 .arg(id)
                 .arg(name)
                 .arg(kind)
                 .arg(currency)
                 .arg(hidden));
    }
    // One transaction with one line on the account (and the category's counter line).
    void line(int acct, int currency, double amount, int category, double date, int type)
    {
        exec(QStringLiteral("INSERT INTO TBTransaction (TransType, TDate, CategoryID, AcctNo1, AcctNo2, AssetID1, AssetID2, Sum1, Sum2, "
                            "PersonID, Description) VALUES (%1, %2, %3, %4, 0, %5, 0, %6, 0, 0, '')")
                 .arg(type)
                 .arg(date, 0, 'f', 1)
                 .arg(category)
                 .arg(acct)
                 .arg(currency)
                 .arg(amount));
        // max(ID) finds the transaction inserted just above, so the two statements have to stay
        // together and in this order.
        exec(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) "
                            "SELECT max(ID), %1, %2, %3, %4, 0, %5 FROM TBTransaction")
                 .arg(acct)
                 .arg(category)
                 .arg(currency)
                 .arg(amount)
                 .arg(date, 0, 'f', 1));
        // An entry with a category gets a counter line with the opposite sign on account -1: an
        // income of 2500 is 2500 on the account and -2500 there. Opening amounts are written with
        // category 0 and have the account's line alone. The SQL sums join TBStdAcct, so lines on
        // -1 count only if such an account existed.
        if (category > 0)
            exec(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) "
                                "SELECT max(ID), -1, %1, %2, %3, 0, %4 FROM TBTransaction")
                     .arg(category)
                     .arg(currency)
                     .arg(-amount)
                     .arg(date, 0, 'f', 1));
    }
    // The balances in the base currency are 2980.50 for 101, 710 for 102 (100 dollars at 7.1),
    // -500 for 103, 300 for 104, 200 for 105 and -150 for 106. Kinds 3 and 6 thus appear on both
    // sides of zero, which the tests of the asset and debt views need.
    void fixtureAccounts()
    {
        account(101, QStringLiteral("钱包"), 1, 1);
        account(102, QStringLiteral("美元活期"), 2, 2);
        account(103, QStringLiteral("借入款"), 6, 1);
        account(104, QStringLiteral("借出款"), 6, 1);
        account(105, QStringLiteral("信用卡甲"), 3, 1);
        account(106, QStringLiteral("信用卡乙"), 3, 1);
        line(101, 1, 1000, 0, today, 0);
        line(101, 1, 2500, 3, today, 1);   // income
        line(101, 1, -420.5, 7, today, 2); // expense
        // This line lowers the balance of 101 but must stay out of this month's expense.
        line(101, 1, -99, 7, lastMonth, 2);
        line(102, 2, 100, 52, today, 1); // income in dollars
        line(103, 1, -500, 0, today, 0);
        line(104, 1, 300, 0, today, 0);
        line(105, 1, 200, 0, today, 0);
        line(106, 1, -150, 0, today, 0);
        // The rows were written by plain SQL, so the balances in memory are loaded again before a
        // page reads them.
        ReloadAcctObjBalance();
    }
    // The page printed into a PDF file, as pdftotext reads it back (empty when it could not be read).
    QString printedText(TFinanceCenterFm *Center)
    {
        // With a printer in the list Print() does not take the way for a machine without one,
        // which asks for a file name. The PDF settings below then send the job into the temporary
        // folder.
        SetPrinterListSource([] { return QStringList{QStringLiteral("Office")}; });
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("home.pdf"));
        Printer()->setOutputFormat(QPrinter::PdfFormat);
        Printer()->setOutputFileName(pdf);
        Center->Print();
        pump();
        QProcess run;
        run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // waitForFinished() is also false when the program could not be started, so a machine
        // without pdftotext gives an empty text after at most 20 seconds.
        const bool read = run.waitForFinished(20000);
        // A copy for a person to look at.
        if (const QString shots = qEnvironmentVariable("LARKSPEND_SHOT_DIR"); !shots.isEmpty())
            QFile::copy(pdf, shots + QStringLiteral("/home-print.pdf"));
        // The printer object and the source of the printer list outlive the test, so the file name
        // and the source are cleared before the text is returned.
        Printer()->setOutputFileName(QString());
        SetPrinterListSource({});
        return read ? QString::fromUtf8(run.readAllStandardOutput()) : QString();
    }
    TFinanceCenterFm *makeCenter()
    {
        // The new page is constructed before the assignment destroys the old one. A test that
        // depends on what the old page stores must therefore call center.reset() before it comes
        // here.
        center = std::make_unique<TFinanceCenterFm>();
        // A set size makes positions and heights comparable. Tests of narrow or low pages change
        // it afterwards and let pump() settle the layout.
        center->resize(900, 1200);
        center->EnsureSetUp();
        center->show();
        center->RefreshData();
        pump();
        return center.get();
    }
    // Sums this month's lines of one category type in the base currency, with the limits at the
    // first and the last day included. Expense lines are negative on the account, so the caller
    // turns the sign for type 2: -420.50 becomes 420.50.
    double monthSum(int CType)
    {
        const QDate d = QDate::currentDate();
        const double first = jetdate::fromDate(QDate(d.year(), d.month(), 1));
        const double last = jetdate::fromDate(QDate(d.year(), d.month(), d.daysInMonth()));
        return sqlNumber(QStringLiteral("select sum(s.Amount * %1) from TBStatement s join TBStdAcct a on a.ID=s.AcctID join TBCategory c "
                                        "on c.ID=s.CategoryID where c.CType=%2 and a.AcctType between 1 and 5 and s.TransDate>=%3 "
                                        "and s.TransDate<=%4")
                             .arg(Rate)
                             .arg(CType)
                             .arg(first)
                             .arg(last));
    }
    // The balances per account in the base currency, summed by the figure they count in.
    double figure(const QString &Condition)
    {
        // The inner query sums per account, so Condition sees a whole balance: 105 with 200 and
        // 106 with -150 land in different figures although both are kind 3. Both texts go into one
        // arg() call, so a place marker inside the first would not be filled by the second.
        return sqlNumber(QStringLiteral("select sum(v) from (select a.AcctType as kind, sum(s.Amount) * %1 as v from TBStdAcct a join "
                                        "TBStatement s on s.AcctID=a.ID where a.HideFlag=0 and a.WriteOff=0 group by a.ID) where %2")
                             .arg(Rate, Condition));
    }
    // Lists the rows under the top-level row named Root. Rows one level deeper get a leading
    // slash, so a test can tell an account directly under the category from one inside a group. A
    // root that is not there gives an empty list.
    static QStringList childNames(QTreeWidget *Tree, const QString &Root)
    {
        QStringList names;
        for (int i = 0; i < Tree->topLevelItemCount(); ++i)
            if (Tree->topLevelItem(i)->text(1).trimmed() == Root) {
                QTreeWidgetItem *r = Tree->topLevelItem(i);
                for (int c = 0; c < r->childCount(); ++c) {
                    names << r->child(c)->text(1).trimmed();
                    for (int g = 0; g < r->child(c)->childCount(); ++g)
                        names << QStringLiteral("/") + r->child(c)->child(g)->text(1).trimmed();
                }
            }
        return names;
    }
    TLsIniFile *ini() { return Settings->IniFile(); }
    // The installed list template, into the test's program folder (before the page is made).
    static void installListTemplate()
    {
        const QString folder = Settings->GetHtmlPath() + QStringLiteral("NavPanel/");
        QDir().mkpath(folder);
        // QFile::copy() does not replace an existing file, so its result is left aside and the
        // check below asks only whether the template is in place.
        QFile::copy(testenv::programDir() + QStringLiteral("/../Html/NavPanel/HomeList.dat"), folder + QStringLiteral("HomeList.dat"));
        ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("HomeList.dat")));
    }
    // Waits until the HTML list's view shows File (by default the generated list).
    static bool waitForList(TFinanceCenterFm *c, QString File = QString())
    {
        if (File.isEmpty())
            File = genpages::SubFolder(QStringLiteral("NavPanel")) + QStringLiteral("/HomeList.htm");
        // The wanted path is resolved once, before the wait, so the file has to exist already;
        // canonicalFilePath() gives an empty string for a missing one. Canonical paths make the
        // comparison independent of symbolic links on the way to the folder.
        const QString want = QFileInfo(File).canonicalFilePath();
        const bool ok = testwait::waitFor([&] {
            // Web is null as long as the page has made no list, so it is tested on every turn of
            // the wait.
            return c->Web && QFileInfo(c->Web->CurrentFile()).canonicalFilePath() == want;
        });
        if (!ok)
            qWarning() << "list not shown:" << File << QFileInfo::exists(File) << (c->Web ? c->Web->CurrentFile() : QString());
        return ok;
    }
    // The text of the shown list, laid out at the view's width; without the word joiners that keep
    // each link on one line.
    static QString listText(TFinanceCenterFm *c)
    {
        c->Web->DocumentHeight();
        return c->Web->toPlainText().remove(QChar(0x2060));
    }
    // A link of the shown list: its address, its text and where it lies in the document.
    struct ListLink
    {
        QString href, text;
        // Positions in the document, with to behind the last character, so to - from is the length
        // including the word joiners.
        int from = 0, to = 0;
    };
    static QList<ListLink> listLinks(TFinanceCenterFm *c)
    {
        QList<ListLink> links;
        QTextDocument *doc = c->Web->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                const QString href = f.charFormat().anchorHref();
                if (href.isEmpty())
                    continue;
                // The joiners are taken out of the text only. The positions still count them,
                // because linesOf() and clickLink() address the document itself.
                const QString text = f.text().remove(QChar(0x2060));
                // One link can be split into several fragments where its character format changes.
                // Pieces with the same address that touch are joined; two links to the same
                // address with something between them stay apart.
                if (!links.isEmpty() && links.last().href == href && links.last().to == f.position()) {
                    links.last().text += text;
                    links.last().to = f.position() + f.length();
                } else {
                    links << ListLink{href, text, f.position(), f.position() + f.length()};
                }
            }
        return links;
    }
    // The laid-out lines that the characters From to To of the list take.
    static int linesOf(TFinanceCenterFm *c, int From, int To)
    {
        // This brings the layout up to date at the view's width. Without it lineForTextPosition()
        // could answer from no layout or from one of an older width.
        c->Web->DocumentHeight();
        QTextDocument *doc = c->Web->document();
        // A line is known by its block and its number within that block, and the set keeps each
        // pair once. Ten characters spread over two lines give 2; an empty range gives 0.
        QSet<QPair<int, int>> lines;
        for (int p = From; p < To; ++p) {
            const QTextBlock b = doc->findBlock(p);
            lines.insert({b.blockNumber(), b.layout()->lineForTextPosition(p - b.position()).lineNumber()});
        }
        return int(lines.size());
    }
    // Clicks the middle of a link of the list as the user does.
    static void clickLink(TFinanceCenterFm *c, const ListLink &Link)
    {
        QTextCursor at(c->Web->document());
        // For a link from 10 to 14 this is position 12. cursorRect() answers in the coordinates of
        // the viewport, which is also where the click is sent.
        at.setPosition((Link.from + Link.to) / 2);
        const QPoint point = c->Web->cursorRect(at).center();
        QTest::mouseClick(c->Web->viewport(), Qt::LeftButton, {}, point);
    }

    // Day numbers as jetdate counts them, filled in by SetUp().
    double today = 0, lastMonth = 0;
    std::unique_ptr<TFinanceCenterFm> center;
};

} // namespace

TEST_F(FinanceCenterTest, WithoutAccountsOnlyTheAccountSectionShows)
{
    // 1023 sets the lowest ten bits. The sections are switched on by their flags, then, and can be
    // hidden only because the book has no account.
    ini()->WriteInteger(QStringLiteral("CenterSettings"), QStringLiteral("TFinanceCenterFm"), 1023);
    TFinanceCenterFm *c = makeCenter();
    // The account section is either the panel with the trees or the list, depending on the tab, so
    // it is enough that one of the two is not hidden. Web is tested first because it may be null.
    EXPECT_FALSE(c->mpAccounts->isHidden() && (!c->Web || c->Web->isHidden()));
    EXPECT_TRUE(c->mpRemind->isHidden());
    EXPECT_TRUE(c->mpProperty->isHidden());
    EXPECT_TRUE(c->PnlChart->isHidden());
    // The menu entries have to disappear together with their sections.
    EXPECT_FALSE(c->miRemind_->isVisible());
    EXPECT_FALSE(c->miProperty_->isVisible());
    EXPECT_FALSE(c->miIncExp_->isVisible());
    EXPECT_TRUE(c->mpDesc->isHidden());
}

TEST_F(FinanceCenterTest, TheFirstRefreshWithAnAccountShowsAllAndClearsFirstNewAcct)
{
    // 3 sets bits 0 and 1 alone. The reminders, the property section and the chart hang on bits 2
    // to 4, so they can show only if the first refresh with an account overrides the stored flags.
    ini()->WriteInteger(QStringLiteral("CenterSettings"), QStringLiteral("TFinanceCenterFm"), 3);
    fixtureAccounts();
    TFinanceCenterFm *c = makeCenter();
    EXPECT_FALSE(c->mpRemind->isHidden());
    EXPECT_FALSE(c->mpProperty->isHidden());
    EXPECT_FALSE(c->PnlChart->isHidden());
    // The default is 1, so a key that was never written fails here; the 0 has to come from the
    // page.
    EXPECT_EQ(ini()->ReadInteger(QStringLiteral("Larkspend"), QStringLiteral("FirstNewAcct"), 1), 0);
    // From then on the sections follow the flags.
    center.reset();
    // The old page is already gone, so nothing it stores at its end can replace this value. It is
    // 3 + 16 + 480 = 499: bits 2 and 3 are clear, which hides the reminders and the property
    // section, and bit 4 is set, which shows the chart.
    ini()->WriteInteger(QStringLiteral("CenterSettings"), QStringLiteral("TFinanceCenterFm"), 3 | (1 << 4) | (0xF << 5));
    c = makeCenter();
    EXPECT_TRUE(c->mpRemind->isHidden());
    EXPECT_TRUE(c->mpProperty->isHidden());
    EXPECT_FALSE(c->PnlChart->isHidden());
}

TEST_F(FinanceCenterTest, FiguresEqualTheSumsOfTheBook)
{
    fixtureAccounts();
    TFinanceCenterFm *c = makeCenter();
    // The three conditions split the accounts without overlap. Below zero is a debt whatever the
    // kind; from zero up, kind 6 is a credit and the other kinds are assets. Here that gives -650,
    // 300 and 3890.50.
    const double debts = figure(QStringLiteral("v < 0"));
    const double credits = figure(QStringLiteral("v >= 0 and kind = 6"));
    const double assets = figure(QStringLiteral("v >= 0 and kind <> 6"));
    EXPECT_DOUBLE_EQ(debts, -650);
    EXPECT_DOUBLE_EQ(credits, 300);
    // The page keeps money as whole ten-thousandths, so 300 is held as 3000000. llround() takes
    // the binary rest out of the SQL sum before the two are compared.
    EXPECT_EQ(c->Assets, std::llround(assets * 10000));
    EXPECT_EQ(c->Credits, std::llround(credits * 10000));
    EXPECT_EQ(c->Debts, std::llround(debts * 10000));
    ASSERT_EQ(c->dxTreeList->topLevelItemCount(), 4);
    // debts is negative already, so the net worth is a plain sum: 3890.50 + 300 - 650 = 3540.50.
    EXPECT_EQ(c->dxTreeList->topLevelItem(3)->text(0), moneytext::Grouped(assets + credits + debts));
    const double income = monthSum(1);
    const double expense = -monthSum(2);
    // The 710 are the 100 dollars of account 102 in the base currency, so this also proves the
    // rate that the SQL sum reads from TBStdPrice.
    EXPECT_DOUBLE_EQ(income, 2500 + 710);
    EXPECT_EQ(c->MonthIncome, std::llround(income * 10000));
    EXPECT_EQ(c->MonthExpense, std::llround(expense * 10000));
    ASSERT_EQ(c->dxTreeList2->topLevelItemCount(), 3);
    // The third row is the difference of the two above it: 3210 - 420.50 = 2789.50.
    EXPECT_EQ(c->dxTreeList2->topLevelItem(2)->text(0), moneytext::Grouped(income - expense));
    EXPECT_EQ(c->Chart1->SeriesNames(), (QStringList{QStringLiteral("收入"), QStringLiteral("支出")}));
    EXPECT_EQ(c->Chart1->Title(), QStringLiteral("本月收支对比图"));
    EXPECT_GT(c->ChartProperty->PointCount(), 0);
}

// A loan instalment paid from a money account (principal 8,106.65, interest 500.00, stored as the
// loan kinds store it) counts wholly as this month's spending on the home page: its lines on the
// money account carry categories, and instalment lines count as expense whatever their category.
TEST_F(FinanceCenterTest, ALoanInstalmentCountsWhollyAsThisMonthsSpending)
{
    account(101, QStringLiteral("钱包"), 1, 1);
    account(103, QStringLiteral("房贷"), 6, 1);
    // The money account gives 8606.65 and the loan gets 8106.65; the difference is the interest of
    // 500.00.
    exec(QStringLiteral("INSERT INTO TBTransaction (TransType, TDate, CategoryID, AcctNo1, AcctNo2, AssetID1, AssetID2, Sum1, Sum2, "
                        "PersonID, Description) VALUES (37, %1, 0, 103, 101, 1, 1, 8106.65, -8606.65, 0, '')")
             .arg(today, 0, 'f', 1));
    // The two lines on 101 make up the expected expense: 8106.65 + 500.00 = 8606.65, or 86066500
    // ten-thousandths. Counting the line on the loan or the one on account -1 as well would cancel
    // part of it.
    for (const auto &[acct, category, amount] :
         {std::tuple{103, 50, 8106.65}, {101, 50, -8106.65}, {101, 53, -500.0}, {-1, 53, 500.0}})
        exec(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) "
                            "SELECT max(ID), %1, %2, 1, %3, 0, %4 FROM TBTransaction")
                 .arg(acct)
                 .arg(category)
                 .arg(amount, 0, 'f', 2)
                 .arg(today, 0, 'f', 1));
    ReloadAcctObjBalance();
    TFinanceCenterFm *c = makeCenter();
    EXPECT_EQ(c->MonthExpense, 86066500);
    EXPECT_EQ(c->MonthIncome, 0);
    ASSERT_EQ(c->dxTreeList2->topLevelItemCount(), 3);
    EXPECT_EQ(c->dxTreeList2->topLevelItem(1)->text(0), QStringLiteral("8,606.65"));
}

TEST_F(FinanceCenterTest, NetWorthIsRedWhenNegative)
{
    account(103, QStringLiteral("借入款"), 6, 1);
    line(103, 1, -500, 0, today, 0);
    ReloadAcctObjBalance();
    TFinanceCenterFm *c = makeCenter();
    EXPECT_TRUE(c->dxTreeList->topLevelItem(3)->text(0).startsWith(QLatin1Char('-')));
    const QImage image = c->dxTreeList->grab().toImage();
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x) {
            const QColor px = image.pixelColor(x, y);
            // The limits leave room for the smoothed edges of the letters, whose pixels are mixed
            // with the background. One pixel that is clearly red ends both loops.
            red = px.red() > 180 && px.green() < 90 && px.blue() < 90;
        }
    EXPECT_TRUE(red);
}

// Sums are exact ten-thousandths: accounts that cancel out give a net worth of 0.00, never a red
// "-0.00"; figures show group separators.
TEST_F(FinanceCenterTest, NetWorthIsExactAndGrouped)
{
    struct Case
    {
        QList<std::pair<int, double>> balances; // account kind, balance
        QString assets;
        QString net;
        bool red;
    };
    // As doubles 100.10 + 200.20 - 300.30 leaves a tiny negative rest, which could show as
    // "-0.00". The second case adds up to seven digits, enough for two separators. In the third
    // 0.30 - 1234.30 is -1234.00, so that net worth has to be red.
    const Case cases[] = {
        {{{1, 100.10}, {2, 200.20}, {3, -300.30}}, QStringLiteral("300.30"), QStringLiteral("0.00"), false},
        {{{1, 1000000}, {1, 234000}, {1, 567.5}}, QStringLiteral("1,234,567.50"), QStringLiteral("1,234,567.50"), false},
        {{{1, 0.1}, {1, 0.2}, {3, -1234.3}}, QStringLiteral("0.30"), QStringLiteral("-1,234.00"), true},
    };
    for (const Case &k : cases) {
        // The account numbers start again at 201 in each case, so the accounts and transactions of
        // the case before have to go first.
        exec(QStringLiteral("DELETE FROM TBTransaction"));
        exec(QStringLiteral("DELETE FROM TBStdAcct"));
        int id = 201;
        for (const auto &[kind, balance] : k.balances) {
            account(id, QStringLiteral("账户%1").arg(id), kind, 1);
            line(id, 1, balance, 0, today, 0);
            ++id;
        }
        ReloadAcctObjBalance();
        center.reset();
        TFinanceCenterFm *c = makeCenter();
        ASSERT_EQ(c->dxTreeList->topLevelItemCount(), 4);
        EXPECT_EQ(c->dxTreeList->topLevelItem(0)->text(0), k.assets) << k.net.toStdString();
        EXPECT_EQ(c->dxTreeList->topLevelItem(3)->text(0), k.net);
        // Both sides are conditions: the three whole numbers add up to exactly 0 in the case that
        // shows 0.00, and in no other.
        EXPECT_EQ(c->Assets + c->Credits + c->Debts == 0, k.net == QStringLiteral("0.00"));
        shot(c, QStringLiteral("FinanceCenterNetWorth%1").arg(id));
        // Only the net-worth row: a debt above it is red anyway.
        const QRect net = c->dxTreeList->visualItemRect(c->dxTreeList->topLevelItem(3));
        // visualItemRect() is in viewport coordinates, so the picture has to be taken from the
        // viewport and not from the tree, whose header would shift the row.
        const QImage image = c->dxTreeList->viewport()->grab(net).toImage();
        bool red = false;
        for (int y = 0; y < image.height() && !red; ++y)
            for (int x = 0; x < image.width() && !red; ++x) {
                const QColor px = image.pixelColor(x, y);
                red = px.red() > 180 && px.green() < 90 && px.blue() < 90;
            }
        EXPECT_EQ(red, k.red) << k.net.toStdString();
    }
}

TEST_F(FinanceCenterTest, IniKeysOfThePage)
{
    // The page turns a stored 1 into view 2, and the last check of this test finds that 2 written
    // back to the ini file.
    ini()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctGroupWay"), 1);
    ini()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 0);
    fixtureAccounts();
    TFinanceCenterFm *c = makeCenter();
    EXPECT_EQ(c->AcctView, 2);
    EXPECT_EQ(c->TabAcct->currentIndex(), 0);
    c->HomeExpandAll();
    // Filling the trees again makes new rows, so their open state has to come from the page's
    // remembered choice.
    c->RefreshData();
    EXPECT_TRUE(c->AssetTree->topLevelItem(0)->isExpanded()) << "the expand choice survives a refill";
    // The keys are read after the page is gone, so values that it stores no sooner than at its end
    // are covered too.
    center.reset();
    EXPECT_TRUE(ini()->ReadBool(QStringLiteral("TFinanceCenterFm"), QStringLiteral("DefalutIsExpand"), false));
    EXPECT_EQ(ini()->ReadInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctGroupWay"), 0), 2);
}

TEST_F(FinanceCenterTest, HidingBothPartsClosesTheSectionAndShowingBringsBoth)
{
    fixtureAccounts();
    // Hiding the second part closes the whole section. With the notice switched off no modal
    // dialog can stop the test at that point.
    ini()->WriteBool(QStringLiteral("Larkspend"), QStringLiteral("PnlCloseQuery"), false);
    TFinanceCenterFm *c = makeCenter();
    c->ShowSectionPart(0, 0, false);
    EXPECT_FALSE(c->mpProperty->isHidden());
    c->ShowSectionPart(0, 1, false);
    EXPECT_TRUE(c->mpProperty->isHidden());
    EXPECT_TRUE(c->TabProperty->isHidden());
    // Index 3 is the property section, the same number that ToggleSection() takes below.
    EXPECT_FALSE(c->PanelFlags[3]);
    c->ToggleSection(3);
    EXPECT_FALSE(c->mpProperty->isHidden());
    // Both parts were hidden one by one. If they kept that state, the section would come back
    // empty.
    EXPECT_FALSE(c->RzPanelTreeList->isHidden());
    EXPECT_FALSE(c->ChartProperty->isHidden());
}

TEST_F(FinanceCenterTest, AssetViewPlacesCardsByTheirBalance)
{
    fixtureAccounts();
    // With 105 and 106 from the fixture, the accounts cover a card above and below zero without a
    // group, an account above zero in group 1 and a card below zero in group 2.
    account(107, QStringLiteral("组内活期"), 2, 1);
    line(107, 1, 80, 0, today, 0);
    account(108, QStringLiteral("负卡"), 3, 1);
    line(108, 1, -10, 0, today, 0);
    exec(QStringLiteral("INSERT INTO TBAcctGroup (ID, Name) VALUES (1, '一卡通'), (2, '负卡组')"));
    exec(QStringLiteral("INSERT INTO TBAcctRelation (AcctID, GroupID) VALUES (107, 1), (108, 2)"));
    ReloadAcctObjBalance();
    ini()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 0);
    TFinanceCenterFm *c = makeCenter();
    // The balance decides the place of a card: 105 with 200 stands among the bank deposits, 106
    // with -150 among the other debts.
    const QStringList bank = childNames(c->AssetTree, QStringLiteral("银行存款"));

    EXPECT_TRUE(bank.contains(QStringLiteral("信用卡甲")));
    EXPECT_FALSE(bank.contains(QStringLiteral("信用卡乙")));
    EXPECT_TRUE(bank.contains(QStringLiteral("一卡通")));
    EXPECT_TRUE(bank.contains(QStringLiteral("/组内活期")));
    EXPECT_FALSE(bank.contains(QStringLiteral("组内活期"))) << "a grouped account only under its group";
    EXPECT_FALSE(bank.contains(QStringLiteral("负卡组"))) << "a group of cards below zero has no row";
    const QStringList other = childNames(c->DebtTree, QStringLiteral("其它欠款"));
    EXPECT_TRUE(other.contains(QStringLiteral("信用卡乙")));
    // 负卡 belongs to a group, yet it is expected here without a slash, which means directly under
    // the category of the debt tree.
    EXPECT_TRUE(other.contains(QStringLiteral("负卡")));
    // The whole list is compared: 104 is of the same kind but above zero, so it must not appear
    // among the personal debts.
    EXPECT_EQ(childNames(c->DebtTree, QStringLiteral("个人债务")), QStringList{QStringLiteral("借入款")});
    EXPECT_TRUE(c->LblDebtTotal->styleSheet().contains(QStringLiteral("red")));
    // The view switched twice comes back.
    c->SwitchViewMode();
    // View 3 shows TreeAcct, the tree by groups; view 2 hides it and uses the asset and debt
    // trees.
    EXPECT_EQ(c->AcctView, 3);
    EXPECT_FALSE(c->TreeAcct->isHidden());
    c->SwitchViewMode();
    EXPECT_EQ(c->AcctView, 2);
    EXPECT_TRUE(c->TreeAcct->isHidden());
}

TEST_F(FinanceCenterTest, OtherDebtsShowWithoutTheCardKind)
{
    // The mask switches on kinds 1 to 15 without kind 3. The category for other debts starts the
    // wizard for kind 3 when it is empty, and still its row has to stay.
    Settings->SetUseAcctTypes(0xFFFE & ~(1u << 3));
    TFinanceCenterFm *c = makeCenter();
    c->TabAcct->setCurrentIndex(0);
    c->RefreshAccounts();
    QStringList roots;
    for (int i = 0; i < c->DebtTree->topLevelItemCount(); ++i)
        roots << c->DebtTree->topLevelItem(i)->text(1).trimmed();
    EXPECT_TRUE(roots.contains(QStringLiteral("其它欠款")));
}

TEST_F(FinanceCenterTest, PrintsTheAssetAndDebtTreesAsOnePrintout)
{
    fixtureAccounts();
    TFinanceCenterFm *c = makeCenter();
    // Tab 0 shows the trees and tab 1 the HTML list; Print() prints what belongs to the chosen
    // tab.
    c->TabAcct->setCurrentIndex(0);
    const QString text = printedText(c);
    EXPECT_TRUE(text.contains(QStringLiteral("资产统计"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("银行存款")));
    EXPECT_TRUE(text.contains(QStringLiteral("其它欠款")));
    // The assets have to come before the debts in the one printout. indexOf() gives -1 for a
    // missing word, which the two checks above would report.
    EXPECT_LT(text.indexOf(QStringLiteral("银行存款")), text.indexOf(QStringLiteral("其它欠款")));
}

// The printout holds what the page shows above and below its accounts: the day, the total assets,
// the debts and the net worth, and every account and category line, an empty one's 0.00 included;
// the list ("时尚") prints its own categories, 家居物品 apart from 重大资产. The book is written
// through the account classes and the income and expense transaction.
TEST_F(FinanceCenterTest, ThePrintoutHoldsThePagesTotalsAndDay)
{
    const auto newAccount = [](int Kind, const QString &Name) {
        std::unique_ptr<TStdAcct> acct = NewAcctOfType(Kind);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // lambda that returns the ID.
        EXPECT_TRUE(acct);
        acct->Name = Name;
        acct->CurrType = 1;
        EXPECT_TRUE(acct->Save()) << Name.toStdString();
        return acct->ID;
    };
    const auto incExp = [this](int Acct, int Category, double Amount) {
        TIncExp t;
        t.SetAcctID(Acct);
        t.SetCategory(Category);
        t.SetSum(Currency::fromDouble(Amount));
        t.SetTransDate(today);
        EXPECT_TRUE(t.Save());
    };
    const int wallet = newAccount(1, QStringLiteral("零用钱"));
    const int card = newAccount(3, QStringLiteral("购物卡"));
    // Nothing is posted on this account. Its balance stays 0.00, and the printout has to hold its
    // line all the same.
    newAccount(11, QStringLiteral("家里的物品"));
    // The amounts are given as positive numbers and the category decides the direction: 101 adds
    // 2,345.67 to the wallet, 111 takes 321.09 from the card, which therefore stands at -321.09
    // among the debts.
    incExp(wallet, 101, 2345.67);
    incExp(card, 111, 321.09);
    installListTemplate();
    TFinanceCenterFm *c = makeCenter();
    c->TabAcct->setCurrentIndex(0);
    c->RefreshAccounts();
    pump();
    EXPECT_TRUE(c->LblAssetTotal->text().contains(QStringLiteral("2,345.67"))) << c->LblAssetTotal->text().toStdString();
    EXPECT_TRUE(c->LblDebtTotal->text().contains(QStringLiteral("321.09"))) << c->LblDebtTotal->text().toStdString();
    // Compared without blanks: the layout spaces the words as it measures them.
    const auto squeeze = [](QString Text) { return Text.remove(QRegularExpression(QStringLiteral("\\s"))); };
    // The day is worked out here and the three totals are read from the page's labels, so paper
    // and screen are compared with each other. The three account lines carry the amounts posted
    // above.
    const QStringList shown{FormatChineseDate(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))),
                            QStringLiteral("总资产") + c->LblAsset->text() + c->LblAssetTotal->text(),
                            QStringLiteral("负债") + c->LblDebt->text() + c->LblDebtTotal->text(),
                            QStringLiteral("净资产=总资产-负债") + c->RzLabelAll->text() + c->RzLabelAllSum->text(),
                            QStringLiteral("零用钱人民币2,345.67"),
                            QStringLiteral("家里的物品人民币0.00"),
                            QStringLiteral("购物卡人民币-321.09")};
    const QString classic = printedText(c);
    for (const QString &line : shown + QStringList{QStringLiteral("实物资产0.00")})
        EXPECT_TRUE(squeeze(classic).contains(squeeze(line))) << line.toStdString() << "\n" << classic.toStdString();

    // From here on the list is printed. Its view loads the file after the tab has changed, so the
    // test waits until the file is shown.
    c->TabAcct->setCurrentIndex(1);
    ASSERT_TRUE(waitForList(c));
    const QString list = printedText(c);
    for (const QString &line : shown + QStringList{QStringLiteral("重大资产0.00"), QStringLiteral("家居物品0.00家里的物品")})
        EXPECT_TRUE(squeeze(list).contains(squeeze(line))) << line.toStdString() << "\n" << list.toStdString();
    EXPECT_FALSE(list.contains(QStringLiteral("实物资产"))) << list.toStdString();
}

TEST_F(FinanceCenterTest, TheGroupViewPrintsItsOwnTree)
{
    fixtureAccounts();
    exec(QStringLiteral("INSERT INTO TBAcctGroup (ID, Name) VALUES (1, '一卡通')"));
    exec(QStringLiteral("INSERT INTO TBAcctRelation (AcctID, GroupID) VALUES (101, 1)"));
    ini()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 0);
    TFinanceCenterFm *c = makeCenter();
    c->TabAcct->setCurrentIndex(0);
    // AcctGroupWay is not set here, so the test takes the view it finds and switches only if it is
    // not the group view.
    if (c->AcctView != 3)
        c->SwitchViewMode();
    ASSERT_EQ(c->AcctView, 3);
    ASSERT_GT(c->TreeAcct->topLevelItemCount(), 0);
    const QString text = printedText(c);
    EXPECT_TRUE(text.contains(QStringLiteral("资产统计"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("一卡通"))) << "the rows shown are printed: " << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("钱包"))) << text.toStdString();
}

TEST_F(FinanceCenterTest, ExpandingACategoryMovesTheSectionsBelow)
{
    fixtureAccounts();
    ini()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 0);
    // The rows start closed, so there is something to open and a height that can grow.
    ini()->WriteBool(QStringLiteral("TFinanceCenterFm"), QStringLiteral("DefalutIsExpand"), false);
    TFinanceCenterFm *c = makeCenter();
    c->TabAcct->setCurrentIndex(0);
    ASSERT_EQ(c->AcctView, 2);
    QTreeWidgetItem *bank = nullptr;
    // Any closed row with accounts below it will do; the loop keeps the last one it finds.
    for (int i = 0; i < c->AssetTree->topLevelItemCount(); ++i)
        if (c->AssetTree->topLevelItem(i)->childCount() > 0 && !c->AssetTree->topLevelItem(i)->isExpanded())
            bank = c->AssetTree->topLevelItem(i);
    ASSERT_NE(bank, nullptr);
    const int remindBefore = c->mpRemind->y();
    const int heightBefore = c->mpAccounts->height();
    bank->setExpanded(true);
    pump();
    EXPECT_GT(c->mpAccounts->height(), heightBefore);
    EXPECT_GE(c->mpRemind->y(), c->mpAccounts->y() + c->mpAccounts->height()) << "the reminders are not covered";
    // The section below has to move by exactly what the account panel grew: 60 pixels more height
    // mean 60 pixels further down.
    EXPECT_EQ(c->mpRemind->y() - remindBefore, c->mpAccounts->height() - heightBefore);
    EXPECT_GE(c->TabProperty->y(), c->mpRemind->y() + c->mpRemind->height());
}

// The classic trees mark the rows that hold accounts, and a double-click (a click, then the second
// press and release) leaves such a row open.
TEST_F(FinanceCenterTest, TheClassicTreesMarkAndOpenRowsWithAccounts)
{
    fixtureAccounts();
    ini()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 0);
    ini()->WriteBool(QStringLiteral("TFinanceCenterFm"), QStringLiteral("DefalutIsExpand"), false);
    TFinanceCenterFm *c = makeCenter();
    QTreeWidget *tree = c->AssetTree;
    QTreeWidgetItem *full = nullptr, *empty = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = tree->topLevelItem(i);
        if (row->childCount() > 0 && !full)
            full = row;
        if (row->childCount() == 0 && !empty)
            empty = row;
    }
    ASSERT_NE(full, nullptr);
    ASSERT_NE(empty, nullptr);
    ASSERT_FALSE(full->isExpanded());
    pump();
    // The strip before the name: a mark for the row with accounts, nothing for the empty one.
    const auto strip = [tree](QTreeWidgetItem *Row) {
        // The strip runs from the left edge of column 1 to the start of the row's cell.
        // visualRect() leaves the indentation out, and the indentation is where a tree draws its
        // expand mark.
        const int left = tree->header()->sectionViewportPosition(1);
        const QRect text = tree->visualRect(tree->indexFromItem(Row, 1));
        return QRect(left, text.top(), text.left() - left, text.height());
    };
    // Both strips are cut from one picture, so they show the tree in the same state.
    QImage picture(tree->viewport()->size(), QImage::Format_RGB32);
    tree->viewport()->render(&picture);
    const QRect mark = strip(full);
    ASSERT_GT(mark.width(), 4) << "no room for an expand mark";
    const QImage markArea = picture.copy(mark), emptyArea = picture.copy(strip(empty));
    bool drawn = false;
    // The strip of the empty row is the background to compare with, and a single different pixel
    // counts as a mark. qMin() keeps the coordinates inside that strip if it is the smaller one.
    for (int y = 0; y < markArea.height() && !drawn; ++y)
        for (int x = 0; x < markArea.width() && !drawn; ++x)
            drawn = markArea.pixel(x, y) != emptyArea.pixel(qMin(x, emptyArea.width() - 1), qMin(y, emptyArea.height() - 1));
    EXPECT_TRUE(drawn) << "the row with accounts has no expand mark";
    shot(c, QStringLiteral("HomeTrees"));

    const QPoint at = tree->visualItemRect(full).center();
    // The first click alone opens the row. If the double-click toggled it again, the row would end
    // up closed.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
    pump();
    EXPECT_TRUE(full->isExpanded()) << "a double-click opens the row";
    // A single click still toggles it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(full).center());
    pump();
    EXPECT_FALSE(full->isExpanded());
}

// The keys scroll the page as soon as it shows, and the wheel scrolls it over the list too.
TEST_F(FinanceCenterTest, KeysAndTheWheelOverTheListScrollThePage)
{
    installListTemplate();
    fixtureAccounts();
    TFinanceCenterFm *c = makeCenter();
    // A height of 400 makes the page longer than its view; the check of the maximum below makes
    // sure there is room to scroll.
    c->resize(900, 400);
    c->activateWindow();
    // activateWindow() is no more than a request to the window system. setActiveWindow() makes Qt
    // itself treat the page as active, and without an active window focusWidget() is null.
    QApplication::setActiveWindow(c);
    c->RefreshData();
    pump();
    QScrollBar *bar = c->ScrollBox->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(0);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "nothing takes the keys";
    // The key goes to whichever widget has the focus and not to the scroll box, so the test also
    // proves that the page gets keys pressed there.
    QTest::keyClick(focus, Qt::Key_PageDown);
    EXPECT_GT(bar->value(), 100) << "PageDown";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0) << "Home";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_GT(bar->value(), 0) << "Down";

    ASSERT_TRUE(waitForList(c));
    bar->setValue(0);
    QWidget *list = c->Web->viewport();
    const QPoint inside = list->rect().center();
    // -120 is one notch of the wheel towards the user. The event carries the same point twice, in
    // the coordinates of the list's viewport and in those of the screen.
    QWheelEvent wheel(QPointF(inside), QPointF(list->mapToGlobal(inside)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &wheel);
    EXPECT_TRUE(testwait::waitFor([&] { return bar->value() > 0; })) << "the wheel over the list";

    // And over every section: the deepest control under the middle of each.
    for (QWidget *section : {static_cast<QWidget *>(c->mpRemind), static_cast<QWidget *>(c->mpProperty),
                             static_cast<QWidget *>(c->PnlChart)}) {
        if (!section->isVisible())
            continue;
        c->ScrollBox->ensureWidgetVisible(section, 0, 0);
        pump();
        const int before = bar->value() > 50 ? bar->value() : 50;
        bar->setValue(before);
        const QPoint mid = section->mapTo(c->ScrollContent, section->rect().center());
        // childAt() gives the innermost visible child at the point, which is where a real wheel
        // event would arrive first. A chart or tree that kept the wheel for itself would leave the
        // bar where it is.
        QWidget *under = c->ScrollContent->childAt(mid);
        ASSERT_NE(under, nullptr) << section->objectName().toStdString();
        const QPoint local = under->mapFrom(c->ScrollContent, mid);
        QWheelEvent down(QPointF(local), QPointF(under->mapToGlobal(local)), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(under, &down);
        pump();
        EXPECT_NE(bar->value(), before) << "the wheel over " << section->objectName().toStdString() << " ("
                                        << under->metaObject()->className() << ")";
    }
}

TEST_F(FinanceCenterTest, TheWheelMovesThePageByEightPixels)
{
    fixtureAccounts();
    TFinanceCenterFm *c = makeCenter();
    c->resize(900, 300);
    pump();
    QScrollBar *bar = c->ScrollBox->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 40);
    bar->setValue(20);
    QWidget *inside = c->ScrollBox->viewport();
    // Only the direction of the wheel counts, not the size of the step. From 20 the first event
    // leads to 28, the doubled -240 adds the same 8 and gives 36, and +120 takes 8 back to 28. The
    // steps build on each other, so their order matters.
    for (const auto &[delta, expected] : {std::pair{-120, 28}, std::pair{-240, 36}, std::pair{120, 28}}) {
        QWheelEvent wheel(QPointF(10, 10), inside->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(inside, &wheel);
        EXPECT_EQ(bar->value(), expected) << delta;
    }
}

TEST_F(FinanceCenterTest, WithoutAnyPrinterTheTreesGoIntoAPdfFile)
{
    fixtureAccounts();
    SetPrinterListSource([] { return QStringList(); });
    TFinanceCenterFm *c = makeCenter();
    c->TabAcct->setCurrentIndex(0);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("资产.pdf"));
    // The chooser answers with the target at once, so no file dialog opens.
    SetFileChooser([&](const TFileChoice &) { return target; });
    c->Print();
    pump();
    // Both replacements hold for the whole program, and the chooser refers to a local variable, so
    // they are taken back before a check can end the test.
    SetFileChooser({});
    SetPrinterListSource({});
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), target, QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(20000));
    const QString text = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("资产统计"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("银行存款")));
    EXPECT_TRUE(text.contains(QStringLiteral("其它欠款")));
    // back() on an empty container is undefined, so this check has to stop the test.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("没有安装打印机，已打印到PDF文件：") + target);
}

// ------------------------------------------------------------------------------------------------
// The quick functions and the section close notice

struct QuickFuncCase
{
    // The name becomes part of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    const char *name;
    QString stored; // "" the key is missing
    // Object names of the expected buttons, in the order in which sort() leaves them.
    QStringList buttons;
};

class QuickFuncIni : public FinanceCenterTest, public ::testing::WithParamInterface<QuickFuncCase>
{
};

TEST_P(QuickFuncIni, TheStoredBitsGiveTheButtons)
{
    const QuickFuncCase &c = GetParam();
    if (!c.stored.isEmpty())
        ini()->WriteString(QStringLiteral("CenterFuncCustom"), QStringLiteral("TFinanceCenterFm"), c.stored);
    TFinanceCenterFm *page = makeCenter();
    QStringList names;
    // Direct children only: a button that lies deeper inside the panel does not count as a quick
    // function here.
    for (TLsBmpButton *b : page->PnlDesc->findChildren<TLsBmpButton *>(Qt::FindDirectChildrenOnly))
        names << b->objectName();
    // The order is that of text, so QuickFunc10 comes before QuickFunc2, and the table is written
    // accordingly.
    names.sort();
    EXPECT_EQ(names, c.buttons);
}

// 1029 is 1024 + 4 + 1, which is bits 10, 2 and 0. A negative number gives no buttons at all,
// although its binary form has many bits set.
INSTANTIATE_TEST_SUITE_P(
    Table, QuickFuncIni,
    ::testing::Values(QuickFuncCase{"zero", "0", {}}, QuickFuncCase{"negative", "-3", {}},
                      // The home page's own choice when the key is missing.
                      QuickFuncCase{"missing", "", {}},
                      QuickFuncCase{"bits", "1029", {"QuickFunc0", "QuickFunc10", "QuickFunc2"}}),
    [](const auto &Info) { return std::string(Info.param.name); });

TEST_F(FinanceCenterTest, AFunctionWithoutPicturesStillGetsAButton)
{
    // With the shared picture table empty, function 9 has no picture to take its size from, and
    // still its button must be visible and have a width and a height.
    TCenterFm::ImgButtons().clear();
    ini()->WriteInteger(QStringLiteral("CenterFuncCustom"), QStringLiteral("TFinanceCenterFm"), 1 << 9);
    TFinanceCenterFm *page = makeCenter();
    auto *button = page->PnlDesc->findChild<TLsBmpButton *>(QStringLiteral("QuickFunc9"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isHidden());
    EXPECT_GT(button->width(), 0);
    EXPECT_GT(button->height(), 0);
}

TEST_F(FinanceCenterTest, FeeSettingsAndSettingsFunctionsRunTheirLinkCommands)
{
    QStringList ran;
    // name is copied into the command because the loop variable is gone by the time of the click,
    // while ran is held by reference and collects the calls in order.
    for (const char *name : {"_FeeSet", "_SysSetting"})
        THTMLNavigate::RegisterCommand(QString::fromLatin1(name), [&ran, name] { ran << QString::fromLatin1(name); });
    // Bits 8 and 10 stand for the functions of the fee settings and of the settings, so the
    // buttons QuickFunc8 and QuickFunc10 appear.
    ini()->WriteInteger(QStringLiteral("CenterFuncCustom"), QStringLiteral("TFinanceCenterFm"), (1 << 8) | (1 << 10));
    TFinanceCenterFm *page = makeCenter();
    for (const char *name : {"QuickFunc8", "QuickFunc10"}) {
        auto *button = page->PnlDesc->findChild<TLsBmpButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
    }
    // The commands hold a reference to the local list, so empty functions replace them once the
    // clicks are done.
    for (const char *name : {"_FeeSet", "_SysSetting"})
        THTMLNavigate::RegisterCommand(QString::fromLatin1(name), {});
    EXPECT_EQ(ran, (QStringList{QStringLiteral("_FeeSet"), QStringLiteral("_SysSetting")}));
}

TEST_F(FinanceCenterTest, CancellingTheQuickFunctionChoiceKeepsTheButtons)
{
    ini()->WriteInteger(QStringLiteral("CenterFuncCustom"), QStringLiteral("TFinanceCenterFm"), 0b101);
    TFinanceCenterFm *page = makeCenter();
    bool seen = false;
    // The handler has to be in place before CustomizeQuickFuncs() is called, because that call
    // waits in the modal dialog until the handler closes it.
    whenModal<TCustomFuncDlg>([&](TCustomFuncDlg *Dialog) {
        ASSERT_NE(Dialog, nullptr);
        seen = true;
        // All choices are taken away before Cancel, so a dialog that applied them at once would
        // lose both buttons.
        for (int i = 0; i < Dialog->ChkList->count(); ++i)
            Dialog->ChkList->item(i)->setCheckState(Qt::Unchecked);
        Dialog->btnCancel->click();
    });
    page->CustomizeQuickFuncs();
    // Without this check the test would also pass if no dialog had opened at all.
    EXPECT_TRUE(seen);
    EXPECT_NE(page->PnlDesc->findChild<TLsBmpButton *>(QStringLiteral("QuickFunc0")), nullptr);
    EXPECT_NE(page->PnlDesc->findChild<TLsBmpButton *>(QStringLiteral("QuickFunc2")), nullptr);
    EXPECT_TRUE(page->QuickFuncs[0] && page->QuickFuncs[2]);
}

TEST_F(FinanceCenterTest, DoNotAskAgainIsWrittenAtTheClick)
{
    fixtureAccounts();
    TFinanceCenterFm *page = makeCenter();
    QString atClick;
    whenModal<TPnlCloseQueryDlgFm>([&](TPnlCloseQueryDlgFm *Dialog) {
        ASSERT_NE(Dialog, nullptr);
        Dialog->RzCheckBox1->click();
        // The key is read between the click on the check box and the one on the button. A value
        // other than "missing" therefore proves that the check box writes it, and not the closing
        // of the notice.
        atClick = ini()->ReadString(QStringLiteral("Larkspend"), QStringLiteral("PnlCloseQuery"), QStringLiteral("missing"));
        Dialog->RzBitBtn1->click();
    });
    bool closed = false;
    // PanelBeforeClose() reports through its second parameter whether the panel may close; false
    // goes in, so the true has to come from the call.
    page->PanelBeforeClose(page->mpProperty, closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(atClick, QStringLiteral("0"));
    // Asked no more: the next close shows no notice (a notice would be left open and fail the wait).
    closed = false;
    page->PanelBeforeClose(page->mpProperty, closed);
    EXPECT_TRUE(closed);
}

// ------------------------------------------------------------------------------------------------
// The account trees

TEST_F(FinanceCenterTest, AnEmptyTreeGivesOneRowPlusTheFooter)
{
    ini()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctGroupWay"), 3);
    ini()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 0);
    TFinanceCenterFm *page = makeCenter();
    ASSERT_EQ(page->AcctView, 3);
    EXPECT_EQ(page->TreeAcct->topLevelItemCount(), 0);
    const int row = TCenterFm::TreeHeight(page->TreeAcct);
    EXPECT_GT(row, 0);
    // An empty tree still takes the height of one row, and the footer adds 25 pixels: a row of 20
    // would give 45.
    EXPECT_EQ(page->mpAccounts->ClientHeight(), row + 25);
}

TEST_F(FinanceCenterTest, TheExpandChoiceSurvivesANewPage)
{
    fixtureAccounts();
    ini()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 0);
    ini()->WriteBool(QStringLiteral("TFinanceCenterFm"), QStringLiteral("DefalutIsExpand"), true);
    TFinanceCenterFm *page = makeCenter();
    ASSERT_GT(page->AssetTree->topLevelItemCount(), 0);
    EXPECT_TRUE(page->AssetTree->topLevelItem(0)->isExpanded());
    // Each new page starts from the ini file, so a choice has to get there with the page on which
    // it was made. The test goes through open, closed and open again, because a single change
    // could agree with a default.
    page->HomeCollapseAll();
    center.reset();
    page = makeCenter();
    EXPECT_FALSE(page->ExpandOnRefresh);
    EXPECT_FALSE(page->AssetTree->topLevelItem(0)->isExpanded());
    page->HomeExpandAll();
    center.reset();
    page = makeCenter();
    EXPECT_TRUE(page->AssetTree->topLevelItem(0)->isExpanded());
}

struct EmptyRowCase
{
    const char *name;
    bool debt;
    // Compared with column 4 of the row. The numbers start from 0 in each of the two trees, so 0
    // is the cash row among the assets and the personal debts in the debt tree.
    int category;
    QString started; // "wizard K/P" or "choose <kinds>"
};

class EmptyCategoryRow : public FinanceCenterTest, public ::testing::WithParamInterface<EmptyRowCase>
{
};

// Writes the numbers of the set bits in rising order: 4 + 8 + 32 = 44 gives "2,3,5", and 0 gives
// an empty text.
QString kindsText(quint16 Kinds)
{
    QStringList kinds;
    for (int k = 0; k < 16; ++k)
        if (Kinds & (1u << k))
            kinds << QString::number(k);
    return kinds.join(QLatin1Char(','));
}

TEST_P(EmptyCategoryRow, ClickStartsTheWizardOfItsKinds)
{
    const EmptyRowCase &c = GetParam();
    // Bits 1 to 15 are set, so all of these kinds are in use and a category offers its full
    // choice.
    Settings->SetUseAcctTypes(0xFFFE);
    QStringList started;
    // The two hooks take the place of the dialogs and write down what would have been started.
    // Exactly one entry is expected, so a click that called both, or one of them twice, fails as
    // well.
    TMainCtrl::Hooks().RunAccountWizard = [&](int Kind, int Param) {
        started << QStringLiteral("wizard %1/%2").arg(Kind).arg(Param);
        return 0;
    };
    TMainCtrl::Hooks().ChooseAccountKind = [&](quint16 Kinds) {
        started << QStringLiteral("choose ") + kindsText(Kinds);
        return 0;
    };
    ini()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 0);
    TFinanceCenterFm *page = makeCenter();
    QTreeWidget *tree = c.debt ? page->DebtTree : page->AssetTree;
    QTreeWidgetItem *row = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(4).toInt() == c.category)
            row = tree->topLevelItem(i);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->childCount(), 0);
    // The rectangle of a row outside the visible part lies outside the viewport, and the click
    // would miss it.
    tree->scrollToItem(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
    EXPECT_EQ(started, QStringList{c.started});
}

// A category with one kind goes straight to the wizard, one with several asks for the kind first.
// Receivables and personal debts both lead to kind 6, since the sign of the balance is what parts
// them.
INSTANTIATE_TEST_SUITE_P(
    Table, EmptyCategoryRow,
    ::testing::Values(EmptyRowCase{"cash", false, 0, "wizard 1/1"}, EmptyRowCase{"bank", false, 1, "choose 2,3,5"},
                      EmptyRowCase{"invest", false, 2, "choose 8,9,10,12,14,15"},
                      EmptyRowCase{"physical", false, 3, "choose 7,11"},
                      EmptyRowCase{"receivable", false, 4, "wizard 6/1"},
                      EmptyRowCase{"insurance", false, 5, "wizard 13/1"},
                      EmptyRowCase{"personalDebt", true, 0, "wizard 6/1"},
                      EmptyRowCase{"otherDebt", true, 1, "wizard 3/1"}),
    [](const auto &Info) { return std::string(Info.param.name); });

TEST_F(FinanceCenterTest, AccountRowsOpenTheRegisterOfTheirKind)
{
    fixtureAccounts();
    // A simple test page is registered for the register of each kind in the fixture, so that a
    // click can open it by its form name.
    for (int kind : {1, 2, 3, 6})
        pages.add(pagetable::GetRegisterFormName(kind), [](TestPage &) {});
    ini()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 0);
    ini()->WriteBool(QStringLiteral("TFinanceCenterFm"), QStringLiteral("DefalutIsExpand"), true);
    TFinanceCenterFm *page = makeCenter();
    const struct
    {
        QTreeWidget *tree;
        QString name;
        int id;
        int kind;
    } rows[] = {{page->AssetTree, QStringLiteral("钱包"), 101, 1},
                {page->AssetTree, QStringLiteral("美元活期"), 102, 2},
                {page->AssetTree, QStringLiteral("信用卡甲"), 105, 3},
                {page->DebtTree, QStringLiteral("借入款"), 103, 6}};
    for (const auto &r : rows) {
        // The name is searched in column 1 on all levels. MatchContains allows for blanks around
        // it in the cell.
        const QList<QTreeWidgetItem *> found = r.tree->findItems(r.name, Qt::MatchContains | Qt::MatchRecursive, 1);
        ASSERT_EQ(found.size(), 1) << r.name.toStdString();
        r.tree->scrollToItem(found.first());
        // The signal is sent directly, so neither the layout nor the scroll position plays a part;
        // how a real click arrives is tested elsewhere.
        emit r.tree->itemClicked(found.first(), 1);
        ASSERT_NE(ctrl->CurrentPage, nullptr);
        // The history names the form and the account, as in "[form/101]" for 钱包, so the right form
        // opened with the wrong account fails too.
        EXPECT_TRUE(history().contains(QStringLiteral("[%1/%2]").arg(pagetable::GetRegisterFormName(r.kind)).arg(r.id)))
            << history().toStdString();
    }
}

// Whether some pixel of Area in Image has the colour Match says.
template <typename Match>
bool anyPixel(const QImage &Image, const QRect &Area, Match Matches)
{
    // The borders are included, since QRect::bottom() is top + height - 1. Points outside the
    // picture are passed over, so Area may reach beyond it; an area wholly outside gives false.
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (Image.rect().contains(x, y) && Matches(Image.pixelColor(x, y)))
                return true;
    return false;
}

TEST_F(FinanceCenterTest, TheRowUnderThePointerIsHotAndNegativeSumsAreRed)
{
    fixtureAccounts();
    ini()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 0);
    ini()->WriteBool(QStringLiteral("TFinanceCenterFm"), QStringLiteral("DefalutIsExpand"), true);
    TFinanceCenterFm *page = makeCenter();
    QTreeWidget *debts = page->DebtTree;
    const QList<QTreeWidgetItem *> owed = debts->findItems(QStringLiteral("借入款"), Qt::MatchContains | Qt::MatchRecursive, 1);
    ASSERT_EQ(owed.size(), 1);
    // Column 3 holds the balance. Looking at this cell alone keeps red in other places from
    // counting.
    const QRect sumCell = debts->visualRect(debts->indexFromItem(owed.first(), 3));
    auto red = [](const QColor &c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
    // The band is a flat fill and is compared exactly; the red of the letters has smoothed edges
    // and needs the wider limits above.
    auto band = [](const QColor &c) { return c == QColor(0xEE, 0xEF, 0xD3); };
    EXPECT_TRUE(anyPixel(debts->viewport()->grab().toImage(), sumCell, red));

    QTreeWidget *assets = page->AssetTree;
    QTreeWidgetItem *root = assets->topLevelItem(0);
    const QRect rootRect = assets->visualItemRect(root);
    // The band must be missing before the pointer arrives, or the check at the end would prove
    // nothing.
    EXPECT_FALSE(anyPixel(assets->viewport()->grab().toImage(), rootRect, band));
    QTest::mouseMove(assets->viewport(), rootRect.center());
    // The hover event is sent by hand as well, because a moved test pointer need not produce one
    // on a platform without a real mouse.
    QHoverEvent hover(QEvent::HoverMove, rootRect.center(), assets->viewport()->mapToGlobal(rootRect.center()), QPoint(-1, -1));
    QCoreApplication::sendEvent(assets->viewport(), &hover);
    pump();
    EXPECT_TRUE(anyPixel(assets->viewport()->grab().toImage(), rootRect, band)) << "the hot root row lies on its band";
}

// ------------------------------------------------------------------------------------------------
// The HTML list's links

struct ListLinkCase
{
    const char *name;
    bool programPage; // the list is the one generated into the generated pages' folder
    QString link;
    QString command; // what reaches the dispatcher
    QString opened;  // what is opened outside
};

class HomeListLinks : public FinanceCenterTest, public ::testing::WithParamInterface<ListLinkCase>
{
protected:
    void TearDown() override
    {
        // Both hooks are static and would otherwise last into later tests. The link hook set by a
        // test also refers to its local lists, so it is dropped before the base class takes the
        // page away.
        TFinanceCenterFm::HomeListLinkHook() = nullptr;
        TFinanceCenterFm::HomeListOpenHook() = m_open;
        FinanceCenterTest::TearDown();
    }
    // Taken when the fixture object is made, before the test body puts its own function there, so
    // TearDown() can restore what was set.
    std::function<void(const QUrl &)> m_open = TFinanceCenterFm::HomeListOpenHook();
};

TEST_P(HomeListLinks, CommandsOnlyFromTheGeneratedPageAndOnlyWebAddressesOutside)
{
    const ListLinkCase &c = GetParam();
    QStringList commands, opened;
    TFinanceCenterFm::HomeListLinkHook() = [&](const QString &Link) { commands << Link; };
    TFinanceCenterFm::HomeListOpenHook() = [&](const QUrl &Url) { opened << Url.toString(); };
    // On tab 0 the page makes no list of its own, so the one shown later is the small file written
    // below.
    ini()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 0);
    TFinanceCenterFm *page = makeCenter();
    QTemporaryDir elsewhere;
    // The folder alone decides whether the page counts as the program's own. The file has the same
    // name and the same kind of content in both places.
    const QString folder = (c.programPage ? genpages::SubFolder(QStringLiteral("NavPanel")) : elsewhere.path()) + QLatin1Char('/');
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("HomeList.htm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes are written in GBK to match the character set that the page declares. The address
    // is escaped so that its characters cannot end the attribute.
    file.write(gbk::encode(QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                                          "</head><body><a id=\"l\" href=\"%1\">账户</a></body></html>")
                               .arg(c.link.toHtmlEscaped())));
    file.close();
    page->ShowHomeListPage(file.fileName());
    ASSERT_TRUE(waitForList(page, file.fileName()));
    ASSERT_EQ(listText(page).trimmed(), QStringLiteral("账户"));
    const QList<ListLink> links = listLinks(page);
    ASSERT_EQ(links.size(), 1);
    clickLink(page, links[0]);
    // The result is not tested: for a refused link nothing arrives and the wait simply runs out
    // its 1500 ms. The checks after it decide.
    testwait::waitFor([&] { return !commands.isEmpty() || !opened.isEmpty(); }, 1500);
    // A command reaches the dispatcher as the page wrote it; the dispatcher reads what follows the
    // last "$".
    ASSERT_EQ(commands.size(), c.command.isEmpty() ? 0 : 1) << commands.join(QLatin1Char(' ')).toStdString();
    if (!c.command.isEmpty())
        EXPECT_TRUE(commands[0].endsWith(c.command)) << commands[0].toStdString();
    EXPECT_EQ(opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
    // Nothing left the list: refused and routed links do not navigate.
    EXPECT_EQ(QFileInfo(page->Web->CurrentFile()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
}

INSTANTIATE_TEST_SUITE_P(
    Table, HomeListLinks,
    ::testing::Values(ListLinkCase{"account", true, "$Acct,101", "$Acct,101", ""},
                      ListLinkCase{"more", true, "$TAccountManagerFm,0", "$TAccountManagerFm,0", ""},
                      ListLinkCase{"web", true, "http://example.org/a", "", "http://example.org/a"},
                      ListLinkCase{"secureWeb", true, "https://example.org/b", "", "https://example.org/b"},
                      ListLinkCase{"notWeb", true, "ftp://example.org/http://x", "", ""},
                      ListLinkCase{"script", true, "javascript:alert(1)", "", ""},
                      ListLinkCase{"foreignCommand", false, "$Acct,101", "", ""}),
    [](const auto &Info) { return std::string(Info.param.name); });

// ------------------------------------------------------------------------------------------------
// The HTML list in the browser

// The list is generated tables and links: it shows at once in the light HTML view, also while the
// program's start holds its browsers, and no web engine view is ever made for it.
TEST_F(FinanceCenterTest, TheListShowsAtTheStartWithoutTheWebEngine)
{
    installListTemplate();
    fixtureAccounts();
    ini()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 1);
    // The destructor gives the browsers free even when an ASSERT leaves the test early, so the
    // hold does not last into later tests.
    struct Held
    {
        Held() { browserstart::Hold(); }
        ~Held() { browserstart::Release(nullptr); } // whatever the test reached
    } held;
    TFinanceCenterFm *c = makeCenter();
    c->ArrangePanels();
    ASSERT_TRUE(waitForList(c));
    // The hold is still on although the list is already shown, so the list did not wait for the
    // release.
    EXPECT_TRUE(browserstart::Held());
    EXPECT_EQ(c->findChild<TWebBrowserEx *>(), nullptr);
    EXPECT_TRUE(c->mpAccounts->isHidden());
    EXPECT_FALSE(c->Web->isHidden());
    EXPECT_EQ(c->Web->y() + c->Web->height() + 8, c->mpRemind->y()); // the next section follows the list
    const QString text = listText(c);
    EXPECT_TRUE(text.contains(QStringLiteral("钱包"))) << text.toStdString();
    shot(c, QStringLiteral("HomeListAtStart"));
}

TEST_F(FinanceCenterTest, TheClassicTabMakesNoListUntilTheListIsShown)
{
    installListTemplate();
    fixtureAccounts();
    ini()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 0);
    TFinanceCenterFm *c = makeCenter();
    // The page has been refreshed once by makeCenter(). Refilling and arranging it again must not
    // make a list view either.
    c->RefreshData();
    c->ArrangePanels();
    EXPECT_EQ(c->Web, nullptr);
    EXPECT_EQ(c->findChild<TWebBrowserEx *>(), nullptr);
    c->TabAcct->setCurrentIndex(1);
    // ASSERT, because Web is used as a pointer from here on.
    ASSERT_NE(c->Web, nullptr);
    ASSERT_TRUE(waitForList(c));
    EXPECT_EQ(c->findChild<TWebBrowserEx *>(), nullptr);
    EXPECT_FALSE(c->Web->isHidden());
    EXPECT_TRUE(c->mpAccounts->isHidden());
    const QString text = listText(c);
    EXPECT_TRUE(text.contains(QStringLiteral("钱包"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("美元活期")));
    // Back to the trees the list is moved away, not shown.
    c->TabAcct->setCurrentIndex(0);
    EXPECT_FALSE(c->mpAccounts->isHidden());
    EXPECT_LT(c->Web->x(), 0);
}

// The list ("时尚") shows the book as it is each time the page fills it again, as when the page is
// shown after a change: the first account of an empty book (as an import brings it), an expense
// posted, an account renamed, a second expense. The book is written through the account class and
// the income and expense transaction.
TEST_F(FinanceCenterTest, TheListShowsTheBookAsItIsAfterEveryChange)
{
    installListTemplate();
    ini()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 1);
    TFinanceCenterFm *c = makeCenter();
    c->ArrangePanels();
    ASSERT_TRUE(waitForList(c));
    ASSERT_TRUE(listText(c).contains(QStringLiteral("点击此处建账。"))) << listText(c).toStdString();
    // One account object goes through all the steps: the first Save() creates the account and the
    // later one renames it. The lambda below holds it by reference, because its ID is not known
    // until the first step has run.
    TCashAcct wallet;
    const auto incExp = [this, &wallet](int Category, double Amount) {
        TIncExp t;
        t.SetAcctID(wallet.ID);
        t.SetCategory(Category);
        t.SetSum(Currency::fromDouble(Amount));
        t.SetTransDate(today);
        ASSERT_TRUE(t.Save());
    };
    // The steps build on each other, so their order is fixed: 25,732.70 - 12.00 = 25,720.70, and
    // after the renaming 25,720.70 - 0.70 = 25,720.00. gone holds what the step before had shown,
    // so a list that was not written again is noticed.
    const struct
    {
        const char *name;
        std::function<void()> change;
        QStringList shown, gone;
    } changes[] = {
        {"firstAccount",
         [&] {
             wallet.Name = QStringLiteral("家庭现金");
             wallet.CurrType = 1;
             ASSERT_TRUE(wallet.Save());
             incExp(101, 25732.70);
         },
         {QStringLiteral("家庭现金"), QStringLiteral("25,732.70")},
         {}},
        {"expense", [&] { incExp(111, 12.00); }, {QStringLiteral("25,720.70")}, {QStringLiteral("25,732.70")}},
        {"renamed",
         [&] {
             wallet.Name = QStringLiteral("零用现金");
             ASSERT_TRUE(wallet.Save());
         },
         {QStringLiteral("零用现金"), QStringLiteral("25,720.70")},
         {QStringLiteral("家庭现金")}},
        {"secondExpense", [&] { incExp(111, 0.70); }, {QStringLiteral("25,720.00")}, {QStringLiteral("25,720.70")}},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.name);
        change.change();
        c->RefreshData();
        pump();
        // The file has the same name after every step, so this wait cannot tell an old list from a
        // new one. The texts checked below do that.
        ASSERT_TRUE(waitForList(c));
        const QString text = listText(c);
        for (const QString &t : change.shown)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
        for (const QString &t : change.gone)
            EXPECT_FALSE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    }
    shot(c, QStringLiteral("HomeListAfterChanges"));
}

// The list holds every name and balance: it is written for the user only, outside the installation,
// and shows when the installation cannot be written (a folder stands where the list would go, which
// stops root too).
TEST_F(FinanceCenterTest, TheListIsPrivateAndShowsOnAReadOnlyInstallation)
{
    installListTemplate();
    fixtureAccounts();
    const QString installed = Settings->GetHtmlPath() + QStringLiteral("NavPanel");
    ASSERT_TRUE(QDir().mkpath(installed + QStringLiteral("/HomeList.htm")));
    const QFile::Permissions before = QFile::permissions(installed);
    // The write permission is taken away for everyone, the owner included. The earlier permissions
    // are kept in before and put back further down.
    ASSERT_TRUE(QFile::setPermissions(installed, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser));
    ini()->WriteInteger(QStringLiteral("TFinanceCenterFm"), QStringLiteral("AcctDispStyle"), 0);
    TFinanceCenterFm *c = makeCenter();
    c->RefreshData();
    c->ArrangePanels();
    c->TabAcct->setCurrentIndex(1);
    // The result is kept and not asserted at once, because ASSERT would leave the test before the
    // folder is writable again.
    const bool shown = waitForList(c);
    QFile::setPermissions(installed, before);
    ASSERT_TRUE(shown);
    const QString list = genpages::SubFolder(QStringLiteral("NavPanel")) + QStringLiteral("/HomeList.htm");
    EXPECT_FALSE(list.startsWith(Settings->GetHtmlPath()));
    // Qt reports the rights of the owner and those of the current user separately, and here they
    // are the same person. Both pairs together mean read and write for the owner and nothing for
    // group or others.
    EXPECT_EQ(QFile::permissions(list), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_TRUE(listText(c).contains(QStringLiteral("钱包")));
    // Its account links are commands of the program's own page.
    QStringList commands;
    TFinanceCenterFm::HomeListLinkHook() = [&](const QString &Link) { commands << Link; };
    EXPECT_TRUE(c->HomeListLinkClicked(QUrl::fromLocalFile(list), QUrl(QStringLiteral("$Acct,101"))));
    // The hook refers to the local list, so it is cleared as soon as the link has been handled.
    TFinanceCenterFm::HomeListLinkHook() = nullptr;
    EXPECT_EQ(commands, QStringList{QStringLiteral("$Acct,101")});
}

// The list's links run commands: a template that others could have written makes no list page.
TEST_F(FinanceCenterTest, AListTemplateOthersCouldHaveWrittenMakesNoList)
{
    installListTemplate();
    fixtureAccounts();
    const QString tpl = Settings->GetHtmlPath() + QStringLiteral("NavPanel/HomeList.dat");
    const QString list = genpages::SubFolder(QStringLiteral("NavPanel")) + QStringLiteral("/HomeList.htm");
    TFinanceCenterFm *c = makeCenter();
    // The status is read for the template's own group, which the loop gives back at the start of
    // each turn.
    struct stat own{};
    ASSERT_EQ(::stat(QFile::encodeName(tpl).constData(), &own), 0);
    // The two modes that must give no list come first. 0644 comes last as the counter-check: the
    // same template then does make one, so it was the mode that stopped the others.
    for (const mode_t mode : {mode_t(0666), mode_t(0664), mode_t(0644)}) {
        SCOPED_TRACE(mode);
        // A list from an earlier build would still be there and hide the outcome, so it is removed
        // before each turn.
        QFile::remove(list);
        // The 0664 turn may have moved the template to a shared group, and this takes it back
        // before the next one. uid_t(-1) leaves the owner unchanged.
        ASSERT_EQ(::chown(QFile::encodeName(tpl).constData(), uid_t(-1), own.st_gid), 0);
        // Group-writable counts as others' only when someone but the owner is in the group.
        if (mode == 0664 && !testenv::giveToSharedGroup(tpl))
            continue;
        ASSERT_EQ(::chmod(QFile::encodeName(tpl).constData(), mode), 0);
        c->BuildHomeList();
        EXPECT_EQ(QFileInfo::exists(list), mode == 0644);
    }
}

// An empty row's hint in the list starts the wizard of its row's kinds when clicked, as a click on
// the empty category of the trees does.
TEST_F(FinanceCenterTest, TheListsEmptyRowsStartTheirWizards)
{
    installListTemplate();
    Settings->SetUseAcctTypes(0xFFFE);
    QStringList started;
    TMainCtrl::Hooks().RunAccountWizard = [&](int Kind, int) {
        started << QStringLiteral("wizard %1").arg(Kind);
        return 0;
    };
    TMainCtrl::Hooks().ChooseAccountKind = [&](quint16 Kinds) {
        started << QStringLiteral("choose ") + kindsText(Kinds);
        return 0;
    };
    TFinanceCenterFm *c = makeCenter();
    // AcctDispStyle is not set in this test, so the page has to start on the list by itself.
    ASSERT_EQ(c->TabAcct->currentIndex(), 1);
    ASSERT_TRUE(waitForList(c));
    c->resize(1000, 1200);
    c->ArrangePanels();
    pump();
    QList<ListLink> hints;
    // The links are collected once and clicked later by their positions. That holds because the
    // hooks return without creating an account, so the list does not change in between.
    for (const ListLink &link : listLinks(c))
        if (link.text == QStringLiteral("点击此处建账。"))
            hints << link;
    const int n = int(hints.size());
    ASSERT_EQ(n, 9);
    // The trees have one row for kinds 7 and 11 together and ask which is meant; the list has a
    // row for each, which makes nine hints against the eight rows of the trees. The order is that
    // of the links in the document.
    const QStringList want{QStringLiteral("wizard 1"), QStringLiteral("choose 2,3,5"), QStringLiteral("choose 8,9,10,12,14,15"),
                           QStringLiteral("wizard 7"), QStringLiteral("wizard 11"), QStringLiteral("wizard 6"),
                           QStringLiteral("wizard 13"), QStringLiteral("wizard 6"), QStringLiteral("wizard 3")};
    for (int i = 0; i < n; ++i) {
        clickLink(c, hints[i]);
        // Click number i has to bring entry number i before the next click follows, so the order
        // of started is the order of the clicks.
        EXPECT_TRUE(testwait::waitFor([&] { return started.size() > i; })) << i;
    }
    EXPECT_EQ(started, want);
}

// The totals of the list never break inside: "按人民币合计: 30,500.00" stays on one line, in a
// wide page and in a narrow one.
TEST_F(FinanceCenterTest, TheListsTotalsStayOnOneLine)
{
    installListTemplate();
    account(101, QStringLiteral("钱包"), 1, 1);
    line(101, 1, 30500, 0, today, 0);
    ReloadAcctObjBalance();
    for (const int width : {1240, 700}) {
        TFinanceCenterFm *c = makeCenter();
        c->resize(width, 900);
        pump();
        c->ArrangePanels();
        ASSERT_TRUE(waitForList(c));
        // If the view were wider than the page, lines would not break where the user sees them and
        // the count would mean nothing.
        ASSERT_LE(c->Web->viewport()->width(), width);
        const QString text = listText(c);
        EXPECT_TRUE(text.contains(QStringLiteral("30,500.00"))) << text.toStdString();
        // The lines each total cell's text takes.
        QStringList lines;
        // Each block that contains the word for total is measured by itself. length() counts the
        // separator at the end of the block, so 1 is taken off.
        for (QTextBlock b = c->Web->document()->begin(); b.isValid(); b = b.next())
            if (b.text().contains(QStringLiteral("合计")))
                lines << QString::number(linesOf(c, b.position(), b.position() + b.length() - 1));
        // The joined text checks two things at once: there are three such blocks, and each takes
        // one line. A total broken in two would give a 2 in its place.
        EXPECT_EQ(lines.join(QLatin1Char(',')), QStringLiteral("1,1,1")) << width;
        shot(c, QStringLiteral("HomeList%1").arg(width));
    }
}

TEST_F(FinanceCenterTest, MoreAccountsStaysOnOneLineInANarrowPage)
{
    installListTemplate();
    // Five accounts of one kind are more than the row shows, so the link to the account manager
    // has to appear next to four of them.
    for (int i = 0; i < 5; ++i)
        account(201 + i, QStringLiteral("现金账户%1").arg(i), 1, 1);
    ReloadAcctObjBalance();
    TFinanceCenterFm *c = makeCenter();
    c->resize(500, 1200);
    pump();
    c->ArrangePanels();
    ASSERT_TRUE(waitForList(c));
    ASSERT_LE(c->Web->viewport()->width(), 500);
    QList<ListLink> more, accounts;
    // Account links go into accounts, the rest into more, which can thus hold other links besides
    // those to the account manager. The loops below pick out the latter again by their address.
    for (const ListLink &link : listLinks(c))
        (link.href.contains(QStringLiteral("TAccountManagerFm")) ? more : link.href.contains(QStringLiteral("$Acct,")) ? accounts : more) << link;
    ASSERT_FALSE(more.isEmpty());
    for (const ListLink &link : more)
        if (link.href.contains(QStringLiteral("TAccountManagerFm")))
            EXPECT_EQ(linesOf(c, link.from, link.to), 1) << "更多账户... wraps";
    // Four of the five accounts are links beside it, on the same row, none broken inside its name.
    EXPECT_EQ(accounts.size(), 4);
    for (const ListLink &link : accounts)
        EXPECT_EQ(linesOf(c, link.from, link.to), 1) << link.text.toStdString();
    // None runs into "更多账户..." beside them: each ends left of it or on another line.
    const auto rectAt = [c](int Position) {
        QTextCursor at(c->Web->document());
        at.setPosition(Position);
        return c->Web->cursorRect(at);
    };
    const ListLink *moreLink = nullptr;
    // The pointer leads into more, which is not changed after this. If several links fit, the last
    // one is taken.
    for (const ListLink &link : more)
        if (link.href.contains(QStringLiteral("TAccountManagerFm")))
            moreLink = &link;
    ASSERT_NE(moreLink, nullptr);
    const QRect moreStart = rectAt(moreLink->from);
    for (const ListLink &link : accounts) {
        // to lies behind the last character, so this is the place where the name ends on the
        // screen.
        const QRect end = rectAt(link.to);
        // The same top means the same line, and there the account has to end left of where the
        // other link starts. On different lines they cannot touch.
        EXPECT_TRUE(end.top() != moreStart.top() || end.left() < moreStart.left()) << link.text.toStdString();
    }
    shot(c, QStringLiteral("HomeListNarrow"));
}

// The list prints as text, its accounts under their categories as the trees print them, and
// without the page's links; quickly, with nothing left beside the file.
TEST_F(FinanceCenterTest, TheListPrintsItsAccountsAsTextWithoutItsLinks)
{
    installListTemplate();
    fixtureAccounts();
    TFinanceCenterFm *c = makeCenter();
    ASSERT_EQ(c->TabAcct->currentIndex(), 1);
    ASSERT_TRUE(waitForList(c));
    SetPrinterListSource([] { return QStringList{QStringLiteral("Office")}; });
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    Printer()->setOutputFormat(QPrinter::PdfFormat);
    Printer()->setOutputFileName(pdf);
    // Earlier messages may be in boxes already, so the number is noted and the test asks later for
    // no new one.
    const size_t before = boxes.size();
    c->Print();
    pump();
    // The printer settings are put back before the first check that can end the test.
    Printer()->setOutputFileName(QString());
    SetPrinterListSource({});
    if (const QString shots = qEnvironmentVariable("LARKSPEND_SHOT_DIR"); !shots.isEmpty())
        QFile::copy(pdf, shots + QStringLiteral("/HomeListPrint.pdf"));
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(20000));
    const QString text = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("资产统计"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("银行存款"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("钱包"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("更多账户"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("点击此处建账"))) << text.toStdString();
    // With a printer in the list the printout goes through without a message; the notice about the
    // PDF file belongs to a machine without one.
    EXPECT_EQ(boxes.size(), before);
    // The list on screen stays as it was.
    EXPECT_EQ(c->TabAcct->currentIndex(), 1);
    EXPECT_TRUE(c->mpAccounts->isHidden());
}

TEST_F(FinanceCenterTest, WithoutAnyPrinterTheListGoesIntoAPdfFileAndNothingIsLeftBesideIt)
{
    installListTemplate();
    fixtureAccounts();
    TFinanceCenterFm *c = makeCenter();
    ASSERT_EQ(c->TabAcct->currentIndex(), 1);
    ASSERT_TRUE(waitForList(c));
    SetPrinterListSource([] { return QStringList(); });
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("list.pdf"));
    // The home folder is listed before and after, hidden entries included, so a helper file left
    // there by the printing would show.
    const QStringList homeBefore = QDir::home().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    SetFileChooser([&](const TFileChoice &) { return target; });
    const size_t before = boxes.size();
    c->Print(); // returns once the file is written
    SetFileChooser({});
    SetPrinterListSource({});
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), target, QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(20000));
    const QString text = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("资产统计"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("钱包"))) << text.toStdString();
    // Exactly one message is expected, the one that names the file, and the check has to hold
    // before back() is read.
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back().text, QStringLiteral("没有安装打印机，已打印到PDF文件：") + target);
    // The target's folder was empty at the start, so anything beside the PDF in it was left by the
    // printing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("list.pdf")});
    EXPECT_EQ(QDir::home().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), homeBefore);
}
} // namespace finance_center_test
