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

namespace registertest {

enum class TKind { Cash, Current, CreditCard, Securities, Loan, Exchange, Insurance };

inline bool IsCashBook(TKind Kind) { return Kind == TKind::Cash || Kind == TKind::Current || Kind == TKind::CreditCard; }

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
            TSecurityAcct secu;
            secu.Name = QStringLiteral("股票账户");
            secu.SetSecuAcctType(1);
            EXPECT_TRUE(secu.Save()) << logText();
            // A share its rows buy, found by its initials.
            TSecuritiesObj share;
            share.SecuCode = QStringLiteral("600000");
            share.SecuName = QStringLiteral("浦发银行");
            share.SecuType = 2;
            share.CurrType = SecuCurrency(share.SecuType, 1);
            EXPECT_TRUE(share.Save()) << logText();
            RebuildDicTables();
            FreeAcctObjBalance();
            InitAcctObjBalance();
            return secu.ID;
        }
        case TKind::Loan: return entrytest::makeLoan(false, dpmEqualPrincipal, QStringLiteral("房贷"));
        case TKind::Exchange: return ExchangeAcct;
        case TKind::Insurance: {
            TInsureAcct policy;
            policy.Name = QStringLiteral("保险");
            policy.CurrType = 1;
            policy.InsureType = 1;
            policy.BeginDate = day(2024, 3, 1);
            policy.EndDate = day(2054, 3, 1);
            policy.Years = 10;
            EXPECT_TRUE(policy.Save()) << logText();
            RebuildDicTables();
            return policy.ID;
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
