// The report page base on a book made from the template: its settings read when the page is made and
// written when it goes, the title and period rules, the zoom, the "no record" warning, the stale show,
// the keys and the chart tab with its print.
#include "ReportFixture.h"

#include "PageHost.h"

#include <QApplication>
#include <QImage>
#include <QChart>
#include <QFile>
#include <QGraphicsView>
#include <QScrollBar>
#include <QMouseEvent>
#include <QPieSeries>
#include <QTimer>
#include <QMenu>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

#include <unistd.h>

namespace reporttest {
namespace {

class ReportForm : public ReportTest
{
protected:
    // A stored section of the test page written as the program writes it.
    void storeSection(const std::function<void(TReportSet &)> &Fill)
    {
        TReportSet set;
        set.GetIniFile()->FileName = rptSetFile();
        set.Section = QStringLiteral("TTestReportFm");
        Fill(set);
        set.SaveToIni();
    }
    QString stored(const QString &Key) const
    {
        TLsIniFile ini;
        ini.FileName = rptSetFile();
        return ini.ReadString(QStringLiteral("TTestReportFm"), Key, QStringLiteral("<none>"));
    }
    int storedZoom() const
    {
        TLsIniFile ini;
        ini.FileName = programIni();
        return ini.ReadInteger(QStringLiteral("ReportZoom"), QStringLiteral("TTestReportFm"), -1);
    }
};

TEST_F(ReportForm, MissingSectionGivesTheDefaultsAndTheTitleTable)
{
    TTestReportFm *page = newPage(12);
    EXPECT_EQ(page->GetTitle(), QStringLiteral("债务债权"));
    EXPECT_EQ(page->ReportSet->ReportTitle, QStringLiteral("债务债权表"));
    EXPECT_EQ(page->ReportSet->Section, QStringLiteral("TTestReportFm"));
    EXPECT_EQ(page->ReportSet->AcctTypeSetStr, QStringLiteral("1,2,3,4,5"));
    EXPECT_EQ(page->ReportSet->DateSectIndex, 1);
    EXPECT_EQ(dayText(page->ReportSet->GetBeginDate()), QStringLiteral("2024-05-01"));
    EXPECT_EQ(dayText(page->ReportSet->GetEndDate()), QStringLiteral("2024-05-31"));
    EXPECT_TRUE(page->ReportPage);

    TTestReportFm *outside = newPage(-1, false, QStringLiteral("自编报表"));
    EXPECT_EQ(outside->GetTitle(), QStringLiteral("自编报表"));
    EXPECT_EQ(outside->ReportSet->ReportTitle, QStringLiteral("自编报表表"));
}

TEST_F(ReportForm, StoredSettingsAreReadBackAndWrittenWhenThePageGoes)
{
    storeSection([](TReportSet &s) {
        s.ReportTitle = QStringLiteral("[x]");
        s.DateSectIndex = 1;
        s.SetBeginDate(day(2024, 4, 1)); // last month's
        s.SetEndDate(day(2024, 4, 30));
        s.AcctTypeSetStr = QStringLiteral("2,3");
    });
    TTestReportFm *page = newPage();
    EXPECT_EQ(page->ReportSet->GetReportTitle(), QStringLiteral("【x】"));
    EXPECT_EQ(page->ReportSet->AcctTypeSetStr, QStringLiteral("2,3"));
    EXPECT_EQ(dayText(page->ReportSet->GetBeginDate()), QStringLiteral("2024-05-01")); // the current month
    EXPECT_EQ(dayText(page->ReportSet->GetEndDate()), QStringLiteral("2024-05-31"));
    page->ReportSet->CategorySetStr = QStringLiteral("111");
    pages.clear(); // the page goes
    EXPECT_EQ(stored(QStringLiteral("CategorySetStr")), QStringLiteral("111"));
    EXPECT_EQ(stored(QStringLiteral("ReportTitle")), QStringLiteral("【x】"));

    storeSection([](TReportSet &s) {
        s.DateSectIndex = 11;
        s.SetBeginDate(day(2023, 1, 2));
        s.SetEndDate(day(2023, 2, 3));
    });
    page = newPage();
    EXPECT_EQ(page->ReportSet->DateSectIndex, 11);
    EXPECT_EQ(dayText(page->ReportSet->GetBeginDate()), QStringLiteral("2023-01-02"));
    EXPECT_EQ(dayText(page->ReportSet->GetEndDate()), QStringLiteral("2023-02-03"));
}

TEST_F(ReportForm, ADamagedSectionKeepsTheDefaults)
{
    TLsIniFile ini;
    ini.FileName = rptSetFile();
    ini.WriteString(QStringLiteral("TTestReportFm"), QStringLiteral("AcctTypeSetStr"), QStringLiteral("7"));
    ini.WriteString(QStringLiteral("TTestReportFm"), QStringLiteral("DateSectIndex"), QStringLiteral("abc"));
    TTestReportFm *page = nullptr;
    ASSERT_NO_THROW(page = newPage(1));
    EXPECT_EQ(page->ReportSet->AcctTypeSetStr, QStringLiteral("1,2,3,4,5"));
    EXPECT_EQ(page->ReportSet->DateSectIndex, 1);
    EXPECT_EQ(page->ReportSet->ReportTitle, QStringLiteral("日常收支表"));
}

TEST_F(ReportForm, ZoomOutsideTheRangeIsIgnoredInsideItIsStored)
{
    TTestReportFm *page = newPage();
    page->RefreshData();
    EXPECT_EQ(page->ZoomSize(), 98);
    page->SetZoomSize(600);
    page->SetZoomSize(5);
    EXPECT_EQ(page->ZoomSize(), 98);
    EXPECT_EQ(storedZoom(), -1);
    page->SetZoomSize(120);
    EXPECT_EQ(page->ZoomSize(), 120);
    EXPECT_NEAR(page->ReportView->zoomFactor(), 1.2, 1e-9);
    EXPECT_EQ(storedZoom(), 120);
    page->SpZoomIn->click(); // "缩小"
    EXPECT_EQ(storedZoom(), 118);
    page->SpZoomout->click();
    page->SpZoomout->click();
    EXPECT_EQ(storedZoom(), 122);
    win::SendMessageToWindow(page, WM_HOTKEY, 0, reports::VK_ADD);
    EXPECT_EQ(page->ZoomSize(), 124);

    TTestReportFm *again = newPage();
    again->RefreshData();
    EXPECT_EQ(again->ZoomSize(), 124);
}

TEST_F(ReportForm, BandStylesFromTheIniFileColourTheMemosAtEveryBuild)
{
    TTestReportFm *page = newPage();
    page->RefreshData(); // the first build writes the default styles
    auto memo = [page](const QString &Text) {
        for (const reports::TPlacedMemo &m : page->Report.PageMemos(0))
            if (m.Memo.Text == Text)
                return m.Memo;
        return reports::TReportMemo{};
    };
    EXPECT_EQ(memo(QStringLiteral("资产负债表")).FontColor, QColor(0, 0, 0x80)); // $800000, navy
    EXPECT_TRUE(memo(QStringLiteral("资产负债表")).Bold);
    EXPECT_TRUE(memo(QStringLiteral("收支项目")).Bold);
    EXPECT_FALSE(memo(QStringLiteral("项目1")).Bold);
    EXPECT_EQ(memo(QStringLiteral("-52.50")).FontColor, QColor(Qt::red));

    TReportTypeSet stored; // what the options dialog writes
    stored.LoadFromIni();
    stored.DetailStyle.SetBackColor(0x00FFFF);
    stored.DetailStyle.SetFontColor(0xFF0000);
    stored.SaveToIni();
    EXPECT_EQ(memo(QStringLiteral("项目1")).BackColor, QColor(Qt::white)) << "read at the next build only";
    page->Sprefurbish->click();
    EXPECT_EQ(memo(QStringLiteral("项目1")).BackColor, QColor(Qt::yellow));
    EXPECT_EQ(memo(QStringLiteral("项目1")).FontColor, QColor(Qt::blue));
    EXPECT_EQ(memo(QStringLiteral("-52.50")).FontColor, QColor(Qt::red)); // a negative stays red
}

TEST_F(ReportForm, AMemoIsRedWhenItsTextWithoutCommasAndBlanksReadsBelowZero)
{
    TTestReportFm *page = newPage();
    const TReportFontEX style; // black on white
    const struct
    {
        const char *Text;
        bool Red;
    } cases[] = {
        {"-52.50", true},    {" -1,234.00 ", true}, {",-5", true},      {"\t-3", true},   {"-1e3", true},
        {"1,234.00", false}, {"-0.00", false},      {"-", false},       {"- 5", false},    {"-5元", false},
        {"abc", false},      {"", false},           {"0", false},       {"+5", false},     {"5-", false},
        {"－5", false},      {"2024-05-01", false}, {"(-5)", false},    {" , ", false},
    };
    for (const auto &c : cases) {
        reports::TReportMemo memo;
        memo.Text = QString::fromUtf8(c.Text);
        page->FormatCell(memo, style, memo.Text);
        EXPECT_EQ(memo.FontColor == QColor(Qt::red), c.Red) << c.Text;
    }
}

TEST_F(ReportForm, HoldingAZoomButtonRepeatsTheStep)
{
    TTestReportFm *page = newPage();
    page->RefreshData();
    page->show();
    pump();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), page->SpZoomout->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page->SpZoomout, &press);
    EXPECT_TRUE(page->Timer1->isActive());
    EXPECT_EQ(page->Timer1->interval(), 400);
    page->Timer1Timer(); // the first repeat
    EXPECT_EQ(page->ZoomSize(), 100);
    EXPECT_EQ(page->Timer1->interval(), 100);
    page->Timer1Timer();
    EXPECT_EQ(page->ZoomSize(), 102);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), page->SpZoomout->mapToGlobal(QPointF(3, 3)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(page->SpZoomout, &release);
    EXPECT_FALSE(page->Timer1->isActive());
    EXPECT_EQ(page->ZoomSize(), 104); // the click of the release

    page->SetZoomSize(12);
    QApplication::sendEvent(page->SpZoomIn, &press);
    page->Timer1Timer(); // 10
    EXPECT_TRUE(page->Timer1->isActive());
    page->Timer1Timer(); // 8 is refused: the repeat stops
    EXPECT_FALSE(page->Timer1->isActive());
    EXPECT_EQ(page->ZoomSize(), 10);
    QApplication::sendEvent(page->SpZoomIn, &release);
}

