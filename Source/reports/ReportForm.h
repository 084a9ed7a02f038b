#pragma once
// TReportFormFm, the base of every report page: the caption, the tabs "报 表" (the report document in
// a print preview) and "图 形" (the page's charts), the tool bar with paging, zoom, export, print,
// options and help, the strip with "刷新" under which a page puts its quick check boxes, and the
// page's report set, read from "<book file>.RPTSet" (section = the page's class name) when the page
// is made and written back when it goes.
//
// A report page derives from it and implements SetDefaultOptions (its defaults; HasChart when it has
// a chart tab), BuildReport (calls the base, then fills Report with its rows and calls ShowReport;
// SetHasData(false) when nothing was found), and where it has them BuildChart, PrintChart (its
// visible charts through PrintChartTitled), OptionsChanged, FormatCell, GetPieSeries and
// GetSecondSeries. Pages are made with NewReportPage<T>(), which runs the creation steps that call
// the page's own overrides.
//
// A built report is rebuilt only by "刷新" (or F5), by OK in the options dialog and by a change of
// tab: a stale page shown again receives UM_REBUILDREPORT, on which the base does nothing (pages
// with pick lists reload those). The zoom (10..500 %) is kept per page in section "ReportZoom" of
// the program's ini file.
#include "ChildFormUnt.h"
#include "ReportDoc.h"
#include "JetDate.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <utility>

class QHBoxLayout;
class QLabel;
class QMenu;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolButton;
class TLsChart;
class TReportFontEX;
class TReportSet;
class TReportTypeSet;

class QGraphicsView;

namespace reports {

// The private message that FormShow posts: the "no record" warning comes once the page is on screen.
inline constexpr quint32 UM_SHOWNODATA = 0x6FA;

// Virtual key codes the page reads from WM_HOTKEY.
inline constexpr int VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
                     VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_F5 = 0x74;

// The band styles every report shares, read from section "ReportTypeSet" of the program's ini file
// at every build and written by the options dialog.
TReportTypeSet &GlobalReportTypeSet();

// The open book's file (empty when none); the report settings file is named after it.
QString CurrentBookFileName();

class TReportFormFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TReportFormFm(QWidget *parent = nullptr);
    ~TReportFormFm() override;

    // The creation steps that call the page's overrides (settings, title, chart hooks); NewReportPage
    // runs them, and every entry point runs them once when they have not run.
    void CreateReport();

    // The page protocol.
    bool GetCanPrint() override;
    int GetPage() override;
    void SetPage(int Value) override;
    void RefreshData() override;
    QString GetTitle() override;
    void ApplyTheme() override;
    // With a printer: the page base's print. On a machine without any printer the page goes into a
    // PDF file the user names instead (a save dialog in the documents folder).
    void Print() override;

    // What a page implements.
    virtual void SetDefaultOptions() = 0;
    // One band style onto a memo about to be painted: the back colour; the font colour, red when
    // Text (without "," and blanks) is a number below 0 or the memo is marked red; bold per style.
    virtual void FormatCell(TReportMemo &View, const TReportFontEX &Style, const QString &Text);
    // Base: empties RedMemoNames, reloads the band styles, clears the report and the preview.
    virtual void BuildReport();
    virtual void BuildChart() {}
    virtual void OptionsChanged() {}
    // The page's pie chart (it rotates with Timer2), or null.
    virtual TLsChart *GetPieSeries() { return nullptr; }
    // The page's second chart, or null.
    virtual TLsChart *GetSecondSeries() { return nullptr; }
    // The page of the charts on show and their count (the tool bar shows them on the chart tab as
    // the chart does). Base: the paged chart among GetPieSeries and GetSecondSeries; Count 1 without.
    virtual void ChartPages(int &Page, int &Count);
    // Prints the report tab when the report has a page: print dialog, then the pages it chose. A
    // printer that cannot be printed on is reported (E_00401).
    virtual void PrintReport();
    // Prints the chart tab. Base: nothing.
    virtual void PrintChart() {}

