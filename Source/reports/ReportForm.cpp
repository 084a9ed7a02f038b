#include "ReportForm.h"

#include "PeriodPresets.h"
#include "ReportExport.h"
#include "ReportOptionDlg.h"

#include "ColorUnit.h"
#include "FileChooser.h"
#include "LsChart.h"
#include "MainCtrl.h"
#include "PageHost.h"
#include "PrintGR.h"
#include "WrapRowLayout.h"

#include "BusinessUT.h"
#include "DBAccess.h"
#include "ErrProcess.h"
#include "IniUnt.h"
#include "ReportSet.h"
#include "SettingUT.h"
#include "tvUtils.h"
#include "WholeFile.h"

#include <QActionGroup>
#include <QDir>
#include <QPageRanges>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPieSeries>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QAbstractBarSeries>

#include <algorithm>
#include <cmath>

namespace reports {

TReportTypeSet &GlobalReportTypeSet()
{
    static TReportTypeSet styles; // the program's ini file, through the settings in force
    return styles;
}

QString CurrentBookFileName() { return CurrentConnection ? CurrentConnection->GetDatabase() : QString(); }

namespace {

const QString NoRecordText = QStringLiteral("本次查询没有记录！");
const QString BuildFailedText = QStringLiteral("报表没有生成：读取或整理数据时出错，详情已记入错误日志。");
const QString ZoomSection = QStringLiteral("ReportZoom");
constexpr int DefaultZoom = 98;

// The hourglass for the life of the object.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

TLsIniFile *programIni() { return Settings ? Settings->IniFile() : nullptr; }

// The progress of a print or an export of the report, page by page, in a small window with "中止"
// that shows once the job takes a while; the document's Progress while the object lives.
class TPageJob
{
public:
    TPageJob(QWidget *Page, TReportDoc &Doc, const QString &Doing, const QString &Title) : m_doc(Doc)
    {
        m_doc.Progress = [this, Page, Doing, Title](int Done, int Total) {
            if (!m_window && Done < Total && Total >= 20) {
                m_window = new QProgressDialog(Page);
                m_window->setObjectName(QStringLiteral("ReportJobProgress"));
                m_window->setWindowTitle(Title);
                m_window->setCancelButtonText(QStringLiteral("中止"));
                m_window->setWindowModality(Qt::WindowModal);
                m_window->setMinimumDuration(500);
                m_window->setAutoClose(false);
                m_window->setAutoReset(false);
            }
            if (!m_window)
                return true;
            m_window->setMaximum(Total);
            m_window->setLabelText(QStringLiteral("%1第%2页，共%3页…").arg(Doing).arg(std::min(Done + 1, Total)).arg(Total));
            m_window->setValue(Done); // a modal window lets "中止" be pressed meanwhile
            if (m_window->wasCanceled())
                m_stopped = true;
            return !m_stopped;
        };
    }
    ~TPageJob()
    {
        m_doc.Progress = nullptr;
        delete m_window;
    }
    TPageJob(const TPageJob &) = delete;
    TPageJob &operator=(const TPageJob &) = delete;
    // Whether the user stopped the job with "中止".
    bool Stopped() const { return m_stopped; }

private:
    TReportDoc &m_doc;
    QProgressDialog *m_window = nullptr;
    bool m_stopped = false;
};

QToolButton *toolButton(QWidget *Parent, const char *Name, const QString &Caption, const QString &Hint = {})
{
    auto *b = new QToolButton(Parent);
    b->setObjectName(QLatin1String(Name));
    b->setText(Caption);
    b->setToolTip(Hint.isEmpty() ? Caption : Hint);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Whether text without "," and blanks reads as a number below 0 (text that is none counts as 0).
// Only a text whose first other character is "-" can: every other text (most of a page's) is
// answered without reading it as a number.
bool belowZero(const QString &Text)
{
    const auto first = std::find_if(Text.cbegin(), Text.cend(), [](QChar C) { return C != u',' && !C.isSpace(); });
    if (first == Text.cend() || *first != u'-')
        return false;
    QString t = Text;
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok && v < 0;
}

} // namespace

TReportFormFm::TReportFormFm(QWidget *parent) : TChildForm(parent)
{
    ReportPage = true; // a stale page that was built gets UM_REBUILDREPORT instead of a reload
    BuildControls();
}

TReportFormFm::~TReportFormFm()
{
    if (!ReportSet || !m_reportCreated || ReportSet->GetIniFile()->FileName.isEmpty())
        return;
    try {
        ReportSet->SaveToIni();
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, QStringLiteral("保存报表设置"));
    }
}

void TReportFormFm::BuildControls()
{
    lbRPTCaption = new QLabel(CaptionBar());
    lbRPTCaption->setObjectName(QStringLiteral("lbRPTCaption"));
    lbRPTCaption->move(18, 8);
    QFont tf = lbRPTCaption->font();
    tf.setBold(true);
    lbRPTCaption->setFont(tf);
    lbRPTCaption->setStyleSheet(QStringLiteral("color:white;background:transparent"));

    QWidget *bar = ToolBar();
    // On a narrow page the buttons and the page count go onto a second line instead of being
    // squeezed until their captions are cut.
    QBoxLayout *tools = TWrapRowLayout::Install(bar);
    sbHowTo = toolButton(bar, "sbHowTo", QStringLiteral("如何做"));
    sbOption = toolButton(bar, "sbOption", QStringLiteral("选项"), QStringLiteral("报表定制"));
    sbtnExportToExcel = toolButton(bar, "sbtnExportToExcel", QStringLiteral("导出文件"));
    sbtnPrint = toolButton(bar, "sbtnPrint", QStringLiteral("打印"));
    SpPre = toolButton(bar, "SpPre", QStringLiteral("上一页"));
    Spnext = toolButton(bar, "Spnext", QStringLiteral("下一页"));
    SpZoomIn = toolButton(bar, "SpZoomIn", QStringLiteral("缩小"), QStringLiteral("缩小（小键盘的减号键）"));
    SpZoomout = toolButton(bar, "SpZoomout", QStringLiteral("放大"), QStringLiteral("放大（小键盘的加号键）"));
    SPZoom = toolButton(bar, "SPZoom", QStringLiteral("缩放"));
    lbPageCount = new QLabel(bar);
    lbPageCount->setObjectName(QStringLiteral("lbPageCount"));
    int at = 0; // before whatever the page base put there
    for (QWidget *b : std::initializer_list<QWidget *>{SpPre, Spnext, lbPageCount, SpZoomIn, SpZoomout, SPZoom,
                                                       sbtnExportToExcel, sbtnPrint, sbOption, sbHowTo})
        tools->insertWidget(at++, b);
    tools->insertStretch(at, 1);

    QWidget *client = ClientArea();
    auto *column = qobject_cast<QBoxLayout *>(client->layout());
    PnSimpleCustom = new QWidget(client);
    PnSimpleCustom->setObjectName(QStringLiteral("PnSimpleCustom"));
    PnSimpleCustom->setAutoFillBackground(true);
    CustomLayout = new QHBoxLayout(PnSimpleCustom);
    CustomLayout->setContentsMargins(6, 3, 6, 3);
    Sprefurbish = new QPushButton(QStringLiteral("刷新"), PnSimpleCustom);
    Sprefurbish->setObjectName(QStringLiteral("Sprefurbish"));
    CustomLayout->addWidget(Sprefurbish);
    CustomLayout->addStretch(1);
    column->addWidget(PnSimpleCustom);

    RzTabControl = new QTabBar(client);
    RzTabControl->setObjectName(QStringLiteral("RzTabControl"));
    RzTabControl->addTab(QStringLiteral("报 表"));
    RzTabControl->addTab(QStringLiteral("图 形"));
    RzTabControl->setExpanding(false);
    RzTabControl->hide(); // shown for pages with a chart tab
    column->addWidget(RzTabControl);

    PageControl = new QStackedWidget(client);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabSheet1 = new QWidget(PageControl);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget(PageControl);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl->addWidget(TabSheet1);
    PageControl->addWidget(TabSheet2);
    column->addWidget(PageControl, 1);

    m_previewPrinter = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    m_previewPrinter->setPageSize(QPageSize(QPageSize::A4));
    m_previewPrinter->setFullPage(true);
    ReportView = new QPrintPreviewWidget(m_previewPrinter.get(), TabSheet1);
    ReportView->setObjectName(QStringLiteral("ReportView"));
    ReportView->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *sheet = new QVBoxLayout(TabSheet1);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->addWidget(ReportView);
    new QVBoxLayout(TabSheet2);

    ProcMenu = new QMenu(this);
    ProcMenu->setObjectName(QStringLiteral("ProcMenu"));
    auto *group = new QActionGroup(ProcMenu);
    auto item = [&](const QString &Text, int Tag) {
        QAction *a = ProcMenu->addAction(Text);
        a->setCheckable(true);
        a->setData(Tag);
        group->addAction(a);
    };
    for (int percent : {200, 150, 100, 75, 50, 25, 10})
        item(QStringLiteral("%1%").arg(percent), percent);
    ProcMenu->addSeparator();
    item(QStringLiteral("适合窗口(&D)"), 1);
    ProcMenu->addSeparator();
    item(QStringLiteral("显示一页(&S)"), 2);
    item(QStringLiteral("显示两页(&T)"), 3);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(400);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(200);

    connect(ReportView, &QPrintPreviewWidget::paintRequested, this, &TReportFormFm::PaintPreview);
    connect(ReportView, &QPrintPreviewWidget::previewChanged, this, [this] {
        FollowPreview();
        UpdatePageCount();
    });
    connect(ReportView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &At) { ProcMenu->popup(ReportView->mapToGlobal(At)); });
    connect(Sprefurbish, &QPushButton::clicked, this, &TReportFormFm::SprefurbishClick);
    connect(sbOption, &QToolButton::clicked, this, &TReportFormFm::sbOptionClick);
    connect(RzTabControl, &QTabBar::currentChanged, this, &TReportFormFm::RzTabControlChange);
    connect(SPZoom, &QToolButton::clicked, this, &TReportFormFm::SPZoomClick);
    connect(ProcMenu, &QMenu::triggered, this, &TReportFormFm::N2001Click);
    connect(SpPre, &QToolButton::clicked, this, &TReportFormFm::SpPreClick);
    connect(Spnext, &QToolButton::clicked, this, &TReportFormFm::SpnextClick);
    connect(SpZoomIn, &QToolButton::clicked, this, &TReportFormFm::SpZoomInClick);
    connect(SpZoomout, &QToolButton::clicked, this, &TReportFormFm::SpZoomoutClick);
    connect(sbtnExportToExcel, &QToolButton::clicked, this, &TReportFormFm::sbtnExportToExcelClick);
    connect(sbtnPrint, &QToolButton::clicked, this, &TReportFormFm::sbtnPrintClick);
    connect(sbHowTo, &QToolButton::clicked, this, &TReportFormFm::sbHowToClick);
    connect(Timer1, &QTimer::timeout, this, &TReportFormFm::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TReportFormFm::Timer2Timer);
    SpZoomIn->installEventFilter(this);
    SpZoomout->installEventFilter(this);
    // The preview fits its page to the window whenever the window is resized, and centres the page
    // as it does: on a fresh report the top (title and first rows) must stay in view instead.
    m_previewView = ReportView->findChild<QGraphicsView *>();
    if (QGraphicsView *view = m_previewView) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        for (QScrollBar *bar : {view->verticalScrollBar(), view->horizontalScrollBar()})
            connect(bar, &QAbstractSlider::actionTriggered, this, [this] { m_previewAtTop = false; });
        // Paging by code scrolls without a change signal of the preview's own.
        connect(view->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this] {
            FollowPreview();
            UpdatePageCount();
        });
        connect(view->horizontalScrollBar(), &QAbstractSlider::valueChanged, this, &TReportFormFm::FollowPreview);
    }
    ApplyTheme();
}

