#include "HoldingsKit.h"

#include "AssetSums.h"

#include "tvDatetimePicker.h"

#include "BusinessUT.h"
#include "Currency.h"
#include "DBAccess.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace reports {

QString TNameBook::Acct(int Id)
{
    if (!m_acctsRead) {
        m_acctsRead = true;
        TLsQuery q;
        if (q.OpenSQL(QStringLiteral("select ID, Name from TBStdAcct"), jet::FetchMode::ForwardOnly))
            for (; !q.Eof(); q.Next())
                m_accts.insert(q.FieldByName(u"ID")->AsInteger(), q.FieldByName(u"Name")->AsString());
    }
    return m_accts.value(Id);
}

QString TNameBook::Object(int Id)
{
    if (!m_objectsRead) {
        m_objectsRead = true;
        TLsQuery q;
        if (q.OpenSQL(QStringLiteral("select TransObjID, ObjName from TBStdTransObject"), jet::FetchMode::ForwardOnly))
            for (; !q.Eof(); q.Next()) {
                QString name = q.FieldByName(u"ObjName")->AsString();
                name.remove(QChar(4)); // code and name are stored apart by the character 4
                m_objects.insert(q.FieldByName(u"TransObjID")->AsInteger(), name.trimmed());
            }
    }
    return m_objects.value(Id);
}

QString TNameBook::Currency(int Id)
{
    auto it = m_currencies.constFind(Id);
    if (it != m_currencies.constEnd())
        return *it;
    QString name;
    TLsQuery q;
    if (q.OpenSQL(QStringLiteral("select ChineseName from TBCurrency where TransObjID=%1").arg(Id)) && !q.Eof())
        name = q.FieldByName(u"ChineseName")->AsString();
    m_currencies.insert(Id, name);
    return name;
}

QString PatternText(double Value, int Decimals)
{
    const QString text = FormatAmount(Decimals, true, Value);
    // A value that rounds to nothing prints "0".
    for (const QChar c : text)
        if (c.isDigit() && c != QLatin1Char('0'))
            return text;
    return QStringLiteral("0");
}

QString ShortAmountText(double Value)
{
    QString text = PatternText(Value, 2);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString QuantityText(double Value)
{
    QString text = Currency::fromDouble(Value).toString(4); // never "-0.0000"
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.isEmpty() || text == QLatin1String("-") ? QStringLiteral("0") : text;
}

TReportRow MakeRow(const QList<TReportCell> &Cells, int Height)
{
    TReportRow row;
    row.Height = Height;
    row.Cells = Cells;
    return row;
}

TReportCell NumberCell(const QString &Text, int Left, int Width, int Tag, bool Negative)
{
    // A red figure keeps its minus sign (a black-and-white print or a copied text reads it too).
    const bool noSign = Negative && !Text.trimmed().startsWith(QLatin1Char('-'));
    TReportCell cell = TextCell(noSign ? QLatin1Char('-') + Text.trimmed() : Text, Left, Width, Tag, Qt::AlignRight | Qt::AlignVCenter);
    cell.Red = Negative;
    return cell;
}

TPeriodControls AddPeriodControls(QWidget *Parent, QHBoxLayout *Row, const QStringList &Names, const QString &Between)
{
    TPeriodControls c;
    c.CbDateSect = new QComboBox(Parent);
    c.CbDateSect->setObjectName(QStringLiteral("CbDateSect"));
    c.CbDateSect->addItems(Names);
    c.CbDateSect->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Row->addWidget(c.CbDateSect);
    c.edBeginDate = new TLsDatetimePicker(Parent);
    c.edBeginDate->setObjectName(QStringLiteral("edBeginDate"));
    c.edBeginDate->setFixedWidth(110);
    Row->addWidget(c.edBeginDate);
    Row->addWidget(new QLabel(Between, Parent));
    c.edEndDate = new TLsDatetimePicker(Parent);
    c.edEndDate->setObjectName(QStringLiteral("edEndDate"));
    c.edEndDate->setFixedWidth(110);
    Row->addWidget(c.edEndDate);
    return c;
}

void AddMissingRatesRow(TReportDoc &Doc, const TRateBook &Rates)
{
    const QString note = MissingRatesText(Rates);
    if (!note.isEmpty())
        Doc.AddRow(MakeRow({TextCell(note, 0, Doc.ContentWidth())}));
}

QString PeriodText(TDateTime Begin, TDateTime End)
{
    return QStringLiteral("从") + jetdate::toDate(Begin).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("到")
        + jetdate::toDate(End).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace reports
