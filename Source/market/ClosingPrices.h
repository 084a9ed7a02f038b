#pragma once
// Closing prices of listed securities and net values of open-end funds, from the web service's
// replies (or a price file) into the shared price table and the book. A reply becomes a header day
// and price lines; a reply with a code or a price that fails its check is refused whole.
#include "JetDate.h"
#include "ReplyDocument.h"
#include "UpdateFrame.h"

#include <QList>
#include <QString>

namespace market {

struct TPriceLine
{
    QString Code;  // securities: market digit ("8" Shenzhen, "7" Shanghai) and the 6-character code
    QString Name;
    QString Price; // plain decimal text; empty: no price
    int Type = -1; // security type, -1 none
    bool HasType = false;
};

struct TPriceLines
{
    QString DayText; // the reply's day as sent; empty when it named none
    QList<TPriceLine> Lines;
};

// The security type from a record's kind codes, and from a 7-character code.
int SecuTypeOfKinds(bool Shenzhen, const QString &LB1, const QString &LB2);
int SecuTypeOfCode(const QString &Code);

// False (nothing read) when a record's code is not 6 ASCII letters or digits, or its price is no
// plain decimal.
bool ReadSecuPriceReply(const TReplyDocument &Document, TPriceLines &Lines);
// Fund codes are 1 to 10 ASCII letters or digits.
bool ReadFundValueReply(const TReplyDocument &Document, TPriceLines &Lines);
// A price file of text lines: "date,<day>,0", then code,name,price[,type]. Lines without 3 or 4
// fields are skipped; a code or price that fails its check refuses the file.
bool ReadPriceFileText(const QString &Text, TPriceLines &Lines);
int SecuRecordCount(const TReplyDocument &Document);
int FundRecordCount(const TReplyDocument &Document);

// The day of the lines: Day when given, else the header's day, else today.
TDateTime PriceDay(const TPriceLines &Lines, TDateTime Day);

struct TApplyResult
{
    int Added = 0;   // securities or funds added
    int Saved = 0;   // prices stored
    bool Failed = false;
};

// Applies the lines as one unit. OnlyHeld: only the securities held in security accounts (and the
// two indexes) are priced; none is added. Of two lines for one code the first holds: a later one
// neither renames nor reprices.
TApplyResult ApplySecuPrices(const TPriceLines &Lines, TDateTime Day, bool OnlyHeld, const TRunContext &Context);
TApplyResult ApplyFundValues(const TPriceLines &Lines, TDateTime Day, const TRunContext &Context);

} // namespace market
