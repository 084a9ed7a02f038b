#pragma once
// Small pieces the planning windows share: the day they take as today, the settings ini file, and
// the placing of labelled controls on a dialog's panel.
#include "JetDate.h"

#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;
class TLsDatetimePicker;
class TLsIniFile;

namespace planning {

// The day the windows take as today; the clock's by default, replaced by tests.
std::function<TDateTime()> &TodaySource();
TDateTime Today();

// Whether a book is open to read.
bool BookOpen();

// The program's ini file, nullptr without settings.
TLsIniFile *IniFile();

QLabel *AddLabel(QWidget *Parent, const QString &Text, int X, int Y, int Width = 0, const char *Name = nullptr);
QPushButton *AddButton(QWidget *Parent, const char *Name, const QString &Caption, int X, int Y, int Width = 80);

// Shows the warning box with Text, focuses Focus (when given); always false.
bool Refuse(const QString &Text, QWidget *Focus = nullptr);

// The whole number typed into Text: false with the shared message naming Field when it is none.
bool ReadWhole(const QString &Text, const QString &Field, qint64 &Out, QString &Message);

// The shared message for a date edit whose text is no calendar day (naming Field); empty when the
// text is empty or a day (the window's own rules judge those).
QString CheckDateText(const TLsDatetimePicker *Edit, const QString &Field);

// An amount as the planning windows show it: thousands grouped, Decimals places ("1,234.50").
QString AmountText(double Value, int Decimals = 2);

} // namespace planning
