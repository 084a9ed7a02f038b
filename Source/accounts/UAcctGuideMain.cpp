/*
 * Carries an account wizard from its kind number to a saved account. A table of factories creates
 * the wizard, and the page controller's hook runs its Execute and frees it. Typed amounts and
 * dates are checked on leaving a page and again on finish, after which Validate and Save, both
 * overridable, decide whether the dialog closes. The remaining methods are shared tools for
 * derived wizards: refusing a page, saving the account as one unit, booking its opening balance
 * and exchanging values with the detail sheet.
 */
#include "UAcctGuideMain.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "TypedFields.h"

#include <QStackedWidget>

#include "LsImage.h"
#include "MainCtrl.h"
#include "tvUtils.h"

#include "Book.h"
#include "FillDropDown.h"
#include "LsDropDownEdit.h"
#include "NewAcctUnit.h"
#include "StdAcct.h"
#include "UAcctDetailDlg.h"

#include <QLineEdit>

#include <QFrame>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

#include <map>
#include <memory>

namespace {

std::map<int, TAcctGuideMain::TGuideFactory> &factories()
{
    // Built on first use, so the table exists for the first registration whatever order static
    // objects are initialised in.
    static std::map<int, TAcctGuideMain::TGuideFactory> table;
    return table;
}

bool isWizardKind(int Kind) { return Kind >= 1 && Kind <= 19; }

// The small light bulb shown beside the pages' hints.
QPixmap lightBulb()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(QPointF(7, 5), 7);
    glow.setColorAt(0, QColor(255, 250, 200));
    glow.setColorAt(1, QColor(240, 190, 30));
    p.setBrush(glow);
    p.setPen(QPen(QColor(170, 120, 0), 1));
    p.drawEllipse(QRectF(2.5, 0.5, 11, 11));
    p.setBrush(QColor(150, 150, 150));
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.drawRect(QRectF(5.5, 11.5, 5, 3));
    return picture;
}

} // namespace

TAcctGuideMain::TAcctGuideMain(QWidget *parent) : TGuideDlg(parent)
{
    setObjectName(QStringLiteral("AcctGuideMain"));
    setWindowTitle(QStringLiteral("AcctGuideMain"));
    QWidget *client = ClientPanel();
    pnlLeft = new QFrame(client);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    pnlLeft->setFrameStyle(QFrame::Box | QFrame::Sunken); // a grooved edge
    pnlLeft->setGeometry(0, 0, LeftPanelWidth, client->height() - TWizardCtrl::DefaultHeight);
    imgLeft = new TLsImage(pnlLeft);
    imgLeft->setObjectName(QStringLiteral("imgLeft"));
    imgLeft->setGeometry(pnlLeft->contentsRect());
    imgLight = new TLsImage(client);
    imgLight->setObjectName(QStringLiteral("imgLight"));
    imgLight->setGeometry(0, 0, 16, 16);
    imgLight->SetPicture(lightBulb());
    imgLight->hide();
    WizardCtrl()->OnFinishClick = [this](TWizardCtrl *Sender) { WizardCtrlFinishClick(Sender); };
    // The amounts and dates of a page are checked when the page is left, so that no later page
    // (the confirmation above all) shows a figure the finish would refuse.
    WizardCtrl()->OnLeavePage = [this](TWizardCtrl *Sender, bool &AllowChange) {
        QStackedWidget *book = Sender->NoteBook();
        // Only a fault touches AllowChange: RefuseAt returns false, which blocks the turn. Page is
        // -1 because the faulty field is on the page already showing.
        if (const TFieldFault fault = CheckTypedFields(book ? book->currentWidget() : nullptr); !fault.Message.isEmpty())
            AllowChange = RefuseAt(fault.Message, -1, fault.Field);
    };
}

TAcctGuideMain::~TAcctGuideMain() = default;

TAcctGuideMain *TAcctGuideMain::CreateGuide(int Kind)
{
    if (!isWizardKind(Kind))
        return nullptr;
    // find rather than operator[], which would insert an empty factory for an unregistered kind.
    const auto it = factories().find(Kind);
    return it == factories().end() ? nullptr : it->second();
}

bool TAcctGuideMain::RegisterGuide(int Kind, TGuideFactory Factory)
{
    if (!isWizardKind(Kind))
        return false;
    // Registering a kind again replaces its factory, and erasing a kind that is absent does
    // nothing; both report true.
    if (Factory)
        factories()[Kind] = std::move(Factory);
    else
        factories().erase(Kind);
    return true;
}


void TAcctGuideMain::InstallIntoController()
{
    RegisterCardAndAssetGuides();
    // The factory is looked up at each run, so kinds registered after this call are found too. The
    // wizard is freed as soon as Execute returns; 0 stands for no wizard as well as no account.
    TMainCtrl::Hooks().RunAccountWizard = [](int Kind, int Param) {
        const std::unique_ptr<TAcctGuideMain> guide(CreateGuide(Kind));
        return guide ? guide->Execute(Param) : 0;
    };
}

// A wizard that overrides neither Validate nor Save closes on finish with NewAcctID still 0.
bool TAcctGuideMain::Validate() { return true; }

bool TAcctGuideMain::Save() { return true; }

int TAcctGuideMain::Execute(int) { return 0; }

