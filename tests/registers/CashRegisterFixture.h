#pragma once
// The cash register of an account, opened on a book made from the template.
#include "DealFixture.h"

#include "CashRegister.h"

namespace registertest {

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

    QPointer<registers::TCashRegisterFm> cash;
};

} // namespace registertest