void TReportFormFm::SetCaptionText(const QString &Title)
{
    if (!lbRPTCaption || lbRPTCaption->text() == Title)
        return;
    lbRPTCaption->setText(Title);
    lbRPTCaption->adjustSize();
}

void TReportFormFm::CreateReport()
{
    if (m_reportCreated)
        return;
    m_reportCreated = true;
    ReportSet = std::make_unique<TReportSet>();
    LoadReportSettings();
    const int index = ReportSet->ReportIndex;
    if (index >= 0 && index < int(ReportTitles.size()) && ReportSet->ReportTitle.trimmed().isEmpty())
        ReportSet->ReportTitle = ReportTitles.at(index);
    ReportPage = true;
    m_hasData = true;
    RzTabControl->setVisible(HasChart);
    SetCaptionText(windowTitle());
    SettingsLoaded();
}

void TReportFormFm::LoadReportSettings()
{
    const QString book = CurrentBookFileName();
    auto defaults = [&] {
        ReportSet->SetBook(book);
        ReportSet->Section = ReportClassName();
        HasChart = false;
        ReportSet->DateSectIndex = PeriodThisMonth;
        SetDefaultOptions();
    };
    defaults();
    // A stored range that ends before it begins cannot be built: the page's own period stands for it.
    const int defaultPreset = ReportSet->DateSectIndex;
    const TDateTime defaultBegin = ReportSet->GetBeginDate(), defaultEnd = ReportSet->GetEndDate();
    TLsIniFile *ini = ReportSet->GetIniFile();
    if (!ini->FileName.isEmpty() && QFileInfo::exists(ini->FileName) && ini->ReadSectionLines(ReportSet->Section) > 0) {
        try {
            ReportSet->LoadFromIni();
        } catch (const std::exception &e) {
            // A damaged section: the page's defaults, whole.
            TErrProcess::WriteExceptionLog(e, QStringLiteral("读取报表设置 ") + ReportSet->Section);
            ReportSet = std::make_unique<TReportSet>();
            defaults();
        }
    }
    if (ReportSet->DateSectIndex == PeriodCustom && RangeReversed(ReportSet->GetBeginDate(), ReportSet->GetEndDate())) {
        ReportSet->DateSectIndex = defaultPreset;
        ReportSet->SetBeginDate(defaultBegin);
        ReportSet->SetEndDate(defaultEnd);
    }
    const int index = ReportSet->ReportIndex;
    if (index >= 0 && index < int(ReportTitles.size()))
        setWindowTitle(ReportTitles.at(index));
    if (ReportSet->ReportTitle.isEmpty())
        ReportSet->ReportTitle = windowTitle() + QStringLiteral("表");
    // A stored preset always means the current period; only custom dates stay.
    if (ReportSet->DateSectIndex != PeriodCustom) {
        TDateTime begin = 0, end = 0;
        GetPeriodDates(ReportSet->DateSectIndex, begin, end);
        ReportSet->SetBeginDate(begin);
        ReportSet->SetEndDate(end);
    }
}

