#pragma once
// What the report tests share: a book made from the template with settings of their own (the
// program's ini file in the test's folder), today fixed by the test, the message boxes, the help
// topics and the printers recorded or given by the test, and a report page whose rows, chart and
// prints the test sets and counts.
#include "ReportForm.h"
#include "PeriodPresets.h"

#include "FileChooser.h"
#include "LsChart.h"
#include "PageHost.h"
#include "PrintGR.h"
#include "ThemeUI.h"

#include "IniUnt.h"
#include "ReportSet.h"
#include "SettingUT.h"
#include "TemplateBook.h"
#include "tvUtils.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QDate>
#include <QDir>
#include <QPrinter>
#include <QProcess>

#include <functional>
#include <map>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString &Text, std::ostream *os) { *os << '"' << Text.toStdString() << '"'; }
inline std::ostream &operator<<(std::ostream &os, const QString &Text) { return os << Text.toStdString(); }

namespace reporttest {

inline void pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

inline TDateTime day(int Y, int M, int D) { return jetdate::encodeDate(Y, M, D); }
inline QString dayText(TDateTime Day) { return jetdate::formatDate(Day); }

// The printed rows of every page of Doc: the non-blank texts at one height joined by "|", a red
// text marked with "!".
inline QStringList printedRows(reports::TReportDoc &Doc)
{
    QStringList out;
    for (int p = 0; p < Doc.PageCount(); ++p) {
        std::map<int, QStringList> rows;
        for (const reports::TPlacedMemo &m : Doc.PageMemos(p))
            if (!m.Memo.Text.trimmed().isEmpty())
                rows[m.Top] << m.Memo.Text + (m.Memo.FontColor == QColor(Qt::red) ? QStringLiteral("!") : QString());
        for (const auto &[top, cells] : rows)
            out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// pdftotext of one page (1-based) or of the whole file.
inline QString pdfText(const QString &Pdf, int Page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (Page > 0)
        args << QStringLiteral("-f") << QString::number(Page) << QStringLiteral("-l") << QString::number(Page);
    args << Pdf << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString &Pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {Pdf});
    p.waitForFinished(30000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Runs Step on the modal dialog its opener is about to show; a dialog the step leaves open is
// cancelled after a while, so that a failing test cannot hang.
template <class T>
void whenModal(std::function<void(T *)> Step)
{
    QTimer::singleShot(0, [Step] {
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        Step(qobject_cast<T *>(dialog.data()));
        if (dialog && dialog->isVisible())
            QTimer::singleShot(3000, dialog, [dialog] {
                if (dialog && dialog->isVisible())
                    dialog->reject();
            });
    });
}

// A picture of the window into the folder REPORT_SHOTS names, when it names one (to look at).
inline void saveShot(QWidget *Window, const QString &Name)
{
    const QString shots = qEnvironmentVariable("REPORT_SHOTS");
    if (!shots.isEmpty())
        Window->grab().save(shots + QLatin1Char('/') + Name + QStringLiteral(".png"));
}

// The "Page size" line of pdfinfo.
inline QString pdfPageSize(const QString &Pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {Pdf});
    p.waitForFinished(30000);
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Page size:")))
            return line.mid(10).trimmed();
    return {};
}

// A report page: Rows detail rows (every fifth amount negative), a pie on the chart tab, counters.
// A kind of report page by name, made as the controller makes it.
struct PageCase
{
    const char *name;
    std::function<reports::TReportFormFm *()> make;
};

template <class T>
PageCase pageCase(const char *Name)
{
    return {Name, [] { return static_cast<reports::TReportFormFm *>(reports::NewReportPage<T>()); }};
}

class TTestReportFm : public reports::TReportFormFm
{
    Q_OBJECT
public:
    explicit TTestReportFm(int TitleIndex = 0, bool WithChart = true, const QString &Caption = {})
        : m_titleIndex(TitleIndex), m_withChart(WithChart)
    {
        if (!Caption.isEmpty())
            setWindowTitle(Caption);
        Chart = new TLsChart(TabSheet2);
        Chart->setObjectName(QStringLiteral("TestChart"));
        TabSheet2->layout()->addWidget(Chart);
    }

    void SetDefaultOptions() override
    {
        ReportSet->ReportIndex = m_titleIndex;
        ReportSet->AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
        HasChart = m_withChart;
    }
    void BuildReport() override
    {
        TReportFormFm::BuildReport();
        ++Builds;
        // As the report pages read: a read that fails logs and gives no rows, and the rows are
        // built all the same.
        if (ReadsBook) {
            TLsQuery read;
            read.OpenSQL(QStringLiteral("select * from TBCategory"));
        }
        if (Rows == 0) {
            SetHasData(false);
            return;
        }
        using namespace reports;
        TReportRow title;
        title.Height = 30;
        TReportCell t;
        t.Text = ReportSet->GetReportTitle();
        t.Width = Report.ContentWidth();
        t.Tag = BandTitle;
        t.FontSize = 14;
        t.Align = Qt::AlignCenter;
        title.Cells << t;
        Report.AddTitleRow(title);
        TReportRow head;
        for (const auto &[text, left] : {std::pair{"日期", 0}, std::pair{"收支项目", 150}, std::pair{"金额", 450}}) {
            TReportCell c;
            c.Text = QString::fromUtf8(text);
            c.Left = left;
            c.Width = 150;
            c.Tag = BandHead;
            head.Cells << c;
        }
        Report.AddHeadRow(head);
        for (int i = 1; i <= Rows; ++i) {
            TReportRow row;
            TReportCell d;
            d.Text = QDate(2024, 1, 1).addDays(i).toString(QStringLiteral("yyyy-MM-dd"));
            d.Width = 150;
            TReportCell n;
            n.Text = QStringLiteral("项目%1").arg(i);
            n.Left = 150;
            n.Width = 150;
            row.Cells << d << n << AmountCell(Amount(i), 450, 150);
            Report.AddRow(row);
        }
        ShowReport();
    }
    void BuildChart() override
    {
        ++ChartBuilds;
        if (ReadsBook) {
            TLsQuery read;
            read.OpenSQL(QStringLiteral("select * from TBCategory"));
        }
        Chart->SetTitle(QStringLiteral("收支构成"));
        Chart->ShowPie({{QStringLiteral("食品"), 300}, {QStringLiteral("交通"), 120}});
    }
    void PrintChart() override
    {
        ++ChartPrints;
        PrintChartTitled(Chart, QStringLiteral("收支构成图"));
    }
    TLsChart *GetPieSeries() override { return Chart; }
    void OptionsChanged() override { ++OptionChanges; }

    static double Amount(int Row) { return Row % 5 == 0 ? -10.5 * Row : 1000.25 * Row; }

    int Rows = 75;
    bool ReadsBook = false;
    int Builds = 0, ChartBuilds = 0, ChartPrints = 0, OptionChanges = 0;
    TLsChart *Chart = nullptr;

private:
    int m_titleIndex;
    bool m_withChart;
};

struct Box
{
    QString text, caption;
    int flags;
};

class ReportTest : public testenv::TemplateBookTest
{
protected:
    void SetUp() override
    {
        TemplateBookTest::SetUp();
        if (HasFatalFailure())
            return;
        m_savedSettings = Settings;
        TDBConnect *bookConnection = CurrentConnection; // the settings designate a connection of their own
        QDir().mkpath(folder.path() + QStringLiteral("/install/Program")); // the program's ini file goes there
        settings = std::make_unique<TSettings>(true, folder.path() + QStringLiteral("/install"));
        CurrentConnection = bookConnection;
        Settings = settings.get();
        m_box = GetMessageBoxHook();
        SetMessageBoxHook([this](const QString &text, const QString &caption, int flags) {
            boxes.push_back({text, caption, flags});
            return IDOK;
        });
        SetShowHelpHandler([this](const QString &topic) { helpTopics << topic; });
        SetPrinterListSource([this] { return printers; });
        SetPrintDialogHook([this](QPrinter *) {
            ++printDialogs;
            return confirmPrint;
        });
        reports::ReportTodaySource() = [this] { return today; };
        pdf = folder.path() + QStringLiteral("/print.pdf");
        QPrinter *printer = Printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setResolution(150);
        CreateThemeHolder();
        reports::GlobalReportTypeSet().SetDefaults();
    }
    void TearDown() override
    {
        pages.clear();
        pump();
        FreeThemeHolder();
        reports::ReportTodaySource() = nullptr;
        SetFileChooser({});
        SetPrintDialogHook({});
        SetPrinterListSource({});
        SetShowHelpHandler({});
        SetMessageBoxHook(m_box);
        Settings = m_savedSettings;
        settings.reset();
        TemplateBookTest::TearDown();
    }

    // A page made as the controller makes it, deleted with the test (or earlier by the test).
    TTestReportFm *newPage(int TitleIndex = 0, bool WithChart = true, const QString &Caption = {})
    {
        auto *page = new TTestReportFm(TitleIndex, WithChart, Caption);
        page->CreateReport();
        page->resize(900, 650);
        pages.emplace_back(page);
        return page;
    }
    QString rptSetFile() const { return TReportSet::SettingsFileName(book); }
    QString programIni() const { return Settings->IniFile()->FileName; }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const Box &b : boxes)
            texts << b.text;
        return texts;
    }

    std::unique_ptr<TSettings> settings;
    std::vector<Box> boxes;
    QStringList helpTopics;
    QStringList printers{QStringLiteral("Office")};
    int printDialogs = 0;
    bool confirmPrint = true;
    TDateTime today = day(2024, 5, 20);
    QString pdf;
    std::vector<std::unique_ptr<TTestReportFm>> pages;

private:
    TSettings *m_savedSettings = nullptr;
    MessageBoxHook m_box;
};

} // namespace reporttest
