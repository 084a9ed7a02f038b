#pragma once
// The book password: the digest a book keeps of it, the one check of a typed password against that
// digest, and the prompt that asks for it.
//
// A book never keeps its password, only a digest in TBSystem row 2 (SysValue), empty when the book
// has no password. The digest is salted and slow: PBKDF2-HMAC-SHA256 over the UTF-8 bytes of the
// password with 16 random bytes of salt, written as one text
//     "PBKDF2-SHA256$<iterations>$<salt in Base64>$<derived key in Base64>"
// so that the iteration count can grow without making older books unreadable.
//
// Books written by earlier versions hold the unsalted MD5 digest of the password's GBK bytes as 32
// upper-case hexadecimal characters. CheckBookPassword still accepts that form (exactly: a digest in
// lower-case letters never matches), and NeedsNewPasswordDigest tells the caller to store the new
// form as soon as the password has been accepted.
//
// Everything that checks a book's password (the main program and the companion) goes through
// CheckBookPassword, which compares in constant time.
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>

// The digest text of Password for storing in a book, with a fresh salt each time; empty for an empty
// Password (no password). Throws ELsError when no random salt can be had.
QString EncodeBookPassword(const QString &Password);
// The same with another iteration count (tests and tools; BookPasswordMinIterations at least).
QString EncodeBookPassword(const QString &Password, int Iterations);

// True when Password is the password whose digest is Digest (either form). An empty Password or an
// empty or unreadable Digest never matches.
bool CheckBookPassword(const QString &Password, const QString &Digest);
// The unsalted MD5 form of earlier versions.
bool IsLegacyPasswordDigest(const QString &Digest);
// True when Digest should be replaced by EncodeBookPassword of the accepted password: the MD5 form,
// or the salted form with fewer iterations than books are written with today.
bool NeedsNewPasswordDigest(const QString &Digest);

// The iteration count of new digests, and the range a stored digest may name. A digest that names
// more than twice the count we write is taken for a damaged one (it never matches): checking it would
// block the window for seconds per try.
inline constexpr int BookPasswordIterations = 600000;
inline constexpr int BookPasswordMinIterations = 1000;
inline constexpr int BookPasswordMaxIterations = 2 * BookPasswordIterations;

// RFC 1321 MD5 of the GBK bytes of Text (the whole length, no terminating zero), and its text: the
// 16 bytes in order, two upper-case hexadecimal digits each. Used only to read the old digest form.
using TMD5Digest = std::array<quint8, 16>;
void MD5DigestOfString(const QString &Text, TMD5Digest &Digest);
QString MD5DigestToHex(const TMD5Digest &Digest);

// --- the prompt ------------------------------------------------------------------------------------

// The longest password the prompt's edit accepts, in characters.
inline constexpr int BookPasswordMaxLength = 12;

// Shows the password prompt for the book named BookName (its file name without folder); true and
// the typed text in Password when the user confirms, false when the prompt is cancelled or closed.
// The widgets side installs it (InstallMessageBoxUi), beside the message-box hook.
using PasswordPromptHook = std::function<bool(const QString &BookName, QString &Password)>;
void SetPasswordPromptHook(PasswordPromptHook Hook); // an empty hook removes it
PasswordPromptHook GetPasswordPromptHook();

// Asks for a book's password. 1 and the typed text in Password when confirmed; 2, Password
// untouched, in every other case, also when no prompt is installed. The second argument is not used.
int InputBookPassword(QString &Password, int Unused, const QString &BookName);
