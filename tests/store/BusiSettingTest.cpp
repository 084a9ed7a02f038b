/*
 * Checks the settings of a book, which TBSystem keeps in numbered rows with two text columns,
 * NameValue and SysValue. The tests call the setters and getters of TBusiSetting and compare the
 * result with the raw columns. To reach the edge cases they first delete, empty or spoil a row, or
 * plant a trigger that refuses writes to it. The change counter, the log records and the row
 * counts then show whether a write happened, failed or touched something else.
 */
#include "BusiSetting.h"

#include "EntityBook.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The template's TBSystem: row 0 ("5.13", "5.13"), row 1 ("1", ""), rows 2 to 5 empty, row 6
// ("", "10"): the gold object 10.
class BusiSettingTest : public entitytest::EntityBook
{
protected:
    QString nameValue(int row) { return value(QStringLiteral("select * from TBSystem where ID=%1").arg(row), QStringLiteral("NameValue")); }
    QString sysValue(int row) { return value(QStringLiteral("select * from TBSystem where ID=%1").arg(row), QStringLiteral("SysValue")); }
    int systemRows(int row) { return count(QStringLiteral("from TBSystem where ID=%1").arg(row)); }
    void dropRow(int row) { exec(QStringLiteral("delete from TBSystem where ID=%1").arg(row)); }
    // The 6 is the object type that marks gold, not row 6 of TBSystem, which holds the number of
    // one such object. The template has one.
    int goldObjects() { return count(QStringLiteral("from TBStdTransObject where ObjectTypeID=6")); }
};

} // namespace

TEST_F(BusiSettingTest, TheBaseCurrencyIsLoadedSetAndNamed)
{
    TBusiSetting s;
    EXPECT_TRUE(s.UseBalanceCache);
    s.Load();
    EXPECT_EQ(s.GetBaseCurrency(), 1);
    EXPECT_EQ(s.BaseCurrencyName, QStringLiteral("人民币"));

    s.SetBaseCurrency(1); // the current one: nothing
    EXPECT_EQ(DataChangeCount, 0);

    s.SetBaseCurrency(2);
    EXPECT_EQ(s.GetBaseCurrency(), 2);
    EXPECT_EQ(s.BaseCurrencyName, QStringLiteral("美元"));
    EXPECT_EQ(nameValue(1), QStringLiteral("2"));
    // An update of an existing row leaves the unused column as it was, here empty. An inserted row
    // gets a blank there instead.
    EXPECT_EQ(sysValue(1), QString());
    EXPECT_EQ(DataChangeCount, 1);

    TBusiSetting again;
    again.Load();
    EXPECT_EQ(again.GetBaseCurrency(), 2);
}

TEST_F(BusiSettingTest, AMissingOrUnreadableBaseCurrencyIsTheFirst)
{
    TBusiSetting s;
    exec(QStringLiteral("update TBSystem set NameValue=\"abc\" where ID=1"));
    // The 7 is planted so that the 1 found afterwards must come from Load and cannot be left over
    // from the constructor.
    s.BaseCurrencyID = 7;
    s.Load();
    EXPECT_EQ(s.GetBaseCurrency(), 1);

    dropRow(1);
    s.Load();
    EXPECT_EQ(s.GetBaseCurrency(), 1);
    s.SetBaseCurrency(3); // inserted: the unused column holds a blank
    EXPECT_EQ(systemRows(1), 1);
    EXPECT_EQ(nameValue(1), QStringLiteral("3"));
    EXPECT_EQ(sysValue(1), QStringLiteral(" "));
    EXPECT_EQ(s.BaseCurrencyName, QStringLiteral("港元"));
}

TEST_F(BusiSettingTest, AnUnwritableBaseCurrencyKeepsTheOldOne)
{
    refuse(QStringLiteral("UPDATE"), QStringLiteral("TBSystem"));
    TBusiSetting s;
    s.Load();
    s.SetBaseCurrency(2);
    // After a refused write the number and name in memory must still agree with the row, which
    // holds 1.
    EXPECT_EQ(s.GetBaseCurrency(), 1);
    EXPECT_EQ(s.BaseCurrencyName, QStringLiteral("人民币"));
    EXPECT_EQ(DataChangeCount, 0);
    EXPECT_EQ(nameValue(1), QStringLiteral("1"));
}

