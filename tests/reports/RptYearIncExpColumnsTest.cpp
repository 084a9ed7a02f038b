// The yearly overview's month columns on a book of large figures: every figure fits its column,
// with room to spare, so that two figures side by side never run together, on the page as it is
// shown, printed and exported.
#include "WrittenBook.h"

#include "RptYearIncExp.h"

#include <QRegularExpression>

namespace rptyearincexpcolumns_test {
namespace {

using namespace writtenbook;
using reports::TRptYearIncExpFm;

class RptYearIncExpColumns : public WrittenBook
{
};

TEST_F(RptYearIncExpColumns, EveryFigureFitsItsColumn)
{
    const int cash = account(1, QStringLiteral("现金"));
    const int card = account(3, QStringLiteral("信用卡"));
    // Eleven months of 2,212,137.89 and a twelfth of 1,180,684.02 spent: the year prints
    // -25,514,200.81 beside -1,180,684.02, in red.
    for (int month = 1; month <= 11; ++month) {
        incExp(card, Meals, day(2024, month, 8), 2212137.89);
        incExp(cash, Salary, day(2024, month, 25), 1234567.89);
    }
    incExp(card, Meals, day(2024, 12, 8), 1180684.02);
    InitAcctObjBalance();
    struct Case
    {
        const char *Name;
        int Grouping;
    };
    for (const Case &c : {Case{"months", 0}, Case{"quarters", 1}, Case{"year", 2}}) {
        SCOPED_TRACE(c.Name);
        auto *page = newPage<TRptYearIncExpFm>();
        TReportSet &s = *page->ReportSet;
        s.SetBeginDate(day(2024, 1, 1));
        s.SetEndDate(day(2024, 12, 31));
        s.GroupDateSect = c.Grouping;
        page->OptionsChanged();
        page->RefreshData();
        ASSERT_TRUE(page->HasData());
        static const QRegularExpression figure(QStringLiteral("^-?[0-9][0-9,]*\\.[0-9]{2}$"));
        int figures = 0;
        bool wide = false;
        for (int p = 0; p < page->Report.PageCount(); ++p) {
            const QList<reports::TPlacedMemo> memos = page->Report.PageMemos(p);
            for (const reports::TPlacedMemo &m : memos) {
                if (m.Kind != reports::TPlacedMemo::BodyRow || !figure.match(m.Memo.Text).hasMatch())
                    continue;
                ++figures;
                wide = wide || m.Memo.Text == QStringLiteral("-25,514,200.81");
                // The painted text stands 2 units inside each edge; a figure bold by its style too.
                const int text = reports::MemoTextWidth(m.Memo.Text, m.Memo.FontSize, true);
                EXPECT_LE(text + 6, m.Width) << m.Memo.Text.toStdString() << " at " << m.Left;
                EXPECT_GE(m.Memo.FontSize, 6) << m.Memo.Text.toStdString();
                EXPECT_LE(m.Left + m.Width, page->Report.ContentWidth() + reports::TReportDoc::Margin)
                    << m.Memo.Text.toStdString() << " runs off the page";
            }
        }
        EXPECT_GT(figures, 0);
        EXPECT_TRUE(wide);
        page->show();
        reporttest::pump();
        reporttest::saveShot(page, QStringLiteral("year-columns-%1").arg(QString::fromUtf8(c.Name)));
        if (!qEnvironmentVariable("REPORT_SHOTS").isEmpty())
            page->Report.ExportPdf(qEnvironmentVariable("REPORT_SHOTS") + QStringLiteral("/year-columns-%1.pdf").arg(QString::fromUtf8(c.Name)));
    }
}

} // namespace
} // namespace rptyearincexpcolumns_test
