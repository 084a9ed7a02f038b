// The TRANSLIST section: the transactions of the export window, each as its kind's element.
#include "ExportUt.h"

#include "AssetTrans.h"
#include "BalaAdjust.h"
#include "DebtTrans.h"
#include "Deposit.h"
#include "FundSplit.h"
#include "IncExp.h"
#include "InsureTrans.h"
#include "PracTrans.h"
#include "StdTransaction.h"
#include "StockInOut.h"
#include "StockTrans.h"
#include "Subscription.h"
#include "Transfer.h"
#include "WarrantTrans.h"

#include "ErrProcess.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// Allotment records are kept in the transaction cache under codes no kind uses.
constexpr int FundAllotmentKey = 1060;
// The rows' kinds are cut to one byte before they reach TransObject, so they stay at 255 or below
// and cannot meet these two keys. A further key must also lie above 255.
constexpr int StockAllotmentKey = 1061;

// Reads the column as a double and turns it into Currency. Columns count from 0 in the order of
// the SELECT list.
Currency money(const jet::Statement &St, int Column) { return Currency::fromDouble(St.columnDouble(Column)); }

} // namespace

// Names an account for an attribute. When the accounts are not exported as a kind of their own,
// the account's record is added first, so that the name has something to refer to. ID 0 stands for
// no account and adds nothing. Adding a record changes the document, which WriteTransactionRows
// has to notice while it streams.
QString TExport::RefAcct(int ID, int Kind)
{
    if (ID != 0 && !HasKind(ekAcctInfo))
        AddAccount(ID);
    return AcctRefName(ID, Kind);
}

// Works as RefAcct does but gives the name from AcctName, for attributes where the caller has no
// account kind to pass.
QString TExport::RefAcctName(int ID)
{
    if (!HasKind(ekAcctInfo))
        AddAccount(ID);
    return AcctName(ID);
}

// The record is added before the name is asked for, and only when persons are not exported anyway.
// The other Ref methods below follow the same order with their own kinds.
QString TExport::RefPerson(int ID)
{
    if (!HasKind(ekPerson))
        AddPerson(ID);
    return PersonName(ID);
}

QString TExport::RefCategory(int ID)
{
    if (!HasKind(ekCategory))
        AddCategory(ID);
    return CategoryName(ID);
}

QString TExport::RefSecurity(int ID)
{
    if (!HasKind(ekSecurity))
        AddSecurity(ID);
    return SecurityCode(ID);
}

QString TExport::RefFund(int ID)
{
    if (!HasKind(ekFund))
        AddFund(ID);
    return FundShortName(ID);
}

QString TExport::RefBond(int ID)
{
    if (!HasKind(ekDebt))
        AddDebtObject(ID);
    return BondName(ID);
}

QString TExport::RefPrac(int ID)
{
    if (!HasKind(ekPrac))
        AddPrac(ID);
    return PracName(ID);
}

// Gives the one object used for all transactions of a kind, made at the first request. The object
// belongs to m_trans, so the pointer holds until WriteTransactionRows clears that map. A null from
// CreateByTransType is kept like any other result, so callers must test for it.
TStdTransaction *TExport::TransObject(int Kind)
{
    auto it = m_trans.find(Kind);
    if (it != m_trans.end())
        return it->second.get();
    std::unique_ptr<TStdTransaction> trans;
    if (Kind == TTT_CashAdjust)
        trans = std::make_unique<TCashAdjust>(TransTableRecorded);
    else if (Kind == FundAllotmentKey)
        trans = std::make_unique<TFundMarkBuyOperat>(TransTableRecorded);
    else if (Kind == StockAllotmentKey)
        trans = std::make_unique<TStockMarkBuyOperat>(TransTableRecorded);
    else
        trans = TStdTransaction::CreateByTransType(Kind, TransTableRecorded);
    // The raw pointer has to be taken before the move below, which leaves the local pointer empty.
    TStdTransaction *result = trans.get();
    m_trans.emplace(Kind, std::move(trans));
    return result;
}

// Fills a cached object with the transaction ID and returns false for a null object or a failed
// load. Whatever the caller still needs from the object's last load must be used before this call,
// since the object is cleared first.
bool TExport::LoadTrans(TStdTransaction *Trans, int ID)
{
    if (!Trans)
        return false;
    // The object is reused for every transaction of its kind: what a load does not set (a
    // transaction without lines, for one) must not keep the previous transaction's figures.
    Trans->Clear();
    // The same test keeps such books off the bulk path in WriteTransactionRows, so their
    // transactions all come through here.
    if (BelowVersion406())
        return Trans->LoadForAcct(ID, 0);
    return Trans->Load(ID);
}

namespace {

// The first line (the lowest ID) of each transaction, read before the window's rows: for the whole
// table at once, or for the incomes and expenses of a short window.
class TFirstLines
{
public:
    // The found flag tells a filled place from a hole: in the dense table, an ID without lines
    // keeps a default Line with found false.
    struct Line
    {
        int acct = 0;
        int category = 0;
        Currency amount;
        bool found = false;
    };

    // Fills one of two tables and leaves the other empty: m_dense for the whole table, m_sparse
    // for a short window. From is included and To is not. The whole-table form ignores both dates,
    // the short form ignores FirstID and IDs.
    TFirstLines(jet::Connection *Db, bool WholeTable, double From, double To, qint64 FirstID, qint64 IDs)
    {
        if (WholeTable) {
            // Lines are kept by their transaction's place among the IDs: the window holds at least
            // a quarter of them.
            m_first = FirstID;
            // IDs is the span from the lowest to the highest transaction ID, gaps included. With
            // FirstID 101 and IDs 400, transaction 103 has place 2 and transaction 500 has place
            // 399.
            m_dense.resize(size_t(std::max<qint64>(0, IDs)));
            jet::Statement st =
                Db->prepare(QStringLiteral("SELECT TransID, AcctID, CategoryID, Amount FROM TBStatement ORDER BY ID"));
            while (st.step()) {
                if (st.columnIsNull(0))
                    continue;
                // The difference is kept in 64 bits and checked against the table before it is
                // used as an index, since a line may name a transaction outside the span.
                const qint64 at = st.columnInt(0) - m_first;
                // The rows come in the order of their IDs, so the first line to reach a place has
                // the lowest ID. Testing found keeps later lines from replacing it.
                if (at < 0 || at >= qint64(m_dense.size()) || m_dense[size_t(at)].found)
                    continue;
                m_dense[size_t(at)] = {int(st.columnInt(1)), int(st.columnInt(2)), money(st, 3), true};
            }
            return;
        }
        // The dates have the same half-open bounds as the main query, so a row found there finds
        // its line here.
        jet::Statement st = Db->prepare(QStringLiteral(
            "SELECT s.TransID, s.AcctID, s.CategoryID, s.Amount FROM TBStatement AS s JOIN TBTransaction AS t "
            "ON t.ID = s.TransID WHERE t.TDate >= ?1 AND t.TDate < ?2 AND t.TransType IN (1, 2) ORDER BY s.ID"));
        st.bindDouble(1, From);
        st.bindDouble(2, To);
        // An entry that is already there is left alone by try_emplace. Together with the ORDER BY,
        // this keeps the line with the lowest ID.
        while (st.step())
            m_sparse.try_emplace(int(st.columnInt(0)), Line{int(st.columnInt(1)), int(st.columnInt(2)), money(st, 3), true});
    }

