/*
 * Collects helpers for text, paths, dates, files, Base64, colours and number checks, with message
 * boxes on top. The only state that changes is a pair of process-wide hooks: every box or question
 * ends in AppMessageBox, which hands it to the message box hook or, while none is set, logs it and
 * picks the answer itself. Text counted or encoded as bytes passes through GBK first, which keeps
 * the Base64 text forms, IsValidFileName and SafeCopy on the same bytes. Unusable input mostly
 * comes back as 0, false, an empty text or the text unchanged.
 */
#include "tvUtils.h"

#include "ErrProcess.h"
#include "Gbk.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>

namespace {

// The hook sits in a function-local static, built on the first call, so it exists even when a
// static initialiser elsewhere installs a hook before main. It starts empty, which AppMessageBox
// tests for.
MessageBoxHook &messageBoxHook()
{
    static MessageBoxHook hook;
    return hook;
}

KeyDownHook &keyDownHook()
{
    static KeyDownHook hook;
    return hook;
}

bool isPathSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

bool isGbkLeadByte(char b)
{
    // Plain char may be signed, and 0x81 would then be negative and fail the range test; the cast
    // compares it as 129.
    const auto u = static_cast<unsigned char>(b);
    return u >= 0x81 && u <= 0xFE;
}

// A 32-bit integer: leading blanks, an optional sign, decimal digits or '$' / "0x" and hex digits.
bool parseInt32(const QString &text, qint32 &out)
{
    // out is written only on success. Blanks are skipped in front only: " 12" reads as 12, while
    // "12 " fails at the trailing blank.
    int i = 0;
    const int n = static_cast<int>(text.size());
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0') && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return false;
    quint64 value = 0;
    for (; i < n; ++i) {
        const ushort c = text[i].unicode();
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // Checked after every digit, so value never exceeds 32 bits before the next multiplication
        // and the 64-bit arithmetic cannot overflow, however long the text is.
        if (value > 0xFFFFFFFFull)
            return false;
    }
    if (base == 10) {
        // The negative side reaches one further: "-2147483648" passes and "2147483648" does not.
        if (value > (negative ? 0x80000000ull : 0x7FFFFFFFull))
            return false;
        out = static_cast<qint32>(negative ? -static_cast<qint64>(value) : static_cast<qint64>(value));
        return true;
    }
    // Hex covers the full 32 bits, as colours and flags are written.
    const auto bits = static_cast<quint32>(value);
    // Negation is done unsigned, where it wraps by definition: "$FFFFFFFF" and "-$1" both give -1.
    out = static_cast<qint32>(negative ? 0u - bits : bits);
    return true;
}

const char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The index of c in Base64Alphabet, or -1 for everything else, '=' included. Base64DecodeBytes
// uses the -1 both to skip characters and to read them as zero bits.
int base64Value(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 'A' && u <= 'Z')
        return u - 'A';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 26;
    if (u >= '0' && u <= '9')
        return u - '0' + 52;
    if (u == '+')
        return 62;
    if (u == '/')
        return 63;
    return -1;
}

} // namespace

// ---- message boxes ----

QString ProductTitle() { return QStringLiteral("Tovrin Larkspend Brellan版"); }

void SetMessageBoxHook(MessageBoxHook hook) { messageBoxHook() = std::move(hook); }
MessageBoxHook GetMessageBoxHook() { return messageBoxHook(); }
void SetKeyDownHook(KeyDownHook hook) { keyDownHook() = std::move(hook); }
KeyDownHook GetKeyDownHook() { return keyDownHook(); }

int AppMessageBox(const QString &text, const QString &caption, int flags)
{
    const QString shownCaption = caption.isEmpty() ? ProductTitle() : caption;
    if (messageBoxHook())
        return messageBoxHook()(text, shownCaption, flags);
    // No window to show it in: keep the message, and take the answer that changes nothing.
    TErrProcess::WriteLog(shownCaption + QStringLiteral(": ") + text);
    // The icon and default-button bits must go first: AskYesNo passes 0x24, which the mask turns
    // into 4, MB_YESNO. MB_YESNOCANCEL and MB_RETRYCANCEL take the default branch.
    switch (flags & MB_TYPEMASK) {
    case MB_OK:
        return IDOK;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDCANCEL;
    }
}

