// The person editor and an account wizard on a disk that refuses the book's write: each says its
// failure text and, on the next line, why; it stays open with what the user typed, and the book
// keeps what it had.
#include "MoneyGuideFixture.h"

#include "AccountList.h"
#include "CategoryList.h"
#include "EditAccountGroup.h"
#include "EditCategory.h"
#include "IncExpCapionDlg.h"
#include "PersonDlg.h"
#include "PersonList.h"
#include "MoneyProductManage.h"
#include "tvInspector.h"
#include "AcctDetail.h"
#include "DepositAcct.h"
#include "JetDate.h"
#include "UMoneyGuide.h"

#include "CurrList.h"
#include "LsBrowseGrid.h"

#include "Currency.h"
#include "TransObject.h"
#include "BusiSetting.h"
#include "TestEnv.h"

#include "IncExpCaption.h"

#include "RefusingDisk.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace accounts_refused_disk_test {

using accountstest::AccountsTest;
using accountstest::MoneyGuideTest;
using testenv::DiskRefusal;

namespace {

// Message, and on the next line where the disk of Book refused the write and what to do.
QString failedWith(const char *Message, const DiskRefusal &Disk, const QString &Book)
{
    return QString::fromUtf8(Message) + QLatin1Char('\n') + PlacedFailureReason(Disk.Errno, testenv::RefusingDisk::WrittenFile(Book));
}

std::string caseName(const ::testing::TestParamInfo<DiskRefusal> &Info) { return Info.param.name; }

class PersonOnRefusingDisk : public AccountsTest, public ::testing::WithParamInterface<DiskRefusal>
{
};

TEST_P(PersonOnRefusingDisk, TheEditorSaysWhyAndStaysOpen)
{
    const QString before = testenv::rowsText(*conn.GetConnection(), QStringLiteral("SELECT * FROM TBPerson ORDER BY ID"));
    testenv::RefusingDisk disk(conn, book);
    TPersonDlg dlg;
    dlg.findChild<QComboBox *>(QStringLiteral("cbType"))->setCurrentIndex(1);
    dlg.ResetFields();
    dlg.show();
    dlg.findChild<QLineEdit *>(QStringLiteral("edName"))->setText(QStringLiteral("王五"));
    disk.failNextWrite(GetParam().Errno);
    dlg.findChild<QPushButton *>(QStringLiteral("btnSaveExit"))->click();
    disk.failNothing();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, failedWith("保存失败！", GetParam(), book));
    EXPECT_EQ(dlg.findChild<QLineEdit *>(QStringLiteral("edName"))->text(), QStringLiteral("王五"));
    EXPECT_EQ(testenv::rowsText(*conn.GetConnection(), QStringLiteral("SELECT * FROM TBPerson ORDER BY ID")), before);

    // Pressed again once the disk takes it: stored, and nothing more is said.
    boxes.clear();
    dlg.findChild<QPushButton *>(QStringLiteral("btnSaveExit"))->click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(count(QStringLiteral("from TBPerson where Name=\"王五\"")), 1);
}

// The other editors that save one row, each as the user fills it: the same refusal says its reason,
// the editor stays with what was typed, and the book keeps what it had.
struct Editor
{
    const char *name;
    std::function<std::unique_ptr<QDialog>()> open; // shown, with what the user typed
    const char *field;                              // a line edit that keeps the typed text
    const char *button;
    const char *table;
};

const Editor Editors[] = {
    {"Category",
     [] {
         auto editor = std::make_unique<TEditCategoryFm>();
         editor->Prepare(0);
         editor->show();
         editor->findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("新项目"));
         editor->findChild<QRadioButton *>(QStringLiteral("rbExpense"))->setChecked(true);
         return std::unique_ptr<QDialog>(std::move(editor));
     },
     "edtName", "btnOK", "TBCategory"},
    {"Description",
     [] {
         auto editor = std::make_unique<TIncExpCapionDlgFm>();
         editor->Load(-1);
         editor->show();
         editor->edtCaption()->setText(QStringLiteral("买菜"));
         return std::unique_ptr<QDialog>(std::move(editor));
     },
     "edtCaption", "btnSave", "TBMemoTemp"},
};

