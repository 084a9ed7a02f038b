/*
 * Loads, saves and deletes one dated note in TBDiary. Both loading methods open the query and
 * leave the copying to ReadRow, while saving picks update or insert by the ID. Exceptions during
 * these operations are logged and returned as false, and each successful write marks the book as
 * changed.
 */
#include "Diary.h"

#include "tvUtils.h"

TDiary::TDiary()
{
    TDiary::Clear();
}

void TDiary::Clear()
{
    TBaseObject::Clear();
    ID = 0;
    Title.clear();
    Content.clear();
    TheDate = jetdate::today();
}

bool TDiary::ReadRow()
{
    if (Query->Eof()) {
        // A missing row leaves date 0, whereas Clear sets today; ID 0 makes a later Save insert.
        ID = 0;
        Content.clear();
        Title.clear();
        TheDate = 0;
        return false;
    }
    ID = Query->FieldByName("ID")->AsInteger();
    Content = Query->FieldByName("Content")->AsString();
    // Cut on a character boundary: half of a double-byte character is no text.
    Title = SafeCopy(Content, 1, 10);
    TheDate = Query->FieldByName("TheDate")->AsDateTime();
    return true;
}

bool TDiary::Load(int AID)
{
    try {
        if (!Query->OpenSQL(SqlFormat("select ID, Content,TheDate from TBdiary  where ID=%d", AID)))
            return false;
        // ReadRow's result is ignored on purpose of the contract: callers tell a missing note by
        // its ID of 0.
        ReadRow();
        Query->Close();
        return true;
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TDiary.Load"));
        return false;
    }
}

bool TDiary::LoadByDate(TDateTime Date)
{
    try {
        // Both bounds use the same formatted moment, so a note from another time on that day does
        // not match.
        const QString moment = jetdate::formatDateTime(Date);
        if (!Query->OpenSQL(SqlFormat("select ID,content, TheDate from TBDiary   where TheDate>=#%s#  and "
                                      "TheDate<=#%s# order by TheDate",
                                      qUtf8Printable(moment), qUtf8Printable(moment))))
            return false;
        const bool found = ReadRow();
        Query->Close();
        return found;
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TDiary.LoadByDate"));
        return false;
    }
}

bool TDiary::Save()
{
    try {
        const QString text = EscapeQuotes(Content);
        // An ID whose row has disappeared falls through to the insert and receives a new ID.
        if (ID > 0 && Query->HasRecords(SqlFormat("select * from TBDiary where ID=%d", ID))) {
            if (!Query->ExecSQL(SqlFormat("update  TBDiary Set Content=\"%s\" where ID=%d", qUtf8Printable(text), ID)))
                return false;
        } else {
            // Keeps the insert and the reading of its ID together: any return before Commit leaves
            // nothing stored.
            TSaveUnit unit(Query);
            if (!unit.Started())
                return false;
            // The note's text is the user's own: it goes into the statement escaped like any value.
            if (!Query->ExecSQL(SqlFormat("insert into TBDiary (Content,TheDate) values (\"%s\",#%s#)",
                                          qUtf8Printable(text), qUtf8Printable(jetdate::formatDateTime(TheDate)))))
                return false;
            // The highest Id, read inside the unit, is taken as the new row's.
            QString value;
            Query->GetSQLValue(QStringLiteral("select max(Id) as MID from TBDiary"), QStringLiteral("MID"), value);
            int newID = 0;
            if (!TextToInt(value, newID) || newID < 1 || !unit.Commit())
                return false;
            // Assigned only after the commit, so a failed save leaves the old ID.
            ID = newID;
        }
        // Title is refreshed here, not whenever Content is changed.
        Title = SafeCopy(Content, 1, 10);
        MarkBookChanged();
        return true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TDiary.Save"));
        return false;
    }
}

bool TDiary::Delete()
{
    if (ID < 1)
        return false;
    try {
        if (!Query->ExecSQL(SqlFormat("delete * from Tbdiary where id=%d", ID)))
            return false;
        MarkBookChanged();
        return true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TDiary.Delete"));
        return false;
    }
}