void TReportFormFm::WorkOutPeriod()
{
    const TDateTime begin = ReportSet->GetBeginDate(), end = ReportSet->GetEndDate();
    if (WorkOutPresetDates(*ReportSet))
        ShowMovedPeriod(begin, end);
}

void TReportFormFm::ShowMovedPeriod(TDateTime Begin, TDateTime End)
{
    if (ReportSet->GetBeginDate() != Begin || ReportSet->GetEndDate() != End)
        OptionsChanged();
}

bool TReportFormFm::GetCanPrint()
{
    CreateReport();
    return PageControl->currentIndex() == 1 ? true : m_hasData;
}

int TReportFormFm::GetPage()
{
    CreateReport();
    return RzTabControl->isHidden() ? 0 : RzTabControl->currentIndex();
}

void TReportFormFm::SetPage(int Value)
{
    CreateReport();
    TChildForm::SetPage(Value);
    if (RzTabControl->isHidden() || (Value != 0 && Value != 1) || Value == RzTabControl->currentIndex())
        return;
    if (m_built) {
        RzTabControl->setCurrentIndex(Value); // a built page builds the tab it turns to
        return;
    }
    // Not built yet: the first RefreshData builds the chosen tab.
    const QSignalBlocker blocker(RzTabControl);
    RzTabControl->setCurrentIndex(Value);
    PageControl->setCurrentIndex(Value);
    UpdateTabButtons();
}

void TReportFormFm::RefreshData()
{
    CreateReport();
    WorkOutPeriod();
    m_hasData = true;
    RzTabControl->setVisible(HasChart);
    SetCaptionText(windowTitle());
    // The zoom first: the preview paints the pages its view shows at that zoom.
    const int zoom = ReadStoredZoom();
    if (zoom >= 10 && zoom <= 500) {
        m_zoomSize = zoom;
        ReportView->setZoomFactor(zoom / 100.0);
    }
    RefreshActiveTab();
    m_built = true;
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
    TChildForm::RefreshData();
}

QString TReportFormFm::GetTitle() { return windowTitle(); }

