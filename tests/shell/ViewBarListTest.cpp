// The side bar's page list: where entries go, how captions are cut and hinted, what a click does.
#include "ViewBarList.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Fills a side bar list with groups and pages, sends it mouse and key events, and checks the rows,
// captions, hints and selection that result. The fixture shows the list at a fixed size with
// 20-pixel rows, so positions computed from rows are valid when events are sent. fill() gives
// several tests the same five entries. Selection tests set OnChange only after choosing a starting
// page, so they record just what their own events cause.
class ViewBarListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.resize(180, 300);
        list.setItemHeight(20);
        list.show();
        // Lets the pending show and layout events run before a test asks for item positions.
        QApplication::processEvents();
    }
    QStringList captions() const
    {
        // The text includes the two leading blanks that set a page apart from a group.
        QStringList all;
        for (int i = 0; i < list.count(); ++i)
            all << list.item(i)->text();
        return all;
    }
    void mouse(QEvent::Type Type, const QPoint &At)
    {
        // The two button arguments differ: a release names the left button as the cause but no
        // longer as held down, and a move names none.
        QMouseEvent e(Type, At, list.viewport()->mapToGlobal(At), Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // Item views take mouse events through the viewport, and visualItemRect() uses the
        // viewport's coordinates too.
        QApplication::sendEvent(list.viewport(), &e);
    }
    void click(const QPoint &At)
    {
        mouse(QEvent::MouseButtonPress, At);
        mouse(QEvent::MouseButtonRelease, At);
    }
    QPoint centreOf(int Index) { return list.visualItemRect(list.item(Index)).center(); }
    // Three groups, two pages under the first.
    void fill()
    {
        // The first argument is -1 for a group, or the id of the group a page goes under. The
        // third can name the group to follow: the last call gives 1, so its entry lands behind
        // group 1 and its pages, ahead of the group with id 5 added earlier.
        list.AddEntry(-1, 1, 0, QStringLiteral("财务首页"), 0, QStringLiteral("TFinanceCenterFm"));
        list.AddEntry(-1, 5, 0, QStringLiteral("理财筹划"), 0, QStringLiteral("TPlanningCenterFm"));
        list.AddEntry(1, 12, 0, QStringLiteral("账户列表"), 0, QStringLiteral("TAccountManagerFm"));
        list.AddEntry(1, 21, 0, QStringLiteral("工资卡"), 7, QStringLiteral("TCashRegisterFm"));
        list.AddEntry(-1, 3, 1, QStringLiteral("投资中心"), 0, QStringLiteral("TInvestingCenterFm"));
    }

    TViewBarList list;
};

TEST_F(ViewBarListTest, EntriesGoAfterTheirGroupAndNothingGoesUnderAMissingGroup)
{
    fill();
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("财务首页"), QStringLiteral("  账户列表"), QStringLiteral("  工资卡"),
                                       QStringLiteral("投资中心"), QStringLiteral("理财筹划")}));
    EXPECT_EQ(list.currentRow(), 3) << "the added entry is selected";
    // No group has id 6, neither as the parent here nor as the one to follow in the next call, so
    // both entries are dropped and the count stays 5.
    list.AddEntry(6, 40, 0, QStringLiteral("资产负债表"), 0, QStringLiteral("TRptTotalAssetFm"));
    list.AddEntry(-1, 9, 6, QStringLiteral("财务诊断"), 0, QStringLiteral("TDiagnoseFm"));
    EXPECT_EQ(list.count(), 5);
    // The class name is kept in capitals, whatever case it was added in.
    EXPECT_EQ(list.GetNode(2).ClassType, QStringLiteral("TCASHREGISTERFM"));
    // A row out of range gives an empty node.
    EXPECT_EQ(list.GetNode(99).ClassType, QString());
}

