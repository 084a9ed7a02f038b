/*
 * Holds what the planning windows have in common: one replaceable source for today's date, access
 * to the open book and the ini file, placing of labels and buttons, and checks of typed fields.
 * The checks hand back a message that is empty when the text is acceptable, and Refuse can show
 * such a message and pass its false on as the caller's result.
 */
#include "PlanningKit.h"

#include "BusiSetting.h"
#include "DBAccess.h"
#include "EntryCheck.h"
#include "tvDatetimePicker.h"
#include "IniUnt.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <limits>

namespace planning {

// Returns a reference to the one stored function, so assigning to it changes the day for each
// later call of Today.
std::function<TDateTime()> &TodaySource()
{
    static std::function<TDateTime()> source = [] { return jetdate::today(); };
    return source;
}

TDateTime Today()
{
    const auto &source = TodaySource();
    // Calling an empty std::function would throw, so a source that was cleared falls back to the
    // clock.
    return source ? source() : jetdate::today();
}

bool BookOpen() { return CurrentConnection && CurrentConnection->IsConnected(); }

TLsIniFile *IniFile() { return Settings ? Settings->IniFile() : nullptr; }

QLabel *AddLabel(QWidget *Parent, const QString &Text, int X, int Y, int Width, const char *Name)
{
    auto *label = new QLabel(Text, Parent);
    if (Name)
        label->setObjectName(QString::fromLatin1(Name));
    // The label is set 3 pixels below the given Y, so Y 10 puts it at 13, while AddButton uses Y
    // unchanged.
    label->move(X, Y + 3);
    if (Width > 0)
        label->resize(Width, label->sizeHint().height());
    else
        label->adjustSize();
    return label;
}

QPushButton *AddButton(QWidget *Parent, const char *Name, const QString &Caption, int X, int Y, int Width)
{
    auto *button = new QPushButton(Caption, Parent);
    button->setObjectName(QString::fromLatin1(Name));
    button->setGeometry(X, Y, Width, 26);
    return button;
}

bool Refuse(const QString &Text, QWidget *Focus)
{
    ShowMsgBox(Text, QString(), MB_ICONWARNING);
    if (Focus)
        Focus->setFocus();
    return false;
}

bool ReadWhole(const QString &Text, const QString &Field, qint64 &Out, QString &Message)
{
    // The range is symmetric, from -2147483647 to 2147483647.
    constexpr qint64 wide = std::numeric_limits<qint32>::max();
    Message = entrycheck::CheckWhole(Text, Field, -wide, wide, Out);
    if (Message.isEmpty())
        return true;
    // A whole number beyond any count a plan can have reads as out of range, not as "no number".
    double value = 0;
    // Typing 3000000000 ends with Out at 2147483647 and true, leaving the refusal to the caller's
    // own range check. Typing 1.5 differs from its whole part, so the message stays and the result
    // is false.
    if (entrycheck::ReadNumber(Text, value) && value == qint64(value)) {
        Out = value > 0 ? wide : -wide;
        Message.clear();
        return true;
    }
    return false;
}

QString AmountText(double Value, int Decimals)
{
    // The fixed English locale keeps the comma and the point whatever the system's region is.
    return QLocale(QLocale::English).toString(Value, 'f', Decimals);
}

QString CheckDateText(const TLsDatetimePicker *Edit, const QString &Field)
{
    const QString text = Edit->text().trimmed();
    TDateTime day = 0;
    if (text.isEmpty() || jetdate::parseDate(text, day))
        return QString();
    return entrycheck::CheckDate(text, Field, day);
}

} // namespace planning
