// The export and import dialogs driven through their controls, and their wiring into the main
// window, the link commands and the conversion of old books.
#include "ExchangeFixture.h"

#include "ExchangeInstall.h"
#include "ExportDataUFM.h"
#include "ImportDataUFM.h"

#include "FileChooser.h"
#include "HTMLNavigate.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "tvDatetimePicker.h"

#include "ExchangeBusy.h"
#include "Gbk.h"
#include "PlantedNames.h"
#include "UserMessages.h"
#include "WindowMessages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <unistd.h>

namespace exchange_dialog_test {

using namespace exchangetest;

namespace {

// The 13 kinds that have a check box on the options page. The first test looks up each name and
// also counts the boxes on that page, so a new kind needs an entry here and a higher count there.
const char *const OptionNames[] = {"chkTransInfo", "chkAcctInfo", "chkPersons", "chkCurrency", "chkPrac",
                                   "chkTransFee",  "chkDebt",     "chkPlanDiary", "chkBudget", "chkFund",
                                   "chkRemindSet", "chkSecurity", "chkCategory"};

// Holds the dialogs under test. The tests fill in the controls, call BtnOkClick directly instead
// of running the dialog modally, and then read the message boxes collected in boxes, the dialog's
// result, the ini values, the written file and the book's tables. Questions are answered from
// answerYes, and onBox lets a test change something while a box is up.
class ExchangeDialogTest : public ExchangeTest
{
protected:
    // Destroys both dialogs before the base class tears down, so that neither outlives the fixture
    // it was opened in.
    void TearDown() override
    {
        dialog.reset();
        importDialog.reset();
        ExchangeTest::TearDown();
    }
    // Shows a fresh export dialog with its pending events handled, so that visibility and focus
    // can be checked. The assignment destroys the dialog of an earlier call, and a reference that
    // call returned must not be used afterwards.
    TExportDataFm &openExport()
    {
        dialog = std::make_unique<TExportDataFm>();
        dialog->show();
        QCoreApplication::processEvents();
        return *dialog;
    }
    // Finds a control by object name. A missing one is recorded as a failure but null is still
    // returned, so a caller that goes on to use the pointer has to stop or check first.
    template <class T>
    T *child(QWidget *Parent, const char *Name)
    {
        T *w = Parent->findChild<T *>(QString::fromLatin1(Name));
        EXPECT_NE(w, nullptr) << Name;
        return w;
    }
    using ExchangeTest::count;
    // A count declared in a class hides those of its bases. The using line keeps the overloads of
    // ExchangeTest, and this one makes the form taking a "from ..." text reachable beside them.
    int count(const QString &FromWhere) { return testenv::TemplateBookTest::count(FromWhere); }
    // Gives an empty string when no box was shown, so a comparison with the expected text fails
    // normally instead of reading the back of an empty list.
    QString lastBox() const { return boxes.empty() ? QString() : boxes.back().text; }
    // An import file in out/ of Count incomes of 12 in cash, after the sections Before.
    QString incomeFile(const QString &Name, int Count, const QString &Before = QString())
    {
        QString records;
        for (int i = 0; i < Count; ++i)
            records += QStringLiteral("<TRANS TRANSTYPE=\"1\" TRANSDATE=\"2024-3-2\"><INCEXP ACCTNAME=\"现金\" "
                                      "CATEGORY=\"意外来钱\" AMOUNT=\"12\"/></TRANS>");
        const QString file = folder.file(QStringLiteral("out/") + Name);
        // The header declares GB2312, so the text is encoded to match before it is written. The
        // two-argument arg fills both places in one pass, and a percent sign inside Before is
        // therefore not taken for a marker.
        testenv::writeAll(file, gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><INOUTDATA VERSION=\"1.1\">"
                                                           "%1<TRANSLIST>%2</TRANSLIST></INOUTDATA>")
                                                .arg(Before, records)));
        return file;
    }
    // Saves the window as a picture when LARKSPEND_SHOT_DIR is set.
    static void shot(QWidget *W, const char *Name)
    {
        const QString dir = qEnvironmentVariable("LARKSPEND_SHOT_DIR");
        if (!dir.isEmpty())
            W->grab().save(QDir(dir).filePath(QString::fromLatin1(Name) + QStringLiteral(".png")));
    }

    std::unique_ptr<TExportDataFm> dialog;
    std::unique_ptr<TImportDataFm> importDialog;
};

