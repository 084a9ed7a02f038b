#pragma once
// The cash register of an account, opened on a book made from the template.
#include "DealFixture.h"

#include "CashRegister.h"

#include <QApplication>

namespace registertest {

constexpr int CardAcct = 5; // 信用卡, RMB

class CashRegisterTest : public DealTest
{
protected:
    void TearDown() override
    {
        delete cash.data();
        DealTest::TearDown();
    }

    registers::TCashRegisterFm *openCash(int Acct = CashAcct)
    {
        cash = new registers::TCashRegisterFm;
        cash->PageId = Acct;
        cash->resize(900, 600);
        cash->show();
        cash->RefreshData();
        pump();
        return cash;
    }
    QString cell(int Row, const char *Field) const
    {
        return cash->DBGrid->RowModel()->CellText(Row, cash->DBGrid->ColumnOf(QLatin1String(Field)));
    }
    int kindOf(int TransId)
    {
        return value(QStringLiteral("select TransType from TBTransaction where ID=%1").arg(TransId), QStringLiteral("TransType"))
            .toInt();
    }
    int newRow() const { return cash->Rows.StoredCount(); }
    // A credit card account (ID CardAcct) beside the template's.
    void addCreditCard()
    {
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (%1, '信用卡', 3, 1)").arg(CardAcct));
        RebuildDicTables();
    }
    // The grid of the open register, in the active window and with the keyboard.
    registers::TDealGrid *focusedGrid()
    {
        cash->activateWindow();
        QApplication::setActiveWindow(cash);
        cash->DBGrid->setFocus();
        pump();
        return cash->DBGrid;
    }

    QPointer<registers::TCashRegisterFm> cash;
};

} // namespace registertest