TEST_F(ViewBarListTest, EntriesWithoutANodeDoNotBreakAGroup)
{
    list.AddEntry(-1, 1, 0, QStringLiteral("财务首页"), 0, QStringLiteral("TFinanceCenterFm"));
    list.AddEntry(1, 12, 0, QStringLiteral("账户列表"), 0, QStringLiteral("TAccountManagerFm"));
    list.AddEntry(1, 13, 0, QStringLiteral("收支项目"), 0, QStringLiteral("TCategoryListFm"));
    // A plain item without node data, put between two pages of the group; the list takes ownership
    // of it.
    list.insertItem(2, new QListWidgetItem(QString()));
    // The end of the group must be found beyond the spacer, so this page lands at row 4 and not at
    // row 2.
    list.AddEntry(1, 14, 0, QStringLiteral("人员机构"), 0, QStringLiteral("TPersonListFm"));
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("财务首页"), QStringLiteral("  账户列表"), QString(),
                                       QStringLiteral("  收支项目"), QStringLiteral("  人员机构")}));
    EXPECT_EQ(list.ItemHeightOf(2), 8) << "an empty caption is a spacer";
    EXPECT_EQ(list.FindEntry(13, 0, false), 3) << "the spacer is skipped by searches";
}

TEST_F(ViewBarListTest, RemovingByKeyWithAnyIdAndTheHotEntry)
{
    fill();
    // A second entry with key 21 that differs only in its number, 8 instead of 7.
    list.AddEntry(1, 21, 0, QStringLiteral("信用卡"), 8, QStringLiteral("TCashRegisterFm"));
    mouse(QEvent::MouseMove, centreOf(2));
    EXPECT_EQ(list.HotIndex(), 2);
    // The number 0 matches neither entry, so both go only because the last argument makes the
    // number irrelevant.
    list.RemoveEntries(21, 0, true);
    EXPECT_EQ(list.FindEntry(21, 0, true), -1);
    // The row under the mouse was one of those removed, so its index must not go on pointing at
    // whatever moved up.
    EXPECT_EQ(list.HotIndex(), -1) << "the hot bar went";
    EXPECT_EQ(list.FindEntry(12, 0, false), 1);
    // The name is given in small letters but stored in capitals, so the search has to ignore case.
    list.SelectPage(QStringLiteral("taccountmanagerfm"), 0);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(list.SavedIndex(), 1);
}

TEST_F(ViewBarListTest, ACaptionThatJustFitsIsWholeAndOneMoreCharacterIsCutWithAHint)
{
    list.AddEntry(-1, 1, 0, QStringLiteral("财务首页"), 0, QStringLiteral("TFinanceCenterFm"));
    QApplication::processEvents();
    const int barWidth = list.visualItemRect(list.item(0)).width() - 6;
    const int unit = QFontMetrics(list.SmallClsBarFont).horizontalAdvance(QStringLiteral("人"));
    // With a bar of 174 pixels and characters of 12, for instance, n is 14 - 2 = 12. The caption
    // then has 11 characters and two blanks, which makes 24 bytes, or 2n.
    const int n = barWidth / unit - 2;
    // Keeps the test from running with a caption too short to mean anything when the font is very
    // wide.
    ASSERT_GT(n, 2);
    // A page's caption has two leading blanks (two bytes): n - 1 characters of two bytes fill 2n.
    const QString fits = QString(n - 1, QChar(0x8D26));
    list.AddEntry(1, 12, 0, fits, 0, QStringLiteral("TAccountManagerFm"));
    list.AddEntry(1, 13, 0, fits + QChar(0x6237), 0, QStringLiteral("TCategoryListFm"));
    QApplication::processEvents();

    // Starts as true, so the check for false passes only if the call really sets it.
    bool cut = true;
    EXPECT_EQ(list.DisplayCaption(1, &cut), QStringLiteral("  ") + fits);
    EXPECT_FALSE(cut);
    mouse(QEvent::MouseMove, centreOf(1));
    EXPECT_EQ(list.ShownHint(), QString());

    // The dots come on top of the 2n bytes; no further character is given up for them.
    EXPECT_EQ(list.DisplayCaption(2, &cut), QStringLiteral("  ") + fits + QStringLiteral("..."));
    EXPECT_TRUE(cut);
    mouse(QEvent::MouseMove, centreOf(2));
    // The hint shows the whole caption without the leading blanks.
    EXPECT_EQ(list.ShownHint(), fits + QChar(0x6237));
}

