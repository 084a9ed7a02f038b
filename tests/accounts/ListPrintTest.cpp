// The list pages print what their grids show: each page is printed into a PDF file and every row's
// shown cells (as the grid's delegate paints them: balances for account IDs, ticks for flags) are
// found on one printed line, in the order of the shown columns, and nothing else is on that line.
#include "MoneyGuideFixture.h"

#include "AccountList.h"
#include "CategoryList.h"
#include "LsBrowseGrid.h"
#include "PersonList.h"
#include "PrintGR.h"

#include "BussAccountUT.h"
#include "IncExp.h"
#include "JetDate.h"
#include "PageHost.h"
#include "tvUtils.h"
#include "Person.h"

#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeView>

namespace list_print_test {

namespace {

using accountstest::MoneyGuideTest;

// The text the grid paints in a cell: its delegate's reading of the cell, as QStyledItemDelegate::paint
// draws it.
struct PaintedText : QStyledItemDelegate
{
    static QString Of(QAbstractItemView *View, const QModelIndex &Index)
    {
        auto *delegate = qobject_cast<QStyledItemDelegate *>(View->itemDelegateForIndex(Index));
        if (!delegate)
            return Index.data().toString();
        QStyleOptionViewItem option;
        option.widget = View;
        const auto init = &PaintedText::initStyleOption;
        (delegate->*init)(&option, Index);
        return option.text;
    }
};

void rowsOf(QAbstractItemView *View, const QModelIndex &Parent, QList<QModelIndex> &Rows)
{
    QAbstractItemModel *model = View->model();
    for (int r = 0; r < model->rowCount(Parent); ++r) {
        const QModelIndex row = model->index(r, 0, Parent);
        Rows << row;
        rowsOf(View, row, Rows);
    }
}

QHeaderView *headerOf(QAbstractItemView *View)
{
    if (auto *table = qobject_cast<QTableView *>(View))
        return table->horizontalHeader();
    return qobject_cast<QTreeView *>(View)->header();
}

// One pattern a row: the shown cells' painted texts in the shown columns' order, blanks between.
QStringList rowPatterns(QAbstractItemView *View)
{
    QHeaderView *header = headerOf(View);
    QList<QModelIndex> rows;
    rowsOf(View, {}, rows);
    QStringList patterns;
    for (const QModelIndex &row : rows) {
        QStringList cells;
        for (int v = 0; v < header->count(); ++v) {
            const int column = header->logicalIndex(v);
            if (header->isSectionHidden(column) || header->sectionSize(column) < 6)
                continue;
            const QString text = PaintedText::Of(View, row.siblingAtColumn(column)).simplified();
            if (!text.isEmpty())
                cells << QRegularExpression::escape(text).replace(QStringLiteral("\\ "), QStringLiteral("\\s+"));
        }
        patterns << QStringLiteral("^\\s*") + cells.join(QStringLiteral("\\s+")) + QStringLiteral("\\s*$");
    }
    return patterns;
}

class ListPrintTest : public MoneyGuideTest
{
protected:
    void SetUp() override
    {
        MoneyGuideTest::SetUp();
        SetPrinterListSource([] { return QStringList{QStringLiteral("Office")}; });
        SetPrintDialogHook([](QPrinter *) { return true; });
    }
    void TearDown() override
    {
        SetPrintDialogHook({});
        SetPrinterListSource({});
        Printer()->setOutputFileName(QString());
        Printer()->setOutputFormat(QPrinter::NativeFormat);
        MoneyGuideTest::TearDown();
    }

    // The page printed into a PDF file, read back a line at a time.
    QStringList printed(TChildForm &Page, const QString &Name)
    {
        const QString pdf = files.filePath(Name + QStringLiteral(".pdf"));
        Printer()->setOutputFormat(QPrinter::PdfFormat);
        Printer()->setOutputFileName(pdf);
        Page.Print();
        // A copy for a person to look at.
        if (const QString shots = qEnvironmentVariable("LARKSPEND_SHOT_DIR"); !shots.isEmpty())
            QFile::copy(pdf, shots + QLatin1Char('/') + Name + QStringLiteral(".pdf"));
        QProcess run;
        run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        run.waitForFinished(30000);
        return QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'));
    }