    // Returns null when the transaction has no line on record. The pointer leads into the table
    // and lives as long as this object.
    const Line *Find(int TransID) const
    {
        if (!m_dense.empty()) {
            // An ID below m_first gives a negative place and one past the span gives a place
            // beyond the end; both are answered with null.
            const qint64 at = TransID - m_first;
            return at >= 0 && at < qint64(m_dense.size()) && m_dense[size_t(at)].found ? &m_dense[size_t(at)] : nullptr;
        }
        const auto it = m_sparse.find(TransID);
        return it == m_sparse.end() ? nullptr : &it->second;
    }

private:
    qint64 m_first = 0;
    std::vector<Line> m_dense;
    std::unordered_map<int, Line> m_sparse;
};

// The elements of a tree: a record added anywhere changes their number.
qsizetype elementCount(const TXmlNode &Root)
{
    qsizetype count = 0;
    // The nodes still to visit are held in a vector, so a deep tree costs no recursion. The root
    // counts too: a root with two childless children gives 3.
    std::vector<const TXmlNode *> pending{&Root};
    while (!pending.empty()) {
        const TXmlNode *node = pending.back();
        pending.pop_back();
        ++count;
        for (const auto &child : node->Children())
            pending.push_back(child.get());
    }
    return count;
}

} // namespace

// Writes the rows whose first or second account is Filter, or all rows of the window when Filter
// is 0. It tries to stream them straight to the file and falls back to building the section in
// memory. Afterwards m_streamed tells whether the rows are already in the file, and m_restart
// whether a begun file must be started over.
void TExport::WriteTransactions(int Filter)
{
    TXmlNode *section = GetSection(QStringLiteral("TRANSLIST"), true);
    m_streamed = false;
    // Streaming needs the section to be empty and the last one under the root: whatever stands
    // before it goes to the file ahead of the rows and cannot be changed afterwards.
    if (m_stream && StreamPiece > 0 && !section->HasContent() && Document.Root()->Children().back().get() == section) {
        // True also covers a list too short to fill one piece. It then stays in the section and
        // m_streamed remains false.
        if (WriteTransactionRows(Filter, section, true))
            return;
        // A record the transactions name went into a section before them once they were in the
        // file: the file is begun again, and the transactions are made again with every record in
        // its place.
        m_restart = true;
        // Bytes left in the section by the abandoned run would otherwise stand in front of the
        // rows made by the second one.
        section->ClearWritten();
    }
    // The result can be ignored, because without streaming no path returns false. Failures come
    // out as exceptions.
    WriteTransactionRows(Filter, section, false);
}

// A short or failed write sets m_streamFailed, and from then on nothing more is written. The row
// loop is not told and runs on, so the flag has to be looked at once the export has finished.
void TExport::StreamOut(const QByteArray &Bytes)
{
    if (!m_streamFailed && m_stream->write(Bytes) != Bytes.size())
        m_streamFailed = true;
}

