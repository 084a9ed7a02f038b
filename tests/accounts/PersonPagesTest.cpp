// The person editor and the person page on a template book: fields by type, the name and date
// refusals, adding several entries in one go, the page's tabs and the refused deletes.
#include "AccountsFixture.h"

#include "PersonDlg.h"
#include "PersonList.h"
#include "LsBrowseGrid.h"
#include "LsGridModel.h"
#include "tvDatetimePicker.h"

#include "JetDate.h"
#include "Person.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>

namespace person_pages_test {

using accountstest::AccountsTest;

namespace {

// Finds a descendant by type and object name. A missing one is reported by its name, and the
// caller then gets null.
template <typename T>
T *child(QWidget &Parent, const char *Name)
{
    T *w = Parent.findChild<T *>(QLatin1String(Name));
    EXPECT_NE(w, nullptr) << Name;
    return w;
}

// Saves a picture of the widget only when the environment variable names a folder; a normal run
// writes nothing.
void shot(QWidget &Widget, const QString &Name)
{
    const QString dir = qEnvironmentVariable("LARKSPEND_SHOT_DIR");
    if (!dir.isEmpty())
        Widget.grab().save(dir + QLatin1Char('/') + Name + QStringLiteral(".png"));
}

class PersonTest : public AccountsTest
{
protected:
    // Inserts a person directly, past the editor and its checks, and returns the new ID. The ID is
    // read back by name, so Name must not be in the book yet. The icon is always 3, which a later
    // test expects to find in the editor.
    int addPerson(const QString &Name, int Type)
    {
        exec(QStringLiteral("insert into TBPerson (Name, Type, Sex, Icon) values (\"%1\", %2, 0, 3)").arg(Name).arg(Type));
        return value(QStringLiteral("select ID from TBPerson where Name=\"%1\"").arg(Name), "ID").toInt();
    }
    // Replaces the message box hook with one that still records each box but answers yes, as a
    // delete needs its question confirmed.
    void answerYes()
    {
        SetMessageBoxHook([this](const QString &text, const QString &caption, int flags) {
            boxes.push_back({text, caption, flags});
            return IDYES;
        });
    }
};

TEST_F(PersonTest, FieldsFollowTheType)
{
    TPersonDlg dlg;
    dlg.resize(440, 280);
    // A child of a window that is not shown always reports isVisible as false, so the checks below
    // need the dialog on screen.
    dlg.show();
    struct Case
    {
        int type;
        bool family, institution;
    };
    // The index in cbType is the stored type: 0 has the birth date and sex fields, 2 has the icon,
    // and 1 has none of them.
    for (const Case &c : {Case{0, true, false}, Case{1, false, false}, Case{2, false, true}}) {
        SCOPED_TRACE(c.type);
        child<QComboBox>(dlg, "cbType")->setCurrentIndex(c.type);
        EXPECT_EQ(child<TLsDatetimePicker>(dlg, "dpkDate")->isVisible(), c.family);
        EXPECT_EQ(child<QRadioButton>(dlg, "rbMale")->isVisible(), c.family);
        EXPECT_EQ(child<QRadioButton>(dlg, "rbFemale")->isVisible(), c.family);
        EXPECT_EQ(child<QComboBox>(dlg, "RzICBIcon")->isVisible(), c.institution);
        shot(dlg, QStringLiteral("PersonDlg-%1").arg(c.type));
    }
}

TEST_F(PersonTest, NamesAndDatesAreChecked)
{
    const int bank = addPerson(QStringLiteral("招商"), 2);
    TPersonDlg dlg;
    child<QComboBox>(dlg, "cbType")->setCurrentIndex(0);
    dlg.ResetFields();
    // The blanks around the name do not make it a different one. The existing entry is of type 2
    // and the new one of type 0, so a name is taken across all types.
    child<QLineEdit>(dlg, "edName")->setText(QStringLiteral(" 招商 "));
    EXPECT_FALSE(dlg.Validate());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("该名称已经存在，请重新输入!"));

