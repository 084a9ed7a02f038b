// The income and expense sums per category key and account (the rows of GetCategoryIncExpSumSQL)
// from one walk of the period's lines.
//
// The select joins every line of the period to its header (its kind and person) in the order of
// the lines and sorts all of them by key: most of its time goes to the header lookups and the sort.
// The walk reads the lines from the covering index TBStatement_AcctDate alone, the headers of the
// lines' span of IDs once in file order, the objects and categories once, and adds each line to
// its key's sum here, exactly in ten-thousandths.
#include "Statistic.h"
#include "StatisticHeaders.h"

#include "DBAccess.h"
#include "ErrProcess.h"

#include "Currency.h"
#include "JetConnection.h"

#include <QHash>
#include <QSet>

#include <algorithm>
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
    int Person = 0, CType = 0, Parent = 0, Category = 0, Acct = 0;
    auto tied() const { return std::tie(Person, CType, Parent, Category, Acct); }
    bool operator==(const TSumKey &o) const { return tied() == o.tied(); }
};

size_t qHash(const TSumKey &Key, size_t Seed = 0) noexcept
{
    return qHashMulti(Seed, Key.Person, Key.CType, Key.Parent, Key.Category, Key.Acct);
}

} // namespace

bool TStatistic::ReadCategoryIncExpSums(TReportSet &Set, bool SecondPeriod, std::vector<TCategoryIncExpSum> &Rows)
{
    Rows.clear();
    PrepareFilters(Set);
    if (!CurrentConnection)
        return false;
    // The dates compare as whole days, as the select's date literals do.
    const QDate beginDay = jetdate::toDate(SecondPeriod ? Set.GetBeginDate2() : Set.GetBeginDate());
    const QDate endDay = jetdate::toDate(SecondPeriod ? Set.GetEndDate2() : Set.GetEndDate());
    if (!beginDay.isValid() || !endDay.isValid())
        return false;
    const double from = jetdate::fromDate(beginDay), to = jetdate::fromDate(endDay);
    jet::Connection *db = CurrentConnection->GetConnection();
    const QString lines = QStringLiteral("FROM TBStdAcct AS c CROSS JOIN TBStatement AS a WHERE a.AcctID=c.ID AND "
                                         "c.ID %1 IN (%2) AND c.HideFlag=0 AND c.AcctType %3 IN (%4) AND c.CAcct=0 AND "
                                         "a.TransDate>=?1 AND a.TransDate<=?2 AND a.TransObjectID %5 IN (%6) AND "
                                         "a.CategoryID %7 IN (%8)")
                              .arg(AcctNot, AcctList, KindNot, KindList, ObjNot, ObjList, CateNot, CateList);
    QString sql;
    try {
        // The span of header IDs the lines refer to: the headers are read over that span only.
        sql = QStringLiteral("SELECT min(a.TransID), max(a.TransID) ") + lines;
        qint64 firstHeader = 0, lastHeader = -1;
        {
            jet::Statement st = db->prepare(sql);
            st.bindDouble(1, from);
            st.bindDouble(2, to);
            if (!st.step() || st.columnIsNull(0))
                return true;
            firstHeader = st.columnInt(0);
            lastHeader = st.columnInt(1);
        }
        statisticwalk::TKeptHeaders headers;
        headers.Read(db, PersonNot, PersonList, sql, firstHeader, lastHeader);

        QSet<int> money; // the objects of type 1
        sql = QStringLiteral("SELECT TransObjID FROM TBStdTransObject WHERE ObjectTypeID=1");
        {
            jet::Statement st = db->prepare(sql);
            while (st.step())
                money.insert(int(st.columnInt(0)));
        }
        QHash<int, TCategoryOfWalk> categories;
        sql = QStringLiteral("SELECT ID, CType, CASE WHEN ID1=0 THEN ID ELSE ID1 END, CName FROM TBCategory");
        {
            jet::Statement st = db->prepare(sql);
            while (st.step())
                categories.insert(int(st.columnInt(0)), {st.columnIsNull(1) ? 0 : int(st.columnInt(1)), int(st.columnInt(2)),
                                                         st.columnText(3)});
        }
        QHash<int, QString> kindNames;
        sql = QStringLiteral("SELECT ID, Name FROM TBTransType");
        {
            jet::Statement st = db->prepare(sql);
            while (st.step())
                kindNames.insert(int(st.columnInt(0)), st.columnText(1));
        }

        QHash<TSumKey, size_t> at;
        sql = QStringLiteral("SELECT a.AcctID, a.TransID, a.TransObjectID, a.CategoryID, a.Amount ") + lines;
        jet::Statement st = db->prepare(sql);
        st.bindDouble(1, from);
        st.bindDouble(2, to);
        while (st.step()) {
            // A line without its money object or its header is not joined by the select.
            if (st.columnIsNull(2) || st.columnIsNull(1) || !money.contains(int(st.columnInt(2))))
                continue;
            const statisticwalk::THeader *header = headers.Find(st.columnInt(1));
            if (!header)
                continue;
            const int categoryID = int(st.columnInt(3));
            const auto category = categories.constFind(categoryID);
            const bool hasCategory = category != categories.cend();
            TSumKey key;
            QString name;
            // An instalment (or a header without a kind) counts under its kind when it has a category.
            if (header->Kind == InstalmentPaid || header->Kind == InstalmentReceived || header->Kind == statisticwalk::NullKind) {
                if (categoryID <= 0)
                    continue;
                key.CType = header->Kind == InstalmentPaid ? 2 : 1;
                key.Category = header->Kind == statisticwalk::NullKind && Set.ListChild && hasCategory ? categoryID : 0;
                name = header->Kind == statisticwalk::NullKind ? QString() : kindNames.value(header->Kind);
            } else {
                if (!hasCategory || (category->CType != 1 && category->CType != 2))
                    continue;
                key.CType = category->CType;
                key.Parent = category->ParentID;
                key.Category = Set.ListChild ? categoryID : category->ParentID;
                name = category->Name;
            }
            key.Person = Set.GroupByPerson ? header->Person : 0;
            key.Acct = int(st.columnInt(0));
            auto it = at.constFind(key);
            if (it == at.cend()) {
                it = at.insert(key, Rows.size());
                Rows.push_back({key.CType, key.Person, key.Parent, key.Category, key.Acct, name, 0});
            }
            TCategoryIncExpSum &row = Rows[*it];
            // The select keeps the greatest name of its group (they differ only in a damaged book).
            if (name != row.CName && (row.CName.isNull() || name.toUtf8() > row.CName.toUtf8()))
                row.CName = name;
            if (!st.columnIsNull(4))
                row.Sum += Currency::fromDouble(st.columnDouble(4)).raw;
        }
    } catch (const std::exception &e) {
        Rows.clear();
        TErrProcess::WriteExceptionLog(e, sql);
        return false;
    }
    std::sort(Rows.begin(), Rows.end(), [](const TCategoryIncExpSum &A, const TCategoryIncExpSum &B) {
        return std::tie(A.PersonID, A.CType, A.ParentID, A.CategoryID, A.AcctID)
             < std::tie(B.PersonID, B.CType, B.ParentID, B.CategoryID, B.AcctID);
    });
    return true;
}
