#pragma once
// Stored text (names, descriptions, theme fields) drawn as typed, never as rich text.
#include <QString>

namespace ui {

// A tool tip that shows Text as typed: Qt guesses from the text whether a tip is rich text, so one
// that looks like markup is handed over converted.
QString PlainToolTip(const QString &Text);

} // namespace ui