// Every setter tells whether its row was written, so a window can say a refused one.
TEST_F(BusiSettingTest, EverySetterTellsWhetherItsRowWasWritten)
{
    struct Setter
    {
        const char *name;
        // The TBSystem row the setter writes; it picks both the row the trigger guards and the
        // columns compared.
        int row;
        std::function<bool(TBusiSetting &)> set;
    };
    const Setter setters[] = {
        {"BaseCurrency", 1, [](TBusiSetting &s) { return s.SetBaseCurrency(2); }},
        {"PasswordHash", 2, [](TBusiSetting &s) { return s.SetPasswordHash(QStringLiteral("digest")); }},
        {"CurrBudgetID", 3, [](TBusiSetting &s) { return s.SetCurrBudgetID(7); }},
        {"HomePage", 4, [](TBusiSetting &s) { return s.SetHomePage(QStringLiteral("TNavigateFm"), 3, false); }},
        {"Version", 0, [](TBusiSetting &s) { return s.SetVersion(QStringLiteral("5.60")); }},
    };
    for (const Setter &row : setters) {
        SCOPED_TRACE(row.name);
        // Both columns are joined into one text, so a partial write to either of them is noticed.
        const QString before = nameValue(row.row) + QLatin1Char('|') + sysValue(row.row);
        // The condition limits the trigger to one row, so a false result comes from the setter's
        // own row and not from another write.
        const QString trigger = refuse(QStringLiteral("UPDATE"), QStringLiteral("TBSystem"), QStringLiteral("OLD.ID = %1").arg(row.row));
        TBusiSetting s;
        s.Load();
        EXPECT_FALSE(row.set(s));
        EXPECT_EQ(nameValue(row.row) + QLatin1Char('|') + sysValue(row.row), before);
        // This also covers the refused SetBaseCurrency(2), which must not leave 2 in memory.
        EXPECT_EQ(s.GetBaseCurrency(), 1);
        // The trigger has to go before the second loop, where the same setters are expected to
        // succeed.
        native(QStringLiteral("DROP TRIGGER ") + trigger);
    }
    TBusiSetting s;
    s.Load();
    for (const Setter &row : setters) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(row.set(s));
    }
    EXPECT_TRUE(s.SetBaseCurrency(2)) << "the current one needs no write";
}

TEST_F(BusiSettingTest, TheVersionKeepsTheFirstOldVersionSeen)
{
    struct Case
    {
        // In each case SysValue takes the new version while NameValue keeps an older one. With
        // 4.03 and 5.12 stored, setting 5.13 leaves 4.03 in place; with 5.11 and 5.12, the 5.12
        // moves over to NameValue; with an empty NameValue, the 4.1 moves over.
        const char *name, *sys, *set, *wantName, *wantSys, *readBefore;
    } cases[] = {
        {"4.03", "5.12", "5.13", "4.03", "5.13", "4.03"},
        {"5.11", "5.12", "5.13", "5.12", "5.13", "5.12"},
        {"", "4.1", "5.0", "4.1", "5.0", "4.1"},
    };
    TBusiSetting s;
    for (const Case &c : cases) {
        exec(QStringLiteral("update TBSystem set NameValue=\"%1\", SysValue=\"%2\" where ID=0")
                 .arg(QLatin1String(c.name), QLatin1String(c.sys)));
        QString text;
        // Read before the write, GetVersion already gives the text that SetVersion then leaves in
        // NameValue, so readBefore equals wantName in all three cases.
        s.GetVersion(text);
        EXPECT_EQ(text, QLatin1String(c.readBefore)) << c.name;
        s.SetVersion(QLatin1String(c.set));
        EXPECT_EQ(nameValue(0), QLatin1String(c.wantName)) << c.name;
        EXPECT_EQ(sysValue(0), QLatin1String(c.wantSys)) << c.name;
        s.GetVersionSysValue(text);
        EXPECT_EQ(text, QLatin1String(c.set));
    }
}

