#pragma once
// The calculator popup of the amount edit: a pocket calculator that works on the edit's text as its
// display, writes every entry and its result there, and closes on the result (=) or on an error
// (division by zero), telling which through Error. Esc and Up close it without a result.
#include "PopupWindow.h"

#include <QWidget>

class QLineEdit;

// The calculator: keys for digits, the point, the four operations, =, sign, back and clear. The
// operations run left to right as on a pocket calculator.
class TCalculator : public QWidget
{
    Q_OBJECT
public:
    explicit TCalculator(QWidget *parent = nullptr);

    // The edit that is the display; its text is the starting value (nullptr: none).
    void Associate(QLineEdit *Edit);
    // One key of the calculator: "0".."9", ".", "+", "-", "*", "/", "=", "±", "←", "C".
    void Press(const QString &Key);
    // A key typed on the calculator; false when it is none of its keys.
    bool HandleKey(QKeyEvent *event);

signals:
    void Result();
    void Error();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    double Shown() const;
    void Show(double Value);
    void Show(const QString &Text);
    bool Apply(); // the pending operation on the accumulator and the display; false on an error

    QLineEdit *m_edit = nullptr;
    double m_acc = 0;
    QChar m_op;
    bool m_newEntry = true;
};

class TCalcuFm : public TPopupWindow
{
    Q_OBJECT
public:
    explicit TCalcuFm(QWidget *parent = nullptr);
    TCalculator *Calculator() const { return m_calculator; }
    bool Error = false;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TCalculator *m_calculator;
};

// Shows Form under the screen rectangle (right-aligned, above it near the bottom of the work area)
// and runs it; returns its modal result.
int ShowFormBelow(TPopupWindow *Form, const QRect &Rect);
