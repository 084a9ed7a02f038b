#pragma once
// What the pages of holdings (major assets, household goods, investments) share: the names of
// accounts, objects and currencies read once per build, number texts in the reports' patterns, the
// row and cell helpers, and the strip of period controls (preset combo and two date pickers).
#include "ReportDoc.h"

#include "JetDate.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class QComboBox;
class QHBoxLayout;
class QWidget;
class TLsDatetimePicker;

namespace reports {

class TRateBook;

// Names by ID, each table read on first use: accounts (TBStdAcct.Name), objects (TBStdTransObject
// .ObjName with the code separator removed) and currencies (TBCurrency.ChineseName).
class TNameBook
{
public:
    QString Acct(int Id);
    QString Object(int Id);
    QString Currency(int Id);

private:
    bool m_acctsRead = false, m_objectsRead = false;
    QHash<int, QString> m_accts, m_objects, m_currencies;
};

// Text of Value with the pattern "#,##0" followed by Decimals zeros (2 or 4); "0" for 0.
QString PatternText(double Value, int Decimals);
// "#,##0.##": thousands separators and up to two decimals; "0" for 0.
QString ShortAmountText(double Value);
// A quantity as the reports print it: up to four decimals, no trailing zeros.
QString QuantityText(double Value);
// A row of cells, Height units high.
TReportRow MakeRow(const QList<TReportCell> &Cells, int Height = 20);
// A right-aligned cell showing Text; red when Negative, and then with its minus sign.
TReportCell NumberCell(const QString &Text, int Left, int Width, int Tag = BandDetail, bool Negative = false);

// The period controls of a report strip: the preset combo (Names, in kind order) and the two date
// pickers with their labels, added to Row.
struct TPeriodControls
{
    QComboBox *CbDateSect = nullptr;
    TLsDatetimePicker *edBeginDate = nullptr;
    TLsDatetimePicker *edEndDate = nullptr;
};
TPeriodControls AddPeriodControls(QWidget *Parent, QHBoxLayout *Row, const QStringList &Names,
                                  const QString &Between = QStringLiteral("至"));

// Under the figures, the note of MissingRatesText on what was counted at a stand-in rate or price;
// nothing when nothing was.
void AddMissingRatesRow(TReportDoc &Doc, const TRateBook &Rates);

// "从" Begin "到" End, the days as "yyyy-MM-dd".
QString PeriodText(TDateTime Begin, TDateTime End);

} // namespace reports