TEST_F(ReportForm, TheTimerTurnsThePie)
{
    TTestReportFm *page = newPage();
    page->RefreshData();
    page->RzTabControl->setCurrentIndex(1);
    QPieSeries *pie = nullptr;
    for (QAbstractSeries *s : page->Chart->chart()->series())
        if (auto *p = qobject_cast<QPieSeries *>(s))
            pie = p;
    ASSERT_NE(pie, nullptr);
    const qreal start = pie->pieStartAngle();
    page->Timer2Timer();
    page->Timer2Timer();
    EXPECT_DOUBLE_EQ(pie->pieStartAngle(), start + 2);
}

TEST_F(ReportForm, NoDataTurnsPrintAndExportOffAndWarnsOnceShown)
{
    TTestReportFm *page = newPage();
    page->Rows = 0;
    page->RefreshData();
    EXPECT_FALSE(page->HasData());
    EXPECT_FALSE(page->GetCanPrint());
    EXPECT_TRUE(boxes.empty()); // not before the page is on screen
    page->show();
    pump();
    ASSERT_EQ(boxTexts(), QStringList{QStringLiteral("本次查询没有记录！")});
    page->sbtnPrint->click();
    EXPECT_EQ(printDialogs, 0);

    page->Rows = 3; // "刷新" finds rows again: no warning
    page->Sprefurbish->click();
    EXPECT_TRUE(page->HasData());
    EXPECT_TRUE(page->GetCanPrint());
    EXPECT_EQ(boxes.size(), 1u);
    page->Rows = 0;
    win::SendMessageToWindow(page, WM_HOTKEY, 0, reports::VK_F5);
    EXPECT_EQ(page->Builds, 3);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(page->Sprefurbish->isEnabled());
}