    // For the pages.
    void SetHasData(bool Value);
    bool HasData() const { return m_hasData; }
    int ZoomSize() const { return m_zoomSize; }
    // Values outside 10..500 are ignored; otherwise applied to the preview and stored.
    void SetZoomSize(int Value);
    // BuildChart on the chart tab, else BuildReport. A build that fails is logged and said in Chinese
    // ("报表没有生成…"): no exception text reaches the user; the page then shows nothing.
    void RefreshActiveTab();
    // Whether the period the page is about to build is one it can: a range that begins after it
    // ends is refused with a warning (false). Base: the set's custom range; pages with a period frame
    // of their own check the frame.
    virtual bool PeriodAccepted();
    // The style of Tag ("1".."6") through FormatCell; other tags leave the memo alone.
    void ApplyBandStyle(TReportMemo &View, int Tag, const QString &Text, const TReportTypeSet &TypeSet);
    // Lays Report out and shows it in the preview (page 1).
    void ShowReport();
    // Prints Chart in landscape under Title (shown only for the print); false when nothing printed.
    bool PrintChartTitled(TLsChart *Chart, const QString &Title);
    static QString FormatAmount(int Decimals, bool Thousands, double Value)
    {
        return reports::FormatAmount(Decimals, Thousands, Value);
    }
    static QString RoundedText(double Value) { return reports::RoundedText(Value); }

    // The page's class name without its namespace: the section of its settings and its zoom key.
    QString ReportClassName() const;

    // The pages the preview holds painted (0-based, inclusive): those in view.
    int PreviewPaintedFirst() const { return m_paintedFirst; }
    int PreviewPaintedLast() const { return m_paintedLast; }

    // Exports the report to FileName (no dialog): a PDF file when its name ends in ".pdf", else the
    // spreadsheet table; false when it could not be written.
    bool ExportToFile(const QString &FileName);
    // The visible tab into the PDF file FileName without a dialog (the report's pages, or every
    // chart PrintChart prints, one a sheet); false when nothing could be written.
    bool PrintToPdfFile(const QString &FileName);

    // The handlers of the page's controls.
    void SprefurbishClick();
    void sbOptionClick();
    void RzTabControlChange(int Index);
    void SPZoomClick();
    void N2001Click(QAction *Item);
    void SpPreClick();
    void SpnextClick();
    void SpZoomInClick();
    void SpZoomoutClick();
    void sbtnExportToExcelClick();
    void sbtnPrintClick();
    void sbHowToClick() { ShowHelp(); }
    // Zoom repeat while "缩小" or "放大" is held: the first after 400 ms, then every 100 ms.
    void Timer1Timer();
    // Turns the page's pie by one degree.
    void Timer2Timer();

    std::unique_ptr<TReportSet> ReportSet;
    bool HasChart = false;
    // "name," for every memo a page wants red; emptied at the start of each build.
    QString RedMemoNames;
    // The report the page builds.
    TReportDoc Report;

