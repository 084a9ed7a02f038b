/*
 * Reads and writes the book's settings as text in the rows of TBsystem, each found by a fixed ID,
 * through the object's one Query. Most getters use RowValue; most setters use WriteRow, which
 * looks for the row and then updates or inserts it. Load has to run after a book is opened, before
 * the base currency members are relied on. Making the gold object touches two tables, so it runs
 * inside a TSaveUnit.
 */
#include "BusiSetting.h"

#include "tvUtils.h"

#include <cstdlib>

namespace {

const char *const SelectRow = "select * from TBsystem where ID=%d";
// The ID comes last here but first in InsertRowSql. SqlFormat takes variable arguments, so their
// order and types must match the text exactly.
const char *const UpdateRowSql = "Update TBsystem Set Namevalue=\"%s\",SysValue=\"%s\" where Id=%d";
const char *const InsertRowSql = "Insert into TBsystem (ID,Namevalue,SysValue) values(%d,\"%s\",\"%s\")";

const QString Blank = QStringLiteral(" ");
constexpr int PasswordRow = 2;

} // namespace

TBusiSetting::TBusiSetting() = default;

// A missing row, an empty column and a failed select look alike in the result; where the
// difference matters, use RowExists.
QString TBusiSetting::RowValue(int RowID, const QString &Field)
{
    QString value;
    Query->GetSQLValue(SqlFormat(SelectRow, RowID), Field, value);
    return value;
}

// The result tells whether the select worked, Exists whether it found a row. Merging the two would
// make WriteRow insert after a failed read, possibly with an ID already taken.
bool TBusiSetting::RowExists(int RowID, bool &Exists)
{
    Exists = false;
    if (!Query->OpenSQL(SqlFormat(SelectRow, RowID)))
        return false;
    Exists = Query->RecordCount() > 0;
    Query->Close();
    return true;
}

bool TBusiSetting::UpdateRow(int RowID, const QString &NameValue, const QString &SysValue)
{
    // Values come from users and pages (class names, digests): always escaped.
    const auto sql = [&](const QString &Value) {
        // The qUtf8Printable pointers live only until this call ends, so they must not be kept in
        // variables first.
        return SqlFormat(UpdateRowSql, qUtf8Printable(EscapeQuotes(NameValue)), qUtf8Printable(EscapeQuotes(Value)),
                         RowID);
    };
    // The first statement is executed; the second, with the value masked where needed, is the one
    // meant for the log.
    return Query->ExecSQL(sql(SysValue), sql(LoggedValue(RowID, SysValue)));
}

bool TBusiSetting::InsertRow(int RowID, const QString &NameValue, const QString &SysValue)
{
    const auto sql = [&](const QString &Value) {
        return SqlFormat(InsertRowSql, RowID, qUtf8Printable(EscapeQuotes(NameValue)),
                         qUtf8Printable(EscapeQuotes(Value)));
    };
    return Query->ExecSQL(sql(SysValue), sql(LoggedValue(RowID, SysValue)));
}

QString TBusiSetting::LoggedValue(int RowID, const QString &SysValue)
{
    // The book-password digest never reaches the error log (a refused write logs its statement).
    if (RowID == PasswordRow && !SysValue.trimmed().isEmpty())
        return QStringLiteral("********");
    // A blank value stays as it is, so a refused removal of the password can be told from a
    // refused change.
    return SysValue;
}

bool TBusiSetting::WriteRow(int RowID, const QString &NameValue, const QString &SysValue, bool NameUsed)
{
    // The row decides between update and insert, never its value: an existing row with an empty
    // value must be updated, as ID is the table's key.
    bool exists = false;
    if (!RowExists(RowID, exists))
        return false;
    if (exists)
        return UpdateRow(RowID, NameUsed ? NameValue : QString(), SysValue);
    // Storing base currency 3 in a book without row 1 inserts (1, "3", " ").
    if (NameUsed)
        return InsertRow(RowID, NameValue, SysValue.isEmpty() ? Blank : SysValue);
    // Clearing the password in a book without row 2 inserts (2, " ", "").
    return InsertRow(RowID, Blank, SysValue);
}

void TBusiSetting::GetVersionSysValue(QString &Text) { Text = RowValue(0, QStringLiteral("SysValue")); }

void TBusiSetting::GetVersion(QString &Text)
{
    const QString name = RowValue(0, QStringLiteral("NameValue"));
    if (name.contains(QStringLiteral("4.")))
        Text = name;
    else
        Text = RowValue(0, QStringLiteral("SysValue"));
}

