#pragma once
// The bank details of an account or account group (TBAcctDetail) and its online-banking state
// (TBAcctState), one row each, keyed by AcctID for an account and by GroupID for a group. The
// account and group classes own one of each.
//
// The online-banking password is never written to the book (nor, with it, to backups, shadow copies
// or logged SQL): it is kept in the desktop's secret store (SecretStore.h) under the book and the
// account or group. The book's Password column is always written empty. Passwords that an old book
// still keeps there leave it when the book opens (MoveAcctPasswordsOutOfBook); where the secret
// store cannot keep them they are held in memory while the book is open.
#include "BusinessUT.h"

#include "Currency.h"
#include "JetDate.h"

#include <QString>

class TAcctDetail : public TBaseObject
{
public:
    TAcctDetail(); // the entity constructor, then the limits

    bool GetIsOnline() const { return IsOnline; }
    void SetIsOnline(bool Value) { IsOnline = Value; }
    // Each setter keeps the value cut to its limit in GBK bytes (SafeCopy): never more than the
    // column holds, never half a Chinese character.
    void SetAcctNo(const QString &Value);
    void SetCardNo(const QString &Value);
    void SetClientNo(const QString &Value);
    void SetContact(const QString &Value);
    void SetTele(const QString &Value);
    void SetPassword(const QString &Value);
    void SetNote(const QString &Value);

    // The detail row of an account (IsGroup false) or a group, with the password from the secret
    // store. False when there is no row or it cannot be read.
    bool LoadRow(int OwnerID, bool IsGroup = false);
    // Updates the row, or inserts it when there is none, with an empty Password column; then keeps
    // Password in the secret store (an empty one is forgotten). False when the row was not stored;
    // a secret store that refuses only means the password is not remembered.
    bool SaveRow(int OwnerID, bool IsGroup = false);
    // Deletes the row and forgets the password.
    bool DeleteRow(int OwnerID, bool IsGroup = false);

    // The password alone, for callers that keep the row themselves. StorePassword forgets the key
    // when Password is empty; both are false without an open book or when the store refuses.
    bool StorePassword(int OwnerID, bool IsGroup = false);
    bool RecallPassword(int OwnerID, bool IsGroup = false); // Password := the kept one, or empty
    bool ForgetPassword(int OwnerID, bool IsGroup = false);

    int TeleLimit = 20;
    int AcctNoLimit = 50;
    int CardNoLimit = 50;
    int ClientNoLimit = 50;
    int ContactLimit = 50;
    QString AcctNo;
    QString Contact;
    QString CardNo;
    QString Tele;
    QString ClientNo;
    QString Password; // in memory only; see above
    QString Note;
    int PasswordLimit = 20;
    int NoteLimit = 200;
    bool IsOnline = false;
    int InstitutionID = 0;
    int BankID = 0;
    double Rate = 0;

private:
    QString PasswordKey(int OwnerID, bool IsGroup) const; // empty without a book
};

class TAcctState : public TBaseObject
{
public:
    // The state row of an account (IsGroup false) or a group; ID becomes the row's ID. False when
    // there is no row or it cannot be read.
    bool LoadRow(int OwnerID, bool IsGroup = false);
    // Updates the row, or inserts it (learning its ID) when there is none.
    bool SaveRow(int OwnerID, bool IsGroup = false);
    bool DeleteRow(int OwnerID, bool IsGroup = false);

    TDateTime LastDownloadDate = 0; // 0: never downloaded
    Currency OnlineBalance;         // the balance the bank reported at the last download
};

// Moves every password that the book on Connection still keeps in TBAcctDetail.[Password] into the
// secret store (a password the store already keeps for that account stays as it is) and blanks the
// column in one unit, with secure deletion on so that the old bytes leave the file, then empties
// the write-ahead log so that it keeps no copy of them either. A password the store cannot keep is
// held in memory until ForgetHeldAcctPasswords (the book closes), and the error log says once how
// many. Returns the number of passwords moved; -1 when the column could not be blanked (the error
// log says why; the book is left as it was).
int MoveAcctPasswordsOutOfBook(TDBConnect *Connection);
// Forgets the passwords held in memory for the open book.
void ForgetHeldAcctPasswords();
