#pragma once
// A fresh copy of the template book, open and designated by CurrentConnection, for the entity
// tests: the error log in the test folder, the data-change counter at 0, a fake secret store, a
// recording category dictionary and a settable category sort mode.
#include "BusinessUT.h"
#include "SecretStore.h"

#include "Gbk.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace entitytest {

// Keeps secrets in memory; can be told to refuse writes.
class FakeSecretStore : public TSecretStore
{
public:
    bool IsAvailable() const override { return true; }
    bool ReadSecret(const QString &Key, QString &Secret) override
    {
        Secret = secrets.value(Key);
        return secrets.contains(Key);
    }
    bool WriteSecret(const QString &Key, const QString &Secret) override
    {
        if (refuse)
            return false;
        secrets.insert(Key, Secret);
        return true;
    }
    bool DeleteSecret(const QString &Key) override
    {
        secrets.remove(Key);
        return true;
    }

    QHash<QString, QString> secrets;
    bool refuse = false;
};

// Records what the category entity tells the dictionary, one line per call.
class RecordingDic : public TCategoryDicLink
{
public:
    void AddCategory(const QString &Name, int ID, int Freq, int PFreq, int FatherID, const QString &HideFlag) override
    {
        calls << QStringLiteral("Add|%1|%2|%3|%4|%5|%6").arg(Name).arg(ID).arg(Freq).arg(PFreq).arg(FatherID).arg(HideFlag);
    }
    void RemoveItem(int ID) override { calls << QStringLiteral("Remove|%1").arg(ID); }
    void SetFreq(int ID, int Freq) override { calls << QStringLiteral("Freq|%1|%2").arg(ID).arg(Freq); }
    void ToggleHidden(int ID) override { calls << QStringLiteral("Toggle|%1").arg(ID); }

    QStringList calls;
};

class EntityBook : public ::testing::Test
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
        conn.SetDatabase(book);
        conn.Open();
        savedConnection = CurrentConnection;
        CurrentConnection = &conn;
        DataChangeCount = 0;
        SetSecretStore(&secrets);
        SetCategoryDicLink(&dic);
        SetCategorySortModeSource([this] { return sortMode; });
        q = std::make_unique<TLsQuery>();
    }

    void TearDown() override
    {
        q.reset();
        SetCategorySortModeSource({});
        SetCategoryDicLink(nullptr);
        SetSecretStore(nullptr);
        CurrentConnection = savedConnection;
        conn.Close();
        SetDBProgramPath(QString());
        TErrProcess::SetLogFolder(QString());
    }

    QString value(const QString &sql, const QString &field)
    {
        QString v;
        q->GetSQLValue(sql, field, v);
        return v;
    }
    int count(const QString &fromWhere)
    {
        return value(QStringLiteral("select count(*) as N ") + fromWhere, QStringLiteral("N")).toInt();
    }
    void exec(const QString &sql) { ASSERT_TRUE(q->ExecSQL(sql)) << sql.toStdString(); }
    // SQLite's own SQL, for what the program never does (triggers that make a statement fail).
    void native(const QString &sql) { conn.GetConnection()->executeNative(sql); }
    // Makes every statement of Kind ("INSERT", "UPDATE", "DELETE") on Table fail, optionally only
    // when Condition holds for the row (NEW./OLD. names).
    void refuse(const QString &kind, const QString &table, const QString &condition = QString())
    {
        static int n = 0;
        native(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                   .arg(++n)
                   .arg(kind, table, condition.isEmpty() ? QString() : QStringLiteral("WHEN ") + condition));
    }

    QString logText() const { return gbk::decode(testenv::readAll(folder.file(QStringLiteral("log/Ls4Log.txt")))); }
    int logRecords() const { return int(logText().count(QStringLiteral("错误信息："))); }

    testenv::TempFolder folder;
    QString book;
    TDBConnect conn;
    TDBConnect *savedConnection = nullptr;
    std::unique_ptr<TLsQuery> q;
    FakeSecretStore secrets;
    RecordingDic dic;
    int sortMode = 0;
};

} // namespace entitytest
