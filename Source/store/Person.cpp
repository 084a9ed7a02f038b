/*
 * Loads, saves and deletes rows of TBPerson through Query, and refuses to delete a person whom
 * other tables still refer to. Save and Delete store the change first, then update the person
 * dictionary, then mark the book changed; a dictionary exception is only logged. Save updates a
 * row when ID is above 0 and inserts one otherwise. The derived classes differ in the Type their
 * Clear sets.
 */
#include "Person.h"

#include "DicTable.h"
#include "tvUtils.h"

#include <QRegularExpression>

namespace {

QString birthText(TDateTime Birth) { return jetdate::formatDate(Birth); }

// What the person dictionary hears only mirrors the book: its failure never undoes a stored change.
void reloadDictionary()
{
    try {
        ReloadPersonDictionary();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPersonDicTable.Reload"));
    }
}

void removeFromDictionary(int AID)
{
    try {
        RemovePersonFromDictionary(AID);
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPersonDicTable.RemoveItem"));
    }
}

bool isName(const QString &Text)
{
    // Checked names go into SQL text unquoted, so one with a blank, dot, bracket or quote is
    // turned down.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(Text).hasMatch();
}

} // namespace

TPersonOrg::TPersonOrg() = default;

// Type is not set here; the derived classes set it after calling this.
void TPersonOrg::Clear()
{
    TBaseObject::Clear();
    Name.clear();
    Connect.clear();
    Address.clear();
    Birth = 0;
    Icon = 0;
}

bool TPersonOrg::Load(int AID)
{
    try {
        // An ID without a row still opens, but with no records, so the count is tested before any
        // field is read.
        if (Query->OpenSQL(QStringLiteral("select * from TBPerson where ID=") + QString::number(AID))
            && Query->RecordCount() > 0) {
            ID = Query->FieldByName("ID")->AsInteger();
            Name = Query->FieldByName("Name")->AsString();
            Type = quint8(Query->FieldByName("Type")->AsInteger());
            Connect = Query->FieldByName("Connect")->AsString();
            Address = Query->FieldByName("Address")->AsString();
            Birth = Query->FieldByName("Birth")->AsDateTime();
            // 0 in Sex stands for male; Save writes the same mapping back.
            IsMale = Query->FieldByName("Sex")->AsInteger() == 0;
            Icon = Query->FieldByName("Icon")->AsInteger();
            Query->Close();
            Loaded = true;
            return true;
        }
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPersonOrg.Load"));
    }
    // Reached after a failed open, an empty result or an exception. With ID at 0, a later Save
    // inserts a new row instead of updating. Fields read before an exception keep their new
    // values.
    Query->Close();
    ID = 0;
    Loaded = false;
    return false;
}

bool TPersonOrg::Save()
{
    // Cut before escaping, because cutting escaped text could split an escape. The object also
    // ends up holding the shortened text that is stored; only Name is trimmed.
    Name = SafeCopy(Name.trimmed(), 1, NameLimit);
    Address = SafeCopy(Address, 1, AddressLimit);
    Connect = SafeCopy(Connect, 1, ConnectLimit);
    const QString name = EscapeQuotes(Name);
    const QString address = EscapeQuotes(Address);
    const QString connect = EscapeQuotes(Connect);
    const QString birth = birthText(Birth);
    const int sex = IsMale ? 0 : 1;
    try {
        // The insert and the read-back of its ID belong together: a row whose ID cannot be learnt
        // is not kept.
        TSaveUnit unit(Query);
        if (!unit.Started())
            return false;
        // The number stays local until Commit succeeds, so a failed save leaves ID and Loaded as
        // they were and a new attempt takes the same branch.
        int rowID = ID;
        if (rowID > 0) {
            if (!Query->ExecSQL(SqlFormat("Update TbPerson Set Name=\"%s\",[Type]=%d,Address=\"%s\",[Connect]=\"%s\","
                                          "Birth=#%s#,Sex=%d,Icon=%d where ID=%d",
                                          qUtf8Printable(name), int(Type), qUtf8Printable(address),
                                          qUtf8Printable(connect), qUtf8Printable(birth), sex, Icon, rowID)))
                return false;
        } else {
            if (!Query->ExecSQL(SqlFormat("Insert Into TBPerson ([Name],[Type],Address,[Connect],Birth,Sex,Icon) "
                                          "values(\"%s\",%d,\"%s\",\"%s\",#%s#,%d,%d)",
                                          qUtf8Printable(name), int(Type), qUtf8Printable(address),
                                          qUtf8Printable(connect), qUtf8Printable(birth), sex, Icon)))
                return false;
            QString newID;
            // The highest id is taken for the row just inserted, so no other insert may come
            // between the two statements.
            Query->GetSQLValue(QStringLiteral("select max(id) as Mid from TBPerson"), QStringLiteral("MID"), newID);
            if (!TextToInt(newID, rowID))
                return false;
        }
        if (!unit.Commit())
            return false;
        ID = rowID;
        Loaded = true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPersonOrg.Save"));
        return false;
    }

    // Stored: names and types in every person list follow.
    reloadDictionary();
    // Reached even if the dictionary threw, because reloadDictionary catches that; the row is
    // already committed.
    MarkBookChanged();
    return true;
}