TEST_F(ExchangeDialogTest, ExportDialogOpensWithEveryKindAndTheUsableAccounts)
{
    TExportDataFm &d = openExport();
    shot(&d, "TExportDataFm");
    EXPECT_EQ(d.windowTitle(), QStringLiteral("数据导出"));
    for (const char *name : OptionNames) {
        QCheckBox *box = child<QCheckBox>(&d, name);
        // Stops the test at a missing box, because the next lines use the pointer.
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isChecked()) << name;
        EXPECT_EQ(box->parentWidget(), d.tbsOptions) << name;
    }
    // The loop found 13 different boxes on this page, so a total of 13 means there is no other one
    // here. The two boxes checked next therefore belong to another part of the dialog.
    EXPECT_EQ(d.tbsOptions->findChildren<QCheckBox *>().size(), 13);
    // isVisibleTo looks at hiding between the control and the dialog, so the answer does not
    // depend on whether the dialog itself is on the screen.
    EXPECT_FALSE(child<QCheckBox>(&d, "chkExchangePrice")->isVisibleTo(&d));
    EXPECT_FALSE(child<QCheckBox>(&d, "chkUpdateAcctBala")->isVisibleTo(&d));
    EXPECT_FALSE(child<QProgressBar>(&d, "P")->isVisibleTo(&d));
    EXPECT_EQ(d.edName->text(), Settings->GetUserDataPath() + DateToChineseText(jetdate::today()) + QStringLiteral(".xml"));
    // Collects the account list as text. value(0) below yields an empty string for an empty list,
    // so a list that was not filled shows up as a failed comparison.
    QStringList accounts;
    for (int i = 0; i < d.cbAccount->count(); ++i)
        accounts << d.cbAccount->itemText(i);
    EXPECT_EQ(accounts.value(0), QStringLiteral("<所有账户>"));
    EXPECT_TRUE(accounts.contains(QStringLiteral("工资卡")));
    for (const char *hidden : {"隐藏账户", "结清账户", "注销账户"})
        EXPECT_FALSE(accounts.contains(QString::fromUtf8(hidden))) << hidden;
    EXPECT_EQ(d.cbAddTransType->itemText(1), QStringLiteral("删除并覆盖"));
    const QDate today = QDate::currentDate();
    // The proposed period runs from 1 January of the current year to today. Tests that leave the
    // dates alone depend on this and date their transactions today.
    EXPECT_DOUBLE_EQ(d.dpkBeginDate->Date(), jetdate::encodeDate(today.year(), 1, 1));
    EXPECT_DOUBLE_EQ(d.dpkEndDate->Date(), jetdate::today());
    d.RzPageControl1->setCurrentWidget(d.tbsOptions);
    shot(&d, "TExportDataFm-options");
}

// Each case breaks one field and expects one warning, with the page and focus moved to the field
// at fault. The first three cases also break something that is checked later, which is what proves
// the order: with no account chosen and a begin date of 2024-02-30, the account message has to
// win.
TEST_F(ExchangeDialogTest, ExportValidationInOrder)
{
    const struct
    {
        const char *what;
        // Runs on a newly opened dialog after a good file name was set. Bad dates are typed in
        // with setText, because SetDate takes a date value and cannot express 2024-02-30 or "abc".
        std::function<void(TExportDataFm &)> spoil;
        const char *message;
        const char *focus;
    } cases[] = {
        {"name", [](TExportDataFm &D) { D.edName->setText(QStringLiteral("  ")); for (QCheckBox *b : D.tbsOptions->findChildren<QCheckBox *>()) b->setChecked(false); },
         "请输入导出文件名！", "edName"},
        {"account", [](TExportDataFm &D) { D.cbAccount->setCurrentIndex(-1); D.dpkBeginDate->setText(QStringLiteral("2024-02-30")); },
         "请选择需要导出数据的账户！", "cbAccount"},
        {"begin", [](TExportDataFm &D) { D.dpkBeginDate->setText(QStringLiteral("2024-02-30")); D.dpkEndDate->setText(QStringLiteral("x")); },
         "请输入正确的日期格式！", "dpkBeginDate"},
        {"end", [](TExportDataFm &D) { D.dpkEndDate->setText(QStringLiteral("abc")); },
         "请输入正确的日期格式！", "dpkEndDate"},
        {"order", [](TExportDataFm &D) { D.dpkBeginDate->SetDate(jetdate::encodeDate(2024, 5, 2)); D.dpkEndDate->SetDate(jetdate::encodeDate(2024, 5, 1)); },
         "请输入正确的时间段，结束日期不能小于开始日期！", "dpkEndDate"},
        {"kinds", [](TExportDataFm &D) { for (QCheckBox *b : D.tbsOptions->findChildren<QCheckBox *>()) b->setChecked(false); },
         "请至少选择一种导出数据！", "chkAcctInfo"},
    };
    for (const auto &c : cases) {
        // A new dialog for each case, so that boxes cleared or dates spoiled by one case do not
        // carry over to the next.
        TExportDataFm &d = openExport();
        // A usable name comes first, so that a case fails for what its spoil function breaks. The
        // "name" case then overwrites it with blanks.
        d.edName->setText(folder.file(QStringLiteral("out/a.xml")));
        c.spoil(d);
        boxes.clear();
        d.BtnOkClick();
        // Exactly one box shows that checking stops at the first fault instead of reporting the
        // later ones too.
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes.front().text, QString::fromUtf8(c.message)) << c.what;
        // The flags also carry the buttons, so the mask leaves just the icon to compare.
        EXPECT_EQ(boxes.front().flags & MB_ICONMASK, MB_ICONWARNING) << c.what;
        QWidget *focus = child<QWidget>(&d, c.focus);
        // The missing kinds are the one fault on the options page; the others belong to the first
        // page. The page has to be switched before the focus is set, since a control on a hidden
        // page cannot hold it.
        EXPECT_EQ(d.RzPageControl1->currentWidget(), std::string(c.focus) == "chkAcctInfo" ? d.tbsOptions : d.TabSheet1)
            << c.what;
        EXPECT_TRUE(focus && focus->hasFocus()) << c.what;
        EXPECT_TRUE(d.isVisible()) << c.what << ": the dialog stays open";
        EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("out/a.xml")))) << c.what;
    }
}

