/*
 * Checks how the detail row and the online state of an account or a group are written to the book,
 * read back and deleted, and how the password takes a separate way into a secret store. A typical
 * test fills an object, saves it under an owner number, then compares the raw table column, the
 * in-memory secrets and a second object loaded with the same number. The open book, its
 * connection, the SQL helpers and the change counter come from the shared fixture. Tests that
 * search the files on disk close the connection before they read the bytes.
 */
#include "AcctDetail.h"

#include "EntityBook.h"
#include "tvUtils.h"

#include <QDirIterator>

#include <gtest/gtest.h>

namespace {

class AcctDetailTest : public entitytest::EntityBook
{
protected:
    // Reads by plain SQL, past TAcctDetail, so a test sees what the table holds and not what
    // LoadRow makes of it. key is pasted in as a column name: detailColumn("AcctID", 5,
    // "Password") asks for the row where AcctID=5.
    QString detailColumn(const char *key, int owner, const char *name)
    {
        return value(QStringLiteral("select * from TBAcctDetail where %1=%2").arg(QLatin1String(key)).arg(owner),
                     QString::fromLatin1(name));
    }

    // The values mix double quotes, percent marks and Chinese text, so a slip in quoting or
    // formatting a statement shows up as a changed field. Other tests search the files for these
    // same literals, so a change here has to be carried over there.
    void fill(TAcctDetail &d)
    {
        d.InstitutionID = 3;
        d.BankID = 2;
        d.SetAcctNo(QStringLiteral("6222\"0200\"%d"));
        d.SetCardNo(QStringLiteral("卡号 9558"));
        d.SetClientNo(QStringLiteral("客户%s01"));
        d.SetContact(QStringLiteral("王\"经理\""));
        d.SetTele(QStringLiteral("010-8888"));
        d.SetNote(QStringLiteral("备注：50% \"年费\""));
        d.SetIsOnline(true);
        d.Rate = 2.25;
        d.SetPassword(QStringLiteral("Pw\"9%x#Q"));
    }

    // Password is left out on purpose: whether it comes back depends on the secret store, so each
    // caller checks it separately.
    void expectSameRow(const TAcctDetail &a, const TAcctDetail &b)
    {
        EXPECT_EQ(b.InstitutionID, a.InstitutionID);
        EXPECT_EQ(b.BankID, a.BankID);
        EXPECT_EQ(b.AcctNo, a.AcctNo);
        EXPECT_EQ(b.CardNo, a.CardNo);
        EXPECT_EQ(b.ClientNo, a.ClientNo);
        EXPECT_EQ(b.Contact, a.Contact);
        EXPECT_EQ(b.Tele, a.Tele);
        EXPECT_EQ(b.Note, a.Note);
        EXPECT_EQ(b.GetIsOnline(), a.GetIsOnline());
        EXPECT_DOUBLE_EQ(b.Rate, a.Rate);
    }

    // Every file the test left (the book, its journal files, the error log), as bytes.
    QByteArray everyFileWritten()
    {
        QByteArray all;
        // Hidden files and subfolders are included because callers assert that a text is absent,
        // and a skipped file would let such a check pass unseen.
        QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            all += testenv::readAll(it.next());
        return all;
    }
};

} // namespace

