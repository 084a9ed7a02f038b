#include "StdTransaction.h"

#include "AcctObjBalance.h"
#include "tvUtils.h"

#include <cmath>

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

// Money as SQL text: a decimal with up to four places.
QString MoneySql(Currency Value)
{
    QString text = RoundCurrency(Value).toString(4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Rounded to two decimals, half to even like the book's currency columns.
Currency RoundToCents(Currency Value)
{
    qint64 cents = Value.raw / 100;
    const qint64 rest = Value.raw % 100;
    if (rest > 50 || (rest == 50 && (cents & 1)))
        ++cents;
    else if (rest < -50 || (rest == -50 && (cents & 1)))
        --cents;
    return Currency::fromRaw(cents * 100);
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
    SetTransDate(jetdate::today());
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
    Description = SafeCopy(Description, 1, DescLimit);
    const TDateTime updateTime = KeepUpdateTime ? UpdateTime : jetdate::now();
    TotalFee = RoundToCents(TotalFee);
    TDate = std::trunc(TDate);

    const bool recorded = OnRecordedTables();
    const QByteArray transTable = TransTable.toUtf8();
    const QByteArray statementTable = StatementTable.toUtf8();
    const QByteArray description = EscapeQuotes(Description).toUtf8();
    const QByteArray date = jetdate::formatDate(TDate).toUtf8();
    const QByteArray price = MoneySql(Currency::fromDouble(Price)).toUtf8();
    auto money = [](Currency Value) { return MoneySql(Value).toUtf8(); };

    // The cache follows the book only once the unit is stored.
    std::vector<TBalanceDelta> deltas;
    int rowID = ID;
    bool inserted = false;
    try {
        TSaveUnit unit(Query);
        if (!unit.Started())
            return false;

        if (!Query->OpenSQL(SqlFormat("select * from %s where ID=%d", transTable.constData(), ID)))
            return false;
        const bool exists = !Query->Eof();
        Query->Close();

        if (exists) {
            TTransStatementList oldLines;
            TDateTime oldDate = 0;
            if (!ReadLines(ID, oldLines, oldDate))
                return false;
            if (!Query->ExecSQL(SqlFormat(
                    "Update %s set TransType=%d,Price=%s,PersonID=%d ,Description=\"%s\" ,FIID=\"%s\",Commission=%s,"
                    "Commission2=%s,TotalFee=%s ,TDate=\"%s\" ,UpdateTime=\"%s\" ,TransBID=%d, ChargeMode=%d,"
                    "FiscalFee=%s,TransFee=%s,TackFee=%s where ID=%d",
                    transTable.constData(), int(Category.TransType), price.constData(), PersonID,
                    description.constData(), qUtf8Printable(EscapeQuotes(FIID)), money(Commission).constData(),
                    money(Commission2).constData(), money(TotalFee).constData(), date.constData(),
                    qUtf8Printable(jetdate::formatDateTime(updateTime)), TransBID, ChargeMode,
                    money(FiscalFee).constData(), money(TransFee).constData(), money(TackFee).constData(), ID)))
                return false;
            if (recorded)
                for (int i = 0; i < oldLines.Count(); ++i)
                    deltas.push_back({oldLines[i].AcctID, oldLines[i].TransObjectID, oldDate,
                                      -oldLines[i].Amount.toDouble(), -oldLines[i].Cost.toDouble()});
        } else {
            if (!Query->ExecSQL(SqlFormat(
                    "Insert into %s (TransType,Price,PersonID,Description,FIID,Commission,Commission2,TotalFee,TDate,"
                    "UpdateTime,TransBID,ChargeMode,FiscalFee,TransFee,TackFee) values (%d,%s,%d,\"%s\",\"%s\",%s,%s,"
                    "%s,\"%s\",\"%s\",%d,%d,%s,%s,%s)",
                    transTable.constData(), int(Category.TransType), price.constData(), PersonID,
                    description.constData(), qUtf8Printable(EscapeQuotes(FIID)), money(Commission).constData(),
                    money(Commission2).constData(), money(TotalFee).constData(), date.constData(),
                    qUtf8Printable(jetdate::formatDateTime(updateTime)), TransBID, ChargeMode,
                    money(FiscalFee).constData(), money(TransFee).constData(), money(TackFee).constData())))
                return false;
            // Inside the unit, after an insert that succeeded, the largest ID is the new row.
            QString newID;
            Query->GetSQLValue(SqlFormat("select Max(ID) as MaxID from %s", transTable.constData()),
                               QStringLiteral("MaxID"), newID);
            if (!TextToInt(newID, rowID) || rowID <= 0) {
                TErrProcess::WriteLog(QStringLiteral("TStdTransaction.Save: the new row's ID could not be read from ") +
                                      TransTable);
                return false;
            }
            inserted = true;
        }

        if (!Query->ExecSQL(SqlFormat("delete * from %s where TransId=%d", statementTable.constData(), rowID)))
            return false;
        for (int i = 0; i < Statements.Count(); ++i) {
            const TStatement &line = Statements[i];
            const QByteArray lineDescription =
                line.Description.isEmpty() ? description : EscapeQuotes(line.Description).toUtf8();
            if (!Query->ExecSQL(SqlFormat("Insert into %s (TransID,AcctID,CategoryID,TransObjectID,Amount,Cost,ESum,"
                                          "TransDate,Description) values(%d,%d,%d,%d,%s,%s,%s,\"%s\",\"%s\")",
                                          statementTable.constData(), rowID, line.AcctID, line.CategoryID,
                                          line.TransObjectID, money(line.Amount).constData(),
                                          money(line.Cost).constData(), money(line.ESum).constData(),
                                          date.constData(), lineDescription.constData())))
                return false;
            if (recorded)
                deltas.push_back(
                    {line.AcctID, line.TransObjectID, TDate, line.Amount.toDouble(), line.Cost.toDouble()});
        }
        if (!Query->ExecSQL(SqlFormat("Update %s set CategoryID=%d,AcctNo1=%d,AcctNo2=%d,Sum1=%s,Sum2=%s,AssetID1=%d,"
                                      "AssetID2=%d where ID=%d",
                                      transTable.constData(), Category.CategoryID, AcctNo1, AcctNo2,
                                      money(Sum1).constData(), money(Sum2).constData(), AssetID1, AssetID2, rowID)))
            return false;

        if (!unit.Commit())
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