TEST_F(ExchangeDialogTest, ABareFileNameGoesToTheBookFolderAndTheOptionsAreKept)
{
    // Dated today so that it falls inside the period the dialog proposes. It is the one record
    // expected in TRANSLIST below.
    addIncExp(Cash, Meals, -10, jetdate::today());
    TExportDataFm &d = openExport();
    d.edName->setText(QStringLiteral("家庭数据.xml"));
    d.KindBox(ekBudget)->setChecked(false);
    // Index 1 is the entry 删除并覆盖. The file is expected to carry ADDTRANSTYPE="2" for it, one more
    // than the index.
    d.cbAddTransType->setCurrentIndex(1);
    // While the export runs, the dialog's controls are off and its bar is shown.
    struct Watch : QObject
    {
        TExportDataFm *dialog;
        QStringList seen;
        // Takes a sample of the dialog at each UM_PROGRESSMAX, before the dialog itself handles
        // the message. Returning false passes the message on, without which the bar would not be
        // set.
        bool eventFilter(QObject *, QEvent *E) override
        {
            if (E->type() == win::WindowMessageEvent::Type()
                && static_cast<win::WindowMessageEvent *>(E)->msg() == UM_PROGRESSMAX)
                seen << QStringLiteral("%1%2%3%4")
                            .arg(dialog->edName->isEnabled())
                            .arg(dialog->BtnOk()->isEnabled())
                            .arg(dialog->KindBox(ekAcctInfo)->isEnabled())
                            .arg(dialog->P->isVisible());
            return false;
        }
    } watch;
    watch.dialog = &d;
    d.installEventFilter(&watch);
    d.BtnOkClick();
    d.removeEventFilter(&watch);
    ASSERT_FALSE(watch.seen.isEmpty());
    // One digit for each sampled state: name field off, OK button off, kind box off, progress bar
    // shown.
    EXPECT_EQ(watch.seen.front(), QStringLiteral("0001"));
    EXPECT_TRUE(d.edName->isEnabled());
    EXPECT_FALSE(d.P->isVisible());
    EXPECT_EQ(lastBox(), QStringLiteral("导出成功"));
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    // A name without a folder is resolved against the folder of the open book, not the working
    // directory.
    const QString written = QFileInfo(book).absolutePath() + QStringLiteral("/家庭数据.xml");
    ASSERT_TRUE(QFileInfo::exists(written));
    ASSERT_TRUE(doc.FromBytes(testenv::readAll(written)));
    EXPECT_EQ(doc.Root()->AttrText(QStringLiteral("ADDTRANSTYPE")), QStringLiteral("2"));
    // The budget kind was cleared, so the whole section is left out instead of being written
    // empty.
    EXPECT_EQ(section("BUDGETS"), nullptr);
    EXPECT_EQ(section("TRANSLIST")->ChildCount(), 1);
    // The kinds are stored under the dialog's class name, with 0 for a cleared box and 1 for a
    // checked one.
    EXPECT_EQ(iniValue(QStringLiteral("TExportDataFm"), QStringLiteral("Budget")), QStringLiteral("0"));
    EXPECT_EQ(iniValue(QStringLiteral("TExportDataFm"), QStringLiteral("AcctInfo")), QStringLiteral("1"));
    EXPECT_FALSE(ExchangeBusy);

    // The next dialog opens with the kinds chosen.
    TExportDataFm &next = openExport();
    // Opening this dialog destroyed the first one, so the cleared box can only come from the
    // stored options. From here on d refers to a dead dialog.
    EXPECT_FALSE(next.KindBox(ekBudget)->isChecked());
    EXPECT_TRUE(next.KindBox(ekTransInfo)->isChecked());
}

