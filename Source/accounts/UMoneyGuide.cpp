/*
 * Gives the simple money-account wizards a common course: a derived wizard supplies its Fields,
 * Checks and own steps, and this base validates, stores and saves them. WireFields must run after
 * the controls in Fields are assigned, because Setup, Validate and Save all work through them.
 * Registration at the end ties four kinds to their wizards.
 */
#include "UMoneyGuide.h"

#include "DlgNewAcctType.h"
#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "LsImage.h"
#include "UNewCashAcct.h"
#include "UNewCheckAcct.h"
#include "UNewCurrentAcct.h"
#include "UNewExchangeAcct.h"
#include "tvDatetimePicker.h"

#include "StdAcct.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>

// The wizard owns the account for its whole life. It must not be null, since Validate, Save and
// WireFields use it unchecked.
TMoneyGuide::TMoneyGuide(std::unique_ptr<TStdAcct> Account, QWidget *parent)
    : TAcctGuideMain(parent), m_account(std::move(Account))
{
}

TMoneyGuide::~TMoneyGuide() = default;

bool TMoneyGuide::Validate()
{
    // The account's save trims the name, so the checks compare it trimmed as well.
    const QString name = Fields.Name->text().trimmed();
    if (name.isEmpty())
        return RefuseAt(Checks.NameEmpty, Checks.Page, Fields.Name);
    if (m_account->NameExists(name))
        return RefuseAt(Checks.NameTaken, Checks.Page, Fields.Name);
    if (Fields.Currency && Fields.Currency->Key() <= 0)
        return RefuseAt(Checks.NoCurrency, Checks.Page, Fields.Currency);
    // Runs last, so CheckOwn can count on a non-empty, unused name and, where the wizard has a
    // currency field, a chosen currency.
    return CheckOwn();
}

bool TMoneyGuide::Save()
{
    Fields.Store(*m_account);
    StoreOwn();
    const double amount = Fields.OpenBalance ? Fields.OpenBalance->Value() : 0;
    const TDateTime date = Fields.OpenDate ? Fields.OpenDate->Date() : jetdate::today();
    // Read after Fields.Store, so that it is the owner chosen on the page.
    const int owner = m_account->Owner;
    const int capital = CapitalAcct();
    TStdAcct &account = *m_account;
    // The booking runs inside the save unit, so a refused opening balance undoes the new account
    // too. The account is captured by reference because its ID is only assigned during the save.
    return SaveAccountUnit(account, [&account, amount, date, owner, capital] {
        return BookOpeningBalance(account, amount, date, owner, capital);
    });
}

void TMoneyGuide::Dress(const QString &Caption, int Icon)
{
    setWindowTitle(Caption);
    // The panel is placed first because the picture is drawn to imgLeft's final size.
    PlaceLeftPanel();
    imgLeft->SetPicture(GuideSidePicture(Icon, imgLeft->size()));
}

void TMoneyGuide::WireFields(bool Refill)
{
    Fields.Setup(*m_account);
    HookAddNew(Fields.Owner, QStringLiteral("Family"), Refill);
    HookAddNew(Fields.Currency, QStringLiteral("Currency"), Refill);
    HookAddNew(Fields.Bank, QStringLiteral("Institution"), Refill);
}

void TMoneyGuide::WireDetailButton(QAbstractButton *Button)
{
    // Name, bank and number are read at the click, so the sheet receives what is typed at that
    // moment.
    connect(Button, &QAbstractButton::clicked, this,
            [this] { ShowAcctDetail(*m_account, Fields.Name->text(), Fields.Bank, Fields.AcctNo); });
}

TMoneyGuide::TCheckTexts TMoneyGuide::ExclaimedChecks(int Page)
{
    return {QStringLiteral("账户名称不能为空！"), QStringLiteral("已有相同名称账户！"), QStringLiteral("请选择币种！"), Page};
}

void TMoneyGuide::StartOn(QStackedWidget *Notebook, int StartPage)
{
    // The notebook is attached first, as the start page is an index into its pages.
    WizardCtrl()->SetNoteBook(Notebook);
    WizardCtrl()->SetPageIndex(StartPage);
    WizardCtrl()->RefreshButtons();
}

void TMoneyGuide::LoadHints(const QList<TLsImage *> &Images)
{
    for (TLsImage *image : Images) {
        QPixmap picture;
        LoadGuideImage(QStringLiteral("Light"), &picture);
        image->SetPicture(picture);
    }
}

QPixmap GuideSidePicture(int Icon, const QSize &Size)
{
    QPixmap picture(Size);
    QPainter p(&picture);
    QLinearGradient fill(0, 0, 0, Size.height());
    fill.setColorAt(0, QColor(0xE8, 0xF0, 0xFA));
    fill.setColorAt(1, QColor(0xB8, 0xCC, 0xE8));
    // A new pixmap has undefined content, so the gradient must cover all of it before the icon is
    // drawn.
    p.fillRect(picture.rect(), fill);
    // Keeps at least 12 pixels free on each side and caps the icon at 96. A width of 137 gives 96,
    // drawn from x = 20; a width of 100 gives 76, from x = 12.
    const int side = std::min(Size.width() - 24, 96);
    p.drawPixmap((Size.width() - side) / 2, 28, AcctKindPicture(Icon, side));
    return picture;
}

void RegisterMoneyGuides()
{
    // Each factory returns a new wizard without a parent, so whoever calls CreateGuide must free
    // it.
    TAcctGuideMain::RegisterGuide(1, [] { return new TNewCashAcct; });
    TAcctGuideMain::RegisterGuide(2, [] { return new TNewCurrentAcct; });
    TAcctGuideMain::RegisterGuide(4, [] { return new TNewCheckAcct; });
    TAcctGuideMain::RegisterGuide(12, [] { return new TNewExchangeAcct; });
}
