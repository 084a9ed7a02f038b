// Preset descriptions: the editor refuses empty and duplicate names (blanks around a name do not make
// it new), asks before it changes a stored one, keeps quotes as typed; the list adds, edits and
// deletes; the add-new of a description drop-down leaves every description in it once.
#include "AccountsFixture.h"

#include "../shell/ModalDriver.h"
#include "../shell/PopupDriver.h"

#include "IncExpCapionDlg.h"
#include "LsDropDownEdit.h"

#include "DicTable.h"
#include "IncExpCaption.h"
#include "LsDropDownList.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Drives the preset-description editor and its list dialog against the fixture's book, then reads
// TBMemoTemp to see what was written. Tests seed rows through the model with store(), press the
// dialogs' own buttons and compare rows() or count() afterwards. Message boxes go to the hook set
// in SetUp, which records them in boxes and answers Yes/No questions from answerYes, so a test
// sets that flag before the click. Where a click or call opens a nested editor, whenModal is armed
// first, because the call returns only once that editor has closed.
class IncExpCapionTest : public accountstest::AccountsTest
{
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure())
            return;
        // The mask leaves only the button set, so a Yes/No box is recognised whatever icon flag
        // comes with it; other boxes get OK.
        SetMessageBoxHook([this](const QString &text, const QString &caption, int flags) {
            boxes.push_back({text, caption, flags});
            return (flags & MB_TYPEMASK) == MB_YESNO ? (answerYes ? IDYES : IDNO) : IDOK;
        });
    }
    int store(const QString &Name)
    {
        // Saved through the model, so seeding passes none of the editor's questions or warnings.
        TIncExpCaption c;
        c.Name = Name;
        EXPECT_TRUE(c.Save());
        return c.ID;
    }
    QString rows() { return testenv::rowsText(*conn.GetConnection(), QStringLiteral("SELECT ID, Name FROM TBMemoTemp ORDER BY ID")); }
    QStringList texts() const
    {
        QStringList list;
        for (const auto &b : boxes)
            list << b.text;
        return list;
    }
    // Read when the box appears, so changing it between two clicks changes the next answer.
    bool answerYes = true;
};

TEST_F(IncExpCapionTest, RefusesEmptyAndDuplicateNamesWithoutWriting)
{
    store(QStringLiteral("工资"));
    const QString before = rows();
    struct Case
    {
        QString typed, warning;
    };
    // Blanks alone count as empty, and " 工资 " collides with the stored "工资" once trimmed.
    const Case cases[] = {{QStringLiteral("   "), QStringLiteral("请输入说明主题名称！")},
                          {QStringLiteral(" 工资 "), QStringLiteral("已有相同名称的说明主题存在，请重新输入说明主题名称！")},
                          {QStringLiteral("工资"), QStringLiteral("已有相同名称的说明主题存在，请重新输入说明主题名称！")}};
    for (const Case &c : cases) {
        boxes.clear();
        TIncExpCapionDlgFm dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("新增备选收支说明"));
        dialog.edtCaption()->setText(c.typed);
        dialog.btnSave()->click();
        // The whole list is compared, so a second box after the warning would fail too.
        EXPECT_EQ(texts(), QStringList{c.warning}) << c.typed.toStdString();
        EXPECT_TRUE(dialog.isVisible());
        // No focus widget at all is accepted, as happens when the test window is never activated.
        EXPECT_TRUE(dialog.edtCaption()->hasFocus() || !QApplication::focusWidget());
    }
    EXPECT_EQ(rows(), before);
}

TEST_F(IncExpCapionTest, NewNameIsStoredTrimmedAndQuotesIntact)
{
    TIncExpCapionDlgFm dialog;
    dialog.show();
    EXPECT_EQ(dialog.edtCaption()->maxLength(), 100);
    EXPECT_EQ(dialog.btnSave()->text(), QStringLiteral("保存"));
    // The apostrophe delimits SQL strings, so it must reach the row unharmed, while the outer
    // blanks go.
    dialog.edtCaption()->setText(QStringLiteral("  他说\"好\"，'行' "));
    dialog.btnSave()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_GT(dialog.CaptionID(), 0);
    TIncExpCaption stored;
    ASSERT_TRUE(stored.Load(dialog.CaptionID()));
    EXPECT_EQ(stored.Name, QStringLiteral("他说\"好\"，'行'"));
    EXPECT_EQ(dialog.CaptionText(), stored.Name);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(IncExpCapionTest, EditingAsksFirstAndNoWritesNothing)
{
    const int id = store(QStringLiteral("房租"));
    const QString before = rows();
    TIncExpCapionDlgFm dialog;
    // Loading an ID turns the editor from adding to editing: the title changes and the stored name
    // is filled in.
    dialog.Load(id);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("编辑备选收支说明"));
    EXPECT_EQ(dialog.edtCaption()->text(), QStringLiteral("房租"));
    shelltest::shot(&dialog, QStringLiteral("IncExpCapionEdit"));
    // The name it has is no duplicate of itself.
    dialog.edtCaption()->setText(QStringLiteral("房租水电"));
    answerYes = false;
    dialog.btnSave()->click();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("您是否真的要修改此说明？")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(rows(), before);
    // The same open dialog is saved again without retyping, so a No must keep the typed text.
    answerYes = true;
    dialog.btnSave()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // An unchanged ID shows that the row was updated and not replaced by a new one.
    EXPECT_EQ(dialog.CaptionID(), id);
    TIncExpCaption stored;
    ASSERT_TRUE(stored.Load(id));
    EXPECT_EQ(stored.Name, QStringLiteral("房租水电"));
}

