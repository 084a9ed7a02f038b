#pragma once
// The companion's access to the user's default book: the book the main program opened last
// (registry value DefaultDB, read again at every open), opened through the finance model's book
// object, so that the companion takes the same book lock as the main program and never opens a book
// another running program holds.
//
// The default money account of the companion is row 5 of the book's table TBSystem.
//
// User interface thread only.
#include <QString>

#include <functional>
#include <memory>

class TBook;
class TDBConnect;

class TKobbinBook
{
public:
    // Connection: the process-wide book connection (the settings object's).
    explicit TKobbinBook(TDBConnect *Connection);
    // Closes an open book (OnClose is not called then).
    ~TKobbinBook();
    TKobbinBook(const TKobbinBook &) = delete;
    TKobbinBook &operator=(const TKobbinBook &) = delete;

    // The full path of the book the main program opened last; empty when none is recorded.
    static QString ReadDefaultDB();

    bool IsOpen() const;
    // Opens the default book: false when none is recorded, the file is missing, another program
    // holds it or the book refuses to open. Already open on the default book: true at once. The
    // book's password is not asked here: the companion's lock asks for it before an entry or the
    // settings (HasPassword, CheckPassword). Quiet: a book that fails its checks is refused without
    // a message and is not offered for recovery (the reminder timer's opens).
    bool OpenDefaultBook(bool Quiet = false);
    // Calls OnClose (the windows that work on the book close first), then closes the book.
    void CloseBook();

    bool HasPassword() const;
    bool CheckPassword(const QString &Password) const;
    // After Password was accepted: a stored digest of an older form is replaced by today's.
    void RenewPasswordDigest(const QString &Password);

    // The default money account (TBSystem row 5), written back on every call. A stored account that
    // no longer exists, or none stored, gives the first usable money account (cash, current, credit
    // card or cheque; not written off, hidden or finished); without any the stored value (0 for
    // none). 0 when the book is not open.
    int GetDefaultAcctID();
    // Stores ID as row 5 (updated when the row exists, else made with NameValue " "). False when the
    // book refused it (PlacedSaveFailureText says why).
    bool SetDefaultAcctID(int ID);

    // Called before the book closes.
    std::function<void()> OnClose;
    // The full path of the book last opened; empty until the first successful open.
    QString FileName() const { return m_fileName; }
    TDBConnect *Connection() const { return m_connection; }
    TBook *Book() const { return m_book.get(); }

private:
    TDBConnect *m_connection;
    std::unique_ptr<TBook> m_book;
    QString m_fileName;
};
