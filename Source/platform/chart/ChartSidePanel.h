#pragma once
// The panel beside a trend chart that shows the figures of the category under the crosshair: one
// row per figure, a caption in its colour and a value label (named by the page, e.g. "Label7"),
// empty while no category is picked.
#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;

struct TSidePanelRow
{
    QString Caption;
    QColor Color; // invalid: the panel's text colour
    QString ValueName;
};

class TChartSidePanel : public QFrame
{
    Q_OBJECT
public:
    explicit TChartSidePanel(const QList<TSidePanelRow> &Rows, QWidget *parent = nullptr);

    // Values in row order; missing ones are emptied.
    void SetValues(const QStringList &Values);
    void ClearValues() { SetValues({}); }
    QStringList Values() const;
    QLabel *ValueLabel(int Row) const { return m_values.value(Row); }

private:
    QList<QLabel *> m_values;
};