TEST_F(ExchangeDialogTest, NoToOverwriteLeavesTheOldFile)
{
    const QString target = folder.file(QStringLiteral("out/old.xml"));
    testenv::writeAll(target, "old bytes");
    // Makes the fixture answer No to the overwrite question.
    answerYes = false;
    TExportDataFm &d = openExport();
    d.edName->setText(target);
    d.BtnOkClick();
    EXPECT_EQ(lastBox(), QStringLiteral("文件已经存在，是否覆盖？"));
    EXPECT_EQ(testenv::readAll(target), QByteArray("old bytes"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.BtnOk()->isEnabled());
    EXPECT_FALSE(d.P->isVisible());
    EXPECT_EQ(iniValue(QStringLiteral("TExportDataFm"), QStringLiteral("AcctInfo")), QStringLiteral("<none>"));
}

TEST_F(ExchangeDialogTest, AFailingExportReportsAndKeepsTheOldFile)
{
    const QString target = folder.file(QStringLiteral("out/old.xml"));
    testenv::writeAll(target, "old bytes");
    // The book fails once the checks are done: its transaction table goes while the question is up.
    onBox = [this](const QString &Text) {
        // The question comes after the field checks and before the records are read. Renaming the
        // table at this moment lets the checks pass and makes the export itself fail.
        if (Text == QStringLiteral("文件已经存在，是否覆盖？"))
            native(QStringLiteral("ALTER TABLE TBTransaction RENAME TO TBGone"));
    };
    TExportDataFm &d = openExport();
    d.edName->setText(target);
    d.BtnOkClick();
    onBox = {};
    EXPECT_EQ(lastBox(), QStringLiteral("错误编号：00902\r\r导出失败！"));
    EXPECT_EQ(boxes.back().flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(testenv::readAll(target), QByteArray("old bytes"));
    // Rejected is also the result of a dialog that was never closed, so this shows that the export
    // was not accepted, not that the dialog has gone.
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    EXPECT_EQ(iniValue(QStringLiteral("TExportDataFm"), QStringLiteral("AcctInfo")), QStringLiteral("<none>"))
        << "options are kept only after a successful export";
    EXPECT_FALSE(ExchangeBusy);
    // Gives the table its name back, so the fixture finishes with the book it started with.
    native(QStringLiteral("ALTER TABLE TBGone RENAME TO TBTransaction"));
}

TEST_F(ExchangeDialogTest, AFolderMadeReadOnlyAfterTheCheckFailsTheExport)
{
    // The super-user can write to a folder whatever its mode, so the export would succeed and the
    // expectation below would be wrong.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    const QString outFolder = folder.file(QStringLiteral("out"));
    const QString target = outFolder + QStringLiteral("/old.xml");
    testenv::writeAll(target, "old bytes");
    // Without write permission no name can be made or replaced in the folder, while old.xml itself
    // stays writable. The expected failure thus also shows that the export does not simply write
    // into the old file. The lambda refers to local variables and is cleared before they go out of
    // scope.
    onBox = [&](const QString &Text) {
        if (Text == QStringLiteral("文件已经存在，是否覆盖？"))
            QFile::setPermissions(outFolder, QFile::ReadOwner | QFile::ExeOwner);
    };
    TExportDataFm &d = openExport();
    d.edName->setText(target);
    d.BtnOkClick();
    onBox = {};
    // Restores the folder before anything is checked, so that it can be written to and removed
    // again whatever the outcome.
    QFile::setPermissions(outFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(lastBox(), QStringLiteral("错误编号：00902\r\r导出失败！"));
    EXPECT_EQ(testenv::readAll(target), QByteArray("old bytes"));
}

TEST_F(ExchangeDialogTest, TheBrowseButtonTakesTheChosenFile)
{
    TFileChoice asked;
    // Stands in for the system's file dialog: it records what was asked and returns a fixed path.
    // Both dialogs go through the same chooser, so asked first describes the export and then the
    // import.
    SetFileChooser([&](const TFileChoice &Choice) {
        asked = Choice;
        return folder.file(QStringLiteral("out/chosen.xml"));
    });
    TExportDataFm &d = openExport();
    child<QPushButton>(&d, "btnBrowser")->click();
    EXPECT_TRUE(asked.Save);
    EXPECT_EQ(asked.Filter, QStringLiteral("XML文件(*.xml)"));
    EXPECT_EQ(d.edName->text(), folder.file(QStringLiteral("out/chosen.xml")));
    importDialog = std::make_unique<TImportDataFm>();
    importDialog->edBrowser->click();
    // The export asked for a name to save under; the import has to ask for a file to open, which
    // flips this flag.
    EXPECT_FALSE(asked.Save);
    EXPECT_EQ(importDialog->edName->text(), folder.file(QStringLiteral("out/chosen.xml")));
    // The chooser is set for the whole process and the lambda refers to local variables, so it
    // must be taken out before the test returns.
    SetFileChooser({});
}

TEST_F(ExchangeDialogTest, TargetsThatCannotBeMade)
{
    // Three ways for a target to fail. The first needs folders that /proc does not let anyone
    // make, the second has an existing folder that takes no new file, and the third leaves nothing
    // but blanks after the path. The dialog stays open each time with the name field focused,
    // ready for another try.
    const struct
    {
        QString name;
        const char *message;
    } cases[] = {
        {QStringLiteral("/proc/no/such/export.xml"), "不能创建输入的路径，请重新输入！"},
        {QStringLiteral("/proc/export.xml"), "错误编号：00901\r\r创建导出文件出现错误，请重新输入导出文件名！"},
        {folder.file(QStringLiteral("out/  ")), "请在路径后输入文件名！"},
    };
    for (const auto &c : cases) {
        TExportDataFm &d = openExport();
        d.edName->setText(c.name);
        boxes.clear();
        d.BtnOkClick();
        EXPECT_EQ(lastBox(), QString::fromUtf8(c.message)) << c.name.toStdString();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.edName->hasFocus());
        EXPECT_TRUE(d.edName->isEnabled());
    }
}

// Another user in the folder of an export: whatever they put under the chosen name first, the
// export (and the check before it that the name can be made) writes nothing anywhere but a new file
// of the user's under that name, and says it succeeded only when that file is there. A name that is
// there, even a link that leads nowhere, is one to ask about and then replace, never to follow.
TEST_F(ExchangeDialogTest, APlantedNameTakesNothingOfTheExport)
{
    const QString shared = folder.file(QStringLiteral("shared"));
    for (testenv::SharedFolder where : testenv::AllSharedFolders)
        for (testenv::Plant plant : testenv::AllPlants) {
            // Names the combination of folder and planted entry in each failure message, since all
            // of them run in one test.
            const std::string name = std::string(testenv::sharedFolderName(where)) + " " + testenv::plantName(plant);
            testenv::TempFolder root;
            testenv::Scene scene(root.path());
            // The shared folder is made anew for each combination and removed at the end of the
            // round, so nothing planted in one round is met in the next.
            ASSERT_TRUE(QDir().mkpath(shared));
            // A fatal check inside a helper leaves just that helper. The wrapper ends the test as
            // well, instead of exporting into a folder that was not prepared.
            ASSERT_NO_FATAL_FAILURE(testenv::Scene::setFolder(shared, where));
            const QString target = shared + QStringLiteral("/exp.xml");
            ASSERT_NO_FATAL_FAILURE(scene.plant(target, plant));
            // Something already stands under the name, and the export asks before replacing it.
            // The answer has to be Yes for the export to go ahead.
            answerYes = true;
            boxes.clear();
            TExportDataFm &d = openExport();
            d.edName->setText(target);
            d.BtnOkClick();
            scene.expectNothingReachedOthers(name);
            EXPECT_EQ(lastBox(), QStringLiteral("导出成功")) << name;
            // Looks at the file only when success was claimed; otherwise the failed comparison
            // above has already reported the round.
            if (lastBox() == QStringLiteral("导出成功"))
                testenv::Scene::expectUsersOwnFile(target, "<?xml", name);
            ::chmod(QFile::encodeName(shared).constData(), 0700);
            // The folder gets its full owner permissions back just before this, because the round
            // may have left it in a mode that prevents removal.
            QDir(shared).removeRecursively();
        }
}

TEST_F(ExchangeDialogTest, ImportDialogChecksItsFieldsAndReportsTheImporter)
{
    importDialog = std::make_unique<TImportDataFm>();
    TImportDataFm &d = *importDialog;
    d.show();
    QCoreApplication::processEvents();
    shot(&d, "TImportDataFm");
    EXPECT_EQ(d.windowTitle(), QStringLiteral("导入数据"));
    EXPECT_EQ(d.OPtionsGroup->findChildren<QCheckBox *>().size(), 13);
    for (QCheckBox *box : d.OPtionsGroup->findChildren<QCheckBox *>())
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_FALSE(child<QCheckBox>(&d, "chkExchangePrice")->isVisibleTo(&d));
    EXPECT_EQ(d.edName->text(), Settings->GetUserDataPath() + DateToChineseText(jetdate::today()) + QStringLiteral(".xml"));

    const QString file = folder.file(QStringLiteral("out/in.xml"));
    // Well-formed XML with an empty root element. It passes the dialog's own checks and is refused
    // by the importer, which gives error 01001 further down.
    const QByteArray contents = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<INOUTDATA/>\r\n";
    testenv::writeAll(file, contents);
    // A blank name, a missing file, a folder where a file is needed, and a good file with no kind
    // chosen. One dialog serves all the cases, so the loop sets both the name and every box each
    // time.
    const struct
    {
        QString name;
        bool kinds;
        const char *message;
    } cases[] = {
        {QStringLiteral("   "), true, "请输入导入文件路径和文件名！"},
        {folder.file(QStringLiteral("out/none.xml")), true, "您输入的数据文件不存在！"},
        {folder.path(), true, "您输入的数据文件不存在！"},
        {file, false, "请至少选择一种导入数据！"},
    };
    for (const auto &c : cases) {
        d.edName->setText(c.name);
        for (QCheckBox *box : d.OPtionsGroup->findChildren<QCheckBox *>())
            box->setChecked(c.kinds);
        boxes.clear();
        d.BtnOkClick();
        EXPECT_EQ(lastBox(), QString::fromUtf8(c.message)) << c.name.toStdString();
        EXPECT_TRUE(d.isVisible());
    }
    for (QCheckBox *box : d.OPtionsGroup->findChildren<QCheckBox *>())
        box->setChecked(true);
    // Differs from the default, so that storing the options would leave a trace. After the failed
    // import the entry must still be absent.
    d.KindBox(ekBudget)->setChecked(false);
    d.edName->setText(file);
    boxes.clear();
    d.BtnOkClick();
    EXPECT_EQ(lastBox(), QStringLiteral("错误编号：01001\r\r导入失败！"));
    EXPECT_EQ(d.result(), int(QDialog::Rejected));
    EXPECT_EQ(iniValue(QStringLiteral("TImportDataFm"), QStringLiteral("Budget")), QStringLiteral("<none>"));
    EXPECT_EQ(testenv::readAll(file), contents) << "the file is only read";
}

TEST_F(ExchangeDialogTest, ImportDialogImportsTheChosenKindsAndAsksBeforeDeleting)
{
    const QString file = folder.file(QStringLiteral("out/good.xml"));
    testenv::writeAll(file, gbk::encode(QStringLiteral(
                                "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<INOUTDATA VERSION=\"1\" %1>"
                                "<DIARYS><DIARY DATE=\"2024-1-2\" CONTENT=\"导入的日记\"/></DIARYS>"
                                "<TRANSLIST><TRANS TRANSTYPE=\"2\" TRANSDATE=\"2024-1-2\"><INCEXP ACCTNAME=\"现金\" "
                                "CATEGORY=\"早午晚餐\" AMOUNT=\"-8\"/></TRANS></TRANSLIST></INOUTDATA>")
                                .arg(QString())));
    // The book may already hold transactions, so the result is measured as a difference from this
    // count.
    const int trans = count(QStringLiteral("from TBTransaction"));
    importDialog = std::make_unique<TImportDataFm>();
    TImportDataFm &d = *importDialog;
    d.show();
    QCoreApplication::processEvents();
    for (QCheckBox *box : d.OPtionsGroup->findChildren<QCheckBox *>())
        box->setChecked(true);
    // The file holds one diary and one transaction. With this kind cleared the transaction must
    // arrive and the diary must not.
    d.KindBox(ekPlanDiary)->setChecked(false);
    d.edName->setText(file);
    boxes.clear();
    d.BtnOkClick();
    EXPECT_EQ(lastBox(), QStringLiteral("导入成功"));
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), trans + 1);
    EXPECT_EQ(count(QStringLiteral("from TBDiary")), 0) << "the diary was not chosen";
    EXPECT_EQ(iniValue(QStringLiteral("TImportDataFm"), QStringLiteral("PlanDiary")), QStringLiteral("0"));
}

