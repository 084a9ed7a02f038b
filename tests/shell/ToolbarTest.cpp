// The toolbar arrangement of the main window: the stored text, the fitting into the width with the
// overflow menu, and the customisation dialog.
#include "MainFormFixture.h"

#include "CustomizeToolbar.h"
#include "ToolbarStrip.h"

#include "tvUtils.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace {

// Builds the main form over the fixture's ini file and checks its toolbar strip through control
// order, tags and hidden state. A test first writes the ini keys it needs, then calls makeForm(),
// because a form takes up its settings while it is being made. The helpers go through the
// fixture's form, so they work only between makeForm() and form.reset(). Fitting into the width is
// started by hand after each resize, and the dialog tests change the same strip and read it back.
class ToolbarTest : public shelltest::MainFormFixture
{
protected:
    void TearDown() override
    {
        MainFormFixture::TearDown();
        // Runs after the base teardown, so that teardown still meets the page class table as the
        // test left it.
        pagetable::RegisterPageClass(QStringLiteral("TFinanceCenterFm"), nullptr);
    }
    void storeArrangement(const QString &Text)
    {
        // The arrangement is kept in the ini as Base64, so a test passes plain text here. A value
        // that must not decode has to be written to the ini directly.
        iniFile().WriteString(QStringLiteral("Toolbar"), QStringLiteral("Settings"), Base64Encode(Text, false));
    }
    TToolbarStrip &bar() const { return *form->Toolbar(); }
    // Room for every button, as on a wide screen.
    void widen()
    {
        // The handler is called directly, so the fitting has run by the time widen() returns and
        // does not wait for a resize event.
        bar().resize(3000, 50);
        form->RzToolbarResize();
    }
    QStringList order() const
    {
        // Controls() holds hidden controls as well, so a button the user has hidden still has a
        // place in this list.
        QStringList names;
        for (QWidget *c : bar().Controls())
            names << c->objectName();
        return names;
    }
    int tag(const QString &Name) const { return TToolbarStrip::Tag(bar().Control(Name)); }
    // The width the shown controls take, "其他按钮" left out.
    int shownWidth() const
    {
        int width = 0;
        // isHidden() tells the control's own state, so the sum does not depend on whether the form
        // itself is on the screen.
        for (QWidget *c : bar().Controls())
            if (!c->isHidden() && c->objectName() != QLatin1String("RzTBMore"))
                width += c->width();
        return width;
    }
    QStringList moreMenu() const
    {
        // The menu is filled on demand, so it must be built again before its actions are read;
        // otherwise they would show an earlier width.
        form->BuildMoreMenu();
        QStringList captions;
        for (QAction *a : form->MoreMenu()->actions())
            captions << a->text();
        return captions;
    }
    static QListWidget *lst(TCustomizeToolbarFm &Dialog) { return Dialog.findChild<QListWidget *>(QStringLiteral("LstControls")); }
    QStringList listed(TCustomizeToolbarFm &Dialog) const
    {
        // Captions come in row order, so an index found in this list can be used directly as a row
        // of the dialog's list.
        QStringList captions;
        for (int i = 0; i < lst(Dialog)->count(); ++i)
            captions << lst(Dialog)->item(i)->text();
        return captions;
    }
};

TEST_F(ToolbarTest, TheFormsOrderIsTheDefaultAndEndsWithCustomizeAndMore)
{
    makeForm();
    const QStringList names = order();
    EXPECT_EQ(names.mid(0, 4), (QStringList{QStringLiteral("RzTBBack"), QStringLiteral("RzTBForward"), QStringLiteral("Spacer"),
                                            QStringLiteral("RzTbFinance")}));
    EXPECT_EQ(names.mid(names.size() - 2), (QStringList{QStringLiteral("RzTBCustomize"), QStringLiteral("RzTBMore")}));
    EXPECT_TRUE(DefaultToolbarArrangement().startsWith(QStringLiteral("RzTBBack|1,RzTBForward|1,Spacer|1,RzTbFinance|1,")));
    EXPECT_TRUE(DefaultToolbarArrangement().contains(QStringLiteral("RzTBLSZ|0,")));
    // The 0 after the bar in the default text shows up on the strip as TagUserHidden.
    EXPECT_EQ(tag(QStringLiteral("RzTBLSZ")), TagUserHidden);
}

