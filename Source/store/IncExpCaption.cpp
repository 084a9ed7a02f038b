#include "IncExpCaption.h"

#include "tvUtils.h"

TIncExpCaption::TIncExpCaption() { Clear(); }

void TIncExpCaption::Clear()
{
    TBaseObject::Clear();
    ID = -1;
    Name.clear();
    IsSys = false;
    IsHiden = false;
}

bool TIncExpCaption::Load(int AID)
{
    if (AID < 0) {
        Clear();
        Loaded = true;
        return true;
    }
    try {
        if (!Query->OpenSQL(SqlFormat("select * from TBMemoTemp where ID=%d", AID)))
            return false;
        if (Query->RecordCount() <= 0) {
            Query->Close();
            return false;
        }
        ID = Query->FieldByName("ID")->AsInteger();
        Name = Query->FieldByName("Name")->AsString();
        IsSys = Query->FieldByName("IsSys")->AsBoolean();
        IsHiden = Query->FieldByName("IsHiden")->AsBoolean();
        Query->Close();
        Loaded = true;
        return true;
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TIncExpCaption.Load"));
        return false;
    }
}

bool TIncExpCaption::Save()
{
    if (Name.trimmed().isEmpty())
        return false;
    const QByteArray name = EscapeQuotes(Name).toUtf8();
    const QByteArray sys = BoolSql(IsSys).toUtf8();
    const QByteArray hidden = BoolSql(IsHiden).toUtf8();
    try {
        if (ID >= 1) {
            if (!Query->ExecSQL(SqlFormat("update TBMemoTemp set Name=\"%s\", IsSys=%s, IsHiden=%s where ID=%d",
                                          name.constData(), sys.constData(), hidden.constData(), ID)))
                return false;
        } else {
            // The row and its learnt ID belong together.
            TSaveUnit unit(Query);
            if (!unit.Started())
                return false;
            if (!Query->ExecSQL(SqlFormat("insert into TBMemoTemp(Name, IsSys, IsHiden) values(\"%s\", %s, %s)",
                                          name.constData(), sys.constData(), hidden.constData())))
                return false;
            QString newID;
            Query->GetSQLValue(QStringLiteral("select max(id) as Mid from TBMemoTemp"), QStringLiteral("MID"), newID);
            int id = 0;
            if (!TextToInt(newID, id) || !unit.Commit())
                return false;
            ID = id;
            Loaded = true;
        }
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TIncExpCaption.Save"));
        return false;
    }
    MarkBookChanged();
    return true;
}

bool TIncExpCaption::Delete()
{
    if (!Loaded || ID == 0)
        return false;
    if (!Query->ExecSQL(SqlFormat("Delete from TBMemoTemp where ID=%d", ID)))
        return false;
    MarkBookChanged();
    return true;
}

bool TIncExpCaption::NameExists(const QString &Name)
{
    return Query->HasRecords(
        SqlFormat("select * from TBMemoTemp where Name=\"%s\" and ID<>%d", qUtf8Printable(EscapeQuotes(Name)), ID));
}
