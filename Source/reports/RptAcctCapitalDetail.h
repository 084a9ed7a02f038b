#pragma once
// "资金流量表": the money that flowed into and out of the cash, bank, card, cheque, securities, bond,
// fund and foreign-exchange accounts in a period: each movement (or, without details, each kind of
// movement summed) with its inflow or outflow in the moved currency, optionally grouped by account
// with subtotals in the account's currency, and the overall inflow and outflow in the base currency.
// Every sum is worked out before the rows are laid out. The movements are kept as small fixed records
// (names and descriptions once each); the printed rows are made as the report's pages are shown.
#include "ReportForm.h"

#include "Currency.h"
#include "JetDate.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class TLsDatetimePicker;

namespace reports {

// One movement (or one summed kind of movement) of the report. Texts are places in the text list of
// the movements (TCapitalFlowLines::Texts).
struct TCapitalFlowRow
{
    int AcctID = 0;
    int AcctType = 0;
    int TransObjectID = 0; // the currency moved
    int AcctCurrType = 0;  // the account's currency
    int TransType = 0;
    int CategoryID = 0;
    int Day = 0; // the date, a whole day serial
    int TransName = 0, Description = 0;
    Currency Amount;          // inflow positive, outflow negative, in the moved currency
    Currency AcctLocalAmount; // in the account's currency
    Currency BaseAmount;      // in the base currency
    bool Inflow() const { return Amount >= Currency(); }
};

// The movements of one build with the names they show.
struct TCapitalFlowLines
{
    std::vector<TCapitalFlowRow> Rows;
    QStringList Texts;
    QHash<int, QString> Accts, Currencies, Categories;
};

class TRptAcctCapitalDetailFm : public TReportFormFm
{
    Q_OBJECT
public:
    explicit TRptAcctCapitalDetailFm(QWidget *parent = nullptr);
    ~TRptAcctCapitalDetailFm() override;

    QString GetTitle() override;
    void SetDefaultOptions() override;
    void BuildReport() override;
    void OptionsChanged() override;

    // The rows of the last build in report order, and the totals in the base currency.
    const std::vector<TCapitalFlowRow> &Rows() const { return m_lines->Rows; }
    Currency InAll() const { return m_inAll; }
    Currency OutAll() const { return m_outAll; }

    void CbDateSectChange(int Index);

    QComboBox *CbDateSect = nullptr;
    TLsDatetimePicker *edBeginDate = nullptr, *edEndDate = nullptr;
    QCheckBox *AcctGroupCk = nullptr, *RzCBListChild = nullptr, *ckbShowDescription = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildStrip();
    void LoadRows();
    void ManualBuild();
    void SaveSet();

    std::shared_ptr<TCapitalFlowLines> m_lines = std::make_shared<TCapitalFlowLines>();
    Currency m_inAll, m_outAll;
    bool m_loading = false;
};

} // namespace reports
