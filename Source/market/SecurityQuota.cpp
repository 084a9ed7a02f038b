/*
 * Shows one quote panel in a modal dialog whose height follows the panel. The base class waits for
 * the first show event and then calls the subclass's BuildPanel, which loads the object, creates
 * the panel, hands it to Embed and sets its code, name and type. From then on HeightChanged drives
 * fitToPanel. An id of 0 or a failed load brings a message and closes the dialog.
 */
#include "SecurityQuota.h"

#include "SecurityQuotaObj.h"

#include "ChildFormUnt.h"
#include "ColorUnit.h"
#include "MainCtrl.h"

#include "TransObject.h"
#include "tvUtils.h"

#include <QTimer>

namespace market {

namespace {

const QString BadId = QStringLiteral("证券编号错误！");

} // namespace

TQuotaWindowBase::TQuotaWindowBase(int Id, QWidget *parent) : TDialogForm(parent), m_id(Id)
{
    // The height of 100 only holds until Embed fits the window to the panel.
    ClientPanel()->setFixedSize(WindowWidth, 100);
}

TQuotaWindowBase::~TQuotaWindowBase() = default;

void TQuotaWindowBase::Embed(TBaseQuotaObj *Panel)
{
    m_panel = Panel;
    QWidget *client = ClientPanel();
    Panel->setParent(client);
    Panel->SetBorderColor(client->palette().color(QPalette::Window));
    const TChildFormTheme &theme = CurrentScheme().ChildForm;
    Panel->SetHeadColor(ToQColor(theme.PanelHeaderColor));
    Panel->SetHeadFontColor(ToQColor(theme.PanelHeaderFontColor));
    Panel->SetFootColor(ToQColor(theme.PanelColor));
    Panel->SetAllowConstriction(false);
    Panel->SetButtonCloseIsShow(false);
    Panel->setGeometry(0, 0, WindowWidth, Panel->WantedHeight());
    Panel->show();
    connect(Panel, &TBaseQuotaObj::HeightChanged, this, [this] { fitToPanel(); });
    fitToPanel();
}

// With a WantedHeight of 240, panel and client panel both become 620 by 240 before the frame
// adjusts.
void TQuotaWindowBase::fitToPanel()
{
    if (!m_panel)
        return;
    const int height = m_panel->WantedHeight();
    m_panel->setGeometry(0, 0, WindowWidth, height);
    ClientPanel()->setFixedSize(WindowWidth, height);
    AdjustFrameSize();
}

void TQuotaWindowBase::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    // Show events can repeat; without this flag a second panel would be built.
    if (m_shown)
        return;
    m_shown = true;
    if (m_id == 0 || !BuildPanel()) {
        ShowMsgBox(BadId);
        // Deferred until exec's event loop is running, since this event arrives while the dialog
        // is still being shown.
        QTimer::singleShot(0, this, &QDialog::reject);
    }
}

// --- securities -----------------------------------------------------------------------------------

TSecurityQuotaFM::TSecurityQuotaFM(int Id, QWidget *parent)
    : TQuotaWindowBase(Id, parent), m_object(std::make_unique<TSecuritiesObj>())
{
    setObjectName(QStringLiteral("SecurityQuotaFM"));
    setWindowTitle(QStringLiteral("证券行情"));
}

// Deletes the panel while m_object still exists. A deleted child leaves its parent's list, so Qt
// does not delete it again.
TSecurityQuotaFM::~TSecurityQuotaFM() { delete m_panel; }

// Null until BuildPanel has succeeded in loading the object.
TSecurityQuotaObj *TSecurityQuotaFM::QuotaPanel() const { return static_cast<TSecurityQuotaObj *>(m_panel); }

bool TSecurityQuotaFM::BuildPanel()
{
    if (!m_object->Load(ObjectId()))
        return false;
    auto *panel = new TSecurityQuotaObj(ClientPanel());
    Embed(panel);
    panel->SetSecuCode(m_object->SecuCode);
    panel->SetSecuName(m_object->SecuName);
    panel->SetSecuType(m_object->SecuType);
    panel->SetTypeIndex(0);
    return true;
}

// --- entry points -------------------------------------------------------------------------------------

bool QuoteWindowMayOpen()
{
    // A page with unsaved work that keeps the user on it keeps the window shut too.
    return !(MainCtrl && MainCtrl->CurrentPage && !MainCtrl->CurrentPage->CanClose());
}

void ShowSecurityQuote(int ObjID)
{
    if (!QuoteWindowMayOpen())
        return;
    TSecurityQuotaFM window(ObjID);
    window.exec();
}

} // namespace market