TEST_F(ToolbarTest, AStoredArrangementComesBackAsItWasStored)
{
    makeForm();
    // Visibility and tag are two separate states, and both are set here for each button so that
    // they agree before the strip is turned into text.
    bar().Control(QStringLiteral("RzTBLSZ"))->setVisible(true);
    TToolbarStrip::SetTag(bar().Control(QStringLiteral("RzTBLSZ")), TagShown);
    bar().MoveControl(bar().Control(QStringLiteral("RzTBLSZ")), 3);
    TToolbarStrip::SetTag(bar().Control(QStringLiteral("RzTBOnline")), TagUserHidden);
    bar().Control(QStringLiteral("RzTBOnline"))->setVisible(false);
    const QString text = SerializeToolbar(bar());
    form->SetToolbarSettings(text);
    // The first form must be gone before the second is made, so only the stored text can carry the
    // arrangement across.
    form.reset();
    makeForm();
    EXPECT_EQ(SerializeToolbar(bar()), text);
    // Index 3 belongs to RzTbFinance in the default order, so finding RzTBLSZ there proves that
    // the move was stored.
    EXPECT_EQ(order().indexOf(QStringLiteral("RzTBLSZ")), 3);
    EXPECT_TRUE(bar().Control(QStringLiteral("RzTBOnline"))->isHidden());
}

struct ArrangementCase
{
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores,
    // and must be unique.
    const char *name;
    const char *stored;
    QStringList head;         // the first names of the toolbar's order
    QStringList hidden;       // hidden by the user
    // Shown means not hidden by the user; such a button may still lack room on the strip.
    QStringList shown;
};

class ArrangementTable : public ToolbarTest, public ::testing::WithParamInterface<ArrangementCase>
{
};

TEST_P(ArrangementTable, StoredTextIsApplied)
{
    storeArrangement(QString::fromUtf8(GetParam().stored));
    makeForm();
    // Only the head is compared, because buttons the text does not name follow after the named
    // ones.
    EXPECT_EQ(order().mid(0, GetParam().head.size()), GetParam().head);
    for (const QString &name : GetParam().hidden) {
        EXPECT_EQ(tag(name), TagUserHidden) << name.toStdString();
        EXPECT_TRUE(bar().Control(name)->isHidden()) << name.toStdString();
    }
    // The strip is not widened here, so the check rules out TagUserHidden and does not insist on
    // TagShown.
    for (const QString &name : GetParam().shown)
        EXPECT_NE(tag(name), TagUserHidden) << name.toStdString();
    EXPECT_EQ(order().last(), QStringLiteral("RzTBMore"));
    EXPECT_EQ(order().value(order().size() - 2), QStringLiteral("RzTBCustomize"));
}