QString TReportFormFm::ReportClassName() const
{
    const QString name = ClassName();
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

void TReportFormFm::ApplyTheme()
{
    TChildForm::ApplyTheme();
    if (!PnSimpleCustom)
        return;
    QPalette p = PnSimpleCustom->palette();
    p.setColor(QPalette::Window, ToQColor(CurrentScheme().ChildForm.PanelColor));
    PnSimpleCustom->setPalette(p);
    SetStyleSheetOnce(RzTabControl, QStringLiteral("QTabBar::tab:selected{background:%1}")
                                        .arg(ToQColor(CurrentScheme().ReportForm.ToolbarColor).name()));
}

void TReportFormFm::SetStyleSheetOnce(QWidget *Widget, const QString &Sheet)
{
    if (Widget->styleSheet() != Sheet)
        Widget->setStyleSheet(Sheet);
}

void TReportFormFm::ThemeBorders(std::initializer_list<QWidget *> Panels)
{
    const QString colour = ToQColor(CurrentScheme().ChildForm.BGColor).name();
    for (QWidget *panel : Panels) {
        if (!panel)
            continue;
        panel->setAttribute(Qt::WA_StyledBackground, true);
        if (qobject_cast<QGroupBox *>(panel))
            // A group box keeps its caption above the border, clear of it.
            SetStyleSheetOnce(panel,
                              QStringLiteral("QGroupBox#%1{border:2px solid %2;margin-top:1.4em;padding-top:2px}"
                                             "QGroupBox#%1::title{subcontrol-origin:margin;left:8px;padding:0 3px}")
                                  .arg(panel->objectName(), colour));
        else
            SetStyleSheetOnce(panel, QStringLiteral("#%1{border:2px solid %2}").arg(panel->objectName(), colour));
    }
}

void TReportFormFm::ThemeCharts(std::initializer_list<TLsChart *> Charts)
{
    const QColor back = ToQColor(CurrentScheme().ChildForm.ChartColor);
    for (TLsChart *chart : Charts) {
        if (!chart)
            continue;
        chart->setBackgroundBrush(back);
        chart->chart()->setBackgroundBrush(back);
    }
}

void TReportFormFm::FormatCell(TReportMemo &View, const TReportFontEX &Style, const QString &Text)
{
    View.BackColor = ToQColor(Style.BackColor);
    const bool red = View.Red || belowZero(Text)
                     || (!View.Name.isEmpty() && RedMemoNames.contains(View.Name + QLatin1Char(',')));
    View.FontColor = red ? QColor(Qt::red) : ToQColor(Style.FontColor);
    View.Bold = Style.Bolded;
}

void TReportFormFm::BuildReport()
{
    RedMemoNames.clear();
    GlobalReportTypeSet().LoadFromIni();
    Report.Clear();
    Report.Formatter = [this](TReportMemo &Memo) { ReportBeforePrint(Memo); };
    m_previewSheets = 0;
    ReportView->updatePreview();
    UpdatePageCount();
    if (isVisible() && ReportView->isVisible())
        ReportView->setFocus();
}

void TReportFormFm::ShowReport()
{
    Report.Title = GetTitle();
    Report.PrintDate = jetdate::toDate(ReportToday());
    Report.Formatter = [this](TReportMemo &Memo) { ReportBeforePrint(Memo); };
    // The first pages are laid out now, the rest as the reader pages on.
    Report.ResetLayout();
    m_previewPrinter->setPageOrientation(Report.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    AimPreviewWindow(0);
    m_previewSheets = PreviewSheets(0);
    ReportView->updatePreview();
    UpdatePageCount();
    if (ReportView->pageCount() > 0)
        ReportView->setCurrentPage(1);
    m_previewAtTop = true;
    KeepPreviewTop();
    FollowPreview(); // the pages in view once the preview has placed them
}

void TReportFormFm::KeepPreviewTop()
{
    if (!m_previewAtTop || ReportView->currentPage() != 1)
        return;
    if (QGraphicsView *view = m_previewView) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
    }
}

void TReportFormFm::PaintPreview(QPrinter *Printer)
{
    // The preview replays what is painted here at every paint of its view: pages painted as images
    // at the view's scale replay as a copy of pixels, instead of laying out every text again.
    m_paintedPixels = PreviewPixels();
    if (!Report.IsEmpty() && m_previewSheets > 0) // an empty report shows no page
        Report.Print(Printer, m_paintedFirst, m_paintedLast, m_previewSheets, m_paintedPixels);
}

double TReportFormFm::PreviewPixels() const
{
    if (!m_previewView)
        return 0;
    const double pixels = m_previewView->transform().m11() * m_previewView->viewport()->devicePixelRatioF();
    // Beyond a few million pixels (a zoom of about twice the paper) a page stays a vector page.
    const double printerPixels = m_previewPrinter->resolution() / 96.0;
    const double area = Report.PageWidth() * printerPixels * pixels * Report.PageHeight() * printerPixels * pixels;
    return pixels > 0 && area <= 4.0e6 ? pixels : 0;
}

int TReportFormFm::PreviewReach() const
{
    // The pages a screen can show at the preview's zoom, and as many again on either side.
    const double pageHeight = std::max(1.0, Report.PageHeight() * ReportView->zoomFactor());
    const int onScreen = int(std::ceil(ReportView->height() / pageHeight));
    return std::clamp(onScreen + 2, 3, 200);
}

int TReportFormFm::PreviewSheets(int Page)
{
    // The preview holds the pages laid out: a chunk beyond the page on screen, every page of a report
    // that has no more.
    Report.LayOutTo(Page + PreviewReach() + PreviewChunk - 1);
    return Report.PagesLaidOut();
}

std::pair<int, int> TReportFormFm::VisiblePreviewPages() const
{
    QGraphicsView *view = m_previewView;
    if (!view || !view->scene())
        return {-1, -1};
    // The scene holds one item per page, laid out in reading order (top to bottom, left to right).
    QList<QGraphicsItem *> items = view->scene()->items();
    std::sort(items.begin(), items.end(), [](const QGraphicsItem *A, const QGraphicsItem *B) {
        const QPointF a = A->sceneBoundingRect().topLeft(), b = B->sceneBoundingRect().topLeft();
        return a.y() < b.y() || (a.y() == b.y() && a.x() < b.x());
    });
    const QRect shown = view->viewport()->rect();
    int first = -1, last = -1;
    for (int i = 0; i < int(items.size()); ++i) {
        const QRect at = view->mapFromScene(items.at(i)->sceneBoundingRect()).boundingRect() & shown;
        if (at.isEmpty())
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
    return {first, last};
}

void TReportFormFm::AimPreviewWindow(int Page)
{
    // Before the preview holds the report's pages: those a screen shows from the top of Page, at the
    // view's scale (in a fitting mode the preview's zoom factor does not say it).
    const double scale = m_previewView ? m_previewView->transform().m22() : ReportView->zoomFactor();
    const double pageHeight = std::max(1.0, Report.PageHeight() * m_previewPrinter->resolution() / 96.0 * scale);
    const int height = m_previewView ? m_previewView->viewport()->height() : ReportView->height();
    const int onScreen = std::max(1, int(std::ceil(height / pageHeight)));
    m_paintedFirst = Page;
    m_paintedLast = Page + onScreen - 1;
}

void TReportFormFm::FollowPreview()
{
    // Only the pages in view are painted into the preview (painting a page costs as much as showing
    // it, and a long report has hundreds): once the reader brings another page into view, the preview
    // is painted again for the pages then in view, and once the reader nears the last page laid out,
    // the next pages are laid out into it. The new painting runs before the view paints again.
    if (m_followPending || Report.IsEmpty() || ReportView->pageCount() == 0)
        return;
    const auto [first, last] = VisiblePreviewPages();
    if (first < 0)
        return;
    const bool more = !Report.AllLaidOut() && last + PreviewReach() >= m_previewSheets - 1;
    // A page painted as an image at another scale (a new zoom, a re-fit) is painted again.
    const bool rescaled = PreviewPixels() != m_paintedPixels;
    if (!more && !rescaled && first >= m_paintedFirst && last <= m_paintedLast)
        return;
    m_followPending = true;
    QTimer::singleShot(0, this, [this] {
        m_followPending = false;
        if (Report.IsEmpty() || ReportView->pageCount() == 0)
            return;
        const auto [first, last] = VisiblePreviewPages();
        if (first < 0)
            return;
        const int current = ReportView->currentPage();
        m_paintedFirst = first;
        m_paintedLast = last;
        m_previewSheets = PreviewSheets(last);
        ReportView->updatePreview();
        ReportView->setCurrentPage(current);
        UpdatePageCount();
        FollowPreview(); // a re-fit of the new pages may have brought others into view
    });
}

void TReportFormFm::ChartPages(int &Page, int &Count)
{
    Page = Count = 1;
    for (TLsChart *chart : {GetPieSeries(), GetSecondSeries()})
        if (chart && chart->PageCount() > 1) {
            Page = chart->Page() + 1;
            Count = chart->PageCount();
            return;
        }
}

void TReportFormFm::UpdatePageCount()
{
    if (PageControl->currentIndex() == 1) {
        // The chart tab counts the pages of its paged chart, as the chart's corner does.
        int page = 1, count = 1;
        ChartPages(page, count);
        lbPageCount->setText(count > 1 ? QStringLiteral("第%1页，共%2页").arg(page).arg(count) : QString());
        return;
    }
    const int sheets = ReportView->pageCount();
    if (Report.IsEmpty() || sheets == 0 || m_previewSheets == 0) {
        lbPageCount->clear();
        return;
    }
    const int current = std::max(1, ReportView->currentPage());
    lbPageCount->setText(Report.AllLaidOut() ? QStringLiteral("第%1页，共%2页").arg(current).arg(Report.PagesLaidOut())
                                             : QStringLiteral("第%1页，已排出%2页").arg(current).arg(Report.PagesLaidOut()));
}

void TReportFormFm::ReportBeforePrint(TReportMemo &View)
{
    ApplyBandStyle(View, View.Tag, View.Text, GlobalReportTypeSet());
}

void TReportFormFm::ApplyBandStyle(TReportMemo &View, int Tag, const QString &Text, const TReportTypeSet &TypeSet)
{
    const TReportFontEX *style = nullptr;
    switch (Tag) {
    case BandTitle: style = &TypeSet.TitleStyle; break;
    case BandPageHead: style = &TypeSet.PageheadStyle; break;
    case BandHead: style = &TypeSet.HeadStyle; break;
    case BandDetail: style = &TypeSet.DetailStyle; break;
    case BandSubtotal: style = &TypeSet.SubtotalStyle; break;
    case BandTotal: style = &TypeSet.AlltoldStyle; break;
    default:
        if (View.Red)
            View.FontColor = Qt::red; // a designed memo keeps its look but for the amount's sign
        return;
    }
    FormatCell(View, *style, Text);
}

void TReportFormFm::SetHasData(bool Value)
{
    m_hasData = Value;
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
}

void TReportFormFm::SetZoomSize(int Value)
{
    if (Value > 500 || Value < 10)
        return;
    m_zoomSize = Value;
    ReportView->setZoomFactor(Value / 100.0);
    FollowPreview();
    if (TLsIniFile *ini = programIni())
        ini->WriteInteger(ZoomSection, ReportClassName(), Value);
}

int TReportFormFm::ReadStoredZoom() const
{
    TLsIniFile *ini = programIni();
    return ini ? ini->ReadInteger(ZoomSection, ReportClassName(), DefaultZoom) : DefaultZoom;
}

void TReportFormFm::RefreshActiveTab()
{
    m_buildFailed = false;
    // A read of the build that found the book cut short under the program: its box says all there
    // is to say, and what the build read (nothing, or part of the rows) is no figure of the book.
    const quint64 changedBefore = ChangedBookFindings();
    const auto showNothing = [this] {
        m_buildFailed = true;
        Report.Clear();
        ReportView->updatePreview();
        for (TLsChart *chart : {GetPieSeries(), GetSecondSeries()})
            if (chart)
                chart->Clear();
        m_hasData = false;
        if (MainCtrl)
            MainCtrl->UpdateCanPrint();
    };
    try {
        if (PageControl->currentIndex() == 1) {
            BuildChart();
            HookChart(GetPieSeries());
            HookChart(GetSecondSeries());
        } else {
            BuildReport();
        }
    } catch (const std::exception &e) {
        // Whatever broke, the user reads Chinese and the log keeps the details.
        TErrProcess::WriteExceptionLog(e, QStringLiteral("生成报表 ") + ReportClassName());
        NoteDiskFailure(e);
        showNothing();
        if (ChangedBookFindings() == changedBefore)
            ShowMsgBox(BuildFailedText);
        return;
    }
    if (ChangedBookFindings() != changedBefore)
        showNothing();
}

bool TReportFormFm::PeriodAccepted()
{
    if (!ReportSet || ReportSet->DateSectIndex != PeriodCustom
        || !RangeReversed(ReportSet->GetBeginDate(), ReportSet->GetEndDate()))
        return true;
    ShowMsgBox(ReversedRangeText(false));
    return false;
}

void TReportFormFm::RebuildWithWarning()
{
    // A preset period ("所有", "本月", ...) covers the book as it is now: an entry dated later than
    // the last build is counted.
    WorkOutPeriod();
    if (!PeriodAccepted())
        return;
    m_hasData = true;
    {
        WaitCursor wait;
        Sprefurbish->setEnabled(false);
        RefreshActiveTab();
        Sprefurbish->setEnabled(true);
    }
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
    if (!m_hasData && !m_buildFailed)
        ShowMsgBox(NoRecordText);
}

void TReportFormFm::SprefurbishClick() { RebuildWithWarning(); }

void TReportFormFm::sbOptionClick()
{
    CreateReport();
    if (ShowReportOptions(*ReportSet) != QDialog::Accepted)
        return;
    OptionsChanged();
    RebuildWithWarning();
}

void TReportFormFm::RzTabControlChange(int Index)
{
    RzTabControl->setEnabled(false);
    PageControl->setCurrentIndex(Index == 1 ? 1 : 0);
    if (MainCtrl)
        MainCtrl->UpdateCanPrint();
    if (PeriodAccepted())
        RefreshActiveTab();
    RzTabControl->setEnabled(true);
    UpdateTabButtons();
}

void TReportFormFm::UpdateTabButtons()
{
    const bool report = PageControl->currentIndex() == 0;
    for (QToolButton *b : {SPZoom, SpZoomIn, SpZoomout, Spnext, SpPre, sbtnExportToExcel, sbtnPrint})
        b->setVisible(report);
    for (TLsChart *chart : {GetPieSeries(), GetSecondSeries()})
        if (chart)
            connect(chart, &TLsChart::PageShown, this, &TReportFormFm::UpdatePageCount, Qt::UniqueConnection);
    UpdatePageCount();
}

int TReportFormFm::PreviewPage() const { return ReportView->pageCount() > 0 ? ReportView->currentPage() : 0; }

void TReportFormFm::SPZoomClick()
{
    if (ReportView->pageCount() > 0)
        ProcMenu->popup(SPZoom->mapToGlobal(QPoint(0, SPZoom->height())));
}

void TReportFormFm::N2001Click(QAction *Item)
{
    if (!Item || ReportView->pageCount() == 0)
        return;
    if (ReportView->currentPage() < 1)
        ReportView->setCurrentPage(1);
    const int tag = Item->data().toInt();
    if (tag > 3) {
        ReportView->setViewMode(QPrintPreviewWidget::SinglePageView);
        ReportView->setZoomFactor(tag / 100.0);
    } else if (tag == 1) {
        ReportView->setViewMode(QPrintPreviewWidget::SinglePageView);
        ReportView->fitToWidth();
    } else if (tag == 2) {
        ReportView->setViewMode(QPrintPreviewWidget::SinglePageView);
        ReportView->fitInView();
    } else if (tag == 3) {
        ReportView->setViewMode(QPrintPreviewWidget::FacingPagesView);
        ReportView->fitInView();
    }
    Item->setChecked(true);
    SetZoomSize(int(std::lround(ReportView->zoomFactor() * 100)));
}

void TReportFormFm::SpPreClick()
{
    if (ReportView->pageCount() > 0 && ReportView->currentPage() > 1)
        ReportView->setCurrentPage(ReportView->currentPage() - 1);
}

void TReportFormFm::SpnextClick()
{
    if (ReportView->pageCount() > 0 && ReportView->currentPage() < ReportView->pageCount())
        ReportView->setCurrentPage(ReportView->currentPage() + 1);
}

void TReportFormFm::ZoomStep(int Delta)
{
    const int before = m_zoomSize;
    SetZoomSize(m_zoomSize + Delta);
    if (m_zoomSize == before)
        Timer1->stop(); // the end of the range stops the repeat
}

void TReportFormFm::SpZoomInClick() { ZoomStep(-2); }
void TReportFormFm::SpZoomoutClick() { ZoomStep(2); }

void TReportFormFm::Timer1Timer()
{
    Timer1->setInterval(100);
    if (m_zoomRepeat == 0)
        Timer1->stop();
    else
        ZoomStep(m_zoomRepeat);
}

void TReportFormFm::Timer2Timer()
{
    if (TLsChart *chart = GetPieSeries())
        chart->RotatePie(1);
}

void TReportFormFm::HookChart(TLsChart *Chart)
{
    if (!Chart || !Chart->chart())
        return;
    if (Chart == GetPieSeries())
        Chart->viewport()->installEventFilter(this); // its right click turns it (once: a filter is kept once)
    auto hand = [Chart](bool On) {
        if (On)
            Chart->setCursor(Qt::PointingHandCursor);
        else
            Chart->unsetCursor();
    };
    for (QAbstractSeries *s : Chart->chart()->series()) {
        if (s->property("ReportHooked").toBool())
            continue; // a series that stays between builds is hooked once
        s->setProperty("ReportHooked", true);
        if (auto *pie = qobject_cast<QPieSeries *>(s)) {
            // The slice under the pointer is outlined with a black pen of width 3.
            connect(
                pie, &QPieSeries::hovered, Chart,
                [hand](QPieSlice *Slice, bool On) {
                    hand(On);
                    if (!Slice)
                        return;
                    QPen pen = Slice->pen();
                    if (On)
                        pen.setColor(Qt::black);
                    pen.setWidth(On ? 3 : 1);
                    Slice->setPen(pen);
                });
        } else if (auto *bars = qobject_cast<QAbstractBarSeries *>(s)) {
            connect(bars, &QAbstractBarSeries::hovered, Chart, [hand](bool On, int, QBarSet *) { hand(On); });
        }
    }
}

bool TReportFormFm::eventFilter(QObject *watched, QEvent *event)
{
    // A right click on the page's pie starts or stops its turning.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        TLsChart *pie = GetPieSeries();
        if (pie && watched == pie->viewport()) {
            if (Timer2->isActive())
                Timer2->stop();
            else
                Timer2->start();
            return true;
        }
    }
    if (m_previewView && (watched == m_previewView || watched == m_previewView->viewport())) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
            // After the preview's own re-fit, which follows this event; a larger view may show more pages.
            if (m_previewAtTop)
                QTimer::singleShot(0, this, &TReportFormFm::KeepPreviewTop);
            QTimer::singleShot(0, this, &TReportFormFm::FollowPreview);
            break;
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            m_previewAtTop = false;
            break;
        default:
            break;
        }
    }
    if (watched == SpZoomIn || watched == SpZoomout) {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_zoomRepeat = watched == SpZoomIn ? -2 : 2;
            Timer1->setInterval(400);
            Timer1->start();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_zoomRepeat = 0;
            Timer1->stop();
        }
    }
    return TChildForm::eventFilter(watched, event);
}

