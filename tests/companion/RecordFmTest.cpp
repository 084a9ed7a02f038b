// The quick entry window through its controls, on the user's default book made from the template.
#include "CompanionFixture.h"

#include "IncExp.h"

namespace record_fm_test {
namespace {

using namespace companiontest;

// Each test starts with the entry window open on a new book, with one expense category and the
// preselected account at hand. Most tests then go through enter(), so the values take the same way
// from the controls to the book as the user's do.
class RecordFmTest : public CompanionFixture
{
protected:
    void SetUp() override
    {
        CompanionFixture::SetUp();
        if (HasFatalFailure())
            return;
        form = openEntry();
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->isVisible());
        // Opening the window may have asked or told something. Clearing here lets the tests
        // compare the whole list of messages with just what their own entry caused.
        boxes.clear();
        // CType 2 marks expense categories and 1 income. The lowest ID is taken, so the same
        // category is used on each run.
        expense = intCell(QStringLiteral("SELECT ID FROM TBCategory WHERE CType=2 ORDER BY ID"));
        ASSERT_GT(expense, 0);
        // This is the account the window chose by itself. The template has none, so it is the cash
        // account made when the window was first shown.
        cash = form->SelAcct->Key();
        ASSERT_GT(cash, 0);
    }

    // Fills the controls as the user does and presses "入账".
    void enter(const QString &amount, int category, const QString &note = QString())
    {
        // All three controls are set on each call, so an entry without a note also clears a note
        // left by the one before. Date, account and person are not touched and stay as the test
        // set them.
        form->edtMoney->setText(amount);
        form->SelCategory->SetKey(category);
        form->edtDesc->setText(note);
        form->btnSave->click();
        pump();
    }
    int transactions() { return intCell(QStringLiteral("SELECT count(*) FROM TBTransaction")); }
    int lastTrans() { return intCell(QStringLiteral("SELECT max(ID) FROM TBTransaction")); }

    TRecordFm *form = nullptr;
    int expense = 0;
    int cash = 0;
};

TEST_F(RecordFmTest, ExpenseIsStoredWithItsLinesAndTheWindowStartsAFreshEntry)
{
    native(QStringLiteral("INSERT INTO TBPerson (Name, Type) VALUES ('小明', 0)"));
    const int person = int(jetConn()->lastInsertRowId());
    // The person was added after the window had filled its lists, so SetKey() could not find the
    // new ID without this.
    form->FillLists();
    form->SelPerson->SetKey(person);
    const TDateTime date = form->edtTransDate->Date();
    enter(QStringLiteral("25.50"), expense, QStringLiteral("午饭"));

    ASSERT_EQ(boxTexts(), QStringList{QStringLiteral("添加成功。")});
    EXPECT_EQ(boxes[0].caption, QStringLiteral("TovrinKobbin"));
    const int id = lastTrans();
    // An expense is entered as a positive amount and stored with the sign of the money's movement:
    // 25.50 becomes Sum1 -25.5 on the first account. Columns are joined with "|", and an empty
    // place stands for a column without a value.
    EXPECT_EQ(rows(QStringLiteral("SELECT TransType, Sum1, Sum2, AcctNo1, AcctNo2, AssetID1, AssetID2, CategoryID, "
                                  "PersonID, Description, FIID, Price, Commission, TotalFee FROM TBTransaction WHERE ID=%1")
                       .arg(id)),
              QStringLiteral("2|-25.5|0|%1|0|1|0|%2|%3|午饭||0|0|0\n").arg(cash).arg(expense).arg(person));
    // Each entry has two lines that add up to zero: -25.5 on the account, and +25.5 on account -1,
    // which carries the category's side.
    EXPECT_EQ(rows(QStringLiteral("SELECT AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, Description FROM "
                                  "TBStatement WHERE TransID=%1 ORDER BY ID")
                       .arg(id)),
              QStringLiteral("%1|%2|1|-25.5|0|0|午饭\n-1|%2|1|25.5|0|0|午饭\n").arg(cash).arg(expense));
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("SELECT TDate FROM TBTransaction WHERE ID=%1").arg(id)).toDouble(), date);

    // Category, person, amount and note start again; date and account stay.
    EXPECT_EQ(form->SelCategory->Key(), 0);
    EXPECT_EQ(form->SelPerson->Key(), 0);
    EXPECT_EQ(form->edtMoney->text(), QStringLiteral("0.00"));
    EXPECT_EQ(form->edtDesc->text(), QString());
    EXPECT_EQ(form->SelAcct->Key(), cash);
    EXPECT_EQ(form->edtTransDate->Date(), date);
    EXPECT_EQ(TLsIniFile::ReadIniString(iniFile, QStringLiteral("Kobbin"), QStringLiteral("LastRecTransDate"), QString()),
              jetdate::formatDate(jetdate::today()));
    // The account used is kept in the book itself, in row 5 of TBSystem, whereas the date of the
    // last entry goes to the ini file.
    EXPECT_EQ(cell(QStringLiteral("SELECT SysValue FROM TBSystem WHERE ID=5")), QString::number(cash));

    // The next entry is a transaction of its own.
    enter(QStringLiteral("3"), expense);
    // The window stays open and is used again, so it must not hold on to the ID of the saved
    // transaction. Otherwise the second entry would overwrite the first.
    EXPECT_EQ(transactions(), 2);
}

