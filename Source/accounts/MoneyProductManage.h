#pragma once
// The page of the book's bank wealth products (kind 15), which is also their register: the products
// with their purchase and maturity data, the total held and the total income in the base currency,
// every transaction of the products, and an attribute panel that stores the current product after
// each edit. Buying goes through the kind-15 wizard; early redemption and maturity through the
// transaction dialogs.
#include "ChildFormUnt.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>

class QAction;
class QLabel;
class QPushButton;
class QTreeWidgetItem;
class TDicList;
class TMoneyAcct;
class TTranslList;
class TtvInspector;

namespace shell {
class TLsBrowseGrid;
}

class TMoneyProductManagefm : public TChildForm
{
    Q_OBJECT
public:
    // The attribute rows, in the panel's order; the last five are hidden.
    enum Row {
        rName,
        rDescription,
        rOwner,
        rBeginDate,
        rTaxDeduct,
        rRate,
        rAcctNo,
        rClientNo,
        rContact,
        rBank,
        rTele,
        rTerm,
        rPassword,
        rNote,
        rRemind,
        rEndDate,
        rInformDays,
        rCardNo,
        rCapitalAcct,
        rFinished,
        RowCount
    };
    // A pick row's choices: text and object.
    using TPickItems = QList<std::pair<QString, int>>;
    // What the password row shows while a password is kept.
    static inline const QString PasswordMask = QStringLiteral("******");

    explicit TMoneyProductManagefm(QWidget *parent = nullptr);
    ~TMoneyProductManagefm() override;

    QString GetTitle() override { return QStringLiteral("理财产品列表"); }
    bool GetCanPrint() override;
    void RefreshData() override;

    // Reopens the products and the transactions, the two totals, then loads the first product.
    void Reload();
    // Clears the pick row's text and choices, adds Strings, and shows the one whose object is Selected.
    virtual void FillPickRow(QTreeWidgetItem *Row, const TPickItems &Strings, int Selected);
    // Loads the product and fills the panel from it; false when it does not load.
    bool LoadProduct(int AcctId);
    // Stores the panel into the loaded product; true when saved.
    bool StoreAttributes();

    int SelectedAcctId() const;
    bool SelectProduct(int AcctId);
    int LoadedAcctId() const;
    QTreeWidgetItem *AttrRow(Row R) const;

    void BuyClick();
    void DeleteClick();
    void DisableClick();
    void HideClick();
    void RedeemClick();
    void MatureClick();

    shell::TLsBrowseGrid *grdProducts = nullptr, *grdTrans = nullptr;
    TtvInspector *Inspector = nullptr;
    QLabel *lblHeldCaption = nullptr, *lblHeld = nullptr, *lblIncomeCaption = nullptr, *lblIncome = nullptr;
    QLabel *lblDeleteAcct = nullptr;
    QPushButton *btnRedeem = nullptr, *btnMature = nullptr;
    QAction *actBuy, *actDelete, *actDisable, *actHide;
    QAction *actShowFinishAccount, *actShowHiddenAccount, *actShowWriteOffAccount;
    double HeldTotal = 0;
    double IncomeTotal = 0;

protected:
    void PrintPage() override;

private:
    void FillPanel();
    void UpdateActions();
    void ShowOptionClick();
    bool RowBool(const char *Field) const;
    QString RowName() const;
    // The object of the pick row's shown text (0 when none matches).
    int PickedObject(QTreeWidgetItem *Row) const;

    std::unique_ptr<TMoneyAcct> Product;
    std::unique_ptr<TDicList> Products;
    std::unique_ptr<TTranslList> Trans;
    QList<QTreeWidgetItem *> m_rows;
    bool m_filling = false;
    bool m_reloading = false;
};