void TReportFormFm::HandleHotKey(int Key)
{
    if (Key == VK_F5) {
        if (Sprefurbish->isEnabled())
            Sprefurbish->click();
        return;
    }
    if (PageControl->currentIndex() != 0)
        return;
    auto *view = ReportView->findChild<QGraphicsView *>();
    QScrollBar *v = view ? view->verticalScrollBar() : nullptr;
    QScrollBar *h = view ? view->horizontalScrollBar() : nullptr;
    switch (Key) {
    case VK_PRIOR: if (v) v->setValue(v->value() - v->pageStep()); break;
    case VK_NEXT: if (v) v->setValue(v->value() + v->pageStep()); break;
    case VK_UP: if (v) v->setValue(v->value() - v->singleStep()); break;
    case VK_DOWN: if (v) v->setValue(v->value() + v->singleStep()); break;
    case VK_LEFT: if (h) h->setValue(h->value() - h->singleStep()); break;
    case VK_RIGHT: if (h) h->setValue(h->value() + h->singleStep()); break;
    case VK_HOME: if (h) h->setValue(h->minimum()); break;
    case VK_END: if (h) h->setValue(h->maximum()); break;
    case VK_ADD:
        if (ReportView->zoomFactor() * 100 <= 500)
            SetZoomSize(m_zoomSize + 2);
        break;
    case VK_SUBTRACT:
        if (ReportView->zoomFactor() * 100 >= 50)
            SetZoomSize(m_zoomSize - 2);
        break;
    default: break;
    }
}

