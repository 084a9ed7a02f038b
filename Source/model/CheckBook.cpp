/*
 * Settles the book up to a date: the statement lines up to it are deleted and, in SettleBook,
 * replaced by one opening entry per account and object. SettleBook makes the backup itself, then
 * reads the holdings, deletes, writes the entries and reads the holdings again inside one save
 * unit, committing only if both readings agree. Settle does the collecting and deleting alone and
 * needs an earlier MakeVerifiedBackup that still matches the book. Items carries the collected
 * sums from the delete step to the entry step, and the backup fields tie a settlement to its
 * backup.
 */
#include "CheckBook.h"

#include "AcctObjBalance.h"
#include "BalaAdjust.h"
#include "Book.h"

#include "JetConnection.h"

#include <QDate>
#include <QFileInfo>

#include <cmath>

namespace {

// One row per (account, object) with lines up to the date, real accounts only. The lines are summed
// as the balance cache counts them: only lines that belong to a transaction, and the category-23
// line of a warrant given up (kind 65) as 0; summed raw, a settlement would turn lines that no
// balance counts into money of the opening entries.
const char *const SumsSQL =
    "select a.*,(select AcctType from TBStdAcct where ID=A.AcctID) as AcctType,(select ObjectTypeID from "
    "TBStdTransObject where TransObjID=A.TransObjectID) as ObjType from (SELECT Sum(%s) AS tAmount, Sum(s.Cost) "
    "AS tCost,s.AcctID as AcctID,s.TransObjectID as TransObjectID,Max(s.TransDate) AS MaxTransDate FROM TBStatement as s, TBTransaction as h where h.ID=s.TransID "
    "and (s.TransDate <=#%s#) and (s.Acctid >0)  GROUP BY s.AcctID,s.TransObjectID) as A";
// Takes every line up to the date, including those SumsSQL leaves out, such as lines without a
// real account; these get no opening entry.
const char *const DeleteLinesSQL = "Delete FROM TBStatement where TransDate <=#%s# ";
// A transaction dated up to the date that still has lines after it keeps its header: without it the
// balances would no longer count those lines.
const char *const DeleteHeadersSQL =
    "Delete FROM TBTransaction where TDate <=#%s# and ID not in (select TransID from TBStatement where TransID is "
    "not null)";

QByteArray dateText(TDateTime Date) { return jetdate::formatDate(std::trunc(Date)).toUtf8(); }

// Canonical paths resolve symbolic links, so two names for one file are recognised, but they exist
// only for files that do. A backup file still to be created is compared by its absolute path.
bool checkBookSameFile(const QString &A, const QString &B)
{
    const QFileInfo a(A);
    const QFileInfo b(B);
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return a.absoluteFilePath() == b.absoluteFilePath();
}

void logError(const QString &Text) { TErrProcess::WriteLog(QStringLiteral("账簿结算：") + Text); }

} // namespace

TCheckBook::TCheckBook() : Query(std::make_unique<TLsQuery>()) {}

TCheckBook::~TCheckBook() = default;

// Cut to the whole day, since the queries and the entry date work in days.
void TCheckBook::SetSettleDate(TDateTime Date) { SettleDate = std::trunc(Date); }

// An index outside the list leaves Rec as the caller passed it.
void TCheckBook::GetItem(int Index, TCheckBookItem &Rec) const
{
    if (Index >= 0 && Index < GetCount())
        Rec = Items[size_t(Index)];
}

// The account type matters only for money. An amount of 0 is not positive and takes the outgoing
// type: object type 3 gives TTT_StockOut for 0 as well as for -200.
int TCheckBook::OpeningTransType(int ObjType, int AcctType, double Amount)
{
    const bool positive = Amount > 0;
    switch (ObjType) {
    case 1: // money: revaluations for major assets and policies, plain adjustments elsewhere
        if (AcctType == 7)
            return positive ? TTT_AssetIncrement : TTT_AssetDevaluate;
        if (AcctType == 13)
            return positive ? TTT_InsureBalaIn : TTT_InsureBalaOut;
        return TTT_CashAdjust;
    case 2:
        return TTT_PracInOut;
    case 3:
        return positive ? TTT_StockIn : TTT_StockOut;
    case 4:
        return positive ? TTT_FundIn : TTT_FundOut;
    case 5:
        return positive ? TTT_NMarketBondIn : TTT_NMarketBondOut;
    default:
        return TTT_CashAdjust;
    }
}

