#pragma once
// The base of the two watch-list pages ("股票行情", "基金行情"): the favourites (the book's
// IsOptional flag) in a grid on the left, a drop-down of every security or fund with buttons to add
// and delete favourites, and on the right the live quote panels the user opened, stacked in a
// scroll box. Each panel carries its object's id as its help keyword.
#include "ChildFormUnt.h"

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TDicList;
class TtvScrollBox;

namespace shell {
class TLsBrowseGrid;
class TLsDropDownList;
} // namespace shell

namespace jet {
class DataSet;
}

namespace market {

class TBaseQuotaObj;

class TBaseQuotaListFM : public TChildForm
{
    Q_OBJECT
public:
    explicit TBaseQuotaListFM(QWidget *parent = nullptr);
    ~TBaseQuotaListFM() override;

    QString GetTitle() override;
    void RefreshData() override;
    void ApplyTheme() override;

    // Reopens the favourites and gives their rows.
    virtual jet::DataSet *OpenWatchList() = 0;
    // Shows the quote panel of an object.
    virtual void ShowQuote(int Id) = 0;

    void btnAddClick();
    void btnDeleteClick();

    // The quote panels in the scroll box, top to bottom, and those with an id.
    QList<TBaseQuotaObj *> Panels() const;
    QList<TBaseQuotaObj *> PanelsOf(int Id) const;
    static int PanelId(const TBaseQuotaObj *Panel);
    // The favourite of the grid's current row; 0 when there is none.
    int CurrentFavourite() const;

    QLabel *lblName = nullptr;
    QLabel *lbl1 = nullptr;
    shell::TLsDropDownList *selCode = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnDelete = nullptr;
    QToolButton *btnClose = nullptr;
    shell::TLsBrowseGrid *dbgOptional = nullptr;
    TtvScrollBox *ScrollBox = nullptr;
    QWidget *LeftPanel = nullptr;
    QWidget *RightPanel = nullptr;

protected:
    // Texts of the kind: the object's name in the button captions and messages.
    struct TTexts
    {
        QString Look, Add, Delete, Column, ChooseFirst, ChooseRow;
    };
    void BuildPage(const TTexts &Texts);
    // Sets the favourite flag of an object and saves it; false when it does not load or save.
    virtual bool SetFavourite(int Id, bool On) = 0;

    // Frees the panels of Id, then puts Panel at the top of the stack under Id with the theme's
    // colours and the page's close glyph.
    void AddPanel(TBaseQuotaObj *Panel, int Id);
    void FreePanels(int Id);
    void FreeAllPanels();
    void PrintPage() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

    // Called by GetTitle before it answers when the page is the one shown (the controller asks for
    // the title each time it shows the page).
    std::function<void()> OnShowHook;
    std::unique_ptr<TDicList> m_list;

private:
    void colourPanel(TBaseQuotaObj *Panel) const;

    QWidget *m_stackHolder = nullptr;
    QVBoxLayout *m_stack = nullptr;
    QString m_chooseFirst, m_chooseRow;
};

} // namespace market