// Makes one TRANS element for each row of the window that passes the filter and gathers them as
// text in one buffer, which is emptied a piece at a time. Returns false only when streaming, if
// the document around the rows has changed since it was sent to the file. The caller must then
// discard what was written.
bool TExport::WriteTransactionRows(int Filter, TXmlNode *Section, bool Stream)
{
    jet::Connection *db = CurrentConnection->GetConnection();
    // Whole days are taken at both ends. A BeginDate of 45000.75 and an EndDate of 45002.25 give
    // 45000 up to but not including 45003, so any time of day on the last day is inside.
    const double from = std::floor(BeginDate);
    const double to = std::floor(EndDate) + 1;
    // In bulk the lines and category types are read ahead, and the commonest kinds are written
    // without loading an object per row.
    const bool bulk = BulkRead && !BelowVersion406();
    // A window holding much of the book is read in one pass over the table in the order of the IDs;
    // a short one through the index of the dates (its rows are then sorted).
    qint64 inWindow = 0, firstID = 0, ids = 0;
    {
        // The filter plays no part in this count, so the progress steps below are taken for rows
        // that are passed over as well.
        jet::Statement count = db->prepare(QStringLiteral("SELECT count(*) FROM TBTransaction WHERE TDate >= ?1 AND TDate < ?2"));
        count.bindDouble(1, from);
        count.bindDouble(2, to);
        inWindow = count.step() ? count.columnInt(0) : 0;
        // The span counts the gaps too: a table holding just the IDs 10 and 19 has a span of 10.
        // TFirstLines sizes its dense table by it.
        jet::Statement span = db->prepare(QStringLiteral("SELECT min(ID), max(ID) - min(ID) + 1 FROM TBTransaction"));
        if (span.step()) {
            firstID = span.columnInt(0);
            ids = span.columnInt(1);
        }
    }
    // With a span of 1000, a window of 250 rows is read in one pass and one of 249 through the
    // index. The first test keeps an empty table out, where 0 >= 0 would hold.
    const bool wholeTable = inWindow > 0 && inWindow * 4 >= ids;
    // Stays empty unless the read is in bulk, and the row loop takes its presence as the switch
    // for WriteBulk.
    std::optional<TFirstLines> lines;
    // Cleared on each run, even when it is not filled again, so that no category types of an
    // earlier run are left.
    m_categoryTypes.clear();
    if (bulk && inWindow > 0) {
        lines.emplace(db, wholeTable, from, to, firstID, ids);
        jet::Statement types = db->prepare(QStringLiteral("SELECT ID, CType FROM TBCategory"));
        while (types.step())
            m_categoryTypes.insert(int(types.columnInt(0)), int(types.columnInt(1)));
    }
    if (inWindow > 0)
        ProgressMax(int(inWindow));
    // The rows are written as they are read, with the dates bound as values (the loads of the
    // other kinds run their own statements meanwhile).
    jet::Statement st = db->prepare(
        QStringLiteral("SELECT ID, TransType, AcctNo1, AcctNo2, typeof(TDate) IN ('real', 'integer'), TDate, PersonID, "
                       "Description, FIID, AssetID2, Sum1, Sum2, CategoryID FROM TBTransaction%1 "
                       "WHERE TDate >= ?1 AND TDate < ?2 ORDER BY ID")
            .arg(wholeTable ? QStringLiteral(" NOT INDEXED") : QString()));
    st.bindDouble(1, from);
    st.bindDouble(2, to);
    // The text is never kept as a tree: in memory it goes to the section as bytes a few megabytes at
    // a time, to the file in pieces of one buffer.
    const qsizetype piece = Stream ? StreamPiece : (4 << 20);
    TXmlWriter out;
    // A piece is given up only after the row that fills it, hence a quarter more room. A piece of
    // 4 MiB reserves 5 MiB, and the reservation stops at 8 MiB however large the piece is.
    out.Reserve(std::min<qsizetype>(piece + piece / 4, 8 << 20));
    // The texts must start empty for each run: a text found in the cache skips the Ref call, and
    // with it the adding of the record.
    m_refs = TRefBytes();
    // Runs on each way out of the row loop, by the end, by an early return or by an exception. It
    // destroys the cached transaction objects, so no pointer from TransObject may be used after
    // it.
    const auto done = [this] {
        m_trans.clear();
        m_refs = TRefBytes();
    };
    QByteArray before, after; // the document's bytes around the transactions
    bool streaming = false;
    qsizetype elements = 0; // the document's when the file was begun
    // Renders the document with a single space standing in for the rows and takes the bytes on
    // either side of it. The section is emptied again, so whatever it held before is lost.
    const auto around = [&] {
        Section->AppendWritten(QByteArrayLiteral(" "));
        Document.WrittenAround(Section, before, after);
        Section->ClearWritten();
    };
    // Hands the gathered rows on, to the section or to the file. It returns false when the
    // document has gained or lost elements since the file was begun.
    const auto flush = [&] {
        if (!Stream) {
            // Take gives the buffer away, so a new one is reserved for the next piece. The
            // streaming branch keeps its buffer and only clears it.
            Section->AppendWritten(out.Take());
            out.Reserve(std::min<qsizetype>(piece + piece / 4, 8 << 20));
            return true;
        }
        // The head of the file is made only now, with the first piece full, so the records added
        // by the rows of that piece are already in it. Only a record first named in a later piece
        // forces a restart.
        if (!streaming) {
            around();
            StreamOut(before);
            streaming = true;
            // The count belongs to the same state of the document as the head just written, since
            // no row is handled in between.
            elements = elementCount(*Document.Root());
        } else if (elementCount(*Document.Root()) != elements) {
            return false; // a record was added: the file is of no use any more
        }
        StreamOut(xmlvalue::FilterBytes(out.Bytes()));
        out.Clear();
        return true;
    };
    // One row object serves the whole loop, so a field not set for the present row still holds an
    // earlier row's value. Each field that WriteBulk reads is therefore set again before the call.
    TWindowRow row;
    try {
        while (st.step()) {
            row.id = int(st.columnInt(0));
            row.type = int(st.columnInt(1));
            row.acct1 = int(st.columnInt(2));
            row.acct2 = int(st.columnInt(3));
            if (Filter == 0 || Filter == row.acct1 || Filter == row.acct2) {
                // The kind is the low byte of the stored type: 0x0203 gives kind 3.
                const int kind = row.type & 0xFF;
                switch (kind) {
                case TTT_FundMarkBuy:
                case TTT_StockMarkBuy:
                case TTT_FundOrderReturn:
                case TTT_StockOrderReturn:
                case TTT_FundOrderInterest:
                    out.Open(2, QLatin1StringView("TRANS")); // these travel inside their order
                    out.EndEmpty();
                    break;
                default: {
                    // The whole type is compared here, not the low byte, so a type with higher
                    // bits set is loaded as an object instead.
                    if (lines && (row.type == TTT_Inc || row.type == TTT_Exp || row.type == TTT_CashXfer)) {
                        // Column 4 tells whether the date is stored as a number. If it is not,
                        // WriteBulk declines the row and the object's own load deals with the
                        // date.
                        row.usable = st.columnInt(4) != 0;
                        row.date = st.columnDouble(5);
                        row.personID = int(st.columnInt(6));
                        row.description = st.columnText(7);
                        row.fiid = st.columnText(8);
                        row.asset2 = int(st.columnInt(9));
                        row.sum1 = money(st, 10);
                        row.sum2 = money(st, 11);
                        row.categoryID = int(st.columnInt(12));
                        // A transfer has its sides and amounts in the row itself and needs no
                        // line.
                        const TFirstLines::Line *line = row.type == TTT_CashXfer ? nullptr : lines->Find(row.id);
                        row.hasLine = line != nullptr;
                        row.lineAcct = line ? line->acct : 0;
                        row.lineCategory = line ? line->category : 0;
                        // The values are reset when there is no line, or the amount of an earlier
                        // row would remain in the reused object.
                        row.lineAmount = line ? line->amount : Currency();
                        // When WriteBulk returns false it has written nothing, and the row goes on
                        // to the object path below. On success the break leaves the switch, so the
                        // row is not written twice.
                        if (WriteBulk(out, row, kind))
                            break;
                    }
                    // This node is a local one outside the document's tree. It is turned into text
                    // and dropped, so the rows themselves do not disturb the element count.
                    TXmlNode trans(QStringLiteral("TRANS"));
                    if (IsTransType(kind))
                        WriteTransaction(&trans, row.id, kind);
                    else
                        TErrProcess::WriteLog(QStringLiteral("不支持的数据格式TransType"));
                    // The element is written even if nothing could be put into it: an unknown kind
                    // or a failed load still leaves an empty TRANS for its row.
                    out.Element(trans, 2);
                    break;
                }
                }
                // The size is tested between rows only, so a piece ends on a whole element and may
                // run over its limit by one row.
                if (out.Size() >= piece && !flush()) {
                    done();
                    return false;
                }
            }
            ProgressStep();
        }
    } catch (...) {
        done();
        throw;
    }
    done();
    // The flag is set by the first streaming flush, so this covers both the run in memory and a
    // streaming run whose rows never filled a piece.
    if (!streaming) {
        Section->AppendWritten(out.Take()); // a short list stays with the document
        return true;
    }
    // The next call of around overwrites before, so the head that went to the file is kept for the
    // comparison.
    const QByteArray written = before;
    // Sends what is left in the buffer, after one more check of the element count.
    if (!flush())
        return false;
    // The document is rendered again to see whether its head is still byte for byte what the file
    // has. Only then does the new tail fit, and the file is closed with it.
    around();
    if (before != written)
        return false;
    StreamOut(after);
    m_streamed = true;
    return true;
}

