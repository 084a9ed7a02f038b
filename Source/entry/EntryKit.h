#pragma once
// Small pieces the entry dialogs built in code share: placing labelled controls on the dialog's
// panel (the base's date and description among them), exact money texts of the amount edits, the
// rounding of computed amounts and rates, and the plain message box some dialogs use.
#include "Currency.h"

#include <QString>

#include <initializer_list>

class QLabel;
class QLineEdit;
class QWidget;
class TLsCalcuEdit;
class TLsDatetimePicker;

namespace shell {
class TLsDropDownList;
}

namespace entrykit {

// Rows of the panel are this far apart; controls start at FieldLeft.
constexpr int RowHeight = 32;
constexpr int LabelLeft = 14;

// The panel's font of the entry dialogs.
void PreparePanel(QWidget *Panel, int Width, int Height);

QLabel *AddLabel(QWidget *Panel, const char *Name, const QString &Text, int X, int Y, int Width = 0);
shell::TLsDropDownList *AddDropDown(QWidget *Panel, const char *Name, int X, int Y, int Width, bool AllowNone);
// An amount edit: at most 12 characters, Format ("0.00", "0.0000") and its zero shown.
TLsCalcuEdit *AddAmount(QWidget *Panel, const char *Name, int X, int Y, int Width,
                        const QString &Format = QStringLiteral("0.00"));
TLsDatetimePicker *AddDate(QWidget *Panel, int X, int Y);
QLineEdit *AddDescription(QWidget *Panel, int X, int Y, int Width);

// The edit refuses the minus key (rates are never negative).
void RefuseMinus(QLineEdit *Edit);

// The width of Text in Widget's font.
int TextWidth(const QWidget *Widget, const QString &Text);

// Money to the cent, half to even, from a computed value.
Currency RoundCents(double Value);
// A rate to four places, half to even.
double RoundRate(double Value);
// The text of an amount edit for Value ("0.00").
QString MoneyText(Currency Value);
QString RateText(double Value);

// The drop-down's add-new entry runs the wizard of a new account of Kind (no register opened).
void AttachAcctKindAddNew(shell::TLsDropDownList *DropDown, int Kind);

// The currency's name, empty for none.
QString CurrencyName(int CurrID);
// The latest known value of one unit of From in To; 1 for the same currency or nothing known.
double KnownRate(int From, int To);

// The key of the list's first account (the none entry skipped); 0 without one.
int FirstAccount(shell::TLsDropDownList *DropDown);

// The tab order of the panel's controls, in this order.
void ChainTabs(std::initializer_list<QWidget *> Widgets);

// The plain box: the product title, an OK button, no icon.
void PlainMessage(const QString &Text);

// Shows Text in the plain box, focuses Focus; always false (a refused validation).
bool RefusePlain(const QString &Text, QWidget *Focus);
// A required amount, refused in the plain box: Empty when its text is empty, Bad when it is not
// above 0 (below 0 with ZeroAllowed).
bool AmountGivenPlain(TLsCalcuEdit *Edit, const QString &Empty, const QString &Bad, bool ZeroAllowed);

// Lays a dialog's panel out in rows: the date first, then labelled controls, the description last.
class TRows
{
public:
    // Controls start at FieldLeft, their labels before it.
    explicit TRows(QWidget *Panel, int Width = 360, int FieldLeft = 104);
    shell::TLsDropDownList *Drop(const char *Name, const QString &Label, bool AllowNone);
    TLsCalcuEdit *Amount(const char *Name, const QString &Label);
    // An amount edit of money, kept to the cent (prices, quantities and rates use Amount).
    TLsCalcuEdit *Money(const char *Name, const QString &Label);
    // A control of the caller's on a row of its own, at the field column (Label may be empty).
    void Place(QWidget *Widget, const QString &Label, int Width);
    // The description and the panel's size.
    void Finish();
    int Y = 14;

private:
    void label(const char *Name, const QString &Text);
    QWidget *m_panel;
    int m_width;
    int m_field;
};

} // namespace entrykit
