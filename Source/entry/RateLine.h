#pragma once
// The rate line of the currency dialogs: "兑换比率为" + LbCurr1 ("每1" + currency + "兑换") + the
// rate edit + LbCurr2 (the other currency). The rate may be typed in either direction: 1 says how
// much of the second currency one unit of the first buys, 2 the inverse; a click on either label
// turns the direction. The line lays itself out from the widths of its texts.
#include "Currency.h"

#include <QLabel>
#include <QString>

#include <functional>

class TLsCalcuEdit;

// A label that runs OnClick when pressed (hand cursor).
class TClickLabel : public QLabel
{
public:
    explicit TClickLabel(QWidget *parent = nullptr);
    std::function<void()> OnClick;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

class TRateLine
{
public:
    // Builds the line's controls on Panel at row Y: Caption starts at X.
    TRateLine(QWidget *Panel, const QString &Caption, const char *CaptionName, int X, int Y);

    QLabel *Caption = nullptr;
    TClickLabel *LbCurr1 = nullptr;
    TLsCalcuEdit *edRate = nullptr;
    TClickLabel *LbCurr2 = nullptr;
    int Direction = 1;

    // LbCurr1 := "每1" + FromName + "兑换" (empty without a name), LbCurr2 := ToName; direction 1.
    void SetNames(const QString &FromName, const QString &ToName);
    // The name inside LbCurr1 (without "每1" and "兑换").
    QString FirstName() const;
    // Swaps the names and turns the direction when LbCurr2 has text and the names differ.
    void Invert();
    // The rate as units of the second currency per unit of the first, whatever the direction;
    // 0 for a rate of 0.
    double EffectiveRate() const;
    // The rate edit 5 pixels after LbCurr1, LbCurr2 5 pixels after the edit.
    void Layout();
    // The rate as a transaction keeps it: negative in direction 2.
    double SignedRate() const;
    void SetRate(double Rate);
    // An amount of the first currency in the second at the effective rate, to the cent; and back.
    // 0 for a rate of 0.
    Currency Forward(Currency Amount) const;
    Currency Backward(Currency Amount) const;
};