    QLabel *lbRPTCaption = nullptr;
    // Shows Title in the caption label, sized to the whole title.
    void SetCaptionText(const QString &Title);
    QTabBar *RzTabControl = nullptr;
    QStackedWidget *PageControl = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr;
    QPrintPreviewWidget *ReportView = nullptr;
    // The page on screen and the pages laid out ("第3页，共120页"; "已排出" while the layout goes on).
    QLabel *lbPageCount = nullptr;
    QToolButton *sbHowTo = nullptr, *sbOption = nullptr, *sbtnExportToExcel = nullptr, *sbtnPrint = nullptr,
                *Spnext = nullptr, *SpPre = nullptr, *SpZoomIn = nullptr, *SpZoomout = nullptr, *SPZoom = nullptr;
    QWidget *PnSimpleCustom = nullptr;
    // The strip's layout: pages add their quick check boxes after "刷新".
    QHBoxLayout *CustomLayout = nullptr;
    QPushButton *Sprefurbish = nullptr;
    QMenu *ProcMenu = nullptr;
    QTimer *Timer1 = nullptr, *Timer2 = nullptr;

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override;
    void PrintPage() override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The settings of the page: the defaults, then the stored section, then the period's dates.
    void LoadReportSettings();
    // Called once the creation steps have read the page's settings. Base: nothing.
    virtual void SettingsLoaded() {}
    // At each build: a preset period's dates worked out again for today and the book as it is now
    // (WorkOutPresetDates), and the page's strip shown them when they moved (OptionsChanged). A
    // page whose own controls hold its period overrides it.
    virtual void WorkOutPeriod();
    // OptionsChanged when the set's period is no longer Begin to End.
    void ShowMovedPeriod(TDateTime Begin, TDateTime End);
    // For the pages' ApplyTheme: panels bordered in the page colour of the colour scheme, and charts
    // drawn on its chart colour (null entries are skipped: the base applies the theme before a page
    // has made its charts).
    void ThemeBorders(std::initializer_list<QWidget *> Panels);
    void ThemeCharts(std::initializer_list<TLsChart *> Charts);
    // Sheet onto Widget unless it has it already: a style sheet set repolishes the widget and all it
    // holds, and a page applies its theme several times while it is made.
    static void SetStyleSheetOnce(QWidget *Widget, const QString &Sheet);

private:
    void BuildControls();
    void PaintPreview(QPrinter *Printer);
    // The image pixels per printer pixel at which the preview's pages are painted now: the view's
    // device pixels, so that a page is shown pixel for pixel; 0 (vector pages) where a page would
    // take too large an image.
    double PreviewPixels() const;
    int PreviewReach() const;
    int PreviewSheets(int Page);
    void UpdatePageCount();
    void AimPreviewWindow(int Page);
    // The pages (0-based, first and last) the preview's view shows now; -1 and -1 when none.
    std::pair<int, int> VisiblePreviewPages() const;
    void FollowPreview();
    void KeepPreviewTop();
    void HandleHotKey(int Key);
    void ReportBeforePrint(TReportMemo &View);
    void RebuildWithWarning();
    void UpdateTabButtons();
    void HookChart(TLsChart *Chart);
    void ZoomStep(int Delta);
    int ReadStoredZoom() const;
    int PreviewPage() const;

    bool m_reportCreated = false;
    bool m_built = false; // the first RefreshData has run
    // The pages painted into the preview (0-based; the others are blank until they come into view).
    int m_paintedFirst = 0;
    int m_paintedLast = -1;
    // The image pixels per printer pixel of the painted pages (PreviewPixels when they were painted).
    double m_paintedPixels = 0;
    // The pages the preview holds (the first ones laid out); the layout goes on by this many more.
    int m_previewSheets = 0;
    static constexpr int PreviewChunk = 100;
    bool m_followPending = false;
    // A new report opens at the top of its first page until the reader moves in the preview.
    bool m_previewAtTop = false;
    QGraphicsView *m_previewView = nullptr; // the preview's own view
    bool m_hasData = true;
    bool m_buildFailed = false; // the last build ended in an error the user was told of
    bool m_jobStopped = false;  // the last export or PDF print was stopped with "中止"
    // While PrintToPdfFile prints the chart tab: the one PDF every chart goes into.
    struct TChartPdf;
    TChartPdf *m_chartPdf = nullptr;
    int m_zoomSize = 98;
    int m_zoomRepeat = 0; // the step Timer1 repeats: -2, 2 or 0
    std::unique_ptr<QPrinter> m_previewPrinter;
};

// A new page of class T with its creation steps run.
template <class T>
T *NewReportPage()
{
    auto *page = new T;
    page->CreateReport();
    return page;
}

} // namespace reports
