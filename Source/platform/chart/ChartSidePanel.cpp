/*
 * Builds a column with a caption and a value label for each row, and keeps the value labels in row
 * order, so that texts set later and read back are matched to them by position alone.
 */
#include "ChartSidePanel.h"

#include <QLabel>
#include <QVBoxLayout>

TChartSidePanel::TChartSidePanel(const QList<TSidePanelRow> &Rows, QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    for (const TSidePanelRow &row : Rows) {
        auto *caption = new QLabel(row.Caption, this);
        if (row.Color.isValid())
            caption->setStyleSheet(QStringLiteral("color:%1").arg(row.Color.name()));
        column->addWidget(caption);
        auto *value = new QLabel(this);
        value->setObjectName(row.ValueName);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(100);
        column->addWidget(value);
        m_values << value;
    }
    column->addStretch(1);
}

void TChartSidePanel::SetValues(const QStringList &Values)
{
    // Runs over the labels, not the texts: value() gives an empty string past the list's end, so
    // two texts for three labels blank the third, and surplus texts are ignored.
    for (qsizetype i = 0; i < m_values.size(); ++i)
        m_values[i]->setText(Values.value(i));
}

QStringList TChartSidePanel::Values() const
{
    QStringList values;
    for (QLabel *l : m_values)
        values << l->text();
    return values;
}
