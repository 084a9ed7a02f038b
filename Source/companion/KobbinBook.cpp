/*
 * Opens the user's default book for the companion, closes it again, and keeps the default account
 * for entries in the book itself. OpenDefaultBook goes through the registry value, the refusals,
 * the checks and the open, in that order, and returns false at the first that does not hold. The
 * account functions work on the connection given to the constructor and return 0 or false while it
 * is closed.
 */
#include "KobbinBook.h"

#include "Book.h"
#include "BookPassword.h"
#include "BusinessUT.h"
#include "DBAccess.h"
#include "ErrProcess.h"
#include "SettingUT.h"
#include "tvUtils.h"

#include "JetConnection.h"

#include <QFileInfo>

namespace {

// The money accounts the companion books to, oldest first.
const QString UsableAccounts = QStringLiteral(
    "SELECT ID FROM TBStdAcct WHERE AcctType IN (1,2,3,4) AND WriteOff=0 AND HideFlag=0 AND Finished=0 ORDER BY ID");

jet::Connection *bookJetOf(TDBConnect *Connection)
{
    return Connection && Connection->IsConnected() ? Connection->GetConnection() : nullptr;
}

} // namespace

TKobbinBook::TKobbinBook(TDBConnect *Connection)
    : m_connection(Connection), m_book(std::make_unique<TBook>(Connection))
{
}

// Closes the book directly and not through TKobbinBook::CloseBook, so OnClose is not called during
// destruction.
TKobbinBook::~TKobbinBook()
{
    if (m_book)
        m_book->CloseBook();
}

QString TKobbinBook::ReadDefaultDB()
{
    TLsRegistry registry;
    if (!registry.OpenProductKey(win::RootKey::CurrentUser, false))
        return QString();
    return registry.ReadString(QStringLiteral("DefaultDB")).trimmed();
}

bool TKobbinBook::IsOpen() const { return m_book->IsOpen(); }

bool TKobbinBook::OpenDefaultBook(bool Quiet)
{
    const QString file = ReadDefaultDB();
    // Paths are compared by their lock names, not as text. A default changed to another book since
    // the last open fails this test, and the old book is closed before the new one is tried.
    if (IsOpen() && !file.isEmpty() && TBook::BookLockName(file) == TBook::BookLockName(m_book->FileName))
        return true;
    if (IsOpen())
        CloseBook();
    // The quiet refusals: nothing recorded, nothing there, or the main program has it.
    if (file.isEmpty() || !QFileInfo(file).isFile() || TBook::IsBookOpenElsewhere(file))
        return false;
    // Quiet: every box of the checks and of the open is answered unseen with its safe answer, so that
    // a damaged book is neither reported every minute nor restored without the user.
    const MessageBoxHook shown = GetMessageBoxHook();
    if (Quiet)
        SetMessageBoxHook([](const QString &, const QString &, int Flags) {
            const int type = Flags & MB_TYPEMASK;
            return type == MB_OK ? IDOK : type == MB_YESNO ? IDNO : type == MB_ABORTRETRYIGNORE ? IDABORT : IDCANCEL;
        });
    // Puts the former hook back on every way out of the function. It holds a reference to shown,
    // which is declared earlier and therefore outlives it.
    struct RestoreBoxes
    {
        bool quiet;
        const MessageBoxHook &hook;
        ~RestoreBoxes()
        {
            if (quiet)
                SetMessageBoxHook(hook);
        }
    } restore{Quiet, shown};
    QString hash;
    if (m_book->CanOpenBookUnasked(file, hash) != BookCheck::Accepted)
        return false;
    if (m_book->OpenBook(file, hash) != 0 || !IsOpen())
        return false;
    m_fileName = file;
    return true;
}

void TKobbinBook::CloseBook()
{
    // Called before the close, so a listener can still read the book; it runs even if no book was
    // open.
    if (OnClose)
        OnClose();
    m_book->CloseBook();
}

bool TKobbinBook::HasPassword() const { return IsOpen() && !m_book->GetPassword().isEmpty(); }

bool TKobbinBook::CheckPassword(const QString &Password) const { return IsOpen() && m_book->CheckPassword(Password); }

void TKobbinBook::RenewPasswordDigest(const QString &Password)
{
    // The given password is verified before it is set, so only the stored digest is renewed and a
    // wrong entry cannot replace the real password.
    if (!HasPassword() || !NeedsNewPasswordDigest(m_book->GetPassword()) || !CheckPassword(Password))
        return;
    try {
        m_book->SetPassword(Password);
    } catch (const ELsError &e) {
        TErrProcess::WriteExceptionLog(e, QStringLiteral("RenewPasswordDigest"));
    }
}

// A stored "17" becomes 17 and is kept while account 17 has a name; a missing row or non-numeric
// text gives 0 and leads to the usable account with the lowest ID. Either result is written back,
// and it is returned even if that write fails.
int TKobbinBook::GetDefaultAcctID()
{
    jet::Connection *c = bookJetOf(m_connection);
    if (!c)
        return 0;
    int id = 0;
    try {
        {
            jet::Statement st = c->prepare(QStringLiteral("SELECT SysValue FROM TBSystem WHERE ID=5"));
            if (st.step())
                id = st.columnText(0).trimmed().toInt();
        }
        if (id > 0) {
            jet::Statement st = c->prepare(QStringLiteral("SELECT Name FROM TBStdAcct WHERE ID=?1"));
            st.bindInt(1, id);
            if (st.step() && !st.columnText(0).isEmpty()) {
                // Ends the select before SetDefaultAcctID starts its own transaction on the same
                // connection.
                st = jet::Statement();
                SetDefaultAcctID(id);
                return id;
            }
        }
        {
            jet::Statement st = c->prepare(UsableAccounts);
            if (st.step())
                id = int(st.columnInt(0));
        }
        SetDefaultAcctID(id);
        return id;
    } catch (const jet::EOleException &e) {
        TErrProcess::WriteExceptionLog(e.message(), e.className(), QStringLiteral("GetDefaultAcctID"));
        return 0;
    }
}

bool TKobbinBook::SetDefaultAcctID(int ID)
{
    jet::Connection *c = bookJetOf(m_connection);
    if (!c)
        return false;
    // One unit, as every save: a disk that refuses it does so at the commit, with its own reason.
    bool begun = false;
    try {
        m_connection->BeginTrans();
        // Set only after BeginTrans succeeded: if that call throws, there is no transaction to
        // roll back.
        begun = true;
        bool exists = false;
        {
            jet::Statement st = c->prepare(QStringLiteral("SELECT ID FROM TBSystem WHERE ID=5"));
            exists = st.step();
        }
        jet::Statement st = c->prepare(exists ? QStringLiteral("UPDATE TBSystem SET NameValue='', SysValue=?1 WHERE ID=5")
                                              : QStringLiteral("INSERT INTO TBSystem (ID, NameValue, SysValue) VALUES (5, ' ', ?1)"));
        st.bindText(1, QString::number(ID));
        st.run();
        m_connection->CommitTrans();
        return true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("SetDefaultAcctID"));
    }
    if (begun) {
        try {
            m_connection->RollbackTrans();
        } catch (const std::exception &e) {
            TErrProcess::WriteExceptionLog(e, QStringLiteral("SetDefaultAcctID"));
        }
    }
    return false;
}
