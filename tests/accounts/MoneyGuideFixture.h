#pragma once
// The wizard tests' book: the template with a family member, two capital accounts (yuan and
// dollars), a stock account that has a capital account of its own, an account group and an
// account named "老账户"; its dictionaries, balance cache, secret store and navigation relay as
// the program has them; and the helpers that drive a wizard's real widgets by their names.
#include "AccountsFixture.h"
#include "FakeSecretStore.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "UAcctGuideMain.h"
#include "tvDatetimePicker.h"

#include "AcctDicAdapter.h"
#include "AcctObjBalance.h"
#include "DicTable.h"
#include "ExchangeBusy.h"
#include "GlobalVar.h"
#include "SecretStore.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <functional>

namespace accountstest {

class MoneyGuideTest : public AccountsTest
{
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        if (HasFatalFailure())
            return;
        native(QStringLiteral("insert into TBPerson (ID, Name, Type) values (100, '张三', 0)"));
        native(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, cacct) values "
                              "(1, '工资卡', 2, 1, 0), (2, '美元卡', 2, 2, 0), (3, '我的股票', 8, 1, 1), "
                              "(4, '老账户', 1, 1, 0)"));
        native(QStringLiteral("insert into TBAcctGroup (ID, Name) values (7, '家庭')"));
        native(QStringLiteral("insert into TBTransaction (ID, TransType, TDate, AcctNo1) values (50, 0, 40000, 1)"));
        native(QStringLiteral("insert into TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) values "
                              "(50, 1, 1, 1000, 40000)"));
        SetSecretStore(&secrets);
        InstallDicAdapters();
        RebuildDicTables();
        savedCache = AcctObjBalance;
        AcctObjBalance = nullptr;
        InitAcctObjBalance();
        savedRelay = RefreshNavBar;
        RefreshNavBar = &relay;
        relay.SetMainWindow(&mainWindow);
        QObject::connect(&mainWindow, &win::WindowMessageSink::messageReceived, [this](const win::WindowMessage &m) {
            if (m.msg == UM_REFRESHNAVBAR)
                ++navNotices;
        });
        ExchangeBusy = false;
    }
    void TearDown() override
    {
        QCoreApplication::processEvents();
        RefreshNavBar = savedRelay;
        FreeAcctObjBalance();
        AcctObjBalance = savedCache;
        FreeDicTables();
        RemoveDicAdapters();
        SetSecretStore(nullptr);
        for (int kind = 1; kind <= 19; ++kind)
            TAcctGuideMain::RegisterGuide(kind, {});
        AccountsTest::TearDown();
    }

    // Runs Guide.Execute(Mode) and, once the dialog is on screen, Steps; then closes it when it
    // is still open (stillOpen tells). Execute's result.
    int drive(TAcctGuideMain &Guide, int Mode, const std::function<void()> &Steps)
    {
        stillOpen = false;
        QTimer::singleShot(0, &Guide, [&] {
            Steps();
            stillOpen = Guide.isVisible();
            if (stillOpen)
                Guide.reject();
        });
        return Guide.Execute(Mode);
    }
    template <class T> static T *w(QObject &Guide, const char *Name)
    {
        T *widget = Guide.findChild<T *>(QString::fromLatin1(Name));
        EXPECT_NE(widget, nullptr) << Name;
        return widget;
    }
    static QLineEdit *edit(QObject &G, const char *Name) { return w<QLineEdit>(G, Name); }
    static shell::TLsDropDownList *drop(QObject &G, const char *Name) { return w<shell::TLsDropDownList>(G, Name); }
    static TLsDatetimePicker *date(QObject &G, const char *Name) { return w<TLsDatetimePicker>(G, Name); }
    static TLsCalcuEdit *amount(QObject &G, const char *Name) { return w<TLsCalcuEdit>(G, Name); }
    static void next(TAcctGuideMain &G) { G.WizardCtrl()->NextButton()->click(); }
    static void back(TAcctGuideMain &G) { G.WizardCtrl()->BackButton()->click(); }
    // Forward to the last page, then finish.
    static void finish(TAcctGuideMain &G)
    {
        QStackedWidget *book = G.WizardCtrl()->NoteBook();
        while (book && book->currentIndex() < book->count() - 1)
            next(G);
        next(G);
    }
    static QStringList itemTexts(shell::TLsDropDownList *DropDown)
    {
        QStringList texts;
        for (const QString &t : DropDown->Items()->Texts())
            texts << shell::TLsDropDownList::EditText(t);
        return texts;
    }
    // Every row in the book that belongs to account ID, one table a line.
    QString rowsOf(int ID)
    {
        QString text;
        const QString id = QString::number(ID);
        for (const QString &from :
             {QStringLiteral("from TBStdAcct where ID=") + id, QStringLiteral("from TBAcctDetail where AcctID=") + id,
              QStringLiteral("from TBAcctState where AcctID=") + id,
              QStringLiteral("from TBAcctRelation where AcctID=") + id,
              QStringLiteral("from TBStatement where AcctID=") + id,
              QStringLiteral("from TBTransaction where AcctNo1=") + id + QStringLiteral(" or AcctNo2=") + id})
            text += from + QStringLiteral(": %1\n").arg(count(from));
        return text;
    }
    // The account tables, the transaction tables and the key counters, as text.
    QString dumpAll()
    {
        QString text;
        for (const char *table : {"TBStdAcct", "TBAcctDetail", "TBAcctState", "TBAcctRelation", "TBAcctGroup",
                                  "TBTransaction", "TBStatement", "sqlite_sequence"})
            text += QString::fromLatin1(table) + QStringLiteral(":\n")
                    + testenv::rowsText(*conn.GetConnection(),
                                        QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QString::fromLatin1(table)));
        return text;
    }
    // The first cell of a select in SQLite's own SQL, as stored (dates as day counts).
    double stored(const QString &Sql)
    {
        return testenv::rowsText(*conn.GetConnection(), Sql).section(QLatin1Char('\n'), 0, 0).toDouble();
    }
    int acctID(const QString &Name)
    {
        return value(QStringLiteral("select ID from TBStdAcct where Name=\"%1\"").arg(Name), QStringLiteral("ID")).toInt();
    }
    // The saved picture of a page, when LARKSPEND_SHOT_DIR names a folder.
    static void shot(QWidget &Widget, const QString &Name)
    {
        const QString dir = qEnvironmentVariable("LARKSPEND_SHOT_DIR");
        if (!dir.isEmpty())
            Widget.grab().save(dir + QLatin1Char('/') + Name + QStringLiteral(".png"));
    }

    testenv::FakeSecretStore secrets;
    TAcctObjBalance *savedCache = nullptr;
    TRefreshNavBar relay;
    TRefreshNavBar *savedRelay = nullptr;
    win::WindowMessageSink mainWindow;
    int navNotices = 0;
    bool stillOpen = false;
};

} // namespace accountstest
