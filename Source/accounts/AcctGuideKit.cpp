/*
 * Builds the pages and fields of the account wizards and saves what they collect. The page helpers
 * work with fixed pixel geometry, TRows stacks labelled fields downwards, and the fill functions
 * load the drop-downs and can attach an add-new handler. TGuideSaveUnit then runs the saves as one
 * transaction: once a step fails, later saves are skipped, and a unit that is not committed is
 * undone by its destructor. Undo also writes the old IDs back into the caller's objects, so
 * accounts and groups handed to the unit must outlive it.
 */
#include "AcctGuideKit.h"

#include "AcctDetail.h"
#include "AcctObjBalance.h"
#include "BalaAdjust.h"
#include "Book.h"
#include "BusinessUT.h"
#include "DicTable.h"
#include "ExchangeBusy.h"
#include "FillDropDown.h"
#include "GlobalVar.h"
#include "LsImage.h"
#include "Person.h"
#include "TypedFields.h"
#include "MainCtrl.h"
#include "StdAcct.h"
#include "StdGroup.h"
#include "Transfer.h"
#include "UserMessages.h"
#include "WindowMessages.h"
#include "tvUtils.h"

#include <QFrame>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace acctguide {

namespace {

constexpr int FieldHeight = 21;
constexpr int StackLeft = TAcctGuideMain::LeftPanelWidth + 6;

// The side picture of the wizards: a soft green fall with a few coins.
QPixmap SidePicture(const QSize &Size)
{
    QPixmap picture(Size);
    QPainter p(&picture);
    QLinearGradient fall(0, 0, 0, Size.height());
    fall.setColorAt(0, QColor(214, 236, 214));
    fall.setColorAt(1, QColor(250, 252, 250));
    p.fillRect(picture.rect(), fall);
    p.setRenderHint(QPainter::Antialiasing);
    const int x = Size.width() / 2;
    const int bottom = Size.height() - 40;
    for (int i = 0; i < 4; ++i) {
        // Coins are 18 high but only 12 apart, so each one covers 6 pixels of the one below and
        // the four read as a pile. Drawing from the bottom up keeps the top coin whole.
        const QRectF coin(x - 30, bottom - i * 12, 60, 18);
        p.setPen(QPen(QColor(150, 110, 20), 1));
        p.setBrush(QColor(235, 190, 70));
        p.drawEllipse(coin);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 170, 120, 60));
    p.drawEllipse(QPointF(x, Size.height() / 3.0), Size.width() / 3.0, Size.width() / 3.0);
    return picture;
}

} // namespace

// Splits the client area into the side picture, the page stack and the button bar along the
// bottom. The order matters: the left panel needs its geometry before contentsRect is read, and
// the image needs its size before the picture is painted to fit. Pages copy the note book's size,
// so Width and Height must be final here.
QStackedWidget *MakeNoteBook(TAcctGuideMain *Guide, int Width, int Height)
{
    QWidget *client = Guide->ClientPanel();
    client->resize(Width, Height);
    const int pagesHeight = Height - TWizardCtrl::DefaultHeight;
    Guide->pnlLeft->setGeometry(0, 0, TAcctGuideMain::LeftPanelWidth, pagesHeight);
    Guide->imgLeft->setGeometry(Guide->pnlLeft->contentsRect());
    Guide->imgLeft->SetPicture(SidePicture(Guide->imgLeft->size()));
    auto *noteBook = new QStackedWidget(client);
    noteBook->setObjectName(QStringLiteral("NoteBook"));
    noteBook->setGeometry(StackLeft, 4, Width - StackLeft - 6, pagesHeight - 6);
    Guide->WizardCtrl()->setGeometry(0, pagesHeight, Width, TWizardCtrl::DefaultHeight);
    return noteBook;
}

QWidget *AddPage(QStackedWidget *NoteBook, const QString &Name)
{
    auto *page = new QWidget;
    page->setObjectName(Name);
    // The page gets its size now, not when it is first shown, because AddGroup and AddSummaryPage
    // compute their geometry from it straight away.
    page->resize(NoteBook->size());
    NoteBook->addWidget(page);
    return page;
}

