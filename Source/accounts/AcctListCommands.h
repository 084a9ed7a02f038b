#pragma once
// What the account list pages share: the commands on one account (delete, write off or re-open,
// hide or un-hide, group membership), the group delete, the base-currency total label and the cell
// drawing of their grids. Each command asks and warns as the pages do and says whether the book
// changed, so the page knows to reload.
#include <QHash>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QWidget;
class TDicList;
class TLsQuery;
class TSumList;

namespace shell {
class TLsBrowseGrid;
struct TLsGridColumn;
} // namespace shell

namespace acctlist {

// Moves List's open query to the row whose KeyField is Id and shows it in Grid; false when the
// query is closed or has no such row.
bool LocateRow(TDicList &List, shell::TLsBrowseGrid *Grid, const QString &KeyField, int Id);

// A grid column bound to Field.
shell::TLsGridColumn GridColumn(const QString &Field, const QString &Caption, int Width, bool Calculated = false);

// The group side of a list page: the group grid (icon and name) over the buttons "添加", "修改" and
// "删除", which run and follow the three actions. Grid receives the grid.
QWidget *BuildGroupPanel(shell::TLsBrowseGrid *&Grid, QAction *Add, QAction *Edit, QAction *Delete);

// The show options of the list pages, kept in the ini file under these keys of the page's section:
// finished, hidden and written-off accounts. Without settings they read false and are not kept.
bool ReadShowOption(const QString &Section, int Option);
void WriteShowOptions(const QString &Section, bool Finished, bool Hidden, bool WrittenOff);

// The base currency's ID and its Chinese name.
int BaseCurrency(QString &ChineseName);

// The total label: "%.2n", red below 0, else the page's window-text colour.
void ShowTotal(QLabel *Label, double Total, const QWidget *Page);

// The total in CurrType of the accounts of Rows (their ID in the field KeyField), as the balance
// sheet prints each: the cached balance exact to the ten-thousandth, to the cent in its own
// currency, converted and taken to the cent (AccountFigureIn), added. Sums, when given, gets each
// account's balance. Rows is left on its first row; a closed query adds to 0.
double SumAccountFigures(TLsQuery &Rows, const QString &KeyField, int CurrType, TSumList *Sums = nullptr);

// Asks Question (Yes/No); on Yes closes the account's register page (when CloseRegister) and deletes
// the account with everything recorded on it. True when it was deleted.
bool DeleteAccount(int Id, const QString &Question, bool CloseRegister);
// The question of the list pages' delete: "账户"<Name>"将被永久删除！…"; Affects names the
// deposit page's milder second line.
QString DeleteQuestion(const QString &Name, bool Affects);

// A written-off account is re-opened at once. Otherwise a balance other than exactly 0 refuses
// ("账户的余额不为0，您不能注销此账户！"), and on Yes to the question the account is written off
// (its register closed first when CloseRegister). True when the book changed.
bool WriteOffOrReopen(int Id, bool WrittenOff, const QString &Name, bool CloseRegister);

// Flips the account's hide flag and saves it. True when saved; Name and NowHidden tell the notice.
bool ToggleHidden(int Id, QString &Name, bool &NowHidden);
// The notice after hiding: "账户"<Name>"已被隐藏！…".
void ShowHiddenNotice(const QString &Name);

// The group submenu from Groups (IDs above 0): a radio item per group, "<无账户组>" (-1) first when
// any; a choice calls OnChoose with the item's group (-1 none).
void BuildGroupMenu(QMenu *Menu, TDicList &Groups, const std::function<void(int)> &OnChoose);
// Checks the items of the groups AcctId belongs to, "<无账户组>" when none.
void CheckGroupItems(QMenu *Menu, int AcctId);
// Leaves AcctId in group Tag only (in none when Tag is not above 0). True when saved.
bool SetAccountGroup(int AcctId, int Tag);

// Asks, then deletes the group (its accounts stay). True when deleted.
bool DeleteGroup(int Id, const QString &Name);

// How a list grid's cell is drawn.
enum class Cell {
    Flag,     // a mark when 1
    Balance,  // the page's balance of the row's account, "%.2n"
    Finished, // "已到期" when true
    Amount,   // money, "%.2n"
    Date,     // "yyyy-MM-dd"
    RatePct,  // a stored rate (fraction x 1,000,000) in percent
    Custom,   // CustomText of the cell
};

class TAcctCellDelegate : public QStyledItemDelegate
{
public:
    // Sums may be null when no column is a balance; KeyColumn holds the row's account ID.
    TAcctCellDelegate(const TSumList *Sums, int KeyColumn, QHash<int, Cell> Cells, QObject *Parent);

    std::function<QString(const QModelIndex &Index)> CustomText;
    // The text the cell shows.
    QString CellText(const QModelIndex &Index) const
    {
        QStyleOptionViewItem option;
        initStyleOption(&option, Index);
        return option.text;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override;

private:
    const TSumList *m_sums;
    int m_key;
    QHash<int, Cell> m_cells;
};

// A delegate that leaves Column without text (the group grid's icon number).
TAcctCellDelegate *NoTextColumnDelegate(int Column, QObject *Parent);

} // namespace acctlist
