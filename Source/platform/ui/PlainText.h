#pragma once
// Stored text (names, descriptions, theme fields) drawn as typed, never as rich text, and rich text
// that can load nothing from outside the program.
#include <QString>
#include <QVariant>

namespace ui {

// A tool tip that shows Text as typed: Qt guesses from the text whether a tip is rich text, so one
// that looks like markup is handed over converted.
QString PlainToolTip(const QString &Text);

// What a blocked resource reads as: an empty (transparent, one pixel) picture.
QVariant EmptyTextResource();

// From now on no rich text (labels, tips, charts, documents) loads a picture or any other resource
// from a file or the network: every resource a text names is empty, but for the program's built-in
// resources. A document with a provider of its own (a viewer of the program's pages) is not affected. Runs by itself when the
// application starts; callable again (a test's application).
void BlockTextResources();

} // namespace ui
