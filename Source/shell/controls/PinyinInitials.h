#pragma once
// The pinyin initials of Chinese text, through the program's initials table (the resource
// ":/pinyin/PY": one line per letter A to Z without I and V, the letter and then the GBK
// characters whose reading begins with it; the first line that holds a character wins). The table
// is read once, when the application object is made (or on first use before that), into an index
// by character.
#include <QByteArray>
#include <QString>

namespace pinyin {

// Replaces the table by the lines of Table (GBK text as the resource holds it). For tests.
void LoadTable(const QByteArray &Table);
// Reads the resource unless a table is loaded already.
void EnsureLoaded();
// The capital initial of the character, or a blank when the table lacks it (characters that GBK
// cannot hold included).
QChar InitialOf(char32_t Character);
// The text upper-cased (ASCII letters only) without its first "【" and then its first "】": every
// character below 128 as it is, every other one as its initial; stops once the result has MaxLen
// characters (MaxLen 0: never early).
QString Initials(const QString &Text, int MaxLen);

} // namespace pinyin