// The window offers expense categories only, so this test uses TIncExp directly. The category
// alone decides the type and the signs: the same 25.5 is now +25.5 on the account and -25.5 on the
// other side.
TEST_F(RecordFmTest, AnIncomeCategoryGivesTheOppositeSigns)
{
    const int income = intCell(QStringLiteral("SELECT ID FROM TBCategory WHERE CType=1 ORDER BY ID"));
    TIncExp trans;
    trans.SetCategory(income);
    trans.SetTransDate(jetdate::today());
    trans.SetSum(Currency::fromDouble(25.5));
    trans.SetAcctID(cash);
    ASSERT_TRUE(trans.Save());
    EXPECT_EQ(rows(QStringLiteral("SELECT TransType, Sum1 FROM TBTransaction WHERE ID=%1").arg(trans.ID)),
              QStringLiteral("1|25.5\n"));
    EXPECT_EQ(rows(QStringLiteral("SELECT AcctID, Amount FROM TBStatement WHERE TransID=%1 ORDER BY ID").arg(trans.ID)),
              QStringLiteral("%1|25.5\n-1|-25.5\n").arg(cash));
}

TEST_F(RecordFmTest, NotesKeepAHundredBytesOfWholeCharactersAndTheirQuotes)
{
    // The limit counts bytes in GBK, where these Chinese characters take two each. "a" and 49 of
    // them make 1 + 98 = 99 bytes, and one more would make 101, so the note ends at 99 and not
    // with half a character.
    struct Case
    {
        QString typed;
        QString stored;
    };
    const QString longNote = QStringLiteral("a") + QString(75, QChar(0x6C49)); // 151 GBK bytes
    const Case cases[] = {
        {longNote, QStringLiteral("a") + QString(49, QChar(0x6C49))}, // 99 bytes: the 50th character would split
        {QStringLiteral("他说\"好\""), QStringLiteral("他说\"好\"")},
        {QStringLiteral("  两头的空格  "), QStringLiteral("两头的空格")},
    };
    for (const Case &c : cases) {
        enter(QStringLiteral("1"), expense, c.typed);
        const QString stored = cell(QStringLiteral("SELECT Description FROM TBTransaction WHERE ID=%1").arg(lastTrans()));
        EXPECT_EQ(stored, c.stored) << c.typed.toStdString();
        EXPECT_LE(gbk::byteLength(stored), 100);
        // The lines carry a copy of the note, which must be cut and trimmed just as in the
        // transaction.
        EXPECT_EQ(cell(QStringLiteral("SELECT Description FROM TBStatement WHERE TransID=%1 ORDER BY ID").arg(lastTrans())),
                  c.stored);
    }
}