// Writes a transfer, income or expense directly from the row, without loading an object. It must
// give the same elements as WriteTransaction does for these kinds, so a change to one belongs in
// the other. All reasons to decline come before the first byte is written, because the caller then
// writes the row in the other way into the same buffer.
bool TExport::WriteBulk(TXmlWriter &Out, const TWindowRow &Row, int Kind)
{
    if (!Row.usable)
        return false;
    // Each reference is made (and its record added when its kind is not exported) the first time a
    // record is named; later rows take its text as written.
    const auto ref = [&Out](std::unordered_map<int, QByteArray> &Map, int ID, auto &&Name) -> const QByteArray & {
        // Name runs only when the ID is not in the map yet. The returned reference stays good when
        // the map grows, since an unordered_map does not move its entries.
        auto it = Map.find(ID);
        if (it == Map.end())
            it = Map.emplace(ID, Out.Encode(Name())).first;
        return it->second;
    };
    // The same attributes in the same order as WriteTransHead sets them on a node.
    const auto head = [&](int TransType) {
        Out.Open(2, QLatin1StringView("TRANS"));
        Out.AttrDate(QLatin1StringView("TRANSDATE"), Row.date);
        Out.AttrInt(QLatin1StringView("TRANSTYPE"), TransType);
        Out.AttrEncoded(QLatin1StringView("PERSON"), ref(m_refs.persons, Row.personID, [&] { return RefPerson(Row.personID); }));
        Out.Attr(QLatin1StringView("DESCRIPTION"), Row.description);
        Out.Attr(QLatin1StringView("FIID"), Row.fiid);
        Out.EndOpen();
    };
    if (Kind == TTT_CashXfer) {
        head(Kind);
        // The sides as a transfer keeps them in its header.
        Out.Open(3, QLatin1StringView("CASHXFER"));
        // Account names have a map of their own, apart from m_refs.accts: RefAcctName and RefAcct
        // may give different texts for one ID.
        Out.AttrEncoded(QLatin1StringView("OUTACCT"), ref(m_refs.acctNames, Row.acct1, [&] { return RefAcctName(Row.acct1); }));
        Out.AttrEncoded(QLatin1StringView("INACCT"), ref(m_refs.acctNames, Row.acct2, [&] { return RefAcctName(Row.acct2); }));
        auto currency = m_refs.currencies.find(Row.asset2);
        // WriteCurrencyPair sets its two texts on a node, so a throwaway node receives them once
        // per currency and the encoded pair is kept for later rows.
        if (currency == m_refs.currencies.end()) {
            TXmlNode pair(QStringLiteral("CASHXFER"));
            WriteCurrencyPair(&pair, QStringLiteral("CURRNAME"), QStringLiteral("CURRTYPE"), Row.asset2, true);
            currency = m_refs.currencies
                           .emplace(Row.asset2, std::make_pair(Out.Encode(pair.AttrText(QStringLiteral("CURRNAME"))),
                                                               Out.Encode(pair.AttrText(QStringLiteral("CURRTYPE")))))
                           .first;
        }
        Out.AttrEncoded(QLatin1StringView("CURRNAME"), currency->second.first);
        Out.AttrEncoded(QLatin1StringView("CURRTYPE"), currency->second.second);
        // The incoming sum is used if it is positive, else the outgoing one with its sign turned.
        // Sums of -50 and 0 give 50, and so do -50 and 50.
        Out.AttrCurrency(QLatin1StringView("AMOUNT"), Row.sum2 > Currency() ? Row.sum2 : -Row.sum1);
        Out.EndEmpty();
        Out.Close(2, QLatin1StringView("TRANS"));
        return true;
    }
    // Without a line there is no account or amount to write here, so the object path takes the
    // row.
    if (!Row.hasLine)
        return false;
    // An income or expense takes its category and kind from its first line's category, when the book
    // has it, and shows its amount as entered.
    const auto type = m_categoryTypes.constFind(Row.lineCategory);
    // If the line's category is not in the book, the row's own kind and the category in its header
    // are used instead.
    const bool known = type != m_categoryTypes.constEnd();
    const int kind = known ? *type : Kind;
    const int category = known ? Row.lineCategory : Row.categoryID;
    // A category may hold a type that does not fit in the one byte of a kind. The test has to come
    // before head, which starts writing.
    if (kind < 0 || kind > 255)
        return false;
    head(kind);
    Out.Open(3, QLatin1StringView("INCEXP"));
    // The map is keyed by the ID alone, so it may hold only texts made with account kind 1.
    // Another kind would need its own map.
    Out.AttrEncoded(QLatin1StringView("ACCTNAME"), ref(m_refs.accts, Row.lineAcct, [&] { return RefAcct(Row.lineAcct, 1); }));
    Out.AttrEncoded(QLatin1StringView("CATEGORY"), ref(m_refs.categories, category, [&] { return RefCategory(category); }));
    // Amounts that are not income are shown with the sign turned: a line of -20 is written as 20,
    // and one of +5 as -5.
    const bool income = kind == TTT_Inc || kind == TTT_PracInc;
    Out.AttrCurrency(QLatin1StringView("AMOUNT"), income ? Row.lineAmount : -Row.lineAmount);
    Out.EndEmpty();
    Out.Close(2, QLatin1StringView("TRANS"));
    return true;
}

// Sets the common attributes from a loaded transaction. It serves the TRANS element and also the
// allotment nested in an order, which has a head of its own.
void TExport::WriteTransHead(TXmlNode *Node, TStdTransaction &T)
{
    Node->SetDate(QStringLiteral("TRANSDATE"), T.TDate);
    Node->SetInt(QStringLiteral("TRANSTYPE"), T.Category.TransType);
    Node->SetAttr(QStringLiteral("PERSON"), RefPerson(T.PersonID));
    Node->SetAttr(QStringLiteral("DESCRIPTION"), T.Description);
    Node->SetAttr(QStringLiteral("FIID"), T.FIID);
}

