#pragma once
// The amount edit: a numeric edit whose drop button (or Down, or F4) opens the calculator popup on
// its value. While the calculator runs the edit's change handler is held back; it fires once when
// the calculator is done. A calculator error resets the edit to "0" and opens it again; closing it
// without its result (Esc, Up, a click outside) leaves the value the edit had.
//
// The edit keeps its own limit of characters: QLineEdit would cut a longer paste to its head, and a
// cut figure is another number ("12345678901234" pasted into 12 places became 123,456,789,012).
// A typed key or a paste (keys, menu, middle button, drop) that would pass the limit is refused
// whole, with a tip beside the edit; a value the program sets is shown whole.
#include "EntryCheck.h"

#include <QLineEdit>

#include <functional>

class QAction;

class TLsCalcuEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TLsCalcuEdit(QWidget *parent = nullptr);

    // The number the text holds, group separators ignored (0 when it holds none: "abc", "nan",
    // "inf", "1e309" and "0x10" are no numbers).
    double Value() const;
    bool IsNumber() const;
    // Which amounts the field takes, checked with its dialog's other fields before a save.
    entrycheck::TSign Sign = entrycheck::TSign::Any;
    // An empty text is refused (by name) when the window checks its fields; otherwise the window's
    // own rules decide what an empty field means.
    bool Required = false;
    // A money field kept to the cent: a figure below the cent is refused by name when the window
    // checks its fields (prices, quantities and rates keep their own places).
    bool Cents = false;
    // A money field whose text is a figure below the cent ("5.005"): the check refuses it, so a
    // re-formatting on leaving keeps it as typed instead of showing it rounded to the cent.
    bool BelowTheCent() const;
    // The name of the field in messages; empty: the text of the label before it.
    QString FieldName;
    // The text as an amount of the field Field (its sign rule): the message, or empty with Out set.
    QString CheckAmount(const QString &Field, Currency &Out) const;
    void SetValue(double Value);
    // How SetValue writes numbers: "0.00", "0.00;-0.00", "0.######;-0.######", "0.0000" (the
    // decimals of the part before ';'; '#' places are dropped when zero).
    QString DisplayFormat = QStringLiteral("0.00");
    // Typing takes digits, '-', ',' and, unless IntegersOnly, '.'. A value outside Min .. Max is
    // brought into that range when the edit loses the focus (Min and Max both 0: no range).
    bool IntegersOnly = false;
    // The field counts whole units (shares, pieces): IntegersOnly, or a display format without
    // decimals. A fraction there is refused, never rounded.
    bool WholeUnits() const;
    double Min = 0;
    double Max = 0;

    // Fired on every change of the text, except while the calculator runs.
    std::function<void(QObject *Sender)> OnChange;

    // Nothing while the edit is read-only.
    void DropDown();
    QAction *DropButton() const { return m_dropButton; }

    // The most characters the user may type or paste (0: no limit). These hide QLineEdit's own,
    // which cuts instead of refusing.
    void setMaxLength(int Length);
    int maxLength() const { return m_maxChars; }
    // Refuses a minus typed or pasted (rates and other fields that are never negative).
    bool NoMinus = false;
    // The tip shown when an input was refused for its length.
    QString LengthRefusal() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QAction *m_dropButton;
    bool m_selectedOnce = false;
    bool m_holdChange = false;
    bool m_retry = false;
    int m_maxChars = 0;
};
