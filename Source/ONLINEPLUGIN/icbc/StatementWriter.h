#pragma once
// Writes one account's downloaded statement into the result document: the categories the rows need,
// the account with its period (and its opening and closing balances only where the bank gave them),
// then the rows. An account that lost a row, a balance or pages on the way gets no opening or closing
// balance, and, with Carry, takes what was not read (Left) to the import, which says it. True when the
// account was written.
class TICBCBalanceRec;
class TLeftOut;
class TICBCTransactionHistory;
class TResultXml;
class TSysInfoParse;

namespace icbc {

bool WriteStatement(TResultXml *Builder, TICBCTransactionHistory &History, const TSysInfoParse *Parse,
                    TICBCBalanceRec *BalanceRec, const TLeftOut &Left, bool Carry);

} // namespace icbc
