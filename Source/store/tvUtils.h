#pragma once
// Small routines every part of the program uses: message boxes with the product title, the error box
// with its error number, text, path, date and number helpers, Base64, a GBK-safe byte copy and two
// HTTP helpers.
//
// Byte positions and lengths (SafeCopy, IsValidFileName) count the GBK bytes of the text, the way
// the book's columns and the outside world measure it. Character positions (LastCharPos) are
// 1-based positions in the QString.
//
// The data layer shows no windows: the message boxes and PostKeyDown go through hooks that the
// widgets side installs (InstallMessageBoxUi). Without a hook a box is written to the error log and
// a question takes its safe answer (No / Cancel).
#include "Color.h"
#include "Currency.h"
#include "JetDate.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

class QObject;

// Message box flags and results, with the values of the Windows message box they stand for.
inline constexpr int MB_OK = 0x00;
inline constexpr int MB_OKCANCEL = 0x01;
inline constexpr int MB_ABORTRETRYIGNORE = 0x02;
inline constexpr int MB_YESNOCANCEL = 0x03;
inline constexpr int MB_YESNO = 0x04;
inline constexpr int MB_RETRYCANCEL = 0x05;
inline constexpr int MB_TYPEMASK = 0x0F;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int MB_ICONHAND = MB_ICONERROR;
inline constexpr int MB_ICONSTOP = MB_ICONERROR;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONWARNING = 0x30;
inline constexpr int MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr int MB_ICONINFORMATION = 0x40;
inline constexpr int MB_ICONASTERISK = MB_ICONINFORMATION;
inline constexpr int MB_ICONMASK = 0xF0;
inline constexpr int MB_DEFBUTTON1 = 0x000;
inline constexpr int MB_DEFBUTTON2 = 0x100;
inline constexpr int MB_DEFBUTTON3 = 0x200;
inline constexpr int MB_DEFMASK = 0xF00;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The caption of every message box when the caller gives none.
QString ProductTitle(); // "Tovrin Larkspend Brellan版"

// Shows a box and returns the ID* of the button pressed. The caption it gets is already resolved
// (never empty).
using MessageBoxHook = std::function<int(const QString &text, const QString &caption, int flags)>;
void SetMessageBoxHook(MessageBoxHook hook); // an empty hook removes it
MessageBoxHook GetMessageBoxHook();

// Posts a key press of a Qt::Key to an object.
using KeyDownHook = std::function<void(QObject *target, int key)>;
void SetKeyDownHook(KeyDownHook hook);
KeyDownHook GetKeyDownHook();

// The general box: caption = Caption or the product title; returns the ID* pressed. Without a hook
// the box is logged and the safe answer comes back: IDOK for MB_OK, IDNO for MB_YESNO, IDABORT for
// MB_ABORTRETRYIGNORE, IDCANCEL otherwise.
int AppMessageBox(const QString &text, const QString &caption = QString(), int flags = MB_OK);

// Error box: with an ErrorCode the text becomes "错误编号：" + code less its first "E_" (case
// ignored) + "\r\r" + Text.
void ShowErrorBox(const QString &text, const QString &errorCode = QString(), const QString &caption = QString(),
                  int flags = MB_ICONERROR);
void ShowMsgBox(const QString &text, const QString &caption = QString(), int flags = MB_ICONWARNING);
bool AskYesNo(const QString &text, const QString &caption = QString());    // MB_ICONQUESTION | MB_YESNO
bool AskOkCancel(const QString &text, const QString &caption = QString()); // MB_ICONQUESTION | MB_OKCANCEL

inline int IfThenInt(bool flag, int trueValue, int falseValue) { return flag ? trueValue : falseValue; }
inline QString IfThenStr(bool flag, const QString &trueText, const QString &falseText)
{
    return flag ? trueText : falseText;
}
inline long double IfThenExtended(bool flag, long double trueValue, long double falseValue)
{
    return flag ? trueValue : falseValue;
}
inline double IfThenDouble(bool flag, double trueValue, double falseValue) { return flag ? trueValue : falseValue; }

// Text with every ',' removed.
QString StripCommas(const QString &text);
// The part before the first blank read as a date (yyyy-MM-dd); 0 when it is not one.
TDateTime ParseLeadingDate(const QString &text);