// Only updates, so row 0 must already exist. From ("", "3.5"), SetVersion("4.0") gives ("3.5",
// "4.0"), then "4.1" gives ("4.0", "4.1"), then "4.2" gives ("4.0", "4.2"): once the name holds
// "4." it no longer moves.
bool TBusiSetting::SetVersion(const QString &Version)
{
    QString prior;
    GetVersion(prior);
    return UpdateRow(0, prior, Version);
}

void TBusiSetting::Load()
{
    int id = 1;
    if (!TextToInt(RowValue(1, QStringLiteral("NameValue")), id))
        id = 1;
    BaseCurrencyID = id;
    LoadBaseCurrencyName();
}

void TBusiSetting::LoadBaseCurrencyName()
{
    Query->GetSQLValue(QStringLiteral("Select ChineseName from TBCurrency where TransObjID=") +
                           QString::number(BaseCurrencyID),
                       QStringLiteral("ChineseName"), BaseCurrencyName);
}

bool TBusiSetting::SetBaseCurrency(int CurrencyID)
{
    if (CurrencyID == BaseCurrencyID)
        return true;
    if (!WriteRow(1, QString::number(CurrencyID), QString(), true))
        return false;
    MarkBookChanged();
    // Set only after the row is stored, and before the name is loaded, because that select is
    // built from BaseCurrencyID.
    BaseCurrencyID = CurrencyID;
    LoadBaseCurrencyName();
    return true;
}

void TBusiSetting::GetPasswordHash(QString &Hash) { Hash = RowValue(PasswordRow, QStringLiteral("SysValue")); }

bool TBusiSetting::SetPasswordHash(const QString &Hash) { return WriteRow(PasswordRow, QString(), Hash, false); }

int TBusiSetting::GetCurrBudgetID()
{
    const QString text = RowValue(3, QStringLiteral("SysValue"));
    if (text.isEmpty())
        return 0;
    int id = 0;
    // Raises instead of returning 0, since 0 already stands for an empty setting.
    if (!TextToInt(text, id))
        throw ELsError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return id;
}

bool TBusiSetting::SetCurrBudgetID(int BudgetID) { return WriteRow(3, QString(), QString::number(BudgetID), false); }

void TBusiSetting::GetHomePage(QString &ClassName, int &Param, bool &IsAcct)
{
    // Opens the row directly to take both columns from one select; the outputs are assigned only
    // after it has succeeded.
    if (!Query->OpenSQL(SqlFormat(SelectRow, 4)))
        return;
    QString name;
    QString param;
    if (Query->RecordCount() > 0) {
        name = Query->FieldByName("NameValue")->AsString();
        param = Query->FieldByName("SysValue")->AsString();
    }
    Query->Close();
    int value = 0;
    if (!TextToInt(param, value))
        value = 0;
    ClassName = name;
    // The sign carries the page kind: "-12" reads back as parameter 12 of an account page, "12" as
    // parameter 12 of another page. A missing row gives an empty class name, 0 and false.
    IsAcct = value < 0;
    Param = std::abs(value);
}

bool TBusiSetting::SetHomePage(const QString &ClassName, int Param, bool IsAcct)
{
    // Taking the absolute value first keeps a Param that is already negative from turning
    // positive.
    if (IsAcct)
        Param = -std::abs(Param);
    return WriteRow(4, ClassName, QString::number(Param), true);
}

int TBusiSetting::GetGoldObjectID()
{
    try {
        const QString stored = RowValue(6, QStringLiteral("SySValue"));
        if (!stored.isEmpty()) {
            int id = -1;
            // Stored text that is not a number gives -1 and does not lead to a second gold object.
            return TextToInt(stored, id) ? id : -1;
        }
        // The object and the row that names it are stored together or not at all, so a failure
        // never leaves an unnamed gold object behind (the next call would make another).
        TSaveUnit unit(Query);
        // From here on each early return destroys the unit uncommitted, which rolls back the
        // insert.
        if (!unit.Started())
            return -1;
        if (!Query->ExecSQL(QStringLiteral("insert into TBStdTransObject(ObjectTypeID,ObjName) values(6,\"标准黄金\")")))
            return -1;
        QString text;
        // The new object is found as the highest TransObjID, so this select must follow the insert
        // directly and stay inside the unit.
        Query->GetSQLValue(QStringLiteral("select max(TransObjID) as IID from TBStdTransObject"), QStringLiteral("IID"),
                           text);
        int id = -1;
        if (!TextToInt(text, id))
            return -1;
        if (!WriteRow(6, QString(), QString::number(id), false))
            return -1;
        if (!unit.Commit())
            return -1;
        return id;
    } catch (const std::exception &e) {
        // The unit has already been destroyed, and so rolled back, when the handler runs.
        LogEntityError(e, QStringLiteral("GetGoldObjectID"));
        return -1;
    }
}
