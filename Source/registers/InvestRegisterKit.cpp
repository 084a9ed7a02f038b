#include "InvestRegisterKit.h"

#include "tvInspector.h"

#include <QApplication>
#include <QColor>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>

#include <cmath>

namespace registers::investkit {

namespace {

const QLocale &cLocale()
{
    static const QLocale c(QLocale::English, QLocale::UnitedStates);
    return c;
}

} // namespace

QString Grouped(double Value, int Decimals)
{
    if (std::abs(Value) < 0.5 * std::pow(10.0, -Decimals))
        Value = 0;
    return cLocale().toString(Value, 'f', Decimals);
}

void ShowMoney(QLineEdit *Edit, double Value)
{
    Edit->setText(Grouped(Value, 2));
    QPalette p = Edit->palette();
    const bool red = Edit->text().startsWith(QLatin1Char('-'));
    // Not the page's own text colour: a themed page may grey it, and a figure must stay readable.
    p.setColor(QPalette::Text, red ? QColor(Qt::red) : QApplication::palette(Edit).color(QPalette::Text));
    Edit->setPalette(p);
}

int ObjectOf(const TLsStrings &List, const QString &Text)
{
    const int i = List.IndexOf(Text);
    return i < 0 ? 0 : List.Objects(i);
}

QString TextOf(const TLsStrings &List, int Key)
{
    const int i = List.IndexOfObject(Key);
    return i < 0 ? QString() : List.Strings(i);
}

QTreeWidgetItem *PickRow(TtvInspector *Insp, const QString &Caption, const TLsStrings &List, const QString &Value)
{
    QTreeWidgetItem *row = Insp->AddRow(Caption, Value);
    TtvInspector::SetRowKind(row, TtvInspector::rkPick);
    TtvInspector::SetPickList(row, List.Texts(), List.Keys());
    return row;
}

bool SameField(const QString &A, const char *B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }

} // namespace registers::investkit
