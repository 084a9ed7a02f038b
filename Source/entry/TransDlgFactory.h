#pragma once
// The factory from transaction kind to entry dialog: the fixed table of every kind (its TTransType
// member name, its dialog class and the dialog's caption) and the registry of the dialogs built so
// far. Each dialog's unit registers the kinds it serves; registers of later subsystems register
// theirs the same way. Kinds without a dialog (62, 63, 66, 67, 68) and codes outside 0..69 can
// never be registered, so they never open anything.
#include <QString>

#include <functional>

class TTransDlgFm;

// One row of the table. Class and Caption are empty for the kinds without a dialog.
struct TTransDlgKind
{
    const char *Member;    // "TTT_Inc"
    const char *ClassName; // "TIncExpDlgFm"
    const char *Caption;   // "普通收支"
};

// The row of Kind; nullptr outside 0..69.
const TTransDlgKind *TransDlgKind(int Kind);
// The kind whose member name is exactly Name ("TTT_Inc"); -1 for any other text.
int TransTypeOfMember(const QString &Name);
// Whether the table gives Kind a dialog class at all.
bool KindHasDialogClass(int Kind);

// Makes a dialog of the registered class (not shown, no owner).
using TTransDlgCreator = std::function<TTransDlgFm *()>;
// Registers Creator for Kind; an empty creator removes the kind. False (nothing registered) for a
// kind without a dialog class.
bool RegisterTransDialog(int Kind, TTransDlgCreator Creator);
bool IsTransDialogRegistered(int Kind);
// A new dialog of Kind with the table's caption, or nullptr when none is registered.
TTransDlgFm *CreateRegisteredTransDialog(int Kind);
