#pragma once
// The quote configuration that the web service hands out ("getstockquota.aspx" for securities,
// "GetFundQuota.aspx" for funds): where the quote page of a code is, the pattern that picks the
// values out of it, and the chart pictures with the white masks laid over them.
//
// Only the placeholders "{secucode}", "{secutype}" and "{fundcode}" take outside values, and those
// are quoted for where they land: percent-encoded in an address, literal in a pattern. An address
// that is not http or https is dropped (an empty address fetches nothing).
#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <array>
#include <optional>

namespace market {

// One chart picture.
struct TImageInfoRec
{
    QString Address;         // placeholders replaced; empty: nothing to fetch
    QString Extension;       // the file's extension; empty: from the address
    bool TimeStamp = true;   // append a time stamp so that no cache answers
    int X = 0, Y = 0, Width = 0, Height = 0; // 0 width or height: the picture's own
};

// A white rectangle over the pictures.
struct TMaskRect
{
    int X = 0, Y = 0, Width = 0, Height = 0;
};

using TImageList = QList<TImageInfoRec>;
using TMaskList = QList<TMaskRect>;

// The charts of a security in the order of the chart-type band.
inline constexpr int ChartCount = 5;
inline const char *const ChartNames[ChartCount] = {"time", "m1", "m3", "m6", "y1"};

// What a security's configuration says, placeholders replaced.
struct TSecurityQuoteConfig
{
    QString TypeCode; // the text of ROOT/secutype/t<type>
    QString QuoteUrl;
    QString Pattern;
    std::array<TImageList, ChartCount> Pictures;
    std::array<TMaskList, ChartCount> Masks;
};

struct TFundQuoteConfig
{
    QString QuoteUrl;
    QString Pattern;
    TImageList Pictures;
    TMaskList Masks;
};

// Where a placeholder's value lands.
enum class TTemplateUse { Address, Pattern };

// Every occurrence of each (placeholder, value) pair replaced, in order, case-sensitive; values
// percent-encoded for an address, escaped to match literally in a pattern.
QString ExpandPlaceholders(const QString &Template, const QList<QPair<QString, QString>> &Values, TTemplateUse Use);
// The address when it is http or https with a host and no user name; else empty.
QString WebAddressOnly(const QString &Address);

// Reads a configuration from the reply's bytes (taken as GBK whatever the document declares).
// Nothing when a required element is missing or a mask holds a number that is not an integer. A
// chart keeps at most 32 pictures and 32 masks; places and sizes are held within +-10000 pixels
// (sizes not below 0).
std::optional<TSecurityQuoteConfig> ParseSecurityQuoteConfig(const QByteArray &Reply, const QString &SecuCode,
                                                             int SecuType);
std::optional<TFundQuoteConfig> ParseFundQuoteConfig(const QByteArray &Reply, const QString &FundCode);

} // namespace market

Q_DECLARE_METATYPE(market::TImageInfoRec)
Q_DECLARE_METATYPE(market::TMaskRect)