bool TPersonOrg::Delete()
{
    if (ID == 0)
        return false;
    // IsUsed also says true when a count could not be read, so in doubt the row stays.
    if (IsUsed())
        return false;
    const int rowID = ID;
    try {
        if (!Query->ExecSQL(QStringLiteral("delete * from TBPerson where ID=") + QString::number(rowID)))
            return false;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TPersonOrg.Delete"));
        return false;
    }
    removeFromDictionary(rowID);
    Clear();
    MarkBookChanged();
    return true;
}

bool TPersonOrg::NameExists(const QString &AName)
{
    // The object's own row is left out, so an unchanged name does not clash with itself.
    return Query->HasRecords(
        SqlFormat("select id from TbPerson where id<>%d and Name=\"%s\"", ID, qUtf8Printable(EscapeQuotes(AName))));
}

bool TPersonOrg::IsUsed()
{
    // Pairs of a table and a column that holds a person's ID. A new column of that kind must be
    // added here, or Delete would leave its rows pointing at a person who is gone.
    static const char *const references[][2] = {
        {"TBAcctDetail", "InstitutionID"}, {"TBDebtAcct", "Creditor"},       {"TBDebtAcct", "Cautionern"},
        {"TbInsure", "Owner"},             {"TbInsure", "Beneficiary"},      {"TbInsure", "Insurer"},
        {"TbInsure", "Institution"},       {"TBOldTransaction", "PersonID"}, {"TBPlanTransaction", "PersonID"},
        {"TBTransaction", "PersonID"},     {"TBStdAcct", "owner"},
    };
    for (const auto &ref : references) {
        if (IsReferenced(QLatin1String(ref[0]), QLatin1String(ref[1]), ID))
            return true;
    }
    return false;
}

// Leans towards true: a name that fails the check or a count that is no number is reported as a
// reference, which makes Delete refuse. A count of "3" gives true, "0" gives false.
bool TPersonOrg::IsReferenced(const QString &Table, const QString &Column, int AID)
{
    if (!isName(Table) || !isName(Column)) {
        TErrProcess::WriteLog(QStringLiteral("TPersonOrg.IsReferenced: ") + Table + QLatin1Char('.') + Column);
        return true;
    }
    QString total;
    Query->GetSQLValue(QStringLiteral("select count(*) as Total from ") + Table + QStringLiteral(" where ") + Column
                           + QLatin1Char('=') + QString::number(AID),
                       QStringLiteral("Total"), total);
    int count = 0;
    if (!TextToInt(total, count))
        return true; // the count could not be read
    return count > 0;
}

// ------------------------------------------------------------------------------------------------

TFamilies::TFamilies() { Clear(); }

void TFamilies::Clear()
{
    TPersonOrg::Clear();
    // Set after the base Clear so that nothing done there can overwrite it. The constructor relies
    // on this call for its Type.
    Type = ptFamily;
}

TOtherPerson::TOtherPerson() { Clear(); }

void TOtherPerson::Clear()
{
    TPersonOrg::Clear();
    // As in TFamilies, this comes last, so a cleared object can be filled again as the same kind.
    Type = ptContact;
}

TInstitution::TInstitution() { Clear(); }

void TInstitution::Clear()
{
    TPersonOrg::Clear();
    // The Type goes into the row on Save, so an institution cleared and filled anew is stored as
    // one again.
    Type = ptInstitution;
}
