#pragma once
// What the calculator windows share: edits that take only some keys, the result text "计算得出",
// the reading of a typed number by the shared entry rules, and the showing of a result that never
// reads "nan", "inf" or a figure cut by its edit's length.
#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

namespace calcfields {

// The text of a result field that holds no result yet.
QString Computed();

// Keys of Edit: OnKey runs first for every key but Enter (also for one that is then refused); then
// a key that types a character outside Allowed is discarded. Backspace, Delete and the cursor keys
// always pass. Pasted text is left to the check on "计算".
void FilterKeys(QLineEdit *Edit, const QString &Allowed, std::function<void()> OnKey = {});

// True when Text is a number by the shared entry rules and lies between Min and Max.
bool ReadNumber(const QString &Text, double Min, double Max, double &Out);

// Value with at most Decimals decimals and no group separators ("385", "10225.5"): the general
// form of a currency value. Empty when Value is not finite.
QString GeneralText(double Value, int Decimals = 4);

// Puts Text into a result field, never cut by the field's length limit.
void ShowResult(QLineEdit *Edit, const QString &Text);

// Marks Edit as the result field (read-only, "计算得出") or as an input field (editable, Text, its
// length limit Limit).
void MakeResult(QLineEdit *Edit);
void MakeInput(QLineEdit *Edit, const QString &Text, int Limit);

// The largest figure a calculator shows: the money range of the entry rules.
double MaxFigure();

} // namespace calcfields