// Another user or program cuts the book short while its page is open: "刷新", on the report and on
// the chart, says the one box of the changed book and nothing more, and shows nothing of what the
// build read.
TEST_F(ReportForm, ARefreshThatFindsTheBookCutShortSaysOnlyThatAndShowsNothing)
{
    TTestReportFm *page = newPage();
    page->RefreshData();
    page->show();
    pump();
    ASSERT_TRUE(page->HasData());
    ASSERT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('\n'));
    page->ReadsBook = true; // pages of the book no read has brought into the connection's cache
    exec(QStringLiteral("update TBSystem set NameValue = \"x\" where ID = 6"));
    ASSERT_EQ(::truncate(QFile::encodeName(book).constData(), 4096), 0);

    for (const int tab : {0, 1, 0}) {
        SCOPED_TRACE(tab == 0 ? "report" : "chart");
        page->RzTabControl->setCurrentIndex(tab);
        pump();
        page->Sprefurbish->click();
        pump();
        ASSERT_EQ(boxes.size(), 1u) << boxTexts().join(QLatin1Char('\n'));
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("截短或覆盖"))) << boxes[0].text;
        EXPECT_FALSE(page->HasData());
        if (tab == 0)
            EXPECT_FALSE(page->GetCanPrint());
        const QStringList rows = printedRows(page->Report);
        EXPECT_FALSE(rows.join(QLatin1Char('\n')).contains(QStringLiteral("项目"))) << rows.join(QLatin1Char('\n'));
        EXPECT_TRUE(page->Chart->chart()->series().isEmpty());
    }
}

