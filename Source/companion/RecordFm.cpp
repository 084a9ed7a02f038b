/*
 * Takes one expense from the user and stores it in the open book. The public fields mirror the
 * controls: callbacks update them as the user picks, the setters push a value into a control and
 * read back what it holds, and TakeControls rereads the date, the ids and the note before a check.
 * Saving runs Validate, then asks the book whether the chosen account and category can still be
 * used, and only then fills and saves one transaction object that serves every entry. Showing the
 * window refills the lists before it selects keys in them.
 */
#include "RecordFm.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "EntryLists.h"
#include "KobbinBook.h"
#include "KobbinMainFm.h"
#include "KobbinSettings.h"

#include "IncExp.h"
#include "LsBmpButton.h"
#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "TypedFields.h"
#include "tvDatetimePicker.h"

#include "EntryCheck.h"
#include "SystemSizing.h"
#include "UserMessages.h"
#include "WindowMessages.h"
#include "tvUtils.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The longest note the book keeps, in GBK bytes.
constexpr int NoteBytes = 100;

} // namespace

// Builds the widgets, then the layout, then the callbacks; the date is set last, when OnChange is
// already in place. The lists stay empty here, since showEvent fills them from the book.
TRecordFm::TRecordFm(TKobbinBook &Book, TKobbinSettings &Settings, QObject *MainForm)
    : TKobbinWindow(QStringLiteral("Kobbin-记账"), QSize(525, 424), QStringLiteral("RecordFm.Bmp")), m_book(Book),
      m_settings(Settings), m_mainForm(MainForm), m_trans(std::make_unique<TIncExp>())
{
    setObjectName(QStringLiteral("TRecordFm"));

    edtTransDate = new TLsDatetimePicker(pnlOpr);
    edtTransDate->setObjectName(QStringLiteral("edtTransDate"));
    SelAcct = new shell::TLsDropDownList(pnlOpr);
    SelAcct->setObjectName(QStringLiteral("SelAcct"));
    edtMoney = new TLsCalcuEdit(pnlOpr);
    edtMoney->setObjectName(QStringLiteral("edtMoney"));
    edtMoney->FieldName = QStringLiteral("支出金额");
    edtMoney->DisplayFormat = QStringLiteral("0.00");
    edtMoney->Cents = true;
    edtMoney->setText(QStringLiteral("0.00"));
    SelCategory = new shell::TLsDropDownList(pnlOpr);
    SelCategory->setObjectName(QStringLiteral("SelCategory"));
    SelPerson = new shell::TLsDropDownList(pnlOpr);
    SelPerson->setObjectName(QStringLiteral("SelPerson"));
    // The person is optional: this list offers an empty choice, and PersonID 0 stands for it.
    SelPerson->AllowNone = true;
    SelPerson->DisplayNoneText = QStringLiteral("<无>");
    edtDesc = new QLineEdit(pnlOpr);
    edtDesc->setObjectName(QStringLiteral("edtDesc"));
    // The limit counts bytes, not characters: a Chinese character takes two bytes in GBK, so 100
    // bytes hold 50 of them.
    LimitEditBytes(edtDesc, NoteBytes);
    btnSave = new QPushButton(QStringLiteral("入账"), pnlOpr);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setMinimumSize(96, 30);
    lblCurrDBName = new QLabel(pnlOpr);
    lblCurrDBName->setObjectName(QStringLiteral("lblCurrDBName"));
    lblCurrDBName->setTextFormat(Qt::PlainText);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(14);
    const std::pair<const char *, QWidget *> rows[] = {{"入账日期", edtTransDate}, {"支出账户", SelAcct},
                                                       {"支出金额", edtMoney},     {"支出项目", SelCategory},
                                                       {"人员", SelPerson},        {"备注", edtDesc}};
    int row = 0;
    for (const auto &[text, field] : rows) {
        auto *label = new QLabel(QString::fromUtf8(text), pnlOpr);
        label->setBuddy(field);
        field->setMinimumWidth(260);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(field, row, 1);
        ++row;
    }
    // The empty third column takes the spare width, which keeps the fields next to their labels.
    grid->setColumnStretch(2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addStretch();

    Body()->addSpacing(6);
    Body()->addLayout(grid);
    Body()->addSpacing(18);
    Body()->addLayout(buttons);
    Body()->addStretch();
    Body()->addWidget(lblCurrDBName);

    edtTransDate->OnChange = [this](QObject *) { TransDate = edtTransDate->Date(); };
    SelAcct->OnCloseUp = [this](QObject *) { AcctID = SelAcct->Key(); };
    SelCategory->OnCloseUp = [this](QObject *) { CategoryID = SelCategory->Key(); };
    SelPerson->OnCloseUp = [this](QObject *) { PersonID = qMax(0, SelPerson->Key()); };
    // editingFinished comes only on Return or when the edit loses focus, so Description can lag
    // behind the text until TakeControls runs.
    connect(edtDesc, &QLineEdit::editingFinished, this, [this] { SetDescription(edtDesc->text().trimmed()); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });

    SetTransDate(jetdate::today());
}

// Defined here because the header only declares TIncExp, and unique_ptr needs the complete type to
// delete it.
TRecordFm::~TRecordFm() = default;

// CategoryID follows the key the list reports after the selection, not the argument. A negative
// key becomes 0, which Validate refuses as no choice.
void TRecordFm::SetCategoryID(int ID)
{
    SelCategory->SetKey(ID);
    CategoryID = qMax(0, SelCategory->Key());
}

void TRecordFm::SetAcctID(int ID)
{
    SelAcct->SetKey(ID);
    AcctID = qMax(0, SelAcct->Key());
}

// Works like SetCategoryID, but here 0 is a valid result, as Validate does not ask for a person.
void TRecordFm::SetPersonID(int ID)
{
    SelPerson->SetKey(ID);
    PersonID = qMax(0, SelPerson->Key());
}

void TRecordFm::SetTransDate(TDateTime Date)
{
    TransDate = Date;
    edtTransDate->SetDate(Date);
}

void TRecordFm::SetDescription(const QString &Text)
{
    Description = Text;
    // Equal text is not set again, because setText would move the cursor to the end and drop the
    // undo history.
    if (edtDesc->text() != Text)
        edtDesc->setText(Text);
    Description = edtDesc->text(); // as the edit keeps it (at most the note's bytes)
}

// Selects nothing itself: a caller that wants to keep a choice must copy the id beforehand and set
// it again afterwards.
void TRecordFm::FillLists()
{
    TDBConnect *connection = m_book.Connection();
    SelCategory->Clear();
    GetExpenseCategories(connection, SelCategory->Items());
    SelAcct->Clear();
    GetAccounts(connection, SelAcct->Items());
    SelPerson->Clear();
    GetPersons(connection, SelPerson->Items());
}

TDateTime TRecordFm::DefaultDate(int DefTransDate, TDateTime Today)
{
    const QDate today = jetdate::toDate(Today);
    if (!today.isValid())
        return Today;
    switch (DefTransDate) {
    case 1:
        // dayOfWeek runs from 1 for Monday to 7 for Sunday: a Wednesday gives 7 - 3 = 4 days on,
        // and a Sunday gives 0 and stays.
        return jetdate::fromDate(today.addDays(7 - today.dayOfWeek()));
    case 2:
        return jetdate::fromDate(QDate(today.year(), today.month(), today.daysInMonth()));
    default:
        return jetdate::fromDate(today);
    }
}

// The date rule comes from the settings, the account from the book. Category and person are left
// alone, so a caller that refilled the lists has to restore those two itself.
void TRecordFm::ApplyDefaults()
{
    SetTransDate(DefaultDate(m_settings.DefTransDate(), jetdate::today()));
    SetAcctID(m_book.GetDefaultAcctID());
    SetDescription(Description);
}

void TRecordFm::TakeControls()
{
    TransDate = edtTransDate->Date();
    AcctID = qMax(0, SelAcct->Key());
    CategoryID = qMax(0, SelCategory->Key());
    PersonID = qMax(0, SelPerson->Key());
    SetDescription(edtDesc->text().trimmed());
}

// Moves the focus before the message opens, so the user is back in the faulty field once it
// closes. The result is false in every case, which lets Validate refuse and return in one
// statement.
bool TRecordFm::Refuse(const QString &Text, QWidget *Focus)
{
    if (Focus)
        Focus->setFocus();
    ShowMsgBox(Text, KobbinHintTitle(), MB_ICONWARNING);
    return false;
}

// Rereads the controls first, so the checks see what is on screen even if no callback has run.
// TransDate then takes the date that CheckDate parsed from the typed text.
bool TRecordFm::Validate()
{
    TakeControls();
    if (const TFieldFault fault = CheckTypedFields(pnlOpr); !fault.Message.isEmpty())
        return Refuse(fault.Message, fault.Field);
    TDateTime date = 0;
    if (const QString message = entrycheck::CheckDate(edtTransDate->text(), QStringLiteral("入账日期"), date);
        !message.isEmpty())
        return Refuse(message, edtTransDate);
    TransDate = date;
    Currency amount;
    // An empty amount is let past this refusal so that the zero test below can ask for an amount
    // instead.
    if (const QString message = edtMoney->CheckAmount(QStringLiteral("支出金额"), amount); !message.isEmpty()
        && !edtMoney->text().trimmed().isEmpty())
        return Refuse(message, edtMoney);
    if (amount == Currency())
        return Refuse(QStringLiteral("请输入金额。"), edtMoney);
    if (CategoryID == 0)
        return Refuse(QStringLiteral("请选择支出项目。"), SelCategory);
    if (AcctID == 0)
        return Refuse(QStringLiteral("请选择账户。"), nullptr);
    return true;
}

// Each early return comes before the clearing at the end, so a refusal or a failed write leaves
// the entry as typed.
void TRecordFm::btnSaveClick()
{
    if (!Validate())
        return;
    // The lists may be older than the book: an account or category gone since is chosen again.
    TDBConnect *connection = m_book.Connection();
    const bool accountGone = !IsUsableAccount(connection, AcctID);
    const bool categoryGone = !IsExpenseCategory(connection, CategoryID);
    if (accountGone || categoryGone) {
        // The ids are copied before FillLists empties the lists. Only the vanished choice drops to
        // 0; the other one and the person are selected again. If both are gone, the category is
        // asked for first.
        const int category = categoryGone ? 0 : CategoryID;
        const int account = accountGone ? 0 : AcctID;
        const int person = PersonID;
        FillLists();
        SetCategoryID(category);
        SetAcctID(account);
        SetPersonID(person);
        if (categoryGone)
            Refuse(QStringLiteral("请选择支出项目。"), SelCategory);
        else
            Refuse(QStringLiteral("请选择账户。"), SelAcct);
        return;
    }
    Currency amount;
    // Validate keeps its parsed amount to itself, so the same text is parsed again here.
    edtMoney->CheckAmount(QStringLiteral("支出金额"), amount);

    m_trans->SetCategory(CategoryID); // the category's kind gives the amount its sign
    m_trans->SetTransDate(TransDate);
    m_trans->SetSum(amount);
    m_trans->SetAcctID(AcctID);
    m_trans->PersonID = PersonID;
    m_book.GetDefaultAcctID();
    m_trans->Description = Description;
    if (const auto said = RefusedWrite(QStringLiteral("保存失败"), [&] { return m_trans->Save(); })) {
        ShowMsgBox(*said, KobbinHintTitle(), MB_ICONWARNING);
        return;
    }
    ShowMsgBox(QStringLiteral("添加成功。"), KobbinAppTitle(), MB_ICONINFORMATION);
    m_settings.SetLastRecTransDate(jetdate::today());
    m_trans->Clear();
    // The date and the account stay for the next entry; amount, category, person and note start
    // empty.
    edtMoney->SetValue(0);
    SetCategoryID(0);
    SetPersonID(0);
    SetDescription(QString());
}

// UM_RESETENTRY arrives from the settings window after a save: the note is emptied and the new
// default date and account are taken. Other window messages are consumed without effect.
bool TRecordFm::event(QEvent *e)
{
    if (e->type() == win::WindowMessageEvent::Type()) {
        const auto *m = static_cast<win::WindowMessageEvent *>(e);
        if (m->msg() == UM_RESETENTRY) {
            SetDescription(QString());
            ApplyDefaults();
        }
        return true;
    }
    return QWidget::event(e);
}

void TRecordFm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window; stopping here keeps the date and account already chosen.
    if (e->spontaneous())
        return;
    // Copied first because the lists are about to be rebuilt. The account needs no copy, as
    // ApplyDefaults sets it.
    const int category = CategoryID;
    const int person = PersonID;
    FillLists();
    SetCategoryID(category);
    SetPersonID(person);
    ApplyDefaults();
    const QString file = m_book.FileName();
    lblCurrDBName->setText(QStringLiteral("当前账簿：") + QFileInfo(file).completeBaseName());
    lblCurrDBName->setToolTip(QStringLiteral("当前账簿：") + file);
    ReportKobbinState(m_mainForm, 1);
    raise();
}

void TRecordFm::closeEvent(QCloseEvent *e)
{
    // Qt also delivers a close event to a window that is already hidden; state 0 is reported only
    // when the window was really showing.
    const bool showing = isVisible();
    e->accept();
    if (showing)
        ReportKobbinState(m_mainForm, 0);
}
