// A book that another user or program cut short while it is open: a read of the pages that are gone
// fails with the book's name and what to do, said once in a box when the event loop next runs (a
// page whose read failed shows no rows and says nothing of its own), and given as the reason of any
// failure the program reports.
#include "BusinessUT.h"
#include "DBAccess.h"

#include "ErrProcess.h"
#include "TestEnv.h"
#include "tvUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <vector>

#include <unistd.h>

namespace {

class ChangedBookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        book = folder.file(QStringLiteral("Home.ls4"));
        ASSERT_TRUE(QFile::copy(testenv::dataDir() + QStringLiteral("/blank4"), book));
        QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("log")));
        TErrProcess::SetLogFolder(folder.file(QStringLiteral("log")));
        SetDBProgramPath(testenv::programDir());
        previous = GetMessageBoxHook();
        SetMessageBoxHook([this](const QString &Text, const QString &, int) {
            boxes.push_back(Text);
            return IDOK;
        });
        conn.SetDatabase(book);
        conn.Open();
        q.SetConnection(&conn);
    }

    void TearDown() override
    {
        q.SetConnection(nullptr);
        conn.Close();
        SetMessageBoxHook(previous);
        SetDBProgramPath(QString());
        TErrProcess::SetLogFolder(QString());
    }

    testenv::TempFolder folder;
    QString book;
    TDBConnect conn;
    TBaseQuery q;
    std::vector<QString> boxes;
    MessageBoxHook previous;
};

} // namespace

TEST_F(ChangedBookTest, AReadOfPagesCutOffIsSaidOnceWithTheBookAndWhatToDo)
{
    // A save of the program's own in the log, then another program cuts the book to its first page.
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("update TBSystem set NameValue = \"x\" where ID = 6")));
    ASSERT_EQ(::truncate(QFile::encodeName(book).constData(), 4096), 0);

    EXPECT_FALSE(q.OpenSQL(QStringLiteral("select * from TBCategory")));
    EXPECT_TRUE(boxes.empty()); // never inside the read
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains(book)) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("截短或覆盖"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("从备份恢复"))) << boxes[0].toStdString();

    // The reason of a refused save is the same words; the box is not shown again.
    EXPECT_FALSE(q.ExecSQL(QStringLiteral("update TBPerson set Name = \"y\" where ID = 1")));
    EXPECT_EQ(LastDiskFailureReason(), boxes[0]);
    EXPECT_FALSE(q.OpenSQL(QStringLiteral("select * from TBPerson")));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.size(), 1u);
}

// Once per open of the book: a book opened again and cut short again is said again, once.
TEST_F(ChangedBookTest, ABookCutAgainAfterItIsOpenedAgainIsSaidAgain)
{
    for (int open = 1; open <= 3; ++open) {
        SCOPED_TRACE(testing::Message() << "open " << open);
        if (open > 1) {
            q.SetConnection(nullptr);
            conn.Close();
            for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(book + suffix);
            ASSERT_TRUE(QFile::remove(book));
            ASSERT_TRUE(QFile::copy(testenv::dataDir() + QStringLiteral("/blank4"), book));
            QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
            conn.Open();
            q.SetConnection(&conn);
        }
        ASSERT_TRUE(q.ExecSQL(QStringLiteral("update TBSystem set NameValue = \"x\" where ID = 6")));
        ASSERT_EQ(::truncate(QFile::encodeName(book).constData(), 4096), 0);
        for (int read = 0; read < 2; ++read)
            EXPECT_FALSE(q.OpenSQL(QStringLiteral("select * from TBCategory")));
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.size(), size_t(open));
        EXPECT_TRUE(boxes.back().contains(QStringLiteral("截短或覆盖"))) << boxes.back().toStdString();
    }
}
