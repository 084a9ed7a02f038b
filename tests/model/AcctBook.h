#pragma once
// A fresh copy of the template book for the account tests, open and designated by CurrentConnection,
// with what the accounts tell the outside recorded: a fake secret store, a recording account
// dictionary, a counting balance cache and a main window that receives the navigation notices
// through the process's relay.
#include "StdAcct.h"

#include "ExchangeBusy.h"
#include "FakeSecretStore.h"
#include "GlobalVar.h"
#include "TemplateBook.h"
#include "WindowMessages.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace accttest {

using testenv::FakeSecretStore;

// One line per call: "Add|name|id|cacct0|finished|curr|kind|hidden|group" or "Remove|id".
class RecordingAcctDic : public TAcctDicLink
{
public:
    void AddAcct(const QString &Name, int ID, bool CAcctIsZero, bool Finished, const QString &CurrType,
                 const QString &AcctType, bool Hidden, int GroupID) override
    {
        calls << QStringLiteral("Add|%1|%2|%3|%4|%5|%6|%7|%8")
                     .arg(Name)
                     .arg(ID)
                     .arg(int(CAcctIsZero))
                     .arg(int(Finished))
                     .arg(CurrType, AcctType)
                     .arg(int(Hidden))
                     .arg(GroupID);
    }
    void RemoveItem(int ID) override { calls << QStringLiteral("Remove|%1").arg(ID); }

    QStringList calls;
};

class AcctBook : public testenv::TemplateBookTest
{
protected:
    void SetUp() override
    {
        TemplateBookTest::SetUp();
        if (HasFatalFailure())
            return;
        SetSecretStore(&secrets);
        SetAcctDicLink(&dic);
        TAcctBalanceCacheLink link;
        link.Refresh = [this] { ++balanceRefreshes; };
        link.GetAcctBalance = [this](int AcctID, bool AllDates) {
            balanceAsked << QStringLiteral("%1|%2").arg(AcctID).arg(int(AllDates));
            return 123.5;
        };
        SetAcctBalanceCacheLink(link);
        savedRelay = RefreshNavBar;
        RefreshNavBar = &relay;
        relay.SetMainWindow(&mainWindow);
        QObject::connect(&mainWindow, &win::WindowMessageSink::messageReceived,
                         [this](const win::WindowMessage &m) { received << m.msg; });
        ExchangeBusy = false;
    }

    void TearDown() override
    {
        QCoreApplication::processEvents(); // nothing posted may reach the next test
        TemplateBookTest::TearDown();
        ExchangeBusy = false;
        RefreshNavBar = savedRelay;
        SetAcctBalanceCacheLink({});
        SetAcctDicLink(nullptr);
        SetSecretStore(nullptr);
    }

    // Rows that hang on account A: transactions (901 of A, 902 a transfer from B to A), archived
    // ones, plans (601 of A, 602 whose planned transaction touches A), trading fees and a reminder
    // setting; B has one of each of its own (903, 603, ...).
    void seedRows(int a, int b)
    {
        native(QStringLiteral("insert into TBTransaction(ID, TransType, AcctNo1, AcctNo2) values "
                              "(901, 1, %1, 0), (902, 5, %2, %1), (903, 1, %2, 0)")
                   .arg(a)
                   .arg(b));
        native(QStringLiteral("insert into TBStatement(TransID, AcctID, TransObjectID, Amount, TransDate) values "
                              "(901, %1, 1, -20, 39500), (901, -1, 1, 20, 39500), "
                              "(902, %2, 1, -50, 39510), (902, %1, 1, 50, 39510), (903, %2, 1, 7, 39520)")
                   .arg(a)
                   .arg(b));
        native(QStringLiteral("insert into TBOldTransaction(ID, AcctNo1) values (801, %1), (802, %2)").arg(a).arg(b));
        native(QStringLiteral("insert into TBOldStatement(TransID, AcctID) values (801, %1), (802, %2)").arg(a).arg(b));
        native(QStringLiteral("insert into TBPlanTransaction(ID, AcctNo1) values (701, %1), (702, %2)").arg(a).arg(b));
        native(QStringLiteral("insert into TBPlanStatement(TransID, AcctID) values (701, %1), (702, %2)").arg(a).arg(b));
        native(QStringLiteral("insert into TBSchedule(ID, AcctID, PlanTransId, Endflag) values "
                              "(601, %1, 0, 0), (602, 0, 701, 0), (603, %2, 702, 0)")
                   .arg(a)
                   .arg(b));
        native(QStringLiteral("insert into TBAcctTransFee(AcctID) values (%1), (%2)").arg(a).arg(b));
        native(QStringLiteral("insert into TBRemindSetting(RemindType, ObjectID) values (1, %1), (1, %2)").arg(a).arg(b));
    }
    void clearSeededRows()
    {
        native(QStringLiteral("delete from TBTransaction; delete from TBStatement; delete from TBSchedule; "
                              "delete from TBPlanTransaction; delete from TBPlanStatement; "
                              "delete from TBOldTransaction; delete from TBOldStatement; delete from TBAcctTransFee; "
                              "delete from TBRemindSetting;"));
    }

    // Every row of the tables an account touches, as text: equal snapshots mean an unchanged book.
    std::string snapshot()
    {
        static const char *const tables[] = {
            "TBStdAcct",      "TBAcctDetail",    "TBAcctState",     "TBAcctRelation",   "TBCreditCardAcct",
            "TBAssetAcct",    "TBSecurityAcct",  "TBDepositAcct",   "TBDebtAcct",       "TBInsure",
            "TBTransaction",  "TBStatement",     "TBSchedule",      "TBPlanTransaction", "TBPlanStatement",
            "TBOldTransaction", "TBOldStatement", "TBAcctTransFee", "TBRemindSetting"};
        QString text;
        for (const char *table : tables) {
            text += QLatin1String(table) + QLatin1Char('\n');
            EXPECT_TRUE(q->OpenSQL(QStringLiteral("select * from %1 order by 1, 2").arg(QLatin1String(table))));
            jet::DataSet *set = q->GetADOQuery();
            for (; !q->Eof(); q->Next()) {
                for (int i = 0; i < set->FieldCount(); ++i)
                    text += set->Fields(i)->AsString() + QLatin1Char('|');
                text += QLatin1Char('\n');
            }
            q->Close();
        }
        return text.toStdString();
    }

    // The notices that reached the main window once the event loop ran.
    int navNotices()
    {
        QCoreApplication::processEvents();
        return int(received.count(UM_REFRESHNAVBAR));
    }

    QString passwordKey(int AcctID) const { return AcctPasswordKey(book, AcctID, false); }

    FakeSecretStore secrets;
    RecordingAcctDic dic;
    int balanceRefreshes = 0;
    QStringList balanceAsked;
    TRefreshNavBar relay;
    TRefreshNavBar *savedRelay = nullptr;
    win::WindowMessageSink mainWindow;
    QList<quint32> received;
};

} // namespace accttest