void ShowErrorBox(const QString &text, const QString &errorCode, const QString &caption, int flags)
{
    QString shown = text;
    if (!errorCode.isEmpty()) {
        QString code = errorCode;
        const auto at = code.indexOf(QLatin1String("E_"), 0, Qt::CaseInsensitive);
        if (at >= 0)
            code.remove(at, 2);
        shown = QStringLiteral("错误编号：") + code + QStringLiteral("\r\r") + text;
    }
    ShowMsgBox(shown, caption, flags);
}

void ShowMsgBox(const QString &text, const QString &caption, int flags)
{
    AppMessageBox(text, caption, flags);
}

bool AskYesNo(const QString &text, const QString &caption)
{
    return AppMessageBox(text, caption, MB_ICONQUESTION | MB_YESNO) == IDYES;
}

bool AskOkCancel(const QString &text, const QString &caption)
{
    return AppMessageBox(text, caption, MB_ICONQUESTION | MB_OKCANCEL) == IDOK;
}

// ---- text, paths, dates ----

QString StripCommas(const QString &text)
{
    QString result = text;
    result.remove(QLatin1Char(','));
    return result;
}

TDateTime ParseLeadingDate(const QString &text)
{
    // A text that starts with a blank has an empty head and gives 0. "2007-01-05 10:30" is read as
    // "2007-01-05".
    const auto blank = text.indexOf(QLatin1Char(' '));
    const QString head = blank < 0 ? text : text.left(blank);
    TDateTime date = 0.0;
    if (head.isEmpty() || !jetdate::parseDate(head, date))
        return 0.0;
    return std::trunc(date);
}

QString ExpandLongPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    if (!info.exists())
        return path;
    QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return path;
    // canonicalFilePath drops a trailing separator, so it is put back when the caller had one. The
    // root already ends in '/' and gets no second one.
    if (isPathSeparator(path.back()) && !canonical.endsWith(QLatin1Char('/')))
        canonical += QLatin1Char('/');
    return canonical;
}

QString ExtractFileTitle(const QString &fileName)
{
    // The folder is cut off first, so a dot in a folder name is not taken for an extension:
    // "a.b/c" gives "c". "x.tar.gz" gives "x.tar", and ".profile" an empty title.
    auto slash = fileName.size() - 1;
    while (slash >= 0 && !isPathSeparator(fileName[slash]))
        --slash;
    const QString name = fileName.mid(slash + 1);
    const auto dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString AddBackslash(const QString &path)
{
    if (path.isEmpty() || isPathSeparator(path.back()))
        return path;
    return path + QLatin1Char('/');
}

QString RemoveBackslash(const QString &path)
{
    if (!path.isEmpty() && isPathSeparator(path.back()))
        return path.left(path.size() - 1);
    return path;
}

QString GetTempDir() { return AddBackslash(QDir::tempPath()); }

bool IsValidFileName(const QString &name)
{
    // The limit counts GBK bytes, so 130 two-byte characters fit and 131 do not. Both separators
    // are forbidden below, so pass a bare name, not a path.
    if (name.isEmpty() || gbk::byteLength(name) > 260)
        return false;
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar c : name)
        if (forbidden.contains(c))
            return false;
    return true;
}

QString ShortenPath(const QString &path, int maxLen)
{
    const auto length = path.size();
    if (maxLen >= length || maxLen <= 6)
        return path;
    // From the end: every folder separator is a stop, and so is every position once the tail is as
    // long as MaxLen - 8. The tail kept begins at the second stop.
    int stops = 0;
    qsizetype tail = 0;
    for (auto p = length - 1; p >= 0; --p) {
        const qsizetype after = length - 1 - p;
        if (isPathSeparator(path[p]) || after >= maxLen - 8) {
            if (++stops == 2) {
                tail = after;
                break;
            }
        }
    }
    // The lengths add up to maxLen: (maxLen - tail - 4) + 3 + (tail + 1). With
    // "C:/Users/Data/Docs/book.ls4" and maxLen 24, the first stop is the '/' with 8 characters
    // after it and the second the '/' with 13, so tail is 13 and the result is
    // "C:/User.../Docs/book.ls4".
    return path.left(maxLen - tail - 4) + QStringLiteral("...") + path.right(tail + 1);
}