QGroupBox *AddGroup(QWidget *Page, const QString &Title, int Top, int Height)
{
    auto *box = new QGroupBox(Title, Page);
    // A negative Height stretches the box to 2 pixels above the page's bottom edge: on a page 300
    // high with Top 40 it becomes 258.
    const int height = Height < 0 ? Page->height() - Top - 2 : Height;
    box->setGeometry(2, Top, Page->width() - 4, height);
    return box;
}

QLabel *AddNote(QWidget *Parent, const QStringList &Lines, int X, int Y, int Width, const QString &Name)
{
    auto *label = new QLabel(Lines.join(QLatin1Char('\n')), Parent);
    if (!Name.isEmpty())
        label->setObjectName(Name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int lineHeight = label->fontMetrics().lineSpacing();
    int lines = 0;
    for (const QString &line : Lines)
        lines += 1 + label->fontMetrics().horizontalAdvance(line) / qMax(1, Width);
    label->setGeometry(X, Y, Width, lines * lineHeight + 4);
    return label;
}

QLabel *AddHintImage(TAcctGuideMain *Guide, QWidget *Parent, int X, int Y, const QString &Name)
{
    auto *image = new QLabel(Parent);
    image->setObjectName(Name);
    QPixmap picture;
    Guide->LoadGuideImage(QStringLiteral("Light"), &picture);
    image->setPixmap(picture);
    image->setGeometry(X, Y, 16, 16);
    return image;
}

QPlainTextEdit *AddSummaryPage(QStackedWidget *NoteBook, const QString &Name)
{
    QWidget *page = AddPage(NoteBook, Name);
    QGroupBox *box = AddGroup(page, QStringLiteral(" 确认信息 "));
    auto *label = new QLabel(QStringLiteral("请确认信息是否正确"), box);
    label->setGeometry(14, 24, box->width() - 28, 18);
    auto *memo = new QPlainTextEdit(box);
    memo->setObjectName(QStringLiteral("edtResult"));
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setGeometry(14, 46, box->width() - 28, box->height() - 58);
    return memo;
}

// ------------------------------------------------------------------------------------------------
// Rows

TRows::TRows(QWidget *AParent, int Top, int ALabelX, int AFieldX, int AFieldWidth)
    : Parent(AParent), Y(Top), LabelX(ALabelX), FieldX(AFieldX), FieldWidth(AFieldWidth)
{
}

// Leaves Y alone, so a caller can put a field of its own on the same row; Place is what moves on
// to the next row.
QLabel *TRows::Label(const QString &Text)
{
    LastLabel = new QLabel(Text, Parent);
    LastLabel->setGeometry(LabelX, Y + 2, FieldX - LabelX - 4, 18);
    return LastLabel;
}

// Y advances only after the field is placed, so calls fill the parent from top to bottom in call
// order. A negative Width means the common FieldWidth.
void TRows::Place(const QString &LabelText, QWidget *Field, int Width)
{
    Label(LabelText);
    Field->setParent(Parent);
    Field->setGeometry(FieldX, Y, Width < 0 ? FieldWidth : Width, FieldHeight);
    Y += RowHeight;
}

TLsDropDownList *TRows::DropDown(const QString &LabelText, const QString &Name, bool AllowNone)
{
    auto *field = new TLsDropDownList(Parent);
    field->setObjectName(Name);
    field->AllowNone = AllowNone;
    Place(LabelText, field);
    return field;
}

QLineEdit *TRows::Edit(const QString &LabelText, const QString &Name, int MaxBytes)
{
    auto *field = new QLineEdit(Parent);
    field->setObjectName(Name);
    LimitEditBytes(field, MaxBytes); // the book keeps GBK bytes, not characters
    Place(LabelText, field);
    return field;
}

TLsCalcuEdit *TRows::Amount(const QString &LabelText, const QString &Name)
{
    auto *field = new TLsCalcuEdit(Parent);
    field->setObjectName(Name);
    field->DisplayFormat = QStringLiteral("0.00;-0.00");
    field->SetValue(0);
    Place(LabelText, field);
    return field;
}

TLsCalcuEdit *TRows::Money(const QString &LabelText, const QString &Name)
{
    TLsCalcuEdit *field = Amount(LabelText, Name);
    field->Cents = true;
    return field;
}

TLsDatetimePicker *TRows::Date(const QString &LabelText, const QString &Name)
{
    auto *field = new TLsDatetimePicker(Parent);
    field->setObjectName(Name);
    field->SetDate(jetdate::today());
    Place(LabelText, field);
    return field;
}

namespace {

// Fits any widget class whose constructor takes a caption and a parent, as the Qt buttons do. The
// parent owns the result.
template <class T>
T *AddCaptioned(QWidget *Parent, const QString &Caption, const QString &Name, const QRect &Place)
{
    auto *widget = new T(Caption, Parent);
    widget->setObjectName(Name);
    widget->setGeometry(Place);
    return widget;
}

} // namespace

QPushButton *AddButton(QWidget *Parent, const QString &Caption, const QString &Name, int X, int Y, int Width)
{
    return AddCaptioned<QPushButton>(Parent, Caption, Name, QRect(X, Y, Width, 25));
}

QRadioButton *AddRadio(QWidget *Parent, const QString &Caption, const QString &Name, int X, int Y, int Width)
{
    return AddCaptioned<QRadioButton>(Parent, Caption, Name, QRect(X, Y, Width, 20));
}

QCheckBox *AddCheck(QWidget *Parent, const QString &Caption, const QString &Name, int X, int Y, int Width)
{
    return AddCaptioned<QCheckBox>(Parent, Caption, Name, QRect(X, Y, Width, 20));
}

// ------------------------------------------------------------------------------------------------
// Lists

int BaseCurrency()
{
    return TAcctGuideMain::BaseCurrency();
}

// Starts with key 0 selected. The refill given to SetAddNew does not touch the key, since the
// add-new handler selects the new entry itself.
void FillOwners(TLsDropDownList *DropDown, bool AddNew)
{
    DropDown->AllowNone = true;
    FillPersonDropDown(PersonKindFamily, DropDown);
    DropDown->SetKey(0);
    if (AddNew)
        SetAddNew(DropDown, QStringLiteral("Family"), [DropDown] { FillPersonDropDown(PersonKindFamily, DropDown); });
}

void FillBanks(TLsDropDownList *DropDown, bool AddNew)
{
    DropDown->AllowNone = true;
    FillPersonDropDown(PersonKindInstitution, DropDown);
    DropDown->SetKey(0);
    if (AddNew)
        SetAddNew(DropDown, QStringLiteral("Institution"),
                  [DropDown] { FillPersonDropDown(PersonKindInstitution, DropDown); });
}

void FillCurrencies(TLsDropDownList *DropDown, int Selected, bool AddNew)
{
    FillCurrencyDropDown(DropDown);
    DropDown->SetKey(Selected);
    if (AddNew)
        SetAddNew(DropDown, QStringLiteral("Currency"), [DropDown] { FillCurrencyDropDown(DropDown); });
}

void FillCapital(TLsDropDownList *DropDown, int CurrType)
{
    TAcctGuideMain::FillCapitalAcctDropDown(DropDown, CurrType);
    DropDown->SetKey(0);
}

void FillMoneyAccts(TLsDropDownList *DropDown, int CurrType)
{
    DropDown->AllowNone = true;
    // The currency filter is passed as a list wrapped in commas: CurrType 12 becomes ",12,".
    FillAcctDropDown(KindSet({1, 2, 3}), 0, DropDown, 1,
                     QLatin1Char(',') + QString::number(CurrType) + QLatin1Char(','), -1);
    DropDown->SetKey(0);
}

// The handler is stored in the drop-down and refers back to it by plain pointer, while the
// dictionary name and Refill are held by copy, so the caller's variables may go out of scope.
void SetAddNew(TLsDropDownList *DropDown, const QString &DictName, std::function<void()> Refill)
{
    DropDown->OnAddNew = [DropDown, DictName, Refill](QObject *, int &NewId, bool &DisplayNewText) {
        // Without a controller, or when nothing was added, the list and the selection stay as they
        // were.
        if (!MainCtrl || !MainCtrl->AddNewDictItem(DictName, NewId, DropDown))
            return;
        DisplayNewText = false;
        if (Refill)
            Refill();
        // Must follow the refill, because the new entry is not in the list loaded before it was
        // added.
        DropDown->SetKey(NewId);
    };
}

QString Shown(const QLineEdit *Edit)
{
    QString text = Edit->text();
    // Character code 4 inside the text becomes a blank, so "A", code 4, "B" is returned as "A B";
    // the field itself is not changed.
    text.replace(QChar(4), QLatin1Char(' '));
    return text;
}

// Negative keys count as no selection: -1 gives 0, so callers need only test for above 0.
int KeyOf(const TLsDropDownList *DropDown) { return qMax(0, DropDown->Key()); }

// Prefers the name stored in the book and falls back to the text in the field when no entry is
// selected or the person cannot be loaded.
QString StoredPersonName(const TLsDropDownList *DropDown)
{
    const int key = KeyOf(DropDown);
    TPersonOrg person;
    if (key > 0 && person.Load(key))
        return person.Name.trimmed();
    return Shown(DropDown).trimmed();
}

bool AcctNameTaken(const QString &Name)
{
    TStdAcct probe;
    return probe.NameExists(Name);
}

bool GroupNameTaken(const QString &Name)
{
    TStdGroup probe;
    return probe.NameExists(Name);
}

bool Refuse(TAcctGuideMain *Guide, const QString &Text, int Page, QWidget *Focus, bool Plain)
{
    return Guide->RefuseAt(Text, Page, Focus, Plain);
}

// Both refusals send the user to page 0, so the name field has to be on the first page. The check
// uses the trimmed name, but the field keeps its blanks: " Cash " is looked up as "Cash" and stays
// " Cash " on screen.
bool CheckNewAcctName(TAcctGuideMain *Guide, QLineEdit *Name, const QString &EmptyText, bool Plain)
{
    const QString name = Name->text().trimmed();
    if (name.isEmpty())
        return Refuse(Guide, EmptyText, 0, Name, Plain);
    if (AcctNameTaken(name))
        return Refuse(Guide, QStringLiteral("已有相同名称账户！"), 0, Name, Plain);
    return true;
}

// ------------------------------------------------------------------------------------------------
// TGuideSaveUnit

TGuideSaveUnit::TGuideSaveUnit()
    : m_query(std::make_unique<TLsQuery>()), m_quiet(std::make_unique<TExchangeBusyScope>()),
      m_unit(std::make_unique<TSaveUnit>(m_query.get()))
{
    // If the transaction could not start, the unit is failed from the outset and each later save
    // returns false without touching the book.
    m_ok = m_unit->Started();
}

TGuideSaveUnit::~TGuideSaveUnit()
{
    // Covers early returns and exceptions in the caller: leaving the scope without a Commit rolls
    // everything back.
    if (!m_done)
        Undo();
}

// Folds the result of the caller's own work into the unit. A failure sticks: after one false, a
// later true still returns false. The argument is evaluated before the call, so work written
// inside it runs even when the unit has already failed.
bool TGuideSaveUnit::Step(bool Result)
{
    m_ok = m_ok && Result;
    return m_ok;
}

bool TGuideSaveUnit::SaveAcct(TStdAcct &Acct)
{
    // Read before saving, because saving can give the object a new ID. The change is recorded even
    // if the save then fails, so that Undo can restore the old ID; an object whose ID stays the
    // same needs no record.
    const int oldID = Acct.ID;
    SaveObject(Acct);
    if (Acct.ID != oldID)
        m_saved.push_back({&Acct, nullptr, oldID});
    return m_ok;
}

bool TGuideSaveUnit::SaveGroup(TStdGroup &Group)
{
    const int oldID = Group.ID;
    SaveObject(Group);
    if (Group.ID != oldID)
        m_saved.push_back({nullptr, &Group, oldID});
    return m_ok;
}

bool TGuideSaveUnit::SaveObject(TBaseObject &Object)
{
    if (!m_ok)
        return false;
    try {
        // Exceptions derived from std::exception are logged and turned into a plain failure, so
        // callers need only check the result.
        m_ok = Object.Save();
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TGuideSaveUnit.SaveObject"));
        m_ok = false;
    }
    // Stays true once any object has been saved, even if a later one fails; Undo uses it to decide
    // whether the balances need reloading.
    m_moved = m_moved || m_ok;
    return m_ok;
}

// Acct must already be saved, since its ID goes into the entry. A zero amount succeeds without
// booking anything. With CapitalAcct 7, an amount of 500 becomes a transfer from account 7 to
// Acct; with CapitalAcct 0 it becomes an adjustment of 500 on Acct alone.
bool TGuideSaveUnit::BookOpeningBalance(TStdAcct &Acct, double Amount, TDateTime Date, int Person, int CapitalAcct)
{
    if (!m_ok)
        return false;
    const Currency amount = Currency::fromDouble(Amount);
    if (amount.isZero())
        return true;
    const QString description = QStringLiteral("新开户[") + Acct.Name + QStringLiteral("]");
    if (CapitalAcct < 1) {
        TCashAdjust adjust;
        adjust.SetAcct(Acct.ID);
        adjust.SetDirection(1); // the amount keeps the sign typed
        adjust.SetQuantity(amount);
        adjust.ObjectID = Acct.CurrType;
        adjust.SetTransDate(Date);
        adjust.PersonID = Person;
        adjust.Description = description;
        return SaveObject(adjust);
    }
    return BookTransfer(Acct, Amount, Date, Person, CapitalAcct);
}

bool TGuideSaveUnit::BookTransfer(TStdAcct &Acct, double Amount, TDateTime Date, int Person, int FromAcct)
{
    if (!m_ok)
        return false;
    TCashXfer transfer;
    transfer.SetFromAcct(FromAcct);
    transfer.SetToAcct(Acct.ID);
    transfer.SetObject(Acct.CurrType);
    transfer.SetAmount(Currency::fromDouble(Amount));
    transfer.SetTransDate(Date);
    transfer.PersonID = Person;
    transfer.Description = QStringLiteral("新开户[") + Acct.Name + QStringLiteral("]");
    return SaveObject(transfer);
}

bool TGuideSaveUnit::Commit()
{
    // A second call does nothing and returns the outcome of the first, or false after an Undo.
    if (m_done)
        return m_ok;
    m_ok = m_ok && m_unit->Commit();
    if (!m_ok) {
        Undo();
        return false;
    }
    m_done = true;
    // Released before ExchangeBusy is read, so this unit's own scope has ended when the refresh is
    // decided. If the flag is still set, the navigation bar is not refreshed.
    m_quiet.reset();
    if (!ExchangeBusy && RefreshNavBar) {
        win::WindowMessage message;
        message.msg = UM_REFRESHNAVBAR;
        RefreshNavBar->Dispatch(message);
    }
    return true;
}

void TGuideSaveUnit::Undo()
{
    // Set first, so the destructor does not undo a second time.
    m_done = true;
    m_ok = false;
    // The rollback comes before the reload further down, which must see the restored book. The
    // records are then walked backwards, so an object recorded twice ends with its earliest ID.
    m_unit->Rollback();
    // The objects and the in-memory mirrors go back to the book as it is again.
    // A new account's or group's online-banking password was kept under its new ID, which is free
    // again: it goes too (the next account given that ID must not find it).
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (it->acct) {
            // True only for an account created in this unit, for example old ID 0 and new ID 15.
            // The link and password are dropped under 15 before the ID is set back, since
            // afterwards that number would be lost.
            if (it->oldID <= 0 && it->acct->ID > 0) {
                if (TAcctDicLink *link = GetAcctDicLink())
                    link->RemoveItem(it->acct->ID);
                if (it->acct->Detail)
                    it->acct->Detail->ForgetPassword(it->acct->ID);
            }
            it->acct->ID = it->oldID;
            it->acct->Loaded = false;
        } else {
            if (it->oldID <= 0 && it->group->ID > 0 && it->group->Detail)
                it->group->Detail->ForgetPassword(it->group->ID, true);
            it->group->ID = it->oldID;
        }
    }
    m_saved.clear();
    if (m_moved)
        ReloadAcctObjBalance();
    // These actions run after the IDs and balances are restored, so they see the state from before
    // the unit.
    for (const std::function<void()> &action : m_atUndo)
        action();
    m_atUndo.clear();
    // Released last, so the busy scope also covers the reload and the undo actions.
    m_quiet.reset();
}

} // namespace acctguide

namespace acctguide {

// Acct is dereferenced without a test, so it must not be null.
void RunDetailSheet(TAcctGuideMain *Guide, TStdAcct *Acct, TLsDropDownList *Bank, QLineEdit *AcctNo,
                    const QString &Name)
{
    Guide->ShowAcctDetail(*Acct, Name, Bank, AcctNo);
}

} // namespace acctguide
