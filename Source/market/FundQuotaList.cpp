/*
 * Keeps the page of favourite funds: it fills the fund list, opens the watch list and adds a quote
 * panel for a chosen fund. One m_object is reused, so each action loads its fund first.
 */
#include "FundQuotaList.h"

#include "SecurityQuotaObj.h"

#include "LsDropDownEdit.h"

#include "DicList.h"
#include "FillDropDown.h"
#include "TransObject.h"

#include <QLayout>

namespace market {

TFundQuotaListFM::TFundQuotaListFM(QWidget *parent)
    : TBaseQuotaListFM(parent), m_object(std::make_unique<TOpenFundObj>())
{
    setObjectName(QStringLiteral("TFundQuotaListFM"));
    setWindowTitle(QStringLiteral("基金行情"));
    BuildPage({QStringLiteral("查看基金"), QStringLiteral("加入自选基金"), QStringLiteral("删除自选基金"),
               QStringLiteral("自选基金"), QStringLiteral("请选择基金"),
               QStringLiteral("请在左边的记录中，选择您要删除的自选基金，再点击“删除”！")});
    // The stretch takes up the spare room at the end of the tool bar.
    static_cast<QBoxLayout *>(ToolBar()->layout())->addStretch(1);
}

TFundQuotaListFM::~TFundQuotaListFM() { FreeAllPanels(); }

jet::DataSet *TFundQuotaListFM::OpenWatchList()
{
    FillAllFundDropDown(selCode);
    m_list->OpenOptionalFunds();
    return m_list->Query->GetADOQuery();
}

bool TFundQuotaListFM::SetFavourite(int Id, bool On)
{
    // Loaded first, so that Save works on the fund's stored fields with only the flag changed.
    if (!m_object->Load(Id))
        return false;
    m_object->IsOptional = On;
    return m_object->Save();
}

void TFundQuotaListFM::ShowQuote(int Id)
{
    if (Id == 0)
        return;
    // Comes before the load, so it takes effect even when the fund does not load.
    FreePanels(Id);
    if (!m_object->Load(Id))
        return;
    auto *panel = new TFundQuotaObj;
    AddPanel(panel, Id);
    panel->SetFundCode(m_object->Code);
    panel->SetFundName(m_object->FullName);
}

} // namespace market
