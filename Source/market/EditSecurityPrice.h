#pragma once
// The price entry dialog: adds or changes the price of one security (kind 1), the net value of one
// open fund (kind 2) or the price of one non-traded treasury bond (kind 3) on one day.
#include "DialogFormUnt.h"

#include "Currency.h"
#include "JetDate.h"

#include <memory>

class QLabel;
class QPushButton;
class TLsCalcuEdit;
class TLsDatetimePicker;
class TStdTransObject;
namespace shell {
class TLsDropDownList;
}

namespace market {

class TEditSecurityPriceFm : public TDialogForm
{
    Q_OBJECT
public:
    TEditSecurityPriceFm(int ObjKind, const QString &PriceLabel, QWidget *parent = nullptr);
    ~TEditSecurityPriceFm() override;

    // Fills the drop-down and the fields as EditSecuPrice shows them.
    void Prepare(int ObjId, bool IsEdit, const QString &ObjName, TDateTime Day);
    // The id of the price saved, 0 when nothing was.
    int Result() const { return m_result; }

    void RzButtonOkClick();
    void selCodeCloseUp();

    shell::TLsDropDownList *selCode = nullptr;
    QLabel *lblCode = nullptr;
    QLabel *RzLabelCode = nullptr;
    QLabel *RzLabelDate = nullptr;
    TLsDatetimePicker *RzDateTimeEditDate = nullptr;
    QLabel *lblDate = nullptr;
    QLabel *RzLabelPrice = nullptr;
    TLsCalcuEdit *RzEditPrice = nullptr;
    QPushButton *RzButtonOk = nullptr;
    QPushButton *RzButtonCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Loads the object of the drop-down's key into m_object; false when none is picked.
    bool loadPicked();
    Currency priceOn(TDateTime Day);

    int m_kind;
    QString m_label;
    int m_result = 0;
    std::unique_ptr<TStdTransObject> m_object;
};

// Shows the entry dialog modally (ObjId below 1: the user picks the object; ObjName empty: no name
// in the caption). The id of the price saved, or 0.
int EditSecuPrice(int ObjId, bool IsEdit, const QString &ObjName, TDateTime Day, const QString &PriceLabel,
                  int ObjKind);

} // namespace market
