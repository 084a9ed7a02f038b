/*
 * Gives the entry dialogs a common way to place controls, round and print numbers, and refuse bad
 * input. The free functions each create or treat one thing; TRows puts them together into a panel,
 * keeping the next free height in Y and moving it down by one row per control. Controls are
 * created as children of the panel, so Qt deletes them with it. A dialog makes a TRows, adds its
 * rows in the order they should appear, and calls Finish last, because the panel's height comes
 * from the final Y.
 */
#include "EntryKit.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "tvDatetimePicker.h"

#include "FillDropDown.h"
#include "PriceMemory.h"
#include "tvUtils.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <cmath>

namespace entrykit {

namespace {
constexpr int ControlHeight = 22;
}

void PreparePanel(QWidget *Panel, int Width, int Height)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    Panel->setFont(font);
    Panel->resize(Width, Height);
}

QLabel *AddLabel(QWidget *Panel, const char *Name, const QString &Text, int X, int Y, int Width)
{
    auto *label = new QLabel(Text, Panel);
    label->setObjectName(QString::fromLatin1(Name));
    // A Width of 0 or less means as wide as the text, measured once with the font the label has at
    // this moment, plus 2 pixels.
    label->setGeometry(X, Y, Width > 0 ? Width : TextWidth(label, Text) + 2, ControlHeight);
    return label;
}

shell::TLsDropDownList *AddDropDown(QWidget *Panel, const char *Name, int X, int Y, int Width, bool AllowNone)
{
    auto *list = new shell::TLsDropDownList(Panel);
    list->setObjectName(QString::fromLatin1(Name));
    list->setGeometry(X, Y, Width, ControlHeight);
    list->setReadOnly(true);
    list->AllowNone = AllowNone;
    return list;
}

TLsCalcuEdit *AddAmount(QWidget *Panel, const char *Name, int X, int Y, int Width, const QString &Format)
{
    auto *edit = new TLsCalcuEdit(Panel);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setGeometry(X, Y, Width, ControlHeight);
    edit->setMaxLength(12);
    edit->DisplayFormat = Format;
    edit->SetValue(0);
    return edit;
}

TLsDatetimePicker *AddDate(QWidget *Panel, int X, int Y)
{
    // The label ends 4 pixels before the control: with X at 104 it starts at 14 and is 104 - 14 -
    // 4 = 86 wide, so it ends at 100.
    AddLabel(Panel, "lbdate", QStringLiteral("日期"), LabelLeft, Y, X - LabelLeft - 4);
    auto *date = new TLsDatetimePicker(Panel);
    date->setObjectName(QStringLiteral("edTransDate"));
    date->setGeometry(X, Y, 140, ControlHeight);
    return date;
}

QLineEdit *AddDescription(QWidget *Panel, int X, int Y, int Width)
{
    AddLabel(Panel, "lbDescription", QStringLiteral("说明"), LabelLeft, Y, X - LabelLeft - 4);
    auto *edit = new QLineEdit(Panel);
    edit->setObjectName(QStringLiteral("edDescription"));
    edit->setGeometry(X, Y, Width, ControlHeight);
    return edit;
}

void RefuseMinus(QLineEdit *Edit)
{
    // The amount edit judges its input itself (its length too): it is told, not replaced.
    if (auto *amount = qobject_cast<TLsCalcuEdit *>(Edit)) {
        amount->NoMinus = true;
        return;
    }
    // Only the characters are limited: digits, dots and commas in whatever order, the empty text
    // included, so the value still has to be parsed and judged later. The validator is a child of
    // the edit and is deleted with it.
    Edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), Edit));
}

int TextWidth(const QWidget *Widget, const QString &Text) { return QFontMetrics(Widget->font()).horizontalAdvance(Text); }

// Counts in whole cents and then scales up to the raw unit of Currency, so the result has no part
// below a cent. Ties go to the even cent: 0.125 gives 12.5 and so 0.12, while 0.375 gives 37.5 and
// so 0.38.
Currency RoundCents(double Value)
{
    // Default rounding mode: to nearest, ties to even.
    const double cents = std::nearbyint(Value * 100.0);
    return Currency::fromRaw(static_cast<qint64>(cents) * (Currency::Scale / 100));
}

double RoundRate(double Value) { return std::nearbyint(Value * 10000.0) / 10000.0; }

QString MoneyText(Currency Value) { return Value.toString(2); }

// Rounded by RoundRate before printing, so the text agrees with the rate that is calculated with:
// 0.03125 is 312.5 ten-thousandths, goes to the even 312 and prints as 0.0312.
QString RateText(double Value) { return QString::number(RoundRate(Value), 'f', 4); }

