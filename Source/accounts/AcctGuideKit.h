#pragma once
// What the account wizards share beyond their base: the frame of pages beside the picture panel,
// rows of labelled fields placed as the forms place them, the lists of owners, banks, currencies and
// capital accounts, the warning of a refused check, and the unit in which a wizard stores its
// accounts, groups and opening transactions all together or not at all.
#include "UAcctGuideMain.h"

#include "JetDate.h"
#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "MainCtrl.h"
#include "tvDatetimePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStringList>

#include <memory>
#include <vector>

class TBaseObject;
class TLsQuery;
class TSaveUnit;
class TStdAcct;
class TStdGroup;
class TExchangeBusyScope;

namespace acctguide {

using shell::TLsDropDownList;

// The page stack beside the picture panel: the client panel sized Width x Height, the panel and the
// stack placed above the button strip. The stack is the wizard's notebook.
QStackedWidget *MakeNoteBook(TAcctGuideMain *Guide, int Width = 560, int Height = 390);
// A page named Name (its caption for the button strip) at the end of the stack.
QWidget *AddPage(QStackedWidget *NoteBook, const QString &Name);
// A titled group over the page's width, from Top down Height pixels (-1: to the page's bottom).
QGroupBox *AddGroup(QWidget *Page, const QString &Title, int Top = 4, int Height = -1);
// Lines of a note, one under the other, at (X, Y) Width wide; the label is named Name when given.
QLabel *AddNote(QWidget *Parent, const QStringList &Lines, int X, int Y, int Width, const QString &Name = {});
// The light picture of the base at (X, Y) (an image named Name).
QLabel *AddHintImage(TAcctGuideMain *Guide, QWidget *Parent, int X, int Y, const QString &Name);
// The confirmation page: group " 确认信息 ", "请确认信息是否正确" and the read-only memo edtResult.
QPlainTextEdit *AddSummaryPage(QStackedWidget *NoteBook, const QString &Name);

// Rows of "label: field" placed downwards inside a group.
class TRows
{
public:
    explicit TRows(QWidget *Parent, int Top = 26, int LabelX = 14, int FieldX = 124, int FieldWidth = 230);
    QLabel *Label(const QString &Text); // a label of the next row, no field
    TLsDropDownList *DropDown(const QString &Label, const QString &Name, bool AllowNone = false);
    QLineEdit *Edit(const QString &Label, const QString &Name, int MaxBytes = 0);
    TLsCalcuEdit *Amount(const QString &Label, const QString &Name);
    // An amount edit of money, kept to the cent (rates and quantities use Amount).
    TLsCalcuEdit *Money(const QString &Label, const QString &Name);
    TLsDatetimePicker *Date(const QString &Label, const QString &Name);
    // The field of the row just added, turned into another place (for a second column).
    void Skip(int Pixels) { Y += Pixels; }
    // Puts Field (made by the caller) on the next row.
    void Place(const QString &Label, QWidget *Field, int Width = -1);

