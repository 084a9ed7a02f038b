// Every report page's option strip as the user sees it, on a book with a stock account that holds
// a share (so that the strips show their securities filters): at a wide page and at the page width
// the main window gives a page on a small screen, no control of the strip is drawn over another,
// none is squeezed below the size its caption needs, and none runs past the strip's edge.
#include "StripPages.h"
#include "WrittenBook.h"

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

class OptionStripLayout : public writtenbook::WrittenBook
{
};

TEST_F(OptionStripLayout, NoControlOfAStripCoversAnotherIsSqueezedOrLeavesTheStrip)
{
    today = day(2024, 5, 20);
    const int stocks = account(8, QStringLiteral("股票"));
    const int share = security(QStringLiteral("600001"), QStringLiteral("浦发银行"), writtenbook::ShanghaiShare);
    deal(13, stocks, share, day(2024, 5, 10), 100, 1500, 15);
    for (const PageCase &kind : StripPages) {
        for (const int width : {1000, 600}) {
            std::unique_ptr<TReportFormFm> page(kind.make());
            page->resize(width, 700);
            page->show();
            page->RefreshData();
            pump();
            QWidget *strip = page->PnSimpleCustom;
            QList<QWidget *> controls;
            controlsOf(strip, controls);
            QList<QRect> rects;
            for (QWidget *w : controls)
                rects << QRect(w->mapTo(strip, QPoint(0, 0)), w->size());
            for (qsizetype i = 0; i < controls.size(); ++i) {
                const QSize least = controls[i]->minimumSizeHint();
                EXPECT_TRUE(!least.isValid() || controls[i]->width() >= least.width())
                    << kind.name << " at " << width << ": " << nameOf(controls[i]) << " is squeezed to "
                    << controls[i]->width() << " of " << least.width();
                EXPECT_TRUE(strip->rect().contains(rects[i]))
                    << kind.name << " at " << width << ": " << nameOf(controls[i]) << " leaves the strip";
                for (qsizetype j = i + 1; j < controls.size(); ++j)
                    EXPECT_FALSE(rects[i].intersects(rects[j]))
                        << kind.name << " at " << width << ": " << nameOf(controls[i]) << " and "
                        << nameOf(controls[j]) << " overlap";
            }
            if (const QString shots = qEnvironmentVariable("REPORT_SHOTS"); !shots.isEmpty())
                page->grab().save(QStringLiteral("%1/strip-%2-%3.png").arg(shots, QString::fromLatin1(kind.name)).arg(width));
        }
    }
}

} // namespace
} // namespace option_strip_layout_test
} // namespace reporttest