void AttachAcctKindAddNew(shell::TLsDropDownList *DropDown, int Kind)
{
    DropDown->OnAddNew = [DropDown, Kind](QObject *, int &NewId, bool &Show) {
        const int id = MainCtrl ? MainCtrl->AddNewAccountOfKind(DropDown, Kind, 0, false) : -1;
        Show = id > 0;
        if (Show)
            NewId = id;
    };
}

QString CurrencyName(int CurrID) { return CurrID > 0 ? GetCurrencyName(CurrID).trimmed() : QString(); }

double KnownRate(int From, int To)
{
    // Equal currencies are answered first, so their rate is 1 whatever the price memory holds.
    if (From == To || !PriceMemory)
        return 1;
    return PriceMemory->GetRate(From, To);
}

int FirstAccount(shell::TLsDropDownList *DropDown)
{
    // Entries with a key of 0 or below are passed over, not just the first line, so the place of
    // the none entry does not matter.
    for (int i = 0; i < DropDown->Items()->Count(); ++i)
        if (DropDown->Items()->Objects(i) > 0)
            return DropDown->Items()->Objects(i);
    return 0;
}

// Links neighbours pairwise: for a, b, c it sets a to b, then b to c. Qt needs the widgets to be
// in the same window when this is called.
void ChainTabs(std::initializer_list<QWidget *> Widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *w : Widgets) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

void PlainMessage(const QString &Text) { AppMessageBox(Text, QString(), MB_OK); }

// The focus is moved after the box has closed. The fixed false lets a check show its message and
// fail in a single return statement.
bool RefusePlain(const QString &Text, QWidget *Focus)
{
    PlainMessage(Text);
    if (Focus)
        Focus->setFocus();
    return false;
}

bool AmountGivenPlain(TLsCalcuEdit *Edit, const QString &Empty, const QString &Bad, bool ZeroAllowed)
{
    const QString text = Edit->text().trimmed();
    if (text.isEmpty())
        return RefusePlain(Empty, Edit);
    Currency value;
    // Text that cannot be parsed counts as 0, so the comparison below deals with it as well. With
    // ZeroAllowed 0 passes and -0.01 is refused; without it both are refused.
    if (!Currency::parse(text, value))
        value = Currency();
    if (ZeroAllowed ? value < Currency() : value <= Currency())
        return RefusePlain(Bad, Edit);
    return true;
}

// The date takes the first row, so the caller's first control lands at Y = 14 + 32 = 46.
TRows::TRows(QWidget *Panel, int Width, int FieldLeft) : m_panel(Panel), m_width(Width), m_field(FieldLeft)
{
    AddDate(Panel, m_field, Y);
    Y += RowHeight;
}

void TRows::label(const char *Name, const QString &Text)
{
    // The joined name is a temporary that lives until the end of this statement, which is long
    // enough for AddLabel to copy it into the object name.
    if (!Text.isEmpty())
        AddLabel(m_panel, (QByteArray("lb") + Name).constData(), Text, LabelLeft, Y, m_field - LabelLeft - 4);
}

shell::TLsDropDownList *TRows::Drop(const char *Name, const QString &Label, bool AllowNone)
{
    label(Name, Label);
    // The list fills the row up to a right margin of 16 pixels: 360 - 104 - 16 = 240 with the
    // default sizes.
    shell::TLsDropDownList *list = AddDropDown(m_panel, Name, m_field, Y, m_width - m_field - 16, AllowNone);
    Y += RowHeight;
    return list;
}

TLsCalcuEdit *TRows::Amount(const char *Name, const QString &Label)
{
    label(Name, Label);
    TLsCalcuEdit *edit = AddAmount(m_panel, Name, m_field, Y, 140);
    edit->FieldName = Label; // the field's name in the messages of a refused value
    Y += RowHeight;
    return edit;
}

TLsCalcuEdit *TRows::Money(const char *Name, const QString &Label)
{
    TLsCalcuEdit *edit = Amount(Name, Label);
    edit->Cents = true;
    return edit;
}

void TRows::Place(QWidget *Widget, const QString &Label, int Width)
{
    // The label's name is made from the widget's object name, so the caller has to set that before
    // calling Place.
    label(Widget->objectName().toLatin1().constData(), Label);
    Widget->setParent(m_panel);
    Widget->setGeometry(m_field, Y, Width, 22);
    Y += RowHeight;
}

// Must come last, as rows added later would lie below the panel's edge. With one control besides
// date and description Y runs 14, 46, 78, 110, and the panel becomes 114 high.
void TRows::Finish()
{
    AddDescription(m_panel, m_field, Y, m_width - m_field - 16);
    Y += RowHeight;
    PreparePanel(m_panel, m_width, Y + 4);
}

} // namespace entrykit