TEST_F(BusiSettingTest, TheStartPageKeepsAnAccountAsANegativeNumber)
{
    TBusiSetting s;
    // The outputs start with values the empty row cannot give, so the checks prove that all three
    // are overwritten.
    QString name = QStringLiteral("unchanged");
    int param = -1;
    bool isAcct = true;
    s.GetHomePage(name, param, isAcct); // the template's empty row
    EXPECT_EQ(name, QString());
    EXPECT_EQ(param, 0);
    EXPECT_FALSE(isAcct);

    s.SetHomePage(QStringLiteral("TCashRegisterFm"), 12, true);
    EXPECT_EQ(nameValue(4), QStringLiteral("TCashRegisterFm"));
    // The sign carries the account flag: account 12 is stored as "-12" and read back as 12 with
    // isAcct true, while a plain 3 stays positive and gives false.
    EXPECT_EQ(sysValue(4), QStringLiteral("-12"));
    s.GetHomePage(name, param, isAcct);
    EXPECT_EQ(name, QStringLiteral("TCashRegisterFm"));
    EXPECT_EQ(param, 12);
    EXPECT_TRUE(isAcct);

    dropRow(4);
    s.SetHomePage(QStringLiteral("TNavigateFm"), 3, false);
    EXPECT_EQ(systemRows(4), 1);
    s.GetHomePage(name, param, isAcct);
    EXPECT_EQ(name, QStringLiteral("TNavigateFm"));
    EXPECT_EQ(param, 3);
    EXPECT_FALSE(isAcct);

    // A row that cannot be read leaves the outputs alone.
    native(QStringLiteral("ALTER TABLE TBSystem RENAME TO TBSystemGone"));
    // The table was renamed behind the connection's back, so the connection must be told that the
    // schema changed.
    conn.GetConnection()->schemaChanged();
    name = QStringLiteral("kept");
    s.GetHomePage(name, param, isAcct);
    EXPECT_EQ(name, QStringLiteral("kept"));
    EXPECT_EQ(param, 3);
}

TEST_F(BusiSettingTest, ValuesWithQuotesAndPercentSignsRoundTripAndChangeNoOtherRow)
{
    // Pasted in without escaping, the second text would end its literal and go on as another
    // assignment with a condition that holds for every row. The third has format marks that must
    // not be filled in, and doubled quotes that must not shrink to one.
    const QString tricky[] = {
        QStringLiteral("ab\"cd"),
        QStringLiteral("x\",SysValue=\"1\" where Id=0 or \"1\"=\"1"),
        QStringLiteral("50%d %s 账簿\"\""),
    };
    TBusiSetting s;
    for (const QString &text : tricky) {
        s.SetPasswordHash(text);
        QString back;
        s.GetPasswordHash(back);
        EXPECT_EQ(back, text) << text.toStdString();
        s.SetHomePage(text, 5, false);
        QString name;
        int param = 0;
        bool isAcct = false;
        s.GetHomePage(name, param, isAcct);
        EXPECT_EQ(name, text) << text.toStdString();
        EXPECT_EQ(param, 5);
    }
    // Rows 0, 1 and 6 still hold the template's values and the count is still 7, so the texts
    // changed no neighbour and added no row. The empty log shows that no statement failed on the
    // way.
    EXPECT_EQ(sysValue(0), QStringLiteral("5.13"));
    EXPECT_EQ(nameValue(1), QStringLiteral("1"));
    EXPECT_EQ(sysValue(6), QStringLiteral("10"));
    EXPECT_EQ(count(QStringLiteral("from TBSystem")), 7);
    EXPECT_EQ(logRecords(), 0);
}

TEST_F(BusiSettingTest, ThePasswordDigestRowIsMadeWhenMissing)
{
    TBusiSetting s;
    dropRow(2);
    // A row that does not exist clears the output, so "stale" must be gone afterwards.
    QString hash = QStringLiteral("stale");
    s.GetPasswordHash(hash);
    EXPECT_EQ(hash, QString());
    s.SetPasswordHash(QStringLiteral("D1GEST"));
    EXPECT_EQ(nameValue(2), QStringLiteral(" "));
    EXPECT_EQ(sysValue(2), QStringLiteral("D1GEST"));
    s.SetPasswordHash(QString()); // no password
    // Clearing the digest also empties the blank that the insert left in NameValue; the row itself
    // stays.
    EXPECT_EQ(nameValue(2), QString());
    EXPECT_EQ(sysValue(2), QString());
    EXPECT_EQ(systemRows(2), 1);
}

// A refused write of the password digest logs its statement with the digest masked, whether the
// row is updated or inserted; other rows log their values as written.
TEST_F(BusiSettingTest, ARefusedDigestWriteLogsNoDigest)
{
    TBusiSetting s;
    const QString digest = QStringLiteral("PBKDF2-SHA256$1000$c2FsdHNhbHRzYWx0c2FsdA==$a2V5a2V5a2V5");
    refuse(QStringLiteral("UPDATE"), QStringLiteral("TBSystem"));
    s.SetPasswordHash(digest);
    // Deleting is still allowed, since the trigger refuses updates. With row 2 gone the next call
    // has to insert, which is the second statement whose log text is checked.
    dropRow(2);
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBSystem"));
    s.SetPasswordHash(digest);
    // Row 3 exists, so this is a refused update as well; it shows that the masking is limited to
    // the digest.
    s.SetCurrBudgetID(4321);

    const QString log = logText();
    // One record for each refused write: the digest update, the digest insert and the budget
    // update.
    EXPECT_EQ(logRecords(), 3);
    EXPECT_FALSE(log.contains(QStringLiteral("c2FsdHNhbHRzYWx0c2FsdA"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("a2V5a2V5a2V5"))) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("SysValue=\"********\" where Id=2")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("values(2,\" \",\"********\")")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("SysValue=\"4321\" where Id=3"))) << log.toStdString();
    EXPECT_EQ(systemRows(2), 0);
}

