// A report page in the page controller: made by its registered name, built on its first show, and
// when shown again with an old stamp it receives UM_REBUILDREPORT and keeps the report it built.
#include "../shell/ShellBook.h"

#include "ReportForm.h"

#include "ReportSet.h"

#include <QCoreApplication>

namespace {

class TCountingReportFm : public reports::TReportFormFm
{
public:
    void SetDefaultOptions() override { ReportSet->ReportIndex = 1; }
    void BuildReport() override
    {
        TReportFormFm::BuildReport();
        ++Builds;
        reports::TReportRow row;
        row.Cells << reports::TextCell(QStringLiteral("一行"), 0, 100);
        Report.AddRow(row);
        ShowReport();
    }
    int Builds = 0;
    int Rebuilds = 0;

protected:
    bool HandleMessage(win::WindowMessageEvent &Message) override
    {
        if (Message.msg() == UM_REBUILDREPORT)
            ++Rebuilds;
        return TReportFormFm::HandleMessage(Message);
    }
};

class ReportController : public shelltest::ShellBookTest
{
};

TEST_F(ReportController, AStaleReportPageGetsTheRebuildMessageInsteadOfAReload)
{
    const QString name = QStringLiteral("TRptIncExpFm");
    QPointer<TCountingReportFm> made;
    pages.addFactory(name, [&made] {
        auto *page = reports::NewReportPage<TCountingReportFm>();
        made = page;
        return page;
    });
    pages.add(QStringLiteral("TAccountManagerFm"));
    MarkBookChanged();
    ASSERT_TRUE(ctrl->ShowForm(name, 0, false, 0));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Builds, 1);
    EXPECT_EQ(made->GetTitle(), QStringLiteral("日常收支"));
    ASSERT_TRUE(ctrl->ShowForm(QStringLiteral("TAccountManagerFm"), 0, false, 0));
    MarkBookChanged(); // the book changed while the report was away
    ASSERT_TRUE(ctrl->ShowForm(name, 0, false, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(made->Rebuilds, 1);
    EXPECT_EQ(made->Builds, 1) << "a built report is rebuilt only on request";
    made->Sprefurbish->click();
    EXPECT_EQ(made->Builds, 2);
}

} // namespace
