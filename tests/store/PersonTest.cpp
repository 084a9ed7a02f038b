/*
 * Saves, loads and deletes persons in an open book and checks three things together: the row in
 * TBPerson, the person dictionary in memory and DataChangeCount. A successful Save or Delete has
 * to change the row, bring the dictionary in line and raise the counter by one; a refused one has
 * to leave all three as they were. The shared dictionary is compared with one loaded afresh from
 * the book, which shows a stale entry as well as a wrong order. The dictionaries are built after
 * the book is opened and freed before it is closed.
 */
#include "Person.h"

#include "DicTable.h"
#include "EntityBook.h"

#include "Gbk.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The template holds six institutions (IDs 1 to 6, the banks). The book's dictionaries are built,
// the person dictionary loaded.
class PersonTest : public entitytest::EntityBook
{
protected:
    void SetUp() override
    {
        EntityBook::SetUp();
        RebuildDicTables();
        ASSERT_NE(DicTables, nullptr);
        // The result is dropped: the call is made to load the table, which the helpers below reach
        // through DicTables->PersonTable without asking whether it is there.
        DicTables->GetPersonTable();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the dictionaries go first, while the book they were built from is
        // still open.
        FreeDicTables();
        EntityBook::TearDown();
    }

    // Writes each entry as name|ID|Code2 in the dictionary's own order, so comparing two lists
    // compares the order too.
    static QStringList entries(const TDicTable &dic)
    {
        QStringList list;
        for (int i = 0; i < dic.GetCount(); ++i) {
            const ADicRec &e = dic.GetItem(i);
            list << QStringLiteral("%1|%2|%3").arg(e.Name).arg(e.ID).arg(e.Attr.Code2);
        }
        return list;
    }
    // The person dictionary of the open book, and one built afresh from the book.
    QStringList dicEntries() { return entries(*DicTables->PersonTable); }
    QStringList freshEntries()
    {
        // Bypasses the shared DicTables, so the result depends on what the book holds now and not
        // on what Save or Delete did to the shared table.
        TPersonDicTable fresh;
        fresh.Load();
        return entries(fresh);
    }
    // IndexOfID gives a negative index for an ID it does not hold.
    bool dicHas(int id) { return DicTables->PersonTable->IndexOfID(id) >= 0; }

    QString column(int id, const char *name)
    {
        return value(QStringLiteral("select * from TBPerson where ID=%1").arg(id), QString::fromLatin1(name));
    }
    int rows() { return count(QStringLiteral("from TBPerson")); }

    // A saved contact named Name; its ID.
    int addPerson(const QString &name)
    {
        TOtherPerson p;
        p.Name = name;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a failed save the ID returned is that of an unsaved object.
        EXPECT_TRUE(p.Save());
        return p.ID;
    }
};

} // namespace

// ------------------------------------------------------------------------------------------------
// Save and load