TEST_F(BusiSettingTest, TheCurrentBudgetIsStoredInTheExistingEmptyRow)
{
    TBusiSetting s;
    // No Load is needed: the getter reads the row itself, and an empty value counts as 0, just as
    // an absent row does further down.
    EXPECT_EQ(s.GetCurrBudgetID(), 0);
    s.SetCurrBudgetID(7); // the template's row 3 exists with an empty value
    EXPECT_EQ(s.GetCurrBudgetID(), 7);
    EXPECT_EQ(systemRows(3), 1);
    s.SetCurrBudgetID(8);
    EXPECT_EQ(s.GetCurrBudgetID(), 8);

    dropRow(3);
    EXPECT_EQ(s.GetCurrBudgetID(), 0);
    s.SetCurrBudgetID(9);
    EXPECT_EQ(s.GetCurrBudgetID(), 9);
    EXPECT_EQ(nameValue(3), QStringLiteral(" "));
    EXPECT_EQ(logRecords(), 0);

    exec(QStringLiteral("update TBSystem set SysValue=\"x9\" where ID=3"));
    // Text that is no number throws here, whereas the base currency falls back to 1 and the gold
    // object gives -1.
    EXPECT_THROW(s.GetCurrBudgetID(), ELsError);
}

TEST_F(BusiSettingTest, TheGoldObjectIsMadeOnceWhenMissing)
{
    TBusiSetting s;
    EXPECT_EQ(s.GetGoldObjectID(), 10); // the template's
    EXPECT_EQ(goldObjects(), 1);

    dropRow(6);
    const int made = s.GetGoldObjectID();
    // The template's object 10 is still there, so the new one gets a higher number and the count
    // of gold objects rises to 2.
    EXPECT_GT(made, 10);
    EXPECT_EQ(goldObjects(), 2);
    EXPECT_EQ(value(QStringLiteral("select ObjName from TBStdTransObject where TransObjID=%1").arg(made),
                    QStringLiteral("ObjName")),
              QStringLiteral("标准黄金"));
    EXPECT_EQ(sysValue(6), QString::number(made));
    EXPECT_EQ(nameValue(6), QStringLiteral(" "));
    // The second call finds the number stored in row 6 and makes no third object.
    EXPECT_EQ(s.GetGoldObjectID(), made);
    EXPECT_EQ(goldObjects(), 2);

    // A row 6 with an empty value is filled in, not inserted a second time.
    exec(QStringLiteral("update TBSystem set SysValue=\"\" where ID=6"));
    const int again = s.GetGoldObjectID();
    // An empty value counts as no gold object, so another one is made even though the earlier ones
    // still exist.
    EXPECT_GT(again, made);
    EXPECT_EQ(systemRows(6), 1);
    EXPECT_EQ(s.GetGoldObjectID(), again);
}

TEST_F(BusiSettingTest, AGoldObjectWhoseRowCannotBeWrittenIsNotLeftBehind)
{
    exec(QStringLiteral("update TBSystem set SysValue=\"\" where ID=6"));
    // Only row 6 is guarded, so making the object can succeed and the failure comes when its
    // number is stored.
    refuse(QStringLiteral("UPDATE"), QStringLiteral("TBSystem"), QStringLiteral("OLD.ID = 6"));
    TBusiSetting s;
    EXPECT_EQ(s.GetGoldObjectID(), -1);
    // The new object must be undone together with the failed write, or each further call would add
    // one more. The totals are back at 1 gold object and 10 objects in all.
    EXPECT_EQ(goldObjects(), 1);
    EXPECT_EQ(count(QStringLiteral("from TBStdTransObject")), 10);
    EXPECT_EQ(logRecords(), 1);
    // A level of 0 shows that the failure path left no transaction open, which would otherwise
    // take in later writes.
    EXPECT_EQ(conn.TransLevel(), 0);
}

TEST_F(BusiSettingTest, AStoredGoldValueThatIsNoNumberGivesMinusOne)
{
    exec(QStringLiteral("update TBSystem set SysValue=\"x\" where ID=6"));
    TBusiSetting s;
    EXPECT_EQ(s.GetGoldObjectID(), -1);
    // Unlike an empty value, an unreadable one does not lead to a new object.
    EXPECT_EQ(goldObjects(), 1);
}
