/*
 * Lets the user edit the trading fees of one securities account in a modal dialog. SecuAcctType
 * decides the controls: 1 uses two grids for fee types 1 to 8, 2 the edits of type 9, 3 those of
 * type 10. Tables of member pointers tie each column or edit to a TTransFeeRec field, so loading,
 * checking and saving walk the same tables. ShowAccountFeeSet arranges the tabs, loads the values
 * and then runs the dialog; OK checks the shown values before they go into the calculator and from
 * there to the book.
 */
#include "AccountFeeSet.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"
#include "EntryCheck.h"

#include "ui_TAccountFeeSetFm.h"

#include "FeeSetUFM.h"
#include "MainCtrl.h"

#include "AcctKinds.h"
#include "AcctType.h"
#include "BondCalc.h"
#include "Book.h"
#include "StdAcct.h"
#include "tvUtils.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>

#include <functional>
#include <vector>

namespace {

using TFeeField = double TTransFeeRec::*;

// True for the fields kept as fractions and shown as per cent; amounts such as ZDYJ and JSFSX pass
// unscaled. Both directions ask this one test, so that a value loaded and saved again keeps its
// scale.
bool percent(TFeeField F)
{
    return F == &TTransFeeRec::YHSL || F == &TTransFeeRec::YJFL || F == &TTransFeeRec::JSFL || F == &TTransFeeRec::JYGF;
}

// The value columns of the Shanghai grid; the Shenzhen grid has all but the transfer fee.
const std::vector<TFeeField> GridColumns = {&TTransFeeRec::YHSL, &TTransFeeRec::YJFL, &TTransFeeRec::ZDYJ,
                                            &TTransFeeRec::FJF, &TTransFeeRec::GHF};

struct TFeeEdit
{
    // Must equal an object name in the form: Edit finds the control by it at run time, and the
    // callers rely on finding one.
    const char *Name;
    TFeeField Field;
};
// The B-share edits of each market in the order of their controls.
const std::vector<TFeeEdit> ShanghaiEdits = {{"edYinHua1", &TTransFeeRec::YHSL},
                                             {"edMinYongJin1", &TTransFeeRec::ZDYJ},
                                             {"edJiesuan1", &TTransFeeRec::JSFL},
                                             {"edJiaoYi1", &TTransFeeRec::JYGF},
                                             {"edYongJin1", &TTransFeeRec::YJFL}};
// ValidateFees walks this order too, so it decides which of several bad values is reported first.
const std::vector<TFeeEdit> ShenzhenEdits = {{"edMaxJiesuan", &TTransFeeRec::JSFSX},
                                             {"edYinHua2", &TTransFeeRec::YHSL},
                                             {"edMinYongJin2", &TTransFeeRec::ZDYJ},
                                             {"edJiesuan2", &TTransFeeRec::JSFL},
                                             {"edJiaoYi2", &TTransFeeRec::JYGF},
                                             {"edYongJin2", &TTransFeeRec::YJFL}};

// A stored rate of 0.001 goes to ShowValue as 0.1, while a ZDYJ of 5 stays 5.
QString shownText(const TTransFeeRec &Rec, TFeeField F)
{
    return TFeeSetFm::ShowValue(percent(F) ? Rec.*F * 100 : Rec.*F);
}

// The inverse of shownText: 0.1 typed for a rate gives 0.001. It cannot report bad text, so
// ValidateFees has to pass first.
double typedValue(const QString &Text, TFeeField F)
{
    const double value = TFeeSetFm::ReadValue(Text);
    return percent(F) ? value / 100 : value;
}

// A cell that was never given an item has none to ask and counts as empty text.
QString cellText(const QTableWidget *Grid, int Row, int Column)
{
    const QTableWidgetItem *item = Grid->item(Row, Column);
    return item ? item->text() : QString();
}

} // namespace

