/*
 * Builds a dialog whose tree is the working copy of the figures: three groups, each with the
 * budget's current amounts, the payments of the ticked accounts and their sum by month. The
 * constructor loads the current rows once; a change of ticks recomputes the accounts rows and then
 * the sum rows. Confirming reads the sum rows back from the cell texts and saves them to the
 * budget inside one save unit.
 */
#include "DebtBudgetGuidunit.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "PlanningKit.h"

#include "Budget.h"
#include "DebtAcct.h"
#include "DicList.h"
#include "FillDropDown.h"
#include "LsDropDownList.h"
#include "tvUtils.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>

namespace {

// Element 0 is the group's caption; elements 1 to 3 become child rows 0 to 2, as Row() counts
// them. The group order must match GroupCategory and the sums in AccountsChanged, which use the
// same index.
const char16_t *const Groups[3][4] = {
    {u"利息收入", u"当前利息收入预算值", u"所选账户利息收入总计值", u"利息收入合计值"},
    {u"利息支出", u"当前利息支出预算值", u"所选账户利息支出总计值", u"利息支出合计值"},
    {u"本金", u"当前本金预算值", u"所选账户本金总计值", u"本金合计值"},
};
constexpr int GroupCategory[3] = {TDebtBudgetGuidfm::InterestIncome, TDebtBudgetGuidfm::InterestExpense,
                                  TDebtBudgetGuidfm::Principal};

// The cells are the data store, so their texts must stay plain integers: toLongLong gives 0 for
// text it cannot parse, such as one with group separators.
qint64 cell(const QTreeWidgetItem *Row, int Month) { return Row->text(Month).toLongLong(); }

// Ten-thousandths to whole units, halves to even.
qint64 wholeUnits(Currency Value) { return qint64(std::nearbyint(Value.toDouble())); }

} // namespace

