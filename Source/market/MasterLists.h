#pragma once
// The master lists of listed securities, open funds and non-traded treasury bonds. Each is a page of
// its own with a grid, its actions and a context menu; the securities master page shows all three
// on its tabs and drives them through its own tool bar.
#include "ChildFormUnt.h"

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class TDicList;

namespace shell {
class TLsBrowseGrid;
}

namespace market {

// What the three lists share: the grid over a list query, the add, edit, delete and price history
// actions, the context menu, the data-change hook of the host.
class TMasterListFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TMasterListFm(QWidget *parent = nullptr);
    ~TMasterListFm() override;

    QString GetTitle() override { return windowTitle(); }
    bool GetCanPrint() override;
    void ApplyTheme() override;

    // The row's TransObjID, 0 when there is none.
    int CurrentId() const;
    // Finds a row by its id; false when it is not listed.
    bool Locate(int Id);
    // The text of a cell as the grid shows it.
    virtual QString CellText(int Column, const QString &Raw) const;
    QString ShownText(int Row, int Column) const;
    virtual void UpdateActions();

    shell::TLsBrowseGrid *LsBGSecurity = nullptr;
    QAction *actAddSecurity = nullptr, *actEditSecurity = nullptr, *actDeleteSecurity = nullptr,
            *actPriceHistory = nullptr;
    QMenu *pmSecurity = nullptr;
    QLabel *lblName = nullptr;
    std::unique_ptr<TDicList> List;
    // The host's hook, run after every row change.
    std::function<void()> OnDataChange;

protected:
    QAction *MakeAction(const char *Name, const QString &Text);
    QToolButton *AddToolButton(const char *Name, QAction *Action);
    QToolButton *AddToolButton(const char *Name, const QString &Text);
    // Opens the grid over List after Open ran on it, keeping the current row when it is still listed.
    void ShowRows(const std::function<bool()> &Open);
    void PrintPage() override;
    void ContextMenu(const QPoint &At);
};

class TSecurityListFm : public TMasterListFm
{
    Q_OBJECT
public:
    explicit TSecurityListFm(QWidget *parent = nullptr);

    void RefreshData() override;
    QString CellText(int Column, const QString &Raw) const override;
    void UpdateActions() override;

    // The type the filter shows (0: all).
    int FilterType() const { return m_filter; }
    // Ticks the item of Type (no item: none ticked, all listed); refreshes only when it changed.
    void SelectFilter(int Type);
    // The filter items, in menu order.
    QList<QAction *> FilterItems() const { return m_filterItems; }

    void actAddSecurityExecute();
    void actEditSecurityExecute();
    void actDeleteSecurityExecute();
    void actPriceHistoryExecute();
    void actConvertCodeExecute();
    void sbUpdatePriceClick();
    void sbSecurityQuotaClick();
    void sbCustomClick();

    QAction *actConvertCode = nullptr;
    QMenu *PopupMenu = nullptr;
    QToolButton *sbCustom = nullptr;

    // Stand-ins for the dialogs the list opens (tests replace them).
    static std::function<int(int Id, int Type)> &SecurityEditor();
    static std::function<int(int Id)> &CodeConverter();

private:
    void WriteFilter();
    int m_filter = 0;
    QList<QAction *> m_filterItems;
};

class TOpenFundsListFm : public TMasterListFm
{
    Q_OBJECT
public:
    explicit TOpenFundsListFm(QWidget *parent = nullptr);

    void RefreshData() override;
    QString CellText(int Column, const QString &Raw) const override;

    void actAddSecurityExecute();
    void actEditSecurityExecute();
    void actDeleteSecurityExecute();
    void actPriceHistoryExecute();
    void sbUpdatePriceClick();
    void sbFundQuotaClick();

    static std::function<int(int Id)> &FundEditor();
};

class TNMarketBondListFm : public TMasterListFm
{
    Q_OBJECT
public:
    explicit TNMarketBondListFm(QWidget *parent = nullptr);

    void RefreshData() override;
    QString CellText(int Column, const QString &Raw) const override;

    void actAddSecurityExecute();
    void actEditSecurityExecute();
    void actDeleteSecurityExecute();

    static std::function<int(int Id)> &BondEditor();
};

// The book's price history of an object (1 security, 2 fund) with the price label; none until the
// price pages install it.
std::function<void(int ObjectId, int Kind, const QString &PriceLabel)> &PriceHistoryHook();

} // namespace market