bool TextEquals(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString DateToChineseText(TDateTime date)
{
    if (date <= 0)
        return {};
    return FormatChineseDate(jetdate::formatDate(std::trunc(date)));
}

QString FormatChineseDate(const QString &dateText)
{
    // Each "-" (with a leading zero after it) gives way to the next of 年, 月, 日.
    const QChar mark(0x0001);
    // The added '-' closes the day, so "2007-01-05-" becomes 2007, 1 and 5, each followed by a
    // mark. "-0" must be replaced before the bare "-", or the zeros would stay. Marks beyond the
    // third are dropped.
    QString marked = dateText + QLatin1Char('-');
    marked.replace(QLatin1String("-0"), QString(mark));
    marked.replace(QLatin1Char('-'), mark);
    static const QString units[] = {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")};
    QString result;
    int next = 0;
    for (QChar c : marked) {
        if (c != mark)
            result += c;
        else if (next < 3)
            result += units[next++];
    }
    return result;
}

bool IsValidDate(TDateTime date) { return jetdate::isValidDate(date); }

TDateTime ChangeYear(int year, TDateTime date)
{
    const QDate day = jetdate::toDate(date);
    int dayOfMonth = day.day();
    // 29 February does not exist in a common year, so the day is lowered before encoding:
    // 2008-02-29 moved to 2007 becomes 2007-02-28.
    if (day.month() == 2 && dayOfMonth == 29 && !QDate::isLeapYear(year))
        dayOfMonth = 28;
    if (year < 1 || year > 9999)
        return 0.0;
    return jetdate::encodeDate(year, day.month(), dayOfMonth);
}

int YearOfDate(TDateTime date) { return jetdate::toDate(date).year(); }

// ---- files and the machine ----

bool ShellDeleteFiles(const QString &fileList, bool toRecycleBin, bool confirm)
{
    // The comma is the only separator and has no escape, so an entry must be a name without one.
    // An empty list succeeds without a question.
    const QStringList entries = fileList.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (entries.isEmpty())
        return true;
    if (confirm
        && !AskYesNo((toRecycleBin ? QStringLiteral("确实要把下列文件放入回收站吗？") : QStringLiteral("确实要删除下列文件吗？"))
                     + QStringLiteral("\r\r") + entries.join(QLatin1Char('\r'))))
        return false;
    bool all = true;
    for (const QString &entry : entries) {
        const QFileInfo info(entry);
        // exists() follows links and is false for a link whose target is gone; isSymLink keeps
        // such a link deletable. A missing entry makes the result false, but the loop goes on.
        if (!info.exists() && !info.isSymLink()) {
            all = false;
            continue;
        }
        if (toRecycleBin && QFile::moveToTrash(entry))
            continue;
        // Reached also when moveToTrash failed. A link to a folder is removed as a link; treated
        // as a folder, it would have its target's contents deleted.
        const bool removed = info.isDir() && !info.isSymLink() ? QDir(entry).removeRecursively() : QFile::remove(entry);
        all = all && removed;
    }
    return all;
}

bool HasSoundDevice()
{
    const QDir snd(QStringLiteral("/dev/snd"));
    // ALSA names a playback device like pcmC0D0p, with a final c instead for capture. These are
    // character devices, not regular files, so entryList needs QDir::System to find them.
    if (!snd.entryList({QStringLiteral("pcmC*p")}, QDir::System | QDir::Files).isEmpty())
        return true;
    QFile cards(QStringLiteral("/proc/asound/cards"));
    if (!cards.open(QIODevice::ReadOnly))
        return false;
    // One line per card begins with its number; an empty machine says "--- no soundcards ---".
    static const QRegularExpression cardLine(QStringLiteral("^\\s*\\d+\\s"), QRegularExpression::MultilineOption);
    return cardLine.match(QString::fromLatin1(cards.readAll())).hasMatch();
}

void PostKeyDown(QObject *target, int key)
{
    if (target && keyDownHook())
        keyDownHook()(target, key);
}

// ---- text helpers ----

int LastCharPos(const QString &text, QChar ch, int n)
{
    if (n < 1)
        return 0;
    int found = 0;
    for (auto i = text.size() - 1; i >= 0; --i)
        if (text[i] == ch && ++found == n)
            return static_cast<int>(i) + 1;
    return 0;
}

int SplitText(const QString &separators, const QString &text, QStringList &list)
{
    const auto isSeparator = [&](QChar c) {
        return separators.contains(c) || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    const auto isWhite = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    int added = 0;
    qsizetype i = 0;
    const auto n = text.size();
    while (i < n) {
        // Line breaks count as white here, so "\r\n" gives no empty item. Blanks are dropped only
        // before an item: "a , b" split at ',' gives "a " and "b".
        while (i < n && isWhite(text[i]))
            ++i;
        const auto head = i;
        while (i < n && !isSeparator(text[i]))
            ++i;
        if (i > head) {
            list.append(text.mid(head, i - head));
            ++added;
        }
        ++i; // past the separator
    }
    return added;
}

QString EscapeQuotes(const QString &text)
{
    QString result = text;
    // Must come before the NUL step: the quotes that step inserts close and reopen the literal and
    // would be doubled too.
    result.replace(QLatin1Char('"'), QLatin1String("\"\""));
    // SQL texts pass through C strings (SqlFormat), which end at the first NUL: a NUL leaves the
    // literal as a joined Chr(0), so the text is stored whole.
    result.replace(QChar(0), QLatin1String("\"&chr(0)&\""));
    return result;
}

QString Base64Encode(const QByteArray &bytes, bool wrapLines)
{
    QString out;
    out.reserve(bytes.size() / 3 * 4 + bytes.size() / 57 * 2 + 4);
    const auto byteAt = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    int lineLength = 0;
    qsizetype i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form 24 bits, read off as four 6-bit indexes: "Man" is 0x4D616E, giving 19,
        // 22, 5, 46 and so "TWFu". Without the unsigned byteAt, a byte from 0x80 up could spread
        // its sign over the others.
        const unsigned v = byteAt(i) << 16 | byteAt(i + 1) << 8 | byteAt(i + 2);
        out += QLatin1Char(Base64Alphabet[v >> 18 & 63]);
        out += QLatin1Char(Base64Alphabet[v >> 12 & 63]);
        out += QLatin1Char(Base64Alphabet[v >> 6 & 63]);
        out += QLatin1Char(Base64Alphabet[v & 63]);
        lineLength += 4;
        // A line is 19 full groups, or 57 bytes. Input of exactly 57 bytes therefore ends in a CR
        // LF, while a padded last group is never followed by one.
        if (wrapLines && lineLength >= 76) {
            out += QLatin1String("\r\n");
            lineLength = 0;
        }
    }
    const auto rest = bytes.size() - i;
    if (rest == 1) {
        const unsigned v = byteAt(i) << 16;
        out += QLatin1Char(Base64Alphabet[v >> 18 & 63]);
        out += QLatin1Char(Base64Alphabet[v >> 12 & 63]);
        out += QLatin1String("==");
    } else if (rest == 2) {
        const unsigned v = byteAt(i) << 16 | byteAt(i + 1) << 8;
        out += QLatin1Char(Base64Alphabet[v >> 18 & 63]);
        out += QLatin1Char(Base64Alphabet[v >> 12 & 63]);
        out += QLatin1Char(Base64Alphabet[v >> 6 & 63]);
        out += QLatin1Char('=');
    }
    return out;
}

QString Base64Encode(const QString &text, bool wrapLines) { return Base64Encode(gbk::encode(text), wrapLines); }

QByteArray Base64DecodeBytes(const QString &text)
{
    QByteArray out;
    const auto n = text.size();
    const auto value = [&](qsizetype i) { return static_cast<unsigned>(qMax(0, base64Value(text[i]))); };
    qsizetype i = 0;
    while (i < n) {
        if (base64Value(text[i]) < 0 && text[i] != QLatin1Char('=')) {
            ++i;
            continue;
        }
        if (n - i < 4)
            break;
        // A group is four contiguous characters; anything else inside it counts as zero bits.
        const unsigned v = value(i) << 18 | value(i + 1) << 12 | value(i + 2) << 6 | value(i + 3);
        out += static_cast<char>(v >> 16 & 0xFF);
        // A '=' means the byte was never there: "TWE=" gives two bytes, "TQ==" one.
        if (text[i + 2] != QLatin1Char('='))
            out += static_cast<char>(v >> 8 & 0xFF);
        if (text[i + 3] != QLatin1Char('='))
            out += static_cast<char>(v & 0xFF);
        i += 4;
    }
    return out;
}

QString Base64Decode(const QString &text) { return gbk::decode(Base64DecodeBytes(text)); }

QString FindStringByObject(const QStringList &strings, const QList<qintptr> &objects, qintptr obj)
{
    const auto n = qMin(strings.size(), objects.size());
    for (qsizetype i = 0; i < n; ++i)
        if (objects[i] == obj)
            return strings[i];
    return {};
}

qintptr FindObjectByString(const QStringList &strings, const QList<qintptr> &objects, const QString &text)
{
    // The first match wins. objects may be shorter than strings: value(i, 0) then answers 0, the
    // same as for a text not found.
    for (qsizetype i = 0; i < strings.size(); ++i)
        if (TextEquals(strings[i], text))
            return objects.value(i, 0);
    return 0;
}

QString ColorToHex(TColor color)
{
    // Red is the low byte and blue the third, so the bytes are printed lowest first: the value
    // 0x0080FF gives "#ff8000".
    const auto rgb = static_cast<quint32>(color::colorToRgb(color));
    return QStringLiteral("#%1%2%3")
        .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(rgb >> 8 & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(rgb >> 16 & 0xFF, 2, 16, QLatin1Char('0'));
}

TColor HexToColor(const QString &text)
{
    static const QRegularExpression hexForm(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (hexForm.match(text).hasMatch()) {
        const uint rrggbb = text.mid(1).toUInt(nullptr, 16);
        return static_cast<TColor>((rrggbb & 0xFF) << 16 | (rrggbb & 0xFF00) | (rrggbb >> 16 & 0xFF));
    }
    qint32 value = 0;
    // Here the number is the colour value itself, with no bytes swapped: "$0080FF" equals
    // "#FF8000".
    return parseInt32(text, value) ? value : 0;
}

bool IsIntStr(const QString &text)
{
    qint32 value = 0;
    return parseInt32(text, value);
}

bool IsFloatStr(const QString &text)
{
    // Passes "1.", ".5" and "-2e3", fails "." and "1,000". Blanks may stand on both sides, unlike
    // in IsIntStr, and "$10" passes there but not here.
    static const QRegularExpression real(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return real.match(text).hasMatch();
}

bool IsNumStr(const QString &text) { return IsFloatStr(text); }

Currency RoundCurrency(Currency value) { return value; }

double RoundCurrency(double units) { return Currency::fromDouble(units).toDouble(); }

QString SafeCopy(const QString &text, int from, int count)
{
    if (text.isEmpty() || count <= 0)
        return {};
    const QByteArray bytes = gbk::encode(text);
    const qsizetype first = qMax(from, 1) - 1;
    const qsizetype end = qMin<qsizetype>(first + count, bytes.size());
    // Walk characters and their GBK bytes side by side; every character gives one byte, or two
    // beginning with a lead byte. Only whole characters inside [first, end) are kept.
    qsizetype bytePos = 0, charPos = 0, keepFrom = -1, keepTo = -1;
    while (charPos < text.size() && bytePos < end) {
        // Only a whole surrogate pair is one character; a lone surrogate is encoded as a '?' of its own.
        const qsizetype charLength
            = text[charPos].isHighSurrogate() && charPos + 1 < text.size() && text[charPos + 1].isLowSurrogate() ? 2 : 1;
        const qsizetype byteLength = isGbkLeadByte(bytes[bytePos]) ? 2 : 1;
        // In "a中b" the middle character holds bytes 2 and 3. from 1, count 2 would cut it, so only
        // "a" is kept; from 3, count 2 starts inside it, so only "b" is.
        if (bytePos >= first && bytePos + byteLength <= end) {
            if (keepFrom < 0)
                keepFrom = charPos;
            keepTo = charPos + charLength;
        }
        charPos += charLength;
        bytePos += byteLength;
    }
    if (keepFrom < 0)
        return {};
    // Trims everything up to ' ', tabs and other control characters included, but only at the end.
    // A range of blanks alone gives an empty text.
    while (keepTo > keepFrom && text[keepTo - 1].unicode() <= ' ')
        --keepTo;
    return text.mid(keepFrom, keepTo - keepFrom);
}