TEST_F(PersonTest, ANewPersonIsStoredLearnsItsIDAndLoadsBackWhole)
{
    // The template brings rows of its own, so the tests compare with a count taken beforehand.
    const int before = rows();
    TPersonOrg p;
    // Blanks at both ends, quotes and percent signs together: the quotes must not end a text
    // inside the statement, and "%d" and "50%" must not be taken for placeholders.
    p.Name = QStringLiteral("  张\"小\"明 %d 50% ");
    p.Type = ptContact;
    p.Address = QStringLiteral("北京市\"东城区\"");
    p.Connect = QStringLiteral("电话：010-1234 \"手机\"");
    p.Birth = jetdate::encodeDate(1975, 3, 8) + 0.75; // the time of day is not stored
    p.IsMale = true;
    p.Icon = 9;
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(p.Name, QStringLiteral("张\"小\"明 %d 50%")); // trimmed; the quotes stay
    EXPECT_EQ(rows(), before + 1);
    EXPECT_EQ(QString::number(p.ID), value(QStringLiteral("select max(ID) as M from TBPerson"), QStringLiteral("M")));
    EXPECT_TRUE(p.Loaded);
    EXPECT_EQ(DataChangeCount, 1);
    EXPECT_EQ(dicEntries(), freshEntries());
    // A contact's entry carries a suffix after the name, which the family member's entry further
    // down does not have. The last field is the type, 1 for a contact and 0 for family.
    EXPECT_TRUE(dicEntries().contains(QStringLiteral("%1`$003E7749|%2|1").arg(p.Name).arg(p.ID)));
    // The column is the reverse of IsMale: 0 is male and 1 is female.
    EXPECT_EQ(column(p.ID, "Sex"), QStringLiteral("0"));

    TPersonOrg back;
    ASSERT_TRUE(back.Load(p.ID));
    EXPECT_TRUE(back.Loaded);
    EXPECT_EQ(back.ID, p.ID);
    EXPECT_EQ(back.Name, p.Name);
    EXPECT_EQ(back.Type, ptContact);
    EXPECT_EQ(back.Address, p.Address);
    EXPECT_EQ(back.Connect, p.Connect);
    EXPECT_EQ(back.Birth, jetdate::encodeDate(1975, 3, 8));
    EXPECT_TRUE(back.IsMale);
    EXPECT_EQ(back.Icon, 9);

    // Saved again: an update of the same row.
    back.Name = QStringLiteral("李四");
    // The object was loaded and so has its ID, which makes the next Save an update; the row count
    // below stays the same.
    back.IsMale = false;
    back.Type = ptFamily;
    ASSERT_TRUE(back.Save());
    EXPECT_EQ(rows(), before + 1);
    EXPECT_EQ(column(p.ID, "Name"), QStringLiteral("李四"));
    EXPECT_EQ(column(p.ID, "Sex"), QStringLiteral("1"));
    EXPECT_EQ(column(p.ID, "Type"), QStringLiteral("0"));
    EXPECT_EQ(DataChangeCount, 2);
    // The dictionary follows the new name and type, in the book's order again.
    EXPECT_EQ(dicEntries(), freshEntries());
    EXPECT_TRUE(dicEntries().contains(QStringLiteral("李四|%1|0").arg(p.ID)));
    EXPECT_EQ(dicEntries().first(), QStringLiteral("李四|%1|0").arg(p.ID)); // family members first
}

// A NUL inside a text is stored with everything after it, found by an equal name and only by it.
// (Trailing control characters are trimmed with the blanks, as every saved text is.)
TEST_F(PersonTest, ANameWithANulCharacterIsStoredWhole)
{
    const QString name = QStringLiteral("张") + QChar(0) + QStringLiteral("\"三\"") + QChar(0) + QStringLiteral("丰");
    // The NUL comes first here, so code that stopped at a NUL would store an empty address.
    const QString address = QChar(0) + QStringLiteral("北京");
    TPersonOrg p;
    p.Name = name;
    p.Address = address;
    p.Type = ptContact;
    ASSERT_TRUE(p.Save());
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();

    TPersonOrg back;
    ASSERT_TRUE(back.Load(p.ID));
    EXPECT_EQ(back.Name, name);
    // Seven characters: 张, NUL, quote, 三, quote, NUL, 丰.
    EXPECT_EQ(back.Name.size(), 7);
    EXPECT_EQ(back.Address, address);

    TPersonOrg other;
    EXPECT_TRUE(other.NameExists(name));
    // 张 is the part in front of the first NUL; a comparison that ended there would take the two
    // names for equal.
    EXPECT_FALSE(other.NameExists(QStringLiteral("张")));

    back.Name = name + QStringLiteral("x");
    ASSERT_TRUE(back.Save()); // the update keeps it too
    TPersonOrg again;
    ASSERT_TRUE(again.Load(p.ID));
    EXPECT_EQ(again.Name, name + QStringLiteral("x"));
}

TEST_F(PersonTest, EachClassStoresItsTypeAndAnUnsetSexIsFemale)
{
    struct Case
    {
        // Held through the base class, so one loop can save all four kinds of object while each
        // keeps the type its own class gave it.
        std::unique_ptr<TPersonOrg> person;
        int type;
    };
    Case cases[] = {{std::make_unique<TPersonOrg>(), 0},
                    {std::make_unique<TFamilies>(), 0},
                    {std::make_unique<TOtherPerson>(), 1},
                    {std::make_unique<TInstitution>(), 2}};
    for (Case &c : cases) {
        // IsMale starts as false, and with the reversed column that is stored as Sex 1.
        EXPECT_FALSE(c.person->IsMale);
        EXPECT_EQ(c.person->ID, 0);
        c.person->Name = QStringLiteral("人%1").arg(c.type);
        ASSERT_TRUE(c.person->Save());
        EXPECT_EQ(column(c.person->ID, "Type"), QString::number(c.type));
        EXPECT_EQ(column(c.person->ID, "Sex"), QStringLiteral("1"));
        EXPECT_EQ(column(c.person->ID, "Birth"), QStringLiteral("1899-12-30")); // Birth 0
    }
}

