// The income and expense lines of a period (the rows of GetIncExpSQL) and their sums per category key
// and account (the rows of GetCategoryIncExpSumSQL) from one walk of the period's lines.
//
// The selects join every line of the period to its header (its kind and person) in the order of
// the lines and sort all of them by key: most of their time goes to the header lookups and the
// sort. The walk reads the lines from the covering index TBStatement_AcctDate alone, in an order
// that keeps the lines of one select row together, the headers of the lines' span of IDs once in
// file order, the objects, categories and kinds once, and sums here, exactly in ten-thousandths.
// The lines are handed over from inside the statement's one step (statisticwalk::ReadInPlace): a
// row returned and its columns read call by call cost a fifth of the page.
#include "Statistic.h"
#include "StatisticHeaders.h"

#include "BalanceMark.h"

#include "DBAccess.h"
#include "ErrProcess.h"

#include "Currency.h"
#include "JetConnection.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <tuple>

namespace {

// Instalments are summed under their kind instead of their category.
constexpr qint16 InstalmentPaid = 37, InstalmentReceived = 38;

struct TCategoryOfWalk
{
    int CType = 0; // 0 when the row has none
    int ParentID = 0;
    QString Name;
};

// A row's key: the select's grouping.
struct TSumKey
{
    int Person = 0, CType = 0, Parent = 0, Category = 0, Acct = 0, Object = 0;
    auto tied() const { return std::tie(Person, CType, Parent, Category, Acct, Object); }
    bool operator==(const TSumKey &o) const { return tied() == o.tied(); }
};

// A line of the period as the walk holds it while the headers are read.
// Every field is set as the line is read (no defaults: its blocks are not filled before).
struct TWalkLine
{
    qint64 Header;
    double Date;
    qint64 Amount; // ten-thousandths; 0 for a NULL amount, which adds nothing
    int Acct, Object, Category;
    // Covered by the checkpoint: its header, when it exists, has a person the filter keeps, so only
    // its existence and its kind are wanted (Checked: the counts show it exists). Summed: the
    // checkpoint's sum of the covered lines of an account, object and category (IncExpWalkTotals),
    // Header then the count of those lines that are not 0.
    enum : quint8 { Uncovered, Covered, Checked, Summed } Cover;
};

// The lines of a walk in the order they were read, held in blocks of a fixed size: a growing vector
// of a large book's lines would copy them as it grows and take fresh memory twice over.
class TWalkLines
{
public:
    void push_back(const TWalkLine &Line)
    {
        if (m_last == BlockLines) {
            m_blocks.push_back(std::make_unique_for_overwrite<TWalkLine[]>(BlockLines));
            m_last = 0;
        }
        m_blocks.back()[m_last++] = Line;
    }
    bool empty() const { return m_blocks.empty(); }
    // Work on every line, in order.
    template <class F>
    void forEach(F &&Work)
    {
        for (size_t b = 0; b < m_blocks.size(); ++b) {
            TWalkLine *block = m_blocks[b].get();
            const size_t n = b + 1 == m_blocks.size() ? m_last : BlockLines;
            for (size_t i = 0; i < n; ++i)
                Work(block[i]);
        }
    }

private:
    static constexpr size_t BlockLines = 8192;
    std::vector<std::unique_ptr<TWalkLine[]>> m_blocks;
    size_t m_last = BlockLines; // lines in the last block
};

// The covered lines of one account and object: as many as the checkpoint counts (each with its
// header) and as many as the walk read.
struct TCoveredCount
{
    qint64 Kept = 0, Read = 0;
};

// A line's values as the walk reads them: from a row the statement returned, or handed over inside
// its step.
struct TStepRow
{
    const jet::Statement &St;
    qint64 Int(int Column) const { return St.columnInt(Column); }
    double Real(int Column) const { return St.columnDouble(Column); }
    bool IsNull(int Column) const { return St.columnIsNull(Column); }
};
// A line read ahead and held (IncExpWalkTotals), its values in the order of the walk's.
struct TLooseLine
{
    int Acct = 0, Object = 0, Category = 0;
    bool HeaderNull = false, CategoryNull = false;
    qint64 Header = 0, ID = 0;
    double Date = 0, Amount = 0;
    // The order of the walk's select: the index's columns, then the file's order.
    auto tied() const { return std::tie(Acct, Date, HeaderNull, Header, Object, CategoryNull, Category, ID); }
};
struct TLooseRow
{
    const TLooseLine &L;
    qint64 Int(int Column) const
    {
        switch (Column) {
        case 0: return L.Acct;
        case 1: return L.Header;
        case 2: return L.Object;
        case 3: return L.Category;
        default: return L.ID;
        }
    }
    double Real(int Column) const { return Column == 4 ? L.Amount : L.Date; }
    bool IsNull(int Column) const { return Column == 1 ? L.HeaderNull : Column == 3 && L.CategoryNull; }
};
struct TValueRow
{
    sqlite3_value **Values;
    qint64 Int(int Column) const { return sqlite3_value_int64(Values[Column]); }
    double Real(int Column) const { return sqlite3_value_double(Values[Column]); }
    bool IsNull(int Column) const { return sqlite3_value_type(Values[Column]) == SQLITE_NULL; }
};

size_t qHash(const TSumKey &Key, size_t Seed = 0) noexcept
{
    return qHashMulti(Seed, Key.Person, Key.CType, Key.Parent, Key.Category, Key.Acct, Key.Object);
}

} // namespace

