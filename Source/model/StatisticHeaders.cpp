#include "StatisticHeaders.h"

#include "JetConnection.h"

#include <sqlite3.h>

#include <exception>

namespace statisticwalk {

namespace {

// The most IDs a dense table covers (8 bytes each, 16 MiB); a wider span goes into the hash.
constexpr qint64 MaxDenseSpan = qint64(1) << 21;
// The widest span of IDs counted row by row before the whole table is counted by its pages.
constexpr qint64 NarrowSpan = qint64(1) << 16;

// The function of ReadInPlace: it hands its row to the read under way on this thread, and keeps no
// row (a statement of anyone else's that calls it reads nothing).
constexpr char InPlaceFunction[] = "LsWalkRow";

struct TInPlaceRead
{
    const std::function<void(sqlite3_value **)> *Take = nullptr;
    std::exception_ptr Failure;
};
thread_local TInPlaceRead *CurrentRead = nullptr;

void walkRow(sqlite3_context *Context, int, sqlite3_value **Values)
{
    sqlite3_result_int(Context, 0);
    TInPlaceRead *read = CurrentRead;
    if (!read || read->Failure)
        return;
    try {
        (*read->Take)(Values);
    } catch (...) { // no exception may pass through the library's frames
        read->Failure = std::current_exception();
        sqlite3_result_error(Context, "the walk of the rows failed", -1);
    }
}

// The function is made once on a connection: making it again would end the connection's prepared
// statements.
bool ensureInPlaceFunction(sqlite3 *Db)
{
    sqlite3_stmt *probe = nullptr;
    const QByteArray call = QByteArray("SELECT ") + InPlaceFunction + "()";
    const bool has = sqlite3_prepare_v2(Db, call.constData(), -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    return has
        || sqlite3_create_function_v2(Db, InPlaceFunction, -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, walkRow, nullptr,
                                      nullptr, nullptr)
               == SQLITE_OK;
}

// Whether the plan of Select reads its lines from the covering index Index and sorts nothing.
bool readsInIndexOrder(sqlite3 *Db, const QString &Select, const std::vector<double> &Binds, const char *Index)
{
    sqlite3_stmt *plan = nullptr;
    const QByteArray text = QByteArrayLiteral("EXPLAIN QUERY PLAN ") + Select.toUtf8();
    if (sqlite3_prepare_v2(Db, text.constData(), int(text.size()), &plan, nullptr) != SQLITE_OK) {
        sqlite3_finalize(plan);
        return false;
    }
    for (size_t i = 0; i < Binds.size(); ++i)
        sqlite3_bind_double(plan, int(i) + 1, Binds[i]);
    const QByteArray byIndex = QByteArrayLiteral("USING COVERING INDEX ") + Index + " (";
    bool indexed = false, sorted = false;
    int rc;
    while ((rc = sqlite3_step(plan)) == SQLITE_ROW) {
        const QByteArray detail(reinterpret_cast<const char *>(sqlite3_column_text(plan, 3)));
        indexed = indexed || detail.contains(byIndex);
        sorted = sorted || detail.contains("TEMP B-TREE");
    }
    sqlite3_finalize(plan);
    return rc == SQLITE_DONE && indexed && !sorted;
}

} // namespace

QSet<int> ReadMoneyObjects(jet::Connection *Db, QString &SQL)
{
    QSet<int> money;
    SQL = QStringLiteral("SELECT TransObjID FROM TBStdTransObject WHERE ObjectTypeID=1");
    jet::Statement st = Db->prepare(SQL);
    while (st.step())
        money.insert(int(st.columnInt(0)));
    return money;
}

bool EveryDatedLineWithin(jet::Connection *Db, QString &SQL, double From, double To)
{
    // A text or blob date compares above every number: "after To" finds it as well.
    const std::pair<const char *, double> outside[] = {{"SELECT 1 FROM TBStatement WHERE TransDate<?1 LIMIT 1", From},
                                                       {"SELECT 1 FROM TBStatement WHERE TransDate>?1 LIMIT 1", To}};
    for (const auto &[select, bound] : outside) {
        SQL = QString::fromLatin1(select);
        jet::Statement st = Db->prepare(SQL);
        st.bindDouble(1, bound);
        if (st.step())
            return false;
    }
    return true;
}

bool ReadInPlace(jet::Connection *Db, QString &SQL, const QString &Values, const QString &From, const QString &Guard,
                 const QString &Order, const std::vector<double> &Binds, const char *Index,
                 const std::function<void(sqlite3_value **)> &Take)
{
    const QString call = QLatin1String(InPlaceFunction) + QLatin1Char('(') + Values + QLatin1Char(')');
    const QString select = QStringLiteral("SELECT 1 ") + From
        + (Guard.isEmpty() ? QStringLiteral(" AND ") + call
                           : QStringLiteral(" AND CASE WHEN ") + Guard + QStringLiteral(" THEN ") + call + QStringLiteral(" END"))
        + QStringLiteral(" ORDER BY ") + Order;
    sqlite3 *db = Db->handle();
    SQL = select;
    if (!ensureInPlaceFunction(db) || !readsInIndexOrder(db, select, Binds, Index))
        return false;
    jet::Statement st = Db->prepare(SQL);
    for (size_t i = 0; i < Binds.size(); ++i)
        st.bindDouble(int(i) + 1, Binds[i]);
    TInPlaceRead read;
    read.Take = &Take;
    struct TRestore
    {
        TInPlaceRead *Outer = CurrentRead;
        ~TRestore() { CurrentRead = Outer; }
    } restore;
    CurrentRead = &read;
    try {
        while (st.step()) {
        }
    } catch (...) {
        if (read.Failure)
            std::rethrow_exception(read.Failure);
        throw;
    }
    return true;
}

QHash<int, QString> ReadKindNames(jet::Connection *Db, QString &SQL)
{
    QHash<int, QString> names;
    SQL = QStringLiteral("SELECT ID, Name FROM TBTransType");
    jet::Statement st = Db->prepare(SQL);
    while (st.step())
        names.insert(int(st.columnInt(0)), st.columnText(1));
    return names;
}

void THeaderIds::Read(jet::Connection *Db, QString &SQL, qint64 First, qint64 Last)
{
    m_first = First;
    m_last = Last;
    m_whole = false;
    m_ids.Reset(0, -1, 0);
    if (Last < First)
        return;
    // IDs are unique: as many as a span is wide means none of it is missing. The whole table is
    // counted by its pages (no row is visited), and its ends are one seek each; a table with gaps
    // has the span counted row by row.
    auto one = [&](const QString &Sql, qint64 From, qint64 To) {
        SQL = Sql;
        jet::Statement st = Db->prepare(SQL);
        if (From <= To) {
            st.bindInt(1, From);
            st.bindInt(2, To);
        }
        return st.step() && !st.columnIsNull(0) ? st.columnInt(0) : qint64(-1);
    };
    // A narrow span (a short period's) is counted row by row at once: counting a large table by
    // its pages reads every one of them.
    const bool narrow = Last - First < NarrowSpan;
    if (!narrow) {
        const qint64 lowest = one(QStringLiteral("SELECT min(ID) FROM TBTransaction"), 0, -1);
        const qint64 highest = one(QStringLiteral("SELECT max(ID) FROM TBTransaction"), 0, -1);
        if (lowest >= 0 && highest >= lowest
            && one(QStringLiteral("SELECT count(*) FROM TBTransaction"), 0, -1) == highest - lowest + 1) {
            m_whole = true;
            m_first = lowest;
            m_last = highest;
            return;
        }
    }
    m_whole = one(QStringLiteral("SELECT count(*) FROM TBTransaction WHERE ID>=?1 AND ID<=?2"), First, Last) == Last - First + 1;
    if (m_whole)
        return;
    m_ids.Reset(First, Last, MaxDenseSpan);
    SQL = QStringLiteral("SELECT ID FROM TBTransaction WHERE ID>=?1 AND ID<=?2");
    jet::Statement st = Db->prepare(SQL);
    st.bindInt(1, First);
    st.bindInt(2, Last);
    while (st.step())
        m_ids.Put(st.columnInt(0), 1);
}

void TKeptHeaders::Read(jet::Connection *Db, const QString &PersonNot, const QString &PersonList, QString &SQL,
                        qint64 First, qint64 Last, bool WithTexts)
{
    m_headers.Reset(0, -1, 0);
    m_textOf.Reset(0, -1, 0);
    m_texts = QStringList{QString()};
    // The first and the last ID of the span, each by one seek (one select of both would read them all).
    qint64 ends[2] = {0, -1};
    for (int end = 0; end < 2; ++end) {
        SQL = QStringLiteral("SELECT %1(ID) FROM TBTransaction WHERE ID>=?1 AND ID<=?2")
                  .arg(end == 0 ? QLatin1String("min") : QLatin1String("max"));
        jet::Statement st = Db->prepare(SQL);
        st.bindInt(1, First);
        st.bindInt(2, Last);
        if (!st.step() || st.columnIsNull(0))
            return;
        ends[end] = st.columnInt(0);
    }
    // IDs of a book are mostly dense; far apart, they go into a hash.
    m_headers.Reset(ends[0], ends[1], MaxDenseSpan);
    if (WithTexts)
        m_textOf.Reset(ends[0], ends[1], MaxDenseSpan);
    // The goods' names of the goods purchases and sales, read once.
    QHash<qint64, QString> goods;
    if (WithTexts) {
        SQL = QStringLiteral("SELECT TransObjID, ObjName FROM TBStdTransObject WHERE TransObjID IN (SELECT AssetID1 FROM "
                             "TBTransaction WHERE TransType IN (39,40) AND ID>=?1 AND ID<=?2) AND ObjName IS NOT NULL");
        jet::Statement names = Db->prepare(SQL);
        names.bindInt(1, First);
        names.bindInt(2, Last);
        while (names.step())
            goods.insert(names.columnInt(0), names.columnText(1));
    }
    QHash<QString, qint32> placeOf{{QString(), 0}};
    // The places of the descriptions as the book stores them: a text met before is neither decoded
    // nor trimmed again.
    QHash<QByteArray, qint32> placeOfStored;
    SQL = QStringLiteral("SELECT ID, PersonID, TransType%1 FROM TBTransaction WHERE ID>=?1 AND ID<=?2 AND PersonID %2 IN (%3)")
              .arg(WithTexts ? QStringLiteral(", Description, AssetID1") : QString(), PersonNot, PersonList);
    jet::Statement st = Db->prepare(SQL);
    st.bindInt(1, First);
    st.bindInt(2, Last);
    auto placeOfText = [&](const QString &Text) {
        auto place = placeOf.constFind(Text);
        if (place == placeOf.cend()) {
            place = placeOf.insert(Text, qint32(m_texts.size()));
            m_texts << Text;
        }
        return *place;
    };
    while (st.step()) {
        const qint64 id = st.columnInt(0);
        const THeader header{qint32(st.columnInt(1)), st.columnIsNull(2) ? NullKind : qint16(st.columnInt(2))};
        m_headers.Put(id, header);
        if (!WithTexts)
            continue;
        // The description trimmed of blanks at both ends, as trim(Description, ' ') gives it (a
        // blank is one byte in UTF-8).
        const bool noDescription = st.columnIsNull(3);
        const auto *stored = reinterpret_cast<const char *>(sqlite3_column_text(st.handle(), 3));
        qsizetype from = 0, to = stored ? sqlite3_column_bytes(st.handle(), 3) : 0;
        while (from < to && stored[from] == ' ')
            ++from;
        while (to > from && stored[to - 1] == ' ')
            --to;
        const QByteArray trimmed = QByteArray::fromRawData(stored ? stored + from : "", to - from);
        // As the select writes it: the goods' name joined to the description by "+", which gives
        // nothing when either is missing; otherwise the description, or nothing.
        qint32 place = 0;
        if (header.Kind == 39 || header.Kind == 40) {
            const auto name = goods.constFind(st.columnInt(4));
            if (name != goods.cend() && !noDescription) {
                const QString text = *name + QString::fromUtf8(trimmed);
                if (!text.isEmpty())
                    place = placeOfText(text);
            }
        } else if (!trimmed.isEmpty()) {
            auto known = placeOfStored.constFind(trimmed);
            if (known == placeOfStored.cend())
                known = placeOfStored.insert(QByteArray(trimmed.constData(), trimmed.size()), placeOfText(QString::fromUtf8(trimmed)));
            place = *known;
        }
        if (place != 0)
            m_textOf.Put(id, place);
    }
}

} // namespace statisticwalk
