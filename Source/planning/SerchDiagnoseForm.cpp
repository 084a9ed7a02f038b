#include "SerchDiagnoseForm.h"

#include "ServicePages.h"
#include "WebPageKit.h"

#include "WebBrowserEx.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TSerchDiagnoseFm::TSerchDiagnoseFm(QWidget *Parent) : TChildForm(Parent)
{
    setObjectName(QStringLiteral("SerchDiagnoseFm"));
    setWindowTitle(GetTitle());
    lblName = webpagekit::AddTitle(this);
    lblName->setText(GetTitle());
    Web = webpagekit::AddBrowser(this, "Web");
    servicepages::RouteServiceLinks(Web);
    servicepages::ShowNoticeOnFailedLoad(Web, NoticeText(), GetTitle());
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen && screen->geometry().width() >= 1024)
        Web->DocHostUIFlags |= dfNo3DBorder | dfScrollNo | dfFlatScrollBar;
    load();
}

void TSerchDiagnoseFm::load()
{
    servicepages::LoadServicePage(Web, servicepages::CaseListAddress(true), NoticeText(), GetTitle());
}

TSerchDiagnoseFm::~TSerchDiagnoseFm() = default;

void TSerchDiagnoseFm::RefreshData()
{
    TChildForm::RefreshData();
    lblName->setText(GetTitle());
}

void TSerchDiagnoseFm::showEvent(QShowEvent *Event)
{
    TChildForm::showEvent(Event);
    // Shown again after a failed load: the service is asked once more.
    if (servicepages::ShowsNotice(Web))
        load();
    Web->setFocus();
}