TEST_F(PersonTest, TextsAreCutToTheirByteLimitsWithoutSplittingACharacter)
{
    // The limits count GBK bytes: 40 for the name, 50 for the address and 100 for the connection.
    // Twenty two-byte characters fill a name exactly, while 26 of them in an address are 52 bytes
    // and lose the last one.
    struct Case
    {
        QString name, address, connect;
        QString storedName, storedAddress, storedConnect;
    };
    // 39 letters leave one byte free in a name, too little for the two-byte character that
    // follows. The letters after that character are cut as well and do not move up into the free
    // byte.
    const QString a45(45, QLatin1Char('a'));
    const QString a39(39, QLatin1Char('a'));
    const QChar zhong(0x4E2D); // two GBK bytes
    const Case cases[] = {
        {a45, QString(60, QLatin1Char('b')), QString(120, QLatin1Char('c')), QString(40, QLatin1Char('a')),
         QString(50, QLatin1Char('b')), QString(100, QLatin1Char('c'))},
        // Byte 40 (50, 100) would be the first half of a character: the character goes.
        {a39 + zhong + QStringLiteral("aa"), QString(49, QLatin1Char('b')) + zhong,
         QString(99, QLatin1Char('c')) + zhong + zhong, a39, QString(49, QLatin1Char('b')),
         QString(99, QLatin1Char('c'))},
        {QString(20, zhong), QString(26, zhong), QString(50, zhong), QString(20, zhong), QString(25, zhong),
         QString(50, zhong)},
    };
    for (const Case &c : cases) {
        TPersonOrg p;
        p.Name = c.name;
        p.Address = c.address;
        p.Connect = c.connect;
        ASSERT_TRUE(p.Save());
        EXPECT_EQ(column(p.ID, "Name"), c.storedName);
        EXPECT_EQ(column(p.ID, "Address"), c.storedAddress);
        EXPECT_EQ(column(p.ID, "Connect"), c.storedConnect);
        // Measured in encoded bytes, as the limit is; the length of the QString would be 20 for
        // the row of two-byte characters.
        EXPECT_LE(gbk::encode(column(p.ID, "Name")).size(), 40);
    }
}

TEST_F(PersonTest, LoadOfAMissingRowLeavesAnEmptyObject)
{
    TPersonOrg p;
    ASSERT_TRUE(p.Load(1));
    EXPECT_EQ(p.Name, QStringLiteral("中国工商银行"));
    EXPECT_EQ(p.Type, ptInstitution);
    EXPECT_EQ(p.Icon, 4);
    EXPECT_EQ(p.Birth, 0); // a missing date
    // The object still holds row 1 at this point. A failed load has to wipe it, and the ID goes
    // back to 0, the value of a person not yet stored.
    EXPECT_FALSE(p.Load(4711));
    EXPECT_FALSE(p.Loaded);
    EXPECT_EQ(p.ID, 0);
}

TEST_F(PersonTest, ClearKeepsTypeAndSexAndTheSubclassGivesItsType)
{
    TPersonOrg p;
    // Row 2 is an institution, which is not the type a new TPersonOrg has, so the check after
    // Clear can tell a kept type from a reset one.
    ASSERT_TRUE(p.Load(2));
    p.IsMale = true;
    p.Clear();
    EXPECT_EQ(p.ID, 0);
    EXPECT_TRUE(p.Name.isEmpty());
    EXPECT_TRUE(p.Connect.isEmpty());
    EXPECT_EQ(p.Icon, 0);
    EXPECT_EQ(p.Type, ptInstitution);
    EXPECT_TRUE(p.IsMale);

    TOtherPerson o;
    o.Type = ptInstitution;
    // The type was changed by hand above; here Clear puts back the one that belongs to the
    // subclass, unlike in the base class.
    o.Clear();
    EXPECT_EQ(o.Type, ptContact);
}