// Loads the transaction into its kind's shared object, writes the head, then adds one child
// element with the figures of that kind. If the load fails the node stays empty. If the object
// turns out not to be of the class a case expects, the node keeps its head and gets no child.
void TExport::WriteTransaction(TXmlNode *Trans, int ID, int Kind)
{
    TStdTransaction *t = TransObject(Kind);
    if (!t || !LoadTrans(t, ID))
        return;
    WriteTransHead(Trans, *t);
    // The rental income of goods loads with its category's kind; the record keeps its own.
    if (Kind == TTT_PracInc)
        Trans->SetInt(QStringLiteral("TRANSTYPE"), TTT_PracInc);
    const auto child = [Trans](const char *Name) { return Trans->AppendChild(QString::fromLatin1(Name)); };
    const auto currency = [this](TXmlNode *N, const char *NameAttr, const char *TypeAttr, int ID, bool AddRef) {
        WriteCurrencyPair(N, QString::fromLatin1(NameAttr), QString::fromLatin1(TypeAttr), ID, AddRef);
    };
    const auto cur = [](TXmlNode *N, const char *Attr, Currency V) { N->SetCurrency(QString::fromLatin1(Attr), V); };
    const auto text = [](TXmlNode *N, const char *Attr, const QString &V) { N->SetAttr(QString::fromLatin1(Attr), V); };
    const auto flag = [](TXmlNode *N, const char *Attr, bool V) { N->SetBool(QString::fromLatin1(Attr), V); };
    const auto num = [](TXmlNode *N, const char *Attr, qint64 V) { N->SetInt(QString::fromLatin1(Attr), V); };
    const auto real = [](TXmlNode *N, const char *Attr, double V) { N->SetReal(QString::fromLatin1(Attr), V); };
    // Reads the Price that TStdTransaction declares. A member of the same name in a derived class
    // would not be picked up through this reference.
    const auto price = [](const TStdTransaction &T) { return T.Price; };
    // The money account of a deal: the one named, else the holdings account's capital account, else
    // the holdings account itself.
    const auto moneyAcct = [this](int CashAcct, int SecuAcct) {
        // For CashAcct 0 and SecuAcct 12, the result is 30 if CapitalAcct gives 30 for account 12,
        // and 12 if it gives 0.
        if (CashAcct > 0)
            return CashAcct;
        const int capital = CapitalAcct(SecuAcct);
        return capital > 0 ? capital : SecuAcct;
    };

    switch (Kind) {
    case TTT_CashAdjust:
    case TTT_DebtAdjust: {
        auto *a = dynamic_cast<TAcctBalaAdjust *>(t);
        if (!a)
            return;
        TXmlNode *n = child(Kind == TTT_CashAdjust ? "CASHADJUST" : "DEBTADJUST");
        text(n, "ACCTNAME", RefAcct(a->AcctID, Kind == TTT_CashAdjust ? 1 : 6));
        text(n, "PERSON", RefPerson(a->PersonID));
        cur(n, "QUANTITY", a->GetQuantity());
        // The direction is written as a flag of 1 or -1 beside the quantity, and a Sign of zero
        // counts as 1.
        num(n, "INCDEC", a->Sign >= 0 ? 1 : -1);
        currency(n, "CURRNAME", "CURRTYPE", a->ObjectID, false);
        return;
    }
    case TTT_Inc:
    case TTT_Exp: {
        auto *e = dynamic_cast<TIncExp *>(t);
        if (!e)
            return;
        TXmlNode *n = child("INCEXP");
        text(n, "ACCTNAME", RefAcct(e->AcctID, 1));
        text(n, "CATEGORY", RefCategory(e->GetCategoryID()));
        cur(n, "AMOUNT", e->GetSum());
        return;
    }
    case TTT_Split: {
        auto *s = dynamic_cast<TSplit *>(t);
        if (!s)
            return;
        TXmlNode *n = child("SPLIT");
        text(n, "ACCT", RefAcct(s->AcctID, 1));
        // Each item becomes an INCEXP inside SPLIT, in the order of the items. These lines name no
        // account, as the one on SPLIT holds for them all.
        for (const TIncExpItem &item : s->Items) {
            TXmlNode *line = n->AppendChild(QStringLiteral("INCEXP"));
            text(line, "CATEGORY", RefCategory(item.CategoryID));
            cur(line, "AMOUNT", item.Amount);
            text(line, "DESCRIPTION", item.Description);
        }
        return;
    }
    case TTT_CashXfer:
    case TTT_LZCashDeposit: {
        auto *x = dynamic_cast<TXfer *>(t);
        if (!x)
            return;
        // Both kinds load as the same class but differ in element and attribute names, and the
        // deposit's account is named with kind 5.
        if (Kind == TTT_CashXfer) {
            TXmlNode *n = child("CASHXFER");
            text(n, "OUTACCT", RefAcctName(x->GetFromAcct()));
            text(n, "INACCT", RefAcctName(x->GetToAcct()));
            currency(n, "CURRNAME", "CURRTYPE", x->GetToObject(), true);
            cur(n, "AMOUNT", x->GetAmount());
        } else {
            TXmlNode *n = child("LZCASHDEP");
            text(n, "INACCTNAME", RefAcct(x->GetToAcct(), 5));
            cur(n, "AMOUNT", x->GetAmount());
            text(n, "OUTACCTNAME", RefAcctName(x->GetFromAcct()));
            currency(n, "CURRNAME", "CURRTYPE", x->GetToObject(), true);
        }
        return;
    }
    case TTT_CurrExchange: {
        auto *x = dynamic_cast<TXfer *>(t);
        if (!x)
            return;
        TXmlNode *n = child("CURREXCHANGE");
        text(n, "ACCTNAME", RefAcct(x->GetFromAcct(), 12));
        currency(n, "OUTCURRNAME", "OUTCURRTYPE", x->FromObject, true);
        currency(n, "INCURRNAME", "INCURRTYPE", x->GetToObject(), true);
        text(n, "PERSON", RefPerson(x->PersonID));
        real(n, "PRICE", price(*x));
        cur(n, "OUTQUAN", x->GetOutAmount());
        cur(n, "INQUAN", x->InAmount);
        return;
    }
    case TTT_CurrChgXfer: {
        auto *x = dynamic_cast<TXfer *>(t);
        if (!x)
            return;
        TXmlNode *n = child("CURRCHGXFER");
        text(n, "OUTACCT", RefAcct(x->GetFromAcct(), 1));
        text(n, "INACCT", RefAcct(x->GetToAcct(), 1));
        cur(n, "OUTAMOUNT", x->GetOutAmount());
        cur(n, "INAMOUNT", x->InAmount);
        real(n, "PRICE", price(*x));
        return;
    }
    case TTT_Reconcile: {
        auto *r = dynamic_cast<TReconcile *>(t);
        if (!r)
            return;
        TXmlNode *n = child("RECONCILE");
        text(n, "ACCTNAME", RefAcct(r->AcctID, 1));
        text(n, "PERSON", RefPerson(r->PersonID));
        cur(n, "QUANTITY", r->Adjustment);
        currency(n, "CURRNAME", "CURRTYPE", r->ObjectID, false);
        return;
    }
    case TTT_Cashwithdraw:
    case TTT_FixedDepositMature: {
        auto *w = dynamic_cast<TCashwithdraw *>(t);
        if (!w)
            return;
        TXmlNode *n = child(Kind == TTT_Cashwithdraw ? "CASHWITHDRAW" : "FIXDEPMATURE");
        text(n, "FIXEDACCTNAME", RefAcct(w->FromAcct, 5));
        text(n, "CASHINACCTNAME", RefAcctName(w->ToAcct));
        currency(n, "CURRNAME", "CURRTYPE", w->CurrType, true);
        cur(n, "AMOUNT", w->Principal);
        cur(n, "INTEREST", w->Interest);
        // Only a maturing deposit has the roll-over flag, so the object is cast once more to the
        // class that holds it.
        if (auto *m = dynamic_cast<TFixedDepositMature *>(t); m && Kind == TTT_FixedDepositMature)
            flag(n, "CONTINUE", m->RollOver);
        return;
    }
    case TTT_StockIn:
    case TTT_StockOut:
    case TTT_NMarketBondIn:
    case TTT_NMarketBondOut:
    case TTT_FundIn:
    case TTT_FundOut:
    case TTT_GoldIn:
    case TTT_GoldOut: {
        auto *a = dynamic_cast<TAcctBalaAdjust *>(t);
        if (!a)
            return;
        // The cost is written for holdings coming in. The outgoing elements have no COST
        // attribute.
        const bool in = Kind == TTT_StockIn || Kind == TTT_NMarketBondIn || Kind == TTT_FundIn || Kind == TTT_GoldIn;
        const char *name = Kind == TTT_StockIn ? "STOCKIN"
                           : Kind == TTT_StockOut ? "STOCKOUT"
                           : Kind == TTT_NMarketBondIn ? "NMARKETBONDIN"
                           : Kind == TTT_NMarketBondOut ? "NMARKETBONDOUT"
                           : Kind == TTT_FundIn ? "FUNDIN"
                           : Kind == TTT_FundOut ? "FUNDOUT"
                           : Kind == TTT_GoldIn ? "GOIDIN"
                                                : "GOIDOUT";
        // The account kind is found by ranges, which relies on the numeric order of the constants:
        // stock, then bond, then fund, with gold as the rest. A new kind added to this case must
        // fit that order.
        const int acctKind = Kind <= TTT_StockOut ? 8 : Kind <= TTT_NMarketBondOut ? 9 : Kind <= TTT_FundOut ? 10 : 14;
        TXmlNode *n = child(name);
        text(n, "ACCTNAME", RefAcct(a->AcctID, acctKind));
        // Gold has no object to name, only a weight. For the others BONDNAME carries a security, a
        // bond or a fund, depending on the account kind.
        if (acctKind == 14) {
            cur(n, "WEIGHT", a->GetQuantity());
        } else {
            text(n, "BONDNAME", acctKind == 8   ? RefSecurity(a->ObjectID)
                                : acctKind == 9 ? RefBond(a->ObjectID)
                                                : RefFund(a->ObjectID));
            cur(n, "QUANTITY", a->GetQuantity());
        }
        if (in)
            cur(n, "COST", a->GetCost());
        return;
    }
    case TTT_StockBuy:
    case TTT_StockSell:
    case TTT_StockDivid:
    case TTT_StockQuota:
    case TTT_StockBuyNew:
    case TTT_StockInterest:
    case TTT_StockBondMature:
    case TTT_NMarketBondBuy:
    case TTT_NMarketBondSell:
    case TTT_NMarketBondMature:
    case TTT_NMarketBondCashAhead:
    case TTT_NMarketInterest:
    case TTT_FundBuy:
    case TTT_FundSell:
    case TTT_FundInterest:
    case TTT_FundReInvest:
    case TTT_GoldBuy:
    case TTT_GoldSell: {
        auto *s = dynamic_cast<TStockTrans *>(t);
        if (!s)
            return;
        // Ranges again, with the order stock, bond, fund and gold. The constants listed in this
        // case have to keep to it.
        const int acctKind = Kind <= TTT_StockBondMature ? 8 : Kind <= TTT_NMarketInterest ? 9 : Kind <= TTT_FundReInvest ? 10 : 14;
        // A function and not a value, because naming the object may add its record. It must not be
        // called for gold, which would fall through to RefFund.
        const auto object = [&] {
            return acctKind == 8 ? RefSecurity(s->ObjectID) : acctKind == 9 ? RefBond(s->ObjectID) : RefFund(s->ObjectID);
        };
        const auto fundAcct = [&](TXmlNode *n) { text(n, "FUNDACCTNAME", RefAcct(moneyAcct(s->CashAcct, s->SecuAcct), 1)); };
        // The flag lives in two unrelated branches of the class tree, so the object is tried as
        // each. Any other class counts as not reducing the cost.
        const auto isCost = [&] {
            if (auto *i = dynamic_cast<TStockInterest *>(s))
                return i->ReduceCost;
            if (auto *r = dynamic_cast<TFundReInvest *>(s))
                return r->ReduceCost;
            return false;
        };
        TXmlNode *n = nullptr;
        switch (Kind) {
        case TTT_StockBuy:
        case TTT_StockSell:
            n = child(Kind == TTT_StockBuy ? "STOCKBUY" : "STOCKSELL");
            text(n, "INVESTACCTNAME", RefAcct(s->SecuAcct, 8));
            text(n, "BONDNAME", object());
            real(n, "PRICE", s->Price);
            cur(n, "QUANTITY", s->GetQuantity());
            cur(n, "CASHSUM", s->GetAmount());
            cur(n, "TOTALFEE", s->TotalFee);
            cur(n, "COMMISSION", s->Commission);
            fundAcct(n);
            cur(n, "FisFee", s->FiscalFee);
            cur(n, "TranFee", s->TransFee);
            cur(n, "TackFee", s->TackFee);
            break;
        // A dividend in shares moves no money, so it has neither an amount nor a money account.
        case TTT_StockDivid:
            n = child("STOCKDIVID");
            text(n, "ACCTNAME", RefAcct(s->SecuAcct, 8));
            text(n, "BONDNAME", object());
            cur(n, "QUANTITY", s->GetQuantity());
            break;
        case TTT_StockInterest:
        case TTT_NMarketInterest:
        case TTT_FundInterest:
            n = child(Kind == TTT_StockInterest ? "STOCKINTEREST" : Kind == TTT_NMarketInterest ? "NMARKETBONDINTEREST" : "FUNDINTEREST");
            text(n, "INVESTACCTNAME", RefAcct(s->SecuAcct, acctKind));
            text(n, "BONDNAME", object());
            cur(n, "INTERSUM", s->GetAmount());
            fundAcct(n);
            // The interest of a bond of account kind 9 is written without the cost flag, unlike
            // the two others here.
            if (Kind != TTT_NMarketInterest)
                flag(n, "IsCost", isCost());
            break;
        case TTT_FundBuy:
        case TTT_FundSell:
            n = child(Kind == TTT_FundBuy ? "FUNDBUY" : "FUNDSELL");
            text(n, "INVESTACCTNAME", RefAcct(s->SecuAcct, 10));
            text(n, "BONDNAME", object());
            real(n, "PRICE", s->Price);
            cur(n, "QUANTITY", s->GetQuantity());
            cur(n, "CASHSUM", s->GetAmount());
            cur(n, "COMMISSION", s->Commission);
            cur(n, "TOTALFEE", s->TotalFee);
            fundAcct(n);
            num(n, "ChargeMode", s->ChargeMode);
            // The second commission is written for sales only.
            if (Kind == TTT_FundSell)
                cur(n, "commission2", s->Commission2);
            break;
        case TTT_FundReInvest:
            n = child("FUNDREINVEST");
            text(n, "INVESTACCTNAME", RefAcct(s->SecuAcct, 10));
            text(n, "BONDNAME", object());
            real(n, "PRICE", s->Price);
            cur(n, "QUANTITY", s->GetQuantity());
            cur(n, "CASHSUM", s->GetAmount());
            flag(n, "ISCOST", isCost());
            fundAcct(n);
            break;
        // The chain of names ends in GOLDSELL for whatever has not been named before it. A kind
        // added to the outer case without a name here would come out as a gold sale.
        default: {
            // Purchases and sales with a price, a quantity and a money account.
            const char *name = Kind == TTT_StockQuota             ? "STOCKQUOTA"
                               : Kind == TTT_StockBuyNew          ? "STOCKBUYNEW"
                               : Kind == TTT_StockBondMature      ? "STOCKBONDMATURE"
                               : Kind == TTT_NMarketBondBuy       ? "NMARKETBONDBUY"
                               : Kind == TTT_NMarketBondSell      ? "NMARKETBONDSELL"
                               : Kind == TTT_NMarketBondMature    ? "NMARKETBONDMATURE"
                               : Kind == TTT_NMarketBondCashAhead ? "NMARKETBONDCASHAHEAD"
                               : Kind == TTT_GoldBuy              ? "GOLDBUY"
                                                                  : "GOLDSELL";
            n = child(name);
            text(n, "INVESTACCTNAME", RefAcct(s->SecuAcct, acctKind));
            if (acctKind != 14)
                text(n, "BONDNAME", object());
            real(n, "PRICE", s->Price);
            cur(n, "QUANTITY", s->GetQuantity());
            cur(n, "CASHSUM", s->GetAmount());
            // The other kinds of this branch have no fee attribute in their elements.
            if (Kind == TTT_NMarketBondBuy || Kind == TTT_NMarketBondSell || Kind == TTT_GoldBuy || Kind == TTT_GoldSell)
                cur(n, "TOTALFEE", s->TotalFee);
            fundAcct(n);
            break;
        }
        }
        return;
    }
    case TTT_DebtLend:
    case TTT_DebtBorrow: {
        auto *d = dynamic_cast<TDebtLend *>(t);
        if (!d)
            return;
        // Lending and borrowing share this element, so they are told apart by the TRANSTYPE of the
        // head. The four kinds of DEBTWITHDRAW and the two of ASSETINVEST below work the same way.
        TXmlNode *n = child("DEBTLEND");
        text(n, "DEBTACCT", RefAcct(d->DebtAcct, 6));
        text(n, "FUNDACCT", RefAcctName(d->CashAcct));
        cur(n, "AMOUNT", d->GetAmount());
        return;
    }
    case TTT_DebtPay:
    case TTT_Debtwithdrawal:
    case TTT_DebtStagePay:
    case TTT_DebtStageWithdrawal: {
        auto *d = dynamic_cast<TDebtwithdrawal *>(t);
        if (!d)
            return;
        TXmlNode *n = child("DEBTWITHDRAW");
        text(n, "DEBTACCT", RefAcct(d->DebtAcct, 6));
        text(n, "FUNDACCT", RefAcctName(d->CashAcct));
        cur(n, "CORPUS", d->GetPrincipal());
        cur(n, "INTEREST", d->GetInterest());
        return;
    }
    case TTT_PracAssetBuy:
    case TTT_PracAssetSell: {
        auto *p = dynamic_cast<TPracAssetBuy *>(t);
        if (!p)
            return;
        TXmlNode *n = child(Kind == TTT_PracAssetBuy ? "PRACASSETBUY" : "PRACASSETSELL");
        cur(n, "QUANTITY", p->GetQuantity());
        real(n, "PRICE", p->Price);
        text(n, "PRACOBJNAME", RefPrac(p->GoodsObj));
        text(n, "PRACACCTNAME", RefAcct(p->GoodsAcct, 11));
        cur(n, "CASHSUM", p->GetAmount());
        text(n, "CASHACCTNAME", RefAcctName(p->CashAcct));
        return;
    }
    case TTT_PracInOut: {
        auto *p = dynamic_cast<TPracInOut *>(t);
        if (!p)
            return;
        TXmlNode *n = child("PRACCHECK");
        text(n, "ACCTNAME", RefAcct(p->AcctID, 11));
        text(n, "PRACOBJNAME", RefPrac(p->ObjectID));
        cur(n, "FQUANTITY", p->GetQuantity());
        return;
    }
    case TTT_AssetInvest:
    case TTT_AssetEncash: {
        auto *a = dynamic_cast<TAssetInvest *>(t);
        if (!a)
            return;
        TXmlNode *n = child("ASSETINVEST");
        text(n, "ASSETACCT", RefAcct(a->AssetAcct, 7));
        text(n, "CASHACCT", RefAcctName(a->CashAcct));
        cur(n, "CASHSUM", a->GetCashSum());
        cur(n, "ASSETVALUE", a->GetAssetSum());
        return;
    }
    case TTT_AssetIncrement:
    case TTT_AssetDevaluate:
    case TTT_InsureBalaIn:
    case TTT_InsureBalaOut: {
        auto *a = dynamic_cast<TAcctBalaAdjust *>(t);
        if (!a)
            return;
        // Asset and insurance adjustments load as one class but differ in account kind, 7 or 13,
        // and in the attribute that holds the value.
        const bool asset = Kind == TTT_AssetIncrement || Kind == TTT_AssetDevaluate;
        TXmlNode *n = child(asset ? "ASSETINCDEC" : Kind == TTT_InsureBalaIn ? "INSUREBALAIN" : "INSUREBALAOUT");
        text(n, "ACCTNAME", RefAcct(a->AcctID, asset ? 7 : 13));
        cur(n, asset ? "VALUE" : "INCDECVALUE", a->GetQuantity());
        return;
    }
    case TTT_InsurePayFee:
    case TTT_InsureOver:
    case TTT_InsureGetFee: {
        auto *i = dynamic_cast<TInsurePayFee *>(t);
        if (!i)
            return;
        TXmlNode *n = child(Kind == TTT_InsurePayFee ? "INSUREPAYFEE" : Kind == TTT_InsureOver ? "INSUREOVER" : "INSUREGETFEE");
        text(n, "INSUREACCTNAME", RefAcct(i->InsureAcct, 13));
        text(n, "FUNDACCTNAME", RefAcctName(i->CashAcct));
        cur(n, "AMOUNT", i->GetAmount());
        if (Kind == TTT_InsureGetFee)
            flag(n, "NOTAFFECTBALA", i->NoValueChange);
        return;
    }
    case TTT_InvestFee: {
        auto *f = dynamic_cast<TInvestFee *>(t);
        if (!f)
            return;
        TXmlNode *n = child("INVESTFEE");
        text(n, "ACCTNAME", RefAcct(f->AcctID, 1));
        flag(n, "ISFEE", f->IsFee);
        cur(n, "AMOUNT", f->GetSum());
        return;
    }
    case TTT_PracInc: {
        // Rental income of goods: the money account, the goods account and the amount, so that the
        // record survives a round trip.
        auto *e = dynamic_cast<TIncExp *>(t);
        if (!e)
            return;
        TXmlNode *n = child("PRACINC");
        text(n, "ACCTNAME", RefAcct(e->AcctID, 1));
        // The account of the goods comes from RelatedAcctID, while AcctID is the money account.
        text(n, "PRACACCTNAME", RefAcct(e->RelatedAcctID, 11));
        cur(n, "AMOUNT", e->GetSum());
        return;
    }
    case TTT_Moneywithdraw:
    case TTT_MoneyMature: {
        auto *w = dynamic_cast<TCashwithdraw *>(t);
        if (!w)
            return;
        if (Kind == TTT_Moneywithdraw) {
            TXmlNode *n = child("MONEYWITHDRAW");
            text(n, "INVESTACCTNAME", RefAcct(w->FromAcct, 15));
            cur(n, "AMOUNT", w->Principal);
            // The principal goes into both AMOUNT and FACTCASHSUM. The gain or loss stands apart
            // in PROLOSS and is not added in.
            cur(n, "FACTCASHSUM", w->Principal);
            cur(n, "PROLOSS", w->Interest);
            num(n, "CURRTYPE", w->CurrType);
            text(n, "FUNDACCTNAME", RefAcct(w->ToAcct, 1));
        } else {
            TXmlNode *n = child("MONEYMATURE");
            text(n, "INVESTACCTNAME", RefAcct(w->FromAcct, 15));
            cur(n, "PROFIT", w->Interest);
            // At maturity the cash received includes the interest: a principal of 1000 with
            // interest of 25 gives FACTCASHSUM 1025 and PROFIT 25.
            cur(n, "FACTCASHSUM", w->Principal + w->Interest);
            // The person is a bare ID here, while the head of the same TRANS gives the name. The
            // currency below is likewise the ID alone, not the pair of name and type used
            // elsewhere.
            num(n, "PERSON", w->PersonID);
            num(n, "CURRTYPE", w->CurrType);
            text(n, "FUNDACCTNAME", RefAcct(w->ToAcct, 1));
        }
        return;
    }
    case TTT_FundOrderBuy:
    case TTT_StockOrderBuy: {
        auto *o = dynamic_cast<TFinanceOrderBuy *>(t);
        if (!o)
            return;
        const bool fund = Kind == TTT_FundOrderBuy;
        TXmlNode *n = child(fund ? "FUNDOrderBUY" : "STOCKOrderBUY");
        text(n, "INVESTACCTNAME", RefAcct(o->SecuAcct, fund ? 10 : 8));
        text(n, "BONDNAME", fund ? RefFund(o->ObjectID) : RefSecurity(o->ObjectID));
        real(n, "PRICE", o->Price);
        cur(n, "QUANTITY", o->Quantity);
        cur(n, "CASHSUM", o->GetAmount());
        // A fund order shows its commission, a stock order its total fee.
        if (fund)
            cur(n, "COMMISSION", o->Commission);
        else
            cur(n, "TOTALFEE", o->TotalFee);
        text(n, "FUNDACCTNAME", RefAcct(moneyAcct(o->CashAcct, o->SecuAcct), 1));
        num(n, "TransBID", o->TransBID);
        // The allotment loads into an object cached under its own key, so the order's figures in o
        // are not cleared by it.
        WriteAllotment(n, *o, Kind);
        return;
    }
    case TTT_ExertionRight: {
        auto *x = dynamic_cast<TExertionRight *>(t);
        if (!x)
            return;
        TXmlNode *n = child("ExertionRight");
        text(n, "InvestAcctName", RefAcct(x->SecuAcct, 8));
        text(n, "CAcctName", RefAcct(moneyAcct(x->CashAcct, x->SecuAcct), 1));
        text(n, "ExerRightName", RefSecurity(x->WarrantID));
        text(n, "ExerRightObjName", RefSecurity(x->TargetID));
        cur(n, "StockQuanT", x->TargetHeld);
        cur(n, "StockCostT", x->TargetCost);
        cur(n, "WRCostT", x->WarrantCost);
        cur(n, "Quantity", x->Quantity);
        cur(n, "Price", x->ExercisePrice);
        cur(n, "ExerFee", x->Fee);
        cur(n, "ExerPercent", x->Ratio);
        cur(n, "FisFee", x->FiscalFee);
        cur(n, "TranFee", x->TransFee);
        cur(n, "TackFee", x->TackFee);
        num(n, "Flag", x->Mode);
        return;
    }
    case TTT_ExertionRightNo: {
        auto *x = dynamic_cast<TQuitExerRight *>(t);
        if (!x)
            return;
        TXmlNode *n = child("ExertionRightNo");
        text(n, "InvestAcctName", RefAcct(x->SecuAcct, 8));
        text(n, "ExerRightName", RefSecurity(x->WarrantID));
        cur(n, "WRCostT", x->UnitCost);
        cur(n, "Quantity", x->Quantity);
        return;
    }
    case TTT_FundSplit: {
        auto *f = dynamic_cast<TFundSplit *>(t);
        if (!f)
            return;
        TXmlNode *n = child("FUNSPLIT");
        text(n, "ACCTNAME", RefAcct(f->AcctNo1, 10));
        text(n, "FUNDNAME", RefFund(f->AssetID1));
        real(n, "PROPORTION", f->Ratio);
        // The amounts before and after the split are read from the fields TransFee and TackFee,
        // which in other kinds hold fees.
        cur(n, "BEFOREAMOUNT", f->TransFee);
        cur(n, "AFTERAMOUNT", f->TackFee);
        num(n, "PERSON", f->PersonID);
        return;
    }
    // A kind without a case leaves the TRANS element with its head alone.
    default:
        return;
    }
}

