#pragma once
// What the registers of holdings accounts (securities, bonds, funds) share: money texts in the
// footer and trees, the pick rows of the attribute inspector and the attribute rows they share, and
// their common page (TInvestRegisterFm) with the overview's filling and order of refresh.
#include "AcctKinds.h"
#include "DealForm.h"
#include "LsDropDownList.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

class QLineEdit;
class QMenu;
class QToolButton;
class QTreeWidgetItem;
class TPieFrame;
class TStdAcct;
class TStockTrans;
class TtvInspector;
namespace shell {
class TLsTreeCloumDropDownList;
}

namespace registers::investkit {

// A footer edit showing Value with two decimals, red when negative.
void ShowMoney(QLineEdit *Edit, double Value);
// The object of a pick list's text; 0 when the text is not in the list.
int ObjectOf(const TLsStrings &List, const QString &Text);
// The text of the first item whose object is Key; empty when none.
QString TextOf(const TLsStrings &List, int Key);
// A pick row of the inspector listing List, showing Value.
QTreeWidgetItem *PickRow(TtvInspector *Insp, const QString &Caption, const TLsStrings &List, const QString &Value);
// Field names compare without regard to case.
bool SameField(const QString &A, const char *B);

// The kinds of account that can hold the money of a holdings account.
inline constexpr TKindSet MoneyAcctKinds = KindSet({1, 2, 3, 4, 8, 9, 10, 12});

// The grid's money-account drop-down of a holdings account: the open money accounts of Currency,
// and Current (an account the filter drops) when the row names one.
void FillMoneyAcctBox(shell::TLsTreeCloumDropDownList *Box, int Currency, int Current);

// An item of the balance cache an account holds, valued in the account's currency: Rate is the
// value of one unit (Dealt: its latest deal's price, no closing price known); Name, for an object
// other than that currency, its name with character 4 as a blank.
struct THeldItem
{
    int Object = 0;
    double Quantity = 0, Cost = 0, Rate = 0;
    bool Dealt = false;
    QString Name;
};
// The items of AcctID with a quantity, in the cache's order.
QList<THeldItem> HeldItems(int AcctID, int Currency);

// What the balance cache holds for an account in its currency: its holdings at their prices
// (Market) and its own money (Cash).
struct THoldingsMoney
{
    double Market = 0, Cash = 0;
};
THoldingsMoney HoldingsMoney(int AcctID, int Currency);

// The state row "最后交易日期" of the account's last transaction (empty without one).
void ShowLastTransDate(TtvInspector *Stat, TStdAcct *Acct);

// The attribute rows every holdings account has, with the pick lists behind them. Load fills the lists
// for the account; the Add… calls add their rows in the order a register wants; Check refuses an
// empty or taken name with a box; Save copies the rows into the account (not stored yet). The password
// row never shows the secret: a fixed mask says one is kept, and only an edit of the row replaces it.
class TInvestAttrRows
{
public:
    void Load(const TStdAcct &Acct);
    // "账户名称", "账户说明", "账号", "金融机构", "资金账户".
    void AddHead(TtvInspector *Insp, const TStdAcct &Acct) const;
    // "联系人", "电话", "账户所有人".
    void AddContact(TtvInspector *Insp, const TStdAcct &Acct) const;
    // "账户币种", read-only.
    static void AddCurrency(TtvInspector *Insp, const TStdAcct &Acct);
    // "密码", "备注".
    static void AddTail(TtvInspector *Insp, const TStdAcct &Acct);
    static bool Check(const TtvInspector *Insp, TStdAcct &Acct);
    void Save(const TtvInspector *Insp, TStdAcct &Acct) const;

private:
    TLsStrings m_institutions, m_cashAccts, m_owners;
};

} // namespace registers::investkit

namespace registers {

class THoldingsTab;

// The page of a holdings account. The overview shows the shared attribute rows (a register adds its
// own between them and reads them back), the state rows "最后交易日期" and "资金余额" and the
// holdings panel: a tree with a header of its own and a pie beside it. The grid's money accounts are
// those of the account's currency; a stored row takes typing only when of a kind the register types.
// The footer shows the market value, the free cash, the money of unfinished subscriptions and the
// total.
class TInvestRegisterFm : public TDealFm
{
    Q_OBJECT
public:
    explicit TInvestRegisterFm(QWidget *parent = nullptr);
    ~TInvestRegisterFm() override;

