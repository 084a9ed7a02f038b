/*
 * Reads and writes the online-banking details and the download state of an account or a group, one
 * row per owner, found by AcctID or GroupID. The password takes another path than the rest of the
 * row: it goes to the secret store under a key made from the book and the owner, with a map in
 * memory as a fallback. Loading asks the store, then the map, then the book's old column; saving
 * empties that column. MoveAcctPasswordsOutOfBook does the same for a whole old book at once and
 * is what fills the map.
 */
#include "AcctDetail.h"

#include "ErrProcess.h"
#include "SecretStore.h"
#include "tvUtils.h"

#include "Gbk.h"
#include "JetConnection.h"

#include <QHash>

#include <cmath>

namespace {

// Returns fixed literals only, so the name can be put into SQL text without quoting.
const char *keyColumn(bool IsGroup) { return IsGroup ? "GroupID" : "AcctID"; }

// Passwords taken out of an old book that the secret store could not keep, by key, for as long as
// the book is open.
QHash<QString, QString> &heldPasswords()
{
    static QHash<QString, QString> held;
    return held;
}

// Opens the row of OwnerID in Table; Exists tells whether there is one. False when the select failed.
bool findRow(TBaseQuery *Query, const char *Table, int OwnerID, bool IsGroup, bool &Exists)
{
    // Cleared first, so a failed select never reports a row. After a successful call the query is
    // still open: LoadRow reads its fields from it, and the callers close it.
    Exists = false;
    if (!Query->OpenSQL(SqlFormat("select * from %s where %s=%d", Table, keyColumn(IsGroup), OwnerID)))
        return false;
    Exists = Query->RecordCount() > 0;
    return true;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// TAcctDetail

TAcctDetail::TAcctDetail() = default;

// LoadRow fills the text fields through these setters too, so text from the book passes the same
// limit as typed text.
void TAcctDetail::SetAcctNo(const QString &Value) { AcctNo = SafeCopy(Value, 1, AcctNoLimit); }
void TAcctDetail::SetCardNo(const QString &Value) { CardNo = SafeCopy(Value, 1, CardNoLimit); }
void TAcctDetail::SetClientNo(const QString &Value) { ClientNo = SafeCopy(Value, 1, ClientNoLimit); }
void TAcctDetail::SetContact(const QString &Value) { Contact = SafeCopy(Value, 1, ContactLimit); }
void TAcctDetail::SetTele(const QString &Value) { Tele = SafeCopy(Value, 1, TeleLimit); }
// The limit is compared in GBK bytes, not characters: six common Chinese characters count as 12.
void TAcctDetail::SetPassword(const QString &Value)
{
    // Kept as typed, blanks included; only a password beyond the limit is cut.
    Password = gbk::byteLength(Value) <= PasswordLimit ? Value : SafeCopy(Value, 1, PasswordLimit);
}
void TAcctDetail::SetNote(const QString &Value) { Note = SafeCopy(Value, 1, NoteLimit); }

// Empty when there is no connection or no database name; the callers then leave the store alone,
// since a key without the book could not tell two books apart.
QString TAcctDetail::PasswordKey(int OwnerID, bool IsGroup) const
{
    const TDBConnect *connection = Query->GetConnection();
    const QString book = connection ? connection->GetDatabase() : QString();
    if (book.isEmpty())
        return {};
    return AcctPasswordKey(book, OwnerID, IsGroup);
}

// An empty password means removal from both places. Otherwise the store is tried first, and
// success drops the copy in memory so that an older value cannot come back through RecallPassword.
// True also covers a password kept only in memory.
bool TAcctDetail::StorePassword(int OwnerID, bool IsGroup)
{
    const QString key = PasswordKey(OwnerID, IsGroup);
    if (key.isEmpty())
        return false;
    if (Password.isEmpty()) {
        heldPasswords().remove(key);
        return GetSecretStore()->DeleteSecret(key);
    }
    if (GetSecretStore()->WriteSecret(key, Password)) {
        heldPasswords().remove(key);
        return true;
    }
    // A password held in memory follows its changes while the book is open.
    if (!heldPasswords().contains(key))
        return false;
    heldPasswords().insert(key, Password);
    return true;
}

bool TAcctDetail::RecallPassword(int OwnerID, bool IsGroup)
{
    // Cleared before anything can fail, so an object used for a second owner does not keep the
    // first one's password.
    Password.clear();
    const QString key = PasswordKey(OwnerID, IsGroup);
    if (key.isEmpty())
        return false;
    QString secret;
    if (!GetSecretStore()->ReadSecret(key, secret)) {
        // The map is asked only when the store has no answer. False tells LoadRow to use the
        // book's column instead.
        const auto held = heldPasswords().constFind(key);
        if (held == heldPasswords().cend())
            return false;
        secret = held.value();
    }
    SetPassword(secret);
    return true;
}

// The copy in memory goes even when the store refuses; the result speaks for the store alone.
bool TAcctDetail::ForgetPassword(int OwnerID, bool IsGroup)
{
    const QString key = PasswordKey(OwnerID, IsGroup);
    if (!key.isEmpty())
        heldPasswords().remove(key);
    return !key.isEmpty() && GetSecretStore()->DeleteSecret(key);
}

// False means either no row or a failed read; only the failed read is logged. Loaded is set once
// all fields have been read.
bool TAcctDetail::LoadRow(int OwnerID, bool IsGroup)
{
    QString legacyPassword;
    try {
        bool exists = false;
        if (!findRow(Query, "TBAcctDetail", OwnerID, IsGroup, exists))
            return false;
        if (!exists) {
            Query->Close();
            return false;
        }
        InstitutionID = Query->FieldByName("InstitutionID")->AsInteger();
        SetAcctNo(Query->FieldByName("AcctNo")->AsString());
        SetCardNo(Query->FieldByName("CardNo")->AsString());
        SetClientNo(Query->FieldByName("ClientNo")->AsString());
        Rate = Query->FieldByName("Rate")->AsFloat();
        SetContact(Query->FieldByName("Contact")->AsString());
        SetTele(Query->FieldByName("Tele")->AsString());
        BankID = Query->FieldByName("BankID")->AsInteger();
        IsOnline = Query->FieldByName("IsOnline")->AsBoolean();
        SetNote(Query->FieldByName("Note")->AsString());
        // Looked up by FindField because the column may be absent from the book; FieldByName is
        // kept for columns that are expected. The text is copied out before the query is closed.
        if (const jet::Field *column = Query->GetADOQuery()->FindField(QStringLiteral("Password")))
            legacyPassword = column->AsString();
        Query->Close();
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TAcctDetail.LoadRow"));
        return false;
    }
    Loaded = true;
    if (!RecallPassword(OwnerID, IsGroup))
        SetPassword(legacyPassword); // an old book's password; it leaves the book at the next save
    return true;
}

// Looks for the row first to choose between UPDATE and INSERT, then closes the query before
// writing.
bool TAcctDetail::SaveRow(int OwnerID, bool IsGroup)
{
    bool exists = false;
    try {
        const bool found = findRow(Query, "TBAcctDetail", OwnerID, IsGroup, exists);
        Query->Close();
        if (!found)
            return false;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TAcctDetail.SaveRow"));
        return false;
    }
    // The values are bound, never written into the text: account, card and client numbers stay
    // out of the statement that the error log keeps when the book refuses it. [Password] stays
    // empty: the password goes to the secret store below.
    const QString key = QLatin1String(keyColumn(IsGroup));
    // Both statements number their parameters alike, with ?10 the note and ?11 the owner, so one
    // series of binds serves either. A new column must be added to both texts and to the binds.
    const QString sql =
        exists ? QStringLiteral("UPDATE TBAcctDetail SET InstitutionID=?1, AcctNo=?2, CardNo=?3, ClientNo=?4, Rate=?5, "
                                "Contact=?6, Tele=?7, BankID=?8, IsOnline=?9, \"Password\"='', \"Note\"=?10 WHERE %1=?11")
                     .arg(key)
               : QStringLiteral("INSERT INTO TBAcctDetail (InstitutionID, AcctNo, CardNo, ClientNo, Rate, Contact, Tele, "
                                "BankID, IsOnline, \"Password\", \"Note\", %1) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, '', "
                                "?10, ?11)")
                     .arg(key);
    if (!Query->GetConnection())
        return false;
    try {
        jet::Statement st = Query->GetConnection()->GetConnection()->prepare(sql);
        st.bindInt(1, InstitutionID);
        st.bindText(2, AcctNo);
        st.bindText(3, CardNo);
        st.bindText(4, ClientNo);
        // For example 3.456 becomes 345.6, rounds to 346 and is stored as 3.46.
        st.bindDouble(5, std::round(Rate * 100) / 100); // the column keeps two decimals
        st.bindText(6, Contact);
        st.bindText(7, Tele);
        st.bindInt(8, BankID);
        st.bindInt(9, IsOnline ? -1 : 0); // the book's true
        st.bindText(10, Note);
        st.bindInt(11, OwnerID);
        st.run();
    } catch (const jet::EOleException &e) {
        LogEntityError(e, sql); // also keeps why the save was refused
        return false;
    }
    // Reached only after the row was written, so a refused save leaves the kept password as it
    // was.
    StorePassword(OwnerID, IsGroup);
    MarkBookChanged();
    return true;
}

bool TAcctDetail::DeleteRow(int OwnerID, bool IsGroup)
{
    if (!Query->ExecSQL(SqlFormat("delete from TBAcctDetail where %s=%d", keyColumn(IsGroup), OwnerID)))
        return false;
    // Follows the delete, so the password survives when the row could not be removed.
    ForgetPassword(OwnerID, IsGroup);
    MarkBookChanged();
    return true;
}

// ------------------------------------------------------------------------------------------------
// Passwords of old books

namespace {

// Keeps Password under Key: in the secret store, unless it already keeps one there; else in memory.
// False when it is held in memory.
bool keepMovedPassword(const QString &key, const QString &password)
{
    TSecretStore *store = GetSecretStore();
    QString kept;
    // A non-empty secret already in the store wins over the book's copy and counts as kept; the
    // write is tried only when there is none. So running the move again does not overwrite a newer
    // password.
    if (store->IsAvailable() && ((store->ReadSecret(key, kept) && !kept.isEmpty()) || store->WriteSecret(key, password)))
        return true;
    heldPasswords().insert(key, password);
    return false;
}

} // namespace

// Returns the number of rows that held a password, 0 when there was nothing to do, and -1 after a
// logged failure.
int MoveAcctPasswordsOutOfBook(TDBConnect *Connection)
{
    if (!Connection || !Connection->IsConnected())
        return 0;
    const QString book = Connection->GetDatabase();
    jet::Connection *db = Connection->GetConnection();
    try {
        // Books from before online banking have no such column.
        const QStringList columns = db->columnNames(QStringLiteral("TBAcctDetail"));
        if (!columns.contains(QStringLiteral("Password"), Qt::CaseInsensitive))
            return 0;
        // Shared by the select and the update, so the rows emptied are chosen by the same test as
        // the rows read.
        const QString where = QStringLiteral(" WHERE Password IS NOT NULL AND Password <> ''");
        int moved = 0;
        int held = 0;
        {
            // The surrounding block ends this statement before the update and the checkpoint,
            // which an unfinished read could hold up.
            jet::Statement rows = db->prepare(QStringLiteral("SELECT AcctID, GroupID, Password FROM TBAcctDetail") + where);
            while (rows.step()) {
                const QString password = rows.columnText(2);
                // Counts rows, while held counts keys. A row with AcctID 5 and GroupID 3 adds one
                // here, but up to two to held if the store takes neither.
                ++moved;
                // The row is found by its account, or by its group.
                for (const bool isGroup : {false, true}) {
                    const int column = isGroup ? 1 : 0;
                    // A null, zero or negative number names no owner: AcctID 12 with a null
                    // GroupID gives a single key.
                    if (rows.columnIsNull(column) || rows.columnInt(column) <= 0)
                        continue;
                    if (!keepMovedPassword(AcctPasswordKey(book, int(rows.columnInt(column)), isGroup), password))
                        ++held;
                }
            }
        }
        if (moved == 0)
            return 0;
        // One unit, with the freed bytes overwritten; then the log, which held the changed pages,
        // goes back into the file and is emptied.
        int secureBefore = 0;
        {
            // The connection's present mode is read so that it can be put back afterwards, whether
            // the update succeeds or not.
            jet::Statement mode = db->prepare(QStringLiteral("PRAGMA secure_delete"));
            if (mode.step())
                secureBefore = int(mode.columnInt(0));
        }
        db->executeNative(QStringLiteral("PRAGMA secure_delete=ON"));
        try {
            jet::Transaction unit(*db);
            db->executeNative(QStringLiteral("UPDATE TBAcctDetail SET Password=''") + where);
            unit.commit();
        } catch (...) {
            db->executeNative(QStringLiteral("PRAGMA secure_delete=%1").arg(secureBefore));
            // Goes on to the outer handler, which logs it and returns -1. The passwords were kept
            // before the update began, so none depends on its success.
            throw;
        }
        db->executeNative(QStringLiteral("PRAGMA secure_delete=%1").arg(secureBefore));
        // Must come after the commit, because SQLite cannot checkpoint inside an open write
        // transaction.
        db->executeNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        if (held > 0)
            TErrProcess::WriteLog(QStringLiteral("账簿 %1 中有 %2 个网上银行密码无法保存到系统的密钥库，"
                                                 "已从账簿中移除，只在本次打开账簿期间保留。")
                                      .arg(book)
                                      .arg(held));
        return moved;
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, QStringLiteral("MoveAcctPasswordsOutOfBook ") + book);
        return -1;
    }
}

// Empties the whole map, whatever book the keys belong to; passwords in the secret store are not
// touched.
void ForgetHeldAcctPasswords() { heldPasswords().clear(); }

// ------------------------------------------------------------------------------------------------
// TAcctState

bool TAcctState::LoadRow(int OwnerID, bool IsGroup)
{
    // Without a row the fields and Loaded keep their earlier values, and the result is false.
    try {
        bool exists = false;
        if (!findRow(Query, "TBAcctState", OwnerID, IsGroup, exists))
            return false;
        if (exists) {
            ID = Query->FieldByName("ID")->AsInteger();
            LastDownloadDate = Query->FieldByName("LastDownloadDate")->AsDateTime();
            OnlineBalance = Query->FieldByName("OnlineBalance")->AsCurrency();
            Loaded = true;
        }
        Query->Close();
        return exists;
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TAcctState.LoadRow"));
        return false;
    }
}

bool TAcctState::SaveRow(int OwnerID, bool IsGroup)
{
    try {
        bool exists = false;
        const bool found = findRow(Query, "TBAcctState", OwnerID, IsGroup, exists);
        Query->Close();
        if (!found)
            return false;
        // Named variables keep the bytes alive while SqlFormat reads them through constData.
        const QByteArray date = jetdate::formatDateTime(LastDownloadDate).toUtf8();
        const QByteArray balance = OnlineBalance.toString(4).toUtf8();
        // Covers the write and the reading back of the ID; each failure below returns before
        // Commit.
        TSaveUnit unit(Query);
        if (!unit.Started())
            return false;
        if (exists) {
            if (!Query->ExecSQL(SqlFormat("update TBAcctState set LastDownloadDate=\"%s\",OnlineBalance=%s  where %s=%d",
                                          date.constData(), balance.constData(), keyColumn(IsGroup), OwnerID)))
                return false;
        } else if (!Query->ExecSQL(SqlFormat("insert into TBAcctState (%s,LastDownloadDate,OnlineBalance) "
                                             "values(%d,\"%s\",%s)",
                                             keyColumn(IsGroup), OwnerID, date.constData(), balance.constData()))) {
            return false;
        }
        // The ID is read back for a new and an existing row alike. If it is not a number, the unit
        // is not committed.
        QString rowID;
        Query->GetSQLValue(SqlFormat("select ID from TBAcctState where %s=%d", keyColumn(IsGroup), OwnerID),
                           QStringLiteral("ID"), rowID);
        int id = 0;
        if (!TextToInt(rowID, id) || !unit.Commit())
            return false;
        // Set only after the commit, so a failed save does not leave the object with the ID of a
        // row that was not kept.
        ID = id;
        Loaded = true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TAcctState.SaveRow"));
        return false;
    }
    MarkBookChanged();
    return true;
}

// Removes only the row; ID, Loaded and the other fields of the object stay as they are.
bool TAcctState::DeleteRow(int OwnerID, bool IsGroup)
{
    if (!Query->ExecSQL(SqlFormat("delete from TBAcctState where %s=%d", keyColumn(IsGroup), OwnerID)))
        return false;
    MarkBookChanged();
    return true;
}