TEST_F(ExchangeDialogTest, ProgressMessagesMoveTheBar)
{
    TExportDataFm &d = openExport();
    // Sends the messages by hand in place of an export: a total of 4 and two steps put the bar at
    // 2 of 4. The later total of 0 must not replace the 4.
    win::SendMessageToWindow(&d, UM_PROGRESSMAX, 4, 0);
    win::SendMessageToWindow(&d, UM_PROGRESSSTEP, 0, 0);
    win::SendMessageToWindow(&d, UM_PROGRESSSTEP, 0, 0);
    EXPECT_EQ(d.P->maximum(), 4);
    EXPECT_EQ(d.P->value(), 2);
    win::SendMessageToWindow(&d, UM_PROGRESSMAX, 0, 0);
    EXPECT_EQ(d.P->maximum(), 4) << "a count of 0 leaves the total";
}

TEST_F(ExchangeDialogTest, WiringOfTheMenusLinksAndOldBooks)
{
    // The hooks are shared by the whole process and InstallExchange overwrites them. They are kept
    // here and put back at the end, so that other tests see them unchanged.
    const TMainFormHooks savedForm = TMainForm::Hooks();
    const auto savedExport = TMainCtrl::Hooks().ExportForUpgrade;
    const auto savedImport = TMainCtrl::Hooks().ImportForUpgrade;
    InstallExchange();
    EXPECT_TRUE(TMainForm::Hooks().Commands.contains(QStringLiteral("mmiExport")));
    EXPECT_TRUE(TMainForm::Hooks().Commands.contains(QStringLiteral("mmiImport")));
    ASSERT_TRUE(bool(TMainCtrl::Hooks().ExportForUpgrade));

    // The link commands open the dialogs.
    QStringList opened;
    for (const char *link : {"$_ExportData", "$_ImportData"}) {
        // ExecuteLink does not return while its modal dialog is open. The timer is therefore
        // queued first; it fires inside the dialog's own event loop, notes which dialog is up and
        // closes it.
        QTimer::singleShot(0, [&opened] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened << modal->objectName();
                static_cast<QDialog *>(modal)->reject();
            }
        });
        THTMLNavigate navigate;
        EXPECT_EQ(navigate.ExecuteLink(QString::fromLatin1(link)), 1);
    }
    EXPECT_EQ(opened, (QStringList{"TExportDataFm", "TImportDataFm"}));

    // The old-book conversion exports every kind, all dates, and reports its progress.
    addIncExp(Cash, Meals, -10, 100);
    native(QStringLiteral("INSERT INTO TBBudget (ID, Name, Description, CurrTypeID, BudgetWay) VALUES (1, '预算', '', 1, 1)"));
    native(QStringLiteral("INSERT INTO TBBudgetItem (BudgetID, categoryID, Sum1) VALUES (1, 111, 200)"));
    std::vector<quint32> messages;
    // Receives the progress messages in place of a dialog, since the conversion takes the window
    // to report to as an argument.
    win::WindowMessageSink sink;
    QObject::connect(&sink, &win::WindowMessageSink::messageReceived,
                     [&](const win::WindowMessage &M) { messages.push_back(M.msg); });
    EXPECT_EQ(TMainCtrl::Hooks().ExportForUpgrade(outFile, QStringLiteral("4.05"), &sink), 0);
    ASSERT_TRUE(doc.FromBytes(testenv::readAll(outFile)));
    // The transaction is dated day 100, far outside the current year that the dialog would
    // propose, so its presence shows that no period was applied.
    EXPECT_EQ(section("TRANSLIST")->ChildCount(), 1);
    EXPECT_NE(section("ACCTLIST"), nullptr);
    EXPECT_NE(section("PERSONS"), nullptr);
    // The item was stored with a Sum1 of 200 and leaves as -200: the export turns the sign.
    EXPECT_EQ(section("BUDGETS")->Children().front()->FirstChild(QStringLiteral("BUDGETITEM"))->AttrText(QStringLiteral("SUM1")),
              QStringLiteral("-200"));
    // Has to be fatal, because the next two lines index the list.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], UM_PROGRESSMAX);
    EXPECT_EQ(messages[1], UM_PROGRESSSTEP);

    // The menu items of the main window are enabled.
    {
        // Built after InstallExchange, so that the form finds the commands in the hooks, and
        // destroyed at the end of this block before the hooks are put back.
        TMainForm form;
        for (const char *name : {"mmiExport", "mmiImport"}) {
            QAction *item = form.findChild<QAction *>(QString::fromLatin1(name));
            ASSERT_NE(item, nullptr) << name;
            EXPECT_TRUE(item->isEnabled()) << name;
        }
    }
    // Replaces the two link commands with empty ones. They are registered without the leading $
    // that the links carry.
    THTMLNavigate::RegisterCommand(QStringLiteral("_ExportData"), {});
    THTMLNavigate::RegisterCommand(QStringLiteral("_ImportData"), {});
    TMainCtrl::Hooks().ExportForUpgrade = savedExport;
    TMainCtrl::Hooks().ImportForUpgrade = savedImport;
    TMainForm::Hooks() = savedForm;
}