TEST_F(ViewBarListTest, ANarrowListShowsCaptionsUncutInSevenPoints)
{
    const QString longCaption = QStringLiteral("一个非常非常长的页面标题");
    list.AddEntry(-1, 1, 0, longCaption, 0, QStringLiteral("TFinanceCenterFm"));
    list.resize(50, 300);
    // The resize has to be handled before the fonts are read, since the width decides their size.
    QApplication::processEvents();
    EXPECT_EQ(list.BigClsBarFont.pointSize(), 7);
    EXPECT_EQ(list.SmallClsBarFont.pointSize(), 7);
    bool cut = true;
    EXPECT_EQ(list.DisplayCaption(0, &cut), longCaption);
    EXPECT_FALSE(cut);
    list.resize(180, 300);
    QApplication::processEvents();
    // Widening the list brings the larger font back, so the change is not for good.
    EXPECT_EQ(list.BigClsBarFont.pointSize(), 9);
}

TEST_F(ViewBarListTest, AClickBelowTheLastBarOrACancelledChangeKeepsTheOldBar)
{
    fill();
    list.SelectPage(QStringLiteral("TAccountManagerFm"), 0);
    QStringList asked;
    bool refuse = false;
    // refuse is captured by reference, so changing it later alters the answer without setting a
    // new handler.
    list.OnChange = [&](const QString &ClassType, int InnerNum, bool &Cancel) {
        asked << ClassType + QLatin1Char('/') + QString::number(InnerNum);
        Cancel = refuse;
    };
    // Five rows of 20 pixels end at 100, so the click at 140 hits empty space inside the 300-pixel
    // list.
    click(QPoint(20, list.count() * 20 + 40));
    EXPECT_EQ(list.currentRow(), 1);
    // The handler is not even asked, because no bar was hit.
    EXPECT_TRUE(asked.isEmpty());

    refuse = true;
    click(centreOf(2));
    EXPECT_EQ(asked, QStringList{QStringLiteral("TCASHREGISTERFM/7")});
    // The handler was asked once and refused, so both the current row and the saved index stay at
    // the old page.
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(list.SavedIndex(), 1);

    refuse = false;
    // The same click now goes through, which shows that the refusal left nothing blocked.
    click(centreOf(2));
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(list.SavedIndex(), 2);
}

TEST_F(ViewBarListTest, TheRightButtonLeavesTheBarOfThePageShown)
{
    fill();
    list.SelectPage(QStringLiteral("TAccountManagerFm"), 0);
    QStringList asked;
    list.OnChange = [&](const QString &ClassType, int, bool &) { asked << ClassType; };
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, centreOf(2), list.viewport()->mapToGlobal(centreOf(2)), Qt::RightButton,
                      type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &e);
    }
    EXPECT_EQ(list.currentRow(), 1);
    // Qt keeps the current row and the selection separately, so both are checked.
    EXPECT_TRUE(list.item(1)->isSelected());
    EXPECT_FALSE(list.item(2)->isSelected());
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(ViewBarListTest, KeysDoNotMoveTheSelection)
{
    fill();
    list.SelectPage(QStringLiteral("TFinanceCenterFm"), 0);
    // Sent to the list itself, as keys go to the widget and not to its viewport. A plain
    // QListWidget would move to row 1 here.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&list, &down);
    EXPECT_EQ(list.currentRow(), 0);
}

struct ColourCase
{
    const char *name;
    QColor list;
    QColor separator;
};

// Joins the list fixture with the table's parameter, so the test body can use both.
class SeparatorColour : public ViewBarListTest, public ::testing::WithParamInterface<ColourCase>
{
};

TEST_P(SeparatorColour, DarkerByFixedStepsNeverBelowZero)
{
    list.SetListColor(GetParam().list);
    EXPECT_EQ(list.SeparatorColor(), GetParam().separator);
}

// The steps are 25 for red, 20 for green and 33 for blue, as the white case shows. From (10, 30,
// 20) red and blue would fall below zero and stop there, while green becomes 10.
INSTANTIATE_TEST_SUITE_P(ViewBarList, SeparatorColour,
                         ::testing::Values(ColourCase{"White", QColor(255, 255, 255), QColor(230, 235, 222)},
                                           ColourCase{"DarkPartsStopAtZero", QColor(10, 30, 20), QColor(0, 10, 0)},
                                           ColourCase{"Black", QColor(0, 0, 0), QColor(0, 0, 0)}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