QString TCheckBook::OpeningDescription(TDateTime Date)
{
    return jetdate::toDate(Date).toString(QStringLiteral("yyyy年M月d日")) + QStringLiteral("结算记录");
}

bool TCheckBook::CheckSettleDate() const
{
    if (!jetdate::isValidDate(SettleDate)) {
        logError(QStringLiteral("结算日期无效"));
        return false;
    }
    // A later date would move lines dated after today into entries dated before it, changing
    // today's balances.
    if (std::trunc(SettleDate) > std::trunc(jetdate::today())) {
        logError(QStringLiteral("结算日期 %1 晚于今天").arg(jetdate::formatDate(SettleDate)));
        return false;
    }
    return true;
}

// A count that cannot be read arrives as text that is no number. Telling this apart from a real 0
// keeps a failed read from passing as an empty book, and both counts are then reset.
bool TCheckBook::ReadCounts(TBookCounts &Counts)
{
    Counts = TBookCounts();
    QString transactions;
    QString statements;
    Query->GetSQLValue(QStringLiteral("select count(*) as N from TBTransaction"), QStringLiteral("N"), transactions);
    Query->GetSQLValue(QStringLiteral("select count(*) as N from TBStatement"), QStringLiteral("N"), statements);
    bool ok1 = false;
    bool ok2 = false;
    Counts.Transactions = transactions.toLongLong(&ok1);
    Counts.Statements = statements.toLongLong(&ok2);
    if (ok1 && ok2)
        return true;
    Counts = TBookCounts();
    return false;
}

bool TCheckBook::MakeVerifiedBackup(TBook &Book, const QString &BackupFile)
{
    // Forgets any earlier backup first, so that a failure further down cannot leave Settle relying
    // on an old one.
    m_backupFile.clear();
    m_backupCounts = TBookCounts();
    m_backupChangeCount = -1;
    try {
        // The counts are read through Query; on another connection they would describe a different
        // book.
        if (!Book.IsOpen() || !Book.Connection || Query->GetConnection() != Book.Connection) {
            logError(QStringLiteral("没有打开的账簿"));
            return false;
        }
        // The backup closes and reopens the connection: a unit still open would be lost.
        if (Book.Connection->TransLevel() > 0) {
            logError(QStringLiteral("账簿正在保存数据，不能备份"));
            return false;
        }
        QString file = BackupFile.trimmed();
        if (file.isEmpty())
            file = Book.GetSettleBackupFileName(Book.FileName);
        // Backing the book up onto itself would leave no second copy to return to once the lines
        // are deleted.
        if (checkBookSameFile(file, Book.FileName)) {
            logError(QStringLiteral("备份文件不能是账簿本身：%1").arg(file));
            return false;
        }
        if (!Book.BackupBook(Book.FileName, file, false)) {
            logError(QStringLiteral("备份账簿失败：%1").arg(file));
            return false;
        }

        // Read after BackupBook, when the connection is open again, and compared below with what
        // the file really contains.
        TBookCounts live;
        if (!ReadCounts(live)) {
            logError(QStringLiteral("无法读取账簿的交易数"));
            return false;
        }
        TBookCounts copy;
        {
            // Opened on its own connection and read-only, so that checking the copy does not
            // change it. The block closes it before the result is judged.
            jet::Connection backup;
            jet::OpenOptions readOnly;
            readOnly.readOnly = true;
            backup.open(file, readOnly);
            jet::Statement st = backup.prepare(QStringLiteral("SELECT count(*) FROM TBTransaction"));
            if (st.step())
                copy.Transactions = st.columnInt(0);
            st = backup.prepare(QStringLiteral("SELECT count(*) FROM TBStatement"));
            if (st.step())
                copy.Statements = st.columnInt(0);
        }
        if (!(copy == live)) {
            logError(QStringLiteral("备份 %1 与账簿不符：交易 %2/%3，明细 %4/%5")
                         .arg(file)
                         .arg(copy.Transactions)
                         .arg(live.Transactions)
                         .arg(copy.Statements)
                         .arg(live.Statements));
            return false;
        }
        // Recorded only after the counts agree; BackupStillCurrent compares all three values
        // later.
        m_backupFile = file;
        m_backupCounts = live;
        m_backupChangeCount = DataChangeCount;
        return true;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TCheckBook.MakeVerifiedBackup"));
        m_backupFile.clear();
        return false;
    }
}