TEST_F(AcctDetailTest, TheSettersCutToTheColumnWithoutSplittingACharacter)
{
    TAcctDetail d;
    EXPECT_EQ(d.NoteLimit, 200);
    d.SetNote(QString(250, QLatin1Char('n')));
    EXPECT_EQ(d.Note.size(), 200);
    // After 199 letters one place is left, and a Chinese character needs more than one, so it is
    // dropped whole and the length stays 199.
    d.SetNote(QString(199, QLatin1Char('n')) + QStringLiteral("中文"));
    EXPECT_EQ(d.Note, QString(199, QLatin1Char('n')));
    // The text is over the limit, yet only four characters remain: blanks at the end are removed
    // as well as the excess.
    d.SetNote(QStringLiteral("尾部空格   ") + QString(300, QLatin1Char(' ')));
    EXPECT_EQ(d.Note, QStringLiteral("尾部空格"));

    struct Case
    {
        // Pointers to the setter and its field let one loop run the same two checks on all six
        // columns.
        void (TAcctDetail::*set)(const QString &);
        QString TAcctDetail::*field;
        int limit;
    } cases[] = {
        {&TAcctDetail::SetAcctNo, &TAcctDetail::AcctNo, 50},   {&TAcctDetail::SetCardNo, &TAcctDetail::CardNo, 50},
        {&TAcctDetail::SetClientNo, &TAcctDetail::ClientNo, 50}, {&TAcctDetail::SetContact, &TAcctDetail::Contact, 50},
        {&TAcctDetail::SetTele, &TAcctDetail::Tele, 20},        {&TAcctDetail::SetPassword, &TAcctDetail::Password, 20},
    };
    for (const Case &c : cases) {
        (d.*c.set)(QString(c.limit + 7, QLatin1Char('9')));
        // For Tele, 27 nines go in and 20 stay. The next case puts 19 nines before a wide
        // character, and 19 stay.
        EXPECT_EQ((d.*c.field).size(), c.limit);
        (d.*c.set)(QString(c.limit - 1, QLatin1Char('9')) + QStringLiteral("号"));
        EXPECT_EQ((d.*c.field).size(), c.limit - 1);
    }
}

TEST_F(AcctDetailTest, AnAccountsAndAGroupsDetailsRoundTrip)
{
    // Both rounds use owner number 21, and the flag alone decides whether it is stored under
    // AcctID or GroupID.
    for (bool isGroup : {false, true}) {
        const char *key = isGroup ? "GroupID" : "AcctID";
        TAcctDetail d;
        fill(d);
        ASSERT_TRUE(d.SaveRow(21, isGroup));
        EXPECT_EQ(count(QStringLiteral("from TBAcctDetail where %1=21").arg(QLatin1String(key))), 1);

        TAcctDetail back;
        ASSERT_TRUE(back.LoadRow(21, isGroup));
        EXPECT_TRUE(back.Loaded);
        expectSameRow(d, back);
        EXPECT_EQ(back.Password, d.Password);

        // Saved again: the same row, updated.
        back.SetAcctNo(QStringLiteral("新账号"));
        back.SetIsOnline(false);
        ASSERT_TRUE(back.SaveRow(21, isGroup));
        EXPECT_EQ(count(QStringLiteral("from TBAcctDetail where %1=21").arg(QLatin1String(key))), 1);
        EXPECT_EQ(detailColumn(key, 21, "AcctNo"), QStringLiteral("新账号"));
        EXPECT_EQ(detailColumn(key, 21, "IsOnline"), QStringLiteral("False"));

        ASSERT_TRUE(back.DeleteRow(21, isGroup));
        EXPECT_EQ(count(QStringLiteral("from TBAcctDetail where %1=21").arg(QLatin1String(key))), 0);
        TAcctDetail gone;
        EXPECT_FALSE(gone.LoadRow(21, isGroup));
    }
    // Each round writes three times (save, save again, delete), so two rounds give 6. The loads,
    // including the one that finds no row, add nothing.
    EXPECT_EQ(DataChangeCount, 6);
}

TEST_F(AcctDetailTest, ThePasswordNeverReachesTheBookAndComesBackFromTheSecretStore)
{
    TAcctDetail d;
    fill(d);
    ASSERT_TRUE(d.SaveRow(5));
    EXPECT_EQ(detailColumn("AcctID", 5, "Password"), QString());
    EXPECT_EQ(secrets.secrets.value(AcctPasswordKey(book, 5, false)), QStringLiteral("Pw\"9%x#Q"));
    ASSERT_EQ(secrets.secrets.size(), 1);

    TAcctDetail back;
    ASSERT_TRUE(back.LoadRow(5));
    EXPECT_EQ(back.Password, QStringLiteral("Pw\"9%x#Q"));

    // Nothing the program wrote holds it: the book (its journal folded in at close) and the log.
    q.reset();
    conn.Close();
    const QByteArray bytes = everyFileWritten();
    EXPECT_FALSE(bytes.contains("Pw\"9%x#Q"));
    // The tail is searched for on its own because a writer that doubled or escaped the quote would
    // store the password in a form the full search misses.
    EXPECT_FALSE(bytes.contains("9%x#Q"));
    EXPECT_TRUE(bytes.contains("6222\"0200\"%d")); // while the rest of the row is there
}