    // Every row of View is one printed line holding just its shown cells.
    void expectPrintedAsShown(TChildForm &Page, QAbstractItemView *View, const QString &Name)
    {
        Page.resize(1000, 600);
        Page.show();
        accountstest::pump();
        const QStringList lines = printed(Page, Name);
        const QStringList patterns = rowPatterns(View);
        ASSERT_FALSE(patterns.isEmpty()) << Name.toStdString();
        for (const QString &pattern : patterns) {
            const QRegularExpression line(pattern);
            EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return line.match(l).hasMatch(); }))
                << Name.toStdString() << ": " << pattern.toStdString() << "\n"
                << lines.join(QLatin1Char('\n')).toStdString();
        }
    }

    QTemporaryDir files;
};

TEST_F(ListPrintTest, TheAccountListPrintsBalancesAndFlagsAsShown)
{
    TAccountManagerFm page;
    ASSERT_TRUE(page.SelectKind(-1));
    expectPrintedAsShown(page, page.grdAccounts, QStringLiteral("accounts"));
}

// Under the list's rows the printout holds the total the page shows under its grid, and above
// them the day.
TEST_F(ListPrintTest, TheAccountListPrintsItsTotalAndDay)
{
    std::unique_ptr<TStdAcct> wallet = NewAcctOfType(1);
    ASSERT_TRUE(wallet);
    wallet->Name = QStringLiteral("零用钱");
    wallet->CurrType = 1;
    ASSERT_TRUE(wallet->Save());
    TIncExp income;
    income.SetAcctID(wallet->ID);
    income.SetCategory(101);
    income.SetSum(Currency::fromDouble(4321.09));
    income.SetTransDate(jetdate::today());
    ASSERT_TRUE(income.Save());
    TAccountManagerFm page;
    ASSERT_TRUE(page.SelectKind(-1));
    page.resize(1000, 600);
    page.show();
    accountstest::pump();
    const QString total = page.lblCaption->text() + page.lblTotal->text();
    EXPECT_TRUE(total.startsWith(QStringLiteral("余额合计折合"))) << total.toStdString();
    EXPECT_TRUE(total.endsWith(QStringLiteral("1.09"))) << total.toStdString();
    const QStringList lines = printed(page, QStringLiteral("account-total"));
    const auto has = [&](const QString &Text) {
        return std::any_of(lines.cbegin(), lines.cend(), [&](const QString &l) { return l.simplified().remove(QLatin1Char(' ')).contains(Text); });
    };
    EXPECT_TRUE(has(total)) << total.toStdString() << "\n" << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(has(FormatChineseDate(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))));
}

TEST_F(ListPrintTest, ThePersonListPrintsNoPictureNumberForAnInstitution)
{
    TInstitution bank;
    bank.Name = QStringLiteral("工商银行");
    bank.Icon = 4;
    ASSERT_TRUE(bank.Save());
    TPersonListFm page;
    page.show();
    accountstest::pump();
    // The institution's row shows no bare number where a person's row shows nothing.
    for (int r = 0; r < page.Grid->model()->rowCount(); ++r)
        EXPECT_EQ(ShownCellText(page.Grid, page.Grid->model()->index(r, 0)), QString()) << r;
    expectPrintedAsShown(page, page.Grid, QStringLiteral("persons"));
}

TEST_F(ListPrintTest, TheCategoryTreePrintsAsShown)
{
    TCategoryListFm page;
    expectPrintedAsShown(page, page.Tree, QStringLiteral("categories"));
}

} // namespace

} // namespace list_print_test