void TAcctGuideMain::SetLinkedAcct(int) {}

// For a name other than "Light", Graphic is left as it was; the result is 0 either way.
int TAcctGuideMain::LoadGuideImage(const QString &Name, QPixmap *Graphic) const
{
    if (Graphic && Name.compare(QStringLiteral("Light"), Qt::CaseInsensitive) == 0)
        *Graphic = imgLight->Picture();
    return 0;
}

void TAcctGuideMain::WizardCtrlFinishClick(TWizardCtrl *)
{
    // Every amount and date typed on any page, before the wizard's own rules read them.
    if (const TFieldFault fault = CheckTypedFields(this); !fault.Message.isEmpty()) {
        // Climbs from the faulty field to the ancestor that is a direct child of the notebook,
        // since only such a widget has a page index. For a field inside a group box on the third
        // page, the climb passes the box, reaches the page and gives 2. A field outside the
        // notebook leaves -1, so no page is turned.
        int page = -1;
        if (QStackedWidget *book = WizardCtrl()->NoteBook())
            for (QWidget *w = fault.Field; w && page < 0; w = w->parentWidget())
                if (w->parentWidget() == book)
                    page = book->indexOf(w);
        RefuseAt(fault.Message, page, fault.Field);
        return;
    }
    if (!Validate())
        return;
    // RefusedWrite yields a text when the save did not go through and nothing when it did, so an
    // empty result leads on to accept().
    if (const auto said = RefusedWrite(QStringLiteral("保存失败！"), [&] { return Save(); })) {
        // Nothing of the account stays in the book; the user may correct the pages and try again.
        NewAcctID = 0;
        ShowMsgBox(*said);
        return;
    }
    accept();
}

void TAcctGuideMain::PlaceLeftPanel()
{
    QWidget *client = ClientPanel();
    pnlLeft->setGeometry(0, 0, LeftPanelWidth, client->height() - TWizardCtrl::DefaultHeight);
    imgLeft->setGeometry(pnlLeft->contentsRect());
}

// The page is turned before the focus is set, so that the field is on the visible page when it
// receives it. The constant false lets a check refuse and return in one statement.
bool TAcctGuideMain::RefuseAt(const QString &Text, int Page, QWidget *Focus, bool Plain)
{
    ShowMsgBox(Text, QString(), Plain ? MB_OK : MB_ICONWARNING);
    if (Page >= 0)
        WizardCtrl()->SetPageIndex(Page);
    if (Focus)
        Focus->setFocus();
    return false;
}

bool TAcctGuideMain::SaveAccountUnit(TStdAcct &Acct, const std::function<bool()> &Then)
{
    // metaObject() is virtual, so the label names the concrete wizard class rather than this base.
    if (!RunNewAcctUnit(Acct, Then, QString::fromLatin1(metaObject()->className()) + QStringLiteral(".Save")))
        return false;
    NewAcctID = Acct.ID;
    return true;
}

bool TAcctGuideMain::BookOpeningBalance(const TStdAcct &Acct, double Amount, TDateTime Date, int Person,
                                        int CapitalAcct)
{
    // The leading :: selects the free function; without it the call would find this method and
    // recurse without end.
    return ::BookOpeningBalance(Acct, Amount, Date, Person, CapitalAcct);
}

void TAcctGuideMain::FillCapitalAcctDropDown(shell::TLsDropDownList *DropDown, int CurrType)
{
    if (!DropDown)
        return;
    DropDown->AllowNone = true;
    // One bit per account kind: kind 3 sets bit 3, value 8, and the eight kinds together give
    // 5918.
    TKindSet kinds = 0;
    for (int kind : {1, 2, 3, 4, 8, 9, 10, 12})
        kinds |= TKindSet(1u << kind);
    // The currency is passed as a comma-delimited list, so currency 1 becomes ",1,", which cannot
    // match inside ",12,".
    FillAcctDropDown(kinds, 0, DropDown, 1,
                     QStringLiteral(",%1,").arg(CurrType), -1);
    DropDown->SetKey(-1);
}

int TAcctGuideMain::BaseCurrency()
{
    if (TheBusiSetting)
        return TheBusiSetting->GetBaseCurrency();
    if (!CurrentConnection)
        return 1;
    // With a connection but no shared setting, a temporary one is loaded for this call and
    // discarded, leaving TheBusiSetting unset.
    TBusiSetting setting;
    setting.Load();
    return setting.GetBaseCurrency();
}

void TAcctGuideMain::ShowAcctDetail(TStdAcct &Acct, const QString &Name, shell::TLsDropDownList *Bank,
                                    QLineEdit *AcctNo)
{
    if (Bank)
        Acct.Detail->InstitutionID = std::max(Bank->Key(), 0);
    if (AcctNo)
        Acct.Detail->SetAcctNo(AcctNo->text());
    // The result is not needed: after a cancel, Acct.Detail still holds what was copied in above,
    // so the copy back returns those same values.
    TAcctDetailDlg::ShowDetail(Name, *Acct.Detail, QStringLiteral("账户"));
    if (Bank)
        Bank->SetKey(Acct.Detail->InstitutionID);
    if (AcctNo)
        AcctNo->setText(Acct.Detail->AcctNo);
}
