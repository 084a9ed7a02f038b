/*
 * Writes the advice reports for personal insurance, car, exchange and house as pages filled from
 * templates. InstallAdviceWriters puts the four functions into the Writer slots of their types,
 * through which they can then be called. Each one hands its file names and a function that
 * computes its values to writeReport, and returns the path of the page written. The house report
 * also gets a bar chart of its cash flows, drawn in a widget that never appears on screen and
 * stored beside the page.
 */
#include "AdviceReports.h"

#include "AdviceTemplate.h"
#include "AdviceValues.h"

#include "ErrProcess.h"
#include "LsChart.h"
#include "WholeFile.h"

#include <QAbstractAxis>
#include <QBuffer>
#include <QChart>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QLegend>
#include <QPixmap>

namespace advice {

namespace {

// Fills the kind's template and writes the report; empty when there is no template.
QString writeReport(const QString &Kind, const QString &Template, const QString &Report,
                    const std::function<TAdviceValues()> &Values)
{
    // The two parts are joined as they are, so the folder has to end with its separator.
    const QString templateFile = InstallFolder(Kind) + Template;
    QString text;
    if (!ReadTemplate(templateFile, text))
        return QString();
    // Values is called only here, so nothing is computed when the template cannot be read. That
    // case returns an empty path, while a template that cannot be filled and a page that cannot be
    // written throw.
    QString filled;
    if (!FillPlaceholders(text, Values(), filled))
        throw ELsError(QStringLiteral("建议书模板“%1”已损坏：其中的填写位置多于建议书的内容，不能生成建议书。").arg(Template));
    const QString written = WriteReport(Kind, Report, filled);
    if (written.isEmpty())
        throw ELsError(QStringLiteral("不能保存建议书“%1”：安装文件夹和用户数据文件夹都不能写入。").arg(Report));
    return written;
}

} // namespace

QString WritePersonReport(const TPersonInsurance &P)
{
    return writeReport(QStringLiteral("man"), QStringLiteral("Man.dat"), QStringLiteral("ManReport.htm"),
                       [&] { return PersonValues(P); });
}

QString WriteCarReport(const TCarInsurance &C)
{
    return writeReport(QStringLiteral("car"), QStringLiteral("Car.dat"), QStringLiteral("CarReport.htm"),
                       [&] { return CarValues(C); });
}

QString WriteExchangeReport(const TExchange &X)
{
    return writeReport(QStringLiteral("exchange"), QStringLiteral("Exchange.dat"), QStringLiteral("ExchangeReport.htm"),
                       [&] { return ExchangeValues(X); });
}

QString WriteHouseReport(const THouseInvest &H)
{
    const QString report = writeReport(QStringLiteral("house"), QStringLiteral("House.dat"),
                                       QStringLiteral("HouseReport.htm"), [&] { return HouseValues(H); });
    if (!report.isEmpty()) {
        // The folder is taken from the path returned, because the page may have gone to the user
        // data folder instead of the install folder.
        const QString chart = QFileInfo(report).absolutePath() + QStringLiteral("/RealtyChart.bmp");
        // A picture that fails is only logged; the page is already written and its path is still
        // returned.
        if (!DrawRealtyChart(H, chart))
            TErrProcess::WriteLog(QStringLiteral("THouseInvest: RealtyChart.bmp not saved: ") + chart);
    }
    return report;
}

// The widget has no parent, so the caller owns it and must delete it.
QWidget *MakeRealtyChart(const THouseInvest &H, int FirstYear)
{
    const THouseFlows flows = HouseFlows(H, FirstYear);
    auto *chart = new TLsChart;
    chart->resize(640, 240);
    chart->ShowBarMarks = false;
    chart->LeftAxisTitle.clear();
    chart->ShowBars(flows.Years, {TBarSeriesData{QStringLiteral("现金流入"), QColor(Qt::red), flows.In},
                                  TBarSeriesData{QStringLiteral("现金流出"), QColor(Qt::green), flows.Out}});
    // 32 years are too many to name under their bars (the report's text names the span).
    for (QAbstractAxis *axis : chart->chart()->axes(Qt::Horizontal))
        axis->setLabelsVisible(false);
    chart->chart()->legend()->setAlignment(Qt::AlignTop);
    chart->chart()->legend()->setVisible(true);
    // The chart, its plot area and the view around it each paint their own background. The plot
    // area's is off by default in Qt Charts, so its brush shows only once it is made visible.
    chart->chart()->setBackgroundBrush(Qt::white);
    chart->chart()->setPlotAreaBackgroundBrush(Qt::white);
    chart->chart()->setPlotAreaBackgroundVisible(true);
    chart->setBackgroundBrush(Qt::white);
    return chart;
}

bool DrawRealtyChart(const THouseInvest &H, const QString &Path)
{
    std::unique_ptr<QWidget> chart(MakeRealtyChart(H, QDate::currentDate().year()));
    // Lets show() run the normal layout without a window appearing; it must be set before show().
    chart->setAttribute(Qt::WA_DontShowOnScreen);
    chart->show();
    // The chart lays itself out for its size on the way through the event loop.
    QCoreApplication::processEvents();
    const QPixmap picture = chart->grab();
    chart->hide();
    // Saved through the one whole-file writer: the page folder may be one others can write, where
    // the picture's name may be theirs.
    QByteArray bytes;
    // The picture is encoded in memory first, so a failed encoding returns false before anything
    // is written to Path.
    QBuffer buffer(&bytes);
    return buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "BMP") && WriteWholeFile(Path, bytes);
}

void InstallAdviceWriters()
{
    TPersonInsurance::Writer() = &WritePersonReport;
    TCarInsurance::Writer() = &WriteCarReport;
    TExchange::Writer() = &WriteExchangeReport;
    THouseInvest::Writer() = &WriteHouseReport;
}

} // namespace advice
