#pragma once
// Writes one account's downloaded statement into the result document: the categories the rows need,
// the account with its period (and its opening and closing balances only where the bank gave them),
// then the rows. An account that lost a row or a balance on the way gets no balances at all (Left).
class TICBCBalanceRec;
class TLeftOut;
class TICBCTransactionHistory;
class TResultXml;
class TSysInfoParse;

namespace icbc {

void WriteStatement(TResultXml *Builder, TICBCTransactionHistory &History, const TSysInfoParse *Parse,
                    TICBCBalanceRec *BalanceRec, const TLeftOut &Left);

} // namespace icbc