TEST_F(IncExpCapionTest, AddNewFromDropDownListsEveryDescriptionOnce)
{
    store(QStringLiteral("早餐"));
    store(QStringLiteral("午餐"));
    shell::TLsTreeCloumDropDownList drop;
    FillMemoTemplates(drop.Items());
    // Counted rather than taken as 2, so further entries in the list do no harm.
    const int existing = drop.Items()->Count();
    shelltest::whenModal<TIncExpCapionDlgFm>([](TIncExpCapionDlgFm *d) {
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("新增备选收支说明"));
        d->edtCaption()->setText(QStringLiteral("晚餐"));
        d->btnSave()->click();
    });
    int newId = 0;
    ASSERT_TRUE(TIncExpCapionDlgFm::AddNewCaption(newId, &drop));
    EXPECT_GT(newId, 0);
    const QStringList listed = drop.Items()->Texts();
    EXPECT_EQ(listed.size(), existing + 1);
    // The set drops repeats, so equal sizes mean no text is listed twice, as would happen if a
    // refill were appended to the old items.
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), listed.size());
    EXPECT_EQ(drop.Items()->Strings(drop.Items()->IndexOfObject(newId)), QStringLiteral("晚餐"));

    shelltest::whenModal<TIncExpCapionDlgFm>([](TIncExpCapionDlgFm *d) { d->btnCancel()->click(); });
    EXPECT_FALSE(TIncExpCapionDlgFm::AddNewCaption(newId, &drop));
    // newId still held the ID of "晚餐", so the -1 comes from the cancelled call.
    EXPECT_EQ(newId, -1);
    EXPECT_EQ(drop.Items()->Count(), existing + 1);
}

TEST_F(IncExpCapionTest, ListAddsEditsAndDeletes)
{
    const int first = store(QStringLiteral("交通"));
    TIncExpCapionEditDlgFm list;
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("备选收支说明"));
    const int shown = list.lbCaptions()->count();
    ASSERT_GE(shown, 1);
    // Nothing selected: delete asks nothing.
    list.lbCaptions()->clearSelection();
    // Clearing the selection leaves Qt's current item in place, so that is reset as well.
    list.lbCaptions()->setCurrentItem(nullptr);
    list.btnDelete()->click();
    EXPECT_TRUE(boxes.empty());

    shelltest::whenModal<TIncExpCapionDlgFm>([](TIncExpCapionDlgFm *d) {
        d->edtCaption()->setText(QStringLiteral("通讯"));
        d->btnSave()->click();
    });
    list.btnAdd()->click();
    ASSERT_EQ(list.lbCaptions()->count(), shown + 1);
    EXPECT_EQ(list.lbCaptions()->currentItem()->text(), QStringLiteral("通讯"));
    shelltest::shot(&list, QStringLiteral("IncExpCapionList"));

    // value(0) gives null for an empty result, which the assertion then catches.
    QListWidgetItem *item = list.lbCaptions()->findItems(QStringLiteral("交通"), Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr);
    list.lbCaptions()->setCurrentItem(item);
    shelltest::whenModal<TIncExpCapionDlgFm>([](TIncExpCapionDlgFm *d) {
        EXPECT_EQ(d->edtCaption()->text(), QStringLiteral("交通"));
        d->edtCaption()->setText(QStringLiteral("交通费"));
        d->btnSave()->click();
    });
    list.btnEdit()->click();
    // The pointer from before the edit is used again here and below, so the list must change the
    // item in place and not rebuild itself.
    EXPECT_EQ(item->text(), QStringLiteral("交通费"));

    // Drops the question asked by the edit, leaving only the one for deleting.
    boxes.clear();
    list.lbCaptions()->setCurrentItem(item);
    list.btnDelete()->click();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("您是否真的要删除此说明？")});
    EXPECT_EQ(list.lbCaptions()->count(), shown);
    // Looked up by ID, since the row's name was changed by the edit above.
    EXPECT_EQ(count(QStringLiteral("from TBMemoTemp where ID=%1").arg(first)), 0);
}

} // namespace
