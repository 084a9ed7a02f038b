#pragma once
// Small helpers shared by the registers of holdings accounts (securities, funds): money texts in the
// footer and trees, and the pick rows of the attribute inspector.
#include "LsDropDownList.h"

#include <QString>

class QLineEdit;
class QTreeWidgetItem;
class TtvInspector;

namespace registers::investkit {

// Thousands separators and Decimals places; never "-0".
QString Grouped(double Value, int Decimals);
// A footer edit showing Value with two decimals, red when negative.
void ShowMoney(QLineEdit *Edit, double Value);
// The object of a pick list's text; 0 when the text is not in the list.
int ObjectOf(const TLsStrings &List, const QString &Text);
// The text of the first item whose object is Key; empty when none.
QString TextOf(const TLsStrings &List, int Key);
// A pick row of the inspector listing List, showing Value.
QTreeWidgetItem *PickRow(TtvInspector *Insp, const QString &Caption, const TLsStrings &List, const QString &Value);
// Field names compare without regard to case.
bool SameField(const QString &A, const char *B);

} // namespace registers::investkit
