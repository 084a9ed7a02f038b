#pragma once
// "提醒设置": the switches of the five condition reminders and their conditions (balance limits of
// accounts, overdraft points of credit cards, price bands of securities and funds), and the budget
// that budget reminders read with its tolerance. A grid's rows are written to the book when they
// are submitted (adding a row, changing the item, saving); a row that fails its checks stays in
// edit on its page.
#include "DialogFormUnt.h"

#include "Currency.h"

#include <QString>

#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class TReminder;

class TRemindSetDlgFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TRemindSetDlgFm(QWidget *parent = nullptr);
    ~TRemindSetDlgFm() override;

    // Selects list item Item (0 to 4) and shows its page; false (the selection stays) when the rows
    // of the kind being left fail their checks.
    bool SelectItem(int Item);
    // The grid of reminder kind Kind (1 to 4).
    QTableWidget *Grid(int Kind) const;
    // Appends a row to the grid of the selected kind (after submitting it).
    void btnAddClick();
    void btndelClick();
    void btnSaveClick();
    // Checks and writes the changed rows of Kind; false at the first refused row.
    bool PostKind(int Kind);
    // Reads the tolerance edit and stores it.
    bool StorePercent();

    QListWidget *RemindSetList;
    QStackedWidget *PgRemindSet;
    QTableWidget *AcctSetGrid, *CreditSetGrid, *StockSetGrid, *FundSetGrid;
    QComboBox *RzComBudget;
    QLineEdit *edtPercent;
    QPushButton *btnAdd, *btndel, *btnSave, *btnCancel, *RzBitBtnHelp;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TChoice
    {
        int ID;
        QString Text;
    };
    void LoadKind(int Kind);
    void AddRow(int Kind, int ID, int ObjectID, Currency MinValue, Currency MaxValue);
    void ObjectChanged(int Kind, int Row);
    bool CheckRow(int Kind, int Row, int &ObjectID, Currency &MinValue, Currency &MaxValue);
    bool WriteRow(int Kind, int Row, int ObjectID, Currency MinValue, Currency MaxValue);
    bool RefuseRow(int Kind, int Row, int Column, const QString &Text);
    void FillBudgets();
    TReminder &Reminder();

    std::vector<TChoice> m_choices[5];
    TReminder *m_ownReminder = nullptr;
    int m_current = 0;
    bool m_loading = false;
};

namespace planning {
// Shows the dialog on item Item (1 to 4; others the first); true when closed by "保存".
bool ShowRemindSetDlg(int Item);
} // namespace planning