TEST_F(ExchangeDialogTest, TheImportDialogProposesTheFileTheExportWrote)
{
    addIncExp(Cash, Meals, -10, jetdate::today());
    TExportDataFm &e = openExport();
    // The proposed name is left untouched, so this covers the default path from export to import.
    e.BtnOkClick();
    ASSERT_EQ(lastBox(), QStringLiteral("导出成功"));
    // The export went to the user's own data folder; the installation's stays as it was.
    const QString name = DateToChineseText(jetdate::today()) + QStringLiteral(".xml");
    EXPECT_TRUE(QFileInfo(TSettings::UserDataFolder() + QStringLiteral("/Data/") + name).isFile());
    EXPECT_FALSE(QFileInfo::exists(Settings->GetDataPath() + name));
    // Keeps the two folders apart: user data must not lie anywhere below the installation folder.
    EXPECT_FALSE(Settings->GetUserDataPath().startsWith(Settings->InstallDir()));
    importDialog = std::make_unique<TImportDataFm>();
    TImportDataFm &d = *importDialog;
    d.show();
    QCoreApplication::processEvents();
    // The import dialog proposes the same folder and dated name, so the file just written is found
    // without any typing.
    EXPECT_TRUE(QFileInfo(d.edName->text()).isFile()) << d.edName->text().toStdString();
    boxes.clear();
    d.BtnOkClick();
    EXPECT_EQ(lastBox(), QStringLiteral("导入成功"));
}

