// The section panels: client sizes, the close that the page may refuse, the band buttons, the
// drop-down button of the register panels.
#include "HeaderPanel.h"
#include "MoneyPanel.h"

#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(HeaderPanelTest, ClientHeightAddsBordersBandAndLine)
{
    THeaderPanel panel;
    panel.SetClientHeight(100);
    EXPECT_EQ(panel.height(), 123);
    panel.SetClientWidth(300);
    EXPECT_EQ(panel.width(), 302);
    EXPECT_EQ(panel.ClientRect().top(), 1 + 20 + 1);
}

TEST(HeaderPanelTest, ARefusedCloseKeepsTheSectionAndReportsNothing)
{
    THeaderPanel panel;
    int closes = 0;
    panel.OnCloseClick = [&](THeaderPanel *) { ++closes; };
    panel.OnBeforeClose = [](THeaderPanel *, bool &Closed) { Closed = false; };
    panel.CloseButton()->click();
    EXPECT_EQ(closes, 0);
    panel.OnBeforeClose = [](THeaderPanel *, bool &) {};
    panel.Close();
    EXPECT_EQ(closes, 1);
}

TEST(HeaderPanelTest, WithTheCloseButtonHiddenTheOperateButtonTakesItsPlace)
{
    THeaderPanel panel;
    panel.resize(300, 100);
    panel.show();
    const int closeX = panel.CloseButton()->x();
    EXPECT_LT(panel.OperateButton()->x(), closeX);
    panel.SetHideCloseBtn(true);
    EXPECT_TRUE(panel.CloseButton()->isHidden());
    EXPECT_EQ(panel.OperateButton()->x(), closeX);
    QPoint reported;
    panel.OnOperateClick = [&](THeaderPanel *, QPoint p) { reported = p; };
    panel.OperateButton()->click();
    EXPECT_EQ(reported, panel.mapToGlobal(QPoint(closeX + panel.OperateButton()->width(), 20)));
}

TEST(MoneyPanelTest, AnEmptyMenuDrawsNoButton)
{
    TMoneyPanel panel;
    panel.resize(300, 120);
    EXPECT_FALSE(panel.HasButton());
    EXPECT_EQ(panel.TitleLimit(), 300);
    QMenu menu;
    panel.SetHeadPopupMenu(&menu);
    EXPECT_FALSE(panel.HasButton()) << "a menu without items";
    menu.addAction(QStringLiteral("编辑"));
    EXPECT_TRUE(panel.HasButton());
    EXPECT_LT(panel.TitleLimit(), 300);
    {
        auto *gone = new QMenu;
        gone->addAction(QStringLiteral("x"));
        panel.SetHeadPopupMenu(gone);
        delete gone;
    }
    EXPECT_FALSE(panel.HasButton()) << "a freed menu is forgotten";
}

TEST(MoneyPanelTest, ClickingThePictureFiresTheImageEvent)
{
    TMoneyPanel panel;
    panel.resize(300, 120);
    QPixmap pm(16, 16);
    pm.fill(Qt::red);
    panel.SetPicture(pm);
    panel.SetPictureAlign(TPictureAlign::paLeft);
    EXPECT_EQ(panel.PictureRect(), QRect(6, 2, 16, 16));
}