TEST_P(PersonOnRefusingDisk, EveryEditorSaysWhyAndStaysOpen)
{
    for (const Editor &row : Editors) {
        SCOPED_TRACE(row.name);
        const QString rowsOf = QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QString::fromLatin1(row.table));
        const QString before = testenv::rowsText(*conn.GetConnection(), rowsOf);
        testenv::RefusingDisk disk(conn, book);
        std::unique_ptr<QDialog> editor = row.open();
        auto *field = editor->findChild<QLineEdit *>(QString::fromLatin1(row.field));
        ASSERT_NE(field, nullptr);
        const QString typed = field->text();
        boxes.clear();
        disk.failNextWrite(GetParam().Errno);
        editor->findChild<QPushButton *>(QString::fromLatin1(row.button))->click();
        disk.failNothing();
        EXPECT_TRUE(editor->isVisible());
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text, failedWith("保存失败！", GetParam(), book));
        EXPECT_EQ(field->text(), typed);
        EXPECT_EQ(testenv::rowsText(*conn.GetConnection(), rowsOf), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, PersonOnRefusingDisk, ::testing::ValuesIn(testenv::DiskRefusals), caseName);

class WizardOnRefusingDisk : public MoneyGuideTest, public ::testing::WithParamInterface<DiskRefusal>
{
};

// The wizards that save as they finish, each as the user fills it: the refusal says its reason, the
// wizard stays with what was typed, and the book keeps what it had.
struct Wizard
{
    const char *name;
    std::function<std::unique_ptr<TAcctGuideMain>()> open;
    const char *field; // a line edit that keeps the typed text
    const char *typed;
    // From the first page to the press that saves, the failure armed by Refuse just before it.
    std::function<void(TAcctGuideMain &, const std::function<void()> &Refuse)> fill;
};

QLineEdit *lineEdit(QObject &Guide, const char *Name) { return Guide.findChild<QLineEdit *>(QString::fromLatin1(Name)); }

const Wizard Wizards[] = {
    {"CashAccount",
     [] {
         RegisterMoneyGuides();
         return std::unique_ptr<TAcctGuideMain>(TAcctGuideMain::CreateGuide(1));
     },
     "edtAcctName", "零钱包",
     [](TAcctGuideMain &Guide, const std::function<void()> &Refuse) {
         lineEdit(Guide, "edtAcctName")->setText(QStringLiteral("零钱包"));
         Guide.WizardCtrl()->NextButton()->click();
         lineEdit(Guide, "edtOpenBalance")->setText(QStringLiteral("20"));
         Refuse();
         Guide.WizardCtrl()->NextButton()->click();
     }},
    {"AccountGroup",
     [] {
         auto editor = std::make_unique<TEditAccountGroupFm>();
         editor->Prepare(0);
         return std::unique_ptr<TAcctGuideMain>(std::move(editor));
     },
     "RzEditName", "新组",
     [](TAcctGuideMain &Guide, const std::function<void()> &Refuse) {
         lineEdit(Guide, "RzEditName")->setText(QStringLiteral("新组"));
         Refuse();
         Guide.WizardCtrl()->NextButton()->click();
     }},
};