TDebtBudgetGuidfm::TDebtBudgetGuidfm(int BudgetID, QWidget *parent) : TDialogForm(parent), m_budgetID(BudgetID)
{
    setObjectName(QStringLiteral("TDebtBudgetGuidfm"));
    setWindowTitle(QStringLiteral("债务预算向导"));
    QWidget *panel = ClientPanel();
    auto *accounts = new QGroupBox(QStringLiteral(" 借贷款账户 "), panel);
    accounts->setObjectName(QStringLiteral("gbAccounts"));
    accounts->setGeometry(12, 8, 776, 130);
    RZckAcct = new QListWidget(accounts);
    RZckAcct->setObjectName(QStringLiteral("RZckAcct"));
    RZckAcct->setGeometry(10, 22, 756, 98);
    RZckAcct->setFlow(QListView::TopToBottom);
    RZckAcct->setWrapping(true);
    RZckAcct->setResizeMode(QListView::Adjust);
    RZckAcct->setGridSize(QSize(250, 20));
    auto *overview = new QGroupBox(QStringLiteral(" 本金利息一览 "), panel);
    overview->setObjectName(QStringLiteral("gbOverview"));
    overview->setGeometry(12, 146, 776, 300);
    dxTreeBudget = new QTreeWidget(overview);
    dxTreeBudget->setObjectName(QStringLiteral("dxTreeBudget"));
    dxTreeBudget->setGeometry(10, 22, 756, 268);
    QStringList heads{QStringLiteral("项目")};
    for (const char16_t *m : {u"一月", u"二月", u"三月", u"四月", u"五月", u"六月", u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"})
        heads << QString::fromUtf16(m);
    dxTreeBudget->setColumnCount(13);
    dxTreeBudget->setHeaderLabels(heads);
    dxTreeBudget->header()->setStretchLastSection(false);
    dxTreeBudget->setColumnWidth(0, 200);
    for (int m = 1; m <= 12; ++m)
        dxTreeBudget->setColumnWidth(m, 44);
    dxTreeBudget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxTreeBudget->setAlternatingRowColors(true);
    for (const auto &group : Groups) {
        auto *top = new QTreeWidgetItem(dxTreeBudget, {QString::fromUtf16(group[0])});
        for (int r = 1; r <= 3; ++r) {
            auto *row = new QTreeWidgetItem(top, {QString::fromUtf16(group[r])});
            for (int m = 1; m <= 12; ++m) {
                row->setText(m, QStringLiteral("0"));
                row->setTextAlignment(m, Qt::AlignRight | Qt::AlignVCenter);
                row->setForeground(m, QColor(Qt::blue));
            }
        }
    }
    dxTreeBudget->expandAll();
    ApplyGridColors(dxTreeBudget);
    btnOK = planning::AddButton(panel, "btnOK", QStringLiteral("确定"), 616, 456);
    btnCancel = planning::AddButton(panel, "btnCancel", QStringLiteral("取消"), 708, 456);
    panel->setFixedSize(800, 492);

    // The loan and claim accounts.
    TLsStrings list;
    FillAcctStrings(KindSet({6}), 0, &list, 3, QString(), -1);
    const QStringList names = list.Texts();
    const QList<int> ids = list.Keys();
    // Texts and keys are paired by position; the id is kept in UserRole, where AccountsChanged
    // reads it.
    for (int i = 0; i < names.size() && i < ids.size(); ++i) {
        auto *item = new QListWidgetItem(names[i], RZckAcct);
        item->setData(Qt::UserRole, ids[i]);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    RZckAcct->setHorizontalScrollBarPolicy(RZckAcct->count() > 15 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);

    // The budget's current amounts of the three categories.
    TDicList items;
    // Without an open book or a readable budget the current rows keep the "0" they were created
    // with.
    if (planning::BookOpen() && items.OpenBudgetItems(m_budgetID)) {
        for (; !items.Query->Eof(); items.Query->Next()) {
            const int id = items.Query->FieldByName("ID")->AsInteger();
            for (int g = 0; g < 3; ++g) {
                if (id != GroupCategory[g])
                    continue;
                // Integer division cuts toward zero: 12.9 units show as 12, -12.9 as -12.
                for (int m = 1; m <= 12; ++m)
                    Row(g, 0)->setText(m, QString::number(items.Query->FieldByName(QStringLiteral("Sum%1").arg(m))->AsCurrency().raw
                                                          / Currency::Scale));
            }
        }
        items.Query->Close();
    }
    // Needed even with no account ticked, since btnOKClick saves the sum rows, which would
    // otherwise still be 0.
    SumRows();

    // Connected after the list is filled, because setCheckState on a new item also emits
    // itemChanged and would trigger a recalculation per account.
    connect(RZckAcct, &QListWidget::itemChanged, this, [this] { AccountsChanged(); });
    connect(btnOK, &QPushButton::clicked, this, &TDebtBudgetGuidfm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QTreeWidgetItem *TDebtBudgetGuidfm::Row(int Group, int Row) const { return dxTreeBudget->topLevelItem(Group)->child(Row); }

void TDebtBudgetGuidfm::SumRows()
{
    for (int g = 0; g < 3; ++g)
        for (int m = 1; m <= 12; ++m)
            Row(g, 2)->setText(m, QString::number(cell(Row(g, 0), m) + cell(Row(g, 1), m)));
}

void TDebtBudgetGuidfm::AccountsChanged()
{
    // Starting from zero on each change means that unticking an account takes its payments out
    // again without any undo step.
    std::array<std::array<qint64, 12>, 3> sums{};
    const int year = jetdate::toDate(planning::Today()).year();
    for (int i = 0; i < RZckAcct->count(); ++i) {
        QListWidgetItem *item = RZckAcct->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        std::array<Currency, 12> principal{}, interest{};
        TDebtAcct::GetMonthPayments(item->data(Qt::UserRole).toInt(), year, principal, interest);
        // One negative month sends the account's whole interest to group 1: months of 0, -30 and
        // -30 all go there, while an account with no negative month goes to group 0. The sign is
        // kept, as budgets store expenses negative.
        bool negative = false;
        for (const Currency &v : interest)
            negative = negative || v.raw < 0;
        const int group = negative ? 1 : 0;
        for (size_t m = 0; m < 12; ++m) {
            // Each account is rounded before adding: two accounts of 10.4 give 10 + 10 = 20, where
            // rounding the total would give 21.
            sums[2][m] += wholeUnits(principal[m]);
            sums[size_t(group)][m] += wholeUnits(interest[m]);
        }
    }
    for (int g = 0; g < 3; ++g)
        for (int m = 1; m <= 12; ++m)
            Row(g, 1)->setText(m, QString::number(sums[size_t(g)][size_t(m - 1)]));
    SumRows();
}

bool TDebtBudgetGuidfm::btnOKClick()
{
    // The loop stops at the first line that fails to save, and Commit is reached only after all
    // three succeeded. On a refusal accept() is not reached, so the ticks and figures remain for
    // another try.
    const auto said = RefusedWrite(QStringLiteral("保存失败！"), [&] {
        TLsQuery q;
        TSaveUnit unit(&q);
        bool ok = unit.Started();
        for (int g = 0; ok && g < 3; ++g) {
            TBudgetItem item;
            item.Clear();
            item.ID = 0; // the save finds the budget's line of the category or adds one
            item.BudgetID = m_budgetID;
            item.categoryID = GroupCategory[g];
            // The sum already contains the current amount. A later run starts from the saved sum,
            // so ticking the same account again adds its payments once more.
            for (int m = 1; m <= 12; ++m)
                item.Sum(m) = Currency::fromUnits(cell(Row(g, 2), m));
            ok = item.Save();
        }
        return ok && unit.Commit();
    });
    if (said)
        return planning::Refuse(*said);
    accept();
    return true;
}

int RunDebtBudgetWizard(int BudgetID)
{
    TDebtBudgetGuidfm dialog(BudgetID, QApplication::activeWindow());
    return dialog.exec();
}