// A statement the book refuses: false, nothing stored, nothing told, the counter unchanged.
TEST_F(PersonTest, ASaveTheBookRefusesReportsFailureAndTellsNoOne)
{
    // A row the dictionary has not read yet: a reload would bring it in.
    native(QStringLiteral("INSERT INTO TBPerson (Name, Type) VALUES ('未读', 0)"));
    const QStringList shown = dicEntries();
    const int before = rows();
    // From here the book rejects inserts into TBPerson, so the row added natively above had to go
    // in first. That row is not in the list shown, and a reload after the failed save would make
    // it appear.
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBPerson"));
    TInstitution p;
    p.Name = QStringLiteral("新银行");
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(p.ID, 0);
    EXPECT_FALSE(p.Loaded);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(dicEntries(), shown);
    EXPECT_EQ(DataChangeCount, 0);
    EXPECT_GE(logRecords(), 1);

    refuse(QStringLiteral("UPDATE"), QStringLiteral("TBPerson"));
    TPersonOrg bank;
    // Loading still works, as updates alone are refused now; the new name must reach neither the
    // row nor the dictionary.
    ASSERT_TRUE(bank.Load(3));
    bank.Name = QStringLiteral("改名");
    EXPECT_FALSE(bank.Save());
    EXPECT_EQ(column(3, "Name"), QStringLiteral("中国建设银行"));
    EXPECT_EQ(dicEntries(), shown);
    EXPECT_EQ(DataChangeCount, 0);
}

TEST_F(PersonTest, NameExistsIgnoresTheObjectsOwnRow)
{
    TPersonOrg p;
    ASSERT_TRUE(p.Load(2));
    // Row 2 is 招商银行 itself, so keeping one's own name is no clash, while the name of another row
    // is.
    EXPECT_FALSE(p.NameExists(QStringLiteral("招商银行")));
    EXPECT_TRUE(p.NameExists(QStringLiteral("交通银行")));
    // The whole name has to match; the beginning of 交通银行 is not enough.
    EXPECT_FALSE(p.NameExists(QStringLiteral("交通")));
    EXPECT_FALSE(p.NameExists(QStringLiteral("x\" or \"1\"=\"1"))); // a quote cannot widen the test
    TPersonOrg fresh;
    EXPECT_TRUE(fresh.NameExists(QStringLiteral("招商银行")));
    const int quoted = addPerson(QStringLiteral("a\"b"));
    EXPECT_TRUE(fresh.NameExists(QStringLiteral("a\"b")));
    // Setting the ID is enough, no Load is needed: the row left out of the search is the one with
    // the object's ID.
    fresh.ID = quoted;
    EXPECT_FALSE(fresh.NameExists(QStringLiteral("a\"b")));
}

// ------------------------------------------------------------------------------------------------
// Delete and references

TEST_F(PersonTest, AnUnusedPersonIsDeletedDroppedFromTheDictionaryAndCleared)
{
    const int id = addPerson(QStringLiteral("王五"));
    EXPECT_TRUE(dicHas(id));
    // Taken after addPerson, whose own save has already raised the counter.
    const int counter = DataChangeCount;
    TOtherPerson p;
    ASSERT_TRUE(p.Load(id));
    // Changed in memory, without a save, so that the type found after Delete can only come from
    // the clearing.
    p.Type = ptFamily;
    EXPECT_FALSE(p.IsUsed());
    ASSERT_TRUE(p.Delete());
    EXPECT_EQ(count(QStringLiteral("from TBPerson where ID=%1").arg(id)), 0);
    EXPECT_FALSE(dicHas(id));
    EXPECT_EQ(dicEntries(), freshEntries());
    EXPECT_EQ(DataChangeCount, counter + 1);
    EXPECT_EQ(p.ID, 0);
    EXPECT_TRUE(p.Name.isEmpty());
    EXPECT_EQ(p.Type, ptContact); // the subclass's type is back

    TPersonOrg none;
    // An object with ID 0 stands for no row: Delete reports failure and the counter stays.
    EXPECT_FALSE(none.Delete()); // no row to delete
    EXPECT_EQ(DataChangeCount, counter + 1);
}

