#include "WebService.h"

#include "SettingUT.h"

#include "Gbk.h"
#include "tvUtils.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

namespace market {

namespace {

const QString PublicData = QStringLiteral("/webservice/caculator/getcaculatorparam.asmx/");

QString method(TServiceRequest Request)
{
    switch (Request) {
    case TServiceRequest::RMBSaveRate: return QStringLiteral("RMBSaveRate");
    case TServiceRequest::ForeignSaveRate: return QStringLiteral("ForeignSaveRate");
    case TServiceRequest::OtherSaveRate: return QStringLiteral("OtherSaveRate");
    case TServiceRequest::ExchangeRate: return QStringLiteral("ExchangeRate");
    case TServiceRequest::StockDealFee: return QStringLiteral("GetStockDealFee");
    case TServiceRequest::ServerTime: return QStringLiteral("ServerTime");
    case TServiceRequest::SecuritiesPrices: return QStringLiteral("SecuritiesPrices");
    case TServiceRequest::LatestSecuritiesPrices: return QStringLiteral("LatestSecuritiesPrices");
    case TServiceRequest::OpenFundNetValue: return QStringLiteral("OpenFundNetValue");
    case TServiceRequest::LatestOpenFundNetValue: return QStringLiteral("LatestOpenFundNetValue");
    case TServiceRequest::InfoConfigure:
    case TServiceRequest::StockQuotaConfig:
    case TServiceRequest::FundQuotaConfig: break;
    }
    return {};
}

// A charset name as we read it: "utf-8", "gbk" (GB2312 and GBK are read as GBK, which holds both) or
// empty when it names nothing we know.
QString knownCharset(QString Name)
{
    Name = Name.trimmed().toLower();
    if (Name == QLatin1String("utf-8") || Name == QLatin1String("utf8"))
        return QStringLiteral("utf-8");
    if (Name == QLatin1String("gbk") || Name == QLatin1String("gb2312") || Name == QLatin1String("gb18030")
        || Name == QLatin1String("cp936") || Name == QLatin1String("x-gbk"))
        return QStringLiteral("gbk");
    if (Name == QLatin1String("utf-16") || Name == QLatin1String("unicode"))
        return QStringLiteral("utf-16");
    if (Name == QLatin1String("us-ascii") || Name == QLatin1String("ascii"))
        return QStringLiteral("ascii");
    return {};
}

// The encoding named by an XML declaration at the start of Bytes; empty when there is none.
QString declaredEncoding(const QByteArray &Bytes)
{
    const QByteArray head = Bytes.left(200);
    if (!head.trimmed().startsWith("<?xml"))
        return {};
    static const QRegularExpression encoding(QStringLiteral("^\\s*<\\?xml[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9_.:-]+)[\"']"));
    const auto match = encoding.match(QString::fromLatin1(head));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QString ServicePath(TServiceRequest Request, TDateTime Day)
{
    if (Request == TServiceRequest::InfoConfigure)
        return QStringLiteral("/download/configure/configure_LS5");
    if (Request == TServiceRequest::StockQuotaConfig)
        return QStringLiteral("/webservice/caculator/getstockquota.aspx");
    if (Request == TServiceRequest::FundQuotaConfig)
        return QStringLiteral("/webservice/caculator/GetFundQuota.aspx");
    QString path = PublicData + method(Request) + QLatin1Char('?');
    if (Request == TServiceRequest::SecuritiesPrices || Request == TServiceRequest::OpenFundNetValue)
        path += QStringLiteral("ModifyDate=") + jetdate::toDate(Day).toString(QStringLiteral("yyyy-MM-dd"));
    return path;
}

bool IsAllowedAddress(const QUrl &Url)
{
    if (!Url.isValid() || Url.host().isEmpty() || !Url.userInfo().isEmpty())
        return false;
    const QString scheme = Url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && Url.host() == QLatin1String("127.0.0.1");
}

QString ServiceRoot()
{
    QString base = Settings ? Settings->ServiceURL() : DefaultServiceURL();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl root(base, QUrl::StrictMode);
    if (!IsAllowedAddress(root) || !root.path().isEmpty() || root.hasQuery() || root.hasFragment())
        return {};
    return base;
}

QString ServiceAddress(TServiceRequest Request, TDateTime Day)
{
    const QString base = ServiceRoot();
    if (base.isEmpty())
        return {};
    const QString address = base + ServicePath(Request, Day);
    return IsAllowedAddress(QUrl(address, QUrl::StrictMode)) ? address : QString();
}

bool IsServiceAddress(const QUrl &Url)
{
    const QUrl root(ServiceRoot(), QUrl::StrictMode);
    if (!root.isValid() || root.host().isEmpty() || !IsAllowedAddress(Url))
        return false;
    return Url.scheme().compare(root.scheme(), Qt::CaseInsensitive) == 0
           && Url.host().compare(root.host(), Qt::CaseInsensitive) == 0 && Url.port(-1) == root.port(-1);
}

bool DecodeReply(const QByteArray &Bytes, const QString &Charset, QString &Text)
{
    Text.clear();
    QByteArray body = Bytes;
    QString charset = knownCharset(Charset);
    if (!Charset.trimmed().isEmpty() && charset.isEmpty())
        return false; // the answer names an encoding we do not read
    if (charset.isEmpty()) {
        const QString declared = declaredEncoding(Bytes.startsWith("\xEF\xBB\xBF") ? Bytes.mid(3) : Bytes);
        charset = knownCharset(declared);
        if (!declared.isEmpty() && charset.isEmpty())
            return false;
    }
    if (body.startsWith("\xEF\xBB\xBF")) {
        // The mark says UTF-8: what else the reply says must agree.
        if (!charset.isEmpty() && charset != QLatin1String("utf-8"))
            return false;
        body.remove(0, 3);
        charset = QStringLiteral("utf-8");
    }
    QString text;
    if (charset == QLatin1String("utf-8")) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder(body);
        if (decoder.hasError())
            return false;
    } else if (charset == QLatin1String("utf-16")) {
        QStringDecoder decoder(QStringDecoder::Utf16, QStringDecoder::Flag::Stateless);
        text = decoder(body);
        if (decoder.hasError())
            return false;
    } else if (charset == QLatin1String("ascii")) {
        for (const char c : std::as_const(body))
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        text = QString::fromLatin1(body);
    } else
        text = gbk::decode(body); // bytes that are no GBK become U+FFFD
    if (text.contains(QChar(QChar::ReplacementCharacter)) || text.contains(QChar(0)))
        return false;
    Text = text;
    return true;
}

bool IsPlausibleReplyDate(TDateTime Day)
{
    return IsValidDate(Day) && std::trunc(Day) <= std::trunc(jetdate::today()) + 1;
}

bool IsPlausibleReplyDateText(const QString &Text)
{
    const QString text = Text.trimmed();
    if (text.isEmpty())
        return true;
    static const QRegularExpression timePart(QStringLiteral("[ T]"));
    const qsizetype cut = text.indexOf(timePart);
    TDateTime date = 0;
    if (!jetdate::parseDate(text, date) && !jetdate::parseDate(cut < 0 ? text : text.left(cut), date))
        return true;
    return IsPlausibleReplyDate(date);
}

} // namespace market