// The book must still be what the backup holds: nothing saved since, the same rows.
bool TCheckBook::BackupStillCurrent()
{
    if (m_backupFile.isEmpty() || m_backupChangeCount != DataChangeCount || !QFileInfo::exists(m_backupFile)) {
        logError(QStringLiteral("结算前必须先备份账簿"));
        return false;
    }
    // Counting again catches added or removed rows even where the change counter has not moved.
    TBookCounts live;
    if (!ReadCounts(live) || !(live == m_backupCounts)) {
        logError(QStringLiteral("账簿在备份后已改变，请重新备份"));
        return false;
    }
    return true;
}

// The sums have to be in Items before anything is deleted, because afterwards the lines they come
// from are gone. The caller provides the save unit that makes both steps one.
bool TCheckBook::CollectAndDelete()
{
    Items.clear();
    // Kept in a variable because the constData pointers passed below are valid only while it
    // lives.
    const QByteArray date = dateText(SettleDate);
    try {
        // The aliases s and h given to CountedAmountSQL must be those SumsSQL uses for the lines
        // and the transactions.
        if (!Query->OpenSQL(SqlFormat(SumsSQL, qUtf8Printable(CountedAmountSQL("s", "h")), date.constData()),
                            jet::FetchMode::ForwardOnly))
            return false;
        while (!Query->Eof()) {
            TCheckBookItem item;
            item.AcctID = Query->FieldByName("Acctid")->AsInteger();
            item.AcctType = Query->FieldByName("AcctType")->AsInteger();
            item.TransObjectID = Query->FieldByName("TransObjectID")->AsInteger();
            item.ObjType = Query->FieldByName("ObjType")->AsInteger();
            item.MaxTransDate = Query->FieldByName("MaxTransDate")->AsDateTime();
            item.tAmount = Query->FieldByName("tAmount")->AsCurrency().toDouble();
            item.tCost = Query->FieldByName("tCost")->AsCurrency().toDouble();
            Items.push_back(item);
            Query->Next();
        }
        Query->Close();
        // Lines go before headers, because the second statement keeps every header that still has
        // lines. With a settlement on 30 June, a transaction of that day with lines on 30 June and
        // 2 July loses the first line and keeps its header; one with only the first line loses
        // both.
        return Query->ExecSQL(SqlFormat(DeleteLinesSQL, date.constData())) &&
               Query->ExecSQL(SqlFormat(DeleteHeadersSQL, date.constData()));
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TCheckBook.Settle"));
        return false;
    }
}

// Must run after CollectAndDelete: the entries are dated inside the deleted range and would be
// removed with the old lines.
bool TCheckBook::WriteOpeningEntries(const TSettleProgress &Progress)
{
    const int total = GetCount();
    // A settlement on 30 June dates its entries 29 June.
    const TDateTime entryDate = std::trunc(SettleDate) - 1;
    const QString description = OpeningDescription(SettleDate);
    TAcctBalaAdjust entry;
    // Pairs whose amount totals 0 are entered too. They may still carry a cost, and ReadHoldings
    // lists them before the delete, so a skipped pair could make the two readings differ.
    for (int i = 0; i < total; ++i) {
        const TCheckBookItem &item = Items[size_t(i)];
        // One object serves all items; clearing it keeps the previous item's values out of the
        // next entry.
        entry.Clear();
        entry.ID = 0;
        entry.Category.TransType = quint8(OpeningTransType(item.ObjType, item.AcctType, item.tAmount));
        entry.SetTransDate(entryDate);
        entry.Description = description;
        entry.AcctID = item.AcctID;
        entry.ObjectID = item.TransObjectID;
        // Follows the quantity alone, with 0 counted as positive. An amount of -200 with a cost of
        // 150 gives Sign -1, Quantity -200 and Cost 150.
        entry.Sign = item.tAmount >= 0 ? 1 : -1;
        // The cost keeps its own sign: taking the quantity's would change the holding's cost.
        entry.Quantity = Currency::fromDouble(item.tAmount);
        entry.Cost = Currency::fromDouble(item.tCost);
        if (!entry.Save()) {
            logError(QStringLiteral("期初记录未能保存：账户 %1，对象 %2").arg(item.AcctID).arg(item.TransObjectID));
            // Entries already saved are not undone here; SettleBook skips the commit for the whole
            // unit.
            return false;
        }
        if (Progress)
            Progress(i + 1, total);
    }
    return true;
}