    void ArrangeDetailPanel() override;
    void ArrangePanels() override;
    // The free cash back to "0.00", the base's refresh, then the attributes, the state and the
    // detail panel's arrangement.
    void RefreshOverview() override;
    // The account kind's word in LbAcctType; market value, free cash (less the money of unfinished
    // subscriptions), that money, and their total.
    void UpdateTotals() override;
    void FillCAcctList(const QVariant &CurrentCAcct) override;
    bool RowChanged() override;
    bool CheckAttr(QTreeWidgetItem *Row) override;
    bool SaveAttr(QTreeWidgetItem *Row) override;
    // The amount columns every holdings grid remembers per posted row.
    void InitColumns() override;
    // Whether the Commission column holds money (a stock's commission) rather than a fee rate or a
    // bond's accrued interest per 100 of face value.
    bool SecurityCommissionIsMoney = false;
    // The accounts of the register's kind, the shown one included.
    int GetAcctList(QStringList &Names, QList<int> &Ids) override;
    // A typed kind chosen in the kind column's menu relabels the row (other kinds keep theirs).
    void ApplyCellAction(QAction *Sender) override;
    // The base's, then the dialog of a purchase (BuyKind).
    void AddRow() override;
    // With a holdings tab: what that tab has (printing, find), and the export button before "如何做"
    // there and before "选项" on the grid; without one, the base's.
    bool GetCanPrint() override;
    void UpdateToolButtons() override;
    bool PageSearch() override;
    void SbSaveToXlsClick() override;

    // The objects a row of Kind may name, into the object column's drop-down (FillRowObjects).
    void FillRowObjectList(int Kind);
    // The object column's button: the list for the row's kind under the cell; a choice names it.
    void ObjectCodeButtonClick();
    // Names an object in the current row, as a choice in the drop-down does.
    void ChooseObject(int ObjectId);

    TPieFrame *Pie = nullptr;
    QTreeWidgetItem *StateCashRow = nullptr;
    QToolButton *SBTrans = nullptr; // "其它活动": the base's first button, dropping the menu of other kinds
    QMenu *pmAccountDetail = nullptr; // the report pages of the holdings panel
    QWidget *HoldingsHost = nullptr;  // the holdings tab's place, when the register has one

protected:
    // The account kind the register shows (its switch menu, "创建新账户").
    virtual int AccountKind() const = 0;
    // The kind a new deal opens with ("新添" on a read-only grid): the purchase.
    virtual int BuyKind() const = 0;
    // The kinds typed into the grid, and the label a typed row of Kind carries.
    virtual bool IsTypedKind(int Kind) const = 0;
    virtual QString TypedKindLabel(int Kind) const = 0;
    // The objects (securities, funds, bonds) a row of Kind may name.
    virtual void FillRowObjects(int Kind, TLsStrings &List) = 0;
    // The name of the object of a row as the grid shows it.
    virtual QString ObjectText(int ObjectId) const = 0;
    // The decimals the grid shows Field with; -1 for a column that is no figure.
    virtual int FieldDecimals(const QString &Field) const = 0;
    // Works out the row's amounts again after a field that RecalcFields names was typed.
    virtual void RecalcTypedRow() {}
    // The current row moved (or a new row was dropped): buttons that follow the row.
    virtual void TypedRowMoved() {}
    // Names, objects, the money account and the figures as the grid shows them: a figure of the
    // current row shows the value remembered at its last post unless typed now; whole quantities
    // (0 decimals) show two when they have a fraction.
    QVariant CalcCell(int Row, const QString &FieldName, int Role) override;