TEST_F(RecordFmTest, RefusedValuesNameTheFieldAndWriteNothing)
{
    struct Case
    {
        QString amount;
        int category; // -1: the first expense category
        bool account;
        QString date; // empty: as shown
        QString message;
        const char *focus; // nullptr: not checked
    };
    // 1e309 is too large for a double and is refused as no number, while 1000000000000 is a number
    // just one cent over the limit and gets the message about the range. Amounts with a third
    // decimal are refused, not rounded, so the user never finds another amount in the book than
    // the one typed.
    const Case cases[] = {
        {QStringLiteral("0"), -1, true, {}, QStringLiteral("请输入金额。"), "edtMoney"},
        {QString(), -1, true, {}, QStringLiteral("请输入金额。"), "edtMoney"},
        {QStringLiteral("12"), 0, true, {}, QStringLiteral("请选择支出项目。"), "SelCategory"},
        {QStringLiteral("12"), -1, false, {}, QStringLiteral("请选择账户。"), nullptr},
        {QStringLiteral("abc"), -1, true, {}, QStringLiteral("支出金额必须是数字，请重新输入。"), "edtMoney"},
        {QStringLiteral("1e309"), -1, true, {}, QStringLiteral("支出金额必须是数字，请重新输入。"), "edtMoney"},
        {QStringLiteral("1000000000000"), -1, true, {},
         QStringLiteral("支出金额超出了允许的范围（绝对值不能超过 999,999,999,999.99）。"), "edtMoney"},
        {QStringLiteral("0.001"), -1, true, {}, QStringLiteral("支出金额只能精确到分（最多两位小数），请重新输入。"), "edtMoney"},
        {QStringLiteral("247.435"), -1, true, {}, QStringLiteral("支出金额只能精确到分（最多两位小数），请重新输入。"), "edtMoney"},
        {QStringLiteral("12"), -1, true, QStringLiteral("2024-02-30"),
         QStringLiteral("入账日期“2024-02-30”不是正确的日期，请按“年-月-日”输入（例如 2024-02-29）。"), "edtTransDate"},
        {QStringLiteral("12"), -1, true, QStringLiteral(" "), QStringLiteral("请输入入账日期。"), "edtTransDate"},
    };
    // Qt reports a focus widget only for the active window, so without this the focus checks below
    // would find none.
    form->activateWindow();
    for (const Case &c : cases) {
        boxes.clear();
        form->SetAcctID(c.account ? cash : 0);
        // The date is set for each case, since a refused one stays in its control and would spoil
        // the next. An empty string in the table means today, so the case of a missing date uses a
        // blank.
        form->edtTransDate->setText(c.date.isEmpty() ? jetdate::formatDate(jetdate::today()) : c.date);
        form->edtDesc->setText(QStringLiteral("留着"));
        enter(c.amount, c.category < 0 ? expense : c.category, QStringLiteral("留着"));
        ASSERT_EQ(boxTexts(), QStringList{c.message}) << c.amount.toStdString();
        EXPECT_EQ(boxes[0].caption, QStringLiteral("TovrinKobbin提示您："));
        if (c.focus) {
            EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                      QString::fromLatin1(c.focus))
                << c.amount.toStdString();
        }
        EXPECT_EQ(transactions(), 0);
        EXPECT_EQ(form->edtDesc->text(), QStringLiteral("留着")); // nothing the user typed is lost
        EXPECT_TRUE(form->isVisible());
    }
}

// The sign is turned once more: -5 as an expense is stored as +5, as with money given back. The
// type stays 2, because the category decides it and not the sign.
TEST_F(RecordFmTest, ANegativeAmountIsANegativeExpense)
{
    enter(QStringLiteral("-5"), expense);
    ASSERT_EQ(boxTexts(), QStringList{QStringLiteral("添加成功。")});
    EXPECT_EQ(rows(QStringLiteral("SELECT TransType, Sum1 FROM TBTransaction WHERE ID=%1").arg(lastTrans())),
              QStringLiteral("2|5\n"));
}

