#pragma once
// GBK (code page 936): the encoding of everything the system writes for the outside world
// (ini files, the error log, exchange documents, the plug-in interface). In memory text is QString.
#include <QByteArray>
#include <QList>
#include <QString>

namespace gbk {

// Characters GBK cannot hold become '?'.
QByteArray encode(const QString &text);
// Bytes that are not GBK become U+FFFD.
QString decode(const QByteArray &bytes);
// The number of GBK bytes of the text.
int byteLength(const QString &text);
// True when byte i of a GBK string is the first byte of a double-byte character
// (walking from the start, so trail bytes in the lead range are told apart).
bool isLeadByteAt(const QByteArray &bytes, int i);

} // namespace gbk