    // A text button of the toolbar named Name; Tag says on which tabs it shows (none when invalid).
    QToolButton *AddToolButton(const char *Name, const char *Caption, const QVariant &Tag);
    // Front at the toolbar's start, AfterOption just after "选项"; HelpPage answers "如何做" when given.
    void PlaceToolButtons(std::initializer_list<QToolButton *> Front, std::initializer_list<QToolButton *> AfterOption,
                          const QString &HelpPage = QString());
    // AddPrice opens the price editor for a price of ObjectKind captioned PriceLabel, Download the
    // online update of that kind; either reloads the page when it stored a price.
    void ConnectPriceButtons(QToolButton *AddPrice, QToolButton *Download, const QString &PriceLabel, int ObjectKind);
    // A node of the holdings tree named Name, its figure columns from FirstFigure on right-aligned.
    QTreeWidgetItem *AddHoldingsNode(const QString &Name, int FirstFigure);
    // Value with two decimals in Column of Node, red when negative.
    static void ShowNodeMoney(QTreeWidgetItem *Node, int Column, double Value);
    // The base's first button becomes "其它活动" (on the tabs of Tag), dropping Menu under it.
    void UseAppendForMenu(QMenu *Menu, int Tag);
    struct TMenuItem
    {
        const char *Name, *Caption; // no Name: no object name; no Caption: a separator
        int Kind;
    };
    // A menu of kinds (each item's data is its kind).
    QMenu *BuildKindMenu(const char *ObjectName, std::initializer_list<TMenuItem> Items);
    // The kind column's menu: each caption enters the kind beside it.
    void AddCellActions(std::initializer_list<std::pair<const char *, int>> Items);
    struct TReportItem
    {
        const char *Name, *Caption, *Page; // Page: the class name of the report page
    };
    // "创建新账户" makes another account of AccountKind; pmAccountDetail opens Reports.
    void BuildAccountMenus(std::initializer_list<TReportItem> Reports);
    // The grid's events of typed rows: a new row gets kind -1 and 0 in ZeroOnNew; a change of a field
    // in RecalcFields works the amounts out again; only the Editable fields take typing; the object
    // column's drop-down is named BoxName.
    void BuildTypedGrid(const char *BoxName, std::initializer_list<const char *> ZeroOnNew,
                        std::initializer_list<const char *> RecalcFields, std::initializer_list<const char *> Editable);
    // The grid with Columns (made once: the kind and balance columns worked out, the object column's
    // button, description and person hidden) over the account's investment rows of the period, at
    // its end.
    void OpenTypedGrid(QList<shell::TLsGridColumn> Columns);
    // The holdings tab: Tab in its place; its history and rows follow into History and the search.
    void PlaceHoldingsTab(THoldingsTab *Tab, QToolButton *History);
    // The rows' kind check: a kind and an object (NoObject says which is missing).
    bool CheckRowHead(const QString &NoObject);
    // A warning box of Text; false.
    static bool RefuseRow(const QString &Text);
    // Fields of the row set to 0 (those the row has).
    void ClearRowFields(std::initializer_list<const char *> Fields);
    // What every typed deal takes from its row: its ID (0 when new), date, person, description, this
    // account and the row's object; PostAmount back to 0.
    void FillTypedDeal(TStockTrans &Deal);
    // PostAmount := Signed when the money stays in this account's own balance (no other money
    // account pays or receives it).
    void SetOwnPostAmount(int CashAcct, double Signed);
    // Saves Deal: its ID, -1 when the book refuses.
    static int SaveTypedDeal(TStockTrans &Deal);

    shell::TLsTreeCloumDropDownList *ObjectBox = nullptr;
    THoldingsTab *HoldingsTab = nullptr;
    bool m_calculating = false; // amounts being written: their changes recompute nothing
    // The kind's word in the footer's "账户类型：(currency)word".
    virtual QString KindWord() const = 0;
    // The footer's figure of the money of unfinished subscriptions.
    virtual QLineEdit *FrozenEdit() const = 0;
    // Whether that money is set apart from the free cash and counted once in the total (securities,
    // funds), or stays in the cash and comes off the total (bonds).
    virtual bool FrozenSetApart() const { return true; }
    // The attribute rows: base, the shared head, contact and currency rows; then the tail.
    virtual void AddAttributeRows(TStdAcct &Acct);
    // After the shared rows were copied into Acct: a register's own rows.
    virtual void ReadAttributeRows(TStdAcct &Acct) { Q_UNUSED(Acct); }
    // The holdings panel (Title may be empty: none yet), its tree's Headers, the panel's menu, the
    // pie and the state rows; the pie takes 1/PieDivisor of the width per figure column.
    void BuildHoldingsPanel(const QString &Title, const QStringList &Headers, QMenu *DetailMenu, int PieDivisor);
    // The state row of the free cash, captioned with the account's currency.
    void ShowStateCash(double Cash);
    // The holdings tree emptied for a refill (not drawn until ShowHoldingsPie) under Title followed
    // by the account currency's name in brackets.
    void BeginHoldingsTree(const QString &Title);
    struct TPieSlice
    {
        QString Name;
        bool Keep = false; // a slice of its own whatever its place
        double Value = 0;
    };
    // The tree drawn again; the pie of Slices, shown only with a slice.
    void ShowHoldingsPie(const QList<TPieSlice> &Slices);

    investkit::TInvestAttrRows m_attrRows;

private:
    void FillAttributes();
    void FillState();

    int m_pieDivisor = 6;
};

} // namespace registers

