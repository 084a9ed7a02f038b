#include "RemindListStandIn.h"

#include "ColorUnit.h"
#include "HeaderPanel.h"

#include <QLabel>
#include <QVBoxLayout>

TRemindListFm::TRemindListFm(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("TRemindListFm"));
    pnlReminds = new THeaderPanel(ClientArea());
    pnlReminds->setObjectName(QStringLiteral("pnlReminds"));
    pnlReminds->SetTitle(QStringLiteral("近期事务列表"));
    pnlReminds->SetHideOperateBtn(true);
    pnlReminds->SetClientHeight(40);
    auto *empty = new QLabel(QStringLiteral("近期没有需要处理的事务。"), pnlReminds);
    empty->setObjectName(QStringLiteral("lblEmpty"));
    empty->move(pnlReminds->ClientRect().topLeft() + QPoint(12, 12));
    if (QLayout *area = ClientArea()->layout())
        area->addWidget(pnlReminds);
    else
        (new QVBoxLayout(ClientArea()))->addWidget(pnlReminds);
    pnlReminds->OnCloseClick = [this](THeaderPanel *) {
        if (OnSectionClose)
            OnSectionClose();
    };
}

void TRemindListFm::RefreshData() { TChildForm::RefreshData(); }

void TRemindListFm::ApplyTheme()
{
    TChildForm::ApplyTheme();
    pnlReminds->SetHeaderColor(ToQColor(CurrentScheme().ChildForm.PanelHeaderColor));
    pnlReminds->SetHeaderFontColor(ToQColor(CurrentScheme().ChildForm.PanelHeaderFontColor));
}

int TRemindListFm::SectionHeight() const { return pnlReminds->height(); }
