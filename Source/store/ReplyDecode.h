#pragma once
// Replies of outside services turned into text, strictly: the charset of the answer, else the XML
// declaration's encoding, else GBK, decides how the bytes are read, and bytes that do not belong to
// that encoding refuse the reply (it is never read with replacement characters).
#include <QByteArray>
#include <QString>

// The text of a reply's bytes: Charset (from the answer's header) when it names one we read, else the
// encoding its XML declaration names, else GBK; a byte-order mark of UTF-8 asks for UTF-8 and is
// dropped. False (Text empty) when the encoding is one we do not read, the bytes do not decode
// cleanly in it, or the text holds a replacement character.
bool DecodeReply(const QByteArray &Bytes, const QString &Charset, QString &Text);
