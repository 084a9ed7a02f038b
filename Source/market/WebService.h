#pragma once
// The requests of public data to the maker's web service: every address is the service's base (the
// settings' ServiceURL) followed by a fixed path and query. Only https addresses are asked, and http
// only on this machine (127.0.0.1); anything else is refused before a connection is made.
//
// Replies are turned into text here: the charset of the answer, else the XML declaration's
// encoding, else GBK, decides how the bytes are read.
#include "JetDate.h"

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
// https with a host, or http to 127.0.0.1; no user name or password in the address.
bool IsAllowedAddress(const QUrl &Url);

// The text of a reply's bytes: Charset (from the answer's header) when it names one we read, else the
// encoding its XML declaration names, else GBK. A byte-order mark of UTF-8 is dropped.
QString DecodeReply(const QByteArray &Bytes, const QString &Charset);

} // namespace market