    QWidget *Parent;
    int Y, LabelX, FieldX, FieldWidth;
    QLabel *LastLabel = nullptr;
    static constexpr int RowHeight = 27;
};

QPushButton *AddButton(QWidget *Parent, const QString &Caption, const QString &Name, int X, int Y, int Width = 90);
QRadioButton *AddRadio(QWidget *Parent, const QString &Caption, const QString &Name, int X, int Y, int Width = 200);
QCheckBox *AddCheck(QWidget *Parent, const QString &Caption, const QString &Name, int X, int Y, int Width = 160);

// Lists of the wizards; each drop-down's add-new goes through the controller's dictionaries.
int BaseCurrency();
void FillOwners(TLsDropDownList *DropDown, bool AddNew = true);
void FillBanks(TLsDropDownList *DropDown, bool AddNew = true);
void FillCurrencies(TLsDropDownList *DropDown, int Selected, bool AddNew = true);
// Accounts that may pay an opening balance: cash, current, credit card, cheque, stock, bond, fund
// and foreign exchange accounts of CurrType without a capital account of their own.
void FillCapital(TLsDropDownList *DropDown, int CurrType);
// Cash, current and credit-card accounts of CurrType without a capital account.
void FillMoneyAccts(TLsDropDownList *DropDown, int CurrType);
// The add-new of a dictionary drop-down ("Family", "Currency", "Institution"): after the
// controller added an item the list is filled again by Refill and the new item selected.
void SetAddNew(TLsDropDownList *DropDown, const QString &DictName, std::function<void()> Refill = {});
// What a drop-down shows, for the summaries: its text with the column mark as a blank.
QString Shown(const QLineEdit *Edit);
// The key of a drop-down, 0 when nothing is chosen.
int KeyOf(const TLsDropDownList *DropDown);
// The name of the person or institution chosen in DropDown as the book keeps it ("A,B" stays
// whole, where the list shows "A | B"); the shown text when the book has no such row.
QString StoredPersonName(const TLsDropDownList *DropDown);

bool AcctNameTaken(const QString &Name);
bool GroupNameTaken(const QString &Name);

// A refused check: the warning (a plain box when Plain), the strip turned to Page (-1: stays),
// the focus on Focus when given. Always false, for "return Refuse(...)".
bool Refuse(TAcctGuideMain *Guide, const QString &Text, int Page, QWidget *Focus, bool Plain = false);

// The first checks of a new account's name: "EmptyText" when it is blank, "已有相同名称账户！" when
// another account has the trimmed name; both turn to the first page and focus the name.
bool CheckNewAcctName(TAcctGuideMain *Guide, QLineEdit *Name, const QString &EmptyText, bool Plain = false);

// The unit of one wizard's save: accounts, groups, transactions and settings stored by the
// model's classes inside one database transaction. Nothing of it reaches the book unless every
// part succeeded and Commit stored it; when it is undone the objects get their old IDs back, the
// account dictionary forgets the new accounts and the balance cache is read again. The parts'
// navigation notices wait for the commit, which sends one.
class TGuideSaveUnit
{
public:
    TGuideSaveUnit();
    ~TGuideSaveUnit();
    TGuideSaveUnit(const TGuideSaveUnit &) = delete;
    TGuideSaveUnit &operator=(const TGuideSaveUnit &) = delete;

    bool Ok() const { return m_ok; }
    // Each runs only while the unit is still good; false marks it failed.
    bool SaveAcct(TStdAcct &Acct);
    bool SaveGroup(TStdGroup &Group);
    bool SaveObject(TBaseObject &Object); // transactions, prices
    bool Step(bool Result);               // any other statement's result
    // The opening balance of a saved account: nothing for 0; a transfer from CapitalAcct when it
    // is 1 or more, else an adjustment; described "新开户[" + name + "]".
    bool BookOpeningBalance(TStdAcct &Acct, double Amount, TDateTime Date, int Person, int CapitalAcct);
    // The money of a new account paid in from FromAcct (0: from no account), as a transfer described
    // "新开户[" + name + "]" in the account's currency.
    bool BookTransfer(TStdAcct &Acct, double Amount, TDateTime Date, int Person, int FromAcct);
    bool Commit();
    // Run when the unit is undone, after the objects got their IDs back (caches to reread).
    void AtUndo(std::function<void()> Action) { m_atUndo.push_back(std::move(Action)); }

private:
    void Undo();

    struct TSaved
    {
        TStdAcct *acct;
        TStdGroup *group;
        int oldID;
    };
    std::unique_ptr<TLsQuery> m_query;
    std::unique_ptr<TExchangeBusyScope> m_quiet;
    std::unique_ptr<TSaveUnit> m_unit;
    std::vector<TSaved> m_saved;
    std::vector<std::function<void()>> m_atUndo;
    bool m_ok = false;
    bool m_done = false;
    bool m_moved = false; // a part moved the balance cache
};

} // namespace acctguide

namespace acctguide {
// The "详细资料..." step: the bank and the account number into the account's detail record, the
// detail sheet on it, and back (AcctNo may be none: the bank alone).
void RunDetailSheet(TAcctGuideMain *Guide, TStdAcct *Acct, TLsDropDownList *Bank, QLineEdit *AcctNo,
                    const QString &Name);
} // namespace acctguide
