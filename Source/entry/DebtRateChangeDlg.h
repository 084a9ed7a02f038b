#pragma once
// "利率调整历史": the rate changes of a loan (from each day on the loan bears the given annual
// rate), listed by day, added, changed and deleted through the loan. A change the book refuses
// leaves the list as it was and says "保存失败"; a loan keeps at least one rate.
#include "DialogFormUnt.h"

#include "JetDate.h"

#include <functional>
#include <memory>

class QGroupBox;
class QPushButton;
class QTreeWidget;
class TDebtAcct;

class TRateChangeDlg : public TDialogForm
{
    Q_OBJECT
public:
    explicit TRateChangeDlg(QWidget *parent = nullptr);
    ~TRateChangeDlg() override;

    // Shows the history of the loan AcctID when it loads.
    static void Execute(int AcctID);
    // The entry of one change (tests put their own in): TDebtRateSetDlg::Execute.
    static std::function<bool(TDateTime &RateDate, qint64 &Rate)> &RateSetHook();

    // Fills the list from the loan; false (said) when it is no loan of the book.
    bool LoadAcct(int AcctID);
    // The row of RateDate takes Rate (per cent x 10000); a row is added when none has that day.
    void SetRateRow(qint64 Rate, TDateTime RateDate);

    void btnNewClick();
    void btnEditClick();
    void btnDelClick();

    QGroupBox *gbRateChange = nullptr;
    QTreeWidget *tlRateChange = nullptr;
    QPushButton *btnNew = nullptr, *btnEdit = nullptr, *btnDel = nullptr, *btnClose = nullptr;

    int AcctID = 0;
    std::unique_ptr<TDebtAcct> DebtAcct;

private:
    // Asks for the change and stores it through the loan.
    void editRate(TDateTime Date, qint64 Rate);
};
