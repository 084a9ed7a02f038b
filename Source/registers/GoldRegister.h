#pragma once
// The register of a gold account (TGoldRegisterFm): a read-only list of the account's gold trades,
// moves and cash movements, each opened and entered through its dialog; above the list the gold
// position (quantity, market value, cost, floating gain, realised income of the shown period, cash,
// total and average price per gram), computed through the shared holdings scratch table. The
// overview edits the account's attributes and keeps the latest gold price per gram by hand.
#include "DealForm.h"

#include <array>
#include <memory>

class QLineEdit;
class QPushButton;
class TGoldPrice;
class TLsStrings;

namespace registers {

class TGoldRegisterFm : public TDealFm
{
    Q_OBJECT
public:
    explicit TGoldRegisterFm(QWidget *parent = nullptr);
    ~TGoldRegisterFm() override;

    void RefreshGrid() override;
    // The base's, then the attribute rows and the price again (an edit saved or dropped).
    void RefreshOverview() override;
    int GetAcctList(QStringList &Names, QList<int> &Ids) override;
    bool CheckAttr(QTreeWidgetItem *Row) override;
    bool SaveAttr(QTreeWidgetItem *Row) override;
    void ArrangeDetailPanel() override;

    void FillGoldFooter();
    void FillGoldAttributes();
    // "保存": keeps the typed gold price per gram.
    void btnSaveClick();

    // The text a kept password shows as; the password itself is never shown.
    static const QString PasswordMask;

    QToolButton *sbBuy = nullptr, *sbSell = nullptr, *SBTrans = nullptr;
    QMenu *pmNewTrans = nullptr;
    QAction *miIn = nullptr, *miOut = nullptr, *miTransport = nullptr, *miAdjust = nullptr;
    // Edit0 quantity, Edit1 market value, Edit2 floating gain, Edit3 cost, Edit4 realised income,
    // Edit5 cash, Edit6 total, Edit7 average price.
    std::array<QLineEdit *, 8> Edits{};
    QWidget *pnlPrice = nullptr;
    QLineEdit *edtPrice = nullptr;
    QPushButton *btnSave = nullptr;

protected:
    QVariant CalcCell(int Row, const QString &FieldName, int Role) override;

private:
    void buildToolbar();
    void buildFooter();
    void buildPriceRow();
    void showStoredPrice();
    QTreeWidgetItem *attrRow(const QString &Caption) const;
    static int pickedKey(const TLsStrings &List, const QString &Text);

    std::unique_ptr<TGoldPrice> m_price;
    std::unique_ptr<TLsStrings> m_owners, m_institutions, m_cashAccts;
};

// Makes the page known to the controller by its class name (the register of account kind 14).
void RegisterGoldRegisterPage();

} // namespace registers
