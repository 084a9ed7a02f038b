#include "StdTransaction.h"

#include "DecimalRound.h"

#include "AcctObjBalance.h"
#include "ClockToday.h"
#include "ErrProcess.h"
#include "JetCalendar.h"
#include "JetConnection.h"
#include "MoneyChars.h"
#include "tvUtils.h"

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <optional>

namespace {

const QString RecordedStatementTable = QStringLiteral("TBStatement");
const QString PlannedTransTable = QStringLiteral("TBPlanTransaction");

bool TablesOf(TTransTableKind TableKind, QString &TransTable, QString &StatementTable)
{
    switch (TableKind) {
    case TransTableRecorded:
        TransTable = QStringLiteral("TBTransaction");
        StatementTable = RecordedStatementTable;
        return true;
    case TransTableSettled:
        TransTable = QStringLiteral("TBOldTransaction");
        StatementTable = QStringLiteral("TBOldStatement");
        return true;
    case TransTablePlanned:
        TransTable = PlannedTransTable;
        StatementTable = QStringLiteral("TBPlanStatement");
        return true;
    default:
        return false;
    }
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Construction

TStdTransaction::TStdTransaction() : TStdTransaction(TransTableRecorded) {}

TStdTransaction::TStdTransaction(TTransTableKind TableKind)
{
    TablesOf(TableKind, TransTable, StatementTable);
    Loaded = false;
    TStdTransaction::Clear();
}

TStdTransaction::~TStdTransaction() = default;

void TStdTransaction::SetTableKind(TTransTableKind TableKind) { TablesOf(TableKind, TransTable, StatementTable); }

bool TStdTransaction::OnRecordedTables() const { return TextEquals(StatementTable, RecordedStatementTable); }

void TStdTransaction::Clear()
{
    TBaseObject::Clear();
    DescLimit = 100;
    ID = 0;
    PersonID = 0;
    Description.clear();
    FIID.clear();
    SetTransDate(ClockToday());
    Commission = Currency();
    Commission2 = Currency();
    TotalFee = Currency();
    Price = 0;
    KeepUpdateTime = false;
    UpdateTime = 0;
    Sum1 = Currency();
    Sum2 = Currency();
    AcctNo1 = 0;
    AcctNo2 = 0;
    AssetID1 = 0;
    AssetID2 = 0;
    TransBID = 0;
    ChargeMode = 0;
    FiscalFee = Currency();
    TransFee = Currency();
    TackFee = Currency();
}

bool TStdTransaction::IsOnPlannedTables() const
{
    return TransTable.compare(PlannedTransTable, Qt::CaseInsensitive) == 0;
}

void TStdTransaction::SetTransDate(TDateTime Date)
{
    if (ID <= 0 || std::fabs(Date - TDate) >= 1)
        TDate = Date;
}

// ------------------------------------------------------------------------------------------------
// Reading

bool TStdTransaction::ReadLines(int TransID, TTransStatementList &List, TDateTime &LastDate)
{
    LastDate = 0;
    if (!Query->OpenSQL(SqlFormat("select * from %s where TransId=%d order by ID", qUtf8Printable(StatementTable),
                                  TransID)))
        return false;
    List.Clear();
    while (!Query->Eof()) {
        TStatement line;
        line.AcctID = Query->FieldByName("AcctID")->AsInteger();
        line.CategoryID = Query->FieldByName("CategoryID")->AsInteger();
        line.TransObjectID = Query->FieldByName("TransObjectID")->AsInteger();
        line.Amount = Query->FieldByName("Amount")->AsCurrency();
        line.Cost = Query->FieldByName("Cost")->AsCurrency();
        // Kept so that a kind that saves loaded lines unchanged writes the same value back.
        line.ESum = Query->FieldByName("ESum")->AsCurrency();
        line.Description = Query->FieldByName("Description")->AsString();
        LastDate = Query->FieldByName("TransDate")->AsDateTime();
        List.Add(line);
        Query->Next();
    }
    Query->Close();
    return true;
}

bool TStdTransaction::LoadStatements(int TransID, TTransStatementList &List)
{
    if (TransID == 0)
        return false;
    try {
        TDateTime lastDate = 0;
        return ReadLines(TransID, List, lastDate);
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TStdTransaction.LoadStatements"));
        return false;
    }
}

bool TStdTransaction::Load(int AID)
{
    KeepUpdateTime = false;
    if (AID == 0)
        return false;
    const bool keepsUpdateTime = !TextEquals(TransTable, PlannedTransTable);
    try {
        if (!Query->OpenSQL(SqlFormat("select * from %s where ID=%d", qUtf8Printable(TransTable), AID)))
            return false;
        if (Query->Eof()) {
            // No such header: the fields of an empty row.
            Query->Close();
            ID = 0;
            Price = 0;
            PersonID = 0;
            Description.clear();
            FIID.clear();
            TotalFee = Commission = Commission2 = Currency();
            TDate = 0;
            ItemID = 0;
            if (keepsUpdateTime)
                UpdateTime = 0;
            AcctNo1 = AcctNo2 = AssetID1 = AssetID2 = 0;
            Sum1 = Sum2 = Currency();
            TransBID = ChargeMode = 0;
            FiscalFee = TransFee = TackFee = Currency();
            Statements.Clear();
            Loaded = true;
            return true;
        }
        ID = Query->FieldByName("ID")->AsInteger();
        const int categoryID = Query->FieldByName("CategoryID")->AsInteger();
        if (categoryID > 0)
            Category.CategoryID = categoryID;
        Price = Query->FieldByName("Price")->AsFloat();
        PersonID = Query->FieldByName("PersonID")->AsInteger();
        Description = Query->FieldByName("Description")->AsString();
        FIID = Query->FieldByName("FIID")->AsString();
        TotalFee = Query->FieldByName("TotalFee")->AsCurrency();
        Commission = Query->FieldByName("Commission")->AsCurrency();
        Commission2 = Query->FieldByName("Commission2")->AsCurrency();
        // The stored date as it is: the same-day rule of SetTransDate is for edits, not for reading.
        TDate = Query->FieldByName("TDate")->AsDateTime();
        ItemID = Query->FieldByName("ItemID")->AsInteger();
        if (keepsUpdateTime)
            UpdateTime = Query->FieldByName("UpdateTime")->AsDateTime();
        AcctNo1 = Query->FieldByName("AcctNo1")->AsInteger();
        AcctNo2 = Query->FieldByName("AcctNo2")->AsInteger();
        AssetID1 = Query->FieldByName("AssetID1")->AsInteger();
        AssetID2 = Query->FieldByName("AssetID2")->AsInteger();
        Sum1 = Query->FieldByName("Sum1")->AsCurrency();
        Sum2 = Query->FieldByName("Sum2")->AsCurrency();
        TransBID = Query->FieldByName("TransBID")->AsInteger();
        ChargeMode = Query->FieldByName("ChargeMode")->AsInteger();
        FiscalFee = Query->FieldByName("FiscalFee")->AsCurrency();
        TransFee = Query->FieldByName("TransFee")->AsCurrency();
        TackFee = Query->FieldByName("TackFee")->AsCurrency();
        Query->Close();
        TDateTime lastDate = 0;
        if (!ReadLines(ID, Statements, lastDate))
            return false;
        Loaded = true;
        return true;
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TStdTransaction.Load"));
        return false;
    }
}

bool TStdTransaction::LoadForAcct(int AID, int) { return Load(AID); }

// ------------------------------------------------------------------------------------------------
// Writing

void TStdTransaction::ApplyBalanceDeltas(const std::vector<TBalanceDelta> &Deltas)
{
    if (!AcctObjBalance)
        return;
    for (const TBalanceDelta &d : Deltas)
        AcctObjBalance->ChangeLineBalance(d.AcctID, d.ObjectID, d.Date, d.Amount, d.Cost);
}

namespace {

// Far beyond any figure an entry lets through (999,999,999,999.99) or a rate makes of it; reached
// only by a saturated or overflowed figure, which is no amount (negating the lowest one gives
// itself, so an expense of it would have two lines of one sign).
constexpr qint64 FigureBound = qint64(1) << 62;

bool storable(Currency Value) { return Value.raw > -FigureBound && Value.raw < FigureBound; }

} // namespace

namespace {
int savesInCallersUnit = 0;
} // namespace

TSavesInCallersUnit::TSavesInCallersUnit() { ++savesInCallersUnit; }
TSavesInCallersUnit::~TSavesInCallersUnit() { --savesInCallersUnit; }
bool TSavesInCallersUnit::Active() { return savesInCallersUnit > 0; }

namespace {

// The values of a save bound as the Jet text of the statements would have given them: money as its
// decimal text (the column's numeric affinity reads it as the literal would be read), a date as the
// day count the text of its day (and time) stands for, an integral count as an integer.
class TBoundValues
{
public:
    explicit TBoundValues(jet::Statement &Statement) : m_statement(Statement) {}

    TBoundValues &Int(qint64 Value)
    {
        m_statement.bindInt(++m_index, Value);
        return *this;
    }
    TBoundValues &Money(Currency Value)
    {
        // A whole amount is the integer its text stands for; other amounts go as their text.
        if (Value.raw % Currency::Scale == 0) {
            m_statement.bindInt(++m_index, Value.raw / Currency::Scale);
        } else {
            char text[32];
            const int length = MoneyChars(Value, text);
            sqlite3_bind_text(m_statement.handle(), ++m_index, text, length, SQLITE_TRANSIENT);
        }
        return *this;
    }
    TBoundValues &Text(const QString &Value)
    {
        m_statement.bindText(++m_index, Value);
        return *this;
    }
    // False when the text of the date is no date (the statement would not have been translated).
    bool Date(const QString &DateText)
    {
        double value = 0;
        if (!jet::detail::parseDateText(DateText, value))
            return false;
        if (value == std::trunc(value) && std::fabs(value) < 1e15)
            m_statement.bindInt(++m_index, qint64(value));
        else
            m_statement.bindDouble(++m_index, value);
        return true;
    }

private:
    jet::Statement &m_statement;
    int m_index = 0;
};

// The statements of a save on one pair of tables, made once.
struct TSaveStatements
{
    QString find, insertHeader, updateHeader, deleteLines, insertLine, finishHeader;
};

const TSaveStatements &SaveStatementsOf(const QString &TransTable, const QString &StatementTable)
{
    static thread_local std::map<std::pair<QString, QString>, TSaveStatements> made;
    auto it = made.find({TransTable, StatementTable});
    if (it != made.end())
        return it->second;
    const QString columns = QStringLiteral("TransType,Price,PersonID,Description,FIID,Commission,Commission2,TotalFee,TDate,"
                                           "UpdateTime,TransBID,ChargeMode,FiscalFee,TransFee,TackFee");
    TSaveStatements texts;
    texts.find = QStringLiteral("SELECT 1 FROM %1 WHERE ID=?1").arg(TransTable);
    // A new header takes the values of the last statement at once as well, so that its index entries
    // are made in their place rather than made and moved.
    texts.insertHeader = QStringLiteral("INSERT INTO %1 (%2,CategoryID,AcctNo1,AcctNo2,Sum1,Sum2,AssetID1,AssetID2) VALUES "
                                        "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,?21,?22)")
                             .arg(TransTable, columns);
    texts.updateHeader =
        QStringLiteral("UPDATE %1 SET (%2)=(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15) WHERE ID=?16").arg(TransTable, columns);
    texts.deleteLines = QStringLiteral("DELETE FROM %1 WHERE TransID=?1").arg(StatementTable);
    texts.insertLine = QStringLiteral("INSERT INTO %1 (TransID,AcctID,CategoryID,TransObjectID,Amount,Cost,ESum,TransDate,"
                                      "Description) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)")
                           .arg(StatementTable);
    texts.finishHeader = QStringLiteral("UPDATE %1 SET CategoryID=?1,AcctNo1=?2,AcctNo2=?3,Sum1=?4,Sum2=?5,AssetID1=?6,"
                                        "AssetID2=?7 WHERE ID=?8")
                             .arg(TransTable);
    return made.emplace(std::make_pair(TransTable, StatementTable), texts).first->second;
}

} // namespace

bool TStdTransaction::Save()
{
    for (int i = 0; i < Statements.Count(); ++i) {
        const TStatement &line = Statements[i];
        if (!storable(line.Amount) || !storable(line.Cost) || !storable(line.ESum)) {
            TErrProcess::WriteLog(QStringLiteral("TStdTransaction.Save: 金额超出范围，交易未保存"));
            return false;
        }
    }
    if (!storable(Sum1) || !storable(Sum2) || !storable(TotalFee) || !storable(Commission) || !storable(Commission2)) {
        TErrProcess::WriteLog(QStringLiteral("TStdTransaction.Save: 金额超出范围，交易未保存"));
        return false;
    }
    // A description that cannot pass the limit (two GBK bytes a character at most) is kept as it is.
    if (Description.size() * 2 > DescLimit)
        Description = SafeCopy(Description, 1, DescLimit);
    const TDateTime updateTime = KeepUpdateTime ? UpdateTime : jetdate::now();
    TotalFee = CentsHalfEven(TotalFee);
    TDate = std::trunc(TDate);

    const bool recorded = OnRecordedTables();
    static thread_local TDateTime lastDay = -1e9;
    static thread_local QString lastDate;
    if (TDate != lastDay) {
        lastDate = jetdate::formatDate(TDate);
        lastDay = TDate;
    }
    const QString date = lastDate;
    // A run of saves at one time (an import) writes the same time: its text is made once.
    static thread_local TDateTime lastUpdate = -1;
    static thread_local QString lastUpdated;
    if (updateTime != lastUpdate || lastUpdated.isEmpty()) {
        lastUpdated = jetdate::formatDateTime(updateTime);
        lastUpdate = updateTime;
    }
    const QString updated = lastUpdated;
    const Currency price = Currency::fromDouble(Price);
    // The header's values of the first statement, in the order of HeaderColumns; the ones that follow
    // the lines are written by the last statement.
    const auto bindHeader = [&](TBoundValues &V) {
        V.Int(int(Category.TransType)).Money(price).Int(PersonID).Text(Description).Text(FIID).Money(Commission);
        V.Money(Commission2).Money(TotalFee);
        const bool dates = V.Date(date) && V.Date(updated);
        V.Int(TransBID).Int(ChargeMode).Money(FiscalFee).Money(TransFee).Money(TackFee);
        return dates;
    };
    const auto bindFinish = [&](TBoundValues &V) {
        V.Int(Category.CategoryID).Int(AcctNo1).Int(AcctNo2).Money(Sum1).Money(Sum2).Int(AssetID1).Int(AssetID2);
    };
    const TSaveStatements &texts = SaveStatementsOf(TransTable, StatementTable);

    // The cache follows the book only once the unit is stored.
    std::vector<TBalanceDelta> deltas;
    int rowID = ID;
    bool inserted = false;
    QString statementText; // the statement that failed, for the log
    try {
        // A unit of its own, unless the caller holds one for a run of saves.
        std::optional<TSaveUnit> unit;
        if (!TSavesInCallersUnit::Active() || !Query->GetConnection() || Query->GetConnection()->TransLevel() == 0) {
            unit.emplace(Query);
            if (!unit->Started())
                return false;
        }
        Query->Close();
        jet::Connection *db = Query->GetConnection()->GetConnection();
        // The statements are prepared once a connection and table and kept by the connection.
        bool exists = false;
        if (ID > 0) {
            statementText = texts.find;
            jet::Statement find = db->prepare(statementText);
            find.bindInt(1, ID);
            exists = find.step();
        }
        if (exists) {
            TTransStatementList oldLines;
            TDateTime oldDate = 0;
            if (!ReadLines(ID, oldLines, oldDate))
                return false;
            statementText = texts.updateHeader;
            jet::Statement update = db->prepare(statementText);
            TBoundValues values(update);
            if (!bindHeader(values))
                throw jet::EOleException(QStringLiteral("Syntax error in date."));
            values.Int(ID);
            update.run();
            if (recorded)
                for (int i = 0; i < oldLines.Count(); ++i)
                    deltas.push_back({oldLines[i].AcctID, oldLines[i].TransObjectID, oldDate,
                                      -oldLines[i].Amount.toDouble(), -oldLines[i].Cost.toDouble()});
        } else {
            statementText = texts.insertHeader;
            jet::Statement insert = db->prepare(statementText);
            TBoundValues values(insert);
            if (!bindHeader(values))
                throw jet::EOleException(QStringLiteral("Syntax error in date."));
            bindFinish(values);
            insert.run();
            // The header tables number their rows themselves and never reuse a number.
            rowID = int(db->lastInsertRowId());
            if (rowID <= 0) {
                TErrProcess::WriteLog(QStringLiteral("TStdTransaction.Save: the new row's ID could not be read from ") +
                                      TransTable);
                return false;
            }
            inserted = true;
        }

        // A new header's number was never used (the tables never reuse one): it has no lines yet.
        if (!inserted) {
            statementText = texts.deleteLines;
            jet::Statement clear = db->prepare(statementText);
            clear.bindInt(1, rowID);
            clear.run();
        }
        statementText = texts.insertLine;
        jet::Statement insertLine = db->prepare(statementText);
        for (int i = 0; i < Statements.Count(); ++i) {
            const TStatement &line = Statements[i];
            TBoundValues values(insertLine);
            values.Int(rowID).Int(line.AcctID).Int(line.CategoryID).Int(line.TransObjectID).Money(line.Amount);
            values.Money(line.Cost).Money(line.ESum);
            if (!values.Date(date))
                throw jet::EOleException(QStringLiteral("Syntax error in date."));
            values.Text(line.Description.isEmpty() ? Description : line.Description);
            insertLine.run();
            insertLine.reset();
            if (recorded)
                deltas.push_back(
                    {line.AcctID, line.TransObjectID, TDate, line.Amount.toDouble(), line.Cost.toDouble()});
        }
        // The header's last values: those of a new header are stored already; its own unit still
        // writes them again, as a stored one's are, so that every save ends on the header.
        statementText = texts.finishHeader;
        if (!inserted || unit) {
            jet::Statement last = db->prepare(statementText);
            TBoundValues values(last);
            bindFinish(values);
            values.Int(rowID);
            last.run();
        }
        statementText.clear();
        if (unit && !unit->Commit())
            return false;
    } catch (const jet::EOleException &e) {
        Query->Close();
        LogEntityError(e, statementText); // also keeps why the save was refused
        return false;
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TStdTransaction.Save"));
        return false;
    }

    ID = rowID;
    if (inserted)
        Loaded = true;
    ApplyBalanceDeltas(deltas);
    MarkBookChanged();
    return true;
}

bool TStdTransaction::Delete()
{
    if (ID == 0)
        return false;
    const bool recorded = OnRecordedTables();
    std::vector<TBalanceDelta> deltas;
    try {
        TSaveUnit unit(Query);
        if (!unit.Started())
            return false;
        // The lines leave the cache at the date they were stored with.
        TDateTime storedDate = 0;
        if (!ReadLines(ID, Statements, storedDate))
            return false;
        if (recorded)
            for (int i = 0; i < Statements.Count(); ++i)
                deltas.push_back({Statements[i].AcctID, Statements[i].TransObjectID, storedDate,
                                  -Statements[i].Amount.toDouble(), -Statements[i].Cost.toDouble()});
        if (!Query->ExecSQL(SqlFormat("Delete  from %s where TransId=%d", qUtf8Printable(StatementTable), ID)))
            return false;
        if (!Query->ExecSQL(SqlFormat("Delete from %s where Id=%d", qUtf8Printable(TransTable), ID)))
            return false;
        if (!unit.Commit())
            return false;
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TStdTransaction.Delete"));
        return false;
    }
    ApplyBalanceDeltas(deltas);
    MarkBookChanged();
    return true;
}

bool TStdTransaction::SaveAsRecorded()
{
    if (ID <= 0)
        return false;
    const int oldID = ID;
    const QString oldTransTable = TransTable;
    const QString oldStatementTable = StatementTable;
    try {
        ID = 0;
        SetTableKind(TransTableRecorded);
        if (Save())
            return true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TStdTransaction.SaveAsRecorded"));
    }
    ID = oldID;
    TransTable = oldTransTable;
    StatementTable = oldStatementTable;
    return false;
}

// ------------------------------------------------------------------------------------------------
// Making the kind's class

std::unique_ptr<TStdTransaction> TStdTransaction::LoadByID(int AID, TTransTableKind TableKind)
{
    QString transTable, statementTable;
    TablesOf(TableKind, transTable, statementTable);
    QString typeText;
    {
        TLsQuery query;
        query.GetSQLValue(SqlFormat("select * from %s where Id=%d", qUtf8Printable(transTable), AID),
                          QStringLiteral("TransType"), typeText);
    }
    if (typeText.isEmpty()) {
        TErrProcess::WriteLog(QStringLiteral("该交易ID不存在"));
        return nullptr;
    }
    int transType = -1;
    if (!TextToInt(typeText, transType))
        return nullptr;
    std::unique_ptr<TStdTransaction> result = CreateByTransType(transType, TableKind);
    if (result) {
        result->SetTableKind(TableKind);
        try {
            result->Load(AID);
        } catch (const std::exception &e) {
            LogEntityError(e, QStringLiteral("TStdTransaction.LoadByID"));
            result->ID = AID;
        }
    }
    return result;
}

std::unique_ptr<TStdTransaction> TStdTransaction::LoadByType(int AID, TTransTableKind TableKind, int TransType,
                                                             int AcctID)
{
    std::unique_ptr<TStdTransaction> result = CreateByTransType(TransType, TableKind);
    if (result) {
        result->SetTableKind(TableKind);
        try {
            result->LoadForAcct(AID, AcctID);
        } catch (const std::exception &e) {
            LogEntityError(e, QStringLiteral("TStdTransaction.LoadByType"));
            result->ID = AID;
        }
    }
    return result;
}
