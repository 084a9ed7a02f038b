#pragma once
// The base of the center pages: a vertically scrolling canvas of titled sections (THeaderPanel),
// with the start section "开始使用" (new-account button, the chosen quick functions, "定制快捷功能...")
// and the account section "账户" (an account tree with its total in the footer). Which sections are
// visible and which quick functions are chosen is kept per center class in the ini file
// ("CenterSettings", "CenterFuncCustom"), read at creation and written at destruction.
//
// Account trees are QTreeWidgets whose rows hold five values: 0 the ID, 1 the display name, 2 the
// currency, 3 the sum text, 4 the kind (account rows), the kind or category (root rows), 0 (group
// rows). A row with a parent is an account row.
#include "ChildFormUnt.h"

#include "HeaderPanel.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class QLabel;
class QMenu;
class QAction;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TLsBmpButton;
class TtvScrollBox;

// The account kind's name (1 "现金" … 15 "银行理财产品"); empty for anything else.
QString CenterAcctKindName(int Kind);
// The captions of the quick functions 0 to 10.
const QStringList &QuickFuncCaptions();

// The quick functions 8 to 12 are dialogs of other subsystems: the main program installs them here
// (Index, the page). Empty: the button does nothing.
std::function<void(int Index, QWidget *Page)> &QuickFuncHook();

class TCenterFm : public TChildForm
{
    Q_OBJECT
public:
    explicit TCenterFm(QWidget *parent = nullptr);
    ~TCenterFm() override;

    void RefreshData() override;
    void ApplyTheme() override;

    // The steps of creation that need the center's own overrides: settings, quick buttons, help
    // menu. Runs once (the first polish, or the first call).
    void EnsureSetUp();

    virtual QString FormatText(const QString &Text, const QStringList &Args);
    virtual void InitPanels();
    virtual void LoadPanelSettings();
    virtual void SavePanelSettings();
    virtual void ArrangePanels();
    virtual void RefreshAccounts();
    virtual void RefreshContent();
    virtual int GetDefaultQuickFuncs() { return 0; }
    virtual void BuildQuickButtons();
    virtual void SetHelpHint();
    virtual void BuildHelpMenu();

    static int VisibleHeight(const QWidget *Control);
    static int VisibleWidth(const QWidget *Panel);
    // Row height x the rows shown (roots and the children of expanded roots); one row when none.
    static int TreeHeight(QTreeWidget *Tree);
    // One root row per kind of the 16-bit set, ascending: (0, " " + kind name, -, -, kind).
    static void AddKindNodes(QTreeWidget *Tree, quint16 Kinds);
    // A row with the five values under Parent (a root row when Parent is null).
    static QTreeWidgetItem *AddRow(QTreeWidget *Tree, QTreeWidgetItem *Parent, int Id, const QString &Name,
                                   const QString &Curr, const QString &Sum, int Kind);
    void ExpandAll(QTreeWidget *Tree);
    void CollapseAll(QTreeWidget *Tree);
    void ClearQuickButtons();
    void LayoutQuickButtons();
    int QuickButtonsHeight() const;
    void QuickFuncClick(int Index);
    void HelpItemClick(QAction *Item);
    void PanelBeforeClose(THeaderPanel *Sender, bool &Closed);
    // Runs the quick-function dialog; on OK rebuilds the buttons.
    void CustomizeQuickFuncs();
    // The account trees' shared behaviour: clicks, no keys, hot rows, red sums.
    void SetupAccountTree(QTreeWidget *Tree);
    // A click on a row of an account tree (the base's rules; the home center refines empty rows).
    virtual void TreeRowClicked(QTreeWidget *Tree, QTreeWidgetItem *Row);

    std::vector<bool> PanelFlags;
    std::vector<bool> QuickFuncs;
    bool FirstShow = true;
    QTreeWidgetItem *HotNode = nullptr;
    QPointer<QAction> MoreHelpItem;
    // The pictures of the quick buttons (normal 2i, hot 2i + 1); the main window sets them.
    static QList<QPixmap> &ImgButtons();

    QLabel *lblName;
    QToolButton *sbHowTo;
    TtvScrollBox *ScrollBox = nullptr;
    QWidget *ScrollContent; // the canvas inside the scroll box; sections are placed on it
    THeaderPanel *mpAccounts;
    QTreeWidget *TreeAcct;
    QWidget *RzPanelFooter;
    QLabel *RzLabelAll, *RzLabelAllSum;
    THeaderPanel *mpDesc;
    QWidget *PnlNewAcct, *PnlDesc, *PnlDescBottom;
    TLsBmpButton *btnNewAcct;
    QLabel *RzURLLabel1;
    QMenu *PopupHelp, *CustomMenu, *PmDesc, *PopupMenu;
    QAction *miCloseAcct, *miExpand, *miCollapse, *miNewAcct, *miShowHideAcct, *miSavingAcct, *miAcctList;

protected:
    void FormCreate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // Writes the settings once; the most derived destructor calls it so that its overrides run.
    void FormDestroy();
    virtual void ScrollBoxResize();
    // A center's own sections are placed into the canvas with this.
    QTreeWidget *MakeAccountTree(QWidget *Parent, const QString &Name);
    // Places the footer labels of mpAccounts.
    void PlaceFooterLabels(int FooterHeight);

private:
    // Up, Down, PageUp, PageDown, Home and End move the page; false for any other key.
    bool scrollByKey(int Key);

    bool m_setUp = false;
    bool m_destroyed = false;
    // The row a double-click expanded: the click its second release makes leaves it so.
    QTreeWidgetItem *m_doubleClicked = nullptr;
};
