#include "StatisticHeaders.h"

#include "JetConnection.h"

namespace statisticwalk {

namespace {

// The most IDs a dense table covers (8 bytes each, 16 MiB); a wider span goes into the hash.
constexpr qint64 MaxDenseSpan = qint64(1) << 21;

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

void TKeptHeaders::Read(jet::Connection *Db, const QString &PersonNot, const QString &PersonList, QString &SQL,
                        qint64 First, qint64 Last)
{
    m_dense.clear();
    m_sparse.clear();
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
    if (ends[1] - ends[0] < MaxDenseSpan) {
        m_first = ends[0];
        m_dense.assign(size_t(ends[1] - ends[0] + 1), THeader{});
    }
    SQL = QStringLiteral("SELECT ID, PersonID, TransType FROM TBTransaction WHERE ID>=?1 AND ID<=?2 AND PersonID %1 IN (%2)")
              .arg(PersonNot, PersonList);
    jet::Statement st = Db->prepare(SQL);
    st.bindInt(1, First);
    st.bindInt(2, Last);
    while (st.step()) {
        const qint64 id = st.columnInt(0);
        const THeader header{qint32(st.columnInt(1)), st.columnIsNull(2) ? NullKind : qint16(st.columnInt(2)), true};
        if (!m_dense.empty() && id >= m_first && id - m_first < qint64(m_dense.size()))
            m_dense[size_t(id - m_first)] = header;
        else
            m_sparse.insert(id, header);
    }
}

} // namespace statisticwalk
