#pragma once
// The requests of public data to the maker's web service: every address is the service's base (the
// settings' ServiceURL) followed by a fixed path and query. Only https addresses are asked, and http
// only on this machine (127.0.0.1); anything else is refused before a connection is made.
//
// Replies are turned into text here, strictly: the charset of the answer, else the XML declaration's
// encoding, else GBK, decides how the bytes are read, and bytes that do not belong to that encoding
// refuse the reply (it is never read with replacement characters).
#include "JetDate.h"
#include "ReplyDecode.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace market {

enum class TServiceRequest {
    RMBSaveRate,
    ForeignSaveRate,
    OtherSaveRate,
    ExchangeRate,
    StockDealFee,
    ServerTime,
    SecuritiesPrices,       // of one day
    LatestSecuritiesPrices,
    OpenFundNetValue,       // of one day
    LatestOpenFundNetValue,
    InfoConfigure,          // the weekly package's descriptor
    StockQuotaConfig,       // the quote configuration of securities
    FundQuotaConfig,        // the quote configuration of funds
};

// The path and query of a request; Day (whole days) only for the two requests of one day.
QString ServicePath(TServiceRequest Request, TDateTime Day = 0);
// The service's base followed by the path; empty when the base is not an address that may be asked.
QString ServiceAddress(TServiceRequest Request, TDateTime Day = 0);
// The service's base address ("https://host" or "http://127.0.0.1:port"), empty when the setting is
// not an address that may be asked.
QString ServiceRoot();
// https with a host, or http to 127.0.0.1; no user name or password in the address.
bool IsAllowedAddress(const QUrl &Url);
// Whether Url lies on the service's own host: the scheme, host and port of ServiceRoot, no user name.
bool IsServiceAddress(const QUrl &Url);

// The text of a reply's bytes, strictly (the rule every reply of an outside service is read by).
using ::DecodeReply;

// A date a reply may carry: a valid date of the book no later than the day after today.
bool IsPlausibleReplyDate(TDateTime Day);
// The same for a date as a reply writes it ("yyyy-MM-dd", a time may follow); a text that holds
// no date at all passes (the reader's own fallback applies).
bool IsPlausibleReplyDateText(const QString &Text);

} // namespace market
