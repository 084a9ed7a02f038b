#include "BookUnit.h"

#include "DBAccess.h"
#include "DicTable.h"
#include "PriceMemory.h"

namespace market {

TApplyUnit::TApplyUnit() : m_query(std::make_unique<TLsQuery>())
{
    m_query->SetConnection(CurrentConnection);
    m_unit = std::make_unique<TSaveUnit>(m_query.get());
}

TApplyUnit::~TApplyUnit()
{
    if (!m_done)
        Rollback();
}

bool TApplyUnit::Started() const { return m_unit && m_unit->Started(); }

bool TApplyUnit::Commit()
{
    if (m_done || !m_unit)
        return false;
    if (m_unit->Commit()) {
        m_done = true;
        return true;
    }
    Rollback();
    return false;
}

void TApplyUnit::Rollback()
{
    if (m_done)
        return;
    m_done = true;
    if (m_unit)
        m_unit->Rollback();
    ReloadAfterUndo();
}

void ReloadAfterUndo()
{
    if (PriceMemory)
        PriceMemory->Load();
    if (DicTables && DicTables->TransObjectTable && DicTables->TransObjectTable->Loaded) {
        TTransObjectDicTable *objects = DicTables->TransObjectTable.get();
        for (TDicTable *list : {objects->Currencies.get(), objects->Securities.get(), objects->Bonds.get(),
                                objects->Funds.get(), objects->PracObjs.get(), objects->PracTypes.get()})
            if (list)
                list->Clear();
        objects->Load();
    }
}

QString SaveFailedLine() { return QStringLiteral("操作失败：保存数据时出错，这批数据没有保存"); }

} // namespace market
