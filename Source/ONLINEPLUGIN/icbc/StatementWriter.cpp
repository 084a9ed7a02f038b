#include "StatementWriter.h"

#include "ExchangeXml.h"
#include "ICBCAccountUnt.h"
#include "PlugTypePublicUnt.h"
#include "ResultXmlUnt.h"
#include "StatementCheck.h"

namespace icbc {

void WriteStatement(TResultXml *Builder, TICBCTransactionHistory &History, const TSysInfoParse *Parse,
                    TICBCBalanceRec *BalanceRec, const TLeftOut &Left)
{
    // The categories alone (no rows, no account).
    WriteOnlineTransactions(Builder, nullptr, Parse, nullptr);
    const int count = History.Count();
    if (BalanceRec && count > 0) {
        const TDateSpan span = DateSpanOf(count, [&History](int Row) { return History.Recs(Row)->TransDate; });
        const TICBCTransactionRec *first = History.Recs(span.Earliest);
        const TICBCTransactionRec *last = History.Recs(span.Latest);
        // A balance the driver summed itself starts from nothing: the import would force it onto the book.
        BalanceRec->BeginBala = first->BankBalance
                                    ? xmlvalue::CurrencyText(first->Balance - first->Credit + first->Debit)
                                    : QString();
        BalanceRec->EndBala = last->BankBalance ? xmlvalue::CurrencyText(last->Balance) : QString();
        TResultAcctInfo record;
        if (BalanceRec->FillResultAcct(record)) {
            Left.Guard(record);
            record.WriteTo(Builder);
        }
    }
    for (int i = 0; i < count; ++i) {
        TICBCTransactionRec *trans = History.Recs(i);
        if (BalanceRec)
            trans->AcctName = BalanceRec->Name;
        TResultTransInfo record;
        if (trans->FillResultTrans(record))
            record.WriteTo(Builder);
    }
}

} // namespace icbc
