#pragma once
// What every window does with the texts a user types before it stores them: text edits hold no
// more GBK bytes than the book's column keeps, and the amount and date edits of a window are
// checked together (one shared reading, see EntryCheck.h) with a message that names the field.
#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

// Keeps the text of Edit at most Bytes GBK bytes; a longer text (typed, pasted or set) is cut at a
// whole character.
void LimitEditBytes(QLineEdit *Edit, int Bytes);
// The same for the edit of an editable drop-down.
void LimitEditBytes(QComboBox *Box, int Bytes);

// The name of a field in messages: its FieldName (amount edits) or the property of that name (any
// field), else the text of its label (the label whose buddy it is, else the label just before it on
// its row) without a trailing colon.
QString FieldLabel(const QWidget *Field, const QString &Fallback);
// The property that names a field whose label is no name but a part of a sentence around it.
inline constexpr char FieldNameProperty[] = "FieldName";

struct TFieldFault
{
    QString Message; // empty: every field is good
    QWidget *Field = nullptr;
};

// Checks the amount edits and date pickers under Root that the user can change: a number within the
// money range and of the edit's sign (a money edit to the cent), a date that exists. An empty amount counts only when the edit
// is Required and the user sees it (a wizard's other pages keep theirs); a date text is refused only
// when it is no calendar day at all (the window's own rules judge an empty date or one outside the
// book's range). The first fault in tab order, or none.
TFieldFault CheckTypedFields(QWidget *Root);
// The same check for a dialog's button: the first fault is shown in a warning box that names the
// field, the focus goes to that field, and the answer is false; true when every field is good.
bool AcceptTypedFields(QWidget *Root);