bool TReportFormFm::HandleMessage(win::WindowMessageEvent &Message)
{
    switch (Message.msg()) {
    case UM_SHOWNODATA:
        if (!m_hasData && !m_buildFailed)
            ShowMsgBox(NoRecordText);
        return true;
    case UM_REBUILDREPORT:
        return true; // a built report is rebuilt only on request
    case WM_HOTKEY:
        HandleHotKey(int(Message.lParam()));
        return true;
    default:
        return TChildForm::HandleMessage(Message);
    }
}

void TReportFormFm::showEvent(QShowEvent *event)
{
    TChildForm::showEvent(event);
    win::PostMessageToWindow(this, UM_SHOWNODATA);
}

void TReportFormFm::closeEvent(QCloseEvent *event)
{
    Timer2->stop();
    TChildForm::closeEvent(event);
}

void TReportFormFm::sbtnPrintClick()
{
    if (GetCanPrint())
        Print();
}

struct TReportFormFm::TChartPdf
{
    QPrinter *Printer = nullptr;
    QPainter Painter;
    int Sheets = 0;
    bool Failed = false;
};

void TReportFormFm::Print()
{
    if (!InstalledPrinters().isEmpty()) {
        TChildForm::Print();
        return;
    }
    // No printer at all: a PDF file of what the page would print.
    m_jobStopped = false;
    PrintToChosenPdf(
        GetTitle(), jetdate::toDate(ReportToday()), [this](const QString &FileName) { return PrintToPdfFile(FileName); },
        [this] { return m_jobStopped; });
}

