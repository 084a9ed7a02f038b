#pragma once
// Text helpers of the report query builders: filling a fixed SQL text the way Format does, and the
// date text that the texts splice between # signs.
#include "JetDate.h"

#include <QString>
#include <QStringList>

namespace statisticfmt {

// Puts Args in place of each "%s", "%S" and "%d" of Format, in order (an integer goes in as its
// decimal text). The arguments are never scanned for further place holders.
inline QString fillArgs(const char *Format, const QStringList &Args)
{
    const QString text = QString::fromUtf8(Format);
    QString out;
    out.reserve(text.size() + 256);
    int next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 1 < text.size()
            && (text[i + 1] == QLatin1Char('s') || text[i + 1] == QLatin1Char('S') || text[i + 1] == QLatin1Char('d'))) {
            out += Args.value(next++);
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The date part of Date as "yyyy-MM-dd".
inline QString sqlDate(TDateTime Date) { return jetdate::toDate(Date).toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace statisticfmt