TEST_F(ReportForm, AStaleShowPostsTheRebuildMessageButNothingIsRebuilt)
{
    TTestReportFm *page = newPage();
    page->RefreshData();
    ASSERT_EQ(page->Builds, 1);
    ASSERT_NE(page->DataStamp, 0 - 1);
    ++DataChangeCount;
    // What the controller does for a built report page whose stamp is old.
    ASSERT_TRUE(page->ReportPage);
    win::PostMessageToWindow(page, UM_REBUILDREPORT);
    pump();
    EXPECT_EQ(page->Builds, 1);
    EXPECT_EQ(page->ChartBuilds, 0);
    page->Sprefurbish->click();
    EXPECT_EQ(page->Builds, 2);
}

TEST_F(ReportForm, ChartTabHidesExportAndPrintButTheMainPrintPrintsTheCharts)
{
    TTestReportFm *page = newPage();
    page->Rows = 0;
    page->RefreshData();
    page->show();
    pump();
    boxes.clear();
    EXPECT_TRUE(page->RzTabControl->isVisible());
    page->RzTabControl->setCurrentIndex(1);
    EXPECT_EQ(page->ChartBuilds, 1);
    EXPECT_EQ(page->PageControl->currentIndex(), 1);
    EXPECT_EQ(page->GetPage(), 1);
    for (QToolButton *b : {page->sbtnExportToExcel, page->sbtnPrint, page->SPZoom, page->Spnext, page->SpPre})
        EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
    EXPECT_TRUE(page->GetCanPrint()); // even though the report found nothing
    page->Print();                    // the main window's print command
    EXPECT_EQ(page->ChartPrints, 1);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(pdfPages(pdf), 1);
    EXPECT_TRUE(pdfPageSize(pdf).startsWith(QStringLiteral("842 x 595"))) << pdfPageSize(pdf); // landscape A4
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("收支构成图"))) << pdfText(pdf);
    EXPECT_EQ(page->Chart->Title(), QStringLiteral("收支构成")); // the print title is gone again

    page->SetPage(0);
    EXPECT_EQ(page->Builds, 2);
    EXPECT_TRUE(page->sbtnPrint->isVisible());

    TTestReportFm *plain = newPage(0, false);
    plain->RefreshData();
    EXPECT_TRUE(plain->RzTabControl->isHidden());
    plain->SetPage(1);
    EXPECT_EQ(plain->GetPage(), 0);
}

TEST_F(ReportForm, AFirstShowOnTheChartTabBuildsOnlyTheChart)
{
    TTestReportFm *page = newPage();
    page->SetPage(1); // as the controller does before the first RefreshData
    page->RefreshData();
    EXPECT_EQ(page->ChartBuilds, 1);
    EXPECT_EQ(page->Builds, 0);
}

TEST_F(ReportForm, ThePreviewPaintsThePagesNearTheReaderAndThePrintPaintsThemAll)
{
    TTestReportFm *page = newPage();
    page->Rows = 600;
    page->RefreshData();
    page->show();
    pump();
    const int pages = page->ReportView->pageCount();
    ASSERT_GT(pages, 10);
    EXPECT_EQ(page->PreviewPaintedFirst(), 0);
    EXPECT_LT(page->PreviewPaintedLast(), pages - 4); // not every page up front
    page->ReportView->setCurrentPage(pages);
    pump();
    EXPECT_EQ(page->ReportView->currentPage(), pages);
    EXPECT_GE(page->PreviewPaintedLast(), pages - 1);
    EXPECT_GT(page->PreviewPaintedFirst(), 0);
    saveShot(page, QStringLiteral("report-last-page"));
    for (int i = 0; i < 3; ++i)
        page->SpPre->click();
    pump();
    EXPECT_EQ(page->ReportView->currentPage(), pages - 3);
    EXPECT_LE(page->PreviewPaintedFirst(), pages - 4);

    page->sbtnPrint->click();
    ASSERT_EQ(pdfPages(pdf), pages);
    EXPECT_TRUE(pdfText(pdf, pages / 2).contains(QStringLiteral("第%1页").arg(pages / 2)));
    EXPECT_TRUE(pdfText(pdf, pages).contains(QStringLiteral("项目600")));
}