bool TReportFormFm::PrintToPdfFile(const QString &FileName)
{
    if (PageControl->currentIndex() != 1) {
        if (Report.IsEmpty() || Report.PageCount() == 0)
            return false;
        Report.Formatter = [this](TReportMemo &Memo) { ReportBeforePrint(Memo); };
        TPageJob job(this, Report, QStringLiteral("正在打印"), GetTitle());
        const bool written = ExportReportPdf(Report, FileName);
        m_jobStopped = job.Stopped();
        return written;
    }
    return WritePdfFile(FileName, [this](QPrinter &Printer) {
        TChartPdf pdf;
        pdf.Printer = &Printer;
        Printer.setPageOrientation(QPageLayout::Landscape);
        m_chartPdf = &pdf;
        try {
            PrintChart();
        } catch (...) {
            m_chartPdf = nullptr;
            throw;
        }
        m_chartPdf = nullptr;
        const bool painted = pdf.Painter.isActive() ? pdf.Painter.end() : false;
        return painted && pdf.Sheets > 0 && !pdf.Failed;
    });
}

void TReportFormFm::PrintPage()
{
    if (PageControl->currentIndex() == 1)
        PrintChart();
    else
        PrintReport();
}

void TReportFormFm::PrintReport()
{
    if (Report.IsEmpty() || Report.PageCount() == 0)
        return;
    QPrinter *printer = Printer();
    // The program's printer is shared: a page range chosen for an earlier print does not carry over.
    printer->setPrintRange(QPrinter::AllPages);
    printer->setPageRanges(QPageRanges());
    if (!ConfirmPrint())
        return;
    QPageRanges pages;
    if (printer->printRange() == QPrinter::PageRange)
        pages = printer->pageRanges();
    else if (printer->printRange() == QPrinter::CurrentPage)
        pages.addPage(std::max(1, ReportView->currentPage()));
    if (printer->printRange() != QPrinter::AllPages && (pages.isEmpty() || pages.firstPage() > Report.PageCount())) {
        ShowMsgBox(QStringLiteral("所选页码超出报表的页数（共%1页），没有打印。").arg(Report.PageCount()));
        return;
    }
    TPageJob job(this, Report, QStringLiteral("正在打印"), GetTitle());
    if (!Report.PrintPages(printer, pages) && !job.Stopped())
        ShowErrorBox(QStringLiteral("打印机没有正确安装，系统将无法打印！"), QStringLiteral("E_00401"));
}