bool TStatistic::WalkIncExpLines(TReportSet &Set, bool SecondPeriod, const std::function<void(const TIncExpLineSum &)> &Visit,
                                 unsigned Options)
{
    PrepareFilters(Set);
    if (!CurrentConnection)
        return false;
    double from = 0, to = 0;
    if (!PeriodWholeDays(Set, SecondPeriod, from, to))
        return false;
    jet::Connection *db = CurrentConnection->GetConnection();
    QString sql;
    // The checkpoint, the lines and the headers in one state of the book.
    const balancemark::TReadScope scope(db->handle());
    try {
        const QSet<int> money = statisticwalk::ReadMoneyObjects(db, sql);
        // Whether the checkpoint can stand for the headers of the lines it covers: the caller wants
        // no person or kind, the filters keep every person and category (so that every covered
        // line of an account and object in the period is read), and no covered line has a header
        // whose person the filter drops. A covered line then needs only to be shown to have its
        // header: where the period holds every covered line (wholePeriod), by the count of its
        // account's and object's covered lines against the checkpoint's; otherwise, and where the
        // counts differ, by a look-up of its header's ID, much cheaper than reading the header.
        balancemark::TMark mark;
        bool useMark = (Options & IncExpWalkNoPersons) && !(Options & IncExpWalkDescriptions) && scope.Ok()
                       && PersonNot == QLatin1String("not") && PersonList == QLatin1String("-1")
                       && CateNot == QLatin1String("not") && CateList == QLatin1String("-1") && !balancemark::Ignored()
                       && balancemark::ReadMark(db->handle(), mark) && mark.Valid();
        const bool wholePeriod = useMark && balancemark::CoversWholePeriod(db->handle(), from, to, mark);
        std::map<std::pair<int, int>, TCoveredCount> covered; // account, object
        if (useMark) {
            sql = QStringLiteral("SELECT 1 FROM TBBalanceSums WHERE PersonID IS NULL OR PersonID=-1 LIMIT 1");
            jet::Statement nobody = db->prepare(sql);
            useMark = !nobody.step();
        }
        if (useMark && wholePeriod) {
            sql = QStringLiteral("SELECT AcctID, TransObjectID, sum(Lines) FROM TBBalanceSums GROUP BY AcctID, TransObjectID");
            jet::Statement st = db->prepare(sql);
            while (st.step())
                covered[{int(st.columnInt(0)), int(st.columnInt(1))}].Kept = st.columnInt(2);
        }
        // With the checkpoint the category filter (which keeps every category but a NULL one or -1)
        // is applied here, after a line is counted. Each condition of the select costs every line
        // read its test: where the period holds every dated line of the book, the dates are only
        // asked to be there (the index then compares the account alone), and the object filter
        // that keeps every object but -1 is left to the money objects' test below, which drops a
        // NULL (read as 0) and -1 object as well, unless one of them is a money object.
        const bool everyDate = statisticwalk::EveryDatedLineWithin(db, sql, from, to);
        const bool everyObject = ObjNot == QLatin1String("not") && ObjList == QLatin1String("-1") && !money.contains(0)
                                 && !money.contains(-1);
        const QString dates = everyDate ? QStringLiteral("a.TransDate IS NOT NULL") : QStringLiteral("a.TransDate>=?1 AND a.TransDate<=?2");
        const QString accts =
            QStringLiteral("c.ID %1 IN (%2) AND c.HideFlag=0 AND c.AcctType %3 IN (%4) AND c.CAcct=0").arg(AcctNot, AcctList, KindNot, KindList);
        const QString lineOfAcct = QStringLiteral("a.AcctID=c.ID AND ") + accts + QStringLiteral(" AND ") + dates;
        const QString lines = QStringLiteral("FROM TBStdAcct AS c CROSS JOIN TBStatement AS a WHERE ") + lineOfAcct;
        QStringList guards; // tested line by line
        if (!everyObject)
            guards << QStringLiteral("a.TransObjectID %1 IN (%2)").arg(ObjNot, ObjList);
        if (!useMark)
            guards << QStringLiteral("a.CategoryID %1 IN (%2)").arg(CateNot, CateList);
        const QString guard = guards.join(QStringLiteral(" AND "));
        const std::vector<double> binds = everyDate ? std::vector<double>{} : std::vector<double>{from, to};
        const QString values = QStringLiteral("c.ID, a.TransID, a.TransObjectID, a.CategoryID, a.Amount, a.TransDate, a.ID");
        const QString order = QStringLiteral("c.ID, a.TransDate, a.TransID, a.TransObjectID, a.CategoryID");
        // The lines of one account, day, header, object and category come one after the other in
        // the index's order, which the select's grouping keeps as one row. They are read once and
        // held (with the span of header IDs they refer to) while the headers of that span are read.
        TWalkLines period;
        qint64 firstHeader = std::numeric_limits<qint64>::max(), lastHeader = std::numeric_limits<qint64>::min();
        int read = 0;
        std::pair<int, int> countKey{0, 0};
        TCoveredCount *count = nullptr;
        // The lines of an account mostly share one object: its kind is looked up once.
        int lastObject = 0;
        bool lastIsMoney = money.contains(lastObject);
        // The accounts whose lines kept hold more than one object (their rows are reordered below).
        QSet<int> mixedAccts;
        int keptAcct = 0, keptObject = 0;
        bool keptAny = false;
        auto keep = [&](int Acct, int Object) {
            if (!keptAny || Acct != keptAcct) {
                keptAny = true;
                keptAcct = Acct;
                keptObject = Object;
            } else if (Object != keptObject) {
                mixedAccts.insert(Acct);
            }
        };
        // One line of the select, its values in the order of `values`.
        auto take = [&](const auto &Row) {
            if (OnLinesRead)
                OnLinesRead(++read);
            // Each value is read once (a read costs as much as the rest of a line's work).
            const int acct = int(Row.Int(0)), object = int(Row.Int(2));
            const double date = Row.Real(5);
            bool isCovered = false;
            if (useMark && Row.Int(6) <= mark.LastLineID && date <= mark.LastDay) {
                isCovered = true;
                const std::pair<int, int> key{acct, object};
                if (wholePeriod && (!count || key != countKey)) {
                    count = &covered[key];
                    countKey = key;
                }
                if (wholePeriod)
                    ++count->Read;
            }
            const bool noCategory = Row.IsNull(3);
            const int category = noCategory ? 0 : int(Row.Int(3));
            if (useMark && (noCategory || category == -1))
                return;
            // A line without its money object or its header is not joined by the select (the
            // object's filter keeps no NULL object).
            if (object != lastObject) {
                lastObject = object;
                lastIsMoney = money.contains(object);
            }
            if (!lastIsMoney || Row.IsNull(1))
                return;
            TWalkLine line;
            line.Cover = isCovered ? TWalkLine::Covered : TWalkLine::Uncovered;
            line.Header = Row.Int(1);
            line.Date = date;
            line.Acct = acct;
            line.Object = object;
            line.Category = category;
            line.Amount = Currency::fromDouble(Row.Real(4)).raw; // NULL reads as 0, which adds nothing
            period.push_back(line);
            keep(acct, object);
        };
        // IncExpWalkTotals: the covered lines of the ordinary kinds from the checkpoint's sums per
        // category, the others read ahead: the lines the checkpoint does not cover (by the range of
        // line IDs after it and each account's days after it), and the covered lines of the
        // instalments' and kindless headers (by the kind index); each account's sums come first,
        // then its lines in the walk's order. An account with a covered money object the caller may
        // not sum has every line read. False, with nothing read, where the sums cannot stand for the
        // lines: made by another writer, or a category of parent 0 (its summed row could open the
        // group of the kinds' rows, whose first row names it).
        auto readTotals = [&]() -> bool {
            // A line without an object reads as object 0, which the checkpoint does not sum.
            if (!SummedObjects || money.contains(0) || !balancemark::CatSumsAgree(db->handle()))
                return false;
            sql = QStringLiteral("SELECT 1 FROM TBCategory WHERE CType IN (1,2) AND ifnull(CASE WHEN ID1=0 THEN ID ELSE ID1 END,0)+0=0 "
                                 "LIMIT 1");
            if (db->prepare(sql).step())
                return false;
            std::vector<TLooseLine> loose;
            QSet<int> readWhole; // accounts whose every line is read
            struct TSummedSum
            {
                qint64 NonZero, Amount;
            };
            std::vector<std::pair<TLooseLine, TSummedSum>> sums;
            sql = QStringLiteral("SELECT s.AcctID, s.TransObjectID, s.CategoryID, sum(s.NonZero), sum(s.Amount) FROM TBBalanceCatSums AS s "
                                 "CROSS JOIN TBStdAcct AS c WHERE s.Kind=0 AND s.CategoryID IS NOT NULL AND s.CategoryID<>-1 AND "
                                 "s.AcctID=c.ID AND ")
                  + accts + (everyObject ? QString() : QStringLiteral(" AND s.TransObjectID %1 IN (%2)").arg(ObjNot, ObjList))
                  + QStringLiteral(" GROUP BY s.AcctID, s.TransObjectID, s.CategoryID");
            {
                jet::Statement st = db->prepare(sql);
                while (st.step()) {
                    TLooseLine line;
                    line.Acct = int(st.columnInt(0));
                    line.Object = int(st.columnInt(1));
                    line.Category = int(st.columnInt(2));
                    if (!money.contains(line.Object))
                        continue; // no row of the select
                    if (!SummedObjects(line.Object))
                        readWhole.insert(line.Acct);
                    sums.push_back({line, {st.columnInt(3), st.columnInt(4)}});
                }
            }
            std::erase_if(sums, [&](const auto &Sum) { return readWhole.contains(Sum.first.Acct); });
            const QString guarded = guard.isEmpty() ? QString() : QStringLiteral(" AND ") + guard;
            auto readLines = [&](const QString &Sql, bool Whole = false) {
                sql = QStringLiteral("SELECT ") + values + QLatin1Char(' ') + Sql + guarded;
                jet::Statement st = db->prepare(sql);
                for (size_t i = 0; i < binds.size(); ++i)
                    st.bindDouble(int(i) + 1, binds[i]);
                st.bindDouble(3, mark.LastDay);
                st.bindInt(4, mark.LastLineID);
                while (st.step()) {
                    TLooseLine line;
                    line.Acct = int(st.columnInt(0));
                    line.HeaderNull = st.columnIsNull(1);
                    line.Header = st.columnInt(1);
                    line.Object = int(st.columnInt(2));
                    line.CategoryNull = st.columnIsNull(3);
                    line.Category = int(st.columnInt(3));
                    line.Amount = st.columnDouble(4);
                    line.Date = st.columnDouble(5);
                    line.ID = st.columnInt(6);
                    if (Whole || !readWhole.contains(line.Acct))
                        loose.push_back(line);
                }
            };
            // Each account's days after the checkpoint, on the covering index.
            readLines(QStringLiteral("FROM TBStdAcct AS c CROSS JOIN TBStatement AS a INDEXED BY TBStatement_AcctDate WHERE ")
                      + lineOfAcct + QStringLiteral(" AND a.TransDate>?3"));
            // The lines added after it, dated within it, by their IDs (the date index would hold them all).
            readLines(QStringLiteral("FROM TBStatement AS a NOT INDEXED CROSS JOIN TBStdAcct AS c WHERE a.ID>?4 AND a.TransDate<=?3 AND ") + lineOfAcct);
            // The covered lines of the kinds that count apart.
            for (const char *kinds : {"h.TransType IN (37,38)", "h.TransType IS NULL"})
                readLines(QStringLiteral("FROM TBTransaction AS h CROSS JOIN TBStatement AS a CROSS JOIN TBStdAcct AS c WHERE ")
                          + QLatin1String(kinds) + QStringLiteral(" AND a.TransID=h.ID AND a.ID<=?4 AND a.TransDate<=?3 AND ") + lineOfAcct);
            if (!readWhole.isEmpty()) {
                QStringList whole;
                for (const int acct : readWhole)
                    whole << QString::number(acct);
                readLines(QStringLiteral("FROM TBStdAcct AS c CROSS JOIN TBStatement AS a INDEXED BY TBStatement_AcctDate WHERE ")
                              + lineOfAcct + QStringLiteral(" AND c.ID IN (%1)").arg(whole.join(QLatin1Char(','))),
                          true);
            }
            std::sort(loose.begin(), loose.end(), [](const TLooseLine &A, const TLooseLine &B) { return A.tied() < B.tied(); });
            std::sort(sums.begin(), sums.end(), [](const auto &A, const auto &B) {
                return std::tie(A.first.Acct, A.first.Object, A.first.Category) < std::tie(B.first.Acct, B.first.Object, B.first.Category);
            });
            auto next = loose.cbegin();
            auto takeUpTo = [&](int Acct, bool Inclusive) {
                for (; next != loose.cend() && (next->Acct < Acct || (Inclusive && next->Acct == Acct)); ++next)
                    take(TLooseRow{*next});
            };
            for (const auto &[row, sum] : sums) {
                takeUpTo(row.Acct, false);
                TWalkLine line;
                line.Cover = TWalkLine::Summed;
                line.Header = sum.NonZero;
                line.Date = 0;
                line.Acct = row.Acct;
                line.Object = row.Object;
                line.Category = row.Category;
                line.Amount = sum.Amount;
                period.push_back(line);
                keep(row.Acct, row.Object);
            }
            takeUpTo(std::numeric_limits<int>::max(), true);
            return true;
        };
        // The lines are handed over inside the statement's step where its plan reads them in order;
        // otherwise they are read row by row.
        // The line's own conditions hold the call as well: SQLite may test the terms of a WHERE in
        // any order, and a call tested first would hand on a line the others leave out.
        const QString inPlaceGuard = guard.isEmpty() ? dates : dates + QStringLiteral(" AND ") + guard;
        const bool totals = useMark && wholePeriod && (Options & IncExpWalkTotals)
                            && readTotals();
        const bool inPlace = totals
                             || statisticwalk::ReadInPlace(db, sql, values, lines, inPlaceGuard, order, binds, "TBStatement_AcctDate",
                                                           [&](sqlite3_value **Values) { take(TValueRow{Values}); });
        if (!inPlace) {
            sql = QStringLiteral("SELECT ") + values + QLatin1Char(' ') + lines
                + (guard.isEmpty() ? QString() : QStringLiteral(" AND ") + guard) + QStringLiteral(" ORDER BY ") + order;
            jet::Statement st = db->prepare(sql);
            for (size_t i = 0; i < binds.size(); ++i)
                st.bindDouble(int(i) + 1, binds[i]);
            while (st.step())
                take(TStepRow{st});
        }
        if (period.empty())
            return true;
        // A covered line counts without its header where every covered line of its account and
        // object was read and has a header (the counts agree); the other covered lines' headers are
        // looked up by ID alone, the rest read.
        qint64 firstCovered = std::numeric_limits<qint64>::max(), lastCovered = std::numeric_limits<qint64>::min();
        period.forEach([&](TWalkLine &line) {
            if (line.Cover == TWalkLine::Covered && wholePeriod) {
                const auto count = covered.find({line.Acct, line.Object});
                if (count != covered.end() && count->second.Read == count->second.Kept)
                    line.Cover = TWalkLine::Checked;
            }
            if (line.Cover == TWalkLine::Covered) {
                firstCovered = std::min(firstCovered, line.Header);
                lastCovered = std::max(lastCovered, line.Header);
            } else if (line.Cover == TWalkLine::Uncovered) {
                firstHeader = std::min(firstHeader, line.Header);
                lastHeader = std::max(lastHeader, line.Header);
            }
        });
        // The kinds that count apart (instalments, no kind), by the kind index.
        // Their span of IDs spares most lines the look-up.
        QHash<qint64, qint16> specialKinds;
        qint64 firstSpecial = std::numeric_limits<qint64>::max(), lastSpecial = std::numeric_limits<qint64>::min();
        if (useMark) {
            for (const char *where : {"TransType IN (37,38)", "TransType IS NULL"}) {
                sql = QStringLiteral("SELECT ID, TransType FROM TBTransaction WHERE ") + QLatin1String(where);
                jet::Statement st = db->prepare(sql);
                while (st.step()) {
                    const qint64 id = st.columnInt(0);
                    specialKinds.insert(id, st.columnIsNull(1) ? statisticwalk::NullKind : qint16(st.columnInt(1)));
                    firstSpecial = std::min(firstSpecial, id);
                    lastSpecial = std::max(lastSpecial, id);
                }
            }
        }
        statisticwalk::TKeptHeaders headers;
        const bool descriptions = Options & IncExpWalkDescriptions;
        if (firstHeader <= lastHeader)
            headers.Read(db, PersonNot, PersonList, sql, firstHeader, lastHeader, descriptions);
        statisticwalk::THeaderIds coveredHeaders;
        if (firstCovered <= lastCovered)
            coveredHeaders.Read(db, sql, firstCovered, lastCovered);
        statisticwalk::THeader coveredHeader;
        statisticwalk::THeader summedHeader; // an ordinary kind; no person is wanted
        summedHeader.Kind = 0;

        QHash<int, TCategoryOfWalk> categories;
        sql = QStringLiteral("SELECT ID, CType, CASE WHEN ID1=0 THEN ID ELSE ID1 END, CName FROM TBCategory");
        {
            jet::Statement st = db->prepare(sql);
            while (st.step())
                categories.insert(int(st.columnInt(0)), {st.columnIsNull(1) ? 0 : int(st.columnInt(1)), int(st.columnInt(2)),
                                                         st.columnText(3)});
        }
        const QHash<int, QString> kindNames = statisticwalk::ReadKindNames(db, sql);
        const QString noName;

        // In the select's order: an account's rows are held until its last and handed on by object
        // (the index gives them by day first); an account of one object needs no reordering and
        // hands its rows on at once.
        const bool selectOrder = Options & IncExpWalkSelectOrder;
        std::vector<TIncExpLineSum> held;
        bool heldObjects = false;
        auto flush = [&] {
            if (heldObjects)
                std::stable_sort(held.begin(), held.end(), [](const TIncExpLineSum &A, const TIncExpLineSum &B) {
                    return A.TransObjectID < B.TransObjectID;
                });
            for (const TIncExpLineSum &row : held)
                Visit(row);
            held.clear();
            heldObjects = false;
        };
        int handAcct = 0;
        bool handMixed = false, handAny = false;
        auto hand = [&](const TIncExpLineSum &Row) {
            if (!selectOrder) {
                Visit(Row);
                return;
            }
            if (!held.empty() && held.back().AcctID != Row.AcctID)
                flush();
            if (!handAny || Row.AcctID != handAcct) {
                handAny = true;
                handAcct = Row.AcctID;
                handMixed = mixedAccts.contains(handAcct);
            }
            if (!handMixed) {
                Visit(Row);
                return;
            }
            heldObjects = heldObjects || (!held.empty() && held.front().TransObjectID != Row.TransObjectID);
            held.push_back(Row);
        };
        TIncExpLineSum group;
        bool open = false;
        qint64 groupHeader = 0;
        int groupCategory = 0;
        // The categories by ID in a table (their IDs are few and small), looked up for every line.
        std::vector<const TCategoryOfWalk *> categoryAt;
        constexpr int MaxTabledCategory = 1 << 16;
        for (auto it = categories.cbegin(); it != categories.cend(); ++it)
            if (it.key() >= 0 && it.key() < MaxTabledCategory) {
                if (size_t(it.key()) >= categoryAt.size())
                    categoryAt.resize(size_t(it.key()) + 1, nullptr);
                categoryAt[size_t(it.key())] = &it.value();
            }
        auto categoryOf = [&](int ID) -> const TCategoryOfWalk * {
            if (ID >= 0 && ID < MaxTabledCategory)
                return size_t(ID) < categoryAt.size() ? categoryAt[size_t(ID)] : nullptr;
            const auto it = categories.constFind(ID);
            return it == categories.cend() ? nullptr : &*it;
        };
        period.forEach([&](const TWalkLine &walked) {
            const bool summedRow = walked.Cover == TWalkLine::Summed;
            const qint64 headerID = summedRow ? 0 : walked.Header;
            const statisticwalk::THeader *header = &coveredHeader;
            if (summedRow)
                header = &summedHeader;
            else if (walked.Cover == TWalkLine::Uncovered)
                header = headers.Find(headerID);
            else if (walked.Cover == TWalkLine::Covered && !coveredHeaders.Has(headerID))
                header = nullptr;
            else
                coveredHeader.Kind = headerID < firstSpecial || headerID > lastSpecial ? 0 : specialKinds.value(headerID, 0);
            if (!header)
                return;
            const int categoryID = walked.Category;
            const TCategoryOfWalk *category = categoryOf(categoryID);
            const bool hasCategory = category != nullptr;
            const int acctID = walked.Acct;
            const int object = walked.Object;
            const double date = walked.Date;
            // Categories missing from the book group together, as their empty join does.
            const int groupKey = hasCategory ? categoryID : std::numeric_limits<int>::min();
            if (!open || summedRow || group.Summed || acctID != group.AcctID || object != group.TransObjectID
                || date != group.TransDate || headerID != groupHeader || groupKey != groupCategory) {
                TIncExpLineSum line;
                // An instalment (or a header without a kind) counts under its kind when it has a category.
                if (header->Kind == InstalmentPaid || header->Kind == InstalmentReceived || header->Kind == statisticwalk::NullKind) {
                    if (categoryID <= 0)
                        return;
                    line.CType = header->Kind == InstalmentPaid ? 2 : 1;
                    line.CategoryID = header->Kind == statisticwalk::NullKind && hasCategory ? categoryID : 0;
                    const auto name = kindNames.constFind(header->Kind);
                    line.Name = name == kindNames.cend() ? &noName : &*name;
                } else {
                    if (!hasCategory || (category->CType != 1 && category->CType != 2))
                        return;
                    line.CType = category->CType;
                    line.ParentID = category->ParentID;
                    line.CategoryID = categoryID;
                    line.Name = &category->Name;
                }
                if (open)
                    hand(group);
                line.AcctID = acctID;
                line.TransObjectID = object;
                line.TransDate = date;
                line.PersonID = header->Person;
                line.TransID = headerID;
                line.Kind = header->Kind == statisticwalk::NullKind ? 0 : header->Kind;
                line.Summed = summedRow;
                line.NonZeroLines = summedRow ? walked.Header : 0;
                if (descriptions)
                    line.Description = &headers.Text(headerID);
                group = line;
                groupHeader = headerID;
                groupCategory = groupKey;
                open = true;
            }
            group.Sum += walked.Amount;
        });
        if (open)
            hand(group);
        flush();
    } catch (const std::exception &e) {
        TErrProcess::WriteExceptionLog(e, sql);
        return false;
    }
    return true;
}

