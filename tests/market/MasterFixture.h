#pragma once
// The master lists on a running main window with the book "Home.ls4" open: the market windows
// installed (pages and add-new entries), message boxes recorded, helpers that read and write the
// book and drive modal dialogs.
#include "../shell/MainFormFixture.h"

#include "CenterForm.h"
#include "HTMLNavigate.h"
#include "LinkRoute.h"
#include "MainCtrl.h"
#include "MarketData.h"
#include "MasterLists.h"
#include "PageTable.h"

#include "DBAccess.h"
#include "TransObject.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace mastertest {

// Undoes InstallMarketData, so that the next test of the same process starts clean.
inline void UninstallMarketData()
{
    for (const char *name : {"_UpdateSecuPrice", "_UpdateFundPrice", "_UpdateData", "_SavingRate", "_SecuPriceCalc"})
        THTMLNavigate::RegisterCommand(QString::fromLatin1(name), {});
    for (const char *name :
         {"TSecurityQuotaListFM", "TFundQuotaListFM", "TSecurityPriceFm", "TSecurityCodeFm", "TCurrListFm"})
        pagetable::RegisterPageClass(QString::fromLatin1(name), {});
    market::PriceHistoryHook() = nullptr;
    for (const char *key : {"Security", "OpenFund", "NMarketBond", "Currency"})
        TMainCtrl::RegisterDictDialog(QString::fromLatin1(key), nullptr);
    TLinkRoutes::SetDownloadedFolders({});
}

inline void pump()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Runs Step on the modal dialog once it is up (nullptr when none or of another class); a dialog the
// step leaves open is cancelled after a while so that a failing test cannot hang.
template <class T>
void whenModal(std::function<void(T *)> Step)
{
    QTimer::singleShot(0, [Step] {
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        Step(qobject_cast<T *>(dialog.data()));
        if (dialog && dialog->isVisible())
            QTimer::singleShot(3000, dialog, [dialog] {
                if (dialog && dialog->isVisible())
                    dialog->reject();
            });
    });
}

class MasterFixture : public shelltest::MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_quickFuncs = QuickFuncHook();
        InstallMarketData();
        openOn(home);
        ASSERT_FALSE(HasFatalFailure());
        boxes.clear();
    }
    void TearDown() override
    {
        pump();
        UninstallMarketData();
        QuickFuncHook() = m_quickFuncs;
        MainFormFixture::TearDown();
    }

    void exec(const QString &Sql)
    {
        TLsQuery q;
        ASSERT_TRUE(q.ExecSQL(Sql)) << Sql.toStdString();
    }
    QString value(const QString &Sql, const QString &Field)
    {
        TLsQuery q;
        QString v;
        q.GetSQLValue(Sql, Field, v);
        return v;
    }
    int count(const QString &FromWhere)
    {
        return value(QStringLiteral("select count(*) as N ") + FromWhere, QStringLiteral("N")).toInt();
    }
    QString lastBox() const { return boxes.empty() ? QString() : boxes.back().text; }

    int addSecurity(const QString &Code, const QString &Name, int Type)
    {
        TSecuritiesObj s;
        s.SecuCode = Code;
        s.SecuName = Name;
        s.SecuType = Type;
        s.CurrType = SecuCurrency(Type, 1);
        EXPECT_TRUE(s.Save());
        return s.ID;
    }
    int addFund(const QString &Code, const QString &Name)
    {
        TOpenFundObj f;
        f.Code = Code;
        f.ShortName = Name;
        f.FullName = Name;
        EXPECT_TRUE(f.Save());
        return f.ID;
    }
    // A recorded statement line naming the object.
    void useObject(int Id)
    {
        exec(QStringLiteral("insert into TBTransaction(TransType,AssetID1) values(10,%1)").arg(Id));
        exec(QStringLiteral("insert into TBStatement(TransID,AcctID,TransObjectID) values(1,1,%1)").arg(Id));
    }

private:
    std::function<void(int, QWidget *)> m_quickFuncs;
};

} // namespace mastertest
