#pragma once
// One reply, day or file of downloaded data goes into the book as one unit: all of it or nothing.
// The entity classes keep the price cache and the object lists in step as they save; when the unit
// is undone those are read from the book again.
#include "BusinessUT.h"

#include <memory>

namespace market {

class TApplyUnit
{
public:
    TApplyUnit();
    ~TApplyUnit(); // undoes the unit unless Commit succeeded
    TApplyUnit(const TApplyUnit &) = delete;
    TApplyUnit &operator=(const TApplyUnit &) = delete;

    bool Started() const;
    bool Commit();
    void Rollback();
    TLsQuery &Query() { return *m_query; }

private:
    std::unique_ptr<TLsQuery> m_query;
    std::unique_ptr<TSaveUnit> m_unit;
    bool m_done = false;
};

// The price cache and the object lists read again from the book.
void ReloadAfterUndo();

// The log line of a unit that could not be stored.
QString SaveFailedLine();

} // namespace market