// Writes the holdings as text so that two readings can be compared as strings, one row per account
// and object such as 3|1|amount|cost. The fixed sort order is essential: the same holdings in
// another order would count as a difference.
bool TCheckBook::ReadHoldings(QString &Holdings)
{
    Holdings.clear();
    const QByteArray today = dateText(jetdate::today());
    // As the balance cache counts the lines (see SumsSQL).
    const char *const sums = "select s.AcctID as AcctID, s.TransObjectID as TransObjectID, Sum(%s) as tAmount, "
                             "Sum(s.Cost) as tCost from TBStatement as s, TBTransaction as h where h.ID=s.TransID and (s.Acctid >0)%s group by s.AcctID, "
                             "s.TransObjectID order by s.AcctID, s.TransObjectID";
    const QString untilToday = SqlFormat(" and (s.TransDate <=#%s#)", today.constData());
    // The register and balance queries that leave the subscription reserves (categories 71 and 76)
    // out must see the same money too: a reserve still open at the settlement date would otherwise
    // go into the opening entry, and the order's later steps would count it a second time there.
    const QString withoutReserves = QStringLiteral(" and (s.CategoryID not in (71,76))");
    try {
        // Three views in turn: all lines, those up to today, and those without the reserves. A
        // settlement that keeps the overall total can still shift one of the others.
        for (const QString &filter : {QString(), untilToday, withoutReserves}) {
            const QString sql = SqlFormat(sums, qUtf8Printable(CountedAmountSQL("s", "h")), qUtf8Printable(filter));
            if (!Query->OpenSQL(sql, jet::FetchMode::ForwardOnly))
                return false;
            while (!Query->Eof()) {
                // Amounts go through the fixed-point currency type, so tiny rounding differences
                // between two sums of doubles do not show up as a changed balance.
                Holdings += QStringLiteral("%1|%2|%3|%4\n")
                                .arg(Query->FieldByName("AcctID")->AsInteger())
                                .arg(Query->FieldByName("TransObjectID")->AsInteger())
                                .arg(Query->FieldByName("tAmount")->AsCurrency().toString(),
                                     Query->FieldByName("tCost")->AsCurrency().toString());
                Query->Next();
            }
            Query->Close();
            // Ends each view, so that a row moving from one view to the next cannot produce the
            // same text.
            Holdings += QStringLiteral("--\n");
        }
        return true;
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("TCheckBook.ReadHoldings"));
        return false;
    }
}

// A failure is logged and goes no further: by this time the settlement is committed or given up,
// and its result must still reach the caller.
void TCheckBook::ReloadBalanceCache()
{
    try {
        InitAcctObjBalance();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TCheckBook.ReloadBalanceCache"));
    }
}

// Writes no opening entries. After success Items still holds the collected sums, which GetItem
// hands out; after a failure it is empty.
bool TCheckBook::Settle()
{
    Items.clear();
    if (!CheckSettleDate() || !BackupStillCurrent())
        return false;
    bool ok = false;
    {
        // The inner block ends the save unit before the cache is reloaded, so the reload sees the
        // final state of the book. If any step fails, Commit is not reached.
        TSaveUnit unit(Query.get());
        ok = unit.Started() && CollectAndDelete() && unit.Commit();
    }
    if (ok) {
        m_backupChangeCount = -1; // one settlement per backup
        MarkBookChanged();
    } else {
        // The collected lines are still in the book, so their sums must not be taken for settled
        // ones.
        Items.clear();
    }
    ReloadBalanceCache();
    return ok;
}

bool TCheckBook::SettleBook(TBook &Book, const QString &BackupFile, const TSettleProgress &Progress)
{
    Items.clear();
    if (!CheckSettleDate() || !MakeVerifiedBackup(Book, BackupFile))
        return false;
    bool ok = false;
    try {
        TSaveUnit unit(Query.get());
        QString before;
        QString after;
        // The && chain fixes the order and stops at the first failure. The first reading has to
        // precede the delete and the second has to follow the last entry, or the comparison would
        // prove nothing.
        ok = unit.Started() && ReadHoldings(before) && CollectAndDelete() && WriteOpeningEntries(Progress) &&
             ReadHoldings(after);
        // Any difference in a row, amount or cost gives up the whole settlement, as the commit
        // below is then skipped.
        if (ok && before != after) {
            logError(QStringLiteral("结算前后余额不一致，已撤销"));
            ok = false;
        }
        ok = ok && unit.Commit();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TCheckBook.SettleBook"));
        ok = false;
    }
    if (ok) {
        // No longer equal to the change counter, so a later Settle is refused until a new backup
        // is made.
        m_backupChangeCount = -1;
        MarkBookChanged();
    } else {
        Items.clear();
    }
    // The entries moved the cache as they were stored, the deletes did not: reload it either way.
    ReloadBalanceCache();
    return ok;
}