TEST_F(AcctDetailTest, ARefusedSaveLogsTheStatementWithoutTheNumbers)
{
    // Row 9 has to exist before the triggers do, since they would refuse this insert too. It sends
    // SaveRow(9) down the update path, while 8 and 10 have no row and are inserted.
    exec(QStringLiteral("insert into TBAcctDetail (AcctID, AcctNo) values(9, \"\")"));
    // The book refuses every new detail row and every change to one.
    conn.GetConnection()->executeNative(QStringLiteral(
        "CREATE TRIGGER refuse_ins BEFORE INSERT ON TBAcctDetail BEGIN SELECT RAISE(ABORT, 'refused'); END;"
        "CREATE TRIGGER refuse_upd BEFORE UPDATE ON TBAcctDetail BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    TAcctDetail d;
    fill(d);
    EXPECT_FALSE(d.SaveRow(8)); // insert
    EXPECT_FALSE(d.SaveRow(9)); // update
    EXPECT_FALSE(d.SaveRow(10, true));
    q.reset();
    conn.Close();
    const QByteArray bytes = everyFileWritten();
    EXPECT_TRUE(bytes.contains("TBAcctDetail")); // the statement is logged
    EXPECT_TRUE(bytes.contains("refused"));
    for (const char *secret : {"6222\"0200\"", "卡号 9558", "客户%s01", "010-8888", "\"年费\""})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
}

TEST_F(AcctDetailTest, PasswordsAreKeptPerBookAndPerAccountOrGroup)
{
    TAcctDetail a;
    a.SetPassword(QStringLiteral("for-acct"));
    ASSERT_TRUE(a.SaveRow(8, false));
    TAcctDetail g;
    g.SetPassword(QStringLiteral("for-group"));
    ASSERT_TRUE(g.SaveRow(8, true));
    EXPECT_EQ(secrets.secrets.size(), 2);

    TAcctDetail back;
    ASSERT_TRUE(back.LoadRow(8, false));
    EXPECT_EQ(back.Password, QStringLiteral("for-acct"));
    // The same object is loaded again, so LoadRow must replace the password left from the account.
    ASSERT_TRUE(back.LoadRow(8, true));
    EXPECT_EQ(back.Password, QStringLiteral("for-group"));

    EXPECT_NE(AcctPasswordKey(book, 8, false), AcctPasswordKey(folder.file(QStringLiteral("Other.ls4")), 8, false));
    EXPECT_NE(AcctPasswordKey(book, 8, false), AcctPasswordKey(book, 9, false));

    // An emptied password is forgotten; a deleted row takes its password along.
    a.SetPassword(QString());
    ASSERT_TRUE(a.SaveRow(8, false));
    EXPECT_FALSE(secrets.secrets.contains(AcctPasswordKey(book, 8, false)));
    ASSERT_TRUE(g.DeleteRow(8, true));
    // Two secrets were stored; the emptied one and the deleted one are both gone, so none may
    // remain.
    EXPECT_TRUE(secrets.secrets.isEmpty());
}

TEST_F(AcctDetailTest, WithoutASecretStoreThePasswordIsSimplyNotRemembered)
{
    SetSecretStore(nullptr);
    // Even after a null store is set, GetSecretStore gives an object that can be asked whether it
    // is available.
    EXPECT_FALSE(GetSecretStore()->IsAvailable());
    TAcctDetail d;
    fill(d);
    ASSERT_TRUE(d.SaveRow(6)); // the row itself is stored
    EXPECT_EQ(detailColumn("AcctID", 6, "Password"), QString());

    TAcctDetail back;
    ASSERT_TRUE(back.LoadRow(6));
    expectSameRow(d, back);
    EXPECT_EQ(back.Password, QString()); // the user types it when it is needed

    secrets.refuse = true; // a store that refuses: the same
    SetSecretStore(&secrets);
    // A refused password does not make the save fail: SaveRow reports on the row.
    ASSERT_TRUE(d.SaveRow(7));
    EXPECT_TRUE(secrets.secrets.isEmpty());
}

TEST_F(AcctDetailTest, AnOldBooksClearPasswordMovesToTheSecretStoreAtTheNextSave)
{
    // The row is written by plain SQL because SaveRow leaves the Password column empty and could
    // not produce this state.
    exec(QStringLiteral("insert into TBAcctDetail (AcctID, AcctNo, IsOnline, [Password], [Note]) "
                        "values(12, \"622\", True, \"old-secret\", \"\")"));
    TAcctDetail d;
    ASSERT_TRUE(d.LoadRow(12));
    EXPECT_EQ(d.Password, QStringLiteral("old-secret")); // nothing to type again
    // The password taken from the column by LoadRow is what this save hands to the store, and the
    // column is emptied in the same call.
    ASSERT_TRUE(d.SaveRow(12));
    EXPECT_EQ(detailColumn("AcctID", 12, "Password"), QString());
    EXPECT_EQ(secrets.secrets.value(AcctPasswordKey(book, 12, false)), QStringLiteral("old-secret"));
}

TEST_F(AcctDetailTest, ADetailWithoutABookKeepsNoPassword)
{
    // With no current connection, both password calls return false and nothing is put into the
    // store.
    CurrentConnection = nullptr;
    TAcctDetail loose;
    loose.SetPassword(QStringLiteral("x"));
    EXPECT_FALSE(loose.StorePassword(1));
    EXPECT_FALSE(loose.RecallPassword(1));
    EXPECT_TRUE(secrets.secrets.isEmpty());
}

// ------------------------------------------------------------------------------------------------
// Online state

TEST_F(AcctDetailTest, TheOnlineStateRoundTripsAndLearnsItsRowID)
{
    TAcctState s;
    // The date is a count of days with the time as a fraction: 13:05:06 is 47106 seconds, divided
    // by 86400.
    s.LastDownloadDate = jetdate::encodeDate(2007, 3, 4) + (13 * 3600 + 5 * 60 + 6) / 86400.0;
    s.OnlineBalance = Currency::fromRaw(-12345678);
    ASSERT_TRUE(s.SaveRow(31));
    EXPECT_GT(s.ID, 0);
    // The row just inserted has the highest ID, so max(ID) is the number SaveRow must have put
    // into s.
    EXPECT_EQ(QString::number(s.ID), value(QStringLiteral("select max(ID) as M from TBAcctState"), QStringLiteral("M")));
    EXPECT_EQ(DataChangeCount, 1);

    TAcctState back;
    ASSERT_TRUE(back.LoadRow(31));
    EXPECT_EQ(back.ID, s.ID);
    EXPECT_EQ(jetdate::formatDateTime(back.LastDownloadDate), QStringLiteral("2007-03-04 13:05:06"));
    EXPECT_EQ(back.OnlineBalance, s.OnlineBalance);

    // back came from the stored row, so saving it must update that row; a count of 1 shows no
    // second one was inserted.
    back.OnlineBalance = Currency::fromUnits(5);
    ASSERT_TRUE(back.SaveRow(31));
    EXPECT_EQ(count(QStringLiteral("from TBAcctState where AcctID=31")), 1);
    TAcctState again;
    ASSERT_TRUE(again.LoadRow(31));
    EXPECT_EQ(again.OnlineBalance, Currency::fromUnits(5));

    ASSERT_TRUE(again.DeleteRow(31));
    EXPECT_EQ(count(QStringLiteral("from TBAcctState where AcctID=31")), 0);
    EXPECT_FALSE(TAcctState().LoadRow(31));

    TAcctState group;
    ASSERT_TRUE(group.SaveRow(4, true));
    EXPECT_EQ(count(QStringLiteral("from TBAcctState where GroupID=4")), 1);
}