TEST_F(PersonTest, AReferencedPersonIsNotDeleted)
{
    struct Case
    {
        const char *insert; // %1 is the person
    };
    // One row for each column tried that can point to a person; TBInsure has four and TBDebtAcct
    // two. A new column that refers to a person needs a row here as well as a check in IsUsed.
    const Case cases[] = {
        {"insert into TBAcctDetail (AcctID, InstitutionID) values (1, %1)"},
        {"insert into TBDebtAcct (AcctID, Creditor) values (1, %1)"},
        {"insert into TBDebtAcct (AcctID, Cautionern) values (1, %1)"},
        {"insert into TBInsure (AcctID, Owner) values (1, %1)"},
        {"insert into TBInsure (AcctID, Beneficiary) values (1, %1)"},
        {"insert into TBInsure (AcctID, Insurer) values (1, %1)"},
        {"insert into TBInsure (AcctID, Institution) values (1, %1)"},
        {"insert into TBOldTransaction (TransType, PersonID) values (2, %1)"},
        {"insert into TBPlanTransaction (TransType, PersonID) values (2, %1)"},
        {"insert into TBTransaction (TransType, PersonID) values (2, %1)"},
        {"insert into TBStdAcct (Name, AcctType, CurrType, Owner) values (\"现金\", 1, 1, %1)"},
    };
    for (const Case &c : cases) {
        const int id = addPerson(QStringLiteral("被引用") + QString::fromLatin1(c.insert).left(20));
        exec(QString::fromLatin1(c.insert).arg(id));
        const QStringList shown = dicEntries();
        const int counter = DataChangeCount;
        TPersonOrg p;
        // A loaded object is used so that the checks below can see that a refused Delete leaves
        // its ID alone.
        ASSERT_TRUE(p.Load(id));
        EXPECT_TRUE(p.IsUsed()) << c.insert;
        EXPECT_FALSE(p.Delete()) << c.insert;
        EXPECT_EQ(count(QStringLiteral("from TBPerson where ID=%1").arg(id)), 1) << c.insert;
        EXPECT_EQ(p.ID, id);
        EXPECT_EQ(dicEntries(), shown);
        EXPECT_EQ(DataChangeCount, counter);
    }
}

TEST_F(PersonTest, ADeleteTheBookRefusesReportsFailureAndTellsNoOne)
{
    const int id = addPerson(QStringLiteral("赵六"));
    const QStringList shown = dicEntries();
    const int counter = DataChangeCount;
    // Nothing refers to this person, so the reference check lets the deletion pass and it is the
    // DELETE statement itself that fails.
    refuse(QStringLiteral("DELETE"), QStringLiteral("TBPerson"));
    TPersonOrg p;
    ASSERT_TRUE(p.Load(id));
    EXPECT_FALSE(p.Delete());
    EXPECT_EQ(count(QStringLiteral("from TBPerson where ID=%1").arg(id)), 1);
    EXPECT_EQ(p.ID, id);
    EXPECT_EQ(dicEntries(), shown);
    EXPECT_TRUE(dicHas(id));
    EXPECT_EQ(DataChangeCount, counter);
}

TEST_F(PersonTest, AReferenceThatCannotBeCheckedCountsAsUsed)
{
    TPersonOrg p;
    ASSERT_TRUE(p.Load(5));
    EXPECT_FALSE(p.IsReferenced(QStringLiteral("TBTransaction"), QStringLiteral("PersonID"), 5));
    // The query on an unknown table fails, and a failure counts as a reference, so that a person
    // is not deleted on an unanswered question. The text in the next line is no table name and
    // gives the same answer.
    EXPECT_TRUE(p.IsReferenced(QStringLiteral("TBNoSuchTable"), QStringLiteral("PersonID"), 5));
    EXPECT_TRUE(p.IsReferenced(QStringLiteral("TBTransaction where 1=0 or 1"), QStringLiteral("PersonID"), 5));
    // With one of the tables gone IsUsed cannot finish its checks, although person 5 has no
    // reference, and Delete refuses.
    native(QStringLiteral("DROP TABLE TBPlanTransaction"));
    EXPECT_TRUE(p.IsUsed());
    EXPECT_FALSE(p.Delete());
    EXPECT_EQ(count(QStringLiteral("from TBPerson where ID=5")), 1);
}