// Paths. Both '/' and '\\' end a folder name.
QString ExpandLongPath(const QString &path);   // canonical on-disk form; unchanged when missing
QString ExtractFileTitle(const QString &fileName); // name without folder and last extension
QString AddBackslash(const QString &path);     // appends '/' unless empty or ending in '/' or '\\'
QString RemoveBackslash(const QString &path);  // removes one trailing '/' or '\\'
QString GetTempDir();                          // the temporary folder with a trailing '/'
bool IsValidFileName(const QString &name);     // not empty, at most 260 GBK bytes, none of \/:*?"<>|
// Fits Path into MaxLen characters with "..." in the middle, keeping its start and as many of its
// last folder names as fit; unchanged when it fits already or MaxLen <= 6.
QString ShortenPath(const QString &path, int maxLen);

// Case-insensitive comparison.
bool TextEquals(const QString &a, const QString &b);

// Dates.
QString DateToChineseText(TDateTime date);          // "" when date <= 0, else e.g. "2007年1月5日"
QString FormatChineseDate(const QString &dateText); // "2007-01-05" -> "2007年1月5日"
bool IsValidDate(TDateTime date);                   // 0 < date < 401769
// The same month and day in Year (29 Feb becomes 28 Feb in a common year); the time is dropped.
// 0 when Year gives no valid date (outside 1..9999).
TDateTime ChangeYear(int year, TDateTime date);
int YearOfDate(TDateTime date);

// Deletes the files or folders of a comma-separated list: to the trash when ToRecycleBin (removed
// outright when the trash cannot take them), after one AskYesNo when Confirm. True when every
// entry is gone; false when the user says no or an entry could not be deleted.
bool ShellDeleteFiles(const QString &fileList, bool toRecycleBin, bool confirm);
// True when the machine has a sound output device.
bool HasSoundDevice();
// Posts a key press of Key (a Qt::Key) to Target through the key-down hook; nothing without one.
void PostKeyDown(QObject *target, int key);

// The 1-based position of the N-th occurrence of Ch counted from the end; 0 when there are fewer.
int LastCharPos(const QString &text, QChar ch, int n);
// Appends to List the items of Text split at any separator character and at line breaks; tab and
// blank are skipped at the start of an item; empty items are not added. Returns the number added.
int SplitText(const QString &separators, const QString &text, QStringList &list);
// Text with every '"' doubled, for a text value between double quotes in SQL. A NUL character
// becomes "&chr(0)&" (the literal is closed, joined with Chr(0) and reopened), so that the value
// keeps it and the SQL text itself holds none.
QString EscapeQuotes(const QString &text);

// Base64 (RFC 4648). With WrapLines a CR LF follows every 76 characters of full groups. The QString
// forms work on the GBK bytes of the text.
QString Base64Encode(const QByteArray &bytes, bool wrapLines);
QString Base64Encode(const QString &text, bool wrapLines);
// Characters outside the alphabet are skipped between groups; a group is four contiguous characters.
QByteArray Base64DecodeBytes(const QString &text);
QString Base64Decode(const QString &text); // the decoded bytes read as GBK

// String lists with an ID per item (Strings[i] belongs to Objects[i]). The text lookup ignores case.
QString FindStringByObject(const QStringList &strings, const QList<qintptr> &objects, qintptr obj);
qintptr FindObjectByString(const QStringList &strings, const QList<qintptr> &objects, const QString &text);

// Colours: "#rrggbb" (system colours first turned into their RGB value) and back.
QString ColorToHex(TColor color);
TColor HexToColor(const QString &text); // "#rrggbb", decimal or "$hex"; 0 when unreadable

// Numbers.
bool IsIntStr(const QString &text);   // the whole text is a 32-bit integer (decimal or $hex)
bool IsFloatStr(const QString &text); // the whole text is a real number with '.'
bool IsNumStr(const QString &text);   // same as IsFloatStr
Currency RoundCurrency(Currency value); // already four places: unchanged
double RoundCurrency(double units);     // rounded to four places, half to even

// The bytes From (1-based) to From+Count-1 of the GBK form of Text, never ending (or beginning) inside
// a double-byte character, trailing blanks removed.
QString SafeCopy(const QString &text, int from, int count);

// The HTTP helpers: HttpGetText, HttpGetBytes and DownloadToFile with their controls.
#include "HttpClient.h"
