// "报表定制" on a book with accounts of several kinds: the ranges become ID lists, the kinds list grows
// by whole elements, nothing is kept before "确定", the period rules (locked, year only), the amount
// limits read as numbers only, and the help that stores nothing.
#include "ReportFixture.h"

#include "ReportLimits.h"
#include "ReportOptionDlg.h"
#include "UReportDateSelOptionFrame.h"

#include "tvDatetimePicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

namespace reporttest {
namespace report_option_dlg_test {
namespace {

using reports::TReportOptionDlgFm;

// Accounts of the fixture book with a statement line each: two cash, one current, one fund, one
// foreign exchange; and one of kind 3 without lines, which the range does not list.
constexpr int Cash1 = 201, Cash2 = 202, Current = 203, Fund = 204, Forex = 205, Unused = 206;

class ReportOptions : public ReportTest
{
public: // the tables of cases reach the dialog
    void SetUp() override
    {
        ReportTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::vector<std::tuple<int, const char *, int>> accts{{Cash1, "现金", 1},    {Cash2, "钱包", 1},
                                                                    {Current, "工资卡", 2}, {Fund, "基金户", 10},
                                                                    {Forex, "外汇户", 12},  {Unused, "旧信用卡", 3}};
        for (const auto &[id, name, kind] : accts) {
            native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (%1, '%2', %3, 1)")
                       .arg(id)
                       .arg(QString::fromUtf8(name))
                       .arg(kind));
            if (id != Unused)
                native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) "
                                      "VALUES (1, %1, 1, 10, '2024-05-01')")
                           .arg(id));
        }
        set.GetIniFile()->FileName = rptSetFile();
        set.Section = QStringLiteral("TTestReportFm");
        set.DateSectIndex = 1;
        set.SetBeginDate(day(2024, 5, 1));
        set.SetEndDate(day(2024, 5, 31));
        set.ReportTitle = QStringLiteral("日常收支表");
    }
    void TearDown() override
    {
        dialog.reset();
        ReportTest::TearDown();
    }

    TReportOptionDlgFm *open()
    {
        dialog = std::make_unique<TReportOptionDlgFm>(set);
        dialog->show();
        pump();
        return dialog.get();
    }
    // The account tree after its page was shown.
    QTreeWidget *acctTree()
    {
        dialog->PageControl1->setCurrentWidget(dialog->TabAcct);
        return dialog->AcctCHtree;
    }
    static QTreeWidgetItem *row(QTreeWidget *Tree, int Id, bool Group)
    {
        for (QTreeWidgetItemIterator it(Tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == Id && (*it)->data(0, Qt::UserRole + 1).toBool() == Group)
                return *it;
        return nullptr;
    }
    static void check(QTreeWidgetItem *Item, bool On) { Item->setCheckState(0, On ? Qt::Checked : Qt::Unchecked); }
    QByteArray fileBytes(const QString &Name) const
    {
        QFile f(Name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TReportSet set;
    std::unique_ptr<TReportOptionDlgFm> dialog;
};

TEST_F(ReportOptions, AccountRangeBecomesAnIdList)
{
    struct Case
    {
        const char *name;
        std::function<void(ReportOptions &, QTreeWidget *)> pick;
        QString expected;
    };
    const std::vector<Case> cases{
        {"all", [](ReportOptions &t, QTreeWidget *) { t.dialog->BitBtn1->click(); }, QString()},
        {"none", [](ReportOptions &t, QTreeWidget *) { t.dialog->BitBtn2->click(); }, QStringLiteral("0")},
        {"some",
         [](ReportOptions &t, QTreeWidget *tree) {
             t.dialog->BitBtn2->click();
             check(row(tree, Cash2, false), true);
             check(row(tree, Fund, false), true);
         },
         QStringLiteral("202,204")},
        {"a group",
         [](ReportOptions &t, QTreeWidget *tree) {
             t.dialog->BitBtn2->click();
             check(row(tree, 1, true), true); // the cash group passes its mark to its accounts
         },
         QStringLiteral("201,202")},
    };
    for (const Case &c : cases) {
        set.AcctSetString.clear();
        open();
        QTreeWidget *tree = acctTree();
        ASSERT_TRUE(TReportOptionDlgFm::TreeLoaded(tree)) << c.name;
        EXPECT_EQ(tree->topLevelItemCount(), 4) << c.name; // 现金, 活期, 基金, 外汇: no kind without lines
        EXPECT_EQ(row(tree, Unused, false), nullptr);
        c.pick(*this, tree);
        dialog->btnOk->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(set.AcctSetString, c.expected) << c.name;
        TLsIniFile ini;
        ini.FileName = rptSetFile();
        // (an empty value reads as the default)
        EXPECT_EQ(ini.ReadString(set.Section, QStringLiteral("AcctSetString"), QStringLiteral("<all>")),
                  c.expected.isEmpty() ? QStringLiteral("<all>") : c.expected)
            << c.name;
    }
}

TEST_F(ReportOptions, StoredAccountsCheckTheirRowsAndGroups)
{
    set.AcctSetString = QStringLiteral("202,205");
    open();
    QTreeWidget *tree = acctTree();
    EXPECT_EQ(row(tree, Cash1, false)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(row(tree, Cash2, false)->checkState(0), Qt::Checked);
    EXPECT_EQ(row(tree, 1, true)->checkState(0), Qt::Checked);
    EXPECT_EQ(row(tree, 2, true)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(TReportOptionDlgFm::TreeIdList(tree), QStringLiteral("202,205"));
}

TEST_F(ReportOptions, CheckedKindsJoinTheKindsListAsWholeElements)
{
    struct Case
    {
        QString kinds;
        int checkGroup;
        QString expected;
    };
    const std::vector<Case> cases{
        {QStringLiteral("1,2,3,4,5"), 12, QStringLiteral("1,2,3,4,5,12")},
        {QStringLiteral("10,12"), 1, QStringLiteral("10,12,1")},
        {QStringLiteral("1,2"), 0, QStringLiteral("1,2")},
    };
    for (const Case &c : cases) {
        set.AcctSetString.clear();
        set.AcctTypeSetStr = c.kinds;
        open();
        QTreeWidget *tree = acctTree();
        EXPECT_EQ(row(tree, 1, true)->checkState(0), c.kinds.split(',').contains(QStringLiteral("1")) ? Qt::Checked : Qt::Unchecked);
        if (c.checkGroup > 0)
            check(row(tree, c.checkGroup, true), true);
        dialog->btnOk->click();
        EXPECT_EQ(set.AcctTypeSetStr, c.expected) << c.kinds;
    }
}

TEST_F(ReportOptions, CancelKeepsTheSetTheStylesAndTheFiles)
{
    set.AcctSetString = QStringLiteral("201");
    set.AcctTypeSetStr = QStringLiteral("1,2");
    set.SaveToIni();
    reports::GlobalReportTypeSet().LoadFromIni(); // the styles' section exists
    reports::GlobalReportTypeSet().TitleStyle.SetFontColor(0x123456);
    reports::GlobalReportTypeSet().SaveToIni();
    const QByteArray rpt = fileBytes(rptSetFile()), ini = fileBytes(programIni());
    ASSERT_FALSE(ini.isEmpty());

    open();
    acctTree(); // the visit that used to empty the kinds list
    dialog->PageControl1->setCurrentWidget(dialog->TabSheet1);
    EXPECT_EQ(dialog->FontEdits[0]->Color(), 0x123456);
    dialog->RzBitBtn1->click(); // "恢复默认设置"
    EXPECT_EQ(dialog->FontEdits[0]->Color(), 0x800000);
    EXPECT_TRUE(dialog->BoldBoxes[0]->isChecked());
    dialog->btnCancel->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(set.AcctTypeSetStr, QStringLiteral("1,2"));
    EXPECT_EQ(set.AcctSetString, QStringLiteral("201"));
    EXPECT_EQ(reports::GlobalReportTypeSet().TitleStyle.FontColor, 0x123456);
    EXPECT_EQ(fileBytes(rptSetFile()), rpt);
    EXPECT_EQ(fileBytes(programIni()), ini);

    // With "确定" the visit's rule holds: the accounts decide, the kinds list is emptied.
    open();
    acctTree();
    dialog->btnOk->click();
    EXPECT_EQ(set.AcctTypeSetStr, QString());
    EXPECT_EQ(set.AcctSetString, QStringLiteral("201"));
}

TEST_F(ReportOptions, OkStoresTheStylesOfTheLayoutPage)
{
    open();
    dialog->PageControl1->setCurrentWidget(dialog->TabSheet1);
    dialog->BackEdits[3]->SetColor(0x00FFFF);
    dialog->BoldBoxes[3]->setChecked(true);
    EXPECT_TRUE(dialog->Rpdatas->font().bold());
    EXPECT_EQ(dialog->Rpdatas->palette().color(QPalette::Window), QColor(Qt::yellow));
    dialog->btnOk->click();
    reports::GlobalReportTypeSet().SetDefaults(); // what the ini file says comes back
    reports::GlobalReportTypeSet().LoadFromIni();
    EXPECT_EQ(reports::GlobalReportTypeSet().DetailStyle.BackColor, 0x00FFFF);
    EXPECT_TRUE(reports::GlobalReportTypeSet().DetailStyle.Bolded);
}

TEST_F(ReportOptions, ALockedPeriodCannotChangeButIsStored)
{
    set.FixedDateSect = true;
    set.DateSectIndex = 11;
    set.SetBeginDate(day(2024, 2, 3));
    set.SetEndDate(day(2024, 3, 4));
    open();
    EXPECT_FALSE(dialog->CbDateSect->isEnabled());
    EXPECT_FALSE(dialog->edBeginDate->isEnabled());
    EXPECT_FALSE(dialog->edEndDate->isEnabled());
    dialog->btnOk->click();
    EXPECT_EQ(set.DateSectIndex, 11);
    EXPECT_EQ(dayText(set.GetBeginDate()), QStringLiteral("2024-02-03"));
    EXPECT_EQ(dayText(set.GetEndDate()), QStringLiteral("2024-03-04"));
}

TEST_F(ReportOptions, PeriodControlsFollowPresetsAndManualChanges)
{
    open();
    EXPECT_EQ(dialog->CbDateSect->count(), 13);
    EXPECT_EQ(dialog->CbDateSect->currentIndex(), 1);
    dialog->CbDateSect->setCurrentIndex(8);
    dialog->CbDateSectSelect(8); // 上季度 on 20 May
    EXPECT_EQ(dayText(dialog->edBeginDate->Date()), QStringLiteral("2024-01-01"));
    EXPECT_EQ(dialog->CbDateSect->currentIndex(), 8);
    dialog->edEndDate->SetDate(day(2024, 4, 15)); // as a typed date ends
    EXPECT_EQ(dialog->CbDateSect->currentIndex(), 11);
    dialog->btnOk->click();
    EXPECT_EQ(set.DateSectIndex, 11);
    EXPECT_EQ(dayText(set.GetBeginDate()), QStringLiteral("2024-01-01"));
    EXPECT_EQ(dayText(set.GetEndDate()), QStringLiteral("2024-04-15"));
}

TEST_F(ReportOptions, AYearOnlyPageOpensOnThisYear)
{
    set.YearSelect = true;
    set.DateSectIndex = 11;
    set.SetBeginDate(day(2019, 1, 1));
    set.SetEndDate(day(2019, 12, 31));
    open();
    EXPECT_TRUE(dialog->Datep->isVisible());
    EXPECT_FALSE(dialog->CbDateSect->isVisible());
    EXPECT_EQ(dialog->SpinEdit1->value(), 2024);
    EXPECT_EQ(dialog->SpinEdit1->maximum(), 2024);
    dialog->SpinEdit1->setValue(2022);
    dialog->btnOk->click();
    EXPECT_EQ(set.DateSectIndex, 11);
    EXPECT_EQ(dayText(set.GetBeginDate()), QStringLiteral("2022-01-01"));
    EXPECT_EQ(dayText(set.GetEndDate()), QStringLiteral("2022-12-31"));
}

TEST_F(ReportOptions, AMonthRangePageUsesTheFrame)
{
    set.MonthSelect = true;
    set.DateSectIndex = 6;
    open();
    EXPECT_TRUE(dialog->MonthSel->isVisible());
    EXPECT_EQ(dialog->MonthSel->Mode(), reports::TReportDateSelOptionFrame::MonthMode);
    EXPECT_EQ(dialog->MonthSel->GetPresetIndex(), 6);
    saveShot(dialog.get(), QStringLiteral("options-months"));
    dialog->btnOk->click();
    EXPECT_EQ(set.DateSectIndex, 6);
    EXPECT_EQ(dayText(set.GetBeginDate()), QStringLiteral("2024-05-01")); // the stored dates, shown exactly
    EXPECT_EQ(dayText(set.GetEndDate()), QStringLiteral("2024-05-31"));
}

TEST_F(ReportOptions, AmountLimitsAreNumbersOnly)
{
    set.ShowSumRange = true;
    set.EnabledTransSum = true;
    set.TransMinSum = QStringLiteral("100");
    set.TransMaxSum = QStringLiteral("500");
    open();
    EXPECT_EQ(dialog->edTransmin->text(), QStringLiteral("100"));
    dialog->edTransmax->setText(QStringLiteral("1e3x"));
    dialog->btnOk->click();
    EXPECT_TRUE(dialog->isVisible()); // refused, the dialog stays
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("每笔金额小于必须是整数金额，请重新输入！")});
    EXPECT_EQ(dialog->PageControl1->currentWidget(), dialog->TabSum);
    EXPECT_EQ(set.TransMaxSum, QStringLiteral("500"));
    dialog->edTransmax->setText(QString());
    dialog->btnOk->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(set.TransMaxSum, QString());

    // A limit from an edited settings file: the default, and a line in the error log.
    set.TransMinSum = QStringLiteral("1e3x");
    set.TransMaxSum = QStringLiteral(" 2500 ");
    const reports::TAmountRange range = reports::TransAmountRange(set);
    EXPECT_TRUE(std::isinf(range.Min));
    EXPECT_EQ(range.Max, 2500);
    EXPECT_TRUE(range.Contains(-1e9));
    EXPECT_FALSE(range.Contains(2500));
    EXPECT_TRUE(logText().contains(QStringLiteral("1e3x"))) << logText();
    set.EnabledTransSum = false;
    EXPECT_TRUE(reports::TransAmountRange(set).Contains(1e12));
    set.EnabledAcctSum = true;
    set.AcctMinSum = QStringLiteral("0");
    set.AcctMaxSum = QStringLiteral("; drop table TBStdAcct");
    EXPECT_FALSE(reports::AcctAmountRange(set).Contains(0));
    EXPECT_TRUE(reports::AcctAmountRange(set).Contains(1e15));
}

TEST_F(ReportOptions, HelpOpensTheTopicAndStoresNothing)
{
    open();
    dialog->EdTitle->setText(QStringLiteral("改过的标题"));
    dialog->RzBthelp->click();
    EXPECT_EQ(helpTopics, QStringList{QStringLiteral("TReportOptionDlgFm")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(set.ReportTitle, QStringLiteral("日常收支表"));
    EXPECT_FALSE(QFile::exists(rptSetFile()));
}

TEST_F(ReportOptions, OtherRangesListTheirGroupsAndItems)
{
    set.ShowCategoryRange = set.ShowPersonRange = set.ShowObjRange = true;
    native(QStringLiteral("INSERT INTO TBPerson (ID, Name, Type) VALUES (31, '王小明', 0)"));
    native(QStringLiteral("INSERT INTO TBPerson (ID, Name, Type) VALUES (32, '建设银行', 2)"));
    set.PersonSetStr = QStringLiteral("32");
    set.CategorySetStr = QStringLiteral("111");
    open();
    dialog->PageControl1->setCurrentWidget(dialog->PreTab);
    QTreeWidget *persons = dialog->PersonCHTree;
    ASSERT_TRUE(TReportOptionDlgFm::TreeLoaded(persons));
    EXPECT_EQ(persons->topLevelItemCount(), 2);
    EXPECT_EQ(row(persons, 31, false)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(row(persons, 32, false)->checkState(0), Qt::Checked);
    dialog->PageControl1->setCurrentWidget(dialog->TabCategory);
    QTreeWidget *categories = dialog->CategoryCHTree;
    ASSERT_TRUE(TReportOptionDlgFm::TreeLoaded(categories));
    EXPECT_EQ(TReportOptionDlgFm::TreeIdList(categories), QStringLiteral("111"));
    dialog->BitBtn3->click();
    dialog->PageControl1->setCurrentWidget(dialog->TabOther);
    EXPECT_TRUE(TReportOptionDlgFm::TreeLoaded(dialog->OBJCHTree));
    dialog->btnOk->click();
    EXPECT_EQ(set.CategorySetStr, QString());
    EXPECT_EQ(set.PersonSetStr, QStringLiteral("32"));
    EXPECT_EQ(set.ObjSetStr, QString()); // the currency used in the lines, all checked
    saveShot(dialog.get(), QStringLiteral("options-objects"));
}

TEST_F(ReportOptions, PageRebuildsOnlyAfterOk)
{
    TTestReportFm *page = newPage();
    page->RefreshData();
    ASSERT_EQ(page->Builds, 1);
    whenModal<TReportOptionDlgFm>([](TReportOptionDlgFm *d) { d->btnCancel->click(); });
    page->sbOption->click();
    EXPECT_EQ(page->Builds, 1);
    EXPECT_EQ(page->OptionChanges, 0);
    whenModal<TReportOptionDlgFm>([](TReportOptionDlgFm *d) {
        saveShot(d, QStringLiteral("options-general"));
        d->PageControl1->setCurrentWidget(d->TabSheet1);
        saveShot(d, QStringLiteral("options-layout"));
        d->PageControl1->setCurrentWidget(d->TabAcct);
        saveShot(d, QStringLiteral("options-accounts"));
        d->EdTitle->setText(QStringLiteral("新标题"));
        d->btnOk->click();
    });
    page->sbOption->click();
    EXPECT_EQ(page->Builds, 2);
    EXPECT_EQ(page->OptionChanges, 1);
    EXPECT_EQ(page->ReportSet->ReportTitle, QStringLiteral("新标题"));
}

} // namespace
} // namespace report_option_dlg_test
} // namespace reporttest
