#pragma once
// "报表定制" (TReportOptionDlgFm): the options of one report page. Its pages: "综合设置" (title,
// period, grouping, sorting, listing), "版面设置" (the six band styles with a live mock report),
// and the ranges "账户范围", "收支项目范围", "货币、证券范围", "人员、机构范围" (trees of groups and
// items, each filled when its page is first shown) and "金额范围". Which controls are offered follows
// the flags of the page's report set.
//
// The dialog works on copies: nothing reaches the report set, the shared band styles or the files
// before "确定", which writes the set (and its section of the book's settings file) and the band
// styles (the program's ini file). "取消" leaves all of them as they were; "帮助" opens the help.
//
// A range becomes an ID list of the checked items (groups never count): "" when every item is
// checked (no filter), "0" when none is, else the IDs joined by ",".
#include "DialogFormUnt.h"
#include "ReportSet.h"

#include <QPushButton>

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TLsDatetimePicker;

namespace reports {

class TReportDateSelOptionFrame;

// A colour field: shows its colour and opens the colour dialog when pressed.
class TColorEdit : public QPushButton
{
    Q_OBJECT
public:
    explicit TColorEdit(QWidget *parent = nullptr);
    TColor Color() const { return m_color; }
    void SetColor(TColor Value);
signals:
    void ColorChanged(TColor Value);

private:
    TColor m_color = color::clWhite;
};

// Shows the dialog on Set; the caller rebuilds only when it returns QDialog::Accepted (1).
int ShowReportOptions(TReportSet &Set);

class TReportOptionDlgFm : public TDialogForm
{
    Q_OBJECT
public:
    explicit TReportOptionDlgFm(TReportSet &Set, QWidget *parent = nullptr);
    ~TReportOptionDlgFm() override;

    // The ID list of a range tree (see above).
    static QString TreeIdList(QTreeWidget *Tree);
    // Checks the items whose IDs List holds ("" all, "0" none) and every group with a checked item.
    static void CheckTreeByIdList(QTreeWidget *Tree, const QString &List);
    // Whether a tree was filled (only filled trees are read back).
    static bool TreeLoaded(QTreeWidget *Tree);

    // Handlers.
    void btnOkClick();
    void CbDateSectSelect(int Index);
    void edBeginDateChange();
    void SpinEdit1Change(int Year);
    void PageControl1Change(int Index);
    void RzBitBtn1Click();
    void RzCheckBox1Click();
    void RzCheckBox2Click();

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabDisplay = nullptr, *TabSheet1 = nullptr, *TabAcct = nullptr, *TabCategory = nullptr, *TabOther = nullptr,
            *PreTab = nullptr, *TabSum = nullptr;
    QLineEdit *EdTitle = nullptr;
    QComboBox *CbDateSect = nullptr;
    QLabel *lblBegin = nullptr, *lblEnd = nullptr;
    TLsDatetimePicker *edBeginDate = nullptr, *edEndDate = nullptr;
    QWidget *Datep = nullptr;
    QSpinBox *SpinEdit1 = nullptr;
    TReportDateSelOptionFrame *MonthSel = nullptr;
    QGroupBox *GroupBox = nullptr;
    QCheckBox *CkAcct = nullptr, *CkCategory = nullptr, *CkPerson = nullptr, *CkTransObj = nullptr;
    QGroupBox *RadBoxDateGroupKind = nullptr;
    std::array<QRadioButton *, 3> DateGroupItems{};
    QCheckBox *CKOrderByDate = nullptr, *CKOrderBySum = nullptr;
    QRadioButton *RBDateA = nullptr, *RBDateD = nullptr, *RBSumA = nullptr, *RBSumD = nullptr;
    QCheckBox *CheListChild = nullptr, *chkListDetail = nullptr;
    // The style rows in the order 报表标题, 页眉, 标题栏, 明细, 小计/合计, 总计.
    std::array<TColorEdit *, 6> BackEdits{};
    std::array<TColorEdit *, 6> FontEdits{};
    std::array<QCheckBox *, 6> BoldBoxes{};
    QPushButton *RzBitBtn1 = nullptr;
    QLabel *RpTitle = nullptr, *Rppagehead = nullptr, *RpHead = nullptr, *RpGroupHead = nullptr, *Rpdatas = nullptr,
           *RpSubtotal = nullptr, *RpSum = nullptr;
    QTreeWidget *AcctCHtree = nullptr, *CategoryCHTree = nullptr, *OBJCHTree = nullptr, *PersonCHTree = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr, *BitBtn4 = nullptr, *BtnAllObj = nullptr,
                *BtnNoneObj = nullptr, *BTperSetAll = nullptr, *BTPerAstnone = nullptr;
    QCheckBox *RzCheckBox1 = nullptr, *RzCheckBox2 = nullptr;
    QLineEdit *edTransmin = nullptr, *edTransmax = nullptr, *edAcctMin = nullptr, *edAcctmax = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr, *RzBthelp = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    QWidget *BuildDisplayPage();
    QWidget *BuildLayoutPage();
    QTreeWidget *BuildRangePage(QWidget *Page, const char *TreeName, const QStringList &Columns, QPushButton *&All,
                                const char *AllName, QPushButton *&None, const char *NoneName);
    QWidget *BuildSumPage();
    void FormShow();
    void LoadStyleRows(const TReportTypeSet &Styles);
    void PaintMock();
    void LoadAcctTree();
    void LoadCategoryTree();
    void LoadObjTree();
    void LoadPersonTree();
    void TreeItemChanged(QTreeWidgetItem *Item, int Column);
    bool CheckAmount(QCheckBox *Box, QLineEdit *Edit, const QString &Caption);

    TReportSet &m_set;
    // The kinds list as the dialog edits it: emptied when an account list decides the range.
    QString m_acctTypeSetStr;
    bool m_shown = false;
    bool m_propagating = false;
};

} // namespace reports