// The pages of the preview in reading order, each with the part of it the view shows (view pixels).
QList<QRect> pagesInView(QGraphicsView *View)
{
    QList<QGraphicsItem *> items = View->scene()->items();
    std::sort(items.begin(), items.end(), [](const QGraphicsItem *A, const QGraphicsItem *B) {
        return A->sceneBoundingRect().top() < B->sceneBoundingRect().top();
    });
    QList<QRect> shown;
    for (const QGraphicsItem *item : std::as_const(items))
        shown << (View->mapFromScene(item->sceneBoundingRect()).boundingRect() & View->viewport()->rect());
    return shown;
}

// The preview paints only the pages in view; wherever the reader scrolls to (by the scroll bar, a
// position between pages too), every page in view shows its rows, and the page painted when it came
// into view shows what the page painted at the start shows.
TEST_F(ReportForm, ThePreviewPaintsThePagesInViewAndEachAsItComesIntoView)
{
    TTestReportFm *page = newPage();
    page->Rows = 600;
    page->show();
    page->RefreshData();
    pump();
    auto *view = page->ReportView->findChild<QGraphicsView *>();
    ASSERT_NE(view, nullptr);
    const int pages = page->ReportView->pageCount();
    ASSERT_GT(pages, 10);
    // At the stored zoom a page is taller than the view: the first page alone is painted.
    EXPECT_EQ(page->PreviewPaintedFirst(), 0);
    EXPECT_EQ(page->PreviewPaintedLast(), 0);

    // How much ink a strip of the view holds within the paper of its page (the page's shadow around
    // the paper left out).
    auto ink = [&](const QRect &Strip) {
        const QImage shot = view->viewport()->grab(Strip.adjusted(80, 40, -80, -40)).toImage();
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    };
    // The top of the first page as painted at the start.
    const QRect first = pagesInView(view).at(0);
    const QRect top(first.left(), first.top(), first.width(), 300);
    const int firstInk = ink(top);
    ASSERT_GT(firstInk, 0);

    QScrollBar *bar = view->verticalScrollBar();
    for (double at : {0.37, 0.5, 0.86, 0.2}) {
        bar->setValue(bar->minimum() + int((bar->maximum() - bar->minimum()) * at));
        pump();
        const QList<QRect> shown = pagesInView(view);
        int seen = 0;
        for (int p = 0; p < int(shown.size()); ++p) {
            if (shown.at(p).height() < 250)
                continue; // a strip that may hold only the margin and the shadow of a page
            ++seen;
            EXPECT_GE(p, page->PreviewPaintedFirst()) << "at " << at;
            EXPECT_LE(p, page->PreviewPaintedLast()) << "at " << at;
            EXPECT_GT(ink(shown.at(p)), 0) << "page " << p + 1 << " at " << at;
        }
        EXPECT_GT(seen, 0) << "at " << at;
    }
    // A page painted as it comes into view looks as the first page did: the same heads and rows
    // (the page number aside) on the same lines.
    page->ReportView->setCurrentPage(5);
    pump();
    const QRect fifth = pagesInView(view).at(4);
    ASSERT_FALSE(fifth.isEmpty());
    EXPECT_GT(ink(QRect(fifth.left(), fifth.top(), fifth.width(), 300)), firstInk / 2);
    saveShot(page, QStringLiteral("report-page-five"));
}

// What the preview's view shows from the top left of its pages.
QImage previewShot(TTestReportFm *Page)
{
    auto *view = Page->ReportView->findChild<QGraphicsView *>();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
    pump();
    return view->viewport()->grab().toImage();
}