TEST_F(ExchangeDialogTest, TheImportDialogSaysWhatWasPassedOverAndWhyAFileWasRefused)
{
    const QString file = folder.file(QStringLiteral("out/in.xml"));
    // One record that cannot be imported, because its currency is not in the book, and one that
    // can. Both cases use the same records, so the results differ only because of the encoding.
    const QString records = QStringLiteral(
        "<TRANSLIST><TRANS TRANSTYPE=\"7\" TRANSDATE=\"2024-3-1\"><RECONCILE ACCTNAME=\"现金\" CURRNAME=\"火星币\" CURRTYPE=\"0\" "
        "QUANTITY=\"5\"/></TRANS><TRANS TRANSTYPE=\"1\" TRANSDATE=\"2024-3-2\"><INCEXP ACCTNAME=\"现金\" CATEGORY=\"意外来钱\" "
        "AMOUNT=\"12\"/></TRANS></TRANSLIST>");
    // In the first case one of the two records is passed over: the import still counts as a
    // success and the box names 1 record. In the second the declared encoding is refused, so
    // nothing is read and the message quotes its name.
    const struct
    {
        const char *what;
        QByteArray bytes;
        QString box;
        int result;
    } cases[] = {
        {"a reconciliation in a currency the book lacks",
         gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><INOUTDATA VERSION=\"1.1\">%1</INOUTDATA>").arg(records)),
         QStringLiteral("导入成功\n1  条记录未能导入"), int(QDialog::Accepted)},
        {"a file in an encoding not read",
         "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?><INOUTDATA VERSION=\"1.1\">" + records.toUtf8() + "</INOUTDATA>",
         QStringLiteral("错误编号：01001\r\r导入失败！\r导入文件的编码“ISO-2022-JP”不能读取。"), int(QDialog::Rejected)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        testenv::writeAll(file, c.bytes);
        importDialog = std::make_unique<TImportDataFm>();
        TImportDataFm &d = *importDialog;
        d.show();
        d.edName->setText(file);
        boxes.clear();
        d.BtnOkClick();
        // The number of records passed over belongs in the success box itself, not in a second
        // one.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
        EXPECT_EQ(d.result(), c.result);
    }
}

TEST_F(ExchangeDialogTest, TheImportDialogsStopButtonEndsALongImportAndKeepsTheBook)
{
    const QString file = incomeFile(QStringLiteral("long.xml"), 3000);
    const int before = count(QStringLiteral("from TBTransaction"));
    importDialog = std::make_unique<TImportDataFm>();
    TImportDataFm &d = *importDialog;
    d.show();
    d.edName->setText(file);
    EXPECT_FALSE(d.btnAbort->isVisible());
    // The user presses 中止 once the records are being read.
    struct Press : QObject
    {
        TImportDataFm *dialog = nullptr;
        bool armed = false, pressed = false;
        bool eventFilter(QObject *, QEvent *E) override
        {
            if (E->type() != win::WindowMessageEvent::Type())
                return false;
            const auto *m = static_cast<win::WindowMessageEvent *>(E);
            // The bar gets a total more than once during an import. The total of 3000 marks the
            // transactions, so the press cannot come during an earlier stage. The filter sees a
            // step before the dialog does, so the value read here is that of the steps already
            // handled.
            if (m->msg() == UM_PROGRESSMAX && m->wParam() == 3000)
                armed = true;
            else if (armed && !pressed && m->msg() == UM_PROGRESSSTEP && dialog->P->value() >= 100) {
                EXPECT_TRUE(dialog->btnAbort->isVisible());
                shot(dialog, "TImportDataFm-working");
                pressed = true;
                // The click is queued, not made from inside the message being delivered. It takes
                // effect when the import next lets events run, as a real press would.
                QTimer::singleShot(0, dialog->btnAbort, &QPushButton::click);
            }
            return false;
        }
    } press;
    press.dialog = &d;
    d.installEventFilter(&press);
    boxes.clear();
    d.BtnOkClick();
    d.removeEventFilter(&press);
    EXPECT_TRUE(press.pressed);
    EXPECT_EQ(lastBox(), QStringLiteral("导入已中止，账簿没有改变。"));
    // The bar had passed 100 steps when the button was pressed, so an unchanged count means that
    // the records already taken in were undone.
    EXPECT_EQ(count(QStringLiteral("from TBTransaction")), before);
    EXPECT_TRUE(d.isVisible()) << "the user may choose again";
    EXPECT_FALSE(d.btnAbort->isVisible());
    EXPECT_TRUE(d.BtnOk()->isEnabled());
    EXPECT_FALSE(ExchangeBusy);
}

