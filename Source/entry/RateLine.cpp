/*
 * Builds one row of controls for a currency rate and converts amounts with it. The two label texts
 * and Direction together form the row's state: SetNames resets them, and Invert swaps the names
 * and turns the direction in one go, so they have to change together. Forward and Backward both go
 * through EffectiveRate, which reads the edit and Direction afresh at each call, so no converted
 * rate is stored.
 */
#include "RateLine.h"

#include "EntryKit.h"

#include "LsCalcuEdit.h"

#include <QMouseEvent>

TClickLabel::TClickLabel(QWidget *parent) : QLabel(parent) { setCursor(Qt::PointingHandCursor); }

void TClickLabel::mousePressEvent(QMouseEvent *event)
{
    // The base class handles the press first, so the handler runs last. OnClick is tested because
    // calling an empty std::function throws.
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && OnClick)
        OnClick();
}

namespace {
const QString Per = QStringLiteral("每1");
const QString Buys = QStringLiteral("兑换");
} // namespace

TRateLine::TRateLine(QWidget *Panel, const QString &CaptionText, const char *CaptionName, int X, int Y)
{
    Caption = entrykit::AddLabel(Panel, CaptionName, CaptionText, X, Y);
    LbCurr1 = new TClickLabel(Panel);
    LbCurr1->setObjectName(QStringLiteral("LbCurr1"));
    LbCurr1->setGeometry(Caption->geometry().right() + 1, Y, 10, Caption->height());
    edRate = entrykit::AddAmount(Panel, "edRate", LbCurr1->geometry().right() + 6, Y, 90, QStringLiteral("0.0000"));
    // A minus is kept out of the edit because SignedRate uses the sign to mark direction 2.
    entrykit::RefuseMinus(edRate);
    LbCurr2 = new TClickLabel(Panel);
    LbCurr2->setObjectName(QStringLiteral("LbCurr2"));
    LbCurr2->setGeometry(edRate->geometry().right() + 6, Y, 10, Caption->height());
}

void TRateLine::SetNames(const QString &FromName, const QString &ToName)
{
    LbCurr1->setText(FromName.trimmed().isEmpty() ? QString() : Per + FromName.trimmed() + Buys);
    LbCurr2->setText(ToName.trimmed());
    Direction = 1;
    Layout();
}

QString TRateLine::FirstName() const
{
    QString name = LbCurr1->text();
    if (name.startsWith(Per))
        name = name.mid(Per.size());
    if (name.endsWith(Buys))
        name.chop(Buys.size());
    return name;
}

void TRateLine::Invert()
{
    if (LbCurr1->text().isEmpty() || LbCurr2->text().isEmpty())
        return;
    // Taken before LbCurr1 is overwritten, as the name exists only inside that label's text.
    const QString first = FirstName();
    if (first == LbCurr2->text())
        return;
    LbCurr1->setText(Per + LbCurr2->text() + Buys);
    LbCurr2->setText(first);
    Direction = Direction == 1 ? 2 : 1;
    Layout();
}

double TRateLine::EffectiveRate() const
{
    const double rate = edRate->Value();
    if (Direction == 1)
        return rate;
    // In direction 2 a typed 8 means 8 of the first currency for one of the second, so the result
    // is 1 / 8 = 0.125. A rate of 0 stays 0 instead of dividing by it.
    return rate == 0 ? 0 : 1 / rate;
}

void TRateLine::Layout()
{
    const int first = entrykit::TextWidth(LbCurr1, LbCurr1->text());
    // The order matters: the edit is placed from the width of the first label, and LbCurr2 from
    // the edit's new position.
    LbCurr1->setGeometry(Caption->x() + entrykit::TextWidth(Caption, Caption->text()), LbCurr1->y(), first + 2,
                         LbCurr1->height());
    edRate->move(Caption->x() + entrykit::TextWidth(Caption, Caption->text()) + first + 5, edRate->y());
    LbCurr2->setGeometry(edRate->geometry().right() + 1 + 5, LbCurr2->y(),
                         entrykit::TextWidth(LbCurr2, LbCurr2->text()) + 2, LbCurr2->height());
}

double TRateLine::SignedRate() const { return Direction == 2 ? -edRate->Value() : edRate->Value(); }

void TRateLine::SetRate(double Rate) { edRate->setText(entrykit::RateText(Rate)); }

Currency TRateLine::Forward(Currency Amount) const { return entrykit::RoundCents(Amount.toDouble() * EffectiveRate()); }

Currency TRateLine::Backward(Currency Amount) const
{
    // With 8 typed in direction 2 the effective rate is 0.125, so 100 of the second currency gives
    // 100 / 0.125 = 800 of the first.
    const double rate = EffectiveRate();
    return rate == 0 ? Currency() : entrykit::RoundCents(Amount.toDouble() / rate);
}