bool TStatistic::ReadCategoryIncExpSums(TReportSet &Set, bool SecondPeriod, std::vector<TCategoryIncExpSum> &Rows,
                                        bool ByObject, const std::function<double(int)> &RateOf)
{
    Rows.clear();
    QHash<TSumKey, size_t> at;
    const bool listChild = Set.ListChild, byPerson = Set.GroupByPerson;
    // Lines of one account mostly share one money: its rate is asked for once in a row of them.
    QHash<int, double> rates;
    int rateObject = 0;
    double rate = 1;
    bool rateKnown = false;
    const bool read = WalkIncExpLines(Set, SecondPeriod, [&](const TIncExpLineSum &Line) {
        const TSumKey key{byPerson ? Line.PersonID : 0, Line.CType, Line.ParentID, listChild ? Line.CategoryID : Line.ParentID,
                          Line.AcctID, ByObject ? Line.TransObjectID : 0};
        auto it = at.constFind(key);
        if (it == at.cend()) {
            it = at.insert(key, Rows.size());
            Rows.push_back({key.CType, key.Person, key.Parent, key.Category, key.Acct, key.Object, *Line.Name, 0});
        }
        TCategoryIncExpSum &row = Rows[*it];
        // The select keeps the greatest name of its group (they differ only in a damaged book).
        if (*Line.Name != row.CName && (row.CName.isNull() || Line.Name->toUtf8() > row.CName.toUtf8()))
            row.CName = *Line.Name;
        row.Sum += Line.Sum;
        if (!RateOf)
            return;
        if (!rateKnown || Line.TransObjectID != rateObject) {
            auto known = rates.constFind(Line.TransObjectID);
            if (known == rates.cend())
                known = rates.insert(Line.TransObjectID, RateOf(Line.TransObjectID));
            rateObject = Line.TransObjectID;
            rate = *known;
            rateKnown = true;
        }
        row.Converted += ConvertCurrency(Currency::fromRaw(Line.Sum), rate).raw;
    }, byPerson ? IncExpWalkSums : IncExpWalkNoPersons);
    if (!read) {
        Rows.clear();
        return false;
    }
    std::sort(Rows.begin(), Rows.end(), [](const TCategoryIncExpSum &A, const TCategoryIncExpSum &B) {
        return std::tie(A.PersonID, A.CType, A.ParentID, A.CategoryID, A.AcctID, A.ObjectID)
             < std::tie(B.PersonID, B.CType, B.ParentID, B.CategoryID, B.AcctID, B.ObjectID);
    });
    return true;
}