TEST_F(RecordFmTest, AFailedSaveLeavesNoRowAndKeepsTheValues)
{
    // The trigger lets the transaction row in but refuses its lines, so the save fails halfway.
    // Finding no row in either table shows that both are written in one database transaction that
    // is rolled back as a whole.
    native(QStringLiteral("CREATE TRIGGER refuse_lines BEFORE INSERT ON TBStatement BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    enter(QStringLiteral("25.50"), expense, QStringLiteral("留着"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("保存失败")});
    EXPECT_EQ(transactions(), 0);
    EXPECT_EQ(intCell(QStringLiteral("SELECT count(*) FROM TBStatement")), 0);
    EXPECT_EQ(form->edtMoney->text(), QStringLiteral("25.50"));
    EXPECT_EQ(form->SelCategory->Key(), expense);
    EXPECT_EQ(form->edtDesc->text(), QStringLiteral("留着"));
    EXPECT_TRUE(form->isVisible());

    // Pressed again once the book takes it: one transaction.
    native(QStringLiteral("DROP TRIGGER refuse_lines"));
    boxes.clear();
    // Only the button is pressed again and nothing is filled in, so this also proves that the
    // values left in the controls are complete enough to save.
    form->btnSave->click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("添加成功。")});
    EXPECT_EQ(transactions(), 1);
    // Two lines belong to the one entry. More would mean that the failed attempt had left
    // something behind.
    EXPECT_EQ(intCell(QStringLiteral("SELECT count(*) FROM TBStatement")), 2);
}

TEST_F(RecordFmTest, AnAccountDeletedSinceTheListWasFilledIsChosenAgain)
{
    const int other = addAccount(QStringLiteral("工资卡"), 2);
    form->FillLists();
    form->SetAcctID(other);
    ASSERT_EQ(form->SelAcct->Key(), other);
    // The row is deleted behind the window's back, so its list still offers the account and only
    // the check on saving can notice that it has gone.
    native(QStringLiteral("DELETE FROM TBStdAcct WHERE ID=%1").arg(other));
    enter(QStringLiteral("8"), expense, QStringLiteral("留着"));
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请选择账户。")});
    EXPECT_EQ(form->SelAcct->Items()->IndexOfObject(other), -1);
    EXPECT_GE(form->SelAcct->Items()->IndexOfObject(cash), 0);
    // The selection is left empty and doesn't fall back to the cash account, or a second press
    // could book the expense on an account the user never chose.
    EXPECT_EQ(form->SelAcct->Key(), 0);
    EXPECT_EQ(form->edtMoney->text(), QStringLiteral("8"));
    EXPECT_EQ(transactions(), 0);

    // The same for a category gone.
    native(QStringLiteral("DELETE FROM TBCategory WHERE ID=%1").arg(expense));
    boxes.clear();
    // The account was emptied by the refusal above. It is chosen again so that the missing
    // category is the only thing left to complain about.
    form->SetAcctID(cash);
    form->btnSave->click();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("请选择支出项目。")});
    EXPECT_EQ(form->SelCategory->Items()->IndexOfObject(expense), -1);
    EXPECT_EQ(transactions(), 0);
}

TEST_F(RecordFmTest, ListsHoldExpenseCategoriesAndNoInstitutions)
{
    QList<int> categories;
    for (int i = 0; i < form->SelCategory->Items()->Count(); ++i)
        categories << form->SelCategory->Items()->Objects(i);
    ASSERT_FALSE(categories.isEmpty());
    QStringList types;
    for (int id : categories)
        types << cell(QStringLiteral("SELECT CType FROM TBCategory WHERE ID=%1").arg(id));
    types.removeDuplicates();
    EXPECT_EQ(types, QStringList{QStringLiteral("2")});
    // The check of the types shows that nothing else is in the list, and the equal count shows
    // that no expense category is missing.
    EXPECT_EQ(categories.size(), intCell(QStringLiteral("SELECT count(*) FROM TBCategory WHERE CType=2")));

    native(QStringLiteral("INSERT INTO TBPerson (Name, Type) VALUES ('小明', 0); INSERT INTO TBPerson (Name, Type) VALUES ('老王', 1)"));
    form->FillLists();
    form->SetPersonID(0);
    ASSERT_GT(intCell(QStringLiteral("SELECT count(*) FROM TBPerson WHERE Type=2")), 0);
    const int institution = intCell(QStringLiteral("SELECT ID FROM TBPerson WHERE Type=2 ORDER BY ID"));
    EXPECT_EQ(form->SelPerson->Items()->IndexOfObject(institution), -1);
    // Persons of types 0 and 1 are offered and those of type 2 are not. With the two added here
    // and the item for no person, the list has three entries.
    EXPECT_EQ(form->SelPerson->Items()->Count() - 1, // the "<无>" item
              intCell(QStringLiteral("SELECT count(*) FROM TBPerson WHERE Type<>2")));
    EXPECT_EQ(form->SelPerson->Items()->Count(), 3);
    EXPECT_EQ(form->SelPerson->text(), QStringLiteral("<无>"));
}

