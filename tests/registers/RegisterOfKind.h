#pragma once
// The register of an account of each kind that is typed into in its grid, opened on a book made
// from the template, with the account made through the program's own writers: the cash, current
// and credit-card registers (two stored rows each), the securities, loan, foreign-exchange and
// insurance registers.
#include "CashRegisterFixture.h"

#include "AcctDicAdapter.h"
#include "AcctKinds.h"
#include "AcctObjBalance.h"
#include "CashRegister.h"
#include "DebtRegister.h"
#include "ExchangeRegister.h"
#include "FakeSecretStore.h"
#include "InsureAcct.h"
#include "InsureRegister.h"
#include "LoanFixture.h"
#include "PriceMemory.h"
#include "RegisterDialogs.h"
#include "SecretStore.h"
#include "SecurityRegister.h"
#include "TransObject.h"

#include <QApplication>

#include <functional>

namespace registertest {

enum class TKind { Cash, Current, CreditCard, Securities, Loan, Exchange, Insurance };

inline bool IsCashBook(TKind Kind) { return Kind == TKind::Cash || Kind == TKind::Current || Kind == TKind::CreditCard; }

// An account of class T in yuan named Name, made through its writer; its ID, 0 when not saved.
template <class T>
int MakeNamedAccount(const QString &Name, const std::function<void(T &)> &Set = {})
{
    T acct;
    acct.Name = Name;
    acct.CurrType = 1;
    if (Set)
        Set(acct);
    const bool saved = acct.Save();
    EXPECT_TRUE(saved) << Name;
    return saved ? acct.ID : 0;
}
// An insurance policy from 2024-03-01 for thirty years.
inline int MakePolicy(const QString &Name)
{
    return MakeNamedAccount<TInsureAcct>(Name, [](TInsureAcct &P) {
        P.InsureType = 1;
        P.BeginDate = jetdate::encodeDate(2024, 3, 1);
        P.EndDate = jetdate::encodeDate(2054, 3, 1);
        P.Years = 10;
    });
}
// An A-share securities account.
inline int MakeSecuritiesAccount(const QString &Name)
{
    return MakeNamedAccount<TSecurityAcct>(Name, [](TSecurityAcct &A) { A.SetSecuAcctType(1); });
}
// 浦发银行 (600000), a Shanghai share found by its initials.
inline int MakeShare()
{
    TSecuritiesObj share;
    share.SecuCode = QStringLiteral("600000");
    share.SecuName = QStringLiteral("浦发银行");
    share.SecuType = 2;
    share.CurrType = SecuCurrency(share.SecuType, 1);
    EXPECT_TRUE(share.Save());
    return share.ID;
}

class RegisterOfKindTest : public CashRegisterTest
{
protected:
    // Makes the account of Kind and the settings its register needs; false (a test failure) when
    // it could not be made.
    bool SetUpKind(TKind Kind)
    {
        m_kind = Kind;
        m_savedStore = GetSecretStore();
        SetSecretStore(&secrets);
        RegisterRegisterDialogs();
        m_acct = makeAccount(Kind);
        EXPECT_GT(m_acct, 0);
        return m_acct > 0;
    }
    void TearDown() override
    {
        delete m_page.data();
        SetSecretStore(m_savedStore);
        if (m_linked) {
            RemoveDicAdapters();
            delete PriceMemory;
            PriceMemory = m_savedPrices;
        }
        CashRegisterTest::TearDown();
    }

    // The account of a register kind, with two stored rows where the kind's rows are plain incomes
    // and expenses.
    int makeAccount(TKind Kind)
    {
        switch (Kind) {
        case TKind::Cash:
        case TKind::Current:
        case TKind::CreditCard: {
            const int acct = Kind == TKind::Cash ? CashAcct : Kind == TKind::Current ? BankAcct : CardAcct;
            if (Kind == TKind::CreditCard)
                addCreditCard();
            addTrans(acct, -10, day(2026, 12, 1));
            addTrans(acct, 20, day(2026, 12, 2));
            return acct;
        }
        case TKind::Securities: {
            const QString shared = folder.file(QStringLiteral("lslink.mdb"));
            EXPECT_TRUE(testenv::copyWritable(testenv::dataDir() + QStringLiteral("/lslink.mdb"), shared));
            conn.GetConnection()->attach(shared, QStringLiteral("lslink"));
            InstallDicAdapters();
            m_savedPrices = PriceMemory;
            PriceMemory = new TPriceMemory;
            m_linked = true;
            const int secu = MakeSecuritiesAccount(QStringLiteral("股票账户"));
            MakeShare();
            RebuildDicTables();
            FreeAcctObjBalance();
            InitAcctObjBalance();
            return secu;
        }
        case TKind::Loan: return entrytest::makeLoan(false, dpmEqualPrincipal, QStringLiteral("房贷"));
        case TKind::Exchange: return ExchangeAcct;
        case TKind::Insurance: {
            const int policy = MakePolicy(QStringLiteral("保险"));
            RebuildDicTables();
            return policy;
        }
        }
        return 0;
    }
    registers::TDealFm *makePage() const
    {
        switch (m_kind) {
        case TKind::Securities: return new registers::TSecurityRegisterFm;
        case TKind::Loan: return new registers::TDebtRegisterFm;
        case TKind::Exchange: return new registers::TExchangeRegisterFm;
        case TKind::Insurance: return new registers::TInsureRegisterFm;
        default: return new registers::TCashRegisterFm;
        }
    }
    // The register of the account, shown and read.
    registers::TDealFm *openPage()
    {
        registers::TDealFm *page = makePage();
        page->PageId = m_acct;
        page->resize(1000, 650);
        page->show();
        page->RefreshData();
        pump();
        return page;
    }
    // The register opened as m_page, in the active window with the keyboard in its grid.
    registers::TDealFm *openFocused()
    {
        m_page = openPage();
        m_page->activateWindow();
        QApplication::setActiveWindow(m_page);
        m_page->DBGrid->setFocus();
        pump();
        return m_page;
    }

    testenv::FakeSecretStore secrets;
    QPointer<registers::TDealFm> m_page;
    TKind m_kind = TKind::Cash;
    int m_acct = 0;

private:
    TSecretStore *m_savedStore = nullptr;
    TPriceMemory *m_savedPrices = nullptr;
    bool m_linked = false;
};

} // namespace registertest
