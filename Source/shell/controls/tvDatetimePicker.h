#pragma once
// The date field of the dialogs: an edit that shows and reads "yyyy-MM-dd" and whose drop button
// opens the program's calendar popup (TDropdowndate) in the picker's colours.
#include "Color.h"
#include "JetDate.h"

#include <QLineEdit>

#include <functional>

class QAction;

class TLsDatetimePicker : public QLineEdit
{
    Q_OBJECT
public:
    explicit TLsDatetimePicker(QWidget *parent = nullptr);

    // The value: a day count with the time of day as fraction; 0 shows an empty edit. A typed text
    // that is no date ("2024-02-30", "abc") gives 0 and stays in the edit.
    TDateTime Date() const;
    // Shows the date and fires OnChange when it differs.
    void SetDate(TDateTime Value);

    TColor CalendarBackColor = color::clWhite;
    TColor CalendarBkFontColor = color::clBlack;
    TColor CalendarTitleColor = 0x0081B081;
    TColor CalendarTlFontColor = color::clWhite;

    std::function<void(QObject *Sender)> OnChange;

    // Opens the calendar on the picker's date (today when the calendar refuses it); a chosen day
    // becomes the date.
    void DropDown();
    QAction *DropButton() const { return m_dropButton; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ReadTyped();

    TDateTime m_date = 0;
    QAction *m_dropButton;
};