// 中止 pressed at any moment of an import, from the first message the dialog gets (the bar being
// set for the reading) to the last: the import stops, says so, keeps the book as it was and keeps
// the dialog, or (pressed after the last step) has already ended well.
TEST_F(ExchangeDialogTest, TheImportDialogsStopButtonAtAnyMomentSaysTheImportStoppedAndKeepsTheDialog)
{
    const QString file = incomeFile(QStringLiteral("short.xml"), 3, QStringLiteral("<PERSONS><PERSON NAME=\"老王\" TYPE=\"0\"/></PERSONS>"));
    // Presses 中止 once the dialog has had Press window messages of the progress bar.
    struct Press : QObject
    {
        TImportDataFm *dialog = nullptr;
        // seen starts counting at 1, so an at of 0 never matches. The first run uses that to count
        // the messages without pressing anything.
        int at = 0, seen = 0;
        bool pressed = false;
        bool eventFilter(QObject *, QEvent *E) override
        {
            if (E->type() != win::WindowMessageEvent::Type())
                return false;
            const auto *m = static_cast<win::WindowMessageEvent *>(E);
            // The counter is raised before the comparison and before pressed is looked at, so it
            // counts every progress message, including those after the press.
            if ((m->msg() == UM_PROGRESSMAX || m->msg() == UM_PROGRESSSTEP) && ++seen == at && !pressed) {
                pressed = true;
                QTimer::singleShot(0, dialog->btnAbort, &QPushButton::click);
            }
            return false;
        }
    };
    // One import without 中止 counts the messages; then 中止 comes after each of the first ones,
    // after each of the last ones, and at moments between.
    int messages = 0;
    {
        TImportDataFm d;
        d.show();
        d.edName->setText(file);
        Press counter;
        counter.dialog = &d;
        d.installEventFilter(&counter);
        d.BtnOkClick();
        d.removeEventFilter(&counter);
        messages = counter.seen;
        ASSERT_EQ(lastBox(), QStringLiteral("导入成功"));
    }
    // With too few messages, the first and last twelve would cover nearly everything and the limit
    // used for late presses would mean little.
    ASSERT_GT(messages, 20);
    QList<int> moments;
    // The first twelve, the last twelve and every 97th between. For 200 messages that is 1 to 12,
    // 97, and 189 to 200, which already includes 194: 25 imports in all. One condition covers all
    // three, so no moment is taken twice.
    for (int at = 1; at <= messages; ++at)
        if (at <= 12 || at > messages - 12 || at % 97 == 0)
            moments << at;
    for (const int at : std::as_const(moments)) {
        SCOPED_TRACE(testing::Message() << "中止 after message " << at << " of " << messages);
        // Counted again each round, because the counting run and every round that ended well have
        // added their records to the book.
        const int before = count(QStringLiteral("from TBTransaction"));
        const int persons = count(QStringLiteral("from TBPerson"));
        importDialog = std::make_unique<TImportDataFm>();
        TImportDataFm &d = *importDialog;
        d.show();
        d.edName->setText(file);
        Press press;
        press.dialog = &d;
        press.at = at;
        d.installEventFilter(&press);
        boxes.clear();
        d.BtnOkClick();
        d.removeEventFilter(&press);
        ASSERT_TRUE(press.pressed) << "the import sent fewer messages";
        // Either outcome is allowed, but each must be complete: a stop leaves both tables as they
        // were, and a success adds all 3 incomes.
        if (lastBox() == QStringLiteral("导入已中止，账簿没有改变。")) {
            EXPECT_EQ(boxes.size(), 1u);
            EXPECT_EQ(count(QStringLiteral("from TBTransaction")), before);
            EXPECT_EQ(count(QStringLiteral("from TBPerson")), persons);
            EXPECT_TRUE(d.isVisible()) << "the user may choose again";
            EXPECT_TRUE(d.BtnOk()->isEnabled());
            EXPECT_FALSE(d.btnAbort->isVisible());
        } else {
            // Pressed after the import's last step: it ended well.
            ASSERT_EQ(lastBox(), QStringLiteral("导入成功")) << "pressed at message " << at;
            EXPECT_EQ(count(QStringLiteral("from TBTransaction")), before + 3);
            // Success is accepted only for the last twelve moments. Of 200 messages, a press at
            // 188 or before must have stopped the import.
            EXPECT_GT(at, messages - 12) << "only a press after the last steps comes too late";
        }
        EXPECT_FALSE(ExchangeBusy);
        // Destroying the dialog also drops a click still waiting for its button, because the
        // button is the timer's context object.
        importDialog.reset();
        QCoreApplication::processEvents(); // the press that came too late goes to no dialog
        if (HasFatalFailure())
            return;
    }
}

} // namespace
} // namespace exchange_dialog_test