bool TReportFormFm::PrintChartTitled(TLsChart *Chart, const QString &Title)
{
    if (!Chart)
        return false;
    const QString before = Chart->Title();
    Chart->SetTitle(Title.toHtmlEscaped());
    if (QGraphicsLayout *layout = Chart->chart()->layout())
        layout->activate(); // the title takes its place before the chart is drawn
    auto render = [&](QPainter &Painter) {
        const QRect page = Painter.viewport();
        const QSize size = Chart->size().scaled(page.size(), Qt::KeepAspectRatio);
        Chart->render(&Painter, QRectF(QPointF(page.x() + (page.width() - size.width()) / 2.0, page.y()), size));
    };
    bool printed = false;
    if (TChartPdf *pdf = m_chartPdf) {
        // Printing to a PDF file: every chart of the page onto its own sheet of the one file.
        if (pdf->Sheets == 0) {
            pdf->Printer->setDocName(Title);
            printed = pdf->Painter.begin(pdf->Printer);
        } else {
            printed = pdf->Printer->newPage();
        }
        if (printed) {
            render(pdf->Painter);
            ++pdf->Sheets;
        } else {
            pdf->Failed = true;
        }
    } else {
        QPrinter *printer = Printer();
        printer->setPageOrientation(QPageLayout::Landscape);
        printer->setDocName(Title);
        QPainter painter;
        if (painter.begin(printer)) {
            render(painter);
            printed = painter.end();
        }
    }
    Chart->SetTitle(before);
    if (QGraphicsLayout *layout = Chart->chart()->layout())
        layout->activate();
    return printed;
}

bool TReportFormFm::ExportToFile(const QString &FileName)
{
    Report.Formatter = [this](TReportMemo &Memo) { ReportBeforePrint(Memo); };
    TPageJob job(this, Report, QStringLiteral("正在导出"), GetTitle());
    m_jobStopped = false;
    const bool written = QFileInfo(FileName).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0
                             ? ExportReportPdf(Report, FileName)
                             : ExportReportFile(Report, FileName);
    m_jobStopped = job.Stopped();
    return written;
}

void TReportFormFm::sbtnExportToExcelClick()
{
    if (!GetCanPrint())
        return;
    TFileChoice choice;
    choice.Save = true;
    choice.Title = QStringLiteral("导出文件");
    choice.Filter = QStringLiteral("Excel文件(*.xls);;PDF文件(*.pdf)");
    choice.DefaultSuffix = QStringLiteral("xls");
    // The proposed name in the user's documents folder.
    choice.Folder = QDir(UserFilesFolder()).filePath(ExportFileName(GetTitle(), jetdate::toDate(ReportToday())));
    const QString chosen = ChooseFile(choice);
    if (chosen.isEmpty())
        return;
    bool written = false;
    ClearWholeFileFailure();
    {
        WaitCursor wait;
        written = ExportToFile(chosen);
    }
    if (written)
        ShowMsgBox(QStringLiteral("报表已导出到：") + QDir::toNativeSeparators(chosen), QString(), MB_ICONINFORMATION);
    else if (m_jobStopped)
        ShowMsgBox(QStringLiteral("导出已中止，文件没有写入：") + chosen, QString(), MB_ICONINFORMATION);
    else
        ShowMsgBox(WithReason(QStringLiteral("导出文件失败，文件没有写入：") + chosen, LastWholeFileFailure()));
}

} // namespace reports
