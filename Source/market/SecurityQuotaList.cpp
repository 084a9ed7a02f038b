/*
 * Runs the stock watch-list page on top of the base list page. A chosen record is loaded into
 * m_object and its code, name and type go to newPanel, which the index button also uses with fixed
 * values. Each panel then fetches its own quotes, so the page only has to pause them when it is
 * left and resume them when it is shown again.
 */
#include "SecurityQuotaList.h"

#include "FundQuotaList.h"
#include "SecurityQuotaObj.h"

#include "LsDropDownEdit.h"
#include "PageTable.h"

#include "DicList.h"
#include "FillDropDown.h"
#include "TransObject.h"

#include <QLayout>
#include <QPushButton>

namespace market {

TSecurityQuotaListFM::TSecurityQuotaListFM(QWidget *parent)
    : TBaseQuotaListFM(parent), m_object(std::make_unique<TSecuritiesObj>())
{
    setObjectName(QStringLiteral("TSecurityQuotaListFM"));
    setWindowTitle(QStringLiteral("股票行情"));
    BuildPage({QStringLiteral("查看股票"), QStringLiteral("加入自选股"), QStringLiteral("删除自选股"),
               QStringLiteral("自选股"), QStringLiteral("请选择股票"),
               QStringLiteral("请在左边的记录中，选择您要删除的自选股，再点击“删除”！")});
    btn000001 = new QPushButton(QStringLiteral("上证指数"), ToolBar());
    btn000001->setObjectName(QStringLiteral("btn000001"));
    ToolBar()->layout()->addWidget(btn000001);
    static_cast<QBoxLayout *>(ToolBar()->layout())->addStretch(1);
    connect(btn000001, &QPushButton::clicked, this, &TSecurityQuotaListFM::btn000001Click);
    OnShowHook = [this] { SetPanelsRefreshing(true); };
}

// The panels are freed here, while this class's own members still exist.
TSecurityQuotaListFM::~TSecurityQuotaListFM() { FreeAllPanels(); }

jet::DataSet *TSecurityQuotaListFM::OpenWatchList()
{
    FillAllSecuritiesDropDown(selCode);
    m_list->OpenOptionalSecurities();
    return m_list->Query->GetADOQuery();
}

bool TSecurityQuotaListFM::SetFavourite(int Id, bool On)
{
    // Load overwrites m_object, which ShowQuote shares, so its contents must not be relied on
    // between calls.
    if (!m_object->Load(Id))
        return false;
    m_object->IsOptional = On;
    return m_object->Save();
}

TSecurityQuotaObj *TSecurityQuotaListFM::newPanel(int Id, const QString &Code, const QString &Name, int Type)
{
    auto *panel = new TSecurityQuotaObj;
    AddPanel(panel, Id);
    panel->SetSecuCode(Code);
    panel->SetSecuName(Name);
    panel->SetSecuType(Type);
    panel->SetTypeIndex(0);
    return panel;
}

void TSecurityQuotaListFM::ShowQuote(int Id)
{
    // The test also stops IndexPanelId (-1), which belongs to no record, from being looked up.
    if (Id <= 0 || !m_object->Load(Id))
        return;
    newPanel(Id, m_object->SecuCode, m_object->SecuName, m_object->SecuType);
}

void TSecurityQuotaListFM::btn000001Click()
{
    newPanel(IndexPanelId, QStringLiteral("000001"), btn000001->text(), 2);
}

void TSecurityQuotaListFM::SetPanelsRefreshing(bool On)
{
    // Panels of another kind give a null cast and are passed over.
    for (TBaseQuotaObj *panel : Panels())
        if (auto *security = qobject_cast<TSecurityQuotaObj *>(panel))
            security->SetAutoRefurbish(On);
}

bool TSecurityQuotaListFM::HandleMessage(win::WindowMessageEvent &Message)
{
    // Leaving pauses the panels and answers 0 here, so the base class does not see this message;
    // OnShowHook resumes them.
    if (Message.msg() == UM_CANLEAVE) {
        SetPanelsRefreshing(false);
        Message.setResult(0);
        return true;
    }
    return TBaseQuotaListFM::HandleMessage(Message);
}

void RegisterQuotaListPages()
{
    pagetable::RegisterPageClass(QStringLiteral("TSecurityQuotaListFM"), [] { return new TSecurityQuotaListFM; });
    pagetable::RegisterPageClass(QStringLiteral("TFundQuotaListFM"), [] { return new TFundQuotaListFM; });
}

} // namespace market