TAccountFeeSetFm::TAccountFeeSetFm(TSecurityAcct *Acct, TBondCalc *Calc, QWidget *parent)
    : TDialogForm(parent), fUi(std::make_unique<Ui::TAccountFeeSetFm>()), m_acct(Acct), m_calc(Calc)
{
    fUi->setupUi(ClientPanel());
    setObjectName(QStringLiteral("AccountFeeSetFm"));
    setWindowTitle(QStringLiteral("证券账户交易费率"));
    // m_calc is the calculator in use, whoever owns it; m_ownCalc holds only one made here, so a
    // calculator passed in is never deleted.
    if (!m_calc) {
        m_ownCalc = std::make_unique<TBondCalc>();
        m_calc = m_ownCalc.get();
    }
    for (QTableWidget *grid : {fUi->Grid1, fUi->Grid2}) {
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(22);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        constexpr int TypeWidth = 80;
        // Column 0 has a fixed width and the others share the rest: a grid 584 wide with six
        // columns gives (584 - 80 - 4) / 5 = 100 each. The stretched last section takes up what
        // the integer division leaves.
        const int valueWidth = (grid->width() - TypeWidth - 4) / (grid->columnCount() - 1);
        grid->setColumnWidth(0, TypeWidth);
        for (int c = 1; c < grid->columnCount(); ++c)
            grid->setColumnWidth(c, valueWidth);
        ApplyGridColors(grid);
    }
    for (QLineEdit *edit : ClientPanel()->findChildren<QLineEdit *>()) {
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setMaxLength(10);
    }
    fUi->btnCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(fUi->btnOk, &QPushButton::clicked, this, &TAccountFeeSetFm::btnOkClick);
    connect(fUi->btnCancel, &QPushButton::clicked, this, &TAccountFeeSetFm::btnCancelClick);
    connect(fUi->btnHelp, &QPushButton::clicked, this, &TDialogForm::ShowHelp);
}

// Defined here because the unique_ptr members need their complete types to delete them, and the
// header only declares those.
TAccountFeeSetFm::~TAccountFeeSetFm() = default;

QTabWidget *TAccountFeeSetFm::PageControl1() const { return fUi->PageControl1; }
QTableWidget *TAccountFeeSetFm::Grid1() const { return fUi->Grid1; }
QTableWidget *TAccountFeeSetFm::Grid2() const { return fUi->Grid2; }
QLineEdit *TAccountFeeSetFm::Edit(const QString &Name) const { return ClientPanel()->findChild<QLineEdit *>(Name); }

void TAccountFeeSetFm::ApplyTheme() { TDialogForm::ApplyTheme(); }

// Kind 1 gets both A-share tabs with Shanghai in front; another kind gets one tab, captioned with
// the account name. Tabs are hidden and not removed, so their controls can still be found by name.
void TAccountFeeSetFm::ArrangeTabs()
{
    QTabWidget *tabs = fUi->PageControl1;
    const int kind = m_acct->SecuAcctType;
    QWidget *shown = kind == 1 ? fUi->TabShA : kind == 2 ? fUi->TabShB : fUi->TabSzB;
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        tabs->setTabVisible(i, page == shown || (kind == 1 && page == fUi->TabSzA));
    }
    tabs->setCurrentWidget(shown);
    if (kind == 1) {
        const QString name = QStringLiteral("账户名称：") + m_acct->Name;
        fUi->lblAccountName1->setText(name);
        fUi->lblAccountName2->setText(name);
    } else {
        tabs->setTabText(tabs->indexOf(shown), m_acct->Name);
    }
}