// The pages in view are painted at the view's scale; a reader who zooms (up, down, beyond the size
// at which a page is painted as one image) or refreshes with other rows sees what a page opened
// that way shows, never the pages painted before stretched or stale.
TEST_F(ReportForm, AZoomedOrRefreshedPreviewShowsWhatAPageOpenedSoShows)
{
    struct Change
    {
        const char *name;
        int zoom;
        int rows;
    };
    for (const Change &c : {Change{"zoomed in", 150, 60}, Change{"zoomed out", 60, 60},
                            Change{"zoomed beyond a page image", 250, 60}, Change{"refreshed with fewer rows", 98, 7}}) {
        SCOPED_TRACE(c.name);
        TTestReportFm *changed = newPage();
        changed->SetZoomSize(98);
        changed->Rows = 60;
        changed->RefreshData();
        changed->show();
        pump();
        changed->SetZoomSize(c.zoom);
        if (c.rows != changed->Rows) {
            changed->Rows = c.rows;
            changed->Sprefurbish->click();
        }
        pump();
        const QImage seen = previewShot(changed);
        changed->hide();

        TTestReportFm *opened = newPage(); // at the zoom the change stored
        opened->Rows = c.rows;
        opened->RefreshData();
        opened->show();
        pump();
        ASSERT_EQ(opened->ZoomSize(), c.zoom);
        const QImage expected = previewShot(opened);
        opened->hide();
        EXPECT_TRUE(seen == expected);
        saveShot(changed, QStringLiteral("report-changed-%1").arg(c.zoom));
    }
}

TEST_F(ReportForm, PagingMovesThroughThePreview)
{
    TTestReportFm *page = newPage();
    page->RefreshData();
    page->show();
    pump();
    ASSERT_EQ(page->ReportView->pageCount(), 2);
    EXPECT_EQ(page->ReportView->currentPage(), 1);
    page->SpPre->click();
    EXPECT_EQ(page->ReportView->currentPage(), 1);
    page->Spnext->click();
    EXPECT_EQ(page->ReportView->currentPage(), 2);
    page->Spnext->click();
    EXPECT_EQ(page->ReportView->currentPage(), 2);
    QAction *hundred = nullptr;
    for (QAction *a : page->ProcMenu->actions())
        if (a->data().toInt() == 100)
            hundred = a;
    ASSERT_NE(hundred, nullptr);
    page->N2001Click(hundred);
    EXPECT_TRUE(hundred->isChecked());
    EXPECT_EQ(page->ZoomSize(), 100);
    saveShot(page, QStringLiteral("report-page"));
    page->RzTabControl->setCurrentIndex(1);
    saveShot(page, QStringLiteral("report-page-chart"));
}

TEST_F(ReportForm, AShownPreviewIsNotPaintedAgainWhileTheReaderStays)
{
    TTestReportFm *page = newPage();
    page->Rows = 600;
    page->RefreshData();
    page->show();
    pump();
    int paints = 0;
    QObject::connect(page->ReportView, &QPrintPreviewWidget::paintRequested, page, [&paints] { ++paints; });
    for (int i = 0; i < 5; ++i)
        pump();
    EXPECT_EQ(paints, 0) << "on its first page";
    page->Spnext->click();
    pump();
    const int afterPaging = paints;
    for (int i = 0; i < 5; ++i)
        pump();
    EXPECT_EQ(paints, afterPaging) << "on its second page";
}

TEST_F(ReportForm, HelpAsksForThePagesClassWithoutItsNamespace)
{
    TTestReportFm *page = newPage();
    QStringList topics;
    SetShowHelpHandler([&topics](const QString &Topic) { topics << Topic; });
    page->ShowHelp();
    SetShowHelpHandler(nullptr);
    EXPECT_EQ(topics, QStringList{QStringLiteral("TTestReportFm")});
}

TEST_F(ReportForm, TheFirstPageOpensWithItsTopInView)
{
    // Whatever zoom the preview fits to, the reader first sees the title and the first rows.
    for (int zoom : {1, 100, 200}) {
        SCOPED_TRACE(zoom);
        TTestReportFm *page = newPage();
        page->resize(900, 650);
        page->RefreshData();
        if (zoom != 1)
            for (QAction *a : page->ProcMenu->actions())
                if (a->data().toInt() == zoom)
                    page->N2001Click(a);
        page->show();
        pump();
        auto *view = page->ReportView->findChild<QGraphicsView *>();
        ASSERT_NE(view, nullptr);
        ASSERT_GT(view->verticalScrollBar()->maximum(), 0) << "the page is taller than the window";
        EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->minimum());
        EXPECT_EQ(page->ReportView->currentPage(), 1);
        saveShot(page, QStringLiteral("report-first-page-%1").arg(zoom));
        page->hide();
        pump();
    }
}

} // namespace
} // namespace reporttest
