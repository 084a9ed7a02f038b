#include "StatementWriter.h"

#include "ExchangeXml.h"
#include "ICBCAccountUnt.h"
#include "PlugTypePublicUnt.h"
#include "ResultXmlUnt.h"
#include "StatementCheck.h"

namespace icbc {

bool WriteStatement(TResultXml *Builder, TICBCTransactionHistory &History, const TSysInfoParse *Parse,
                    TICBCBalanceRec *BalanceRec, const TLeftOut &Left, bool Carry)
{
    bool written = false;
    // The categories alone (no rows, no account).
    WriteOnlineTransactions(Builder, nullptr, Parse, nullptr);
    const int count = History.Count();
    // A statement not read whole is written also without a row: the bank's balance still comes, with
    // what was not read.
    if (BalanceRec && (count > 0 || Left.Touches(BalanceRec->Name))) {
        // The days asked of the bank, before a statement of no row drops its window.
        TDateTime askedBegin = 0, askedEnd = 0;
        if (!jetdate::parseDate(BalanceRec->BeginDateText, askedBegin) || !jetdate::parseDate(BalanceRec->EndDateText, askedEnd))
            askedBegin = askedEnd = 0;
        std::vector<TDateTime> days;
        for (int i = 0; i < count; ++i)
            days.push_back(History.Recs(i)->TransDate);
        if (count > 0) {
            const TDateSpan span = DateSpanOf(count, [&History](int Row) { return History.Recs(Row)->TransDate; });
            const TICBCTransactionRec *first = History.Recs(span.Earliest);
            const TICBCTransactionRec *last = History.Recs(span.Latest);
            // A balance the driver summed itself starts from nothing: the import would force it onto the book.
            BalanceRec->BeginBala = first->BankBalance
                                        ? xmlvalue::CurrencyText(first->Balance - first->Credit + first->Debit)
                                        : QString();
            BalanceRec->EndBala = last->BankBalance ? xmlvalue::CurrencyText(last->Balance) : QString();
        } else {
            // Nothing read: no window replaces the book's rows.
            BalanceRec->BeginBala.clear();
            BalanceRec->EndBala.clear();
            BalanceRec->BeginDateText.clear();
            BalanceRec->EndDateText.clear();
        }
        TResultAcctInfo record;
        if (BalanceRec->FillResultAcct(record)) {
            if (Carry)
                Left.Carry(record);
            else
                Left.Guard(record);
            Left.Cover(record, askedBegin, askedEnd, days);
            written = record.WriteTo(Builder) != nullptr;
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
    return written;
}

} // namespace icbc