bool TAccountFeeSetFm::LoadFeeValues()
{
    const int acct = m_acct->ID;
    if (!m_calc->LoadFees(acct))
        return false;
    const auto setCell = [](QTableWidget *Grid, int Row, int Column, const QString &Text) {
        auto *item = new QTableWidgetItem(Text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grid->setItem(Row, Column, item);
    };
    TTransFeeRec rec;
    switch (m_acct->SecuAcctType) {
    case 1:
        // Type 1 starts Grid1 and type 5 starts Grid2: at row 3, types 3 and 7 fill grid row 2 of
        // their grids. Column c takes GridColumns[c - 1] because column 0 is no fee value.
        for (int row = 1; row <= 4; ++row) {
            m_calc->GetFeeRec(row, acct, rec);
            for (int c = 1; c < fUi->Grid1->columnCount(); ++c)
                setCell(fUi->Grid1, row - 1, c, shownText(rec, GridColumns[c - 1]));
            m_calc->GetFeeRec(row + 4, acct, rec);
            for (int c = 1; c < fUi->Grid2->columnCount(); ++c)
                setCell(fUi->Grid2, row - 1, c, shownText(rec, GridColumns[c - 1]));
        }
        break;
    case 2:
    case 3:
        m_calc->GetFeeRec(m_acct->SecuAcctType == 2 ? 9 : 10, acct, rec);
        for (const TFeeEdit &e : m_acct->SecuAcctType == 2 ? ShanghaiEdits : ShenzhenEdits)
            Edit(QLatin1String(e.Name))->setText(shownText(rec, e.Field));
        break;
    default:
        return false;
    }
    return true;
}

// Touches only the tab and the focus, so a refused OK leaves the input and the calculator as they
// were.
bool TAccountFeeSetFm::ValidateFees()
{
    const auto check = [this](const QString &Text, QWidget *Tab, const std::function<void()> &Focus) {
        double value = 0;
        const bool ok = entrycheck::ReadNumber(Text, value);
        QString warning;
        if (!ok)
            warning = QStringLiteral("请输入有效的数字");
        else if (value < 0)
            warning = QStringLiteral("请输入大于等于零的数字");
        if (warning.isEmpty())
            return true;
        // The tab comes forward first so that the value is in view behind the message. The focus
        // is set last, since the message box would take it away again.
        fUi->PageControl1->setCurrentWidget(Tab);
        ShowMsgBox(warning);
        Focus();
        return false;
    };
    if (m_acct->SecuAcctType == 1) {
        // Column by column, each column from the top.
        for (auto [grid, tab] : {std::pair{fUi->Grid1, fUi->TabShA}, std::pair{fUi->Grid2, fUi->TabSzA}})
            for (int c = 1; c < grid->columnCount(); ++c)
                for (int r = 0; r < grid->rowCount(); ++r)
                    if (!check(cellText(grid, r, c), tab, [grid, r, c] {
                            grid->setCurrentCell(r, c);
                            grid->setFocus();
                        }))
                        return false;
        return true;
    }
    QWidget *tab = m_acct->SecuAcctType == 2 ? fUi->TabShB : fUi->TabSzB;
    for (const TFeeEdit &e : m_acct->SecuAcctType == 2 ? ShanghaiEdits : ShenzhenEdits) {
        QLineEdit *edit = Edit(QLatin1String(e.Name));
        if (!check(edit->text(), tab, [edit] { edit->setFocus(); }))
            return false;
    }
    return true;
}

bool TAccountFeeSetFm::SaveFeeValues()
{
    // Each shown type is written whole: the fields it does not show become 0.
    if (m_acct->SecuAcctType == 1) {
        // Mirrors the mapping in LoadFeeValues: type 6 picks Grid2, and (6 - 1) % 4 gives its grid
        // row 1. Changing one without the other would store fees under the wrong type.
        for (int row = 1; row <= 8; ++row) {
            QTableWidget *grid = row <= 4 ? fUi->Grid1 : fUi->Grid2;
            TTransFeeRec rec;
            rec.Type = row;
            for (int c = 1; c < grid->columnCount(); ++c)
                rec.*GridColumns[c - 1] = typedValue(cellText(grid, (row - 1) % 4, c), GridColumns[c - 1]);
            m_calc->SetFeeRec(rec);
        }
    } else {
        TTransFeeRec rec;
        rec.Type = m_acct->SecuAcctType == 2 ? 9 : 10;
        for (const TFeeEdit &e : m_acct->SecuAcctType == 2 ? ShanghaiEdits : ShenzhenEdits)
            rec.*e.Field = typedValue(Edit(QLatin1String(e.Name))->text(), e.Field);
        m_calc->SetFeeRec(rec);
    }
    return m_calc->SaveFees(m_acct->ID);
}

// Closes only after a successful save; a bad value or a refused write leaves the dialog open with
// the input kept.
void TAccountFeeSetFm::btnOkClick()
{
    if (!ValidateFees())
        return;
    if (!WriteOrSay(QStringLiteral("保存失败"), [&] { return SaveFeeValues(); }))
        return;
    accept();
}

void TAccountFeeSetFm::btnCancelClick() { reject(); }

void TAccountFeeSetFm::showEvent(QShowEvent *event)
{
    TDialogForm::showEvent(event);
    switch (m_acct->SecuAcctType) {
    case 1: fUi->Grid1->setFocus(); break;
    case 2: fUi->edYinHua1->setFocus(); break;
    default: fUi->edYinHua2->setFocus(); break;
    }
}

// With no open book the dialog is given no calculator and makes its own. Tabs and values are set
// before exec, so a failed load shows a message and no dialog.
bool ShowAccountFeeSet(TSecurityAcct *Acct)
{
    if (!Acct || Acct->SecuAcctType < 1 || Acct->SecuAcctType > 3)
        return false;
    TBondCalc *calc = MainCtrl && MainCtrl->Book() ? MainCtrl->Book()->BondCalc.get() : nullptr;
    TAccountFeeSetFm dialog(Acct, calc);
    dialog.ArrangeTabs();
    if (!dialog.LoadFeeValues()) {
        ShowMsgBox(QStringLiteral("数据读取失败"));
        return false;
    }
    return dialog.exec() == QDialog::Accepted;
}

// The account may live on this stack frame because exec returns only after the dialog has closed.
// An ID below 1, a failed load or an account that is not atSecurity gives false.
bool ShowAccountFeeSet(int AcctID)
{
    TSecurityAcct acct;
    if (AcctID <= 0 || !acct.Load(AcctID) || acct.AcctType != atSecurity)
        return false;
    return ShowAccountFeeSet(&acct);
}
