#pragma once
// The pie frame of the register overviews: a white chart without axes whose slices are the data
// items, largest first. The first eight items, and any later item marked Keep, get a slice of
// their own; the rest are summed into one OtherName slice when that sum is above 0. Marks show the
// label and the percent, and are hidden for the whole chart when a slice's name is longer than 10
// GBK bytes. Without items the title shows anyway, with the line " \r无数据" under it.
#include "LsChart.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

struct RPieDataItem
{
    QString Name; // display name
    double Value = 0;
    bool Keep = false; // a slice of its own whatever its place in the order
};

// One entry of DataList: the name as given, and its item.
struct TPieDataEntry
{
    QString Key;
    RPieDataItem Item;
};

class TPieFrame : public QFrame
{
    Q_OBJECT
public:
    static constexpr int MaxSlices = 8;
    // The line added under the title when there is no data.
    static QString NoDataLine() { return QStringLiteral(" \r无数据"); }

    explicit TPieFrame(QWidget *parent = nullptr);
    ~TPieFrame() override;

    bool ShowPieTitle = false;
    QString PieTitle;
    QString OtherName = QStringLiteral("其它");
    QList<TPieDataEntry> DataList;

    // Drops every item and clears the chart.
    void ClearPie();
    // Adds an item under Name; its display name is Name with the first #4 character made a blank.
    void AddData(const QString &Name, bool Keep, double Value);
    // Sorts the items by value, largest first, and draws them.
    void DrawPie();

    // The chart (object name "Pie").
    TLsChart *Pie() const { return m_pie; }
    // What the last DrawPie drew: the slices in order (display name and value), the title lines
    // (empty when no title shows) and whether the marks show.
    QList<TChartPoint> Slices() const { return m_slices; }
    QStringList TitleLines() const { return m_titleLines; }
    bool MarksVisible() const { return m_pie->MarksVisible(); }

private:
    void SortData();

    TLsChart *m_pie;
    QList<TChartPoint> m_slices;
    QStringList m_titleLines;
};