// Adds the allotment that belongs to an order as a child of the order's element. An order without
// a link number, or without a partner in the export window, gets no child, and that is not treated
// as an error.
void TExport::WriteAllotment(TXmlNode *Order, TStdTransaction &OrderTrans, int Kind)
{
    if (OrderTrans.TransBID <= 0)
        return;
    int relatedID = 0;
    {
        // The partner is another transaction with the same TransBID within the same whole days as
        // the main query. If there are several, the lowest ID is taken. The enclosing block ends
        // the statement before the load below runs its own.
        jet::Statement st = CurrentConnection->GetConnection()->prepare(QStringLiteral(
            "SELECT ID FROM TBTransaction WHERE TransBID = ?1 AND ID <> ?2 AND TDate >= ?3 AND TDate < ?4 ORDER BY ID"));
        st.bindInt(1, OrderTrans.TransBID);
        st.bindInt(2, OrderTrans.ID);
        st.bindDouble(3, std::floor(BeginDate));
        st.bindDouble(4, std::floor(EndDate) + 1);
        if (st.step())
            relatedID = int(st.columnInt(0));
    }
    if (relatedID <= 0)
        return;
    const bool fund = Kind == TTT_FundOrderBuy;
    // Fund and stock allotments have separate keys because they are separate classes, and only the
    // fund's has the interest figures.
    auto *a = dynamic_cast<TFinanceMarkBuyOperat *>(TransObject(fund ? FundAllotmentKey : StockAllotmentKey));
    if (!a || !LoadTrans(a, relatedID))
        return;
    TXmlNode *n = Order->AppendChild(fund ? QStringLiteral("FundMarkBuyOperat") : QStringLiteral("StockMarkBuyOperat"));
    WriteTransHead(n, *a);
    n->SetAttr(QStringLiteral("SAcctName"), RefAcct(a->SecuAcct, fund ? 10 : 8));
    // Unlike moneyAcct, this does not fall back on the holdings account. If CapitalAcct gives 0,
    // RefAcct receives 0 and adds no account.
    n->SetAttr(QStringLiteral("CAcctName"), RefAcct(a->CashAcct > 0 ? a->CashAcct : CapitalAcct(a->SecuAcct), 1));
    if (auto *f = dynamic_cast<TFundMarkBuyOperat *>(a); f && fund) {
        n->SetCurrency(QStringLiteral("SavingRate"), f->InterestRate);
        n->SetCurrency(QStringLiteral("Interest"), f->InterestAmount);
        n->SetDate(QStringLiteral("OrderByuDate"), f->OrderDate);
        // The ordered object is only named here. The allotted one goes through RefFund, which also
        // adds its record when funds are not exported. The stock branch does the same with
        // RefSecurity.
        n->SetAttr(QStringLiteral("OrderBuyBondName"), FundShortName(a->ObjectID));
        n->SetAttr(QStringLiteral("BondName"), RefFund(a->AllotObjectID));
    } else {
        n->SetAttr(QStringLiteral("OrderBuyBondName"), SecurityCode(a->ObjectID));
        n->SetAttr(QStringLiteral("BondName"), RefSecurity(a->AllotObjectID));
    }
    n->SetCurrency(QStringLiteral("CashSum"), a->OrderAmount);
    n->SetCurrency(QStringLiteral("ReturnCash"), a->RefundAmount);
    n->SetCurrency(QStringLiteral("SignPrice"), a->AllotPrice);
    n->SetCurrency(QStringLiteral("SignQuantity"), a->AllotQuantity);
    n->SetCurrency(QStringLiteral("SignBuyTotal"), a->AllotAmount);
    n->SetCurrency(QStringLiteral("SignFee"), a->AllotFee);
    // The same number stands as TransBID on the order's element and ties the two together.
    n->SetInt(QStringLiteral("TransRelationID"), a->TransBID);
}