TEST_P(WizardOnRefusingDisk, EveryWizardSaysWhyAndStaysOpen)
{
    for (const Wizard &row : Wizards) {
        SCOPED_TRACE(row.name);
        const QString before = dumpAll();
        testenv::RefusingDisk disk(conn, book);
        std::unique_ptr<TAcctGuideMain> guide = row.open();
        ASSERT_NE(guide, nullptr);
        QString typedName;
        boxes.clear();
        const int id = drive(*guide, 0, [&] {
            row.fill(*guide, [&] { disk.failNextWrite(GetParam().Errno); });
            disk.failNothing();
            typedName = edit(*guide, row.field)->text();
        });
        EXPECT_EQ(id, 0);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(typedName, QString::fromUtf8(row.typed));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, failedWith("保存失败！", GetParam(), book));
        EXPECT_EQ(dumpAll(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, WizardOnRefusingDisk, ::testing::ValuesIn(testenv::DiskRefusals), caseName);

// Every delete and every other command of the account and category pages that writes (write-off,
// hide, move), each on a row made through its own editor: the refusal says its failure text and why,
// the row stays in the book as it was and in its list.
struct ListCommand
{
    const char *name;
    const Wizard *wizard;        // the wizard that makes the row, or none:
    std::function<void()> make;  // the editor or writer that makes it
    const char *madeID;          // then: the made row's ID ("ID")
    // Opens the page on the row and deletes it as the user does (Yes to the question); whether the
    // page still lists it afterwards.
    std::function<bool(int Id)> remove;
    const char *table;
    const char *said = "删除失败！";
};

// A cash account opened with nothing in it, which may be written off.
const Wizard EmptyCash = {"EmptyCashAccount", Wizards[0].open, "edtAcctName", "空钱包",
                          [](TAcctGuideMain &Guide, const std::function<void()> &) {
                              lineEdit(Guide, "edtAcctName")->setText(QStringLiteral("空钱包"));
                              Guide.WizardCtrl()->NextButton()->click();
                              lineEdit(Guide, "edtOpenBalance")->setText(QStringLiteral("0"));
                              Guide.WizardCtrl()->NextButton()->click();
                          }};

// The page of Id (a category's or an account's), shown, with Command's action pressed; whether it
// still lists Id.
template <class Page>
bool onPage(int Id, QAction *Page::*Command, bool (Page::*Select)(int))
{
    Page page;
    page.show();
    EXPECT_TRUE((page.*Select)(Id));
    (page.*Command)->trigger();
    return (page.*Select)(Id);
}
bool onCategory(int Id, QAction *TCategoryListFm::*Command) { return onPage(Id, Command, &TCategoryListFm::SelectId); }
bool onAccount(int Id, QAction *TAccountManagerFm::*Command) { return onPage(Id, Command, &TAccountManagerFm::SelectAccount); }

const ListCommand ListCommands[] = {
    {"Account", &Wizards[0], {}, nullptr, [](int Id) { return onAccount(Id, &TAccountManagerFm::actDeleteAccount); },
     "TBStdAcct"},
    {"AccountGroup", &Wizards[1], {}, nullptr,
     [](int Id) {
         TAccountManagerFm page;
         page.show();
         page.Tabs->setCurrentIndex(1);
         EXPECT_TRUE(page.SelectGroup(Id));
         page.actDeleteAccountGroup->trigger();
         return page.SelectGroup(Id);
     },
     "TBAcctGroup"},
    {"Category", nullptr,
     [] {
         auto editor = Editors[0].open();
         editor->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
     },
     "select ID from TBCategory where CName=\"新项目\"",
     [](int Id) { return onCategory(Id, &TCategoryListFm::actDeleteCategory); }, "TBCategory"},
    {"Description", nullptr,
     [] {
         TIncExpCaption caption;
         caption.Name = QStringLiteral("停车费");
         EXPECT_TRUE(caption.Save());
     },
     "select ID from TBMemoTemp where Name=\"停车费\"",
     [](int) {
         TIncExpCapionEditDlgFm list;
         list.show();
         QListWidgetItem *item = list.lbCaptions()->findItems(QStringLiteral("停车费"), Qt::MatchExactly).value(0);
         EXPECT_NE(item, nullptr);
         list.lbCaptions()->setCurrentItem(item);
         list.btnDelete()->click();
         return !list.lbCaptions()->findItems(QStringLiteral("停车费"), Qt::MatchExactly).isEmpty();
     },
     "TBMemoTemp"},
    {"WriteOffAccount", &EmptyCash, {}, nullptr, [](int Id) { return onAccount(Id, &TAccountManagerFm::actDisableAccount); },
     "TBStdAcct", "保存失败！"},
    // The account the refused delete above left in place.
    {"HideAccount", nullptr, [] {}, "select ID from TBStdAcct where Name=\"零钱包\"",
     [](int Id) { return onAccount(Id, &TAccountManagerFm::actHideAccount); }, "TBStdAcct", "保存失败！"},
    // The category the refused delete above left in place.
    {"HideCategory", nullptr, [] {}, "select ID from TBCategory where CName=\"新项目\"",
     [](int Id) { return onCategory(Id, &TCategoryListFm::actHideCategory); }, "TBCategory", "保存失败！"},
    // A category of the template moved up in the manual order.
    {"MoveCategory", nullptr, [] {}, "select 114 as ID",
     [](int Id) {
         SetCategorySortModeSource([] { return 1; });
         const bool listed = onCategory(Id, &TCategoryListFm::actMoveUp);
         SetCategorySortModeSource({});
         return listed;
     },
     "TBCategory", "保存失败！"},
    // The order of the categories turned to the manual one: it stays as it was.
    {"CategorySortMode", nullptr, [] {}, "select 114 as ID",
     [](int Id) {
         SetCategorySortModeSource([] { return 0; });
         TCategoryListFm page;
         page.show();
         page.miSortManual->trigger();
         SetCategorySortModeSource({});
         EXPECT_TRUE(page.miSortByFreq->isChecked()) << "the order stays by frequency";
         EXPECT_FALSE(page.actMoveUp->isVisible());
         return page.SelectId(Id);
     },
     "TBCategory", "保存失败！"},
    // The account the refused delete above left in place, put into the group left in place.
    {"SetAccountGroup", nullptr, [] {}, "select ID from TBStdAcct where Name=\"零钱包\"",
     [](int Id) {
         TAccountManagerFm page;
         page.show();
         EXPECT_TRUE(page.SelectAccount(Id));
         QAction *group = nullptr;
         for (QAction *a : page.miGroups->actions())
             if (a->data().toInt() > 0 && !group)
                 group = a;
         EXPECT_NE(group, nullptr);
         if (group)
             group->trigger();
         return page.SelectAccount(Id);
     },
     "TBStdAcct", "保存失败！"},
};

TEST_P(WizardOnRefusingDisk, EveryListCommandSaysWhyAndKeepsTheRow)
{
    SetMessageBoxHook([this](const QString &text, const QString &caption, int flags) {
        boxes.push_back({text, caption, flags});
        return IDYES;
    });
    for (const ListCommand &row : ListCommands) {
        SCOPED_TRACE(row.name);
        int id = 0;
        if (row.wizard) {
            std::unique_ptr<TAcctGuideMain> guide = row.wizard->open();
            id = drive(*guide, 0, [&] { row.wizard->fill(*guide, [] {}); });
        } else {
            row.make();
            id = value(QString::fromUtf8(row.madeID), QStringLiteral("ID")).toInt();
        }
        ASSERT_GT(id, 0);
        const QString rowsOf = QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QString::fromLatin1(row.table));
        const QString before = testenv::rowsText(*conn.GetConnection(), rowsOf);
        testenv::RefusingDisk disk(conn, book);
        boxes.clear();
        disk.failNextWrite(GetParam().Errno);
        const bool listed = row.remove(id);
        disk.failNothing();
        EXPECT_EQ(boxes.empty() ? QString() : boxes.back().text, failedWith(row.said, GetParam(), book));
        EXPECT_TRUE(listed) << "the page still lists the row";
        EXPECT_EQ(testenv::rowsText(*conn.GetConnection(), rowsOf), before);
    }
}

// A delete that fails for a cause of its own (another window deleted the entry meanwhile), after a
// write the disk refused for its reason: the delete's box says its own failure alone, never the
// reason the earlier refusal left behind. Each entry is made through its editor or writer and
// listed on its page; a second page deletes it; then the first page's delete is pressed.
struct GoneEntry
{
    const char *name;
    std::function<int()> make;                            // the entry's ID
    std::function<std::unique_ptr<QWidget>(int Id)> open; // its page, shown, on the entry
    std::function<void(QWidget &Page)> remove;            // the page's delete, Yes to its question
    const char *table, *key;
    const char *said;
};

const GoneEntry GoneEntries[] = {
    {"Person",
     [] {
         TPersonDlg dlg;
         dlg.findChild<QComboBox *>(QStringLiteral("cbType"))->setCurrentIndex(1);
         dlg.ResetFields();
         dlg.show();
         dlg.findChild<QLineEdit *>(QStringLiteral("edName"))->setText(QStringLiteral("赵六"));
         dlg.findChild<QPushButton *>(QStringLiteral("btnSaveExit"))->click();
         return dlg.LastId;
     },
     [](int Id) -> std::unique_ptr<QWidget> {
         auto page = std::make_unique<TPersonListFm>();
         page->show();
         page->SetPage(0);
         EXPECT_TRUE(page->Grid->DataSet()->Locate(QStringLiteral("ID"), Id));
         return page;
     },
     [](QWidget &Page) { static_cast<TPersonListFm &>(Page).DelClick(); }, "TBPerson", "ID", "删除失败!"},
    {"Currency",
     [] {
         TCurrencyObj c;
         c.ChineseName = QStringLiteral("瑞士法郎");
         c.EnglishAbbr = QStringLiteral("CHF");
         c.RMBPrice = Currency::fromUnits(8);
         return c.Save() ? c.ID : 0;
     },
     [](int Id) -> std::unique_ptr<QWidget> {
         auto page = std::make_unique<market::TCurrListFm>();
         page->show();
         jet::DataSet *set = page->DBGRID->DataSet();
         for (set->First(); !set->Eof(); set->Next())
             if (set->FieldByName(u"TransObjID")->AsInteger() == Id)
                 break;
         page->DBGRID->ShowCurrentRecord();
         page->UpdateActions();
         EXPECT_EQ(page->CurrentCurrency(), Id);
         return page;
     },
     [](QWidget &Page) { static_cast<market::TCurrListFm &>(Page).actDelExecute(); }, "TBCurrency", "TransObjID", "删除失败！"},
};

// The currency page's "设为本币" on a disk that refuses the write: the book keeps its base currency.
// (The command says nothing of the refusal; the disk's reason stays behind as the last one.)
void baseCurrencyRefused(const testenv::RefusingDisk &Disk, const std::function<std::unique_ptr<QWidget>(int)> &Open)
{
    TBusiSetting setting;
    TBusiSetting *const kept = TheBusiSetting;
    TheBusiSetting = &setting;
    const int base = setting.GetBaseCurrency();
    {
        std::unique_ptr<QWidget> page = Open(2);
        Disk.failNextWrite(ENOSPC);
        static_cast<market::TCurrListFm &>(*page).actLocalCurrExecute();
        Disk.failNothing();
    }
    EXPECT_EQ(TBusiSetting().GetBaseCurrency(), base);
    TheBusiSetting = kept;
}

TEST_F(AccountsTest, ADeleteOfAnEntryGoneMeanwhileSaysItsOwnFailureNotAnEarlierDisksReason)
{
    SetMessageBoxHook([this](const QString &text, const QString &caption, int flags) {
        boxes.push_back({text, caption, flags});
        return IDYES;
    });
    for (const GoneEntry &row : GoneEntries) {
        SCOPED_TRACE(row.name);
        const int id = row.make();
        ASSERT_GT(id, 0) << (boxes.empty() ? std::string() : boxes.back().text.toStdString());
        const QString where = QStringLiteral("from %1 where %2=%3").arg(QLatin1String(row.table), QLatin1String(row.key)).arg(id);
        testenv::RefusingDisk disk(conn, book);
        std::unique_ptr<QWidget> page = row.open(id);
        {
            // Another window deletes it.
            std::unique_ptr<QWidget> other = row.open(id);
            row.remove(*other);
        }
        ASSERT_EQ(count(where), 0);
        baseCurrencyRefused(disk, GoneEntries[1].open);
        boxes.clear();
        row.remove(*page);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, QString::fromUtf8(row.said));
        page.reset();
    }
}