TEST_F(RecordFmTest, ABookWithoutMoneyAccountGetsOneCashAccountPreselected)
{
    // The template has no account: the first show made one.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, Name, AcctType, CurrType FROM TBStdAcct")),
              QStringLiteral("%1|我的现金账|1|1\n").arg(cash));
    // The same form pointer is used after closing and opening again, so closing must only hide the
    // window and not destroy it.
    form->close();
    mainForm->actOpenRecord->trigger();
    pump();
    // The cash account is made only when the book has none. Showing the window a second time must
    // not add another.
    EXPECT_EQ(intCell(QStringLiteral("SELECT count(*) FROM TBStdAcct")), 1);
    EXPECT_EQ(form->SelAcct->Key(), cash);
}

TEST_F(RecordFmTest, DefaultDatesFollowTheSetting)
{
    struct Case
    {
        int setting;
        QDate today;
        QDate shown;
    };
    // Setting 0 gives today, 1 the Sunday that ends the week, 2 the last day of the month, and an
    // unknown value such as 7 gives today. 14 December 2026 is a Monday, so 1 gives the 20th. A
    // Sunday stays as it is, and from Thursday the 31st the result crosses into the next year.
    const Case cases[] = {
        {0, QDate(2026, 12, 14), QDate(2026, 12, 14)}, {1, QDate(2026, 12, 14), QDate(2026, 12, 20)},
        {1, QDate(2026, 12, 20), QDate(2026, 12, 20)}, {1, QDate(2026, 12, 31), QDate(2027, 1, 3)},
        {2, QDate(2026, 12, 14), QDate(2026, 12, 31)}, {2, QDate(2024, 2, 10), QDate(2024, 2, 29)},
        {7, QDate(2026, 12, 14), QDate(2026, 12, 14)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jetdate::toDate(TRecordFm::DefaultDate(c.setting, jetdate::fromDate(c.today))), c.shown)
            << c.setting << " " << c.today.toString(Qt::ISODate).toStdString();

    // The settings saved while the window is open: the note is cleared and the new default shown.
    form->edtDesc->setText(QStringLiteral("旧的备注"));
    form->SetDescription(QStringLiteral("旧的备注"));
    kobbinSettings->SetDefTransDate(2);
    win::SendMessageToWindow(form, UM_RESETENTRY);
    const QDate today = QDate::currentDate();
    // The new default must be in place as soon as the send returns, since no events are pumped
    // between it and these checks. The account is not part of the reset and stays chosen.
    EXPECT_EQ(jetdate::toDate(form->edtTransDate->Date()), QDate(today.year(), today.month(), today.daysInMonth()));
    EXPECT_EQ(form->edtDesc->text(), QString());
    EXPECT_EQ(form->SelAcct->Key(), cash);
}

TEST_F(RecordFmTest, WindowShowsItsControlsAndTheBook)
{
    // The controls are looked up by object name, so renaming one in the window breaks this test
    // even if the member variable keeps its name.
    for (const char *name : {"pnlOpr", "edtTransDate", "SelAcct", "edtMoney", "SelCategory", "SelPerson", "edtDesc",
                             "btnSave", "lblCurrDBName", "bmpBtnMin", "bmpBtnClose"})
        EXPECT_NE(form->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Kobbin-记账"));
    EXPECT_EQ(form->size(), QSize(525, 424));
    EXPECT_EQ(form->lblCurrDBName->text(), QStringLiteral("当前账簿：Home"));
    // The label shows only the short name of the book. The full path is in the tooltip, which
    // tells apart books with the same file name in different folders.
    EXPECT_EQ(form->lblCurrDBName->toolTip(), QStringLiteral("当前账簿：") + home);
    form->SelCategory->SetKey(expense);
    form->edtMoney->setText(QStringLiteral("25.50"));
    const QImage picture = form->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    if (const QString dir = qEnvironmentVariable("LARKSPEND_GRAB_DIR"); !dir.isEmpty())
        picture.save(dir + QStringLiteral("/RecordFm.png"));
}

} // namespace
} // namespace record_fm_test
