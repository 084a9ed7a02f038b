#include "RemindListBase.h"

#include "ColorUnit.h"
#include "HeaderPanel.h"

#include <QVBoxLayout>

TRemindListBase::TRemindListBase(QWidget *parent) : TChildForm(parent)
{
    setObjectName(QStringLiteral("TRemindListFm"));
    pnlReminds = new THeaderPanel(ClientArea());
    pnlReminds->setObjectName(QStringLiteral("pnlReminds"));
    pnlReminds->SetTitle(QStringLiteral("近期事务列表"));
    pnlReminds->SetClientHeight(40);
    if (QLayout *area = ClientArea()->layout())
        area->addWidget(pnlReminds);
    else
        (new QVBoxLayout(ClientArea()))->addWidget(pnlReminds);
    pnlReminds->OnCloseClick = [this](THeaderPanel *) {
        if (OnSectionClose)
            OnSectionClose();
    };
}

void TRemindListBase::ApplyTheme()
{
    TChildForm::ApplyTheme();
    pnlReminds->SetHeaderColor(ToQColor(CurrentScheme().ChildForm.PanelHeaderColor));
    pnlReminds->SetHeaderFontColor(ToQColor(CurrentScheme().ChildForm.PanelHeaderFontColor));
}

int TRemindListBase::SectionHeight() const { return pnlReminds->height(); }
