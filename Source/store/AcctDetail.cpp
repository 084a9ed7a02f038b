#include "AcctDetail.h"

#include "SecretStore.h"
#include "tvUtils.h"

namespace {

const char *keyColumn(bool IsGroup) { return IsGroup ? "GroupID" : "AcctID"; }

// Opens the row of OwnerID in Table; Exists tells whether there is one. False when the select failed.
bool findRow(TBaseQuery *Query, const char *Table, int OwnerID, bool IsGroup, bool &Exists)
{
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

void TAcctDetail::SetAcctNo(const QString &Value) { AcctNo = SafeCopy(Value, 1, AcctNoLimit); }
void TAcctDetail::SetCardNo(const QString &Value) { CardNo = SafeCopy(Value, 1, CardNoLimit); }
void TAcctDetail::SetClientNo(const QString &Value) { ClientNo = SafeCopy(Value, 1, ClientNoLimit); }
void TAcctDetail::SetContact(const QString &Value) { Contact = SafeCopy(Value, 1, ContactLimit); }
void TAcctDetail::SetTele(const QString &Value) { Tele = SafeCopy(Value, 1, TeleLimit); }
void TAcctDetail::SetPassword(const QString &Value) { Password = SafeCopy(Value, 1, PasswordLimit); }
void TAcctDetail::SetNote(const QString &Value) { Note = SafeCopy(Value, 1, NoteLimit); }

QString TAcctDetail::PasswordKey(int OwnerID, bool IsGroup) const
{
    const TDBConnect *connection = Query->GetConnection();
    const QString book = connection ? connection->GetDatabase() : QString();
    if (book.isEmpty())
        return {};
    return AcctPasswordKey(book, OwnerID, IsGroup);
}

bool TAcctDetail::StorePassword(int OwnerID, bool IsGroup)
{
    const QString key = PasswordKey(OwnerID, IsGroup);
    if (key.isEmpty())
        return false;
    if (Password.isEmpty())
        return GetSecretStore()->DeleteSecret(key);
    return GetSecretStore()->WriteSecret(key, Password);
}

bool TAcctDetail::RecallPassword(int OwnerID, bool IsGroup)
{
    Password.clear();
    const QString key = PasswordKey(OwnerID, IsGroup);
    if (key.isEmpty())
        return false;
    QString secret;
    if (!GetSecretStore()->ReadSecret(key, secret))
        return false;
    SetPassword(secret);
    return true;
}

bool TAcctDetail::ForgetPassword(int OwnerID, bool IsGroup)
{
    const QString key = PasswordKey(OwnerID, IsGroup);
    return !key.isEmpty() && GetSecretStore()->DeleteSecret(key);
}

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
    const QByteArray acctNo = EscapeQuotes(AcctNo).toUtf8();
    const QByteArray cardNo = EscapeQuotes(CardNo).toUtf8();
    const QByteArray clientNo = EscapeQuotes(ClientNo).toUtf8();
    const QByteArray contact = EscapeQuotes(Contact).toUtf8();
    const QByteArray tele = EscapeQuotes(Tele).toUtf8();
    const QByteArray note = EscapeQuotes(Note).toUtf8();
    const char *online = IsOnline ? "True" : "false";
    // [Password] stays empty: the password goes to the secret store below.
    const QString sql =
        exists ? SqlFormat("Update TBAcctDetail set InstitutionID=%d,AcctNo=\"%s\",CardNo=\"%s\",ClientNo=\"%s\","
                           "Rate=%.2f,Contact=\"%s\",Tele=\"%s\",BankID=%d,IsOnline=%s,[Password]=\"\",[Note]=\"%s\" "
                           "where %s=%d",
                           InstitutionID, acctNo.constData(), cardNo.constData(), clientNo.constData(), Rate,
                           contact.constData(), tele.constData(), BankID, online, note.constData(),
                           keyColumn(IsGroup), OwnerID)
               : SqlFormat("Insert into TBAcctDetail (%s,InstitutionID,AcctNo,CardNo,ClientNo,Rate,Contact,Tele,"
                           "BankID,IsOnline,[Password],[Note]) values(%d,%d,\"%s\",\"%s\",\"%s\",%.2f,\"%s\",\"%s\",%d,"
                           "%s,\"\",\"%s\")",
                           keyColumn(IsGroup), OwnerID, InstitutionID, acctNo.constData(), cardNo.constData(),
                           clientNo.constData(), Rate, contact.constData(), tele.constData(), BankID, online,
                           note.constData());
    if (!Query->ExecSQL(sql))
        return false;
    StorePassword(OwnerID, IsGroup);
    MarkBookChanged();
    return true;
}

bool TAcctDetail::DeleteRow(int OwnerID, bool IsGroup)
{
    if (!Query->ExecSQL(SqlFormat("delete from TBAcctDetail where %s=%d", keyColumn(IsGroup), OwnerID)))
        return false;
    ForgetPassword(OwnerID, IsGroup);
    MarkBookChanged();
    return true;
}

// ------------------------------------------------------------------------------------------------
// TAcctState

bool TAcctState::LoadRow(int OwnerID, bool IsGroup)
{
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
        const QByteArray date = jetdate::formatDateTime(LastDownloadDate).toUtf8();
        const QByteArray balance = OnlineBalance.toString(4).toUtf8();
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
        QString rowID;
        Query->GetSQLValue(SqlFormat("select ID from TBAcctState where %s=%d", keyColumn(IsGroup), OwnerID),
                           QStringLiteral("ID"), rowID);
        int id = 0;
        if (!TextToInt(rowID, id) || !unit.Commit())
            return false;
        ID = id;
        Loaded = true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TAcctState.SaveRow"));
        return false;
    }
    MarkBookChanged();
    return true;
}

bool TAcctState::DeleteRow(int OwnerID, bool IsGroup)
{
    if (!Query->ExecSQL(SqlFormat("delete from TBAcctState where %s=%d", keyColumn(IsGroup), OwnerID)))
        return false;
    MarkBookChanged();
    return true;
}