// In the second case Nope and Gone match no control and use up no position, so RzTBPrint lands at
// 0, RzTbFinance at 1, and the unnamed RzTBBack follows at 2. In the first, RzTBLSZ has no bar and
// counts as hidden.
INSTANTIATE_TEST_SUITE_P(
    Toolbar, ArrangementTable,
    ::testing::Values(
        ArrangementCase{"EntryWithoutBarIsHidden", "RzTBLSZ,RzTBAccountList|1,",
                        {QStringLiteral("RzTBLSZ"), QStringLiteral("RzTBAccountList")},
                        {QStringLiteral("RzTBLSZ")},
                        {QStringLiteral("RzTBAccountList")}},
        ArrangementCase{"UnknownNamesSkippedPositionsOverFoundOnes", "Nope|1,RzTBPrint|1,Gone|0,RzTbFinance|0,",
                        {QStringLiteral("RzTBPrint"), QStringLiteral("RzTbFinance"), QStringLiteral("RzTBBack")},
                        {QStringLiteral("RzTbFinance")},
                        {QStringLiteral("RzTBPrint")}},
        ArrangementCase{"BlanksSeparateEntries", "RzTBPlan|1 RzTBWeb|1",
                        {QStringLiteral("RzTBPlan"), QStringLiteral("RzTBWeb")},
                        {},
                        {QStringLiteral("RzTBPlan"), QStringLiteral("RzTBWeb")}},
        ArrangementCase{"CustomizeAndMoreGoLastWhateverTheText", "RzTBMore|1,RzTBCustomize|1,RzTBBack|1,",
                        {QStringLiteral("RzTBBack"), QStringLiteral("RzTBForward")},
                        {},
                        {QStringLiteral("RzTBBack")}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ToolbarTest, AStoredValueThatDecodesToNothingIsTheDefault)
{
    makeForm();
    // Both forms are measured at the same width, so a difference can only come from the stored
    // value.
    widen();
    const QString fresh = SerializeToolbar(bar());
    form.reset();
    // None of these characters belongs to the Base64 alphabet, so decoding yields an empty text.
    // storeArrangement() would have encoded them and so stored a valid value.
    iniFile().WriteString(QStringLiteral("Toolbar"), QStringLiteral("Settings"), QStringLiteral("!!!"));
    makeForm();
    widen();
    EXPECT_EQ(form->ToolbarSettings(), QStringLiteral("DEFAULT"));
    EXPECT_EQ(SerializeToolbar(bar()), fresh);
}

TEST_F(ToolbarTest, ThreeButtonsTooManyGoToTheMoreMenuWithTheLastThatFits)
{
    makeForm();
    widen();
    const int all = shownWidth();
    // The strip is made 180 pixels narrower than its buttons need. Four entries are expected in
    // the menu, since the last button that would still fit goes there too.
    bar().resize(all - 3 * 60, 50);
    form->RzToolbarResize();
    EXPECT_EQ(moreMenu(), (QStringList{QStringLiteral("统计分析"), QStringLiteral("设为默认页"), QStringLiteral("打印"),
                                       QStringLiteral("自定义")}));
    EXPECT_FALSE(bar().Control(QStringLiteral("RzTBMore"))->isHidden());
    EXPECT_EQ(tag(QStringLiteral("RzTBPrint")), TagNoRoom);
    // Index 2 is the print entry, whose button is disabled at this point.
    EXPECT_FALSE(form->MoreMenu()->actions().value(2)->isEnabled()) << "the menu item takes the button's state";

    bar().resize(all + 10, 50);
    form->RzToolbarResize();
    EXPECT_TRUE(moreMenu().isEmpty());
    EXPECT_TRUE(bar().Control(QStringLiteral("RzTBMore"))->isHidden());
    EXPECT_FALSE(bar().Control(QStringLiteral("RzToolButton2"))->isHidden());
    // Regained room brings back only buttons that were pushed out for lack of it.
    EXPECT_EQ(tag(QStringLiteral("RzTBLSZ")), TagUserHidden) << "buttons hidden by the user stay hidden";
}

TEST_F(ToolbarTest, TheCaptionChoiceSizesTheButtons)
{
    iniFile().WriteBool(QStringLiteral("Toolbar"), QStringLiteral("ShowLabel"), false);
    makeForm();
    EXPECT_EQ(bar().Control(QStringLiteral("RzTbFinance"))->size(), QSize(40, 40));
    // The parent is two pixels higher than the 40-pixel buttons.
    EXPECT_EQ(bar().parentWidget()->height(), 42);
}

TEST_F(ToolbarTest, TheDialogListsTheButtonsButNeverTheFourFixedOnes)
{
    makeForm();
    TCustomizeToolbarFm dialog(form.get());
    dialog.LoadList();
    const QStringList captions = listed(dialog);
    for (const char *fixed : {"后退", "前进", "其他按钮", "自定义"})
        EXPECT_FALSE(captions.contains(QString::fromUtf8(fixed))) << fixed;
    // RzTbFinance stands at index 3 of the strip but in row 0 here, so rows and strip positions
    // must not be mixed up.
    EXPECT_EQ(captions.value(0), QStringLiteral("财务首页"));
    EXPECT_TRUE(captions.contains(QStringLiteral("流水账")));
    EXPECT_EQ(lst(dialog)->item(int(captions.indexOf(QStringLiteral("流水账"))))->checkState(), Qt::Unchecked);
    EXPECT_EQ(lst(dialog)->currentRow(), 0);
    // Row 0 is current after loading, so there is nothing above it to move past.
    EXPECT_FALSE(dialog.findChild<QPushButton *>(QStringLiteral("BtnMoveUp"))->isEnabled());
    EXPECT_TRUE(dialog.findChild<QPushButton *>(QStringLiteral("BtnMoveDown"))->isEnabled());
}

TEST_F(ToolbarTest, TheDialogActsOnTheToolbarAndStoresWhenItGoes)
{
    makeForm();
    widen();
    {
        // The inner block destroys the dialog before the settings are read, because they are
        // stored when it goes.
        TCustomizeToolbarFm dialog(form.get());
        dialog.LoadList();
        const int lsz = int(listed(dialog).indexOf(QStringLiteral("流水账")));
        lst(dialog)->item(lsz)->setCheckState(Qt::Checked);
        EXPECT_FALSE(bar().Control(QStringLiteral("RzTBLSZ"))->isHidden());
        lst(dialog)->setCurrentRow(0);
        const int before = bar().IndexOf(bar().Control(QStringLiteral("RzTbFinance")));
        dialog.MoveDown();
        // The strip changes at once, by one position, and the list's entry and current row move
        // along with it.
        EXPECT_EQ(bar().IndexOf(bar().Control(QStringLiteral("RzTbFinance"))), before + 1);
        EXPECT_EQ(listed(dialog).value(1), QStringLiteral("财务首页"));
        EXPECT_EQ(lst(dialog)->currentRow(), 1);
        // The second argument is the row where the entry ends up: from row 1 it arrives at row 4.
        dialog.DropEntry(1, 4);
        EXPECT_EQ(listed(dialog).value(4), QStringLiteral("财务首页"));
        dialog.findChild<QCheckBox *>(QStringLiteral("chkShowLabel"))->setChecked(false);
        EXPECT_EQ(bar().Control(QStringLiteral("RzTbFinance"))->width(), 40);
    }
    EXPECT_EQ(form->ToolbarSettings(), SerializeToolbar(bar()));
    EXPECT_FALSE(form->ToolbarShowLabel());
    EXPECT_TRUE(form->ToolbarSettings().contains(QStringLiteral("RzTBLSZ|1,")));
}

TEST_F(ToolbarTest, RestoreBringsBackTheFormsOrderAndHiddenButtons)
{
    makeForm();
    widen();
    const QString fresh = SerializeToolbar(bar());
    TCustomizeToolbarFm dialog(form.get());
    dialog.LoadList();
    // Three different changes follow: a hidden button is shown, a shown one is hidden, and one is
    // moved. Restoring must undo each of them.
    lst(dialog)->item(int(listed(dialog).indexOf(QStringLiteral("流水账"))))->setCheckState(Qt::Checked);
    lst(dialog)->item(0)->setCheckState(Qt::Unchecked);
    lst(dialog)->setCurrentRow(2);
    dialog.MoveUp();
    // Without a real difference here, the later comparison with fresh would pass even if Restore()
    // did nothing.
    ASSERT_NE(SerializeToolbar(bar()), fresh);
    answerYes = true;
    // Emptied so that front() is the question Restore() asks; the answer has to be set before the
    // call.
    boxes.clear();
    dialog.Restore();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().text, QStringLiteral("您是否希望工具栏恢复为缺省的设置？"));
    EXPECT_EQ(SerializeToolbar(bar()), fresh);
    // The row is looked up again because restoring also changes the order of the list, which is
    // refreshed without another LoadList().
    EXPECT_EQ(lst(dialog)->item(int(listed(dialog).indexOf(QStringLiteral("流水账"))))->checkState(),
              Qt::Unchecked);
    EXPECT_EQ(lst(dialog)->item(0)->checkState(), Qt::Checked);
}

} // namespace