// The wealth-product page stores each attribute as its row is edited: a refused write says why and
// the row shows what the book holds again, as every other row of the panel does.
TEST_P(WizardOnRefusingDisk, TheProductPanelSaysWhyAndShowsTheStoredAttribute)
{
    TMoneyAcct product;
    product.Name = QStringLiteral("稳健理财");
    product.CurrType = 1;
    product.BeginDate = jetdate::encodeDate(2026, 1, 5);
    product.EndDate = jetdate::encodeDate(2026, 7, 5);
    product.Term = 6;
    product.SetRate(0.035);
    product.Detail->SetNote(QStringLiteral("备注一"));
    ASSERT_TRUE(product.Save());
    using Row = TMoneyProductManagefm::Row;
    const struct
    {
        const char *name;
        Row row;
        const char *typed;
    } edits[] = {{"Name", Row::rName, "新名字"}, {"Note", Row::rNote, "到期转活期"}, {"Term", Row::rTerm, "12"},
                 {"Rate", Row::rRate, "4.2"}, {"BeginDate", Row::rBeginDate, "2026-02-01"}};
    const QString rowsOf = QStringLiteral("SELECT * FROM TBStdAcct ORDER BY ID");
    const QString detailOf = QStringLiteral("SELECT * FROM TBDepositAcct ORDER BY AcctID");
    const QString notesOf = QStringLiteral("SELECT * FROM TBAcctDetail ORDER BY AcctID");
    for (const auto &e : edits) {
        SCOPED_TRACE(e.name);
        TMoneyProductManagefm page;
        ASSERT_TRUE(page.SelectProduct(product.ID));
        QTreeWidgetItem *row = page.AttrRow(e.row);
        const QString shown = row->text(TtvInspector::ColValue);
        const QString before = testenv::rowsText(*conn.GetConnection(), rowsOf) + testenv::rowsText(*conn.GetConnection(), detailOf)
                               + testenv::rowsText(*conn.GetConnection(), notesOf);
        {
            testenv::RefusingDisk disk(conn, book);
            boxes.clear();
            disk.failNextWrite(GetParam().Errno);
            row->setText(TtvInspector::ColValue, QString::fromUtf8(e.typed));
            disk.failNothing();
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.back().text, failedWith("保存失败！", GetParam(), book));
        EXPECT_EQ(page.AttrRow(e.row)->text(TtvInspector::ColValue), shown);
        EXPECT_EQ(testenv::rowsText(*conn.GetConnection(), rowsOf) + testenv::rowsText(*conn.GetConnection(), detailOf)
                      + testenv::rowsText(*conn.GetConnection(), notesOf),
                  before);
    }
}

} // namespace
} // namespace accounts_refused_disk_test