    child<QLineEdit>(dlg, "edName")->setText(QStringLiteral("小明"));
    // The two values lie just outside what is accepted: no date at all, and one day past 401768,
    // which passes further down.
    for (double bad : {0.0, 401769.0}) {
        boxes.clear();
        child<TLsDatetimePicker>(dlg, "dpkDate")->SetDate(bad);
        EXPECT_FALSE(dlg.Validate()) << bad;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("请输入正确的日期格式！"));
    }
    // A text that is no calendar day is refused by the field's name.
    for (const char *typed : {"2024-02-30", "0000-00-00", "abc"}) {
        // Emptied in each round so that the size check counts only the box of this text.
        boxes.clear();
        child<TLsDatetimePicker>(dlg, "dpkDate")->setText(QString::fromLatin1(typed));
        EXPECT_FALSE(dlg.Validate()) << typed;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("出生日期“%1”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。")
                                     .arg(QString::fromLatin1(typed)));
    }
    child<TLsDatetimePicker>(dlg, "dpkDate")->SetDate(401768.0);
    EXPECT_TRUE(dlg.Validate());

    // The entry's own name is accepted.
    TPersonDlg edit;
    edit.LoadEntry(bank);
    EXPECT_EQ(child<QComboBox>(edit, "cbType")->currentIndex(), 2);
    EXPECT_TRUE(edit.Validate());
    // The icon that addPerson stored.
    EXPECT_EQ(child<QComboBox>(edit, "RzICBIcon")->currentIndex(), 3);
}

TEST_F(PersonTest, SaveAndAddTwiceThenCancelEndsWithOk)
{
    TPersonDlg dlg;
    child<QComboBox>(dlg, "cbType")->setCurrentIndex(1);
    dlg.ResetFields();
    // Queued so that it runs inside exec(). Each press of btnSaveNew stores an entry and leaves
    // the dialog open; the name field is empty again after the first, ready for the second.
    QTimer::singleShot(0, &dlg, [&] {
        child<QLineEdit>(dlg, "edName")->setText(QStringLiteral("张三"));
        child<QPushButton>(dlg, "btnSaveNew")->click();
        EXPECT_TRUE(child<QLineEdit>(dlg, "edName")->text().isEmpty());
        child<QLineEdit>(dlg, "edName")->setText(QStringLiteral("李四"));
        child<QLineEdit>(dlg, "edConnect")->setText(QStringLiteral("电话 123"));
        child<QPushButton>(dlg, "btnSaveNew")->click();
        child<QPushButton>(dlg, "btnCancelExit")->click();
    });
    // Cancel still ends with Accepted because entries were stored before it, which tells the
    // caller that there is something new. LastId is then the entry saved last, not the first.
    EXPECT_EQ(dlg.exec(), int(QDialog::Accepted));
    const int second = value("select ID from TBPerson where Name=\"李四\"", "ID").toInt();
    EXPECT_GT(second, 0);
    EXPECT_EQ(dlg.LastId, second);
    EXPECT_EQ(value("select Type from TBPerson where ID=" + QString::number(second), "Type"), "1");
    EXPECT_EQ(count("from TBPerson where Name=\"张三\""), 1);
}

TEST_F(PersonTest, TypeChangeDropsTheBirthDate)
{
    TPersonDlg dlg;
    child<QComboBox>(dlg, "cbType")->setCurrentIndex(0);
    dlg.ResetFields();
    child<QLineEdit>(dlg, "edName")->setText(QStringLiteral("某银行"));
    // The type changes after the fields were set up for type 0, so the birth date belonging to
    // that type must not reach the stored row: Birth comes back as 0.
    child<QComboBox>(dlg, "cbType")->setCurrentIndex(2);
    child<QComboBox>(dlg, "RzICBIcon")->setCurrentIndex(5);
    const int id = dlg.SaveEntry();
    ASSERT_GT(id, 0);
    TPersonOrg p;
    ASSERT_TRUE(p.Load(id));
    EXPECT_EQ(p.Type, ptInstitution);
    EXPECT_EQ(p.Birth, 0.0);
    EXPECT_EQ(p.Icon, 5);
}

TEST_F(PersonTest, RefusedSaveKeepsTheDialogOpen)
{
    // Makes the insert fail in the database itself, so the dialog passes its own checks and fails
    // only on saving.
    refuse("INSERT", "TBPerson");
    TPersonDlg dlg;
    child<QComboBox>(dlg, "cbType")->setCurrentIndex(1);
    dlg.ResetFields();
    // Shown first, as otherwise the visibility check after the click could not tell whether the
    // dialog had stayed open.
    dlg.show();
    child<QLineEdit>(dlg, "edName")->setText(QStringLiteral("王五"));
    child<QPushButton>(dlg, "btnSaveExit")->click();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("保存失败！"));
    EXPECT_EQ(child<QLineEdit>(dlg, "edName")->text(), QStringLiteral("王五"));
    // Saved must stay false, as no entry was stored.
    EXPECT_FALSE(dlg.Saved);
}

