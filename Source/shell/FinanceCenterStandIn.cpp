#include "FinanceCenterStandIn.h"

#include "PageTable.h"

#include "BusinessUT.h"
#include "DBAccess.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

TFinanceCenterFm::TFinanceCenterFm(QWidget *parent) : TChildForm(parent)
{
    FixedPage = true;
    setObjectName(QStringLiteral("TFinanceCenterFm"));
    auto *body = new QWidget(ClientArea());
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(12, 12, 12, 12);
    if (QLayout *area = ClientArea()->layout())
        area->addWidget(body);
    else
        (new QVBoxLayout(ClientArea()))->addWidget(body);
    auto *heading = new QLabel(QStringLiteral("账户一览"), body);
    QFont font = heading->font();
    font.setPointSize(12);
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);
    m_accounts = new QTreeWidget(body);
    m_accounts->setObjectName(QStringLiteral("tvAccounts"));
    m_accounts->setRootIsDecorated(false);
    m_accounts->setHeaderLabels({QStringLiteral("账户"), QStringLiteral("类型"), QStringLiteral("币种")});
    m_accounts->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_accounts);
}

void TFinanceCenterFm::RefreshData()
{
    m_accounts->clear();
    if (CurrentConnection && CurrentConnection->IsConnected()) {
        TLsQuery q;
        const QString sql = QStringLiteral("select a.Name, t.Name as TypeName, c.ChineseName from (TBStdAcct a left join TBAcctType t "
                               "on a.AcctType=t.ID) left join TBCurrency c on a.CurrType=c.TransObjID where a.WriteOff=0 "
                               "and a.HideFlag=0 order by a.AcctType, a.Name");
        try {
            q.OpenSQL(sql);
            while (!q.Eof()) {
                new QTreeWidgetItem(m_accounts, QStringList{q.FieldByName("Name")->AsString(), q.FieldByName("TypeName")->AsString(),
                                                 q.FieldByName("ChineseName")->AsString()});
                q.Next();
            }
        } catch (const std::exception &) {
            // A book the list cannot read shows an empty list.
        }
    }
    TChildForm::RefreshData();
}

void RegisterFinanceCenterStandIn()
{
    if (!pagetable::FindPageClass(QStringLiteral("TFinanceCenterFm")))
        pagetable::RegisterPageClass(QStringLiteral("TFinanceCenterFm"), [] { return new TFinanceCenterFm(); });
}
