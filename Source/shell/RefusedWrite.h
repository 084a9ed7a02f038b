#pragma once
// A write of the book that a window asks for and whose refusal it says: its failure text and, on
// the next line, why the disk refused this write (the folder whose disk refused it and what to do),
// never the reason an earlier failure left behind.
#include <QString>

#include <functional>
#include <optional>

// Runs Write (a step on the book: true when it was done) with no earlier refusal's reason kept.
// Nothing when it was done; else Message with the disk's reason of this failure, if it gave one, on
// the next line, placed as an open or a backup says it (PlacedSaveFailureText): the text of the
// window's failure box.
std::optional<QString> RefusedWrite(const QString &Message, const std::function<bool()> &Write);
// The same, said in the warning box: false when refused.
bool WriteOrSay(const QString &Message, const std::function<bool()> &Write);
