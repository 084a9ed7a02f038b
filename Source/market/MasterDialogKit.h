#pragma once
// What the master-list editors share: a labelled row on the dialog's panel, a button row, the
// refusal of a field (warning box and focus) and the add-new entry of a drop-down.
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace shell {
class TLsDropDownList;
}

namespace market {

// A label at (Left, Top) and Field beside it, Width wide; the label is returned.
QLabel *PlaceRow(QWidget *Panel, const QString &Caption, QWidget *Field, int Left, int Top, int Width, int LabelWidth = 80);
// A push button named Name with Caption at (Left, Top).
QPushButton *PlaceButton(QWidget *Panel, const char *Name, const QString &Caption, int Left, int Top, int Width = 80);
// Shows Message and puts the focus on Field; always false.
bool RefuseField(const QString &Message, QWidget *Field);
// The drop-down's add-new entry opens the editor of the dictionary DictName through the controller.
void AttachAddNew(shell::TLsDropDownList *DropDown, const QString &DictName);
// True when Text holds a character outside ASCII (a double-byte character in the program's code page).
bool HasWideChar(const QString &Text);

// True when another row (TransObjID other than ExceptId) of Table has Text in Field; the text is
// bound, never put into the SQL. Table and Field are the program's own names.
bool TextTaken(const char *Table, const char *Field, const QString &Text, int ExceptId);

} // namespace market