TEST_F(PersonTest, PageTabsChooseRowsAndColumns)
{
    addPerson(QStringLiteral("甲"), 0);
    addPerson(QStringLiteral("乙"), 1);
    addPerson(QStringLiteral("丙银行"), 2);
    TPersonListFm page;
    page.resize(700, 400);
    page.show();
    shot(page, QStringLiteral("PersonList"));
    // What one tab shows: the condition for its rows, and whether the birth, type and icon columns
    // appear. The birth flag covers columns 3 and 4 together.
    struct Case
    {
        int tab;
        const char *where;
        bool birth, type, icon;
    };
    // Tab 0 lists everyone, and each later tab lists the type one below its number, so tab 3 shows
    // type 2.
    for (const Case &c : {Case{0, "", true, true, true}, Case{1, " where Type=0", true, false, false},
                          Case{2, " where Type=1", false, false, false}, Case{3, " where Type=2", false, false, true}}) {
        SCOPED_TRACE(c.tab);
        page.SetPage(c.tab);
        EXPECT_EQ(page.GetPage(), c.tab);
        // The expected number is counted in the book, so persons already in the template do not
        // upset it.
        EXPECT_EQ(page.Grid->GridModel()->rowCount(), count(QStringLiteral("from TBPerson") + QLatin1String(c.where)));
        EXPECT_EQ(!page.Grid->isColumnHidden(4), c.birth);
        EXPECT_EQ(!page.Grid->isColumnHidden(3), c.birth);
        EXPECT_EQ(!page.Grid->isColumnHidden(2), c.type);
        EXPECT_EQ(!page.Grid->isColumnHidden(0), c.icon);
    }
    const int rows = page.Grid->GridModel()->rowCount();
    // There is no tab 4: the call changes nothing, and the page stays on tab 3 with the same rows.
    page.SetPage(4);
    EXPECT_EQ(page.GetPage(), 3);
    EXPECT_EQ(page.Grid->GridModel()->rowCount(), rows);
}

TEST_F(PersonTest, UsedPersonsAreNotDeleted)
{
    const int id = addPerson(QStringLiteral("用户"), 0);
    struct Ref
    {
        const char *table, *column;
    };
    // Each column that can refer to a person gets its own round. A new reference to TBPerson needs
    // a row here as well as in the check behind the delete.
    for (const Ref &r : {Ref{"TBAcctDetail", "InstitutionID"}, Ref{"TBDebtAcct", "Creditor"}, Ref{"TBDebtAcct", "Cautionern"},
                         Ref{"TbInsure", "Owner"}, Ref{"TbInsure", "Beneficiary"}, Ref{"TbInsure", "Insurer"},
                         Ref{"TbInsure", "Institution"}, Ref{"TBOldTransaction", "PersonID"},
                         Ref{"TBPlanTransaction", "PersonID"}, Ref{"TBTransaction", "PersonID"}, Ref{"TBStdAcct", "owner"}}) {
        SCOPED_TRACE(std::string(r.table) + "." + r.column);
        // The row names the person in this one column only, so the refusal proves that this very
        // column is looked at. It is removed at the end of the round to keep the next one
        // independent.
        native(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(QLatin1String(r.table), QLatin1String(r.column)).arg(id));
        boxes.clear();
        TPersonListFm page;
        page.SetPage(1);
        // DelClick works on the current record, so the person has to be found first; tab 1 lists
        // him because his type is 0.
        ASSERT_TRUE(page.Grid->DataSet()->Locate(QStringLiteral("ID"), id));
        page.DelClick();
        // Exactly one box: the refusal comes at once, without asking for confirmation first.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QStringLiteral("该人员机构已经被使用,不能删除"));
        EXPECT_EQ(count("from TBPerson where ID=" + QString::number(id)), 1);
        native(QStringLiteral("DELETE FROM %1 WHERE %2=%3").arg(QLatin1String(r.table), QLatin1String(r.column)).arg(id));
    }
    // The same person with every reference gone. That the delete now succeeds shows that the
    // refusals above came from the references and not from the person.
    answerYes();
    boxes.clear();
    TPersonListFm page;
    page.SetPage(1);
    ASSERT_TRUE(page.Grid->DataSet()->Locate(QStringLiteral("ID"), id));
    page.DelClick();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, QStringLiteral("您是否确定要删除该家庭成员"));
    EXPECT_EQ(count("from TBPerson where ID=" + QString::number(id)), 0);
}

} // namespace
} // namespace person_pages_test
