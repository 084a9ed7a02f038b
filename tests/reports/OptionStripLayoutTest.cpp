// Every report page's toolbar, option strip and caption as the user sees them, on a book with
// incomes and expenses and a stock account that holds a share (so that the reports have pages to
// count and the strips show their securities filters): at a wide page and at the narrowest page
// the main window shows (the pages' least width, whatever the window's size and side bar), no
// control of a toolbar or strip is drawn over another, none is squeezed below the size its caption
// needs, none runs past its row's edge, and no caption is cut.
#include "PageWidth.h"
#include "RptStockTrend.h"
#include "StripPages.h"
#include "WrittenBook.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>

#include <memory>
#include <string>

namespace reporttest {
namespace option_strip_layout_test {
namespace {

using namespace reports;

// The visible controls of the strip that the user reads or uses (containers are looked into).
void controlsOf(QWidget *Parent, QList<QWidget *> &Out)
{
    for (QWidget *w : Parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible())
            continue;
        if (!w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty() && w->layout())
            controlsOf(w, Out);
        else
            Out << w;
    }
}

// A control as a message names it: its name, else its kind and caption.
std::string nameOf(const QWidget *W)
{
    if (!W->objectName().isEmpty())
        return W->objectName().toStdString();
    QString caption;
    if (auto *label = qobject_cast<const QLabel *>(W))
        caption = label->text();
    return std::string(W->metaObject()->className()) + " \"" + caption.toStdString() + "\"";
}

// How much of W's width is shown: the panels it sits in cut off what runs past their edges.
int shownWidth(const QWidget *W)
{
    QRect shown = W->rect();
    for (const QWidget *w = W; w->parentWidget() && !w->isWindow(); w = w->parentWidget())
        shown = shown.translated(w->pos()) & w->parentWidget()->rect();
    return std::max(shown.width(), 0);
}

// Whether W shows a caption that is cut: a label's text wider than the room its contents have, a
// button narrower than its style needs for its caption.
bool captionCut(const QWidget *W)
{
    const int cutOff = W->width() - shownWidth(W);
    if (auto *label = qobject_cast<const QLabel *>(W)) {
        if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
            return false;
        const int room = label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0) - cutOff;
        return label->fontMetrics().horizontalAdvance(label->text()) > room;
    }
    if (auto *button = qobject_cast<const QAbstractButton *>(W))
        return !button->text().isEmpty() && button->width() - cutOff < button->sizeHint().width();
    return false;
}

// The visible controls of Row: none drawn over another, none squeezed below the size its caption
// needs, none running past Row's edge, and none whose caption is cut.
QList<QWidget *> expectLaidOut(QWidget *Row, const std::string &Where)
{
    QList<QWidget *> controls;
    controlsOf(Row, controls);
    QList<QRect> rects;
    for (QWidget *w : controls)
        rects << QRect(w->mapTo(Row, QPoint(0, 0)), w->size());
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const QSize least = controls[i]->minimumSizeHint();
        EXPECT_TRUE(!least.isValid() || controls[i]->width() >= least.width())
            << Where << ": " << nameOf(controls[i]) << " is squeezed to " << controls[i]->width() << " of " << least.width();
        EXPECT_TRUE(Row->rect().contains(rects[i])) << Where << ": " << nameOf(controls[i]) << " leaves its row";
        EXPECT_FALSE(captionCut(controls[i]))
            << Where << ": the caption of " << nameOf(controls[i]) << " is cut (" << controls[i]->width() << " wide)";
        for (qsizetype j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(rects[i].intersects(rects[j]))
                << Where << ": " << nameOf(controls[i]) << " and " << nameOf(controls[j]) << " overlap";
    }
    return controls;
}

void saveShot(QWidget *Page, const char *Name, int Width)
{
    if (const QString shots = qEnvironmentVariable("REPORT_SHOTS"); !shots.isEmpty())
        Page->grab().save(QStringLiteral("%1/strip-%2-%3.png").arg(shots, QString::fromLatin1(Name)).arg(Width));
}

// The rows as the user sees them: a control that changes its size (a drop-down filled with the
// book's kinds) asks its row, the row its panel and the panel its page to lay out again, each by a
// posted request that the one before posts while it runs; run them all before looking.
void settle()
{
    for (int level = 0; level < 6; ++level) {
        pump();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

class OptionStripLayout : public writtenbook::WrittenBook
{
};

TEST_F(OptionStripLayout, NoControlOfAToolbarOrStripCoversAnotherIsSqueezedOrLeavesItsRowAndNoCaptionIsCut)
{
    today = day(2024, 5, 20);
    const int cash = account(1, QStringLiteral("现金"));
    for (int d = 1; d <= 19; ++d) {
        incExp(cash, writtenbook::Salary, day(2024, 5, d), 1000 + d, QStringLiteral("工资"));
        incExp(cash, writtenbook::Meals, day(2024, 5, d), 30 + d, QStringLiteral("午餐"));
    }
    const int stocks = account(8, QStringLiteral("股票"));
    const int share = security(QStringLiteral("600001"), QStringLiteral("浦发银行"), writtenbook::ShanghaiShare);
    deal(13, stocks, share, day(2024, 5, 10), 100, 1500, 15);
    for (const PageCase &kind : StripPages) {
        for (const int width : {1000, PageLeastWidth}) {
            std::unique_ptr<TReportFormFm> page(kind.make());
            page->resize(width, 700);
            page->show();
            page->RefreshData();
            settle();
            const std::string where = std::string(kind.name) + " at " + std::to_string(width);
            expectLaidOut(page->PnSimpleCustom, where + " (strip)");
            expectLaidOut(page->ToolBar(), where + " (toolbar)");
            EXPECT_FALSE(captionCut(page->lbRPTCaption))
                << where << ": the caption \"" << page->lbRPTCaption->text().toStdString() << "\" is cut";
            saveShot(page.get(), kind.name, width);
        }
    }
}

// The market trend page keeps its period and buttons in the toolbar.
TEST_F(OptionStripLayout, TheMarketTrendToolbarKeepsEveryControlWhole)
{
    today = day(2024, 5, 20);
    for (const int width : {1000, PageLeastWidth}) {
        auto page = std::make_unique<TRptStockTrendFM>();
        page->resize(width, 700);
        page->show();
        page->RefreshData();
        pump();
        expectLaidOut(page->ToolBar(), "TRptStockTrendFM at " + std::to_string(width));
        saveShot(page.get(), "TRptStockTrendFM", width);
    }
}

} // namespace
} // namespace option_strip_layout_test
} // namespace reporttest
